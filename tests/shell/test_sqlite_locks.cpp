#include "AdminShell.h"
#include "ShellFixture.h"
#include "WriteAtTheRead.h"
#include "common/AtWaitNotice.h"
#include "common/DbDamage.h"
#include "common/HeldByAnotherProgram.h"
#include "common/PlantedFiles.h"
#include "common/WindowInput.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/WaitNotice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The project database is also SQLite's: another program (an
// administrator's sqlite3, another run's record exchange) writes it in
// place, in a transaction. The program reads and replaces it under SQLite's
// own locks, as that writer's SQLite expects.
namespace {

// Another process writing the database at path in one transaction: a
// record E1 500 "FREMD" with rows of E3 that fill many pages. Cut: the
// page cache is small, so that pages reach the file before the commit; the
// process waits until it is killed. Otherwise it holds SQLite's exclusive
// lock until told to commit, and says whether its commit went through.
class Writer {
public:
    enum Kind { Cut, Exclusive };
    Writer(const QString& path, Kind kind)
    {
        int up[2], down[2];
        if (::pipe(up) != 0 || ::pipe(down) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            ::_exit(write(path, kind, up[1], down[0]));
        }
        ::close(up[1]);
        ::close(down[0]);
        from_ = up[0];
        to_ = down[1];
    }
    ~Writer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(from_);
        ::close(to_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The child's next word ("bereit", "commit ok", "commit 10: disk I/O error"), within ms.
    QByteArray next(int ms = 30000)
    {
        QByteArray line;
        for (;;) {
            pollfd p{from_, POLLIN, 0};
            if (::poll(&p, 1, ms) <= 0)
                return line + "<timeout>";
            char c = 0;
            if (::read(from_, &c, 1) != 1)
                return line + "<end>";
            if (c == '\n')
                return line;
            line += c;
        }
    }
    void commit() { (void)!::write(to_, "c", 1); }
    void killIt()
    {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    static void say(int fd, const QByteArray& text) { (void)!::write(fd, text.constData(), size_t(text.size())); }
    static int write(const QString& path, Kind kind, int up, int down)
    {
        try {
            db::Connection c;
            c.open(path);
            if (kind == Cut) {
                c.execute("PRAGMA cache_size=10");
                c.execute("BEGIN");
            } else {
                c.execute("BEGIN EXCLUSIVE");
            }
            c.execute("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (500,'FREMD',false)");
            if (kind == Cut)
                c.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000) "
                          "INSERT INTO [E3] ([ID],[I1],[I2],[KEN]) SELECT 500, i, 1, printf('%0100d', i) FROM n");
            say(up, "bereit\n");
            char go = 0;
            if (::read(down, &go, 1) != 1)
                return 1;
            c.execute("COMMIT");
            say(up, "commit ok\n");
        } catch (const vb::RuntimeError& e) {
            say(up, "commit " + QByteArray::number(e.number()) + ": " + e.description().toUtf8() + "\n");
        }
        return 0;
    }

    pid_t pid_ = -1;
    int from_ = -1, to_ = -1;
};

// Another program (the sqlite3 shell, a process of its own with SQLite's
// state of its own) writing the project's user_version in a transaction,
// without waiting for SQLite's locks: "begun" once it has the write lock,
// "committed" once its commit went through, and its error.
QString writeWithoutWaiting(const QString& path)
{
    QProcess p;
    p.start("sqlite3", {"-bail", path, ".timeout 0", "BEGIN IMMEDIATE", "SELECT 'begun'", "PRAGMA user_version=501",
                        "COMMIT", "SELECT 'committed'"});
    if (!p.waitForFinished(10000))
        return "<no end>";
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).simplified();
}

// Runs once in the rename of a replacement of a database VELDRANO.mdb in
// folder, while it is set.
class BeforeRenameIn {
public:
    BeforeRenameIn(const QString& folder, std::function<void()> f)
    {
        sys::setBeforeRenameHook([this, folder, f = std::move(f)](int in, const QByteArray& temporary) {
            struct stat st {
            }, want{};
            if (done_ || !temporary.startsWith("VELDRANO.mdb") || ::fstat(in, &st) != 0 ||
                ::stat(QFile::encodeName(folder).constData(), &want) != 0 || st.st_dev != want.st_dev ||
                st.st_ino != want.st_ino)
                return;
            done_ = true;
            f();
        });
    }
    ~BeforeRenameIn() { sys::setBeforeRenameHook({}); }
    bool done() const { return done_; }

private:
    bool done_ = false;
};

// The end of the session (SIGTERM to this process) once this process has
// the file at path open: the program waits on it then. Never sent when that
// does not come within 10 s.
class SessionEndOnceOpen {
public:
    explicit SessionEndOnceOpen(const QString& path)
        : thread_([this, path] {
              for (int i = 0; i < 1000 && !stop_; ++i) {
                  for (const QFileInfo& fd : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files))
                      if (fd.symLinkTarget() == path) {
                          ::kill(::getpid(), SIGTERM);
                          return;
                      }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~SessionEndOnceOpen()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class SqliteLocks : public ShellTest {
protected:
    QString journal() const { return L.projectDb + "-journal"; }
    QString wal() const { return L.projectDb + "-wal"; }
    // The rows of E3 the other program wrote for its record 500.
    static long foreignRows(const QString& path)
    {
        db::Connection c;
        c.open(path, db::OpenMode::ReadOnly);
        db::Recordset rs;
        rs.open("SELECT count(*) FROM [E3] WHERE [ID]=500", c);
        return rs.field(0).toLong();
    }
    // The start, which ends without a working copy, or the save, which keeps
    // the changes unsaved.
    void startEndsOrSaveKeeps(bool atTheStart)
    {
        if (atTheStart) {
            frmMAIN& w = start(false);
            EXPECT_TRUE(w.ended());
            EXPECT_FALSE(sys::fileExists(L.workingCopy));
        } else {
            saveFromTheMenu();
            EXPECT_TRUE(main->BOGEAENDERT());
        }
    }
    // The project database's journal mode as its header says: 1 rollback, 2 WAL.
    int headerMode() const { return fileBytes(L.projectDb).mid(18, 2) == QByteArray("\x01\x01", 2) ? 1 : 2; }
    // A transaction of another process cut off before its commit (SIGKILL),
    // its pages partly in the file, its journal beside it.
    void cutOffTransaction()
    {
        const QByteArray before = fileBytes(L.projectDb);
        Writer w(L.projectDb, Writer::Cut);
        ASSERT_EQ(w.next(), "bereit");
        w.killIt();
        ASSERT_TRUE(QFileInfo::exists(journal()));
        ASSERT_NE(fileBytes(L.projectDb), before) << "no page of the transaction reached the file";
    }
};

} // namespace

// The start copies the project as SQLite would read it: the journal played
// back first. Neither the copy nor a later save holds the transaction.
TEST_F(SqliteLocks, ATransactionCutOffBeforeItsCommitReachesNeitherTheCopyNorTheProject)
{
    build();
    ASSERT_NO_FATAL_FAILURE(cutOffTransaction());
    frmMAIN& w = start();
    EXPECT_FALSE(labels(L.workingCopy).contains("FREMD"));
    EXPECT_FALSE(QFileInfo::exists(journal()));
    EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
    EXPECT_FALSE(labels(L.projectDb).contains("FREMD"));
    changeWorkingCopy();
    saveFromTheMenu(); // the project is as the run took it: no question
    Responder::get().verify();
    EXPECT_FALSE(w.BOGEAENDERT());
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    EXPECT_FALSE(labels(L.projectDb).contains("FREMD"));
    EXPECT_EQ(foreignRows(L.projectDb), 0);
}

// Another program's transaction open while the user saves: the save waits
// for its commit (which goes through) and then asks, as after any change.
// A kept copy of another project put aside takes its journal along: a
// transaction cut off in it is played back when the copy is taken up, never
// lost with the journal nor played into the other project's copy.
TEST_F(SqliteLocks, AKeptCopyPutAsideTakesItsJournalAlong)
{
    build();
    start();
    main.reset(); // the run on MUSTERSTADT cut off, its copy kept
    const QString zwei = L.projectsDir + "/ZWEI";
    ASSERT_TRUE(QDir().mkdir(zwei));
    for (const QString& f : QDir(L.projectDir).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(L.projectDir + "/" + f, zwei + "/" + f));
    const auto handOff = [&](const QString& project) {
        db::Connection archiv;
        archiv.open(L.archivDb);
        archiv.execute("UPDATE [ADMIN] SET [PROJEKT]=" + db::quote(project) +
                       ",[PROG]='KELSTOR' WHERE [BENUTZER]=" + db::quote(L.user));
    };
    {
        Writer w(L.workingCopy, Writer::Cut);
        ASSERT_EQ(w.next(), "bereit");
        w.killIt();
    }
    const QString aside = sys::parentFolder(L.workingCopy) + "/VELDRANO-MUSTERSTADT.mdb";
    const QByteArray journal = fileBytes(L.workingCopy + "-journal");
    ASSERT_FALSE(journal.isEmpty());

    handOff("ZWEI");
    Responder::get().message("VELDRANO", "wurde beiseitegelegt", ui::vbOK);
    start();
    Responder::get().verify();
    EXPECT_FALSE(labels(L.workingCopy).contains("FREMD"));
    EXPECT_EQ(fileBytes(aside + "-journal"), journal);
    main->mnuBEENDEN_Click();
    main.reset();

    handOff("MUSTERSTADT");
    Responder::get().message("VELDRANO", "unterbrochen", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
    frmMAIN& w = start(); // its check passes: no box
    Responder::get().verify();
    EXPECT_TRUE(w.BOGEAENDERT());
    EXPECT_FALSE(labels(L.workingCopy).contains("FREMD"));
    EXPECT_FALSE(sys::fileExists(aside + "-journal"));
}

TEST_F(SqliteLocks, ASaveWaitsForAnotherProgramsTransactionAndThenAsks)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    Writer other(L.projectDb, Writer::Exclusive);
    ASSERT_EQ(other.next(), "bereit");
    Nachher commits(400, [&] { other.commit(); });
    Responder::get().message("&Speichern", "wurde seit dem Laden bzw. letzten Speichern geändert!", ui::vbNo,
                             ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
    saveFromTheMenu();
    Responder::get().verify();
    EXPECT_EQ(other.next(), "commit ok");
    EXPECT_TRUE(labels(L.projectDb).contains("FREMD"));
    EXPECT_FALSE(labels(L.projectDb).contains("NEU1"));
    EXPECT_TRUE(w.BOGEAENDERT());

    // Where it does not commit within the wait, nothing is saved and the box says why.
    KurzeSperrWartezeit kurz(300);
    Writer still(L.projectDb, Writer::Exclusive);
    ASSERT_EQ(still.next(), "bereit");
    const QByteArray project = fileBytes(L.projectDb);
    Responder::get().reset();
    Responder::get().wholeMessage("&Speichern",
                                  "Ein anderes Programm schreibt gerade in die Datenbank '" + L.projectDb +
                                      "'.\nEs wurde nichts gespeichert.",
                                  ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    saveFromTheMenu();
    Responder::get().verify();
    still.commit();
    EXPECT_EQ(still.next(), "commit ok");
    EXPECT_TRUE(w.BOGEAENDERT());
    EXPECT_TRUE(labels(L.projectDb).contains("FREMD"));
    EXPECT_FALSE(labels(L.projectDb).contains("NEU1"));
}

// Only a name with nothing at it is no project. Whatever else stands there
// and cannot be read as the project's database is asked about, saying why;
// No (the default) replaces nothing. Yes gives the saved project the group
// and mode the project had when the run took it.
TEST_F(SqliteLocks, ASaveAsksBeforeItReplacesWhatItCannotRead)
{
    const struct {
        const char* what;
        std::function<void(const QString&)> put;
        QString why; // %1: the project database
        bool replaceable = true;
    } cases[] = {
        {"a link", [](const QString& p) { ASSERT_TRUE(QFile::link(p + ".anders", p)); },
         "Die Datenbank '%1' ist eine symbolische Verknüpfung."},
        {"a FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0660), 0); },
         "Die Datenbank '%1' ist eine benannte Pipe (FIFO)."},
        {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }, "Die Datenbank '%1' ist ein Ordner.",
         false},
        {"no database",
         [](const QString& p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(4096, 'x'));
         },
         "Die Datei '%1' ist keine Datenbank oder ist beschädigt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        const gid_t group = shareByGroup(L.projectDb, 0660);
        frmMAIN& w = start();
        changeWorkingCopy();
        ASSERT_TRUE(QFile::rename(L.projectDb, L.projectDb + ".anders"));
        c.put(L.projectDb);
        const QString question = c.why.arg(L.projectDb) +
                                 "\nOb die Datenbank von Projekt MUSTERSTADT seit dem Laden bzw. letzten Speichern "
                                 "geändert wurde, ist nicht bekannt.\n"
                                 "Soll sie überschrieben werden?\nMit Nein bleiben die Änderungen in der Arbeitskopie.";
        const std::optional<sys::FileState> there = sys::fileState(L.projectDb);
        Responder::get().wholeMessage("&Speichern", question, ui::vbNo,
                                      ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
        saveFromTheMenu();
        Responder::get().verify();
        EXPECT_TRUE(w.BOGEAENDERT());
        EXPECT_TRUE(sys::fileState(L.projectDb) == there);
        Responder::get().reset();
        Responder::get().wholeMessage("&Speichern", question, ui::vbYes);
        if (!c.replaceable)
            Responder::get().errorBox("&Speichern", L.projectDb);
        saveFromTheMenu();
        Responder::get().verify();
        EXPECT_EQ(w.BOGEAENDERT(), !c.replaceable);
        if (c.replaceable) {
            EXPECT_TRUE(QFileInfo(L.projectDb).isFile() && !QFileInfo(L.projectDb).isSymLink());
            EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
            expectRights(L.projectDb, 0660, group);
        } else {
            EXPECT_TRUE(sys::fileState(L.projectDb) == there);
        }
        EXPECT_FALSE(labels(L.projectDb + ".anders").contains("NEU1"));
        if (!c.replaceable)
            QDir(L.projectDb).removeRecursively();
        main.reset();
        data::runState() = {};
        Responder::get().reset();
        QFile::remove(L.projectDb + ".anders");
    }
}

// SQLite looks into the journal beside the project's database to see whether
// a transaction was cut off, and for its write-ahead log. A link, a FIFO or a
// folder at either name is said as what it is, naming that name: the start
// ends with that box, the save asks with it, and No keeps everything.
TEST_F(SqliteLocks, WhatStandsAtTheJournalsNameIsNamedAtTheStartAndTheSave)
{
    for (const bool english : {false, true})
        for (const char* suffix : {"-journal", "-wal"})
            for (const PlantCase& c : kPlants) {
                if (c.plant != Plant::LinkToFile && c.plant != Plant::Fifo && c.plant != Plant::Folder)
                    continue;
                SCOPED_TRACE(std::string(suffix) + " " + c.name + (english ? " English" : " German"));
                ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
                build();
                const QString name = L.projectDb + QLatin1String(suffix);
                sys::setLocaleOverride(english ? "en" : "de", english ? '.' : ',');
                const QString said = QString(english ? "The journal '%1' of the database '%2' %3."
                                                     : "Das Journal '%1' der Datenbank '%2' %3.")
                                         .arg(name, L.projectDb, QString::fromUtf8(english ? c.english : c.german));
                QTemporaryDir elsewhere;
                const QByteArray project = fileBytes(L.projectDb);
                {
                    Planted planted(c, name, elsewhere.path());
                    ASSERT_TRUE(planted.planted());
                    Responder::get().wholeMessage(
                        "VELDRANO",
                        said + (english ? "\nThis start of the program ends." : "\nDieser Programmstart wird beendet."),
                        ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
                    startEndsWithOneBox(project);
                    planted.expectUntouched();
                }
                ASSERT_TRUE(c.plant == Plant::Folder ? QDir().rmdir(name) : QFile::remove(name));

                frmMAIN& w = start();
                changeWorkingCopy();
                Planted planted(c, name, elsewhere.path());
                ASSERT_TRUE(planted.planted());
                // what keeps the save from reading it, said once, then the question
                Responder::get().wholeMessage(
                    english ? "&Save" : "&Speichern",
                    said + (english
                                ? "\nWhether the database of project MUSTERSTADT was changed since it was loaded or "
                                  "last saved is not known.\nDo you want to overwrite it?\nNo keeps the changes in "
                                  "the working copy."
                                : "\nOb die Datenbank von Projekt MUSTERSTADT seit dem Laden bzw. letzten Speichern "
                                  "geändert wurde, ist nicht bekannt.\nSoll sie überschrieben werden?\nMit Nein "
                                  "bleiben die Änderungen in der Arbeitskopie."),
                    ui::vbNo, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
                chooseFromTheMenu(english ? Qt::Key_F : Qt::Key_D, "mnuSPEICHERN");
                Responder::get().verify();
                EXPECT_EQ(Responder::get().shown().size(), 1);
                EXPECT_TRUE(w.BOGEAENDERT());
                EXPECT_EQ(fileBytes(L.projectDb), project);
                planted.expectUntouched();
                main.reset();
                data::runState() = {};
                Responder::get().reset();
            }
}

// A record another program committed in WAL mode and keeps open lies in the
// -wal, not in the database's bytes: neither the start's copy nor the save
// goes on without it. Each waits for that program, then says so and changes
// nothing; once it has gone, the WAL is taken into the project first.
TEST_F(SqliteLocks, ARecordInTheWalOfAnOpenConnectionIsNeitherMissedNorLost)
{
    build();
    const QString inUse = "Ein anderes Programm hat die Datenbank '" + L.projectDb +
                          "' im WAL-Modus geöffnet: die Transaktionen in '" + wal() +
                          "' können nicht in die Datenbank übernommen werden.\n";
    KurzeSperrWartezeit kurz(300);
    {
        AdminShell admin(L.projectDb);
        ASSERT_TRUE(admin.run(kWalRecord));
        const QByteArray inWal = fileBytes(wal());
        ASSERT_FALSE(inWal.isEmpty());
        Responder::get().wholeMessage("VELDRANO", inUse + "Dieser Programmstart wird beendet.", ui::vbOK,
                                      ui::vbOKOnly | ui::vbExclamation);
        startEndsWithOneBox(fileBytes(L.projectDb));
        EXPECT_EQ(fileBytes(wal()), inWal);
        ASSERT_TRUE(admin.quit());
    }
    frmMAIN& w = start();
    Responder::get().verify();
    EXPECT_TRUE(labels(L.workingCopy).contains("FREMD"));
    EXPECT_EQ(headerMode(), 1);
    EXPECT_FALSE(QFileInfo::exists(wal()));

    changeWorkingCopy();
    AdminShell again(L.projectDb);
    ASSERT_TRUE(again.run("PRAGMA journal_mode=WAL; UPDATE [E1] SET [KEN]='FREMD2' WHERE [ID]=500;"));
    const QByteArray project = fileBytes(L.projectDb);
    Responder::get().reset();
    Responder::get().wholeMessage("&Speichern", inUse + "Es wurde nichts gespeichert.", ui::vbOK,
                                  ui::vbOKOnly | ui::vbExclamation);
    saveFromTheMenu();
    Responder::get().verify();
    EXPECT_TRUE(w.BOGEAENDERT());
    EXPECT_EQ(fileBytes(L.projectDb), project);
    EXPECT_TRUE(QFileInfo::exists(L.projectDb + "-shm"));
    ASSERT_TRUE(again.quit());
    EXPECT_TRUE(labels(L.projectDb).contains("FREMD2"));
    EXPECT_FALSE(labels(L.projectDb).contains("NEU1"));
}

// What the WAL of a writer killed (SIGKILL) holds, with nobody left to
// have it open: its committed record is taken into the project before the
// start copies it, its uncommitted pages never; copy and project are one
// state, and the save that follows asks nothing.
TEST_F(SqliteLocks, AWalNobodyHasOpenIsTakenIntoTheProjectBeforeTheCopy)
{
    const struct {
        const char* what;
        QByteArray then; // after the committed record
    } cases[] = {
        {"killed after its commit", ""},
        {"killed before its second commit",
         "PRAGMA cache_size=10; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000) "
         "INSERT INTO [E3] ([ID],[I1],[I2],[KEN]) SELECT 500, i, 1, printf('%0100d', i) FROM n;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        {
            AdminShell admin(L.projectDb);
            ASSERT_TRUE(admin.run(kWalRecord));
            const qint64 committed = QFileInfo(wal()).size();
            if (!c.then.isEmpty()) {
                ASSERT_TRUE(admin.run(c.then));
                ASSERT_GT(QFileInfo(wal()).size(), committed) << "no page of the transaction reached the WAL";
            }
            admin.killIt();
        }
        ASSERT_TRUE(QFileInfo::exists(wal()));
        frmMAIN& w = start();
        Responder::get().verify();
        EXPECT_TRUE(labels(L.workingCopy).contains("FREMD"));
        EXPECT_EQ(headerMode(), 1);
        EXPECT_FALSE(QFileInfo::exists(wal()));
        EXPECT_FALSE(QFileInfo::exists(L.projectDb + "-shm"));
        EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
        changeWorkingCopy();
        saveFromTheMenu(); // the project is as the run took it: no question
        Responder::get().verify();
        EXPECT_FALSE(w.BOGEAENDERT());
        EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
        EXPECT_TRUE(labels(L.projectDb).contains("FREMD"));
        EXPECT_EQ(foreignRows(L.projectDb), 0);
        main.reset();
        data::runState() = {};
        Responder::get().reset();
    }
}

// From the comparison through the rename no other program writes the
// project in place: the save holds SQLite's write lock, so another writer
// cannot even begin (its row would land in the file renamed away). The start
// copies under SQLite's shared lock: another writer cannot commit until the
// copy is in place.
TEST_F(SqliteLocks, NoOtherProgramWritesTheProjectWhileTheStartCopiesOrTheSaveReplacesIt)
{
    build();
    QString duringStart;
    {
        BeforeRenameIn copying(QFileInfo(L.workingCopy).path(),
                               [&] { duringStart = writeWithoutWaiting(L.projectDb); });
        start();
        ASSERT_TRUE(copying.done());
    }
    EXPECT_TRUE(duringStart.contains("locked") && !duringStart.contains("committed")) << duringStart.toStdString();

    changeWorkingCopy();
    QString duringSave;
    {
        BeforeRenameIn replacing(QFileInfo(L.projectDb).path(), [&] { duringSave = writeWithoutWaiting(L.projectDb); });
        saveFromTheMenu();
        ASSERT_TRUE(replacing.done());
    }
    Responder::get().verify();
    EXPECT_TRUE(duringSave.contains("locked") && !duringSave.contains("begun")) << duringSave.toStdString();
    EXPECT_FALSE(main->BOGEAENDERT());
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
}

// The save's file lies beside the journals at the project's name from its
// exchange with the project until they go (or a restore moved in meanwhile
// is put back with its own): a program that opened it then would play such
// a journal into it. SQLite plays one only where nobody holds the
// database's reserved byte, and the save holds it on its file: another
// program's write on that file cannot even begin.
TEST_F(SqliteLocks, NoJournalIsPlayedIntoTheSavesFileWhileItTakesTheProjectsName)
{
    build();
    start();
    changeWorkingCopy();
    struct stat projectFolder {};
    ASSERT_EQ(::stat(QFile::encodeName(L.projectDir).constData(), &projectFolder), 0);
    QString atTheRename;
    sys::setBeforeRenameHook([&](int folder, const QByteArray& temporary) {
        struct stat at {};
        if (atTheRename.isEmpty() && temporary.startsWith("VELDRANO.mdb.tmp-") && ::fstat(folder, &at) == 0 &&
            at.st_ino == projectFolder.st_ino)
            atTheRename = writeWithoutWaiting(L.projectDir + "/" + QString::fromLatin1(temporary));
    });
    saveFromTheMenu();
    sys::setBeforeRenameHook({});
    Responder::get().verify();
    EXPECT_TRUE(atTheRename.contains("locked") && !atTheRename.contains("begun")) << atTheRename.toStdString();
    EXPECT_FALSE(main->BOGEAENDERT());
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
}

// An administrator's restore (cp, then mv) that takes the project's name
// while the save copies: the save asks as for any change, No keeps the
// restore, and Yes gives the saved project the group and mode the project
// had when the run took it, not the restore's 0600.
TEST_F(SqliteLocks, ARestoreMovedInWhileTheSaveCopiesIsAskedAboutAndYesKeepsTheProjectsRights)
{
    build();
    const gid_t group = shareByGroup(L.projectDb, 0664);
    const QString restore = L.projectDb + ".sicherung";
    ASSERT_TRUE(QFile::copy(L.projectDb, restore));
    {
        db::Connection c;
        c.open(restore);
        c.execute("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (98,'ALT',false)");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(restore).constData(), 0600), 0);
    ASSERT_EQ(::chown(QFile::encodeName(restore).constData(), uid_t(-1), ::getegid()), 0);
    const QByteArray restored = fileBytes(restore);

    frmMAIN& w = start();
    changeWorkingCopy();
    // The administrator's shell waits for its turn: the first temporary name
    // the save makes for its copy.
    QProcess admin;
    admin.start("sh",
                {"-c", "read los && cp -p \"$1\" \"$2.neu\" && mv \"$2.neu\" \"$2\"", "sh", restore, L.projectDb});
    ASSERT_TRUE(admin.waitForStarted());
    int names = 0;
    sys::setCopyRandomHook([&] {
        if (names == 0) {
            admin.write("los\n");
            EXPECT_TRUE(admin.waitForFinished(10000));
        }
        return QByteArray::number(++names).rightJustified(6, '0');
    });
    Responder::get().message("&Speichern", "wurde seit dem Laden bzw. letzten Speichern geändert!", ui::vbNo,
                             ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
    saveFromTheMenu();
    sys::setCopyRandomHook({});
    Responder::get().verify();
    ASSERT_EQ(admin.exitCode(), 0);
    EXPECT_EQ(fileBytes(L.projectDb), restored);
    EXPECT_TRUE(w.BOGEAENDERT());

    Responder::get().reset();
    Responder::get().message("&Speichern", "wurde seit dem Laden bzw. letzten Speichern geändert!", ui::vbYes);
    saveFromTheMenu();
    Responder::get().verify();
    EXPECT_FALSE(w.BOGEAENDERT());
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    expectRights(L.projectDb, 0664, group);
}

// The end of the session (SIGTERM at log-out) while the start or the save
// waits for another program's write lock: the wait ends at once, and no box
// says that another program was writing.
TEST_F(SqliteLocks, ASessionEndStopsTheWaitForAnotherProgramsWriteAtOnce)
{
    for (const bool atTheStart : {true, false}) {
        SCOPED_TRACE(atTheStart ? "the start" : "the save");
        build();
        if (!atTheStart) {
            start();
            changeWorkingCopy();
        }
        Writer other(L.projectDb, Writer::Exclusive);
        ASSERT_EQ(other.next(), "bereit");
        ASSERT_EQ(shell::projektsperrWartezeit(), 30000);
        SessionEndOnceOpen sessionEnd(L.projectDb);
        QElapsedTimer t;
        t.start();
        startEndsOrSaveKeeps(atTheStart);
        if (!atTheStart) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return main->ended(); }, 5000));
            EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
        }
        EXPECT_LT(t.elapsed(), 5000);
        Responder::get().verify(); // no box at all
        EXPECT_EQ(adminProg(L.user), "KELSTOR");
        other.commit();
        EXPECT_EQ(other.next(), "commit ok");
        EXPECT_TRUE(labels(L.projectDb).contains("FREMD"));
        EXPECT_FALSE(labels(L.projectDb).contains("NEU1"));
        main.reset();
        data::runState() = {};
        Responder::get().reset();
        QCoreApplication::processEvents(); // the signal's call, with no run left to end
    }
}

// A run that goes on with an interrupted run's work knows the project's
// rights from the note beside it: an administrator's 0600 restore of the same
// state (another file) does not become the project's rights.
TEST_F(SqliteLocks, ARunGoingOnWithInterruptedWorkGivesTheProjectItsRightsFromThen)
{
    build();
    const gid_t group = shareByGroup(L.projectDb, 0660);
    frmMAIN& w = start();
    changeWorkingCopy();
    ::raise(SIGHUP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.ended(); }, 5000));
    main.reset();
    const QString restore = L.projectDb + ".sicherung";
    ASSERT_TRUE(QFile::copy(L.projectDb, restore));
    ASSERT_EQ(::chown(QFile::encodeName(restore).constData(), uid_t(-1), ::getegid()), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(restore).constData(), 0600), 0);
    ASSERT_EQ(::rename(QFile::encodeName(restore).constData(), QFile::encodeName(L.projectDb).constData()), 0);

    Responder::get().message("VELDRANO", "unterbrochen", ui::vbYes);
    start();
    saveFromTheMenu(); // the same state as taken: no question
    Responder::get().verify();
    EXPECT_FALSE(main->BOGEAENDERT());
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    expectRights(L.projectDb, 0660, group);
}

// A wait for another program or another run shows, after a moment and long
// before its time is up, what it waits for; Abbrechen (the button, or Escape
// in the window) ends it at once as its time running out would: the start
// ends, the save saves nothing, each with the box it gives then.
TEST_F(SqliteLocks, AWaitShowsWhatItWaitsForAndAbbrechenEndsIt)
{
    enum Halter { Wal, Schreiber, Projektsperre };
    const auto klick = [](QDialog& d) {
        QPushButton* b = AtWaitNotice::cancelOf(d);
        clickWindowAt(b, b->rect().center());
    };
    const auto escape = [](QDialog& d) { QTest::keyClick(d.windowHandle(), Qt::Key_Escape); };
    const struct {
        const char* was;
        bool start;
        Halter halter;
        std::function<void(QDialog&)> abbrechen;
    } faelle[] = {
        {"the start, a WAL another program keeps open", true, Wal, klick},
        {"the start, another run saving", true, Projektsperre, escape},
        {"the save, another program writing", false, Schreiber, escape},
        {"the save, another run saving", false, Projektsperre, klick},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        build();
        if (!f.start) {
            start();
            changeWorkingCopy();
        }
        const QString db = L.projectDb;
        std::optional<AdminShell> admin;
        std::optional<ProjektsperreHalter> run;
        QString wartet, box;
        if (f.halter == Projektsperre) {
            run.emplace(db);
            ASSERT_TRUE(run->haelt());
            wartet = "Warten auf Projekt MUSTERSTADT: es wird gerade von einem anderen Programmlauf gespeichert.";
            box = "Das Projekt MUSTERSTADT wird gerade von einem anderen Programmlauf gespeichert.\n";
        } else if (f.halter == Wal) {
            admin.emplace(db);
            ASSERT_TRUE(admin->run(kWalRecord));
            wartet = "Warten auf die Datenbank '" + db + "': ein anderes Programm hat sie im WAL-Modus geöffnet.";
            box = "Ein anderes Programm hat die Datenbank '" + db + "' im WAL-Modus geöffnet: die Transaktionen in '" +
                  wal() + "' können nicht in die Datenbank übernommen werden.\n";
        } else {
            admin.emplace(db);
            ASSERT_TRUE(admin->run("BEGIN IMMEDIATE;"));
            wartet = "Warten auf die Datenbank '" + db + "': ein anderes Programm schreibt gerade hinein.";
            box = "Ein anderes Programm schreibt gerade in die Datenbank '" + db + "'.\n";
        }
        const QByteArray project = fileBytes(db);
        ASSERT_EQ(shell::projektsperrWartezeit(), 30000);
        if (f.start)
            Responder::get().message("VELDRANO", box + "Dieser Programmstart wird beendet.", ui::vbOK,
                                     ui::vbOKOnly | ui::vbExclamation);
        else
            Responder::get().wholeMessage("&Speichern", box + "Es wurde nichts gespeichert.", ui::vbOK,
                                          ui::vbOKOnly | ui::vbExclamation);
        QElapsedTimer t;
        t.start();
        AtWaitNotice notice([&](QDialog& d) { f.abbrechen(d); });
        startEndsOrSaveKeeps(f.start);
        EXPECT_LT(t.elapsed(), 10000);
        Responder::get().verify();
        ASSERT_TRUE(notice.ran());
        EXPECT_GE(notice.shownAfter(), ui::WaitNotice::kMoment);
        EXPECT_LT(notice.shownAfter(), 5000);
        EXPECT_EQ(notice.text().toStdString(), wartet.toStdString());
        EXPECT_FALSE(AtWaitNotice::anyShown());
        EXPECT_EQ(fileBytes(db), project);
        main.reset();
        data::runState() = {};
        Responder::get().reset();
    }
}

// Another program writes into ARCHIV.mdb as the start reads it. Wherever
// the start's read meets the write under way (each statement of its check
// of the file before the open, the open, the user's row, the look at other
// users' runs), it waits as for the row: the wait shows after a moment, and
// the start comes up once the write is committed. Abbrechen in a wait of the
// check ends the start as at the open: one box that says the database is
// locked, never the hand-off message; the row is as it was and no working
// copy is left.
TEST_F(SqliteLocks, TheStartWaitsForAnotherProgramsCommitWhereverItReadsTheFrameDatabase)
{
    for (const bool abbrechen : {false, true}) {
        // each attempt at SQLite's shared lock on the file in turn (with
        // Abbrechen: the check's), until one past the last
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE((abbrechen ? "Abbrechen at the check's attempt " : "commit at attempt ") +
                         std::to_string(nth));
            ASSERT_LT(nth, 100);
            ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
            build();
            const QByteArray project = fileBytes(L.projectDb);
            WriteAtTheRead writer(L.archivDb, nth, "UPDATE [ADMIN] SET [BEARBEITER]=[BEARBEITER];", abbrechen);
            ASSERT_TRUE(writer.loaded()) << writer.said().toStdString();
            AtWaitNotice notice([&](QDialog& d) {
                if (abbrechen) {
                    QPushButton* b = AtWaitNotice::cancelOf(d);
                    clickWindowAt(b, b->rect().center());
                } else {
                    writer.commit();
                }
            });
            if (abbrechen)
                Responder::get().wholeMessage("VELDRANO",
                                              "Die Datenbank '" + QDir::toNativeSeparators(L.archivDb) +
                                                  "' ist von einem anderen Benutzer gesperrt.\nDieser Programmstart "
                                                  "wird beendet.",
                                              ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
            main = std::make_unique<frmMAIN>(*parts);
            const bool running = main->Form_Load();
            const bool begun = writer.begun();
            EXPECT_TRUE(writer.commit() || !begun) << writer.said().toStdString();
            if (!begun) {
                // one past the last attempt: nothing met the start
                EXPECT_TRUE(running);
                EXPECT_TRUE(Responder::get().shown().isEmpty());
                EXPECT_GT(nth, 2) << "the check reads the file more than once";
                main.reset();
                data::runState() = {};
                Responder::get().reset();
                break;
            }
            EXPECT_TRUE(notice.ran());
            EXPECT_FALSE(AtWaitNotice::anyShown());
            Responder::get().verify(); // with commit: no box
            EXPECT_EQ(running, !abbrechen);
            EXPECT_EQ(main->ended(), abbrechen);
            EXPECT_EQ(adminProg(L.user), abbrechen ? "KELSTOR" : "VELDRANO");
            EXPECT_EQ(fileBytes(L.projectDb), project);
            EXPECT_EQ(sys::fileExists(L.workingCopy), !abbrechen);
            main.reset();
            data::runState() = {};
            Responder::get().reset();
        }
    }
}

// Without Abbrechen the wait goes on with its notice up, and once the other
// program or run lets go the operation goes through and the notice goes.
TEST_F(SqliteLocks, AWaitGoesThroughOnceTheOtherLetsGoAndItsNoticeGoes)
{
    build();
    AdminShell admin(L.projectDb);
    ASSERT_TRUE(admin.run(kWalRecord));
    bool quit = false;
    {
        AtWaitNotice notice([&](QDialog&) { quit = admin.quit(); });
        frmMAIN& w = start();
        EXPECT_FALSE(w.ended());
        ASSERT_TRUE(notice.ran());
        EXPECT_TRUE(quit);
    }
    EXPECT_FALSE(AtWaitNotice::anyShown());
    EXPECT_TRUE(labels(L.workingCopy).contains("FREMD"));

    changeWorkingCopy();
    ProjektsperreHalter run(L.projectDb);
    ASSERT_TRUE(run.haelt());
    {
        AtWaitNotice notice([&](QDialog&) { run.loslassen(); });
        saveFromTheMenu();
        ASSERT_TRUE(notice.ran());
    }
    Responder::get().verify(); // no box: the project is as the run took it
    EXPECT_FALSE(AtWaitNotice::anyShown());
    EXPECT_FALSE(main->BOGEAENDERT());
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
}

// Another program that keeps the project in WAL mode takes it back to the
// rollback journal while the start waits for that: its switch goes through
// (the start's own connection holds nothing that keeps it in WAL mode
// meanwhile), and the start goes on at once, long before its time is up.
TEST_F(SqliteLocks, AnotherProgramLeavingWalModeInTheStartsWaitLetsTheStartGoOn)
{
    const struct {
        const char* was;
        QByteArray before; // after the record, before the start
        QByteArray inTheWait;
    } faelle[] = {
        {"its read ends, then it leaves WAL mode", "BEGIN; SELECT count(*) FROM [E1];",
         "COMMIT; PRAGMA journal_mode=DELETE;"},
        {"idle since its write, it leaves WAL mode", "", "PRAGMA journal_mode=DELETE;"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        build();
        AdminShell admin(L.projectDb);
        ASSERT_TRUE(admin.run(kWalRecord + f.before));
        ASSERT_EQ(shell::projektsperrWartezeit(), 30000);
        bool left = false;
        QByteArray said;
        QElapsedTimer seitDemWechsel;
        AtWaitNotice notice([&](QDialog&) {
            left = admin.run(f.inTheWait);
            said = admin.said();
            seitDemWechsel.start();
        });
        frmMAIN& w = start();
        ASSERT_TRUE(notice.ran());
        EXPECT_TRUE(left) << said.toStdString();
        EXPECT_TRUE(said.startsWith("delete")) << said.toStdString();
        EXPECT_LT(seitDemWechsel.elapsed(), 10000);
        Responder::get().verify(); // no box
        EXPECT_FALSE(w.ended());
        EXPECT_FALSE(AtWaitNotice::anyShown());
        EXPECT_TRUE(labels(L.workingCopy).contains("FREMD"));
        EXPECT_EQ(headerMode(), 1);
        EXPECT_FALSE(QFileInfo::exists(wal()));
        main.reset();
        data::runState() = {};
        Responder::get().reset();
    }
}

// The session's end (SIGTERM) while the wait's window is up ends the wait at
// once, as before the window came: the start ends without a box, whatever it
// waits for; the session's handler runs after the wait, not within it.
TEST_F(SqliteLocks, ASessionEndEndsTheWaitWithItsWindowUp)
{
    for (const bool wal : {true, false}) {
        SCOPED_TRACE(wal ? "a WAL another program keeps open" : "another run saving");
        build();
        std::optional<AdminShell> admin;
        std::optional<ProjektsperreHalter> run;
        if (wal) {
            admin.emplace(L.projectDb);
            ASSERT_TRUE(admin->run(kWalRecord));
        } else {
            run.emplace(L.projectDb);
            ASSERT_TRUE(run->haelt());
        }
        ASSERT_EQ(shell::projektsperrWartezeit(), 30000);
        QElapsedTimer t;
        t.start();
        AtWaitNotice notice([](QDialog&) {
            ::kill(::getpid(), SIGTERM);
            // as long as the event loop may take, with the signal's notifier ready
            QCoreApplication::processEvents();
        });
        startEndsOrSaveKeeps(true);
        EXPECT_LT(t.elapsed(), 10000);
        ASSERT_TRUE(notice.ran());
        Responder::get().verify(); // no box at all
        EXPECT_FALSE(AtWaitNotice::anyShown());
        EXPECT_EQ(adminProg(L.user), "KELSTOR");
        main.reset();
        data::runState() = {};
        Responder::get().reset();
        QCoreApplication::processEvents(); // the signal's call, with no run left to end
    }
}

// Every other wait of the run for another program's write lock is shown the
// same: here the start's write of the user's row into the frame program's
// ARCHIV.mdb while an administrator's sqlite3 holds a write transaction on
// it. Abbrechen (the button, or Escape) ends it with the box its time running
// out gives, and the start ends; the shell's commit lets the start go through
// and the notice go; a session's end ends it at once, without a box. Under
// BEGIN EXCLUSIVE the start's first read of the file waits instead of its
// write, with the same window and the same end: the user did start through
// the frame program.
TEST_F(SqliteLocks, AWaitOfTheRunsConnectionsShowsWhatItWaitsFor)
{
    enum Ende { Klick, Escape, Commit, Sitzungsende };
    const struct {
        const char* was;
        Ende ende;
    } faelle[] = {
        {"Abbrechen clicked", Klick},
        {"Escape", Escape},
        {"the shell commits", Commit},
        {"the session ends", Sitzungsende},
    };
    for (const char* begin : {"BEGIN IMMEDIATE;", "BEGIN EXCLUSIVE;"})
        for (const auto& f : faelle) {
            SCOPED_TRACE(std::string(f.was) + ", " + begin);
            build();
            AdminShell admin(L.archivDb);
            ASSERT_TRUE(admin.run(begin));
            // the run does not come up with its row not saying so
            if (f.ende == Klick || f.ende == Escape)
                Responder::get().wholeMessage(
                    "VELDRANO",
                    "Die Datenbank '" + L.archivDb +
                        "' ist von einem anderen Benutzer gesperrt.\nDieser Programmstart wird "
                        "beendet.",
                    ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
            bool committed = false;
            QElapsedTimer t;
            t.start();
            AtWaitNotice notice([&](QDialog& d) {
                switch (f.ende) {
                case Klick: {
                    QPushButton* b = AtWaitNotice::cancelOf(d);
                    clickWindowAt(b, b->rect().center());
                    break;
                }
                case Escape: QTest::keyClick(d.windowHandle(), Qt::Key_Escape); break;
                case Commit: committed = admin.run("COMMIT;"); break;
                case Sitzungsende:
                    ::kill(::getpid(), SIGTERM);
                    QCoreApplication::processEvents();
                    break;
                }
            });
            frmMAIN& w = start(f.ende == Commit);
            EXPECT_LT(t.elapsed(), 10000);
            Responder::get().verify();
            ASSERT_TRUE(notice.ran());
            EXPECT_GE(notice.shownAfter(), ui::WaitNotice::kMoment);
            EXPECT_LT(notice.shownAfter(), 5000);
            EXPECT_EQ(notice.text().toStdString(),
                      ("Warten auf die Datenbank '" + L.archivDb + "': ein anderes Programm schreibt gerade hinein.")
                          .toStdString());
            EXPECT_FALSE(AtWaitNotice::anyShown());
            // the shell's hold ends, so that the row can be read
            if (f.ende != Commit) {
                ASSERT_TRUE(admin.run("ROLLBACK;"));
            }
            if (f.ende == Commit) {
                EXPECT_TRUE(committed);
                EXPECT_FALSE(w.ended());
                EXPECT_EQ(adminProg(L.user), "VELDRANO");
            } else {
                EXPECT_TRUE(w.ended());
                EXPECT_EQ(adminProg(L.user), "KELSTOR");
            }
            main.reset();
            data::runState() = {};
            Responder::get().reset();
            QCoreApplication::processEvents(); // the signal's call, with no run left to end
        }
}

// The end of the session (SIGTERM at log-out) during a command's wait for
// another program holding the working copy (BEGIN EXCLUSIVE): the wait ends
// at once and the run ends, with no box of the command's. At the run's end
// the hand-back of the user's row waits for another program holding the
// frame database, without a window or a box, and goes through once it lets
// go; the same where the desktop's session manager logs out.
TEST_F(SqliteLocks, ASessionEndDuringAWaitForAnotherProgramEndsTheRunWithoutABox)
{
    const struct {
        const char* was;
        std::function<void(frmMAIN&)> befehl; // empty: the run is idle
        bool sitzungsverwaltung = false;      // the session manager's log-out, not a signal
    } faelle[] = {
        {"Neuberechnen", [](frmMAIN& w) { w.mnuNEUBERECHNEN_Click(); }},
        {"Komprimieren", [](frmMAIN& w) { w.mnuKOMPRIMIEREN_Click(); }},
        {"the hand-back", {}},
        {"the hand-back at the session manager's log-out", {}, true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        build();
        frmMAIN& w = start();
        std::optional<AdminShell> admin;
        std::optional<HeldByAnotherProgram> frame;
        QElapsedTimer t;
        std::optional<AtWaitNotice> notice;
        if (f.befehl) {
            admin.emplace(L.workingCopy);
            ASSERT_TRUE(admin->run("BEGIN EXCLUSIVE;"));
            notice.emplace([](QDialog&) {
                ::kill(::getpid(), SIGTERM);
                QCoreApplication::processEvents();
            });
            t.start();
            f.befehl(w);
            EXPECT_LT(t.elapsed(), 5000);
            ASSERT_TRUE(notice->ran());
        } else {
            frame.emplace(L.archivDb, 2);
            ASSERT_TRUE(frame->holds());
            notice.emplace([](QDialog&) {});
            t.start();
            if (f.sitzungsverwaltung)
                w.endSession();
            else
                ::kill(::getpid(), SIGTERM);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.ended(); }, 10000));
        Responder::get().verify(); // no box at all
        EXPECT_FALSE(AtWaitNotice::anyShown());
        if (frame) {
            EXPECT_FALSE(notice->ran());
            EXPECT_GE(t.elapsed(), 1000); // the hand-back waited for it
            EXPECT_EQ(frame->letGo(), "held\ncommitted");
        }
        EXPECT_EQ(adminProg(L.user), "KELSTOR");
        notice.reset();
        admin.reset();
        main.reset();
        data::runState() = {};
        Responder::get().reset();
        QCoreApplication::processEvents(); // the signal's call, with no run left to end
    }
}
