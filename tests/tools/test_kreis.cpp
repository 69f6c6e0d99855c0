// The circle-arc tool: the G3 row, the field checks, undo and the drawing.

#include "WerkzeugFixture.h"

#include "platform/ui/ComboBox.h"
#include "platform/ui/TextBox.h"
#include "tools/frmKREIS.h"

#include <QPushButton>

#include <cmath>

namespace {

class Kreis : public WerkzeugTest {
protected:
    frmKREIS& oeffnen(int bild = 11, int32_t id = 1)
    {
        seiteZeigen(bild, id);
        frmKREIS* w = frmKREIS::zeigen(werkzeuge, werkzeugdienste);
        EXPECT_NE(w, nullptr);
        return *w;
    }
    std::vector<ui::Primitive> boegen() const { return prims(ui::Primitive::Kind::Ellipse); }
};

// With the defaults (360 and 0, no radius typed) a store writes AL1 360, AL2 0
// and a null radius; every other column from its field.
TEST_F(Kreis, StoresTheRowWithTheDefaults)
{
    frmKREIS& w = oeffnen();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kreis"));
    EXPECT_EQ(w.txtAL1->Text(), QStringLiteral("360"));
    EXPECT_EQ(w.txtAL2->Text(), QStringLiteral("0"));
    EXPECT_EQ(w.txtLB->Text(), QStringLiteral("0"));
    EXPECT_EQ(w.cboLAGEPFEIL->Text(), QStringLiteral("kein Pfeil"));
    EXPECT_EQ(w.cboLA->Text(), QStringLiteral("Ausgefüllt"));
    EXPECT_EQ(w.cboLA->ListCount(), 7);
    w.txtMPX->setText(QStringLiteral("4512350"));
    w.txtMPY->setText(QStringLiteral("5345800"));
    w.cmdUEBERNEHMEN->click();
    EXPECT_EQ(w.LFDNR(), 2); // the sample holds arc 1 on the site plan
    EXPECT_FLOAT_EQ(spalte("G3", "AL1", 1, 11, 2).toSingle(), 360.0f);
    EXPECT_FLOAT_EQ(spalte("G3", "AL2", 1, 11, 2).toSingle(), 0.0f);
    EXPECT_TRUE(spalte("G3", "R", 1, 11, 2).isNull());
    EXPECT_EQ(spalte("G3", "LAGEPFEIL", 1, 11, 2).toLong(), 0);

    w.txtR->setText(QStringLiteral("12,5"));
    w.txtAL1->setText(QStringLiteral("-90"));
    w.txtAL2->setText(QStringLiteral("45,5"));
    w.cboLAGEPFEIL->setListIndex(4);
    w.cboLA->setListIndex(2);
    w.cboFB->setListIndex(12);
    w.txtLB->setText(QStringLiteral("0,35"));
    w.cmdUEBERNEHMEN_Click();
    EXPECT_EQ(w.LFDNR(), 3);
    EXPECT_FLOAT_EQ(spalte("G3", "MPX", 1, 11, 3).toSingle(), 4512350.0f);
    EXPECT_FLOAT_EQ(spalte("G3", "MPY", 1, 11, 3).toSingle(), 5345800.0f);
    EXPECT_FLOAT_EQ(spalte("G3", "R", 1, 11, 3).toSingle(), 12.5f);
    EXPECT_FLOAT_EQ(spalte("G3", "AL1", 1, 11, 3).toSingle(), -90.0f);
    EXPECT_FLOAT_EQ(spalte("G3", "AL2", 1, 11, 3).toSingle(), 45.5f);
    EXPECT_EQ(spalte("G3", "LAGEPFEIL", 1, 11, 3).toLong(), 4);
    EXPECT_EQ(spalte("G3", "LA", 1, 11, 3).toLong(), 2);
    EXPECT_EQ(spalte("G3", "FB", 1, 11, 3).toLong(), 12);
    EXPECT_FLOAT_EQ(spalte("G3", "LB", 1, 11, 3).toSingle(), 0.35f);
}

// Angles equal modulo 360 degrees (the defaults 360 and 0) draw the whole
// circle, not a sliver of it.
TEST_F(Kreis, DefaultAnglesDrawTheWholeCircle)
{
    frmKREIS& w = oeffnen(11, 2);
    w.txtMPX->setText(QStringLiteral("4512360"));
    w.txtMPY->setText(QStringLiteral("5345800"));
    w.txtR->setText(QStringLiteral("10"));
    w.cmdUEBERNEHMEN_Click();
    ASSERT_EQ(w.LFDNR(), 1);
    seite->BILD();
    const auto e = boegen();
    ASSERT_EQ(e.size(), 1u);
    const bool ganz = !e[0].arc || e[0].whole;
    EXPECT_TRUE(ganz) << "arc from " << e[0].start << " to " << e[0].end;
}

// Leaving an angle field: empty, no number or beyond ±360 gives the angle
// message and "360" (the end angle too); the bounds themselves pass.
TEST_F(Kreis, AngleFieldsAreCheckedOnLeaving)
{
    frmKREIS& w = oeffnen();
    const QString meldung = QStringLiteral("BItte einen Winkel zwischen -360° und 360° eingeben!");
    struct Fall {
        const char* text;
        bool gut;
    };
    const Fall faelle[] = {{"400", false}, {"-360", true}, {"360", true}, {"-360,5", false},
                           {"", false},    {"abc", false}, {"12,5", true}};
    for (ui::TextBox* feld : {w.txtAL1, w.txtAL2}) {
        for (const Fall& f : faelle) {
            feld->setText(QString::fromUtf8(f.text));
            if (!f.gut)
                Responder::get().message(QStringLiteral("VELDRANO"), meldung, ui::vbOK, ui::vbOKOnly);
            if (feld == w.txtAL1)
                w.txtAL1_LostFocus();
            else
                w.txtAL2_LostFocus();
            Responder::get().verify();
            EXPECT_EQ(feld->Text(), f.gut ? QString::fromUtf8(f.text) : QStringLiteral("360"))
                << feld->objectName().toStdString() << " " << f.text;
        }
    }
    // the width: no number gives the data message and "0"
    w.txtLB->setText(QStringLiteral("breit"));
    Responder::get().message(QStringLiteral("VELDRANO"), QStringLiteral("Eingegebene Daten überprüfen!"), ui::vbOK);
    w.txtLB_LostFocus();
    Responder::get().verify();
    EXPECT_EQ(w.txtLB->Text(), QStringLiteral("0"));
    w.txtLB->setText(QStringLiteral("-2"));
    w.txtLB_LostFocus(); // no range check
    EXPECT_EQ(w.txtLB->Text(), QStringLiteral("-2"));
}

// The real focus change runs the check too.
TEST_F(Kreis, LeavingTheFieldByFocusRunsTheCheck)
{
    frmKREIS& w = oeffnen();
    w.activateWindow();
    w.txtAL1->setFocus();
    QApplication::processEvents();
    w.txtAL1->setText(QStringLiteral("400"));
    Responder::get().message(QStringLiteral("VELDRANO"), QStringLiteral("Winkel zwischen"), ui::vbOK);
    w.txtR->setFocus();
    QApplication::processEvents();
    Responder::get().verify();
    EXPECT_EQ(w.txtAL1->Text(), QStringLiteral("360"));
}

// Centre or angles empty or no number, a radius or width that is no number:
// the message and nothing stored.
TEST_F(Kreis, BadFieldsAreRefusedBeforeAnythingIsWritten)
{
    frmKREIS& w = oeffnen();
    struct Fall {
        const char *mpx, *mpy, *al1, *al2, *r, *lb;
    };
    const Fall faelle[] = {
        {"", "5345800", "360", "0", "5", "0"},           {"4512350", "y", "360", "0", "5", "0"},
        {"4512350", "5345800", "", "0", "5", "0"},       {"4512350", "5345800", "360", "-", "5", "0"},
        {"4512350", "5345800", "360", "0", "fünf", "0"}, {"4512350", "5345800", "360", "0", "5", ""},
    };
    for (const Fall& f : faelle) {
        w.txtMPX->setText(QString::fromUtf8(f.mpx));
        w.txtMPY->setText(QString::fromUtf8(f.mpy));
        w.txtAL1->setText(QString::fromUtf8(f.al1));
        w.txtAL2->setText(QString::fromUtf8(f.al2));
        w.txtR->setText(QString::fromUtf8(f.r));
        w.txtLB->setText(QString::fromUtf8(f.lb));
        Responder::get().message(QStringLiteral("VELDRANO"), QStringLiteral("Eingegebene Daten überprüfen!"), ui::vbOK,
                                 ui::vbOKOnly);
        w.cmdUEBERNEHMEN_Click();
        Responder::get().verify();
        EXPECT_EQ(anzahl("G3", 1, 11), 1) << f.mpx << " " << f.r;
        EXPECT_EQ(w.LFDNR(), 0);
    }
}

// Store, undo: the arc is drawn and gone again after the page's redraw.
TEST_F(Kreis, UndoRemovesTheArcFromThePage)
{
    frmKREIS& w = oeffnen(11, 2);
    EXPECT_TRUE(boegen().empty());
    w.txtMPX->setText(QStringLiteral("4512360"));
    w.txtMPY->setText(QStringLiteral("5345800"));
    w.txtR->setText(QStringLiteral("10"));
    w.txtAL1->setText(QStringLiteral("0"));
    w.txtAL2->setText(QStringLiteral("90"));
    w.cmdUEBERNEHMEN_Click();
    ASSERT_EQ(boegen().size(), 1u); // drawn by the tool over the picture
    EXPECT_NEAR(boegen()[0].end - boegen()[0].start, M_PI / 2, 1e-3);
    w.cmdRUECKGAENGIG->click();
    EXPECT_EQ(anzahl("G3", 2, 11), 0);
    EXPECT_EQ(seite->werkzeugAufrufe, 1);
    EXPECT_TRUE(boegen().empty());
    EXPECT_EQ(w.LFDNR(), 0);
}

} // namespace

namespace {

// The page closed while the tool stays open: a store still writes its row,
// with nothing left to draw on; positions have nowhere to come from.
TEST_F(Kreis, StoreAfterThePageWasClosed)
{
    frmKREIS& w = oeffnen(11, 2);
    w.txtMPX->setText(QStringLiteral("4512360"));
    w.txtMPY->setText(QStringLiteral("5345800"));
    seite.reset();
    w.MAUSKOORD(50, 50);
    EXPECT_EQ(w.txtMPX->Text(), QStringLiteral("4512360"));
    w.cmdUEBERNEHMEN_Click();
    EXPECT_EQ(w.LFDNR(), 1);
    EXPECT_EQ(anzahl("G3", 2, 11), 1);
    w.cmdRUECKGAENGIG_Click(); // no page to redraw
    EXPECT_EQ(anzahl("G3", 2, 11), 0);
}

} // namespace
