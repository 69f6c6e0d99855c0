#pragma once

#include <QString>

#include <functional>
#include <optional>

struct sqlite3;

namespace sys {
enum class NotRegular;
}

namespace db {

// Every file SQLite opens goes through the program's own open (SQLite's unix
// file layer lets a program replace the system calls it makes): without
// following a link at the name and without waiting, checked on the
// descriptor to be a regular file (a folder where SQLite opens one to sync
// it), in a held folder through the folder's descriptor (sys::HeldFolder),
// as are its looks at a name (stat, lstat, access). So no race between a check and SQLite's open can make
// a run wait on a FIFO or write through a link. Installed once, before the
// first database is opened; every opening in this layer calls it.
void installFileLayer();

// Whether db's main database is in WAL mode by its header, read from
// SQLite's own descriptor of it, and this user may only read it. SQLite's
// first read of such a file would make a -wal and -shm of this user's beside
// it, which keep the other users out: the layer never lets SQLite make them
// beside a file the user may not write (a switch to WAL mode after this look
// makes that read fail), and every open asks this first, to say why.
bool readOnlyWal(sqlite3* db);
// SQLite's failure rc on db is that of a WAL it could not open beside such a
// file, put in WAL mode after that look: the layer made none.
bool walRefused(sqlite3* db, int rc);

// What stood at path when SQLite's last open of it in this thread was
// refused; None when it was not refused (or opened since).
sys::NotRegular refusedOpen(const QString& path);

// What the run may not do with a regular file at a journal name.
enum class JournalDenied { None, Read, Write };
// What SQLite met at one of a database's journal names (-journal, -wal,
// -shm) in this thread: a link, a folder, a FIFO, ... there (what), or a file
// the run may not read or write (denied). Only while it still stands there.
struct RefusedJournal {
    QString suffix; // "-journal", "-wal" or "-shm"
    sys::NotRegular what;
    JournalDenied denied;
    unsigned owner; // whose it is
};
// The latest refusal at a journal name of the database at path (named as the
// caller names it; SQLite's name for it is found as the layer gives it).
std::optional<RefusedJournal> refusedJournal(const QString& database);

// What stands at the database's -journal name where SQLite found a hot
// journal there that it did not open (a read-only connection leaves it
// alone): anything but a regular file, or one this user may not write.
// None where nothing stands there, or a journal the user's own open could
// play back.
std::optional<RefusedJournal> standingJournal(const QString& database);

// Tests only: runs in SQLite's open, with the path, just before the file is
// opened; an empty function removes it.
void setBeforeOpenForTests(std::function<void(const QString&)> hook);

} // namespace db
