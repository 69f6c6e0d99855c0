#pragma once

#include <QString>

#include <functional>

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

// What stood at path when SQLite's last open of it in this thread was
// refused; None when it was not refused (or opened since).
sys::NotRegular refusedOpen(const QString& path);

// Tests only: runs in SQLite's open, with the path, just before the file is
// opened; an empty function removes it.
void setBeforeOpenForTests(std::function<void(const QString&)> hook);

} // namespace db
