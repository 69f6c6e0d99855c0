#include "platform/db/Connection.h"
#include "platform/vb/Language.h"

#include "platform/db/Collation.h"
#include "platform/db/DbErrors.h"
#include "platform/db/DbMessages.h"
#include "platform/db/DescriptorVfs.h"
#include "platform/db/FileLayer.h"
#include "platform/db/FileOps.h"
#include "platform/db/Prepared.h"
#include "platform/sys/Files.h"
#include "platform/vb/Errors.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// What a statement that ran did to the schema the caches were read from.
enum class SchemaEffect {
    None,    // read or wrote rows, or began, committed or marked a transaction
    Changes, // may have changed which tables there are or their columns
    Undoes,  // rolled back (part of) a transaction: what it changed is gone
};

// Bounds of the statement caches: the system writes key values into its SQL
// text, so the number of distinct statements grows with the data.
constexpr int kMaxJetStatements = 512;
constexpr int kMaxNativeStatements = 128;

QByteArray utf8(const QString& s) { return s.toUtf8(); }

} // namespace

void bindVariant(sqlite3_stmt* stmt, int index, const vb::Variant& v)
{
    switch (v.type()) {
    case vb::VType::Empty:
    case vb::VType::Null: sqlite3_bind_null(stmt, index); break;
    case vb::VType::Boolean: sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0); break;
    case vb::VType::Integer:
    case vb::VType::Long: sqlite3_bind_int64(stmt, index, v.toLong()); break;
    case vb::VType::Single:
    case vb::VType::Double:
    case vb::VType::Date: sqlite3_bind_double(stmt, index, v.toDouble()); break;
    case vb::VType::String: {
        const QByteArray b = v.stringRef().toUtf8();
        sqlite3_bind_text(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case vb::VType::Array: vb::raise(vb::errTypeMismatch);
    }
}

int TableInfo::indexOf(const QString& column) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

ColumnType columnTypeOf(const QString& declaredType, int* length)
{
    const QString t = declaredType.trimmed().toUpper();
    if (length)
        *length = 0;
    const int paren = t.indexOf(QLatin1Char('('));
    const QString base = (paren >= 0 ? t.left(paren) : t).trimmed();
    if (base == QLatin1String("INT16") || base == QLatin1String("SMALLINT") || base == QLatin1String("SHORT"))
        return ColumnType::Int16;
    if (base == QLatin1String("INT32") || base == QLatin1String("INTEGER") || base == QLatin1String("INT") ||
        base == QLatin1String("LONG"))
        return ColumnType::Int32;
    if (base == QLatin1String("REAL32") || base == QLatin1String("SINGLE"))
        return ColumnType::Real32;
    if (base == QLatin1String("REAL64") || base == QLatin1String("DOUBLE") || base == QLatin1String("REAL") ||
        base == QLatin1String("FLOAT"))
        return ColumnType::Real64;
    if (base == QLatin1String("BOOLEAN") || base == QLatin1String("BIT") || base == QLatin1String("YESNO"))
        return ColumnType::Boolean;
    if (base == QLatin1String("DATETIME") || base == QLatin1String("DATE"))
        return ColumnType::DateTime;
    if (base == QLatin1String("VARCHAR") || base == QLatin1String("CHAR") || base == QLatin1String("TEXT") ||
        base == QLatin1String("NVARCHAR") || base == QLatin1String("MEMO")) {
        if (length && paren >= 0) {
            const int close = t.indexOf(QLatin1Char(')'), paren);
            *length = t.mid(paren + 1, close - paren - 1).trimmed().toInt();
        }
        return ColumnType::Text;
    }
    return ColumnType::Variant;
}

Connection::Prepared::~Prepared()
{
    if (stmt)
        sqlite3_finalize(stmt);
}

struct Connection::Caches {
    QHash<QString, std::shared_ptr<Prepared>> jet;     // by the system's SQL text
    QHash<QString, sqlite3_stmt*> native;              // by SQLite SQL text
    QHash<QString, std::shared_ptr<TableInfo>> tables; // by lower-case table name
    uint64_t nativeGeneration = 0;                     // counts the times native statements were finalized
    // The open transaction changed the schema: its rollback takes that back.
    bool schemaChangedInTransaction = false;

    // Drops what was read from the schema: the table descriptions and the
    // statements whose selections were described by them.
    void dropSchemaBound()
    {
        jet.clear();
        tables.clear();
    }
    // SQLite rolls a transaction back by itself on some errors: one that
    // changed the schema and has ended unseen took its change with it.
    void catchUp(sqlite3* db)
    {
        if (schemaChangedInTransaction && sqlite3_get_autocommit(db)) {
            dropSchemaBound();
            schemaChangedInTransaction = false;
        }
    }
    // After each statement the layer ran itself.
    void ran(SchemaEffect effect, sqlite3* db)
    {
        if (effect == SchemaEffect::Changes || (effect == SchemaEffect::Undoes && schemaChangedInTransaction))
            dropSchemaBound();
        schemaChangedInTransaction =
            !sqlite3_get_autocommit(db) && (schemaChangedInTransaction || effect == SchemaEffect::Changes);
    }
};

Connection::Connection() : wait_(std::make_unique<ConnectionWait>()), caches_(std::make_unique<Caches>()) {}

Connection::~Connection() { close(); }

void Connection::open(const QString& path, OpenMode mode)
{
    close();
    // A link at the name would have the run write elsewhere, a FIFO would
    // hold SQLite's open for good: both are said here, naming the file. Only
    // looked at, never opened: the process may hold SQLite's locks on it (a
    // target it has open elsewhere). SQLite's own open refuses the same,
    // should the name change meanwhile.
    const std::optional<sys::FileState> there = checkDatabaseFile(path, mode == OpenMode::Create);
    const bool readOnlyFile = there && !(there->mode & S_IWUSR);

    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    switch (mode) {
    case OpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case OpenMode::ReadWrite:
        // the owner's write bit, as the user sees it (root may write anyway)
        flags |= readOnlyFile ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::Create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    installFileLayer();
    openHandle(utf8(sqliteName(path)), flags, nullptr, path);
}

void Connection::openDescriptor(int fd, const QString& shown)
{
    close();
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        sys::raiseOsError(errno, shown);
    // An empty file would open as an empty database; one shorter than
    // SQLite's header is none either.
    if (st.st_size < 100) {
        const Problem p = damagedDatabase(shown);
        vb::raise(p.number, p.text);
    }
    openHandle(descriptorUri(fd), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, descriptorVfs(), shown);
}

void Connection::openHandle(const QByteArray& name, int flags, const char* vfs, const QString& path)
{
    const Calling calling(*this);
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(name.constData(), &h, flags, vfs);
    const bool opened = rc == SQLITE_OK;
    // A file in WAL mode that may only be read is refused before SQLite
    // reads it (FileLayer.h); no such file is read through a descriptor.
    bool readOnlyWalFile = opened && !vfs && readOnlyWal(h);
    if (opened && !readOnlyWalFile) {
        sqlite3_extended_result_codes(h, 1);
        wait_->install(h, path, busyTimeoutMs_);
        registerCollations(h);
        // SQLite reads the file only on first use: read the schema now, so
        // that a file that is no database, or is locked, fails here.
        sqlite3_stmt* probe = nullptr;
        rc = sqlite3_prepare_v2(h, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(probe) == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(h);
        sqlite3_finalize(probe);
        readOnlyWalFile = rc != SQLITE_OK && walRefused(h, rc);
    }
    if (rc == SQLITE_OK && !readOnlyWalFile) {
        db_ = h;
        path_ = path;
        return;
    }
    const QString msg = sqliteWords(h, rc);
    if (!opened && h)
        rc = sqlite3_extended_errcode(h);
    sqlite3_close(h);
    if (readOnlyWalFile)
        vb::raise(errDbReadOnly, walText(path, false));
    // What the file layer refused is said by name, as the check before says it.
    if (const sys::NotRegular what = opened ? sys::NotRegular::None : refusedOpen(QString::fromUtf8(name));
        what != sys::NotRegular::None)
        vb::raise(errDbOpen, notRegularText(path, what));
    Problem p;
    if (fileProblem(rc, path, &p))
        vb::raise(p.number, p.text);
    vb::raise(errDbOpen, vb::text(QStringLiteral("Die Datenbank '%1' kann nicht geöffnet werden: %2."),
                                  QStringLiteral("Cannot open the database '%1': %2."))
                             .arg(path, msg));
}

namespace {

// The value of a pragma that answers one number; false when it answers none.
bool pragmaValue(sqlite3* db, const char* name, sqlite3_int64* value)
{
    sqlite3_stmt* st = nullptr;
    const bool read =
        sqlite3_prepare_v2(db, (QByteArray("PRAGMA ") + name).constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW;
    if (read)
        *value = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return read;
}

void setPragma(sqlite3* db, const char* name, sqlite3_int64 value)
{
    sqlite3_exec(db, (QByteArray("PRAGMA ") + name + '=' + QByteArray::number(value)).constData(), nullptr, nullptr,
                 nullptr);
}

} // namespace

void Connection::checkIntegrity(Check check)
{
    const Calling calling(*this);
    if (!db_)
        raiseClosed();
    // The full check looks every row up in its table's indexes: with room
    // for the index pages it goes back to, a large file is read about once
    // instead of page by page again and again. The room is given back after.
    constexpr sqlite3_int64 kCheckCacheKib = 32 * 1024;
    sqlite3_int64 cacheSize = 0;
    const bool cacheRaised = check == Check::Full && pragmaValue(db_, "cache_size", &cacheSize);
    if (cacheRaised)
        setPragma(db_, "cache_size", -kCheckCacheKib);
    // A file read through its descriptor is mapped for the check (where the
    // layer finds that safe): SQLite then reads the pages it revisits in
    // place instead of copying each one again. A file read by its name is
    // not: SQLite's own mapping would fault on a file cut short meanwhile.
    sqlite3_int64 mapSize = 0;
    bool mapRaised = false;
    if (descriptorRead(db_).ours) {
        sqlite3_file* file = nullptr;
        sqlite3_int64 fileSize = 0;
        mapRaised = pragmaValue(db_, "mmap_size", &mapSize) &&
                    sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
                    file->pMethods->xFileSize(file, &fileSize) == SQLITE_OK;
        if (mapRaised)
            setPragma(db_, "mmap_size", fileSize);
    }
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, check == Check::Quick ? "PRAGMA quick_check(1)" : "PRAGMA integrity_check(1)", -1,
                                &st, nullptr);
    QByteArray result;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        rc = rc == SQLITE_ROW ? SQLITE_OK : sqlite3_extended_errcode(db_);
    }
    sqlite3_finalize(st);
    if (mapRaised)
        setPragma(db_, "mmap_size", mapSize);
    if (cacheRaised) {
        setPragma(db_, "cache_size", cacheSize);
        sqlite3_db_release_memory(db_);
    }
    // Pages lost under the mapping were read as zeros: whatever SQLite made
    // of them, the file is not the one that was written.
    if (rc != SQLITE_OK && !descriptorRead(db_).cut)
        raiseSqlite(rc, QString());
    if (result != "ok" || descriptorRead(db_).cut) {
        const Problem p = damagedDatabase(path_);
        vb::raise(p.number, p.text);
    }
}

void Connection::clearCaches()
{
    caches_->jet.clear();
    for (sqlite3_stmt* s : std::as_const(caches_->native))
        sqlite3_finalize(s);
    caches_->native.clear();
    ++caches_->nativeGeneration;
    caches_->tables.clear();
    caches_->schemaChangedInTransaction = false;
}

void Connection::close()
{
    if (!db_)
        return;
    const Calling calling(*this);
    clearCaches();
    readSavepoint_.clear();
    readHoldsWriteLock_ = false;
    readNested_.clear();
    if (scratch_) {
        // removes the kept journal file, so that nothing is left beside the file
        sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        scratch_ = false;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool Connection::isOpen() const { return db_ != nullptr; }

bool Connection::inWalMode() const
{
    QByteArray mode;
    return db_ && journalMode(db_, "PRAGMA main.journal_mode", &mode) == SQLITE_OK && mode == "wal";
}

QString Connection::path() const { return path_; }

sqlite3* Connection::handle() const { return db_; }

void Connection::setBusyTimeout(int ms)
{
    busyTimeoutMs_ = ms;
    wait_->setTimeout(ms);
}

void Connection::setWaitQuiet(bool quiet) { wait_->setQuiet(quiet); }

vb::RuntimeError Connection::sqliteError(int rc, const QString& sql) const
{
    const QString msg = sqliteWords(db_, rc);
    int number = errDbSql;
    QString what;
    Problem p;
    if (db_ && walRefused(db_, rc)) {
        return vb::RuntimeError(errDbReadOnly, walText(path_, false));
    } else if (fileProblem(rc, path_, &p)) {
        // the file is at fault, not the statement: no statement text
        return vb::RuntimeError(p.number, p.text);
    } else if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
        number = errDbDuplicate;
        what = vb::text(QStringLiteral("Der Wert würde einen Schlüssel der Tabelle doppelt vergeben (%1)."),
                        QStringLiteral("The value would duplicate a key of the table (%1)."))
                   .arg(msg);
    } else if (msg.startsWith(QLatin1String("no such table"))) {
        number = errDbNoTable;
        what = vb::text(QStringLiteral("Die Tabelle existiert nicht (%1)."),
                        QStringLiteral("The table does not exist (%1)."))
                   .arg(msg);
    } else {
        what = vb::text(QStringLiteral("Die Datenbank hat die Anweisung abgelehnt (%1)."),
                        QStringLiteral("The database refused the statement (%1)."))
                   .arg(msg);
    }
    if (!sql.isEmpty())
        what += vb::text(QStringLiteral(" Anweisung: "), QStringLiteral(" Statement: ")) + sql;
    return vb::RuntimeError(number, what);
}

void Connection::raiseSqlite(int rc, const QString& sql) const { throw sqliteError(rc, sql); }

void Connection::raiseWriteFailed(vb::RuntimeError e) const
{
    if (!db_ || sqlite3_get_autocommit(db_))
        e.endingTheOperation();
    throw e;
}

void Connection::beginRead(const QString& savepoint)
{
    execute(QStringLiteral("SAVEPOINT ") + savepoint);
    readSavepoint_ = savepoint;
    readHoldsWriteLock_ = false;
    readNested_.clear();
}

namespace {

// The file's data version as the connection sees it now: another
// connection's commit changes it, the connection's own do not.
sqlite3_int64 dataVersion(Connection& c)
{
    const Connection::Calling calling(c);
    sqlite3_stmt* st = c.prepareNative(QStringLiteral("PRAGMA data_version"));
    const int rc = sqlite3_step(st);
    const sqlite3_int64 v = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    if (rc != SQLITE_ROW)
        c.raiseSqlite(sqlite3_extended_errcode(c.handle()), QStringLiteral("PRAGMA data_version"));
    return v;
}

} // namespace

void Connection::beforeWrite()
{
    if (readSavepoint_.isEmpty() || readHoldsWriteLock_ || !db_ || sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_WRITE)
        return;
    // SQLite ended it itself (an error that rolls the transaction back).
    if (sqlite3_get_autocommit(db_)) {
        readSavepoint_.clear();
        readNested_.clear();
        return;
    }
    // Marked first: the begin below is a write of its own.
    readHoldsWriteLock_ = true;
    bool released = false, changed = false;
    try {
        // Nothing written yet: ending the read loses nothing of the
        // connection's. Another program may commit before the lock is had:
        // the data version, as the read saw it and under the lock, tells.
        const sqlite3_int64 read = dataVersion(*this);
        execute(QStringLiteral("RELEASE ") + readSavepoint_);
        released = true;
        execute(QStringLiteral("BEGIN IMMEDIATE"));
        changed = dataVersion(*this) != read;
    } catch (vb::RuntimeError& e) {
        readHoldsWriteLock_ = false;
        // The read goes on; nothing of the write was made, and no later
        // step may act on it.
        if (released) {
            if (db_ && !sqlite3_get_autocommit(db_))
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            resumeRead();
        }
        e.endingTheOperation();
        throw;
    }
    if (changed) {
        // What the operation read is not what the file holds: writing on it
        // would undo or contradict the other's change unseen. The lock goes
        // before the box.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        readHoldsWriteLock_ = false;
        resumeRead();
        vb::RuntimeError e(
            errDbChanged,
            vb::text(QStringLiteral("Die Datenbank '%1' wurde von einem anderen Benutzer oder Programm geändert, "
                                    "nachdem der Vorgang aus ihr gelesen hatte; es wurde nichts geschrieben. Bitte "
                                    "den Vorgang wiederholen."),
                     QStringLiteral("The database '%1' was changed by another user or program after the operation "
                                    "had read from it; nothing was written. Please repeat the operation."))
                .arg(path_));
        e.endingTheOperation();
        throw e;
    }
    execute(QStringLiteral("SAVEPOINT ") + readSavepoint_);
    for (const QString& nested : readNested_)
        execute(QStringLiteral("SAVEPOINT ") + nested);
}

void Connection::resumeRead()
{
    bool resumed = db_ && sqlite3_get_autocommit(db_);
    for (size_t i = 0; resumed && i <= readNested_.size(); ++i) {
        const QByteArray again =
            (QStringLiteral("SAVEPOINT ") + (i == 0 ? readSavepoint_ : readNested_[i - 1])).toUtf8();
        resumed = sqlite3_exec(db_, again.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    if (!resumed) {
        readSavepoint_.clear();
        readNested_.clear();
    }
}

void Connection::endRead(bool keep)
{
    if (readSavepoint_.isEmpty())
        return;
    readSavepoint_.clear();
    readHoldsWriteLock_ = false;
    readNested_.clear();
    // SQLite may have ended it itself (a failed write that rolls back).
    if (!db_ || sqlite3_get_autocommit(db_))
        return;
    if (!keep) {
        execute(QStringLiteral("ROLLBACK"));
        return;
    }
    try {
        execute(QStringLiteral("COMMIT"));
    } catch (const vb::RuntimeError&) {
        // A commit that waited in vain leaves the transaction open, and with
        // it the write lock every other writer would wait on.
        if (db_ && !sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        caches_->catchUp(db_);
        throw;
    }
}

void Connection::beginSavepoint(const QString& name)
{
    execute(QStringLiteral("SAVEPOINT ") + name);
    if (!readSavepoint_.isEmpty())
        readNested_.push_back(name);
}

void Connection::endSavepoint(const QString& name, bool keep)
{
    // Gone with it, whatever SQLite answers: those opened within it too.
    const auto it = std::find(readNested_.begin(), readNested_.end(), name);
    readNested_.erase(it, readNested_.end());
    if (!keep)
        execute(QStringLiteral("ROLLBACK TO ") + name);
    execute(QStringLiteral("RELEASE ") + name);
}

void raiseClosed()
{
    vb::raise(errDbClosed, vb::text(QStringLiteral("Der Vorgang ist bei geschlossenem Objekt nicht zulässig."),
                                    QStringLiteral("Operation is not allowed when the object is closed.")));
}

static void requireOpenHandle(sqlite3* db)
{
    if (!db)
        raiseClosed();
}

std::shared_ptr<Connection::Prepared> Connection::prepare(const QString& jetSql)
{
    const Calling calling(*this);
    requireOpenHandle(db_);
    caches_->catchUp(db_);
    auto it = caches_->jet.constFind(jetSql);
    if (it != caches_->jet.constEnd()) {
        sqlite3_stmt* s = it.value()->stmt;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return it.value();
    }
    const SqlTranslation tr = translateJet(jetSql);
    auto p = std::make_shared<Prepared>();
    p->sql = tr.sql;
    p->simpleSelect = tr.simpleSelect;
    p->table = tr.table;
    const QByteArray text = utf8(tr.sql);
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(db_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &p->stmt, &tail);
    if (rc != SQLITE_OK)
        raiseSqlite(rc, jetSql);
    if (!p->stmt) // blank or a comment only
        vb::raise(errDbSql,
                  vb::text(QStringLiteral("Die Anweisung ist leer."), QStringLiteral("The statement is empty.")));
    while (tail && *tail && (*tail == ' ' || *tail == '\t' || *tail == '\r' || *tail == '\n' || *tail == ';'))
        ++tail;
    if (tail && *tail)
        vb::raise(errDbSql, vb::text(QStringLiteral("Hier ist nur eine Anweisung zulässig. Anweisung: "),
                                     QStringLiteral("Only one statement is allowed here. Statement: ")) +
                                jetSql);
    if (caches_->jet.size() >= kMaxJetStatements)
        caches_->jet.clear();
    caches_->jet.insert(jetSql, p);
    return p;
}

sqlite3_stmt* Connection::prepareNative(const QString& sql)
{
    const Calling calling(*this);
    requireOpenHandle(db_);
    auto it = caches_->native.constFind(sql);
    if (it != caches_->native.constEnd()) {
        sqlite3_reset(it.value());
        sqlite3_clear_bindings(it.value());
        return it.value();
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = utf8(sql);
    const int rc =
        sqlite3_prepare_v3(db_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK)
        raiseSqlite(rc, sql);
    if (caches_->native.size() >= kMaxNativeStatements) {
        for (sqlite3_stmt* s : std::as_const(caches_->native))
            sqlite3_finalize(s);
        caches_->native.clear();
        ++caches_->nativeGeneration;
    }
    caches_->native.insert(sql, stmt);
    return stmt;
}

uint64_t Connection::nativeGeneration() const { return caches_->nativeGeneration; }

int Connection::execute(const QString& jetSql) { return execute(jetSql, {}); }

namespace {

// The statement's first word, past blanks and comments.
const char* firstWord(const char* s)
{
    for (;;) {
        while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n' || *s == '\f')
            ++s;
        if (s[0] == '-' && s[1] == '-') {
            while (*s && *s != '\n')
                ++s;
        } else if (s[0] == '/' && s[1] == '*') {
            const char* close = std::strstr(s + 2, "*/");
            s = close ? close + 2 : s + std::strlen(s);
        } else {
            return s;
        }
    }
}

bool isWord(const char* at, const char* word)
{
    const size_t n = std::strlen(word);
    if (sqlite3_strnicmp(at, word, int(n)) != 0)
        return false;
    const char next = at[n];
    return !((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') || (next >= '0' && next <= '9') ||
             next == '_');
}

SchemaEffect schemaEffect(sqlite3_stmt* stmt, const char* word, bool readOnly)
{
    // A transaction's begin and end change no table (BEGIN IMMEDIATE and
    // EXCLUSIVE are not read-only only because they take the write lock).
    if (sqlite3_stmt_isexplain(stmt) || isWord(word, "BEGIN") || isWord(word, "COMMIT") || isWord(word, "END") ||
        isWord(word, "SAVEPOINT") || isWord(word, "RELEASE"))
        return SchemaEffect::None;
    // read-only, yet it takes back what the transaction changed
    if (isWord(word, "ROLLBACK"))
        return SchemaEffect::Undoes;
    // read-only too, yet they change the tables a name finds
    if (isWord(word, "ATTACH") || isWord(word, "DETACH"))
        return SchemaEffect::Changes;
    // Pragmas set the connection's and the file's ways, not the tables, but
    // for the two that rewrite the schema or have it read again.
    if (isWord(word, "PRAGMA"))
        return strcasestr(word, "writable_schema") || strcasestr(word, "schema_version") ? SchemaEffect::Changes
                                                                                         : SchemaEffect::None;
    return readOnly ? SchemaEffect::None : SchemaEffect::Changes;
}

struct Ran {
    int changes = 0; // the rows a DML statement changed
    SchemaEffect effect = SchemaEffect::None;
};

// Steps a statement to its end.
Ran runToEnd(Connection& cnn, sqlite3* db, sqlite3_stmt* stmt, const QString& jetSql)
{
    if (!sqlite3_stmt_readonly(stmt))
        cnn.beforeWrite();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {}
    if (rc != SQLITE_DONE) {
        const bool write = !sqlite3_stmt_readonly(stmt);
        sqlite3_reset(stmt);
        if (write)
            cnn.raiseWriteFailed(cnn.sqliteError(rc, jetSql));
        cnn.raiseSqlite(rc, jetSql);
    }
    const char* word = firstWord(sqlite3_sql(stmt));
    const bool readOnly = sqlite3_stmt_readonly(stmt);
    Ran ran;
    if (isWord(word, "INSERT") || isWord(word, "UPDATE") || isWord(word, "DELETE") || isWord(word, "REPLACE") ||
        (isWord(word, "WITH") && !readOnly))
        ran.changes = sqlite3_changes(db);
    else
        ran.effect = schemaEffect(stmt, word, readOnly);
    sqlite3_reset(stmt);
    return ran;
}

} // namespace

int Connection::execute(const QString& jetSql, const vb::VariantList& params)
{
    const Calling calling(*this);
    requireOpenHandle(db_);
    caches_->catchUp(db_);
    auto bindAll = [&](sqlite3_stmt* stmt, int* next) {
        const int n = sqlite3_bind_parameter_count(stmt);
        for (int i = 1; i <= n; ++i) {
            if (*next >= params.size())
                vb::raise(errDbSql,
                          vb::text(QStringLiteral("Für Parameter %1 wurde kein Wert angegeben. Anweisung: %2"),
                                   QStringLiteral("No value given for parameter %1. Statement: %2"))
                              .arg(*next + 1)
                              .arg(jetSql));
            bindVariant(stmt, i, params[(*next)++]);
        }
    };

    // One statement, seen before: from the cache.
    auto hit = caches_->jet.constFind(jetSql);
    if (hit != caches_->jet.constEnd()) {
        std::shared_ptr<Prepared> p = hit.value();
        sqlite3_reset(p->stmt);
        sqlite3_clear_bindings(p->stmt);
        int next = 0;
        bindAll(p->stmt, &next);
        const Ran ran = runToEnd(*this, db_, p->stmt, jetSql);
        caches_->ran(ran.effect, db_);
        return ran.changes;
    }

    const SqlTranslation tr = translateJet(jetSql);
    const QByteArray text = utf8(tr.sql);
    const char* pos = text.constData();
    const char* end = pos + text.size();
    int changes = 0;
    int next = 0;
    bool first = true;
    while (pos < end) {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db_, pos, int(end - pos), &stmt, &tail);
        if (rc != SQLITE_OK)
            raiseSqlite(rc, jetSql);
        pos = tail;
        if (!stmt)
            continue; // blank or comment
        const char* rest = tail;
        while (rest < end && (*rest == ' ' || *rest == '\t' || *rest == '\r' || *rest == '\n' || *rest == ';'))
            ++rest;
        const bool only = first && rest == end;
        first = false;
        struct Finalizer {
            sqlite3_stmt* s;
            ~Finalizer() { sqlite3_finalize(s); }
        } fin{stmt};
        bindAll(stmt, &next);
        const Ran ran = runToEnd(*this, db_, stmt, jetSql);
        caches_->ran(ran.effect, db_);
        changes += ran.changes;
        if (ran.effect != SchemaEffect::Changes) {
            if (only) {
                // keep it for the next time the same statement comes
                auto p = std::make_shared<Prepared>();
                p->sql = tr.sql;
                p->stmt = stmt;
                p->simpleSelect = tr.simpleSelect;
                p->table = tr.table;
                if (caches_->jet.size() >= kMaxJetStatements)
                    caches_->jet.clear();
                caches_->jet.insert(jetSql, p);
                fin.s = nullptr;
            }
        }
    }
    return changes;
}

void Connection::setScratchDurability(bool scratch)
{
    requireOpenHandle(db_);
    // Always a rollback journal: the database file itself is whole whenever no
    // write runs, so it can be copied while the connection stays open. The
    // scratch copy keeps its journal file between writes (PERSIST) instead of
    // creating and deleting it on every row, and does not wait for the disk.
    execute(scratch ? QStringLiteral("PRAGMA synchronous=OFF") : QStringLiteral("PRAGMA synchronous=FULL"));
    execute(scratch ? QStringLiteral("PRAGMA journal_mode=PERSIST") : QStringLiteral("PRAGMA journal_mode=DELETE"));
    scratch_ = scratch;
}

void Connection::forgetTableInfo() { caches_->tables.clear(); }

const TableInfo& Connection::tableInfo(const QString& table)
{
    const Calling calling(*this);
    requireOpenHandle(db_);
    caches_->catchUp(db_);
    const QString key = table.toLower();
    auto it = caches_->tables.constFind(key);
    if (it != caches_->tables.constEnd())
        return *it.value();
    auto info = std::make_shared<TableInfo>();
    info->name = table;
    sqlite3_stmt* stmt = nullptr;
    const QString sql = QStringLiteral("PRAGMA table_info(%1)").arg(quote(table));
    const QByteArray text = utf8(sql);
    int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        raiseSqlite(rc, sql);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ColumnInfo c;
        c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        c.declaredType = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)));
        c.type = columnTypeOf(c.declaredType, &c.length);
        c.hasDefault = sqlite3_column_type(stmt, 4) != SQLITE_NULL;
        c.primaryKey = sqlite3_column_int(stmt, 5) != 0;
        info->columns.push_back(c);
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        raiseSqlite(rc, sql);
    if (info->columns.empty())
        vb::raise(errDbNoTable, vb::text(QStringLiteral("Die Tabelle '%1' gibt es in '%2' nicht."),
                                         QStringLiteral("The table '%1' does not exist in '%2'."))
                                    .arg(table, path_));
    caches_->tables.insert(key, info);
    return *info;
}

} // namespace db
