#pragma once

#include "platform/sys/Files.h"

#include <QString>

#include <functional>
#include <optional>

struct sqlite3;

namespace db {

// Looks at what stands at path as every database is first looked at,
// without following a link at its name and without opening it (closing a
// descriptor of a file drops the process's SQLite locks on it). Throws
// errDbOpen naming the database when something other than a regular file
// stands there (a link, a folder, a FIFO, a socket, a device), and
// errDbFileNotFound when nothing does, unless mayBeMissing. What stands
// there; none when nothing does or the look failed otherwise (errno says
// why), which is left to the opening that follows.
std::optional<sys::FileState> checkDatabaseFile(const QString& path, bool mayBeMissing = false);
// Opens the file at path as every database is first opened: without
// following a link at its name and without waiting on a FIFO or a device,
// checked to be a regular file (sys::openRegularFile), its failures raised
// as checkDatabaseFile raises them. Its descriptor, or -1 when nothing is
// there and mayBeMissing, or when the open failed otherwise (errno says why).
int openDatabaseFile(const QString& path, bool mayBeMissing = false);

// The name SQLite is given for the database at path. SQLite's no-follow
// refuses a link anywhere on the path, a linked project folder included;
// only one at the file's own name is meant, so the folder is resolved. A
// file in a held folder (the user's) gets the folder's own name for it
// (sys::heldName), which the file layer takes to the folder's descriptor.
QString sqliteName(const QString& path);

// Writes a compacted copy of the database file src to dest, a new file made
// there (O_EXCL: nothing at that name, no link, is ever written through) and
// written once by VACUUM INTO, which opens it again by its name: dest's
// folder must be one in which nobody else can put a file (sys::ownFolder).
// It is read back from its descriptor by check (beside src's), which throws
// when it is no sound database, and gets src's mode. Where placeAt is given
// (a name in dest's folder), the file then lands there as every replacement
// does (sys::ReplacementFile), its journals removed first; where it does not
// land (sys::NotLanded), *kept, where given, holds the checked file. Throws
// vb::RuntimeError; on failure no file of this call stays, and what stood at
// dest's name stays as it was.
void compactInto(const QString& src, const QString& dest, const sys::WrittenCheck& check = {},
                 const QString& placeAt = {}, sys::Descriptor* kept = nullptr);

// Copies source over target so that target is either the old or the complete
// new file: a temporary file in target's folder, fsync, check on its
// descriptor, rename. Target's journal files go with the file they belong
// to: once the new file stands at target in place of what may be displaced
// (*replacing's only) and only while it stands there, else just before the
// rename; a file taken from target's name and set aside takes them along. Throws vb::RuntimeError
// (what check throws as it is); on failure target is untouched and no
// temporary file stays, but where another file was renamed into target's
// place meanwhile (sys::copyOpenFile); sys::OtherFileThere where another file
// than the one that may be displaced stands there; sys::SetAside where one
// taken from there could not be put back. *digest, where given, is
// the digest of what was written, known when beforeReplace runs (before the
// file gets a name beside target, before the rename and before the journals
// go: it may still stop the replacement by throwing).
// Where sourceFd is given, the source is read from that descriptor (left
// open), source only naming it.
// *replacing, where given, says what the new file gets and what it may
// displace, and learns what landed (sys::Replacing).
void replaceFileAtomically(const QString& target, const QString& source, const sys::WrittenCheck& check = {},
                           QByteArray* digest = nullptr, const std::function<void()>& beforeReplace = {},
                           int sourceFd = -1, sys::Replacing* replacing = nullptr);

// The journal mode of db's main database as a PRAGMA on it (a query or a
// change of the mode) gives it back, in lower case; SQLite's error code.
int journalMode(sqlite3* db, const char* pragma, QByteArray* mode);

// What SQLite puts after a database's name for its journal files.
inline constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

// Removes the journal files of a database file (-journal, -wal, -shm): SQLite
// plays a journal it finds into whatever file then has that name. Throws
// vb::RuntimeError (errDbFileOp) when one stays.
void removeJournals(const QString& database);

// sys::copyFile over a database file, its journal files removed as
// replaceFileAtomically removes them; the source opened as
// checkDatabaseFile opens it, and its failures raised as that raises them,
// other failures as sys::copyFile's.
void copyOverDatabase(const QString& source, const QString& target, const sys::WrittenCheck& check = {},
                      QByteArray* digest = nullptr, const std::function<void()>& beforeReplace = {},
                      sys::Replacing* replacing = nullptr);

// copyOverDatabase from the source's descriptor, held open by the caller
// (under SQLite's lock: DatabaseHold) and left open.
void copyHeldDatabase(int fd, const QString& source, const QString& target, const sys::WrittenCheck& check = {},
                      QByteArray* digest = nullptr, const std::function<void()>& beforeReplace = {},
                      sys::Replacing* replacing = nullptr);

// A read lock on SQLite's reserved byte of the file open as fd, held until
// the process closes any descriptor of it: no other process writes it, nor
// plays a journal into it, meanwhile. False while another holds the write lock.
bool holdReservedByte(int fd);

} // namespace db
