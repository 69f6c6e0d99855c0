/*
 * Runs the main window on a sample project, closes it through a handler or the menu, and judges
 * the result from what is left behind: the project database, the working copy, the list of started
 * programs and the user's program entry in the admin table. Each test calls build() before
 * start(), and what it changes around those calls decides what the close will meet. Answers to
 * expected boxes are queued in Responder before the action that raises them. The parameterised
 * matrix covers the regular combinations; the single tests after it cover order, failures and
 * special kinds of run.
 */
#include "ShellFixture.h"

#include "platform/ui/Dialogs.h"

#include <QDir>

// Closing the main window: the save question, the frame program, the
// hand-back and the working copy, for each way of closing.
namespace {

enum class Way { CloseBox, Schliessen, Beenden };

// The rows below fill this by position. Four bools stand side by side at the end, so reordering
// fields still compiles but silently changes what each row expects.
struct CloseCase {
    bool changed;
    int answer; // 0: no question expected
    Way way;
    bool closes; // the program ends
    bool saved;  // the project database got the change
    bool frameStarted;
    bool copyDeleted;
};

const char* wayName(Way w)
{
    switch (w) {
    case Way::CloseBox: return "close box";
    case Way::Schliessen: return "Schliessen";
    case Way::Beenden: return "Beenden";
    }
    return "";
}

// Without this the case is printed as raw bytes, padding included, so the
// test names carry uninitialised memory and change from build to build.
void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << (c.changed ? "changed" : "unchanged") << ", answer " << c.answer << ", " << wayName(c.way);
}

} // namespace

// The body runs once per row of the instantiation at the end of the matrix, each time with a new
// fixture object.
class CloseMatrix : public ShellTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseMatrix, EndsTheRunAsAsked)
{
    const CloseCase c = GetParam();
    SCOPED_TRACE(wayName(c.way));
    build();
    // Must be in place before the close: with no file at this path nothing is started, as
    // MissingFrameProgramIsNoError checks, and the rows with frameStarted would fail.
    QFile::copy(L.programDir + "/VELDRANO.mdb", L.frameProgram); // the frame program is present
    frmMAIN& w = start();
    if (c.changed)
        changeWorkingCopy();
    // Queued before the close because the question is raised and answered inside the close call
    // itself.
    if (c.answer)
        Responder::get().wholeMessage("&Beenden", "Sollen die Änderungen in Projekt MUSTERSTADT gespeichert werden?",
                                      c.answer, ui::vbYesNoCancel | ui::vbQuestion);
    switch (c.way) {
    case Way::CloseBox: w.close(); break;
    case Way::Schliessen: w.mnuSCHLIESSEN_Click(); break;
    case Way::Beenden: w.mnuBEENDEN_Click(); break;
    }
    EXPECT_EQ(w.ended(), c.closes);
    // NEU1 is the label that changeWorkingCopy() brings in. Finding it in the project database
    // means the save ran; after No or Cancel it must be absent there.
    EXPECT_EQ(labels(L.projectDb).contains("NEU1"), c.saved);
    EXPECT_EQ(Responder::get().started().size(), c.frameStarted ? 1 : 0);
    // The size check above doesn't stop the test when it fails, and first() must not be called on
    // an empty list.
    if (c.frameStarted && !Responder::get().started().isEmpty()) {
        EXPECT_EQ(Responder::get().started().first().program, L.frameProgram);
    }
    EXPECT_EQ(sys::fileExists(L.workingCopy), !c.copyDeleted);
    // The hand-back goes with ending, not with starting the frame program: Beenden after Yes
    // starts nothing, yet the entry changes from VELDRANO to KELSTOR.
    EXPECT_EQ(adminProg(L.user), c.closes ? "KELSTOR" : "VELDRANO");
    // The flag records that Schliessen was chosen, not that the frame program ran. Schliessen with
    // Cancel leaves it true with nothing started; the close box with Yes leaves it false although
    // one program was started.
    EXPECT_EQ(w.BORAHMEN(), c.way == Way::Schliessen);
}

// Four situations (unchanged, Yes, No, Cancel) times three ways give twelve rows. The frame
// program is expected when the run ends by any way but Beenden.
INSTANTIATE_TEST_SUITE_P(Shell, CloseMatrix,
                         ::testing::Values(
                             // no unsaved changes: no question
                             CloseCase{false, 0, Way::CloseBox, true, false, true, true},
                             CloseCase{false, 0, Way::Schliessen, true, false, true, true},
                             CloseCase{false, 0, Way::Beenden, true, false, false, true},
                             // Yes: saved, then closed
                             CloseCase{true, ui::vbYes, Way::CloseBox, true, true, true, true},
                             CloseCase{true, ui::vbYes, Way::Schliessen, true, true, true, true},
                             CloseCase{true, ui::vbYes, Way::Beenden, true, true, false, true},
                             // No: discarded
                             CloseCase{true, ui::vbNo, Way::CloseBox, true, false, true, true},
                             CloseCase{true, ui::vbNo, Way::Schliessen, true, false, true, true},
                             CloseCase{true, ui::vbNo, Way::Beenden, true, false, false, true},
                             // Cancel: keeps running, nothing started or deleted
                             CloseCase{true, ui::vbCancel, Way::CloseBox, false, false, false, false},
                             CloseCase{true, ui::vbCancel, Way::Schliessen, false, false, false, false},
                             CloseCase{true, ui::vbCancel, Way::Beenden, false, false, false, false}));

TEST_F(ShellTest, FrameProgramIsStartedAfterTheHandBack)
{
    build();
    QFile::copy(L.programDir + "/VELDRANO.mdb", L.frameProgram);
    frmMAIN& w = start();
    // Filled by the hook at the moment of the start. A start before the hand-back would record
    // VELDRANO, and a start that never came would leave it empty; both fail the comparison.
    QString progWhenStarted;
    sys::setStartProgramHook([&](const QString&, const QStringList&) {
        progWhenStarted = adminProg(L.user);
        return true;
    });
    w.mnuSCHLIESSEN_Click();
    EXPECT_EQ(progWhenStarted, "KELSTOR");
}

TEST_F(ShellTest, MissingFrameProgramIsNoError)
{
    build();
    frmMAIN& w = start();
    w.mnuSCHLIESSEN_Click();
    EXPECT_TRUE(w.ended());
    EXPECT_TRUE(Responder::get().started().isEmpty());
}

TEST_F(ShellTest, SessionEndAfterCancelledSchliessenStartsTheFrameAndKeepsUnsavedWork)
{
    build();
    QFile::copy(L.programDir + "/VELDRANO.mdb", L.frameProgram);
    frmMAIN& w = start();
    changeWorkingCopy();
    Responder::get().message("&Beenden", "gespeichert werden?", ui::vbCancel);
    w.mnuSCHLIESSEN_Click();
    // Stops here on failure, since the steps below need a window that is still running after
    // Cancel.
    ASSERT_FALSE(w.ended());
    EXPECT_TRUE(w.BORAHMEN());

    // Starts at 1 so that the 0 checked below shows the handler wrote it.
    int cancel = 1;
    w.Form_QueryUnload(cancel, 2); // no question at a session end
    EXPECT_EQ(cancel, 0);
    // Called by hand after Form_QueryUnload, in the order of a real unload. One start in total
    // shows that the cancelled attempt added none.
    w.Form_Unload();
    EXPECT_EQ(Responder::get().started().size(), 1);
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
    // The change was neither saved nor discarded: the working copy stays for the next start.
    EXPECT_TRUE(sys::fileExists(L.workingCopy));
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
    EXPECT_FALSE(labels(L.projectDb).contains("NEU1"));
}

// Yes to the close's question and the save does not happen (No to the
// question it asks, or a box): the run goes on with its work unsaved, and
// the user decides again. Chosen by the keys, as the user does.
TEST_F(ShellTest, ACloseWhoseSaveDidNotHappenKeepsTheProgramRunning)
{
    // Each case spoils the save in meanwhile, queues the boxes this causes in expectBoxes, repairs
    // the cause in mend and queues what the final, successful save still asks in expectOnSaving.
    // The callbacks return void, which ASSERT_TRUE inside them requires.
    const struct {
        const char* what;
        std::function<void(const fixtures::SampleLayout&)> meanwhile;
        std::function<void()> expectBoxes;
        std::function<void(const fixtures::SampleLayout&)> mend;
        std::function<void()> expectOnSaving;
    } cases[] = {
        {"No to the changed question",
         [](const fixtures::SampleLayout& l) {
             db::Connection c;
             c.open(l.projectDb);
             // Edits the project database behind the running program, so that it no longer matches
             // what was loaded and the save asks before overwriting.
             c.execute("UPDATE [E1] SET [KOM]='von BOB' WHERE [ID]=1");
         },
         [] {
             Responder::get().message("&Speichern", "wurde seit dem Laden bzw. letzten Speichern geändert!", ui::vbNo,
                                      ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
         },
         [](const fixtures::SampleLayout&) {},
         [] {
             // Nothing is mended in this case: the foreign edit is still there, so the same
             // question returns and Yes now lets the save through.
             Responder::get().message("&Speichern", "wurde seit dem Laden bzw. letzten Speichern geändert!", ui::vbYes);
         }},
        // the project folder gone (a network drive lost, say)
        {"a box",
         [](const fixtures::SampleLayout& l) { ASSERT_TRUE(QDir().rename(l.projectDir, l.projectDir + "_weg")); },
         [] { Responder::get().errorBox("&Speichern", ""); },
         [](const fixtures::SampleLayout& l) { ASSERT_TRUE(QDir().rename(l.projectDir + "_weg", l.projectDir)); },
         [] {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        frmMAIN& w = start();
        changeWorkingCopy();
        c.meanwhile(L);
        Responder::get().message("&Beenden", "gespeichert werden?", ui::vbYes);
        c.expectBoxes();
        chooseFromTheMenu(Qt::Key_D, "mnuBEENDEN");
        Responder::get().verify();
        EXPECT_FALSE(w.ended());
        // Still being marked as changed is what makes the next close ask again.
        EXPECT_TRUE(w.BOGEAENDERT());
        EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
        // The hand-back must wait for the save; otherwise the entry would say KELSTOR while the
        // program is still running.
        EXPECT_EQ(adminProg(L.user), "VELDRANO");
        // decided again: Cancel keeps it running, Yes saves and ends
        Responder::get().message("&Beenden", "gespeichert werden?", ui::vbCancel);
        chooseFromTheMenu(Qt::Key_D, "mnuBEENDEN");
        EXPECT_FALSE(w.ended());
        c.mend(L);
        Responder::get().message("&Beenden", "gespeichert werden?", ui::vbYes);
        c.expectOnSaving();
        chooseFromTheMenu(Qt::Key_D, "mnuBEENDEN");
        Responder::get().verify();
        EXPECT_TRUE(w.ended());
        EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
        EXPECT_FALSE(sys::fileExists(L.workingCopy));
        // Both cases share one fixture object, so the window, the run state and the queued answers
        // are cleared by hand before the next build(). The reference w is dead from here on.
        main.reset();
        data::runState() = {};
        Responder::get().reset();
    }
}

TEST_F(ShellTest, DeveloperRunLeavesAdminAlone)
{
    fixtures::SampleOptions o;
    o.developerRun = true;
    build(o);
    frmMAIN& w = start();
    EXPECT_TRUE(frmMAIN::isDeveloperRun());
    EXPECT_EQ(w.PROJEKT(), "TE0000.00");
    EXPECT_EQ(w.PROJEKTSPFAD(), sys::parentFolder(L.programDir));
    EXPECT_EQ(w.BEARBEITER(), "MUELLER");
    EXPECT_FALSE(w.cnnX_V()->isOpen());
    // The connection object exists but stays unopened, and the shared run state doesn't point to
    // it.
    EXPECT_EQ(data::runState().cnnX_V, nullptr);
    EXPECT_EQ(w.XMDBPFAD(), sys::parentFolder(L.programDir) + "/BENUTZER/MUELLER/VELDRANO.mdb");
    EXPECT_TRUE(sys::fileExists(w.XMDBPFAD()));
    // Taken before the close, so that the last check uses the path this run really worked on.
    const QString copy = w.XMDBPFAD();
    w.mnuBEENDEN_Click();
    EXPECT_TRUE(w.ended());
    EXPECT_FALSE(sys::fileExists(copy));
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
}

TEST_F(ShellTest, EnglishCloseQuestion)
{
    build();
    // Set before start(), so the window runs in English from the beginning; both the title and the
    // text of the question change with it.
    sys::setLocaleOverride("en", '.');
    frmMAIN& w = start();
    changeWorkingCopy();
    Responder::get().wholeMessage("&Quit", "Do you want to save changes to project MUSTERSTADT?", ui::vbYes,
                                  ui::vbYesNoCancel | ui::vbQuestion);
    w.mnuBEENDEN_Click();
    EXPECT_TRUE(w.ended());
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
}

TEST_F(ShellTest, HandBackWithoutTheUsersRowStillEndsTheRun)
{
    build();
    frmMAIN& w = start();
    {
        db::Connection c;
        c.open(L.archivDb);
        c.execute("DELETE FROM [ADMIN] WHERE [BENUTZER]='MUELLER'");
    }
    Responder::get().errorBox("VELDRANO", ""); // the row is not there to write
    w.mnuBEENDEN_Click();
    EXPECT_TRUE(w.ended());
    // The failed write must not cut the shutdown short: closing the connection and deleting the
    // working copy still have to happen.
    EXPECT_FALSE(w.cnnX()->isOpen());
    EXPECT_FALSE(sys::fileExists(L.workingCopy));
    // Shows that the hand-back didn't insert a new row in place of the missing one.
    EXPECT_EQ(adminProg(L.user), "<no row>");
}
