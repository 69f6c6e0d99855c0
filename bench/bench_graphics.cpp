// Drawing speed of the screen surface: 2,000 polyline points, 500 texts with
// markup and 200 arcs onto an A4-landscape picture box at screen resolution,
// rendered to an image; beside it the same primitives (same texts and fonts,
// same lines, same arcs, same render hints) drawn directly with QPainter.
// The sheet is drawn twice: with one text repeated (the texts of an axis or a
// legend repeat their runs) and with 500 different texts in every run (no
// run measured before). Not part of the tests: run it by hand; --pictures=PATH
// writes both images of the first sheet beside PATH, to compare them by eye.

#include "common/Arguments.h"
#include "data/RunState.h"
#include "data/Schema.h"
#include "graphics/clsGRAFIK.h"
#include "platform/db/Connection.h"
#include "platform/ui/PictureBox.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPunkte = 2000, kTexte = 500, kBoegen = 200;
constexpr int kLaeufe = 15;
constexpr float kBogenAnfang = 0.5f, kBogenEnde = 4.0f; // radians, counter-clockwise
constexpr double kPxProMm = 56.7 / 15;                  // 96 dpi

using Uhr = std::chrono::steady_clock;
double ms(Uhr::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The sheet in world units (0..200 x 0..100 on 297 x 210 mm).
float wx(int i) { return 5 + 190.0f * i / kPunkte; }
float wy(int i) { return 50 + 40 * std::sin(i * 0.05f); }
float tx(int i) { return 10 + (i % 25) * 7.5f; }
float ty(int i) { return 10 + (i / 25) * 4.5f; }
// Arcs in page millimetres.
float bx(int i) { return 10 + (i % 20) * 10.0f; }
float by(int i) { return 10 + (i / 20) * 9.0f; }
float br(int i) { return 3.0f + (i % 7); }

// The index of text i: the same for all (lauf < 0), or its own in each run.
QString index(int i, int lauf) { return QString::number(lauf < 0 ? 10 : 10 + i + 1000 * lauf); }

struct Zeit {
    double zeichnen = 0, malen = 0;
    double summe() const { return zeichnen + malen; }
};

QImage ueberFlaeche(ui::PictureBox& pic, int lauf, Zeit& z)
{
    const auto t0 = Uhr::now();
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
    for (int i = 0; i < kTexte; ++i) {
        const QString n = index(i, lauf);
        g.TEXT(tx(i), ty(i), QStringLiteral("m{h,1}2 n{t,%1}%2").arg(n.size()).arg(n), 1);
    }
    for (int i = 0; i < kBoegen; ++i)
        g.KREIS(bx(i), by(i), br(i), kBogenAnfang, kBogenEnde, 0, false, vb::Variant(int16_t(0)));
    const auto t1 = Uhr::now();
    QImage bild = pic.renderToImage();
    const auto t2 = Uhr::now();
    z.zeichnen = ms(t1 - t0);
    z.malen = ms(t2 - t1);
    return bild;
}

QFont schrift(int pixel)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixel);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// What a hand-written QPainter routine does for the same sheet: transform,
// measure each run to place the next, draw.
QImage direkt(int breite, int hoehe, int lauf)
{
    QImage img(breite, hoehe, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const double sx = 297.0 / 200 * kPxProMm, sy = 210.0 / 100 * kPxProMm;
    auto px = [&](double x) { return x * sx; };
    auto py = [&](double y) { return (100 - y) * sy; };

    p.setPen(QPen(Qt::black, 1));
    std::vector<QPointF> linie;
    linie.reserve(kPunkte);
    for (int i = 0; i < kPunkte; ++i)
        linie.emplace_back(px(wx(i)), py(wy(i)));
    p.drawPolyline(linie.data(), int(linie.size()));

    // 8 point text, 7 point indices (slot 4), at 96 dpi.
    const QFont gross = schrift(11), klein = schrift(9);
    const QFontMetricsF fg(gross), fk(klein);
    for (int i = 0; i < kTexte; ++i) {
        const double x = px(tx(i)), y = py(ty(i));
        double lauf = x;
        p.setFont(gross);
        p.drawText(QPointF(lauf, y + fg.ascent()), QStringLiteral("m"));
        lauf += fg.horizontalAdvance(QStringLiteral("m"));
        p.setFont(klein);
        p.drawText(QPointF(lauf, y - 0.25 * fk.height() + fk.ascent()), QStringLiteral("2"));
        lauf += fk.horizontalAdvance(QStringLiteral("2"));
        p.setFont(gross);
        p.drawText(QPointF(lauf, y + fg.ascent()), QStringLiteral(" n"));
        lauf += fg.horizontalAdvance(QStringLiteral(" n"));
        p.setFont(klein);
        p.drawText(QPointF(lauf, y + 0.35 * fk.height() + fk.ascent()), index(i, lauf));
    }

    p.setBrush(Qt::NoBrush);
    const int a16 = int(std::lround(kBogenAnfang * 180 / M_PI * 16));
    const int s16 = int(std::lround((kBogenEnde - kBogenAnfang) * 180 / M_PI * 16));
    for (int i = 0; i < kBoegen; ++i) {
        const double r = br(i) * kPxProMm;
        const QPointF m(bx(i) * kPxProMm, by(i) * kPxProMm);
        p.drawArc(QRectF(m.x() - r, m.y() - r, 2 * r, 2 * r), a16, s16);
    }
    p.end();
    return img;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const QString bilder = benchargs::pathOption(argc, argv, "pictures", "PATH");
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

    for (const bool verschieden : {false, true}) {
        Zeit z;
        auto nr = [&](int k) { return verschieden ? k + 1 : -1; };
        ueberFlaeche(pic, nr(-1), z); // warm-up: fonts, caches
        direkt(pic.width(), pic.height(), nr(-1));
        std::vector<double> flaeche, zeichnen, malen, hand;
        for (int k = 0; k < kLaeufe; ++k) {
            ueberFlaeche(pic, nr(k), z);
            const auto t1 = Uhr::now();
            direkt(pic.width(), pic.height(), nr(k));
            const auto t2 = Uhr::now();
            flaeche.push_back(z.summe());
            zeichnen.push_back(z.zeichnen);
            malen.push_back(z.malen);
            hand.push_back(ms(t2 - t1));
        }
        if (!bilder.isEmpty() && !verschieden) {
            ueberFlaeche(pic, -1, z).save(bilder + QStringLiteral("-flaeche.png"));
            direkt(pic.width(), pic.height(), -1).save(bilder + QStringLiteral("-direkt.png"));
        }
        const double f = median(flaeche), d = median(hand);
        std::printf("sheet: %d polyline points, %d %s texts with markup, %d arcs; %zu primitives; median of %d runs\n",
                    kPunkte, kTexte, verschieden ? "different" : "repeated", kBoegen, pic.primitives().size(), kLaeufe);
        std::printf("  clsGRAFIK on PictureBox + render: %5.1f ms (drawing %.1f, rendering %.1f)\n", f,
                    median(zeichnen), median(malen));
        std::printf("  direct QPainter:                  %5.1f ms\n", d);
        std::printf("  ratio: %.2f (target: within 2x, under 100 ms)\n", f / d);
    }
    data::runState().cnnX = nullptr;
    return 0;
}
