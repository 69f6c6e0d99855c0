#include "DbTestUtil.h"
#include "common/AnonymousMemory.h"
#include "common/DbDamage.h"
#include "common/InChild.h"
#include "common/PlantedFiles.h"
#include "common/Seccomp.h"
#include "common/WithoutProc.h"

#include "platform/db/BusyWait.h"
#include "platform/db/DbErrors.h"
#include "platform/db/DescriptorVfs.h"
#include "platform/db/FileLayer.h"
#include "platform/db/FileOps.h"
#include "platform/sys/Files.h"
#include "platform/sys/Folders.h"
#include "platform/vb/Language.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using dbtest::DbFixture;
using dbtest::failureOf;
using vb::Variant;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A database with one empty table, made at path; its bytes.
QByteArray smallDatabase(const QString& path)
{
    {
        db::Connection cnn;
        cnn.open(path, db::OpenMode::Create);
        cnn.execute(QStringLiteral("CREATE TABLE [T] ([X] INT32)"));
    }
    return readAll(path);
}

// A raw handle, as a second program holding the file would have.
struct RawHandle {
    explicit RawHandle(const QString& path) { sqlite3_open(path.toUtf8().constData(), &h); }
    ~RawHandle() { sqlite3_close(h); }
    int exec(const char* sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr); }
    sqlite3* h = nullptr;
};

// The ways a database is opened or copied; bySqlite: SQLite opens the
// existing file by its name after the check (a copy reads the file the check
// opened, a new database is none yet).
struct DatabaseWay {
    const char* name;
    std::function<void(const QString& path, const QString& target)> step;
    bool bySqlite;
};
const DatabaseWay kWays[] = {
    {"read and write", [](const QString& p, const QString&) { db::Connection().open(p); }, true},
    {"read only", [](const QString& p, const QString&) { db::Connection().open(p, db::OpenMode::ReadOnly); }, true},
    {"create", [](const QString& p, const QString&) { db::Connection().open(p, db::OpenMode::Create); }, false},
    {"copied", [](const QString& p, const QString& target) { db::copyOverDatabase(p, target); }, false},
    {"compacted", [](const QString& p, const QString& target) { db::compactInto(p, target); }, true},
};

// Runs step in a child, in the run's language, within 3 s: the number and
// text of what it raised.
ChildOutcome raisedInChild(bool english, const std::function<void()>& step)
{
    return inChild(
        [&] {
            vb::setEnglish(english);
            const dbtest::Failure f = failureOf(step);
            return QByteArray::number(f.number) + ' ' + f.description.toUtf8();
        },
        std::chrono::seconds(3));
}

} // namespace

TEST(Connection, OpenFailuresAreClearAndCreateNothing)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("FEHLT.mdb"));
    db::Connection cnn;
    dbtest::Failure f = failureOf([&] { cnn.open(missing); });
    EXPECT_EQ(f.number, db::errDbFileNotFound);
    EXPECT_TRUE(f.description.contains(missing)) << f.description.toStdString();
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(cnn.isOpen());

    const QString junk = dir.filePath(QStringLiteral("JUNK.mdb"));
    writeFile(junk, QByteArray("Standard Jet DB, or rather not a database at all.").repeated(200));
    f = failureOf([&] { cnn.open(junk); });
    EXPECT_EQ(f.number, db::errDbNotDatabase);
    EXPECT_TRUE(f.description.contains(junk)) << f.description.toStdString();
    EXPECT_FALSE(cnn.isOpen());

    // a closed connection refuses work with an error, not a crash
    EXPECT_EQ(failureOf([&] { cnn.execute(QStringLiteral("SELECT 1")); }).number, db::errDbClosed);
    db::Recordset rs;
    EXPECT_EQ(failureOf([&] { rs.open(QStringLiteral("SELECT 1"), cnn); }).number, db::errDbClosed);
}

// Every database is first opened without following a link at its name and
// without waiting on what stands there: whatever is no regular file is
// refused by name, whichever way the file is opened or copied, within a
// time bound, and left as it is; what a copy would go to stays as it was.
TEST(Connection, WhatIsNoFileAtADatabasesNameIsRefusedByNameAndLeftAlone)
{
    QTemporaryDir made;
    const QByteArray database = smallDatabase(made.filePath(QStringLiteral("ECHT.mdb")));
    int round = 0;
    for (const PlantCase& c : kPlants)
        for (const DatabaseWay& way : kWays) {
            const bool english = ++round % 2 == 0;
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            QTemporaryDir dir, elsewhere;
            const QString path = dir.filePath(QStringLiteral("TESKARO.mdb"));
            const QString target = dir.filePath(QStringLiteral("VELDRANO.mdb"));
            writeFile(target, database);
            Planted planted(c, path, elsewhere.path(), database);
            ASSERT_TRUE(planted.planted());
            const ChildOutcome outcome = raisedInChild(english, [&] { way.step(path, target); });
            EXPECT_TRUE(outcome.done) << "not done within 3 s";
            EXPECT_EQ(outcome.written.toStdString(),
                      (QString::number(db::errDbOpen) + ' ' + planted.databaseText(english)).toStdString());
            planted.expectUntouched();
            EXPECT_EQ(readAll(target), database);
            // no journal, no copy left beside them
            EXPECT_EQ(QDir(dir.path())
                          .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                      (QStringList{QStringLiteral("TESKARO.mdb"), QStringLiteral("VELDRANO.mdb")}));
        }
}

// The check and SQLite's own open are two opens: what is put at the name
// between them is refused by SQLite's open as by the check, by name and
// without waiting, whichever way the database is opened.
TEST(Connection, WhatIsPutAtADatabasesNameAfterItsCheckIsRefusedWithoutWaiting)
{
    QTemporaryDir made;
    const QByteArray database = smallDatabase(made.filePath(QStringLiteral("ECHT.mdb")));
    int round = 0;
    for (const PlantCase& c : kPlants)
        for (const DatabaseWay& way : kWays) {
            if (!way.bySqlite)
                continue;
            const bool english = ++round % 2 == 0;
            SCOPED_TRACE(std::string(c.name) + ", " + way.name);
            QTemporaryDir dir, elsewhere;
            const QString path = dir.filePath(QStringLiteral("ARCHIV.mdb"));
            const QString real = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/ARCHIV.mdb");
            writeFile(path, database);
            std::unique_ptr<Planted> planted;
            db::setBeforeOpenForTests([&](const QString& opened) {
                if (planted || opened != real)
                    return;
                QFile::remove(path);
                planted = std::make_unique<Planted>(c, path, elsewhere.path(), database);
            });
            const ChildOutcome outcome = raisedInChild(english, [&] {
                way.step(path, dir.filePath(QStringLiteral("KOMPRIMIERT.mdb")));
                if (!planted || !planted->planted())
                    throw std::runtime_error("nothing planted");
            });
            db::setBeforeOpenForTests({});
            EXPECT_TRUE(outcome.done) << "not done within 3 s";
            EXPECT_EQ(outcome.written.toStdString(),
                      (QString::number(db::errDbOpen) + ' ' +
                       (english ? QStringLiteral("The database '%1' %2.") : QStringLiteral("Die Datenbank '%1' %2."))
                           .arg(path, QString::fromUtf8(english ? c.english : c.german)))
                          .toStdString());
            EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("KOMPRIMIERT.mdb"))));
        }
}

// The user's folder is checked once and then held: a link put on the way to
// it afterwards, by someone who may write the folder above, leads no open of
// the working copy, nor of its journal, nor SQLite's look along the path,
// elsewhere: the work goes on in the held folder. So too where the frame
// folder is reached through a link: SQLite, which resolves links itself, is
// given the held folder's real name, and that name leads to it as well.
TEST(Connection, AHeldFoldersFilesAreOpenedInItEvenWhenItsNameLeadsElsewhere)
{
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "frame folder reached through a link" : "frame folder reached directly");
        QTemporaryDir dir, elsewhere;
        const QString frame = dir.filePath(throughLink ? QStringLiteral("VERWEIS") : QStringLiteral("KELSTOR"));
        ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("KELSTOR"))));
        if (throughLink) {
            ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("KELSTOR")), frame));
        }
        const auto held = sys::holdOwnFolder(frame, QStringLiteral("BENUTZER"), QStringLiteral("MUELLER"));
        const QString mine = frame + QStringLiteral("/BENUTZER/MUELLER");
        smallDatabase(mine + QStringLiteral("/VELDRANO.mdb"));
        const QByteArray theirs = smallDatabase(elsewhere.filePath(QStringLiteral("VELDRANO.mdb")));
        const QByteArray users = QFile::encodeName(frame + QStringLiteral("/BENUTZER"));
        const struct {
            const char* name;
            std::function<bool()> swap;
        } swaps[] = {
            {"the user's folder",
             [&] {
                 return ::rename((users + "/MUELLER").constData(), (users + "/ALT").constData()) == 0 &&
                        ::symlink(QFile::encodeName(elsewhere.path()).constData(), (users + "/MUELLER").constData()) ==
                            0;
             }},
            {"the folder above it",
             [&] {
                 const QByteArray moved = QFile::encodeName(frame + QStringLiteral("/ALT"));
                 return ::rename(users.constData(), moved.constData()) == 0 && QDir().mkdir(QFile::decodeName(users)) &&
                        ::symlink(QFile::encodeName(elsewhere.path()).constData(), (users + "/MUELLER").constData()) ==
                            0;
             }},
        };
        int rows = 0;
        for (const auto& s : swaps) {
            SCOPED_TRACE(s.name);
            ASSERT_TRUE(s.swap());
            for (const db::OpenMode mode : {db::OpenMode::ReadOnly, db::OpenMode::ReadWrite}) {
                db::Connection cnn;
                const dbtest::Failure f = failureOf([&] {
                    cnn.open(mine + QStringLiteral("/VELDRANO.mdb"), mode);
                    cnn.execute(QStringLiteral("INSERT INTO [T] VALUES (1)"));
                });
                EXPECT_EQ(f.number, mode == db::OpenMode::ReadOnly ? db::errDbReadOnly : 0)
                    << f.description.toStdString();
                rows += mode == db::OpenMode::ReadWrite;
            }
            EXPECT_EQ(readAll(elsewhere.filePath(QStringLiteral("VELDRANO.mdb"))), theirs);
            EXPECT_EQ(entries(elsewhere.path()), QStringList{QStringLiteral("VELDRANO.mdb")});
            // put back as it was
            ASSERT_EQ(::unlink((users + "/MUELLER").constData()), 0);
            if (QFileInfo::exists(QFile::decodeName(users + "/ALT")))
                ASSERT_EQ(::rename((users + "/ALT").constData(), (users + "/MUELLER").constData()), 0);
            else
                ASSERT_TRUE(
                    QDir(QFile::decodeName(users)).removeRecursively() &&
                    ::rename(QFile::encodeName(frame + QStringLiteral("/ALT")).constData(), users.constData()) == 0);
        }
        db::Connection cnn;
        cnn.open(mine + QStringLiteral("/VELDRANO.mdb"), db::OpenMode::ReadOnly);
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT count(*) FROM [T]"), cnn);
        EXPECT_EQ(rs.field(0).toLong(), rows);
    }
}

// The frame folder may be reached through a link (an installation on
// another disk): SQLite, which resolves links on a path by itself, is given
// the held folder's own name for the working copy, and its opens, the working
// copy's and its journal's, still go through the held folder once the user's
// folder has been renamed away and another folder put at its name; also
// where there is no /proc to tell the held folder's real name (a container),
// in a child that has none.
TEST(Connection, AHeldFolderReachedThroughALinkKeepsSQLitesOpensInIt)
{
    QTemporaryDir dir;
    // What the held folder and the new one at its name hold, or the failure.
    const auto run = [&](const QString& in) {
        const QString real = in + QStringLiteral("/real");
        const QString link = in + QStringLiteral("/link");
        if (!QDir().mkpath(real + QStringLiteral("/KELSTOR")) || !QFile::link(real, link))
            return QByteArray("not made");
        const auto held = sys::holdOwnFolder(link + QStringLiteral("/KELSTOR"), QStringLiteral("BENUTZER"),
                                             QStringLiteral("MUELLER"));
        const QString copy = link + QStringLiteral("/KELSTOR/BENUTZER/MUELLER/VELDRANO.mdb");
        smallDatabase(copy);
        const QString users = real + QStringLiteral("/KELSTOR/BENUTZER");
        if (!QDir(users).rename(QStringLiteral("MUELLER"), QStringLiteral("ALT")) ||
            !QDir(users).mkdir(QStringLiteral("MUELLER")))
            return QByteArray("not moved");
        QByteArray out;
        const dbtest::Failure f = failureOf([&] {
            db::Connection cnn;
            cnn.open(copy);
            cnn.setScratchDurability(true); // the journal stays beside the file while it is open
            cnn.execute(QStringLiteral("INSERT INTO [T] VALUES (7)"));
            out = "held: " + entries(users + QStringLiteral("/ALT")).join(' ').toUtf8();
        });
        if (f.number)
            return QByteArray::number(f.number) + ' ' + f.description.toUtf8();
        db::Connection moved;
        moved.open(users + QStringLiteral("/ALT/VELDRANO.mdb"), db::OpenMode::ReadOnly);
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT count(*) FROM [T]"), moved);
        return out + ", rows " + QByteArray::number(rs.field(0).toLong()) +
               ", new: " + entries(users + QStringLiteral("/MUELLER")).join(' ').toUtf8();
    };
    const std::string expected = "held: VELDRANO.mdb VELDRANO.mdb-journal, rows 1, new: ";
    EXPECT_EQ(run(dir.filePath(QStringLiteral("mit"))).toStdString(), expected);
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: /proc cannot be hidden";
    const ChildOutcome without = inChild(
        [&] {
            if (const QByteArray why = hideProc(); !why.isEmpty())
                return "not hidden: " + why;
            return run(dir.filePath(QStringLiteral("ohne")));
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(without.done);
    if (without.written.startsWith("not hidden: "))
        GTEST_SKIP() << "/proc " << without.written.constData();
    EXPECT_EQ(without.written.toStdString(), expected);
}

// A working copy opened while its folder is held stays in that folder: when
// the folder's path is given to a new folder, held anew (a start of the same
// user meanwhile), the connection's journal and rows still go to the folder
// it was opened in, not to the new one. Once its hold is let go, its names
// stand for the folder's path as it was held: the copy there goes on being
// written, and where another file stands there now, SQLite finds its
// database moved and writes nothing.
TEST(Connection, AWorkingCopyStaysInTheFolderItWasOpenedIn)
{
    QTemporaryDir dir;
    const QString frame = dir.filePath(QStringLiteral("KELSTOR"));
    const QString users = frame + QStringLiteral("/BENUTZER");
    const QString copy = users + QStringLiteral("/MUELLER/VELDRANO.mdb");
    ASSERT_TRUE(QDir().mkpath(frame));
    const auto hold = [&] { return sys::holdOwnFolder(frame, QStringLiteral("BENUTZER"), QStringLiteral("MUELLER")); };
    const auto rows = [](const QString& path) {
        db::Connection c;
        c.open(path, db::OpenMode::ReadOnly);
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT count(*) FROM [T]"), c);
        return rs.field(0).toLong();
    };
    const auto insert = [](db::Connection& c) {
        return failureOf([&] { c.execute(QStringLiteral("INSERT INTO [T] VALUES (1)")); }).number;
    };
    {
        auto held = hold();
        smallDatabase(copy);
        db::Connection cnn;
        cnn.open(copy);
        EXPECT_EQ(insert(cnn), 0);
        held.reset();
        EXPECT_EQ(insert(cnn), 0);
    }
    EXPECT_EQ(rows(copy), 2);

    auto first = hold();
    db::Connection cnn;
    cnn.open(copy);
    cnn.setScratchDurability(true); // the journal stays beside the file while it is open
    EXPECT_EQ(insert(cnn), 0);
    ASSERT_TRUE(QDir(users).rename(QStringLiteral("MUELLER"), QStringLiteral("ALT")));
    const auto second = hold();
    smallDatabase(copy);
    EXPECT_EQ(insert(cnn), 0);
    EXPECT_EQ(rows(users + QStringLiteral("/ALT/VELDRANO.mdb")), 4);
    EXPECT_EQ(rows(copy), 0);
    EXPECT_EQ(entries(users + QStringLiteral("/ALT")), QStringList({"VELDRANO.mdb", "VELDRANO.mdb-journal"}));
    EXPECT_EQ(entries(users + QStringLiteral("/MUELLER")), QStringList({"VELDRANO.mdb"}));

    first.reset();
    EXPECT_NE(insert(cnn), 0);
    EXPECT_EQ(rows(users + QStringLiteral("/ALT/VELDRANO.mdb")), 4);
    EXPECT_EQ(rows(copy), 0);
    EXPECT_EQ(entries(users + QStringLiteral("/MUELLER")), QStringList({"VELDRANO.mdb"}));
}

// SQLite resolves a link on the way to a database it opens by itself: with
// a held folder's own name, through the folder's descriptor too, so a link
// there that leads to a file beside it leads to that file in the held folder.
TEST(Connection, SQLiteFollowsALinkInAHeldFolderThroughIt)
{
    QTemporaryDir dir;
    const QString frame = dir.filePath(QStringLiteral("KELSTOR"));
    ASSERT_TRUE(QDir().mkpath(frame));
    const auto held = sys::holdOwnFolder(frame, QStringLiteral("BENUTZER"), QStringLiteral("MUELLER"));
    const QString mine = frame + QStringLiteral("/BENUTZER/MUELLER");
    smallDatabase(mine + QStringLiteral("/ZIEL.mdb"));
    ASSERT_EQ(::symlink("ZIEL.mdb", QFile::encodeName(mine + QStringLiteral("/VERWEIS.mdb")).constData()), 0);
    const QByteArray name = held->nameOf("VERWEIS.mdb");
    ASSERT_TRUE(QDir(frame + QStringLiteral("/BENUTZER")).rename(QStringLiteral("MUELLER"), QStringLiteral("ALT")));
    db::installFileLayer();
    RawHandle raw(QString::fromUtf8(name));
    ASSERT_EQ(raw.exec("SELECT count(*) FROM T"), SQLITE_OK) << sqlite3_errmsg(raw.h);
    EXPECT_EQ(raw.exec("INSERT INTO T VALUES (1)"), SQLITE_OK) << sqlite3_errmsg(raw.h);
    EXPECT_TRUE(QString::fromUtf8(sqlite3_db_filename(raw.h, "main")).endsWith(QStringLiteral("/ZIEL.mdb")));
}

// SQLite syncs the folder of a journal it has made, and opens the null
// device on a descriptor 0 to 2 it is handed: the file layer lets both
// through, or durability is lost without a word.
TEST(Connection, TheFileLayerLetsSQLitesFolderSyncAndNullDeviceThrough)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ECHT.mdb"));
    smallDatabase(path);
    db::installFileLayer();
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    static sqlite3_syscall_ptr layerOpen;
    static std::vector<std::pair<QByteArray, int>> opened;
    layerOpen = vfs->xGetSystemCall(vfs, "open");
    opened.clear();
    using Open = int (*)(const char*, int, int);
    vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(+[](const char* p, int flags, int mode) {
                            const int fd = reinterpret_cast<Open>(layerOpen)(p, flags, mode);
                            opened.emplace_back(QByteArray(p), fd);
                            return fd;
                        }));
    {
        db::Connection cnn;
        cnn.open(path);
        cnn.setScratchDurability(false); // synchronous=FULL: the folder is synced
        cnn.execute(QStringLiteral("INSERT INTO [T] VALUES (5)"));
    }
    // With descriptor 0 free, SQLite puts the null device there first.
    const int saved = ::dup(0);
    ::close(0);
    {
        db::Connection cnn;
        cnn.open(path, db::OpenMode::ReadOnly);
    }
    ::dup2(saved, 0);
    ::close(saved);
    vfs->xSetSystemCall(vfs, "open", layerOpen);
    const QByteArray folder = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath());
    bool folderSynced = false, nullDevice = false;
    for (const auto& [name, fd] : opened) {
        folderSynced |= name == folder && fd >= 0;
        nullDevice |= name == "/dev/null" && fd >= 0;
        EXPECT_GE(fd, 0) << name.toStdString();
    }
    EXPECT_TRUE(folderSynced);
    EXPECT_TRUE(nullDevice);
}

// Nor is a database's journal written through a link (SQLite opens every
// file it makes beside a database without following links), and a link
// planted while the database is open keeps it from opening again.
TEST(Connection, NoJournalIsWrittenThroughALink)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("ECHT.mdb"));
    const QByteArray before = smallDatabase(real);
    db::Connection cnn;

    const QString other = dir.filePath(QStringLiteral("fremd.txt"));
    writeFile(other, "eine Datei eines anderen\n");
    cnn.open(real);
    ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(real + "-journal").constData()), 0);
    EXPECT_NE(failureOf([&] { cnn.execute(QStringLiteral("INSERT INTO [T] VALUES (1)")); }).number, 0);
    cnn.close();
    EXPECT_EQ(failureOf([&] { cnn.open(real); }).number, db::errDbOpen);
    EXPECT_EQ(readAll(other), QByteArray("eine Datei eines anderen\n"));
    EXPECT_EQ(readAll(real), before);
}

TEST(Connection, ADatabaseInALinkedFolderOpensAsInItsFolder)
{
    // A shared project folder may be reached through a link: only a link at
    // the database's own name is refused.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("echt")));
    const QString echt = dir.filePath(QStringLiteral("echt/PROJEKT.mdb"));
    smallDatabase(echt);
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath(QStringLiteral("echt"))).constData(),
                        QFile::encodeName(dir.filePath(QStringLiteral("verknuepft"))).constData()),
              0);
    const QString ueberLink = dir.filePath(QStringLiteral("verknuepft/PROJEKT.mdb"));
    for (const db::OpenMode m : {db::OpenMode::ReadOnly, db::OpenMode::ReadWrite}) {
        db::Connection cnn;
        EXPECT_EQ(failureOf([&] { cnn.open(ueberLink, m); }).number, 0);
        EXPECT_TRUE(cnn.isOpen());
    }
    db::Connection cnn;
    cnn.open(ueberLink);
    cnn.execute(QStringLiteral("INSERT INTO [T] VALUES (7)"));
    cnn.close();
    db::Connection lesen;
    lesen.open(echt, db::OpenMode::ReadOnly);
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT count(*) FROM [T]"), lesen);
    EXPECT_EQ(rs.field(0).toLong(), 1);
    // a link at the name itself stays refused
    const QString name = dir.filePath(QStringLiteral("echt/LINK.mdb"));
    ASSERT_EQ(::symlink(QFile::encodeName(echt).constData(), QFile::encodeName(name).constData()), 0);
    EXPECT_EQ(failureOf([&] { cnn.open(name); }).number, db::errDbOpen);
}

using ConnectionTest = DbFixture;

TEST_F(ConnectionTest, StatementErrorsNameTheStatement)
{
    db::Recordset rs;
    dbtest::Failure f = failureOf([&] { rs.open(QStringLiteral("SELECT * FROM [E99] WHERE [ID]=1"), cnn); });
    EXPECT_EQ(f.number, db::errDbNoTable);
    EXPECT_TRUE(f.description.contains(QStringLiteral("no such table: E99"))) << f.description.toStdString();
    EXPECT_TRUE(f.description.contains(QStringLiteral("SELECT * FROM [E99] WHERE [ID]=1")));
    EXPECT_FALSE(rs.isOpen());

    f = failureOf([&] { rs.open(QStringLiteral("SELECT [NIX] FROM [E4]"), cnn); });
    EXPECT_EQ(f.number, db::errDbSql);
    EXPECT_TRUE(f.description.contains(QStringLiteral("no such column: NIX"))) << f.description.toStdString();

    f = failureOf([&] { cnn.execute(QStringLiteral("UPDATE [E4] SET WHERE")); });
    EXPECT_EQ(f.number, db::errDbSql);
    EXPECT_TRUE(f.description.contains(QStringLiteral("UPDATE [E4] SET WHERE")));

    EXPECT_EQ(failureOf([&] { cnn.tableInfo(QStringLiteral("E99")); }).number, db::errDbNoTable);
    const db::TableInfo& info = cnn.tableInfo(QStringLiteral("e4"));
    ASSERT_EQ(info.columns.size(), 9u);
    EXPECT_EQ(info.columns[2].type, db::ColumnType::Text);
    EXPECT_EQ(info.columns[2].length, 8);
    EXPECT_EQ(info.columns[1].type, db::ColumnType::Int16);
    EXPECT_EQ(info.columns[7].type, db::ColumnType::DateTime);
}

// Another program holds the write lock: the write waits for the time-out, then
// fails with the lock error; once the lock is gone it goes through.
TEST_F(ConnectionTest, LockedFileWaitsThenFails)
{
    addRows({{1, 1, QStringLiteral("A")}});
    RawHandle other(path);
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE; UPDATE E4 SET KOM='other'"), SQLITE_OK);

    cnn.setBusyTimeout(300);
    QElapsedTimer t;
    t.start();
    const dbtest::Failure f = failureOf([&] { cnn.execute(QStringLiteral("UPDATE [E4] SET [KOM]='mine'")); });
    EXPECT_EQ(f.number, db::errDbLocked);
    EXPECT_TRUE(f.description.contains(QStringLiteral("gesperrt"))) << f.description.toStdString();
    EXPECT_GE(t.elapsed(), 250);
    EXPECT_LT(t.elapsed(), 10000);

    // a recordset's Update meets the same lock
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [KOM] FROM [E4]"), cnn);
    rs.setField(0, Variant("mine"));
    EXPECT_EQ(failureOf([&] { rs.Update(); }).number, db::errDbLocked);

    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    rs.Update();
    EXPECT_EQ(column(QStringLiteral("SELECT [KOM] FROM [E4]"), QStringLiteral("KOM")), QStringList({"mine"}));

    // an exclusive lock already stops opening the file
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    db::Connection second;
    second.setBusyTimeout(200);
    EXPECT_EQ(failureOf([&] { second.open(path); }).number, db::errDbLocked);
    other.exec("ROLLBACK");
}

// A wait for another program's lock is shown through the program's hook,
// named by the database's path: it lasts the connection's time-out while
// the hook says go on, ends at once when it says stop, and what shows it
// goes as soon as the call that waited returns, also when the other lets go.
TEST_F(ConnectionTest, ALockWaitIsShownThroughTheProgramsHookAndStoppedByIt)
{
    addRows({{1, 1, QStringLiteral("A")}});
    RawHandle other(path);
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE; UPDATE E4 SET KOM='other'"), SQLITE_OK);
    QStringList shownFor;
    int steps = 0, gone = 0;
    std::function<bool(int step)> step;
    db::setBusyWaitShown([&](const QString& database) -> std::function<bool()> {
        shownFor << database;
        const std::shared_ptr<int> shown(new int(0), [&](int* p) {
            ++gone;
            delete p;
        });
        return [&, shown] { return step(++steps); };
    });
    struct Unhook {
        ~Unhook() { db::setBusyWaitShown({}); }
    } unhook;
    const auto update = [&] { cnn.execute(QStringLiteral("UPDATE [E4] SET [KOM]='mine'")); };

    // nobody stops it: busy after the time-out
    step = [](int) { return true; };
    cnn.setBusyTimeout(400);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(failureOf(update).number, db::errDbLocked);
    EXPECT_GE(t.elapsed(), 380);
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_EQ(shownFor, QStringList({path}));
    EXPECT_GE(steps, 2);
    EXPECT_EQ(gone, 1);

    // the hook's stop ends it at once, whatever time is left
    cnn.setBusyTimeout(30000);
    step = [](int n) { return n < 3; };
    steps = 0;
    t.restart();
    EXPECT_EQ(failureOf(update).number, db::errDbLocked);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(gone, 2);

    // the other lets go within the wait: the write goes through, and its showing goes with the call
    step = [&](int n) { return n < 3 || other.exec("COMMIT") == SQLITE_OK; };
    steps = 0;
    update();
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(gone, 3);
    EXPECT_EQ(column(QStringLiteral("SELECT [KOM] FROM [E4]"), QStringLiteral("KOM")), QStringList({"mine"}));
    EXPECT_EQ(shownFor.size(), 3);
}

// The working copy is copied back while its connection stays open: between
// writes the file alone must be a whole database.
TEST_F(ConnectionTest, ScratchDurabilityKeepsARollbackJournal)
{
    auto pragma = [&](const char* name) {
        db::Recordset rs;
        rs.open(QStringLiteral("PRAGMA %1").arg(QLatin1String(name)), cnn);
        return rs.field(0).toString();
    };
    cnn.setScratchDurability(true);
    EXPECT_EQ(pragma("synchronous"), QStringLiteral("0"));
    EXPECT_EQ(pragma("journal_mode"), QStringLiteral("persist"));
    addRows({{1, 1, QStringLiteral("A")}, {2, 2, QStringLiteral("B")}});
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [KEN] FROM [E4]"), cnn);
    rs.setField(0, Variant("A2"));
    rs.Update();

    const QString copy = dir.filePath(QStringLiteral("KOPIE.mdb"));
    ASSERT_TRUE(QFile::copy(path, copy));
    {
        db::Connection c;
        c.open(copy);
        db::Recordset check;
        check.open(QStringLiteral("PRAGMA integrity_check"), c);
        EXPECT_EQ(check.field(0).toString(), QStringLiteral("ok"));
        check.open(QStringLiteral("SELECT [KEN] FROM [E4]"), c);
        EXPECT_EQ(check.RecordCount(), 2);
        EXPECT_TRUE(check.field(0) == Variant("A2"));
    }
    QFile::remove(copy);

    // closing leaves nothing beside the file
    cnn.close();
    EXPECT_EQ(entries(dir.path()), QStringList({"TEST.mdb"}));

    cnn.open(path);
    cnn.setScratchDurability(true);
    cnn.setScratchDurability(false);
    EXPECT_EQ(pragma("synchronous"), QStringLiteral("2"));
    EXPECT_EQ(pragma("journal_mode"), QStringLiteral("delete"));
}

TEST_F(ConnectionTest, CompactionWritesTheSameContentSmaller)
{
    cnn.setScratchDurability(true);
    {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID],[KOM] FROM [E4]"), cnn);
        for (int i = 0; i < 2000; ++i) {
            rs.AddNew();
            rs.setField(0, Variant(int32_t(i)));
            rs.setField(1, Variant(QStringLiteral("Kommentar %1 mit etwas Text").arg(i)));
            rs.Update();
        }
    }
    cnn.execute(QStringLiteral("DELETE FROM [E4] WHERE [ID] >= 100"));
    cnn.close();
    const qint64 before = QFileInfo(path).size();
    const QString dest = dir.filePath(QStringLiteral("KOMPAKT.mdb"));
    db::compactInto(path, dest);
    EXPECT_LT(QFileInfo(dest).size(), before);
    EXPECT_EQ(entries(dir.path()), QStringList({"KOMPAKT.mdb", "TEST.mdb"}));

    cnn.open(dest);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) AS N FROM [E4]"), QStringLiteral("N")), QStringList({"100"}));
    EXPECT_EQ(column(QStringLiteral("SELECT [KOM] FROM [E4] WHERE [ID]=42"), QStringLiteral("KOM")),
              QStringList({"Kommentar 42 mit etwas Text"}));
    cnn.close();

    // a source that is no database: the destination stays as it was, no temporary file
    const QString junk = dir.filePath(QStringLiteral("JUNK.mdb"));
    writeFile(junk, QByteArray(8192, 'x'));
    const QByteArray destBytes = readAll(dest);
    // named as the file that failed, not the file being written
    const dbtest::Failure junkFailure = failureOf([&] { db::compactInto(junk, dest); });
    EXPECT_EQ(junkFailure.number, db::errDbNotDatabase);
    EXPECT_TRUE(junkFailure.description.contains(QStringLiteral("JUNK.mdb"))) << junkFailure.description.toStdString();
    EXPECT_FALSE(junkFailure.description.contains(QStringLiteral("KOMPAKT"))) << junkFailure.description.toStdString();
    EXPECT_EQ(readAll(dest), destBytes);
    EXPECT_EQ(failureOf([&] { db::compactInto(dir.filePath(QStringLiteral("FEHLT.mdb")), dest); }).number,
              db::errDbFileNotFound);
    EXPECT_EQ(entries(dir.path()), QStringList({"JUNK.mdb", "KOMPAKT.mdb", "TEST.mdb"}));
}

// The compaction makes its file new: whatever stands at that name fails the
// compaction, naming the database compacted, and stays as it was; nothing
// is written where a link points, no FIFO is waited on.
TEST_F(ConnectionTest, CompactionMakesItsFileNewAndTouchesNothingAtItsName)
{
    addRows({{1, 1, QStringLiteral("A")}, {2, 2, QStringLiteral("B")}});
    cnn.close();
    const QByteArray source = readAll(path);
    const QString dest = dir.filePath(QStringLiteral("KOMPAKT.mdb"));
    for (const PlantCase& c : kPlants) {
        SCOPED_TRACE(c.name);
        QTemporaryDir elsewhere;
        {
            Planted planted(c, dest, elsewhere.path());
            ASSERT_TRUE(planted.planted());
            const dbtest::Failure f = failureOf([&] { db::compactInto(path, dest); });
            EXPECT_EQ(f.number, db::errDbFileOp);
            EXPECT_TRUE(f.description.contains(QStringLiteral("TEST.mdb"))) << f.description.toStdString();
            planted.expectUntouched();
        }
        EXPECT_EQ(readAll(path), source);
        EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("-journal")));
        if (::unlink(QFile::encodeName(dest).constData()) != 0) {
            ASSERT_TRUE(QDir(dest).removeRecursively());
        }
    }
}

// A read-only working copy (a project database of mode 0444 copied) is
// compacted all the same, as its owner who is not root: the compacted file
// is written before it gets the source's mode.
TEST_F(ConnectionTest, AReadOnlyDatabaseIsCompactedByItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: no other user to become";
    addRows({{1, 1, QStringLiteral("A")}, {2, 2, QStringLiteral("B")}});
    cnn.close();
    // a folder of nobody's own that they can reach (the test's own may be root's alone)
    QTemporaryDir theirs(QStringLiteral("/tmp/veldrano-nobody-XXXXXX"));
    const QString copy = theirs.filePath(QStringLiteral("VELDRANO.mdb"));
    ASSERT_TRUE(QFile::copy(path, copy));
    const QByteArray folder = QFile::encodeName(theirs.path()), source = QFile::encodeName(copy);
    ASSERT_EQ(::chown(folder.constData(), 65534, 65534), 0);
    ASSERT_EQ(::chown(source.constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(source.constData(), 0444), 0);
    const QString dest = theirs.filePath(QStringLiteral("VELDRANOTEMP.mdb"));
    const ChildOutcome outcome = inChildAsNobody(
        [&] {
            const dbtest::Failure f = failureOf([&] { db::compactInto(copy, dest); });
            return QByteArray::number(f.number) + ' ' + f.description.toUtf8();
        },
        std::chrono::seconds(10));
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(outcome.written.toStdString(), "0 ");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dest).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(st.st_uid, 65534u);
    cnn.open(dest, db::OpenMode::ReadOnly);
    EXPECT_EQ(column(QStringLiteral("SELECT [KEN] FROM [E4]"), QStringLiteral("KEN")), QStringList({"A", "B"}));
}

TEST_F(ConnectionTest, AtomicReplaceCopiesWholeOrNothing)
{
    addRows({{1, 1, QStringLiteral("A")}, {2, 2, QStringLiteral("B")}});
    const QString target = dir.filePath(QStringLiteral("PROJEKT.mdb"));
    writeFile(target, QByteArray("old project"));
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    // the source stays open, as the working copy's connection does
    db::replaceFileAtomically(target, path);
    EXPECT_EQ(readAll(target), readAll(path));
    EXPECT_EQ(QFileInfo(target).permission(QFile::ReadGroup), true);
    EXPECT_EQ(QFileInfo(target).permission(QFile::WriteGroup), false);
    EXPECT_EQ(entries(dir.path()), QStringList({"PROJEKT.mdb", "TEST.mdb"}));
    db::Connection copy;
    copy.open(target);
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [KEN] FROM [E4]"), copy);
    EXPECT_EQ(rs.RecordCount(), 2);

    // failures leave the target untouched and no temporary file behind
    const QByteArray targetBytes = readAll(target);
    EXPECT_EQ(failureOf([&] { db::replaceFileAtomically(target, dir.filePath(QStringLiteral("FEHLT.mdb"))); }).number,
              db::errDbFileOp);
    EXPECT_EQ(failureOf([&] { db::replaceFileAtomically(dir.filePath(QStringLiteral("NICHTDA/X.mdb")), path); }).number,
              db::errDbFileOp);
    EXPECT_EQ(failureOf([&] { db::replaceFileAtomically(target, dir.path()); }).number, db::errDbFileOp);
    EXPECT_EQ(readAll(target), targetBytes);
    EXPECT_EQ(entries(dir.path()), QStringList({"PROJEKT.mdb", "TEST.mdb"}));
}

// A project on a share without files that have no name (NFS answers
// O_TMPFILE with EOPNOTSUPP): the save's replacement goes by a name of its
// own. A check of what was written that fails leaves the project, its
// journal and nothing else; one that passes gives the project the working
// copy whole, its journal gone, nothing of the copy left.
TEST_F(ConnectionTest, WithoutNamelessFilesAReplacementGoesByANameOfItsOwn)
{
    addRows({{1, 1, QStringLiteral("A")}, {2, 2, QStringLiteral("B")}});
    const QString target = dir.filePath(QStringLiteral("PROJEKT.mdb"));
    writeFile(target, QByteArray("old project"));
    writeFile(target + QStringLiteral("-journal"), QByteArray("old journal"));
    const ChildOutcome outcome = inChild(
        [&] {
            if (!seccomp::withoutNamelessFiles())
                return QByteArray("no filter");
            QByteArray out;
            const auto step = [&](const sys::WrittenCheck& check) {
                try {
                    db::replaceFileAtomically(target, path, check);
                    out += "replaced:";
                } catch (const vb::RuntimeError& e) {
                    out += QByteArray::number(e.number()) + ' ' + e.description().toUtf8() + ':';
                }
                out += ' ' + entries(dir.path()).join(' ').toUtf8() + '\n';
            };
            step([](int, int) { vb::raise(db::errDbFileOp, QStringLiteral("unsound")); });
            step({});
            return out;
        },
        std::chrono::seconds(10));
    ASSERT_TRUE(outcome.done);
    EXPECT_EQ(outcome.written.toStdString(), std::to_string(db::errDbFileOp) +
                                                 " unsound: PROJEKT.mdb PROJEKT.mdb-journal TEST.mdb\n"
                                                 "replaced: PROJEKT.mdb TEST.mdb\n");
    EXPECT_EQ(readAll(target), readAll(path));
}

// A writer killed in the middle of a transaction leaves a hot journal beside
// its file. That journal belongs to that file only: played into a copy put in
// its place it mixes the old file's pages into the copy.
TEST(DatabaseCopy, CopyOverAFileWithAHotJournalGivesTheSourceWhole)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("PROJEKT.mdb"));
    const QString copy = dir.filePath(QStringLiteral("ARBEIT.mdb"));
    const QString kept = dir.filePath(QStringLiteral("BEHALTEN.mdb"));
    const auto rows = [](const QString& path, const QString& sql) {
        db::Connection c;
        c.open(path);
        db::Recordset rs;
        rs.open(sql, c);
        return rs.field(0).toString();
    };
    {
        db::Connection c;
        c.open(source, db::OpenMode::Create);
        c.execute(QStringLiteral("CREATE TABLE T (ID INT32, I1 INT16, TXT VARCHAR(50));"
                                 "CREATE INDEX IX_T ON T (ID, I1)"));
        for (int i = 0; i < 50; ++i)
            c.execute(QStringLiteral("INSERT INTO T VALUES (%1, 1, 'Projekt')").arg(i));
    }
    // the working copy holds saved work that the project does not have yet
    for (const QString& file : {copy, kept}) {
        ASSERT_TRUE(QFile::copy(source, file));
        db::Connection c;
        c.open(file);
        c.setScratchDurability(true);
        for (int i = 0; i < 2000; ++i)
            c.execute(QStringLiteral("INSERT INTO T VALUES (%1, 2, 'Arbeit mit etwas mehr Text')").arg(1000 + i));
        c.close();
        dbdamage::leaveHotJournal(file, QStringLiteral("UPDATE T SET I1=I1+100"));
    }

    // the file keeps its own journal: opened, it is rolled back to its last commit
    EXPECT_EQ(dbdamage::integrity(kept), "ok");
    EXPECT_EQ(rows(kept, QStringLiteral("SELECT COUNT(*) FROM T WHERE I1 < 100")), "2050");

    // a copy put in its place takes the journal's place too
    db::copyOverDatabase(source, copy);
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral("-journal")));
    EXPECT_EQ(dbdamage::integrity(copy), "ok");
    EXPECT_EQ(rows(copy, QStringLiteral("SELECT COUNT(*) FROM T WHERE I1 = 1")), "50");
    EXPECT_EQ(rows(copy, QStringLiteral("SELECT COUNT(*) FROM T")), "50");
}

// A file read back through its descriptor is read through a mapping of the
// file, or SQLite's bounded page cache: the memory its check takes does not
// grow with the file. A file cut short while it is open reads as a damaged
// database, never as a fault.
TEST(DescriptorRead, TakesNoCopyOfTheFileAndACutFileIsDamaged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("GROSS.mdb"));
    {
        db::Connection c;
        c.open(path, db::OpenMode::Create);
        c.execute(QStringLiteral("CREATE TABLE [T] ([ID] INT32, [B] BLOB)"));
        c.execute(QStringLiteral("CREATE INDEX [IX_T] ON [T] ([ID])"));
        c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<25000) "
                                 "INSERT INTO [T] SELECT i, randomblob(4000) FROM n"));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0); // the user's own: mapped
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 96 << 20); // well beyond the check's cache
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const QString shown = QStringLiteral("/dort/VELDRANO.mdb");

    const long before = rssAnonKb();
    ASSERT_GT(before, 0);
    bool mapped = false;
    const long peak = peakRssAnonKb([&] {
        db::Connection c;
        c.openDescriptor(fd, shown);
        mapped = dbtest::mappedWhile(c, [&] { c.checkIntegrity(); });
    });
    // mapped pages of the file are the page cache's, not the process's
    EXPECT_TRUE(mapped);
#ifndef __SANITIZE_ADDRESS__ // its quarantine keeps what was freed: the memory is no longer the program's
    EXPECT_LT(peak - before, long(size / 1024 / 2)) << "kB more while the file was checked";
#else
    (void)peak;
#endif

    db::Connection c;
    c.openDescriptor(fd, shown);
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), size / 2), 0);
    int number = 0;
    QString text;
    try {
        c.checkIntegrity();
    } catch (const vb::RuntimeError& e) {
        number = e.number();
        text = e.description();
    }
    EXPECT_EQ(number, db::errDbNotDatabase);
    EXPECT_EQ(text.toStdString(), "Die Datei '/dort/VELDRANO.mdb' ist keine Datenbank oder ist beschädigt.");
    c.close();
    ::close(fd);
}
