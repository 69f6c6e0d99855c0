#pragma once

// A file that the process may only read, though it may write the folder it
// lies in: the file bound onto itself read-only, as root may mount (for root
// no right of the file's own says no). SQLite then opens it read-only, as it
// does a file of another user's that it may only read.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mount.h>

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path) : path_(QFile::encodeName(path))
    {
        bound_ = ::mount(path_.constData(), path_.constData(), nullptr, MS_BIND, nullptr) == 0;
        made_ = bound_ &&
                ::mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }
    ~ReadOnlyFile()
    {
        if (bound_)
            ::umount2(path_.constData(), MNT_DETACH);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool made() const { return made_; }

private:
    QByteArray path_;
    bool bound_ = false;
    bool made_ = false;
};
