#include "platform/sys/FileLock.h"

#include "platform/sys/Files.h"
#include "platform/vb/Errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

namespace {

[[noreturn]] void failed(const QString& path, int err)
{
    if (err == ENOENT || err == ENOTDIR)
        vb::raise(76, vb::standardDescription(76) + QStringLiteral(": ") + QDir::toNativeSeparators(path));
    raiseOsError(err, path);
}

// A lock file lies in a folder that other users may write: whatever stands
// at its name is never followed (a link), never waited on (a FIFO) and never
// truncated or written; the lock is the flock(), not the content. A new one
// is made here without write rights for others, who need only read it to
// lock it.
int openLockFile(const QString& path)
{
    NotRegular what = NotRegular::None;
    int fd = -1;
    // Between a look that finds no file and the making of one another run
    // may make it, or remove it: a few rounds settle that.
    for (int round = 0; fd < 0 && round < 8 && what == NotRegular::None; ++round) {
        fd = openRegularFile(path, O_RDWR, &what);
        if (fd < 0 && errno == EACCES)
            fd = openRegularFile(path, O_RDONLY, &what);
        if (fd >= 0 || errno != ENOENT)
            break;
        fd = openRegularFile(path, O_RDWR | O_CREAT | O_EXCL, &what, 0644);
        // Readable by all whatever the maker's file mode mask: a run of
        // another user that cannot open it cannot lock it.
        if (fd >= 0)
            (void)::fchmod(fd, 0644);
        else if (errno != EEXIST)
            break;
    }
    if (what != NotRegular::None)
        raiseWrongPath(QStringLiteral("Die Sperrdatei"), QStringLiteral("The lock file"), path, notRegularText(what));
    if (fd < 0)
        failed(path, errno);
    return fd;
}

} // namespace

FileLock::~FileLock() { release(); }

bool FileLock::tryAcquire(const QString& path) { return acquire(path, 0); }

bool FileLock::acquire(const QString& path, int timeoutMs, const std::function<void()>& whileWaiting)
{
    release();
    // flock() belongs to the open file, so a second open in this process
    // conflicts too, as another process would.
    const int fd = openLockFile(path);
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int err = errno;
            ::close(fd);
            failed(path, err);
        }
        if (waited.elapsed() >= timeoutMs) {
            ::close(fd);
            return false;
        }
        if (whileWaiting) {
            try {
                whileWaiting();
            } catch (...) {
                ::close(fd);
                throw;
            }
        }
        QThread::msleep(5);
    }
    fd_ = fd;
    return true;
}

void FileLock::release()
{
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

} // namespace sys
