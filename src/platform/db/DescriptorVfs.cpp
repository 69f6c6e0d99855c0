#include "platform/db/DescriptorVfs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {
namespace {

constexpr char kName[] = "veldrano-descriptor";
constexpr char kPrefix[] = "/descriptor/";

struct DescriptorFile {
    sqlite3_file base;
    int fd;
};

int descriptorOf(sqlite3_file* f) { return reinterpret_cast<DescriptorFile*>(f)->fd; }

int fileClose(sqlite3_file* f)
{
    ::close(descriptorOf(f));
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

int fileWrite(sqlite3_file*, const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
int fileTruncate(sqlite3_file*, sqlite3_int64) { return SQLITE_READONLY; }
int fileSync(sqlite3_file*, int) { return SQLITE_OK; }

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
int fileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
int fileSectorSize(sqlite3_file*) { return 4096; }
int fileCharacteristics(sqlite3_file*) { return SQLITE_IOCAP_IMMUTABLE; }

sqlite3_io_methods makeMethods()
{
    sqlite3_io_methods m{};
    m.iVersion = 1; // no shared memory, no mapping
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
    return m;
}
const sqlite3_io_methods kMethods = makeMethods();

sqlite3_vfs* base() { return sqlite3_vfs_find(nullptr); }

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    f->pMethods = nullptr;
    // Only a main database, read-only, named by its descriptor: no journal,
    // no temporary file is ever made here.
    if (!name || !(flags & SQLITE_OPEN_MAIN_DB) || !(flags & SQLITE_OPEN_READONLY) ||
        std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0)
        return SQLITE_CANTOPEN;
    char* end = nullptr;
    const long fd = std::strtol(name + sizeof kPrefix - 1, &end, 10);
    if (end == name + sizeof kPrefix - 1 || *end != '\0' || fd < 0)
        return SQLITE_CANTOPEN;
    // A descriptor of its own: the connection closes it, the caller keeps its.
    const int own = ::fcntl(int(fd), F_DUPFD_CLOEXEC, 3);
    if (own < 0)
        return SQLITE_CANTOPEN;
    reinterpret_cast<DescriptorFile*>(f)->fd = own;
    f->pMethods = &kMethods;
    if (outFlags)
        *outFlags = SQLITE_OPEN_READONLY;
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

QByteArray descriptorUri(int fd)
{
    // immutable: no lock is taken, no journal looked for
    return QByteArray("file:") + kPrefix + QByteArray::number(fd) + "?immutable=1";
}

} // namespace db
