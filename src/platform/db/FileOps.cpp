#include "platform/db/FileOps.h"

#include "platform/db/Collation.h"
#include "platform/db/DbErrors.h"
#include "platform/sys/Files.h"
#include "platform/vb/Errors.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

[[noreturn]] void fileError(const QString& what, int err)
{
    vb::raise(errDbFileOp, QStringLiteral("%1 (%2).").arg(what, QString::fromLocal8Bit(std::strerror(err))));
}

QByteArray local(const QString& path) { return QFile::encodeName(path); }

// A new, empty file beside target; returns its path and descriptor.
QString makeTempBeside(const QString& target, int* fd)
{
    const QFileInfo fi(target);
    QByteArray templ = local(fi.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + fi.fileName()
                             + QStringLiteral(".XXXXXX"));
    *fd = ::mkstemp(templ.data());
    if (*fd < 0)
        fileError(QStringLiteral("Cannot create a temporary file beside '%1'").arg(target), errno);
    return QFile::decodeName(templ);
}

bool syncFile(const QString& path)
{
    const int fd = ::open(local(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// After a rename the folder entry itself must reach the disk.
void syncFolderOf(const QString& path)
{
    const int fd = ::open(local(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void renameOver(const QString& temp, const QString& target)
{
    if (::rename(local(temp).constData(), local(target).constData()) != 0) {
        const int err = errno;
        ::unlink(local(temp).constData());
        fileError(QStringLiteral("Cannot replace '%1'").arg(target), err);
    }
    syncFolderOf(target);
}

} // namespace

void compactInto(const QString& src, const QString& dest)
{
    if (!QFileInfo(src).isFile())
        vb::raise(errDbFileNotFound, QStringLiteral("Could not find file '%1'.").arg(src));
    int fd = -1;
    const QString temp = makeTempBeside(dest, &fd);
    ::close(fd); // VACUUM INTO takes an empty file

    sqlite3* h = nullptr;
    QString failure;
    int rc = sqlite3_open_v2(local(src).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(h, 30000);
        registerCollations(h);
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(h, "VACUUM INTO ?", -1, &st, nullptr);
        if (rc == SQLITE_OK) {
            const QByteArray t = temp.toUtf8();
            sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK)
            failure = QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_finalize(st);
    } else {
        failure = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    }
    sqlite3_close(h);
    if (rc != SQLITE_OK) {
        ::unlink(local(temp).constData());
        vb::raise(errDbFileOp, QStringLiteral("Cannot compact '%1' into '%2' (%3).").arg(src, dest, failure));
    }
    struct stat st {};
    if (::stat(local(dest).constData(), &st) == 0 || ::stat(local(src).constData(), &st) == 0)
        ::chmod(local(temp).constData(), st.st_mode & 07777);
    if (!syncFile(temp)) {
        const int err = errno;
        ::unlink(local(temp).constData());
        fileError(QStringLiteral("Cannot write '%1'").arg(dest), err);
    }
    renameOver(temp, dest);
}

void replaceFileAtomically(const QString& target, const QString& source)
{
    // The copy itself is the file layer's: temporary file beside the target,
    // synced, renamed over it. Here its failures become database errors.
    try {
        sys::copyFile(source, target);
    } catch (const vb::RuntimeError& e) {
        vb::raise(errDbFileOp, QStringLiteral("Cannot replace '%1' by '%2' (%3).").arg(target, source, e.description()));
    }
}

} // namespace db
