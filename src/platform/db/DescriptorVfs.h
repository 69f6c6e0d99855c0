#pragma once

#include <QByteArray>

#include <functional>

struct sqlite3;

namespace db {

// A SQLite file layer that reads a database from a descriptor the
// program holds, never by a name: what is read is the very file that was
// written, however its name has changed since. No copy of the file is held
// in memory: it reads with pread through SQLite's bounded page cache, or,
// when the connection sets mmap_size, through a read-only mapping of the file
// where nobody but the user can write it (a regular file of the user's own,
// no write right for group or others). A file cut short while it is read
// gives a damaged database, never a fault. The descriptor (never closed
// here, which would drop the process's locks on the file) must stay open
// while the connection is. It writes only a database into a file of the
// program's own (descriptorWriteUri).
const char* descriptorVfs();
// The URI to open with descriptorVfs() (SQLITE_OPEN_URI | SQLITE_OPEN_READONLY)
// for the file open at fd.
QByteArray descriptorUri(int fd);
// The URI to write (SQLITE_OPEN_URI | SQLITE_OPEN_READWRITE) a database into
// the file open at fd for reading and writing, one no other process can
// reach (made without a name): nothing is locked, and as no journal is made
// here, the connection's journal_mode must be OFF before it writes.
QByteArray descriptorWriteUri(int fd);

// How db's main database is read.
struct DescriptorRead {
    bool ours = false;   // through this layer
    bool mapped = false; // through a mapping, now
    bool cut = false;    // a read of a mapping found pages lost: the file was cut short or failed
};
DescriptorRead descriptorRead(sqlite3* db);

// Tests only: runs with the descriptor each time the layer has mapped a file,
// before SQLite reads through the mapping; an empty function removes it.
void setMappedForTests(std::function<void(int fd)> hook);

} // namespace db
