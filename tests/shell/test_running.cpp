// Running safely: one run per user, the end of a desktop session, a frame
// database that cannot be written, damaged files named as the user knows them.

#include "ShellFixture.h"

#include "common/RealBoxes.h"
#include "platform/sys/FileLock.h"

#include "common/DbDamage.h"
#include "common/DxfLesen.h"
#include "common/HeldByAnotherProgram.h"
#include "common/InChild.h"
#include "common/SendSignal.h"
#include "common/TableRows.h"
#include "common/XDesktop.h"
#include "platform/db/DbErrors.h"
#include "platform/vb/Language.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstring>
#include <functional>
#include <grp.h>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Waits (letting events run) until the condition holds or the time is up.
template <class F>
bool waitFor(F&& condition, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

// The desktop's keys and windows, through xdotool.
struct Xdotool {
    const XDesktop& desktop;
    // what it printed
    QString operator()(const QStringList& arguments) const
    {
        return QString::fromLocal8Bit(desktop.run(QStringLiteral("xdotool"), arguments)).trimmed();
    }
    void key(const QString& k) const { (*this)({QStringLiteral("key"), k}); }
    // the window the manager names active (_NET_ACTIVE_WINDOW) and its title
    QString active() const { return (*this)({QStringLiteral("getactivewindow")}); }
    QString title(const QString& id) const { return (*this)({QStringLiteral("getwindowname"), id}); }
    // The active window once it is one titled name (and not besides); empty
    // when none came.
    QString activeTitled(const QString& name, const QString& besides = {}) const
    {
        QString id;
        const bool came = waitFor([&] {
            id = active();
            return !id.isEmpty() && id != besides && title(id) == name;
        });
        return came ? id : QString();
    }
};

// gdb attached to the program, to stop it where breakpoint is reached and
// then run the commands; what it said until the breakpoint was set ("Breakpoint
// 1 at"), which the test's input waits for.
QByteArray debuggerAt(QProcess& debugger, const XDesktop& desktop, qint64 pid, const QString& breakpoint,
                      const QStringList& commands)
{
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-batch"), QStringLiteral("-p"), QString::number(pid),
                          QStringLiteral("-ex"), QStringLiteral("break ") + breakpoint,
                          QStringLiteral("-ex"), QStringLiteral("continue")};
    for (const QString& c : commands)
        arguments << QStringLiteral("-ex") << c;
    debugger.setProcessEnvironment(desktop.environment());
    debugger.setProcessChannelMode(QProcess::MergedChannels);
    debugger.start(QStringLiteral("gdb"), arguments);
    QByteArray said;
    waitFor([&] {
        debugger.waitForReadyRead(100);
        said += debugger.readAll();
        return said.contains("Breakpoint 1 at") || debugger.state() == QProcess::NotRunning;
    }, 120000);
    return said;
}

// Folders given other modes for a test, each given back the mode it had
// when the test ends, however it ends.
class ModesGivenBack {
public:
    ModesGivenBack() = default;
    ModesGivenBack(const ModesGivenBack&) = delete;
    ModesGivenBack& operator=(const ModesGivenBack&) = delete;
    ~ModesGivenBack()
    {
        for (auto it = had_.rbegin(); it != had_.rend(); ++it)
            ::chmod(it->first.constData(), it->second);
    }
    bool set(const QString& path, mode_t mode)
    {
        const QByteArray p = QFile::encodeName(path);
        struct stat st {};
        if (::stat(p.constData(), &st) != 0)
            return false;
        had_.emplace_back(p, st.st_mode & 07777);
        return ::chmod(p.constData(), mode) == 0;
    }

private:
    std::vector<std::pair<QByteArray, mode_t>> had_;
};

} // namespace

// The sample installation with the real program in its program folder, run
// as a process of its own for the login user.
class RunningTest : public ShellTest {
protected:
    void buildForProcess()
    {
        fixtures::SampleOptions o;
        o.user = sys::userName();
        build(o);
        const QString exe = L.programDir + QStringLiteral("/VELDRANO");
        QFile::remove(exe);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELDRANO_BIN_DIR "/VELDRANO"), exe));
        settings = tmp.filePath(QStringLiteral("KELSTOR-process.ini"));
        QFile ini(settings);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[KELSTOR]\nExtras\\Datenbankpfad=\"" + L.frameDir.toUtf8() + "\"\n");
    }

    // The program started as its own process and killed (SIGKILL: the run
    // ends without a word) with work saved with OK in its working copy only;
    // the frame program then hands the project over again.
    void killedWithWorkInItsCopy()
    {
        buildForProcess();
        startProcess();
        proc.kill();
        ASSERT_TRUE(proc.waitForFinished(10000));
        db::Connection c;
        c.open(L.workingCopy);
        c.execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (99,'NEU1',false)"));
        db::Connection archiv;
        archiv.open(L.archivDb);
        archiv.execute(QStringLiteral("UPDATE [ADMIN] SET [PROG]='KELSTOR' WHERE [BENUTZER]=") + db::quote(L.user));
    }

    // Whether the program has the file open (as its database).
    bool holdsOpen(const QString& path) const
    {
        const QString target = QFileInfo(path).canonicalFilePath();
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(proc.processId()));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::Files | QDir::System))
            if (!target.isEmpty() && fd.symLinkTarget() == target)
                return true;
        return false;
    }

    // The texts of the message boxes the program has shown and waits on
    // (one after the other), as it notes them for tests.
    QString boxesShown() const
    {
        QFile f(tmp.filePath(QStringLiteral("boxes.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Starts the program and waits until it has taken over the project and
    // opened its working copy: the start-up has done its copying then.
    void startProcess()
    {
        startProcessUntil([&] { return holdsOpen(L.workingCopy); });
    }

    template <typename F>
    void startProcessUntil(F&& ready)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELDRANO_SETTINGS"), settings);
        env.insert(QStringLiteral("VELDRANO_BOX_LOG"), tmp.filePath(QStringLiteral("boxes.log")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        if (!path.isEmpty())
            env.insert(QStringLiteral("PATH"), path);
        env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        proc.setProcessEnvironment(env);
        proc.setProgram(L.programDir + QStringLiteral("/VELDRANO"));
        proc.start();
        ASSERT_TRUE(proc.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] { return adminProg(L.user) == QLatin1String("VELDRANO") && ready(); }))
            << proc.readAllStandardError().toStdString();
    }

    // A log-out (SIGTERM) half a second into another program's hold: the
    // run ends within ms, without a box.
    void sessionEndWhileHeld(HeldByAnotherProgram& other, int ms)
    {
        ASSERT_TRUE(other.holds());
        QThread::msleep(500);
        ASSERT_TRUE(sendSignal(proc, SIGTERM));
        ASSERT_TRUE(waitFor([&] { return proc.state() == QProcess::NotRunning || !boxesShown().isEmpty(); }, ms));
        EXPECT_EQ(boxesShown(), QString());
        ASSERT_TRUE(proc.state() == QProcess::NotRunning || proc.waitForFinished(20000));
        EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    }

    void TearDown() override
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(5000);
        }
        ShellTest::TearDown();
    }

    QString settings;
    QProcess proc;
    QString display; // an X display to start the program on (empty: none)
    QString path;    // the program's PATH (empty: the test's)
};

TEST_F(RunningTest, SigtermWithoutChangesEndsTheRunAsAClose)
{
    buildForProcess();
    startProcess();
    ASSERT_TRUE(sendSignal(proc, SIGTERM));
    ASSERT_TRUE(proc.waitForFinished(20000));
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    EXPECT_FALSE(sys::fileExists(L.workingCopy));
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
}

// A log-out (SIGTERM) while another program holds the frame database
// (BEGIN EXCLUSIVE): nothing is asked and no box is shown; the hand-back of
// the user's row waits for the other program, without a window, and the run
// ends with the row handed back.
TEST_F(RunningTest, ASessionEndWhileAnotherProgramHoldsTheFrameDatabaseHandsTheRowBackOnceItLetsGo)
{
    buildForProcess();
    startProcess();
    HeldByAnotherProgram other(L.archivDb, 5);
    ASSERT_NO_FATAL_FAILURE(sessionEndWhileHeld(other, 20000));
    EXPECT_EQ(other.letGo(), "held\ncommitted");
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
    EXPECT_FALSE(sys::fileExists(L.workingCopy));
}

// Held beyond the hand-back's wait, the run still ends without a box once
// that wait's time is up: the row stays as a killed run leaves it, and the
// user's next start takes the project over as after such a run.
TEST_F(RunningTest, ASessionEndWhileAnotherProgramHoldsTheFrameDatabaseBeyondTheWaitEndsAsAKilledRun)
{
    buildForProcess();
    startProcess();
    {
        HeldByAnotherProgram other(L.archivDb, 60);
        QElapsedTimer t;
        t.start();
        ASSERT_NO_FATAL_FAILURE(sessionEndWhileHeld(other, 45000));
        EXPECT_GE(t.elapsed(), 25000); // the hand-back waited its time
    }
    EXPECT_EQ(adminProg(L.user), "VELDRANO");
    startProcess();
    ASSERT_TRUE(sendSignal(proc, SIGTERM));
    ASSERT_TRUE(proc.waitForFinished(20000));
    EXPECT_EQ(proc.exitCode(), 0);
    EXPECT_EQ(boxesShown(), QString());
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
}

// A log-out while the interrupted-run question waits for its answer: nothing
// is decided for the user, the next start asks again.
TEST_F(RunningTest, SessionEndDuringTheInterruptedRunQuestionKeepsTheWorkingCopy)
{
    ASSERT_NO_FATAL_FAILURE(killedWithWorkInItsCopy());
    const QByteArray copy = digest(L.workingCopy);
    const QByteArray project = digest(L.projectDb);

    // the question is on screen, waiting for its answer
    startProcessUntil([&] { return boxesShown().contains(QStringLiteral("unterbrochen")); });
    ASSERT_EQ(boxesShown().count('\n'), 1) << boxesShown().toStdString();
    ASSERT_TRUE(sendSignal(proc, SIGHUP));
    ASSERT_TRUE(proc.waitForFinished(20000));
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
    EXPECT_EQ(digest(L.workingCopy), copy);
    EXPECT_EQ(digest(L.projectDb), project);
    EXPECT_EQ(adminProg(L.user), "KELSTOR");

    Responder::get().message("VELDRANO", "unterbrochen", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
    start();
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
}

// The interrupted run's question on a desktop with a window manager: the
// manager's close (as from the title bar's button) leaves it open and the
// work as it was, and the J typed after it answers Ja.
TEST_F(RunningTest, TheWindowManagersCloseLeavesTheInterruptedRunsQuestionOpen)
{
    if (!XDesktop::available({QStringLiteral("wmctrl"), QStringLiteral("xdotool")}))
        GTEST_SKIP() << "needs Xvfb, openbox, xprop, wmctrl and xdotool";
    XDesktop desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.why().toStdString();
    ASSERT_NO_FATAL_FAILURE(killedWithWorkInItsCopy());

    display = desktop.display();
    startProcessUntil([&] { return boxesShown().contains(QStringLiteral("unterbrochen")); });
    // the program's windows as the manager lists them ("id desktop pid host title")
    const QString pid = QString::number(proc.processId());
    const auto windows = [&] {
        QStringList own;
        for (const QString& w :
             QString::fromLocal8Bit(desktop.run(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-p")}))
                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (w.simplified().section(QLatin1Char(' '), 2, 2) == pid)
                own << w.section(QLatin1Char(' '), 0, 0);
        return own;
    };
    const auto wmctrl = [&](const QStringList& arguments) { desktop.run(QStringLiteral("wmctrl"), arguments); };
    QString box;
    ASSERT_TRUE(waitFor([&] {
        const QStringList own = windows();
        if (own.size() == 1)
            box = own[0];
        return !box.isEmpty();
    }));
    // the keys go to the box
    wmctrl({QStringLiteral("-i"), QStringLiteral("-a"), box});
    ASSERT_TRUE(waitFor([&] {
        return desktop.run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong() ==
               box.toULongLong(nullptr, 16);
    }));

    wmctrl({QStringLiteral("-i"), QStringLiteral("-c"), box});
    // The manager has sent the close on to the program once it has done
    // what was asked of it after the close; the J typed then reaches the
    // program after the close.
    wmctrl({QStringLiteral("-i"), QStringLiteral("-r"), box, QStringLiteral("-b"), QStringLiteral("add,above")});
    ASSERT_TRUE(waitFor([&] {
        return !windows().contains(box) ||
               desktop.run(QStringLiteral("xprop"), {QStringLiteral("-id"), box, QStringLiteral("_NET_WM_STATE")})
                   .contains("_NET_WM_STATE_ABOVE");
    }));
    desktop.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("j")});
    // Taken as Nein, the close would have put a fresh copy in the work's
    // place, and the J would have found no box.
    ASSERT_TRUE(waitFor([&] {
        const QStringList own = windows();
        return !own.isEmpty() && !own.contains(box);
    })) << windows().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
    EXPECT_EQ(boxesShown().count('\n'), 1) << boxesShown().toStdString();
}

// A run killed (SIGKILL) leaves its working copy; another run saves the
// project meanwhile. The run that goes on with the kept copy asks before its
// first save overwrites that save, and No keeps it.
TEST_F(RunningTest, AKilledRunsRecoveredSaveAsksBeforeItOverwritesASaveMadeSince)
{
    ASSERT_NO_FATAL_FAILURE(killedWithWorkInItsCopy());
    {
        db::Connection project;
        project.open(L.projectDb);
        project.execute(QStringLiteral("UPDATE [E1] SET [KOM]='von BOB gespeichert' WHERE [ID]=2"));
    }
    const QByteArray project = digest(L.projectDb);
    Responder::get().message("VELDRANO", "unterbrochen", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
    frmMAIN& w = start();
    Responder::get().message("&Speichern", "wurde seit dem Laden bzw. letzten Speichern geändert!", ui::vbNo,
                             ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
    saveFromTheMenu();
    Responder::get().verify();
    EXPECT_EQ(digest(L.projectDb), project);
    EXPECT_TRUE(w.BOGEAENDERT());
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
}

// A run killed (SIGKILL) with unsaved work, and its project's folder renamed
// by an administrator since: a start on another project puts the work aside,
// says where, and reaches its main window; a start on the renamed folder is
// not that project's and leaves it where it lies; once the folder has its
// name back, the project's start offers the work and its save holds it.
TEST_F(RunningTest, AKilledRunsWorkOfARenamedProjectIsPutAsideAndLocksNobodyOut)
{
    ASSERT_NO_FATAL_FAILURE(killedWithWorkInItsCopy());
    const QByteArray copy = digest(L.workingCopy);
    const QString alt = L.projectsDir + QStringLiteral("/MUSTERSTADT_ALT"),
                  zwei = L.projectsDir + QStringLiteral("/ZWEI");
    ASSERT_TRUE(QDir().rename(L.projectDir, alt));
    ASSERT_TRUE(QDir().mkdir(zwei));
    for (const QString& f : QDir(alt).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(alt + QLatin1Char('/') + f, zwei + QLatin1Char('/') + f));
    const auto handOff = [&](const QString& project) {
        db::Connection archiv;
        archiv.open(L.archivDb);
        archiv.execute(QStringLiteral("UPDATE [ADMIN] SET [PROJEKT]=") + db::quote(project) +
                       QStringLiteral(" WHERE [BENUTZER]=") + db::quote(L.user));
    };
    const QString aside = sys::parentFolder(L.workingCopy) + QStringLiteral("/VELDRANO-MUSTERSTADT.mdb");

    handOff(QStringLiteral("ZWEI"));
    Responder::get().wholeMessage(QStringLiteral("VELDRANO"),
                                  QStringLiteral("Programm wurde während der Ausführung unterbrochen!\nDie "
                                                 "Arbeitskopie von Projekt MUSTERSTADT (") +
                                      L.projectDb + QStringLiteral(") wurde beiseitegelegt:\n") + aside +
                                      QStringLiteral("\nSie wird beim nächsten Programmstart für Projekt "
                                                     "MUSTERSTADT angeboten."),
                                  ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    frmMAIN& w = start();
    Responder::get().verify();
    EXPECT_FALSE(w.ended());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.PROJEKT(), QStringLiteral("ZWEI"));
    EXPECT_EQ(digest(aside), copy);
    w.mnuBEENDEN_Click();
    main.reset();

    handOff(QStringLiteral("MUSTERSTADT_ALT"));
    start().mnuBEENDEN_Click(); // no box: nothing of its own was kept
    main.reset();
    Responder::get().verify();
    EXPECT_EQ(digest(aside), copy);

    ASSERT_TRUE(QDir().rename(alt, L.projectDir));
    handOff(QStringLiteral("MUSTERSTADT"));
    Responder::get().message(QStringLiteral("VELDRANO"), QStringLiteral("unterbrochen"), ui::vbYes,
                             ui::vbYesNo | ui::vbQuestion);
    start();
    saveFromTheMenu();
    Responder::get().verify();
    EXPECT_TRUE(labels(L.projectDb).contains(QStringLiteral("NEU1")));
    EXPECT_FALSE(sys::fileExists(aside));
}

TEST_F(RunningTest, SecondRunOfTheUserIsRefusedAndLeavesTheFirstAlone)
{
    buildForProcess();
    startProcess();
    const QByteArray before = digest(L.workingCopy);
    ASSERT_FALSE(before.isEmpty());

    // the same user starts again (here: in this process)
    Responder::get().message("VELDRANO", "bereits geöffnet", ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    frmMAIN& second = start(false);
    EXPECT_TRUE(second.ended());
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(Responder::get().started().isEmpty()); // no frame program
    EXPECT_EQ(digest(L.workingCopy), before);
    EXPECT_EQ(adminProg(L.user), "VELDRANO");
    main.reset();

    // the first run is unharmed and ends as usual
    EXPECT_EQ(proc.state(), QProcess::Running);
    ASSERT_TRUE(sendSignal(proc, SIGTERM));
    ASSERT_TRUE(proc.waitForFinished(20000));
    EXPECT_EQ(proc.exitCode(), 0);
    EXPECT_FALSE(sys::fileExists(L.workingCopy));
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
}

TEST_F(RunningTest, CrashedRunsLockIsTakenOverWithTheInterruptedRunQuestion)
{
    buildForProcess();
    startProcess();
    proc.kill(); // SIGKILL: nothing of the program runs any more
    ASSERT_TRUE(proc.waitForFinished(10000));
    ASSERT_TRUE(sys::fileExists(L.workingCopy));

    Responder::get().message("VELDRANO", "unterbrochen", ui::vbNo, ui::vbYesNo | ui::vbQuestion);
    frmMAIN& w = start();
    EXPECT_FALSE(w.ended());
    EXPECT_EQ(adminProg(L.user), "VELDRANO");
    w.mnuBEENDEN_Click();
    EXPECT_TRUE(w.ended());
    EXPECT_FALSE(sys::fileExists(L.workingCopy));
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
}

TEST_F(ShellTest, SecondRunInOneProcessIsRefusedUntilTheFirstHasEnded)
{
    build();
    frmMAIN& first = start();
    changeWorkingCopy();

    Responder::get().message("VELDRANO", "bereits geöffnet", ui::vbOK);
    frmMAIN second(*parts);
    EXPECT_FALSE(second.Form_Load());
    EXPECT_EQ(labels(L.workingCopy).contains("NEU1"), true); // not replaced

    // the first run still saves its work
    first.mnuSPEICHERN_Click();
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    first.mnuBEENDEN_Click();
    ASSERT_TRUE(first.ended());

    // and once it has ended the next run starts without a question
    main.reset();
    frmMAIN& third = start();
    EXPECT_FALSE(third.ended());
}

TEST_F(ShellTest, EnglishSecondRunMessage)
{
    sys::setLocaleOverride(QStringLiteral("en"), QLatin1Char('.'));
    build();
    start();
    Responder::get().message("VELDRANO", "already open in program VELDRANO for user MUELLER", ui::vbOK);
    frmMAIN second(*parts);
    EXPECT_FALSE(second.Form_Load());
}

// A signal of the session's end: the close with reason 2, in the event loop.
TEST_F(ShellTest, SigtermWithPendingChangesKeepsTheWorkingCopyAndHandsBack)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    ::raise(SIGTERM); // would end the process at once without the handler
    ASSERT_TRUE(waitFor([&] { return w.ended(); }, 5000));
    EXPECT_EQ(w.exitCode(), 0);
    EXPECT_TRUE(sys::fileExists(L.workingCopy)); // offered at the next start
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
    EXPECT_FALSE(labels(L.projectDb).contains("NEU1"));
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
    EXPECT_TRUE(Responder::get().started().isEmpty()); // Beenden-like: no frame program

    main.reset();
    Responder::get().message("VELDRANO", "unterbrochen", ui::vbYes);
    start();
    EXPECT_TRUE(main->BOGEAENDERT());
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
}

// A session end while a save waits for another run's save: the wait ends at
// once, nothing is written and nothing asked, and the run ends as at any
// session end, the work kept for the next start.
TEST_F(ShellTest, SessionEndWhileASaveWaitsEndsTheWaitAtOnce)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    const QByteArray project = digest(L.projectDb);
    sys::FileLock otherRun;
    ASSERT_TRUE(otherRun.tryAcquire(L.projectDb + ".lock"));
    ASSERT_EQ(shell::projektsperrWartezeit(), 30000);
    Nachher sessionEnd(300, [] { ::kill(::getpid(), SIGTERM); });
    QElapsedTimer t;
    t.start();
    w.mnuSPEICHERN_Click();
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(digest(L.projectDb), project);
    EXPECT_TRUE(w.BOGEAENDERT());
    ASSERT_TRUE(waitFor([&] { return w.ended(); }, 5000));
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
}

TEST_F(ShellTest, SighupWithoutChangesDeletesTheWorkingCopy)
{
    build();
    frmMAIN& w = start();
    ::raise(SIGHUP);
    ASSERT_TRUE(waitFor([&] { return w.ended(); }, 5000));
    EXPECT_FALSE(sys::fileExists(L.workingCopy));
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
}

// Other users' runs learn from the user's row that the project is open:
// a run whose row cannot say so does not come up.
TEST_F(ShellTest, ReadOnlyFrameDatabaseEndsTheStart)
{
    build();
    ASSERT_TRUE(QFile::setPermissions(L.archivDb, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    Responder::get().message("VELDRANO", "schreibgeschützt", ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    frmMAIN& w = start(false);
    Responder::get().verify();
    ASSERT_EQ(Responder::get().shown().size(), 1);
    EXPECT_TRUE(Responder::get().shown()[0].text.endsWith("\nDieser Programmstart wird beendet."));
    EXPECT_TRUE(w.ended());
    EXPECT_NE(w.exitCode(), 0);
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
    EXPECT_FALSE(sys::fileExists(L.workingCopy));
}

TEST_F(ShellTest, DamagedProjectDatabaseIsNamedNotItsWorkingCopy)
{
    build();
    {
        QFile f(L.projectDb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    Responder::get().message(
        "VELDRANO", QDir::toNativeSeparators(L.projectDb) + "' ist keine Datenbank oder ist beschädigt", ui::vbOK);
    start(false);
    for (const auto& s : Responder::get().shown())
        EXPECT_FALSE(s.text.contains(L.workingCopy)) << s.text.toStdString();
}

TEST_F(ShellTest, ReadMeMessageFollowsTheLanguage)
{
    const struct {
        const char* language;
        const char* text;
    } cases[] = {{"de", "Das Dokument kann nicht geöffnet werden"}, {"en", "The document cannot be opened"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        sys::setLocaleOverride(QString::fromLatin1(c.language), QLatin1Char(','));
        build();
        frmMAIN& w = start();
        sys::setOpenDocumentHook([](const QString&) { return false; });
        Responder::get().errorBox("?/ReadMe", QString::fromUtf8(c.text));
        w.mnuREADME_Click();
        QCoreApplication::processEvents(); // the box comes from the event loop
        sys::setOpenDocumentHook({});
        w.mnuBEENDEN_Click();
        main.reset();
        data::runState() = {};
    }
}

TEST_F(ShellTest, CompactionFailureNamesTheWorkingCopy)
{
    build();
    frmMAIN& w = start();
    // a working copy that no longer reads as a database
    w.cnnX()->close();
    {
        QFile f(L.workingCopy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    Responder::get().errorBox("&Komprimieren", QDir::toNativeSeparators(L.workingCopy));
    Responder::get().errorBox("&Komprimieren", ""); // reopening the copy
    w.mnuKOMPRIMIEREN_Click();
    for (const auto& s : Responder::get().shown())
        EXPECT_FALSE(s.text.contains(QStringLiteral("TEMP"))) << s.text.toStdString();
}

// The run script lays out the sample once: what the user saved stays.
TEST_F(ShellTest, RunScriptLaysOutTheSampleOnceAndKeepsTheUsersWork)
{
    ASSERT_TRUE(tmp.isValid());
    auto layout = [&]() -> QMap<QString, QString> {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(VELDRANO_BIN_DIR "/.."));
        env.insert(QStringLiteral("SAMPLE_DIR"), tmp.filePath(QStringLiteral("sample")));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {QStringLiteral(VELDRANO_SOURCE_DIR "/scripts/sample.sh")});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QMap<QString, QString> values;
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        return values;
    };
    const auto first = layout();
    const QString projectDb = first.value(QStringLiteral("projectDb"));
    const QString workingCopy = first.value(QStringLiteral("workingCopy"));
    ASSERT_TRUE(sys::fileExists(projectDb));
    {
        db::Connection c;
        c.open(projectDb);
        c.execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (77,'GESICHERT',false)"));
    }
    // an interrupted run's working copy
    ASSERT_TRUE(QDir().mkpath(sys::parentFolder(workingCopy)));
    ASSERT_TRUE(QFile::copy(projectDb, workingCopy));

    const auto second = layout();
    EXPECT_EQ(second, first);
    EXPECT_TRUE(labels(projectDb).contains(QStringLiteral("GESICHERT")));
    EXPECT_TRUE(sys::fileExists(workingCopy));
}

// A second start while the user's run holds the project: its refusal has no
// window of this program to sit on and must not open behind the running
// program's window. It is kept above other windows and answers the keyboard.
TEST_F(ShellTest, SecondStartsRefusalComesUpInFrontAndAnswersEnter)
{
    build();
    sys::FileLock running; // the running program, in a process of its own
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

// A shared installation: the frame folder and the project belong to a group
// (as an administrator shares them, 2775), BENUTZER is not there yet, and
// users of the group with the usual file mode mask start one after the
// other, each run a process of its own.
class SharedRunsTest : public RunningTest {
protected:
    struct User {
        uid_t uid;
        const char* name;
    };
    static constexpr User kUsers[] = {{65534, "NOBODY"}, {1, "DAEMON"}};
    static constexpr gid_t kGroup = 100; // "users" on every Debian system

    QString benutzer() const { return sys::parentFolder(L.programDir) + QStringLiteral("/BENUTZER"); }

    // The installation shared with the group, a row for each user; skips
    // where there are no other users to become.
    void shareInstallation()
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "not root: no other users to become";
        buildForProcess();
        if (!tmp.path().startsWith(QStringLiteral("/tmp/")))
            GTEST_SKIP() << "the test's folder is not in /tmp: its folders above stay as they are";
        // everybody may reach the installation for the test's time; the
        // group may write all of it
        for (QString at = tmp.path(); at.size() > 1 && at != QStringLiteral("/tmp"); at = sys::parentFolder(at))
            ASSERT_TRUE(opened_.set(at, 0755)) << at.toStdString();
        QDir(benutzer()).removeRecursively();
        std::function<void(const QString&)> share = [&](const QString& path) {
            const QFileInfo fi(path);
            ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), 0, kGroup), 0);
            if (fi.isSymLink())
                return;
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(),
                              fi.isDir() ? 02775 : (fi.permissions() & QFileDevice::ExeOwner ? 0775 : 0664)),
                      0);
            if (fi.isDir())
                for (const QString& name :
                     QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                    share(path + QLatin1Char('/') + name);
        };
        share(tmp.path());
        {
            db::Connection c;
            c.open(L.archivDb);
            for (const User& u : kUsers)
                c.execute(
                    QStringLiteral("INSERT INTO [ADMIN] ([BENUTZER],[PROG],[PROJEKTSPFAD],[PROJEKT],[BEARBEITER]) "
                                   "SELECT '%1',[PROG],[PROJEKTSPFAD],[PROJEKT],'%1' FROM [ADMIN] WHERE [BENUTZER]=")
                        .arg(QLatin1String(u.name)) +
                    db::quote(L.user));
        }
    }
    // The program started as user u, a process of its own.
    std::unique_ptr<QProcess> runAs(const User& u)
    {
        auto run = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELDRANO_SETTINGS"), settings);
        env.insert(QStringLiteral("VELDRANO_BOX_LOG"), tmp.filePath(QStringLiteral("boxes.log")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        env.insert(QStringLiteral("HOME"), tmp.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp.path());
        run->setProcessEnvironment(env);
        run->setProgram(L.programDir + QStringLiteral("/VELDRANO"));
        const uid_t uid = u.uid;
        run->setChildProcessModifier([uid] {
            const gid_t groups[] = {kGroup};
            if (::setgroups(1, groups) != 0 || ::setgid(kGroup) != 0 || ::setuid(uid) != 0)
                ::_exit(97);
            ::umask(022);
        });
        run->start();
        EXPECT_TRUE(run->waitForStarted(10000));
        return run;
    }
    // Each user's run, up once it holds its working copy.
    void startSharedRuns()
    {
        shareInstallation();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const User& u : kUsers) {
            SCOPED_TRACE(u.name);
            std::unique_ptr<QProcess> run = runAs(u);
            ASSERT_EQ(run->state(), QProcess::Running);
            const QString copy = benutzer() + QLatin1Char('/') + QLatin1String(u.name) + QStringLiteral("/VELDRANO.mdb");
            const qint64 pid = run->processId();
            const auto holds = [&] {
                const QString target = QFileInfo(copy).canonicalFilePath();
                for (const QFileInfo& fd :
                     QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryInfoList(QDir::Files | QDir::System))
                    if (!target.isEmpty() && fd.symLinkTarget() == target)
                        return true;
                return false;
            };
            EXPECT_TRUE(
                waitFor([&] { return holds() || !boxesShown().isEmpty() || run->state() == QProcess::NotRunning; }));
            ASSERT_TRUE(holds()) << boxesShown().toStdString() << run->readAllStandardError().toStdString();
            EXPECT_EQ(boxesShown(), QString());
            EXPECT_EQ(adminProg(QLatin1String(u.name)), QStringLiteral("VELDRANO"));
            runs_.push_back(std::move(run));
        }
    }

    ModesGivenBack opened_;
    std::vector<std::unique_ptr<QProcess>> runs_;
};

// Each user gets a folder of their own and a working copy in it; nobody can
// rename or remove another's folder.
TEST_F(SharedRunsTest, EveryUserOfTheGroupStartsASharedInstallation)
{
    startSharedRuns();
    if (IsSkipped() || HasFatalFailure())
        return;
    const User(&users)[2] = kUsers;
    const gid_t group = kGroup;
    const QString benutzer = this->benutzer();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(benutzer).constData(), &st), 0);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, mode_t(S_ISVTX | S_ISGID | 0775));
    for (const User& u : users) {
        ASSERT_EQ(::stat(QFile::encodeName(benutzer + QLatin1Char('/') + QLatin1String(u.name)).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, u.uid);
        EXPECT_EQ(st.st_mode & 0777, mode_t(0700));
    }
    // The second user may not move the first one's folder out of the way.
    const ChildOutcome moved = inChild(
        [&] {
            const gid_t groups[] = {group};
            if (::setgroups(1, groups) != 0 || ::setgid(group) != 0 || ::setuid(users[1].uid) != 0)
                return QByteArray("still root");
            const QByteArray first = QFile::encodeName(benutzer + QStringLiteral("/NOBODY"));
            const int renamed =
                ::rename(first.constData(), QFile::encodeName(benutzer + QStringLiteral("/WEG")).constData());
            const int err = errno;
            return QByteArray::number(renamed) + ' ' + QByteArray(std::strerror(err));
        },
        std::chrono::seconds(3));
    EXPECT_EQ(moved.written.toStdString(), "-1 " + std::string(std::strerror(EPERM)));
    for (auto& run : runs_) {
        sendSignal(*run, SIGTERM);
        EXPECT_TRUE(run->waitForFinished(20000));
    }
}

// What another user of the group left beside a database the start opens
// and this user may not write: a hot journal of DAEMON's beside ARCHIV.mdb
// (its transaction cut off), the index (-shm) of DAEMON's beside the
// project's database in WAL mode. NOBODY's start ends with one box that
// names that file, what keeps this user from it and whose it is; nothing of
// NOBODY's is left beside the database, and the other's file stays.
TEST_F(SharedRunsTest, AnotherUsersJournalEndsTheStartNamedAndLeavesNothingOfTheUsers)
{
    shareInstallation();
    if (IsSkipped() || HasFatalFailure())
        return;
    const uid_t daemon = kUsers[1].uid;
    const struct {
        const char* was;
        QString database, suffix, ending;
    } faelle[] = {
        {"a hot journal beside ARCHIV.mdb", L.archivDb, "-journal",
         "Programm VELDRANO kann nur über das Rahmenprogramm ausgeführt werden!"},
        {"an index beside the project's database in WAL mode", L.projectDb, "-shm",
         "Dieser Programmstart wird beendet."},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        const QString journal = f.database + f.suffix;
        const QByteArray database = QFile::encodeName(f.database), name = QFile::encodeName(journal);
        if (f.suffix == "-journal") {
            ASSERT_NO_FATAL_FAILURE(dbdamage::leaveHotJournal(f.database, "UPDATE [ADMIN] SET [PROG]='X'"));
        } else {
            ASSERT_EQ(QProcess::execute("sqlite3", {f.database, "PRAGMA journal_mode=WAL;"}), 0);
            QFile shm(journal);
            ASSERT_TRUE(shm.open(QIODevice::WriteOnly));
            ASSERT_EQ(shm.write(QByteArray(32768, '\0')), 32768);
        }
        ASSERT_EQ(::chown(name.constData(), daemon, kGroup), 0);
        ASSERT_EQ(::chmod(name.constData(), 0644), 0);
        const QByteArray before = fileBytes(journal);
        // what stands at the database's journal names
        const auto beside = [&] {
            QStringList there;
            for (const char* s : {"-journal", "-wal", "-shm"})
                if (QFileInfo::exists(f.database + QLatin1String(s)))
                    there << QLatin1String(s);
            return there;
        };
        ASSERT_EQ(beside(), QStringList{f.suffix});
        QFile::remove(tmp.filePath("boxes.log"));

        std::unique_ptr<QProcess> run = runAs(kUsers[0]);
        ASSERT_TRUE(waitFor([&] { return !boxesShown().isEmpty() || run->state() == QProcess::NotRunning; }))
            << run->readAllStandardError().toStdString();
        EXPECT_EQ(boxesShown(), "Das Journal '" + journal + "' der Datenbank '" + f.database +
                                    "' gehört dem Benutzer daemon und darf von diesem Benutzer nicht geschrieben "
                                    "werden. " +
                                    f.ending + "\n");
        ASSERT_TRUE(sendSignal(*run, SIGTERM));
        EXPECT_TRUE(run->waitForFinished(20000));
        EXPECT_EQ(beside(), QStringList{f.suffix});
        EXPECT_EQ(fileBytes(journal), before);
        {
            // root's open plays the hot journal back
            db::Connection c;
            c.open(f.database);
        }
        EXPECT_EQ(adminProg(QLatin1String(kUsers[0].name)), "KELSTOR");
        QFile::remove(journal);
        ASSERT_FALSE(QFile::exists(journal));
    }
}

// Two users' runs ending together (one log-out after the other's) while
// another program holds the frame database: neither shows a box, and both
// rows are handed back once the other program lets go.
TEST_F(SharedRunsTest, TwoRunsEndingTogetherWhileAnotherProgramHoldsTheFrameDatabaseHandBothRowsBack)
{
    startSharedRuns();
    if (IsSkipped() || HasFatalFailure())
        return;
    HeldByAnotherProgram other(L.archivDb, 5);
    ASSERT_TRUE(other.holds());
    QThread::msleep(500);
    for (auto& run : runs_)
        ASSERT_TRUE(sendSignal(*run, SIGTERM));
    const auto allEnded = [&] {
        for (auto& run : runs_)
            if (run->state() != QProcess::NotRunning)
                return false;
        return true;
    };
    ASSERT_TRUE(waitFor([&] { return allEnded() || !boxesShown().isEmpty(); }));
    EXPECT_EQ(boxesShown(), QString());
    ASSERT_TRUE(waitFor(allEnded));
    for (auto& run : runs_) {
        EXPECT_EQ(run->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run->exitCode(), 0) << run->readAllStandardError().toStdString();
    }
    EXPECT_EQ(other.letGo(), "held\ncommitted");
    for (const User& u : kUsers)
        EXPECT_EQ(adminProg(QLatin1String(u.name)), QStringLiteral("KELSTOR")) << u.name;
}

// A row of CAD exports by keys alone on a desktop with a window manager:
// Ctrl+A on the page, J, the file named in the save dialog, Return on the
// box that no program opened the drawing. After each box the main window is
// the active one again and the next Ctrl+A reaches the page; each file is
// written. The export dialog shows its progress text while the save dialog
// stands beside it, and, once the save dialog has gone from over it, while
// the file is written (the program held by a debugger as the writing begins).
TEST_F(RunningTest, ARowOfCadExportsByKeysGivesTheMainWindowTheKeysAfterEachBox)
{
    if (!XDesktop::available({QStringLiteral("xdotool"), QStringLiteral("import"), QStringLiteral("gdb")}))
        GTEST_SKIP() << "needs Xvfb, openbox, xprop, xdotool, import (imagemagick) and gdb";
    XDesktop desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.why().toStdString();
    buildForProcess();
    // no launcher: no program opens a drawing, the box says where it went
    path = tmp.filePath(QStringLiteral("no-launcher"));
    ASSERT_TRUE(QDir().mkpath(path));
    display = desktop.display();
    ASSERT_NO_FATAL_FAILURE(startProcess());

    const Xdotool xdotool{desktop};
    const auto boxes = [&] { return boxesShown().count(QLatin1Char('\n')); };

    const QString main = xdotool.activeTitled(QStringLiteral("Kestrova"));
    ASSERT_FALSE(main.isEmpty()) << proc.readAllStandardError().toStdString();
    // Auswerten/Berechnen: the pages of the record, the site plan in front
    xdotool.key(QStringLiteral("alt+a"));
    xdotool.key(QStringLiteral("b"));
    QString dialog;
    ASSERT_TRUE(waitFor(
        [&] {
            // a second Ctrl+A only once the first had time to open it, even at
            // a high load: another one would reach the dialog as it opens
            xdotool.key(QStringLiteral("ctrl+a"));
            return waitFor([&] { return xdotool.title(xdotool.active()) == QLatin1String("AutoCAD Export"); }, 15000);
        },
        90000))
        << "no CAD export dialog";

    // the export dialog as it shows its progress, painted
    QImage gemalt;
    constexpr int kRunden = 8;
    int ohneFenster = 0; // boxes after which the main window was not the active one
    for (int runde = 1; runde <= kRunden; ++runde) {
        SCOPED_TRACE(runde);
        if (runde > 1)
            xdotool.key(QStringLiteral("ctrl+a"));
        dialog = xdotool.activeTitled(QStringLiteral("AutoCAD Export"));
        ASSERT_FALSE(dialog.isEmpty()) << "Ctrl+A on the page opened no dialog";
        xdotool.key(QStringLiteral("j"));
        const QString save = xdotool.activeTitled(QStringLiteral("AutoCAD-Export"), dialog);
        ASSERT_FALSE(save.isEmpty()) << "no save dialog";
        if (runde == 1) {
            // The save dialog aside: the export dialog underneath shows its
            // progress text, dark letters on its face, not a bare grey.
            xdotool({QStringLiteral("windowmove"), save, QStringLiteral("0"), QStringLiteral("0")});
            const QString png = tmp.filePath(QStringLiteral("dialog.png"));
            bool beschriftet = false;
            waitFor([&] {
                QFile::remove(png);
                desktop.run(QStringLiteral("import"), {QStringLiteral("-window"), dialog, png});
                gemalt = QImage(png);
                int dunkel = 0;
                for (int y = 0; y < gemalt.height(); ++y)
                    for (int x = 0; x < gemalt.width(); ++x)
                        dunkel += qGray(gemalt.pixel(x, y)) < 80;
                beschriftet = dunkel > 200;
                return beschriftet;
            }, 5000);
            EXPECT_TRUE(beschriftet) << "the export dialog is blank: " << png.toStdString();
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), save});
        }
        const QString name = QStringLiteral("runde%1").arg(runde);
        xdotool.key(QStringLiteral("ctrl+a"));
        xdotool({QStringLiteral("type"), name});
        // In the second row the program is held where it starts writing the
        // file, and the export dialog is taken from the screen then.
        const QString beimSchreiben = tmp.filePath(QStringLiteral("writing.png"));
        QProcess debugger;
        if (runde == 2) {
            const QByteArray said = debuggerAt(
                debugger, desktop, proc.processId(), QStringLiteral("cad::Document::SaveAs"),
                {QStringLiteral("shell import -window ") + dialog + QLatin1Char(' ') + beimSchreiben,
                 QStringLiteral("detach")});
            // set; the keys wait for the program to go on
            ASSERT_TRUE(said.contains("Breakpoint 1 at")) << said.toStdString();
        }
        xdotool.key(QStringLiteral("Return"));
        if (debugger.state() != QProcess::NotRunning) {
            ASSERT_TRUE(debugger.waitForFinished(60000));
            const QImage bild(beimSchreiben);
            ASSERT_FALSE(bild.isNull()) << debugger.readAll().toStdString();
            EXPECT_TRUE(bild == gemalt) << "the export dialog as the file is written is not painted: " << beimSchreiben.toStdString();
        }
        ASSERT_TRUE(waitFor([&] { return boxes() == runde; })) << boxesShown().toStdString();
        EXPECT_TRUE(boxesShown().section(QLatin1Char('\n'), runde - 1, runde - 1)
                        .startsWith(QStringLiteral("Kein Programm hat die Zeichnung geöffnet.")))
            << boxesShown().toStdString();
        ASSERT_FALSE(xdotool.activeTitled(QStringLiteral("AutoCAD-Export"), save).isEmpty()) << "the box is not active";
        xdotool.key(QStringLiteral("Return"));

        const QString datei = L.projectDir + QLatin1Char('/') + name + QStringLiteral(".dxf");
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(datei); })) << datei.toStdString();
        EXPECT_FALSE(dxfLesen(datei).isEmpty());

        if (!waitFor([&] { return xdotool.active() == main; }, 5000)) {
            // Where the keys now go nowhere, a click on the main window
            // lets the row go on.
            ++ohneFenster;
            xdotool({QStringLiteral("mousemove"), QStringLiteral("800"), QStringLiteral("990"), QStringLiteral("click"),
                     QStringLiteral("1")});
            ASSERT_TRUE(waitFor([&] { return xdotool.active() == main; })) << "active: " << xdotool.active().toStdString();
        }
    }
    EXPECT_EQ(ohneFenster, 0) << "the main window was not active after " << ohneFenster << " of " << kRunden
                              << " boxes";
    // and the last Ctrl+A reaches the page as well
    xdotool.key(QStringLiteral("ctrl+a"));
    EXPECT_FALSE(xdotool.activeTitled(QStringLiteral("AutoCAD Export")).isEmpty());
}

// File/Öffnen while the program is held (by a debugger) as it loads the
// record window: the Tab, the comment and the Ctrl+S the user sends
// meanwhile reach the window once it is filled. The label check does not
// judge a label not yet read, the comment typed is saved with the record
// as the window showed it, and the program is back where it was after the
// save.
TEST_F(RunningTest, InputSentWhileTheRecordWindowOpensReachesItOnceItIsFilled)
{
    if (!XDesktop::available({QStringLiteral("xdotool"), QStringLiteral("gdb")}))
        GTEST_SKIP() << "needs Xvfb, openbox, xprop, xdotool and gdb";
    XDesktop desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.why().toStdString();
    buildForProcess();
    display = desktop.display();
    ASSERT_NO_FATAL_FAILURE(startProcess());
    const Xdotool xdotool{desktop};
    const auto rows = [&] {
        db::Connection c;
        c.open(L.workingCopy, db::OpenMode::ReadOnly);
        return tablerows::everyRow(c);
    };
    const QStringList before = rows();
    ASSERT_TRUE(before.join(u'\n').contains(QStringLiteral("GESAMT|Übersichtslageplan mit Schnitten A-A und B-B")));

    const QString main = xdotool.activeTitled(QStringLiteral("Kestrova"));
    ASSERT_FALSE(main.isEmpty()) << proc.readAllStandardError().toStdString();
    // Öffnen is the item below Neu: keys of the desktop's own keymap, as a
    // key xdotool maps for the moment (ö) can be gone when a loaded program
    // reads it
    xdotool.key(QStringLiteral("alt+d"));
    xdotool.key(QStringLiteral("Down"));
    xdotool.key(QStringLiteral("Return"));
    ASSERT_FALSE(xdotool.activeTitled(QStringLiteral("Datei/Öffnen")).isEmpty()) << "no record dialog";

    // held where the record window is loaded, until the input is sent
    const QString gehalten = tmp.filePath(QStringLiteral("held")), weiter = tmp.filePath(QStringLiteral("go-on"));
    QProcess debugger;
    const QByteArray said = debuggerAt(
        debugger, desktop, proc.processId(), QStringLiteral("mdiEINGABE::Form_Load"),
        {QStringLiteral("shell touch %1; for i in $(seq 600); do [ -e %2 ] && break; sleep 0.1; done")
             .arg(gehalten, weiter),
         QStringLiteral("detach")});
    ASSERT_TRUE(said.contains("Breakpoint 1 at")) << said.toStdString();
    xdotool.key(QStringLiteral("Return"));
    const bool held = waitFor([&] { return QFileInfo::exists(gehalten); }, 60000);
    // the dialog gone, the keys go to the main window
    const bool focused = held && waitFor([&] {
        return xdotool.active() == main && xdotool({QStringLiteral("getwindowfocus")}) == main;
    });
    if (focused) {
        xdotool.key(QStringLiteral("Tab"));
        xdotool({QStringLiteral("type"), QStringLiteral("Kommentar neu")});
        xdotool.key(QStringLiteral("ctrl+s"));
    }
    QFile go(weiter);
    const bool goesOn = go.open(QIODevice::WriteOnly);
    ASSERT_TRUE(goesOn);
    ASSERT_TRUE(debugger.waitForFinished(60000));
    ASSERT_TRUE(held) << debugger.readAll().toStdString();
    ASSERT_TRUE(focused) << "active: " << xdotool.title(xdotool.active()).toStdString();

    // the save's question is the first box
    ASSERT_TRUE(waitFor([&] { return !boxesShown().isEmpty(); })) << "no box";
    ASSERT_EQ(boxesShown().toStdString(), "Soll der vorhandene Datensatz GESAMT überschrieben werden?\n");
    ASSERT_FALSE(xdotool.activeTitled(QStringLiteral("OK")).isEmpty()) << "the question is not active";
    xdotool.key(QStringLiteral("j"));
    QStringList expected = before;
    expected.replaceInStrings(QStringLiteral("GESAMT|Übersichtslageplan mit Schnitten A-A und B-B"),
                              QStringLiteral("GESAMT|Kommentar neu"));
    QStringList after;
    EXPECT_TRUE(waitFor([&] {
        after = rows();
        return after == expected;
    })) << after.join(u'\n').toStdString();

    // saved and closed: File/Öffnen is there again
    ASSERT_FALSE(xdotool.activeTitled(QStringLiteral("Kestrova")).isEmpty());
    xdotool.key(QStringLiteral("alt+d"));
    xdotool.key(QStringLiteral("Down"));
    xdotool.key(QStringLiteral("Return"));
    EXPECT_FALSE(xdotool.activeTitled(QStringLiteral("Datei/Öffnen")).isEmpty()) << "File/Öffnen is not there";
    EXPECT_EQ(boxesShown().count(u'\n'), 1) << boxesShown().toStdString();
}
