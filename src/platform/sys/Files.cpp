#include "platform/sys/Files.h"

#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {
namespace {

constexpr int errFileExists = 58;
constexpr int errDiskFull = 61;
constexpr int errPermission = 70;

[[noreturn]] void fail(int number, const QString& path)
{
    QString text;
    switch (number) {
    case errFileExists:
        text = vb::text(QStringLiteral("Datei existiert bereits"), QStringLiteral("File already exists"));
        break;
    case errDiskFull: text = vb::text(QStringLiteral("Datenträger voll"), QStringLiteral("Disk full")); break;
    case errPermission:
        text = vb::text(QStringLiteral("Zugriff verweigert"), QStringLiteral("Permission denied"));
        break;
    default: text = vb::standardDescription(number); break; // 53, 76
    }
    vb::raise(number, text + QStringLiteral(": ") + QDir::toNativeSeparators(path));
}

// The read-only attribute: the owner's write bit (what the user sees),
// not access(), which always allows root.
bool readOnly(const QString& path) { return !(QFile::permissions(path) & QFileDevice::WriteOwner); }

// copyFile writes its copy as the destination's name, this mark and six
// random letters or digits: a name no one gives a file of their own, so that
// what an interrupted copy leaves can be told from everything else.
const QLatin1String kCopyMark(".tmp-");
constexpr int kCopyRandom = 6;

// Strips trailing separators but keeps a lone root "/".
QString trimmed(const QString& path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

QFileDevice::Permissions permissionsOf(mode_t mode)
{
    QFileDevice::Permissions p;
    const struct {
        mode_t bit;
        QFileDevice::Permission permission;
    } bits[] = {{S_IRUSR, QFileDevice::ReadOwner}, {S_IWUSR, QFileDevice::WriteOwner},
                {S_IRGRP, QFileDevice::ReadGroup}, {S_IWGRP, QFileDevice::WriteGroup},
                {S_IROTH, QFileDevice::ReadOther}, {S_IWOTH, QFileDevice::WriteOther}};
    for (const auto& b : bits)
        if (mode & b.bit)
            p |= b.permission;
    // Qt's owner bits and user bits are the same for the process's own files.
    if (p & QFileDevice::ReadOwner)
        p |= QFileDevice::ReadUser;
    if (p & QFileDevice::WriteOwner)
        p |= QFileDevice::WriteUser;
    return p;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString osErrorText(int err)
{
    switch (err) {
    case ENOENT: return vb::text(QStringLiteral("Datei nicht gefunden"), QStringLiteral("File not found"));
    case EACCES:
    case EPERM: return vb::text(QStringLiteral("Zugriff verweigert"), QStringLiteral("Permission denied"));
    case EROFS:
        return vb::text(QStringLiteral("Datenträger ist schreibgeschützt"), QStringLiteral("Read-only file system"));
    case ENOSPC:
    case EDQUOT: return vb::text(QStringLiteral("Datenträger voll"), QStringLiteral("Disk full"));
    default: return QString::fromLocal8Bit(std::strerror(err));
    }
}

void raiseOsError(int err, const QString& path)
{
    if (err == 0)
        fail(errPermission, path);
    vb::raise(err == ENOSPC || err == EDQUOT ? errDiskFull : errPermission,
              osErrorText(err) + QStringLiteral(": ") + QDir::toNativeSeparators(path));
}

bool fileExists(const QString& path)
{
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.exists() && !fi.isDir();
}

bool folderExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool nothingAt(const QString& path)
{
    struct stat st {};
    return path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0;
}

ReplacementFile::ReplacementFile(const QString& destination)
    : destination_(destination),
      file_(QFileInfo(destination).absolutePath() + QLatin1Char('/') + QFileInfo(destination).fileName() + kCopyMark +
            QString(kCopyRandom, QLatin1Char('X')))
{
}

bool ReplacementFile::open()
{
    errno = 0;
    if (file_.open())
        return true;
    if (errno == 0)
        errno = EACCES;
    return false;
}

bool ReplacementFile::commit(QFileDevice::Permissions permissions, const std::function<void()>& beforeReplace)
{
    errno = 0;
    if (!file_.flush()) {
        if (errno == 0)
            errno = EIO;
        return false;
    }
    // A file that is replaced keeps its mode and group: in a shared folder
    // the other users write into it by the group's rights. Its owner becomes
    // whoever replaces it; a group this user is not in cannot be given, and
    // then the group the file gets has no more rights than everybody, or the
    // old group's rights would go to the replacer's own group. A file system
    // without modes takes neither: the file is saved all the same.
    struct stat old {};
    if (::lstat(QFile::encodeName(destination_).constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        mode_t mode = old.st_mode & 0777;
        struct stat now {};
        if (::fchown(file_.handle(), uid_t(-1), old.st_gid) != 0 ||
            (::fstat(file_.handle(), &now) == 0 && now.st_gid != old.st_gid))
            mode = (mode & ~mode_t(070)) | ((mode & 07) << 3);
        (void)!::fchmod(file_.handle(), mode);
    } else {
        file_.setPermissions(permissions);
    }
    if (::fsync(file_.handle()) != 0)
        return false;
    // Where the file system allows, the file has had no name so far (nothing
    // is left of it when the process dies); asking for it gives it one.
    const QByteArray temporary = QFile::encodeName(file_.fileName());
    if (temporary.isEmpty()) {
        errno = errno ? errno : EIO;
        return false;
    }
    if (beforeReplace)
        beforeReplace();
    if (::rename(temporary.constData(), QFile::encodeName(destination_).constData()) != 0)
        return false;
    file_.setAutoRemove(false);
    syncFolder(QFileInfo(destination_).absolutePath());
    return true;
}

QFileDevice::Permissions newFilePermissions()
{
    // The mask as the system reports it; read back from umask only where it
    // does not (that pair of calls is not safe beside other threads).
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    bool known = false;
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                mask = mode_t(line.mid(6).trimmed().toUInt(&known, 8));
                break;
            }
    if (!known) {
        mask = ::umask(022);
        ::umask(mask);
    }
    return permissionsOf(0666 & ~mask);
}

void copyFile(const QString& source, const QString& destination, const std::function<void()>& beforeReplace)
{
    // The source is opened first: what stands at its name is told from the
    // open itself, not from a look that follows links.
    NotRegular what;
    const int fd = openRegularFile(source, O_RDONLY, &what);
    if (what != NotRegular::None)
        raiseWrongPath(QStringLiteral("Die Datei"), QStringLiteral("The file"), source, notRegularText(what));
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR))
        fail(vb::errFileNotFound, source);
    copyOpenFile(fd, source, destination, beforeReplace);
}

void copyOpenFile(int fd, const QString& source, const QString& destination, const std::function<void()>& beforeReplace)
{
    QFile in;
    if (fd < 0 || !in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        fail(errPermission, source);
    }
    const QString folder = QFileInfo(destination).absolutePath();
    if (!folderExists(folder) || folderExists(destination))
        fail(vb::errPathNotFound, destination);
    if (fileExists(destination) && readOnly(destination))
        fail(errPermission, destination);
    ReplacementFile out(destination);
    if (!out.open())
        raiseOsError(errno, destination);
    QByteArray buffer;
    while (!(buffer = in.read(1 << 20)).isEmpty()) {
        errno = 0;
        if (out.file().write(buffer) != buffer.size() || !out.file().flush())
            raiseOsError(errno, destination);
    }
    if (in.error() != QFileDevice::NoError)
        fail(errPermission, source);
    // A new file takes the source's mode as far as the mask lets through, as
    // cp does: a working copy does not hand its group write rights it never had.
    struct stat st {};
    if (::fstat(in.handle(), &st) != 0)
        fail(errPermission, source);
    if (!out.commit(permissionsOf(st.st_mode) & newFilePermissions(), beforeReplace))
        raiseOsError(errno, destination);
}

bool isCopyLeftover(const QString& name, const QString& destination)
{
    const QString prefix = QFileInfo(destination).fileName() + kCopyMark;
    if (name.size() != prefix.size() + kCopyRandom || !name.startsWith(prefix))
        return false;
    return std::all_of(name.cbegin() + prefix.size(), name.cend(),
                       [](QChar c) { return c.unicode() < 128 && std::isalnum(c.unicode()); });
}

void removeCopyLeftovers(const QString& destination)
{
    const QFileInfo d(destination);
    const QFileInfoList candidates =
        d.absoluteDir().entryInfoList({d.fileName() + kCopyMark + QLatin1Char('*')},
                                      QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::CaseSensitive);
    for (const QFileInfo& f : candidates)
        if (isCopyLeftover(f.fileName(), destination))
            QFile::remove(f.absoluteFilePath());
}

void deleteFile(const QString& path)
{
    if (!fileExists(path))
        fail(vb::errFileNotFound, path);
    if (readOnly(path) || !QFile::remove(path))
        fail(errPermission, path);
}

void moveFile(const QString& source, const QString& destination)
{
    if (!fileExists(source))
        fail(vb::errFileNotFound, source);
    if (QFileInfo::exists(destination))
        fail(errFileExists, destination);
    if (!folderExists(QFileInfo(destination).absolutePath()))
        fail(vb::errPathNotFound, destination);
    if (!QFile::rename(source, destination))
        fail(errPermission, destination);
}

void createFolder(const QString& path)
{
    if (QFileInfo::exists(path))
        fail(errFileExists, path);
    if (!folderExists(QFileInfo(trimmed(path)).absolutePath()))
        fail(vb::errPathNotFound, path);
    errno = 0;
    if (!QDir().mkdir(path))
        raiseOsError(errno, path);
}

int openRegularFile(const QString& path, int flags, NotRegular* what, unsigned mode)
{
    return openChecked(QFile::encodeName(path).constData(), flags, mode_t(mode), what);
}

void raiseFileError(int number, const QString& path) { fail(number, path); }

QString notRegularText(NotRegular what)
{
    switch (what) {
    case NotRegular::Link:
        return vb::text(QStringLiteral("ist eine symbolische Verknüpfung"), QStringLiteral("is a symbolic link"));
    case NotRegular::Folder: return vb::text(QStringLiteral("ist ein Ordner"), QStringLiteral("is a folder"));
    case NotRegular::Fifo:
        return vb::text(QStringLiteral("ist eine benannte Pipe (FIFO)"), QStringLiteral("is a named pipe (FIFO)"));
    case NotRegular::Socket: return vb::text(QStringLiteral("ist ein Socket"), QStringLiteral("is a socket"));
    case NotRegular::Device: return vb::text(QStringLiteral("ist ein Gerät"), QStringLiteral("is a device"));
    case NotRegular::None:
    case NotRegular::Other: break;
    }
    return vb::text(QStringLiteral("ist keine gewöhnliche Datei"), QStringLiteral("is not a regular file"));
}

void raiseWrongPath(const QString& whatDe, const QString& whatEn, const QString& path, const QString& problem)
{
    vb::raise(vb::errPathFileAccess, vb::text(whatDe, whatEn) + QLatin1Char(' ') + QDir::toNativeSeparators(path) +
                                         QLatin1Char(' ') + problem + QLatin1Char('.'));
}

QByteArray fileDigest(const QString& path)
{
    NotRegular what;
    const int fd = openRegularFile(path, O_RDONLY, &what);
    QFile f;
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    return hash.result();
}

qint64 fileSize(const QString& path)
{
    if (!fileExists(path))
        fail(vb::errFileNotFound, path);
    return QFileInfo(path).size();
}

QString parentFolder(const QString& path)
{
    const QString p = trimmed(path);
    const int cut = p.lastIndexOf(QLatin1Char('/'));
    if (cut < 0 || p == QStringLiteral("/"))
        return {};
    return cut == 0 ? QStringLiteral("/") : p.left(cut);
}

QString fileName(const QString& path)
{
    const QString p = trimmed(path);
    if (p == QStringLiteral("/"))
        return {};
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

ReadOutcome readRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes)
{
    bytes->clear();
    // Non-blocking, so that a FIFO without a writer does not hold the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return ReadOutcome::Missing;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadOutcome::NotRegular;
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return ReadOutcome::TooLarge;
    }
    QByteArray out(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype have = 0;
    for (;;) {
        if (have == out.size()) {
            // Grown since the size was taken: one byte past the limit is enough to know.
            if (have > maxBytes)
                break;
            out.resize(std::min<qsizetype>(qsizetype(maxBytes) + 1, std::max<qsizetype>(have * 2, 4096)));
        }
        const ssize_t n = ::read(fd, out.data() + have, size_t(out.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return ReadOutcome::Missing;
        }
        if (n == 0)
            break;
        have += n;
    }
    ::close(fd);
    if (have > maxBytes)
        return ReadOutcome::TooLarge;
    out.truncate(have);
    *bytes = std::move(out);
    return ReadOutcome::Read;
}

} // namespace sys
