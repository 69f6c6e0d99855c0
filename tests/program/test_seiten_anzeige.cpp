// The pages as the user first sees them: the main window on a screen of a
// realistic size, the pages opened from its menu with the mouse, and the
// page-layout window a click beside a page's picture opens.

#include "ProgramFixture.h"

#include "pages/frmKONTEXT.h"
#include "plan/mdiESEITE1.h"
#include "plan/mdiSEITE1.h"
#include "sections/mdiSEITE2.h"
#include "shell/Product.h"

#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

constexpr double kPixelProMm = 56.7 / 15;

const ui::Primitive* text(const std::vector<ui::Primitive>& ps, const QString& anfang)
{
    for (const ui::Primitive& p : ps)
        if (p.kind == ui::Primitive::Kind::Text && p.text.startsWith(anfang))
            return &p;
    return nullptr;
}

class SeitenAnzeigeTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        main->resize(1400, 950);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }

    // A menu item chosen with the mouse: its title on the menu bar, then the item.
    void menue(shell::Menuepunkt titel, shell::Menuepunkt eintrag)
    {
        QMenuBar* leiste = main->menuBar();
        QAction* kopf = main->menuItem(titel);
        ASSERT_NE(kopf, nullptr);
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {},
                          leiste->mapTo(main.get(), leiste->actionGeometry(kopf).center()));
        QMenu* liste = kopf->menu();
        ASSERT_TRUE(QTest::qWaitFor([&] { return liste->isVisible(); }));
        QAction* punkt = main->menuItem(eintrag);
        ASSERT_TRUE(punkt->isEnabled()) << punkt->objectName().toStdString();
        QTest::mouseClick(liste->windowHandle(), Qt::LeftButton, {}, liste->actionGeometry(punkt).center());
        QCoreApplication::processEvents();
    }

    // Auswerten/Neuberechnen of the first record with its section: the site
    // plan in front, the section page behind it.
    void neuberechnen()
    {
        main->cnnX()->execute("UPDATE [E2] SET [BOS]=1 WHERE [ID]=1");
        menue(shell::Menuepunkt::mnuAUSWERTEN, shell::Menuepunkt::mnuNEUBERECHNEN);
        plan = seite<mdiSEITE1>(QStringLiteral("mdiSEITE1"));
        schnitt = seite<mdiSEITE2>(QStringLiteral("mdiSEITE2"));
        ASSERT_NE(plan, nullptr);
        ASSERT_NE(schnitt, nullptr);
    }

    template <class Seite>
    Seite* seite(const QString& name)
    {
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (shell::windowName(sub) == name)
                return qobject_cast<Seite*>(sub->widget());
        return nullptr;
    }

    // Header and footer lie where a page of the shown size has them: the
    // page number in the right half, the footer within the bottom margin.
    static void kopfUndFussPassen(const Seitenfenster& s, const QString& seitenzahl)
    {
        const auto& ps = s.primitives();
        const ui::Primitive* nummer = text(ps, seitenzahl);
        const ui::Primitive* fuss = text(ps, QStringLiteral("Bearbeiter"));
        ASSERT_NE(nummer, nullptr) << seitenzahl.toStdString();
        ASSERT_NE(fuss, nullptr);
        EXPECT_GT(nummer->x1, s.width() / 2.0) << seitenzahl.toStdString() << " of a page " << s.width() << " wide";
        EXPECT_GT(fuss->y1, s.height() - 20 * kPixelProMm) << "footer of a page " << s.height() << " high";
        EXPECT_LT(fuss->y1, s.height());
    }

    mdiSEITE1* plan = nullptr;
    mdiSEITE2* schnitt = nullptr;
};

TEST_F(SeitenAnzeigeTest, PagesAreLaidOutForTheSizeTheyAreShownAtFromTheirFirstDrawing)
{
    ASSERT_NO_FATAL_FAILURE(neuberechnen());
    ASSERT_TRUE(plan->isVisible());
    // The page fills the main window's page area.
    EXPECT_EQ(plan->size(), main->mdiArea()->viewport()->size());
    kopfUndFussPassen(*plan, QStringLiteral("Seite 1/2"));
    // The pages have no caption: the main window keeps its own.
    EXPECT_EQ(main->windowTitle().toStdString(), shell::kFamilyName.toStdString());

    const QString galerie = QStringLiteral(VELDRANO_BIN_DIR "/../gallery/desktop");
    QDir().mkpath(galerie);
    EXPECT_TRUE(main->grab().save(galerie + QStringLiteral("/lageplan_erste_anzeige.png")));
    // PageUp brings the section page to the front, as drawn at its load.
    QTest::keyClick(main->windowHandle(), Qt::Key_PageUp);
    ASSERT_TRUE(schnitt->isVisible());
    EXPECT_EQ(schnitt->size(), main->mdiArea()->viewport()->size());
    kopfUndFussPassen(*schnitt, QStringLiteral("Seite 2/2"));
    EXPECT_EQ(main->windowTitle().toStdString(), shell::kFamilyName.toStdString());
    EXPECT_TRUE(main->grab().save(galerie + QStringLiteral("/schnitt_erste_anzeige.png")));
}

// The page-layout window is a tool window of the main window on every page:
// the window manager keeps it above the main window (it is transient for it),
// also once the user has clicked the main window again.
TEST_F(SeitenAnzeigeTest, ThePageLayoutWindowStaysAToolWindowOfTheMainWindow)
{
    const auto offenHalten = [&](Seitenfenster& s, ui::PictureBox* bild) {
        SCOPED_TRACE(s.objectName().toStdString());
        ASSERT_TRUE(s.isVisible());
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, s.mapTo(main.get(), QPoint(5, 5)));
        frmKONTEXT* f = frmKONTEXT::geladen();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(f->isVisible());
        EXPECT_EQ(f->windowType(), Qt::Tool);
        ASSERT_NE(f->windowHandle(), nullptr);
        EXPECT_EQ(f->windowHandle()->transientParent(), main->windowHandle());

        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, bild->mapTo(main.get(), bild->rect().center()));
        QCoreApplication::processEvents();
        ASSERT_EQ(frmKONTEXT::geladen(), f);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->windowHandle()->transientParent(), main->windowHandle());

        QTest::mouseClick(f->cmdABBRECHEN, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frmKONTEXT::geladen(), nullptr);
    };

    menue(shell::Menuepunkt::mnuAUSWERTEN, shell::Menuepunkt::mnuEINGABEGRAFIK);
    auto* eingabe = seite<mdiESEITE1>(QStringLiteral("mdiESEITE1"));
    ASSERT_NE(eingabe, nullptr);
    offenHalten(*eingabe, eingabe->picBILD11);
    QTest::keyClick(main->windowHandle(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_EQ(seite<mdiESEITE1>(QStringLiteral("mdiESEITE1")), nullptr);

    ASSERT_NO_FATAL_FAILURE(neuberechnen());
    offenHalten(*plan, plan->picBILD11);
    QTest::keyClick(main->windowHandle(), Qt::Key_PageUp);
    offenHalten(*schnitt, schnitt->picBILD21);
}

} // namespace
