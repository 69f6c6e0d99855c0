#pragma once

#include "platform/db/BusyWait.h"
#include "platform/db/DbErrors.h"
#include "platform/db/FileOps.h"
#include "platform/db/Sql.h"
#include "platform/vb/Variant.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vb {
class RuntimeError;
}

namespace db {

enum class OpenMode {
    ReadWrite, // the file must exist
    ReadOnly,  // the file must exist; writes fail
    Create,    // creates an empty database when the file is missing (template, fixtures)
};

// The types our DDL declares, and how a column is read and written.
enum class ColumnType {
    Int16,    // INT16     -> Integer
    Int32,    // INT32     -> Long
    Real32,   // REAL32    -> Single
    Real64,   // REAL64    -> Double
    Text,     // VARCHAR(n) COLLATE VBTEXT -> String, at most n characters
    Boolean,  // BOOLEAN   -> Boolean, stored 1/0
    DateTime, // DATETIME  -> Date, stored as REAL days since 30.12.1899
    Variant,  // VARIANT (or an undeclared type) -> the value as stored
};

struct ColumnInfo {
    QString name; // as declared
    QString declaredType;
    ColumnType type = ColumnType::Variant;
    int length = 0; // Text: the declared length (0: unlimited)
    bool hasDefault = false;
    bool primaryKey = false;
};

struct TableInfo {
    QString name;
    std::vector<ColumnInfo> columns;
    int indexOf(const QString& column) const; // case-insensitive; -1 if missing
};

// The column type of a declared type text ("INT16", "VARCHAR(8)", ...).
ColumnType columnTypeOf(const QString& declaredType, int* length = nullptr);

// One SQLite database file. Waits up to 30 s for another process's lock,
// shown as the program shows it (setBusyWaitShown); registers the VBTEXT
// collation; keeps prepared statements (by SQL text) and table info.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Throws vb::RuntimeError: errDbFileNotFound (missing file, never created
    // unless OpenMode::Create), errDbNotDatabase, errDbLocked, errDbOpen.
    // What stands at path is first looked at (never opened): a link, a
    // folder, a FIFO, a socket or a device there throws errDbOpen and is
    // left as it is. A file marked read-only opens
    // read-only, for every user: writes then fail with errDbReadOnly.
    void open(const QString& path, OpenMode mode = OpenMode::ReadWrite);
    // Reads the whole file and compares every index with its table: a damaged
    // database throws errDbNotDatabase naming the file. Quick leaves the
    // indexes out: it still finds a file cut short or pages that are no
    // database, at a fraction of the time.
    enum class Check { Full, Quick };
    // Opens, read-only, the database in the file open at fd as it is now:
    // read from that descriptor, never by a name, and without a copy of it
    // in memory, so that what is checked is the very file written. An empty
    // file, or one SQLite cannot read as a database, throws errDbNotDatabase
    // naming shown. fd must stay open while the connection is.
    void openDescriptor(int fd, const QString& shown);
    void checkIntegrity(Check check = Check::Full);
    void close();
    bool isOpen() const;
    // Its database in WAL mode: the connection then keeps the WAL open between
    // its reads, and no connection of another can take it back into the file.
    bool inWalMode() const;
    QString path() const;

    // Runs one statement (or several separated by ';') in the system's SQL
    // dialect; ? placeholders take params in order. Returns rows affected.
    int execute(const QString& jetSql);
    int execute(const QString& jetSql, const vb::VariantList& params);

    // Working copy: synchronous=OFF with a rollback journal (never WAL), so
    // the file is whole whenever no write runs; the journal file is kept
    // between writes and removed by close(). false: full durability.
    void setScratchDurability(bool scratch);

    // Milliseconds to wait on a locked file (default 30000).
    void setBusyTimeout(int ms);
    // While quiet, a wait for another process's lock shows nothing and a
    // session's end does not stop it: it lasts up to its time.
    void setWaitQuiet(bool quiet);

    // The table's declared columns (cached; valid until the next statement that
    // changes the schema, or forgetTableInfo). Throws errDbNoTable.
    const TableInfo& tableInfo(const QString& table);
    // Drops the table descriptions: a statement found the schema changed by
    // another connection.
    void forgetTableInfo();

    sqlite3* handle() const;

    // Internal to the layer: a prepared statement for translated SQL,
    // cached by its text; reset and unbound when handed out.
    struct Prepared;
    std::shared_ptr<Prepared> prepare(const QString& jetSql);
    sqlite3_stmt* prepareNative(const QString& sql);
    // Changes whenever statements from prepareNative are finalized: a
    // statement kept beyond one call is valid while this stays the same.
    uint64_t nativeGeneration() const;
    [[noreturn]] void raiseSqlite(int rc, const QString& sql) const;
    vb::RuntimeError sqliteError(int rc, const QString& sql) const;
    // A write that could not be made (its wait stopped or run out, a
    // constraint, a row gone, any error). Where the connection holds no
    // transaction after it (a write in autocommit, or one whose failure
    // ended the transaction), its error ends the operation whatever the
    // box's answer: a later step would write outside any transaction, or act
    // on what this write was to set.
    [[noreturn]] void raiseWriteFailed(vb::RuntimeError e) const;

    // Internal to the layer: the read of a Transaction::Kind::Read begun
    // outside any transaction, under its savepoint. SQLite answers a write
    // begun within a read with its busy answer at once, without the wait
    // (its rule against two readers waiting on each other), so the first
    // write within it (beforeWrite, by every write of the layer) ends the
    // read and takes the write lock as a write transaction does, waiting
    // for another program's write as every write waits. Another program may
    // commit between the read's end and the lock: then what the operation
    // read is no longer what the file holds, and the write is not made: the
    // lock is let go and the error ends the operation, naming the change.
    // Otherwise the read goes on under that lock, and what was written is
    // committed at its end (endRead). Where the lock cannot be had, the read
    // goes on as before and the write's error ends the operation.
    void beginRead(const QString& savepoint);
    void beforeWrite();
    // keep: commit what was written within it; else roll it back. Throws
    // where the commit fails (then rolled back).
    void endRead(bool keep);
    // Internal to the layer: a savepoint within a transaction (a nested
    // Transaction). One opened within the read is opened again where its
    // first write ends the read, so that its release or rollback undoes or
    // keeps its own part only.
    void beginSavepoint(const QString& name);
    // keep: release it; else roll back to it and release it. Throws where
    // SQLite refuses.
    void endSavepoint(const QString& name, bool keep);
    // The savepoint of the read begun by beginRead; empty when none is open.
    const QString& readSavepoint() const { return readSavepoint_; }
    // Held around a call into SQLite on the connection: a wait for another
    // process's lock shown within the call ends with it.
    class Calling {
    public:
        explicit Calling(Connection& c) : c_(c) {}
        ~Calling() { c_.wait_->end(); }
        Calling(const Calling&) = delete;
        Calling& operator=(const Calling&) = delete;

    private:
        Connection& c_;
    };

private:
    void clearCaches();
    // Opens name with SQLite and reads its schema once; failures are raised
    // naming path.
    void openHandle(const QByteArray& name, int flags, const char* vfs, const QString& path);
    // The read goes on after a write within it did not begin: its savepoint
    // and those opened within it, again.
    void resumeRead();

    sqlite3* db_ = nullptr;
    QString path_;
    int busyTimeoutMs_ = 30000;
    std::unique_ptr<ConnectionWait> wait_;
    bool scratch_ = false;
    QString readSavepoint_;
    // The read holds the write lock (BEGIN IMMEDIATE under its savepoint).
    bool readHoldsWriteLock_ = false;
    std::vector<QString> readNested_; // savepoints opened within the read, innermost last
    struct Caches;                    // prepared statements and table info
    std::unique_ptr<Caches> caches_;
};

} // namespace db
