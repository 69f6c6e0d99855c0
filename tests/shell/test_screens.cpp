#include "ShellFixture.h"

#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Twips.h"
#include "shell/frmINFO.h"
#include "shell/mdiAUTOSTART.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>

// Pictures of the main window and the about box on the sample project, saved
// to the build folder to be looked at; the checks catch a layout that is
// plainly broken (controls outside their window, overlapping, cut off).
namespace {

QString buildFolder() { return QStringLiteral(VELDRANO_BIN_DIR "/.."); }

QRect inWindow(const QWidget* w, const QWidget* window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

} // namespace

TEST_F(ShellTest, MainWindowScreenshot)
{
    build();
    frmMAIN& w = start();
    QApplication::processEvents();
    const QPixmap shot = w.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(buildFolder() + "/main_window.png"));

    mdiAUTOSTART* s = w.startScreen();
    const QRect area = w.mdiArea()->viewport()->rect();
    EXPECT_EQ(w.startScreenWindow()->size(), area.size());
    // Laid out from the inner size the window really has.
    EXPECT_NEAR(s->fraKOPF->width(), 0.98 * area.width(), 2);
    EXPECT_NEAR(s->lblVERSION->y(), area.height() - ui::twipsToPixels(1000), 2);
    // Everything of the start screen lies inside the window area and the texts are whole.
    for (QWidget* c : {static_cast<QWidget*>(s->fraKOPF), static_cast<QWidget*>(s->lblTITEL),
                       static_cast<QWidget*>(s->lblVERSION), static_cast<QWidget*>(s->imgDIA)}) {
        SCOPED_TRACE(c->objectName().toStdString());
        EXPECT_TRUE(area.contains(inWindow(c, s))) << inWindow(c, s).x() << "," << inWindow(c, s).y();
    }
    for (QLabel* l : s->findChildren<QLabel*>()) {
        if (!l->text().isEmpty()) {
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->objectName().toStdString();
        }
    }
    // The photograph does not cover the version line or the title.
    EXPECT_FALSE(inWindow(s->imgDIA, s).intersects(inWindow(s->lblVERSION, s)));
    EXPECT_FALSE(inWindow(s->imgDIA, s).intersects(inWindow(s->lblTITEL, s)));
    // Status panels 1 to 7 side by side, each text whole.
    int right = -1;
    for (int i = 1; i <= 7; ++i) {
        const ui::StatusPanel* p = w.stbMAIN->Panels(i);
        EXPECT_GE(p->x(), right) << i;
        right = p->x() + p->width();
        EXPECT_GE(p->width(), p->fontMetrics().horizontalAdvance(p->text())) << i;
    }
    EXPECT_LE(right, w.stbMAIN->width());
}

TEST_F(ShellTest, AboutBoxScreenshot)
{
    build();
    frmMAIN& w = start();
    frmINFO info(w);
    info.Form_Load();
    info.show();
    QApplication::processEvents();
    const QPixmap shot = info.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(buildFolder() + "/frmINFO.png"));
    for (QLabel* l : info.findChildren<QLabel*>()) {
        if (l == info.imgEMBLEM) // reaches past the right edge by design
            continue;
        SCOPED_TRACE(l->objectName().toStdString());
        EXPECT_TRUE(info.rect().contains(l->geometry()));
    }
    EXPECT_TRUE(info.rect().contains(info.cmdSCHLIESSEN->geometry()));
    info.close();
}
