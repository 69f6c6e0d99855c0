#pragma once

// A small file system of its own (tmpfs) mounted on a new folder, where the
// process may mount one (as root); otherwise just the folder. For the faults
// a user's disk has: full, or read-only.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>

class OwnFileSystem {
public:
    explicit OwnFileSystem(const QString& folder, const char* options = "size=1m") : path_(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        mounted_ = ::mount("tmpfs", path_.constData(), "tmpfs", 0, options) == 0;
    }
    ~OwnFileSystem()
    {
        if (mounted_)
            ::umount2(path_.constData(), MNT_DETACH);
    }
    OwnFileSystem(const OwnFileSystem&) = delete;
    OwnFileSystem& operator=(const OwnFileSystem&) = delete;
    bool mounted() const { return mounted_; }
    // From now on read-only; false when it is not a file system of its own.
    bool makeReadOnly()
    {
        return mounted_ && ::mount(nullptr, path_.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QByteArray path_;
    bool mounted_ = false;
};
