#include "DbTestUtil.h"
#include "common/InChild.h"

#include "platform/db/DbErrors.h"
#include "platform/db/DescriptorVfs.h"
#include "platform/sys/MappedReadGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using dbtest::failureOf;

namespace {

const QString kShown = QStringLiteral("/dort/VELDRANO.mdb");
const std::string kDamaged = "Die Datei '/dort/VELDRANO.mdb' ist keine Datenbank oder ist beschädigt.";

QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// A table with two indexes whose rows came in random order: the check goes
// back to index pages all over the file.
void makeScattered(const QString& path, int rows)
{
    db::Connection c;
    c.open(path, db::OpenMode::Create);
    c.execute(QStringLiteral("CREATE TABLE [T] ([ID] INT32, [TXT] VARCHAR(200))"));
    c.execute(QStringLiteral("CREATE INDEX [IX_ID] ON [T] ([ID])"));
    c.execute(QStringLiteral("CREATE INDEX [IX_TXT] ON [T] ([TXT])"));
    c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                             "INSERT INTO [T] SELECT i, hex(randomblob(60)) FROM n ORDER BY random()")
                  .arg(rows));
}

QByteArray failureText(const dbtest::Failure& f) { return QByteArray::number(f.number) + ' ' + f.description.toUtf8(); }

} // namespace

// The layer's own reads at and beyond the end of the file: what is missing
// reads as zeros and is said to be missing, and the mapping hands out only
// pages it holds, so that SQLite reads the rest with xRead.
TEST(DescriptorRead, TheLayerReadsZerosBeyondTheEndAndMapsOnlyWhatIsThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KLEIN.mdb"));
    makeScattered(path, 200);
    ASSERT_EQ(::chmod(native(path).constData(), 0600), 0);
    const QByteArray whole = readAll(path);
    const qint64 size = whole.size();
    ASSERT_GE(size, 3 * 4096);
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db::descriptorUri(fd).constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                              db::descriptorVfs()),
              SQLITE_OK);
    sqlite3_file* file = nullptr;
    ASSERT_EQ(sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &file), SQLITE_OK);
    ASSERT_NE(file, nullptr);

    const struct {
        qint64 offset;
        int amount;
        int rc;
    } reads[] = {
        {0, 100, SQLITE_OK},
        {size - 4096, 4096, SQLITE_OK},
        {size - 100, 4096, SQLITE_IOERR_SHORT_READ},
        {size + 4096, 4096, SQLITE_IOERR_SHORT_READ},
    };
    for (const auto& r : reads) {
        QByteArray buffer(r.amount, char(0x5A));
        EXPECT_EQ(file->pMethods->xRead(file, buffer.data(), r.amount, r.offset), r.rc) << r.offset;
        const QByteArray there = whole.mid(r.offset, r.amount);
        EXPECT_EQ(buffer.left(there.size()), there) << r.offset;
        EXPECT_EQ(buffer.mid(there.size()), QByteArray(r.amount - there.size(), '\0')) << r.offset;
    }

    sqlite3_int64 limit = 1 << 30;
    ASSERT_EQ(file->pMethods->xFileControl(file, SQLITE_FCNTL_MMAP_SIZE, &limit), SQLITE_OK);
    EXPECT_EQ(limit, 0) << "the limit before";
    const struct {
        qint64 offset;
        bool handed;
    } fetches[] = {{4096, true}, {size - 4096, true}, {size - 100, false}, {size, false}};
    for (const auto& f : fetches) {
        void* page = nullptr;
        EXPECT_EQ(file->pMethods->xFetch(file, f.offset, 4096, &page), SQLITE_OK);
        EXPECT_EQ(page != nullptr, f.handed) << f.offset;
        if (page) {
            EXPECT_EQ(QByteArray(static_cast<const char*>(page), 4096), whole.mid(f.offset, 4096)) << f.offset;
            file->pMethods->xUnfetch(file, f.offset, page);
        }
    }
    EXPECT_TRUE(db::descriptorRead(h).mapped);
    sqlite3_close(h);
    ::close(fd);
}

// A mapping is only made of a file nobody but the user can cut while it is
// read: any other is read with pread, page by page.
TEST(DescriptorRead, OnlyAFileNobodyElseMayWriteIsMapped)
{
    const struct {
        mode_t mode;
        bool nobodys;
        bool mapped;
    } cases[] = {
        {0600, false, true}, {0644, false, true}, {0620, false, false}, {0602, false, false}, {0600, true, false},
    };
    QTemporaryDir dir;
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << k.mode << (k.nobodys ? " nobody's" : " own"));
        const QString path = dir.filePath(QStringLiteral("T%1%2.mdb").arg(k.mode, 0, 8).arg(k.nobodys));
        makeScattered(path, 2000);
        ASSERT_EQ(::chmod(native(path).constData(), k.mode), 0);
        if (k.nobodys && ::chown(native(path).constData(), 65534, 65534) != 0) {
            ASSERT_NE(::geteuid(), 0u);
            continue; // only root gives a file away
        }
        const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        {
            db::Connection c;
            c.openDescriptor(fd, kShown);
            ASSERT_EQ(sqlite3_exec(c.handle(), "PRAGMA mmap_size=1000000000", nullptr, nullptr, nullptr), SQLITE_OK);
            const db::DescriptorRead before = db::descriptorRead(c.handle());
            EXPECT_TRUE(before.ours);
            EXPECT_FALSE(before.mapped) << "mapped before a page was read";
            ASSERT_EQ(sqlite3_exec(c.handle(), "SELECT count(*) FROM T WHERE TXT > ''", nullptr, nullptr, nullptr),
                      SQLITE_OK);
            EXPECT_EQ(db::descriptorRead(c.handle()).mapped, k.mapped);
            c.checkIntegrity();
        }
        ::close(fd);
    }
}

// The check raises the page cache, and maps a file read through its
// descriptor, for itself only: afterwards the connection has what it had.
TEST(DescriptorRead, TheCheckGivesBackTheCacheAndTheMapping)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PROJEKT.mdb"));
    makeScattered(path, 2000);
    ASSERT_EQ(::chmod(native(path).constData(), 0600), 0);
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto pragma = [](sqlite3* h, const char* name) {
        sqlite3_stmt* st = nullptr;
        sqlite3_int64 value = -12345;
        if (sqlite3_prepare_v2(h, (QByteArray("PRAGMA ") + name).constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return value;
    };
    for (const bool byDescriptor : {false, true}) {
        SCOPED_TRACE(byDescriptor ? "by its descriptor" : "by its name");
        db::Connection c;
        if (byDescriptor)
            c.openDescriptor(fd, kShown);
        else
            c.open(path, db::OpenMode::ReadOnly);
        ASSERT_EQ(sqlite3_exec(c.handle(), "PRAGMA cache_size=-1500", nullptr, nullptr, nullptr), SQLITE_OK);
        const sqlite3_int64 mapSize = pragma(c.handle(), "mmap_size");
        EXPECT_EQ(mapSize, 0);
        for (const auto check : {db::Connection::Check::Full, db::Connection::Check::Quick}) {
            SCOPED_TRACE(check == db::Connection::Check::Full ? "full" : "quick");
            const bool mapped = dbtest::mappedWhile(c, [&] { c.checkIntegrity(check); });
            if (check == db::Connection::Check::Full) {
                EXPECT_EQ(mapped, byDescriptor);
            }
            EXPECT_EQ(pragma(c.handle(), "cache_size"), -1500);
            EXPECT_EQ(pragma(c.handle(), "mmap_size"), mapSize);
            EXPECT_FALSE(db::descriptorRead(c.handle()).mapped);
        }
    }
    ::close(fd);
}

// A file of the user's own is mapped while it is checked; cut short under
// the check, the lost pages raise SIGBUS when SQLite reads them. They read as
// zeros instead, and the check ends as a damaged database, whatever SQLite
// made of the zeros, even once the file has grown back as it was: it is not
// the file that was written. Run in a child, so that a fault fails the test
// rather than ending the test program.
TEST(DescriptorRead, AFileCutShortWhileItsMappingIsCheckedIsDamagedNeverAFault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("GESCHRIEBEN.mdb"));
    makeScattered(path, 20000);
    ASSERT_EQ(::chmod(native(path).constData(), 0600), 0);
    const QByteArray whole = readAll(path);
    ASSERT_GT(whole.size(), 2 << 20);

    const ChildOutcome outcome = inChild(
        [&] {
            const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
            const int writer = ::open(native(path).constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0 || writer < 0)
                return QByteArray("no descriptor");
            db::Connection c;
            c.openDescriptor(fd, kShown);
            // cut once the check reads through the mapping
            struct Cut {
                sqlite3* h;
                int writer;
                off_t to;
                bool done = false;
            } cut{c.handle(), writer, off_t(whole.size() / 2) & ~off_t(4095)};
            sqlite3_progress_handler(
                c.handle(), 100,
                [](void* p) {
                    auto* cut = static_cast<Cut*>(p);
                    if (!cut->done && db::descriptorRead(cut->h).mapped)
                        cut->done = ::ftruncate(cut->writer, cut->to) == 0;
                    return 0;
                },
                &cut);
            const std::uint64_t mended = sys::mappedFaultsMended();
            QByteArray out = failureText(failureOf([&] { c.checkIntegrity(); })) + '\n';
            sqlite3_progress_handler(c.handle(), 0, nullptr, nullptr);
            out += cut.done ? "cut while mapped" : "not cut";
            out += sys::mappedFaultsMended() > mended ? ", faults mended\n" : ", no fault\n";

            const bool back = ::pwrite(writer, whole.constData(), size_t(whole.size()), 0) == whole.size();
            out += failureText(failureOf([&] { c.checkIntegrity(); })) + '\n';
            db::Connection fresh;
            fresh.openDescriptor(fd, kShown);
            out += failureText(failureOf([&] { fresh.checkIntegrity(); })) + (back ? " grown back" : " not back");
            ::close(writer);
            return out;
        },
        std::chrono::seconds(60));
    ASSERT_TRUE(outcome.done) << "the check ended the process: " << outcome.written.toStdString();
    const std::string damaged = std::to_string(db::errDbNotDatabase) + ' ' + kDamaged;
    EXPECT_EQ(outcome.written.toStdString(),
              damaged + "\ncut while mapped, faults mended\n" + damaged + "\n0  grown back");
}

// SQLite's own layer has no guard: a file read by its name must never be
// mapped, neither in the check nor after it, or a file cut short under the
// read ends the program. Cut while it is checked, the check ends: what SQLite
// made of it depends on the pages it had already read.
TEST(DescriptorRead, AFileReadByItsNameIsNeverMappedAndACutIsNoFault)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ARBEIT.mdb"));
    makeScattered(path, 20000);
    const QByteArray whole = readAll(path);
    ASSERT_GT(whole.size(), 2 << 20);
    const QByteArray where = native(QFileInfo(path).canonicalFilePath());

    for (const db::OpenMode mode : {db::OpenMode::ReadOnly, db::OpenMode::ReadWrite}) {
        SCOPED_TRACE(mode == db::OpenMode::ReadOnly ? "read-only" : "read-write");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(whole), whole.size());
        }
        const ChildOutcome outcome = inChild(
            [&] {
                const int writer = ::open(native(path).constData(), O_WRONLY | O_CLOEXEC);
                if (writer < 0)
                    return QByteArray("no descriptor");
                db::Connection c;
                c.open(path, mode);
                // the process's mappings of the file, and a cut once the check runs
                struct Watch {
                    QByteArray where;
                    int writer;
                    off_t to;
                    bool mapped = false;
                    bool cut = false;
                } watch{where, writer, off_t(whole.size() / 2) & ~off_t(4095)};
                sqlite3_progress_handler(
                    c.handle(), 100,
                    [](void* p) {
                        auto* watch = static_cast<Watch*>(p);
                        QFile maps(QStringLiteral("/proc/self/maps"));
                        if (maps.open(QIODevice::ReadOnly) && maps.readAll().contains(watch->where))
                            watch->mapped = true;
                        if (!watch->cut)
                            watch->cut = ::ftruncate(watch->writer, watch->to) == 0;
                        return 0;
                    },
                    &watch);
                failureOf([&] { c.checkIntegrity(); });
                sqlite3_progress_handler(c.handle(), 0, nullptr, nullptr);
                ::close(writer);
                return QByteArray(watch.cut ? "cut" : "not cut") + (watch.mapped ? ", mapped" : ", not mapped");
            },
            std::chrono::seconds(60));
        ASSERT_TRUE(outcome.done) << "the check ended the process: " << outcome.written.toStdString();
        EXPECT_EQ(outcome.written.toStdString(), "cut, not mapped");
    }
}

// SIGBUS of a mapping that is not the layer's is none of its business: the
// process dies of it as it would without the layer.
TEST(DescriptorRead, AFaultOutsideTheLayersMappingsStillEndsTheProcess)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DB.mdb"));
    makeScattered(path, 2000);
    ASSERT_EQ(::chmod(native(path).constData(), 0600), 0);
    const QString other = dir.filePath(QStringLiteral("ANDERE"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(20); // a handler that swallowed the fault would have it come again for good
        // the layer's handler is in place once it has mapped a file
        const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC);
        db::Connection c;
        c.openDescriptor(fd, kShown);
        sqlite3_exec(c.handle(), "PRAGMA mmap_size=1000000000; SELECT count(*) FROM T WHERE TXT > ''", nullptr, nullptr,
                     nullptr);
        if (!db::descriptorRead(c.handle()).mapped)
            ::_exit(3);
        const int ofd = ::open(native(other).constData(), O_RDWR | O_CLOEXEC);
        auto* p = static_cast<volatile char*>(::mmap(nullptr, 8192, PROT_READ, MAP_SHARED, ofd, 0));
        if (p == MAP_FAILED || ::ftruncate(ofd, 0) != 0)
            ::_exit(4);
        const char lost = p[4096];
        ::_exit(lost == 'x' ? 5 : 6);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    const std::string how = WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                              : "signal " + std::to_string(WTERMSIG(status));
#ifdef __SANITIZE_ADDRESS__
    // the handler before ours is the sanitizer's: it reports the fault and aborts or exits with 1
    EXPECT_TRUE(how == "signal " + std::to_string(SIGABRT) || how == "exit 1") << how;
#else
    EXPECT_EQ(how, "signal " + std::to_string(SIGBUS));
#endif
}

// A database is written through a descriptor only where the URI asks for it
// and the descriptor was opened to write; SQLite's online backup then
// writes a whole database into a file without a name, with no journal
// beside it, which reads back by its name once it has one.
TEST(DescriptorRead, ADatabaseIsWrittenIntoAFileWithoutANameOnlyWhereAsked)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("QUELLE.mdb"));
    makeScattered(source, 300);
    const int into = ::open(native(dir.path()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(into, 0);
    const int readOnly = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(readOnly, 0);
    const struct {
        const char* what;
        QByteArray uri;
        int rc;
    } refused[] = {
        {"not asked", db::descriptorUri(into), SQLITE_CANTOPEN},
        {"opened to read", db::descriptorWriteUri(readOnly), SQLITE_CANTOPEN},
    };
    for (const auto& r : refused) {
        sqlite3* h = nullptr;
        EXPECT_EQ(sqlite3_open_v2(r.uri.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, db::descriptorVfs()),
                  r.rc)
            << r.what;
        sqlite3_close_v2(h);
    }
    ::close(readOnly);

    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    ASSERT_EQ(sqlite3_open_v2(native(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_open_v2(db::descriptorWriteUri(into).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI,
                              db::descriptorVfs()),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(to, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    ASSERT_NE(b, nullptr);
    int rc;
    while ((rc = sqlite3_backup_step(b, 4)) == SQLITE_OK) {
    }
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(to);
    EXPECT_EQ(sqlite3_backup_finish(b), SQLITE_OK);
    sqlite3_close_v2(to);
    sqlite3_close_v2(from);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("QUELLE.mdb")});

    const QString copy = dir.filePath(QStringLiteral("KOPIE.mdb"));
    ASSERT_EQ(::linkat(AT_FDCWD, ("/proc/self/fd/" + QByteArray::number(into)).constData(), AT_FDCWD,
                       native(copy).constData(), AT_SYMLINK_FOLLOW),
              0);
    ::close(into);
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(native(copy).constData(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string said;
    EXPECT_EQ(sqlite3_exec(
                  h, "PRAGMA integrity_check; SELECT count(*) FROM T",
                  [](void* out, int, char** values, char**) {
                      *static_cast<std::string*>(out) += std::string(values[0] ? values[0] : "") + ";";
                      return 0;
                  },
                  &said, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(h);
    EXPECT_EQ(said, "ok;300;");
}
