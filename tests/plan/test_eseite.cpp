#include "test_eseite_fixture.h"

#include "common/QtWarnings.h"
#include "graphics/PdfWoerter.h"
#include "graphics/clsBILD.h"
#include "plan/mdiSEITE1.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Twips.h"

#include <QFile>
#include <QKeyEvent>

namespace {

bool enthaelt(const QStringList& l, const QString& t)
{
    for (const QString& s : l)
        if (s.trimmed() == t)
            return true;
    return false;
}

// Prints the page into a PDF file and returns its words.
std::vector<Wort> drucken(mdiESEITE1& s, const QString& pdf)
{
    ui::printer().setOutputFileName(pdf);
    s.DRUCKEN();
    ui::printer().setOutputFileName({});
    EXPECT_TRUE(QFile::exists(pdf));
    return pdfWoerter(pdf);
}

TEST_F(ESeiteTest, LoadDrawsHeaderAndPlanOfTheRecord)
{
    mdiESEITE1& s = laden();
    EXPECT_EQ(s.ID, 1);
    EXPECT_EQ(s.KEN, QStringLiteral("GESAMT"));
    EXPECT_TRUE(s.BOKF());
    EXPECT_TRUE(s.BOKFS());
    EXPECT_FALSE(s.BONEU);
    EXPECT_FLOAT_EQ(s.RWMIN, 4512290.0f);
    EXPECT_EQ(s.picBILD11->Tag(), QStringLiteral("11"));
    EXPECT_NEAR(s.picBILD11->Left(), 850.5, 15);
    EXPECT_NEAR(s.picBILD11->Top(), 1984.5, 15);
    EXPECT_NEAR(s.picBILD11->Width(), 13608, 15);
    EXPECT_NEAR(s.picBILD11->Height(), 7087.5, 15);

    // Header and footer on the window: one page of one, although the record
    // also has a section page (the site plan counts two).
    const QStringList kopf = texte(s.primitives());
    EXPECT_TRUE(kopf.contains(QStringLiteral("Datensatz GESAMT"))) << kopf.join('|').toStdString();
    EXPECT_TRUE(kopf.contains(QStringLiteral("Seite 1/1"))) << kopf.join('|').toStdString();
    EXPECT_FALSE(kopf.contains(QStringLiteral("Seite 1/2")));

    // The plan itself, with its legend, in the picture.
    const QStringList plan = texte(s.picBILD11->primitives());
    for (const char* t :
         {"= Punktnummern", "= Seitennummern", "Profil", "Rammsondierung", "Punktmarkierungen", "B1", "A-A"})
        EXPECT_TRUE(enthaelt(plan, QString::fromUtf8(t))) << t;
    // The numbering captions are the input page's own, not the site plan's.
    EXPECT_FALSE(enthaelt(plan, QStringLiteral("Punktnummer")));
    EXPECT_FALSE(enthaelt(plan, QStringLiteral("Seitennummer")));
    ASSERT_NE(s.BILDOBJEKT(), nullptr);
}

// The input page's inclinometer legend: "+A-Richtung" without the blank,
// where the site plan writes "+A -Richtung".
TEST_F(ESeiteTest, InclinometerLegendIsTheInputPagesOwn)
{
    mdiESEITE1& s = laden();
    const QStringList plan = texte(s.picBILD11->primitives());
    if (!enthaelt(plan, QStringLiteral("Vertikalinkl.")))
        GTEST_SKIP() << "the sample record shows no vertical inclinometer";
    EXPECT_FALSE(enthaelt(plan, QStringLiteral("Pfeil = +A -Richtung")));
    if (enthaelt(plan, QStringLiteral("Pfeil = +A-Richtung")) || !plan.join('|').contains(QStringLiteral("Pfeil")))
        SUCCEED();
    else
        ADD_FAILURE() << plan.join('|').toStdString();
}

TEST_F(ESeiteTest, PendingRecordWritesThePictureRecordOnlyAtLoad)
{
    aktiv(2); // A1.BONEU is set: evaluation pending
    const QString zmin = QStringLiteral("SELECT [ZMIN] FROM [G0] WHERE [ID]=2 AND [IDOBJEKT]=11");
    ASSERT_DOUBLE_EQ(wert(zmin).toDouble(), 4512000.0);
    mdiESEITE1& s = laden();
    EXPECT_FALSE(s.BONEU);
    // The default picture record: the record's window, reduced by the round
    // figure below its eastings (too large for the candidates as they are).
    EXPECT_DOUBLE_EQ(wert(zmin).toDouble(), 4512000.0);
    EXPECT_DOUBLE_EQ(wert(QStringLiteral("SELECT [RL] FROM [G0] WHERE [ID]=2 AND [IDOBJEKT]=11")).toDouble(), 11.0);
    EXPECT_TRUE(wert(QStringLiteral("SELECT [BONEU] FROM [A1] WHERE [ID]=2")).toBool()) << "A1 is never written";

    // Later drawings keep what the settings store.
    sql(QStringLiteral("UPDATE [G0] SET [ZMIN]=4512100 WHERE [ID]=2 AND [IDOBJEKT]=11"));
    s.KONTEXT(true, true, s.BackColor(), s.picBILD11->BackColor());
    const QTemporaryDir pdfDir;
    drucken(s, pdfDir.filePath(QStringLiteral("e.pdf")));
    EXPECT_DOUBLE_EQ(wert(zmin).toDouble(), 4512100.0);
}

TEST_F(ESeiteTest, PrintsHeaderAndShiftedPictureToPdf)
{
    mdiESEITE1& s = laden();
    const QStringList bildschirmVorher = texte(s.primitives());
    float xv = 0, yv = 0;
    s.BILDOBJEKT()->KOORDTRANS(4512290.0f, 5345740.0f, xv, yv);
    const QTemporaryDir pdfDir;
    const auto w = drucken(s, pdfDir.filePath(QStringLiteral("eingabe.pdf")));
    const QString text = pdfText(w);
    for (const char* t : {"GESAMT", "MUSTERSTADT", "Berger", "Profil", "Rammsondierung", "B1", "1/1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    // One A4 landscape sheet.
    EXPECT_EQ(w.back().seite, 1);

    // The printed picture stands 3 mm left and 5 mm below its place on the
    // screen page (15 mm, 35 mm).
    const auto profil = wort(w, QStringLiteral("Profil"));
    ASSERT_TRUE(profil);
    const ui::Primitive* schirm = nullptr;
    for (const ui::Primitive& p : s.picBILD11->primitives())
        if (p.kind == ui::Primitive::Kind::Text && p.text.trimmed() == QLatin1String("Profil"))
            schirm = &p;
    ASSERT_NE(schirm, nullptr);
    const double breite = s.picBILD11->TextWidth(schirm->text.left(schirm->text.indexOf(QLatin1Char('P'))));
    EXPECT_NEAR(profil->x0, 15 - 3 + schirm->ux1 + breite, 2.0);

    // The screen page is as before: header and footer still there, the
    // picture drawn again on the screen.
    EXPECT_EQ(texte(s.primitives()), bildschirmVorher);
    EXPECT_TRUE(enthaelt(texte(s.picBILD11->primitives()), QStringLiteral("Profil")));
    float xp = 0, yp = 0;
    s.BILDOBJEKT()->KOORDTRANS(4512290.0f, 5345740.0f, xp, yp);
    EXPECT_FLOAT_EQ(xp, xv) << "the surface is the screen picture's again";
    EXPECT_FLOAT_EQ(yp, yv);
    EXPECT_EQ(ui::printer().pageCount(), 0);
}

TEST_F(ESeiteTest, HeaderSwitchedOffStaysOffAfterPrinting)
{
    mdiESEITE1& s = laden();
    s.KONTEXT(false, true, s.BackColor(), s.picBILD11->BackColor());
    EXPECT_TRUE(texte(s.primitives()).isEmpty());
    const QTemporaryDir pdfDir;
    const auto w = drucken(s, pdfDir.filePath(QStringLiteral("ohne.pdf")));
    const QString text = pdfText(w);
    EXPECT_TRUE(text.contains(QStringLiteral("Profil")));
    EXPECT_FALSE(text.contains(QStringLiteral("GESAMT"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("MUSTERSTADT")));
    // Neither header nor footer come back on the screen page.
    EXPECT_TRUE(texte(s.primitives()).isEmpty()) << texte(s.primitives()).join('|').toStdString();
    EXPECT_TRUE(enthaelt(texte(s.picBILD11->primitives()), QStringLiteral("Profil")));
}

TEST_F(ESeiteTest, CancelInThePrintErrorBoxDiscardsTheJob)
{
    mdiESEITE1& s = laden();
    const QTemporaryDir pdfDir;
    const QString pdf = pdfDir.filePath(QStringLiteral("kein/ordner/da.pdf"));
    ui::printer().setOutputFileName(pdf);
    expectQtWarning("QPainter::begin(): Returned false",
                    "the printer's file cannot be opened on purpose: Qt says so when the painter cannot begin");
    Responder::get().errorBox(QStringLiteral("Drucken von Eingabeseite 1"), QString(), false);
    s.DRUCKEN();
    ui::printer().setOutputFileName({});
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(ui::printer().pageCount(), 0);
}

TEST_F(ESeiteTest, LayoutAppliesColoursAndSwitches)
{
    mdiESEITE1& s = laden();
    const int32_t gelb = ui::rgbColor(255, 255, 0), grau = ui::rgbColor(192, 192, 192);
    s.KONTEXT(false, false, gelb, grau);
    EXPECT_FALSE(s.BOKF());
    EXPECT_FALSE(s.BOKFS());
    EXPECT_EQ(s.BackColor(), gelb);
    EXPECT_EQ(s.picBILD11->BackColor(), grau);
    EXPECT_TRUE(texte(s.primitives()).isEmpty());
    EXPECT_TRUE(enthaelt(texte(s.picBILD11->primitives()), QStringLiteral("Profil")));

    // Header on, numbering off: the footer carries no page number.
    s.KONTEXT(true, false, gelb, grau);
    const QStringList kopf = texte(s.primitives());
    EXPECT_TRUE(kopf.contains(QStringLiteral("Datensatz GESAMT")));
    EXPECT_FALSE(kopf.contains(QStringLiteral("Seite 1/1"))) << kopf.join('|').toStdString();
}

TEST_F(ESeiteTest, Keys)
{
    mdiESEITE1& s = laden();
    struct Fall {
        int key, shift;
        std::vector<int> panels;
        int beendet;
    };
    const Fall faelle[] = {{27, 0, {15}, 0}, {81, 4, {}, 1},   {81, 0, {}, 0},   {81, 6, {}, 1},   {65, 2, {14}, 0},
                           {67, 2, {12}, 0}, {80, 2, {11}, 0}, {80, 3, {11}, 0}, {83, 2, {10}, 0}, {87, 2, {13}, 0},
                           {80, 0, {}, 0},   {80, 4, {}, 0},   {34, 0, {}, 0},   {67, 6, {12}, 0}};
    for (const Fall& f : faelle) {
        panels.clear();
        beendet = 0;
        s.Form_KeyDown(int16_t(f.key), int16_t(f.shift));
        EXPECT_EQ(panels, f.panels) << f.key << " " << f.shift;
        EXPECT_EQ(beendet, f.beendet) << f.key << " " << f.shift;
    }
    // The page sees its picture's keys first.
    panels.clear();
    QKeyEvent strgP(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
    QCoreApplication::sendEvent(s.picBILD11, &strgP);
    EXPECT_EQ(panels, std::vector<int>{11});
}

TEST_F(ESeiteTest, PageUpShowsTheSitePlanWhenLoaded)
{
    mdiESEITE1& s = laden();
    QMdiSubWindow* eigenes = bereich->subWindowList().front();
    bereich->show();
    // No site plan: nothing happens.
    s.Form_KeyDown(33, 2);
    EXPECT_TRUE(eigenes->isVisible());

    QMdiSubWindow* planFenster = kind(new mdiSEITE1(dienste));
    bereich->setActiveSubWindow(eigenes);
    s.Form_KeyDown(33, 2); // Ctrl held: still the site plan
    EXPECT_FALSE(eigenes->isVisible());
    EXPECT_TRUE(planFenster->isVisible());
    EXPECT_TRUE(planFenster->isMaximized());
    EXPECT_EQ(bereich->currentSubWindow(), planFenster);
}

TEST_F(ESeiteTest, MouseOnThePicture)
{
    mdiESEITE1& s = laden();
    int grafik = 0, einstellungen = 0;
    dienste.inputGraphics = [&](Seitenfenster& p) {
        EXPECT_EQ(&p, &s);
        ++grafik;
    };
    dienste.settings = [&](Seitenfenster&) { ++einstellungen; };
    for (int knopf : {1, 4})
        emit s.picBILD11->MouseDown(knopf, 0, 10, 10);
    EXPECT_EQ(einstellungen, 0);
    emit s.picBILD11->MouseDown(2, 0, 10, 10);
    EXPECT_EQ(einstellungen, 1);
    emit s.picBILD11->DblClick();
    EXPECT_EQ(grafik, 1);
    // Not yet registered: the double click does nothing.
    dienste.inputGraphics = nullptr;
    s.picBILD11_DblClick();
    EXPECT_EQ(grafik, 1);
}

TEST_F(ESeiteTest, SamePictureRecordAsTheSitePlan)
{
    // A window stored through one page shows on the other.
    sql(QStringLiteral("UPDATE [G0] SET [XMIN]=4512300, [XMAX]=4512400 WHERE [ID]=1 AND [IDOBJEKT]=11"));
    mdiESEITE1& s = laden();
    mdiSEITE1 plan(dienste);
    plan.Form_Load();
    float xe = 0, ye = 0, xp = 0, yp = 0;
    s.BILDOBJEKT()->KOORDTRANS(4512350.0f, 5345800.0f, xe, ye);
    plan.BILDOBJEKT()->KOORDTRANS(4512350.0f, 5345800.0f, xp, yp);
    EXPECT_NEAR(xe, xp, 1e-3);
    EXPECT_NEAR(ye, yp, 1e-3);
}

} // namespace

namespace {

TEST_F(ESeiteTest, RecordWithoutPictureRecordSaysSoOnceAndDrawsNothing)
{
    // Record 3 was never evaluated: no picture record of picture 11.
    aktiv(3);
    Responder::get().message(QStringLiteral("Skalen"),
                             QStringLiteral("Eingabeseite des Datensatzes LAGEPLAN: Es sind keine Bildeinstellungen "
                                            "gespeichert; es wird nichts gezeichnet."),
                             ui::vbOK);
    mdiESEITE1& s = laden();
    EXPECT_TRUE(texte(s.picBILD11->primitives()).isEmpty());
    EXPECT_TRUE(texte(s.primitives()).contains(QStringLiteral("Datensatz LAGEPLAN")));
    EXPECT_EQ(wert(QStringLiteral("SELECT COUNT(*) FROM [G0] WHERE [ID]=3")).toLong(), 0) << "nothing written";
}

} // namespace
