#include "platform/sys/Files.h"

#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

mode_t modeOf(QFileDevice::Permissions p)
{
    mode_t mode = 0;
    const struct {
        QFileDevice::Permission permission;
        mode_t bit;
    } bits[] = {{QFileDevice::ReadOwner, S_IRUSR}, {QFileDevice::WriteOwner, S_IWUSR},
                {QFileDevice::ReadGroup, S_IRGRP}, {QFileDevice::WriteGroup, S_IWGRP},
                {QFileDevice::ReadOther, S_IROTH}, {QFileDevice::WriteOther, S_IWOTH}};
    for (const auto& b : bits)
        if (p & b.permission)
            mode |= b.bit;
    return mode;
}

std::function<QByteArray()>& copyRandomHook()
{
    static std::function<QByteArray()> hook;
    return hook;
}

// The name of a copy not yet in place: the destination's name, the mark and
// six random letters or digits.
QByteArray copyName(const QByteArray& destination)
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = destination + QByteArray(kCopyMark.data(), kCopyMark.size());
    if (copyRandomHook())
        return name + copyRandomHook()();
    for (int i = 0; i < kCopyRandom; ++i)
        name += kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))];
    return name;
}

FileState stateOf(const struct stat& st)
{
    FileState f;
    f.device = quint64(st.st_dev);
    f.inode = quint64(st.st_ino);
    f.size = qint64(st.st_size);
    f.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    f.mode = unsigned(st.st_mode);
    f.group = unsigned(st.st_gid);
    return f;
}

// The name /proc gives an open file: the one way to give a file made without
// a name (O_TMPFILE) a name, for a user without CAP_DAC_READ_SEARCH.
QByteArray procName(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

// The folder a file lies in, opened once: a held folder's descriptor, or
// the folder opened by its name; and the file's name in it.
class FolderOf {
public:
    explicit FolderOf(const QString& path) : path_(QFile::encodeName(path)), at_(path_.constData())
    {
        if (at_.held()) {
            name_ = at_.name();
            return;
        }
        const QFileInfo fi(path);
        own_ = ::open(QFile::encodeName(fi.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        name_ = QFile::encodeName(fi.fileName());
    }
    ~FolderOf()
    {
        if (own_ >= 0)
            ::close(own_);
    }
    FolderOf(const FolderOf&) = delete;
    FolderOf& operator=(const FolderOf&) = delete;
    // -1 when the folder could not be opened (errno said why then)
    int fd() const { return at_.held() ? at_.folder() : own_; }
    bool held() const { return at_.held(); }
    const QByteArray& name() const { return name_; }

private:
    QByteArray path_; // at_'s name lies in it
    At at_;
    int own_ = -1;
    QByteArray name_;
};

} // namespace

Descriptor::~Descriptor() { reset(); }

void Descriptor::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

int Descriptor::release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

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

namespace {

// stat(2) or lstat(2) through a held folder where path lies in one.
bool statOf(const QString& path, struct stat* st, bool followLink)
{
    return !path.isEmpty() && statChecked(QFile::encodeName(path).constData(), st, followLink) == 0;
}

} // namespace

bool fileExists(const QString& path)
{
    struct stat st {};
    return statOf(path, &st, true) && !S_ISDIR(st.st_mode);
}

bool folderExists(const QString& path)
{
    struct stat st {};
    return statOf(path, &st, true) && S_ISDIR(st.st_mode);
}

namespace {
std::function<void(int, const QByteArray&)>& beforeRenameHook()
{
    static std::function<void(int, const QByteArray&)> hook;
    return hook;
}
std::function<void(int, const QByteArray&)>& afterRenameHook()
{
    static std::function<void(int, const QByteArray&)> hook;
    return hook;
}

// A file taken from a destination's name that could not be put back lies
// at the destination's name, this mark and six random letters or digits:
// not a copy's leftover, so no start removes it.
const QLatin1String kAsideMark(".verdraengt-");

// The path of name in destination's folder, as the user reads it.
QString besideOf(const QString& destination, const QByteArray& name)
{
    return QFileInfo(destination).absolutePath() + QLatin1Char('/') + QFile::decodeName(name);
}
} // namespace

void setCopyRandomHook(std::function<QByteArray()> hook) { copyRandomHook() = std::move(hook); }

void setBeforeRenameHook(std::function<void(int folder, const QByteArray& temporary)> hook)
{
    beforeRenameHook() = std::move(hook);
}

void setAfterRenameHook(std::function<void(int folder, const QByteArray& temporary)> hook)
{
    afterRenameHook() = std::move(hook);
}

int newFileIn(int folder, const QByteArray& name, QByteArray* temporary)
{
    // Without a name where the file system allows: nothing is left of it
    // when the process dies.
    Descriptor fd(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!fd && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return -1;
    // It gets its name through /proc: without it (a container, a chroot)
    // the file is made by a name of its own instead.
    if (fd && !leadsTo(QString::fromLatin1(procName(fd.get())), fd.get(), Links::Followed))
        fd.reset();
    for (int attempt = 0; !fd && attempt < 100; ++attempt) {
        const QByteArray named = copyName(name);
        fd.reset(::openat(folder, named.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd)
            *temporary = named;
        else if (errno != EEXIST)
            return -1;
    }
    return fd.release();
}

struct ReplacementFile::Impl {
    explicit Impl(const QString& d) : destination(d) {}
    ~Impl()
    {
        file.close();
        drop();
    }
    // The temporary file goes: closed, and its name, where it has one and
    // still leads to it, removed.
    void drop()
    {
        if (ownAtTemporary())
            ::unlinkat(folder->fd(), temporary.constData(), 0);
        temporary.clear();
        fd.reset();
    }
    bool ownAtTemporary() const;
    bool nameIt(QFileDevice::Permissions permissions);
    bool putThereAgain();
    void leaveDisplaced(const struct stat& took);
    bool makeTemporary();
    bool renameIntoPlace(QFileDevice::Permissions permissions, const std::function<void()>& beforeReplace,
                         const std::function<void(int fd)>& check, const std::function<void()>& displacing);
    bool place(const std::function<void()>& displacing);
    bool exchanged(const std::function<void()>& displacing);
    bool exchangeBack();
    bool leaveTheName();
    enum class Along { Gone, Other, Stays };
    Along removeAlong(const std::function<bool()>& holds);
    QByteArray asideName() const;
    bool moveAside();
    void moveAlong();
    QStringList keptPaths() const;
    bool fits(const struct stat& st) const;
    bool mayGoNow() const;
    bool landed();
    void afterRename() const;
    bool writeAgainFromDescriptor();

    QString destination;
    std::unique_ptr<FolderOf> folder;
    Descriptor fd;
    QByteArray temporary; // empty while the file has no name
    QFile file;
    bool notLanded = false;
    QString notLandedReason;
    bool otherThere = false;
    QByteArray aside;     // where a file that could not be put back lies
    QByteArrayList along; // suffixes of the names beside that go with the file at the name
    QByteArray stays;     // the one of them that could not go
    QByteArrayList kept;  // those that could not go with the file set aside
    bool replacedKnown = false, replacedRegular = false;
    struct stat replaced {};           // the file at destination's name when the first commit came
    std::optional<FileRights> rights;  // given in place of the replaced file's
    std::optional<Displaceable> only;  // unset: whatever stands at the name
    bool given = false;                // only is the caller's, not a renewed attempt's
    std::optional<FileState> standing; // what landed() found at the name
    // what the commit was given, for a file written there anew
    QFileDevice::Permissions permissions;
    std::function<void(int fd)> check;
};

// A new file in the folder, readable and writable by the user alone.
bool ReplacementFile::Impl::makeTemporary()
{
    fd.reset(newFileIn(folder->fd(), folder->name(), &temporary));
    return fd.get() >= 0;
}

// Whether destination's name leads to the file written here; standing says
// what it leads to.
bool ReplacementFile::Impl::landed()
{
    struct stat mine {
    }, there{};
    standing.reset();
    if (::fstatat(folder->fd(), folder->name().constData(), &there, AT_SYMLINK_NOFOLLOW) == 0)
        standing = stateOf(there);
    return standing && ::fstat(fd.get(), &mine) == 0 && sameFile(mine, there);
}

// Whether a file seen so is what may be displaced.
bool ReplacementFile::Impl::fits(const struct stat& st) const
{
    const FileState seen = stateOf(st);
    if (const auto* file = std::get_if<ThisFile>(&*only))
        return seen.identity() == file->file;
    if (const auto* asItWas = std::get_if<ThisFileAsItWas>(&*only))
        return seen == asItWas->state;
    return false;
}

// A look at the file that may be displaced at destination's name: nothing
// there is no such file either.
bool ReplacementFile::Impl::mayGoNow() const
{
    struct stat st {};
    return ::fstatat(folder->fd(), folder->name().constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && fits(st);
}

// Whether the temporary name still leads to the file written here: whoever
// may write the folder can rename a file of theirs over it.
bool ReplacementFile::Impl::ownAtTemporary() const
{
    struct stat mine {
    }, there{};
    return !temporary.isEmpty() && folder && folder->fd() >= 0 && fd.get() >= 0 &&
           ::fstatat(folder->fd(), temporary.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd.get(), &mine) == 0 && sameFile(mine, there);
}

// Another file than this one took its temporary name: this one is written
// there anew from its descriptor, checked again and given a name of its own,
// so that the exchange takes nothing but this file to the name. What took
// the old name stays there.
bool ReplacementFile::Impl::putThereAgain()
{
    if (!writeAgainFromDescriptor())
        return false;
    if (check)
        check(fd.get());
    return nameIt(permissions);
}

// The file the exchange took from the name (took, at the temporary name)
// is never removed while this file does not stand at the name: after the
// exchange a file renamed over the temporary name before it and one moved
// to the name after it look the same. It goes back where nothing stands at
// the name; otherwise what stands there stays, with what lies beside it,
// and the file taken is set aside under a name of its own.
void ReplacementFile::Impl::leaveDisplaced(const struct stat& took)
{
    const int in = folder->fd();
    otherThere = true;
    struct stat st {};
    // only the file taken is this run's to move
    if (::fstatat(in, temporary.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(st, took) &&
        renameNoReplaceAt(in, temporary.constData(), in, folder->name().constData()) != 0)
        moveAside();
    temporary.clear();
    errno = 0;
}

// What lies at the temporary name goes to a name of its own beside
// destination's (aside), where one can be had.
bool ReplacementFile::Impl::moveAside()
{
    const int in = folder->fd();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = asideName();
        if (name.isEmpty())
            continue;
        if (renameNoReplaceAt(in, temporary.constData(), in, name.constData()) == 0) {
            aside = name;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    return false;
}

void ReplacementFile::Impl::afterRename() const
{
    if (afterRenameHook())
        afterRenameHook()(folder->fd(), temporary);
}

// What an exchange took to the temporary name goes back to destination's.
// Where even that fails, it is set aside under a name of its own: the
// temporary name is a copy's, which the next start removes. What the
// exchange back took from destination's name is this file, unless another
// file came there meanwhile: that one cannot go back to the name the file
// taken first stands at again, nor stay at the copy's name; it is set aside
// too (setAside()).
bool ReplacementFile::Impl::exchangeBack()
{
    const int in = folder->fd();
    if (::renameat2(in, temporary.constData(), in, folder->name().constData(), RENAME_EXCHANGE) == 0) {
        struct stat mine {
        }, there{};
        if (::fstat(fd.get(), &mine) == 0 &&
            ::fstatat(in, temporary.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && !sameFile(mine, there) &&
            moveAside())
            temporary.clear();
        return true;
    }
    const int err = errno;
    if (moveAside())
        moveAlong();
    temporary.clear();
    errno = err;
    return false;
}

namespace {
// A name beside destination (its name in folder) to set a file aside under,
// with nothing at it nor at the names its journals would take beside it;
// empty where one of those is taken.
QByteArray asideNameIn(int folder, const QByteArray& destination, const QByteArrayList& along)
{
    QByteArray name = copyName(destination);
    name.replace(destination.size(), kCopyMark.size(), QByteArray(kAsideMark.data(), kAsideMark.size()));
    struct stat st {};
    for (const QByteArray& suffix : along)
        if (::fstatat(folder, (name + suffix).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
            return {};
    return name;
}
} // namespace

QByteArray ReplacementFile::Impl::asideName() const { return asideNameIn(folder->fd(), folder->name(), along); }

namespace {
// Whether both were opened and are one folder: a name is moved within it only.
bool oneFolder(const FolderOf& a, const FolderOf& b)
{
    struct stat x {
    }, y{};
    return a.fd() >= 0 && b.fd() >= 0 && ::fstat(a.fd(), &x) == 0 && ::fstat(b.fd(), &y) == 0 && sameFile(x, y);
}
} // namespace

QString setAsideBeside(const QString& destination, const QString& path, const QByteArrayList& along,
                       QStringList* taken)
{
    const FolderOf folder(destination);
    const FolderOf from(path);
    if (!oneFolder(folder, from))
        return {};
    const int in = folder.fd();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = asideNameIn(in, folder.name(), along);
        if (name.isEmpty())
            continue;
        if (renameNoReplaceAt(in, from.name().constData(), in, name.constData()) != 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        for (const QByteArray& suffix : along)
            if (renameNoReplaceAt(in, (folder.name() + suffix).constData(), in, (name + suffix).constData()) == 0 &&
                taken)
                *taken << besideOf(destination, name + suffix);
        return besideOf(destination, name);
    }
    return {};
}

bool removeIfStill(const QString& path, const FileIdentity& file, const QString& destination)
{
    const FolderOf folder(destination);
    const FolderOf from(path);
    if (!oneFolder(folder, from))
        return false;
    const int in = folder.fd();
    QByteArray taken;
    int rc = -1;
    for (int attempt = 0; rc != 0 && attempt < 100; ++attempt) {
        taken = copyName(folder.name());
        rc = renameNoReplaceAt(in, from.name().constData(), in, taken.constData());
        if (rc != 0 && errno != EEXIST)
            break;
    }
    if (rc != 0)
        return errno == ENOENT;
    // A file renamed over path between the caller's look and the take is
    // not the one looked at: it goes back.
    struct stat st {};
    if (::fstatat(in, taken.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && stateOf(st).identity() == file)
        return ::unlinkat(in, taken.constData(), 0) == 0;
    renameNoReplaceAt(in, taken.constData(), in, from.name().constData());
    return true;
}

// The file set aside was the one at destination's name: what lies beside
// that name is its own, and goes with it, so that SQLite never plays its
// journal into the file that stands there now.
void ReplacementFile::Impl::moveAlong()
{
    const int in = folder->fd();
    for (const QByteArray& suffix : along) {
        const QByteArray name = folder->name() + suffix;
        if (renameNoReplaceAt(in, name.constData(), in, (aside + suffix).constData()) != 0 && errno != ENOENT)
            kept << name;
    }
}

// The names beside destination's go while holds() says that the file at
// the name is the one whose they are. Each is taken to a name of this
// run's own first, and all are removed only where holds() still says so
// once they are taken: a file moved in meanwhile with its journal keeps
// it, as each taken goes back (one taken whose name another took since
// had been beside the file that went). Cut off between, what was taken
// lies under a name that no start removes.
ReplacementFile::Impl::Along ReplacementFile::Impl::removeAlong(const std::function<bool()>& holds)
{
    const int in = folder->fd();
    std::vector<std::pair<QByteArray, QByteArray>> taken; // its name, where it lies
    const auto putBack = [&] {
        for (auto t = taken.rbegin(); t != taken.rend(); ++t)
            if (renameNoReplaceAt(in, t->second.constData(), in, t->first.constData()) != 0 && errno == EEXIST)
                ::unlinkat(in, t->second.constData(), 0);
    };
    const auto staying = [&](const QByteArray& name, int err) {
        putBack();
        stays = name;
        errno = err;
        return Along::Stays;
    };
    for (const QByteArray& suffix : along) {
        if (!holds()) {
            putBack();
            return Along::Other;
        }
        const QByteArray name = folder->name() + suffix;
        QByteArray to;
        int rc = -1;
        for (int attempt = 0; rc != 0 && attempt < 100; ++attempt) {
            to = copyName(name);
            rc = renameNoReplaceAt(in, name.constData(), in, to.constData());
            if (rc != 0 && errno != EEXIST)
                break;
        }
        if (rc != 0 && errno == ENOENT)
            continue;
        if (rc != 0)
            return staying(name, errno);
        taken.emplace_back(name, to);
        // a folder is never removed
        struct stat st {};
        if (::fstatat(in, to.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            return staying(name, EISDIR);
    }
    if (!holds()) {
        putBack();
        return Along::Other;
    }
    for (const auto& t : taken)
        ::unlinkat(in, t.second.constData(), 0);
    return Along::Gone;
}

// The file that took destination's name where nothing stood leaves it again
// for its temporary name, while it is the one standing there.
bool ReplacementFile::Impl::leaveTheName()
{
    const int in = folder->fd();
    const QByteArray name = copyName(folder->name());
    if (!landed() || renameNoReplaceAt(in, folder->name().constData(), in, name.constData()) != 0)
        return false;
    temporary = name;
    return true;
}

// The file was exchanged with what stood at destination's name, which now
// has the temporary name: it goes where it is what may be displaced, and is
// put back otherwise.
bool ReplacementFile::Impl::exchanged(const std::function<void()>& displacing)
{
    const int in = folder->fd();
    struct stat took {};
    const bool fitting = ::fstatat(in, temporary.constData(), &took, AT_SYMLINK_NOFOLLOW) == 0 && fits(took);
    // A folder is never replaced, as a rename over it is refused.
    if (!fitting || S_ISDIR(took.st_mode)) {
        if (!exchangeBack())
            return false;
        otherThere = !fitting;
        errno = fitting ? EISDIR : 0;
        return false;
    }
    // A file at the name that is not this one came after the exchange (or
    // over the temporary name before it): where the caller said what may
    // go, it stands with what lies beside it, and what the exchange took is
    // not removed.
    const auto another = [&] {
        leaveDisplaced(took);
        return false;
    };
    if (given && !landed())
        return another();
    try {
        if (displacing)
            displacing();
    } catch (...) {
        if (!exchangeBack() && !aside.isEmpty())
            throw SetAside(destination, besideOf(destination, aside), keptPaths());
        throw;
    }
    // Beside this file now lie the journals of the one the exchange took.
    switch (removeAlong([this] { return landed(); })) {
    case Along::Gone: break;
    case Along::Other:
        if (given)
            return another();
        break;
    case Along::Stays: {
        const int err = errno;
        exchangeBack();
        errno = err;
        return false;
    }
    }
    struct stat st {};
    if (::fstatat(in, temporary.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(st, took))
        ::unlinkat(in, temporary.constData(), 0);
    return true;
}

// The file takes destination's name, displacing only what it may: true once
// it stands there and its temporary name is gone.
bool ReplacementFile::Impl::place(const std::function<void()>& displacing)
{
    const int in = folder->fd();
    const char* name = folder->name().constData();
    const auto atTheRename = [&] {
        if (beforeRenameHook())
            beforeRenameHook()(in, temporary);
    };
    const auto other = [&] {
        otherThere = true;
        errno = 0;
        return false;
    };
    // Where the caller said what may go, the file exchanged or renamed is
    // this one: a file renamed over its temporary name gives way to it (a
    // renewed attempt's own look is the landing itself).
    const auto ownThere = [&] { return !given || ownAtTemporary() || putThereAgain(); };
    if (only && !std::holds_alternative<NothingMayStand>(*only)) {
        // The exchange itself tells what it displaced: nothing can come
        // between a look and the rename.
        atTheRename();
        if (!ownThere())
            return false;
        if (::renameat2(in, temporary.constData(), in, name, RENAME_EXCHANGE) == 0) {
            afterRename();
            return exchanged(displacing);
        }
        const int err = errno;
        struct stat st {};
        // ENOENT: the file that may go is gone (or the temporary name is).
        if (err == ENOENT && ::fstatat(in, temporary.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return other();
        errno = err;
        if (!renameFlagRefused(err))
            return false;
        if (!mayGoNow())
            return other();
        if (displacing)
            displacing();
        if (const Along a = removeAlong([this] { return mayGoNow(); }); a != Along::Gone)
            return a == Along::Other ? other() : false;
        if (::renameat(in, temporary.constData(), in, name) != 0)
            return false;
        afterRename();
        return true;
    }
    if (!only) {
        if (displacing)
            displacing();
        if (removeAlong([] { return true; }) != Along::Gone)
            return false;
        atTheRename();
        if (::renameat(in, temporary.constData(), in, name) != 0)
            return false;
        afterRename();
        return true;
    }
    // Where nothing may stand at the name, what lies beside it is nobody's
    // only while this file stands there: a file that came there before or
    // after the rename keeps its own.
    atTheRename();
    if (!ownThere())
        return false;
    if (renameNoReplaceAt(in, temporary.constData(), in, name) != 0)
        return errno == EEXIST ? other() : false;
    afterRename();
    temporary.clear();
    if (!landed())
        return other();
    try {
        if (displacing)
            displacing();
    } catch (...) {
        leaveTheName();
        throw;
    }
    switch (removeAlong([this] { return landed(); })) {
    case Along::Gone: return true;
    case Along::Other: return other();
    case Along::Stays: break;
    }
    const int err = errno;
    leaveTheName();
    errno = err;
    return false;
}

// The file written once more, from the descriptor of the one that did not
// land, into a new file of the user's alone.
bool ReplacementFile::Impl::writeAgainFromDescriptor()
{
    const Descriptor old{fd.release()};
    temporary.clear(); // the old name went with the rename
    if (!makeTemporary())
        return false;
    off_t at = 0;
    for (;;) {
        char buffer[1 << 16];
        const ssize_t n = ::pread(old.get(), buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(fd.get(), buffer + done, size_t(n - done), at + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return false;
            done += w;
        }
        at += n;
    }
    return ::fsync(fd.get()) == 0;
}

bool ReplacementFile::Impl::renameIntoPlace(QFileDevice::Permissions permissions,
                                            const std::function<void()>& beforeReplace,
                                            const std::function<void(int fd)>& check,
                                            const std::function<void()>& displacing)
{
    this->permissions = permissions;
    this->check = check;
    // Read back while nobody but the user may write it, and before it has a
    // name: what fails the check never takes the destination's place.
    if (check)
        check(fd.get());
    // Before the file has a name beside destination: a process cut off
    // right after the name is given has already noted what it wrote.
    if (beforeReplace)
        beforeReplace();
    if (!nameIt(permissions))
        return false;
    if (!place(displacing))
        return false;
    temporary.clear();
    ::fsync(folder->fd());
    return true;
}

// The file written gets the rights of the file it replaces and a temporary
// name in the folder (where it has none yet).
bool ReplacementFile::Impl::nameIt(QFileDevice::Permissions permissions)
{
    const int in = folder->fd();
    // A file that is replaced keeps its mode and group (or takes those
    // given, where the caller knows better than what stands there): in a
    // shared folder the other users write into it by the group's rights. Its owner becomes
    // whoever replaces it; a group this user is not in cannot be given, and
    // then the group the file gets has no more rights than everybody, or the
    // old group's rights would go to the replacer's own group. A file system
    // without modes takes neither: the file is saved all the same. Nobody
    // else writes in a held folder (the user's own), whatever the mask or the
    // file replaced.
    const mode_t ownOnly = folder->held() ? ~mode_t(022) : ~mode_t(0);
    // Taken once: a file put in its place meanwhile is not the one replaced.
    if (!replacedKnown) {
        replacedKnown = true;
        replacedRegular =
            ::fstatat(in, folder->name().constData(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(replaced.st_mode);
    }
    if (rights || replacedRegular) {
        const gid_t group = rights ? gid_t(rights->group) : replaced.st_gid;
        mode_t mode = (rights ? mode_t(rights->permissions) : replaced.st_mode) & 0777;
        struct stat now {};
        if (::fchown(fd.get(), uid_t(-1), group) != 0 || (::fstat(fd.get(), &now) == 0 && now.st_gid != group))
            mode = (mode & ~mode_t(070)) | ((mode & 07) << 3);
        (void)!::fchmod(fd.get(), mode & ownOnly);
    } else {
        (void)!::fchmod(fd.get(), modeOf(permissions) & ownOnly);
    }
    for (int attempt = 0; temporary.isEmpty() && attempt < 100; ++attempt) {
        const QByteArray name = copyName(folder->name());
        if (::linkat(AT_FDCWD, procName(fd.get()).constData(), in, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            temporary = name;
        else if (errno != EEXIST)
            return false;
    }
    return !temporary.isEmpty();
}

ReplacementFile::ReplacementFile(const QString& destination) : d_(std::make_unique<Impl>(destination)) {}

ReplacementFile::~ReplacementFile() = default;

QFileDevice& ReplacementFile::file() { return d_->file; }

bool ReplacementFile::notLanded() const { return d_->notLanded; }

QString ReplacementFile::notLandedReason() const { return d_->notLandedReason; }

int ReplacementFile::takeDescriptor()
{
    d_->file.close();
    if (d_->ownAtTemporary())
        ::unlinkat(d_->folder->fd(), d_->temporary.constData(), 0);
    d_->temporary.clear();
    return d_->fd.release();
}

QString ReplacementFile::setAside() const
{
    return d_->aside.isEmpty() ? QString() : besideOf(d_->destination, d_->aside);
}

QStringList ReplacementFile::Impl::keptPaths() const
{
    QStringList paths;
    for (const QByteArray& name : kept)
        paths << besideOf(destination, name);
    return paths;
}

QStringList ReplacementFile::keptBeside() const { return d_->keptPaths(); }

void ReplacementFile::takeAlong(const QByteArrayList& suffixes) { d_->along = suffixes; }

QString ReplacementFile::staysBeside() const
{
    return d_->stays.isEmpty() ? QString() : besideOf(d_->destination, d_->stays);
}

bool ReplacementFile::open()
{
    d_->folder = std::make_unique<FolderOf>(d_->destination);
    if (d_->folder->fd() < 0 || !d_->makeTemporary())
        return false;
    if (d_->file.open(d_->fd.get(), QIODevice::ReadWrite, QFileDevice::DontCloseHandle))
        return true;
    // Qt gives no reason; the caller tells the user errno's.
    errno = EIO;
    return false;
}

void ReplacementFile::giveRights(const FileRights& rights) { d_->rights = rights; }

void ReplacementFile::displaceOnly(const Displaceable& what)
{
    d_->only = what;
    d_->given = true;
}

bool ReplacementFile::otherThere() const { return d_->otherThere; }

std::optional<FileState> ReplacementFile::state() const
{
    return d_->fd.get() >= 0 ? descriptorState(d_->fd.get()) : std::nullopt;
}

int ReplacementFile::readOnly() const
{
    if (d_->fd.get() < 0) {
        errno = EBADF;
        return -1;
    }
    Descriptor reading(::open(procName(d_->fd.get()).constData(), O_RDONLY | O_CLOEXEC));
    if (!reading && !d_->temporary.isEmpty())
        reading.reset(::openat(d_->folder->fd(), d_->temporary.constData(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat mine {
    }, opened{};
    if (!reading)
        return -1;
    // whoever may write the folder can rename another file to the name
    if (::fstat(d_->fd.get(), &mine) != 0 || ::fstat(reading.get(), &opened) != 0 || !sameFile(mine, opened)) {
        errno = EXDEV;
        return -1;
    }
    return reading.release();
}

bool ReplacementFile::adopt(int fd, const QString& path)
{
    d_->folder = std::make_unique<FolderOf>(d_->destination);
    const FolderOf at(path);
    struct stat a {
    }, b{};
    // Renamed within one folder only: the name is looked up in it.
    if (d_->folder->fd() < 0 || at.fd() < 0 || ::fstat(d_->folder->fd(), &a) != 0 || ::fstat(at.fd(), &b) != 0 ||
        !sameFile(a, b) || !leadsTo(path, fd, Links::NotFollowed)) {
        ::close(fd);
        errno = EXDEV;
        return false;
    }
    d_->fd.reset(fd);
    d_->temporary = at.name();
    if (d_->file.open(fd, QIODevice::ReadWrite, QFileDevice::DontCloseHandle))
        return true;
    errno = EIO;
    return false;
}

bool ReplacementFile::existing(struct stat* st) const
{
    return d_->folder && d_->folder->fd() >= 0 &&
           ::fstatat(d_->folder->fd(), d_->folder->name().constData(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool ReplacementFile::commit(QFileDevice::Permissions permissions, const std::function<void()>& beforeReplace,
                             const std::function<void(int fd)>& check, const std::function<void()>& displacing)
{
    errno = 0;
    d_->notLanded = d_->otherThere = false;
    d_->notLandedReason.clear();
    d_->aside.clear();
    d_->stays.clear();
    d_->kept.clear();
    if (d_->fd.get() < 0) {
        errno = EBADF;
        return false;
    }
    if (!d_->file.flush()) {
        if (errno == 0)
            errno = EIO;
        return false;
    }
    if (::fsync(d_->fd.get()) != 0)
        return false;
    // Whoever may write the folder can rename a file of theirs over the
    // temporary name before the rename: then that file would stand at the
    // destination's name. The checked file is still open and whole: it is
    // put there again, a few times, before the run is told. Once another
    // file has stood there, whatever fails after is that: not landed.
    // Where the caller said what may go, nothing else goes: a file at the
    // name that is not this one stands.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        bool placed = false;
        if (attempt == 1) {
            placed = d_->renameIntoPlace(permissions, beforeReplace, check, displacing);
        } else {
            // What the last rename put there may go, and nothing else.
            d_->only =
                d_->standing ? Displaceable{ThisFile{d_->standing->identity()}} : Displaceable{NothingMayStand{}};
            try {
                placed = d_->writeAgainFromDescriptor() &&
                         d_->renameIntoPlace(permissions, beforeReplace, check, displacing);
                if (!placed && !d_->otherThere)
                    d_->notLandedReason = osErrorText(errno);
            } catch (const vb::RuntimeError& e) {
                d_->notLandedReason = e.description();
            } catch (const std::exception& e) {
                d_->notLandedReason = QString::fromLocal8Bit(e.what());
            }
        }
        if (attempt == 1 && !placed)
            return false;
        if (placed && d_->landed())
            return true;
        if (d_->given) {
            d_->otherThere = true;
            errno = 0;
            return false;
        }
        if (!placed || attempt == kAttempts) {
            d_->otherThere = false;
            d_->notLanded = true;
            errno = 0;
            return false;
        }
    }
}

NotLanded::NotLanded(const QString& destination, const QString& reason)
    : vb::RuntimeError(vb::errPathFileAccess, reason.isEmpty()
                                                  ? notLandedText(destination)
                                                  : notLandedText(destination) + QLatin1Char(' ') +
                                                        vb::text(QStringLiteral("Der erneute Versuch scheiterte: %1"),
                                                                 QStringLiteral("The renewed attempt failed: %1"))
                                                            .arg(reason))
{
}

OtherFileThere::OtherFileThere(const QString& destination)
    : vb::RuntimeError(vb::errPathFileAccess,
                       vb::text(QStringLiteral("Unter dem Namen %1 steht eine andere Datei als die verglichene; sie "
                                               "wurde nicht ersetzt."),
                                QStringLiteral("Another file than the one compared stands at %1; it was not replaced."))
                           .arg(QDir::toNativeSeparators(destination)))
{
}

namespace {
QString setAsideText(const QString& destination, const QString& aside, const QStringList& kept, bool anotherStands)
{
    if (anotherStands)
        return vb::text(QStringLiteral("Unter dem Namen %1 steht jetzt eine andere Datei als die geschriebene; die "
                                       "Datei, die dort stand, wurde nicht gelöscht, sondern beiseitegelegt: sie "
                                       "liegt jetzt unter %2."),
                        QStringLiteral("Another file than the one written now stands at %1; the file that stood "
                                       "there was not deleted but set aside: it now lies at %2."))
            .arg(QDir::toNativeSeparators(destination), QDir::toNativeSeparators(aside));
    QString text = vb::text(QStringLiteral("Die Datei, die unter dem Namen %1 stand, konnte nicht dorthin "
                                           "zurückgestellt werden; sie liegt jetzt unter %2."),
                            QStringLiteral("The file that stood at %1 could not be put back there; it now lies "
                                           "at %2."))
                       .arg(QDir::toNativeSeparators(destination), QDir::toNativeSeparators(aside));
    for (const QString& name : kept)
        text += QLatin1Char(' ') +
                vb::text(QStringLiteral("Ihr Journal %1 konnte nicht mitgenommen werden: es gehört nicht zur "
                                        "Datei unter %2 und darf nicht mit ihr geöffnet werden."),
                         QStringLiteral("Its journal %1 could not be taken along: it does not belong to the "
                                        "file at %2, which must not be opened with it."))
                    .arg(QDir::toNativeSeparators(name), QDir::toNativeSeparators(destination));
    return text;
}
} // namespace

SetAside::SetAside(const QString& destination, const QString& aside, const QStringList& kept, bool anotherStands)
    : vb::RuntimeError(vb::errPathFileAccess, setAsideText(destination, aside, kept, anotherStands)),
      anotherStands_(anotherStands)
{
}

QString notLandedText(const QString& destination)
{
    return vb::text(QStringLiteral("Die geschriebene und geprüfte Datei steht nicht unter dem Namen %1: während "
                                   "des Umbenennens wurde eine andere Datei an ihre Stelle gesetzt."),
                    QStringLiteral("The file written and checked is not at %1: another file was put in its place "
                                   "while it was renamed."))
        .arg(QDir::toNativeSeparators(destination));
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

void copyFile(const QString& source, const QString& destination, const std::function<void()>& beforeReplace,
              const WrittenCheck& check)
{
    // The source is opened first: what stands at its name is told from the
    // open itself, not from a look that follows links.
    NotRegular what;
    const int fd = openRegularFile(source, O_RDONLY, &what);
    if (what != NotRegular::None)
        raiseWrongPath(QStringLiteral("Die Datei"), QStringLiteral("The file"), source, notRegularText(what));
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR))
        fail(vb::errFileNotFound, source);
    if (fd < 0)
        fail(errPermission, source);
    const Descriptor closing{fd};
    copyOpenFile(fd, source, destination, beforeReplace, check);
}

void copyOpenFile(int fd, const QString& source, const QString& destination, const std::function<void()>& beforeReplace,
                  const WrittenCheck& check, QByteArray* digest, Replacing* replacing,
                  const std::function<void()>& displacing)
{
    // Not closed here: the caller may hold locks on the file (closing any
    // descriptor of it would drop them).
    QFile in;
    if (fd < 0 || !in.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        fail(errPermission, source);
    if (::lseek(fd, 0, SEEK_SET) != 0)
        fail(errPermission, source);
    ReplacementFile out(destination);
    if (!out.open()) {
        if (errno == ENOENT || errno == ENOTDIR)
            fail(vb::errPathNotFound, destination);
        raiseOsError(errno, destination);
    }
    if (replacing && replacing->rights)
        out.giveRights(*replacing->rights);
    if (replacing && replacing->only)
        out.displaceOnly(*replacing->only);
    if (replacing && !replacing->along.isEmpty())
        out.takeAlong(replacing->along);
    struct stat old {};
    if (out.existing(&old) && S_ISDIR(old.st_mode))
        fail(vb::errPathNotFound, destination);
    if (out.existing(&old) && S_ISREG(old.st_mode) && !(old.st_mode & S_IWUSR))
        fail(errPermission, destination);
    // What is written is known as it is written: no second read of it.
    std::optional<Digest> written;
    if (digest)
        written.emplace();
    QByteArray buffer;
    while (!(buffer = in.read(1 << 20)).isEmpty()) {
        errno = 0;
        if (out.file().write(buffer) != buffer.size() || !out.file().flush())
            raiseOsError(errno, destination);
        if (written)
            written->add(buffer.constData(), buffer.size());
    }
    if (in.error() != QFileDevice::NoError)
        fail(errPermission, source);
    // A new file takes the source's mode as far as the mask lets through, as
    // cp does: a working copy does not hand its group write rights it never had.
    struct stat st {};
    if (::fstat(in.handle(), &st) != 0)
        fail(errPermission, source);
    // known before the rename: beforeReplace may note what is about to land
    if (written)
        *digest = written->result();
    const int from = in.handle();
    std::function<void(int)> checkWritten;
    if (check)
        checkWritten = [&](int fd) { check(fd, from); };
    if (!out.commit(permissionsOf(st.st_mode) & newFilePermissions(), beforeReplace, checkWritten, displacing)) {
        if (!out.setAside().isEmpty())
            throw SetAside(destination, out.setAside(), out.keptBeside(), out.otherThere());
        if (out.otherThere())
            throw OtherFileThere(destination);
        if (!out.staysBeside().isEmpty())
            raiseOsError(errno, out.staysBeside());
        if (out.notLanded())
            throw NotLanded(destination, out.notLandedReason());
        raiseOsError(errno, destination);
    }
    if (replacing)
        replacing->landed = out.state();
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
    removeFilesWhere(parentFolder(QFileInfo(destination).absoluteFilePath()),
                     [&](const QString& name) { return isCopyLeftover(name, destination); });
}

namespace {

// Runs take on the regular files of folder that matches takes (in a held
// folder only the user's own), listed first, with the folder's descriptor:
// a held folder's own, any other opened by its name once.
void forFilesWhere(const QString& folder, const std::function<bool(const QString& name)>& matches,
                   const std::function<void(int folder, const QByteArray& name)>& take)
{
    const QByteArray path = QFile::encodeName(folder);
    const At in(path.constData());
    const int fd = ::openat(in.folder(), in.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    std::vector<QByteArray> names;
    while (const dirent* e = ::readdir(dir))
        if (matches(QFile::decodeName(e->d_name)))
            names.emplace_back(e->d_name);
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : names) {
        struct stat st {};
        // In a held folder (the user's own) another user's file is not this
        // run's to use or remove.
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            (!in.held() || st.st_uid == ::geteuid()))
            take(fd, name);
    }
    ::closedir(dir);
}

} // namespace

QStringList filesWhere(const QString& folder, const std::function<bool(const QString& name)>& matches)
{
    QStringList names;
    forFilesWhere(folder, matches, [&](int, const QByteArray& name) { names << QFile::decodeName(name); });
    return names;
}

void removeFilesWhere(const QString& folder, const std::function<bool(const QString& name)>& matches)
{
    forFilesWhere(folder, matches, [](int fd, const QByteArray& name) { ::unlinkat(fd, name.constData(), 0); });
}

void deleteFile(const QString& path)
{
    // lstat: a link is removed, not what it leads to
    struct stat st {};
    if (!statOf(path, &st, false) || S_ISDIR(st.st_mode))
        fail(vb::errFileNotFound, path);
    if ((S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) || unlinkChecked(QFile::encodeName(path).constData()) != 0)
        fail(errPermission, path);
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

QByteArray ownerLogin(unsigned uid)
{
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid_t(uid), &pw, buffer, sizeof buffer, &found) == 0 && found)
        return QByteArray(found->pw_name);
    return QByteArray::number(uid);
}

QString ownerName(unsigned uid) { return QString::fromLocal8Bit(ownerLogin(uid)); }

QString belongsToText(unsigned uid)
{
    return vb::text(QStringLiteral("gehört dem Benutzer %1"), QStringLiteral("belongs to the user %1"))
        .arg(ownerName(uid));
}

void raiseWrongPath(const QString& whatDe, const QString& whatEn, const QString& path, const QString& problem)
{
    vb::raise(vb::errPathFileAccess, vb::text(whatDe, whatEn) + QLatin1Char(' ') + QDir::toNativeSeparators(path) +
                                         QLatin1Char(' ') + problem + QLatin1Char('.'));
}

Digest::Digest() : ctx_(EVP_MD_CTX_new())
{
    if (ctx_ && EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_), EVP_sha256(), nullptr) == 1)
        return;
    // no destructor runs for an object whose constructor throws
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_));
    failed();
}

Digest::~Digest() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx_)); }

// A digest that missed bytes would pass for another file's: it is none.
[[noreturn]] void Digest::failed()
{
    vb::raise(vb::errInvalidCall, vb::text(QStringLiteral("Die Prüfsumme der Datei kann nicht berechnet werden."),
                                           QStringLiteral("The file's checksum cannot be computed.")));
}

void Digest::add(const char* data, qsizetype size)
{
    if (EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_), data, size_t(size)) != 1)
        failed();
}

QByteArray Digest::result()
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_), out, &size) != 1)
        failed();
    return QByteArray(reinterpret_cast<const char*>(out), int(size));
}

QByteArray descriptorDigest(int fd)
{
    Digest digest;
    std::vector<char> buffer(1 << 20);
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        digest.add(buffer.data(), n);
        at += n;
    }
    return digest.result();
}

std::optional<FileState> fileState(const QString& path)
{
    struct stat st {};
    if (!statOf(path, &st, false))
        return std::nullopt;
    return stateOf(st);
}

std::optional<FileState> descriptorState(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return stateOf(st);
}

qint64 fileSize(const QString& path)
{
    struct stat st {};
    if (!statOf(path, &st, true) || S_ISDIR(st.st_mode))
        fail(vb::errFileNotFound, path);
    return qint64(st.st_size);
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
