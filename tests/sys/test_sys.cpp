#include "common/ChildCases.h"
#include "common/ErrorOf.h"
#include "common/FifoWaker.h"
#include "common/FileModeMask.h"
#include "common/InChild.h"
#include "common/PlantedFiles.h"
#include "common/QtWarnings.h"
#include "common/Responder.h"
#include "common/Seccomp.h"
#include "common/SecondGroup.h"
#include "common/TestDesktop.h"
#include "common/WithoutProc.h"
#include "common/WithoutSha256.h"

#include "platform/sys/FileLock.h"
#include "platform/sys/Files.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Settings.h"
#include "platform/sys/Sys.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "platform/vb/Variant.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void makeReadOnly(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

struct Folder : ::testing::Test {
    QTemporaryDir dir;
    QString at(const QString& name) const { return dir.filePath(name); }
};

} // namespace

// ---- settings store --------------------------------------------------------

TEST_F(Folder, SettingsRoundTripUnderApplicationSectionAndKey)
{
    const QString ini = at(QStringLiteral("store.ini"));
    sys::setSettingsFile(ini);
    EXPECT_EQ(sys::getSetting("KELSTOR", "Extras", "Datenbankpfad"), QString());
    EXPECT_EQ(sys::getSetting("KELSTOR", "Extras", "Datenbankpfad", "fehlt"), QStringLiteral("fehlt"));

    sys::saveSetting("KELSTOR", "Extras", "Datenbankpfad", "/srv/kestrova/daten");
    EXPECT_EQ(sys::getSetting("KELSTOR", "Extras", "Datenbankpfad"), QStringLiteral("/srv/kestrova/daten"));
    // Another section or application does not see it.
    EXPECT_EQ(sys::getSetting("KELSTOR", "Optionen", "Datenbankpfad"), QString());
    EXPECT_EQ(sys::getSetting("VELDRANO", "Extras", "Datenbankpfad"), QString());

    // The file itself: application as group, then section and value.
    const QString text = QString::fromUtf8(readFile(ini));
    EXPECT_TRUE(text.contains(QStringLiteral("[KELSTOR]"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Extras\\Datenbankpfad=/srv/kestrova/daten"))) << text.toStdString();
}

TEST_F(Folder, SettingsFileFromEnvironmentAsTheRunScriptWritesIt)
{
    const QString ini = at(QStringLiteral("run.ini"));
    writeFile(ini, "[KELSTOR]\nExtras\\Datenbankpfad=/opt/frame/db\n");
    sys::setSettingsFile({});
    const QByteArray old = qgetenv("VELDRANO_SETTINGS");
    qputenv("VELDRANO_SETTINGS", QFile::encodeName(ini));
    EXPECT_EQ(sys::settingsFile(), ini);
    EXPECT_EQ(sys::getSetting("KELSTOR", "Extras", "Datenbankpfad"), QStringLiteral("/opt/frame/db"));
    // A file set by a test wins over the environment.
    sys::setSettingsFile(at(QStringLiteral("other.ini")));
    EXPECT_EQ(sys::getSetting("KELSTOR", "Extras", "Datenbankpfad"), QString());
    if (old.isNull())
        qunsetenv("VELDRANO_SETTINGS");
    else
        qputenv("VELDRANO_SETTINGS", old);
}

TEST(Settings, DefaultStoreIsTheUsersKelstorFile)
{
    sys::setSettingsFile({});
    const QByteArray old = qgetenv("VELDRANO_SETTINGS");
    qunsetenv("VELDRANO_SETTINGS");
    EXPECT_TRUE(sys::settingsFile().endsWith(QStringLiteral("/KELSTOR/KELSTOR.ini")))
        << sys::settingsFile().toStdString();
    if (!old.isNull())
        qputenv("VELDRANO_SETTINGS", old);
}

// ---- files -----------------------------------------------------------------

TEST_F(Folder, ExistenceTellsFilesFromFolders)
{
    writeFile(at("a.mdb"), "x");
    EXPECT_TRUE(sys::fileExists(at("a.mdb")));
    EXPECT_FALSE(sys::folderExists(at("a.mdb")));
    EXPECT_TRUE(sys::folderExists(dir.path()));
    EXPECT_FALSE(sys::fileExists(dir.path()));
    EXPECT_FALSE(sys::fileExists(at("b.mdb")));
    EXPECT_FALSE(sys::folderExists(at("b")));
    EXPECT_FALSE(sys::fileExists(QString()));
    EXPECT_FALSE(sys::folderExists(QString()));
}

TEST_F(Folder, CopyReplacesTheDestinationWhole)
{
    writeFile(at("quelle.mdb"), QByteArray(300000, 'q'));
    writeFile(at("ziel.mdb"), QByteArray(500000, 'z'));
    sys::copyFile(at("quelle.mdb"), at("ziel.mdb"));
    EXPECT_EQ(readFile(at("ziel.mdb")), QByteArray(300000, 'q'));
    // Nothing of the temporary copy is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    sys::copyFile(at("quelle.mdb"), at("neu.mdb"));
    EXPECT_EQ(sys::fileSize(at("neu.mdb")), 300000);
}

// A shared project file lives by its group's rights: the copy that replaces
// it keeps its mode and group (its owner is whoever replaces it). A new file
// takes the source's mode.
TEST_F(Folder, CopyKeepsTheModeAndGroupOfTheFileItReplaces)
{
    const gid_t group = secondGroup();
    if (group == ::getegid())
        GTEST_SKIP() << "the test user is in no second group";
    writeFile(at("quelle.mdb"), "neu");
    writeFile(at("ziel.mdb"), "alt");
    const QByteArray quelle = QFile::encodeName(at("quelle.mdb")), ziel = QFile::encodeName(at("ziel.mdb"));
    ASSERT_EQ(::chmod(quelle.constData(), 0600), 0);
    ASSERT_EQ(::chown(ziel.constData(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod(ziel.constData(), 0664), 0);
    sys::copyFile(at("quelle.mdb"), at("ziel.mdb"));
    EXPECT_EQ(readFile(at("ziel.mdb")), QByteArray("neu"));
    struct stat st {};
    ASSERT_EQ(::stat(ziel.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(st.st_gid, group);

    sys::copyFile(at("quelle.mdb"), at("neu.mdb"));
    ASSERT_EQ(::stat(QFile::encodeName(at("neu.mdb")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // a new file: the source's mode through the mask, as cp gives it
    ASSERT_EQ(::chmod(quelle.constData(), 0664), 0);
    const mode_t mask = ::umask(022);
    sys::copyFile(at("quelle.mdb"), at("kopie.mdb"));
    ::umask(mask);
    ASSERT_EQ(::stat(QFile::encodeName(at("kopie.mdb")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

namespace {
// Root's right to give a file any group, taken from this thread for a while
// (capabilities are the thread's own): it then replaces a file as a user
// outside the file's group does.
class WithoutChownRight {
public:
    WithoutChownRight()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct less[2] = {saved_[0], saved_[1]};
        less[CAP_CHOWN / 32].effective &= ~(1u << (CAP_CHOWN % 32));
        dropped_ = ::syscall(SYS_capset, &header_, less) == 0;
    }
    ~WithoutChownRight()
    {
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    bool dropped() const { return dropped_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

bool inGroup(gid_t group)
{
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    return ::getegid() == group || std::find(groups, groups + std::max(n, 0), group) != groups + std::max(n, 0);
}
} // namespace

// A file of a group its replacer is not in gets the replacer's group, and
// that group no more rights than everybody: the old group's rights are not
// handed to another group.
TEST_F(Folder, CopyGivesAGroupItCannotKeepNoMoreThanEverybody)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file a group it is not in";
    const gid_t group = secondGroup();
    if (inGroup(group))
        GTEST_SKIP() << "root is in the second group";
    struct Case {
        mode_t old, expected;
    };
    for (const Case c : {Case{0664, 0644}, Case{0660, 0600}, Case{0640, 0600}, Case{0666, 0666}, Case{0604, 0644}}) {
        SCOPED_TRACE(QString::number(c.old, 8).toStdString());
        writeFile(at("quelle.mdb"), "neu");
        writeFile(at("ziel.mdb"), "alt");
        const QByteArray ziel = QFile::encodeName(at("ziel.mdb"));
        ASSERT_EQ(::chown(ziel.constData(), uid_t(-1), group), 0);
        ASSERT_EQ(::chmod(ziel.constData(), c.old), 0);
        {
            WithoutChownRight user;
            ASSERT_TRUE(user.dropped());
            sys::copyFile(at("quelle.mdb"), at("ziel.mdb"));
        }
        EXPECT_EQ(readFile(at("ziel.mdb")), QByteArray("neu"));
        struct stat st {};
        ASSERT_EQ(::stat(ziel.constData(), &st), 0);
        EXPECT_NE(st.st_gid, group);
        EXPECT_EQ(st.st_mode & 07777, c.expected);
    }
}

TEST_F(Folder, CopyFailuresRaiseThePlatformErrors)
{
    writeFile(at("quelle.mdb"), "neu");
    writeFile(at("gesperrt.mdb"), "alt");
    makeReadOnly(at("gesperrt.mdb"));
    EXPECT_EQ(errorOf([&] { sys::copyFile(at("fehlt.mdb"), at("x.mdb")); }), vb::errFileNotFound);
    EXPECT_EQ(errorOf([&] { sys::copyFile(at("quelle.mdb"), at("kein/x.mdb")); }), vb::errPathNotFound);
    EXPECT_EQ(errorOf([&] { sys::copyFile(at("quelle.mdb"), at("gesperrt.mdb")); }), 70);
    EXPECT_EQ(readFile(at("gesperrt.mdb")), QByteArray("alt"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Whatever is no regular file at the source's name is refused as what it is
// (75), a link also where it leads to a file or nowhere; "not found" (53)
// only when nothing is there. The destination stays as it was, no FIFO is
// waited on.
TEST_F(Folder, CopyRefusesWhatIsNoFileAtTheSourcesNameAsWhatItIs)
{
    writeFile(at("ziel.mdb"), "alt");
    const auto copied = [&](const QString& source, bool english) {
        return inChild(
            [&] {
                vb::setEnglish(english);
                try {
                    sys::copyFile(source, at("ziel.mdb"));
                    return QByteArray("copied");
                } catch (const vb::RuntimeError& e) {
                    return QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
                }
            },
            std::chrono::seconds(3));
    };
    int round = 0;
    for (const PlantCase& c : kPlants) {
        SCOPED_TRACE(c.name);
        const bool english = ++round % 2 == 0;
        const QString source = at(QStringLiteral("quelle-%1.mdb").arg(QLatin1String(c.name)));
        QTemporaryDir elsewhere;
        Planted planted(c, source, elsewhere.path());
        ASSERT_TRUE(planted.planted());
        const ChildOutcome outcome = copied(source, english);
        EXPECT_TRUE(outcome.done) << "not done within 3 s";
        EXPECT_EQ(outcome.written.toStdString(), ("75 " + planted.fileText(english)).toStdString());
        planted.expectUntouched();
        EXPECT_EQ(readFile(at("ziel.mdb")), QByteArray("alt"));
    }
    const ChildOutcome missing = copied(at("fehlt.mdb"), false);
    EXPECT_TRUE(missing.done);
    EXPECT_EQ(missing.written.toStdString(), ("53 Datei nicht gefunden: " + at("fehlt.mdb")).toStdString());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ziel.mdb")});
}

// A copy whose process is killed before the rename leaves its temporary file:
// that and nothing that merely looks like it goes.
TEST_F(Folder, LeftoversOfInterruptedCopiesAreToldFromOtherFiles)
{
    writeFile(at("quelle.mdb"), "neu");
    writeFile(at("VELDRANO.mdb"), "alt");
    QString temporary;
    // at the rename, the file has its temporary name
    sys::setBeforeRenameHook([&](int, const QByteArray& name) {
        temporary = QFile::decodeName(name);
        ASSERT_EQ(::link(QFile::encodeName(at(temporary)).constData(), QFile::encodeName(at("gehalten")).constData()),
                  0);
    });
    sys::copyFile(at("quelle.mdb"), at("VELDRANO.mdb"));
    sys::setBeforeRenameHook({});
    ASSERT_FALSE(temporary.isEmpty());
    ASSERT_TRUE(QFile::rename(at("gehalten"), at(temporary))); // as the killed copy left it
    EXPECT_TRUE(sys::isCopyLeftover(temporary, at("VELDRANO.mdb")));
    writeFile(at("VELDRANO.mdb.tmp-Zz0912"), "x");

    const QStringList others = {"VELDRANO.mdb.backup",
                                "VELDRANO.mdb.tmp-abc12",
                                "VELDRANO.mdb.tmp-abc1234",
                                "VELDRANO.mdb.tmp-ab-cde",
                                "VELDRANO.mdb.tmp-äbcdef",
                                "veldrano.mdb.tmp-abcdef",
                                "TESKARO.mdb.tmp-abcdef",
                                "VELDRANO.mdb.abcdef",
                                "VELDRANO.mdb-journal",
                                "xVELDRANO.mdb.tmp-abcdef",
                                "quelle.mdb"};
    for (const QString& n : others)
        if (!QFile::exists(at(n)))
            writeFile(at(n), "eigen");
    ASSERT_TRUE(QDir(dir.path()).mkdir("VELDRANO.mdb.tmp-Ordner"));
    ASSERT_TRUE(QFile::link(at("quelle.mdb"), at("VELDRANO.mdb.tmp-Verweis")));

    sys::removeCopyLeftovers(at("VELDRANO.mdb"));
    EXPECT_FALSE(QFile::exists(at(temporary)));
    EXPECT_FALSE(QFile::exists(at("VELDRANO.mdb.tmp-Zz0912")));
    for (const QString& n : others)
        EXPECT_TRUE(QFile::exists(at(n))) << n.toStdString();
    EXPECT_TRUE(sys::folderExists(at("VELDRANO.mdb.tmp-Ordner")));
    EXPECT_TRUE(QFileInfo(at("VELDRANO.mdb.tmp-Verweis")).isSymLink());
    EXPECT_EQ(readFile(at("VELDRANO.mdb")), QByteArray("neu"));
}

// Where a file cannot be made without a name (NFS and other network shares
// answer O_TMPFILE with EOPNOTSUPP), the copy is made under a name of its own
// (O_EXCL), renamed by that name over the destination, and removed wherever
// it does not take the destination's place: a failing check, a step before
// the rename that throws, a replacement never committed.
TEST_F(Folder, WithoutNamelessFilesACopyGoesByANameOfItsOwn)
{
    enum class Stop { None, Check, BeforeReplace, Uncommitted };
    struct Case {
        const char* what;
        bool there;
        Stop stop;
        const char* outcome; // and how many temporary files each step saw
    } const cases[] = {
        {"over a file", true, Stop::None, "copied 1 1"},
        {"a new file", false, Stop::None, "copied 1 1"},
        {"its check fails", true, Stop::Check, "stopped 1"},
        {"a step before the rename throws", true, Stop::BeforeReplace, "stopped 1 1"},
        {"never committed", true, Stop::Uncommitted, "left 1"},
    };
    const QString target = at("ziel.mdb");
    const auto temporaries = [&] {
        QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeIf([&](const QString& n) { return !sys::isCopyLeftover(n, target); });
        return names;
    };
    writeFile(at("quelle.mdb"), "neu");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(target);
        if (c.there)
            writeFile(target, "alt");
        const ChildOutcome outcome = inChild(
            [&] {
                if (!seccomp::withoutNamelessFiles())
                    return QByteArray("no filter");
                QByteArray seen;
                const auto look = [&](Stop here) {
                    seen += ' ' + QByteArray::number(temporaries().size());
                    if (c.stop == here)
                        throw std::runtime_error("stopped");
                };
                try {
                    if (c.stop == Stop::Uncommitted) {
                        sys::ReplacementFile out(target);
                        if (!out.open() || out.file().write("neu") != 3 || !out.file().flush())
                            return QByteArray("not written");
                        look(Stop::None);
                        return "left" + seen;
                    }
                    sys::copyFile(
                        at("quelle.mdb"), target, [&] { look(Stop::BeforeReplace); },
                        [&](int, int) { look(Stop::Check); });
                    return "copied" + seen;
                } catch (const std::runtime_error&) {
                    return "stopped" + seen;
                } catch (const vb::RuntimeError& e) {
                    return QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
                }
            },
            std::chrono::seconds(5));
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(outcome.written.toStdString(), c.outcome);
        EXPECT_EQ(readFile(target), QByteArray(c.stop == Stop::None ? "neu" : "alt"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' '),
                  "quelle.mdb ziel.mdb");
    }
}

// Where a copy goes by a name of its own (no files without a name), a file
// already at that name (another user's, planted in a shared folder) is
// neither written nor truncated: the copy takes the next name.
TEST_F(Folder, ACopysOwnNameNeverWritesAFileAlreadyThere)
{
    writeFile(at("quelle.mdb"), "neu");
    writeFile(at("ziel.mdb"), "alt");
    writeFile(at("ziel.mdb.tmp-AAAAAA"), "eines anderen");
    const ChildOutcome outcome = inChild(
        [&] {
            if (!seccomp::withoutNamelessFiles())
                return QByteArray("no filter");
            QByteArray names;
            sys::setCopyRandomHook([&] {
                names += names.isEmpty() ? "AAAAAA" : " BBBBBB";
                return names.right(6);
            });
            try {
                sys::copyFile(at("quelle.mdb"), at("ziel.mdb"));
                return "copied, tried " + names;
            } catch (const vb::RuntimeError& e) {
                return QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
            }
        },
        std::chrono::seconds(5));
    ASSERT_TRUE(outcome.done);
    EXPECT_EQ(outcome.written.toStdString(), "copied, tried AAAAAA BBBBBB");
    EXPECT_EQ(readFile(at("ziel.mdb")), "neu");
    EXPECT_EQ(readFile(at("ziel.mdb.tmp-AAAAAA")), "eines anderen");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' '),
              "quelle.mdb ziel.mdb ziel.mdb.tmp-AAAAAA");
}

// Whoever may write the destination's folder (the group of a shared project)
// can rename a file of theirs over the copy's temporary name before the copy
// is renamed: then that file would stand at the destination's name. The copy,
// still open, is put there once more; where that keeps happening, the copy
// says so (75) instead of passing for done. The written file is checked while
// only its owner may write it, whatever rights it gets afterwards; nothing of
// the copy is left beside it. With and without files made without a name.
TEST_F(Folder, ACopyWhoseNameIsTakenMeanwhileIsPutThereAgainOrSaysItDidNotLand)
{
    const struct {
        const char* what;
        bool named;
        int moves; // how often another file is moved over the temporary name
        const char* outcome;
        const char* content;
        int checkFails = 0; // the check of that attempt finds the copy damaged
    } cases[] = {
        {"once", false, 1, "copied, checked 600 600", "neu"},
        {"each time", false, 99, "75 did not land, checked 600 600 600", "fremd"},
        {"once, by a name of its own", true, 1, "copied, checked 600 600", "neu"},
        {"each time, by a name of its own", true, 99, "75 did not land, checked 600 600 600", "fremd"},
        // once another file has stood there, a renewed attempt that fails
        // otherwise is still "did not land", with its reason
        {"once, then the renewed copy is damaged", false, 1,
         "75 did not land Der erneute Versuch scheiterte: beschädigt, checked 600 600", "fremd", 2},
    };
    const QString target = at("ziel.mdb");
    writeFile(at("quelle.mdb"), "neu");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(target, "alt");
        ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                      QFileDevice::ReadOther));
        const ChildOutcome outcome = inChild(
            [&] {
                if (c.named && !seccomp::withoutNamelessFiles())
                    return QByteArray("no filter");
                int moved = 0;
                sys::setBeforeRenameHook([&](int folder, const QByteArray& temporary) {
                    if (moved++ >= c.moves)
                        return;
                    writeFile(at("fremd"), "fremd");
                    ::renameat(AT_FDCWD, QFile::encodeName(at("fremd")).constData(), folder, temporary.constData());
                });
                QByteArray checked = ", checked";
                int checks = 0;
                const auto check = [&](int fd, int) {
                    struct stat st {};
                    ::fstat(fd, &st);
                    checked += ' ' + QByteArray::number(st.st_mode & 0777, 8);
                    if (++checks == c.checkFails)
                        vb::raise(3343, "beschädigt");
                };
                try {
                    sys::copyFile(at("quelle.mdb"), target, {}, check);
                    return "copied" + checked;
                } catch (const vb::RuntimeError& e) {
                    const QString told = sys::notLandedText(target);
                    if (!e.description().startsWith(told))
                        return QByteArray::number(e.number()) + ' ' + e.description().toUtf8() + checked;
                    return QByteArray::number(e.number()) + " did not land" +
                           e.description().mid(told.size()).toUtf8() + checked;
                }
            },
            std::chrono::seconds(5));
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(outcome.written.toStdString(), c.outcome);
        EXPECT_EQ(readFile(target), QByteArray(c.content));
        if (readFile(target) == "neu") {
            EXPECT_EQ(QFileInfo(target).permissions() & 0x777, 0x664); // the replaced file's
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' '),
                  "quelle.mdb ziel.mdb");
    }
}

// Without /proc (a container, a chroot) a file made without a name cannot be
// given one: the copy is made under a name of its own then, over a file and
// as a new one, and in the user's held folder too; the user's folder is held
// and the file mode mask learnt without /proc as well. Here /proc is hidden
// in a child's own mount namespace.
TEST_F(Folder, WithoutProcACopyGoesByANameOfItsOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: /proc cannot be hidden";
    writeFile(at("quelle.mdb"), "neu");
    writeFile(at("ziel.mdb"), "alt");
    ASSERT_TRUE(QDir().mkdir(at("KELSTOR")));
    const QString mine = at("KELSTOR/BENUTZER/MUELLER");
    QTemporaryDir elsewhere;
    const ChildOutcome outcome = inChild(
        [&] {
            if (const QByteArray why = hideProc(); !why.isEmpty())
                return "not hidden: " + why;
            ::umask(027);
            QByteArray out =
                sys::newFilePermissions() == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser | QFileDevice::ReadGroup)
                    ? "mask 027"
                    : "mask not 027";
            try {
                sys::copyFile(at("quelle.mdb"), at("ziel.mdb"));
                sys::copyFile(at("quelle.mdb"), at("neu.mdb"));
                const auto held = sys::holdOwnFolder(at("KELSTOR"), "BENUTZER", "MUELLER");
                // the held folder reached by its descriptor, not by its name
                const QByteArray m = QFile::encodeName(mine);
                if (::rename(m.constData(), QFile::encodeName(at("KELSTOR/ALT")).constData()) != 0 ||
                    ::symlink(QFile::encodeName(elsewhere.path()).constData(), m.constData()) != 0)
                    return QByteArray("not moved");
                sys::copyFile(at("quelle.mdb"), mine + "/VELDRANO.mdb");
                return out + ", copied";
            } catch (const vb::RuntimeError& e) {
                return out + ", " + QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
            }
        },
        std::chrono::seconds(5));
    ASSERT_TRUE(outcome.done);
    if (outcome.written.startsWith("not hidden: "))
        GTEST_SKIP() << "/proc " << outcome.written.constData();
    EXPECT_EQ(outcome.written.toStdString(), "mask 027, copied");
    EXPECT_EQ(readFile(at("ziel.mdb")), QByteArray("neu"));
    EXPECT_EQ(readFile(at("neu.mdb")), QByteArray("neu"));
    EXPECT_EQ(readFile(at("KELSTOR/ALT/VELDRANO.mdb")), QByteArray("neu"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' '), "neu.mdb quelle.mdb ziel.mdb");
    EXPECT_EQ(QDir(at("KELSTOR/ALT")).entryList(QDir::Files | QDir::Hidden).join(' '), "VELDRANO.mdb");
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden).join(' '), "");
}

// A folder's owner can rename what lies in it: once the user's folder is
// held, every step the program takes on a file in it by name (made, opened,
// looked at, copied over, renamed, removed) is taken in the held folder,
// even when its name has since been given to a link to somewhere else; and
// a name beside the held folder that merely begins with its name is not
// taken for a file in it. The frame folder is reached through a link, so the
// program's name for the held folder is not the kernel's.
TEST_F(Folder, FilesOfAHeldFolderAreReachedThroughItWhateverItsNameLeadsTo)
{
    ASSERT_TRUE(QDir().mkdir(at("KELSTOR")));
    ASSERT_TRUE(QFile::link(at("KELSTOR"), at("VERWEIS")));
    const auto held = sys::holdOwnFolder(at("VERWEIS"), "BENUTZER", "MUELLER");
    const QString mine = at("VERWEIS/BENUTZER/MUELLER");
    const QString moved = at("KELSTOR/BENUTZER/ALT");
    QTemporaryDir elsewhere;
    const auto in = [&](const QString& name) { return mine + "/" + name; };
    const auto held_ = [&](const QString& name) { return moved + "/" + name; };
    const auto there = [&](const QString& name) { return elsewhere.filePath(name); };
    // beside the held folder, a name that begins with its name
    writeFile(mine + ".mdb", "daneben");
    for (const char* name : {"VELDRANO.mdb", "ALT.mdb", "WEG.mdb", "VELDRANO.mdb.tmp-abc123"}) {
        writeFile(in(name), QByteArray("mein ") + name);
        writeFile(there(name), QByteArray("fremd ") + name);
    }
    writeFile(at("neu.mdb"), "neu");
    ASSERT_EQ(::rename(QFile::encodeName(mine).constData(), QFile::encodeName(moved).constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), QFile::encodeName(mine).constData()), 0);
    const QStringList elsewhereBefore = QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden);

    EXPECT_TRUE(sys::fileExists(in("ALT.mdb")));
    EXPECT_EQ(sys::fileSize(in("ALT.mdb")), qint64(QByteArray("mein ALT.mdb").size()));
    sys::copyFile(at("neu.mdb"), in("VELDRANO.mdb"));
    sys::copyFile(at("neu.mdb"), in("NEU.mdb"));
    sys::removeCopyLeftovers(in("VELDRANO.mdb"));
    sys::deleteFile(in("WEG.mdb"));
    EXPECT_EQ(sys::unlinkChecked(QFile::encodeName(in("NEU.mdb")).constData()), 0);
    sys::NotRegular what;
    const int fd = sys::openRegularFile(in("GEMACHT.mdb"), O_RDWR | O_CREAT | O_EXCL, &what, 0600);
    EXPECT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(sys::fileSize(mine + ".mdb"), qint64(QByteArray("daneben").size()));

    EXPECT_EQ(QDir(moved).entryList(QDir::Files | QDir::Hidden),
              QStringList({"ALT.mdb", "GEMACHT.mdb", "VELDRANO.mdb"}));
    EXPECT_EQ(readFile(held_("VELDRANO.mdb")), QByteArray("neu"));
    EXPECT_EQ(readFile(held_("ALT.mdb")), QByteArray("mein ALT.mdb"));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), elsewhereBefore);
    for (const QString& name : elsewhereBefore)
        EXPECT_EQ(readFile(there(name)), "fremd " + name.toUtf8()) << name.toStdString();
    EXPECT_EQ(readFile(mine + ".mdb"), QByteArray("daneben"));
}

// A held folder's own names (what SQLite is given for a file in it) lead to
// its files through its descriptor, whatever its path leads to since: the
// file by its last part, a file in a folder below it, the folder itself with
// or without a last '/'. A name of that form that the folder did not give
// (a number never given, one written with a leading zero, one too large,
// digits run on into letters) is only a path, at which nothing stands.
TEST_F(Folder, AHeldFolderNamesItsFilesByNamesOfItsOwn)
{
    ASSERT_TRUE(QDir().mkdir(at("KELSTOR")));
    const auto held = sys::holdOwnFolder(at("KELSTOR"), "BENUTZER", "MUELLER");
    const QString mine = at("KELSTOR/BENUTZER/MUELLER");
    ASSERT_TRUE(QDir().mkdir(mine + "/UNTER"));
    writeFile(mine + "/VELDRANO.mdb", "mein");
    writeFile(mine + "/UNTER/B.mdb", "unten");
    const QByteArray own = QFile::encodeName(sys::heldName(mine + "/VELDRANO.mdb"));
    ASSERT_TRUE(own.startsWith("/.")) << own.constData();
    EXPECT_EQ(held->nameOf("VELDRANO.mdb"), own);
    const QByteArray folder = own.left(own.lastIndexOf('/'));
    // the folder's path given to another folder
    ASSERT_EQ(::rename(QFile::encodeName(mine).constData(), QFile::encodeName(at("KELSTOR/BENUTZER/ALT")).constData()),
              0);
    ASSERT_TRUE(QDir().mkdir(mine));
    writeFile(mine + "/VELDRANO.mdb", "fremd");

    const auto look = [](const QByteArray& name) -> std::string {
        struct stat st {};
        if (sys::statChecked(name.constData(), &st, false) != 0)
            return std::strerror(errno);
        if (S_ISDIR(st.st_mode))
            return "folder";
        sys::NotRegular what;
        const int fd = sys::openChecked(name.constData(), O_RDONLY, 0, &what);
        if (fd < 0)
            return std::strerror(errno);
        char text[16] = {};
        const ssize_t n = ::read(fd, text, sizeof text);
        ::close(fd);
        return std::string(text, size_t(std::max<ssize_t>(n, 0)));
    };
    const QByteArray number = folder.mid(2);
    const struct {
        QByteArray name;
        std::string leadsTo;
    } cases[] = {
        {own, "mein"},
        {folder + "/UNTER/B.mdb", "unten"},
        {folder, "folder"},
        {folder + "/", "folder"},
        {"/.0" + number + "/VELDRANO.mdb", std::strerror(ENOENT)},
        {"/.60000/VELDRANO.mdb", std::strerror(ENOENT)},
        {"/.70000/VELDRANO.mdb", std::strerror(ENOENT)},
        {"/.1234567890123/VELDRANO.mdb", std::strerror(ENOENT)},
        {folder + "x/VELDRANO.mdb", std::strerror(ENOENT)},
        // a name in it that is a path of its own
        {folder + "/" + QFile::encodeName(mine) + "/VELDRANO.mdb", std::strerror(ENOENT)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(look(c.name), c.leadsTo) << c.name.constData();
}

// SQLite's words name a file by the name it was given: a held folder's own
// name is put back as the folder's path before the user reads it, and
// nothing else that merely looks like one.
TEST_F(Folder, AHeldFolderOwnNamesAreShownAsItsPath)
{
    ASSERT_TRUE(QDir().mkdir(at("KELSTOR")));
    const auto held = sys::holdOwnFolder(at("KELSTOR"), "BENUTZER", "MUELLER");
    const QString mine = QFileInfo(at("KELSTOR/BENUTZER/MUELLER")).canonicalFilePath();
    const QString own = QString::fromUtf8(held->nameOf("VELDRANO.mdb"));
    const QString folder = own.left(own.lastIndexOf(u'/'));
    const struct {
        QString text, shown;
    } cases[] = {
        {"unable to open database: " + own, "unable to open database: " + mine + "/VELDRANO.mdb"},
        {own + " and '" + own + "-journal'", mine + "/VELDRANO.mdb and '" + mine + "/VELDRANO.mdb-journal'"},
        {"/home/x" + own, "/home/x" + own},
        {"/.0" + folder.mid(2) + "/VELDRANO.mdb", "/.0" + folder.mid(2) + "/VELDRANO.mdb"},
        {"/.60000/VELDRANO.mdb", "/.60000/VELDRANO.mdb"},
        {"database is locked", "database is locked"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::withHeldPaths(c.text).toStdString(), c.shown.toStdString());
}

// A held folder let go that gave names of its own: a name of its own then
// stands for the file by the folder's path; its descriptor's number is kept
// from every other file (a call that found the folder held just before finds
// no folder there, never another one); the folder itself is not kept open.
TEST_F(Folder, AHeldFolderLetGoKeepsItsNumberFromOtherFiles)
{
    ASSERT_TRUE(QDir().mkdir(at("KELSTOR")));
    auto held = sys::holdOwnFolder(at("KELSTOR"), "BENUTZER", "MUELLER");
    const QString mine = at("KELSTOR/BENUTZER/MUELLER");
    const QByteArray own = held->nameOf("VELDRANO.mdb");
    const int fd = held->fd();
    struct stat before {};
    ASSERT_EQ(::fstat(fd, &before), 0);
    held.reset();
    writeFile(mine + "/VELDRANO.mdb", "beim Pfad");
    struct stat st {};
    ASSERT_EQ(sys::statChecked(own.constData(), &st, false), 0);
    EXPECT_EQ(st.st_size, 9);

    struct stat after {};
    ASSERT_EQ(::fstat(fd, &after), 0) << "the number was freed";
    EXPECT_FALSE(S_ISDIR(after.st_mode));
    EXPECT_FALSE(sys::sameFile(before, after));
    std::vector<int> opened;
    for (int i = 0; i < 8; ++i)
        opened.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(std::find(opened.begin(), opened.end(), fd), opened.end());
    for (const int o : opened)
        ::close(o);
    // a call by a name in it fails rather than reaching any folder
    EXPECT_NE(::fstatat(fd, "VELDRANO.mdb", &st, 0), 0);
}

// A rename that must never replace what stands at its target: refused with
// EEXIST and nothing moved, also where the file system cannot rename without
// replacing (renameat2's flag refused: a link and an unlink) or has no links
// either (the target looked at first). Through the held folder each time.
TEST_F(Folder, ARenameWithoutReplacingLeavesWhatStandsAtItsTarget)
{
    const struct {
        const char* what;
        std::function<bool()> filter;
    } cases[] = {
        {"renameat2", [] { return true; }},
        {"no RENAME_NOREPLACE",
         [] {
             return seccomp::refuse({{SYS_renameat2, EINVAL}});
         }},
        {"no links either",
         [] {
             return seccomp::refuse({{SYS_renameat2, EINVAL}, {SYS_linkat, EPERM}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir(at("BENUTZER")).removeRecursively());
        const QString mine = at("BENUTZER/MUELLER");
        const ChildOutcome outcome = inChild(
            [&] {
                const auto held = sys::holdOwnFolder(dir.path(), "BENUTZER", "MUELLER");
                for (const char* name : {"KOPIE.mdb", "FRUEHER.mdb"})
                    writeFile(mine + "/" + name, name);
                if (!c.filter())
                    return QByteArray("no filter");
                const auto move = [&](const char* from, const char* to) {
                    errno = 0;
                    const int r = sys::renameNoReplaceChecked(QFile::encodeName(mine + "/" + from).constData(),
                                                              QFile::encodeName(mine + "/" + to).constData());
                    return QByteArray::number(r) + (r ? QByteArray(" ") + ::strerrorname_np(errno) : QByteArray());
                };
                const QByteArray over = move("KOPIE.mdb", "FRUEHER.mdb");
                return over + ", " + move("KOPIE.mdb", "BEISEITE.mdb");
            },
            std::chrono::seconds(5));
        ASSERT_TRUE(outcome.done);
        EXPECT_EQ(outcome.written, "-1 EEXIST, 0");
        EXPECT_EQ(QDir(mine).entryList(QDir::Files), QStringList({"BEISEITE.mdb", "FRUEHER.mdb"}));
        EXPECT_EQ(readFile(mine + "/FRUEHER.mdb"), "FRUEHER.mdb");
        EXPECT_EQ(readFile(mine + "/BEISEITE.mdb"), "KOPIE.mdb");
    }
}

// A copy that may displace only one file at its destination's name: where
// another stands there (moved in before the rename or right after it, or the
// file written to where it may go only as it was), that stays with its
// journal, nothing of it is displaced, and the displaced file's journals go
// only once the copy stands at the name; the file that may go is displaced
// and gone. A file that may go but is gone before the rename is no name
// with nothing at it. Where the journals cannot go (displacing throws), what
// stood at the name stands there again. The same where the file system
// refuses the exchange and the rename without replacing (EINVAL): a look
// just before the rename.
TEST_F(Folder, ACopyDisplacesOnlyWhatItMay)
{
    enum class Only { File, AsItWas, Nothing };
    enum class Comes { None, MovedIn, WrittenTo, Removed, MovedInAfter, RemovedAfter, JournalsStay };
    const struct {
        const char* what;
        Only only;
        Comes comes;
        const char* outcome;                   // and whether displacing ran
        const char* there;                     // at the name, and beside it at its journal's
        const char* withoutExchange = nullptr; // the outcome there, where it differs
        const char* thereWithoutExchange = nullptr; // and what is at the name then, where it differs
    } cases[] = {
        {"the file", Only::File, Comes::None, "displacing, landed", "neu, "},
        {"another moved in", Only::File, Comes::MovedIn, "other there", "fremd, fremdes Journal"},
        {"the file, written to", Only::File, Comes::WrittenTo, "displacing, landed", "neu, "},
        {"the file, gone", Only::File, Comes::Removed, "other there", ", altes Journal"},
        {"the file, another moved in after the rename", Only::File, Comes::MovedInAfter, "set aside",
         "fremd, fremdes Journal", "displacing, other there"},
        // the file taken goes back where nothing stands at the name
        {"the file, the copy removed right after the exchange", Only::File, Comes::RemovedAfter, "other there",
         "alt, altes Journal", "displacing, other there", ", "},
        {"the file, its journals stay", Only::File, Comes::JournalsStay, "displacing, 75 bleibt", "alt, altes Journal"},
        {"the file as it was", Only::AsItWas, Comes::None, "displacing, landed", "neu, "},
        {"as it was, but written to", Only::AsItWas, Comes::WrittenTo, "other there", "alt und mehr, altes Journal"},
        {"as it was, but another moved in", Only::AsItWas, Comes::MovedIn, "other there", "fremd, fremdes Journal"},
        {"as it was, but gone", Only::AsItWas, Comes::Removed, "other there", ", altes Journal"},
        {"as it was, another moved in after the rename", Only::AsItWas, Comes::MovedInAfter, "set aside",
         "fremd, fremdes Journal", "displacing, other there"},
        // what lies beside a name with nothing at it is nobody's
        {"nothing", Only::Nothing, Comes::None, "displacing, landed", "neu, "},
        {"nothing, but one moved in", Only::Nothing, Comes::MovedIn, "other there", "fremd, fremdes Journal"},
        {"nothing, one moved in after the rename", Only::Nothing, Comes::MovedInAfter, "other there",
         "fremd, fremdes Journal"},
        {"nothing, its journals stay", Only::Nothing, Comes::JournalsStay, "displacing, 75 bleibt", ", "},
    };
    const struct {
        const char* what;
        std::function<bool()> filter;
    } systems[] = {
        {"renameat2", [] { return true; }},
        {"no RENAME_EXCHANGE, no RENAME_NOREPLACE",
         [] {
             return seccomp::refuse({{SYS_renameat2, EINVAL, 4, unsigned(RENAME_EXCHANGE | RENAME_NOREPLACE), true}});
         }},
    };
    const QString target = at("ziel.mdb"), journal = target + "-journal";
    // an administrator's restore: its journal first, then the file
    const auto moveIn = [&] {
        writeFile(at("fremd-journal"), "fremdes Journal");
        writeFile(at("fremd"), "fremd");
        ::rename(QFile::encodeName(at("fremd-journal")).constData(), QFile::encodeName(journal).constData());
        ::rename(QFile::encodeName(at("fremd")).constData(), QFile::encodeName(target).constData());
    };
    writeFile(at("quelle.mdb"), "neu");
    for (const auto& system : systems)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(system.what) + ": " + c.what);
            QFile::remove(target);
            QFile::remove(journal);
            for (const QString& aside : QDir(dir.path()).entryList({"ziel.mdb.verdraengt-*"}, QDir::Files))
                QFile::remove(dir.path() + "/" + aside);
            if (c.only != Only::Nothing) {
                writeFile(target, "alt");
                writeFile(journal, "altes Journal");
            }
            const bool exchanging = system.what[0] == 'r';
            const ChildOutcome outcome = inChild(
                [&] {
                    if (!system.filter())
                        return QByteArray("no filter");
                    // the kernel answers as the file system would
                    const bool refused =
                        ::renameat2(AT_FDCWD, "/nicht-da", AT_FDCWD, "/auch-nicht", RENAME_EXCHANGE) != 0 &&
                        errno == EINVAL;
                    if (refused == exchanging)
                        return QByteArray("the flags answered otherwise");
                    sys::Replacing r;
                    const std::optional<sys::FileState> was = sys::fileState(target);
                    if (c.only == Only::Nothing)
                        r.only = sys::NothingMayStand{};
                    else if (c.only == Only::AsItWas)
                        r.only = sys::ThisFileAsItWas{*was};
                    else
                        r.only = sys::ThisFile{was->identity()};
                    bool once = false;
                    sys::setBeforeRenameHook([&](int, const QByteArray&) {
                        if (std::exchange(once, true))
                            return;
                        if (c.comes == Comes::MovedIn) {
                            moveIn();
                        } else if (c.comes == Comes::Removed) {
                            QFile::remove(target);
                        } else if (c.comes == Comes::WrittenTo) {
                            QFile f(target);
                            if (f.open(QIODevice::Append))
                                f.write(" und mehr");
                        }
                    });
                    bool after = false;
                    sys::setAfterRenameHook([&](int, const QByteArray&) {
                        if (c.comes == Comes::MovedInAfter && !std::exchange(after, true))
                            moveIn();
                        if (c.comes == Comes::RemovedAfter && !std::exchange(after, true))
                            QFile::remove(target);
                    });
                    const sys::Descriptor source(::open(QFile::encodeName(at("quelle.mdb")).constData(), O_RDONLY));
                    bool displacing = false;
                    QByteArray out;
                    try {
                        // as the journals of a database go
                        sys::copyOpenFile(source.get(), at("quelle.mdb"), target, {}, {}, nullptr, &r, [&] {
                            displacing = true;
                            if (c.comes == Comes::JournalsStay)
                                vb::raise(75, "bleibt");
                            QFile::remove(journal);
                        });
                        const std::optional<sys::FileState> now = sys::fileState(target);
                        out = r.landed && now && r.landed->sameFile(*now) ? "landed" : "landed elsewhere";
                    } catch (const sys::OtherFileThere& e) {
                        out = e.number() == 75 ? "other there" : "other there, but said as " + e.description().toUtf8();
                    } catch (const sys::SetAside& e) {
                        // the file taken is not removed while the copy does not stand there
                        out = e.description().contains("beiseitegelegt") ? "set aside" : e.description().toUtf8();
                    } catch (const vb::RuntimeError& e) {
                        out = QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
                    }
                    return (displacing ? "displacing, " : "") + out;
                },
                std::chrono::seconds(5));
            ASSERT_TRUE(outcome.done);
            EXPECT_EQ(outcome.written.toStdString(), !exchanging && c.withoutExchange ? c.withoutExchange : c.outcome);
            EXPECT_EQ((readFile(target) + ", " + readFile(journal)).toStdString(),
                      !exchanging && c.thereWithoutExchange ? c.thereWithoutExchange : c.there);
            QStringList left = {"quelle.mdb"};
            if (QFile::exists(target))
                left << "ziel.mdb";
            if (QFile::exists(journal))
                left << "ziel.mdb-journal";
            for (const QString& aside : QDir(dir.path()).entryList({"ziel.mdb.verdraengt-*"}, QDir::Files)) {
                EXPECT_EQ(readFile(dir.path() + "/" + aside), "alt");
                left << aside;
            }
            EXPECT_EQ(QDir(dir.path())
                          .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                          .join(' ')
                          .toStdString(),
                      left.join(' ').toStdString());
        }
}

// The names beside the target that belong to its file (a database's
// journals) go once the copy stands in place of what may go. Where one of
// them cannot go (a folder at the -wal's name), nothing goes: the file that
// stood there stands again with its journal, and the failure names that
// name. So with the exchange, where nothing may stand, and with a look before
// the rename where the file system cannot exchange.
TEST_F(Folder, TheTargetsJournalsGoWithItOrNothingGoes)
{
    const QString target = at("ziel.mdb"), journal = target + "-journal", wal = target + "-wal";
    writeFile(at("quelle.mdb"), "neu");
    for (const bool exchanging : {true, false}) {
        for (const bool nothing : {false, true}) {
            for (const bool folder : {false, true}) {
                SCOPED_TRACE(std::string(exchanging ? "exchange" : "a look") + (nothing ? ", nothing there" : "") +
                             (folder ? ", a folder at the -wal's name" : ""));
                QFile::remove(target);
                if (!nothing)
                    writeFile(target, "alt");
                writeFile(journal, "altes Journal");
                QDir(wal).removeRecursively();
                if (folder) {
                    ASSERT_TRUE(QDir().mkpath(wal + "/inhalt"));
                }
                const ChildOutcome outcome = inChild(
                    [&] {
                        if (!exchanging &&
                            !seccomp::refuse({{SYS_renameat2, EINVAL, 4, unsigned(RENAME_EXCHANGE), true}}))
                            return QByteArray("no filter");
                        sys::Replacing r;
                        r.along = {"-journal", "-wal", "-shm"};
                        if (nothing)
                            r.only = sys::NothingMayStand{};
                        else
                            r.only = sys::ThisFile{sys::fileState(target)->identity()};
                        const sys::Descriptor source(::open(QFile::encodeName(at("quelle.mdb")).constData(), O_RDONLY));
                        try {
                            sys::copyOpenFile(source.get(), at("quelle.mdb"), target, {}, {}, nullptr, &r);
                        } catch (const vb::RuntimeError& e) {
                            return QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
                        }
                        return QByteArray("landed");
                    },
                    std::chrono::seconds(5));
                ASSERT_TRUE(outcome.done);
                if (!folder) {
                    EXPECT_EQ(outcome.written, "landed");
                    EXPECT_EQ(readFile(target), "neu");
                    EXPECT_FALSE(QFile::exists(journal));
                } else {
                    EXPECT_EQ(outcome.written, "70 " + (sys::osErrorText(EISDIR) + ": " + wal).toUtf8());
                    EXPECT_EQ(readFile(target), nothing ? "" : "alt");
                    EXPECT_EQ(readFile(journal), "altes Journal");
                    EXPECT_TRUE(QFile::exists(wal + "/inhalt"));
                }
                QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
                left.removeAll("quelle.mdb");
                EXPECT_EQ(left.join(' ').toStdString(), folder ? (nothing ? "ziel.mdb-journal ziel.mdb-wal"
                                                                          : "ziel.mdb ziel.mdb-journal ziel.mdb-wal")
                                                               : "ziel.mdb");
            }
        }
    }
}

// A file taken from the name by the exchange that cannot be put back (the
// disk fails the exchange back) is set aside under a name no start takes for
// a copy's leftover, and the box says where it lies.
TEST_F(Folder, AFileThatCannotBePutBackIsSetAsideAndNamed)
{
    const QString target = at("ziel.mdb");
    writeFile(at("quelle.mdb"), "neu");
    writeFile(target, "alt");
    const ChildOutcome outcome = inChild(
        [&] {
            sys::Replacing r;
            r.only = sys::ThisFile{sys::fileState(target)->identity()};
            sys::setCopyRandomHook([] { return QByteArray("AbC123"); });
            sys::setBeforeRenameHook([&](int, const QByteArray&) {
                writeFile(at("fremd"), "fremd");
                ::rename(QFile::encodeName(at("fremd")).constData(), QFile::encodeName(target).constData());
            });
            sys::setAfterRenameHook([&](int, const QByteArray&) {
                seccomp::refuse({{SYS_renameat2, EIO, 4, unsigned(RENAME_EXCHANGE), true}});
            });
            const sys::Descriptor source(::open(QFile::encodeName(at("quelle.mdb")).constData(), O_RDONLY));
            try {
                sys::copyOpenFile(source.get(), at("quelle.mdb"), target, {}, {}, nullptr, &r);
            } catch (const sys::SetAside& e) {
                return QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
            } catch (const vb::RuntimeError& e) {
                return "not set aside: " + e.description().toUtf8();
            }
            return QByteArray("landed");
        },
        std::chrono::seconds(5));
    ASSERT_TRUE(outcome.done);
    const QString aside = at("ziel.mdb.verdraengt-AbC123");
    EXPECT_EQ(outcome.written.toStdString(),
              ("75 Die Datei, die unter dem Namen " + target +
               " stand, konnte nicht dorthin zurückgestellt werden; sie liegt jetzt unter " + aside + ".")
                  .toStdString());
    EXPECT_EQ(readFile(aside), "fremd");
    EXPECT_EQ(readFile(target), "neu");
    sys::removeCopyLeftovers(target);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' '),
              "quelle.mdb ziel.mdb ziel.mdb.verdraengt-AbC123");
}

// A folder at the name is never displaced, even where it is what may go (it
// stood elsewhere while the copy looked, and came back before the exchange):
// the exchange is undone and the folder stays where it stood, not under a
// temporary name.
TEST_F(Folder, AFolderThatMayGoIsPutBack)
{
    const QString target = at("ziel.mdb"), away = at("weg");
    writeFile(at("quelle.mdb"), "neu");
    ASSERT_TRUE(QDir().mkpath(target + "/inhalt"));
    const ChildOutcome outcome = inChild(
        [&] {
            sys::Replacing r;
            r.only = sys::ThisFile{sys::fileState(target)->identity()};
            if (::rename(QFile::encodeName(target).constData(), QFile::encodeName(away).constData()) != 0)
                return QByteArray("not moved away");
            sys::setBeforeRenameHook([&](int, const QByteArray&) {
                ::rename(QFile::encodeName(away).constData(), QFile::encodeName(target).constData());
            });
            const sys::Descriptor source(::open(QFile::encodeName(at("quelle.mdb")).constData(), O_RDONLY));
            try {
                sys::copyOpenFile(source.get(), at("quelle.mdb"), target, {}, {}, nullptr, &r);
            } catch (const vb::RuntimeError& e) {
                return QByteArray::number(e.number());
            }
            return QByteArray("landed");
        },
        std::chrono::seconds(5));
    ASSERT_TRUE(outcome.done);
    EXPECT_EQ(outcome.written, "70");
    EXPECT_TRUE(QFileInfo(target + "/inhalt").isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' '),
              "quelle.mdb ziel.mdb");
}

// Nobody but the user writes in the user's own folder: a copy made there,
// new or in place of a file others could write, gets no write rights for
// group or others, whatever the file mode mask and the source's mode. A new
// copy elsewhere takes the source's mode through the mask.
TEST_F(Folder, ACopyInAHeldFolderIsWrittenByItsOwnerAlone)
{
    for (const mode_t mask : kFileModeMasks) {
        SCOPED_TRACE(mask);
        const QString frame = at(QStringLiteral("KELSTOR%1").arg(mask));
        ASSERT_TRUE(QDir().mkdir(frame));
        const auto held = sys::holdOwnFolder(frame, "BENUTZER", "MUELLER");
        const QString mine = frame + "/BENUTZER/MUELLER";
        writeFile(at("quelle.mdb"), "neu");
        ASSERT_EQ(::chmod(QFile::encodeName(at("quelle.mdb")).constData(), 0664), 0);
        writeFile(mine + "/ALT.mdb", "alt");
        ASSERT_EQ(::chmod(QFile::encodeName(mine + "/ALT.mdb").constData(), 0666), 0);
        const FileModeMask masked(mask);
        sys::copyFile(at("quelle.mdb"), mine + "/NEU.mdb");
        sys::copyFile(at("quelle.mdb"), mine + "/ALT.mdb");
        sys::copyFile(at("quelle.mdb"), frame + "/NEU.mdb");
        EXPECT_EQ(fileMode(mine + "/NEU.mdb"), 0644);
        EXPECT_EQ(fileMode(mine + "/ALT.mdb"), 0644);
        EXPECT_EQ(readFile(mine + "/ALT.mdb"), QByteArray("neu"));
        EXPECT_EQ(fileMode(frame + "/NEU.mdb"), int(0664 & ~mask));
    }
}

// Two holds of one name: the newer one is used while both are held, and
// each takes its own hold away, whichever goes first.
TEST_F(Folder, AHeldFolderLetGoEndsItsOwnHoldNotANewerOne)
{
    ASSERT_TRUE(QDir().mkdir(at("KELSTOR")));
    const QString mine = at("KELSTOR/BENUTZER/MUELLER");
    auto first = sys::holdOwnFolder(at("KELSTOR"), "BENUTZER", "MUELLER");
    // the name given to a new folder of that name, held again
    ASSERT_EQ(::rename(QFile::encodeName(mine).constData(), QFile::encodeName(at("KELSTOR/BENUTZER/ALT")).constData()),
              0);
    auto second = sys::holdOwnFolder(at("KELSTOR"), "BENUTZER", "MUELLER");
    writeFile(mine + "/VELDRANO.mdb", "neu"); // in the newer one
    ASSERT_EQ(::rename(QFile::encodeName(mine).constData(), QFile::encodeName(at("KELSTOR/BENUTZER/NEU")).constData()),
              0);
    EXPECT_TRUE(sys::fileExists(mine + "/VELDRANO.mdb"));
    first.reset();
    EXPECT_TRUE(sys::fileExists(mine + "/VELDRANO.mdb"));
    EXPECT_EQ(sys::fileSize(mine + "/VELDRANO.mdb"), 3);
    second.reset();
    EXPECT_FALSE(sys::fileExists(mine + "/VELDRANO.mdb"));
}

// A held folder let go while a call is at work in it (a copy about to be
// put in place): the call goes on through the folder's descriptor, which
// stays open till the call ends, not through the name that now leads
// elsewhere.
TEST_F(Folder, AHeldFolderLetGoDuringACallInItStaysOpenForThatCall)
{
    ASSERT_TRUE(QDir().mkdir(at("KELSTOR")));
    auto held = sys::holdOwnFolder(at("KELSTOR"), "BENUTZER", "MUELLER");
    const QString mine = at("KELSTOR/BENUTZER/MUELLER");
    QTemporaryDir elsewhere;
    writeFile(at("neu.mdb"), "neu");
    sys::copyFile(at("neu.mdb"), mine + "/VELDRANO.mdb", [&] {
        held.reset();
        ASSERT_EQ(
            ::rename(QFile::encodeName(mine).constData(), QFile::encodeName(at("KELSTOR/BENUTZER/ALT")).constData()),
            0);
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(), QFile::encodeName(mine).constData()), 0);
    });
    EXPECT_EQ(readFile(at("KELSTOR/BENUTZER/ALT/VELDRANO.mdb")), QByteArray("neu"));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(Folder, DeleteKeepsReadOnlyFiles)
{
    writeFile(at("a.mdb"), "a");
    writeFile(at("b.mdb"), "b");
    makeReadOnly(at("b.mdb"));
    sys::deleteFile(at("a.mdb"));
    EXPECT_FALSE(QFile::exists(at("a.mdb")));
    EXPECT_EQ(errorOf([&] { sys::deleteFile(at("a.mdb")); }), vb::errFileNotFound);
    EXPECT_EQ(errorOf([&] { sys::deleteFile(at("b.mdb")); }), 70);
    EXPECT_TRUE(QFile::exists(at("b.mdb")));
}

// A digest libcrypto cannot begin is the run-time error the program shows
// in a box, not an exception nothing catches.
TEST_F(Folder, ADigestThatCannotBeginIsARuntimeError)
{
    writeFile(at("a.mdb"), "a");
    vb::setEnglish(false);
    const WithoutSha256 without;
    ASSERT_TRUE(without.ok());
    const auto failure = [](const std::function<void()>& f) -> std::string {
        try {
            f();
        } catch (const vb::RuntimeError& e) {
            return e.description().toStdString();
        } catch (const std::exception& e) {
            return std::string("other: ") + e.what();
        }
        return "none";
    };
    const std::string said = "Die Prüfsumme der Datei kann nicht berechnet werden.";
    EXPECT_EQ(failure([] { sys::Digest d; }), said);
    const int fd = ::open(QFile::encodeName(at("a.mdb")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const sys::Descriptor closing{fd};
    EXPECT_EQ(failure([&] { sys::descriptorDigest(fd); }), said);
}

TEST_F(Folder, FileSizeInBytes)
{
    writeFile(at("a.mdb"), QByteArray(12345, '\0'));
    writeFile(at("leer.mdb"), QByteArray());
    EXPECT_EQ(sys::fileSize(at("a.mdb")), 12345);
    EXPECT_EQ(sys::fileSize(at("leer.mdb")), 0);
    EXPECT_EQ(errorOf([&] { sys::fileSize(at("fehlt.mdb")); }), vb::errFileNotFound);
}

TEST(Files, ParentFolderAndFileName)
{
    struct Case {
        const char* path;
        const char* parent;
        const char* name;
    };
    const Case cases[] = {
        {"/frame/prog/VELDRANO", "/frame/prog", "VELDRANO"},
        {"/frame/prog/", "/frame", "prog"},
        {"/frame", "/", "frame"},
        {"VELDRANO.mdb", "", "VELDRANO.mdb"},
        {"/", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sys::parentFolder(c.path), QString::fromUtf8(c.parent)) << c.path;
        EXPECT_EQ(sys::fileName(c.path), QString::fromUtf8(c.name)) << c.path;
    }
}

// ---- user and locale -------------------------------------------------------

TEST(User, LoginNameInUpperCase)
{
    QProcess id;
    id.start(QStringLiteral("id"), {QStringLiteral("-un")});
    ASSERT_TRUE(id.waitForFinished(5000));
    const QString login = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
    ASSERT_FALSE(login.isEmpty());
    EXPECT_EQ(sys::userName(), login.toUpper());

    sys::setUserNameOverride(QStringLiteral("Müller"));
    EXPECT_EQ(sys::userName(), QStringLiteral("MÜLLER"));
    sys::setUserNameOverride({});
    EXPECT_EQ(sys::userName(), login.toUpper());
}

TEST(Locale, OverrideReachesTheValueConversions)
{
    sys::setLocaleOverride(QStringLiteral("en"), QLatin1Char('.'));
    EXPECT_EQ(sys::localeLanguage(), QStringLiteral("en"));
    EXPECT_EQ(sys::decimalSeparator(), QLatin1Char('.'));
    EXPECT_EQ(vb::Variant(1.5).toString(), QStringLiteral("1.5"));

    sys::setLocaleOverride(QStringLiteral("de"), QLatin1Char(','));
    EXPECT_EQ(sys::localeLanguage(), QStringLiteral("de"));
    EXPECT_EQ(vb::decimalSeparator(), QLatin1Char(','));
    EXPECT_EQ(vb::Variant(1.5).toString(), QStringLiteral("1,5"));

    // Back to the system's locale, for both.
    sys::clearLocaleOverride();
    const QLocale system = QLocale::system();
    EXPECT_EQ(sys::localeLanguage(), system.name().section(QLatin1Char('_'), 0, 0));
    EXPECT_EQ(sys::decimalSeparator(), system.decimalPoint().at(0));
    EXPECT_EQ(vb::decimalSeparator(), system.decimalPoint().at(0));
}

// ---- message pump and waiting ----------------------------------------------

namespace {
struct PaintCounter : QWidget {
    int paints = 0;
    void paintEvent(QPaintEvent*) override { ++paints; }
};
} // namespace

TEST(Pump, PaintEventsRunUnderBothPumps)
{
    PaintCounter w;
    w.resize(50, 50);
    w.show();
    sys::doEvents();
    const int first = w.paints;
    EXPECT_GE(first, 1);
    w.update();
    sys::doPaintEvents();
    EXPECT_GT(w.paints, first);
}

namespace {
struct EventCounter : QObject {
    int received = 0;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++received;
        return true;
    }
};
} // namespace

TEST(Pump, TheThrottledPumpRunsOnlyOnceItsIntervalHasPassed)
{
    EventCounter c;
    sys::doEvents(); // the interval starts here
    QCoreApplication::postEvent(&c, new QEvent(QEvent::User));
    EXPECT_FALSE(sys::doEventsIfDue(60000));
    EXPECT_EQ(c.received, 0);
    QThread::msleep(30);
    EXPECT_TRUE(sys::doEventsIfDue(20));
    EXPECT_EQ(c.received, 1);
    // It has just run, so the interval starts again.
    QCoreApplication::postEvent(&c, new QEvent(QEvent::User));
    EXPECT_FALSE(sys::doEventsIfDue(60000));
    EXPECT_EQ(c.received, 1);
    sys::doEvents();
    EXPECT_EQ(c.received, 2);
}

TEST(Sleep, BlocksUnlessATestRecordsIt)
{
    // Tests record waits instead of waiting: a minute comes back long before.
    QElapsedTimer t;
    t.start();
    sys::sleepMs(60000);
    EXPECT_LT(t.elapsed(), 60000);
    EXPECT_EQ(Responder::get().sleeps(), QList<int>{60000});

    sys::setSleepHook({});
    t.restart();
    sys::sleepMs(80);
    EXPECT_GE(t.elapsed(), 75);
}

// ---- starting programs and documents ----------------------------------------

TEST(Start, TestsRecordStartsAndOpens)
{
    EXPECT_TRUE(sys::startProgram(QStringLiteral("/frame/KELSTOR"), {QStringLiteral("-x")}));
    sys::openDocument(QStringLiteral("/frame/prog/VELDRANO.hlp"));
    ASSERT_EQ(Responder::get().started().size(), 1);
    EXPECT_EQ(Responder::get().started()[0].program, QStringLiteral("/frame/KELSTOR"));
    EXPECT_EQ(Responder::get().started()[0].arguments, QStringList{QStringLiteral("-x")});
    EXPECT_EQ(Responder::get().opened(), QStringList{QStringLiteral("/frame/prog/VELDRANO.hlp")});
}

TEST_F(Folder, StartRunsTheProgramWithoutWaiting)
{
    sys::setStartProgramHook({});
    const QString script = at(QStringLiteral("KELSTOR"));
    const QString go = at(QStringLiteral("weiter"));
    const QString mark = at(QStringLiteral("gestartet"));
    // The program goes on only once the start has returned; a start that
    // waited for it would return only after the program had given up.
    writeFile(script, "#!/bin/sh\n"
                      "i=0\n"
                      "while [ ! -e \"$1\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done\n"
                      "if [ -e \"$1\" ]; then r=ok; else r=gave-up; fi\n"
                      "echo $r > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"\n");
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    EXPECT_TRUE(sys::startProgram(script, {go, mark}));
    EXPECT_FALSE(QFile::exists(mark));
    writeFile(go, "");
    const QDeadlineTimer deadline(60000);
    while (!QFile::exists(mark) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(readFile(mark), QByteArray("ok\n"));

    EXPECT_FALSE(sys::startProgram(at(QStringLiteral("fehlt"))));
}

// Whether the desktop has an application for a file's type, as its desktop
// files and mimeapps.list files say: for an RTF document (a kind of text)
// and a DXF drawing. An application counts only with its program installed:
// the launcher could not start it. Desktop files that no index lists count
// as xdg-open finds them. Each case is asked in a process of its
// own, of a copy of this program alone in a folder: asking needs nothing
// beside the program.
TEST(DesktopApplications, FollowTheDesktopFilesAndTheMimeAppsLists)
{
    using Setup = std::function<void(TestDesktop&)>;
    const auto app = [](const char* id, QStringList types) {
        return Setup([=](TestDesktop& d) { d.application(QString::fromLatin1(id), types); });
    };
    const auto file = [](const char* id, const char* entry) {
        return Setup([=](TestDesktop& d) { d.desktopFile(QString::fromLatin1(id), entry); });
    };
    const auto systemFile = [](const char* id, const char* entry) {
        return Setup([=](TestDesktop& d) { d.systemDesktopFile(QString::fromLatin1(id), entry); });
    };
    const auto list = [](const char* text) { return Setup([=](TestDesktop& d) { d.mimeApps(text); }); };
    // written by hand below "data" or "system": no index lists it
    const auto byHand = [](const char* folder, const char* id, const char* entry) {
        return Setup([=](TestDesktop& d) {
            d.handWrittenDesktopFile(QString::fromLatin1(folder), QString::fromLatin1(id), entry);
        });
    };
    const char* cadByHand = "Type=Application\nExec=SLEEP %f\nMimeType=image/vnd.dxf;\n";
    struct Case {
        const char* name;
        std::vector<Setup> setup;
        bool rtf, dxf;
    };
    const Case cases[] = {
        {"no application at all", {}, false, false},
        {"an application for the type", {app("cad.desktop", {"image/vnd.dxf"})}, false, true},
        {"named by the type's alias", {app("word.desktop", {"text/rtf"})}, true, false},
        {"an application for text: RTF is text, a drawing is not", {app("edit.desktop", {"text/plain"})}, true, false},
        {"an application for any data is none", {app("hex.desktop", {"application/octet-stream"})}, false, false},
        {"a hidden desktop file",
         {file("word.desktop", "Type=Application\nExec=SLEEP\nHidden=true\nMimeType=application/rtf;\n")},
         false,
         false},
        {"a desktop file that is no application",
         {file("word.desktop", "Type=Link\nURL=x\nMimeType=application/rtf;\n")},
         false,
         false},
        {"an association removed by the user",
         {app("word.desktop", {"application/rtf"}), list("[Removed Associations]\ntext/rtf=word.desktop;\n")},
         false,
         false},
        {"a default of the user's",
         {file("sub/word.desktop", "Type=Application\nExec=SLEEP\n"),
          list("[Default Applications]\napplication/rtf=nix.desktop;sub-word.desktop\n")},
         true,
         false},
        {"a default that is not installed",
         {list("[Default Applications]\napplication/rtf=nix.desktop\n")},
         false,
         false},
        {"an association added by the user",
         {file("cad.desktop", "Type=Application\nExec=SLEEP\n"),
          list("[Added Associations]\nimage/vnd.dxf=cad.desktop;\n")},
         false,
         true},
        {"the system's application hidden by the user's desktop file of that id",
         {systemFile("word.desktop", "Type=Application\nExec=SLEEP\nMimeType=application/rtf;\n"),
          file("word.desktop", "Type=Application\nExec=SLEEP\nHidden=true\n")},
         false,
         false},
        {"the system's application",
         {systemFile("word.desktop", "Type=Application\nExec=SLEEP\nMimeType=application/rtf;\n")},
         true,
         false},
        {"an application whose program is not installed",
         {file("cad.desktop", "Type=Application\nExec=nicht-installiert %f\nMimeType=image/vnd.dxf;\n")},
         false,
         false},
        {"a default of the running desktop's own list",
         {file("cad.desktop", "Type=Application\nExec=SLEEP\n"),
          [](TestDesktop& d) {
              qputenv("XDG_CURRENT_DESKTOP", "X-Test:KDE");
              TestDesktop::write(d.at("config/kde-mimeapps.list"),
                                 "[Default Applications]\nimage/vnd.dxf=cad.desktop\n");
          }},
         false,
         true},
        {"an application in a folder without an index", {byHand("data", "cad.desktop", cadByHand)}, false, true},
        {"one written after its folder was indexed",
         {app("pdf.desktop", {"application/pdf"}), byHand("data", "cad.desktop", cadByHand)},
         false,
         true},
        {"one of the system's, in a vendor folder, named by the type's alias",
         {byHand("system", "firma/word.desktop", "Type=Application\nExec=SLEEP %f\nMimeType=text/rtf;\n")},
         true,
         false},
        {"one without an index for another type",
         {byHand("data", "pdf.desktop", "Type=Application\nExec=SLEEP %f\nMimeType=application/pdf;\n")},
         false,
         false},
        {"one without an index whose program is not installed",
         {byHand("data", "cad.desktop", "Type=Application\nExec=nicht-installiert %f\nMimeType=image/vnd.dxf;\n")},
         false,
         false},
        {"one without an index, hidden",
         {byHand("data", "cad.desktop", "Type=Application\nExec=SLEEP %f\nHidden=true\nMimeType=image/vnd.dxf;\n")},
         false,
         false},
        {"one of the system's without an index, hidden by the user's desktop file of that id",
         {byHand("system", "cad.desktop", cadByHand), byHand("data", "cad.desktop", "Type=Application\nHidden=true\n")},
         false,
         false},
    };
    QTemporaryDir alone;
    QString program;
    if (!childcases::inAChild()) {
        program = alone.filePath(QStringLiteral("test_sys"));
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), program));
    }
    childcases::eachInAChild(
        int(std::size(cases)),
        [&](int i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.name);
            TestDesktop desk;
            for (const Setup& s : c.setup)
                s(desk);
            QTemporaryDir files;
            const QString rtf = files.filePath(QStringLiteral("Dokument.rtf")),
                          dxf = files.filePath(QStringLiteral("Plan.dxf"));
            writeFile(rtf, "{\\rtf1 x}");
            writeFile(dxf, "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n");
            EXPECT_EQ(sys::desktopHasApplicationFor(rtf), c.rtf);
            EXPECT_EQ(sys::desktopHasApplicationFor(dxf), c.dxf);
        },
        program);
}

// A run sees what changes on the desktop after its first question: an
// application installed and removed, an association the user removes, one
// written by hand and removed, an application in a data folder made later. Within moments, as a user who
// installs a program and exports again sees it.
TEST(DesktopApplications, ARunSeesTheDesktopChangeAfterItsFirstQuestion)
{
    childcases::eachInAChild(1, [](int) {
        TestDesktop desk;
        qputenv("XDG_DATA_DIRS", QFile::encodeName(desk.at(QStringLiteral("system")) + QLatin1Char(':') +
                                                   desk.at(QStringLiteral("later"))));
        QTemporaryDir files;
        const QString dxf = files.filePath(QStringLiteral("Plan.dxf"));
        writeFile(dxf, "  0\nEOF\n");
        const auto answers = [&](bool has) {
            return QTest::qWaitFor([&] { return sys::desktopHasApplicationFor(dxf) == has; }, 5000);
        };
        EXPECT_FALSE(sys::desktopHasApplicationFor(dxf));
        desk.application(QStringLiteral("cad.desktop"), {QStringLiteral("image/vnd.dxf")});
        EXPECT_TRUE(answers(true)) << "installed";
        desk.mimeApps("[Removed Associations]\nimage/vnd.dxf=cad.desktop;\n");
        EXPECT_TRUE(answers(false)) << "association removed";
        desk.mimeApps("");
        EXPECT_TRUE(answers(true)) << "association back";
        desk.removeApplication(QStringLiteral("cad.desktop"));
        EXPECT_TRUE(answers(false)) << "removed";
        // read at each question, not watched: counts at once
        const QString byHand =
            desk.handWrittenDesktopFile(QStringLiteral("data"), QStringLiteral("hand.desktop"),
                                        "Type=Application\nExec=SLEEP %f\nMimeType=image/vnd.dxf;\n") +
            QStringLiteral("/hand.desktop");
        EXPECT_TRUE(sys::desktopHasApplicationFor(dxf)) << "written by hand, not indexed";
        QFile::remove(byHand);
        EXPECT_FALSE(sys::desktopHasApplicationFor(dxf)) << "removed by hand";
        desk.desktopFileIn(QStringLiteral("later"), QStringLiteral("spaet.desktop"),
                           "Type=Application\nExec=SLEEP %f\nMimeType=image/vnd.dxf;\n");
        EXPECT_TRUE(answers(true)) << "in a data folder made later";
    });
}

// The launcher as this platform has it, watched from the event loop: one
// that fails or is killed says so when it ends, one that hands the file over
// says nothing; without a launcher or an application for the type nothing is
// started and it is said at once. Never within the call itself.
TEST(Launcher, TellsWhenNoProgramTookTheFileOnceTheLauncherHasEnded)
{
    struct Case {
        const char* name;
        QByteArray launcher; // empty: none
        bool application;
        bool told;
    };
    const Case cases[] = {
        {"no program for it", "exit 3\n", true, true},
        {"killed", "kill -9 $$\n", true, true},
        {"handed over", "exit 0\n", true, false},
        {"no launcher", "", true, true},
        {"no application for the type", "exit 0\n", false, true},
    };
    childcases::eachInAChild(int(std::size(cases)), [&](int i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        QTemporaryDir files;
        const QString doc = files.filePath(QStringLiteral("Dokument 'A' \"1\".rtf"));
        writeFile(doc, "{\\rtf1}");
        TestDesktop desk;
        sys::setOpenDocumentHook({});
        const QString folder =
            c.launcher.isEmpty() ? desk.noLauncher() : desk.launcher(QStringLiteral("xdg"), c.launcher);
        TestDesktop::usePath(folder);
        if (c.application)
            desk.application(QStringLiteral("word.desktop"), {QStringLiteral("application/rtf")});
        int told = 0;
        sys::openDocument(doc, [&] { ++told; });
        EXPECT_EQ(told, 0);
        const QStringList calls = TestDesktop::calls(folder);
        if (c.launcher.isEmpty() || !c.application) {
            EXPECT_TRUE(calls.isEmpty());
            QCoreApplication::processEvents();
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !TestDesktop::calls(folder).isEmpty(); }, 10000));
            EXPECT_EQ(TestDesktop::calls(folder).value(0).section(QLatin1Char(' '), 1), doc);
            const QString call = TestDesktop::calls(folder).value(0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !TestDesktop::running(call); }, 10000));
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(told, c.told ? 1 : 0);
        Responder::get().hook();
    });
}

// The child: opens a file with a launcher that keeps running and ends.
TEST(LauncherChild, DISABLED_EndsWhileTheLauncherRuns)
{
    const QString doc = qEnvironmentVariable("VELDRANO_LAUNCHER_DOC");
    if (doc.isEmpty())
        GTEST_SKIP();
    sys::setOpenDocumentHook({});
    sys::openDocument(doc, [] { std::printf("not opened\n"); });
    QTest::qWait(500);
    std::printf("ending\n");
    std::fflush(stdout);
}

// A launcher still running when the program ends is left running: the
// program ends at once, without a word about it.
TEST(Launcher, OneStillRunningNeitherHoldsUpNorDisturbsTheProgramsEnd)
{
    QTemporaryDir files;
    const QString doc = files.filePath(QStringLiteral("Plan.dxf"));
    writeFile(doc, "  0\nEOF\n");
    TestDesktop desk;
    desk.application(QStringLiteral("cad.desktop"), {QStringLiteral("image/vnd.dxf")});
    const QString folder = desk.launcher(QStringLiteral("nie"), "while [ ! -e DIR/weiter ]; do SLEEP 0.1; done\n");
    TestDesktop::usePath(folder);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELDRANO_LAUNCHER_DOC"), doc);
    child.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LauncherChild.DISABLED_EndsWhileTheLauncherRuns"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_LT(t.elapsed(), 15000);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    const QByteArray out = child.readAllStandardOutput(), err = child.readAllStandardError();
    EXPECT_TRUE(out.contains("ending\n")) << out.constData();
    EXPECT_FALSE(out.contains("not opened")) << out.constData();
    EXPECT_FALSE(err.contains("QProcess")) << err.constData();
    const QString call = TestDesktop::calls(folder).value(0);
    EXPECT_EQ(call.section(QLatin1Char(' '), 1), doc);
    EXPECT_TRUE(TestDesktop::running(call));
    // no longer the program's child: ended here
    TestDesktop::end(call);
}

// Ending a launcher's process signals only a process id read from its
// call: with none read, kill(0) would end the test's own process group.
TEST(TestDesktopCalls, EndOnlyAProcessWhoseIdWasRead)
{
    EXPECT_EQ(TestDesktop::pidOf(QStringLiteral("4242 /tmp/a.rtf")), 4242);
    const ChildOutcome outcome = inChild(
        [] {
            // a group of its own, so that a wrong signal hits this child alone
            ::setpgid(0, 0);
            for (const char* call : {"", "/tmp/a.rtf", "-1 /tmp/a.rtf", "0 /tmp/a.rtf"})
                TestDesktop::end(QString::fromUtf8(call));
            return QByteArray("alive");
        },
        std::chrono::seconds(3));
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(outcome.written, QByteArray("alive"));
}

// A FIFO, a device and a folder are never read; a file over the limit is
// refused, also when it grows beyond it while it is read.
TEST_F(Folder, ReadRegularFileReadsOnlyRegularFilesUpToTheLimit)
{
    QByteArray bytes;
    writeFile(at(QStringLiteral("a.txt")), "abc\r\n");
    EXPECT_EQ(sys::readRegularFile(at(QStringLiteral("a.txt")), 5, &bytes), sys::ReadOutcome::Read);
    EXPECT_EQ(bytes, QByteArray("abc\r\n"));
    EXPECT_EQ(sys::readRegularFile(at(QStringLiteral("a.txt")), 4, &bytes), sys::ReadOutcome::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(sys::readRegularFile(at(QStringLiteral("fehlt.txt")), 5, &bytes), sys::ReadOutcome::Missing);

    const QString fifo = at(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    FifoWaker waker(QFile::encodeName(fifo));
    EXPECT_EQ(sys::readRegularFile(fifo, 5, &bytes), sys::ReadOutcome::NotRegular);
    EXPECT_FALSE(waker.stop()) << "waited for a writer";
    EXPECT_EQ(sys::readRegularFile(QStringLiteral("/dev/zero"), 5, &bytes), sys::ReadOutcome::NotRegular);
    EXPECT_EQ(sys::readRegularFile(dir.path(), 5, &bytes), sys::ReadOutcome::NotRegular);

    // a regular file whose size says 0 while it has content (as in /proc)
    if (QFile::exists(QStringLiteral("/proc/self/status"))) {
        EXPECT_EQ(sys::readRegularFile(QStringLiteral("/proc/self/status"), 1 << 20, &bytes), sys::ReadOutcome::Read);
        EXPECT_TRUE(bytes.contains("Name:"));
        EXPECT_EQ(sys::readRegularFile(QStringLiteral("/proc/self/status"), 10, &bytes), sys::ReadOutcome::TooLarge);
    }
}

// Another holder's lock: a try fails at once; a wait ends when the holder
// lets go (here in the wait's own calls), or when its time is up.
TEST(FileLock, WaitsForTheHolderForTheTimeGiven)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VELDRANO.mdb.lock"));
    sys::FileLock holder, waiter;
    ASSERT_TRUE(holder.tryAcquire(path));
    EXPECT_FALSE(waiter.tryAcquire(path));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(waiter.acquire(path, 200));
    EXPECT_GE(t.elapsed(), 200);
    EXPECT_FALSE(waiter.held());

    int calls = 0;
    EXPECT_TRUE(waiter.acquire(path, 10000, [&] {
        if (++calls == 3)
            holder.release();
    }));
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(waiter.held());
    EXPECT_FALSE(holder.tryAcquire(path));
    // a folder that is not there: the path not found
    EXPECT_EQ(errorOf([&] { waiter.tryAcquire(dir.filePath(QStringLiteral("weg/VELDRANO.mdb.lock"))); }), 76);
    EXPECT_FALSE(waiter.held());
}

// A lock file lies in a folder that others may write. What stands at its
// name and is no regular file is refused by name, and nothing is written or
// made through it.
TEST(FileLock, WhatIsNoFileAtTheLockFilesNameIsRefusedAndLeftAlone)
{
    for (const PlantCase& c : kPlants) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir, elsewhere;
        const QString path = dir.filePath(QStringLiteral("VELDRANO.mdb.lock"));
        Planted planted(c, path, elsewhere.path());
        ASSERT_TRUE(planted.planted());
        sys::FileLock lock;
        QString text;
        const int number = errorOf([&] {
            try {
                lock.tryAcquire(path);
            } catch (const vb::RuntimeError& e) {
                text = e.description();
                throw;
            }
        });
        EXPECT_EQ(number, 75);
        EXPECT_EQ(text, planted.lockText(false));
        EXPECT_FALSE(lock.held());
        planted.expectUntouched();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                  QStringList{QStringLiteral("VELDRANO.mdb.lock")});
    }
}

// A FIFO of another user at the lock file's name that this user may only
// read: the read-only open taken then waits for no writer either.
// Steps as another user: the test, run as root, becomes nobody in a child.
// The folder is one that user may enter (the test's temporary folder may be
// root's alone).
class AlsNobody : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "not root: no other user to become";
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    }
    // What the step returns, or the number and text of the error it raises,
    // within 3 s.
    static ChildOutcome schritt(const std::function<QByteArray()>& step)
    {
        return inChildAsNobody(
            [&] {
                try {
                    return step();
                } catch (const vb::RuntimeError& e) {
                    return QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
                }
            },
            std::chrono::seconds(3));
    }
    QTemporaryDir dir{QStringLiteral("/tmp/veldrano-nobody-XXXXXX")};
};

TEST_F(AlsNobody, AFifoLockFileThatMayOnlyBeReadIsRefusedWithoutWaiting)
{
    const QString path = dir.filePath(QStringLiteral("VELDRANO.mdb.lock"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    const ChildOutcome outcome = schritt([&] {
        sys::FileLock lock;
        return QByteArray(lock.tryAcquire(path) ? "locked" : "held");
    });
    EXPECT_TRUE(outcome.done) << "not done within 3 s";
    EXPECT_EQ(outcome.written.toStdString(),
              ("75 Die Sperrdatei " + path + " ist eine benannte Pipe (FIFO).").toStdString());
}

// Another user's folder at the user's folder's name, shut to everybody else:
// said to belong to another user, not told as a refused access.
TEST_F(AlsNobody, AnotherUsersClosedFolderIsNamedAsTheirs)
{
    const QString path = dir.filePath(QStringLiteral("ROOT"));
    ASSERT_TRUE(QDir().mkdir(path));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);
    const ChildOutcome outcome = schritt([&] {
        sys::ownFolder(path);
        return QByteArray("taken");
    });
    EXPECT_TRUE(outcome.done);
    EXPECT_EQ(outcome.written.toStdString(), ("75 Der Ordner " + path + " gehört dem Benutzer root.").toStdString());
}

// ---- BENUTZER, where every user's own folder lies -------------------------

namespace {

constexpr gid_t users = 100;    // "users" on every Debian system
constexpr uid_t nobody = 65534; // primary group nogroup
constexpr gid_t nogroup = 65534;
constexpr uid_t daemonUser = 1; // primary group daemon (1)

// What step returns run in a child as the user uid of the primary group gid,
// in the group users too where inUsers, with the file mode mask mask; or the
// number and text of the error it raises.
QByteArray asUser(uid_t uid, gid_t gid, bool inUsers, mode_t mask, const std::function<QByteArray()>& step)
{
    const ChildOutcome outcome = inChild(
        [&] {
            const gid_t groups[] = {users};
            if (::setgroups(inUsers ? 1 : 0, groups) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                return QByteArray("still root");
            ::umask(mask);
            try {
                return step();
            } catch (const vb::RuntimeError& e) {
                return QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
            }
        },
        std::chrono::seconds(5));
    return outcome.done ? outcome.written : "not done: " + outcome.written;
}

// The descriptors the next opens take now: the lowest free ones, in order.
std::vector<int> nextDescriptors(int count)
{
    std::vector<int> fds;
    while (int(fds.size()) < count)
        fds.push_back(::open("/", O_RDONLY | O_CLOEXEC));
    for (const int fd : fds)
        ::close(fd);
    return fds;
}

} // namespace

// The first user to start makes BENUTZER in a frame folder that is not
// set-group-id: it gets the frame folder's group and exactly its group's and
// others' rights, whatever that user's primary group and file mode mask, and
// the sticky bit where anyone but its owner may write it; where the user is
// not in the frame folder's group, the group gets what everybody gets. A
// second user of another primary group then makes a folder of their own in
// it where those rights let them, and cannot move the first one's.
TEST(SharedFolder, TakesTheFrameFoldersGroupAndRightsExactly)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "not root: no other users to become";
    struct Case {
        const char* what;
        uid_t frameOwner;
        mode_t frameMode; // the frame folder's group is users
        mode_t mask;
        bool inUsers; // both users
        gid_t gid;    // BENUTZER's
        mode_t mode;
        bool secondJoins;
    } const cases[] = {
        {"a group's installation", 0, 0775, 022, true, users, 01775, true},
        {"a closed group's, a strict mask", 0, 0770, 077, true, users, 01770, true},
        {"set-group-id, a strict mask", 0, 02770, 077, true, users, 03770, true},
        {"writable by all but the group, the users outside it", 0, 0757, 077, false, nogroup, 01777, true},
        {"the first user's own, no mask", nobody, 0755, 0, true, users, 0755, false},
    };
    QTemporaryDir dir(QStringLiteral("/tmp/veldrano-benutzer-XXXXXX"));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString frame = dir.filePath(QString::number(++number));
        const QByteArray f = QFile::encodeName(frame);
        ASSERT_EQ(::mkdir(f.constData(), 0700), 0);
        ASSERT_EQ(::chown(f.constData(), c.frameOwner, users), 0);
        ASSERT_EQ(::chmod(f.constData(), c.frameMode), 0);
        const QByteArray first = asUser(nobody, nogroup, c.inUsers, c.mask, [&] {
            sys::holdOwnFolder(frame, QStringLiteral("BENUTZER"), QStringLiteral("NOBODY"));
            return QByteArray("held");
        });
        ASSERT_EQ(first.toStdString(), "held");
        struct stat st {};
        ASSERT_EQ(::stat((f + "/BENUTZER").constData(), &st), 0);
        EXPECT_EQ(st.st_uid, nobody);
        EXPECT_EQ(st.st_gid, c.gid);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
        const QByteArray second = asUser(daemonUser, 1, c.inUsers, c.mask, [&] {
            sys::holdOwnFolder(frame, QStringLiteral("BENUTZER"), QStringLiteral("DAEMON"));
            const int moved = ::rename((f + "/BENUTZER/NOBODY").constData(), (f + "/BENUTZER/WEG").constData());
            return "held, " + QByteArray(moved == 0 ? "moved" : std::strerror(errno));
        });
        if (c.secondJoins)
            EXPECT_EQ(second.toStdString(), "held, " + std::string(std::strerror(EPERM)));
        else
            EXPECT_TRUE(second.startsWith("70 ")) << second.toStdString();
    }
}

// A file system without Unix modes (vfat, some network shares, FUSE without
// chmod) refuses a chmod even of the user's own folders: the start goes on
// with the folders as that file system has them. Here the kernel answers
// the chmods of a child as such a file system does. A disk that fails, at
// BENUTZER or the user's folder, still ends the start, naming the folder,
// and so does a BENUTZER just made whose rights, or whose frame folder's,
// cannot be read (the fstat of that descriptor answered: the frame folder's
// is the first the start opens, BENUTZER's the second).
TEST(SharedFolder, AFileSystemWithoutUnixModesDoesNotEndTheStart)
{
    struct Case {
        const char* what;
        bool there;  // BENUTZER, and the own folder open to everybody
        int fstatOf; // the fstat of the start's first or second descriptor answers, not the chmods
        int err;
        const char* ends; // the folder the start ends at; nullptr: held
    } const cases[] = {
        {"BENUTZER made, its sticky bit refused (vfat)", false, -1, EPERM, nullptr},
        {"BENUTZER made, its rights not supported", false, -1, EOPNOTSUPP, nullptr},
        {"BENUTZER made, its rights not implemented (FUSE)", false, -1, ENOSYS, nullptr},
        {"BENUTZER made, on a read-only file system", false, -1, EROFS, nullptr},
        {"BENUTZER made, a disk that fails", false, -1, EIO, "/BENUTZER"},
        {"BENUTZER made, the frame folder's rights unreadable", false, 0, EIO, "/BENUTZER"},
        {"BENUTZER made, its rights unreadable", false, 1, EIO, "/BENUTZER"},
        {"the own folder's rights refused", true, -1, EPERM, nullptr},
        {"the own folder's rights not supported", true, -1, EOPNOTSUPP, nullptr},
        {"the own folder's rights not implemented (FUSE)", true, -1, ENOSYS, nullptr},
        {"the own folder's disk fails", true, -1, EIO, "/BENUTZER/OWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString frame = dir.filePath(QStringLiteral("frame"));
        const QString own = frame + QStringLiteral("/BENUTZER/OWN");
        ASSERT_TRUE(QDir().mkpath(c.there ? own : frame));
        ASSERT_EQ(::chmod(QFile::encodeName(frame).constData(), 0777), 0);
        if (c.there) {
            ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0777), 0);
        }
        const ChildOutcome outcome = inChild(
            [&] {
                const std::vector<int> free = nextDescriptors(2);
                const auto fstatOf = [&](long call) {
                    return seccomp::Refusal{call, c.err, 0, unsigned(free[std::max(c.fstatOf, 0)])};
                };
                if (!(c.fstatOf >= 0
                          ? seccomp::refuse({fstatOf(SYS_fstat), fstatOf(SYS_newfstatat), fstatOf(SYS_statx)})
                          : seccomp::refuse({{SYS_fchmod, c.err}, {SYS_fchmodat, c.err}})))
                    return QByteArray("no filter");
                QByteArray said = "held";
                try {
                    sys::holdOwnFolder(frame, QStringLiteral("BENUTZER"), QStringLiteral("OWN"));
                } catch (const vb::RuntimeError& e) {
                    said = QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
                }
                if (nextDescriptors(2) != free)
                    said += " (a descriptor left open)";
                return said;
            },
            std::chrono::seconds(5));
        ASSERT_TRUE(outcome.done);
        if (!c.ends) {
            EXPECT_EQ(outcome.written.toStdString(), "held");
        } else {
            EXPECT_EQ(outcome.written.toStdString(),
                      "70 " + sys::osErrorText(c.err).toStdString() + ": " + (frame + c.ends).toStdString());
        }
        EXPECT_EQ(QFileInfo(own).isDir(), c.there || !c.ends);
    }
}

// The user's own file in the user's folder that group or others may write
// (made under the mask 002 by an earlier version, or by an administrator's
// chmod -R g+rwX) loses those rights and keeps its content; on a file system
// without Unix modes, which refuses the chmod, it stays as its mount has it
// and the start goes on. A disk that fails ends the start.
TEST(OwnFile, LosesOthersWriteRightsWhereTheFileSystemHasThem)
{
    struct Case {
        const char* what;
        int err; // what the kernel answers a chmod with; 0: the chmod goes through
        mode_t mode, after;
        const char* outcome;
    } const cases[] = {
        {"0664", 0, 0664, 0644, "kept"},
        {"0620", 0, 0620, 0600, "kept"},
        {"0606", 0, 0606, 0604, "kept"},
        {"0600, nothing to change", EIO, 0600, 0600, "kept"},
        {"no modes (vfat)", EPERM, 0777, 0777, "kept"},
        {"no modes supported", EOPNOTSUPP, 0666, 0666, "kept"},
        {"no chmod (FUSE)", ENOSYS, 0666, 0666, "kept"},
        {"read-only", EROFS, 0666, 0666, "kept"},
        {"a disk that fails", EIO, 0666, 0666, "70 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString frame = dir.filePath(QStringLiteral("frame"));
        const QString file = frame + QStringLiteral("/BENUTZER/OWN/VELDRANO.mdb");
        ASSERT_TRUE(QDir().mkpath(frame + QStringLiteral("/BENUTZER/OWN")));
        writeFile(file, "Arbeit");
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
        const ChildOutcome outcome = inChild(
            [&] {
                const auto held = sys::holdOwnFolder(frame, QStringLiteral("BENUTZER"), QStringLiteral("OWN"));
                if (c.err && !seccomp::refuse({{SYS_fchmod, c.err}, {SYS_fchmodat, c.err}}))
                    return QByteArray("no filter");
                try {
                    sys::requireOwnFile(file);
                    return QByteArray("kept");
                } catch (const vb::RuntimeError& e) {
                    return QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
                }
            },
            std::chrono::seconds(5));
        ASSERT_TRUE(outcome.done);
        EXPECT_TRUE(outcome.written.startsWith(c.outcome) &&
                    (std::strcmp(c.outcome, "kept") == 0 || outcome.written.endsWith(QFile::encodeName(file))))
            << outcome.written.toStdString();
        EXPECT_EQ(fileMode(file), int(c.after)) << std::oct << fileMode(file);
        EXPECT_EQ(readFile(file), QByteArray("Arbeit"));
    }
}

// The lock is the flock(), not the file's content: a lock file that is there
// is neither truncated nor written, and a new one is writable by its maker
// alone and readable by all, whatever the file mode mask.
TEST(FileLock, LeavesTheContentAloneAndMakesNewFilesForOthersToReadOnly)
{
    QTemporaryDir dir;
    const QString there = dir.filePath(QStringLiteral("VELDRANO.lock"));
    {
        QFile f(there);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("von einem anderen Lauf\n");
    }
    sys::FileLock lock;
    ASSERT_TRUE(lock.tryAcquire(there));
    lock.release();
    QFile f(there);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("von einem anderen Lauf\n"));

    // A mask that lets everything through, and one that lets nobody else
    // read: others need to open the file to lock it.
    for (const mode_t maskWhileMade : {mode_t(0), mode_t(077)}) {
        SCOPED_TRACE(maskWhileMade);
        const QString made = dir.filePath(QStringLiteral("VELDRANO.mdb.lock"));
        QFile::remove(made);
        const mode_t mask = ::umask(maskWhileMade);
        const bool acquired = lock.tryAcquire(made);
        ::umask(mask);
        ASSERT_TRUE(acquired);
        lock.release();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_EQ(st.st_size, 0);
    }
}

namespace {
int openDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}
} // namespace

// A wait ended by its own calls (a session end) leaves no descriptor behind,
// and the lock free for whoever comes next.
TEST(FileLock, AWaitEndedByItsCallLeavesNothingOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VELDRANO.mdb.lock"));
    sys::FileLock holder, waiter;
    ASSERT_TRUE(holder.tryAcquire(path));
    const int before = openDescriptors();
    for (int i = 0; i < 3; ++i)
        EXPECT_THROW(waiter.acquire(path, 10000, [] { throw std::runtime_error("Sitzungsende"); }), std::runtime_error);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_FALSE(waiter.held());
    holder.release();
    EXPECT_TRUE(waiter.tryAcquire(path));
}

// A socket's notifier (the session's end, a launcher's end) does not fire
// within a wait that lets paint work run, though its socket is ready the
// whole wait: it fires once the wait is over.
TEST(PaintOnlyWait, HoldsASocketsNotifierUntilTheWaitIsOver)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    int fired = 0;
    {
        QSocketNotifier notifier(pair[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            char c = 0;
            EXPECT_EQ(::read(pair[0], &c, 1), 1);
            ++fired;
        });
        ASSERT_EQ(::write(pair[1], "x", 1), 1);
        {
            sys::PaintOnlyWait wait;
            QDeadlineTimer deadline(200);
            while (!deadline.hasExpired()) {
                wait.letPaint();
                QThread::msleep(5);
            }
            EXPECT_EQ(fired, 0);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 5000));
    }
    ::close(pair[0]);
    ::close(pair[1]);
}

// What runs within a wait that lets paint work run: a window repaints, and
// calls that Qt posts itself (a zero-delay single shot, a queued call) run as
// they come. The program's own calls (through later()) and timers keep their
// turn: they come once the wait is over, the calls in the order they were
// made, before the wait or within it; a call whose window went meanwhile does
// not come at all.
TEST(PaintOnlyWait, RunsPaintAndQtsQueuedCallsAndHoldsTheProgramsCallsAndTimers)
{
    PaintCounter fenster;
    fenster.resize(120, 80);
    fenster.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    QTest::qWait(20);
    QStringList ran;
    QObject ziel;
    auto* gone = new QObject;
    sys::later([&] { ran << QStringLiteral("erst"); });
    sys::later(gone, [&] { ran << QStringLiteral("weg"); });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] { ran << QStringLiteral("Zeitgeber"); });
    {
        sys::PaintOnlyWait wait;
        timer.start(0);
        sys::later([&] { ran << QStringLiteral("dann"); });
        QTimer::singleShot(0, &ziel, [&] { ran << QStringLiteral("Einzelschuss"); });
        QMetaObject::invokeMethod(
            &ziel, [&] { ran << QStringLiteral("Aufruf"); }, Qt::QueuedConnection);
        const int vorher = fenster.paints;
        fenster.update();
        QDeadlineTimer deadline(300);
        while (!deadline.hasExpired()) {
            wait.letPaint();
            QThread::msleep(5);
        }
        EXPECT_GT(fenster.paints, vorher) << "no paint within the wait";
        EXPECT_EQ(ran.join(QLatin1Char(' ')).toStdString(), "Einzelschuss Aufruf");
        EXPECT_TRUE(timer.isActive());
        delete gone;
        ran.clear();
    }
    QTest::qWait(50);
    EXPECT_TRUE(ran.removeOne(QStringLiteral("Zeitgeber")));
    EXPECT_EQ(ran.join(QLatin1Char(' ')).toStdString(), "erst dann");
}
