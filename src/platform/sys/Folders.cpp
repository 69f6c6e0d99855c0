#include "platform/sys/Folders.h"

#include "platform/sys/Files.h"
#include "platform/vb/Language.h"

#include <QFile>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sys {

// A held folder's descriptor. The record is never freed (a few bytes per
// hold): a look by name that found it in a list read before the folder was
// let go may still count itself in. The descriptor is closed (closeOnce)
// once the folder is let go and no look is at work through it, by whichever
// of them comes last.
struct Held {
    int fd = -1;
    // in its own names, "/.<number>/", given as the first of them is; 0 for none
    mutable std::atomic<unsigned> number{0};
    std::string byPath;  // the folder's path as it was held, for its names once let go
    mutable std::atomic<bool> letGo{false};
    mutable std::atomic<unsigned> looks{0}; // at work through fd
    mutable std::atomic<bool> closed{false};
};

namespace {

// A descriptor of no folder: every call by a name in it fails (ENOTDIR).
int noFolder()
{
    static const int fd = ::eventfd(0, EFD_CLOEXEC);
    return fd;
}

// Also as a look ends: what its call left in errno stays. A folder that
// gave names of its own keeps its descriptor's number for good, given to a
// descriptor of no folder: a call by such a name that found the folder still
// held as it was let go then finds nothing there, never a file that took the
// number since. The folder itself is let go all the same.
[[gnu::noinline, gnu::cold]] void closeOnce(const Held& h)
{
    if (h.closed.exchange(true))
        return;
    const int err = errno;
    if (h.number.load(std::memory_order_seq_cst) == 0)
        ::close(h.fd);
    else if (noFolder() >= 0)
        (void)::dup3(noFolder(), h.fd, O_CLOEXEC); // where it cannot be, the folder stays open
    errno = err;
}

// The folder let go: a look that counted itself in before this finds the
// descriptor open to its end and closes it as it goes; one after passes it
// by. Nothing waits.
void closeHeld(const Held& h)
{
    h.letGo.store(true, std::memory_order_seq_cst);
    if (h.looks.load(std::memory_order_seq_cst) == 0)
        closeOnce(h);
}

void countIn(const Held& h) { h.looks.fetch_add(1, std::memory_order_seq_cst); }

// The last look out of a folder let go closes it.
void countOut(const Held& h)
{
    if (h.looks.fetch_sub(1, std::memory_order_seq_cst) == 1 && h.letGo.load(std::memory_order_seq_cst))
        closeOnce(h);
}

// One look through a held folder's descriptor, counted while it lasts.
class Look {
public:
    explicit Look(const Held& h) : h_(h) { countIn(h_); }
    ~Look() { countOut(h_); }
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;
    // Not yet let go: the descriptor stays open while this lives.
    bool open() const { return !h_.letGo.load(std::memory_order_seq_cst); }

private:
    const Held& h_;
};

} // namespace

NotRegular notRegular(unsigned mode)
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

namespace {

constexpr int errPathNotFound = 76;
constexpr int errFileExists = 58;

struct HeldName {
    std::string path;   // as the program names it
    std::string real;   // as the kernel named the descriptor when it was held
    const Held* record; // kept after it is let go
    bool twoNames;      // real is not path
};
using HeldNames = std::vector<HeldName>; // the newest first

// Every call on a file by name looks here (SQLite's many looks at its
// journal included), so a look takes no lock and copies nothing: the names
// are published as a list that never changes, replaced as a whole when a
// folder is held or let go. A list once published is never freed, as a
// reader may still be walking it; it is kept for that, a few bytes per hold.
std::atomic<const HeldNames*> published{nullptr};
std::mutex heldLock; // one change at a time

std::vector<std::unique_ptr<const HeldNames>>& keptNames()
{
    static auto* kept = new std::vector<std::unique_ptr<const HeldNames>>; // outlives every thread
    return *kept;
}

template <class Change>
void changeHeldNames(Change change)
{
    const std::lock_guard<std::mutex> lock(heldLock);
    const HeldNames* now = published.load(std::memory_order_relaxed);
    auto next = std::make_unique<HeldNames>(now ? *now : HeldNames{});
    change(*next);
    published.store(next->empty() ? nullptr : next.get(), std::memory_order_release);
    if (!next->empty())
        keptNames().push_back(std::move(next));
}

// Held folders by their numbers, for their own names: a number is never
// given twice, and a record once here stays (records are never freed), so a
// look takes it without a lock. Only the pages used take memory.
constexpr unsigned kNumbers = 1u << 16;
std::atomic<const Held*> byNumber[kNumbers];
unsigned nextNumber = 1; // under heldLock
// Set once the first number is given, and never cleared: a name of a
// folder's own may be used after it is let go.
std::atomic<bool> numbersGiven{false};

// The number of record's own names, given as the first is asked for; 0 when
// all are given. A folder that gave none is closed as it is let go: nobody
// can be at work in it by such a name.
unsigned numberOf(const Held& record)
{
    if (const unsigned n = record.number.load(std::memory_order_seq_cst))
        return n;
    const std::lock_guard<std::mutex> lock(heldLock);
    if (const unsigned n = record.number.load(std::memory_order_seq_cst); n || nextNumber >= kNumbers)
        return n;
    const unsigned n = nextNumber++;
    byNumber[n].store(&record, std::memory_order_release);
    numbersGiven.store(true, std::memory_order_release);
    record.number.store(n, std::memory_order_seq_cst);
    return n;
}

// A held folder's own names begin with these: "/.<number>/<file>". Nothing
// stands there but by root's hand.
constexpr char kOwnNames[] = "/.";
// What a file's name in a held folder may begin with: neither its end nor '/'.
constexpr auto kBeginsName = [] {
    std::array<bool, 256> begins{};
    for (size_t c = 1; c < begins.size(); ++c)
        begins[c] = c != '/';
    return begins;
}();

// The held folder a name of its own names, and the file's name in it ("."
// for the folder itself); null for any other name. Every call SQLite makes
// in a held folder comes here: byte by byte, never past the name's end.
[[gnu::always_inline]] inline const Held* heldByNumber(const char* path, const char** name)
{
    if (path[0] != kOwnNames[0] || path[1] != kOwnNames[1])
        return nullptr;
    unsigned n = unsigned(path[2] - '0');
    if (n - 1 > 8) // a number begins with 1 to 9
        return nullptr;
    // The name in the folder never begins with '/': the *at(2) calls would
    // take it for a path of its own.
    const char* p = path + 3;
    if (*p == '/' && kBeginsName[static_cast<unsigned char>(p[1])]) [[likely]] { // one digit and a name: the most
        *name = p + 1;
    } else {
        for (; unsigned(*p - '0') <= 9; ++p)
            if ((n = n * 10 + unsigned(*p - '0')) >= kNumbers)
                return nullptr;
        if (*p == '/' && p[1] == '/')
            return nullptr;
        if (*p == '/' && p[1])
            *name = p + 1;
        else if (*p == '/' || *p == '\0')
            *name = ".";
        else
            return nullptr;
    }
    return byNumber[n].load(std::memory_order_acquire);
}

// The name path has in folder: its last part, "." for folder itself; null
// when path is neither.
[[gnu::always_inline]] inline const char* nameIn(const char* path, const std::string& folder)
{
    if (folder.empty() || std::strncmp(path, folder.c_str(), folder.size()) != 0)
        return nullptr;
    const char* rest = path + folder.size();
    if (*rest == '\0' || (rest[0] == '/' && rest[1] == '\0'))
        return ".";
    if (*rest != '/' || std::strchr(rest + 1, '/'))
        return nullptr;
    return rest + 1;
}

// The same for either name of a held folder.
[[gnu::always_inline]] inline const char* nameIn(const char* path, const HeldName& h)
{
    const char* name = nameIn(path, h.path);
    return name || !h.twoNames ? name : nameIn(path, h.real);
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
        notAFolder(path, belongsToText(st.st_uid));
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

// Whether a refused chmod of the user's own folder or file is the file
// system's: a read-only one, where nobody puts a file, or one without Unix
// modes (vfat, some network shares, FUSE without chmod), whose mount decides
// who may write.
bool modesRefused(int err)
{
    return err == EROFS || err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS;
}

// Takes group's and others' write rights from fd where it is the user's own,
// checked and changed on the descriptor: what the checks saw is what loses
// the rights, even if its name is given to something else between. *st is
// what fstat says of it. Gives 0, or errno where the file system did more
// than refuse modes it does not have.
int takeOthersWriteRights(int fd, struct stat* st)
{
    if (::fstat(fd, st) != 0)
        return errno;
    if (st->st_uid != ::geteuid() || !(st->st_mode & 022) || ::fchmod(fd, st->st_mode & 07777 & ~mode_t(022)) == 0)
        return 0;
    return modesRefused(errno) ? 0 : errno;
}

} // namespace

At::At(const char* path)
{
    const char* name;
    if (const Held* h = heldByNumber(path, &name)) {
        countIn(*h);
        if (!h->letGo.load(std::memory_order_seq_cst)) {
            held_ = h;
            name_ = name;
            return;
        }
        countOut(*h);
        if (h->byPath.empty()) {
            name_ = path; // nothing stands at the name itself
            return;
        }
        byPath_ = h->byPath + '/' + name;
        path = byPath_.c_str();
    }
    // by path, in the newest held folder it lies in (a folder held again
    // after its name was removed); one let go since the list was read is
    // held no more
    if (const HeldNames* names = published.load(std::memory_order_acquire))
        for (const HeldName& h : *names) {
            name = nameIn(path, h);
            if (!name)
                continue;
            countIn(*h.record);
            if (!h.record->letGo.load(std::memory_order_seq_cst)) {
                held_ = h.record;
                name_ = name;
                return;
            }
            countOut(*h.record);
        }
    name_ = path;
}

At::~At()
{
    if (held_)
        countOut(*held_);
}

int At::folder() const { return held_ ? held_->fd : AT_FDCWD; }

namespace {

// call(folder, name) in the held folder path lies in, among names: through
// its descriptor, counted in for the call alone (nothing copied, allocated
// or locked); by the path itself where it lies in none.
template <class Call>
[[gnu::noinline]] auto atHeld(const HeldNames& names, const char* path, Call call)
{
    for (const HeldName& h : names) {
        const char* name = nameIn(path, h);
        if (!name)
            continue;
        // one let go since the list was read is held no more
        if (const Look look(*h.record); look.open())
            return call(h.record->fd, name);
    }
    return call(AT_FDCWD, path);
}

// call(folder, name) for path where it names no held folder's own file: in
// the held folder it lies in, by its path, or by the path itself.
template <class Call>
[[gnu::always_inline]] inline auto atPathByName(const char* path, Call call)
{
    const HeldNames* names = published.load(std::memory_order_acquire);
    if (!names) [[likely]]
        return call(AT_FDCWD, path);
    return atHeld(*names, path, call);
}

// call(folder, name) for the file name in a held folder let go, by the
// folder's path as it was held: SQLite may keep a name of the folder's own
// past the hold. Out of the way of every look that finds the folder held.
template <class Call>
[[gnu::noinline, gnu::cold]] auto afterLetGo(const Held& h, const char* path, const char* name, Call call)
{
    if (h.byPath.empty() || h.byPath.size() + std::strlen(name) + 1 >= PATH_MAX)
        return call(AT_FDCWD, path); // nothing stands at the name itself
    char joined[PATH_MAX];
    std::memcpy(joined, h.byPath.data(), h.byPath.size());
    joined[h.byPath.size()] = '/';
    std::strcpy(joined + h.byPath.size() + 1, name);
    return atPathByName(joined, call);
}

// atPath where a folder has been held by number: a name of a folder's own
// goes to its descriptor, any other as atPathByName takes it. Nothing is
// counted: the descriptor's number stands for no other file once the folder
// is let go (closeOnce). Out of line, so that a run with no folder held pays
// nothing for it.
template <class Call>
[[gnu::noinline, gnu::cold]] auto atNumberedElse(const char* path, Call call)
{
    const char* name;
    const Held* h = heldByNumber(path, &name);
    return h ? afterLetGo(*h, path, name, call) : atPathByName(path, call);
}

template <class Call>
[[gnu::noinline]] auto atNumbered(const char* path, Call call)
{
    const char* name;
    if (const Held* h = heldByNumber(path, &name); h && !h->letGo.load(std::memory_order_acquire)) [[likely]]
        return call(h->fd, name);
    return atNumberedElse(path, call); // another name, or a folder let go
}

// call(folder, name) for the *at(2) call on path, as At gives them. Every
// call SQLite makes comes here: with a name of a held folder's own, that is
// its number's digits; with no folder held, one look.
template <class Call>
[[gnu::always_inline]] inline auto atPath(const char* path, Call call)
{
    if (numbersGiven.load(std::memory_order_relaxed))
        return atNumbered(path, call);
    return atPathByName(path, call);
}

} // namespace

int openCheckedFlags() { return O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC; }

namespace {

// Inlined into both: every open SQLite makes comes through openChecked.
[[gnu::always_inline]] inline int openIn(int folder, const char* name, int flags, mode_t mode, NotRegular* what, bool folderToo,
                  struct stat* seen)
{
    *what = NotRegular::None;
    struct stat own; // filled by the look that finds something
    struct stat& st = seen ? *seen : own;
    const int fd = ::openat(folder, name, flags | openCheckedFlags(), mode);
    if (fd >= 0) {
        // O_NONBLOCK stays: it changes nothing for a regular file or a folder.
        if (::fstat(fd, &st) != 0) {
            closeKeepingErrno(fd);
            return -1;
        }
        if (S_ISREG(st.st_mode) || (folderToo && S_ISDIR(st.st_mode)))
            return fd;
        ::close(fd);
    } else {
        const int err = errno;
        // O_NOFOLLOW reports a link as ELOOP; a folder opened for writing
        // as EISDIR, a socket as ENXIO. What the look finds is only told:
        // nothing is opened through it.
        const bool told = (err == ELOOP || err == EISDIR || err == ENXIO) &&
                          ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode);
        if (!told) {
            errno = err;
            return -1;
        }
    }
    *what = notRegular(st.st_mode);
    errno = EINVAL;
    return -1;
}

} // namespace

namespace {

// openChecked where a folder has been held by number, out of line as
// atNumbered, with its arguments as they came.
[[gnu::noinline]] int openNumbered(const char* path, int flags, mode_t mode, NotRegular* what, bool folderToo,
                                   struct stat* seen)
{
    const char* name;
    if (const Held* h = heldByNumber(path, &name); h && !h->letGo.load(std::memory_order_acquire)) [[likely]]
        return openIn(h->fd, name, flags, mode, what, folderToo, seen);
    return atNumbered(path, [=](int folder, const char* name) {
        return openIn(folder, name, flags, mode, what, folderToo, seen);
    });
}

[[gnu::noinline]] int openByName(const char* path, int flags, mode_t mode, NotRegular* what, bool folderToo,
                                 struct stat* seen)
{
    return atPathByName(path, [=](int folder, const char* name) {
        return openIn(folder, name, flags, mode, what, folderToo, seen);
    });
}

} // namespace

// Only the choice: each way keeps its registers to itself.
int openChecked(const char* path, int flags, mode_t mode, NotRegular* what, bool folderToo, struct stat* seen)
{
    if (numbersGiven.load(std::memory_order_relaxed))
        return openNumbered(path, flags, mode, what, folderToo, seen);
    return openByName(path, flags, mode, what, folderToo, seen);
}

int openCheckedAt(int folder, const char* name, int flags, mode_t mode, NotRegular* what, bool folderToo,
                  struct stat* seen)
{
    return openIn(folder, name, flags, mode, what, folderToo, seen);
}

int openRegularFile(const QString& path, int flags, NotRegular* what, unsigned mode)
{
    return openChecked(QFile::encodeName(path).constData(), flags, mode_t(mode), what);
}

int statChecked(const char* path, struct stat* st, bool followLink)
{
    return atPath(path, [st, flags = followLink ? 0 : AT_SYMLINK_NOFOLLOW](int folder, const char* name) {
        return ::fstatat(folder, name, st, flags);
    });
}

int accessChecked(const char* path, int mode)
{
    return atPath(path, [mode](int folder, const char* name) { return ::faccessat(folder, name, mode, 0); });
}

ssize_t readlinkChecked(const char* path, char* buffer, size_t size)
{
    return atPath(path,
                  [buffer, size](int folder, const char* name) { return ::readlinkat(folder, name, buffer, size); });
}

bool nothingAt(const QString& path)
{
    struct stat st {};
    return path.isEmpty() || statChecked(QFile::encodeName(path).constData(), &st, false) != 0;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

namespace {

// A look at the file path names, as links says.
bool look(const QString& path, struct stat* st, Links links)
{
    const QByteArray p = QFile::encodeName(path);
    if (p.isEmpty())
        return false;
    return links == Links::Followed ? ::stat(p.constData(), st) == 0 : statChecked(p.constData(), st, false) == 0;
}

} // namespace

bool leadsTo(const QString& path, int fd, Links links)
{
    struct stat byFd {
    }, byName{};
    return ::fstat(fd, &byFd) == 0 && look(path, &byName, links) && sameFile(byFd, byName);
}

bool leadToOneFile(const QString& a, const QString& b)
{
    struct stat sa {
    }, sb{};
    return look(a, &sa, Links::Followed) && look(b, &sb, Links::Followed) && sameFile(sa, sb);
}

int unlinkChecked(const char* path)
{
    return atPath(path, [](int folder, const char* name) { return ::unlinkat(folder, name, 0); });
}

int renameNoReplaceChecked(const char* from, const char* to)
{
    const At source(from), target(to);
    return renameNoReplaceAt(source.folder(), source.name(), target.folder(), target.name());
}

bool renameFlagRefused(int err) { return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP; }

int renameNoReplaceAt(int fromFolder, const char* from, int toFolder, const char* to)
{
    if (::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (!renameFlagRefused(errno))
        return -1;
    if (::linkat(fromFolder, from, toFolder, to, 0) == 0)
        return ::unlinkat(fromFolder, from, 0);
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return -1;
    struct stat st {};
    if (::fstatat(toFolder, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT)
        return -1;
    return ::renameat(fromFolder, from, toFolder, to);
}

HeldFolder::HeldFolder(const QString& path, int fd) : path_(path)
{
    auto* record = new Held; // never freed: see Held
    record->fd = fd;
    HeldName name{QFile::encodeName(path).toStdString(), {}, record, true};
    char real[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(link.constData(), real, sizeof real - 1);
    if (n > 0 && real[0] == '/') {
        name.real.assign(real, size_t(n));
    } else if (!path.isEmpty()) {
        // Without /proc: the path resolved now, where that is the folder held.
        if (char* resolved = ::realpath(name.path.c_str(), nullptr)) {
            if (leadsTo(QFile::decodeName(resolved), fd, Links::Followed))
                name.real = resolved;
            std::free(resolved);
        }
    }
    name.twoNames = name.real != name.path;
    record->byPath = name.real.empty() ? name.path : name.real;
    held_ = std::shared_ptr<const Held>(record, [](const Held* held) { closeHeld(*held); });
    if (!path.isEmpty())
        changeHeldNames([&](HeldNames& names) { names.insert(names.begin(), std::move(name)); });
}

HeldFolder::~HeldFolder()
{
    if (!path_.isEmpty())
        changeHeldNames([this](HeldNames& names) {
            std::erase_if(names, [this](const HeldName& h) { return h.record == held_.get(); });
        });
}

int HeldFolder::fd() const { return held_->fd; }

namespace {

QByteArray ownName(const Held& h, const char* file)
{
    const unsigned n = numberOf(h);
    if (n == 0)
        return {};
    return kOwnNames + QByteArray::number(n) + '/' + file;
}

} // namespace

QByteArray HeldFolder::nameOf(const QByteArray& file) const { return ownName(*held_, file.constData()); }

QString heldName(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const HeldNames* names = published.load(std::memory_order_acquire);
    if (!names)
        return {};
    // a file in a held folder, found as every call finds it
    for (const HeldName& h : *names)
        if (const char* name = nameIn(encoded.constData(), h.path);
            name && std::strcmp(name, ".") != 0 && !h.record->letGo.load())
            return QFile::decodeName(ownName(*h.record, name));
    return {};
}

QString withHeldPaths(const QString& text)
{
    if (!numbersGiven.load(std::memory_order_acquire))
        return text;
    QString shown;
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(QLatin1String(kOwnNames)); at >= 0;
         at = text.indexOf(QLatin1String(kOwnNames), at + 1)) {
        // an own name begins a path: not "/.1/" within one
        if (at > 0 && !text.at(at - 1).isSpace() && !QStringLiteral("'\"(:=").contains(text.at(at - 1)))
            continue;
        qsizetype end = at + 2;
        unsigned n = 0;
        while (end < text.size() && end - at < 8 && text.at(end).isDigit() && (n > 0 || text.at(end) != u'0'))
            n = n * 10 + unsigned(text.at(end++).digitValue());
        if (n == 0 || n >= kNumbers || end >= text.size() || text.at(end) != u'/')
            continue;
        const Held* h = byNumber[n].load(std::memory_order_acquire);
        if (!h || h->byPath.empty())
            continue;
        shown += text.mid(from, at - from) + QFile::decodeName(QByteArray::fromStdString(h->byPath));
        from = end;
    }
    return from == 0 ? text : shown + text.mid(from);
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
    // A folder whose rights cannot be learnt or set is left to nobody else:
    // the start ends there, as it does at the user's own folder.
    if (::fstat(parentFd, &parent) != 0 || ::fstat(fd, &st) != 0) {
        closeKeepingErrno(fd);
        raiseOsError(errno, path);
    }
    // Someone who may write the parent could have put a folder of their own
    // there meanwhile: that one is theirs to share.
    if (st.st_uid != ::geteuid())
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
    if (mode != (st.st_mode & 07777) && ::fchmod(fd, mode) != 0 && !modesRefused(errno)) {
        closeKeepingErrno(fd);
        raiseOsError(errno, path);
    }
    return fd;
}

int ownFolderAt(int parentFd, const QString& name, const QString& path, bool* made)
{
    const QByteArray n = QFile::encodeName(name);
    const bool madeHere = makeFolderAt(parentFd, n, 0700, path);
    if (made)
        *made = madeHere;
    const int fd = openFolderAt(parentFd, n, path);
    struct stat st {};
    const int err = takeOthersWriteRights(fd, &st);
    if (err == 0 && st.st_uid != ::geteuid()) {
        ::close(fd);
        notAFolder(path, belongsToText(st.st_uid));
    }
    if (err) {
        ::close(fd);
        raiseOsError(err, path);
    }
    return fd;
}

std::unique_ptr<HeldFolder> holdOwnFolder(const QString& parent, const QString& shared, const QString& own, bool* made)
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
    return std::make_unique<HeldFolder>(ownPath, ownFolderAt(sharedFolder.fd, own, ownPath, made));
}

namespace {

[[noreturn]] void notOwnFile(const QString& path, const struct stat& st)
{
    QString problem;
    if (st.st_uid == ::geteuid()) {
        problem = vb::text(QStringLiteral("des Benutzers %1 darf auch von anderen Benutzern geschrieben werden"),
                           QStringLiteral("of the user %1 may be written by other users too"))
                      .arg(ownerName(st.st_uid));
    } else {
        // what it is, where it is no regular file, and whose
        if (const NotRegular what = notRegular(st.st_mode); what != NotRegular::None)
            problem = notRegularText(what) + vb::text(QStringLiteral(" und "), QStringLiteral(" and "));
        problem += belongsToText(st.st_uid);
    }
    raiseWrongPath(QStringLiteral("Die Datei"), QStringLiteral("The file"), path, problem);
}

} // namespace

void requireOwnFile(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (statChecked(p.constData(), &st, false) != 0)
        return;
    if (st.st_uid != ::geteuid())
        notOwnFile(path, st);
    // The user's own link, FIFO or folder is said where it is used.
    if (!S_ISREG(st.st_mode) || !(st.st_mode & 022))
        return;
    NotRegular what;
    const int fd = openChecked(p.constData(), O_RDONLY, 0, &what);
    if (fd < 0) {
        // Gone or replaced since the look: what stands there now is told.
        if (what != NotRegular::None || errno == ENOENT) {
            if (statChecked(p.constData(), &st, false) == 0 && st.st_uid != ::geteuid())
                notOwnFile(path, st);
            return;
        }
        // One the user may not read keeps the rights it has.
        notOwnFile(path, st);
    }
    const int err = takeOthersWriteRights(fd, &st);
    ::close(fd);
    if (err)
        raiseOsError(err, path);
    if (st.st_uid != ::geteuid())
        notOwnFile(path, st);
}

void ownFolder(const QString& path) { ::close(ownFolderAt(AT_FDCWD, path, path)); }

} // namespace sys
