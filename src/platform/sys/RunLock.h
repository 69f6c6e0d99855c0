#pragma once

#include <QString>

namespace sys {

// An exclusive lock on a file, held for the life of the object. The
// operating system releases it when the process ends in any way, so a crash
// never leaves a stale lock: the file itself may stay, unlocked.
class RunLock {
public:
    RunLock() = default;
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // false when another holder has it (also another object of this process).
    // Throws vb::RuntimeError when the file cannot be created.
    bool tryAcquire(const QString& path);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace sys
