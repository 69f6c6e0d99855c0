#include "platform/db/DescriptorVfs.h"

#include "platform/sys/MappedReadGuard.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

constexpr char kName[] = "veldrano-descriptor";
constexpr char kPrefix[] = "/descriptor/";

struct DescriptorFile {
    sqlite3_file base;
    int fd;
    sqlite3_int64 mapLimit; // SQLite's mmap_size for this file
    char* map;              // the file's first mapSize bytes, read-only; or null
    sqlite3_int64 mapSize;
    int guard;     // the mapping's guarded range (sys::guardMappedRange)
    int fetched;   // pointers into the mapping SQLite holds
    bool mapTried; // refused or failed: read with pread until the limit changes
    bool cut;      // an earlier mapping of this file faulted
    bool writable; // opened to write (descriptorWriteUri): never mapped
};

DescriptorFile* fileOf(sqlite3_file* f) { return reinterpret_cast<DescriptorFile*>(f); }
int descriptorOf(sqlite3_file* f) { return fileOf(f)->fd; }

// SQLite's own bound on a mapping, as the library was built.
sqlite3_int64 mapCeiling()
{
    static const sqlite3_int64 ceiling = [] {
        constexpr char kOption[] = "MAX_MMAP_SIZE=";
        for (int i = 0; const char* option = sqlite3_compileoption_get(i); ++i)
            if (std::strncmp(option, kOption, sizeof kOption - 1) == 0)
                return sqlite3_int64(std::strtoll(option + sizeof kOption - 1, nullptr, 0));
        return sqlite3_int64(0x7fff0000); // SQLite's default
    }();
    return ceiling;
}

std::mutex mappedHookLock;
std::function<void(int)>& mappedHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// A mapping is only made of a file nobody but its owner, the user, may
// write while it is read; root may write anything anyway.
bool mayMap(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void mapFile(DescriptorFile* f)
{
    f->mapTried = true;
    struct stat st {};
    if (f->writable || f->mapLimit <= 0 || ::fstat(f->fd, &st) != 0 || !mayMap(st))
        return;
    const sqlite3_int64 size = std::min<sqlite3_int64>(st.st_size, f->mapLimit);
    if (size <= 0)
        return;
    void* p = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, f->fd, 0);
    if (p == MAP_FAILED)
        return;
    // A file cut short under the mapping reads as zeros, never as a fault.
    const int guard = sys::guardMappedRange(p, size_t(size));
    if (guard < 0) {
        ::munmap(p, size_t(size));
        return;
    }
    f->map = static_cast<char*>(p);
    f->mapSize = size;
    f->guard = guard;
    std::function<void(int)> hook;
    {
        const std::lock_guard<std::mutex> lock(mappedHookLock);
        hook = mappedHook();
    }
    if (hook)
        hook(f->fd);
}

void unmapFile(DescriptorFile* f)
{
    f->mapTried = false;
    if (!f->map)
        return;
    f->cut = sys::unguardMappedRange(f->guard) || f->cut;
    ::munmap(f->map, size_t(f->mapSize));
    f->map = nullptr;
    f->mapSize = 0;
    f->guard = -1;
}

int fileClose(sqlite3_file* f)
{
    unmapFile(fileOf(f));
    return SQLITE_OK;
}

int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    auto* out = static_cast<char*>(buffer);
    int have = 0;
    while (have < amount) {
        const ssize_t n = ::pread(descriptorOf(f), out + have, size_t(amount - have), off_t(offset + have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return SQLITE_IOERR_READ;
        if (n == 0)
            break;
        have += int(n);
    }
    if (have == amount)
        return SQLITE_OK;
    // SQLite wants the rest zeroed: a page beyond the end reads as empty.
    std::memset(out + have, 0, size_t(amount - have));
    return SQLITE_IOERR_SHORT_READ;
}

int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (!fileOf(f)->writable)
        return SQLITE_READONLY;
    const auto* in = static_cast<const char*>(buffer);
    for (int done = 0; done < amount;) {
        const ssize_t n = ::pwrite(descriptorOf(f), in + done, size_t(amount - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        done += int(n);
    }
    return SQLITE_OK;
}

int fileTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (!fileOf(f)->writable)
        return SQLITE_READONLY;
    return ::ftruncate(descriptorOf(f), off_t(size)) == 0 ? SQLITE_OK : SQLITE_IOERR_TRUNCATE;
}

int fileSync(sqlite3_file* f, int)
{
    if (fileOf(f)->writable && ::fdatasync(descriptorOf(f)) != 0)
        return SQLITE_IOERR_FSYNC;
    return SQLITE_OK;
}

int fileSize(sqlite3_file* f, sqlite3_int64* size)
{
    struct stat st {};
    if (::fstat(descriptorOf(f), &st) != 0)
        return SQLITE_IOERR_FSTAT;
    *size = st.st_size;
    return SQLITE_OK;
}

// Nobody writes through this layer: nothing to lock.
int fileLock(sqlite3_file*, int) { return SQLITE_OK; }
int fileCheckReservedLock(sqlite3_file*, int* reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}
int fileControl(sqlite3_file* file, int op, void* arg)
{
    if (op != SQLITE_FCNTL_MMAP_SIZE)
        return SQLITE_NOTFOUND;
    // As SQLite's own layers do: answer the limit in force, take a new one
    // (a negative asks only) while no page of the old mapping is out.
    DescriptorFile* f = fileOf(file);
    sqlite3_int64* limit = static_cast<sqlite3_int64*>(arg);
    const sqlite3_int64 wanted = std::min(*limit, mapCeiling());
    *limit = f->mapLimit;
    if (wanted >= 0 && wanted != f->mapLimit && f->fetched == 0) {
        unmapFile(f);
        f->mapLimit = wanted;
    }
    return SQLITE_OK;
}

int fileFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    *out = nullptr;
    DescriptorFile* f = fileOf(file);
    if (!f->map && !f->mapTried && f->mapLimit > 0)
        mapFile(f);
    // beyond the mapping SQLite reads with xRead
    if (f->map && offset >= 0 && offset + amount <= f->mapSize) {
        *out = f->map + offset;
        ++f->fetched;
    }
    return SQLITE_OK;
}

int fileUnfetch(sqlite3_file* file, sqlite3_int64, void* page)
{
    DescriptorFile* f = fileOf(file);
    if (page)
        --f->fetched;
    else
        unmapFile(f); // SQLite asks for a fresh mapping at the file's size
    return SQLITE_OK;
}
int fileSectorSize(sqlite3_file*) { return 4096; }
// A file written here is not immutable: SQLite would take it as read-only.
int fileCharacteristics(sqlite3_file* f) { return fileOf(f)->writable ? 0 : SQLITE_IOCAP_IMMUTABLE; }

sqlite3_io_methods makeMethods()
{
    sqlite3_io_methods m{};
    m.iVersion = 3; // a mapping, but no shared memory: no WAL is read here
    m.xClose = fileClose;
    m.xRead = fileRead;
    m.xWrite = fileWrite;
    m.xTruncate = fileTruncate;
    m.xSync = fileSync;
    m.xFileSize = fileSize;
    m.xLock = fileLock;
    m.xUnlock = fileLock;
    m.xCheckReservedLock = fileCheckReservedLock;
    m.xFileControl = fileControl;
    m.xSectorSize = fileSectorSize;
    m.xDeviceCharacteristics = fileCharacteristics;
    m.xFetch = fileFetch;
    m.xUnfetch = fileUnfetch;
    return m;
}
const sqlite3_io_methods kMethods = makeMethods();

sqlite3_vfs* base() { return sqlite3_vfs_find(nullptr); }

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    f->pMethods = nullptr;
    // Only a main database named by its descriptor: no journal, no
    // temporary file is ever made here. Written only where the URI asks
    // for it, and the descriptor was opened to write.
    const bool writable = (flags & SQLITE_OPEN_READWRITE) && sqlite3_uri_boolean(name, "write", 0);
    if (!name || !(flags & SQLITE_OPEN_MAIN_DB) || !((flags & SQLITE_OPEN_READONLY) || writable) ||
        std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0)
        return SQLITE_CANTOPEN;
    char* end = nullptr;
    const long fd = std::strtol(name + sizeof kPrefix - 1, &end, 10);
    if (end == name + sizeof kPrefix - 1 || *end != '\0' || fd < 0)
        return SQLITE_CANTOPEN;
    // The caller's descriptor, never closed here: closing any descriptor of
    // a file drops the process's locks on it (SQLite's of a held database).
    const int access = ::fcntl(int(fd), F_GETFL);
    if (access < 0 || (writable && (access & O_ACCMODE) != O_RDWR))
        return SQLITE_CANTOPEN;
    DescriptorFile* file = fileOf(f);
    file->fd = int(fd);
    file->mapLimit = 0;
    file->map = nullptr;
    file->mapSize = 0;
    file->guard = -1;
    file->fetched = 0;
    file->mapTried = false;
    file->cut = false;
    file->writable = writable;
    f->pMethods = &kMethods;
    if (outFlags)
        *outFlags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; }

int vfsAccess(sqlite3_vfs*, const char*, int, int* result)
{
    *result = 0; // no journal, no WAL file: there are no names here
    return SQLITE_OK;
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    if (int(std::strlen(name)) >= size)
        return SQLITE_CANTOPEN;
    std::strcpy(out, name);
    return SQLITE_OK;
}

void* vfsDlOpen(sqlite3_vfs*, const char*) { return nullptr; }
void vfsDlError(sqlite3_vfs*, int size, char* out)
{
    if (size > 0)
        out[0] = '\0';
}
void (*vfsDlSym(sqlite3_vfs*, void*, const char*))(void) { return nullptr; }
void vfsDlClose(sqlite3_vfs*, void*) {}
int vfsRandomness(sqlite3_vfs*, int size, char* out) { return base()->xRandomness(base(), size, out); }
int vfsSleep(sqlite3_vfs*, int microseconds) { return base()->xSleep(base(), microseconds); }
int vfsCurrentTime(sqlite3_vfs*, double* now) { return base()->xCurrentTime(base(), now); }
int vfsGetLastError(sqlite3_vfs*, int, char*) { return 0; }

} // namespace

const char* descriptorVfs()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v{};
        v.iVersion = 1;
        v.szOsFile = int(sizeof(DescriptorFile));
        v.mxPathname = 64;
        v.zName = kName;
        v.xOpen = vfsOpen;
        v.xDelete = vfsDelete;
        v.xAccess = vfsAccess;
        v.xFullPathname = vfsFullPathname;
        v.xDlOpen = vfsDlOpen;
        v.xDlError = vfsDlError;
        v.xDlSym = vfsDlSym;
        v.xDlClose = vfsDlClose;
        v.xRandomness = vfsRandomness;
        v.xSleep = vfsSleep;
        v.xCurrentTime = vfsCurrentTime;
        v.xGetLastError = vfsGetLastError;
        return v;
    }();
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_vfs_register(&vfs, 0); });
    return kName;
}

DescriptorRead descriptorRead(sqlite3* db)
{
    DescriptorRead read;
    sqlite3_file* file = nullptr;
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        file->pMethods != &kMethods)
        return read;
    const DescriptorFile* f = fileOf(file);
    read.ours = true;
    read.mapped = f->map != nullptr;
    read.cut = f->cut || (f->map && sys::mappedRangeFaulted(f->guard));
    return read;
}

void setMappedForTests(std::function<void(int fd)> hook)
{
    const std::lock_guard<std::mutex> lock(mappedHookLock);
    mappedHook() = std::move(hook);
}

QByteArray descriptorUri(int fd)
{
    // immutable: no lock is taken, no journal looked for
    return QByteArray("file:") + kPrefix + QByteArray::number(fd) + "?immutable=1";
}

QByteArray descriptorWriteUri(int fd) { return QByteArray("file:") + kPrefix + QByteArray::number(fd) + "?write=1"; }

} // namespace db
