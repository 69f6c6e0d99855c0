#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

struct sqlite3;

namespace sys {
enum class NotRegular;
}

namespace db {

// Every file SQLite opens goes through the program's own open (SQLite's unix
// file layer lets a program replace the system calls it makes, and the layer
// stands before it as SQLite's default): without
// following a link at the name and without waiting, checked on the
// descriptor to be a regular file (a folder where SQLite opens one to sync
// it), in a held folder through the folder's descriptor (sys::HeldFolder),
// as are its looks at a name (stat, lstat, access, readlink). So no race between a check and SQLite's open can make
// a run wait on a FIFO or write through a link. SQLite opens no super-journal
// through it (the program never writes a transaction over several
// databases) and deletes nothing but a journal name (-journal, -wal, -shm) of
// a database it opened and the temporary files it made itself. Installed
// once, before the first database is opened; every opening in this layer
// calls it.
void installFileLayer();

// While it lives, SQLite's opens of the database path (the name SQLite is
// given, as sqliteName gives it) get the file open as fd, whatever file
// stands at the name by then: SQLite reads the very file the caller opened
// and looked at. A link there SQLite resolves before it opens: the caller
// opens with SQLITE_OPEN_NOFOLLOW, which refuses it. Its journals are opened
// by their names beside it. One at a time, in one thread; fd stays open
// while it lives.
class OpenAs {
public:
    OpenAs(const QByteArray& path, int fd);
    ~OpenAs();
    OpenAs(const OpenAs&) = delete;
    OpenAs& operator=(const OpenAs&) = delete;
};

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

// What the run may not do with a regular file at a journal name: read it,
// write it, or play it back: a hot journal of a transaction over several
// databases (it names a super-journal), which this program never writes, so
// never its own. SQLite would play it back and then delete the file it names.
enum class JournalDenied { None, Read, Write, SuperJournal };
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

// What stands at the database's journal name suffix ("-wal", ...) that is
// not a regular file of this user's own: anything but a regular file
// (what), or another user's file, with what this user may not do with it
// (denied: None where the user may read and write it). None where nothing
// stands there, or a file of the user's own.
std::optional<RefusedJournal> foreignJournal(const QString& database, const char* suffix);

// Whether the file open at fd is a hot rollback journal (its first byte is
// not zero: SQLite would play it back) that ends with a super-journal record
// naming a file, as SQLite reads one: the name (not beginning with a zero
// byte, no longer than SQLite's longest path), its length and checksum, the
// journal's magic. Where any of these is wrong SQLite ignores the record and
// plays the journal back; so does the layer. Read from the descriptor alone;
// SQLite never reads such a journal through this layer, nor opens or deletes
// what it names. Where named is given, the name is put there (up to a zero
// byte, as SQLite reads it).
bool namesSuperJournal(int fd, QByteArray* named = nullptr);

// Tests only: runs in SQLite's open, with the path, just before the file is
// opened; an empty function removes it.
void setBeforeOpenForTests(std::function<void(const QString&)> hook);
// Tests only: runs where SQLite opens a database the layer does not know
// yet, with SQLite's name for it, after the list of those it knows was read
// and before the name is put in it; an empty function removes it.
void setBeforeNotingOpenedForTests(std::function<void(const QString&)> hook);

} // namespace db
