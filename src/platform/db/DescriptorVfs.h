#pragma once

#include <QByteArray>

namespace db {

// A read-only SQLite file layer that reads a database from a descriptor the
// program holds, never by a name: what is read is the very file that was
// written, however its name has changed since. It reads with pread through
// SQLite's own bounded page cache, so no copy of the file is held in memory,
// and a file cut short while it is read gives a damaged database, never a
// fault. The descriptor must stay open while the connection is.
const char* descriptorVfs();
// The URI to open with descriptorVfs() (SQLITE_OPEN_URI | SQLITE_OPEN_READONLY)
// for the file open at fd.
QByteArray descriptorUri(int fd);

} // namespace db
