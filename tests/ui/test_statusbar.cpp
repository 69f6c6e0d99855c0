/*
 * Tests the status bar's panels and the progress bar through their VB-like properties and through
 * mouse events sent straight to the widgets. Panels count from 1 and measure in twips, 15 to the
 * pixel, while the events use pixels. The fixture builds a shown main window with 15 panels and
 * records the bar's signals in clicked and downX. Layout changes reach the positions only once
 * events have been processed, so the tests do that between hiding or showing a panel and reading
 * where panels stand.
 */
#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "common/ErrorOf.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/StatusBar.h"
#include "platform/vb/Errors.h"

namespace {

// Sends the event directly, so its effects are there when the call returns. As with a real mouse,
// the left button counts as held during the press and no longer at the release.
void mouse(QWidget* w, QEvent::Type type, QPoint p)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void clickPanel(ui::StatusPanel* p)
{
    const QPoint c(p->width() / 2, p->height() / 2);
    mouse(p, QEvent::MouseButtonPress, c);
    mouse(p, QEvent::MouseButtonRelease, c);
}

// The main window's bar: state panels 1 to 7 (7 a spring), buttons 8 to 15
// hidden until there is something to act on.
struct BarFixture : ::testing::Test {
    QMainWindow main;
    // The window is the parent and deletes the bar, so the raw pointer needs no delete. main must
    // stay declared before it, as its address is used here.
    ui::StatusBar* bar = new ui::StatusBar(&main, "stbMAIN");
    std::vector<int> clicked;
    std::vector<double> downX;

    void SetUp() override
    {
        main.setStatusBar(bar);
        for (int i = 1; i <= 15; ++i) {
            ui::StatusPanel* p = bar->Panels(i);
            p->setText(QString("P%1").arg(i));
            // Panels 3 and 5 are narrow, 8 to 15 button-sized, the others 1000 twips.
            p->setWidth(i == 3 || i == 5 ? ui::mmToTwips(3.18) : i >= 8 ? ui::mmToTwips(22.93) : 1000);
            p->setVisible(i <= 7);
        }
        bar->Panels(7)->setAutoSize(ui::StatusPanel::sbrSpring);
        // The spring asks for no width of its own; what it gets is the room the others leave.
        bar->Panels(7)->setWidth(0);
        QObject::connect(bar, &ui::StatusBar::PanelClick, [this](int i) { clicked.push_back(i); });
        QObject::connect(bar, &ui::StatusBar::MouseDown, [this](int, int, double x, double) { downX.push_back(x); });
        main.resize(1200, 300);
        main.show();
        settle();
    }
    void settle() { QApplication::processEvents(); }
};

} // namespace

TEST_F(BarFixture, PanelsAreIndexedFromOne)
{
    EXPECT_EQ(bar->PanelCount(), 15);
    EXPECT_EQ(bar->Panels(1)->Index(), 1);
    EXPECT_EQ(bar->Panels(15)->Text(), "P15");
    EXPECT_EQ(errorOf([&] { bar->Panels(0); }), ui::errPanelIndex);
    EXPECT_EQ(errorOf([&] { bar->Panels(16); }), ui::errPanelIndex);
    // 1300 / 15 = 86.7 pixels, rounded to 87, which read back as 1305.
    EXPECT_DOUBLE_EQ(bar->Panels(8)->Width(), 1305); // 1300 twips, whole pixels
    EXPECT_DOUBLE_EQ(bar->Panels(3)->Width(), 180);
    bar->Panels(2)->setToolTipText("Bearbeiter");
    EXPECT_EQ(bar->Panels(2)->toolTip(), "Bearbeiter");
}

TEST_F(BarFixture, ClickGivesThePanelIndexAndHiddenPanelsTakeNoRoom)
{
    clickPanel(bar->Panels(6));
    ASSERT_EQ(clicked, (std::vector<int>{6}));
    ASSERT_EQ(downX.size(), 1u);
    const ui::StatusPanel* p6 = bar->Panels(6);
    // The click was sent in the panel's own pixels, but MouseDown reports x in twips along the
    // bar, so it lies between the panel's edges there.
    EXPECT_GE(downX[0], p6->Left());
    EXPECT_LE(downX[0], p6->Left() + p6->Width());

    // The spring panel fills what the others leave.
    const double barRight = bar->Panels(7)->Left() + bar->Panels(7)->Width();
    // 1200 pixels are 18000 twips; panels 1 to 6 take about 4400 of them, which leaves well over
    // 10000.
    EXPECT_GT(bar->Panels(7)->Width(), 10000);

    // All buttons shown, then 8 and 9 hidden again (the end of an input while
    // pages are open): the spring grows into their room, 10 to 15 stay at the
    // right, and a click where 8 stood is no click on 8.
    for (int i = 8; i <= 15; ++i)
        bar->Panels(i)->setVisible(true);
    settle();
    // Kept while 8 is still shown, to probe the same place after it is hidden.
    const double left8 = bar->Panels(8)->Left();
    // 30 twips are two pixels, just inside the panel's left edge.
    EXPECT_EQ(bar->panelAt(left8 + 30), 8);
    bar->Panels(8)->setVisible(false);
    bar->Panels(9)->setVisible(false);
    settle();
    // barRight was measured with no buttons shown; now 10 to 15 stand to the right of the spring,
    // so it must end earlier.
    EXPECT_LT(bar->Panels(7)->Left() + bar->Panels(7)->Width(), barRight);
    // 10 stands where it did with 8 and 9 shown: two panels of 1305 twips, each with a gap of two
    // pixels, make 2670. The tolerance is two more pixels.
    EXPECT_NEAR(bar->Panels(10)->Left(), left8 + 2 * (bar->Panels(8)->Width() + 2 * 15.0), 30.0);
    EXPECT_EQ(bar->panelAt(bar->Panels(10)->Left() + 30), 10);
    EXPECT_EQ(bar->panelAt(left8 + 30), 7); // the spring has grown into it
    EXPECT_EQ(bar->panelAt(bar->Panels(15)->Left() + 30), 15);

    clicked.clear();
    clickPanel(bar->Panels(10));
    clickPanel(bar->Panels(15));
    EXPECT_EQ(clicked, (std::vector<int>{10, 15}));

    // Pressing on one panel and releasing over another is no click.
    clicked.clear();
    mouse(bar->Panels(11), QEvent::MouseButtonPress, QPoint(5, 5));
    // Qt sends a release to the widget that took the press, so the event goes to 11 with a point
    // that lies over 12. The point is mapped by way of the bar, the parent of both.
    const QPoint over12 = bar->Panels(11)->mapFrom(bar, bar->Panels(12)->mapTo(bar, QPoint(5, 5)));
    mouse(bar->Panels(11), QEvent::MouseButtonRelease, over12);
    EXPECT_TRUE(clicked.empty());
}

TEST(StatusBar, HiddenPanelTakesNoRoom)
{
    QMainWindow main;
    auto* bar = new ui::StatusBar(&main, "stbX", 3);
    main.setStatusBar(bar);
    for (int i = 1; i <= 3; ++i)
        bar->Panels(i)->setWidth(1500);
    main.resize(600, 200);
    main.show();
    QApplication::processEvents();
    // No spring here: the panels keep their widths, so with 1 hidden, 2 must move to exactly this
    // place.
    const double left1 = bar->Panels(1)->Left();
    ASSERT_EQ(bar->panelAt(left1 + 30), 1);
    bar->Panels(1)->setVisible(false);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(bar->Panels(2)->Left(), left1);
    EXPECT_EQ(bar->panelAt(left1 + 30), 2);
    std::vector<int> clicked;
    QObject::connect(bar, &ui::StatusBar::PanelClick, [&](int i) { clicked.push_back(i); });
    clickPanel(bar->Panels(2));
    EXPECT_EQ(clicked, (std::vector<int>{2}));
}

TEST_F(BarFixture, BevelAndWidthRules)
{
    ui::StatusPanel* p = bar->Panels(11);
    EXPECT_EQ(p->Bevel(), ui::StatusPanel::sbrInset);
    p->setBevel(ui::StatusPanel::sbrRaised);
    EXPECT_EQ(p->frameShadow(), QFrame::Raised);
    p->setBevel(ui::StatusPanel::sbrInset);
    EXPECT_EQ(p->frameShadow(), QFrame::Sunken);
    // Values outside the known bevels raise the error, as does a negative width.
    EXPECT_EQ(errorOf([&] { p->setBevel(3); }), ui::errInvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { p->setWidth(-1); }), ui::errInvalidPropertyValue);
}

TEST(ProgressBar, MinMaxValue)
{
    ui::ProgressBar pgb(nullptr, "pgbBERECHNEN");
    EXPECT_EQ(pgb.Min(), 0.0f);
    EXPECT_EQ(pgb.Max(), 100.0f);
    EXPECT_EQ(pgb.Value(), 0.0f);
    pgb.setValue(37.5f);
    EXPECT_EQ(pgb.Value(), 37.5f);
    // Value() is the property, value() the Qt bar's own whole number: 37.5 of 100 becomes 3750, so
    // fractions are not lost.
    EXPECT_EQ(pgb.value(), 3750); // the bar shows the same fraction
    pgb.setValue(100);
    EXPECT_EQ(pgb.value(), pgb.maximum());

    EXPECT_EQ(errorOf([&] { pgb.setValue(100.5f); }), ui::errInvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { pgb.setValue(-1); }), ui::errInvalidPropertyValue);
    // The refused values have left the last good one in place.
    EXPECT_EQ(pgb.Value(), 100.0f);
    // Min may not reach Max, as the range would be empty.
    EXPECT_EQ(errorOf([&] { pgb.setMin(100); }), ui::errInvalidPropertyValue);

    pgb.setMax(50); // the value follows into the range
    EXPECT_EQ(pgb.Value(), 50.0f);
    // 50 of 50 is a full bar again: the shown fraction is worked out anew when the range changes.
    EXPECT_EQ(pgb.value(), pgb.maximum());

    pgb.setVisible(false);
    EXPECT_FALSE(pgb.Visible());
    pgb.setVisible(true);
    EXPECT_TRUE(pgb.Visible());
}
