#include "platform/db/DatabaseHold.h"

#include "platform/db/BusyWait.h"
#include "platform/db/DbErrors.h"
#include "platform/db/FileLayer.h"
#include "platform/db/DbMessages.h"
#include "platform/db/FileOps.h"
#include "platform/sys/Folders.h"
#include "platform/vb/Language.h"

#include <QDir>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

namespace db {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// SQLite's busy handler: between tries the caller's keepWaiting runs (the
// windows repaint), until the time is up or it says stop.
struct Waiting {
    BusyWait wait;
    const std::function<bool()>* keepWaiting = nullptr;
    bool* stopped = nullptr;
    const bool* givenUp = nullptr;

    // One pause of the wait; false when it is over.
    bool pause()
    {
        return wait.pause([this] {
            if (*keepWaiting && !(*keepWaiting)()) {
                *stopped = true;
                return false;
            }
            return !*givenUp;
        });
    }
};

int busyHandler(void* waiting, int) { return static_cast<Waiting*>(waiting)->pause() ? 1 : 0; }

// Brings db's main database back from a write-ahead log to the rollback
// journal as SQLite does (the WAL checkpointed into the file and removed),
// which takes the only connection to it. *kept: another program's
// connection keeps it in WAL mode meanwhile. Where it cannot be done here,
// *why says so.
int leaveWal(sqlite3* db, const QString& path, bool readOnly, bool* kept, Problem* why)
{
    if (readOnly) {
        *why = {errDbReadOnly, walText(path, false)};
        return SQLITE_READONLY;
    }
    QByteArray mode;
    const int rc = journalMode(db, "PRAGMA main.journal_mode=DELETE", &mode);
    *kept = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED || (rc == SQLITE_OK && mode == "wal");
    return *kept ? SQLITE_BUSY : rc;
}

// SQLite's lock (its write lock where writeLock says so) and the journal mode
// the locked file is in.
int takeLock(sqlite3* db, bool writeLock, QByteArray* mode)
{
    // The shared lock is taken by the first read and kept until the end of
    // the transaction; a hot journal is played back before it.
    int rc = sqlite3_exec(db, writeLock ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? journalMode(db, "PRAGMA main.journal_mode", mode) : sqlite3_extended_errcode(db);
}

int lockOnRollbackJournal(sqlite3* db, const QString& path, bool writeLock, bool readOnly, bool* walKept, Problem* why)
{
    // Its bytes hold what is committed only on the rollback journal: out of
    // WAL mode, the lock is taken again.
    QByteArray mode;
    int rc = SQLITE_OK;
    while ((rc = takeLock(db, writeLock, &mode)) == SQLITE_OK && mode == "wal") {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if ((rc = leaveWal(db, path, readOnly, walKept, why)) != SQLITE_OK)
            return rc;
    }
    return rc;
}

int lockOutWriters(sqlite3* db, int fd, const QString& path, Waiting& waiting, Problem* why)
{
    // A file this run may only read: no write lock can be taken on it, but a
    // read lock on SQLite's reserved byte keeps every writer out until the
    // hold ends (a writer's first step locks that byte for writing), and
    // cannot be had while one is in: the shared lock is let go meanwhile, so
    // that its commit goes through.
    for (;;) {
        bool walKept = false; // never: a file that may only be read is not taken out of WAL mode
        if (const int rc = lockOnRollbackJournal(db, path, false, true, &walKept, why); rc != SQLITE_OK)
            return rc;
        if (holdReservedByte(fd))
            return SQLITE_OK;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!waiting.pause())
            return SQLITE_BUSY;
    }
}

} // namespace

QString unfinishedTransactionText(const QString& path)
{
    return vb::text(QStringLiteral("Die Datenbank '%1' hat eine nicht abgeschlossene Transaktion: ihr Journal '%2' "
                                   "kann ohne Schreibrecht nicht zurückgespielt werden."),
                    QStringLiteral("The database '%1' has an unfinished transaction: its journal '%2' cannot be "
                                   "played back without the right to write."))
               .arg(native(path), native(path + QStringLiteral("-journal"))) +
           foreignJournalsText(path, {"-journal"});
}

QString writerBusyText(const QString& path)
{
    return vb::text(QStringLiteral("Ein anderes Programm schreibt gerade in die Datenbank '%1'."),
                    QStringLiteral("Another program is writing the database '%1'."))
        .arg(native(path));
}

DatabaseHold::~DatabaseHold() { release(); }

void DatabaseHold::closeConnection()
{
    if (db_) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

void DatabaseHold::release()
{
    // SQLite's lock goes with its connection; only then our descriptor,
    // whose close would have dropped that lock under it.
    closeConnection();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

DatabaseHold::Outcome DatabaseHold::take(const QString& path, Level level, int timeoutMs,
                                         const std::function<bool()>& keepWaiting)
{
    // SQLite opens the file by its name after the descriptor was opened: where
    // another file was renamed into its place between, SQLite holds that one,
    // and it is taken again. A name that changes at every try is never held
    // for a file its descriptor did not open.
    for (int round = 0; round < 3; ++round) {
        const Outcome o = attempt(path, level, timeoutMs, keepWaiting);
        if (o != Outcome::Held || sys::leadsTo(path, fd_, sys::Links::NotFollowed))
            return o;
        release();
    }
    problem_ = {errDbLocked, writerBusyText(path)};
    return Outcome::Busy;
}

DatabaseHold::Outcome DatabaseHold::attempt(const QString& path, Level level, int timeoutMs,
                                            const std::function<bool()>& keepWaiting)
{
    release();
    stopped_ = unfinished_ = givenUp_ = false;
    waitingFor_ = Wait::Writer;
    problem_ = {};
    if (const std::optional<Outcome> o = openFile(path))
        return *o;
    installFileLayer();
    Waiting waiting;
    waiting.wait.restart(timeoutMs);
    waiting.keepWaiting = &keepWaiting;
    waiting.stopped = &stopped_;
    waiting.givenUp = &givenUp_;
    for (;;) {
        // Read-write where the file allows, so that a hot journal is played
        // back; SQLite falls back to reading alone where it does not.
        int rc = sqlite3_open_v2(sqliteName(path).toUtf8().constData(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc != SQLITE_OK)
            return fail(path, rc);
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_handler(db_, busyHandler, &waiting);
        const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
        // A file in WAL mode that may only be read cannot be held: refused
        // before SQLite reads it (FileLayer.h).
        if (readOnlyWal(db_)) {
            sqlite3_busy_handler(db_, nullptr, nullptr);
            problem_ = {errDbReadOnly, walText(path, false)};
            return fail(path, SQLITE_READONLY);
        }
        bool walKept = false;
        rc = level == Level::Write && readOnly
                 ? lockOutWriters(db_, fd_, path, waiting, &problem_)
                 : lockOnRollbackJournal(db_, path, level == Level::Write, readOnly, &walKept, &problem_);
        sqlite3_busy_handler(db_, nullptr, nullptr);
        if (!walKept) {
            // Put in WAL mode after that look: SQLite's read failed there.
            if (rc != SQLITE_OK && problem_.text.isEmpty() && walRefused(db_, rc))
                problem_ = {errDbReadOnly, walText(path, false)};
            return rc == SQLITE_OK ? Outcome::Held : fail(path, rc);
        }
        // Another program's connection keeps the file in WAL mode. Ours,
        // having read it in WAL mode, would keep its shared lock meanwhile
        // and so keep that program from leaving WAL mode in turn: it goes
        // between the tries.
        closeConnection();
        waitingFor_ = Wait::Wal;
        const bool more = waiting.pause();
        waitingFor_ = Wait::Writer;
        if (!more) {
            problem_ = {errDbLocked, walText(path, true)};
            return fail(path, SQLITE_BUSY);
        }
    }
}

std::optional<DatabaseHold::Outcome> DatabaseHold::openFile(const QString& path)
{
    sys::NotRegular what;
    fd_ = sys::openRegularFile(path, O_RDONLY, &what);
    if (fd_ >= 0)
        return std::nullopt;
    const int err = errno;
    if (what != sys::NotRegular::None) {
        problem_ = {errDbOpen, notRegularText(path, what)};
        return Outcome::Unreadable;
    }
    if ((err == ENOENT || err == ENOTDIR) && sys::nothingAt(path))
        return Outcome::Missing;
    problem_ = {errDbOpen, unreadableDatabaseText(path, osErrorText(err))};
    return Outcome::Unreadable;
}

DatabaseHold::Outcome DatabaseHold::fail(const QString& path, int rc)
{
    const QString message = sqliteWords(db_, rc);
    release();
    if (stopped_)
        return Outcome::Stopped;
    // A WAL that could not be taken into the file: nothing was read.
    if (!problem_.text.isEmpty())
        return Outcome::Busy;
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        problem_ = {errDbLocked, writerBusyText(path)};
        return Outcome::Busy;
    }
    // A journal SQLite could not look into is said as what stands there.
    if (rc == SQLITE_READONLY_ROLLBACK && !refusedJournal(path)) {
        unfinished_ = true;
        problem_ = {errDbOpen, unfinishedTransactionText(path)};
        return Outcome::Unreadable;
    }
    if (const sys::NotRegular what = refusedOpen(path); what != sys::NotRegular::None) {
        problem_ = {errDbOpen, notRegularText(path, what)};
        return Outcome::Unreadable;
    }
    if ((rc & 0xff) == SQLITE_CANTOPEN && sys::nothingAt(path))
        return Outcome::Missing;
    if (!fileProblem(rc, path, &problem_))
        problem_ = {errDbOpen, unreadableDatabaseText(path, message)};
    return Outcome::Unreadable;
}

} // namespace db
