#include "platform/db/FileOps.h"

#include "platform/db/BusyWait.h"
#include "platform/db/Collation.h"
#include "platform/db/DbErrors.h"
#include "platform/db/DbMessages.h"
#include "platform/db/FileLayer.h"
#include "platform/sys/Files.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

QByteArray local(const QString& path) { return QFile::encodeName(path); }

} // namespace

int openDatabaseFile(const QString& path, bool mayBeMissing)
{
    sys::NotRegular what;
    const int fd = sys::openRegularFile(path, O_RDONLY, &what);
    if (fd >= 0)
        return fd;
    if (what != sys::NotRegular::None)
        vb::raise(errDbOpen, notRegularText(path, what));
    if ((errno == ENOENT || errno == ENOTDIR) && !mayBeMissing)
        vb::raise(errDbFileNotFound, fileNotFoundText(path));
    return -1;
}

// The journal mode of db's main database as a PRAGMA on it gives it back.
int journalMode(sqlite3* db, const char* pragma, QByteArray* mode)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, pragma, -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        *mode = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toLower();
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK)
        rc = sqlite3_extended_errcode(db);
    sqlite3_finalize(st);
    return rc;
}

std::optional<sys::FileState> checkDatabaseFile(const QString& path, bool mayBeMissing)
{
    const std::optional<sys::FileState> there = sys::fileState(path);
    if (!there && (errno == ENOENT || errno == ENOTDIR) && !mayBeMissing)
        vb::raise(errDbFileNotFound, fileNotFoundText(path));
    if (const sys::NotRegular what = there ? sys::notRegular(there->mode) : sys::NotRegular::None;
        what != sys::NotRegular::None)
        vb::raise(errDbOpen, notRegularText(path, what));
    return there;
}

// Compaction failures name the database being compacted: the file it is
// written to is only a step on the way.
[[noreturn]] static void compactionFailed(const QString& src, const QString& reason)
{
    vb::raise(errDbFileOp, vb::text(QStringLiteral("Die Datenbank '%1' kann nicht komprimiert werden (%2)."),
                                    QStringLiteral("Cannot compact the database '%1' (%2)."))
                               .arg(QDir::toNativeSeparators(src), reason));
}

QString sqliteName(const QString& path)
{
    QString name = sys::heldName(path);
    if (name.isEmpty()) {
        const QFileInfo fi(path);
        name = path;
        const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
        if (!folder.isEmpty())
            name = folder + QLatin1Char('/') + fi.fileName();
    }
    return name;
}

namespace {

// SQLite's side of a compaction: src opened, VACUUM INTO prepared; both go
// with the object.
struct Vacuum {
    ConnectionWait wait;
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    Vacuum() = default;
    Vacuum(const Vacuum&) = delete;
    Vacuum& operator=(const Vacuum&) = delete;
    ~Vacuum()
    {
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
};

// Opens src and prepares its compaction; read as a database before dest is
// made, so that a source that is none is told as such.
int prepareVacuum(const QString& src, Vacuum& v)
{
    installFileLayer();
    int rc = sqlite3_open_v2(sqliteName(src).toUtf8().constData(), &v.h, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    if (rc != SQLITE_OK)
        return rc;
    // A file in WAL mode that may only be read is refused before SQLite
    // reads it (FileLayer.h).
    if (readOnlyWal(v.h))
        vb::raise(errDbReadOnly, walText(src, false));
    v.wait.install(v.h, src, 30000);
    registerCollations(v.h);
    rc = sqlite3_exec(v.h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && walRefused(v.h, sqlite3_extended_errcode(v.h)))
        vb::raise(errDbReadOnly, walText(src, false));
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(v.h, "VACUUM INTO ?", -1, &v.st, nullptr);
    return rc;
}

// Writes the compacted copy of src into dest, a new file made here (O_EXCL),
// open as made. SQLite's result, with its words in *failure; *notMade is
// errno where dest could not be made.
int vacuumInto(const QString& src, const QString& dest, sys::Descriptor& made, int* notMade, QString* failure)
{
    Vacuum v;
    int rc = prepareVacuum(src, v);
    if (rc == SQLITE_OK) {
        sys::NotRegular what;
        made.reset(sys::openChecked(local(dest).constData(), O_RDWR | O_CREAT | O_EXCL, 0600, &what));
        if (made.get() < 0) {
            *notMade = errno;
        } else {
            // by the name that leads through a held folder's descriptor
            const QByteArray t = sqliteName(dest).toUtf8();
            sqlite3_bind_text(v.st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(v.st);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK) {
        if (v.h)
            rc = sqlite3_extended_errcode(v.h);
        *failure = sqliteWords(v.h, rc);
    }
    return rc;
}

// Whatever of dest a compaction made goes when it fails.
void removeCompacted(const QString& dest)
{
    sys::unlinkChecked(local(dest).constData());
    sys::unlinkChecked(local(dest + QStringLiteral("-journal")).constData());
}

// Why SQLite did not compact src: what stands at its name, a problem of the
// file, or SQLite's words.
[[noreturn]] void vacuumFailed(const QString& src, int rc, const QString& failure)
{
    if (const sys::NotRegular what = refusedOpen(src); what != sys::NotRegular::None)
        vb::raise(errDbOpen, notRegularText(src, what));
    Problem p;
    if (fileProblem(rc, src, &p))
        vb::raise(p.number, p.text);
    compactionFailed(src, failure);
}

// A new file takes the source's mode, as every copy does; only once
// written and checked, since VACUUM INTO opens it by name for writing and a
// read-only source's mode would shut it out. In a held folder (the user's
// own) nobody else writes, whatever the source allowed.
void giveSourceMode(int made, int source, const QString& dest)
{
    struct stat mode {};
    if (::fstat(source, &mode) != 0)
        mode.st_mode = 0600;
    const mode_t ownOnly = sys::At(local(dest).constData()).held() ? ~mode_t(022) : ~mode_t(0);
    (void)!::fchmod(made, mode.st_mode & 0777 & ownOnly);
}

// The file lands as every replacement does: renamed over placeAt with its
// journals gone, and standing there afterwards; a file written anew for a
// renewed attempt is checked as the one made was.
void landCompacted(const QString& src, const QString& dest, int source, sys::Descriptor& made,
                   const sys::WrittenCheck& check, const QString& placeAt, sys::Descriptor* kept)
{
    sys::ReplacementFile out(placeAt);
    if (!out.adopt(made.release(), dest)) {
        const int err = errno;
        removeCompacted(dest);
        compactionFailed(src, QDir::toNativeSeparators(dest) + QStringLiteral(": ") + osErrorText(err));
    }
    bool alreadyChecked = true; // the file adopted; one written anew is not
    const bool landed = out.commit(
        QFileDevice::ReadOwner | QFileDevice::WriteOwner, [&] { removeJournals(placeAt); },
        [&](int fd) {
            if (check && !alreadyChecked)
                check(fd, source);
            alreadyChecked = false;
        });
    if (landed)
        return;
    if (out.notLanded()) {
        if (kept)
            kept->reset(out.takeDescriptor());
        throw sys::NotLanded(placeAt, out.notLandedReason());
    }
    vb::raise(errDbFileOp, QDir::toNativeSeparators(placeAt) + QStringLiteral(": ") + osErrorText(errno));
}

} // namespace

void compactInto(const QString& src, const QString& dest, const sys::WrittenCheck& check, const QString& placeAt,
                 sys::Descriptor* kept)
{
    // Kept open: the mode the copy gets is the mode of the file checked.
    const int source = openDatabaseFile(src);
    const sys::Descriptor held{source};
    sys::Descriptor made;
    int notMade = 0;
    QString failure;
    const int rc = vacuumInto(src, dest, made, &notMade, &failure);
    if (made.get() >= 0 && rc != SQLITE_OK)
        removeCompacted(dest);
    if (notMade)
        compactionFailed(src, QDir::toNativeSeparators(dest) + QStringLiteral(": ") + osErrorText(notMade));
    if (rc != SQLITE_OK)
        vacuumFailed(src, rc, failure);
    // What was written is read back from the file made here, while nobody
    // but the user may write it: a write that went elsewhere leaves it empty.
    if (check) {
        try {
            check(made.get(), source);
        } catch (...) {
            removeCompacted(dest);
            throw;
        }
    }
    if (placeAt.isEmpty())
        giveSourceMode(made.get(), source, dest);
    else
        landCompacted(src, dest, source, made, check, placeAt, kept);
}

void removeJournals(const QString& database)
{
    for (const char* suffix : kJournalSuffixes) {
        const QString path = database + QLatin1String(suffix);
        if (sys::unlinkChecked(local(path).constData()) == 0 || errno == ENOENT)
            continue;
        const QString why = osErrorText(errno);
        vb::raise(errDbFileOp, QDir::toNativeSeparators(path) + QStringLiteral(": ") + why);
    }
}

bool holdReservedByte(int fd)
{
    // SQLite's lock bytes: PENDING at 1 GiB, RESERVED after it.
    constexpr off_t kReservedByte = 0x40000000 + 1;
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kReservedByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_SETLK, &lock) == 0;
}

void copyOverDatabase(const QString& source, const QString& target, const sys::WrittenCheck& check, QByteArray* digest,
                      const std::function<void()>& beforeReplace, sys::Replacing* replacing)
{
    // Opened once: what is checked is what is copied.
    const int fd = openDatabaseFile(source);
    if (fd < 0)
        sys::raiseOsError(errno, source);
    const sys::Descriptor held{fd};
    copyHeldDatabase(fd, source, target, check, digest, beforeReplace, replacing);
}

void copyHeldDatabase(int fd, const QString& source, const QString& target, const sys::WrittenCheck& check,
                      QByteArray* digest, const std::function<void()>& beforeReplace, sys::Replacing* replacing)
{
    // The journals at target's name go with the file that stands there,
    // only once it is known to be the one that may be displaced, and only
    // while the copy stands in its place: a file moved in keeps its own.
    sys::Replacing own;
    if (!replacing)
        replacing = &own;
    replacing->along.clear();
    for (const char* suffix : kJournalSuffixes)
        replacing->along << suffix;
    sys::copyOpenFile(
        fd, source, target, beforeReplace,
        [&](int written, int from) {
            if (check)
                check(written, from);
            // The journals at target's name go only after the exchange has
            // shown whose they are (a wrong file is put back with them), so
            // for a moment they lie beside this file. SQLite plays a journal
            // into a database only while nobody holds its reserved byte:
            // held from here until the copy is closed, none of them is played
            // into it. Without locks (some shares) that moment stays open.
            holdReservedByte(written);
        },
        digest, replacing);
}

void replaceFileAtomically(const QString& target, const QString& source, const sys::WrittenCheck& check,
                           QByteArray* digest, const std::function<void()>& beforeReplace, int sourceFd,
                           sys::Replacing* replacing)
{
    // The copy itself is the file layer's: temporary file beside the target,
    // synced, renamed over it. Its failures become database errors; what the
    // check found is said as the check said it.
    std::exception_ptr checkFailed;
    const sys::WrittenCheck checkNotingFailure = [&](int fd, int from) {
        if (!check)
            return;
        try {
            check(fd, from);
        } catch (...) {
            checkFailed = std::current_exception();
            throw;
        }
    };
    try {
        if (sourceFd >= 0)
            copyHeldDatabase(sourceFd, source, target, checkNotingFailure, digest, beforeReplace, replacing);
        else
            copyOverDatabase(source, target, checkNotingFailure, digest, beforeReplace, replacing);
    } catch (const sys::NotLanded&) {
        throw; // what stands at target now is not the source's: said as it is
    } catch (const sys::OtherFileThere&) {
        throw; // for the caller to ask about
    } catch (const sys::SetAside&) {
        throw; // it names where the file that stood at target lies
    } catch (const vb::RuntimeError& e) {
        if (checkFailed)
            std::rethrow_exception(checkFailed);
        vb::raise(errDbFileOp,
                  vb::text(QStringLiteral("'%1' kann nicht durch '%2' ersetzt werden (%3)."),
                           QStringLiteral("Cannot replace '%1' by '%2' (%3)."))
                      .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(source), e.description()));
    }
}

} // namespace db
