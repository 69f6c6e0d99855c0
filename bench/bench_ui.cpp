// Speed of the two busiest controls on their own: a page of drawing (2,000
// line pieces, 500 texts, 200 arcs) on an A4-landscape picture box at screen
// resolution, rendered to an image; and a flex grid of 500 rows by 8 columns
// filled cell by cell, then painted once. Each is run several times and the
// best run is shown: a page should render in well under a tenth of a second.
// Not part of the tests: run it by hand.

#include "platform/ui/FlexGrid.h"
#include "platform/ui/PictureBox.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using Uhr = std::chrono::steady_clock;
double ms(Uhr::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

constexpr int kLaeufe = 5;

void seite()
{
    ui::PictureBox pic;
    pic.resize(1123, 794);
    pic.setScaleMode(ui::vbMillimeters);
    double beste = 1e9;
    size_t teile = 0;
    for (int lauf = 0; lauf < kLaeufe; ++lauf) {
        const auto t0 = Uhr::now();
        pic.Cls();
        pic.setFontName("Arial");
        pic.setFontSize(8);
        for (int i = 0; i < 2000; ++i) {
            const double x = 10 + i * 0.13;
            pic.Line(x, 100 + 40 * std::sin(i * 0.05), x + 0.13, 100 + 40 * std::sin((i + 1) * 0.05));
        }
        for (int i = 0; i < 500; ++i) {
            pic.setCurrentX(10 + (i % 25) * 11);
            pic.setCurrentY(10 + (i / 25) * 9);
            pic.Print(QStringLiteral("B%1 %2").arg(i).arg(pic.TextWidth("x"), 0, 'f', 2));
        }
        for (int i = 0; i < 200; ++i)
            pic.Circle(20 + i, 150, 5 + (i % 7), {}, 0.3, 2.5);
        pic.renderToImage();
        beste = std::min(beste, ms(Uhr::now() - t0));
        teile = pic.primitives().size();
    }
    std::printf("%-34s best of %d: %8.2f ms (%zu primitives)\n", "A4 page of drawing", kLaeufe, beste, teile);
}

void raster()
{
    double besteFuellen = 1e9, besteBild = 1e9;
    for (int lauf = 0; lauf < kLaeufe; ++lauf) {
        QWidget form;
        form.resize(600, 400);
        auto* grid = new ui::FlexGrid(&form, QStringLiteral("msgFLX(0)"));
        grid->setGeometry(10, 10, 400, 200);
        form.show();
        grid->setCols(8);
        const auto t0 = Uhr::now();
        grid->setRows(501);
        for (int r = 1; r <= 500; ++r)
            for (int c = 0; c < 8; ++c)
                grid->setTextMatrix(r, c, QString::number(r * 8 + c));
        const auto t1 = Uhr::now();
        QApplication::processEvents(); // and one paint
        const auto t2 = Uhr::now();
        besteFuellen = std::min(besteFuellen, ms(t1 - t0));
        besteBild = std::min(besteBild, ms(t2 - t1));
    }
    std::printf("%-34s best of %d: filled in %.2f ms, painted in %.2f ms\n", "500 x 8 grid cells", kLaeufe,
                besteFuellen, besteBild);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    seite();
    raster();
    return 0;
}
