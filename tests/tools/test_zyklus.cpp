// The cycle the tools share: binding at load, placement, the keys, the mouse
// positions from the pages, closing; and the text tool on the real site plan.

#include "WerkzeugFixture.h"

#include "plan/mdiSEITE1.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/TextBox.h"
#include "platform/vb/Variant.h"
#include "tools/frmKREIS.h"
#include "tools/frmTEXT.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace {

class Zyklus : public WerkzeugTest {};

double zahl(const QString& t)
{
    double v = 0;
    EXPECT_TRUE(vb::parseNumber(t, &v)) << t.toStdString();
    return v;
}

// Only a page picture of number 11 or 21 binds a tool; otherwise the window
// stays closed and the drawing tool Tag is emptied.
TEST_F(Zyklus, LoadBindsOnlyThePicturesElevenAndTwentyOne)
{
    for (const char* tag : {"12", "abc", "", "11,5"}) {
        seiteZeigen(11).picBILD->setTag(QString::fromUtf8(tag));
        const int vorher = tagGeleert;
        EXPECT_EQ(frmTEXT::zeigen(werkzeuge, werkzeugdienste), nullptr) << tag;
        EXPECT_EQ(tagGeleert, vorher + 1) << tag;
        EXPECT_FALSE(werkzeuge.fenster(tools::Art::TEXT)->isVisible());
    }
    // the active control is no picture
    seiteZeigen(11);
    auto* feld = new ui::TextBox(seite.get(), QStringLiteral("txtX"));
    feld->show();
    feld->setFocus();
    EXPECT_EQ(frmKREIS::zeigen(werkzeuge, werkzeugdienste), nullptr);

    for (int bild : {11, 21}) {
        seiteZeigen(bild);
        frmKREIS* w = frmKREIS::zeigen(werkzeuge, werkzeugdienste);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->BILDNUMMER(), bild);
        EXPECT_EQ(w->LFDNR(), 0);
        EXPECT_EQ(w->bild(), seite->picBILD);
        w->cmdSCHLIESSEN_Click();
    }
}

// The window sits at the screen's right edge, centred vertically, fixed in
// size, a tool window owned by the main window; opened again while loaded it
// is only brought forward and keeps its fields.
TEST_F(Zyklus, PlacementAndSecondOpening)
{
    QWidget haupt;
    werkzeugdienste.antwort.hauptfenster = [&] { return &haupt; };
    seiteZeigen(11);
    frmTEXT* w = frmTEXT::zeigen(werkzeuge, werkzeugdienste);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), &haupt);
    EXPECT_TRUE(w->windowFlags() & Qt::Tool);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    const QRect s = w->screen()->geometry();
    const QRect f = w->frameGeometry();
    EXPECT_EQ(f.x() + f.width(), s.x() + s.width());
    EXPECT_EQ(f.y(), s.y() + (s.height() - f.height()) / 2);

    w->txtTXT->setText(QStringLiteral("bleibt"));
    EXPECT_EQ(frmTEXT::zeigen(werkzeuge, werkzeugdienste), w);
    EXPECT_EQ(w->txtTXT->Text(), QStringLiteral("bleibt"));
    w->cmdSCHLIESSEN_Click();
    delete w; // owned by the stand-in main window, which goes first
}

// A position on the page picture becomes the picture's world coordinates,
// rounded to three decimals; the circle tool takes no logarithm flags.
TEST_F(Zyklus, MousePositionsBecomeWorldCoordinates)
{
    seiteZeigen(21);
    frmTEXT* t = frmTEXT::zeigen(werkzeuge, werkzeugdienste);
    frmKREIS* k = frmKREIS::zeigen(werkzeuge, werkzeugdienste);
    ASSERT_TRUE(t && k);
    werkzeuge.MAUSKOORD(21, tools::Art::TEXT, 80.3f, 62.7f);
    const double x = zahl(t->txtXP->Text()), y = zahl(t->txtYP->Text());
    EXPECT_EQ(std::round(x * 1000) / 1000, x);
    float xp = 0, yp = 0;
    t->GRAFIK()->KOORDTRANS(float(x), float(y), xp, yp);
    EXPECT_NEAR(xp, 80.3, 0.01);
    EXPECT_NEAR(yp, 62.7, 0.01);
    EXPECT_TRUE(t->txtXP->Text().contains(u',') || x == std::round(x)); // the locale's separator

    // world x = 1 on the section: with a logarithmic x axis the text tool
    // writes 10, the circle tool stays at the logarithm 1
    t->GRAFIK()->KOORDTRANS(1.0f, 300.0f, xp, yp);
    werkzeuge.MAUSKOORD(21, tools::Art::TEXT, xp, yp, 1, 0);
    werkzeuge.MAUSKOORD(21, tools::Art::KREIS, xp, yp, 1, 0);
    EXPECT_NEAR(zahl(t->txtXP->Text()), 10.0, 0.01);
    EXPECT_NEAR(zahl(k->txtMPX->Text()), 1.0, 0.001);
    EXPECT_NEAR(zahl(k->txtMPY->Text()), 300.0, 0.001);
}

// A page feeds a tool only when its picture number is the tool's, and only
// the tool named; a closed tool takes nothing.
TEST_F(Zyklus, PositionsReachOnlyTheNamedToolOfThatPicture)
{
    seiteZeigen(11);
    frmTEXT* t = frmTEXT::zeigen(werkzeuge, werkzeugdienste);
    ASSERT_NE(t, nullptr);
    werkzeuge.MAUSKOORD(21, tools::Art::TEXT, 50, 50);
    EXPECT_EQ(t->txtXP->Text(), QString());
    werkzeuge.MAUSKOORD(11, tools::Art::KREIS, 50, 50); // not open: nothing
    werkzeuge.KLICK(11, 50, 50);
    EXPECT_EQ(t->txtXP->Text(), QString());
    werkzeuge.MAUSKOORD(11, tools::Art::TEXT, 50, 50);
    EXPECT_FALSE(t->txtXP->Text().isEmpty());

    t->txtXP->setText(QStringLiteral("7"));
    const int vorher = tagGeleert;
    t->close(); // the title bar's close button
    EXPECT_EQ(tagGeleert, vorher + 1);
    EXPECT_FALSE(t->istGeladen());
    EXPECT_EQ(werkzeuge.geladen(tools::Art::TEXT), nullptr);
    werkzeuge.MAUSKOORD(11, tools::Art::TEXT, 60, 60);
    EXPECT_EQ(t->txtXP->Text(), QStringLiteral("7"));
}

// Closing one tool empties the Tag even when the Tag names another; the other
// tool stays open and loaded.
TEST_F(Zyklus, ClosingAnyToolEmptiesTheTag)
{
    seiteZeigen(11);
    frmTEXT* t = frmTEXT::zeigen(werkzeuge, werkzeugdienste);
    frmKREIS* k = frmKREIS::zeigen(werkzeuge, werkzeugdienste);
    ASSERT_TRUE(t && k);
    t->cmdSCHLIESSEN->click();
    EXPECT_EQ(tagGeleert, 1);
    EXPECT_FALSE(t->isVisible());
    EXPECT_TRUE(k->isVisible());
    EXPECT_TRUE(k->istGeladen());
}

// The keys: Ctrl+Q ends the program, Ctrl+S shows the page chooser, Esc (with
// any modifiers) sends the page to Word, F1 opens the help; only while the
// window itself has the focus, not one of its fields.
TEST_F(Zyklus, KeysWhileTheWindowHasTheFocus)
{
    seiteZeigen(11);
    frmTEXT* t = frmTEXT::zeigen(werkzeuge, werkzeugdienste);
    ASSERT_NE(t, nullptr);
    auto taste = [&](QWidget* an, int key, Qt::KeyboardModifiers mod) {
        QKeyEvent e(QEvent::KeyPress, key, mod);
        QApplication::sendEvent(an, &e);
    };
    seite->picBILD->setFocus(); // the focus is elsewhere, none of the tool's fields has it
    taste(t, Qt::Key_Q, Qt::ControlModifier);
    taste(t, Qt::Key_S, Qt::ControlModifier);
    taste(t, Qt::Key_Escape, Qt::NoModifier);
    taste(t, Qt::Key_Escape, Qt::ShiftModifier | Qt::ControlModifier);
    taste(t, Qt::Key_F1, Qt::AltModifier);
    taste(t, Qt::Key_S, Qt::NoModifier);
    EXPECT_EQ(beendet, 1);
    EXPECT_EQ(panels, (std::vector<int>{10, 13, 13}));
    EXPECT_EQ(hilfe, 1);

    // with the focus in a field the keys do nothing
    t->activateWindow();
    t->txtXP->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), t->txtXP);
    panels.clear();
    taste(t->txtXP, Qt::Key_Escape, Qt::NoModifier);
    taste(t->txtXP, Qt::Key_F1, Qt::NoModifier);
    EXPECT_TRUE(panels.empty());
    EXPECT_EQ(hilfe, 1);
}

// The text tool on the real site plan: the page feeds it through the hooks
// the program sets, the stored text appears on the page's picture, and after
// the undo the page's own redraw no longer shows it.
TEST_F(Zyklus, TextOnTheSitePlanPage)
{
    seitendienste.tool = tools::Art::TEXT;
    seitendienste.mouse = [this](int16_t bild, tools::Art w, float x, float y, int16_t sx, int16_t sy) {
        werkzeuge.MAUSKOORD(bild, w, x, y, sx, sy);
    };
    auto plan = std::make_unique<mdiSEITE1>(seitendienste);
    plan->Form_Load();
    plan->resize(1100, 800);
    plan->show();
    plan->activateWindow();
    plan->picBILD11->setFocus();
    QApplication::processEvents();
    plan->BILD11(0); // drawn at the size shown
    // The tool takes the window as the picture record holds it; the page
    // widens a window that is no choice of its settings dialog without
    // storing it. Store the window drawn, as that dialog does.
    {
        const auto& b = dynamic_cast<clsGRAFIK*>(plan->BILDOBJEKT())->bildsatz();
        cnn->execute(QStringLiteral("UPDATE [G0] SET [XMAX]=%1, [YMIN]=%2, [YMAX]=%3 WHERE [ID]=1 AND [IDOBJEKT]=11")
                         .arg(double(b.XMAX) + 4512000.0, 0, 'f', 3)
                         .arg(double(b.YMIN) + 5345000.0, 0, 'f', 3)
                         .arg(double(b.YMAX) + 5345000.0, 0, 'f', 3));
        plan->BILD11(0);
    }
    werkzeugdienste.antwort.aktivesKind = [&]() -> QWidget* { return plan.get(); };
    werkzeugdienste.antwort.datensatz = [&](QWidget* w) { return w == plan.get() ? plan->ID : -1; };

    frmTEXT* t = frmTEXT::zeigen(werkzeuge, werkzeugdienste);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ID(), plan->ID);
    float xp = 0, yp = 0;
    plan->BILDOBJEKT()->KOORDTRANS(4512350.0f, 5345800.0f, xp, yp);
    plan->picBILD_MouseMove(2, 0, xp, yp); // right button: no position
    EXPECT_EQ(t->txtXP->Text(), QString());
    plan->picBILD_MouseMove(1, 0, xp, yp);
    EXPECT_NEAR(zahl(t->txtXP->Text()), 4512350.0, 0.6);
    EXPECT_NEAR(zahl(t->txtYP->Text()), 5345800.0, 0.6);
    t->txtTXT->setText(QStringLiteral("Schurf S1"));
    t->cmdUEBERNEHMEN_Click();
    ASSERT_EQ(t->LFDNR(), 2);

    auto zaehlen = [&] {
        int n = 0;
        for (const ui::Primitive& p : plan->picBILD11->primitives())
            n += p.kind == ui::Primitive::Kind::Text && p.text == QStringLiteral("Schurf S1");
        return n;
    };
    EXPECT_EQ(zaehlen(), 1);
    plan->BILD11(0); // the page's own drawing reads it back
    EXPECT_EQ(zaehlen(), 1);
    const int zeichnungen = plan->zeichnungen();
    plan->picBILD11->setFocus();
    t->cmdRUECKGAENGIG_Click();
    EXPECT_EQ(plan->zeichnungen(), zeichnungen + 1);
    EXPECT_EQ(zaehlen(), 0);
    EXPECT_EQ(anzahl("G1", 1, 11), 1);

    t->cmdSCHLIESSEN_Click();
    werkzeuge.alleEntfernen();
    plan.reset();
}

} // namespace
