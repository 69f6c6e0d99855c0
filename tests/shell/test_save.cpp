#include "AtTheCall.h"
#include "ShellFixture.h"
#include "common/DbDamage.h"
#include "common/PlantedFiles.h"
#include "common/SecondGroup.h"
#include "common/Sha256.h"
#include "common/WithoutSha256.h"

#include "platform/db/FileLayer.h"
#include "platform/db/FileOps.h"
#include "platform/sys/FileLock.h"
#include "platform/ui/Dialogs.h"
#include "platform/vb/Variant.h"
#include "shell/Stand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 bytes(const QString& path) { return QFileInfo(path).size(); }

QString mb(double b) { return vb::Variant(float(vb::roundTo(b / 1e6, 1))).toString(); }

// The copy of a database at restore made a restore in WAL mode, its row
// GESICHERT only in its -wal (at wal), as a copy taken while its writer had
// it open leaves it.
void walRestore(const QString& restore, const QString& wal)
{
    const QString open = restore + ".offen";
    ASSERT_TRUE(QFile::rename(restore, open));
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(open.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    db::registerCollations(h);
    ASSERT_EQ(sqlite3_exec(h,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; INSERT INTO [E1] "
                           "([ID],[KEN],[AKT]) VALUES (98,'GESICHERT',0)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(QFile::copy(open, restore));
    ASSERT_TRUE(QFile::copy(open + "-wal", wal));
    sqlite3_close(h);
}

} // namespace

// Another user who may write folder: just before the program renames its
// file, a file of theirs ("fremd") is renamed over the temporary name (one
// beginning with prefix), up to limit times.
class MovedOver {
public:
    MovedOver(const QString& folder, const QByteArray& prefix) : fremd_(folder + "/fremd"), prefix_(prefix)
    {
        struct stat st {};
        ::stat(QFile::encodeName(folder).constData(), &st);
        inode_ = st.st_ino;
        sys::setBeforeRenameHook([this](int in, const QByteArray& temporary) {
            struct stat at {};
            if (moves >= limit || ::fstat(in, &at) != 0 || at.st_ino != inode_ || !temporary.startsWith(prefix_))
                return;
            QFile f(fremd_);
            if (f.open(QIODevice::WriteOnly) && f.write("fremd") == 5 && f.flush())
                moves += ::renameat(AT_FDCWD, QFile::encodeName(fremd_).constData(), in, temporary.constData()) == 0;
        });
    }
    ~MovedOver() { sys::setBeforeRenameHook({}); }
    MovedOver(const MovedOver&) = delete;
    MovedOver& operator=(const MovedOver&) = delete;
    int limit = 1;
    int moves = 0;

private:
    QString fremd_;
    QByteArray prefix_;
    ino_t inode_ = 0;
};

class SaveTest : public ShellTest {
protected:
    // Grows the working copy past the threshold with pages the compaction can free.
    void inflate()
    {
        main->cnnX()->execute("CREATE TABLE PAD (X VARIANT)");
        main->cnnX()->execute("INSERT INTO PAD (X) VALUES (randomblob(11500000))");
        main->cnnX()->execute("DROP TABLE PAD");
        ASSERT_GT(bytes(L.workingCopy), 10'050'000);
    }
    // Extras, Komprimieren, as the user chooses it by the keys: Alt+X, K;
    // until its first box.
    void compactFromTheMenu()
    {
        main->activateWindow();
        QApplication::processEvents();
        QTest::keyClick(main->windowHandle(), Qt::Key_X, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
        QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_K);
        ASSERT_TRUE(QTest::qWaitFor([] { return !Responder::get().shown().empty(); }, 10000));
    }
};

TEST_F(SaveTest, SpeichernCopiesTheWorkingCopyBack)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    w.mnuSPEICHERN_Click();
    EXPECT_FALSE(w.BOGEAENDERT());
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    EXPECT_TRUE(w.cnnX()->isOpen());
    // Nothing left beside the project database.
    EXPECT_EQ(QDir(L.projectDir).entryList({"*.tmp*", "*TEMP*", ".*tmp*"}, QDir::Files | QDir::Hidden), QStringList());
    // Closing afterwards asks nothing.
    w.mnuBEENDEN_Click();
    EXPECT_TRUE(w.ended());
}

// The project's lock file lies in the shared project folder. Whatever stands
// at its name and is no file: the save stores nothing, says why in one box,
// and writes or makes nothing through it.
TEST_F(SaveTest, ALockFileThatIsNoFileStoresNothingWithOneBox)
{
    for (const PlantCase& c : kPlants) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        build();
        frmMAIN& w = start();
        changeWorkingCopy();
        // the start made the lock file; someone puts something else in its place
        ASSERT_TRUE(QFile::remove(shell::projektsperrDatei(L.projectDb)));
        QTemporaryDir elsewhere;
        Planted planted(c, shell::projektsperrDatei(L.projectDb), elsewhere.path());
        ASSERT_TRUE(planted.planted());
        const QByteArray project = fileBytes(L.projectDb);
        Responder::get().errorBox("&Speichern", planted.lockText(false));
        saveFromTheMenu();
        EXPECT_EQ(Responder::get().shown().size(), 1);
        EXPECT_EQ(fileBytes(L.projectDb), project);
        EXPECT_TRUE(w.BOGEAENDERT());
        planted.expectUntouched();
        main.reset();
        Responder::get().verify();
        Responder::get().reset();
    }
}

// A shared project file lives by its group's rights: another user's record
// exchange writes into it in place. A save keeps its mode and group.
TEST_F(SaveTest, ASaveKeepsTheProjectFilesModeAndGroup)
{
    const gid_t group = secondGroup();
    if (group == ::getegid())
        GTEST_SKIP() << "the test user is in no second group";
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    ASSERT_EQ(shareByGroup(L.projectDb, 0664), group);
    saveFromTheMenu();
    ASSERT_FALSE(w.BOGEAENDERT());
    ASSERT_TRUE(labels(L.projectDb).contains("NEU1"));
    expectRights(L.projectDb, 0664, group);
}

TEST_F(SaveTest, LargeWorkingCopyIsOfferedCompactionAndNoKeepsItsSize)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    inflate();
    const qint64 size = bytes(L.workingCopy);
    Responder::get().wholeMessage("&Speichern",
                                  "Datenbank hat " + mb(size) + " MB erreicht! \nSoll die Datei komprimiert werden?",
                                  ui::vbNo, ui::vbYesNo | ui::vbQuestion | ui::vbMsgBoxHelpButton);
    w.mnuSPEICHERN_Click();
    ASSERT_EQ(Responder::get().shown().size(), 1);
    EXPECT_EQ(Responder::get().shown().first().helpFile, L.programDir + "/VELDRANO.hlp");
    EXPECT_EQ(bytes(L.projectDb), size);
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    EXPECT_FALSE(w.BOGEAENDERT());
}

TEST_F(SaveTest, CompactionIsOfferedAboveTenMegabytesAsRounded)
{
    build();
    frmMAIN& w = start();
    // 10,040,000 bytes are 10.0 MB: no offer. 10,060,000 bytes are 10.1 MB: offered.
    ASSERT_TRUE(QFile::resize(L.workingCopy, 10'040'000));
    w.mnuSPEICHERN_Click();
    EXPECT_TRUE(Responder::get().shown().isEmpty());
    EXPECT_EQ(bytes(L.projectDb), 10'040'000);

    ASSERT_TRUE(QFile::resize(L.workingCopy, 10'060'000));
    Responder::get().wholeMessage("&Speichern", "Datenbank hat 10,1 MB erreicht! \nSoll die Datei komprimiert werden?",
                                  ui::vbNo);
    w.mnuSPEICHERN_Click();
    EXPECT_EQ(bytes(L.projectDb), 10'060'000);
    EXPECT_EQ(labels(L.projectDb), labels(L.workingCopy));
}

TEST_F(SaveTest, FailedCopyLeavesTheProjectDatabaseWhole)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    QFile before(L.projectDb);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray saved = before.readAll();
    before.close();
    // A working copy that cannot be read: the copy fails after it has begun.
    ASSERT_TRUE(QDir().rename(L.workingCopy, L.workingCopy + ".weg"));
    ASSERT_TRUE(QDir().mkpath(L.workingCopy));
    Responder::get().errorBox("&Speichern", ""); // its size
    Responder::get().errorBox("&Speichern", ""); // the copy
    w.mnuSPEICHERN_Click();
    EXPECT_TRUE(w.BOGEAENDERT());
    QFile after(L.projectDb);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), saved);
    EXPECT_EQ(QDir(L.projectDir).entryList(QDir::Files | QDir::Hidden), QDir(L.projectDir).entryList(QDir::Files));
}

// The save compares the project by its digest: where libcrypto cannot give
// one, the save says so in its box, replaces nothing and lets go of the
// project, so that the next save goes through.
TEST_F(SaveTest, ADigestThatCannotBeComputedIsTheSavesBox)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    const QByteArray saved = fileBytes(L.projectDb);
    {
        const WithoutSha256 without;
        ASSERT_TRUE(without.ok());
        Responder::get().errorBox("&Speichern", "Die Prüfsumme der Datei kann nicht berechnet werden.");
        saveFromTheMenu();
        Responder::get().verify();
        EXPECT_EQ(Responder::get().shown().size(), 1);
    }
    EXPECT_TRUE(w.BOGEAENDERT());
    EXPECT_EQ(fileBytes(L.projectDb), saved);
    Responder::get().reset();
    saveFromTheMenu();
    Responder::get().verify();
    EXPECT_FALSE(w.BOGEAENDERT());
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
}

TEST_F(SaveTest, YesCompactsBeforeTheCopyAndReportsFromBytes)
{
    build();
    sys::setLocaleOverride("en", '.');
    frmMAIN& w = start();
    changeWorkingCopy();
    inflate();
    const qint64 before = bytes(L.workingCopy);
    Responder::get().wholeMessage("&Save", "Database reaches " + mb(before) + " MB! \nDo you want to compact the file?",
                                  ui::vbYes);
    Responder::get().message("Compact Database", "Database was compact about ", ui::vbOK,
                             ui::vbOKOnly | ui::vbInformation);
    w.mnuSPEICHERN_Click();
    const qint64 after = bytes(L.workingCopy);
    EXPECT_LT(after, 1'000'000);
    ASSERT_EQ(Responder::get().shown().size(), 2);
    const QString pct = vb::Variant(float(vb::roundTo((before - after) * 100.0 / before, 1))).toString();
    EXPECT_EQ(Responder::get().shown()[1].text, "Database was compact about " + pct + " % to " + mb(after) + " MB!");
    EXPECT_EQ(bytes(L.projectDb), after);
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    EXPECT_FALSE(sys::fileExists(sys::parentFolder(L.workingCopy) + "/VELDRANOTEMP.mdb"));
}

TEST_F(SaveTest, CompactionOfASmallFileReportsARealPercentage)
{
    build();
    frmMAIN& w = start();
    // A few hundred kilobytes freed: rounded to megabytes this would be 0 % of 0.
    w.cnnX()->execute("CREATE TABLE PAD (X VARIANT)");
    w.cnnX()->execute("INSERT INTO PAD (X) VALUES (randomblob(400000))");
    w.cnnX()->execute("DROP TABLE PAD");
    const qint64 before = bytes(L.workingCopy);
    Responder::get().message("&Komprimieren", "Datenbank wurde um ", ui::vbOK);
    w.mnuKOMPRIMIEREN_Click();
    const qint64 after = bytes(L.workingCopy);
    ASSERT_LT(after, before);
    ASSERT_EQ(Responder::get().shown().size(), 1);
    const double pct = vb::roundTo((before - after) * 100.0 / before, 1);
    EXPECT_GT(pct, 0);
    EXPECT_EQ(Responder::get().shown()[0].text,
              "Datenbank wurde um " + vb::Variant(float(pct)).toString() + " % auf " + mb(after) + " MB komprimiert !");
}

// The compacted file is written once, beside the working copy, and takes
// its place: the compaction needs no room in the temporary folder, which is
// often small, and works with none at all.
TEST_F(SaveTest, CompactionNeedsNoTemporaryFolder)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    inflate();
    const qint64 before = bytes(L.workingCopy);
    const QString noFolder = tmp.filePath(QStringLiteral("kein-Ordner"));
    {
        QFile f(noFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(noFolder));
    Responder::get().message("&Komprimieren", "Datenbank wurde um ", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
    compactFromTheMenu();
    qputenv("TMPDIR", tmpdir);
    Responder::get().verify();
    EXPECT_EQ(Responder::get().shown().size(), 1);
    EXPECT_LT(bytes(L.workingCopy), before / 10);
    EXPECT_EQ(dbdamage::integrity(L.workingCopy), "ok");
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
    EXPECT_TRUE(w.cnnX()->isOpen());
    EXPECT_EQ(QDir(sys::parentFolder(L.workingCopy)).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({"VELDRANO.lock", "VELDRANO.mdb", "VELDRANO.stand"}));
}

TEST_F(SaveTest, CompactionKeepsEveryHolderOfTheConnectionWorking)
{
    build();
    frmMAIN& w = start();
    db::Connection* held = data::runState().cnnX; // what an accessor of an open page holds
    db::Recordset rs;
    rs.open("SELECT * FROM [E1] WHERE [KEN]='NORD'", *held);
    Responder::get().message("&Komprimieren", "komprimiert", ui::vbOK);
    w.mnuKOMPRIMIEREN_Click();
    EXPECT_EQ(data::runState().cnnX, held);
    EXPECT_TRUE(held->isOpen());
    rs.setField("KOM", "nach dem Komprimieren");
    rs.Update();
    rs.close();
    w.mnuSPEICHERN_Click();
    db::Connection c;
    c.open(L.projectDb, db::OpenMode::ReadOnly);
    db::Recordset check;
    check.open("SELECT [KOM] FROM [E1] WHERE [KEN]='NORD'", c);
    EXPECT_EQ(check.field(0).toString(), "nach dem Komprimieren");
}

TEST_F(SaveTest, FailedCompactionLeavesTheWorkingCopyAndReopens)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    // The temporary name is taken by a folder: the compacted copy cannot be written.
    ASSERT_TRUE(QDir().mkpath(sys::parentFolder(L.workingCopy) + "/VELDRANOTEMP.mdb/x"));
    Responder::get().errorBox("&Komprimieren", "");
    w.mnuKOMPRIMIEREN_Click();
    EXPECT_TRUE(w.cnnX()->isOpen());
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
}

// What is no sound database of the program (a working copy whose index and
// table disagree, cut to nothing by a full disk or another tool, or lacking a
// table) replaces nothing: one
// box names it and says that the project's database was not changed, and
// the work stays unsaved.
TEST_F(SaveTest, AWorkingCopyThatIsNoSoundDatabaseReplacesNothing)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    const QByteArray project = fileBytes(L.projectDb);
    const QString copy = QDir::toNativeSeparators(L.workingCopy);
    const struct {
        const char* name;
        std::function<void()> damage;
        QString text;
    } cases[] = {
        {"lacking a table", [&] { w.cnnX()->execute("DROP TABLE [E7]"); },
         "Laufzeitfehler: 3078\nIn der Datenbank '" + copy + "' fehlt die Tabelle E7."},
        // seen only by the full check, which every later start makes
        {"an index apart from its table", [&] { dbdamage::detachIndexRows(L.workingCopy, "E1", "[ID]=1"); },
         "Laufzeitfehler: 3343\nDie Datei '" + copy + "' ist keine Datenbank oder ist beschädigt."},
        {"cut to nothing", [&] { ASSERT_EQ(::truncate(QFile::encodeName(L.workingCopy).constData(), 0), 0); },
         "Laufzeitfehler: 3343\nDie Datei '" + copy + "' ist keine Datenbank oder ist beschädigt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        Responder::get().wholeErrorBox("&Speichern",
                                       c.text + "\nDie Datenbank von Projekt " + L.project + " wurde nicht geändert.");
        saveFromTheMenu();
        Responder::get().verify();
        Responder::get().reset();
        EXPECT_TRUE(w.BOGEAENDERT());
        EXPECT_EQ(fileBytes(L.projectDb), project);
        EXPECT_EQ(QDir(L.projectDir).entryList(QDir::Files | QDir::Hidden), QDir(L.projectDir).entryList(QDir::Files));
    }
}

// Whoever may write the project's folder (the group of a shared project) can
// rename a file of theirs over the save's file before it takes the project's
// name. Once, the save puts its file there again and is done; where another
// file keeps taking its place, one box says the save did not land, and the
// work counts as unsaved and stays in the working copy, also when nothing
// changed since the last save (the project's name now leads to another file):
// Beenden asks, and saves it over what was put there once asked about that too.
// A file renamed over the save's temporary name just before its rename (as
// a member of the group may): the save looks right before its exchange that
// its temporary name still leads to its own file, writes that file there
// again under a name of its own, and lands; the other file is nobody's to
// remove and stays where it was put.
TEST_F(SaveTest, AFileMovedOverTheSavesTemporaryNameGivesWayToTheSavesOwn)
{
    build();
    frmMAIN& w = start();
    MovedOver other(L.projectDir, "VELDRANO.mdb.tmp-");
    changeWorkingCopy("NEU1");
    saveFromTheMenu();
    Responder::get().verify();
    EXPECT_EQ(other.moves, 1);
    EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    EXPECT_FALSE(w.BOGEAENDERT());
    const QStringList left = QDir(L.projectDir).entryList({"VELDRANO.mdb.*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();
    EXPECT_EQ(left[0], "VELDRANO.mdb.lock");
    EXPECT_TRUE(left[1].startsWith("VELDRANO.mdb.tmp-"));
    EXPECT_EQ(fileBytes(L.projectDir + "/" + left[1]), "fremd");
}

// The same file renamed over the temporary name at the very call of the
// exchange, after the save's look (a debugger held the call): the exchange
// puts it at the project's name. The file the save displaced, the project's,
// is never removed while the save's own file does not stand there: it is set
// aside beside the project and the box names it. The save did not land: the
// work counts as unsaved though the run had not counted the change, Beenden
// asks, and the working copy stays until the user chose.
TEST_F(SaveTest, AFileMovedOverTheTemporaryNameAtTheExchangeLeavesTheProjectsFileSetAsideAndTheWorkUnsaved)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy("NEU1");
    w.setBOGEAENDERT(false); // a change the run does not count
    const QByteArray project = fileBytes(L.projectDb);
    const QByteArray fremd = "26 Bytes Text eines Dritten";
    bool moved = false;
    Responder::get().errorBox("&Speichern", "Unter dem Namen " + QDir::toNativeSeparators(L.projectDb) +
                                                " steht jetzt eine andere Datei als die geschriebene; die Datei, die "
                                                "dort stand, wurde nicht gelöscht, sondern beiseitegelegt: sie liegt "
                                                "jetzt unter " +
                                                QDir::toNativeSeparators(L.projectDb) + ".verdraengt-");
    {
        const AtTheCall moving([&](const NameCall& call) {
            if (!moved && (call.flags & RENAME_EXCHANGE) && call.in(L.projectDir)) {
                QFile f(L.projectDir + "/fremd");
                EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(fremd) == fremd.size());
                f.close();
                moved = QProcess::execute("mv", {L.projectDir + "/fremd", L.projectDir + "/" + call.name}) == 0;
            }
            return 0;
        });
        saveFromTheMenu();
    }
    Responder::get().verify();
    ASSERT_TRUE(moved);
    EXPECT_EQ(fileBytes(L.projectDb), fremd);
    const QStringList aside = QDir(L.projectDir).entryList({"VELDRANO.mdb.verdraengt-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(fileBytes(L.projectDir + "/" + aside[0]), project);
    EXPECT_TRUE(QDir(L.projectDir).entryList({"VELDRANO.mdb.tmp-*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(w.BOGEAENDERT());

    Responder::get().reset();
    Responder::get().message("&Beenden", "Sollen die Änderungen in Projekt " + L.project + " gespeichert werden?",
                             ui::vbCancel, ui::vbYesNoCancel | ui::vbQuestion);
    chooseFromTheMenu(Qt::Key_D, "mnuBEENDEN");
    Responder::get().verify();
    EXPECT_FALSE(w.ended());
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
}

// The compacted file takes the working copy's place the same way: where
// another file was moved over it before the rename, it is put there again
// from its descriptor; where that keeps happening, the box says so, and what
// stands at the working copy's name then never reaches the project.
// A run killed between the rename of its save and the note after it still
// knows both states: at the rename the note already holds what the project
// was and what is landing.
TEST_F(SaveTest, TheNoteHoldsBothStatesWhileTheSaveLands)
{
    build();
    start();
    changeWorkingCopy();
    const QString stand = sys::parentFolder(L.workingCopy) + "/VELDRANO.stand";
    const QByteArray old = sha256(L.projectDb).toHex();
    struct stat projectFolder {};
    ASSERT_EQ(::stat(QFile::encodeName(L.projectDir).constData(), &projectFolder), 0);
    QByteArray landing, note;
    sys::setBeforeRenameHook([&](int folder, const QByteArray& temporary) {
        struct stat at {};
        if (::fstat(folder, &at) != 0 || at.st_ino != projectFolder.st_ino || !temporary.startsWith("VELDRANO.mdb"))
            return;
        const sys::Descriptor fd(::openat(folder, temporary.constData(), O_RDONLY | O_CLOEXEC));
        landing = sys::descriptorDigest(fd.get()).toHex();
        note = fileBytes(stand);
    });
    saveFromTheMenu();
    sys::setBeforeRenameHook({});
    Responder::get().verify();
    ASSERT_FALSE(landing.isEmpty());
    EXPECT_EQ(landing, sha256(L.projectDb).toHex());
    const QList<QByteArray> lines = note.split('\n');
    EXPECT_TRUE(lines.contains(old)) << note.toStdString();
    EXPECT_TRUE(lines.contains(landing)) << note.toStdString();
    // after it, the saved state alone (beside the line of the project's file)
    QList<QByteArray> after = fileBytes(stand).split('\n').mid(1);
    after.removeIf([](const QByteArray& line) { return line.startsWith("datei "); });
    EXPECT_EQ(after, (QList<QByteArray>{landing, ""}));
}

// An administrator's restore with its journal (one no transaction is left
// in), moved over the project's name by mv while the save lands: as the note
// beside the working copy is renamed into place, at the save's own rename,
// or as the save takes the project's journal (its -journal or its -wal)
// away. The save displaces only the file it compared: the restore and its
// journal stand byte for byte, and the save asks as for any change (Nein
// keeps the work unsaved). So for the project that was there, for one
// missing at the comparison and for one that could not be read and the user
// agreed to overwrite; that one, written to in place at the rename, is asked
// about anew. Where the restore came after the exchange had taken the
// project's file, that file is not removed while the save's own does not
// stand at the name: it is set aside, the box names it, and the work stays
// unsaved.
TEST_F(SaveTest, ARestoreMovedInWhileTheSaveLandsStandsAndTheSaveAsks)
{
    enum class Project { There, Missing, Unreadable };
    // At: just before the rename of the temporary name at, or right after it
    // returned; just before the save takes the project's name and the
    // journal's suffix away (as the program calls for it), or right after.
    enum class When { Before, After, AtTheJournal, AfterTheJournal };
    const char* const changed = "wurde seit dem Laden bzw. letzten Speichern geändert!";
    const char* const unreadable = "ist keine Datenbank oder ist beschädigt.";
    // the restore's journal first, then the restore
    const char* const moveIn = "mv \"$2\" \"$3$4\" && mv \"$1\" \"$3\"";
    const struct {
        const char* what;
        Project project;
        const char* at;      // the temporary name's beginning, at whose rename the command runs
        const char* command; // run then with the restore, its journal, the project, the journal's suffix
        When when = When::Before;
        const char* suffix = "-journal"; // the restore's journal
    } cases[] = {
        {"there, at the note's rename", Project::There, "VELDRANO.stand.tmp-", moveIn},
        {"there, at the save's rename", Project::There, "VELDRANO.mdb.tmp-", moveIn},
        {"missing, at the note's rename", Project::Missing, "VELDRANO.stand.tmp-", moveIn},
        {"missing, at the save's rename", Project::Missing, "VELDRANO.mdb.tmp-", moveIn},
        {"unreadable, at the note's rename", Project::Unreadable, "VELDRANO.stand.tmp-", moveIn},
        {"unreadable, at the save's rename", Project::Unreadable, "VELDRANO.mdb.tmp-", moveIn},
        {"unreadable, written to at the save's rename", Project::Unreadable, "VELDRANO.mdb.tmp-",
         "printf ' und mehr' >> \"$3\""},
        {"there, right after the save's exchange", Project::There, "VELDRANO.mdb.tmp-", moveIn, When::After},
        {"missing, right after the save's rename", Project::Missing, "VELDRANO.mdb.tmp-", moveIn, When::After},
        {"unreadable, right after the save's exchange", Project::Unreadable, "VELDRANO.mdb.tmp-", moveIn, When::After},
        {"there, as the save takes the journal", Project::There, "", moveIn, When::AtTheJournal},
        {"there, right after the save took the journal", Project::There, "", moveIn, When::AfterTheJournal},
        {"there, as the save takes the -wal", Project::There, "", moveIn, When::AtTheJournal, "-wal"},
        {"missing, as the save takes the journal", Project::Missing, "", moveIn, When::AtTheJournal},
        {"missing, right after the save took the journal", Project::Missing, "", moveIn, When::AfterTheJournal},
    };
    const QByteArray keinProjekt = "keine Datenbank, sondern Text";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        build();
        frmMAIN& w = start();
        const QByteArray firstSeen = sha256(L.projectDb).toHex();
        changeWorkingCopy();
        // the restore: the project with a row the run never saw
        const QString restore = tmp.path() + "/SICHERUNG.mdb", journal = restore + c.suffix;
        ASSERT_TRUE(QFile::copy(L.projectDb, restore));
        if (QByteArray(c.suffix) == "-wal") {
            ASSERT_NO_FATAL_FAILURE(walRestore(restore, journal));
        } else {
            {
                db::Connection r;
                r.open(restore);
                r.execute("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (98,'GESICHERT',false)");
            }
            ASSERT_FALSE(QFile::exists(journal));
            QFile j(journal);
            ASSERT_TRUE(j.open(QIODevice::WriteOnly));
            j.write(QByteArray(512, '\0') + "Journal der Sicherung");
            j.close();
        }
        const QByteArray restoreBytes = fileBytes(restore), journalBytes = fileBytes(journal);

        if (c.project == Project::Missing) {
            ASSERT_TRUE(QFile::remove(L.projectDb));
        }
        if (c.project == Project::Unreadable) {
            QFile p(L.projectDb);
            ASSERT_TRUE(p.open(QIODevice::WriteOnly | QIODevice::Truncate));
            p.write(keinProjekt);
        }
        if (c.project == Project::Unreadable)
            Responder::get().message("&Speichern", unreadable, ui::vbYes);
        const bool restored = c.command == moveIn;
        const bool setAside = restored && c.when != When::Before && c.project != Project::Missing;
        if (setAside)
            Responder::get().errorBox("&Speichern", "wurde nicht gelöscht, sondern beiseitegelegt: sie liegt jetzt "
                                                    "unter " +
                                                        QDir::toNativeSeparators(L.projectDb) + ".verdraengt-");
        else
            Responder::get().message("&Speichern", restored ? changed : unreadable, ui::vbNo);
        const QByteArray projectBytes = fileBytes(L.projectDb);

        struct stat projectFolder {};
        ASSERT_EQ(::stat(QFile::encodeName(L.projectDir).constData(), &projectFolder), 0);
        int exitCode = -1;
        const auto run = [&] {
            exitCode = QProcess::execute("sh", {"-c", c.command, "sh", restore, journal, L.projectDb, c.suffix});
        };
        const auto hook = [&](int folder, const QByteArray& temporary) {
            struct stat at {};
            const bool project = ::fstat(folder, &at) == 0 && at.st_ino == projectFolder.st_ino;
            if (exitCode != -1 || !temporary.startsWith(c.at) || project != temporary.startsWith("VELDRANO.mdb"))
                return;
            run();
        };
        const auto atTheJournal = [&](const NameCall& call, When when) {
            if (c.when == when && exitCode == -1 && call.takes(L.projectDir, QStringLiteral("VELDRANO.mdb") + c.suffix))
                run();
            return 0;
        };
        if (c.when == When::Before || c.when == When::After)
            (c.when == When::After ? sys::setAfterRenameHook : sys::setBeforeRenameHook)(hook);
        {
            const AtTheCall taking([&](const NameCall& call) { return atTheJournal(call, When::AtTheJournal); },
                                   [&](const NameCall& call) { atTheJournal(call, When::AfterTheJournal); });
            saveFromTheMenu();
        }
        sys::setBeforeRenameHook({});
        sys::setAfterRenameHook({});
        Responder::get().verify();
        EXPECT_EQ(exitCode, 0);
        // the second comparison reads a restore in WAL mode through SQLite,
        // which takes its -wal into it
        const bool wal = QByteArray(c.suffix) == "-wal" && !setAside;
        if (restored && !wal) {
            EXPECT_EQ(fileBytes(L.projectDb), restoreBytes);
            EXPECT_EQ(fileBytes(L.projectDb + c.suffix), journalBytes);
        }
        if (restored) {
            // the note says what the project was when the run took it, not what did not land
            QList<QByteArray> note = fileBytes(sys::parentFolder(L.workingCopy) + "/VELDRANO.stand").split('\n').mid(1);
            note.removeIf([](const QByteArray& line) { return line.startsWith("datei "); });
            EXPECT_EQ(note, (QList<QByteArray>{firstSeen, ""}));
        } else {
            EXPECT_EQ(fileBytes(L.projectDb), keinProjekt + " und mehr");
        }
        EXPECT_TRUE(w.BOGEAENDERT());
        EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
        // nothing of the save left beside the project; the project's file set aside whole
        QStringList left = QDir(L.projectDir).entryList({"VELDRANO*"}, QDir::Files | QDir::Hidden);
        if (setAside) {
            ASSERT_EQ(left.size(), 4) << left.join(' ').toStdString();
            EXPECT_TRUE(left.last().startsWith("VELDRANO.mdb.verdraengt-")) << left.join(' ').toStdString();
            EXPECT_EQ(fileBytes(L.projectDir + "/" + left.takeLast()), projectBytes);
        }
        EXPECT_EQ(left.join(' ').toStdString(),
                  restored && !wal ? std::string("VELDRANO.mdb VELDRANO.mdb") + c.suffix + " VELDRANO.mdb.lock"
                                   : "VELDRANO.mdb VELDRANO.mdb.lock");
        if (wal) {
            EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
            EXPECT_TRUE(labels(L.projectDb).contains("GESICHERT"));
        }
        main.reset();
        Responder::get().verify();
        Responder::get().reset();
    }
}

// An administrator's restore with a hot journal, moved over the project's
// name at the save's rename, and the disk fails the exchange back (EIO): the
// restore is set aside under a name of its own and takes its journal along
// under the matching name. The box names where it lies. The project's name
// holds the save's file with no journal beside it, which the next open
// plays into nothing; the restore set aside opens with its own.
TEST_F(SaveTest, ARestoreSetAsideTakesItsJournalAlong)
{
    build();
    start();
    changeWorkingCopy();
    const QString restore = tmp.path() + "/SICHERUNG.mdb", journal = restore + "-journal";
    ASSERT_TRUE(QFile::copy(L.projectDb, restore));
    {
        db::Connection r;
        r.open(restore);
        r.execute("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (98,'GESICHERT',false)");
    }
    dbdamage::leaveHotJournal(restore, "UPDATE [E1] SET [KEN]='HALB'");
    const QByteArray restoreBytes = fileBytes(restore), journalBytes = fileBytes(journal);

    struct stat projectFolder {};
    ASSERT_EQ(::stat(QFile::encodeName(L.projectDir).constData(), &projectFolder), 0);
    int exitCode = -1;
    sys::setBeforeRenameHook([&](int folder, const QByteArray& temporary) {
        struct stat at {};
        if (exitCode != -1 || ::fstat(folder, &at) != 0 || at.st_ino != projectFolder.st_ino ||
            !temporary.startsWith("VELDRANO.mdb.tmp-"))
            return;
        exitCode = QProcess::execute(
            "sh", {"-c", "mv \"$1-journal\" \"$2-journal\" && mv \"$1\" \"$2\"", "sh", restore, L.projectDb});
    });
    Responder::get().errorBox("&Speichern", "konnte nicht dorthin zurückgestellt werden; sie liegt jetzt unter " +
                                                QDir::toNativeSeparators(L.projectDb) + ".verdraengt-");
    {
        int exchanges = 0;
        const AtTheCall failing([&](const NameCall& call) {
            return (call.flags & RENAME_EXCHANGE) && call.in(L.projectDir) && ++exchanges == 2 ? EIO : 0;
        });
        saveFromTheMenu();
    }
    sys::setBeforeRenameHook({});
    Responder::get().verify();
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(QFile::exists(L.projectDb + "-journal"));
    // opened as the next start opens it: the save's file, and nothing of the restore's
    EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    EXPECT_FALSE(labels(L.projectDb).contains("GESICHERT"));
    const QStringList aside = QDir(L.projectDir).entryList({"VELDRANO.mdb.verdraengt-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(aside.size(), 2) << aside.join(' ').toStdString();
    const QString asidePath = L.projectDir + "/" + aside[0];
    EXPECT_EQ(aside[1], aside[0] + "-journal");
    EXPECT_EQ(fileBytes(asidePath), restoreBytes);
    EXPECT_EQ(fileBytes(asidePath + "-journal"), journalBytes);
    EXPECT_EQ(dbdamage::integrity(asidePath), "ok");
    EXPECT_TRUE(labels(asidePath).contains("GESICHERT"));
}

TEST_F(SaveTest, ACompactedFileIsPutInPlaceAgainOrSaysItDidNotLand)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    MovedOver other(sys::parentFolder(L.workingCopy), "VELDRANO");

    Responder::get().message("&Komprimieren", "Datenbank wurde um ", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
    compactFromTheMenu();
    Responder::get().verify();
    EXPECT_EQ(other.moves, 1);
    EXPECT_EQ(dbdamage::integrity(L.workingCopy), "ok");
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));

    // Where it never lands, the box says so, and the checked work is kept:
    // the save takes it, never what stands at the working copy's name, and
    // the end leaves that file alone.
    other.limit = 99;
    Responder::get().reset();
    Responder::get().errorBox("&Komprimieren", sys::notLandedText(L.workingCopy) +
                                                   "\nDie Daten bleiben erhalten: Speichern schreibt sie in das "
                                                   "Projekt.");
    compactFromTheMenu();
    QApplication::processEvents();
    Responder::get().verify();
    EXPECT_EQ(other.moves, 4);
    EXPECT_EQ(fileBytes(L.workingCopy), "fremd");
    EXPECT_TRUE(w.BOGEAENDERT());
    other.limit = other.moves;
    Responder::get().reset();
    saveFromTheMenu();
    Responder::get().verify();
    EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    EXPECT_FALSE(w.BOGEAENDERT());
    chooseFromTheMenu(Qt::Key_D, "mnuBEENDEN");
    EXPECT_TRUE(w.ended());
    EXPECT_EQ(fileBytes(L.workingCopy), "fremd");
}

// A compaction whose file is no sound database does not take the working
// copy's place, nor says it was compacted: here SQLite's writes go to
// another file put at the compacted file's name while it opens it, and the
// file the compaction made stays empty.
TEST_F(SaveTest, ACompactedFileThatIsNoSoundDatabaseReplacesNothing)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    const QString temporary = sys::parentFolder(L.workingCopy) + "/VELDRANOTEMP.mdb";
    const QByteArray copy = fileBytes(L.workingCopy);
    bool swapped = false;
    db::setBeforeOpenForTests([&](const QString& opened) {
        if (swapped || !opened.endsWith("/VELDRANOTEMP.mdb"))
            return;
        swapped = QFile::rename(temporary, temporary + ".gemacht");
    });
    // the working copy it was written from is sound: the box says so
    const QString source = QDir::toNativeSeparators(L.workingCopy);
    Responder::get().wholeErrorBox("&Komprimieren", "Laufzeitfehler: 3343\nDie aus '" + source +
                                                        "' geschriebene Kopie ist keine Datenbank oder ist "
                                                        "beschädigt; '" +
                                                        source +
                                                        "' selbst ist unversehrt.\n"
                                                        "Die Arbeitskopie wurde nicht ersetzt. Die Datenbank von "
                                                        "Projekt " +
                                                        L.project + " wurde nicht geändert.");
    compactFromTheMenu();
    db::setBeforeOpenForTests({});
    Responder::get().verify();
    EXPECT_TRUE(swapped);
    EXPECT_EQ(Responder::get().shown().size(), 1);
    EXPECT_EQ(fileBytes(L.workingCopy), copy);
    EXPECT_TRUE(w.cnnX()->isOpen());
    EXPECT_TRUE(labels(L.workingCopy).contains("NEU1"));
    EXPECT_FALSE(QFile::exists(temporary));
}

// Whoever owns BENUTZER may rename the user's folder and put a link at its
// name while the run goes on. The folder is held from the start: the fresh
// copy, the compaction, the save, the end of the run and the end of a
// session all work in it, and nothing where the link leads is made, changed
// or removed.
TEST_F(SaveTest, NothingOfTheRunReachesWhereTheUsersFolderNameLeadsLater)
{
    build();
    const QString folder = sys::parentFolder(L.workingCopy);
    const QString moved = folder + ".umbenannt";
    QTemporaryDir elsewhere;
    for (const char* name : {"VELDRANO.mdb", "VELDRANO.lock", "VELDRANOTEMP.mdb", "VELDRANO.mdb-journal"}) {
        QFile f(elsewhere.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fileBytes(L.projectDb).left(name[8] == 'T' ? 0 : 4096));
    }
    // names, sizes, inodes and times of change of what is there
    const auto state = [&] {
        QStringList out;
        for (const QFileInfo& f :
             QDir(elsewhere.path())
                 .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            struct stat st {};
            ::lstat(QFile::encodeName(f.filePath()).constData(), &st);
            out << f.fileName() + " " + QString::number(st.st_size) + " " + QString::number(st.st_ino) + " " +
                       QString::number(st.st_mtim.tv_sec) + "." + QString::number(st.st_mtim.tv_nsec);
        }
        return out;
    };
    const QStringList there = state();
    // Once the user's folder is held, at the frame database's first open.
    bool swapped = false;
    const auto swapOnceHeld = [&](const QString& opened) {
        if (swapped || !opened.endsWith("/ARCHIV.mdb"))
            return;
        swapped =
            ::rename(QFile::encodeName(folder).constData(), QFile::encodeName(moved).constData()) == 0 &&
            ::symlink(QFile::encodeName(elsewhere.path()).constData(), QFile::encodeName(folder).constData()) == 0;
    };
    const auto putBack = [&] {
        ASSERT_EQ(::unlink(QFile::encodeName(folder).constData()), 0);
        ASSERT_EQ(::rename(QFile::encodeName(moved).constData(), QFile::encodeName(folder).constData()), 0);
        swapped = false;
    };

    db::setBeforeOpenForTests(swapOnceHeld);
    frmMAIN& w = start();
    db::setBeforeOpenForTests({});
    ASSERT_TRUE(swapped);
    EXPECT_TRUE(labels(moved + "/VELDRANO.mdb").contains("NORD"));
    changeWorkingCopy();
    Responder::get().message("&Komprimieren", "Datenbank wurde um ", ui::vbOK, ui::vbOKOnly | ui::vbInformation);
    compactFromTheMenu();
    saveFromTheMenu();
    Responder::get().verify();
    EXPECT_FALSE(w.BOGEAENDERT());
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
    w.close();
    EXPECT_TRUE(w.ended());
    EXPECT_EQ(QDir(moved).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"VELDRANO.lock"});
    EXPECT_EQ(state(), there);
    main.reset();
    putBack();

    // The same at the end of a session, with changes left for the next start.
    db::setBeforeOpenForTests(swapOnceHeld);
    frmMAIN& again = start();
    db::setBeforeOpenForTests({});
    ASSERT_TRUE(swapped);
    changeWorkingCopy("NEU2");
    ::raise(SIGHUP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.ended(); }, 5000));
    EXPECT_TRUE(labels(moved + "/VELDRANO.mdb").contains("NEU2"));
    EXPECT_EQ(state(), there);
    main.reset();
    putBack();
    // and without changes the session's end removes the copy it kept working on
    Responder::get().message("VELDRANO", "unterbrochen", ui::vbNo);
    db::setBeforeOpenForTests(swapOnceHeld);
    frmMAIN& third = start();
    db::setBeforeOpenForTests({});
    ASSERT_TRUE(swapped);
    ::raise(SIGHUP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return third.ended(); }, 5000));
    EXPECT_EQ(QDir(moved).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"VELDRANO.lock"});
    EXPECT_EQ(state(), there);
    main.reset();
    putBack();
}

// Two users, each with an own working copy, on one project.
class TwoUsers : public SaveTest {
protected:
    void SetUp() override
    {
        SaveTest::SetUp();
        fixtures::SampleOptions o;
        o.user = QStringLiteral("ALICE");
        build(o);
        db::Connection c;
        c.open(L.archivDb);
        c.execute(QStringLiteral("INSERT INTO [ADMIN] ([BENUTZER],[PROG],[PROJEKTSPFAD],[PROJEKT],[BEARBEITER]) "
                                 "VALUES ('BOB','KELSTOR',") +
                  db::quote(L.projectsDir) + QStringLiteral(",") + db::quote(L.project) +
                  QStringLiteral(",'B. Bauer')"));
    }
    void TearDown() override
    {
        for (const char* user : {"BOB", "ALICE"}) {
            as(user);
            runs[user].reset();
        }
        SaveTest::TearDown();
    }
    // The login of the process, as each run sees it.
    static void as(const QString& user) { sys::setUserNameOverride(user); }
    frmMAIN& run(const QString& user)
    {
        as(user);
        auto& w = runs[user];
        w = std::make_unique<frmMAIN>(*parts);
        EXPECT_TRUE(w->Form_Load());
        return *w;
    }
    static void change(frmMAIN& w, int id, const QString& label)
    {
        w.cnnX()->execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (%1,").arg(id) + db::quote(label) +
                          QStringLiteral(",false)"));
        w.setBOGEAENDERT(true);
    }
    void expectOverwriteQuestion(const QString& openBy, int answer)
    {
        Responder::get().wholeMessage("&Speichern",
                                      "Die Datenbank von Projekt " + L.project +
                                          " wurde seit dem Laden bzw. letzten Speichern geändert!\n" + openBy +
                                          "\nSollen diese Änderungen überschrieben werden?",
                                      answer, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2);
    }
    // A save answered No: the other run's work stays, this run's stays unsaved.
    void declinedSave(frmMAIN& w, const QString& openBy, const QString& kept, const QString& refused)
    {
        expectOverwriteQuestion(openBy, ui::vbNo);
        w.mnuSPEICHERN_Click();
        EXPECT_TRUE(labels(L.projectDb).contains(kept));
        EXPECT_FALSE(labels(L.projectDb).contains(refused));
        EXPECT_TRUE(w.BOGEAENDERT());
    }
    // Both runs end; ALICE's next start is on the project again, Nein
    // dropping the copy put aside there.
    void aliceBackOnTheProject(frmMAIN& alice, frmMAIN& bob);
    // The same once ALICE's run has ended, BOB's ending by the menu.
    void aliceBackOnTheProjectOnceBobEnded(frmMAIN& bob);
    // ALICE's next start is on ALTSTADT, a copy of the project: her kept
    // copy is put aside, and the start goes on.
    frmMAIN& aliceOnAnotherProject();
    std::map<QString, std::unique_ptr<frmMAIN>> runs;
};

TEST_F(TwoUsers, ASaveOverAnotherUsersSaveIsAskedFirst)
{
    frmMAIN& alice = run("ALICE");
    frmMAIN& bob = run("BOB");

    as("ALICE");
    change(alice, 91, "ANORD");
    alice.mnuSPEICHERN_Click(); // the project is as she took it: no question
    EXPECT_TRUE(labels(L.projectDb).contains("ANORD"));

    as("BOB");
    change(bob, 92, "BPLAN");
    declinedSave(bob, "Das Projekt ist auch geöffnet von: ALICE", "ANORD", "BPLAN");

    // asked again at every save until he answers Yes; then his own save is his
    expectOverwriteQuestion("Das Projekt ist auch geöffnet von: ALICE", ui::vbYes);
    bob.mnuSPEICHERN_Click();
    EXPECT_EQ(labels(L.projectDb).contains("ANORD"), false);
    EXPECT_TRUE(labels(L.projectDb).contains("BPLAN"));
    EXPECT_FALSE(bob.BOGEAENDERT());
    change(bob, 93, "BSUED");
    bob.mnuSPEICHERN_Click();
    EXPECT_TRUE(labels(L.projectDb).contains("BSUED"));

    // Alice is asked in turn; Bob ends his run and is no longer named
    Responder::get().message("&Beenden", "gespeichert werden?", ui::vbNo);
    change(bob, 94, "BWEG");
    bob.mnuBEENDEN_Click();
    ASSERT_TRUE(bob.ended());
    as("ALICE");
    change(alice, 95, "AWEST");
    declinedSave(alice, "Zur Zeit hat kein anderer Benutzer das Projekt geöffnet.", "BSUED", "AWEST");
    EXPECT_EQ(Responder::get().pending(), 0);
}

// The save on the way out asks too; No keeps the work for the next start.
TEST_F(TwoUsers, DeclinedOverwriteOnClosingKeepsTheWorkingCopy)
{
    sys::setLocaleOverride(QStringLiteral("en"), QLatin1Char('.'));
    frmMAIN& alice = run("ALICE");
    frmMAIN& bob = run("BOB");
    as("BOB");
    change(bob, 92, "BPLAN");
    bob.mnuSPEICHERN_Click();
    as("ALICE");
    change(alice, 91, "ANORD");
    Responder::get().message("&Quit", "save changes to project", ui::vbYes);
    Responder::get().wholeMessage(
        "&Save",
        "The database of project " + L.project +
            " was changed since it was loaded or last saved!\nThe project is also open by: BOB\n"
            "Do you want to overwrite these changes?",
        ui::vbNo);
    alice.mnuBEENDEN_Click();
    EXPECT_FALSE(alice.ended()); // she decides again
    EXPECT_TRUE(labels(L.projectDb).contains("BPLAN"));
    EXPECT_TRUE(labels(L.workingCopy).contains("ANORD"));
    Responder::get().message("&Quit", "save changes to project", ui::vbCancel);
    alice.mnuBEENDEN_Click();
    EXPECT_FALSE(alice.ended());
    EXPECT_TRUE(labels(L.workingCopy).contains("ANORD"));
}

// Another run's save under way (here the test's): the project's lock held
// beside the project database, released when that save is done.
TEST_F(TwoUsers, ASaveWaitsForAnotherRunsSaveAndThenAsks)
{
    frmMAIN& alice = run("ALICE");
    frmMAIN& bob = run("BOB");
    const QString bobsCopy = bob.XMDBPFAD();
    change(bob, 92, "BPLAN");
    as("ALICE");
    change(alice, 91, "ANORD");
    sys::FileLock bobSaving;
    ASSERT_TRUE(bobSaving.tryAcquire(L.projectDb + ".lock"));
    Nachher saved(200, [&] {
        db::replaceFileAtomically(L.projectDb, bobsCopy);
        bobSaving.release();
    });
    expectOverwriteQuestion("Das Projekt ist auch geöffnet von: BOB", ui::vbNo);
    alice.mnuSPEICHERN_Click();
    EXPECT_TRUE(labels(L.projectDb).contains("BPLAN"));
    EXPECT_FALSE(labels(L.projectDb).contains("ANORD"));
    EXPECT_TRUE(alice.BOGEAENDERT());
}

TEST_F(TwoUsers, ASaveGivesUpAfterABoundedWaitWritingNothing)
{
    KurzeSperrWartezeit kurz(300);
    frmMAIN& alice = run("ALICE");
    change(alice, 91, "ANORD");
    const QByteArray before = fileBytes(L.projectDb);
    {
        sys::FileLock otherRun;
        ASSERT_TRUE(otherRun.tryAcquire(L.projectDb + ".lock"));
        Responder::get().wholeMessage("&Speichern",
                                      "Das Projekt " + L.project +
                                          " wird gerade von einem anderen Programmlauf gespeichert.\n"
                                          "Es wurde nichts gespeichert.",
                                      ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
        alice.mnuSPEICHERN_Click();
        Responder::get().verify();
        EXPECT_EQ(fileBytes(L.projectDb), before);
        EXPECT_TRUE(alice.BOGEAENDERT());
    }
    // once the other run is done, the save goes through
    alice.mnuSPEICHERN_Click();
    EXPECT_TRUE(labels(L.projectDb).contains("ANORD"));
    EXPECT_FALSE(alice.BOGEAENDERT());
}

// A box of the run already on its way (a document that no program opened)
// does not come up while a save waits for another run: it comes after it.
TEST_F(SaveTest, ABoxOnItsWayComesAfterTheSavesWaitNotWithinIt)
{
    build();
    frmMAIN& w = start();
    changeWorkingCopy();
    sys::FileLock otherRun;
    ASSERT_TRUE(otherRun.tryAcquire(L.projectDb + ".lock"));
    sys::setOpenDocumentHook([](const QString&) { return false; });
    w.mnuREADME_Click();
    Responder::get().hook();
    Nachher released(300, [&] { otherRun.release(); });
    w.mnuSPEICHERN_Click();
    EXPECT_TRUE(Responder::get().shown().isEmpty());
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    EXPECT_FALSE(w.BOGEAENDERT());
    Responder::get().errorBox("?/ReadMe", "Das Dokument kann nicht geöffnet werden");
    QCoreApplication::processEvents();
    EXPECT_EQ(Responder::get().shown().size(), 1);
}

// A run's start copies the project while another run writes into it in place
// (a record exchange from another project): it waits, and takes the whole.
TEST_F(TwoUsers, AStartCopiesTheProjectOnlyWhenNoOtherRunWritesIt)
{
    sys::FileLock exchange;
    ASSERT_TRUE(exchange.tryAcquire(L.projectDb + ".lock"));
    Nachher written(200, [&] {
        db::Connection c;
        c.open(L.projectDb);
        c.execute("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (97,'UEBERTRAGEN',false)");
        c.close();
        exchange.release();
    });
    frmMAIN& alice = run("ALICE");
    EXPECT_TRUE(labels(alice.XMDBPFAD()).contains("UEBERTRAGEN"));
    // and what the run took is what it may overwrite unasked
    change(alice, 91, "ANORD");
    alice.mnuSPEICHERN_Click();
    EXPECT_TRUE(labels(L.projectDb).contains("ANORD"));
}

namespace {

const char* const kKind = "VELDRANO_SPEICHERN_KIND";

const char* const kGeaendert = "wurde seit dem Laden bzw. letzten Speichern geändert!";

// Each user changes the comment of a record of its own.
QString datensatzVon(const QString& user) { return user == QLatin1String("ALICE") ? "GESAMT" : "NORD"; }

QString kommentar(const QString& path, const QString& ken)
{
    db::Connection c;
    c.open(path, db::OpenMode::ReadOnly);
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [KOM] FROM [E1] WHERE [KEN]=") + db::quote(ken), c);
    return rs.isEOF() || rs.field(0).isNull() ? QString() : rs.field(0).toString();
}

void zeile(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A child's run as the parent laid it out: the user it runs for, or nothing
// when the test program runs as itself.
QString alsKind()
{
    const QString user = qEnvironmentVariable(kKind);
    if (user.isEmpty())
        return {};
    sys::setSettingsFile(qEnvironmentVariable("VELDRANO_SPEICHERN_EINSTELLUNGEN"));
    sys::setUserNameOverride(user);
    data::runState().programFolder = qEnvironmentVariable("VELDRANO_SPEICHERN_PROGRAMM");
    sys::setLocaleOverride(QStringLiteral("de"), QLatin1Char(','));
    return user;
}

} // namespace

// The child: one user's run, started, changed and saved on the parent's word,
// as often as the parent says.
TEST(SpeichernKind, DISABLED_Lauf)
{
    const QString user = alsKind();
    if (user.isEmpty())
        GTEST_SKIP();
    // Every box is reported to the parent; the overwrite question and the
    // question at the end are answered No, so that nothing is overwritten.
    QList<QByteArray> boxen;
    ui::setDialogHandler([&](const ui::DialogRequest& r) {
        boxen << (r.title + QStringLiteral(": ") + r.text).toUtf8().replace('\n', ' ');
        ui::DialogAnswer a;
        a.button = ui::vbNo;
        return a;
    });
    TestParts parts;
    std::string befehl;
    int runde = 0;
    while (std::getline(std::cin, befehl) && befehl == "laden") {
        ++runde;
        boxen.clear();
        frmMAIN w(parts);
        ASSERT_TRUE(w.Form_Load());
        w.cnnX()->execute(QStringLiteral("UPDATE [E1] SET [KOM]=") +
                          db::quote(QStringLiteral("%1 %2").arg(user).arg(runde)) + QStringLiteral(" WHERE [KEN]=") +
                          db::quote(datensatzVon(user)));
        w.setBOGEAENDERT(true);
        zeile("bereit");
        ASSERT_TRUE(std::getline(std::cin, befehl) && befehl == "los");
        w.mnuSPEICHERN_Click();
        const bool offen = w.BOGEAENDERT();
        for (const QByteArray& b : boxen)
            zeile("box " + b);
        zeile(offen ? "offen" : "gespeichert");
        // the run ends once the other one has saved too, so that the
        // other's question names this user
        ASSERT_TRUE(std::getline(std::cin, befehl) && befehl == "beenden");
        boxen.clear();
        w.mnuBEENDEN_Click();
        ASSERT_TRUE(w.ended());
        for (const QByteArray& b : boxen)
            if (!b.contains("gespeichert werden?"))
                zeile("box " + b);
        zeile("beendet");
    }
}

// The child: one user's run whose save shows a box (the one whose text
// holds offen) that stays open until the parent says so; vorher readies
// the save, nachher undoes it before the run ends. Every box is answered No
// where it has No.
void kindMitOffenerBox(const QString& offen, const std::function<void(frmMAIN&)>& vorher,
                       const std::function<void(frmMAIN&)>& nachher)
{
    std::string befehl;
    ui::setDialogHandler([&](const ui::DialogRequest& r) {
        zeile("box " + (r.title + QStringLiteral(": ") + r.text).toUtf8().replace('\n', ' '));
        if (r.text.contains(offen)) {
            zeile("wartet");
            EXPECT_TRUE(std::getline(std::cin, befehl) && befehl == "weiter");
        }
        ui::DialogAnswer a;
        a.button = ui::buttonSetHas(r.style, ui::vbNo) ? ui::vbNo : ui::vbOK;
        return a;
    });
    TestParts parts;
    frmMAIN w(parts);
    ASSERT_TRUE(w.Form_Load());
    vorher(w);
    w.setBOGEAENDERT(true);
    zeile("bereit");
    ASSERT_TRUE(std::getline(std::cin, befehl) && befehl == "los");
    w.mnuSPEICHERN_Click();
    zeile(w.BOGEAENDERT() ? "offen" : "gespeichert");
    ASSERT_TRUE(std::getline(std::cin, befehl) && befehl == "beenden");
    nachher(w);
    w.mnuBEENDEN_Click();
    ASSERT_TRUE(w.ended());
    zeile("beendet");
}

// The child: one user's run whose save fails; the failure's box stays open
// until the parent says so.
TEST(SpeichernKind, DISABLED_OffeneBox)
{
    if (alsKind().isEmpty())
        GTEST_SKIP();
    kindMitOffenerBox(
        QStringLiteral("ersetzt werden"),
        [](frmMAIN& w) {
            // a working copy that cannot be read: its copy into the project fails
            const QString copy = w.XMDBPFAD();
            ASSERT_TRUE(QDir().rename(copy, copy + ".weg"));
            ASSERT_TRUE(QDir().mkpath(copy));
        },
        [](frmMAIN& w) {
            const QString copy = w.XMDBPFAD();
            ASSERT_TRUE(QDir(copy).removeRecursively());
            ASSERT_TRUE(QDir().rename(copy + ".weg", copy));
        });
}

// The child: one user's run with a change of its own, asked at its save
// whether to overwrite the project that another run saved meanwhile; the
// question stays open until the parent says so.
TEST(SpeichernKind, DISABLED_OffeneFrage)
{
    const QString user = alsKind();
    if (user.isEmpty())
        GTEST_SKIP();
    kindMitOffenerBox(
        QString::fromUtf8(kGeaendert),
        [&](frmMAIN& w) {
            w.cnnX()->execute(QStringLiteral("UPDATE [E1] SET [KOM]=") + db::quote(user) +
                              QStringLiteral(" WHERE [KEN]=") + db::quote(datensatzVon(user)));
        },
        [](frmMAIN&) {});
}

// Two runs of two users on one project saving at the same moment: each run
// is this test program started again as a child process, held at a barrier
// until both have their change ready, then saving at once.
class SaveRace : public TwoUsers {
protected:
    void starten(QProcess& kind, const QString& user, const QString& lauf = QStringLiteral("DISABLED_Lauf"))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kKind), user);
        env.insert(QStringLiteral("VELDRANO_SPEICHERN_EINSTELLUNGEN"), sys::settingsFile());
        env.insert(QStringLiteral("VELDRANO_SPEICHERN_PROGRAMM"), L.programDir);
        kind.setProcessEnvironment(env);
        kind.setProcessChannelMode(QProcess::SeparateChannels);
        kind.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SpeichernKind.") + lauf,
                                                             QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(kind.waitForStarted(10000));
    }

    void speichertWaehrendBobsBoxOffen(const QString& lauf, const QByteArray& offen, const QString& label,
                                       const std::function<void(frmMAIN&)>& davor);

    // The child's lines up to and including the one that starts with last.
    static QList<QByteArray> lesen(QProcess& kind, const QByteArray& last1, const QByteArray& last2 = {})
    {
        QList<QByteArray> lines;
        for (;;) {
            while (!kind.canReadLine())
                if (!kind.waitForReadyRead(30000)) {
                    ADD_FAILURE() << "the child said nothing more: " << kind.readAllStandardError().toStdString();
                    return lines;
                }
            const QByteArray l = kind.readLine().trimmed();
            lines << l;
            if (l == last1 || (!last2.isEmpty() && l == last2))
                return lines;
        }
    }
};

// Whatever the order the two saves come in: a change that is not in the
// project was refused by its user when asked; none is lost unasked.
TEST_F(SaveRace, TwoRunsSavingAtOnceLoseNoChangeUnasked)
{
    const QByteArray stand = fileBytes(L.projectDb);
    ASSERT_FALSE(stand.isEmpty());
    QProcess alice, bob;
    starten(alice, QStringLiteral("ALICE"));
    starten(bob, QStringLiteral("BOB"));
    const QStringList users{QStringLiteral("ALICE"), QStringLiteral("BOB")};
    QProcess* kinder[] = {&alice, &bob};
    int gefragt = 0;
    for (int runde = 1; runde <= 20; ++runde) {
        SCOPED_TRACE(runde);
        // each round starts from the same project
        const QString neu = L.projectDb + QStringLiteral(".neu");
        QFile f(neu);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stand);
        f.close();
        ASSERT_TRUE(std::rename(QFile::encodeName(neu).constData(), QFile::encodeName(L.projectDb).constData()) == 0);

        for (QProcess* k : kinder)
            k->write("laden\n");
        for (QProcess* k : kinder) {
            const QList<QByteArray> lines = lesen(*k, "bereit");
            ASSERT_EQ(lines.value(lines.size() - 1), "bereit");
        }
        // the barrier: both are ready, both are told at once
        for (QProcess* k : kinder)
            k->write("los\n");
        for (QProcess* k : kinder)
            ASSERT_TRUE(k->waitForBytesWritten(10000));
        for (int i = 0; i < 2; ++i) {
            const QString user = users[i];
            const QList<QByteArray> lines = lesen(*kinder[i], "offen", "gespeichert");
            ASSERT_FALSE(lines.isEmpty());
            bool asked = false;
            for (const QByteArray& l : lines) {
                if (!l.startsWith("box "))
                    continue;
                const QString box = QString::fromUtf8(l.mid(4));
                if (box.contains(QString::fromUtf8(kGeaendert))) {
                    asked = true;
                    // naming the other user
                    EXPECT_TRUE(box.contains("Das Projekt ist auch geöffnet von: " + users[1 - i]))
                        << box.toStdString();
                } else {
                    ADD_FAILURE() << user.toStdString() << ": " << box.toStdString();
                }
            }
            gefragt += asked;
            const bool offen = lines.last() == "offen";
            const QString mine = QStringLiteral("%1 %2").arg(user).arg(runde);
            const bool saved = kommentar(L.projectDb, datensatzVon(user)) == mine;
            // saved, or asked and kept unsaved: never lost unasked
            EXPECT_TRUE(saved || (asked && offen))
                << user.toStdString() << "'s change is not in the project, and " << (asked ? "" : "not ") << "asked, "
                << (offen ? "" : "not ") << "kept unsaved";
            EXPECT_EQ(saved, !offen) << user.toStdString();
        }
        for (QProcess* k : kinder) {
            k->write("beenden\n");
            for (const QByteArray& l : lesen(*k, "beendet"))
                EXPECT_FALSE(l.startsWith("box ")) << l.toStdString();
        }
    }
    for (QProcess* k : kinder) {
        k->write("ende\n");
        k->closeWriteChannel();
        EXPECT_TRUE(k->waitForFinished(30000));
        EXPECT_EQ(k->exitCode(), 0) << k->readAllStandardOutput().toStdString()
                                    << k->readAllStandardError().toStdString();
    }
    // One whole file replaces the other: the later of the two is asked, every round.
    EXPECT_EQ(gefragt, 20);
}

// While BOB's save keeps a box open (the one whose text holds offen), ALICE
// saves her change (label) at once, and BOB's box is answered No or OK.
// davor readies ALICE's run before BOB saves.
void SaveRace::speichertWaehrendBobsBoxOffen(const QString& lauf, const QByteArray& offen, const QString& label,
                                             const std::function<void(frmMAIN&)>& davor)
{
    KurzeSperrWartezeit kurz(10000);
    QProcess bob;
    starten(bob, QStringLiteral("BOB"), lauf);
    ASSERT_EQ(lesen(bob, "bereit").last(), "bereit");
    frmMAIN& alice = run("ALICE");
    davor(alice);
    bob.write("los\n");
    const QList<QByteArray> bisher = lesen(bob, "wartet");
    ASSERT_EQ(bisher.value(bisher.size() - 1), "wartet");
    ASSERT_TRUE(bisher.value(bisher.size() - 2).contains(offen)) << bisher.join('|').toStdString();

    change(alice, 92, label);
    QElapsedTimer t;
    t.start();
    alice.mnuSPEICHERN_Click();
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(labels(L.projectDb).contains(label));
    EXPECT_FALSE(alice.BOGEAENDERT());

    bob.write("weiter\n");
    EXPECT_EQ(lesen(bob, "offen", "gespeichert").last(), "offen");
    bob.write("beenden\n");
    lesen(bob, "beendet");
    bob.closeWriteChannel();
    EXPECT_TRUE(bob.waitForFinished(30000));
    EXPECT_EQ(bob.exitCode(), 0) << bob.readAllStandardOutput().toStdString()
                                 << bob.readAllStandardError().toStdString();
    EXPECT_TRUE(labels(L.projectDb).contains(label)); // nothing of BOB's save in it
    EXPECT_NE(kommentar(L.projectDb, datensatzVon("BOB")), "BOB");
}

// A save that fails shows its box with the project's lock let go: another
// user's run that saves while the box is open is not kept waiting on it.
TEST_F(SaveRace, AFailedSavesOpenBoxKeepsNoOtherRunWaiting)
{
    speichertWaehrendBobsBoxOffen(QStringLiteral("DISABLED_OffeneBox"), "ersetzt werden", "ANORD", [](frmMAIN&) {});
}

// The question whether to overwrite another run's save is asked with the
// lock let go too.
TEST_F(SaveRace, AnOpenOverwriteQuestionKeepsNoOtherRunWaiting)
{
    speichertWaehrendBobsBoxOffen(QStringLiteral("DISABLED_OffeneFrage"), kGeaendert, "ASUED", [this](frmMAIN& alice) {
        // the project BOB took is no longer the one his save would replace
        change(alice, 91, "ANORD");
        alice.mnuSPEICHERN_Click();
        ASSERT_TRUE(labels(L.projectDb).contains("ANORD"));
    });
}

// The child: one user's run, changed and saved, killed (SIGKILL, as a crash
// or a power cut ends it) as a call of the save returns: the exchange in the
// project's folder ("tausch", where VELDRANO_ABBRUCH_BEFEHL, a shell command,
// runs as the exchange is called; "nachher": the command runs once the
// exchange returned) or the take of the project's -journal ("journal");
// "vor": as the exchange is called, before it is made; "name": once the
// save's file got its temporary name beside the project; "notiz": as the
// note beside the working copy is first renamed into place, before that.
TEST(SpeichernKind, DISABLED_Abbruch)
{
    if (alsKind().isEmpty())
        GTEST_SKIP();
    ui::setDialogHandler([&](const ui::DialogRequest& r) {
        zeile("box " + (r.title + QStringLiteral(": ") + r.text).toUtf8().replace('\n', ' '));
        ui::DialogAnswer a;
        a.button = ui::vbNo;
        return a;
    });
    TestParts parts;
    frmMAIN w(parts);
    ASSERT_TRUE(w.Form_Load());
    w.cnnX()->execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (99,'NEU1',false)"));
    w.setBOGEAENDERT(true);
    const QString ordner = qEnvironmentVariable("VELDRANO_ABBRUCH_ORDNER");
    const QByteArray wo = qgetenv("VELDRANO_ABBRUCH");
    const QString befehl = qEnvironmentVariable("VELDRANO_ABBRUCH_BEFEHL");
    const auto tausch = [&](const NameCall& call) { return (call.flags & RENAME_EXCHANGE) && call.in(ordner); };
    const AtTheCall abbruch(
        [&](const NameCall& call) {
            if (tausch(call) && !befehl.isEmpty() && wo != "nachher")
                QProcess::execute("sh", {"-c", befehl});
            if ((tausch(call) && wo == "vor") ||
                (wo == "notiz" && !call.link && call.to && QByteArray(call.to).endsWith("VELDRANO.stand")))
                ::kill(::getpid(), SIGKILL);
            return 0;
        },
        [&](const NameCall& call) {
            if (wo == "nachher" && tausch(call))
                QProcess::execute("sh", {"-c", befehl});
            if ((wo == "tausch" && tausch(call)) || (wo == "nachher" && tausch(call)) ||
                (wo == "journal" && call.to && call.takes(ordner, QStringLiteral("VELDRANO.mdb-journal"))) ||
                (wo == "name" && call.link && call.gives(ordner, QStringLiteral("VELDRANO.mdb.tmp-"))))
                ::kill(::getpid(), SIGKILL);
        });
    w.mnuSPEICHERN_Click();
    zeile("nicht abgebrochen");
}

namespace {
// ALICE's save in a child, killed where killed says (DISABLED_Abbruch;
// befehl: what runs as the exchange is called; projectDir: the folder of
// the project her row names, where not the sample's); nothing is asked of it.
void aliceKilled(const fixtures::SampleLayout& L, const char* killed, const QString& befehl = {},
                 const QString& projectDir = {})
{
    QProcess kind;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kKind), QStringLiteral("ALICE"));
    env.insert(QStringLiteral("VELDRANO_SPEICHERN_EINSTELLUNGEN"), sys::settingsFile());
    env.insert(QStringLiteral("VELDRANO_SPEICHERN_PROGRAMM"), L.programDir);
    env.insert(QStringLiteral("VELDRANO_ABBRUCH"), QString::fromLatin1(killed));
    env.insert(QStringLiteral("VELDRANO_ABBRUCH_ORDNER"), projectDir.isEmpty() ? L.projectDir : projectDir);
    env.insert(QStringLiteral("VELDRANO_ABBRUCH_BEFEHL"), befehl);
    kind.setProcessEnvironment(env);
    kind.start(QCoreApplication::applicationFilePath(),
               {"--gtest_filter=SpeichernKind.DISABLED_Abbruch", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(kind.waitForFinished(60000));
    ASSERT_EQ(kind.exitStatus(), QProcess::CrashExit) << kind.readAllStandardOutput().toStdString();
}
} // namespace

// A save killed (SIGKILL) as it lands leaves files at names of its own beside
// the project. The next start removes only what the note beside the working
// copy shows to be the save's own: its file where the kill came before the
// exchange, the project's file it displaced and the journal it took along
// once its own stands at the name. A restore an administrator moved over the
// project's name as the save's exchange was called (with its hot journal,
// with its rows in its -wal, or alone) lies at the save's temporary name
// then, and its journal beside the save's file: the start sets it aside with
// its journal, under the name a save sets aside a file it displaced, and
// names it; the save's file stays sound, with the work. A restore moved in
// right after the exchange stands with its journal, and the project's file
// the save displaced is never removed while the save's file does not stand
// at the name: it is set aside and named. Where no file or more than one
// there is unknown, the journal at the name cannot be told whose it is: it
// is set aside alone, under a name that is no journal's, and named.
TEST_F(TwoUsers, AKilledSavesLeftoversGoOnlyWhereTheNoteShowsThemItsOwn)
{
    enum class Restore { None, HotJournal, Wal, Plain };
    // the files at the save's names that the note does not know: the
    // restore; none (the administrator took it back, and a journal an
    // earlier killed save took along lies there); the restore and a
    // member's file; nothing at all (the administrator took it back)
    enum class Unknown { Restore, None, Two, Nothing };
    const struct {
        const char* what;
        const char* killed; // VELDRANO_ABBRUCH
        Restore restore;
        const char* standing; // at the project's name after the next start: the old project, the save's, the restore
        Unknown unknown = Unknown::Restore;
    } cases[] = {
        {"before the exchange", "vor", Restore::None, "old"},
        {"right after the exchange", "tausch", Restore::None, "saved"},
        {"right after the journal was taken", "journal", Restore::None, "saved"},
        {"a restore with a hot journal at the exchange", "tausch", Restore::HotJournal, "saved"},
        {"a restore with its rows in its -wal at the exchange", "tausch", Restore::Wal, "saved"},
        {"a restore alone at the exchange", "tausch", Restore::Plain, "saved"},
        {"a restore with a hot journal right after the exchange", "nachher", Restore::HotJournal, "restore"},
        {"no unknown file, a hot journal at the name", "tausch", Restore::HotJournal, "saved", Unknown::None},
        {"two unknown files, a hot journal at the name", "tausch", Restore::HotJournal, "saved", Unknown::Two},
        {"nothing at the save's names, a hot journal at the name", "tausch", Restore::HotJournal, "saved",
         Unknown::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        SetUp();
        // a journal no transaction is left in, as SQLite's PERSIST mode leaves it
        if (QByteArray(c.killed) == "journal") {
            QFile j(L.projectDb + "-journal");
            ASSERT_TRUE(j.open(QIODevice::WriteOnly) && j.write(QByteArray(512, '\0')) == 512);
        }
        const QByteArray old = fileBytes(L.projectDb);
        QString befehl;
        const QString restore = tmp.path() + "/SICHERUNG.mdb";
        const char* suffix = c.restore == Restore::Wal ? "-wal" : "-journal";
        if (c.restore != Restore::None) {
            ASSERT_TRUE(QFile::copy(L.projectDb, restore));
            if (c.restore == Restore::Wal) {
                ASSERT_NO_FATAL_FAILURE(walRestore(restore, restore + suffix));
            } else {
                db::Connection r;
                r.open(restore);
                r.execute("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (98,'GESICHERT',false)");
                r.close();
                if (c.restore == Restore::HotJournal)
                    dbdamage::leaveHotJournal(restore, "UPDATE [E1] SET [KEN]='HALB'");
            }
            befehl = c.restore == Restore::Plain
                         ? QString("mv \"%1\" \"%2\"").arg(restore, L.projectDb)
                         : QString("mv \"%1%3\" \"%2%3\" && mv \"%1\" \"%2\"").arg(restore, L.projectDb, suffix);
        }
        const QString mitglied = L.projectDb + ".tmp-FREMD2";
        const QByteArray notiz("Notiz eines Gruppenmitglieds\n");
        if (c.unknown == Unknown::Two)
            befehl +=
                QString(" && printf '%1' > \"%2\"").arg(QString::fromLatin1(notiz).replace("\n", "\\n"), mitglied);
        const QByteArray restoreBytes = fileBytes(restore), journalBytes = fileBytes(restore + suffix);

        ASSERT_NO_FATAL_FAILURE(aliceKilled(L, c.killed, befehl));
        const QStringList killed = QDir(L.projectDir).entryList({"VELDRANO*.tmp-*"}, QDir::Files | QDir::Hidden);
        ASSERT_FALSE(killed.isEmpty()) << "the kill left nothing at a name of the save's";
        if (c.unknown == Unknown::None || c.unknown == Unknown::Nothing) {
            const QStringList at = QDir(L.projectDir).entryList({"VELDRANO.mdb.tmp-*"}, QDir::Files | QDir::Hidden);
            ASSERT_EQ(at.size(), 1);
            ASSERT_TRUE(QFile::rename(L.projectDir + "/" + at[0], restore));
            QFile j(L.projectDb + "-journal.tmp-FRUEHR");
            if (c.unknown == Unknown::None) {
                ASSERT_TRUE(j.open(QIODevice::WriteOnly) && j.write(QByteArray(512, '\0')) == 512);
            } else {
                for (const QString& name : QDir(L.projectDir).entryList({"VELDRANO.mdb-journal.tmp-*"}, QDir::Files))
                    ASSERT_TRUE(QFile::remove(L.projectDir + "/" + name));
            }
        }

        const QString journalText = "ein Journal, das nicht zu ihr gehört. Es wurde beiseitegelegt, damit es nicht "
                                    "in sie eingespielt wird:";
        if (c.unknown == Unknown::None || c.unknown == Unknown::Nothing)
            Responder::get().message("VELDRANO", journalText, ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
        else if (c.restore != Restore::None)
            Responder::get().message("VELDRANO",
                                     "eine Datei, die nicht als Rest eines Speicherns dieses Benutzers "
                                     "gelöscht werden darf. Sie wurde beiseitegelegt:",
                                     ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
        Responder::get().message("VELDRANO", "unterbrochen", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
        frmMAIN& w = run("ALICE");
        Responder::get().verify();
        EXPECT_FALSE(w.ended());
        EXPECT_TRUE(labels(w.XMDBPFAD()).contains("NEU1"));
        QStringList left = QDir(L.projectDir).entryList({"VELDRANO*"}, QDir::Files | QDir::Hidden);
        const bool restored = QByteArray(c.standing) == "restore";
        if (restored) {
            // the project's file the exchange took, whole; the restore with its journal
            const QStringList aside = left.filter("verdraengt-");
            ASSERT_EQ(aside.size(), 1) << left.join(' ').toStdString();
            EXPECT_EQ(fileBytes(L.projectDir + "/" + aside[0]), old);
            EXPECT_EQ(fileBytes(L.projectDb), restoreBytes);
            EXPECT_EQ(fileBytes(L.projectDb + suffix), journalBytes);
            left.removeAll(aside[0]);
            left.removeAll(QStringLiteral("VELDRANO.mdb") + suffix);
        } else if (c.unknown != Unknown::Restore) {
            // the journal alone, whole, where no database's journal lies;
            // the unknown files set aside without it
            const QStringList journal =
                left.filter(QRegularExpression("^VELDRANO\\.mdb-journal\\.verdraengt-[A-Za-z0-9]{6}$"));
            ASSERT_EQ(journal.size(), 1) << left.join(' ').toStdString();
            const QString journalPath = L.projectDir + "/" + journal[0];
            EXPECT_EQ(fileBytes(journalPath), journalBytes);
            ASSERT_FALSE(Responder::get().shown().isEmpty());
            const QString box = Responder::get().shown().first().text;
            EXPECT_TRUE(box.contains(journalText + "\n" + QDir::toNativeSeparators(journalPath))) << box.toStdString();
            left.removeAll(journal[0]);
            QStringList aside = left.filter(QRegularExpression("^VELDRANO\\.mdb\\.verdraengt-[A-Za-z0-9]{6}$"));
            QList<QByteArray> bytes;
            for (const QString& a : aside)
                bytes << fileBytes(L.projectDir + "/" + a);
            if (c.unknown == Unknown::Two) {
                EXPECT_EQ(bytes.size(), 2) << left.join(' ').toStdString();
                EXPECT_TRUE(bytes.contains(restoreBytes));
                EXPECT_TRUE(bytes.contains(notiz));
            } else {
                EXPECT_TRUE(aside.isEmpty()) << left.join(' ').toStdString();
                EXPECT_EQ(fileBytes(restore), restoreBytes);
            }
            for (const QString& a : aside)
                left.removeAll(a);
        } else if (c.restore != Restore::None) {
            // the restore, with the journal that lay beside the save's file
            const QStringList aside = left.filter("verdraengt-");
            const bool withJournal = c.restore != Restore::Plain;
            ASSERT_EQ(aside.size(), withJournal ? 2 : 1) << left.join(' ').toStdString();
            const QString asidePath = L.projectDir + "/" + aside[0];
            EXPECT_EQ(fileBytes(asidePath), restoreBytes);
            if (withJournal) {
                EXPECT_EQ(aside[1], aside[0] + suffix);
                EXPECT_EQ(fileBytes(asidePath + suffix), journalBytes);
                // the box says where the journal lies now
                ASSERT_FALSE(Responder::get().shown().isEmpty());
                EXPECT_TRUE(Responder::get().shown().first().text.endsWith(
                    "Das Journal, das neben der Datenbank lag, liegt bei ihr: " + QDir::toNativeSeparators(asidePath) +
                    suffix))
                    << Responder::get().shown().first().text.toStdString();
            }
            EXPECT_EQ(dbdamage::integrity(asidePath), "ok");
            EXPECT_TRUE(labels(asidePath).contains("GESICHERT"));
            for (const QString& a : aside)
                left.removeAll(a);
        }
        EXPECT_EQ(left.join(' ').toStdString(), "VELDRANO.mdb VELDRANO.mdb.lock");
        EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
        if (QByteArray(c.standing) == "old") {
            EXPECT_EQ(fileBytes(L.projectDb), old);
        }
        EXPECT_EQ(labels(L.projectDb).contains("NEU1"), QByteArray(c.standing) == "saved");
        EXPECT_EQ(labels(L.projectDb).contains("GESICHERT"), restored);
        as("ALICE");
        runs["ALICE"].reset();
        Responder::get().reset();
    }
}

// A save killed (SIGKILL) once its checked file got its temporary name
// beside the project, or as the note beside the working copy was first
// renamed into place, or right after its exchange: the note knew the file
// before it had a name. Where another user's run has the project open, the
// start leaves what the save left, and the user's next save keeps the note's
// record of that landing: the start after the other run ended removes what
// is the save's own and sets nothing aside.
TEST_F(TwoUsers, AKilledSavesOwnFileIsNeverTakenForAnothersWhateverCameBetween)
{
    const struct {
        const char* killed; // VELDRANO_ABBRUCH
        bool otherRun;      // BOB's run open until the user's next save ended
    } cases[] = {{"name", false}, {"notiz", false}, {"name", true}, {"tausch", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.killed) + (c.otherRun ? ", another run open" : ""));
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        SetUp();
        ASSERT_NO_FATAL_FAILURE(aliceKilled(L, c.killed));
        const QStringList killed = QDir(L.projectDir).entryList({"VELDRANO*.tmp-*"}, QDir::Files | QDir::Hidden);
        if (QByteArray(c.killed) != "notiz") {
            ASSERT_FALSE(killed.isEmpty()) << "the kill left nothing at a name of the save's";
        }

        if (c.otherRun) {
            run("BOB");
            // what the save left stays while BOB's run is open
            Responder::get().message("VELDRANO", "unterbrochen", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
            frmMAIN& alice = run("ALICE");
            Responder::get().verify();
            EXPECT_EQ(QDir(L.projectDir).entryList({"VELDRANO*.tmp-*"}, QDir::Files | QDir::Hidden), killed);
            change(alice, 95, "ZWEIT");
            alice.mnuSPEICHERN_Click();
            ASSERT_FALSE(alice.BOGEAENDERT());
            alice.mnuBEENDEN_Click();
            ASSERT_TRUE(alice.ended());
            as("BOB");
            runs["BOB"]->mnuBEENDEN_Click();
            ASSERT_TRUE(runs["BOB"]->ended());
            Responder::get().verify();
        } else {
            Responder::get().message("VELDRANO", "unterbrochen", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
        }
        frmMAIN& w = run("ALICE");
        Responder::get().verify();
        EXPECT_FALSE(w.ended());
        EXPECT_EQ(QDir(L.projectDir).entryList({"VELDRANO*"}, QDir::Files | QDir::Hidden).join(' ').toStdString(),
                  "VELDRANO.mdb VELDRANO.mdb.lock");
        EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
        EXPECT_TRUE(labels(c.otherRun ? L.projectDb : w.XMDBPFAD()).contains("NEU1"));
        as("ALICE");
        runs["ALICE"].reset();
        Responder::get().reset();
    }
}

// The start removes a file at a save's name that the note shows to be the
// save's own only where it is still the file it read: another file renamed
// over that name just as the start takes it away stays.
TEST_F(TwoUsers, AKilledSavesFileGoesOnlyWhereItIsStillTheFileTheStartRead)
{
    ASSERT_NO_FATAL_FAILURE(aliceKilled(L, "name"));
    const QStringList killed = QDir(L.projectDir).entryList({"VELDRANO.mdb.tmp-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(killed.size(), 1);
    const QString leftover = L.projectDir + "/" + killed[0];
    const QString fremd = L.projectDir + "/fremd";
    bool movedOver = false;
    Responder::get().message("VELDRANO", "unterbrochen", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
    {
        const AtTheCall taking([&](const NameCall& call) {
            if (!movedOver && call.to && call.takes(L.projectDir, killed[0])) {
                QFile f(fremd);
                movedOver = f.open(QIODevice::WriteOnly) && f.write("fremd") == 5 && f.flush() &&
                            ::rename(QFile::encodeName(fremd).constData(), QFile::encodeName(leftover).constData()) == 0;
            }
            return 0;
        });
        run("ALICE");
    }
    Responder::get().verify();
    ASSERT_TRUE(movedOver);
    EXPECT_EQ(fileBytes(leftover), "fremd");
}

// A program that writes the project (sqlite3, its transaction open, its
// journal beside it) while the start looks whether the file at the name is
// the killed save's own: what the save displaced is not removed on a read
// the writer could change, and the writer's journal stays beside it.
TEST_F(TwoUsers, TheStartTellsNoSavesOwnFileWhileAnotherProgramWritesIt)
{
    ASSERT_NO_FATAL_FAILURE(aliceKilled(L, "tausch"));
    QProcess writer;
    writer.start("sqlite3", {L.projectDb});
    ASSERT_TRUE(writer.waitForStarted());
    writer.write("BEGIN IMMEDIATE;\nCREATE TABLE SCHREIBT (X);\nSELECT 'offen';\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return writer.readAllStandardOutput().contains("offen"); }, 10000));
    const QString journal = L.projectDb + "-journal";
    ASSERT_TRUE(QFile::exists(journal));
    Responder::get().message("VELDRANO",
                             "eine Datei, die nicht als Rest eines Speicherns dieses Benutzers gelöscht werden darf.",
                             ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    Responder::get().message("VELDRANO", "unterbrochen", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
    run("ALICE");
    Responder::get().verify();
    EXPECT_TRUE(QFile::exists(journal));
    writer.write("ROLLBACK;\n.quit\n");
    writer.closeWriteChannel();
    ASSERT_TRUE(writer.waitForFinished(10000));
    EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
}

namespace {
// ALICE's note beside her working copy.
QString aliceNote(const fixtures::SampleLayout& L) { return sys::parentFolder(L.workingCopy) + "/VELDRANO.stand"; }
// What stands at the names of a save's files beside the project.
QStringList saveNames(const fixtures::SampleLayout& L)
{
    return QDir(L.projectDir).entryList({"VELDRANO*.tmp-*"}, QDir::Files | QDir::Hidden);
}
QString projectNames(const fixtures::SampleLayout& L)
{
    return QDir(L.projectDir).entryList({"VELDRANO*"}, QDir::Files | QDir::Hidden).join(' ');
}
// ALICE's note with well-formed landings of saves whose files are gone
// added, as many as keep it at or below bytes.
void padNote(const fixtures::SampleLayout& L, qint64 bytes)
{
    QFile f(aliceNote(L));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Append));
    for (int i = 0;; ++i) {
        const auto digest = [&](const char* what) {
            return QCryptographicHash::hash(what + QByteArray::number(i), QCryptographicHash::Sha256).toHex();
        };
        const QByteArray line = "landet " + digest("geschrieben") + ' ' + digest("verdraengt") + '\n';
        if (f.size() + line.size() > bytes)
            break;
        ASSERT_EQ(f.write(line), line.size());
    }
}
// The frame program hands the user's next start the project.
void handOff(const fixtures::SampleLayout& L, const QString& user, const QString& project)
{
    db::Connection archiv;
    archiv.open(L.archivDb);
    archiv.execute("UPDATE [ADMIN] SET [PROG]='KELSTOR',[PROJEKT]=" + db::quote(project) +
                   " WHERE [BENUTZER]=" + db::quote(user));
}
} // namespace

void TwoUsers::aliceBackOnTheProject(frmMAIN& alice, frmMAIN& bob)
{
    alice.mnuBEENDEN_Click();
    ASSERT_TRUE(alice.ended());
    aliceBackOnTheProjectOnceBobEnded(bob);
}

frmMAIN& TwoUsers::aliceOnAnotherProject()
{
    otherProject("UPDATE [E1] SET [KOM]='ALT' WHERE [ID]=1");
    handOff(L, "ALICE", "ALTSTADT");
    Responder::get().message("VELDRANO", ") wurde beiseitegelegt:", ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    frmMAIN& alice = run("ALICE");
    Responder::get().verify();
    EXPECT_FALSE(alice.ended());
    EXPECT_EQ(alice.PROJEKT(), "ALTSTADT");
    return alice;
}

void TwoUsers::aliceBackOnTheProjectOnceBobEnded(frmMAIN& bob)
{
    as("BOB");
    chooseFromTheMenu(bob, Qt::Key_D, "mnuBEENDEN");
    ASSERT_TRUE(bob.ended());

    handOff(L, "ALICE", L.project);
    Responder::get().message("VELDRANO", "unterbrochen", ui::vbNo, ui::vbYesNo | ui::vbQuestion);
    frmMAIN& again = run("ALICE");
    Responder::get().verify();
    EXPECT_FALSE(again.ended());
    EXPECT_EQ(projectNames(L).toStdString(), "VELDRANO.mdb VELDRANO.mdb.lock");
}

// Saves killed right after their exchange while another user's run is open
// leave their landings in the note beside the working copy, about 140 bytes
// each (here one, and one with 40 more of saves whose files are gone). The
// note is read whole wherever it is read: the start on another project puts
// the working copy aside, and the landings stay with the user through that
// project's run. The start on the first project once the other run ended
// removes what the killed save left there and sets nothing aside.
TEST_F(TwoUsers, TheLandingsGoWithTheUserWhateverProjectTheNextRunOpens)
{
    for (const qint64 padded : {0, 6000}) {
        SCOPED_TRACE(padded);
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        SetUp();
        frmMAIN& bob = run("BOB");
        ASSERT_NO_FATAL_FAILURE(aliceKilled(L, "tausch"));
        ASSERT_FALSE(saveNames(L).isEmpty());
        if (padded) {
            ASSERT_NO_FATAL_FAILURE(padNote(L, padded));
        }
        frmMAIN& alice = aliceOnAnotherProject();
        ASSERT_FALSE(alice.ended());
        ASSERT_NO_FATAL_FAILURE(aliceBackOnTheProject(alice, bob));
        EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
        EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
        for (const char* user : {"ALICE", "BOB"}) {
            as(user);
            runs[user].reset();
        }
        Responder::get().reset();
    }
}

// A note of a run killed on the project, holding the landings of 400 saves
// killed after their exchange as the note keeps those of its own project
// (a little below what a save accepts), is rewritten by the start on
// another project, which names each landing's project: the start goes on.
// A save there does not begin while the landings fill the note, and its box
// names the project whose next start clears them. That start does.
TEST_F(TwoUsers, AChangeOfProjectGoesOnWhateverLandingsTheNoteHolds)
{
    frmMAIN& bob = run("BOB");
    ASSERT_NO_FATAL_FAILURE(aliceKilled(L, "tausch"));
    ASSERT_FALSE(saveNames(L).isEmpty());
    const auto landings = [&] {
        const QList<QByteArray> lines = fileBytes(aliceNote(L)).split('\n');
        return std::count_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith("landet "); });
    };
    const qint64 line = qint64(sizeof "landet ") - 1 + 64 + 1 + 64 + 1;
    ASSERT_NO_FATAL_FAILURE(padNote(L, QFileInfo(aliceNote(L)).size() + (400 - landings()) * line));
    ASSERT_EQ(landings(), 400);
    ASSERT_GT(QFileInfo(aliceNote(L)).size(), 54000);
    ASSERT_LT(QFileInfo(aliceNote(L)).size(), 65536 - line);

    frmMAIN& alice = aliceOnAnotherProject();
    ASSERT_FALSE(alice.ended());
    EXPECT_EQ(landings(), 400);
    EXPECT_GT(QFileInfo(aliceNote(L)).size(), 65536);

    change(alice, 95, "ZWEIT");
    const QByteArray altstadt = fileBytes(L.projectsDir + "/ALTSTADT/VELDRANO.mdb");
    Responder::get().message("&Speichern",
                             "\nProjekte mit solchen Resten: " + L.project + " (" +
                                 QDir::toNativeSeparators(L.projectDb) + ").\nDie Änderungen sind nicht gespeichert",
                             ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    alice.mnuSPEICHERN_Click();
    Responder::get().verify();
    EXPECT_TRUE(alice.BOGEAENDERT());
    EXPECT_EQ(fileBytes(L.projectsDir + "/ALTSTADT/VELDRANO.mdb"), altstadt);
    Responder::get().message("&Beenden", "gespeichert werden?", ui::vbNo);
    ASSERT_NO_FATAL_FAILURE(aliceBackOnTheProject(alice, bob));
    EXPECT_EQ(landings(), 0);
    EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
}

// Saves of ALICE's killed right after their exchange on two projects: on
// MUSTERSTADT while BOB's run is open there, then on ALTSTADT. Her next
// start on ALTSTADT clears what its own killed save left, and with it only
// that save's landing: the landing on MUSTERSTADT stays in the note through
// her run there. Once BOB has ended, her start on MUSTERSTADT removes what
// its save left as the save's own and sets nothing aside.
TEST_F(TwoUsers, AStartClearsOnlyTheLandingsOfItsOwnProject)
{
    frmMAIN& bob = run("BOB");
    ASSERT_NO_FATAL_FAILURE(aliceKilled(L, "tausch"));
    const QStringList killed = saveNames(L);
    ASSERT_FALSE(killed.isEmpty());
    const QString altstadtDir = sys::parentFolder(otherProject("UPDATE [E1] SET [KOM]='ALT' WHERE [ID]=1"));
    handOff(L, "ALICE", "ALTSTADT");
    ASSERT_NO_FATAL_FAILURE(aliceKilled(L, "tausch", {}, altstadtDir));
    const auto altstadtSaves = [&] { return QDir(altstadtDir).entryList({"VELDRANO*.tmp-*"}, QDir::Files); };
    ASSERT_FALSE(altstadtSaves().isEmpty());
    const QByteArray musterstadt = L.projectDb.toUtf8().toPercentEncoding();
    const auto landings = [&](bool ofMusterstadt) {
        const QList<QByteArray> lines = fileBytes(aliceNote(L)).split('\n');
        return std::count_if(lines.begin(), lines.end(), [&](const QByteArray& l) {
            return l.startsWith("landet ") && l.endsWith(' ' + musterstadt) == ofMusterstadt;
        });
    };
    ASSERT_EQ(landings(true), 1);
    ASSERT_EQ(landings(false), 1);

    Responder::get().message("VELDRANO", "unterbrochen", ui::vbNo, ui::vbYesNo | ui::vbQuestion);
    frmMAIN& alice = run("ALICE");
    Responder::get().verify();
    ASSERT_FALSE(alice.ended());
    EXPECT_EQ(alice.PROJEKT(), "ALTSTADT");
    EXPECT_TRUE(altstadtSaves().isEmpty());
    EXPECT_EQ(landings(false), 0);
    EXPECT_EQ(landings(true), 1);
    EXPECT_EQ(saveNames(L), killed);

    chooseFromTheMenu(alice, Qt::Key_D, "mnuBEENDEN");
    ASSERT_TRUE(alice.ended());
    EXPECT_EQ(landings(true), 1);
    ASSERT_NO_FATAL_FAILURE(aliceBackOnTheProjectOnceBobEnded(bob));
    EXPECT_EQ(landings(true) + landings(false), 0);
    EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
}

// A note the run cannot read when it ends (here grown past what is read by
// a fault while the run was open) is left as it is, with the landings in it:
// once it is whole again, the start on their project removes what the
// killed save left there as the save's own and sets nothing aside.
TEST_F(TwoUsers, ARunEndingOnANoteItCannotReadLeavesItAndItsLandings)
{
    frmMAIN& bob = run("BOB");
    ASSERT_NO_FATAL_FAILURE(aliceKilled(L, "tausch"));
    ASSERT_FALSE(saveNames(L).isEmpty());
    frmMAIN& alice = aliceOnAnotherProject();
    ASSERT_FALSE(alice.ended());
    const QByteArray whole = fileBytes(aliceNote(L));
    ASSERT_TRUE(whole.contains("\nlandet "));
    {
        QFile f(aliceNote(L));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        ASSERT_TRUE(f.resize(shell::Stand::kLeseGrenze + 1));
    }
    const QByteArray grown = fileBytes(aliceNote(L));

    chooseFromTheMenu(alice, Qt::Key_D, "mnuBEENDEN");
    ASSERT_TRUE(alice.ended());
    EXPECT_EQ(fileBytes(aliceNote(L)), grown);
    {
        QFile f(aliceNote(L));
        ASSERT_TRUE(f.exists());
        ASSERT_TRUE(f.resize(whole.size()));
    }
    ASSERT_NO_FATAL_FAILURE(aliceBackOnTheProjectOnceBobEnded(bob));
    EXPECT_FALSE(fileBytes(aliceNote(L)).contains("landet "));
    EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
}

// A note filled up to its bound with landings (those of saves whose files
// are gone, and that of a save killed right after its exchange while
// another user's run is open) takes no further one: the next save does not
// begin, its box says why, and nothing of the note or the project changes.
// Once the other run ended, the start removes what the killed save left,
// sets nothing aside and clears the landings: the note has room again, and
// the save lands.
TEST_F(TwoUsers, ASaveWhoseLandingTheNoteCannotTakeDoesNotBeginAndSaysWhy)
{
    frmMAIN& bob = run("BOB");
    ASSERT_NO_FATAL_FAILURE(aliceKilled(L, "tausch"));
    const QStringList killed = saveNames(L);
    ASSERT_FALSE(killed.isEmpty());
    ASSERT_NO_FATAL_FAILURE(padNote(L, 65536 - 50));
    const QByteArray note = fileBytes(aliceNote(L)), project = fileBytes(L.projectDb);

    Responder::get().message("VELDRANO", "unterbrochen", ui::vbYes, ui::vbYesNo | ui::vbQuestion);
    frmMAIN& alice = run("ALICE");
    Responder::get().verify();
    change(alice, 95, "ZWEIT");
    Responder::get().wholeMessage(
        "&Speichern",
        "Das Speichern wurde nicht begonnen: die Datei " + QDir::toNativeSeparators(aliceNote(L)) +
            " kann nicht festhalten, was es neben der Datenbank von Projekt " + L.project +
            " ablegt.\nSie ist voll mit dem, was abgebrochene Speichervorgänge neben Projektdatenbanken gelassen "
            "haben: das entfernt erst der nächste Programmstart für das jeweilige Projekt, während kein anderer "
            "Benutzer es geöffnet hat.\nProjekte mit solchen Resten: " + L.project + " (" +
            QDir::toNativeSeparators(L.projectDb) +
            ").\nDie Änderungen sind nicht gespeichert; sie bleiben in der Arbeitskopie.",
        ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    alice.mnuSPEICHERN_Click();
    Responder::get().verify();
    EXPECT_TRUE(alice.BOGEAENDERT());
    EXPECT_EQ(fileBytes(L.projectDb), project);
    EXPECT_EQ(saveNames(L), killed);
    EXPECT_EQ(fileBytes(aliceNote(L)), note);
    Responder::get().message("&Beenden", "gespeichert werden?", ui::vbNo);
    alice.mnuBEENDEN_Click();
    ASSERT_TRUE(alice.ended());
    as("BOB");
    bob.mnuBEENDEN_Click();
    ASSERT_TRUE(bob.ended());
    Responder::get().verify();

    frmMAIN& again = run("ALICE");
    Responder::get().verify();
    EXPECT_EQ(projectNames(L).toStdString(), "VELDRANO.mdb VELDRANO.mdb.lock");
    change(again, 96, "DRITT");
    again.mnuSPEICHERN_Click();
    Responder::get().verify();
    EXPECT_FALSE(again.BOGEAENDERT());
    EXPECT_TRUE(labels(L.projectDb).contains("DRITT"));
    EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
}

// A save the note beside the working copy refuses did not land, whatever
// the run counted as changed: here only another program wrote into the
// working copy. Datei/Beenden then asks, Abbrechen keeps the run and its
// work, and Nein is the user's own choice to let it go.
TEST_F(SaveTest, ASaveTheNoteRefusesLeavesTheWorkUnsaved)
{
    const struct {
        const char* what;
        qint64 bytes; // the note padded with landings to about this size
        const char* said;
    } cases[] = {
        {"full of landings", shell::Stand::kGrenze - 50, "Sie ist voll mit dem"},
        {"past what is read", shell::Stand::kLeseGrenze + 1000, "ist größer als"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        build();
        frmMAIN& w = start();
        {
            db::Connection anderes;
            anderes.open(L.workingCopy);
            anderes.execute("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (97,'FREMD',false)");
        }
        ASSERT_FALSE(w.BOGEAENDERT());
        const QString note = shell::Stand::zu(L.workingCopy);
        {
            QFile f(note);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Append));
            QByteArray landungen;
            for (int i = 0; f.size() + landungen.size() < c.bytes; ++i) {
                const auto digest = [&](const char* what) {
                    return QCryptographicHash::hash(what + QByteArray::number(i), QCryptographicHash::Sha256).toHex();
                };
                landungen += "landet " + digest("geschrieben") + ' ' + digest("verdraengt") + '\n';
            }
            ASSERT_EQ(f.write(landungen), landungen.size());
        }
        const QByteArray project = fileBytes(L.projectDb), noted = fileBytes(note);

        Responder::get().message("&Speichern", "Das Speichern wurde nicht begonnen: die Datei", ui::vbOK,
                                 ui::vbOKOnly | ui::vbExclamation);
        saveFromTheMenu();
        Responder::get().verify();
        ASSERT_EQ(Responder::get().shown().size(), 1);
        EXPECT_TRUE(Responder::get().shown().first().text.contains(c.said))
            << Responder::get().shown().first().text.toStdString();
        EXPECT_TRUE(w.BOGEAENDERT());
        EXPECT_EQ(fileBytes(L.projectDb), project);
        EXPECT_EQ(fileBytes(note), noted);

        Responder::get().message("&Beenden", "Sollen die Änderungen in Projekt MUSTERSTADT gespeichert werden?",
                                 ui::vbCancel, ui::vbYesNoCancel | ui::vbQuestion);
        chooseFromTheMenu(Qt::Key_D, "mnuBEENDEN");
        Responder::get().verify();
        EXPECT_FALSE(w.ended());
        EXPECT_TRUE(labels(L.workingCopy).contains("FREMD"));

        Responder::get().message("&Beenden", "gespeichert werden?", ui::vbNo);
        chooseFromTheMenu(Qt::Key_D, "mnuBEENDEN");
        Responder::get().verify();
        EXPECT_TRUE(w.ended());
        EXPECT_FALSE(QFileInfo::exists(L.workingCopy));
        EXPECT_EQ(fileBytes(L.projectDb), project);
        main.reset();
        Responder::get().reset();
    }
}

// A start whose removal of what a killed save left fails (the disk refuses
// the rename that takes it) keeps the note's record of that landing: the
// next start removes it as the save's own and sets nothing aside.
TEST_F(TwoUsers, ALandingStaysNotedWhileARemovalOfWhatItLeftFails)
{
    ASSERT_NO_FATAL_FAILURE(aliceKilled(L, "tausch"));
    const QStringList killed = saveNames(L);
    ASSERT_EQ(killed.size(), 1);
    bool refused = false;
    Responder::get().message("VELDRANO", "unterbrochen", ui::vbNo, ui::vbYesNo | ui::vbQuestion);
    {
        const AtTheCall failing([&](const NameCall& call) {
            if (!call.to || !call.takes(L.projectDir, killed[0]))
                return 0;
            refused = true;
            return EIO;
        });
        frmMAIN& alice = run("ALICE");
        EXPECT_FALSE(alice.ended());
    }
    Responder::get().verify();
    ASSERT_TRUE(refused);
    EXPECT_EQ(saveNames(L), killed);
    runs["ALICE"]->mnuBEENDEN_Click();
    ASSERT_TRUE(runs["ALICE"]->ended());

    run("ALICE");
    Responder::get().verify();
    EXPECT_EQ(projectNames(L).toStdString(), "VELDRANO.mdb VELDRANO.mdb.lock");
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
}

// What the start sets aside beside the project is named with its owner, and
// a further name of another file as such: a member's hard link to
// TESKARO.mdb put at a save's name while another user's run was open is set
// aside as a name, TESKARO.mdb staying as it was; a member's own file there
// is named as theirs. What the killed save left itself goes without a word.
TEST_F(TwoUsers, WhatIsSetAsideIsNamedWithItsOwnerAndAFurtherNameAsSuch)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t member = nobody ? nobody->pw_uid : 65534;
    const QString memberName = nobody ? QString::fromLocal8Bit(nobody->pw_name) : "65534";
    frmMAIN& bob = run("BOB");
    ASSERT_NO_FATAL_FAILURE(aliceKilled(L, "tausch"));
    const QString teskaro = L.projectDir + "/TESKARO.mdb", link = L.projectDb + ".tmp-FREMD1",
                  own = L.projectDb + ".tmp-FREMD2";
    const QByteArray teskaroBytes = fileBytes(teskaro);
    ASSERT_FALSE(teskaroBytes.isEmpty());
    ASSERT_EQ(::chown(QFile::encodeName(teskaro).constData(), member, member), 0);
    ASSERT_EQ(::link(QFile::encodeName(teskaro).constData(), QFile::encodeName(link).constData()), 0);
    {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("eigen") == 5);
    }
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), member, member), 0);
    as("BOB");
    bob.mnuBEENDEN_Click();
    ASSERT_TRUE(bob.ended());

    Responder::get().message("VELDRANO", "Sie gehört dem Benutzer", ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    Responder::get().message("VELDRANO", "unterbrochen", ui::vbNo, ui::vbYesNo | ui::vbQuestion);
    run("ALICE");
    Responder::get().verify();
    const QStringList aside = QDir(L.projectDir).entryList({"VELDRANO.mdb.verdraengt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 2) << projectNames(L).toStdString();
    QString linkAside, ownAside;
    for (const QString& a : aside)
        (fileBytes(L.projectDir + "/" + a) == "eigen" ? ownAside : linkAside) = L.projectDir + "/" + a;
    const auto setAside = [&](const QString& at, const QString& now) {
        return "Neben der Datenbank von Projekt " + L.project + " lag unter dem Namen " + at +
               " eine Datei, die nicht als Rest eines Speicherns dieses Benutzers gelöscht werden darf. Sie wurde "
               "beiseitegelegt:\n" +
               now + "\nSie gehört dem Benutzer " + memberName + ".";
    };
    ASSERT_FALSE(Responder::get().shown().isEmpty());
    EXPECT_EQ(Responder::get().shown().first().text.toStdString(),
              (setAside(link, linkAside) + "\nSie ist ein weiterer Name der Datei " + teskaro +
               ", einer Datei mit 2 Namen: beiseitegelegt wurde nur dieser Name, die Datei selbst ist unverändert.\n" +
               setAside(own, ownAside))
                  .toStdString());
    EXPECT_EQ(fileBytes(teskaro), teskaroBytes);
    EXPECT_EQ(QFileInfo(teskaro).ownerId(), member);
    EXPECT_TRUE(saveNames(L).isEmpty()) << projectNames(L).toStdString();
}
