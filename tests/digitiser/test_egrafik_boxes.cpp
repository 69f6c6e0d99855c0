// A box of the input graphics window in the running program, worked as on
// the desktop: the window the user worked in stays in front once the box
// has closed, and not the start screen.

#include "shell/ShellFixture.h"

#include "common/RealBoxes.h"
#include "digitiser/mdiEGRAFIK.h"
#include "plan/mdiESEITE1.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/OptionButton.h"
#include "program/Programm.h"
#include "shell/PageList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

class EgrafikBoxTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        program::verbinden();
        sys::setSleepHook([](int) {});
        build();
        start();
        // room for the window's panel beside the picture
        main->showNormal();
        main->resize(1500, 1000);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        sys::setSleepHook({});
        ShellTest::TearDown();
    }

    QMdiSubWindow* fenster(const char* name) const
    {
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (shell::windowName(sub) == QLatin1String(name))
                return sub;
        return nullptr;
    }
    // A click on a control, near its left end (where a radio button's
    // circle is).
    void click(QWidget* w)
    {
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          w->mapTo(main.get(), QPoint(8, w->height() / 2)));
        QCoreApplication::processEvents();
    }
};

// A file of the picture folder that is no picture, chosen as the background
// in DIGIT mode: the notice answers Enter, and afterwards the input graphics
// window is still the one in front, with the focus, also once the desktop
// has handed the activation back to the main window.
TEST_F(EgrafikBoxTest, NoticeOfAnUnreadablePictureLeavesTheWindowInFront)
{
    QDir().mkpath(QDir(L.projectDir).filePath(QStringLiteral("GRAFIK")));
    {
        QFile f(QDir(L.projectDir).filePath(QStringLiteral("GRAFIK/notiz.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kein Bild\n");
    }
    main->mnuAUSWERTEN_Click();
    main->mnuEINGABEGRAFIK_Click();
    auto* seite = qobject_cast<mdiESEITE1*>(fenster("mdiESEITE1")->widget());
    ASSERT_NE(seite, nullptr);
    seite->picBILD11_DblClick();
    QMdiSubWindow* sub = fenster("mdiEGRAFIK");
    ASSERT_NE(sub, nullptr);
    auto* f = qobject_cast<mdiEGRAFIK*>(sub->widget());
    ASSERT_NE(f, nullptr);
    QCoreApplication::processEvents();

    click(f->optEIN[1]); // DIGIT
    ASSERT_TRUE(f->cboGRAFIK->isVisible());
    {
        RealBoxes boxes({RealBoxes::key(Qt::Key_Return)});
        // the drop-down list, its first entry, Enter
        click(f->cboGRAFIK);
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup->windowHandle(), Qt::Key_Down);
        QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.seen().size(), 1);
        EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("HINWEIS"));
        EXPECT_TRUE(boxes.seen()[0].text.contains(QStringLiteral("notiz.txt")));
        EXPECT_TRUE(boxes.seen()[0].answered);
    }
    // what the desktop does after the box: the main window is active again
    main->activateWindow();
    QCoreApplication::processEvents();

    EXPECT_EQ(main->mdiArea()->activeSubWindow(), sub);
    EXPECT_EQ(main->mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), sub);
    QWidget* focus = main->focusWidget();
    EXPECT_TRUE(focus && f->isAncestorOf(focus))
        << (focus ? focus->objectName().toStdString() : std::string("no focus"));
    EXPECT_TRUE(f->picEGRAFIK->Picture().isNull());
}
