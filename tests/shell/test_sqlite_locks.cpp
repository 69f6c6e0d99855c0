#include "ShellFixture.h"
#include "common/DbDamage.h"

#include "platform/ui/Dialogs.h"

#include <QDir>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

class SqliteLocks : public ShellTest {
protected:
    QString journal() const { return L.projectDb + "-journal"; }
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
    db::Connection c;
    c.open(L.projectDb, db::OpenMode::ReadOnly);
    db::Recordset rs;
    rs.open("SELECT count(*) FROM [E3] WHERE [ID]=500", c);
    EXPECT_EQ(rs.field(0).toLong(), 0);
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
// No (the default) replaces nothing.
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
        frmMAIN& w = start();
        changeWorkingCopy();
        ASSERT_TRUE(QFile::rename(L.projectDb, L.projectDb + ".anders"));
        c.put(L.projectDb);
        const QString question = "Die Datenbank von Projekt MUSTERSTADT kann nicht gelesen werden:\n" +
                                 c.why.arg(L.projectDb) +
                                 "\nOb sie seit dem Laden bzw. letzten Speichern geändert wurde, ist nicht bekannt.\n"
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
