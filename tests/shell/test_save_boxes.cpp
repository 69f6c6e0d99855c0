// Saving a record the way a user does it on the desktop: a click on the
// status bar's OK, the real boxes of the save answered with keys and clicks
// sent to their windows, and the state the input is left in afterwards.

#include "ShellFixture.h"

#include "common/RealBoxes.h"
#include "platform/sys/RunLock.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabControl.h"
#include "program/EingabeFenster.h"
#include "shell/frmAUSWAHL.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>

class SaveBoxesTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        frmMAIN::setRecordInputFactory([] { return std::make_unique<EingabeFenster>(); });
        build();
        start();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        frmMAIN::setRecordInputFactory({});
        ShellTest::TearDown();
    }

    mdiEINGABE* window() const
    {
        auto* in = static_cast<EingabeFenster*>(main->recordInput());
        return in ? in->eingabe() : nullptr;
    }
    QMdiSubWindow* inputSub() const
    {
        return window() ? qobject_cast<QMdiSubWindow*>(window()->parentWidget()) : nullptr;
    }

    void openGesamt()
    {
        ui::setModalHook([](QDialog& d) { static_cast<frmAUSWAHL*>(&d)->cmdOK->click(); });
        main->mnuOEFFNEN_Click();
        ui::setModalHook({});
        ASSERT_NE(window(), nullptr);
        QCoreApplication::processEvents();
    }

    // A left click at a widget's point, delivered to the main window's QWindow.
    void click(QWidget* w, QPoint at)
    {
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(main.get(), at));
        QCoreApplication::processEvents();
    }
    void clickPanel(int panel)
    {
        QWidget* p = main->stbMAIN->Panels(panel);
        click(p, p->rect().center());
    }
    // The section tab, then the RW cell of its first data row, then the text.
    void typeIntoSectionRw(const QString& text)
    {
        auto* tabs = window()->SSTab;
        click(tabs->tabBar(), tabs->tabBar()->tabRect(1).center());
        ui::FlexGrid* grid = window()->msgFLX[0];
        const QRect cell = grid->cellRect(1, 3);
        ASSERT_FALSE(cell.isEmpty());
        click(grid->viewport(), cell.center());
        for (QChar ch : text)
            QTest::keyClick(main->windowHandle(), ch.toLatin1());
        QCoreApplication::processEvents();
    }

    // Every row of E3 in the working copy, as text.
    QStringList sections() const
    {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID],[I1],[I2],[KEN],[RW],[HW],[H] FROM [E3] ORDER BY [ID],[I1],[I2]"),
                *main->cnnX());
        QStringList out;
        for (; !rs.isEOF(); rs.MoveNext()) {
            QStringList row;
            for (int i = 0; i < 7; ++i)
                row << rs.field(i).toString();
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }

    // The input state: the input window open and in front, panels 8 and 9
    // shown, the three menus disabled.
    void expectInputState()
    {
        ASSERT_NE(window(), nullptr);
        EXPECT_EQ(main->mdiArea()->activeSubWindow(), inputSub());
        EXPECT_TRUE(window()->isVisible());
        EXPECT_FALSE(main->stbMAIN->Panels(8)->isHidden());
        EXPECT_FALSE(main->stbMAIN->Panels(9)->isHidden());
        for (const char* m : {"mnuDATEI", "mnuAUSWERTEN", "mnuEXTRAS"})
            EXPECT_FALSE(main->menuItem(QString::fromLatin1(m))->isEnabled()) << m;
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && window()->isAncestorOf(focus))
            << (focus ? focus->objectName().toStdString() : std::string("no focus"));
    }
};

// A text in a number cell: the data error box and the box after it answer
// the keyboard and the mouse, nothing is stored, and the input goes on.
TEST_F(SaveBoxesTest, DataErrorAtSaveAnswersKeysAndClicksAndStoresNothing)
{
    openGesamt();
    const QStringList before = sections();
    typeIntoSectionRw(QStringLiteral("45123o5"));

    struct Case {
        const char* how;
        RealBoxes::Action answer;
    };
    const Case cases[] = {
        {"Enter (OK)", RealBoxes::key(Qt::Key_Return)},
        {"Esc (Abbrechen)", RealBoxes::key(Qt::Key_Escape)},
        {"Tab, Space (Abbrechen)", RealBoxes::keys({Qt::Key_Tab, Qt::Key_Space})},
        {"click on Abbrechen", RealBoxes::click(QStringLiteral("Abbrechen"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        RealBoxes boxes({RealBoxes::key(Qt::Key_Return), // overwrite GESAMT: Ja
                         c.answer, RealBoxes::click(QStringLiteral("OK"))});
        clickPanel(8);
        EXPECT_TRUE(boxes.allUsed());
        ASSERT_EQ(boxes.seen().size(), 3);
        EXPECT_TRUE(boxes.seen()[0].text.contains(QStringLiteral("GESAMT überschrieben")));
        EXPECT_EQ(boxes.seen()[1].title, QStringLiteral("Datenfehler"));
        EXPECT_TRUE(boxes.seen()[1].text.contains(QStringLiteral("45123o5")));
        EXPECT_TRUE(boxes.seen()[2].text.contains(QStringLiteral("nicht gespeichert")));
        for (const RealBoxes::Seen& s : boxes.seen())
            EXPECT_TRUE(s.answered) << s.title.toStdString();
        EXPECT_EQ(sections(), before);
        expectInputState();
        EXPECT_FALSE(main->BOGEAENDERT());
    }
}

// "Nein" to the overwrite question leaves the input as it was.
TEST_F(SaveBoxesTest, NoToTheOverwriteQuestionKeepsTheInputInFrontAndTheMenusDisabled)
{
    openGesamt();
    const QStringList before = sections();
    {
        RealBoxes boxes({RealBoxes::click(QStringLiteral("Nein"))});
        clickPanel(8);
        ASSERT_EQ(boxes.seen().size(), 1);
        EXPECT_TRUE(boxes.seen()[0].answered);
    }
    expectInputState();
    EXPECT_EQ(sections(), before);
    EXPECT_EQ(window()->txtKEN->text(), QStringLiteral("GESAMT"));
    EXPECT_FALSE(main->BOGEAENDERT());

    // and the input ends as usual afterwards
    {
        RealBoxes boxes({RealBoxes::key(Qt::Key_Return)});
        clickPanel(8);
        EXPECT_TRUE(boxes.allUsed());
    }
    EXPECT_EQ(main->recordInput(), nullptr);
    EXPECT_TRUE(main->menuItem(QStringLiteral("mnuDATEI"))->isEnabled());
}

// After a save with OK the start screen is there again, as after Abbrechen.
TEST_F(SaveBoxesTest, StartScreenStaysAfterASaveWithOk)
{
    for (int panel : {8, 9}) {
        SCOPED_TRACE(panel);
        openGesamt();
        {
            RealBoxes boxes({RealBoxes::key(Qt::Key_Return)});
            clickPanel(panel);
            EXPECT_EQ(boxes.allUsed(), panel == 8);
        }
        EXPECT_EQ(main->recordInput(), nullptr);
        QMdiSubWindow* start = main->startScreenWindow();
        ASSERT_NE(start, nullptr);
        EXPECT_TRUE(start->isVisible());
        EXPECT_TRUE(start->widget()->isVisible());
        // it fills the area, as it did before the input
        EXPECT_TRUE(start->isMaximized());
        EXPECT_EQ(start->size(), main->mdiArea()->viewport()->size());
        EXPECT_EQ(main->mdiArea()->subWindowList(), QList<QMdiSubWindow*>({start}));
        EXPECT_TRUE(main->menuItem(QStringLiteral("mnuDATEI"))->isEnabled());
    }
}

// A second start while the user's run holds the project: its refusal has no
// window of this program to sit on and must not open behind the running
// program's window. It is kept above other windows and answers the keyboard.
TEST_F(ShellTest, SecondStartsRefusalComesUpInFrontAndAnswersEnter)
{
    build();
    sys::RunLock running; // the running program, in a process of its own
    const QString copy = L.workingCopy;
    ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
    ASSERT_TRUE(running.tryAcquire(copy.left(copy.size() - 4) + QStringLiteral(".lock")));
    RealBoxes boxes({RealBoxes::key(Qt::Key_Return)});
    frmMAIN& second = start(false);
    ASSERT_EQ(boxes.seen().size(), 1);
    const RealBoxes::Seen& box = boxes.seen()[0];
    EXPECT_TRUE(box.text.contains(QStringLiteral("bereits geöffnet")));
    EXPECT_TRUE(box.answered);
    EXPECT_TRUE(box.flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(second.ended());
}
