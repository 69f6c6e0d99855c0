#include "platform/db/FileLayer.h"

#include "platform/db/FileOps.h"
#include "platform/sys/Files.h"
#include "platform/sys/Folders.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace db {
namespace {

struct Refusal {
    QByteArray path;
    sys::NotRegular what = sys::NotRegular::None;
};
thread_local Refusal lastRefusal;

// SQLite calls the layer for every file it touches, many times a write:
// names are looked at where they stand, nothing is copied or locked for it.
constexpr std::string_view kJournal = "-journal", kWal = "-wal", kShm = "-shm";
static_assert(std::size(kJournalSuffixes) == 3 && kJournal == kJournalSuffixes[0] && kWal == kJournalSuffixes[1] &&
              kShm == kJournalSuffixes[2]);

// The journal suffix path ends with ("-journal", "-wal", "-shm"), or empty.
// Its last four bytes first: most names SQLite looks at are no journal's.
std::string_view journalSuffix(std::string_view path)
{
    constexpr size_t kTail = 4;
    if (path.size() <= kTail)
        return {};
    const std::string_view tail = path.substr(path.size() - kTail);
    if (tail == kWal)
        return kWal;
    if (tail == kShm)
        return kShm;
    if (tail == kJournal.substr(kJournal.size() - kTail) && path.size() > kJournal.size() &&
        path.substr(path.size() - kJournal.size()) == kJournal)
        return kJournal;
    return {};
}

bool isJournalName(std::string_view path) { return !journalSuffix(path).empty(); }

bool isJournalSuffix(std::string_view name) { return name == kJournal || name == kWal || name == kShm; }

// A name made of head and tail, kept on the stack: the layer makes them
// only from a name SQLite opens, which it refuses where it is as long as the
// longest path the system takes (programOpen), and never longer than it.
class JoinedName {
public:
    JoinedName(std::string_view head, std::string_view tail)
    {
        Q_ASSERT(head.size() + tail.size() < sizeof text_);
        std::memcpy(text_, head.data(), head.size());
        std::memcpy(text_ + head.size(), tail.data(), tail.size());
        text_[head.size() + tail.size()] = '\0';
    }
    const char* get() const { return text_; }

private:
    char text_[PATH_MAX];
};

// A function tests put in the layer's way, with a name; where none is set,
// one load.
class TestHook {
public:
    void set(std::function<void(const QString&)> hook)
    {
        const std::lock_guard<std::mutex> lock(lock_);
        set_.store(bool(hook), std::memory_order_release);
        hook_ = std::move(hook);
    }
    void operator()(const char* name)
    {
        if (set_.load(std::memory_order_acquire)) [[unlikely]]
            run(name);
    }

private:
    [[gnu::noinline]] void run(const char* name)
    {
        std::function<void(const QString&)> hook;
        {
            const std::lock_guard<std::mutex> lock(lock_);
            hook = hook_;
        }
        if (hook)
            hook(QFile::decodeName(name));
    }

    std::atomic<bool> set_{false};
    std::mutex lock_;
    std::function<void(const QString&)> hook_;
};

TestHook beforeOpen, beforeNotingOpened;

// The databases SQLite opened in this process, by the names it gave them
// (their journals' names are made from these). Looked at by every removal
// SQLite makes, in any thread: a list that only grows, each entry whole
// before it is published, so that a look takes no lock. An entry is never
// freed (one per database a run opens), as a look may be reading it.
struct Opened {
    std::string name;
    const Opened* next;
};
std::atomic<const Opened*> openedDatabases{nullptr};

// Whether database is among the entries from first up to (not including) end.
bool listed(const Opened* first, const Opened* end, std::string_view database)
{
    for (const Opened* o = first; o != end; o = o->next)
        if (o->name == database)
            return true;
    return false;
}

bool wasOpened(std::string_view database)
{
    return listed(openedDatabases.load(std::memory_order_acquire), nullptr, database);
}

// Put in front of the list as it was read; where another thread put names
// there meanwhile, in front of those, unless one of them is this name. No
// lock: an addition never waits on another.
void noteOpened(const char* database)
{
    const Opened* seen = openedDatabases.load(std::memory_order_acquire);
    if (listed(seen, nullptr, database))
        return;
    auto* entry = new Opened{database, seen};
    beforeNotingOpened(database);
    while (!openedDatabases.compare_exchange_weak(entry->next, entry, std::memory_order_release,
                                                  std::memory_order_acquire)) {
        if (listed(entry->next, seen, database)) {
            delete entry; // never published
            return;
        }
        seen = entry->next;
    }
}

// The files SQLite made anew in this thread (its temporary files, which it
// removes as soon as made).
thread_local std::vector<std::string> madeFiles;

void madeHere(const char* path)
{
    constexpr size_t kKept = 16;
    if (madeFiles.size() >= kKept)
        madeFiles.erase(madeFiles.begin());
    madeFiles.emplace_back(path);
}

// What SQLite may delete: a journal name of a database it opened, or a file
// it made itself; nothing a journal names.
bool mayDelete(std::string_view path)
{
    if (const auto made = std::find(madeFiles.begin(), madeFiles.end(), path); made != madeFiles.end()) {
        madeFiles.erase(made);
        return true;
    }
    const std::string_view suffix = journalSuffix(path);
    return !suffix.empty() && wasOpened(path.substr(0, path.size() - suffix.size()));
}

// What SQLite found at a journal name it opened, by the name it opened:
// said only while it still stands there (refusedJournal), whatever opened
// that name since: an open that got what the refused one wanted found
// nothing of the kind there, and a refused write stays refused after SQLite
// went on reading (the -shm, the -wal and a hot journal are then opened
// read-only, and fail later).
struct JournalRefusal {
    QByteArray path;
    sys::NotRegular what = sys::NotRegular::None;
    JournalDenied denied = JournalDenied::None;
};
thread_local std::vector<JournalRefusal> journalRefusals; // the latest last

void keepRefusal(JournalRefusal r)
{
    std::erase_if(journalRefusals, [&](const JournalRefusal& old) { return old.path == r.path; });
    constexpr size_t kKept = 16;
    if (journalRefusals.size() >= kKept)
        journalRefusals.erase(journalRefusals.begin());
    journalRefusals.push_back(std::move(r));
}

void noteJournal(const char* path, sys::NotRegular what, int err, int flags)
{
    JournalRefusal r{QByteArray(path), what, JournalDenied::None};
    if (what == sys::NotRegular::None) {
        // Only a file there the run may not use: a journal that cannot be
        // made is its folder's matter, said as SQLite says it.
        struct stat st {};
        if ((err != EACCES && err != EPERM) || sys::statChecked(path, &st, false) != 0 || !S_ISREG(st.st_mode))
            return;
        r.denied = (flags & O_ACCMODE) == O_RDONLY ? JournalDenied::Read : JournalDenied::Write;
    }
    keepRefusal(std::move(r));
}

// SQLite's rollback journal begins with these bytes, and a journal of a
// transaction over several databases ends with its super-journal record:
// the lock page's number, the super-journal's name, the name's length and
// checksum (4 bytes each, big-endian), and these bytes again.
constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
constexpr off_t kSuperJournalTail = 16; // the record without the name
// The longest name SQLite reads there, its longest path: a longer one it
// takes for no super-journal record at all.
quint32 longestSuperJournalName()
{
    static const quint32 longest = [] {
        const sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        return quint32(vfs ? vfs->mxPathname : 512);
    }();
    return longest;
}

bool readAt(int fd, void* buffer, size_t size, off_t at)
{
    auto* out = static_cast<char*>(buffer);
    for (size_t have = 0; have < size;) {
        const ssize_t n = ::pread(fd, out + have, size - have, at + off_t(have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        have += size_t(n);
    }
    return true;
}

quint32 bigEndian(const unsigned char* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// A journal of a transaction over several databases at path, open as fd
// (opened is what fstat saw of it then): refused before SQLite reads it, and
// said with whose it is. One too short for the record at its end (a journal
// made anew, the most common) is not read.
bool refuseSuperJournal(std::string_view path, std::string_view suffix, int fd, const struct stat& opened)
{
    if (suffix != kJournal || opened.st_size < kSuperJournalTail || !namesSuperJournal(fd))
        return false;
    keepRefusal({QByteArray(path.data(), qsizetype(path.size())), sys::NotRegular::None, JournalDenied::SuperJournal});
    return true;
}

// The database a -wal or -shm name (path, ending in suffix) belongs to;
// empty where path is neither.
std::string_view walDatabase(std::string_view path, std::string_view suffix)
{
    return suffix == kWal || suffix == kShm ? path.substr(0, path.size() - suffix.size()) : std::string_view();
}

bool mayWrite(const char* database) { return sys::accessChecked(database, W_OK) == 0; }

// A journal of a transaction over several databases still at path.
bool standsAsSuperJournal(const char* path)
{
    sys::NotRegular what;
    const int fd = sys::openChecked(path, O_RDONLY, 0, &what);
    if (fd < 0)
        return false;
    const bool stands = namesSuperJournal(fd);
    ::close(fd);
    return stands;
}

// The -shm beside a -wal path.
JoinedName indexBeside(std::string_view wal) { return {wal.substr(0, wal.size() - kWal.size()), kShm}; }

// Whether path is a -wal (suffix) whose -shm beside it is a regular file
// that this user may not write.
bool blockedIndex(std::string_view path, std::string_view suffix)
{
    if (suffix != kWal)
        return false;
    const JoinedName shm = indexBeside(path);
    struct stat st {};
    return sys::statChecked(shm.get(), &st, false) == 0 && S_ISREG(st.st_mode) &&
           sys::accessChecked(shm.get(), W_OK) != 0;
}

// The file SQLite's open of a name gets in place of what stands there (OpenAs).
struct GivenFile {
    std::string path;
    int fd;
};
std::atomic<const GivenFile*> givenFile{nullptr};

// A descriptor of its own of the file given for path; -1 (errno EACCES)
// where SQLite wants to write a file given to be read.
int openGiven(const GivenFile& given, int flags)
{
    const int access = ::fcntl(given.fd, F_GETFL);
    if (access < 0)
        return -1;
    if ((flags & O_ACCMODE) != O_RDONLY && (access & O_ACCMODE) == O_RDONLY) {
        errno = EACCES;
        return -1;
    }
    // SQLite keeps its descriptors above the standard three
    return ::fcntl(given.fd, F_DUPFD_CLOEXEC, 3);
}

int programOpen(const char* path, int flags, int mode)
{
    beforeOpen(path);
    const std::string_view name(path), suffix = journalSuffix(name);
    // A name as long as the longest path is refused as the system refuses
    // it, also in a held folder (where the system sees only its last part):
    // the names the layer makes from it (the database's, the index's) are
    // no longer, so that every look of the layer's below is taken.
    if (name.size() >= PATH_MAX) {
        lastRefusal = {QByteArray(path), sys::NotRegular::None};
        errno = ENAMETOOLONG;
        return -1;
    }
    if (const GivenFile* given = givenFile.load(std::memory_order_acquire); given && name == given->path)
        return openGiven(*given, flags);
    // SQLite opens its databases and journals with O_NOFOLLOW, the folder it
    // syncs without. Its source of random numbers, and the null device it
    // puts on descriptors 0 to 2 when it is handed one of them, are the
    // devices it opens.
    const bool folderToo = !(flags & O_NOFOLLOW) && (flags & O_ACCMODE) == O_RDONLY && !(flags & O_CREAT);
    if (name == "/dev/urandom" || name == "/dev/null")
        return ::open(path, flags | O_NOFOLLOW | O_CLOEXEC, mode);
    // SQLite makes a WAL and its index, the user's own, even beside a file
    // in WAL mode that it may only read: they would keep the other users
    // out. There it only opens what stands.
    if (flags & O_CREAT)
        if (const std::string_view database = walDatabase(name, suffix);
            !database.empty() && !mayWrite(JoinedName(database, {}).get()))
            flags &= ~O_CREAT;
    // Nor is a WAL made where the index beside it is another's that this
    // user may not write: SQLite would make the WAL first and then fail at
    // the index, and leave the WAL. The index is what is said.
    const bool shmBlocked = blockedIndex(name, suffix);
    if (shmBlocked)
        flags &= ~O_CREAT;
    sys::NotRegular what;
    struct stat opened; // filled where fd is given
    // The descriptor stays non-blocking: that changes nothing for a regular
    // file or a folder, the only things handed on.
    const int fd = sys::openChecked(path, flags, mode_t(mode), &what, folderToo, &opened);
    if (fd < 0) {
        const int err = errno;
        lastRefusal = {QByteArray(path), what};
        if (shmBlocked && err == ENOENT)
            noteJournal(indexBeside(name).get(), sys::NotRegular::None, EACCES, O_RDWR);
        else if (!suffix.empty())
            noteJournal(path, what, err, flags);
        errno = err;
        return -1;
    }
    if (refuseSuperJournal(name, suffix, fd, opened)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    if (!lastRefusal.path.isEmpty() && lastRefusal.path == path)
        lastRefusal = {};
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL))
        madeHere(path);
    return fd;
}

// SQLite also looks at files and folders by name (the walk along a path, a
// journal's mode, whether a journal is there): in a held folder through its
// descriptor, as it opens them. A journal's name is looked at as it is
// opened, a link there not followed: whether a journal is there (SQLite's
// hot-journal and WAL checks) is then yes for a link, even one leading
// nowhere, which the open then refuses and the layer says. Any other name
// is looked at again, following the link, only where a link stands there:
// what stands at most names is none, and the look at it is the answer.
int programStat(const char* path, struct stat* st)
{
    const int looked = sys::statChecked(path, st, false);
    if (looked != 0 || !S_ISLNK(st->st_mode) || isJournalName(path))
        return looked;
    return sys::statChecked(path, st, true);
}
int programLstat(const char* path, struct stat* st) { return sys::statChecked(path, st, false); }
// As SQLite resolves a link on the way to a database it opens.
ssize_t programReadlink(const char* path, char* buffer, size_t size)
{
    return sys::readlinkChecked(path, buffer, size);
}
int programAccess(const char* path, int mode) { return sys::accessChecked(path, mode); }

// SQLite removes only the journals it made; whatever else stands at such a
// name (it removes an empty database's WAL unseen) is left and said. Any
// other name (a super-journal a journal names) it does not remove.
int programUnlink(const char* path)
{
    const std::string_view name(path);
    if (!mayDelete(name)) {
        errno = EACCES;
        return -1;
    }
    struct stat st {};
    if (isJournalName(name) && sys::statChecked(path, &st, false) == 0 && !S_ISREG(st.st_mode)) {
        noteJournal(path, sys::notRegular(st.st_mode), EPERM, O_RDWR);
        errno = EPERM;
        return -1;
    }
    return sys::unlinkChecked(path);
}

// The layer before SQLite's unix layer, SQLite's default: it knows what
// SQLite opens a file as, which the system calls do not tell. Everything
// else is the unix layer's own (it looks at no layer it is handed but in its
// open).
sqlite3_vfs* unixLayer = nullptr;

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    // A super-journal is only ever read to delete it: the program writes
    // none, so one named by a journal is never its own.
    if (flags & SQLITE_OPEN_SUPER_JOURNAL) {
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    if ((flags & SQLITE_OPEN_MAIN_DB) && name)
        noteOpened(name);
    return unixLayer->xOpen(unixLayer, name, file, flags, outFlags);
}

} // namespace

OpenAs::OpenAs(const QByteArray& path, int fd)
{
    givenFile.store(new GivenFile{path.toStdString(), fd}, std::memory_order_release);
}

OpenAs::~OpenAs() { delete givenFile.exchange(nullptr, std::memory_order_acq_rel); }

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
        vfs->xSetSystemCall(vfs, "readlink", reinterpret_cast<sqlite3_syscall_ptr>(&programReadlink));
        unixLayer = vfs;
        static sqlite3_vfs layer = *vfs;
        layer.pNext = nullptr;
        layer.zName = "veldrano";
        layer.xOpen = layerOpen;
        sqlite3_vfs_register(&layer, 1);
    });
}

namespace {

// A journal whose first byte is zero is no hot journal: SQLite never reads
// its end. (So is an empty one, the most common: one look.)
bool mayBeHot(int fd)
{
    unsigned char first = 0;
    ssize_t n = 0;
    do
        n = ::pread(fd, &first, 1, 0);
    while (n < 0 && errno == EINTR);
    return n == 1 && first != 0;
}

// Whether the journal open as fd ends with a super-journal record, as
// SQLite reads it.
[[gnu::noinline]] bool endNamesSuperJournal(int fd, QByteArray* named)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kSuperJournalTail)
        return false;
    unsigned char end[kSuperJournalTail];
    if (!readAt(fd, end, sizeof end, off_t(st.st_size - kSuperJournalTail)) ||
        std::memcmp(end + 8, kJournalMagic, sizeof kJournalMagic) != 0)
        return false;
    const quint32 length = bigEndian(end);
    if (length == 0 || length > longestSuperJournalName() || qint64(length) > qint64(st.st_size) - kSuperJournalTail)
        return false;
    char name[4096];
    if (length > sizeof name || !readAt(fd, name, length, off_t(st.st_size - kSuperJournalTail - length)))
        return false;
    // As SQLite sums it: the name's bytes as the platform's char. A name
    // whose sum is wrong, or that begins with a zero byte, SQLite ignores.
    quint32 sum = bigEndian(end + 4);
    for (quint32 i = 0; i < length; ++i)
        sum -= quint32(name[i]);
    const bool names = sum == 0 && name[0] != '\0';
    if (names && named)
        *named = QByteArray(name, qsizetype(::strnlen(name, length)));
    return names;
}

} // namespace

bool namesSuperJournal(int fd, QByteArray* named) { return mayBeHot(fd) && endNamesSuperJournal(fd, named); }

bool readOnlyWal(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    const char* name = sqlite3_db_filename(db, "main");
    unsigned char version = 0;
    // byte 19, the read version: 2 in WAL mode
    return name && *name && sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
           file->pMethods && file->pMethods->xRead(file, &version, 1, 19) == SQLITE_OK && version == 2 &&
           !mayWrite(name);
}

bool walRefused(sqlite3* db, int rc) { return (rc & 0xff) == SQLITE_CANTOPEN && readOnlyWal(db); }

sys::NotRegular refusedOpen(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    const QString held = sys::heldName(path);
    if (lastRefusal.path != p && (held.isEmpty() || lastRefusal.path != QFile::encodeName(held)))
        return sys::NotRegular::None;
    return lastRefusal.what;
}

std::optional<RefusedJournal> refusedJournal(const QString& database)
{
    const QByteArray base = QFile::encodeName(sqliteName(database));
    for (auto r = journalRefusals.rbegin(); r != journalRefusals.rend(); ++r) {
        if (!r->path.startsWith(base) || !isJournalSuffix(r->path.constData() + base.size()))
            continue;
        // Said only while it still stands: a refusal of an earlier open is
        // no reason for this failure once it is gone.
        struct stat st {};
        const bool there = sys::statChecked(r->path.constData(), &st, false) == 0;
        bool stands = false;
        if (!there)
            stands = false;
        else if (r->denied == JournalDenied::None)
            stands = sys::notRegular(st.st_mode) == r->what;
        else if (r->denied == JournalDenied::SuperJournal)
            stands = S_ISREG(st.st_mode) && standsAsSuperJournal(r->path.constData());
        else
            stands = S_ISREG(st.st_mode) &&
                     sys::accessChecked(r->path.constData(), r->denied == JournalDenied::Write ? W_OK : R_OK) != 0;
        if (stands)
            return RefusedJournal{QString::fromLatin1(r->path.constData() + base.size()), r->what, r->denied,
                                  unsigned(st.st_uid)};
    }
    return std::nullopt;
}

std::optional<RefusedJournal> standingJournal(const QString& database)
{
    const QByteArray journal = QFile::encodeName(sqliteName(database)) + "-journal";
    struct stat st {};
    if (sys::statChecked(journal.constData(), &st, false) != 0)
        return std::nullopt;
    if (!S_ISREG(st.st_mode))
        return RefusedJournal{QStringLiteral("-journal"), sys::notRegular(st.st_mode), JournalDenied::None,
                              unsigned(st.st_uid)};
    if (sys::accessChecked(journal.constData(), W_OK) != 0)
        return RefusedJournal{QStringLiteral("-journal"), sys::NotRegular::None, JournalDenied::Write,
                              unsigned(st.st_uid)};
    return std::nullopt;
}

std::optional<RefusedJournal> foreignJournal(const QString& database, const char* suffix)
{
    const QByteArray name = QFile::encodeName(sqliteName(database)) + suffix;
    struct stat st {};
    if (sys::statChecked(name.constData(), &st, false) != 0)
        return std::nullopt;
    RefusedJournal j{QString::fromLatin1(suffix), sys::notRegular(st.st_mode), JournalDenied::None,
                     unsigned(st.st_uid)};
    if (j.what != sys::NotRegular::None)
        return j;
    if (st.st_uid == ::geteuid())
        return std::nullopt;
    if (sys::accessChecked(name.constData(), R_OK) != 0)
        j.denied = JournalDenied::Read;
    else if (sys::accessChecked(name.constData(), W_OK) != 0)
        j.denied = JournalDenied::Write;
    return j;
}

void setBeforeOpenForTests(std::function<void(const QString&)> hook) { beforeOpen.set(std::move(hook)); }

void setBeforeNotingOpenedForTests(std::function<void(const QString&)> hook)
{
    beforeNotingOpened.set(std::move(hook));
}

} // namespace db
