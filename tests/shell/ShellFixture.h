#pragma once

#include "common/Responder.h"
#include "common/SecondGroup.h"
#include "data/RunState.h"
#include "fixtures/SampleBuilder.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Sql.h"
#include "platform/sys/Files.h"
#include "platform/sys/Settings.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Dialogs.h"
#include "shell/Projektsperre.h"
#include "shell/TestParts.h"
#include "shell/frmEXPIMP.h"
#include "shell/frmMAIN.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>

// A shorter wait for another run's hold on a project, for the test's time.
class KurzeSperrWartezeit {
public:
    explicit KurzeSperrWartezeit(int ms) : vorher_(shell::projektsperrWartezeit())
    {
        shell::setProjektsperrWartezeit(ms);
    }
    ~KurzeSperrWartezeit() { shell::setProjektsperrWartezeit(vorher_); }

private:
    int vorher_;
};

// Does something once after a while, as another run would: in a thread of
// its own, so that it comes while the program waits and lets nothing of its
// own run (a wait for a lock). Done, or not at all, when the object goes.
class Nachher {
public:
    Nachher(int ms, std::function<void()> f)
        : thread_([this, ms, f = std::move(f)] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!cancelled_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return cancel_; }))
                  f();
          })
    {
    }
    ~Nachher()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancel_ = true;
        }
        cancelled_.notify_all();
        thread_.join();
    }
    Nachher(const Nachher&) = delete;
    Nachher& operator=(const Nachher&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable cancelled_;
    bool cancel_ = false;
    std::thread thread_; // last: started once the members above are there
};

// Another run saving a project: a process of its own that holds the lock
// file with flock(1) until it is let go or goes.
class ProjektsperreHalter {
public:
    explicit ProjektsperreHalter(const QString& datenbank)
    {
        p_.start(QStringLiteral("flock"),
                 {QStringLiteral("-x"), shell::projektsperrDatei(datenbank), QStringLiteral("sh"), QStringLiteral("-c"),
                  QStringLiteral("echo held; read x")});
        QByteArray out;
        while (!out.contains("held") && p_.waitForReadyRead(10000))
            out += p_.readAllStandardOutput();
        held_ = out.contains("held");
    }
    ~ProjektsperreHalter() { loslassen(); }
    ProjektsperreHalter(const ProjektsperreHalter&) = delete;
    ProjektsperreHalter& operator=(const ProjektsperreHalter&) = delete;
    bool haelt() const { return held_; }
    void loslassen()
    {
        if (p_.state() == QProcess::NotRunning)
            return;
        p_.write("\n");
        p_.closeWriteChannel();
        if (!p_.waitForFinished(10000))
            p_.kill();
        p_.waitForFinished();
    }

private:
    QProcess p_;
    bool held_ = false;
};

// A sample installation in a temporary folder, the settings entry pointing
// at its frame folder and the program folder set to its program folder.
class ShellTest : public ::testing::Test {
protected:
    void build(fixtures::SampleOptions options = {})
    {
        if (options.user.isEmpty())
            options.user = QStringLiteral("MUELLER");
        ASSERT_TRUE(tmp.isValid());
        L = fixtures::buildSample(tmp.path(), options);
        sys::setUserNameOverride(L.user);
        sys::saveSetting(QStringLiteral("KELSTOR"), QStringLiteral("Extras"), QStringLiteral("Datenbankpfad"),
                         L.frameDir);
        data::runState().programFolder = L.programDir;
    }

    void SetUp() override { sys::setLocaleOverride(QStringLiteral("de"), QLatin1Char(',')); }

    void TearDown() override
    {
        main.reset();
        data::runState() = {};
        sys::clearLocaleOverride();
    }

    // Creates the main window and runs its start-up.
    frmMAIN& start(bool expectRunning = true)
    {
        main = std::make_unique<frmMAIN>(*parts);
        const bool running = main->Form_Load();
        EXPECT_EQ(running, expectRunning);
        return *main;
    }

    // A start that the box expected ends: the run gone with an error code,
    // the frame program's row handed back, the project as it was and no
    // working copy (the next start asks about no interrupted run).
    void startEndsWithOneBox(const QByteArray& project)
    {
        frmMAIN& w = start(false);
        EXPECT_TRUE(w.ended());
        EXPECT_NE(w.exitCode(), 0);
        EXPECT_EQ(Responder::get().shown().size(), 1);
        EXPECT_EQ(adminProg(L.user), QStringLiteral("KELSTOR"));
        EXPECT_EQ(fileBytes(L.projectDb), project);
        EXPECT_FALSE(sys::fileExists(L.workingCopy));
        EXPECT_TRUE(Responder::get().started().isEmpty());
        main.reset();
        Responder::get().verify();
        Responder::get().reset();
    }

    // ADMIN.PROG of a user's row in the frame database.
    QString adminProg(const QString& user) const
    {
        db::Connection c;
        c.open(L.archivDb, db::OpenMode::ReadOnly);
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [PROG] FROM [ADMIN] WHERE [BENUTZER]=") + db::quote(user), c);
        return rs.isEOF() ? QStringLiteral("<no row>") : rs.field(0).toString();
    }

    // The bytes of a file (empty when it cannot be read).
    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Labels of the E1 rows of a database file, in ID order.
    static QStringList labels(const QString& path)
    {
        db::Connection c;
        c.open(path, db::OpenMode::ReadOnly);
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [KEN] FROM [E1] ORDER BY [ID]"), c);
        QStringList out;
        for (; !rs.isEOF(); rs.MoveNext())
            out << rs.field(0).toString();
        return out;
    }

    // Datei, Speichern, as the user chooses it by the keys (German): Alt+D,
    // S to "Schließen", S again to "Speichern", Return.
    void saveFromTheMenu()
    {
        main->activateWindow();
        QApplication::processEvents();
        QTest::keyClick(main->windowHandle(), Qt::Key_D, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QTest::keyClick(menu->windowHandle(), Qt::Key_S);
        QTest::keyClick(menu->windowHandle(), Qt::Key_S);
        ASSERT_NE(menu->activeAction(), nullptr);
        ASSERT_EQ(menu->activeAction()->objectName(), "mnuSPEICHERN");
        QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 5000));
        QApplication::processEvents();
    }

    // A command of a menu as the user chooses it by the keys: Alt and the
    // menu's key, Down until the command is marked, Return.
    void chooseFromTheMenu(Qt::Key menuKey, const QString& command) { chooseFromTheMenu(*main, menuKey, command); }
    // The same in the main window of one of several runs.
    static void chooseFromTheMenu(frmMAIN& run, Qt::Key menuKey, const QString& command)
    {
        run.activateWindow();
        QApplication::processEvents();
        QTest::keyClick(run.windowHandle(), menuKey, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (int i = 0; i < 30 && !(menu->activeAction() && menu->activeAction()->objectName() == command); ++i)
            QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
        ASSERT_NE(menu->activeAction(), nullptr);
        ASSERT_EQ(menu->activeAction()->objectName(), command);
        QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
        QApplication::processEvents();
    }

    // The file at path shared by a second group with mode; the group.
    static gid_t shareByGroup(const QString& path, unsigned mode)
    {
        const gid_t group = secondGroup();
        EXPECT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), group), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return group;
    }
    // The file at path itself (no link followed) has mode and group.
    static void expectRights(const QString& path, unsigned mode, gid_t group)
    {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(st.st_gid, group);
    }

    // A change in the working copy that the project database does not have.
    void changeWorkingCopy(const QString& label = QStringLiteral("NEU1"))
    {
        main->cnnX()->execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (99,") + db::quote(label) +
                              QStringLiteral(",false)"));
        main->setBOGEAENDERT(true);
    }

    // A second project ALTSTADT beside the open one, a copy of its database
    // changed by the statement given; its database.
    QString otherProject(const QString& change)
    {
        const QString dir = L.projectsDir + QStringLiteral("/ALTSTADT");
        EXPECT_TRUE(QDir().mkpath(dir));
        const QString db = dir + QStringLiteral("/VELDRANO.mdb");
        EXPECT_TRUE(QFile::copy(L.projectDb, db));
        db::Connection c;
        c.open(db);
        c.execute(change);
        return db;
    }
    // Datei/Export-Import with the other project's folder chosen; body runs
    // with the window shown.
    void exchange(const QString& otherDir, const std::function<void(frmEXPIMP&)>& body)
    {
        ui::setModalHook([&](QDialog& dlg) {
            auto& d = static_cast<frmEXPIMP&>(dlg);
            d.dirEXP_Change(otherDir);
            body(d);
            d.cmdSCHLIESSEN->click();
        });
        chooseFromTheMenu(Qt::Key_D, QStringLiteral("mnuEXPIMP"));
        ui::setModalHook({});
    }

    QTemporaryDir tmp;
    fixtures::SampleLayout L;
    // What the main window is made with: the test's parts, or the program's.
    TestParts teile;
    shell::ProgramParts* parts = &teile;
    std::unique_ptr<frmMAIN> main;
};
