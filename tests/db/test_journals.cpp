#include "DbTestUtil.h"
#include "common/DbDamage.h"
#include "common/InChild.h"
#include "common/PlantedFiles.h"

#include "platform/db/DatabaseHold.h"
#include "platform/db/DbErrors.h"
#include "platform/db/FileLayer.h"
#include "platform/db/FileOps.h"
#include "platform/sys/Files.h"
#include "platform/sys/Folders.h"
#include "platform/vb/Language.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// What stands at a database's journal names (-journal, -wal, -shm) is said
// of that name, with what it is, by every open of the layer, and left as it
// is.
namespace {

using dbtest::Failure;
using dbtest::failureOf;

enum class Mode { Rollback, Wal };

// A database of one row at path, left in mode, nothing beside it.
void makeDatabase(const QString& path, Mode mode)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE t(x); INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr), SQLITE_OK);
    if (mode == Mode::Wal) {
        ASSERT_EQ(sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ASSERT_EQ(sqlite3_close(h), SQLITE_OK);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QString journalText(const QString& database, const QString& suffix, const QString& what)
{
    return vb::text(QStringLiteral("Das Journal '%1' der Datenbank '%2' %3."),
                    QStringLiteral("The journal '%1' of the database '%2' %3."))
        .arg(QDir::toNativeSeparators(database + suffix), QDir::toNativeSeparators(database), what);
}

// The layer's ways into a database: what the first failure says.
struct OpenPath {
    const char* name;
    std::function<Failure(const QString& path)> run;
};

const OpenPath kPaths[] = {
    {"Written",
     [](const QString& path) {
         return failureOf([&] {
             db::Connection c;
             c.open(path);
             c.execute(QStringLiteral("INSERT INTO [t] VALUES (2)"));
         });
     }},
    {"ReadOnly",
     [](const QString& path) {
         return failureOf([&] {
             db::Connection c;
             c.open(path, db::OpenMode::ReadOnly);
             c.execute(QStringLiteral("SELECT count(*) FROM [t]"));
         });
     }},
    {"Held",
     [](const QString& path) {
         db::DatabaseHold hold;
         const db::DatabaseHold::Outcome o = hold.take(path, db::DatabaseHold::Level::Read, 2000);
         return o == db::DatabaseHold::Outcome::Held ? Failure{} : Failure{hold.problem().number, hold.problem().text};
     }},
    {"Compacted",
     [](const QString& path) { return failureOf([&] { db::compactInto(path, path + QStringLiteral(".kompakt")); }); }},
};

struct Suffix {
    const char* suffix;
    Mode mode;
};

// The -wal is looked for beside a database on the rollback journal too.
constexpr Suffix kSuffixes[] = {
    {"-journal", Mode::Rollback}, {"-wal", Mode::Rollback}, {"-wal", Mode::Wal}, {"-shm", Mode::Wal}};

} // namespace

TEST(Journals, WhatStandsAtAJournalsNameIsSaidOfThatNameByEveryOpen)
{
    for (const bool english : {false, true}) {
        vb::setEnglish(english);
        for (const Suffix& s : kSuffixes)
            for (const PlantCase& c : kPlants)
                for (const OpenPath& open : kPaths) {
                    SCOPED_TRACE(std::string(s.suffix) + (s.mode == Mode::Wal ? " WAL " : " ") + c.name + " " +
                                 open.name + (english ? " English" : " German"));
                    QTemporaryDir dir, elsewhere;
                    const QString path = dir.filePath(QStringLiteral("ARCHIV.mdb"));
                    makeDatabase(path, s.mode);
                    const QByteArray bytes = fileBytes(path);
                    Planted planted(c, path + QLatin1String(s.suffix), elsewhere.path());
                    ASSERT_TRUE(planted.planted());
                    const Failure f = open.run(path);
                    EXPECT_EQ(f.number, db::errDbOpen);
                    EXPECT_EQ(f.description, journalText(path, QLatin1String(s.suffix),
                                                         QString::fromUtf8(english ? c.english : c.german)));
                    planted.expectUntouched();
                    EXPECT_EQ(fileBytes(path), bytes);
                    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".kompakt")));
                }
    }
    vb::setEnglish(false);
}

namespace {

// A writer in another process commits a row in WAL mode and is killed with
// SIGKILL: its committed transaction stays in the -wal, the -shm beside it.
void leaveWal(const QString& path)
{
    const QString script = QStringLiteral("import sqlite3, sys, time\n"
                                          "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                          "c.execute('PRAGMA wal_autocheckpoint=0')\n"
                                          "c.execute('INSERT INTO t VALUES(2)')\n"
                                          "print('ready', flush=True)\n"
                                          "time.sleep(120)\n");
    QProcess writer;
    writer.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(writer.waitForStarted(10000));
    ASSERT_TRUE(writer.waitForReadyRead(30000)) << writer.readAllStandardError().toStdString();
    ASSERT_EQ(writer.readAllStandardOutput().trimmed(), "ready") << writer.readAllStandardError().toStdString();
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-wal")) && QFile::exists(path + QStringLiteral("-shm")));
}

// What the open says, run as the user nobody: its number and text.
QString asNobody(const OpenPath& open, const QString& path)
{
    const ChildOutcome o = inChildAsNobody(
        [&] {
            const Failure f = open.run(path);
            return QByteArray::number(f.number) + ' ' + f.description.toUtf8();
        },
        std::chrono::seconds(20));
    return o.done ? QString::fromUtf8(o.written) : QStringLiteral("<no end>");
}

// A journal of another user's (root's) that this one may not use.
struct DeniedCase {
    const char* suffix;
    Mode mode;
    mode_t rights; // the journal's; the database and its folder anyone may write
    bool readable;
};

constexpr DeniedCase kDenied[] = {
    {"-journal", Mode::Rollback, 0600, false}, {"-journal", Mode::Rollback, 0644, true},
    {"-wal", Mode::Wal, 0600, false},          {"-wal", Mode::Wal, 0644, true},
    {"-shm", Mode::Wal, 0600, false},          {"-shm", Mode::Wal, 0644, true},
};

} // namespace

// Root's journal beside a database every user may write: the user who may
// not read or write it is told so of that journal, not that the database is
// read-only or denied. Root made it; another user runs.
TEST(Journals, AJournalTheUserMayNotUseIsSaidOfThatJournal)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to leave journals of root's beside a database another user opens";
    for (const DeniedCase& d : kDenied)
        for (const OpenPath& open : kPaths) {
            // a WAL or its index the user may read does for a reading open;
            // a hot journal does not: it must be played back first
            const bool reads = std::strcmp(open.name, "ReadOnly") == 0 || std::strcmp(open.name, "Compacted") == 0;
            if (d.readable && reads && d.mode == Mode::Wal)
                continue;
            SCOPED_TRACE(std::string(d.suffix) + " " + std::to_string(d.rights) + " " + open.name);
            // where the other user may write
            QTemporaryDir dir(QStringLiteral("/tmp/veldrano-nobody-XXXXXX"));
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
            const QString path = dir.filePath(QStringLiteral("VELDRANO.mdb"));
            makeDatabase(path, d.mode);
            if (d.mode == Mode::Wal)
                leaveWal(path);
            else
                dbdamage::leaveHotJournal(path, QStringLiteral("INSERT INTO t VALUES(3)"));
            for (const char* name : {"", "-journal", "-wal", "-shm"})
                if (const QString file = path + QLatin1String(name); QFile::exists(file)) {
                    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
                }
            const QString journal = path + QLatin1String(d.suffix);
            ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), d.rights), 0);
            const QByteArray before = fileBytes(journal);
            // whose it is, so that the user knows whom to ask
            const QString what = QStringLiteral("gehört dem Benutzer root und ") +
                                 (d.readable ? QStringLiteral("darf von diesem Benutzer nicht geschrieben werden")
                                             : QStringLiteral("darf von diesem Benutzer nicht gelesen werden"));
            EXPECT_EQ(asNobody(open, path),
                      QString::number(db::errDbOpen) + ' ' + journalText(path, QLatin1String(d.suffix), what));
            EXPECT_EQ(fileBytes(journal), before);
        }
}

// SQLite removes what it finds at the journal names of a database without
// pages (a file being made): only a journal it made itself is removed there,
// anything else is said and left.
TEST(Journals, WhatStandsBesideADatabaseBeingMadeIsLeftAndSaid)
{
    for (const char* suffix : {"-journal", "-wal"})
        for (const PlantCase& c : kPlants) {
            SCOPED_TRACE(std::string(suffix) + " " + c.name);
            QTemporaryDir dir, elsewhere;
            const QString path = dir.filePath(QStringLiteral("VORGABE.mdb"));
            Planted planted(c, path + QLatin1String(suffix), elsewhere.path());
            ASSERT_TRUE(planted.planted());
            const Failure f = failureOf([&] {
                db::Connection cnn;
                cnn.open(path, db::OpenMode::Create);
                cnn.execute(QStringLiteral("CREATE TABLE [T] ([X] INT32)"));
            });
            EXPECT_EQ(f.number, db::errDbOpen);
            EXPECT_EQ(f.description, journalText(path, QLatin1String(suffix), QString::fromUtf8(c.german)));
            planted.expectUntouched();
        }
}

// What was met at a journal name is said only while it stands there: once
// it is gone, a later failure of the database is said as what it is.
TEST(Journals, WhatIsGoneFromAJournalNameIsNoLongerSaid)
{
    QTemporaryDir dir, elsewhere;
    const QString path = dir.filePath(QStringLiteral("ZEP.mdb"));
    makeDatabase(path, Mode::Rollback);
    {
        Planted planted(kPlants[0], path + QStringLiteral("-wal"), elsewhere.path());
        ASSERT_TRUE(planted.planted());
        EXPECT_EQ(kPaths[0].run(path).description,
                  journalText(path, QStringLiteral("-wal"), QString::fromUtf8(kPlants[0].german)));
    }
    ASSERT_TRUE(QFile::remove(path + QStringLiteral("-wal")));
    const Failure f = failureOf([&] {
        db::Connection c;
        c.open(path, db::OpenMode::ReadOnly);
        c.execute(QStringLiteral("INSERT INTO [t] VALUES (2)"));
    });
    EXPECT_EQ(f.number, db::errDbReadOnly);
    EXPECT_EQ(f.description,
              QStringLiteral("Die Datenbank '%1' ist schreibgeschützt.").arg(QDir::toNativeSeparators(path)));
}

// A database the user may only read, with something of another user's at
// its journal's name: that is said, with whose it is, not an unfinished
// transaction that cannot be played back.
TEST(Journals, BesideADatabaseTheUserMayOnlyReadWhatStandsAtItsJournalIsSaid)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to leave a database of root's that another user may only read";
    for (const PlantCase& c : kPlants)
        for (const OpenPath& open : kPaths) {
            if (std::strcmp(open.name, "Written") == 0)
                continue; // nothing to write with
            SCOPED_TRACE(std::string(c.name) + " " + open.name);
            QTemporaryDir dir(QStringLiteral("/tmp/veldrano-nobody-XXXXXX")), elsewhere;
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
            const QString path = dir.filePath(QStringLiteral("VELDRANO.mdb"));
            makeDatabase(path, Mode::Rollback);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
            Planted planted(c, path + QStringLiteral("-journal"), elsewhere.path());
            ASSERT_TRUE(planted.planted());
            // whose it is, so that the user knows whom to ask
            EXPECT_EQ(asNobody(open, path),
                      QString::number(db::errDbOpen) + ' ' +
                          journalText(path, QStringLiteral("-journal"),
                                      QStringLiteral("gehört dem Benutzer root und ") + QString::fromUtf8(c.german)));
            planted.expectUntouched();
        }
}

// A database in WAL mode, closed cleanly (nothing beside it), root's and
// only readable to the others, in a folder everybody may write (an
// administrator's restore): every open of the layer refuses it as another
// user before SQLite reads it, and makes no -wal or -shm of that user's
// beside it, which would keep every other user out. A read by SQLite itself
// (as after a switch to WAL mode behind the look) makes none either.
TEST(Journals, AFileInWalModeThatMayOnlyBeReadIsRefusedByEveryOpenWithNothingMadeBesideIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to leave a database of root's that another user may only read";
    vb::setEnglish(false);
    QTemporaryDir dir(QStringLiteral("/tmp/veldrano-nobody-XXXXXX"));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString path = dir.filePath(QStringLiteral("VELDRANO.mdb"));
    makeDatabase(path, Mode::Wal);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    const QStringList alone = QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
    ASSERT_EQ(alone, QStringList({"VELDRANO.mdb"}));
    for (const OpenPath& open : kPaths) {
        SCOPED_TRACE(open.name);
        EXPECT_EQ(asNobody(open, path), QString::number(db::errDbReadOnly) + QStringLiteral(" Die Datenbank '") + path +
                                            QStringLiteral("' ist im WAL-Modus: ohne Schreibrecht kann sie nicht auf "
                                                           "das Rollback-Journal zurückgestellt werden."));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), alone);
        // each open meets the file as the administrator left it
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
    }
    const ChildOutcome read = inChildAsNobody(
        [&] {
            db::installFileLayer();
            sqlite3* h = nullptr;
            int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(h, "SELECT count(*) FROM t", nullptr, nullptr, nullptr);
            sqlite3_close(h);
            return QByteArray::number(rc & 0xff);
        },
        std::chrono::seconds(10));
    EXPECT_EQ(read.written.toStdString(), std::to_string(SQLITE_CANTOPEN));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), alone);
}

// A database in WAL mode that every user may write, closed (no -wal), with
// an index (-shm) of root's beside it that the others may only read: every
// open of the layer as another user names that index and whose it is, and
// leaves nothing of that user's beside the database (SQLite would make the
// user's -wal first and then fail at the index).
TEST(Journals, AnotherUsersIndexBesideAFileInWalModeIsSaidAndNoWalIsMade)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to leave an index of root's beside a database another user opens";
    vb::setEnglish(false);
    for (const OpenPath& open : kPaths) {
        SCOPED_TRACE(open.name);
        QTemporaryDir dir(QStringLiteral("/tmp/veldrano-nobody-XXXXXX"));
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString path = dir.filePath(QStringLiteral("VELDRANO.mdb"));
        makeDatabase(path, Mode::Wal);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
        const QString shm = path + QStringLiteral("-shm");
        {
            QFile f(shm);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(QByteArray(32768, '\0')), 32768);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(shm).constData(), 0644), 0);
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
        ASSERT_EQ(before, QStringList({"VELDRANO.mdb", "VELDRANO.mdb-shm"}));
        const QByteArray bytes = fileBytes(path);
        EXPECT_EQ(asNobody(open, path),
                  QString::number(db::errDbOpen) + ' ' +
                      journalText(path, QStringLiteral("-shm"),
                                  QStringLiteral("gehört dem Benutzer root und darf von diesem Benutzer nicht "
                                                 "geschrieben werden")));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), before);
        EXPECT_EQ(fileBytes(path), bytes);
    }
}

namespace {

QString superJournalWhat(const QString& owner)
{
    return (owner.isEmpty() ? QString() : QStringLiteral("gehört dem Benutzer ") + owner + QStringLiteral(" und ")) +
           QStringLiteral("nennt ein Super-Journal: es stammt von einer Transaktion über mehrere Datenbanken, wie sie "
                          "dieses Programm nie schreibt, und wird nicht zurückgespielt");
}

void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << from.toStdString();
    ASSERT_TRUE(QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner | QFileDevice::WriteGroup |
                                              QFileDevice::WriteOther | QFileDevice::ReadGroup |
                                              QFileDevice::ReadOther));
}

} // namespace

// A hot journal of a transaction over several databases beside a database
// (the program writes none such): every open of the layer refuses it before
// SQLite reads it and names it, with whose it is; the journal, the database
// and the file its super-journal record names stay as they are, be that the
// transaction's own super-journal (no other journal names it any more) or a
// file of the user's that a member named there. Opened by the user whose
// run made the journal, and by another (nobody) who may write the database
// and the journal, and delete the file named.
TEST(Journals, AJournalThatNamesASuperJournalIsRefusedByEveryOpenAndWhatItNamesStays)
{
    vb::setEnglish(false);
    // once, the real way; each case gets a copy of the database and its
    // journal, which name that super-journal
    QTemporaryDir made(QStringLiteral("/tmp/veldrano-nobody-XXXXXX")), member;
    ASSERT_EQ(::chmod(QFile::encodeName(made.path()).constData(), 0755), 0);
    const QString origin = made.filePath(QStringLiteral("VELDRANO.mdb"));
    makeDatabase(origin, Mode::Rollback);
    QString superJournal;
    ASSERT_NO_FATAL_FAILURE(dbdamage::leaveSuperJournalJournal(origin, member.path(), &superJournal));
    const QByteArray superBytes = fileBytes(superJournal);
    const bool root = ::geteuid() == 0;
    for (const bool asNobodyToo : {false, true})
        for (const bool usersFile : {false, true})
            for (const OpenPath& open : kPaths) {
                if (asNobodyToo && !root)
                    continue; // no other user to be
                SCOPED_TRACE(std::string(asNobodyToo ? "nobody " : "") + (usersFile ? "user's file " : "") +
                             open.name);
                QTemporaryDir dir(QStringLiteral("/tmp/veldrano-nobody-XXXXXX"));
                ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
                const QString path = dir.filePath(QStringLiteral("VELDRANO.mdb"));
                const QString journal = path + QStringLiteral("-journal");
                ASSERT_NO_FATAL_FAILURE(copyFile(origin, path));
                ASSERT_NO_FATAL_FAILURE(copyFile(origin + QStringLiteral("-journal"), journal));
                QString named = superJournal;
                if (usersFile) {
                    named = dir.filePath(QStringLiteral("keep.txt"));
                    QFile keep(named);
                    ASSERT_TRUE(keep.open(QIODevice::WriteOnly) && keep.write("meine Arbeit\n") == 13);
                    keep.close();
                    if (asNobodyToo) {
                        ASSERT_EQ(::chown(QFile::encodeName(named).constData(), 65534, 65534), 0);
                    }
                    ASSERT_NO_FATAL_FAILURE(dbdamage::nameInSuperJournalRecord(journal, QFile::encodeName(named)));
                }
                const QByteArray namedBytes = fileBytes(named), bytes = fileBytes(path),
                                 journalBytes = fileBytes(journal);
                const QString expected =
                    QString::number(db::errDbOpen) + ' ' +
                    journalText(path, QStringLiteral("-journal"),
                                superJournalWhat(asNobodyToo ? QStringLiteral("root") : QString()));
                if (asNobodyToo) {
                    EXPECT_EQ(asNobody(open, path), expected);
                } else {
                    const Failure f = open.run(path);
                    EXPECT_EQ(QString::number(f.number) + ' ' + f.description, expected);
                }
                EXPECT_EQ(fileBytes(named), namedBytes);
                EXPECT_EQ(fileBytes(journal), journalBytes);
                EXPECT_EQ(fileBytes(path), bytes);
                EXPECT_FALSE(QFile::exists(path + QStringLiteral(".kompakt")));
            }
    EXPECT_EQ(fileBytes(superJournal), superBytes);
}

namespace {

// A super-journal record as SQLite writes it at a journal's end: the lock
// page's number, the name, its length and checksum (the sum of its bytes as
// the platform's char), both big-endian, and the journal's magic. Built
// right, then one field made wrong.
struct SuperRecord {
    QByteArray name;
    quint32 length = 0;
    quint32 sum = 0;
    QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");

    explicit SuperRecord(const QByteArray& n) : name(n), length(quint32(n.size()))
    {
        for (const char c : name)
            sum += quint32(c);
    }
    QByteArray bytes() const
    {
        QByteArray out;
        const auto be32 = [&](quint32 v) {
            for (int shift = 24; shift >= 0; shift -= 8)
                out += char(v >> shift & 0xff);
        };
        be32((0x40000000u / 4096) + 1); // SQLite's lock page at 4096 bytes a page
        out += name;
        be32(length);
        be32(sum);
        return out + magic;
    }
};

// A name of exactly size bytes that leads to file in folder (slashes repeated).
QByteArray nameOfLength(const QString& folder, const char* file, int size)
{
    const QByteArray head = QFile::encodeName(folder), tail = QByteArray("/") + file;
    return head + QByteArray(size - head.size() - tail.size(), '/') + tail;
}

struct NearMiss {
    const char* name;
    std::function<void(SuperRecord&, const QString& folder)> change; // the field made wrong
    bool firstByteZero;
    bool refused; // the record SQLite reads as one: no field wrong
};

const int kLongestName = sqlite3_vfs_find("unix")->mxPathname; // SQLite's, 512 on unix

const NearMiss kNearMisses[] = {
    {"all right", [](SuperRecord&, const QString&) {}, false, true},
    {"name as long as SQLite reads",
     [](SuperRecord& r, const QString& folder) { r = SuperRecord(nameOfLength(folder, "keep.txt", kLongestName)); },
     false, true},
    {"checksum", [](SuperRecord& r, const QString&) { r.sum += 1; }, false, false},
    {"magic", [](SuperRecord& r, const QString&) { r.magic[7] = char(r.magic[7] ^ 1); }, false, false},
    {"length one more", [](SuperRecord& r, const QString&) { r.length += 1; }, false, false},
    {"length zero", [](SuperRecord& r, const QString&) { r.length = 0; }, false, false},
    {"name longer than SQLite reads",
     [](SuperRecord& r, const QString& folder) { r = SuperRecord(nameOfLength(folder, "keep.txt", kLongestName + 1)); },
     false, false},
    {"name begins with a zero byte",
     [](SuperRecord& r, const QString&) { r = SuperRecord(QByteArray(1, '\0') + r.name); }, false, false},
    {"first byte zero", [](SuperRecord&, const QString&) {}, true, false},
};

int rowsOf(const QString& path, const QString& where)
{
    db::Connection c;
    c.open(path);
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT COUNT(*) FROM [t] WHERE ") + where, c);
    return rs.field(0).toLong();
}

} // namespace

// A hot journal whose end only looks like a super-journal record, one field
// of it wrong as SQLite reads it (checksum, magic, length, a name longer than
// SQLite's longest path or beginning with a zero byte), is played back as
// SQLite plays it back, not refused; one whose first byte is zero is no hot
// journal, and the file reads as it stands. Only the record SQLite takes for
// one is refused. What SQLite itself (the sqlite3 shell, without the layer)
// makes of a copy is what the program reads.
TEST(Journals, AJournalWhoseEndOnlyLooksLikeASuperJournalRecordIsPlayedBackAsSQLiteDoes)
{
    vb::setEnglish(false);
    QTemporaryDir made;
    const QString origin = made.filePath(QStringLiteral("VELDRANO.mdb"));
    {
        db::Connection c;
        c.open(origin, db::OpenMode::Create);
        c.execute(QStringLiteral("CREATE TABLE [t] ([x] INT32, [pad] TEXT)"));
        c.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                 "INSERT INTO [t] SELECT 10, printf('%200d', i) FROM n"));
    }
    // a writer killed halfway through its change, some pages of it already in
    // the file (in place: the values take the same room)
    ASSERT_NO_FATAL_FAILURE(dbdamage::leaveHotJournal(origin, QStringLiteral("UPDATE t SET x = 20")));
    for (const NearMiss& m : kNearMisses) {
        SCOPED_TRACE(m.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("VELDRANO.mdb"));
        const QString journal = path + QStringLiteral("-journal");
        const QString keep = dir.filePath(QStringLiteral("keep.txt"));
        {
            QFile f(keep);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("meine Arbeit\n") == 13);
        }
        ASSERT_NO_FATAL_FAILURE(copyFile(origin, path));
        ASSERT_NO_FATAL_FAILURE(copyFile(origin + QStringLiteral("-journal"), journal));
        SuperRecord record(QFile::encodeName(keep));
        m.change(record, dir.path());
        {
            QFile f(journal);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_NE(f.read(1), QByteArray(1, '\0'));
            ASSERT_TRUE(f.seek(f.size()) && f.write(record.bytes()) == record.bytes().size());
            if (m.firstByteZero) {
                ASSERT_TRUE(f.seek(0) && f.write(QByteArray(1, '\0')) == 1);
            }
        }
        const QByteArray bytes = fileBytes(path), journalBytes = fileBytes(journal);
        if (m.refused) {
            const Failure f = failureOf([&] { rowsOf(path, QStringLiteral("1")); });
            EXPECT_EQ(QString::number(f.number) + ' ' + f.description,
                      QString::number(db::errDbOpen) + ' ' +
                          journalText(path, QStringLiteral("-journal"), superJournalWhat({})));
            EXPECT_EQ(fileBytes(journal), journalBytes);
            EXPECT_EQ(fileBytes(path), bytes);
        } else {
            // SQLite's own reading of the same files
            QTemporaryDir other;
            const QString copy = other.filePath(QStringLiteral("VELDRANO.mdb"));
            ASSERT_NO_FATAL_FAILURE(copyFile(path, copy));
            ASSERT_NO_FATAL_FAILURE(copyFile(journal, copy + QStringLiteral("-journal")));
            const dbtest::ShellRun shell =
                dbtest::sqliteShell(copy, {QStringLiteral("SELECT COUNT(*) FROM t WHERE x = 20")}, false);
            ASSERT_EQ(shell.code, 0) << shell.err.toStdString();
            int changed = -1, all = -1;
            const Failure f = failureOf([&] {
                changed = rowsOf(path, QStringLiteral("[x] = 20"));
                all = rowsOf(path, QStringLiteral("1"));
            });
            EXPECT_EQ(f.number, 0) << f.description.toStdString();
            EXPECT_EQ(QString::number(changed), shell.out);
            // played back: the writer's change is gone; not hot: it stands
            EXPECT_EQ(changed > 0, m.firstByteZero) << changed;
            EXPECT_EQ(all, 2000);
        }
        EXPECT_EQ(fileBytes(keep), QByteArray("meine Arbeit\n"));
    }
}

// What SQLite may delete through the layer, SQLite's default: a journal name
// of a database it opened, and the temporary files it makes and deletes at
// once; nothing else, whatever a journal names. Nor does it open a
// super-journal, which it only ever reads to delete it.
TEST(Journals, SQLiteDeletesNothingThroughTheLayerButAJournalOfADatabaseItOpenedAndItsOwnTemporaryFiles)
{
    QTemporaryDir dir, temporary;
    const QString path = dir.filePath(QStringLiteral("VELDRANO.mdb"));
    makeDatabase(path, Mode::Rollback);
    const QString keep = dir.filePath(QStringLiteral("keep.txt"));
    const QString strange = dir.filePath(QStringLiteral("ANDERE.mdb-journal"));
    const QString journal = path + QStringLiteral("-journal");
    for (const QString& file : {keep, strange, journal}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
    }
    db::installFileLayer();
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    ASSERT_NE(vfs, nullptr);
    using Unlink = int (*)(const char*);
    const auto unlinkCall = reinterpret_cast<Unlink>(vfs->xGetSystemCall(vfs, "unlink"));
    ASSERT_NE(unlinkCall, nullptr);

    // where SQLite makes its temporary files, read from the environment only
    // once in a process
    char* const temporaryBefore = sqlite3_temp_directory;
    sqlite3_temp_directory = sqlite3_mprintf("%s", QFile::encodeName(temporary.path()).constData());
    QStringList madeThere;
    db::setBeforeOpenForTests([&](const QString& p) {
        if (p.startsWith(temporary.path()))
            madeThere << p;
    });
    {
        db::Connection cnn;
        ASSERT_TRUE(QFile::remove(journal));
        cnn.open(path);
        // a sort larger than its memory: SQLite spills it into temporary files
        cnn.execute(QStringLiteral("PRAGMA temp_store=FILE; PRAGMA cache_size=-64"));
        cnn.execute(QStringLiteral("CREATE TABLE [gross] ([a], [b])"));
        cnn.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                   "INSERT INTO [gross] SELECT i, randomblob(300) FROM n"));
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(cnn.handle(), "SELECT a FROM gross ORDER BY b", -1, &st, nullptr), SQLITE_OK);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(st);
        EXPECT_EQ(rows, 20000);
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
    }
    db::setBeforeOpenForTests({});
    sqlite3_free(sqlite3_temp_directory);
    sqlite3_temp_directory = temporaryBefore;
    EXPECT_FALSE(madeThere.isEmpty());
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());

    for (const QString& file : {keep, strange}) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray name = QFile::encodeName(file);
        EXPECT_NE(vfs->xDelete(vfs, name.constData(), 0), SQLITE_OK);
        EXPECT_EQ(unlinkCall(name.constData()), -1);
        EXPECT_TRUE(QFile::exists(file));
        std::vector<char> handle(size_t(vfs->szOsFile));
        auto* f = reinterpret_cast<sqlite3_file*>(handle.data());
        int out = 0;
        EXPECT_EQ(vfs->xOpen(vfs, name.constData(), f, SQLITE_OPEN_READONLY | SQLITE_OPEN_SUPER_JOURNAL, &out),
                  SQLITE_CANTOPEN);
        if (f->pMethods)
            f->pMethods->xClose(f);
    }
    // the journal's name of a database it opened
    EXPECT_EQ(vfs->xDelete(vfs, QFile::encodeName(journal).constData(), 0), SQLITE_OK);
    EXPECT_FALSE(QFile::exists(journal));
}

// Databases opened and written in several threads at once: each write's
// journal, made and removed for it, is removed while other threads add their
// databases to those the layer knows (a look that takes no lock).
TEST(Journals, ThreadsOpeningDatabasesAtOnceEachRemoveTheirJournals)
{
    db::installFileLayer();
    QTemporaryDir dir;
    constexpr int kThreads = 6, kDatabases = 10, kRows = 20;
    std::vector<std::string> problems(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int d = 0; d < kDatabases && problems[t].empty(); ++d) {
                const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("T%1_%2.mdb").arg(t).arg(d)));
                sqlite3* h = nullptr;
                if (sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
                    SQLITE_OK)
                    for (int i = 0; i <= kRows && problems[t].empty(); ++i) {
                        const std::string sql = i == 0 ? "CREATE TABLE t(x)" : "INSERT INTO t VALUES(1)";
                        if (sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                            problems[t] = path.toStdString() + ": " + sqlite3_errmsg(h);
                    }
                else
                    problems[t] = path.toStdString() + ": " + sqlite3_errmsg(h);
                sqlite3_close(h);
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (const std::string& problem : problems)
        EXPECT_EQ(problem, "");
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*-journal")}, QDir::Files | QDir::System | QDir::Hidden),
              QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.mdb")}, QDir::Files).size(), kThreads * kDatabases);
}

// Two databases opened at once, the first held where it has read the list of
// the databases the layer knows and not yet put its own in front: the second
// goes in meanwhile, and both are known after, so that SQLite may remove
// either's journal.
TEST(Journals, ADatabaseOpenedWhileAnotherIsBeingNotedIsKnownAsWellAsThatOne)
{
    db::installFileLayer();
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("ERSTE.mdb")), second = dir.filePath(QStringLiteral("ZWEITE.mdb"));
    const auto open = [](const QString& path) {
        sqlite3* h = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_close(h);
        return rc;
    };
    std::promise<void> firstReadTheList, secondNoted;
    const QString firstName = db::sqliteName(first);
    db::setBeforeNotingOpenedForTests([&, waitForSecond = secondNoted.get_future().share()](const QString& name) {
        if (name != firstName)
            return;
        firstReadTheList.set_value();
        waitForSecond.wait();
    });
    int firstRc = -1;
    std::thread opener([&] { firstRc = open(first); });
    firstReadTheList.get_future().wait();
    EXPECT_EQ(open(second), SQLITE_OK);
    secondNoted.set_value();
    opener.join();
    db::setBeforeNotingOpenedForTests({});
    EXPECT_EQ(firstRc, SQLITE_OK);

    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    ASSERT_NE(vfs, nullptr);
    for (const QString& database : {first, second}) {
        SCOPED_TRACE(database.toStdString());
        const QString journal = database + QStringLiteral("-journal");
        QFile f(journal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("x") == 1);
        f.close();
        EXPECT_EQ(vfs->xDelete(vfs, QFile::encodeName(journal).constData(), 0), SQLITE_OK);
        EXPECT_FALSE(QFile::exists(journal));
    }
}

// A name as long as the longest path the system takes is refused by the
// layer's open as the system refuses it, with or without O_CREAT, also in a
// held folder, where the system would see only its last part: a WAL that
// stands there is not opened, no journal is made.
TEST(Journals, ANameAsLongAsTheLongestPathIsRefusedAsTooLongAlsoInAHeldFolder)
{
    db::installFileLayer();
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/' + QByteArray(PATH_MAX, 'L');
    const sys::HeldFolder held(QFile::decodeName(folder),
                               ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    {
        QFile wal(dir.filePath(QStringLiteral("D.mdb-wal")));
        ASSERT_TRUE(wal.open(QIODevice::WriteOnly) && wal.write("x") == 1);
    }
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    ASSERT_NE(vfs, nullptr);
    using Open = int (*)(const char*, int, int);
    const auto openCall = reinterpret_cast<Open>(vfs->xGetSystemCall(vfs, "open"));
    ASSERT_NE(openCall, nullptr);
    for (const char* suffix : {"-wal", "-journal"})
        for (const int flags : {O_RDWR | O_CREAT, O_RDWR}) {
            SCOPED_TRACE(std::string(suffix) + (flags & O_CREAT ? " O_CREAT" : ""));
            errno = 0;
            const int fd = openCall((folder + "/D.mdb" + suffix).constData(), flags | O_NOFOLLOW, 0644);
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, ENAMETOOLONG);
            if (fd >= 0)
                ::close(fd);
        }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList({"D.mdb-wal"}));
}

// A database in WAL mode that the user may only read, with another user's
// WAL and index beside it (root's, 0644: a writer cut off), or the index
// alone: every open of the layer refuses it as the user nobody, and names
// what stands beside it with whose it is; nothing beside it changes.
TEST(Journals, AFileInWalModeThatMayOnlyBeReadNamesAnotherUsersWalAndIndexWithTheirOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to leave a database and its WAL of root's that another user may only read";
    vb::setEnglish(false);
    const QString notWritable = QStringLiteral("gehört dem Benutzer root und darf von diesem Benutzer nicht "
                                               "geschrieben werden");
    for (const bool withWal : {true, false})
        for (const OpenPath& open : kPaths) {
            SCOPED_TRACE(std::string(withWal ? "WAL and index " : "index ") + open.name);
            QTemporaryDir dir(QStringLiteral("/tmp/veldrano-nobody-XXXXXX"));
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
            const QString path = dir.filePath(QStringLiteral("ZEP.mdb"));
            makeDatabase(path, Mode::Wal);
            leaveWal(path);
            if (!withWal) {
                ASSERT_TRUE(QFile::remove(path + QStringLiteral("-wal")));
            }
            for (const char* name : {"", "-wal", "-shm"})
                if (const QString file = path + QLatin1String(name); QFile::exists(file)) {
                    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
                }
            const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden);
            const QByteArray wal = fileBytes(path + QStringLiteral("-wal")), shm = fileBytes(path + QStringLiteral("-shm"));
            const QString shown = QDir::toNativeSeparators(path);
            const QString state =
                withWal ? QStringLiteral("Die Datenbank '%1' ist im WAL-Modus: die Transaktionen in '%1-wal' können "
                                         "ohne Schreibrecht nicht in die Datenbank übernommen werden.")
                              .arg(shown)
                        : QStringLiteral("Die Datenbank '%1' ist im WAL-Modus: ohne Schreibrecht kann sie nicht auf "
                                         "das Rollback-Journal zurückgestellt werden.")
                              .arg(shown);
            const QString besides =
                (withWal ? QLatin1Char(' ') + journalText(path, QStringLiteral("-wal"), notWritable) : QString()) +
                QLatin1Char(' ') + journalText(path, QStringLiteral("-shm"), notWritable);
            EXPECT_EQ(asNobody(open, path), QString::number(db::errDbReadOnly) + ' ' + state + besides);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden), before);
            EXPECT_EQ(fileBytes(path + QStringLiteral("-wal")), wal);
            EXPECT_EQ(fileBytes(path + QStringLiteral("-shm")), shm);
        }
}
