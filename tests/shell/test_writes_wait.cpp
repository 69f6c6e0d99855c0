// Every write of the program waits for another program's write: an
// administrator's sqlite3 holding a write transaction on the database, with
// BEGIN IMMEDIATE (SQLite's reserved lock: others may still read) or BEGIN
// EXCLUSIVE. The wait shows its window; Abbrechen ends it with the box that
// says so and nothing written; the shell's commit lets the write through,
// the shell's own change kept.

#include "AdminShell.h"
#include "InputUnderTest.h"
#include "ShellFixture.h"
#include "common/AtWaitNotice.h"
#include "common/WindowInput.h"
#include "common/XDesktop.h"

#include "platform/sys/Files.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/StatusBar.h"
#include "shell/RecordInput.h"
#include "shell/frmEXPIMP.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <optional>

namespace {

class WritesWait : public ShellTest {
public:
    // for the table of cases
    using ShellTest::adminProg;
    using ShellTest::changeWorkingCopy;
    using ShellTest::chooseFromTheMenu;
    using ShellTest::exchange;
    using ShellTest::L;
    using ShellTest::main;
    using ShellTest::saveFromTheMenu;
    using ShellTest::start;

protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        teile.recordInput = [this] { return std::make_unique<InputUnderTest>(main.get()); };
        teile.evaluation = [](frmMAIN& m) {
            m.cnnX()->execute("INSERT INTO [A2] ([ID]) VALUES (1)");
            return true;
        };
        const auto seite = [](frmMAIN& m) {
            auto* page = new QWidget;
            QMdiSubWindow* sub = m.mdiArea()->addSubWindow(page);
            sub->hide();
            return sub;
        };
        teile.pages[shell::Page::mdiESEITE1] = seite;
        teile.pages[shell::Page::mdiSEITE1] = seite;
    }

public:
    // A second project beside the open one, with NORD named SUED.
    QString otherProject() { return ShellTest::otherProject("UPDATE [E1] SET [KEN]='SUED' WHERE [KEN]='NORD'"); }
    static bool hasLabel(const QString& path, const QString& label) { return labels(path).contains(label); }
    static bool hasTable(const QString& path, const QString& table)
    {
        db::Connection c;
        c.open(path, db::OpenMode::ReadOnly);
        db::Recordset rs;
        rs.open("SELECT count(*) FROM sqlite_master WHERE name=" + db::quote(table), c);
        return rs.field(0).toLong() == 1;
    }
    static void choose(ui::ListBox* l, const QString& label)
    {
        for (int i = 0; i < l->ListCount(); ++i)
            if (l->List(i).startsWith(label + " ("))
                l->setSelected(i, true);
    }
    static void click(QWidget* b) { clickWindowAt(b, b->rect().center()); }

    std::optional<sys::FileState> vorDemSchreiben;
};

enum class Halt { Immediate, Exclusive };

struct Fall {
    const char* was;
    // After the start: the database the shell holds (the start's own write: ARCHIV.mdb, held before it).
    std::function<QString(WritesWait&)> vorher;
    // The write as the user makes it, halten() called right before its last step;
    // durch: the write is to go through.
    std::function<void(WritesWait&, bool durch, const std::function<void()>& halten)> schreiben;
    QString titel, box;                                           // Abbrechen's box (a part of its text)
    std::function<bool(WritesWait&, const QString&)> geschrieben; // whether the write went through
    bool ersetzt = false; // the write replaces the file with the run's own content
};

} // namespace

TEST_F(WritesWait, EveryWriteWaitsForAnotherProgramsWriteTransaction)
{
    static QString other; // the other project's database, for the exchange
    const QString gesperrt = "ist von einem anderen Benutzer gesperrt.";
    const QString schreibt = "Ein anderes Programm schreibt gerade in die Datenbank";
    const Fall faelle[] = {
        {"the start's row in ARCHIV.mdb", [](WritesWait& t) { return t.L.archivDb; },
         [](WritesWait& t, bool durch, const std::function<void()>& halten) {
             halten();
             t.start(durch);
         },
         // under BEGIN EXCLUSIVE its read before the write waits, with the same end
         "VELDRANO", gesperrt, [](WritesWait& t, const QString&) { return t.adminProg(t.L.user) == "VELDRANO"; }},
        {"the save",
         [](WritesWait& t) {
             t.start();
             t.changeWorkingCopy();
             return t.L.projectDb;
         },
         [](WritesWait& t, bool durch, const std::function<void()>& halten) {
             if (durch) // the shell's change: asked about, and overwritten
                 Responder::get().message("&Speichern", "wurde seit dem Laden bzw. letzten Speichern geändert!",
                                          ui::vbYes);
             halten();
             t.saveFromTheMenu();
         },
         "&Speichern", schreibt, [](WritesWait&, const QString& db) { return hasLabel(db, "NEU1"); }, true},
        {"Neuberechnen",
         [](WritesWait& t) {
             t.start();
             t.main->cnnX()->execute("DELETE FROM [A2]");
             return t.L.workingCopy;
         },
         [](WritesWait& t, bool, const std::function<void()>& halten) {
             halten();
             t.chooseFromTheMenu(Qt::Key_A, "mnuNEUBERECHNEN");
         },
         "&Neuberechnen", gesperrt,
         [](WritesWait&, const QString& db) {
             db::Connection c;
             c.open(db, db::OpenMode::ReadOnly);
             db::Recordset rs;
             rs.open("SELECT count(*) FROM [A2]", c);
             return rs.field(0).toLong() == 1;
         }},
        {"a record's OK",
         [](WritesWait& t) {
             t.start();
             t.main->mnuNEU_Click();
             static_cast<InputUnderTest&>(*t.main->recordInput()).txtKEN->setText("SHELLT");
             return t.L.workingCopy;
         },
         [](WritesWait& t, bool, const std::function<void()>& halten) {
             halten();
             click(t.main->stbMAIN->Panels(8));
         },
         "OK", gesperrt, [](WritesWait&, const QString& db) { return hasLabel(db, "SHELLT"); }},
        {"the export",
         [](WritesWait& t) {
             t.start();
             other = t.otherProject();
             return other;
         },
         [](WritesWait& t, bool, const std::function<void()>& halten) {
             t.exchange(QFileInfo(other).path(), [&](frmEXPIMP& d) {
                 choose(d.lstIMP, "NORD");
                 halten();
                 click(d.cmdEXP);
             });
         },
         "Export/Import", gesperrt, [](WritesWait&, const QString& db) { return hasLabel(db, "NORD"); }},
        {"the import",
         [](WritesWait& t) {
             t.start();
             other = t.otherProject();
             return t.L.workingCopy;
         },
         [](WritesWait& t, bool, const std::function<void()>& halten) {
             t.exchange(QFileInfo(other).path(), [&](frmEXPIMP& d) {
                 choose(d.lstEXP, "SUED");
                 halten();
                 click(d.cmdIMP);
             });
         },
         "Export/Import", gesperrt, [](WritesWait&, const QString& db) { return hasLabel(db, "SUED"); }},
        {"the compaction",
         [](WritesWait& t) {
             t.start();
             return t.L.workingCopy;
         },
         [](WritesWait& t, bool durch, const std::function<void()>& halten) {
             if (durch)
                 Responder::get().message("&Komprimieren", "komprimiert !", ui::vbOK);
             halten();
             t.chooseFromTheMenu(Qt::Key_X, "mnuKOMPRIMIEREN");
         },
         "&Komprimieren", schreibt,
         [](WritesWait& t, const QString& db) { return !(sys::fileState(db) == t.vorDemSchreiben); }},
        {"the put-aside of another project's kept copy",
         [](WritesWait& t) {
             t.start();
             t.main.reset(); // the run on MUSTERSTADT cut off, its copy kept
             const QString zwei = t.L.projectsDir + "/ZWEI";
             EXPECT_TRUE(QDir().mkdir(zwei));
             for (const QString& f : QDir(t.L.projectDir).entryList(QDir::Files))
                 EXPECT_TRUE(QFile::copy(t.L.projectDir + "/" + f, zwei + "/" + f));
             db::Connection archiv;
             archiv.open(t.L.archivDb);
             archiv.execute("UPDATE [ADMIN] SET [PROJEKT]='ZWEI',[PROG]='KELSTOR' WHERE [BENUTZER]=" +
                            db::quote(t.L.user));
             return t.L.workingCopy;
         },
         [](WritesWait& t, bool durch, const std::function<void()>& halten) {
             if (durch)
                 Responder::get().message("VELDRANO", "wurde beiseitegelegt", ui::vbOK);
             halten();
             t.start(durch);
         },
         "VELDRANO", schreibt,
         [](WritesWait& t, const QString&) {
             const QString aside = sys::parentFolder(t.L.workingCopy) + "/VELDRANO-MUSTERSTADT.mdb";
             return sys::fileExists(aside) && hasTable(aside, "SHELL");
         },
         true},
    };
    const auto fall = [&](const Fall& f, Halt halt) {
        ASSERT_TRUE(QDir(tmp.path()).removeRecursively() && QDir().mkpath(tmp.path()));
        build();
        const QString db = f.vorher(*this);
        AdminShell admin(db);
        bool gehalten = false;
        // an uncommitted change of the shell's own, its pages not yet in the file
        const auto halten = [&] {
            if (!gehalten)
                gehalten = admin.run(QByteArray(halt == Halt::Immediate ? "BEGIN IMMEDIATE;" : "BEGIN EXCLUSIVE;") +
                                     "CREATE TABLE [SHELL] (x); INSERT INTO [SHELL] VALUES (randomblob(20000));");
            ASSERT_TRUE(gehalten);
        };
        const QByteArray before = fileBytes(db);
        vorDemSchreiben = sys::fileState(db);

        // Abbrechen in the wait's window: the box, nothing written. Under
        // BEGIN EXCLUSIVE every read waits too: each wait is stopped, and
        // each box says the database is held.
        QStringList boxes;
        ui::setDialogHandler([&](const ui::DialogRequest& r) {
            boxes << r.title + ": " + r.text;
            ui::DialogAnswer a;
            // OK goes on with the next step, which writes nothing either;
            // under BEGIN EXCLUSIVE, where each read waits, Abbrechen
            a.button = halt == Halt::Exclusive && (r.style & 7) == ui::vbOKCancel ? ui::vbCancel : ui::vbOK;
            return a;
        });
        {
            AtWaitNotice notice([](QDialog& d) { click(AtWaitNotice::cancelOf(d)); }, true);
            f.schreiben(*this, false, halten);
            EXPECT_TRUE(notice.ran()) << "no wait shown";
        }
        Responder::get().hook();
        ASSERT_FALSE(boxes.isEmpty());
        if (halt == Halt::Immediate) {
            EXPECT_TRUE(boxes[0].startsWith(f.titel + ": ") && boxes[0].contains(f.box)) << boxes[0].toStdString();
        }
        for (const QString& box : boxes)
            EXPECT_TRUE(box.contains(gesperrt) || box.contains(schreibt)) << box.toStdString();
        EXPECT_FALSE(AtWaitNotice::anyShown());
        EXPECT_EQ(fileBytes(db), before);
        EXPECT_TRUE(sys::fileState(db) == vorDemSchreiben);
        if (halt == Halt::Immediate) { // others may still read
            EXPECT_FALSE(f.geschrieben(*this, db));
        }
        if (main && main->ended())
            main.reset();
        Responder::get().reset();

        // the shell's commit while the window is up: the write goes through
        bool committed = false;
        {
            AtWaitNotice notice([&](QDialog&) { committed = admin.run("COMMIT;"); });
            f.schreiben(*this, true, halten);
            EXPECT_TRUE(notice.ran()) << "no wait shown";
        }
        Responder::get().verify();
        EXPECT_TRUE(committed);
        EXPECT_FALSE(AtWaitNotice::anyShown());
        EXPECT_TRUE(f.geschrieben(*this, db));
        if (!f.ersetzt) {
            EXPECT_TRUE(hasTable(db, "SHELL")) << "the shell's own commit lost";
        }
        EXPECT_TRUE(admin.quit());
    };
    for (const Fall& f : faelle)
        for (const Halt halt : {Halt::Immediate, Halt::Exclusive}) {
            SCOPED_TRACE(std::string(f.was) + (halt == Halt::Immediate ? ", BEGIN IMMEDIATE" : ", BEGIN EXCLUSIVE"));
            try {
                fall(f, halt);
            } catch (const vb::RuntimeError& e) {
                ADD_FAILURE() << e.description().toStdString();
            }
            main.reset();
            data::runState() = {};
            Responder::get().hook();
            Responder::get().reset();
        }
}

namespace {

// What the screen shows of a part of a window (in its coordinates).
QImage onTheScreen(QWidget& window, const QRect& part)
{
    const QPoint at = window.mapToGlobal(part.topLeft());
    return window.screen()->grabWindow(0, at.x(), at.y(), part.width(), part.height()).toImage();
}

} // namespace

// The child of the test below, on an X display with a window manager: the
// Auswerten menu closes over the main window as Neuberechnen begins its
// write, which waits for an administrator's sqlite3. While the wait runs,
// before and after its window comes up, the screen shows the main window
// again where the menu stood, and where the wait's window stood once it is
// moved aside; the shell's commit then lets the write through.
TEST_F(WritesWait, DISABLED_TheMainWindowIsShownWhileAWriteWaits)
{
    build();
    start();
    main->cnnX()->execute("DELETE FROM [A2]");
    main->setGeometry(100, 100, 1000, 700);
    main->show();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    AdminShell admin(L.workingCopy);
    ASSERT_TRUE(admin.run("BEGIN IMMEDIATE;"));
    QImage vorher;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage bild = onTheScreen(*main, main->rect());
            const bool ruhig = bild == vorher;
            vorher = bild;
            return ruhig;
        },
        10000))
        << "the main window does not come to rest on the screen";
    const auto wieVorher = [&](const QRect& part) {
        return QTest::qWaitFor([&] { return onTheScreen(*main, part) == vorher.copy(part); }, 5000);
    };

    QTest::keyClick(main->windowHandle(), Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (int i = 0; i < 30 && !(menu->activeAction() && menu->activeAction()->objectName() == "mnuNEUBERECHNEN"); ++i)
        QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
    ASSERT_NE(menu->activeAction(), nullptr);
    ASSERT_EQ(menu->activeAction()->objectName(), "mnuNEUBERECHNEN");
    // below the menu bar, where the menu lies over the main window's face
    const QRect unterDemMenue =
        QRect(main->mapFromGlobal(menu->geometry().topLeft()), menu->geometry().size()) & main->rect();
    ASSERT_FALSE(unterDemMenue.isEmpty());
    ASSERT_NE(onTheScreen(*main, unterDemMenue), vorher.copy(unterDemMenue)) << "the menu is not on the screen";
    bool woDasMenueWar = false, woDasFensterWar = false, committed = false;
    AtWaitNotice notice([&](QDialog& d) {
        woDasMenueWar = wieVorher(unterDemMenue);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        const QRect fenster = QRect(main->mapFromGlobal(d.geometry().topLeft()), d.geometry().size()) & main->rect();
        ASSERT_FALSE(fenster.isEmpty());
        d.move(d.x() + 600, d.y());
        woDasFensterWar = wieVorher(fenster);
        committed = admin.run("COMMIT;");
    });
    QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(notice.ran()) << "no wait shown";
    EXPECT_TRUE(committed);
    EXPECT_TRUE(woDasMenueWar) << "the menu stayed on the main window";
    EXPECT_TRUE(woDasFensterWar) << "the wait's window stayed on the main window";
    Responder::get().verify();
    EXPECT_FALSE(AtWaitNotice::anyShown());
    EXPECT_TRUE(admin.quit());
}

// The parent: the test above in a process of its own on an X display.
TEST(WritesWaitOnTheScreen, TheMainWindowIsShownWhileAWriteWaits)
{
    if (!XDesktop::available())
        GTEST_SKIP() << "needs Xvfb, openbox and xprop";
    XDesktop desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.why().toStdString();
    QProcessEnvironment env = desktop.environment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess kind;
    kind.setProcessEnvironment(env);
    kind.setProcessChannelMode(QProcess::MergedChannels);
    kind.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("-platform"), QStringLiteral("xcb"),
                QStringLiteral("--gtest_filter=WritesWait.DISABLED_TheMainWindowIsShownWhileAWriteWaits"),
                QStringLiteral("--gtest_also_run_disabled_tests")});
    const bool ended = kind.waitForFinished(240000);
    if (!ended) {
        kind.kill();
        kind.waitForFinished();
    }
    const QByteArray out = kind.readAll();
    EXPECT_TRUE(ended && kind.exitStatus() == QProcess::NormalExit && kind.exitCode() == 0 &&
                out.contains("[  PASSED  ] 1 test"))
        << out.constData();
}
