// The annotation tools opened over a page the user's way: a click on the
// page picture, the Extras menu, a drag on the picture.

#include "SeitenFixture.h"

#include "graphics/clsGRAFIK.h"
#include "platform/ui/TextBox.h"
#include "platform/vb/Variant.h"
#include "tools/frmTEXT.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

namespace {

class Werkzeuge : public SeitenTest {
protected:
    void SetUp() override
    {
        SeitenTest::SetUp();
        lageplanZeigen(1400, 950);
        ASSERT_NE(plan, nullptr);
    }
    // A point of the page picture in the main window's coordinates.
    QPoint aufBild(QPoint p) const { return plan->picBILD11->mapTo(main.get(), p); }
    // Extras opened with a click on the menu bar.
    QMenu* extrasOeffnen()
    {
        QMenu* extras = main->menu(shell::Menuepunkt::mnuEXTRAS);
        const QRect r = main->menuBar()->actionGeometry(extras->menuAction());
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, main->menuBar()->mapTo(main.get(), r.center()));
        QApplication::processEvents();
        EXPECT_TRUE(extras->isVisible());
        return extras;
    }
    // Whether Extras offers Werkzeuge.
    bool werkzeugeAngeboten()
    {
        QMenu* extras = extrasOeffnen();
        const bool an = main->menuItem(shell::Menuepunkt::mnuWERKZEUGE)->isEnabled();
        extras->hide();
        return an;
    }
    // Extras / Werkzeuge / Text chosen with the mouse.
    void textWaehlen()
    {
        QMenu* extras = extrasOeffnen();
        QMenu* werkzeuge = main->menu(shell::Menuepunkt::mnuWERKZEUGE);
        QTest::mouseClick(extras->windowHandle(), Qt::LeftButton, {},
                          extras->actionGeometry(werkzeuge->menuAction()).center());
        QApplication::processEvents();
        ASSERT_TRUE(werkzeuge->isVisible());
        QTest::mouseClick(werkzeuge->windowHandle(), Qt::LeftButton, {},
                          werkzeuge->actionGeometry(main->menuItem(shell::Menuepunkt::mnuTEXT)).center());
        QApplication::processEvents();
    }
};

// Werkzeuge is offered once a click has made the picture the page's active
// control; the text tool then opens bound to the site plan, and a drag on
// the picture gives it the position.
TEST_F(Werkzeuge, AClickOnThePictureOpensTheToolsAndTheToolTakesItsDrags)
{
    EXPECT_FALSE(werkzeugeAngeboten());
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, aufBild({200, 150}));
    EXPECT_EQ(QApplication::focusWidget(), plan->picBILD11);
    EXPECT_TRUE(werkzeugeAngeboten());

    textWaehlen();
    auto* t = dynamic_cast<frmTEXT*>(programm.werkzeugkasten().geladen(tools::Art::TEXT));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isVisible());
    EXPECT_EQ(t->BILDNUMMER(), 11);
    EXPECT_EQ(main->werkzeug(), graphics::Werkzeugart::TEXT);
    EXPECT_TRUE(t->txtXP->Text().isEmpty());

    QTest::mousePress(main->windowHandle(), Qt::LeftButton, {}, aufBild({300, 200}));
    QTest::mouseMove(main->windowHandle(), aufBild({320, 210}));
    QTest::mouseRelease(main->windowHandle(), Qt::LeftButton, {}, aufBild({320, 210}));
    QApplication::processEvents();
    // the tool converts with the picture record's window, as stored
    float xp = 0, yp = 0;
    double x = 0, y = 0;
    ASSERT_TRUE(vb::parseNumber(t->txtXP->Text(), &x)) << t->txtXP->Text().toStdString();
    ASSERT_TRUE(vb::parseNumber(t->txtYP->Text(), &y));
    t->GRAFIK()->KOORDTRANS(float(x), float(y), xp, yp);
    EXPECT_NEAR(xp, plan->picBILD11->unitX(320), 0.5);
    EXPECT_NEAR(yp, plan->picBILD11->unitY(210), 0.5);
}

// Tab from the page reaches the picture as well.
TEST_F(Werkzeuge, TabMakesThePictureTheActiveControl)
{
    for (int i = 0; i < 4 && QApplication::focusWidget() != plan->picBILD11; ++i)
        QTest::keyClick(main->windowHandle(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), plan->picBILD11);
    EXPECT_TRUE(werkzeugeAngeboten());
}

// A stored text looks the same after another text was placed with the tool:
// the drag and the store draw the picture's stored annotations again, and
// they must not land on themselves (antialiased text drawn twice darkens).
TEST_F(Werkzeuge, AStoredTextLooksTheSameAfterAnotherIsPlaced)
{
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, aufBild({200, 150}));
    textWaehlen();
    auto* t = dynamic_cast<frmTEXT*>(programm.werkzeugkasten().geladen(tools::Art::TEXT));
    ASSERT_NE(t, nullptr);
    const QString alt = QStringLiteral("Baufeld Nord"), neu = QStringLiteral("Schurf S2");
    const auto anzahl = [this](const QString& text) {
        int n = 0;
        for (const ui::Primitive& p : plan->picBILD11->primitives())
            n += p.kind == ui::Primitive::Kind::Text && p.text == text;
        return n;
    };
    QRect feld;
    for (const ui::Primitive& p : plan->picBILD11->primitives())
        if (p.kind == ui::Primitive::Kind::Text && p.text == alt)
            feld = QRect(int(p.x1) - 4, int(p.y1) - 4, 140, 30);
    ASSERT_FALSE(feld.isNull());
    const QImage vorher = plan->picBILD11->renderToImage().copy(feld);
    // The new text goes well below the stored one.
    const QPoint ziel = feld.bottomLeft() + QPoint(0, 120);
    ASSERT_TRUE(plan->picBILD11->rect().contains(ziel));

    QTest::mousePress(main->windowHandle(), Qt::LeftButton, {}, aufBild(ziel - QPoint(10, 10)));
    QTest::mouseMove(main->windowHandle(), aufBild(ziel));
    QTest::mouseRelease(main->windowHandle(), Qt::LeftButton, {}, aufBild(ziel));
    QApplication::processEvents();
    ASSERT_FALSE(t->txtXP->Text().isEmpty());
    EXPECT_EQ(anzahl(alt), 1) << "after the drag";
    EXPECT_TRUE(plan->picBILD11->renderToImage().copy(feld) == vorher) << "after the drag";

    QTest::mouseClick(t->txtTXT, Qt::LeftButton);
    QTest::keyClicks(t->txtTXT, neu);
    QTest::mouseClick(t->cmdUEBERNEHMEN, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(t->LFDNR(), 2);
    EXPECT_EQ(anzahl(neu), 1);
    EXPECT_EQ(anzahl(alt), 1) << "after the store";
    EXPECT_TRUE(plan->picBILD11->renderToImage().copy(feld) == vorher) << "after the store";
}

} // namespace
