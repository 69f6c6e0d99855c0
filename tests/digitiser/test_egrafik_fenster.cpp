// The input graphics window: loading, the two modes with the calibration of
// a scanned plan, digitising by mouse, keys and the dragged panel.

#include "digitiser/test_egrafik_fenster.h"

#include "common/GridFit.h"
#include "common/WindowInput.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>
#include <QTest>

namespace {

QPoint mitte(const QWidget* w) { return w->rect().center(); }

// Line primitives of a colour.
int linien(const ui::PictureBox& p, int32_t farbe)
{
    int n = 0;
    for (const ui::Primitive& q : p.primitives())
        if (q.kind == ui::Primitive::Kind::Line && q.color == farbe)
            ++n;
    return n;
}

} // namespace

TEST_F(EgrafikTest, LoadsTheRecordsStateAndDrawsThePlan)
{
    mdiEGRAFIK& f = laden();
    EXPECT_EQ(f.IDOBJEKT, 11);
    EXPECT_EQ(f.AKTID, 1);
    EXPECT_EQ(f.AKTFLX, -1);
    EXPECT_TRUE(f.GRAFIKPFAD.isEmpty());
    EXPECT_TRUE(f.optEIN[0]->Value());
    EXPECT_FALSE(f.fraMINMAX->isHidden());
    EXPECT_TRUE(f.fraGRAFIK->isHidden());
    EXPECT_TRUE(f.fraEINGABE->isHidden());
    EXPECT_NEAR(ui::leftTwips(f.fraEGRAFIK), 8505, 15);
    EXPECT_NEAR(ui::topTwips(f.fraEGRAFIK), 113.4, 15);
    EXPECT_NEAR(f.picEGRAFIK->Left(), 283.5, 15);
    EXPECT_NEAR(f.picEGRAFIK->Width(), 14742, 15);
    EXPECT_NEAR(f.picEGRAFIK->Height(), 9355.5, 15);
    EXPECT_EQ(f.SSTab->Tab(), 0);
    EXPECT_EQ(f.SSTab->TabCaption(7), "Zus. Punktmarkierungen");
    EXPECT_EQ(f.artListe(), QStringList({"Keine", "TESKARO", "VUNO", "ZEP", "MILVANE", "Punktmarken"}));
    EXPECT_TRUE(f.BOZEP() && f.DATEN_ZEP_A2() && f.DATEN_ZEP_E3());
    EXPECT_EQ(f.KENTESKARO().first(), "B1");
    ASSERT_GE(f.MGMAX(f.KENMILVANE().indexOf("GWM2")), 1);
    EXPECT_EQ(f.KENMGLISTE(99, 99), QString());
    EXPECT_EQ(f.MGMAX(99), -1);
    // the window's own column tables: narrow comments, its inclinometer columns
    EXPECT_EQ(f.FLX(1).ELSTTT().list().at(2).toString(), "Kommentardes Profils");
    EXPECT_EQ(f.FLX(3).ELSTTT().list().at(2).toString(), "0=Horizontalinklinometer, 1=Vertikalinklinometer");
    EXPECT_DOUBLE_EQ(f.FLX(2).ELSB().list().at(2).toDouble(), 12);
    EXPECT_EQ(f.msgFLX[0]->font().pointSize(), 8);
    // the record's values fit the narrower columns
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(gridfit::valuesCut(*f.msgFLX[i]), QStringList{}) << i;
    // the plan is drawn at the plan's scales, and a position converts
    ASSERT_NE(f.BILDPLAN, nullptr);
    EXPECT_EQ(f.aktuelleFlaeche(), f.BILDPLAN.get());
    EXPECT_GT(f.picEGRAFIK->primitives().size(), 20u);
    float xp = 0, yp = 0, rw = 0, hw = 0;
    f.BILDPLAN->KOORDTRANS(4512375.0f, 5345835.0f, xp, yp);
    f.BILDPLAN->KOORDTRANSINV(xp, yp, rw, hw, 0, 0);
    EXPECT_NEAR(rw, 4512375.0, 0.5);
    EXPECT_NEAR(hw, 5345835.0, 0.5);
}

TEST_F(EgrafikTest, OutputKindSwitchesTheSectionTabsAndGrundrissShowsSchnitt)
{
    mdiEGRAFIK& f = laden();
    f.cboBOS->setListIndex(0);
    EXPECT_EQ(tabs(), QList<bool>({true, false, false, false, false, false, false, true}));
    f.cboBOS->setListIndex(1);
    EXPECT_EQ(tabs(), QList<bool>(8, true));

    f.chkELEMENTE[13]->setValue(1);
    f.chkELEMENTE[13]->setValue(0);
    EXPECT_TRUE(f.chkELEMENTE[14]->isHidden());
    f.chkELEMENTE[13]->setValue(2);
    EXPECT_FALSE(f.chkELEMENTE[14]->isHidden());
    f.chkELEMENTE[12]->setValue(0);
    EXPECT_FALSE(f.chkELEMENTE[14]->isHidden());
}

TEST_F(EgrafikTest, ModeTableOfFramesTabsAndOptions)
{
    mdiEGRAFIK& f = laden();
    // DIGIT without a picture folder
    f.optEIN[1]->setValue(true);
    EXPECT_FALSE(f.fraGRAFIK->isHidden());
    EXPECT_TRUE(f.fraEINGABE->isHidden());
    EXPECT_EQ(f.cboGRAFIK->ListCount(), 0);
    EXPECT_EQ(tabs(), QList<bool>(8, false));
    EXPECT_EQ(f.SSTab->Tab(), 0);
    EXPECT_EQ(f.aktuelleFlaeche(), nullptr);

    // Eingabegrafik again: every tab, the plan redrawn
    f.optEIN[0]->setValue(true);
    EXPECT_EQ(tabs(), QList<bool>(8, true));
    EXPECT_TRUE(f.fraGRAFIK->isHidden());
    EXPECT_TRUE(f.GRAFIKPFAD.isEmpty());
    EXPECT_NE(f.aktuelleFlaeche(), nullptr);

    // a folder with three files: all listed, nothing chosen
    scan(QStringLiteral("b.png"));
    datei(QStringLiteral("a.txt"), "Notiz");
    datei(QStringLiteral("c.wmf"), QByteArray("\xd7\xcd\xc6\x9a\x00\x00", 6));
    f.optEIN[1]->setValue(true);
    EXPECT_EQ(f.GRAFIKPFAD, QDir(L.projectDir).filePath("GRAFIK"));
    QStringList namen;
    for (int i = 0; i < f.cboGRAFIK->ListCount(); ++i)
        namen << f.cboGRAFIK->List(i);
    EXPECT_EQ(namen, QStringList({"a.txt", "b.png", "c.wmf"}));
    EXPECT_EQ(f.cboGRAFIK->Text(), "");
    EXPECT_TRUE(f.cboGRAFIK->isEnabled());

    // a picture chosen: reference options 0 and 1 only, tabs still off
    f.cboGRAFIK->setText("b.png");
    EXPECT_FALSE(f.picEGRAFIK->Picture().isNull());
    EXPECT_FALSE(f.fraEINGABE->isHidden());
    EXPECT_TRUE(f.optAUSWAHL[0]->isEnabled());
    for (int i = 2; i <= 4; ++i)
        EXPECT_FALSE(f.optAUSWAHL[i]->isEnabled()) << i;
    EXPECT_EQ(tabs(), QList<bool>(8, false));

    // each reference option enables its boxes
    struct Fall {
        int option;
        bool xmin, xmax, ymin, ymax;
    };
    ausdehnung("1000", "1200", "2000", "2140");
    const Fall faelle[] = {{0, false, true, true, false}, {1, true, false, false, true}};
    for (const Fall& c : faelle) {
        f.optAUSWAHL[c.option]->setValue(true);
        EXPECT_EQ(f.txtXMIN->isEnabled(), c.xmin) << c.option;
        EXPECT_EQ(f.txtXMAX->isEnabled(), c.xmax) << c.option;
        EXPECT_EQ(f.txtYMIN->isEnabled(), c.ymin) << c.option;
        EXPECT_EQ(f.txtYMAX->isEnabled(), c.ymax) << c.option;
    }
    referenzen({220, 150}, {20, 10});
    EXPECT_TRUE(f.BOREF1 && f.BOREF2);
    for (int i = 2; i <= 4; ++i)
        EXPECT_TRUE(f.optAUSWAHL[i]->isEnabled()) << i;
    f.optAUSWAHL[2]->setValue(true);
    EXPECT_TRUE(f.txtXMIN->isEnabled() && f.txtXMAX->isEnabled() && f.txtYMIN->isEnabled() && f.txtYMAX->isEnabled());
    // taking XMAX / YMIN again disables the refinement until it is clicked
    f.optAUSWAHL[0]->setValue(true);
    EXPECT_FALSE(f.BOREF1);
    EXPECT_FALSE(f.optAUSWAHL[4]->isEnabled());
    f.picEGRAFIK_MouseUp(1, 0, 220, 150);
    EXPECT_TRUE(f.optAUSWAHL[4]->isEnabled());

    // Dateneingabe: boxes off, every tab on, the scan's surface exists
    f.optAUSWAHL[4]->setValue(true);
    EXPECT_FALSE(f.txtXMIN->isEnabled() || f.txtXMAX->isEnabled() || f.txtYMIN->isEnabled() || f.txtYMAX->isEnabled());
    EXPECT_EQ(tabs(), QList<bool>(8, true));
    EXPECT_EQ(f.SSTab->Tab(), 0);
    ASSERT_NE(f.aktuelleFlaeche(), nullptr);
    EXPECT_EQ(f.aktuelleFlaeche(), f.BILDDIGIT.get());

    // back to Eingabegrafik and DIGIT again: the folder is read afresh and
    // both points are needed again
    f.optEIN[0]->setValue(true);
    EXPECT_TRUE(f.picEGRAFIK->Picture().isNull());
    f.optEIN[1]->setValue(true);
    EXPECT_FALSE(f.BOREF1 || f.BOREF2);
    EXPECT_EQ(f.cboGRAFIK->Text(), "");
    EXPECT_EQ(f.cboGRAFIK->ListCount(), 3);
    // Dateneingabe chosen before does not calibrate with the old corners
    EXPECT_FALSE(f.optAUSWAHL[4]->Value());
    f.cboGRAFIK->setText("b.png");
    EXPECT_EQ(f.aktuelleFlaeche(), nullptr);
    EXPECT_EQ(tabs(), QList<bool>(8, false));
}

TEST_F(EgrafikTest, EmptyFolderShowsKeineAndChoosingNothingStillSetsTheModeUp)
{
    QDir().mkpath(grafikOrdner());
    mdiEGRAFIK& f = laden();
    f.optEIN[1]->setValue(true);
    EXPECT_EQ(f.cboGRAFIK->Text(), "keine");
    EXPECT_FALSE(f.cboGRAFIK->isEnabled());
    EXPECT_EQ(tabs(), QList<bool>(8, false));
    f.cboGRAFIK_Click();
    EXPECT_TRUE(f.picEGRAFIK->Picture().isNull());
    EXPECT_EQ(tabs(), QList<bool>(8, false));
}

TEST_F(EgrafikTest, FilesThatAreNoPictureAreRefusedWithANotice)
{
    scan();
    datei(QStringLiteral("notiz.txt"), "kein Bild");
    datei(QStringLiteral("plan.wmf"), QByteArray("\xd7\xcd\xc6\x9a\x00\x00\x00\x00", 8));
    datei(QStringLiteral("falsch.png"), "kein PNG");
    mdiEGRAFIK& f = laden();
    f.optEIN[1]->setValue(true);
    for (const char* name : {"notiz.txt", "plan.wmf", "falsch.png"}) {
        Responder::get().message("HINWEIS", QString::fromLatin1(name), ui::vbOK);
        f.cboGRAFIK->setText(QString::fromLatin1(name));
        EXPECT_TRUE(f.picEGRAFIK->Picture().isNull()) << name;
        EXPECT_TRUE(f.fraEINGABE->isHidden()) << name;
        EXPECT_EQ(f.cboGRAFIK->ListIndex(), -1) << name;
    }
    // a real picture after them loads
    f.cboGRAFIK->setText("plan.png");
    EXPECT_EQ(f.picEGRAFIK->Picture().width(), 900);
    EXPECT_FALSE(f.fraEINGABE->isHidden());
}

// A scan calibrated by two clicks; a click converts to site coordinates in
// both orientations of the scan.
TEST_F(EgrafikTest, CalibrationFromTwoClicksAndDigitisedCoordinates)
{
    struct Fall {
        const char* name;
        QPointF xmaxYmin, xminYmax;
        int16_t ox, oy;
        float rw, hw; // of a click at (70, 30)
    };
    const Fall faelle[] = {
        {"north up", {220, 150}, {20, 10}, 1, 1, 1050, 2120},
        {"half a turn", {20, 10}, {220, 150}, -1, -1, 1150, 2020},
    };
    scan();
    for (const Fall& c : faelle) {
        SCOPED_TRACE(c.name);
        mdiEGRAFIK& f = laden();
        digitMitBild();
        ausdehnung("1000", "1200", "2000", "2140");
        referenzen(c.xmaxYmin, c.xminYmax);
        EXPECT_EQ(rows("SELECT [XMIN],[XMAX],[YMIN],[YMAX] FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=10"),
                  QStringList({"1000|1200|2000|2140"}));
        f.optAUSWAHL[4]->setValue(true);
        const double W = f.picEGRAFIK->ScaleWidth(), H = f.picEGRAFIK->ScaleHeight();
        EXPECT_EQ(f.RICHTUNGX, c.ox);
        EXPECT_EQ(f.RICHTUNGY, c.oy);
        EXPECT_FLOAT_EQ(f.RANDL, 20);
        EXPECT_FLOAT_EQ(f.RANDR, float(W - 220));
        EXPECT_FLOAT_EQ(f.RANDO, 10);
        EXPECT_FLOAT_EQ(f.RANDU, float(H - 150));
        const QStringList g0 = rows("SELECT [RL],[RO],[OX],[OY],[MYMX] FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=10");
        EXPECT_EQ(g0, QStringList({QStringLiteral("20|10|%1|%2|1").arg(c.ox).arg(c.oy)}));
        ASSERT_NE(f.BILDDIGIT, nullptr);
        // the surface derived one scale for both axes and stored it
        EXPECT_NEAR(f.BILDDIGIT->bildsatz().MX, 1.0, 0.01);
        EXPECT_NEAR(f.BILDDIGIT->bildsatz().MY, 1.0, 0.01);

        float rw = 0, hw = 0;
        f.BILDDIGIT->KOORDTRANSINV(70, 30, rw, hw, 0, 0);
        EXPECT_NEAR(rw, c.rw, 0.05);
        EXPECT_NEAR(hw, c.hw, 0.05);

        // a click with a grid current enters the position
        f.AKTFLX = 6;
        ui::FlexGrid& g = *f.msgFLX[6];
        g.setRow(1);
        f.picEGRAFIK_MouseUp(1, 0, 70, 30);
        EXPECT_NEAR(g.TextMatrix(1, 3).replace(',', '.').toDouble(), c.rw, 0.05);
        EXPECT_NEAR(g.TextMatrix(1, 4).replace(',', '.').toDouble(), c.hw, 0.05);
        w.reset();
    }
}

TEST_F(EgrafikTest, RefiningClicksAverageWithTheStoredCorner)
{
    scan();
    mdiEGRAFIK& f = laden();
    digitMitBild();
    ausdehnung("1000", "1200", "2000", "2140");
    referenzen({220, 150}, {30, 10});
    f.optAUSWAHL[2]->setValue(true);
    const QStringList vorher = rows("SELECT * FROM [G0] WHERE [IDOBJEKT]=10");
    f.picEGRAFIK_MouseUp(1, 0, 10, 146);
    EXPECT_FLOAT_EQ(f.PXMIN, 20);
    EXPECT_FLOAT_EQ(f.PYMIN, 148);
    f.picEGRAFIK_MouseUp(1, 0, 40, 148);
    EXPECT_FLOAT_EQ(f.PXMIN, 30);
    EXPECT_EQ(rows("SELECT * FROM [G0] WHERE [IDOBJEKT]=10"), vorher);
    f.optAUSWAHL[4]->setValue(true);
    EXPECT_FLOAT_EQ(f.RANDL, 30);
    EXPECT_FLOAT_EQ(f.RANDU, float(f.picEGRAFIK->ScaleHeight() - 148));
}

TEST_F(EgrafikTest, EqualReferencePositionsAreRefusedAndEntryStaysOff)
{
    scan();
    mdiEGRAFIK& f = laden();
    digitMitBild();
    ausdehnung("1000", "1200", "2000", "2140");
    referenzen({50, 150}, {50, 10});
    Responder::get().message("HINWEIS", "XMIN und XMAX haben die gleiche x-Koordinate!", ui::vbOK, ui::vbOKOnly);
    f.optAUSWAHL[4]->setValue(true);
    EXPECT_EQ(rows("SELECT [RL] FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=10"), QStringList({"<N>"}));
    EXPECT_EQ(f.BILDDIGIT, nullptr);
    EXPECT_FALSE(f.optAUSWAHL[4]->Value());
    // neither a drag nor a click enters anything now
    f.AKTFLX = 6;
    ui::FlexGrid& g = *f.msgFLX[6];
    g.setRow(1);
    const QString vorher = g.TextMatrix(1, 3);
    f.picEGRAFIK_MouseMove(1, 0, 70, 30);
    f.picEGRAFIK_MouseUp(1, 0, 70, 30);
    EXPECT_EQ(g.TextMatrix(1, 3), vorher);

    // y equal
    f.optAUSWAHL[1]->setValue(true);
    f.picEGRAFIK_MouseUp(1, 0, 20, 150);
    Responder::get().message("HINWEIS", "YMIN und YMAX haben die gleiche y-Koordinate!", ui::vbOK, ui::vbOKOnly);
    f.optAUSWAHL[4]->setValue(true);
    EXPECT_EQ(f.aktuelleFlaeche(), nullptr);
}

TEST_F(EgrafikTest, ExtentBoxesAreCheckedBeforeAReferenceClickAndACalibration)
{
    scan();
    mdiEGRAFIK& f = laden();
    digitMitBild();
    ausdehnung("1000", "", "2000", "2140");
    f.optAUSWAHL[0]->setValue(true);
    Responder::get().message("HINWEIS", "RWMAX", ui::vbOK);
    f.picEGRAFIK_MouseUp(1, 0, 220, 150);
    EXPECT_FALSE(f.BOREF1);
    EXPECT_TRUE(rows("SELECT [XMAX] FROM [G0] WHERE [IDOBJEKT]=10").isEmpty());

    // a reversed span is refused at the click as well
    ausdehnung("1300", "1200", "2000", "2140");
    Responder::get().message("HINWEIS", "RWMIN muss kleiner als RWMAX sein!", ui::vbOK);
    f.picEGRAFIK_MouseUp(1, 0, 220, 150);
    EXPECT_FALSE(f.BOREF1);

    ausdehnung("1000", "1200", "2000", "2140");
    referenzen({220, 150}, {20, 10});
    // a zero span found at the calibration
    ausdehnung("1000", "1200", "2140", "2140");
    Responder::get().message("HINWEIS", "HWMIN muss kleiner als HWMAX sein!", ui::vbOK);
    f.optAUSWAHL[4]->setValue(true);
    EXPECT_EQ(f.aktuelleFlaeche(), nullptr);
    EXPECT_EQ(rows("SELECT [RL] FROM [G0] WHERE [IDOBJEKT]=10"), QStringList({"<N>"}));
}

TEST_F(EgrafikTest, DigitMouseBeforeACalibrationDoesNothing)
{
    scan();
    mdiEGRAFIK& f = laden();
    f.AKTFLX = 0;
    const QString vorher = f.msgFLX[0]->TextMatrix(1, 3);
    f.optEIN[1]->setValue(true);
    f.picEGRAFIK_MouseMove(1, 0, 40, 40);
    f.picEGRAFIK_MouseUp(1, 0, 40, 40);
    digitMitBild();
    f.picEGRAFIK_MouseMove(1, 0, 40, 40);
    f.picEGRAFIK_MouseUp(1, 0, 40, 40);
    EXPECT_EQ(f.msgFLX[0]->TextMatrix(1, 3), vorher);
}

TEST_F(EgrafikTest, PointEntryOnThePlanWritesTheRowMarksItAndAppends)
{
    mdiEGRAFIK& f = laden();
    ASSERT_NE(f.BILDPLAN, nullptr);
    float xp = 0, yp = 0;
    f.BILDPLAN->KOORDTRANS(4512345.678f, 5345801.234f, xp, yp);
    const int32_t rot = graphics::palette(12);

    // the inclinometer grid, its last row: RW into column 4, HW into 5
    f.AKTFLX = 3;
    ui::FlexGrid& g = *f.msgFLX[3];
    const int zeilen = g.Rows();
    g.setRow(zeilen - 1);
    const int kreuze = linien(*f.picEGRAFIK, rot);
    f.picEGRAFIK_MouseUp(1, 0, xp, yp);
    EXPECT_NEAR(g.TextMatrix(zeilen - 1, 4).replace(',', '.').toDouble(), 4512345.678, 0.6);
    EXPECT_NEAR(g.TextMatrix(zeilen - 1, 5).replace(',', '.').toDouble(), 5345801.234, 0.6);
    EXPECT_EQ(linien(*f.picEGRAFIK, rot), kreuze + 2);
    EXPECT_EQ(g.Rows(), zeilen + 1);
    EXPECT_EQ(g.Row(), zeilen);

    // a row in the middle keeps being replaced, no row added
    g.setRow(1);
    f.picEGRAFIK_MouseUp(1, 0, xp + 10, yp);
    f.picEGRAFIK_MouseUp(1, 0, xp + 20, yp);
    EXPECT_EQ(g.Rows(), zeilen + 1);
    EXPECT_EQ(g.Row(), 1);
    float rw = 0, hw = 0;
    f.BILDPLAN->KOORDTRANSINV(xp + 20, yp, rw, hw, 0, 0);
    // seven significant digits: an easting of this size has no decimals
    EXPECT_NEAR(g.TextMatrix(1, 4).replace(',', '.').toDouble(), double(float(vb::roundTo(rw, 3))), 0.51);

    // other buttons, the projections grid and no grid change nothing
    const QString vorher = g.TextMatrix(1, 4);
    f.picEGRAFIK_MouseUp(2, 0, xp, yp);
    f.picEGRAFIK_MouseMove(3, 0, xp, yp);
    EXPECT_EQ(g.TextMatrix(1, 4), vorher);
    for (int aktflx : {-1, 4}) {
        f.AKTFLX = aktflx;
        const int vorherKreuze = linien(*f.picEGRAFIK, rot);
        f.picEGRAFIK_MouseUp(1, 0, xp, yp);
        EXPECT_EQ(linien(*f.picEGRAFIK, rot), vorherKreuze) << aktflx;
    }
    EXPECT_EQ(g.TextMatrix(1, 4), vorher);

    // dragging with the left button updates the row continuously; gauges use 5 and 6
    f.AKTFLX = 5;
    f.msgFLX[5]->setRow(1);
    f.picEGRAFIK_MouseMove(1, 0, xp, yp);
    EXPECT_NEAR(f.msgFLX[5]->TextMatrix(1, 5).replace(',', '.').toDouble(), 4512345.678, 0.6);
}

TEST_F(EgrafikTest, AReferenceOptionLeftFromDigitWorkDoesNotActInEingabegrafik)
{
    scan();
    mdiEGRAFIK& f = laden();
    digitMitBild();
    ausdehnung("1000", "1200", "2000", "2140");
    f.optAUSWAHL[0]->setValue(true);
    f.optEIN[0]->setValue(true);
    ASSERT_TRUE(f.optAUSWAHL[0]->Value());
    f.AKTFLX = 6;
    f.msgFLX[6]->setRow(1);
    f.picEGRAFIK_MouseUp(1, 0, 100, 60);
    EXPECT_FALSE(f.BOREF1);
    EXPECT_TRUE(rows("SELECT [XMAX] FROM [G0] WHERE [IDOBJEKT]=10").isEmpty());
    EXPECT_NEAR(f.msgFLX[6]->TextMatrix(1, 3).replace(',', '.').toDouble(), 4512365, 80);
}

TEST_F(EgrafikTest, KeysTurnTabsAndMapSaveAndEscapeToThisWindow)
{
    mdiEGRAFIK& f = laden();
    int panel = 0;
    befehle.panel = [&](int n) { panel = n; };
    f.SSTab->setTab(7);
    f.Form_KeyDown(34, 0);
    EXPECT_EQ(f.SSTab->Tab(), 0);
    f.Form_KeyDown(33, 0);
    EXPECT_EQ(f.SSTab->Tab(), 7);
    f.Form_KeyDown(33, 1);
    EXPECT_EQ(f.SSTab->Tab(), 6);

    QKeyEvent strgS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
    QApplication::sendEvent(&f, &strgS);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&f, &esc);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel, 0);
    EXPECT_FALSE(f.isVisible());
}

// Esc typed into a cell editor stays with the editor; Enter commits either
// editor, the list editor as the text editor.
TEST_F(EgrafikTest, EscInACellEditorKeepsTheWindowAndEnterCommits)
{
    mdiEGRAFIK& f = laden();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.SSTab->setTab(2);
    QApplication::processEvents();
    ui::FlexGrid& g = *f.msgFLX[1];
    struct Fall {
        int col;
        QWidget* editor;
        const char* typed;
    };
    for (const Fall& c : {Fall{2, f.txtFLX[1], "xy"}, Fall{1, f.cboFLX[1], "B9"}}) {
        const QString vorher = g.TextMatrix(2, c.col);
        QTest::mouseDClick(f.windowHandle(), Qt::LeftButton, {},
                           g.viewport()->mapTo(&f, g.cellRect(2, c.col).center()));
        ASSERT_FALSE(c.editor->isHidden()) << c.col;
        for (const char* k = c.typed; *k; ++k)
            QTest::keyClick(f.windowHandle(), *k);
        QTest::keyClick(f.windowHandle(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.isVisible()) << c.col;
        EXPECT_FALSE(c.editor->isHidden()) << c.col;
        EXPECT_EQ(g.TextMatrix(2, c.col), vorher) << c.col;
        QTest::keyClick(f.windowHandle(), Qt::Key_Return);
        EXPECT_TRUE(c.editor->isHidden()) << c.col;
        EXPECT_EQ(g.TextMatrix(2, c.col), QString::fromLatin1(c.typed)) << c.col;
    }
}

TEST_F(EgrafikTest, WithoutZepInclinometersStandWithoutArrows)
{
    const auto pfeile = [](const ui::PictureBox& p) {
        // the arrows: black lines of the vertical inclinometers' arrows and
        // red lines longer than a symbol
        int n = 0;
        for (const ui::Primitive& q : p.primitives())
            if (q.kind == ui::Primitive::Kind::Line && std::hypot(q.ux2 - q.ux1, q.uy2 - q.uy1) > 3.5f &&
                (q.color == graphics::palette(12) || q.color == 0))
                ++n;
        return n;
    };
    mdiEGRAFIK& mit = laden();
    const int mitPfeilen = pfeile(*mit.picEGRAFIK);
    neu(ohneZep());
    mdiEGRAFIK& ohne = laden();
    EXPECT_FALSE(ohne.BOZEP());
    EXPECT_EQ(ohne.DATEN_ZEP_A2(), nullptr);
    EXPECT_EQ(ohne.artListe(), QStringList({"Keine", "TESKARO", "VUNO", "MILVANE", "Punktmarken"}));
    EXPECT_LT(pfeile(*ohne.picEGRAFIK), mitPfeilen);
}

TEST_F(EgrafikTest, DraggingThePanelShowsAnOutlineAndDropsWhereTheGrabLiesUnderThePointer)
{
    mdiEGRAFIK& f = laden();
    QWidget* panel = f.fraEGRAFIK;
    const auto druecken = [&](QPoint lokal) {
        QMouseEvent e(QEvent::MouseButtonPress, lokal, panel->mapToGlobal(lokal), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(panel, &e);
    };
    const auto loslassen = [&](QPoint global) {
        QMouseEvent m(QEvent::MouseMove, panel->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(panel, &m);
        QMouseEvent e(QEvent::MouseButtonRelease, panel->mapFromGlobal(global), global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(panel, &e);
    };
    // a press that a control inside the panel leaves unhandled grabs nothing
    const QPoint luecke(ui::twipsToPixels(1700), ui::twipsToPixels(200));
    QMouseEvent aufRahmen(QEvent::MouseButtonPress, luecke, f.fraSCHALTFLAECHEN->mapToGlobal(luecke), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.fraSCHALTFLAECHEN, &aufRahmen);
    EXPECT_FALSE(f.umriss()->isVisible());

    // the grab 100 by 50 twips into the panel; the drop on the picture at (5 mm, 4 mm)
    const QPoint griff(ui::twipsToPixels(100), ui::twipsToPixels(50));
    druecken(griff);
    EXPECT_FLOAT_EQ(f.XGRIFF, float(ui::pixelsToTwips(griff.x())));
    ASSERT_NE(f.umriss(), nullptr);
    EXPECT_TRUE(f.umriss()->isVisible());
    const QPoint vorher = panel->pos();
    const QPoint ueberBild =
        f.picEGRAFIK->mapToGlobal(QPoint(ui::twipsToPixels(5 * 56.7), ui::twipsToPixels(4 * 56.7)));
    QMouseEvent m(QEvent::MouseMove, panel->mapFromGlobal(ueberBild), ueberBild, Qt::NoButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(panel, &m);
    EXPECT_EQ(panel->pos(), vorher);
    EXPECT_EQ(f.umriss()->pos(), f.mapFromGlobal(ueberBild) - griff);
    loslassen(ueberBild);
    EXPECT_FALSE(f.umriss()->isVisible());
    EXPECT_NEAR(ui::leftTwips(panel), 467, 16);
    EXPECT_NEAR(ui::topTwips(panel), 460.3, 16);

    // on a grid the same as on the free area at that point
    f.SSTab->setTab(1);
    druecken(griff);
    const QPoint ueberGitter = f.msgFLX[0]->mapToGlobal(mitte(f.msgFLX[0]));
    const QPoint erwartet = f.mapFromGlobal(ueberGitter) - griff;
    loslassen(ueberGitter);
    EXPECT_EQ(panel->pos(), erwartet);

    // on a button or a text box it stays where it was
    for (QWidget* ziel : {static_cast<QWidget*>(f.cmdOK), static_cast<QWidget*>(f.cmdH[0])}) {
        const QPoint da = panel->pos();
        druecken(griff);
        loslassen(ziel->mapToGlobal(mitte(ziel)));
        EXPECT_EQ(panel->pos(), da) << ziel->objectName().toStdString();
    }

    // the drop handlers by control, as the table gives them
    f.XGRIFF = 100;
    f.YGRIFF = 50;
    f.picEGRAFIK_DragDrop(5, 4);
    EXPECT_NEAR(ui::leftTwips(panel), 467, 16);
    f.Form_DragDrop(3000, 1500);
    EXPECT_NEAR(ui::leftTwips(panel), 2900, 16);
    EXPECT_NEAR(ui::topTwips(panel), 1450, 16);
}

// Points taken on the plan become new section points, numbered by the
// completion, and Ctrl+S stores them through this window's OK.
TEST_F(EgrafikTest, DigitisedSectionPointsAreNumberedAndSavedWithCtrlS)
{
    mdiEGRAFIK& f = laden();
    ASSERT_NE(f.BILDPLAN, nullptr);
    ui::FlexGrid& g = *f.msgFLX[0];
    ASSERT_EQ(g.Rows(), 6); // A-A with three points, B-B with two
    f.AKTFLX = 0;
    g.setRow(5);
    const float ziele[2][2] = {{4512420.0f, 5345752.0f}, {4512435.5f, 5345745.25f}};
    for (const auto& z : ziele) {
        float xp = 0, yp = 0;
        f.BILDPLAN->KOORDTRANS(z[0], z[1], xp, yp);
        f.picEGRAFIK_MouseUp(1, 0, xp, yp);
    }
    ASSERT_EQ(g.Rows(), 8);
    EXPECT_EQ(column(g, 0), QStringList({"0", "0", "0", "1", "1", "1", "1"}));
    EXPECT_EQ(column(g, 1).mid(3), QStringList({"B-B", "B-B", "B-B", "B-B"}));
    // The appended row has no coordinates yet, so no point number.
    EXPECT_EQ(column(g, 2).mid(3), QStringList({"0", "1", "2", ""}));
    // the first point replaced the current (last) row, the next went into the appended one
    EXPECT_NEAR(g.TextMatrix(5, 3).replace(',', '.').toDouble(), 4512420.0, 0.6);
    EXPECT_NEAR(g.TextMatrix(6, 4).replace(',', '.').toDouble(), 5345745.25, 0.6);
    EXPECT_EQ(g.TextMatrix(7, 3), "");

    QKeyEvent strgS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("s"));
    QApplication::sendEvent(&f, &strgS);
    EXPECT_EQ(rows("SELECT [BONEU] FROM [A1] WHERE [ID]=1"), QStringList({"True"}));
    const QStringList bb = rows("SELECT [I2],[KEN],[RW] FROM [E3] WHERE [ID]=1 AND [I1]=1 AND [RW] IS NOT NULL "
                                "ORDER BY [I2]");
    ASSERT_EQ(bb.size(), 3);
    EXPECT_TRUE(bb[2].startsWith("2|B-B|45124")) << bb[2].toStdString();
}

TEST_F(EgrafikTest, AbbrechenDiscardsTheEditsButKeepsTheReferencePoints)
{
    scan();
    mdiEGRAFIK& f = laden();
    digitMitBild();
    ausdehnung("1000", "1200", "2000", "2140");
    f.optAUSWAHL[0]->setValue(true);
    f.picEGRAFIK_MouseUp(1, 0, 220, 150);
    f.msgFLX[6]->setTextMatrix(1, 2, QStringLiteral("geändert"));
    const QStringList e10 = rows("SELECT [KOM] FROM [E10] WHERE [ID]=1 ORDER BY [I1]");
    f.cmdABBRECHEN_Click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(rows("SELECT [XMAX],[YMIN] FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=10"), QStringList({"1200|2000"}));
    EXPECT_EQ(rows("SELECT [KOM] FROM [E10] WHERE [ID]=1 ORDER BY [I1]"), e10);
    EXPECT_EQ(f.BILDPLAN, nullptr);
}

// An empty row inserted into A-A before its second point; B3 put on the side
// from that point to the next, chosen from the list by the number the grid
// shows there. After OK the window shows the points and the side stored.
TEST_F(EgrafikTest, AfterOkTheSectionsAndProjectionsShowWhatWasStored)
{
    mdiEGRAFIK& f = laden();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    auto zelle = [&](ui::FlexGrid& g, int r, int c) { return g.viewport()->mapTo(&f, g.cellRect(r, c).center()); };
    auto mitte = [&](QWidget* w) { return w->mapTo(&f, w->rect().center()); };
    f.SSTab->setTab(1);
    QApplication::processEvents();
    ui::FlexGrid& s = *f.msgFLX[0];
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, zelle(s, 2, 1));
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, mitte(f.cmdH[0]));
    QApplication::processEvents();
    ASSERT_EQ(s.Rows(), 7);
    ASSERT_TRUE(s.TextMatrix(2, 3).isEmpty());
    const QString seite = s.TextMatrix(3, 2);

    f.SSTab->setTab(5);
    QApplication::processEvents();
    ui::FlexGrid& p = *f.msgFLX[4];
    ASSERT_EQ(p.TextMatrix(3, 4), QStringLiteral("B3"));
    QTest::mouseDClick(f.windowHandle(), Qt::LeftButton, {}, zelle(p, 3, 1));
    ui::ComboBox* cbo = f.cboFLX[4];
    ASSERT_FALSE(cbo->isHidden());
    chooseInList(f.windowHandle(), cbo, seite);
    QTest::keyClick(f.windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(p.TextMatrix(3, 1), seite);

    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, mitte(f.cmdOK));
    QApplication::processEvents();
    // Each point the window numbers is stored under that number.
    QStringList gezeigt;
    for (int r = 1; r < s.Rows(); ++r)
        if (!s.TextMatrix(r, 2).isEmpty())
            gezeigt << s.TextMatrix(r, 0) + u'|' + s.TextMatrix(r, 2) + u'|' + s.TextMatrix(r, 4);
    EXPECT_EQ(gezeigt, rows("SELECT [I1],[I2],[HW] FROM [E3] WHERE [ID]=1 ORDER BY [I1],[I2]"));
    EXPECT_EQ(rows("SELECT [I2] FROM [E8] WHERE [ID]=1 AND [I3]=2"), QStringList{p.TextMatrix(3, 1)});
    EXPECT_EQ(p.TextMatrix(3, 1), QStringLiteral("1")); // from A-A's second point to its third
}
