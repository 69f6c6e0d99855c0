// Drawing speed of the screen surface: 2,000 polyline points, 500 texts with
// markup and 200 arcs onto an A4-landscape picture box at screen resolution,
// rendered to an image; beside it the same primitives drawn directly with
// QPainter. Not part of the tests: run it by hand.

#include "data/RunState.h"
#include "data/Schema.h"
#include "graphics/clsGRAFIK.h"
#include "platform/db/Connection.h"
#include "platform/ui/PictureBox.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kPunkte = 2000, kTexte = 500, kBoegen = 200;
constexpr int kLaeufe = 10;

double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

float wx(int i) { return 5 + 190.0f * i / kPunkte; }
float wy(int i) { return 50 + 40 * std::sin(i * 0.05f); }

QImage ueberFlaeche(ui::PictureBox& pic)
{
    pic.Cls();
    clsGRAFIK g;
    g.EOBJEKT(&pic);
    g.ELX(297);
    g.ELY(210);
    g.EAXEX(0);
    g.EAXEY(0);
    g.ELXMIN(vb::Variant());
    g.ELYMIN(vb::Variant());
    g.SKALEN(0);
    SingleFeld x, y;
    x.ReDim(0, kPunkte - 1);
    y.ReDim(0, kPunkte - 1);
    for (int i = 0; i < kPunkte; ++i) {
        x(i) = wx(i);
        y(i) = wy(i);
    }
    g.POLYGON(x, y);
    for (int i = 0; i < kTexte; ++i)
        g.TEXT(10 + (i % 25) * 7.5f, 10 + (i / 25) * 4.5f, QStringLiteral("m{h,1}2 n{t,2}10"), 1);
    for (int i = 0; i < kBoegen; ++i)
        g.KREIS(10 + (i % 20) * 10.0f, 10 + (i / 20) * 9.0f, 3 + (i % 7), 0, 0, 0, false, vb::Variant(int16_t(0)));
    return pic.renderToImage();
}

QImage direkt(int breite, int hoehe)
{
    QImage img(breite, hoehe, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double s = breite / 297.0; // pixels per millimetre
    // world 0..200 x 0..100 on the picture, as the surface maps it
    const double mx = 200.0 / 297, my = 100.0 / 210;
    QPolygonF linie;
    for (int i = 0; i < kPunkte; ++i)
        linie << QPointF(wx(i) / mx * s, (100 - wy(i)) / my * s);
    p.setPen(QPen(Qt::black, 1));
    p.drawPolyline(linie);
    QFont gross(QStringLiteral("Arial"));
    gross.setPointSizeF(8);
    QFont klein(QStringLiteral("Arial"));
    klein.setPointSizeF(7);
    for (int i = 0; i < kTexte; ++i) {
        const double x = (10 + (i % 25) * 7.5) / mx * s, y = (100 - (10 + (i / 25) * 4.5)) / my * s;
        QFontMetricsF fg(gross), fk(klein);
        p.setFont(gross);
        p.drawText(QPointF(x, y + fg.ascent()), QStringLiteral("m"));
        p.setFont(klein);
        p.drawText(QPointF(x + fg.horizontalAdvance(QStringLiteral("m")), y - 2 + fk.ascent()), QStringLiteral("2"));
        p.setFont(gross);
        p.drawText(QPointF(x + 10, y + fg.ascent()), QStringLiteral(" n"));
        p.setFont(klein);
        p.drawText(QPointF(x + 18, y + 3 + fk.ascent()), QStringLiteral("10"));
    }
    for (int i = 0; i < kBoegen; ++i) {
        const double r = (3 + (i % 7)) * s;
        p.drawEllipse(QPointF((10 + (i % 20) * 10.0) * s, (10 + (i / 20) * 9.0) * s), r, r);
    }
    p.end();
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("VELDRANO.mdb"));
    data::createDatabase(pfad, data::DbKind::Project);
    db::Connection cnn;
    cnn.open(pfad);
    cnn.execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (1,'B',true)"));
    cnn.execute(QStringLiteral("INSERT INTO [G0] ([ID],[IDOBJEKT],[XMIN],[XMAX],[YMIN],[YMAX],[RL],[RR],[RO],[RU],"
                               "[OX],[OY],[MX],[MY],[MYMX]) VALUES (1,11,0,200,0,100,0,0,0,0,1,1,0,0,0)"));
    data::runState().cnnX = &cnn;

    ui::PictureBox pic;
    pic.resize(1123, 794); // A4 landscape at 96 dpi
    pic.setScaleMode(ui::vbMillimeters);

    ueberFlaeche(pic); // warm-up: fonts, caches
    direkt(pic.width(), pic.height());

    double besteFlaeche = 1e9, besteDirekt = 1e9;
    size_t primitive = 0;
    for (int k = 0; k < kLaeufe; ++k) {
        auto t0 = std::chrono::steady_clock::now();
        QImage a = ueberFlaeche(pic);
        auto t1 = std::chrono::steady_clock::now();
        QImage b = direkt(pic.width(), pic.height());
        auto t2 = std::chrono::steady_clock::now();
        besteFlaeche = std::min(besteFlaeche, ms(t1 - t0));
        besteDirekt = std::min(besteDirekt, ms(t2 - t1));
        primitive = pic.primitives().size();
    }
    std::printf("clsGRAFIK on PictureBox + render: %.1f ms (%zu primitives)\n", besteFlaeche, primitive);
    std::printf("direct QPainter:                  %.1f ms\n", besteDirekt);
    std::printf("ratio: %.2f (target: within 2x, under 100 ms)\n", besteFlaeche / besteDirekt);
    data::runState().cnnX = nullptr;
    return 0;
}
