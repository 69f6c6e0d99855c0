// How a replacement's file takes a database's name while the journals beside
// that name go: another file moved over the name at each step of the take
// (with its own -journal and -wal) stands with what lies beside it, and
// nothing of the file the copy displaced is removed while the copy does not
// stand there.

#include "AtTheCall.h"

#include "platform/sys/Files.h"
#include "platform/sys/Folders.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Landing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // the boxes' texts in German, whatever an earlier test left
        vb::setEnglish(false);
        sys::setCopyRandomHook([] { return QByteArray("AbC123"); });
        writeFile(at("quelle.mdb"), "neu");
    }
    void TearDown() override
    {
        sys::setCopyRandomHook({});
        sys::setBeforeRenameHook({});
        sys::setAfterRenameHook({});
    }
    QString at(const QString& name) const { return dir.path() + "/" + name; }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(nichts)");
    }
    // Another user's restore: its -journal and -wal first, then the file, by
    // rename over what stands at those names.
    void moveIn()
    {
        for (const auto& [name, bytes] : {std::pair{"-journal", "fremdes Journal"}, std::pair{"-wal", "fremdes WAL"}}) {
            writeFile(at("fremd") + name, bytes);
            ::rename(QFile::encodeName(at("fremd") + name).constData(), QFile::encodeName(target + name).constData());
        }
        writeFile(at("fremd"), "fremd");
        ::rename(QFile::encodeName(at("fremd")).constData(), QFile::encodeName(target).constData());
    }
    bool restoreStands() const { return readFile(target) == "fremd"; }
    // The copy of quelle.mdb over the target, its journals taken along; what
    // it threw, or "landed".
    QByteArray copy(sys::Replacing& r)
    {
        r.along = {"-journal", "-wal", "-shm"};
        const sys::Descriptor source(::open(QFile::encodeName(at("quelle.mdb")).constData(), O_RDONLY | O_CLOEXEC));
        try {
            sys::copyOpenFile(source.get(), at("quelle.mdb"), target, {}, {}, nullptr, &r);
        } catch (const vb::RuntimeError& e) {
            return QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
        }
        return "landed";
    }
    QString listing() const
    {
        QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.removeAll("quelle.mdb");
        return left.join(' ');
    }

    QTemporaryDir dir;
    QString target = at("ziel.mdb");
};

} // namespace

// The project's file with its -journal, -wal and -shm; the copy's exchange
// took it, and a restore is moved over the name right after the copy took
// the first of them, or the last: its -wal is never taken from beside it
// (a reader of the restore never misses what its -wal holds), the restore
// stands with its -journal and -wal, and the file the copy displaced is not
// removed while the copy does not stand at the name: it is set aside and named.
TEST_F(Landing, ARestoreMovedInWhileTheJournalsAreTakenStandsAndTheDisplacedFileIsSetAside)
{
    const char* const takenAfter[] = {"ziel.mdb-journal", "ziel.mdb-shm"};
    for (const char* after : takenAfter) {
        SCOPED_TRACE(after);
        for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            if (f != "quelle.mdb")
                QFile::remove(at(f));
        writeFile(target, "alt");
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            writeFile(target + suffix, QByteArray("alt") + suffix);
        sys::Replacing r;
        r.only = sys::ThisFile{sys::fileState(target)->identity()};
        bool movedIn = false, walMissing = false;
        QByteArray result;
        {
            const AtTheCall watching([](const NameCall&) { return 0; },
                                     [&](const NameCall& call) {
                                         if (!call.in(dir.path()))
                                             return;
                                         if (!movedIn && call.takes(dir.path(), after) && call.to) {
                                             moveIn();
                                             movedIn = true;
                                         } else if (movedIn && restoreStands() && !QFile::exists(target + "-wal")) {
                                             walMissing = true;
                                         }
                                     });
            result = copy(r);
        }
        ASSERT_TRUE(movedIn);
        EXPECT_FALSE(walMissing) << "the restore's -wal was taken from beside it";
        const QString aside = at("ziel.mdb.verdraengt-AbC123");
        EXPECT_EQ(result.toStdString(), ("75 Unter dem Namen " + target +
                                         " steht jetzt eine andere Datei als die geschriebene; die Datei, die dort "
                                         "stand, wurde nicht gelöscht, sondern beiseitegelegt: sie liegt jetzt unter " +
                                         aside + ".")
                                            .toStdString());
        EXPECT_EQ(readFile(target), "fremd");
        EXPECT_EQ(readFile(target + "-journal"), "fremdes Journal");
        EXPECT_EQ(readFile(target + "-wal"), "fremdes WAL");
        EXPECT_EQ(readFile(aside), "alt");
        // nothing at a copy's name is left
        EXPECT_FALSE(listing().contains(".tmp-")) << listing().toStdString();
    }
}

// A copy with no file it may displace named (the start's copy over the
// working copy) whose first rename did not land and left nothing at the
// name: its renewed attempt may put its file only where nothing stands. A
// restore moved in while it takes the journal that lay beside the empty
// name stands, and the copy says it did not land; no later attempt takes
// the restore for what the last rename put there.
TEST_F(Landing, ARenewedAttemptDisplacesNothingThatCameWhileItsJournalsWereTaken)
{
    int renames = 0;
    sys::setBeforeRenameHook([&](int, const QByteArray& temporary) {
        if (renames == 0) {
            writeFile(at("anders"), "anders");
            ::rename(QFile::encodeName(at("anders")).constData(), QFile::encodeName(at(temporary)).constData());
        }
    });
    sys::setAfterRenameHook([&](int, const QByteArray&) {
        // what the first rename put there goes, and leaves its journal
        if (renames++ == 0) {
            QFile::remove(target);
            writeFile(target + "-journal", "Journal von anders");
        }
    });
    bool movedIn = false;
    QByteArray result;
    {
        const AtTheCall watching([](const NameCall&) { return 0; },
                                 [&](const NameCall& call) {
                                     if (!movedIn && renames > 0 && call.takes(dir.path(), "ziel.mdb-journal") &&
                                         call.to) {
                                         moveIn();
                                         movedIn = true;
                                     }
                                 });
        sys::Replacing r;
        result = copy(r);
    }
    ASSERT_TRUE(movedIn);
    EXPECT_EQ(result.left(3), "75 ") << result.toStdString();
    EXPECT_TRUE(result.contains(sys::notLandedText(target).toUtf8())) << result.toStdString();
    EXPECT_EQ(readFile(target), "fremd");
    EXPECT_EQ(readFile(target + "-wal"), "fremdes WAL");
}

// A file the exchange took from the name that it may not displace, which
// cannot be put back (the disk fails the exchange back), is set aside with
// its journal; a file that came meanwhile at the name its journal would take
// there is never replaced: that journal stays where it lay, and the box
// names it.
TEST_F(Landing, AJournalSetAsideNeverReplacesAFileAtItsNewName)
{
    writeFile(target, "alt");
    sys::Replacing r;
    r.only = sys::ThisFile{sys::fileState(target)->identity()};
    sys::setBeforeRenameHook([&](int, const QByteArray&) {
        writeFile(at("fremd-journal"), "fremdes Journal");
        writeFile(at("fremd"), "fremd");
        ::rename(QFile::encodeName(at("fremd-journal")).constData(),
                 QFile::encodeName(target + "-journal").constData());
        ::rename(QFile::encodeName(at("fremd")).constData(), QFile::encodeName(target).constData());
    });
    const QString aside = at("ziel.mdb.verdraengt-AbC123");
    int exchanges = 0;
    bool planted = false;
    QByteArray result;
    {
        const AtTheCall failing([&](const NameCall& call) {
            if (!call.in(dir.path()))
                return 0;
            if ((call.flags & RENAME_EXCHANGE) && ++exchanges == 2)
                return EIO;
            // as the file is set aside, another comes at its journal's name
            if (call.to && QByteArray(call.to) == "ziel.mdb.verdraengt-AbC123" && !planted) {
                writeFile(aside + "-journal", "gepflanzt");
                planted = true;
            }
            return 0;
        });
        result = copy(r);
    }
    ASSERT_TRUE(planted);
    EXPECT_EQ(readFile(aside + "-journal"), "gepflanzt");
    EXPECT_EQ(readFile(aside), "fremd");
    EXPECT_EQ(readFile(target), "neu");
    EXPECT_EQ(readFile(target + "-journal"), "fremdes Journal");
    EXPECT_TRUE(result.contains(("Ihr Journal " + target + "-journal konnte nicht mitgenommen werden").toUtf8()))
        << result.toStdString();
}

// The file the exchange took from the name lies at the copy's temporary
// name until it goes; another file renamed over that name once the journals
// were taken (right after the last of them) is not the one taken: it stays.
TEST_F(Landing, AFileRenamedOverTheTemporaryNameAfterTheExchangeStays)
{
    writeFile(target, "alt");
    sys::Replacing r;
    r.only = sys::ThisFile{sys::fileState(target)->identity()};
    const QString temporary = at("ziel.mdb.tmp-AbC123");
    bool movedOver = false;
    QByteArray result;
    {
        const AtTheCall watching([](const NameCall&) { return 0; },
                                 [&](const NameCall& call) {
                                     if (!movedOver && call.to && call.takes(dir.path(), "ziel.mdb-shm")) {
                                         writeFile(at("fremd"), "fremd");
                                         movedOver = ::rename(QFile::encodeName(at("fremd")).constData(),
                                                              QFile::encodeName(temporary).constData()) == 0;
                                     }
                                 });
        result = copy(r);
    }
    ASSERT_TRUE(movedOver);
    EXPECT_EQ(result, "landed");
    EXPECT_EQ(readFile(target), "neu");
    EXPECT_EQ(readFile(temporary), "fremd");
}

// A file that did not land, handed to its caller: its temporary name goes
// only where it still leads to it. Here the first rename's file was taken
// from the name, and at the renewed attempt another file was renamed over
// the temporary name and a third came to the name: that one stands, and the
// one at the temporary name stays.
TEST_F(Landing, TheDescriptorOfAFileThatDidNotLandLeavesAnotherFileAtItsTemporaryName)
{
    const QString temporary = at("ziel.mdb.tmp-AbC123");
    int renames = 0;
    sys::setBeforeRenameHook([&](int, const QByteArray&) {
        if (renames == 1) {
            writeFile(at("anders"), "anders");
            ::rename(QFile::encodeName(at("anders")).constData(), QFile::encodeName(temporary).constData());
            writeFile(target, "dritte");
        }
    });
    sys::setAfterRenameHook([&](int, const QByteArray&) {
        if (renames++ == 0)
            QFile::remove(target);
    });
    sys::ReplacementFile out(target);
    ASSERT_TRUE(out.open());
    ASSERT_EQ(out.file().write("neu"), 3);
    EXPECT_FALSE(out.commit(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_EQ(renames, 1);
    EXPECT_TRUE(out.notLanded());
    const sys::Descriptor kept(out.takeDescriptor());
    char bytes[8] = {};
    EXPECT_EQ(::pread(kept.get(), bytes, sizeof bytes, 0), 3);
    EXPECT_STREQ(bytes, "neu");
    EXPECT_EQ(readFile(temporary), "anders");
    EXPECT_EQ(readFile(target), "dritte");
}
