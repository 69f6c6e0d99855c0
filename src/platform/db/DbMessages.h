#pragma once

#include "platform/db/FileLayer.h"
#include "platform/sys/Files.h"

#include <QString>

struct sqlite3;

#include <initializer_list>

// The database layer's descriptions of file-level failures, in the run's
// language (German or English), each naming the file.
namespace db {

struct Problem {
    int number = 0;
    QString text;
};

// A file-level condition of an SQLite result code (not a database or damaged,
// locked, read-only, disk full, access denied): true and the problem; false
// for anything else (a refused statement, ...). Where SQLite, in this thread,
// met something at one of the database's journal names that still stands
// there (refusedJournal), a failure to open, read or write is said of that
// name (errDbOpen): one place for every database and every open.
bool fileProblem(int sqliteCode, const QString& path, Problem* out);

// SQLite's words for its last failure on h (for rc where there is no h),
// with the held folders' own names of files put back as their paths.
QString sqliteWords(sqlite3* h, int rc);

// The file is not a database or is damaged.
Problem damagedDatabase(const QString& path);

// "Could not find file ..." in the run's language.
QString fileNotFoundText(const QString& path);

// "The database '...' cannot be read: <why>." in the run's language.
QString unreadableDatabaseText(const QString& path, const QString& why);

// "The database '...' is a folder" (a link, a FIFO, ...) in the run's language.
QString notRegularText(const QString& path, sys::NotRegular what);
// "The journal '...-wal' of the database '...' is a folder" (a link, a FIFO,
// ..., may not be written by this user) in the run's language.
QString journalText(const QString& database, const RefusedJournal& journal);

// What stands at the database's journal names (suffixes) that is another
// user's, or no regular file, each named with whose it is (journalText),
// each after a blank: the user knows whom to ask. Empty where nothing such
// stands there.
QString foreignJournalsText(const QString& database, std::initializer_list<const char*> suffixes);

// A database in WAL mode whose WAL cannot be taken into the file: another
// program has it open (inUse), or the run may not write it; what stands
// beside it is named (foreignJournalsText).
QString walText(const QString& path, bool inUse);

// An operating-system error number as the user reads it.
using sys::osErrorText;

} // namespace db
