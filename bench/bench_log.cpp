// Drawing speed of a borehole log: the sample's borehole B8 (40 layers, rows
// in every in-situ table) drawn as a full log with every side column through
// clsPROFIL onto a picture box and rendered to an image, reads from the
// borehole database included (through accessors the caller opened once, on
// a picture the caller prepared); beside it the same primitives (taken from the
// picture box's list) drawn directly with QPainter. Not part of the tests:
// run it by hand; --pictures=PATH writes both images beside PATH.

#include "common/Arguments.h"
#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "fixtures/SampleBuilder.h"
#include "graphics/clsGRAFIK.h"
#include "logs/VollesProfil.h"
#include "logs/clsPROFIL.h"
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
#include <memory>
#include <vector>

namespace {

constexpr int kLaeufe = 21;
constexpr int16_t kBild = 61;
constexpr float kBreite = 520, kHoehe = 230; // mm
// 3.78 pixels per millimetre: the 520 mm by 230 mm picture becomes 1966 by 869 pixels after
// rounding.
constexpr double kPxProMm = 56.7 / 15;       // 96 dpi

using Uhr = std::chrono::steady_clock;
double ms(Uhr::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Zeit {
    double vorbereiten = 0, zeichnen = 0, malen = 0;
    double summe() const { return zeichnen + malen; }
};

// The picture as the section page prepares it once before its logs.
void bildVorbereiten(ui::PictureBox& pic, clsGRAFIK& g)
{
    pic.Cls();
    g.EIDOBJEKT(kBild);
    g.EOBJEKT(&pic);
    g.ELX(kBreite);
    g.ELY(kHoehe);
    g.EAXEX(0);
    g.EAXEY(0);
    g.ELXMIN(vb::Variant());
    g.ELYMIN(vb::Variant());
    g.SKALEN(0);
}

// The log of borehole 8 (ground 309.25 m) as the section page draws one.
QImage ueberProfil(ui::PictureBox& pic, vollesprofil::Zugriffe& dat, Zeit& z)
{
    const auto tv = Uhr::now();
    clsGRAFIK g;
    bildVorbereiten(pic, g);
    const auto t0 = Uhr::now();
    clsPROFIL p;
    // A fixed seed ahead of the drawing, so that later runs can be set against the list taken from
    // the warm-up run.
    p.zufallsStart(4711);
    p.EclsBILD(&g);
    p.EH(309.25f);
    p.EYB(309.25f);
    p.EROK(0.75f);
    vollesprofil::zeichnen(p, dat, {});
    const auto t1 = Uhr::now();
    QImage bild = pic.renderToImage();
    const auto t2 = Uhr::now();
    // Each call overwrites the three times, so the caller has to read z before the next call. The
    // spans join without gaps: t0 ends the preparation and starts the drawing, t1 ends the drawing
    // and starts the rendering.
    z.vorbereiten = ms(t0 - tv);
    z.zeichnen = ms(t1 - t0);
    z.malen = ms(t2 - t1);
    return bild;
}

// What a hand-written QPainter routine does with the same primitives.
QImage direkt(const ui::PictureBox& pic, const std::vector<ui::Primitive>& prims)
{
    QImage img(pic.width(), pic.height(), QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // Red sits in the lowest byte: 0x0000FF gives QColor(255, 0, 0), 0xFF0000 gives blue.
    auto farbe = [](ui::Rgb c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    for (const ui::Primitive& q : prims) {
        const QColor c = farbe(q.color);
        const Qt::PenStyle stil = q.drawStyle == 1 ? Qt::DashLine : q.drawStyle == 2 ? Qt::DotLine : Qt::SolidLine;
        switch (q.kind) {
        case ui::Primitive::Kind::Line:
            p.setPen(QPen(c, q.width, stil));
            p.drawLine(QPointF(q.x1, q.y1), QPointF(q.x2, q.y2));
            break;
        case ui::Primitive::Kind::Box:
            // A filled box is a plain area without an outline; the other kind is an outline
            // without a filling. The corners can come in either order, hence normalized(): (10,
            // 20) to (4, 5) becomes left 4, top 5, 6 wide and 15 high.
            if (q.filledBox)
                p.fillRect(QRectF(QPointF(q.x1, q.y1), QPointF(q.x2, q.y2)).normalized(), c);
            else {
                p.setPen(QPen(c, q.width, stil));
                p.setBrush(Qt::NoBrush);
                p.drawRect(QRectF(QPointF(q.x1, q.y1), QPointF(q.x2, q.y2)).normalized());
            }
            break;
        case ui::Primitive::Kind::Ellipse: {
            p.setPen(QPen(c, q.width, stil));
            p.setBrush(Qt::NoBrush);
            // x1, y1 is the centre and x2, y2 are the radii: centre (50, 40) with radii 10 and 5
            // gives the rectangle at (40, 35), 20 wide and 10 high.
            const QRectF r(q.x1 - q.x2, q.y1 - q.y2, 2 * q.x2, 2 * q.y2);
            if (q.arc) {
                // The arc runs counter-clockwise from start to end. When it passes angle zero the
                // difference is negative and a full turn is added: from 3π/2 to π/2 gives -π, then
                // π, the right half.
                double span = q.end - q.start;
                if (span < 0)
                    span += 2 * M_PI;
                // drawArc counts in sixteenths of a degree: π/2 becomes 90 * 16 = 1440.
                p.drawArc(r, int(std::lround(q.start * 180 / M_PI * 16)), int(std::lround(span * 180 / M_PI * 16)));
            } else {
                p.drawEllipse(r);
            }
            break;
        }
        case ui::Primitive::Kind::Point:
            p.setPen(QPen(c, q.width));
            p.drawPoint(QPointF(q.x1, q.y1));
            break;
        case ui::Primitive::Kind::Text: {
            const ui::TextFont& tf = pic.textFont(q.font);
            QFont f(tf.name);
            f.setPixelSize(std::max(1, tf.pixelSize));
            f.setBold(tf.bold);
            f.setHintingPreference(QFont::PreferNoHinting);
            p.setFont(f);
            p.setPen(c);
            // drawText places the baseline, while y1 is the top edge of the text, so the ascent is
            // added: top 100 and ascent 12 put the baseline at 112.
            const double ascent = QFontMetricsF(f).ascent();
            if (q.angle != 0) {
                p.save();
                p.translate(q.x1, q.y1);
                // Qt turns clockwise for positive angles, the primitives count counter-clockwise,
                // hence the minus sign: 90 makes the text read upwards.
                p.rotate(-q.angle);
                p.drawText(QPointF(0, ascent), q.text);
                p.restore();
            } else {
                p.drawText(QPointF(q.x1, q.y1 + ascent), q.text);
            }
            break;
        }
        }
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
    fixtures::SampleOptions o;
    o.logShowcase = true;
    const fixtures::SampleLayout l = fixtures::buildSample(dir.path(), o);
    db::Connection cnn;
    cnn.open(l.projectDb);
    data::RunState& rs = data::runState();
    rs.cnnX = &cnn;
    rs.PROJEKTSPFAD = l.projectsDir;
    rs.PROJEKT = l.project;
    // World x in paper mm from the soil column, heights at 1:200.
    cnn.execute(QStringLiteral("INSERT INTO [G0] ([ID],[IDOBJEKT],[XMIN],[XMAX],[YMIN],[YMAX],[RL],[RR],[RO],[RU],"
                               "[OX],[OY],[MX],[MY],[MYMX]) VALUES (1,%1,-105,415,268.25,314.25,0,0,0,0,1,1,1,0.2,0)")
                    .arg(kBild));

    ui::PictureBox pic;
    // The [G0] row spans exactly this paper: -105 to 415 is 520 mm wide, and 268.25 to 314.25 is
    // 46 m, at 0.2 m per mm 230 mm high. Change the constants and the row together.
    pic.resize(int(std::lround(kBreite * kPxProMm)), int(std::lround(kHoehe * kPxProMm)));
    pic.setScaleMode(ui::vbMillimeters);

    Zeit z;
    vollesprofil::Zugriffe dat(8);
    ueberProfil(pic, dat, z); // warm-up: fonts, caches, database pages
    // A copy of its own, since pic is redrawn in each run. The font numbers in it are still looked
    // up in pic.
    const std::vector<ui::Primitive> prims = pic.primitives();
    direkt(pic, prims);
    std::vector<double> profil, vorbereiten, zeichnen, malen, hand;
    for (int k = 0; k < kLaeufe; ++k) {
        ueberProfil(pic, dat, z);
        const auto t1 = Uhr::now();
        direkt(pic, prims);
        const auto t2 = Uhr::now();
        profil.push_back(z.summe());
        vorbereiten.push_back(z.vorbereiten);
        zeichnen.push_back(z.zeichnen);
        malen.push_back(z.malen);
        hand.push_back(ms(t2 - t1));
    }
    if (!bilder.isEmpty()) {
        ueberProfil(pic, dat, z).save(bilder + QStringLiteral("-profil.png"));
        direkt(pic, prims).save(bilder + QStringLiteral("-direkt.png"));
    }
    // Counts by the number of the kind, which has to lie between 0 and 4; index 3 goes into the
    // total but is not printed separately.
    std::size_t n[5] = {};
    for (const ui::Primitive& q : prims)
        ++n[int(q.kind)];
    const double f = median(profil), d = median(hand);
    std::printf("log of B8: 40 layers and 9 side columns; %zu primitives (%zu lines, %zu boxes, %zu ellipses, "
                "%zu texts); median of %d runs\n",
                prims.size(), n[0], n[1], n[2], n[4], kLaeufe);
    // The two parts are medians of their own and need not add up to the first figure.
    std::printf("  clsPROFIL on PictureBox + render: %5.1f ms (reading and drawing %.1f, rendering %.1f)\n", f,
                median(zeichnen), median(malen));
    std::printf("  direct QPainter, same primitives: %5.1f ms\n", d);
    std::printf("  ratio: %.2f (target: within 1.5x, under 20 ms)\n", f / d);
    std::printf("  (preparing the picture beforehand, once per page: %.1f ms)\n", median(vorbereiten));
    // The run state holds a bare pointer to cnn, a local of main, so it is cleared before cnn
    // goes.
    rs.cnnX = nullptr;
    return 0;
}
