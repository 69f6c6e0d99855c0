#pragma once

#include "platform/db/DbMessages.h"

#include <QString>

#include <functional>
#include <optional>

struct sqlite3;

namespace db {

// A database file held as SQLite holds it: under SQLite's own shared lock
// (Read) or its write lock (Write), after a hot journal beside it has been
// played back as SQLite's own first read does, and on the rollback journal: a
// database in WAL mode is first brought back to it (its WAL taken into the
// file and removed), so that its bytes are all that is committed and no
// -wal or -shm beside it is in use. Other programs (an
// administrator's sqlite3, a record exchange of another run) write such a
// file in place; its bytes are only read as a whole (a copy, a digest) while
// held, from fd(): a descriptor of the very file SQLite locked, open until
// the hold ends, because closing any descriptor of a file drops every lock
// the process holds on it, SQLite's included.
class DatabaseHold {
public:
    enum class Level { Read, Write };
    enum class Outcome {
        Held,       // locked; fd() reads it
        Missing,    // nothing at the name
        Busy,       // another process held its lock, or kept its WAL open, the whole wait; or its WAL
                    // cannot be taken into it here: nothing was read, problem() says which
        Stopped,    // the wait was stopped (keepWaiting said no)
        Unreadable, // something is there that cannot be read as a database: problem() says why
    };
    DatabaseHold() = default;
    ~DatabaseHold();
    DatabaseHold(const DatabaseHold&) = delete;
    DatabaseHold& operator=(const DatabaseHold&) = delete;

    // What a wait is for: another process's write lock, or another
    // program's connection that keeps the database's WAL open.
    enum class Wait { Writer, Wal };

    // Takes the lock of level on the database at path, waiting at most
    // timeoutMs while another process holds a conflicting one; keepWaiting
    // runs between tries and stops the wait by returning false (Stopped),
    // or calls giveUp(). A file that may only be read here is held for Write
    // by its shared lock and a read lock on its reserved byte, which no other
    // process's write can pass; it is taken once no other process holds the
    // write lock.
    Outcome take(const QString& path, Level level, int timeoutMs, const std::function<bool()>& keepWaiting = {});
    // Within keepWaiting: what the wait is for.
    Wait waitingFor() const { return waitingFor_; }
    // Within keepWaiting: the wait ends as when its time runs out (Busy).
    void giveUp() { givenUp_ = true; }
    // The descriptor of the held file (-1 when nothing is held).
    int fd() const { return fd_; }
    // Busy, Unreadable: why, naming the file, in the run's language, with a
    // number of the database layer.
    const Problem& problem() const { return problem_; }
    // Unreadable because a transaction cut off by its process's end left a
    // journal that cannot be played back here (no right to write).
    bool unfinished() const { return unfinished_; }
    // Ends the hold: SQLite's lock first, then the descriptor.
    void release();

private:
    Outcome attempt(const QString& path, Level level, int timeoutMs, const std::function<bool()>& keepWaiting);
    // The descriptor of the file at path, or why there is none.
    std::optional<Outcome> openFile(const QString& path);
    Outcome fail(const QString& path, int rc);
    // SQLite's connection goes, with its locks; the descriptor stays.
    void closeConnection();

    sqlite3* db_ = nullptr;
    int fd_ = -1;
    bool stopped_ = false;
    bool givenUp_ = false;
    Wait waitingFor_ = Wait::Writer;
    bool unfinished_ = false;
    Problem problem_;
};

// Tests: the text of an unfinished transaction's journal that cannot be played
// back, naming the database and its journal.
QString unfinishedTransactionText(const QString& path);
// Another program holds the database's write lock: nothing could be written.
QString writerBusyText(const QString& path);

} // namespace db
