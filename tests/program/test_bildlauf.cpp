// A main window smaller than a page: the page scrolls into view.

#include "SeitenFixture.h"

#include <QScrollBar>

namespace {

class Bildlauf : public SeitenTest {};

// On a small main window the area offers a scroll bar; clicks into its
// track bring the bottom of the page, with its footer, into view.
TEST_F(Bildlauf, ASmallMainWindowScrollsToThePagesBottom)
{
    lageplanZeigen(900, 600);
    ASSERT_NE(plan, nullptr);
    QWidget* flaeche = main->mdiArea()->viewport();
    const auto unterkante = [&] { return plan->mapTo(flaeche, QPoint(0, plan->height())).y(); };
    ASSERT_GT(unterkante(), flaeche->height()); // the page is taller than the area
    // clicks into the track just before the bar's far arrow, to its end
    const auto bisZumEnde = [&](QScrollBar* leiste) {
        const bool senkrecht = leiste->orientation() == Qt::Vertical;
        const int quer = senkrecht ? leiste->width() : leiste->height();
        const int laengs = senkrecht ? leiste->height() : leiste->width();
        const QPoint p = senkrecht ? QPoint(quer / 2, laengs - quer - 4) : QPoint(laengs - quer - 4, quer / 2);
        for (int i = 0; i < 20 && leiste->value() < leiste->maximum(); ++i)
            QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, leiste->mapTo(main.get(), p));
        QApplication::processEvents();
        EXPECT_EQ(leiste->value(), leiste->maximum());
    };
    ASSERT_TRUE(main->mdiArea()->verticalScrollBar()->isVisible());
    bisZumEnde(main->mdiArea()->verticalScrollBar());
    EXPECT_LE(unterkante(), flaeche->height());
    // so does the right edge
    ASSERT_TRUE(main->mdiArea()->horizontalScrollBar()->isVisible());
    bisZumEnde(main->mdiArea()->horizontalScrollBar());
    EXPECT_LE(plan->mapTo(flaeche, QPoint(plan->width(), 0)).x(), flaeche->width());
}

} // namespace
