// The input graphics window in the running program: opened by a double
// click on the input page's picture, shown again by the next one, and
// pictures of it over the plan and over a scanned plan for a person to look
// at (<build>/gallery/digitiser); a box of the window worked as on the
// desktop leaves the window in front.

#include "shell/ShellFixture.h"

#include "common/RealBoxes.h"
#include "digitiser/mdiEGRAFIK.h"
#include "graphics/clsGRAFIK.h"
#include "plan/mdiESEITE1.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"
#include "program/Programm.h"
#include "shell/PageList.h"
#include "shell/Product.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>

namespace {

// A scanned plan of the sample's window (150 m by 120 m at 1:1000, 1 mm per
// metre) with its frame 20 mm from the left and 10 mm from the top.
void scanSchreiben(const QString& pfad)
{
    const double px = 56.7 / ui::TwipsPerPixel;
    QImage img(int(260 * px), int(165 * px), QImage::Format_RGB32);
    img.fill(QColor(250, 248, 240));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.drawRect(QRectF(20 * px, 10 * px, 150 * px, 120 * px));
    p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
    for (int m = 10; m < 150; m += 10)
        p.drawLine(QPointF((20 + m) * px, 10 * px), QPointF((20 + m) * px, 130 * px));
    for (int m = 10; m < 120; m += 10)
        p.drawLine(QPointF(20 * px, (10 + m) * px), QPointF(170 * px, (10 + m) * px));
    // a road and two buildings, as a scan shows them
    p.setPen(QPen(QColor(120, 90, 60), 3));
    p.drawLine(QPointF(25 * px, 110 * px), QPointF(165 * px, 60 * px));
    p.setBrush(QColor(210, 200, 180));
    p.drawRect(QRectF(40 * px, 25 * px, 30 * px, 18 * px));
    p.drawRect(QRectF(110 * px, 85 * px, 25 * px, 30 * px));
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("Arial"), 14));
    p.drawText(QPointF(25 * px, 140 * px), QStringLiteral("Lageplan M 1:1000 (Scan)"));
    p.end();
    ASSERT_TRUE(img.save(pfad, "PNG"));
}

} // namespace

class EgrafikProgrammTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        parts = &programm.verbinden();
        sys::setSleepHook([](int) {});
        build();
        start();
        main->resize(1500, 1000);
        main->show();
    }
    void TearDown() override
    {
        sys::setSleepHook({});
        ShellTest::TearDown();
    }

    program::Programm programm;

    mdiESEITE1* eingabeseite()
    {
        main->mnuAUSWERTEN_Click();
        main->mnuEINGABEGRAFIK_Click();
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        return sub ? qobject_cast<mdiESEITE1*>(sub->widget()) : nullptr;
    }

    QMdiSubWindow* grafikFenster() const
    {
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (shell::windowName(sub) == "mdiEGRAFIK")
                return sub;
        return nullptr;
    }

    // A click on a control, near its left end (where a radio button's
    // circle is), delivered to the main window's QWindow.
    void klick(QWidget* w)
    {
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          w->mapTo(main.get(), QPoint(8, w->height() / 2)));
        QCoreApplication::processEvents();
    }

    void bild(const QString& name)
    {
        const QString d = QDir(QStringLiteral(VELDRANO_BIN_DIR)).filePath(QStringLiteral("../gallery/digitiser"));
        QDir().mkpath(d);
        QCoreApplication::processEvents();
        EXPECT_TRUE(main->grab().toImage().save(QDir(d).filePath(name)));
    }
};

TEST_F(EgrafikProgrammTest, DoubleClickOpensTheWindowMaximisedAndAgainShowsItUnchanged)
{
    mdiESEITE1* seite = eingabeseite();
    ASSERT_NE(seite, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    QTest::mouseDClick(main->windowHandle(), Qt::LeftButton, {},
                       seite->picBILD11->mapTo(main.get(), seite->picBILD11->rect().center()));
    QCoreApplication::processEvents();
    QMdiSubWindow* sub = grafikFenster();
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    // Maximised, it has no caption of its own: the main window keeps its title.
    EXPECT_EQ(main->windowTitle().toStdString(), shell::kFamilyName.toStdString());
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), sub);
    auto* f = qobject_cast<mdiEGRAFIK*>(sub->widget());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->IDOBJEKT, 11);
    EXPECT_EQ(f->AKTID, 1);
    EXPECT_EQ(f->txtXMIN->Text(), "4512290");
    ASSERT_NE(f->BILDPLAN, nullptr);
    bild(QStringLiteral("eingabegrafik_plan.png"));

    // edits survive a second double click; nothing is loaded again
    f->txtXMIN->setText(QStringLiteral("4512291"));
    main->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(seite->parentWidget()));
    seite->picBILD11_DblClick();
    EXPECT_EQ(grafikFenster(), sub);
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), sub);
    EXPECT_EQ(f->txtXMIN->Text(), "4512291");
    int anzahl = 0;
    for (QMdiSubWindow* s : main->mdiArea()->subWindowList())
        anzahl += shell::windowName(s) == "mdiEGRAFIK";
    EXPECT_EQ(anzahl, 1);
}

TEST_F(EgrafikProgrammTest, DigitisingOverAScannedPlan)
{
    mdiESEITE1* seite = eingabeseite();
    ASSERT_NE(seite, nullptr);
    QDir().mkpath(QDir(L.projectDir).filePath("GRAFIK"));
    scanSchreiben(QDir(L.projectDir).filePath("GRAFIK/scan.png"));
    seite->picBILD11_DblClick();
    QMdiSubWindow* sub = grafikFenster();
    ASSERT_NE(sub, nullptr);
    auto* f = qobject_cast<mdiEGRAFIK*>(sub->widget());
    f->optEIN[1]->setValue(true);
    f->cboGRAFIK->setText(QStringLiteral("scan.png"));
    ASSERT_FALSE(f->picEGRAFIK->Picture().isNull());
    // the record's window: 4512290 .. 4512440, 5345740 .. 5345860
    f->optAUSWAHL[0]->setValue(true);
    f->picEGRAFIK_MouseUp(1, 0, 170, 130);
    f->optAUSWAHL[1]->setValue(true);
    f->picEGRAFIK_MouseUp(1, 0, 20, 10);
    f->optAUSWAHL[4]->setValue(true);
    ASSERT_NE(f->aktuelleFlaeche(), nullptr);
    float rw = 0, hw = 0;
    f->aktuelleFlaeche()->KOORDTRANSINV(95, 70, rw, hw, 0, 0);
    EXPECT_NEAR(rw, 4512365, 0.2);
    EXPECT_NEAR(hw, 5345800, 0.2);
    // the panel dragged out of the way of the plan, to the right
    f->XGRIFF = 0;
    f->YGRIFF = 0;
    f->picEGRAFIK_DragDrop(180, 8);
    bild(QStringLiteral("eingabegrafik_digit.png"));
}

// A file of the picture folder that is no picture, chosen as the background
// in DIGIT mode: the notice answers OK, Enter and Esc, and afterwards the
// input graphics window is still the one in front, with the focus and its
// unsaved edit, also once the desktop has handed the activation back to the
// main window.
TEST_F(EgrafikProgrammTest, NoticeOfAnUnreadablePictureLeavesTheWindowInFront)
{
    QDir().mkpath(QDir(L.projectDir).filePath(QStringLiteral("GRAFIK")));
    {
        QFile f(QDir(L.projectDir).filePath(QStringLiteral("GRAFIK/notiz.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kein Bild\n");
    }
    mdiESEITE1* seite = eingabeseite();
    ASSERT_NE(seite, nullptr);
    seite->picBILD11_DblClick();
    QMdiSubWindow* sub = grafikFenster();
    ASSERT_NE(sub, nullptr);
    auto* f = qobject_cast<mdiEGRAFIK*>(sub->widget());
    ASSERT_NE(f, nullptr);
    QCoreApplication::processEvents();

    klick(f->optEIN[1]); // DIGIT
    ASSERT_TRUE(f->cboGRAFIK->isVisible());
    // an edit not saved yet, and the menus as they stand
    f->txtXMIN->setText(QStringLiteral("4512291"));
    const bool datei = main->menuItem(shell::Menuepunkt::mnuDATEI)->isEnabled();
    // the notice closed by OK, Enter or Esc
    for (const RealBoxes::Action& antwort :
         {RealBoxes::click(QStringLiteral("OK")), RealBoxes::key(Qt::Key_Return), RealBoxes::key(Qt::Key_Escape)}) {
        {
            RealBoxes boxes({antwort});
            // the drop-down list, its first entry, Enter
            klick(f->cboGRAFIK);
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            QTest::keyClick(popup->windowHandle(), Qt::Key_Down);
            QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
            QCoreApplication::processEvents();
            ASSERT_EQ(boxes.seen().size(), 1);
            EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("HINWEIS"));
            EXPECT_TRUE(boxes.seen()[0].text.contains(QStringLiteral("notiz.txt")));
            EXPECT_TRUE(boxes.seen()[0].answered);
        }
        // what the desktop does after the box: the main window is active again
        main->activateWindow();
        QCoreApplication::processEvents();

        ASSERT_EQ(grafikFenster(), sub);
        EXPECT_EQ(main->mdiArea()->activeSubWindow(), sub);
        EXPECT_EQ(main->mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), sub);
        QWidget* focus = main->focusWidget();
        EXPECT_TRUE(focus && f->isAncestorOf(focus))
            << (focus ? focus->objectName().toStdString() : std::string("no focus"));
        EXPECT_EQ(f->txtXMIN->Text(), QStringLiteral("4512291"));
        EXPECT_EQ(main->menuItem(shell::Menuepunkt::mnuDATEI)->isEnabled(), datei);
    }
    EXPECT_TRUE(f->picEGRAFIK->Picture().isNull());
}
