#pragma once

#include <QString>

#include <functional>

namespace sys {

// An exclusive lock on a file, held for the life of the object. The
// operating system releases it when the process ends in any way, so a crash
// never leaves a stale lock: the file itself may stay, unlocked. Another
// object on the same file conflicts too, in this process as in another.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // false when another holder has it. Throws vb::RuntimeError when the file
    // cannot be created or opened, and 75 when what has the file's name is
    // not a regular file (a link, a folder, a FIFO): it is left as it is.
    bool tryAcquire(const QString& path);
    // Waits at most timeoutMs for the lock, calling whileWaiting between
    // tries; false when the time ran out. Throws as tryAcquire, and passes on
    // what whileWaiting throws (the wait ends, nothing held).
    bool acquire(const QString& path, int timeoutMs, const std::function<void()>& whileWaiting = {});
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace sys
