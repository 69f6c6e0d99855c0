#include "platform/db/FileOps.h"

#include "platform/db/Collation.h"
#include "platform/db/DbErrors.h"
#include "platform/db/DbMessages.h"
#include "platform/sys/Files.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

QByteArray local(const QString& path) { return QFile::encodeName(path); }

} // namespace

void checkDatabaseFile(const QString& path, bool mayBeMissing)
{
    sys::NotRegular what;
    const int fd = sys::openRegularFile(path, O_RDONLY, &what);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (what != sys::NotRegular::None)
        vb::raise(errDbOpen, notRegularText(path, what));
    if ((errno == ENOENT || errno == ENOTDIR) && !mayBeMissing)
        vb::raise(errDbFileNotFound, fileNotFoundText(path));
}

// Compaction failures name the database being compacted: the file it is
// written to is only a step on the way.
[[noreturn]] static void compactionFailed(const QString& src, const QString& reason)
{
    vb::raise(errDbFileOp, vb::text(QStringLiteral("Die Datenbank '%1' kann nicht komprimiert werden (%2)."),
                                    QStringLiteral("Cannot compact the database '%1' (%2)."))
                               .arg(QDir::toNativeSeparators(src), reason));
}

void compactInto(const QString& src, const QString& dest)
{
    checkDatabaseFile(src);
    // VACUUM INTO writes to a name. The destination's folder may be one that
    // other users write, where what this run made could be replaced by a
    // link before it is written: the compacted file is therefore made in a
    // folder of this run's own in the temporary folder, which nobody else
    // may enter, and goes to the destination as every copy does (a file
    // made new there, written, synced and renamed over it).
    errno = 0;
    QTemporaryDir own;
    if (!own.isValid())
        compactionFailed(src, osErrorText(errno ? errno : EACCES));
    const QString temp = own.filePath(QStringLiteral("kompakt.mdb"));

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
        if (rc != SQLITE_OK) {
            rc = sqlite3_extended_errcode(h);
            failure = QString::fromUtf8(sqlite3_errmsg(h));
        }
        sqlite3_finalize(st);
    } else {
        failure = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    }
    sqlite3_close(h);
    if (rc != SQLITE_OK) {
        Problem p;
        if (fileProblem(rc, src, &p))
            vb::raise(p.number, p.text);
        compactionFailed(src, failure);
    }
    // A new destination gets the source's mode; one that is there keeps its own.
    struct stat st {};
    if (::stat(local(src).constData(), &st) == 0)
        ::chmod(local(temp).constData(), st.st_mode & 0777);
    try {
        sys::copyFile(temp, dest);
    } catch (const vb::RuntimeError& e) {
        compactionFailed(src, e.description());
    }
}

void removeJournals(const QString& database)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString path = database + QLatin1String(suffix);
        if (::unlink(local(path).constData()) == 0 || errno == ENOENT)
            continue;
        const QString why = osErrorText(errno);
        vb::raise(errDbFileOp, QDir::toNativeSeparators(path) + QStringLiteral(": ") + why);
    }
}

void copyOverDatabase(const QString& source, const QString& target)
{
    checkDatabaseFile(source);
    sys::copyFile(source, target, [&] { removeJournals(target); });
}

void replaceFileAtomically(const QString& target, const QString& source)
{
    // The copy itself is the file layer's: temporary file beside the target,
    // synced, renamed over it. Here its failures become database errors.
    try {
        copyOverDatabase(source, target);
    } catch (const vb::RuntimeError& e) {
        vb::raise(errDbFileOp,
                  vb::text(QStringLiteral("'%1' kann nicht durch '%2' ersetzt werden (%3)."),
                           QStringLiteral("Cannot replace '%1' by '%2' (%3)."))
                      .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(source), e.description()));
    }
}

} // namespace db
