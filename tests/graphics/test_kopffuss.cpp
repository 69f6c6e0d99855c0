#include "graphics/VersionInfo.h"
#include "graphics/clsKOPFFUSS.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FontObject.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Printer.h"
#include "platform/vb/Errors.h"

#include "PdfWoerter.h"
#include "common/Responder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

// Reaches the writer's private font and text routines.
struct KopfFussZugang {
    static void text(clsKOPFFUSS& k, float x, float y, const vb::Variant& t, int16_t ah = 0, int16_t av = 0)
    {
        k.TEXT(x, y, t, ah, av);
    }
    static void schrift(clsKOPFFUSS& k, const QString& name, int16_t groesse, bool fett = false, int32_t farbe = 0)
    {
        k.SCHRIFTEINSTELLUNGEN(name, groesse, fett, false, false, farbe);
    }
    static std::shared_ptr<ui::Font> slot(const clsKOPFFUSS& k, int i) { return k.schriften_[std::size_t(i)]; }
};

namespace {

using ui::Primitive;

// The frame object: only its scale size counts.
struct Rahmen : ui::ScaleFrame {
    Rahmen(double w, double h) : w(w), h(h) {}
    double ScaleWidth() const override { return w; }
    double ScaleHeight() const override { return h; }
    double w, h;
};

std::vector<const Primitive*> texte(const ui::DrawTarget& z)
{
    std::vector<const Primitive*> r;
    for (const Primitive& p : z.primitives())
        if (p.kind == Primitive::Kind::Text)
            r.push_back(&p);
    return r;
}

const Primitive* finde(const ui::DrawTarget& z, const QString& anfang)
{
    for (const Primitive* p : texte(z))
        if (p->text.startsWith(anfang))
            return p;
    return nullptr;
}

// Measures in a font of its own and leaves the target's font alone.
struct Mass {
    ui::DrawTarget& z;
    double breite(const QString& t, double groesse, bool fett = false, const QString& name = QStringLiteral("Arial"))
    {
        return mit(groesse, fett, name, [&] { return z.TextWidth(t); });
    }
    double hoehe(const QString& t, double groesse, bool fett = false, const QString& name = QStringLiteral("Arial"))
    {
        return mit(groesse, fett, name, [&] { return z.TextHeight(t); });
    }
    template <class F>
    double mit(double groesse, bool fett, const QString& name, F f)
    {
        const auto alt = z.Font();
        auto n = ui::newFont();
        n->setName(name);
        n->setSize(groesse);
        n->setBold(fett);
        z.setFont(n);
        const double v = f();
        z.setFont(alt);
        return v;
    }
};

// A4 landscape printer in millimetres: factors 1, margins 15.
struct DruckerKopf {
    ui::Printer drucker;
    clsKOPFFUSS kf;
    DruckerKopf()
    {
        drucker.setScaleMode(ui::vbMillimeters);
        kf.AUSGABEOBJEKT(&drucker, &drucker);
    }
    ~DruckerKopf() { drucker.KillDoc(); }
};

QString buildFolder(const QString& name)
{
    QDir d(QStringLiteral(VELDRANO_BIN_DIR));
    d.mkpath(QStringLiteral("../test-output"));
    return d.absoluteFilePath(QStringLiteral("../test-output/") + name);
}

} // namespace

// Error boxes go to the test's responder, whatever an earlier test installed.
class KopfFuss : public ::testing::Test {
protected:
    void SetUp() override { ui::installErrorBoxHook(); }
};

TEST_F(KopfFuss, BindingMeasuresTargetAndKeepsItsScale)
{
    // Printer in mm: margins of 15 units, title at the top-left margin.
    {
        DruckerKopf k;
        EXPECT_EQ(k.drucker.FontName(), "Arial");
        EXPECT_EQ(k.drucker.FontSize(), 8);
        EXPECT_FALSE(k.drucker.FontBold());
        EXPECT_EQ(k.drucker.ForeColor(), 0);
        k.kf.UEBERSCHRIFT("Titel");
        k.kf.KOPFFUSSZEILE();
        const Primitive* t = finde(k.drucker, "Titel");
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->ux1, 15, 1e-4);
        EXPECT_NEAR(t->uy1, 15, 1e-4);
        EXPECT_EQ(k.drucker.FontSize(), 7); // the footer font stays
    }
    // A picture box in twips: 15 mm are 850.5 twips.
    {
        ui::PictureBox box;
        box.resize(600, 400);
        clsKOPFFUSS kf;
        kf.AUSGABEOBJEKT(&box, &box);
        kf.UEBERSCHRIFT("Titel");
        kf.KOPFFUSSZEILE();
        EXPECT_EQ(box.ScaleMode(), ui::vbTwips);
        const Primitive* t = finde(box, "Titel");
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->ux1, 850.5, 0.01);
        EXPECT_NEAR(t->uy1, 850.5, 0.01);
    }
    // A user scale stays as it was; 15 mm are converted into its units.
    {
        ui::PictureBox box;
        box.resize(400, 200);
        box.Scale(0, 0, 100, 50);
        clsKOPFFUSS kf;
        kf.AUSGABEOBJEKT(&box, &box);
        EXPECT_EQ(box.ScaleMode(), ui::vbUser);
        EXPECT_DOUBLE_EQ(box.ScaleLeft(), 0);
        EXPECT_DOUBLE_EQ(box.ScaleTop(), 0);
        EXPECT_DOUBLE_EQ(box.ScaleWidth(), 100);
        EXPECT_DOUBLE_EQ(box.ScaleHeight(), 50);
        kf.UEBERSCHRIFT("Titel");
        kf.KOPFFUSSZEILE();
        const double mmProEinheitX = 400 * 15 / 56.7 / 100, mmProEinheitY = 200 * 15 / 56.7 / 50;
        const Primitive* t = finde(box, "Titel");
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->ux1, 15 / mmProEinheitX, 1e-3);
        EXPECT_NEAR(t->uy1, 15 / mmProEinheitY, 1e-3);
    }
}

TEST_F(KopfFuss, RecordLabelAndList)
{
    struct Fall {
        vb::Variant ken;
        int16_t sprache;
        QString zeile;
    };
    const vb::VariantList drei{vb::Variant("B1"), vb::Variant("B2"), vb::Variant("B3")};
    const vb::VariantList zwei{vb::Variant("B1"), vb::Variant(int16_t(7))};
    const Fall faelle[] = {
        {vb::Variant("B1"), 3, "Datensatz B1"},
        {vb::Variant(drei), 3, "Datensätze B1, B2, B3"},
        {vb::Variant(vb::VariantList{vb::Variant("B1")}), 3, "Datensatz B1"},
        {vb::Variant("B1"), 1, "File B1"},
        {vb::Variant(zwei), 1, "Files B1, 7"},
        {vb::Variant(int32_t(42)), 3, "Datensatz 42"},
    };
    for (const Fall& f : faelle) {
        DruckerKopf k;
        k.kf.KENNZEICHNUNG(f.ken);
        k.kf.SPRACHE(f.sprache);
        k.kf.KOPFFUSSZEILE();
        const Primitive* z = finde(k.drucker, f.sprache == 1 ? "File" : "Datens");
        ASSERT_TRUE(z) << f.zeile.toStdString();
        EXPECT_EQ(z->text, f.zeile);
        EXPECT_NEAR(z->ux1, 15, 1e-4);
        EXPECT_NEAR(z->uy1, 15 + 9, 1e-4);
        EXPECT_EQ(k.drucker.textFont(z->font).size, 10);
        EXPECT_FALSE(k.drucker.textFont(z->font).bold);
    }
}

TEST_F(KopfFuss, ListThatDoesNotFitEndsWithEllipsis)
{
    // The fit test measures list, next identifier and "," with no blank: a
    // width just above "B1, B2B3," takes B3, just below it stops before B3.
    ui::Printer messer;
    messer.setScaleMode(ui::vbMillimeters);
    Mass m{messer};
    const double label = m.breite("Datensätze", 10);
    const double grenze = m.breite("B1, B2B3,", 10);
    const double blank = m.breite(", ", 10) - m.breite(",", 10);
    ASSERT_GT(blank, 0.2);
    const vb::VariantList ids{vb::Variant("B1"), vb::Variant("B2"), vb::Variant("B3"), vb::Variant("B4")};

    struct Fall {
        double verfuegbar;
        QString liste;
    };
    const Fall faelle[] = {
        {grenze + blank / 2, "Datensätze B1, B2, B3, ..."},
        {grenze - blank / 2, "Datensätze B1, B2, ..."},
        {1000, "Datensätze B1, B2, B3, B4"},
        {0, "Datensätze B1, ..."},
    };
    for (const Fall& f : faelle) {
        DruckerKopf k;
        Rahmen rahmen(f.verfuegbar + 15 + 15 + label, 210);
        k.kf.AUSGABEOBJEKT(&rahmen, &k.drucker);
        k.kf.KENNZEICHNUNG(vb::Variant(ids));
        k.kf.KOPFFUSSZEILE();
        const Primitive* z = finde(k.drucker, "Datens");
        ASSERT_TRUE(z);
        EXPECT_EQ(z->text, f.liste) << f.verfuegbar;
    }
}

TEST_F(KopfFuss, EmptyIdentifierAndCommentPlaces)
{
    // At creation the only identifier is empty: no record line, the comment
    // keeps its place.
    {
        DruckerKopf k;
        k.kf.KOMMENTAR("Baugrund Nordtrakt");
        k.kf.KOPFFUSSZEILE();
        EXPECT_FALSE(finde(k.drucker, "Datensatz"));
        const Primitive* c = finde(k.drucker, "Baugrund");
        ASSERT_TRUE(c);
        Mass m{k.drucker};
        EXPECT_NEAR(c->ux1, 15, 1e-4);
        EXPECT_NEAR(c->uy1, 15 + 9 + 1.5 * m.hoehe("", 10), 1e-4);
    }
    // Without a comment there is no comment line: only title, record line,
    // project and page number in the header.
    {
        DruckerKopf k;
        k.kf.KENNZEICHNUNG(vb::Variant("B1"));
        k.kf.UEBERSCHRIFT("Titel");
        k.kf.KOPFFUSSZEILE();
        int kopf = 0;
        for (const Primitive* p : texte(k.drucker))
            kopf += p->uy1 < 100;
        EXPECT_EQ(kopf, 4);
    }
}

TEST_F(KopfFuss, ProjectAndPageNumber)
{
    struct Fall {
        int16_t sprache;
        bool seitenzahl;
        QString projekt, seite;
    };
    const Fall faelle[] = {
        {3, true, "Projekt TE0815.01", "Seite 1/2"},
        {1, true, "Project TE0815.01", "Page 1/2"},
        {3, false, "Projekt TE0815.01", ""},
    };
    for (const Fall& f : faelle) {
        DruckerKopf k;
        k.kf.SPRACHE(f.sprache);
        k.kf.EBOKFS(f.seitenzahl);
        k.kf.PROJEKT("TE0815.01");
        k.kf.UEBERSCHRIFT("Veldrano");
        k.kf.SEITE(1);
        k.kf.SEITENANZAHL(2);
        k.kf.KOPFFUSSZEILE();
        Mass m{k.drucker};
        const Primitive* p = finde(k.drucker, f.projekt);
        ASSERT_TRUE(p);
        // Ends at the right margin; its bottom level with the title's.
        EXPECT_NEAR(p->ux1 + m.breite(f.projekt, 10), 297 - 15, 1e-3);
        EXPECT_NEAR(p->uy1, 15 + m.hoehe("Veldrano", 16, true) - m.hoehe("", 10), 1e-3);
        const Primitive* s = finde(k.drucker, f.sprache == 1 ? "Page" : "Seite");
        if (!f.seitenzahl) {
            EXPECT_FALSE(s);
            continue;
        }
        ASSERT_TRUE(s);
        EXPECT_EQ(s->text, f.seite);
        // The gap is that of the German form with 15 blanks, in both languages.
        EXPECT_NEAR(s->ux1, p->ux1 - m.breite(QString(15, ' ') + "Seite 1/2", 10), 1e-3);
        EXPECT_FLOAT_EQ(s->uy1, p->uy1);
    }
}

TEST_F(KopfFuss, FooterColumnsAndLines)
{
    DruckerKopf k;
    k.kf.PROGRAMMIERER("Team");
    k.kf.COPYRIGHT("Copyright Beispielgesellschaft mbH und Partner");
    k.kf.BEARBEITER("Maier");
    k.kf.DATUM(vb::dateSerial(2024, 3, 5));
    k.kf.UHRZEIT(vb::timeSerial(9, 5, 40));
    k.kf.KOPFFUSSZEILE();
    Mass m{k.drucker};
    const double h = m.hoehe("", 7);
    const double fussY = 210 - 15;

    const Primitive* dev = finde(k.drucker, "Programmentwicklung: Team");
    const Primitive* cr = finde(k.drucker, "Copyright");
    const Primitive* datum = finde(k.drucker, "05.03.2024");
    const Primitive* zeit = finde(k.drucker, "09:05");
    const Primitive* bearb = finde(k.drucker, "Bearbeiter: Maier");
    ASSERT_TRUE(dev && cr && datum && zeit && bearb);
    EXPECT_EQ(datum->text, "05.03.2024");
    EXPECT_EQ(zeit->text, "09:05");
    EXPECT_EQ(k.drucker.textFont(dev->font).size, 7);

    // The wider copyright ends at the right margin; both lines start there.
    EXPECT_NEAR(cr->ux1 + m.breite(k.kf.COPYRIGHT(), 7), 297 - 15, 1e-3);
    EXPECT_FLOAT_EQ(dev->ux1, cr->ux1);
    // First line above the bottom margin, the second one line step into it.
    EXPECT_NEAR(dev->uy1 + h, fussY, 1e-3);
    EXPECT_NEAR(cr->uy1 + h, fussY + h, 1e-3);
    const double mitte = (15 + 297 - 15) / 2.0;
    EXPECT_NEAR(datum->ux1 + m.breite("05.03.2024", 7) / 2, mitte, 1e-3);
    EXPECT_NEAR(datum->uy1 + h, fussY, 1e-3);
    EXPECT_NEAR(zeit->ux1 + m.breite("09:05", 7) / 2, mitte, 1e-3);
    EXPECT_NEAR(zeit->uy1 + h, fussY + h, 1e-3);
    EXPECT_NEAR(bearb->ux1, 15, 1e-4);
    EXPECT_NEAR(bearb->uy1 + h, fussY, 1e-3);

    // Equal widths: both start at W - R minus that width. A date with a time
    // shows the time too; English captions.
    DruckerKopf e;
    e.kf.SPRACHE(1);
    e.kf.PROGRAMMIERER("Team");
    e.kf.COPYRIGHT("Program developed by Team");
    e.kf.BEARBEITER("Maier");
    e.kf.DATUM(vb::dateSerial(2024, 3, 5) + vb::timeSerial(14, 30, 0));
    e.kf.KOPFFUSSZEILE();
    std::vector<const Primitive*> rechts;
    for (const Primitive* p : texte(e.drucker))
        if (p->text == "Program developed by Team")
            rechts.push_back(p);
    ASSERT_EQ(rechts.size(), 2u);
    const double w = Mass{e.drucker}.breite("Program developed by Team", 7);
    EXPECT_NEAR(rechts[0]->ux1, 297 - 15 - w, 1e-3);
    EXPECT_FLOAT_EQ(rechts[1]->ux1, rechts[0]->ux1);
    EXPECT_TRUE(finde(e.drucker, "Project Manager: Maier"));
    EXPECT_TRUE(finde(e.drucker, "05.03.2024 14:30:00"));
}

TEST_F(KopfFuss, MarginsByPosition)
{
    struct Fall {
        QString lage;
        double links, oben;
    };
    // Only the exact lower-case words pick one margin.
    const Fall faelle[] = {
        {"oben", 15, 7.5}, {"links", 7.5, 15}, {"Oben", 7.5, 7.5}, {"", 7.5, 7.5}, {"unten", 15, 15},
    };
    for (const Fall& f : faelle) {
        DruckerKopf k;
        k.kf.RANDABSTAND(f.lage, 7.5f);
        k.kf.UEBERSCHRIFT("Titel");
        k.kf.KOPFFUSSZEILE();
        const Primitive* t = finde(k.drucker, "Titel");
        ASSERT_TRUE(t);
        EXPECT_NEAR(t->ux1, f.links, 1e-4) << f.lage.toStdString();
        EXPECT_NEAR(t->uy1, f.oben, 1e-4) << f.lage.toStdString();
    }
    // Twips: the margin follows the target's factor.
    ui::PictureBox box;
    box.resize(600, 400);
    clsKOPFFUSS kf;
    kf.AUSGABEOBJEKT(&box, &box);
    kf.RANDABSTAND("oben", 7.5f);
    kf.UEBERSCHRIFT("Titel");
    kf.KOPFFUSSZEILE();
    const Primitive* t = finde(box, "Titel");
    ASSERT_TRUE(t);
    EXPECT_NEAR(t->uy1, 7.5 * 56.7, 0.01);
}

TEST_F(KopfFuss, CallerErrors)
{
    clsKOPFFUSS kf;
    // The millimetre factors are still 0 before binding.
    try {
        kf.RANDABSTAND(15);
        ADD_FAILURE() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), vb::errDivisionByZero);
    }
    try {
        kf.KENNZEICHNUNG(vb::Variant(vb::VariantList{}));
        ADD_FAILURE() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), vb::errSubscript);
    }
    try {
        kf.AUSGABEOBJEKT(nullptr, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), 91);
    }
}

TEST_F(KopfFuss, FailingStepShowsBoxOkGoesOnCancelLeaves)
{
    const vb::VariantList ids{vb::Variant("B1"), vb::Variant("B2")};
    // No frame object: reading its width fails. OK goes on with what is set.
    {
        ui::Printer drucker;
        drucker.setScaleMode(ui::vbMillimeters);
        clsKOPFFUSS kf;
        kf.AUSGABEOBJEKT(nullptr, &drucker);
        kf.KENNZEICHNUNG(vb::Variant(ids));
        kf.UEBERSCHRIFT("Titel");
        kf.BEARBEITER("Maier");
        Responder::get().errorBox("Kopffuß-Zeile", "Laufzeitfehler: 91\nObjektvariable", true);
        for (int i = 0; i < 4; ++i) // project x, right column, footer y, middle x
            Responder::get().errorBox("Kopffuß-Zeile", "91", true);
        kf.KOPFFUSSZEILE();
        // The available width stayed 0: the fit test cuts after the first.
        const Primitive* z = finde(drucker, "Datens");
        ASSERT_TRUE(z);
        EXPECT_EQ(z->text, "Datensätze B1, ...");
        EXPECT_TRUE(finde(drucker, "Titel"));
        EXPECT_TRUE(finde(drucker, "Bearbeiter: Maier"));
        drucker.KillDoc();
    }
    // Cancel leaves at once; nothing has been written yet.
    {
        ui::Printer drucker;
        drucker.setScaleMode(ui::vbMillimeters);
        clsKOPFFUSS kf;
        kf.AUSGABEOBJEKT(nullptr, &drucker);
        kf.UEBERSCHRIFT("Titel");
        Responder::get().errorBox("Kopffuß-Zeile", "91", false);
        kf.KOPFFUSSZEILE();
        EXPECT_TRUE(drucker.primitives().empty());
    }
}

TEST_F(KopfFuss, FontRoutineBuildsSlots)
{
    ui::PictureBox box;
    box.resize(200, 100);
    clsKOPFFUSS kf;
    kf.AUSGABEOBJEKT(&box, &box);
    struct Fall {
        int16_t groesse;
        double klein;
    };
    for (const Fall f : {Fall{10, 9}, Fall{8, 7}, Fall{7, 6}, Fall{16, 14}, Fall{12, 10}, Fall{0, 7}, Fall{-3, 7}}) {
        KopfFussZugang::schrift(kf, "", f.groesse, true, -5);
        const double gross = f.groesse > 0 ? f.groesse : 8;
        EXPECT_EQ(box.FontName(), "Arial");
        EXPECT_EQ(box.FontSize(), gross);
        EXPECT_EQ(box.ForeColor(), 0);
        for (int i = 1; i <= 5; ++i) {
            const auto s = KopfFussZugang::slot(kf, i);
            ASSERT_TRUE(s);
            EXPECT_NE(s.get(), box.Font().get()); // copies, not the target's font
            EXPECT_EQ(s->Name(), (i == 3 || i == 5) ? "Symbol" : "Arial");
            EXPECT_EQ(s->Size(), (i == 4 || i == 5) ? f.klein : gross) << f.groesse << " slot " << i;
            EXPECT_TRUE(s->Bold());
        }
    }
    KopfFussZugang::schrift(kf, "Courier New", 9, false, ui::Rgb(0x0000FF));
    EXPECT_EQ(box.FontName(), "Courier New");
    EXPECT_EQ(box.ForeColor(), ui::Rgb(0x0000FF));
    EXPECT_EQ(KopfFussZugang::slot(kf, 2)->Name(), "Courier New");
}

TEST_F(KopfFuss, TextMarkupPieces)
{
    ui::Printer drucker;
    drucker.setScaleMode(ui::vbMillimeters);
    clsKOPFFUSS kf;
    kf.AUSGABEOBJEKT(&drucker, &drucker);
    KopfFussZugang::schrift(kf, "", 10);
    const auto eintritt = drucker.Font();
    Mass m{drucker};

    // Right alignment measures "ID [1]"; the lowered "D" is small.
    KopfFussZugang::text(kf, 100, 50, "I{t,1}D [1]", 2, 0);
    auto t = texte(drucker);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0]->text, "I");
    EXPECT_EQ(t[1]->text, "D");
    EXPECT_EQ(t[2]->text, " [1]");
    const double x0 = 100 - m.breite("ID [1]", 10);
    EXPECT_NEAR(t[0]->ux1, x0, 1e-3);
    EXPECT_NEAR(t[0]->uy1, 50, 1e-4);
    EXPECT_EQ(drucker.textFont(t[1]->font).size, 9);
    EXPECT_NEAR(t[1]->ux1, x0 + m.breite("I", 10), 1e-3);
    EXPECT_NEAR(t[1]->uy1, 50 + 0.35 * m.hoehe("D", 9), 1e-3);
    EXPECT_NEAR(t[2]->ux1, t[1]->ux1 + m.breite("D", 9), 1e-3);
    EXPECT_NEAR(t[2]->uy1, 50, 1e-4);
    EXPECT_EQ(drucker.Font(), eintritt); // the same font object again
    drucker.Cls();

    // Raised, symbol and back-to-back groups; vertical alignment 2 uses the
    // height of the measuring copy.
    KopfFussZugang::text(kf, 10, 40, "m{h,1}2{g,1}a{gt,1}b", 0, 2);
    t = texte(drucker);
    ASSERT_EQ(t.size(), 4u); // the empty piece between the groups writes nothing
    const double y0 = 40 - m.hoehe("m2ab", 10);
    EXPECT_EQ(t[1]->text, "2");
    EXPECT_NEAR(t[1]->uy1, y0 - 0.25 * m.hoehe("2", 9), 1e-3);
    EXPECT_EQ(t[2]->text, QString(QChar(0x03B1))); // alpha
    EXPECT_EQ(drucker.textFont(t[2]->font).name, "Symbol");
    EXPECT_EQ(drucker.textFont(t[2]->font).size, 10);
    EXPECT_NEAR(t[2]->ux1, t[1]->ux1 + m.breite("2", 9), 1e-3);
    EXPECT_EQ(t[3]->text, QString(QChar(0x03B2)));
    EXPECT_EQ(drucker.textFont(t[3]->font).size, 9);
    EXPECT_NEAR(t[3]->uy1, y0 + 0.35 * m.hoehe("b", 9, false, "Symbol"), 1e-3);
    drucker.Cls();

    // A run length beyond the text takes the rest; 0 writes nothing.
    KopfFussZugang::text(kf, 0, 0, "x{h,9}ab", 0, 0);
    KopfFussZugang::text(kf, 0, 0, "y{t,0}z", 0, 0);
    t = texte(drucker);
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[1]->text, "ab");
    EXPECT_EQ(t[3]->text, "z");
    EXPECT_EQ(drucker.textFont(t[3]->font).size, 10);
    drucker.Cls();

    // An unknown code as the first piece keeps the font found on entry.
    drucker.setFont(ui::newFont());
    drucker.setFontName("Courier New");
    drucker.setFontSize(12);
    KopfFussZugang::text(kf, 0, 0, "{q,2}xyz", 0, 0);
    t = texte(drucker);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0]->text, "xy");
    EXPECT_EQ(drucker.textFont(t[0]->font).name, "Courier New");
    EXPECT_EQ(drucker.textFont(t[1]->font).name, "Arial"); // plain text: slot 2
    drucker.KillDoc();
}

TEST_F(KopfFuss, CharacterByCodeMovesOnPrinterOnly)
{
    ui::Printer drucker;
    drucker.setScaleMode(ui::vbMillimeters);
    ui::PictureBox box;
    box.resize(400, 300);
    box.setScaleMode(ui::vbMillimeters);
    for (ui::DrawTarget* z : {static_cast<ui::DrawTarget*>(&drucker), static_cast<ui::DrawTarget*>(&box)}) {
        clsKOPFFUSS kf;
        kf.AUSGABEOBJEKT(z, z);
        KopfFussZugang::text(kf, 20, 20, "{c,176}C", 0, 0);
        const auto t = texte(*z);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_EQ(t[0]->text, QString(QChar(0xB0)));
        Mass m{*z};
        const double versatz = z->isPrinter() ? 0.35 * m.hoehe(QString(QChar(0xB0)), 8) : 0;
        EXPECT_NEAR(t[0]->ux1, 20 + versatz, 1e-3);
        // The code adds nothing to the measured width; what follows moves along.
        EXPECT_NEAR(t[1]->ux1, 20 + versatz + m.breite(QString(QChar(0xB0)), 8), 1e-3);
    }
    drucker.KillDoc();
}

TEST_F(KopfFuss, MarkupErrors)
{
    ui::PictureBox box;
    box.resize(400, 300);
    clsKOPFFUSS kf;
    kf.AUSGABEOBJEKT(&box, &box);
    const auto eintritt = box.Font();

    // A brace without a comma: what came before stays, one box with number 0.
    Responder::get().errorBox("Sub TEXT, Klassenmodul clsGRAFIK", "Laufzeitfehler: 0\n", true);
    KopfFussZugang::text(kf, 0, 0, "ab{x", 0, 0);
    auto t = texte(box);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->text, "ab");
    EXPECT_EQ(box.Font(), eintritt);
    box.Cls();

    // A run length that is no number: its box, then OK goes on.
    Responder::get().errorBox("Sub TEXT, Klassenmodul clsGRAFIK", "Laufzeitfehler: 13", true);
    KopfFussZugang::text(kf, 0, 0, "a{h,x}bc", 0, 0);
    t = texte(box);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back()->text, "bc");
    box.Cls();

    // A group without its closing brace ends the text after its box rather
    // than starting the walk over.
    Responder::get().errorBox("Sub TEXT, Klassenmodul clsGRAFIK", "Laufzeitfehler: 5", true);
    KopfFussZugang::text(kf, 0, 0, "ab{h,5", 0, 0);
    t = texte(box);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->text, "ab");
    EXPECT_EQ(box.Font(), eintritt);
    box.Cls();

    // A character code outside 0..255, answered with Cancel: the routine ends.
    Responder::get().errorBox("Sub TEXT, Klassenmodul clsGRAFIK", "Laufzeitfehler: 5", false);
    KopfFussZugang::text(kf, 0, 0, "{c,300}z", 0, 0);
    EXPECT_TRUE(texte(box).empty());
}

namespace {

void fuelle(clsKOPFFUSS& kf)
{
    kf.BEARBEITER("Maier");
    kf.COPYRIGHT(graphics::kLegalCopyright);
    kf.EBOKFS(true);
    kf.KENNZEICHNUNG(vb::Variant("B1"));
    kf.DATUM(vb::dateSerial(2024, 3, 5));
    kf.KOMMENTAR("Erweiterung Schulzentrum");
    kf.SEITE(1);
    kf.SEITENANZAHL(2);
    kf.PROGRAMMIERER(graphics::kLegalTrademarks);
    kf.PROJEKT("TE0815.01");
    kf.UEBERSCHRIFT(graphics::kProductName);
    kf.UHRZEIT(vb::timeSerial(9, 5, 0));
}

} // namespace

TEST_F(KopfFuss, PrintedPageReadBackFromPdf)
{
    const QString pdf = buildFolder(QStringLiteral("kopffuss.pdf"));
    QFile::remove(pdf);
    ui::Printer drucker;
    drucker.setOutputFileName(pdf);
    drucker.setScaleMode(ui::vbMillimeters);
    clsKOPFFUSS kf;
    kf.AUSGABEOBJEKT(&drucker, &drucker);
    fuelle(kf);
    kf.RANDABSTAND(15);
    kf.KOPFFUSSZEILE();
    drucker.EndDoc();
    ASSERT_TRUE(QFile::exists(pdf));

    const auto ws = pdfWoerter(pdf);
    const QString text = pdfText(ws);
    for (const char* s : {"Veldrano", "Datensatz B1", "Erweiterung Schulzentrum", "Projekt TE0815.01", "Seite 1/2",
                          "Programmentwicklung: The Veldrano developers", "© Veldrano-Entwickler", "05.03.2024",
                          "09:05", "Bearbeiter: Maier"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << " in: " << text.toStdString();

    // Where the independent reader finds the words on the A4 landscape sheet.
    const auto titel = wort(ws, "Veldrano");
    const auto projekt = wort(ws, "TE0815.01");
    const auto bearbeiter = wort(ws, "Bearbeiter:");
    const auto copyright = wort(ws, "Veldrano-Entwickler");
    ASSERT_TRUE(titel && projekt && bearbeiter && copyright);
    EXPECT_NEAR(titel->x0, 15, 1.5);
    EXPECT_NEAR(titel->y0, 15, 2);
    EXPECT_NEAR(projekt->x1, 297 - 15, 1.5);
    EXPECT_NEAR(bearbeiter->x0, 15, 1.5);
    EXPECT_NEAR(bearbeiter->y1, 210 - 15, 1.5);
    EXPECT_GT(copyright->y1, 210 - 15); // the second footer line reaches into the margin
    EXPECT_LT(copyright->x1, 297 - 15 + 1.5);
}

TEST_F(KopfFuss, PageWindowRenderedToPng)
{
    // The on-screen set-up of the pages: twips, 7.5 mm at top and bottom.
    ui::PictureBox box;
    box.resize(1123, 794);
    clsKOPFFUSS kf;
    kf.AUSGABEOBJEKT(&box, &box);
    fuelle(kf);
    kf.RANDABSTAND(15);
    kf.RANDABSTAND("oben", 7.5f);
    kf.RANDABSTAND("unten", 7.5f);
    kf.KOPFFUSSZEILE();
    const QString png = buildFolder(QStringLiteral("kopffuss.png"));
    QFile::remove(png);
    ASSERT_TRUE(box.saveImage(png));

    const QImage bild(png);
    ASSERT_FALSE(bild.isNull());
    ASSERT_EQ(bild.size(), QSize(1123, 794));
    auto dunkel = [&](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(bild.pixel(x, y)) < 100;
        return n;
    };
    const int l = int(15 * 56.7 / 15), o = int(7.5 * 56.7 / 15);       // margins in pixels
    EXPECT_GT(dunkel(QRect(l, o, 80, 20)), 50);                        // title
    EXPECT_GT(dunkel(QRect(1123 - l - 80, o, 80, 20)), 20);            // project
    EXPECT_GT(dunkel(QRect(l, 794 - o - 12, 80, 12)), 20);             // editor
    EXPECT_GT(dunkel(QRect(1123 - l - 80, 794 - o - 12, 80, 24)), 20); // developers, copyright
    EXPECT_EQ(dunkel(QRect(0, 0, l - 2, 794)), 0);                     // nothing left of the margin
    EXPECT_EQ(dunkel(QRect(l, 150, 1123 - 2 * l, 794 - 300)), 0);      // the page's own area is free
}
