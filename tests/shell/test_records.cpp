// Record commands: Neu, Öffnen, Auswahl, Löschen, the record dialog and the
// status-bar panels that save or discard the input.

#include "InputUnderTest.h"
#include "ShellFixture.h"

#include "data/Schema.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/StatusBar.h"
#include "shell/RecordInput.h"
#include "shell/frmAUSWAHL.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

// Works the record dialog while it is shown: selects the entries with these
// labels and presses OK (or Abbrechen).
struct DialogScript {
    // Installs a hook that runs for each modal dialog while the script lives. The ASSERT inside it
    // returns from the hook alone, so a dialog of another class fails the test but does not end
    // the test body.
    explicit DialogScript(QStringList choose, bool ok = true)
    {
        ui::setModalHook([choose, ok, this](QDialog& d) {
            ++shown;
            auto* dlg = qobject_cast<frmAUSWAHL*>(&d);
            ASSERT_NE(dlg, nullptr);
            caption = dlg->windowTitle();
            for (int i = 0; i < dlg->lstKEN->ListCount(); ++i)
                entries << dlg->lstKEN->List(i);
            // Clears the preselected current record first; otherwise it would stay chosen beside
            // the entries picked below. Labels that are not in the list are passed over, which
            // leaves nothing selected.
            dlg->lstKEN->setListIndex(-1);
            for (int i = 0; i < dlg->lstKEN->ListCount(); ++i)
                if (choose.contains(dlg->lstKEN->List(i)))
                    dlg->lstKEN->setSelected(i, true);
            (ok ? dlg->cmdOK : dlg->cmdABBRECHEN)->click();
        });
    }
    // The hook holds a pointer to this object, so it must go before the object does. It is
    // cleared, not set back to an earlier hook, so two scripts must not overlap; tests that need
    // several give each its own block.
    ~DialogScript() { ui::setModalHook({}); }
    int shown = 0;
    // Holds the title of the last dialog shown, whereas entries grows with each showing and is not
    // cleared in between.
    QString caption;
    QStringList entries;
};

} // namespace

// Calls the menu and status-bar handlers directly, then reads the result back from the working
// copy. Tests start from the sample's three records: 1 GESAMT (the current one), 2 NORD and 3
// LAGEPLAN, so a new record is expected under ID 4.
class RecordsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // These members are static and outlive a test. A failure switched on by one test would
        // break the saves of the next, and -1 is no ID of a record, so a later 2 or 4 must come
        // from this test's own action.
        InputUnderTest::failAfterFirstWrite = false;
        InputUnderTest::opened = InputUnderTest::savedAs = -1;
        // Set before build() and start(), which put the parts to use. The lambda reads main when
        // it is called, not here, so it also serves a main window created anew within a test.
        teile.recordInput = [this] { return std::make_unique<InputUnderTest>(main.get()); };
        build();
        start();
    }
    // Needs an open input: the pointer is dereferenced unchecked, and the cast relies on the
    // factory set in SetUp().
    InputUnderTest& input() { return static_cast<InputUnderTest&>(*main->recordInput()); }
    // isHidden() looks at the panel's own state, so the answer does not depend on the main window
    // being on screen.
    bool panelShown(int i) const { return !main->stbMAIN->Panels(i)->isHidden(); }
    bool menuEnabled(shell::Menuepunkt item) const { return main->menuItem(item)->isEnabled(); }

    // (ID, KEN, AKT) of every E1 row of the working copy, in ID order.
    QStringList records() const
    {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID],[KEN],[AKT] FROM [E1] ORDER BY [ID]"), *main->cnnX());
        QStringList out;
        // Gives "2 NORD" for an ordinary row and "2 NORD*" when AKT is set. The ID is filled in
        // first, then label and mark in one pass, so a percent sign in a label is not taken for a
        // placeholder.
        for (; !rs.isEOF(); rs.MoveNext())
            out << QStringLiteral("%1 %2%3")
                       .arg(rs.field(0).toLong())
                       .arg(rs.field(1).toString(), rs.field(2).toBool() ? "*" : "");
        return out;
    }
    int rowsOf(const QString& table, int id) const
    {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID] FROM [") + table + QStringLiteral("] WHERE [ID]=") + QString::number(id),
                *main->cnnX());
        return rs.RecordCount();
    }
};

// The mark moves as well as the row being added: GESAMT loses its star when SUED gets one. SUED is
// a new label, so no overwrite question is prepared.
TEST_F(RecordsTest, NewRecordIsSavedUnderTheNextIdAndBecomesTheOnlyCurrentOne)
{
    main->mnuNEU_Click();
    ASSERT_NE(main->recordInput(), nullptr);
    EXPECT_TRUE(panelShown(8));
    EXPECT_TRUE(panelShown(9));
    EXPECT_FALSE(menuEnabled(shell::Menuepunkt::mnuDATEI));
    EXPECT_FALSE(menuEnabled(shell::Menuepunkt::mnuAUSWERTEN));
    EXPECT_FALSE(menuEnabled(shell::Menuepunkt::mnuEXTRAS));
    // Panel 6 names the current record; a new input has no name yet and shows a dash until the
    // save.
    EXPECT_EQ(main->stbMAIN->Panels(6)->text(), "-");

    input().txtKEN->setText("SUED");
    main->stbMAIN_PanelClick(8);
    EXPECT_EQ(InputUnderTest::savedAs, 4);
    EXPECT_EQ(records(), QStringList({"1 GESAMT", "2 NORD", "3 LAGEPLAN", "4 SUED*"}));
    EXPECT_EQ(main->recordInput(), nullptr);
    EXPECT_FALSE(panelShown(8));
    EXPECT_TRUE(menuEnabled(shell::Menuepunkt::mnuDATEI));
    EXPECT_EQ(main->stbMAIN->Panels(6)->text(), "SUED");
    EXPECT_TRUE(main->BOGEAENDERT());
    EXPECT_EQ(main->stbMAIN->Panels(8)->Bevel(), ui::StatusPanel::sbrRaised);
}

// Two clicks on the same input. After No it stays open with its label, so the second click needs
// no retyping; after Yes the record keeps ID 2 instead of taking 4, and the mark moves to it.
TEST_F(RecordsTest, ExistingLabelIsOverwrittenOnlyWhenTheUserSaysYes)
{
    main->mnuNEU_Click();
    input().txtKEN->setText("NORD");
    Responder::get().wholeMessage("OK", "Soll der vorhandene Datensatz NORD überschrieben werden?", ui::vbNo,
                                  ui::vbYesNo | ui::vbQuestion);
    main->stbMAIN_PanelClick(8);
    EXPECT_NE(main->recordInput(), nullptr); // still open, nothing written
    EXPECT_EQ(records(), QStringList({"1 GESAMT*", "2 NORD", "3 LAGEPLAN"}));
    EXPECT_FALSE(main->BOGEAENDERT());

    Responder::get().message("OK", "NORD", ui::vbYes);
    main->stbMAIN_PanelClick(8);
    EXPECT_EQ(InputUnderTest::savedAs, 2);
    EXPECT_EQ(records(), QStringList({"1 GESAMT", "2 NORD*", "3 LAGEPLAN"}));
}

TEST_F(RecordsTest, FailedSaveRollsBackEverythingAndKeepsTheWindow)
{
    // Counted before the save, because the E1 list alone would not show whether the sections of
    // the overwritten record came back too.
    const int sectionsBefore = rowsOf("E3", 2);
    main->mnuNEU_Click();
    input().txtKEN->setText("NORD");
    InputUnderTest::failAfterFirstWrite = true;
    Responder::get().message("OK", "NORD", ui::vbYes);
    main->stbMAIN_PanelClick(8);
    // the old row is back and the half-written new one gone
    EXPECT_EQ(records(), QStringList({"1 GESAMT*", "2 NORD", "3 LAGEPLAN"}));
    EXPECT_EQ(rowsOf("E3", 2), sectionsBefore);
    ASSERT_NE(main->recordInput(), nullptr);
    EXPECT_EQ(input().label(), "NORD");
    EXPECT_TRUE(panelShown(8));
    EXPECT_FALSE(main->BOGEAENDERT());
    EXPECT_TRUE(main->isEnabled()); // input blocked only while saving
}

TEST_F(RecordsTest, DiscardDropsTheInput)
{
    main->mnuNEU_Click();
    input().txtKEN->setText("WEG");
    main->stbMAIN_PanelClick(9);
    EXPECT_EQ(main->recordInput(), nullptr);
    EXPECT_FALSE(panelShown(9));
    EXPECT_TRUE(menuEnabled(shell::Menuepunkt::mnuAUSWERTEN));
    EXPECT_EQ(records().size(), 3);
}

// An apostrophe ends a text literal in SQL unless it is doubled, so one such label is taken
// through each command that handles it.
TEST_F(RecordsTest, LabelWithApostropheSavesOpensSelectsAndDeletes)
{
    main->mnuNEU_Click();
    input().txtKEN->setText("O'B");
    main->stbMAIN_PanelClick(8);
    EXPECT_TRUE(records().contains("4 O'B*"));
    {
        DialogScript s({"O'B"});
        main->mnuOEFFNEN_Click();
    }
    EXPECT_EQ(InputUnderTest::opened, 4);
    EXPECT_EQ(input().label(), "O'B");
    // Ends the input that Öffnen left open before the next command runs.
    main->stbMAIN_PanelClick(9);
    {
        DialogScript s({"NORD"});
        main->mnuAUSWAHL_Click();
    }
    EXPECT_TRUE(records().contains("2 NORD*"));
    EXPECT_TRUE(records().contains("4 O'B"));
    {
        DialogScript s({"O'B"});
        Responder::get().wholeMessage("&Löschen", "Datensatz O'B wird gelöscht!", ui::vbOK,
                                      ui::vbOKCancel | ui::vbExclamation);
        main->mnuLOESCHEN_Click();
    }
    // No star is left: the deletion first makes its choice current, taking the mark from NORD, and
    // the mark then goes with the deleted row.
    EXPECT_EQ(records(), QStringList({"1 GESAMT", "2 NORD", "3 LAGEPLAN"}));
}

// Label order differs from ID order: LAGEPLAN is second in the list but has ID 3. A choice written
// by list position would mark ID 2, NORD, instead.
TEST_F(RecordsTest, RecordDialogListsByLabelAndWritesTheChoiceById)
{
    DialogScript s({"LAGEPLAN"});
    main->mnuAUSWAHL_Click();
    EXPECT_EQ(s.caption, "Datei/Auswahl");
    EXPECT_EQ(s.entries, QStringList({"GESAMT", "LAGEPLAN", "NORD"}));
    EXPECT_EQ(records(), QStringList({"1 GESAMT", "2 NORD", "3 LAGEPLAN*"}));
    EXPECT_EQ(main->stbMAIN->Panels(6)->text(), "LAGEPLAN");
    EXPECT_TRUE(main->BOGEAENDERT());
}

TEST_F(RecordsTest, CancelledDialogChangesNothing)
{
    // NORD is selected before Abbrechen is pressed, so a choice written in spite of the cancel
    // would show in the rows.
    DialogScript s({"NORD"}, false);
    main->mnuAUSWAHL_Click();
    EXPECT_EQ(main->Tag, "Abbrechen");
    EXPECT_EQ(records(), QStringList({"1 GESAMT*", "2 NORD", "3 LAGEPLAN"}));
    EXPECT_FALSE(main->BOGEAENDERT());
}

// The window manager may draw a minimise button the dialog does not have;
// minimised, the dialog would take the blocked main window with it. It
// comes back at once, and its buttons still work.
TEST_F(RecordsTest, RecordDialogComesBackWhenMinimised)
{
    main->show();
    bool zurueck = false;
    ui::setModalHook([&](QDialog& d) {
        auto* dlg = qobject_cast<frmAUSWAHL*>(&d);
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg));
        // Minimises through the native window, as a window manager would, which is why the dialog
        // has to be exposed first.
        dlg->windowHandle()->setWindowState(Qt::WindowMinimized);
        QCoreApplication::processEvents(); // the window system's state change arrives
        zurueck = QTest::qWaitFor([dlg] { return !dlg->isMinimized() && dlg->isVisible(); }, 2000);
        // Sent to the window instead of calling click(), to show that the restored dialog takes
        // mouse input. geometry() is relative to the button's parent, so the point is right as
        // long as that parent is the dialog.
        QTest::mouseClick(dlg->windowHandle(), Qt::LeftButton, {}, dlg->cmdABBRECHEN->geometry().center());
    });
    main->mnuAUSWAHL_Click();
    ui::setModalHook({});
    EXPECT_TRUE(zurueck);
    EXPECT_EQ(main->Tag, "Abbrechen");
}

// OK with nothing chosen brings the message, and its OK brings the dialog again. The second round
// has to cancel, or the two would go on in turn.
TEST_F(RecordsTest, OpenWithoutACurrentRecordAsksAgain)
{
    int round = 0;
    ui::setModalHook([&](QDialog& d) {
        auto* dlg = qobject_cast<frmAUSWAHL*>(&d);
        dlg->lstKEN->setListIndex(-1); // nothing chosen
        if (++round == 1)
            dlg->cmdOK->click();
        else
            dlg->cmdABBRECHEN->click();
    });
    Responder::get().wholeMessage("&Öffnen", "Es gibt keinen aktuellen Datensatz!", ui::vbOK,
                                  ui::vbOKCancel | ui::vbExclamation);
    main->mnuOEFFNEN_Click();
    ui::setModalHook({});
    EXPECT_EQ(round, 2);
    EXPECT_EQ(main->recordInput(), nullptr);
}

TEST_F(RecordsTest, DeleteRemovesTheRecordFromEveryTable)
{
    // a record with rows in every table keyed by its ID
    const QStringList tables = data::recordTables();
    // The loops below check just the tables in this list, so a table missing from it would go
    // unnoticed; three names are therefore checked by hand.
    ASSERT_TRUE(tables.contains("G2_2") && tables.contains("E9_5") && tables.contains("A3"));
    for (const QString& t : tables)
        if (t != QLatin1String("E1"))
            main->cnnX()->execute(QStringLiteral("INSERT INTO [") + t + QStringLiteral("] ([ID]) VALUES (2)"));
    {
        DialogScript s({"NORD"});
        Responder::get().wholeMessage("&Löschen", "Datensatz NORD wird gelöscht!", ui::vbOK);
        main->mnuLOESCHEN_Click();
    }
    for (const QString& t : tables)
        EXPECT_EQ(rowsOf(t, 2), 0) << t.toStdString();
    EXPECT_GT(rowsOf("E2", 1), 0); // the others keep theirs

    // a new record takes ID 3 + 1, with nothing inherited
    main->mnuNEU_Click();
    input().txtKEN->setText("NEU");
    main->stbMAIN_PanelClick(8);
    // Rows 1 and 3 are left, and the gap at 2 is not filled: the new record comes after the
    // highest ID.
    EXPECT_EQ(InputUnderTest::savedAs, 4);
}

// The choice becomes the current record before the question is asked. Cancel therefore saves NORD
// from deletion but leaves it marked and the project changed.
TEST_F(RecordsTest, DeclinedDeletionKeepsTheRowButMarksTheChoice)
{
    DialogScript s({"NORD"});
    Responder::get().message("&Löschen", "NORD", ui::vbCancel);
    main->mnuLOESCHEN_Click();
    EXPECT_EQ(records(), QStringList({"1 GESAMT", "2 NORD*", "3 LAGEPLAN"}));
    EXPECT_TRUE(main->BOGEAENDERT());
}

TEST_F(RecordsTest, EnglishDialogAndMessages)
{
    // SetUp() has already started a German run. Its window and the shared run state, which holds
    // that run's connection, are dropped first, and the language is set before the new run is
    // built.
    main.reset();
    data::runState() = {};
    sys::setLocaleOverride(QStringLiteral("en"), QLatin1Char('.'));
    build();
    start();
    QString cancelCaption;
    ui::setModalHook([&](QDialog& d) {
        auto* dlg = qobject_cast<frmAUSWAHL*>(&d);
        EXPECT_EQ(dlg->windowTitle(), "File/Delete");
        cancelCaption = dlg->cmdABBRECHEN->text();
        // Nothing is selected here, so OK takes the preselected current record, GESAMT, which the
        // message then names.
        dlg->cmdOK->click();
    });
    Responder::get().wholeMessage("&Delete", "File GESAMT will be deleted!", ui::vbCancel);
    main->mnuLOESCHEN_Click();
    ui::setModalHook({});
    EXPECT_EQ(cancelCaption, "Cancel");
}

TEST_F(RecordsTest, PanelFifteenClosesThePagesButNotTheStartScreen)
{
    auto* page = main->mdiArea()->addSubWindow(new QWidget);
    // With this attribute a closed page leaves the area's window list; without it the page would
    // merely be hidden and still be counted.
    page->setAttribute(Qt::WA_DeleteOnClose);
    page->show();
    for (int i = 10; i <= 15; ++i)
        main->stbMAIN->Panels(i)->show();
    // Disabled by hand, so that the check at the end shows the click on panel 15 enabling it
    // again.
    main->menuItem(shell::Menuepunkt::mnuDATEI)->setEnabled(false);
    const int before = main->mdiArea()->subWindowList().size();
    main->stbMAIN_PanelClick(15);
    QCoreApplication::processEvents();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), before - 1);
    EXPECT_NE(main->startScreenWindow(), nullptr);
    for (int i = 10; i <= 15; ++i)
        EXPECT_FALSE(panelShown(i)) << i;
    EXPECT_TRUE(menuEnabled(shell::Menuepunkt::mnuDATEI));
}

TEST_F(RecordsTest, PressedLookOnlyOverAButtonPanelAndAlwaysThePause)
{
    std::vector<int> sleeps;
    // Takes the place of the real pause and notes its length. It writes to a local vector, so it
    // is removed before the test ends.
    sys::setSleepHook([&](int ms) { sleeps.push_back(ms); });
    for (int i = 8; i <= 15; ++i)
        main->stbMAIN->Panels(i)->show();
    // Gives the panels just shown their places; the mouse positions below are taken from Left(),
    // one pixel inside the panel.
    main->stbMAIN->adjustSize();
    ui::StatusPanel* p10 = main->stbMAIN->Panels(10);
    main->stbMAIN_MouseDown(1, 0, p10->Left() + 1, 0);
    EXPECT_EQ(p10->Bevel(), ui::StatusPanel::sbrInset);
    // Panel 3 is not a button: no panel is to look pressed, yet the pause still runs, hence two
    // entries of 250.
    main->stbMAIN_MouseDown(1, 0, main->stbMAIN->Panels(3)->Left() + 1, 0);
    EXPECT_EQ(main->stbMAIN->Panels(11)->Bevel(), ui::StatusPanel::sbrRaised);
    sys::setSleepHook({});
    EXPECT_EQ(sleeps, std::vector<int>({250, 250}));
}
