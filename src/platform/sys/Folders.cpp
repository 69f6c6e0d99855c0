#include "platform/sys/Folders.h"

#include "platform/sys/Files.h"
#include "platform/vb/Language.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sys {
namespace {

constexpr int errPathNotFound = 76;
constexpr int errFileExists = 58;

struct Held {
    QByteArray path; // as the program names it
    QByteArray real; // as the kernel named the descriptor when it was held
    int fd;
};

std::mutex heldLock;
std::vector<Held>& heldFolders()
{
    static std::vector<Held> folders;
    return folders;
}

// Splits path into its folder and its last part ("" for the held folder
// itself) and finds a held folder of that name. The descriptor is dup'ed so
// that a folder released meanwhile is no harm.
int heldFor(const char* path, QByteArray* rest)
{
    const std::lock_guard<std::mutex> lock(heldLock);
    if (heldFolders().empty())
        return -1;
    const QByteArray p(path);
    // the newest first: a folder held again after its name was removed
    for (auto it = heldFolders().rbegin(); it != heldFolders().rend(); ++it) {
        const Held& h = *it;
        for (const QByteArray* name : {&h.path, &h.real}) {
            if (name->isEmpty())
                continue;
            if (p == *name || p == *name + '/') {
                *rest = QByteArrayLiteral(".");
                return ::fcntl(h.fd, F_DUPFD_CLOEXEC, 0);
            }
            if (p.size() > name->size() + 1 && p.startsWith(*name) && p[name->size()] == '/' &&
                p.indexOf('/', name->size() + 1) < 0) {
                *rest = p.mid(name->size() + 1);
                return ::fcntl(h.fd, F_DUPFD_CLOEXEC, 0);
            }
        }
    }
    return -1;
}

NotRegular notRegular(mode_t mode)
{
    if (S_ISREG(mode))
        return NotRegular::None;
    if (S_ISLNK(mode))
        return NotRegular::Link;
    if (S_ISDIR(mode))
        return NotRegular::Folder;
    if (S_ISFIFO(mode))
        return NotRegular::Fifo;
    if (S_ISSOCK(mode))
        return NotRegular::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return NotRegular::Device;
    return NotRegular::Other;
}

void closeKeepingErrno(int fd)
{
    const int err = errno;
    ::close(fd);
    errno = err;
}

[[noreturn]] void notAFolder(const QString& path, const QString& problem)
{
    raiseWrongPath(QStringLiteral("Der Ordner"), QStringLiteral("The folder"), path, problem);
}

QString otherUsers()
{
    return vb::text(QStringLiteral("gehört einem anderen Benutzer"), QStringLiteral("belongs to another user"));
}

// Opens the folder name in parentFd without following a link there; what
// else stands at the name is raised by name.
int openFolderAt(int parentFd, const QByteArray& name, const QString& path)
{
    const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        return fd;
    const int err = errno;
    struct stat st {};
    if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            raiseFileError(errPathNotFound, path);
        raiseOsError(errno, path);
    }
    if (S_ISLNK(st.st_mode))
        notAFolder(path, notRegularText(NotRegular::Link));
    if (S_ISREG(st.st_mode))
        raiseFileError(errFileExists, path);
    if (!S_ISDIR(st.st_mode))
        notAFolder(path, vb::text(QStringLiteral("ist kein Ordner"), QStringLiteral("is not a folder")));
    // Another user's folder shut to this one: said as such, not as a
    // refused access.
    if (st.st_uid != ::geteuid())
        notAFolder(path, otherUsers());
    raiseOsError(err, path);
}

// Makes the folder name in parentFd; false when something stands there.
bool makeFolderAt(int parentFd, const QByteArray& name, mode_t mode, const QString& path)
{
    if (::mkdirat(parentFd, name.constData(), mode) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno == ENOENT || errno == ENOTDIR)
        raiseFileError(errPathNotFound, path);
    raiseOsError(errno, path);
}

// Whether a refused chmod of the user's own folder is the file system's: a
// read-only one, where nobody puts a file, or one without Unix modes (vfat,
// some network shares, FUSE without chmod), whose mount decides who may write.
bool modesRefused(int err)
{
    return err == EROFS || err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS;
}

} // namespace

int openChecked(const char* path, int flags, mode_t mode, NotRegular* what, bool folderToo)
{
    *what = NotRegular::None;
    QByteArray rest;
    const int folder = heldFor(path, &rest);
    const int dirFd = folder >= 0 ? folder : AT_FDCWD;
    const char* name = folder >= 0 ? rest.constData() : path;
    const int fd = ::openat(dirFd, name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    struct stat st {};
    if (fd >= 0) {
        if (::fstat(fd, &st) != 0) {
            closeKeepingErrno(fd);
            if (folder >= 0)
                closeKeepingErrno(folder);
            return -1;
        }
        if (S_ISREG(st.st_mode) || (folderToo && S_ISDIR(st.st_mode))) {
            if (folder >= 0)
                ::close(folder);
            return fd;
        }
        ::close(fd);
    } else {
        const int err = errno;
        // O_NOFOLLOW reports a link as ELOOP; a folder opened for writing
        // as EISDIR, a socket as ENXIO. What the look finds is only told:
        // nothing is opened through it.
        const bool told = (err == ELOOP || err == EISDIR || err == ENXIO) &&
                          ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode);
        if (folder >= 0)
            ::close(folder);
        if (!told) {
            errno = err;
            return -1;
        }
    }
    if (folder >= 0)
        ::close(folder);
    *what = notRegular(st.st_mode);
    errno = EINVAL;
    return -1;
}

int unlinkChecked(const char* path)
{
    QByteArray rest;
    const int folder = heldFor(path, &rest);
    if (folder < 0)
        return ::unlink(path);
    const int rc = ::unlinkat(folder, rest.constData(), 0);
    closeKeepingErrno(folder);
    return rc;
}

int renameChecked(const char* from, const char* to)
{
    QByteArray fromName, toName;
    const int fromFolder = heldFor(from, &fromName);
    const int toFolder = heldFor(to, &toName);
    const int rc = ::renameat(fromFolder >= 0 ? fromFolder : AT_FDCWD, fromFolder >= 0 ? fromName.constData() : from,
                              toFolder >= 0 ? toFolder : AT_FDCWD, toFolder >= 0 ? toName.constData() : to);
    const int err = errno;
    for (const int fd : {fromFolder, toFolder})
        if (fd >= 0)
            ::close(fd);
    errno = err;
    return rc;
}

HeldFolder::HeldFolder(const QString& path, int fd) : path_(path)
{
    Held h{QFile::encodeName(path), {}, fd};
    char real[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), real, sizeof real - 1);
    if (n > 0 && real[0] == '/')
        h.real = QByteArray(real, int(n));
    const std::lock_guard<std::mutex> lock(heldLock);
    heldFolders().push_back(h);
}

HeldFolder::~HeldFolder()
{
    const std::lock_guard<std::mutex> lock(heldLock);
    auto& all = heldFolders();
    const QByteArray name = QFile::encodeName(path_);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->path == name) {
            ::close(it->fd);
            all.erase(std::next(it).base());
            break;
        }
}

QString heldName(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    const std::lock_guard<std::mutex> lock(heldLock);
    for (auto it = heldFolders().rbegin(); it != heldFolders().rend(); ++it)
        if (!it->real.isEmpty() && p.startsWith(it->path + '/') && p.indexOf('/', it->path.size() + 1) < 0)
            return QFile::decodeName(it->real + p.mid(it->path.size()));
    return {};
}

int sharedFolderAt(int parentFd, const QString& name, const QString& path)
{
    const QByteArray n = QFile::encodeName(name);
    // the maker's alone until its rights are set
    const bool made = makeFolderAt(parentFd, n, 0700, path);
    const int fd = openFolderAt(parentFd, n, path);
    if (!made)
        return fd;
    struct stat parent {
    }, st{};
    const bool known = ::fstat(parentFd, &parent) == 0 && ::fstat(fd, &st) == 0;
    // Someone who may write the parent could have put a folder of their own
    // there meanwhile: that one is theirs to share.
    if (!known || st.st_uid != ::geteuid())
        return fd;
    // The parent's rights for the group and others, whatever the user's file
    // mode mask; a set-group-id bit the folder took from the parent stays.
    mode_t mode = S_IRWXU | (parent.st_mode & 077) | (st.st_mode & S_ISGID);
    if (st.st_gid != parent.st_gid && ::fchown(fd, uid_t(-1), parent.st_gid) != 0)
        mode = (mode & ~mode_t(070)) | ((mode & 07) << 3); // the group no more than everybody
    if (mode & 022)
        mode |= S_ISVTX;
    // A file system without Unix modes (vfat, some network shares) refuses:
    // its mount decides who may write there.
    if (mode != (st.st_mode & 07777))
        (void)!::fchmod(fd, mode);
    return fd;
}

int ownFolderAt(int parentFd, const QString& name, const QString& path)
{
    const QByteArray n = QFile::encodeName(name);
    makeFolderAt(parentFd, n, 0700, path);
    // Checked and changed on the descriptor: what the checks saw is what
    // loses the rights, even if the name is given to something else between.
    const int fd = openFolderAt(parentFd, n, path);
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (st.st_uid == ::geteuid() && (st.st_mode & 022) && ::fchmod(fd, st.st_mode & 07777 & ~mode_t(022)) != 0)
        err = modesRefused(errno) ? 0 : errno;
    if (err == 0 && st.st_uid != ::geteuid()) {
        ::close(fd);
        notAFolder(path, otherUsers());
    }
    if (err) {
        ::close(fd);
        raiseOsError(err, path);
    }
    return fd;
}

std::unique_ptr<HeldFolder> holdOwnFolder(const QString& parent, const QString& shared, const QString& own)
{
    // each folder's descriptor closed once the next is open, or on a throw
    struct Descriptor {
        int fd;
        ~Descriptor() { ::close(fd); }
    };
    const QString sharedPath = parent + QLatin1Char('/') + shared;
    const int parentFd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0 && (errno == ENOENT || errno == ENOTDIR))
        raiseFileError(errPathNotFound, parent);
    if (parentFd < 0)
        raiseOsError(errno, parent);
    const Descriptor above{parentFd};
    const Descriptor sharedFolder{sharedFolderAt(above.fd, shared, sharedPath)};
    const QString ownPath = sharedPath + QLatin1Char('/') + own;
    return std::make_unique<HeldFolder>(ownPath, ownFolderAt(sharedFolder.fd, own, ownPath));
}

void ownFolder(const QString& path) { ::close(ownFolderAt(AT_FDCWD, path, path)); }

} // namespace sys
