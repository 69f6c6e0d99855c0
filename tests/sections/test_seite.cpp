#include "test_seite_fixture.h"

#include "common/DbDamage.h"
#include "common/PlantedFiles.h"
#include "common/ProcessorTime.h"
#include "common/TimeLimit.h"
#include "common/WindowInput.h"
#include "logs/clsPROFIL.h"
#include "pages/frmKONTEXT.h"
#include "plan/mdiSEITE1.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProgressBar.h"
#include "platform/vb/Variant.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

// Filled circles (the station marks and legend symbols of boreholes) as
// (centre x, centre y, colour), sorted by x.
struct Kreis {
    float x, y;
    int32_t farbe;
};
std::vector<Kreis> volleKreise(const std::vector<ui::Primitive>& ps)
{
    std::vector<Kreis> r;
    for (const ui::Primitive& p : ps)
        if (p.kind == ui::Primitive::Kind::Ellipse && p.fillStyle == 0)
            r.push_back({p.ux1, p.uy1, p.color});
    std::sort(r.begin(), r.end(), [](const Kreis& a, const Kreis& b) { return a.x < b.x; });
    return r;
}

} // namespace

TEST_F(SeiteTest, LoadReadsTheRecordAndDrawsTheChosenSection)
{
    mdiSEITE2& s = laden();
    EXPECT_EQ(s.ID, 1);
    EXPECT_EQ(s.KEN, QStringLiteral("GESAMT"));
    EXPECT_FALSE(s.BONEU);
    EXPECT_EQ(s.zeichnungen(), 1);
    ASSERT_NE(s.BILDOBJEKT(), nullptr);
    EXPECT_EQ(s.picBILD21->Tag(), QStringLiteral("21"));
    EXPECT_DOUBLE_EQ(s.picBILD21->Left(), 855); // 850.5 twips, on whole pixels
    const QStringList t = texte();
    EXPECT_TRUE(t.contains(QStringLiteral("A-A")));
    // Point numbers 0..2 and side numbers 0..1 of A-A.
    EXPECT_GE(t.count(QStringLiteral("2")), 1);
    EXPECT_TRUE(t.contains(QStringLiteral("Punktnr.   ")));
    EXPECT_TRUE(t.contains(QStringLiteral("Seitennr.   ")));
    // Header and footer on the window itself.
    QStringList kopf;
    for (const ui::Primitive& p : s.primitives())
        if (p.kind == ui::Primitive::Kind::Text)
            kopf << p.text;
    EXPECT_TRUE(kopf.contains(QStringLiteral("Veldrano")));
    EXPECT_TRUE(kopf.join(u' ').contains(QStringLiteral("GESAMT")));
}

// The legend column: scale rows from s = 3 down by 4, item rows from t = 60
// down by 4, each kind at its first occurrence.
TEST_F(SeiteTest, LegendRowsInTheOrderTheKindsFirstOccur)
{
    vb::setDecimalSeparator(u'.');
    mdiSEITE2& s = laden();
    const QStringList erwartet = {QStringLiteral("s3:L-Skala "),
                                  QStringLiteral("s7:z-Skala "),
                                  QStringLiteral("t70:Profil"), // numbering on: 60 + 4 + 2, then + 4
                                  QStringLiteral("s11:Schlagzahl n{t,2}10"),
                                  QStringLiteral("t74:Rammsondierung"),
                                  QStringLiteral("t78:V. oder H.inklinometer"),
                                  QStringLiteral("t81:Verschiebungen"), // E9_3.BOV 1
                                  QStringLiteral("s15:Versch. V.inkl. "),
                                  QStringLiteral("t85:Punktmarkierungen"),
                                  QStringLiteral("t89:hydr. Höhe")};
    ASSERT_EQ(s.legende().size(), erwartet.size()) << s.legende().join(u'|').toStdString();
    for (int i = 0; i < erwartet.size(); ++i)
        EXPECT_TRUE(s.legende().at(i).startsWith(erwartet.at(i))) << s.legende().at(i).toStdString();
    // Values: 10 mm in metres, the blow scale times 10, the displacement scale times 10 in mm.
    EXPECT_TRUE(s.legende().at(3).endsWith(QStringLiteral("10"))); // SM 1
    EXPECT_TRUE(s.legende().at(7).endsWith(QStringLiteral("100.0 mm")));
    // Rows below the plot's bottom edge (75 mm here) are clipped by the surface.
    EXPECT_TRUE(texte().contains(QStringLiteral("Rammsondierung")));
    EXPECT_FALSE(texte().contains(QStringLiteral("Punktmarkierungen")));

    // Section B-B: probings, both gauge kinds with the pore-pressure row.
    sql(QStringLiteral("UPDATE [A1] SET [SAKT]=1, [BOSNR]=0, [BOPKTNR]=0 WHERE [ID]=1"));
    s.BILD21(0);
    QStringList zeilen;
    for (const QString& z : s.legende())
        zeilen << z.section(u':', 0, 0);
    EXPECT_TRUE(s.legende().contains(QStringLiteral("t64:Profil"))) << s.legende().join(u'|').toStdString();
    EXPECT_TRUE(s.legende().join(u'|').contains(QStringLiteral("hydr. Höhe|t")));
    EXPECT_TRUE(s.legende().join(u'|').contains(QStringLiteral(":Porenw.dr.-geber")));
}

TEST_F(SeiteTest, ColourCycleOfSevenSkipsOtherSectionsButNotHiddenObjects)
{
    pruefDatensatz(0);
    // Nine projections in I3 order; number 3 lies on another section.
    int nr = 0;
    for (int i3 = 0; i3 < 10; ++i3) {
        if (i3 == 3) {
            sql(QStringLiteral("INSERT INTO [E8] ([ID],[I3],[I1],[I2],[KEN],[NR]) VALUES (5,3,1,0,0,0)"));
            continue;
        }
        bohrung(i3, nr, 5.0 + 10.0 * nr);
        ++nr;
    }
    laden();
    const float yMarke = float(seitenpunkt(0, 310).y()) + 5; // 5 mm below the plot's top
    std::vector<int32_t> farben;
    for (const Kreis& k : volleKreise(bild()))
        if (std::abs(k.y - yMarke) < 0.2f)
            farben.push_back(k.farbe);
    // Palette 1, 2, 3, 4, 5, 10, 9, then 1 again, as colour values (red in the lowest byte).
    const std::vector<int32_t> erwartet = {0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                           0x00FF00, 0xFF0000, 0x800000, 0x008000};
    EXPECT_EQ(farben, erwartet);
    EXPECT_EQ(seite->legende().size(), 3); // two scale rows and "Profil" once
    EXPECT_EQ(seite->legende().last(), QStringLiteral("t64:Profil"));
}

// The log stands at its station (shifted VP mm) with its top at the
// borehole's height; a shifted log gets a mark at the true place and an arrow.
TEST_F(SeiteTest, LogPlacedAtItsStationAndHeight)
{
    pruefDatensatz(0);
    struct Fall {
        double L, VP;
    };
    const Fall faelle[] = {{15, 0}, {45, -10}, {75, 12}};
    for (int i = 0; i < 3; ++i)
        bohrung(i, i, faelle[i].L, faelle[i].VP);
    laden();
    const float MX = seite->zeichnung().MX;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.VP);
        const QPointF oben = seitenpunkt(float(f.L + f.VP * MX), 300);
        // Soil-layer boxes: left edge at x0, the first one starting at the top height.
        bool erste = false;
        int kaesten = 0;
        for (const ui::Primitive& p : bild()) {
            if (p.kind != ui::Primitive::Kind::Box || std::abs(std::min(p.ux1, p.ux2) - oben.x()) > 0.15)
                continue;
            ++kaesten;
            if (std::abs(std::min(p.uy1, p.uy2) - oben.y()) < 0.15)
                erste = true;
        }
        EXPECT_GT(kaesten, 2);
        EXPECT_TRUE(erste);
        // The station mark at station L; the true place only when shifted.
        const QPointF wahr = seitenpunkt(float(f.L), 300);
        int amOrt = 0;
        for (const Kreis& k : volleKreise(bild()))
            if (std::abs(k.x - wahr.x()) < 0.1 && std::abs(k.y - wahr.y()) < 0.1)
                ++amOrt;
        EXPECT_EQ(amOrt, f.VP == 0 ? 0 : 1);
        // The arrow runs from the true place to the log, at the top height.
        bool pfeil = false;
        for (const ui::Primitive& p : bild())
            if (p.kind == ui::Primitive::Kind::Line && std::abs(p.uy1 - wahr.y()) < 0.05 &&
                std::abs(p.uy2 - wahr.y()) < 0.05 &&
                std::abs(std::min(p.ux1, p.ux2) - std::min(wahr.x(), oben.x())) < 0.05 &&
                std::abs(std::max(p.ux1, p.ux2) - std::max(wahr.x(), oben.x())) < 0.05)
                pfeil = true;
        EXPECT_EQ(pfeil, f.VP != 0);
    }
}

TEST_F(SeiteTest, SideColumnsTakeTheirPlacesLeftAndRight)
{
    pruefDatensatz(0);
    bohrung(0, 1, 50); // B2: it has pressuremeter readings
    // Groundwater and casing on the left, pressuremeter alone on the right.
    sql(QStringLiteral("UPDATE [E9_1] SET [GWV]=1, [VV]=1, [PRV]=1 WHERE [ID]=5"));
    laden();
    const float MX = seite->zeichnung().MX;
    // Every column draws its depth arrow or axis at its own x: look for
    // primitives starting at x0 - 25 mm, x0 - 50 mm and x0 + 40 mm.
    const auto links = [&](float mm) {
        const double x = seitenpunkt(50 + mm * MX, 300).x();
        return std::count_if(bild().begin(), bild().end(), [&](const ui::Primitive& p) {
            return p.kind != ui::Primitive::Kind::Text && std::abs(std::min(p.ux1, p.ux2) - x) < 0.6;
        });
    };
    EXPECT_GT(links(-25), 0);
    EXPECT_GT(links(-50), 0);
    EXPECT_GT(links(40), 0);
}

TEST_F(SeiteTest, PageKeys)
{
    struct Fall {
        int key, shift;
        std::vector<int> panels;
        int beendet;
    };
    const Fall faelle[] = {
        {83, 2, {10}, 0}, {80, 2, {11}, 0}, {67, 2, {12}, 0}, {87, 2, {13}, 0}, {65, 2, {14}, 0}, {81, 4, {}, 1},
        {81, 6, {}, 1},   {88, 2, {}, 0},   {33, 0, {}, 0},   {83, 0, {}, 0},   {27, 0, {}, 0},
    };
    laden();
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.key * 10 + f.shift);
        panels.clear();
        beendet = 0;
        seite->Form_KeyDown(int16_t(f.key), int16_t(f.shift));
        EXPECT_EQ(panels, f.panels);
        EXPECT_EQ(beendet, f.beendet);
    }
    // Key preview: a key pressed on the picture reaches the page.
    panels.clear();
    QKeyEvent strgP(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
    QCoreApplication::sendEvent(seite->picBILD21, &strgP);
    EXPECT_EQ(panels, std::vector<int>{11});

    // PageDown hides the page and shows the site plan.
    QMdiArea bereich;
    QMdiSubWindow* planFenster = bereich.addSubWindow(new mdiSEITE1(dienste));
    planFenster->hide();
    QMdiSubWindow* fenster = bereich.addSubWindow(seite.release());
    seite.reset(static_cast<mdiSEITE2*>(fenster->widget()));
    bereich.show();
    fenster->show();
    seite->Form_KeyDown(34, 0);
    EXPECT_TRUE(planFenster->isVisible());
    EXPECT_EQ(bereich.activeSubWindow(), planFenster);
    EXPECT_TRUE(fenster->isHidden());
    fenster->setWidget(nullptr);
}

TEST_F(SeiteTest, TooltipGivesStationAndHeightInTheRunsNumberFormat)
{
    pruefDatensatz(1);
    laden();
    const QPointF p = seitenpunkt(37.5f, 295.25f);
    for (const auto& [sep, text] : {std::pair{u',', QStringLiteral("LP = 37,50 m, Tiefe: 295,25 m")},
                                    std::pair{u'.', QStringLiteral("LP = 37.50 m, Tiefe: 295.25 m")}}) {
        vb::setDecimalSeparator(sep);
        seite->picBILD_MouseMove(0, 0, float(p.x()), float(p.y()));
        EXPECT_EQ(seite->picBILD21->toolTip(), text);
    }
    // The left button without an open tool leaves the tooltip as it was.
    const QString vorher = seite->picBILD21->toolTip();
    seite->picBILD_MouseMove(1, 0, 10, 10);
    EXPECT_EQ(seite->picBILD21->toolTip(), vorher);
    // With a tool open the position goes to it instead.
    std::optional<graphics::Werkzeugart> werkzeug;
    dienste.tool = graphics::Werkzeugart::POLYGON;
    dienste.mouse = [&](int16_t, graphics::Werkzeugart w, float, float, int16_t, int16_t) { werkzeug = w; };
    int klicks = 0;
    dienste.click = [&](int16_t, float, float, int16_t, int16_t) { ++klicks; };
    seite->picBILD_MouseMove(1, 0, 10, 10);
    seite->picBILD_MouseUp(1, 0, 10, 10);
    EXPECT_EQ(werkzeug, graphics::Werkzeugart::POLYGON);
    EXPECT_EQ(klicks, 1);
    EXPECT_EQ(seite->picBILD21->toolTip(), vorher);
    vb::setDecimalSeparator(u'.');
}

TEST_F(SeiteTest, SettingsDialogRedrawsOnlyAfterItsOk)
{
    laden();
    int gezeigt = 0;
    QString antwort;
    dienste.settings = [&](Seitenfenster& s) {
        ++gezeigt;
        s.setTag(antwort);
    };
    seite->show();
    const int vorher = seite->zeichnungen();
    clickWindowAt(seite->picBILD21, {20, 20}, Qt::RightButton);
    EXPECT_EQ(seite->zeichnungen(), vorher);
    antwort = QStringLiteral("OK");
    clickWindowAt(seite->picBILD21, {20, 20}, Qt::RightButton);
    EXPECT_EQ(seite->zeichnungen(), vorher + 1);
    EXPECT_EQ(seite->Tag(), QString());
    clickWindowAt(seite->picBILD21, {20, 20}); // the left button opens nothing
    EXPECT_EQ(gezeigt, 2);
}

TEST_F(SeiteTest, WerkzeugRedrawsOnlyForPicture21)
{
    laden();
    seite->show();
    const int vorher = seite->zeichnungen();
    seite->picBILD21->setFocus();
    seite->WERKZEUG();
    EXPECT_EQ(seite->zeichnungen(), vorher + 1);
    seite->picBILD21->setTag(QStringLiteral("11"));
    seite->WERKZEUG();
    EXPECT_EQ(seite->zeichnungen(), vorher + 1);
    seite->picBILD21->setTag(QStringLiteral("21.4 Schnitt")); // the leading number, rounded
    seite->WERKZEUG();
    EXPECT_EQ(seite->zeichnungen(), vorher + 2);
}

// A redraw asked for while a drawing runs (here by the progress bar the
// drawing moves) is not run inside it but once after it.
TEST_F(SeiteTest, RedrawDuringADrawingIsDeferred)
{
    ui::ProgressBar pgb;
    dienste.progress = &pgb;
    int tiefe = 0, groessteTiefe = 0;
    bool ausloesen = false;
    laden();
    QObject::connect(&pgb, &QProgressBar::valueChanged, [&](int) {
        if (!ausloesen)
            return;
        ++tiefe;
        groessteTiefe = std::max(groessteTiefe, tiefe);
        ausloesen = false; // once
        seite->BILD21(0);
        --tiefe;
    });
    const int vorher = seite->zeichnungen();
    ausloesen = true;
    seite->BILD21(0);
    EXPECT_EQ(seite->zeichnungen(), vorher + 2); // the asked-for one, then the deferred one
    EXPECT_EQ(groessteTiefe, 1);
    EXPECT_FALSE(ausloesen);
}

TEST_F(SeiteTest, ZeroBlowScaleSkipsProbingsAndSaysSoOncePerDrawing)
{
    sql(QStringLiteral("UPDATE [E9_2] SET [SM]=0 WHERE [ID]=1"));
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("SM"), ui::vbOK);
    laden(); // two probings on A-A: one box
    // One scale row and one item row for the probings, the scale shown as it stands.
    EXPECT_EQ(seite->legende().filter(QStringLiteral("Rammsondierung")).size(), 1);
    EXPECT_EQ(seite->legende().filter(QStringLiteral("Schlagzahl")).size(), 1);
    // Each drawing says so once: the redraw shows the box once more.
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("SM"), ui::vbOK);
    seite->BILD21(0);
}

TEST_F(SeiteTest, MissingBoreholeDatabaseLeavesTheBoreholesOutAndSaysSoOncePerDrawing)
{
    pruefDatensatz(3);
    ASSERT_TRUE(QFile::remove(sibling(QStringLiteral("TESKARO"))));
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("TESKARO.mdb"), ui::vbOK);
    laden();
    // No station marks and no log boxes: the project's own E2 is not read as layers.
    const float yMarke = float(seitenpunkt(0, 310).y()) + 5;
    for (const Kreis& k : volleKreise(bild()))
        EXPECT_GT(std::abs(k.y - yMarke), 0.2f);
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("TESKARO.mdb"), ui::vbOK);
    seite->BILD21(0);
}

TEST_F(SeiteTest, DamagedBoreholeDatabaseIsSaidToBeUnreadableNotMissing)
{
    pruefDatensatz(3);
    const QString teskaro = sibling(QStringLiteral("TESKARO"));
    dbdamage::spoilHeader(teskaro);
    Responder::get().errorBox(QStringLiteral("Datenzugriff - Datenbank TESKARO"),
                              QDir::toNativeSeparators(teskaro) +
                                  QStringLiteral("' ist keine Datenbank oder ist beschädigt"));
    laden();
    EXPECT_EQ(Responder::get().shown().size(), 1);
}

// A link beside it, where SQLite looks for its write-ahead log, is said of
// that name, not as a denied access to the database; the file it leads to
// stays as it was.
TEST_F(SeiteTest, ALinkAtTheBoreholeDatabasesWalIsSaidAsWhatStandsThere)
{
    pruefDatensatz(3);
    const QString teskaro = sibling(QStringLiteral("TESKARO"));
    QTemporaryDir elsewhere;
    Planted planted(kPlants[0], teskaro + QStringLiteral("-wal"), elsewhere.path());
    ASSERT_TRUE(planted.planted());
    Responder::get().wholeErrorBox(
        QStringLiteral("Datenzugriff - Datenbank TESKARO"),
        QStringLiteral(
            "Laufzeitfehler: 3709\nDas Journal '%1-wal' der Datenbank '%1' ist eine symbolische Verknüpfung.")
            .arg(QDir::toNativeSeparators(teskaro)));
    laden();
    EXPECT_EQ(Responder::get().shown().size(), 1);
    planted.expectUntouched();
}

TEST_F(SeiteTest, UnknownBoreholeLabelDrawsNoLogButItsMarkAndLabel)
{
    pruefDatensatz(1);
    sql(QStringLiteral("UPDATE [E4] SET [KEN]='B''99' WHERE [ID]=5"));
    laden();
    const QPointF x0 = seitenpunkt(10, 300);
    for (const ui::Primitive& p : bild())
        if (p.kind == ui::Primitive::Kind::Box) {
            EXPECT_GT(std::abs(std::min(p.ux1, p.ux2) - x0.x()), 0.15);
        }
    EXPECT_TRUE(texte().contains(QStringLiteral("B'99")));
}

TEST_F(SeiteTest, SectionsThatCannotBeDrawnWhollyAreSkippedWithoutErrorBoxes)
{
    // A single point: axes, point and label, no hatching; the borehole's
    // side 0 has no end point and is left out.
    pruefDatensatz(1);
    sql(QStringLiteral("DELETE FROM [E3] WHERE [ID]=5 AND [I2]=1"));
    laden();
    EXPECT_TRUE(texte().contains(QStringLiteral("P-P")));
    EXPECT_EQ(seite->legende().size(), 2);

    // A projection onto a side beyond the last point.
    sql(QStringLiteral(
        "INSERT INTO [E3] ([ID],[I1],[I2],[KEN],[RW],[HW],[H]) VALUES (5,0,1,'P-P',4512400,5345800,300)"));
    sql(QStringLiteral("UPDATE [E8] SET [I2]=4 WHERE [ID]=5"));
    seite->BILD21(0);
    EXPECT_EQ(seite->legende().size(), 2);

    // A section without rows: the message, nothing drawn.
    sql(QStringLiteral("UPDATE [A1] SET [SAKT]=9 WHERE [ID]=5"));
    Responder::get().message(QStringLiteral("Eingabefehler"), QStringLiteral("keine Daten für diesen Schnitt"),
                             ui::vbOK);
    seite->BILD21(0);
    EXPECT_TRUE(texte().isEmpty());
}

TEST_F(SeiteTest, FirstDrawingAfterAnEvaluationFitsTheWindowToTheSection)
{
    pruefDatensatz(1);
    sql(QStringLiteral("UPDATE [A1] SET [BONEU]=true WHERE [ID]=5"));
    sql(QStringLiteral("UPDATE [E3] SET [H]=318.9 WHERE [ID]=5 AND [I2]=1"));
    sql(QStringLiteral("UPDATE [E3] SET [H]=302.4 WHERE [ID]=5 AND [I2]=0"));
    laden();
    EXPECT_FALSE(seite->BONEU);
    EXPECT_FLOAT_EQ(seite->zeichnung().XMIN, 0);
    EXPECT_FLOAT_EQ(seite->zeichnung().XMAX, 100);
    EXPECT_FLOAT_EQ(seite->zeichnung().YMIN, 300);
    EXPECT_FLOAT_EQ(seite->zeichnung().YMAX, 320);
    EXPECT_GT(seite->zeichnung().MX, 0);
    EXPECT_EQ(wert(QStringLiteral("SELECT [RL] FROM [G0] WHERE [ID]=5 AND [IDOBJEKT]=21")).toDouble(), 20);
    // A later drawing keeps the window even when the data change.
    sql(QStringLiteral("UPDATE [E3] SET [H]=330 WHERE [ID]=5 AND [I2]=1"));
    seite->BILD21(0);
    EXPECT_FLOAT_EQ(seite->zeichnung().YMAX, 320);
}

// Printing: one A4 landscape sheet with header and footer, the picture 3 mm
// further left and 5 mm lower than on the window (12 mm / 40 mm).
TEST_F(SeiteTest, PrintsToPdfAndRestoresTheWindow)
{
    laden();
    const QString pdf = dir.filePath(QStringLiteral("seite2.pdf"));
    ui::printer().setOutputFileName(pdf);
    const int vorher = seite->zeichnungen();
    seite->DRUCKEN();
    EXPECT_EQ(seite->zeichnungen(), vorher + 2); // the sheet, then the window again
    const std::vector<Wort> w = pdfWoerter(pdf);
    ASSERT_FALSE(w.empty());
    const auto ken = wort(w, QStringLiteral("A-A"));
    ASSERT_TRUE(ken);
    // The label: 3 mm right of the plot's left edge (margin RL 25 mm), 1 mm below its top (RO 30 mm).
    EXPECT_NEAR(ken->x0, 12 + 25 + 3, 1.0);
    EXPECT_NEAR((ken->y0 + ken->y1) / 2, 40 + 30 + 1, 1.0);
    EXPECT_TRUE(wort(w, QStringLiteral("Veldrano")));
    EXPECT_TRUE(wort(w, QStringLiteral("L-Skala")));
    EXPECT_TRUE(wort(w, QStringLiteral("GESAMT")));
    for (const Wort& x : w)
        EXPECT_EQ(x.seite, 1);
    // The window has its header again and a screen surface.
    EXPECT_TRUE(fensterTexte().contains(QStringLiteral("Veldrano")));
    EXPECT_EQ(seite->BILDOBJEKT()->EOBJEKT().ziel, seite->picBILD21);
}

// Header and footer switched off: none on paper, and none back on the window.
TEST_F(SeiteTest, PrintingWithoutHeaderLeavesItOffOnTheWindow)
{
    laden();
    seite->KONTEXT(false, true, 0xC0C0C0, 0xFFFFFF);
    EXPECT_FALSE(seite->BOKF());
    EXPECT_TRUE(fensterTexte().isEmpty());
    EXPECT_EQ(seite->BackColor(), 0xC0C0C0);
    const QString pdf = dir.filePath(QStringLiteral("ohne.pdf"));
    ui::printer().setOutputFileName(pdf);
    seite->DRUCKEN();
    const std::vector<Wort> w = pdfWoerter(pdf);
    EXPECT_TRUE(wort(w, QStringLiteral("A-A")));
    EXPECT_FALSE(wort(w, QStringLiteral("Veldrano")));
    EXPECT_FALSE(wort(w, QStringLiteral("GESAMT")));
    EXPECT_TRUE(fensterTexte().isEmpty());
    // Switched on again.
    seite->KONTEXT(true, true, 0xFFFFFF, 0xFFFFFF);
    EXPECT_TRUE(fensterTexte().contains(QStringLiteral("Veldrano")));
}

// Stands in for the CAD surface: draws like the screen surface and counts the
// soil symbols that the logs hand to the CAD surface's own member.
struct CadAttrappe : clsGRAFIK, SymbolFlaeche {
    int* symbole = nullptr;
    void SYMBOLE(float, float, int16_t, float) override { ++*symbole; }
};

// The CAD export: the picture drawn into the document through the surface the
// export hands over, the logs set up for it, its progress text; the window is
// drawn again when the export asks for it.
TEST_F(SeiteTest, ExportDrawsIntoTheDocumentAndRedrawsTheWindow)
{
    laden();
    ui::PictureBox dokument;
    dokument.resize(1000, 600);
    dokument.setScaleMode(ui::vbMillimeters);
    int symbole = 0;
    QStringList& infos = dienste.exportInfo;
    auto flaeche = std::make_unique<CadAttrappe>();
    flaeche->symbole = &symbole;
    const int vorher = seite->zeichnungen();
    EXPECT_TRUE(seite->SEITEA(std::move(flaeche), &dokument, false));
    EXPECT_FALSE(seite->BOGR);
    EXPECT_EQ(infos, QStringList{QStringLiteral("Der Schnitt wird gezeichnet.....")});
    EXPECT_EQ(seite->zeichnungen(), vorher + 1);
    bool ken = false;
    for (const ui::Primitive& p : dokument.primitives())
        ken = ken || (p.kind == ui::Primitive::Kind::Text && p.text == QLatin1String("A-A"));
    EXPECT_TRUE(ken);
    EXPECT_GT(symbole, 0); // the logs were drawn for the CAD surface
    EXPECT_NE(seite->BILDOBJEKT()->EOBJEKT().ziel, seite->picBILD21);

    seite->bildschirmNachExport();
    EXPECT_EQ(infos, (QStringList{QStringLiteral("Der Schnitt wird gezeichnet....."),
                                  QStringLiteral("Die Bildschirmansicht wird aktualisiert.....")}));
    EXPECT_EQ(seite->zeichnungen(), vorher + 2);
    EXPECT_EQ(seite->BILDOBJEKT()->EOBJEKT().ziel, seite->picBILD21);
    EXPECT_TRUE(fensterTexte().contains(QStringLiteral("Veldrano")));

    // Without a CAD surface the export draws nothing and the window stays.
    EXPECT_FALSE(seite->SEITEA(nullptr, &dokument, true));
    EXPECT_TRUE(seite->BOGR);
}

TEST_F(SeiteTest, ClickOutsideThePictureOffersThePageLayout)
{
    laden();
    seite->KONTEXT(true, false, 0xE0E0E0, 0xF0F0F0);
    seite->Form_Click();
    std::unique_ptr<frmKONTEXT> f(frmKONTEXT::geladen());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->chkBOKF->Tag(), QStringLiteral("1"));
    EXPECT_EQ(f->chkBOKFS->Tag(), QStringLiteral("0"));
    EXPECT_EQ(f->cdlFARBEN[0]->Color, 0xE0E0E0);
    EXPECT_EQ(f->cdlFARBEN[1]->Color, 0xF0F0F0);
    EXPECT_EQ(seite->picBILD21->BackColor(), 0xF0F0F0);
}

// An object whose foot lies before the section's first point stands before
// it (here outside the picture), not mirrored forward onto the section.
TEST_F(SeiteTest, FootBeforeTheSideIsNotMirroredForward)
{
    pruefDatensatz(0);
    bohrung(0, 0, -10);
    bohrung(1, 1, 30);
    laden();
    const float yMarke = float(seitenpunkt(0, 310).y()) + 5;
    std::vector<float> xs;
    for (const Kreis& k : volleKreise(bild()))
        if (std::abs(k.y - yMarke) < 0.2f)
            xs.push_back(k.x);
    ASSERT_EQ(xs.size(), 1u);
    EXPECT_NEAR(xs[0], seitenpunkt(30, 310).x(), 0.05);
}

TEST_F(SeiteTest, EachDrawingReadsWhatItKeepsForItsObjectsAfresh)
{
    laden();
    // Both probings of A-A with their own labels, read through the accessors the drawing keeps.
    const QRegularExpression kennung(QStringLiteral("^DPH\\d$"));
    const QStringList vorher = texte().filter(kennung);
    ASSERT_EQ(vorher.size(), 2);
    EXPECT_NE(vorher.at(0), vorher.at(1));

    // Options and rows changed between drawings count in the next one.
    sql(QStringLiteral("UPDATE [E9_2] SET [BOKEN]=0"));
    seite->BILD21(0);
    EXPECT_TRUE(texte().filter(kennung).isEmpty());
    sql(QStringLiteral("UPDATE [E9_2] SET [BOKEN]=1"));
    sql(QStringLiteral("UPDATE [E5] SET [KEN]='DPH3' WHERE [KEN]=?"), {vb::Variant(vorher.at(0))});
    seite->BILD21(0);
    EXPECT_TRUE(texte().contains(QStringLiteral("DPH3")));
    EXPECT_FALSE(texte().contains(vorher.at(0)));
}

TEST_F(SeiteTest, DepthsTheLogCannotPlaceAreLeftOutInBoundedTimeWithOneNotice)
{
    struct Fall {
        const char* aenderung; // on the borehole database, B1 is ID 1
        QStringList teile;     // in the notice
    };
    const Fall faelle[] = {
        {"UPDATE [E2] SET [TUKS]=1.5e30 WHERE [ID]=1 AND [I1]=1",
         {"B1", "E2.TUKS", "Zeile 2 (1,5E+30)", "ausgelassen"}},
        {"UPDATE [E2] SET [TUKS]=9e999 WHERE [ID]=1 AND [I1]=1", {"E2.TUKS", "Zeile 2 (inf)"}},
        {"UPDATE [E2] SET [TUKS]=-1e30 WHERE [ID]=1 AND [I1]=0", {"Zeile 1 (-1E+30)"}},
        {"UPDATE [E2] SET [TUKS]=-2 WHERE [ID]=1 AND [I1]=0", {"E2.TUKS", "negative Tiefen"}},
        {"UPDATE [E2] SET [TUKS]=NULL WHERE [ID]=1 AND [I1]=1", {"leere Tiefen", "nicht der Reihe nach"}},
        {"UPDATE [E2] SET [TUKS]=0.5 WHERE [ID]=1 AND [I1]=2", {"nicht der Reihe nach"}},
        {"UPDATE [E3] SET [TGW]=1e30 WHERE [ID]=1 AND [I1]=0", {"E3.TGW", "Zeile 1 (1E+30)"}},
    };
    pruefDatensatz(1);
    // Groundwater and symbols (gravel and sand fill their boxes at random).
    sql(QStringLiteral("UPDATE [E9_1] SET [GWV]=1 WHERE [ID]=5"));
    // The notice's numbers as a German user writes them.
    const QChar trenner = vb::decimalSeparator();
    vb::setDecimalSeparator(u',');
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.aenderung);
        const QString pfad = dir.path() + QStringLiteral("/teskaro-fall.mdb");
        QFile::remove(pfad);
        ASSERT_TRUE(QFile::copy(sibling(QStringLiteral("TESKARO")), pfad));
        {
            db::Connection t;
            t.open(pfad);
            t.execute(QStringLiteral("UPDATE [E2] SET [HPTB1]='G' WHERE [ID]=1"));
            t.execute(QString::fromLatin1(f.aenderung));
        }
        // The case's database in place of the sample's, the sample's kept aside.
        const QString original = sibling(QStringLiteral("TESKARO"));
        ASSERT_TRUE(QFile::rename(original, original + QStringLiteral(".orig")));
        ASSERT_TRUE(QFile::rename(pfad, original));
        Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("Die Bohrung B1"), ui::vbOK);
        const ProcessorTimer uhr;
        laden();
        EXPECT_LT(uhr.elapsedMs(), 10000 * timeLimitFactor());
        ASSERT_FALSE(Responder::get().shown().isEmpty());
        const QString hinweis = Responder::get().shown().last().text;
        for (const QString& t : f.teile)
            EXPECT_TRUE(hinweis.contains(t)) << hinweis.toStdString() << " / " << t.toStdString();
        // Whatever was drawn lies on the page.
        for (const ui::Primitive& p : bild())
            for (double v : {p.ux1, p.uy1, p.ux2, p.uy2})
                ASSERT_TRUE(std::isfinite(v) && std::abs(v) < 1e5) << v;
        // Once per drawing: the next one says it again, a box per drawing.
        Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("Die Bohrung B1"), ui::vbOK);
        seite->BILD21(0);
        seite.reset();
        ASSERT_TRUE(QFile::remove(original));
        ASSERT_TRUE(QFile::rename(original + QStringLiteral(".orig"), original));
    }
    vb::setDecimalSeparator(trenner);
    // The sample as stored draws without a notice.
    laden();
}
