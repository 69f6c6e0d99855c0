#include "platform/db/FileLayer.h"

#include "platform/sys/Files.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

struct Refusal {
    QByteArray path;
    sys::NotRegular what = sys::NotRegular::None;
};
thread_local Refusal lastRefusal;

// Looked at on every open: without a hook that is all it costs.
std::atomic<bool> hookSet{false};
std::mutex hookLock;
std::function<void(const QString&)>& beforeOpen()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

int programOpen(const char* path, int flags, int mode)
{
    if (hookSet.load(std::memory_order_acquire)) {
        std::function<void(const QString&)> hook;
        {
            const std::lock_guard<std::mutex> lock(hookLock);
            hook = beforeOpen();
        }
        if (hook)
            hook(QFile::decodeName(path));
    }
    // SQLite opens its databases and journals with O_NOFOLLOW, the folder it
    // syncs without. Its source of random numbers, and the null device it
    // puts on descriptors 0 to 2 when it is handed one of them, are the
    // devices it opens.
    const bool folderToo = !(flags & O_NOFOLLOW) && (flags & O_ACCMODE) == O_RDONLY && !(flags & O_CREAT);
    if (std::strcmp(path, "/dev/urandom") == 0 || std::strcmp(path, "/dev/null") == 0)
        return ::open(path, flags | O_NOFOLLOW | O_CLOEXEC, mode);
    sys::NotRegular what;
    // The descriptor stays non-blocking: that changes nothing for a regular
    // file or a folder, the only things handed on.
    const int fd = sys::openChecked(path, flags, mode_t(mode), &what, folderToo);
    if (fd < 0) {
        const int err = errno;
        lastRefusal = {QByteArray(path), what};
        errno = err;
        return -1;
    }
    if (lastRefusal.path == path)
        lastRefusal = {};
    return fd;
}

// SQLite also looks at files and folders by name (the walk along a path, a
// journal's mode, whether a journal is there): in a held folder through its
// descriptor, as it opens them.
int programStat(const char* path, struct stat* st) { return sys::statChecked(path, st, true); }
int programLstat(const char* path, struct stat* st) { return sys::statChecked(path, st, false); }
int programAccess(const char* path, int mode) { return sys::accessChecked(path, mode); }

int programUnlink(const char* path) { return sys::unlinkChecked(path); }

} // namespace

void installFileLayer()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        if (vfs == nullptr || vfs->iVersion < 3 || vfs->xSetSystemCall == nullptr)
            return;
        vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&programOpen));
        vfs->xSetSystemCall(vfs, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(&programUnlink));
        vfs->xSetSystemCall(vfs, "stat", reinterpret_cast<sqlite3_syscall_ptr>(&programStat));
        vfs->xSetSystemCall(vfs, "lstat", reinterpret_cast<sqlite3_syscall_ptr>(&programLstat));
        vfs->xSetSystemCall(vfs, "access", reinterpret_cast<sqlite3_syscall_ptr>(&programAccess));
    });
}

sys::NotRegular refusedOpen(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    const QString held = sys::heldName(path);
    if (lastRefusal.path != p && (held.isEmpty() || lastRefusal.path != QFile::encodeName(held)))
        return sys::NotRegular::None;
    return lastRefusal.what;
}

void setBeforeOpenForTests(std::function<void(const QString&)> hook)
{
    const std::lock_guard<std::mutex> lock(hookLock);
    hookSet.store(bool(hook), std::memory_order_release);
    beforeOpen() = std::move(hook);
}

} // namespace db
