#include "common/WindowInput.h"

#include "platform/sys/Sys.h"
#include "platform/ui/WaitNotice.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

QDialog* shownNotice()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("waitNotice") && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

// A window of the program's with a button and a field, as the main window
// stands beside a wait.
struct ProgramWindow {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Speichern"), &window);
    QLineEdit* field = new QLineEdit(&window);
    int clicks = 0;

    ProgramWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(field);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        field->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

// The wait's steps as a wait for a lock makes them, until done says so;
// false when the user stopped it first, or ms went by.
bool waitFor(ui::WaitNotice& n, const QString& what, int ms, const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() >= ms || !n.keepWaiting(what))
            return false;
        QThread::msleep(5);
    }
    return true;
}

// The wait's steps for ms; false when the user stopped it meanwhile.
bool waitThrough(ui::WaitNotice& n, const QString& what, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (!n.keepWaiting(what))
            return false;
        QThread::msleep(5);
    }
    return true;
}

} // namespace

// A wait shows nothing but the hourglass for a moment; then its window says
// what it waits for, takes the user's Abbrechen (the button, Escape, Return
// on the focused button, the window's close) and nothing else: a click or a
// key meant for another window is dropped, not run after the wait.
TEST(WaitNotice, SaysWhatItWaitsForAndTakesOnlyItsOwnInput)
{
    const struct {
        const char* how;
        std::function<void(QDialog&)> stop;
    } ways[] = {
        {"a click on Abbrechen",
         [](QDialog& d) {
             auto* b = d.findChild<QPushButton*>(QStringLiteral("cancel"));
             clickWindowAt(b, b->rect().center());
         }},
        {"Escape", [](QDialog& d) { QTest::keyClick(d.windowHandle(), Qt::Key_Escape); }},
        {"Return", [](QDialog& d) { QTest::keyClick(d.windowHandle(), Qt::Key_Return); }},
        {"the window's close",
         [](QDialog& d) {
             QCloseEvent e;
             QCoreApplication::sendEvent(d.windowHandle(), &e);
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.how);
        ProgramWindow program;
        {
            ui::WaitNotice n(QStringLiteral("VELDRANO"));
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            // a quick wait shows nothing
            ASSERT_TRUE(waitThrough(n, QStringLiteral("Warten auf A"), ui::WaitNotice::kMoment / 2));
            EXPECT_EQ(shownNotice(), nullptr);
            ASSERT_TRUE(waitFor(n, QStringLiteral("Warten auf A"), 5000, [] { return shownNotice() != nullptr; }));
            // what it waits for may change within the wait
            ASSERT_TRUE(n.keepWaiting(QStringLiteral("Warten auf B")));
            QDialog* d = shownNotice();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), "VELDRANO");
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("waitText"))->text(), "Warten auf B");
            EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("cancel"))->text(), "Abbrechen");
            EXPECT_TRUE(d->isModal());

            clickWindowAt(program.button, program.button->rect().center());
            QTest::keyClick(program.window.windowHandle(), Qt::Key_X);
            QTest::keyClick(program.window.windowHandle(), Qt::Key_Escape);
            ASSERT_TRUE(n.keepWaiting(QStringLiteral("Warten auf B")));
            EXPECT_TRUE(d->isVisible());

            w.stop(*d);
            EXPECT_FALSE(n.keepWaiting(QStringLiteral("Warten auf B")));
            EXPECT_TRUE(n.stopped());
        }
        EXPECT_EQ(shownNotice(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        QApplication::processEvents();
        EXPECT_EQ(program.clicks, 0);
        EXPECT_EQ(program.field->text(), "");
    }
}

// A wait within a call into a database: the other windows (whose timers may
// run code that reads that database) run no timer until it is over, but
// repaint all the while; the notice itself paints and takes its input.
TEST(WaitNotice, AWaitWithinADatabaseCallKeepsTheOtherWindowsTimersButNotTheirPaints)
{
    struct Counting : QWidget {
        int paints = 0, timers = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
        void timerEvent(QTimerEvent*) override { ++timers; }
    };
    for (const auto others : {ui::WaitNotice::Others::Repaint, ui::WaitNotice::Others::Still}) {
        const bool still = others == ui::WaitNotice::Others::Still;
        SCOPED_TRACE(still ? "kept still" : "repainting");
        Counting program;
        program.resize(200, 100);
        program.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&program));
        program.startTimer(10);
        {
            ui::WaitNotice n(QStringLiteral("VELDRANO"), others);
            ASSERT_TRUE(waitFor(n, QStringLiteral("Warten"), 5000, [] { return shownNotice() != nullptr; }));
            QDialog* d = shownNotice();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
            program.paints = program.timers = 0;
            program.update();
            ASSERT_TRUE(waitThrough(n, QStringLiteral("Warten"), 300));
            EXPECT_GT(program.paints, 0);
            EXPECT_EQ(program.timers == 0, still);
            QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
            EXPECT_FALSE(n.keepWaiting(QStringLiteral("Warten")));
        }
        // after the wait its timers come due again
        EXPECT_TRUE(QTest::qWaitFor([&] { return program.timers > 0; }, 5000));
    }
}
