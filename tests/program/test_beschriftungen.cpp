// Every label of every dialog, tool window and input window shows its text
// whole, in German and English, on a screen of 96 and of 144 dpi, and every
// dialog and tool window stays inside the screen.
//
// The dpi of a screen is fixed when the application starts: each dpi runs
// this test program again as a child process on a screen of its own (1600 x
// 1000 pixels), which opens the windows as the user does and measures them.
// A window manager frames a window only after it is shown, so the child runs
// once more on an X display with a window manager, where the frames are real.

#include "SeitenFixture.h"
#include "common/LabelFit.h"
#include "common/XDesktop.h"
#include "graphics/Statusfeld.h"

#include "acadexport/frmACAD.h"
#include "digitiser/mdiEGRAFIK.h"
#include "input/mdiEINGABE.h"
#include "pages/frmKONTEXT.h"
#include "plan/mdiESEITE1.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TabControl.h"
#include "sections/mdiSEITE2.h"
#include "shell/Menuepunkt.h"

#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

const char* const kDpi = "VELDRANO_BESCHRIFTUNG_DPI";

class BeschriftungenKind : public SeitenTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty(kDpi))
            GTEST_SKIP() << "run by Beschriftungen.WholeInEveryWindowAt96And144Dpi";
        // The language is the one of the start: set before the main window is made.
        ShellTest::SetUp();
        const bool englisch = QString::fromLatin1(GetParam()) == QLatin1String("en");
        sys::setLocaleOverride(QString::fromLatin1(GetParam()), englisch ? QLatin1Char('.') : QLatin1Char(','));
        parts = &programm.verbinden();
        sys::setSleepHook([](int) {});
        build();
        start();
        ASSERT_EQ(main->SPRACHE(), englisch ? 1 : 3);
    }
    void TearDown() override
    {
        ui::setModalHook({});
        ProgramTest::TearDown();
    }

    // Measures a window as it is shown.
    void messen(const QWidget& fenster)
    {
        ASSERT_TRUE(fenster.isVisible()) << fenster.objectName().toStdString();
        // Shown and framed by the window system (on a desktop, some time
        // after the call that showed it), then settled where it goes.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(const_cast<QWidget*>(&fenster))) << fenster.objectName().toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fenster.windowHandle()->frameMargins().isNull(); }, 3000))
            << fenster.objectName().toStdString();
        (void)QTest::qWaitFor([&] { return labelfit::outsideScreen(fenster).isEmpty(); }, 1000);
        geprueft << fenster.objectName();
        for (const QString& s : labelfit::cut(fenster))
            fehler << s;
        const QString aussen = labelfit::outsideScreen(fenster);
        if (!aussen.isEmpty())
            fehler << aussen;
    }

    // A child window of the main window, on each of its tabs as the user
    // clicks them: its labels only (the main window places it).
    void kindMessen(QWidget& fenster, ui::TabControl* reiter)
    {
        QApplication::processEvents();
        geprueft << fenster.objectName();
        const int n = reiter ? reiter->Tabs() : 1;
        for (int t = 0; t < n; ++t) {
            if (reiter && !reiter->isTabEnabled(t))
                continue;
            if (reiter && reiter->currentIndex() != t) {
                QTabBar* bar = reiter->tabBar();
                // A tab out of the bar's view is scrolled to with its arrow.
                for (int i = 0; i < 10 && !bar->rect().contains(bar->tabRect(t)); ++i)
                    for (QToolButton* pfeil : bar->findChildren<QToolButton*>())
                        if (pfeil->arrowType() == Qt::RightArrow && pfeil->isVisible())
                            QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {},
                                              pfeil->mapTo(main.get(), pfeil->rect().center()));
                QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {},
                                  bar->mapTo(main.get(), bar->tabRect(t).center()));
                QApplication::processEvents();
                EXPECT_EQ(reiter->currentIndex(), t) << fenster.objectName().toStdString();
            }
            for (const QString& s : labelfit::cut(fenster))
                if (!fehler.contains(s))
                    fehler << s;
        }
    }

    // A modal window opened by f, measured while it is open.
    void modal(const std::function<void()>& f)
    {
        int gesehen = 0;
        ui::setModalHook([&](QDialog& d) {
            ++gesehen;
            QApplication::processEvents();
            messen(d);
        });
        f();
        ui::setModalHook({});
        EXPECT_GE(gesehen, 1);
    }

    // A window that runs its own modal loop, measured and closed from inside it.
    void eigeneSchleife(const QString& name, const std::function<void()>& f)
    {
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d->objectName() == name) {
                messen(*d);
                d->reject();
            }
        });
        f();
    }

    QPoint aufBild(ui::PictureBox* bild, QPoint p) const { return bild->mapTo(main.get(), p); }

    QStringList geprueft, fehler;
};

TEST_P(BeschriftungenKind, DISABLED_Fenster)
{
    // The screen is the one the parent asked for.
    const int dpi = qEnvironmentVariableIntValue(kDpi);
    const QScreen* s = QGuiApplication::primaryScreen();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(qRound(s->logicalDotsPerInch() * s->devicePixelRatio()), dpi);
    ASSERT_NEAR(s->geometry().width() * s->devicePixelRatio(), 1600, 1);

    main->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));

    // The start screen, and the record input window of File/Neu.
    QMdiSubWindow* start = main->mdiArea()->activeSubWindow();
    ASSERT_NE(start, nullptr);
    kindMessen(*start->widget(), nullptr);
    main->mnuNEU_Click();
    ASSERT_NE(main->recordInput(), nullptr);
    auto* eingabe = qobject_cast<mdiEINGABE*>(main->recordInput()->window());
    ASSERT_NE(eingabe, nullptr);
    kindMessen(*eingabe, eingabe->SSTab);
    main->stbMAIN_PanelClick(graphics::Statusfeld::ABBRECHEN);
    ASSERT_EQ(main->recordInput(), nullptr);

    // The record's dialogs of the File and ? menus.
    modal([&] { main->mnuAUSWAHL_Click(); });
    modal([&] { main->mnuEXPIMP_Click(); });
    eigeneSchleife(QStringLiteral("frmINFO"), [&] { main->mnuINFO_Click(); });

    // The site plan with the section behind it.
    lageplanZeigen(1400, 900);
    ASSERT_NE(plan, nullptr);

    // The page chooser (Ctrl+S on a page).
    main->stbMAIN_PanelClick(graphics::Statusfeld::ANZEIGEN);
    QApplication::processEvents();
    auto* chooser = main->findChild<QDialog*>(QStringLiteral("frmANZEIGEN"));
    ASSERT_NE(chooser, nullptr);
    messen(*chooser);
    chooser->close();

    // The tools over the site plan's picture.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, aufBild(plan->picBILD11, {200, 150}));
    ASSERT_EQ(QApplication::focusWidget(), plan->picBILD11);
    const std::pair<shell::Menuepunkt, tools::Art> werkzeuge[] = {{shell::Menuepunkt::mnuTEXT, tools::Art::TEXT},
                                                                  {shell::Menuepunkt::mnuPOLYGON, tools::Art::POLYGON},
                                                                  {shell::Menuepunkt::mnuKREIS, tools::Art::KREIS}};
    for (const auto& [punkt, art] : werkzeuge) {
        main->menuItem(punkt)->trigger();
        QApplication::processEvents();
        Werkzeug* w = programm.werkzeugkasten().geladen(art);
        ASSERT_NE(w, nullptr);
        messen(*w);
        w->cmdSCHLIESSEN_Click();
        main->activateWindow();
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, aufBild(plan->picBILD11, {200, 150}));
    }

    // The site plan's settings (a right click on its picture) and the page
    // layout (a click beside the picture).
    modal([&] { QTest::mouseClick(main->windowHandle(), Qt::RightButton, {}, aufBild(plan->picBILD11, {200, 150})); });
    plan->Form_Click();
    QApplication::processEvents();
    ASSERT_NE(frmKONTEXT::geladen(), nullptr);
    messen(*frmKONTEXT::geladen());
    frmKONTEXT::geladen()->close();

    // The CAD export over the site plan.
    main->stbMAIN_PanelClick(graphics::Statusfeld::AUTOCAD);
    QApplication::processEvents();
    ASSERT_NE(frmACAD::geladen(), nullptr);
    messen(*frmACAD::geladen());
    frmACAD::geladen()->close();

    // The section page's settings.
    mdiSEITE2* schnitt = nullptr;
    for (QMdiSubWindow* w : main->mdiArea()->subWindowList())
        if (auto* s2 = qobject_cast<mdiSEITE2*>(w->widget()))
            schnitt = s2;
    ASSERT_NE(schnitt, nullptr);
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(schnitt->parentWidget()));
    QApplication::processEvents();
    modal([&] {
        QTest::mouseClick(main->windowHandle(), Qt::RightButton, {}, aufBild(schnitt->picBILD21, {200, 150}));
    });

    // The input page's graphics window (a double click on its picture).
    main->stbMAIN_PanelClick(graphics::Statusfeld::SCHLIESSEN);
    main->mnuAUSWERTEN_Click();
    main->mnuEINGABEGRAFIK_Click();
    auto* eingabeseite = qobject_cast<mdiESEITE1*>(main->mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(eingabeseite, nullptr);
    QTest::mouseDClick(main->windowHandle(), Qt::LeftButton, {},
                       eingabeseite->picBILD11->mapTo(main.get(), eingabeseite->picBILD11->rect().center()));
    QApplication::processEvents();
    auto* grafik = qobject_cast<mdiEGRAFIK*>(main->mdiArea()->activeSubWindow()->widget());
    ASSERT_NE(grafik, nullptr);
    kindMessen(*grafik, grafik->SSTab);

    EXPECT_EQ(geprueft, QStringList({"mdiAUTOSTART", "mdiEINGABE", "frmAUSWAHL", "frmEXPIMP", "frmINFO", "frmANZEIGEN",
                                     "frmTEXT", "frmPOLYGON", "frmKREIS", "frmKONTEXT11", "frmKONTEXT", "frmACAD",
                                     "frmKONTEXT21", "mdiEGRAFIK"}));
    EXPECT_EQ(fehler, QStringList{}) << fehler.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sprachen, BeschriftungenKind, ::testing::Values("de", "en"));

// Runs the child above with the given platform and environment; what it
// printed when it did not pass both languages.
QString kindLaufen(const QStringList& plattform, const QProcessEnvironment& env)
{
    QProcess kind;
    kind.setProcessEnvironment(env);
    kind.setProcessChannelMode(QProcess::MergedChannels);
    kind.start(QCoreApplication::applicationFilePath(),
               plattform + QStringList{QStringLiteral("--gtest_filter=Sprachen/BeschriftungenKind.DISABLED_Fenster/*"),
                                       QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!kind.waitForFinished(240000)) {
        kind.kill();
        kind.waitForFinished();
        return QStringLiteral("no end within 240 s:\n") + QString::fromUtf8(kind.readAll());
    }
    const QString ausgabe = QString::fromUtf8(kind.readAll());
    const bool bestanden = kind.exitStatus() == QProcess::NormalExit && kind.exitCode() == 0 &&
                           ausgabe.contains(QStringLiteral("[  PASSED  ] 2 tests"));
    return bestanden ? QString() : ausgabe;
}

// The parent: the child above on a screen of each dpi.
TEST(Beschriftungen, WholeInEveryWindowAt96And144Dpi)
{
    for (int dpi : {96, 144}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString config = dir.filePath(QStringLiteral("bildschirm.json"));
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(R"({"screens": [{"name": "Bildschirm", "x": 0, "y": 0, "width": 1600, "height": 1000,
                                   "logicalDpi": %1, "logicalBaseDpi": 96, "dpr": 1.0}]})")
                    .arg(dpi)
                    .toUtf8());
        f.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kDpi), QString::number(dpi));
        const QString fehler =
            kindLaufen({QStringLiteral("-platform"), QStringLiteral("offscreen:configfile=") + config}, env);
        EXPECT_TRUE(fehler.isEmpty()) << "at " << dpi << " dpi:\n" << fehler.toStdString();
    }
}

// On an X display the window manager frames a window only after it has been
// placed: the tool windows, placed at the screen's right edge, must still end
// on the screen once framed.
TEST(Beschriftungen, FramedByAWindowManagerEveryWindowStaysOnTheScreen)
{
    if (!XDesktop::available())
        GTEST_SKIP() << "needs Xvfb, openbox and xprop";
    XDesktop desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.why().toStdString();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDpi), QStringLiteral("96"));
    env.insert(QStringLiteral("DISPLAY"), desktop.display());
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const QString fehler = kindLaufen({QStringLiteral("-platform"), QStringLiteral("xcb")}, env);
    EXPECT_TRUE(fehler.isEmpty()) << fehler.toStdString();
}

} // namespace
