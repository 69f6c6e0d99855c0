#pragma once

// The process's file mode mask set for a while and given back however the
// test ends, and the mode of a file as a test compares it.

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

class FileModeMask {
public:
    explicit FileModeMask(mode_t mask) : before_(::umask(mask)) {}
    ~FileModeMask() { ::umask(before_); }
    FileModeMask(const FileModeMask&) = delete;
    FileModeMask& operator=(const FileModeMask&) = delete;

private:
    mode_t before_;
};

// The masks a user may have: the usual one, and the one that lets the group
// write (Debian's for users in a group of their own).
inline constexpr mode_t kFileModeMasks[] = {022, 002};

// The permission bits of what stands at path (not followed), or -1.
inline int fileMode(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}
