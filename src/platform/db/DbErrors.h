#pragma once

// Run-time error numbers raised by the database layer (one place for all).
// Numbers follow the file database engine the system was written against, so
// that boxes show familiar numbers; the descriptions are our own.
namespace db {

enum DbError : int {
    errDbNoCurrentRecord = 3021, // "Either BOF or EOF is True, or the current record has been deleted. ..."
    errDbDuplicate = 3022,       // a unique index or primary key refuses the value
    errDbFileNotFound = 3024,    // the database file does not exist
    errDbDiskFull = 3026,        // not enough space on the disk
    errDbReadOnly = 3027,        // the database (or its folder) is read-only
    errDbFileOp = 3051,          // a file operation (copy, rename, compaction) failed
    errDbSql = 3075,             // the statement was refused (syntax, unknown column, ...)
    errDbNoTable = 3078,         // the statement names a table that does not exist
    errDbTextTooLong = 3163,     // text longer than the column allows
    errDbRecordDeleted = 3167,   // the row to update is no longer in the file
    errDbChanged = 3197,         // another connection changed the file between a read and the write on it
    errDbLocked = 3218,          // the file stayed locked by another connection past the time-out
    errDbNotUpdatable = 3251,    // the recordset is not a single-table selection (no rowid)
    errDbItemNotFound =
        3265,                // "Item cannot be found in the collection corresponding to the requested name or ordinal."
    errDbNotDatabase = 3343, // the file is not a database, or is damaged
    errDbType = 3421,        // the value does not fit the column's type
    errDbClosed = 3704,      // "Operation is not allowed when the object is closed."
    errDbOpen = 3709,        // the connection cannot be used / opened
};

// errDbClosed: the connection or recordset is not open.
[[noreturn]] void raiseClosed();

} // namespace db
