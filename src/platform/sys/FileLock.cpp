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

// A lock file in a folder shared by several users is created by one of them:
// the others may only read it, which is enough for flock().
int openLockFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EACCES) {
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT)
            errno = EACCES; // not there, and not to be made here
    }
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
    // Record who holds it, for a person looking at the folder.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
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
