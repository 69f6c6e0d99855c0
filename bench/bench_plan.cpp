// Drawing speed of the site plan: a record with 500 boreholes, 200 probings,
// 50 sections of 20 points, 20 inclinometers, 50 gauges and 100 point marks,
// every element and label switched on, drawn by the site-plan page (reads of
// the project and inclinometer databases included) and rendered to an image;
// beside it the same primitives drawn directly with QPainter. Then the
// mouse-move tooltip. Not part of the tests: run it by hand;
// --pictures=PATH writes both images beside PATH.

#include "common/Arguments.h"
#include "common/PageServices.h"
#include "data/RunState.h"
#include "fixtures/SampleBuilder.h"
#include "plan/mdiSEITE1.h"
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

// An odd count gives a true middle value: of 21 sorted times median() takes index 10, with ten on
// each side.
constexpr int kLaeufe = 21;
using Uhr = std::chrono::steady_clock;
double ms(Uhr::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v)
{
    // v is a copy, so the caller's times keep their order. It must not be empty; with an even
    // count the upper of the two middle values is returned.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Record 4 "GROSS", the active one: the objects spread over 1 km square.
void grossDatensatz(db::Connection& c)
{
    // A scatter without a random generator: 7919 and 104729 are primes that do not divide n, so n
    // objects get n different eastings and n different northings, all inside the square. For n =
    // 500 and k = 1 the remainders are 419 and 229, which gives 838 m and 458 m from the corner.
    const auto x = [](int k, int n) { return 4512000.0 + 1000.0 * ((k * 7919) % n) / n; };
    const auto y = [](int k, int n) { return 5345000.0 + 1000.0 * ((k * 104729) % n) / n; };
    c.execute(QStringLiteral("UPDATE [E1] SET [AKT]=false"));
    c.execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[KOM],[AKT]) VALUES (4,'GROSS','Leistungstest',true)"));
    c.execute(QStringLiteral("INSERT INTO [E2] ([ID],[RWMIN],[RWMAX],[HWMIN],[HWMAX],[BOS],[BOP],[BOKENP],[BOR],"
                             "[BOKENR],[BOINC],[BOKENINC],[BOSCHNR],[BOSNR],[BOPKTNR],[BOALVINC],[BOALHINC],[BOG],"
                             "[BOKENG]) VALUES (4,4512000,4513000,5345000,5346000,0,1,1,1,1,1,1,1,1,1,1,1,1,1)"));
    c.execute(QStringLiteral("INSERT INTO [E9_5] ([ID],[BODAT],[BOMS],[BOMG]) VALUES (4,1,0,1)"));
    c.execute(QStringLiteral("INSERT INTO [A1] ([ID],[BONEU]) VALUES (4,false)"));
    // The limits repeat those in [E2] and the corner used by x and y; moving the square means
    // changing all three.
    c.execute(QStringLiteral("INSERT INTO [G0] ([ID],[IDOBJEKT],[XMIN],[XMAX],[YMIN],[YMAX],[ZMIN],[ZMAX],[MX],[MY],"
                             "[MYMX],[RL],[RR],[RO],[RU],[OX],[OY]) VALUES (4,11,4512000,4513000,5345000,5346000,"
                             "4512000,5345000,0,0,1,11,10,10,12,1,1)"));
    // One transaction holds the 1870 row inserts down to COMMIT.
    c.execute(QStringLiteral("BEGIN"));
    // Sections run west to east, 19 m apart, with every second point 3 m further north. The last
    // point of the last one lies at 4512932, 5345954, still inside the square.
    for (int s = 0; s < 50; ++s)
        for (int p = 0; p < 20; ++p)
            c.execute(QStringLiteral("INSERT INTO [E3] ([ID],[I1],[I2],[KEN],[RW],[HW],[H]) VALUES (4,?,?,?,?,?,300)"),
                      {vb::Variant(int16_t(s)), vb::Variant(int16_t(p)), vb::Variant(QStringLiteral("S%1").arg(s)),
                       vb::Variant(4512020.0 + 48.0 * p), vb::Variant(5345020.0 + 19.0 * s + 3.0 * (p % 2))});
    // The table name is pasted into the text because SQL cannot bind a name; the values are bound.
    // The number in [I1] starts at 0, the name at 1: k = 0 in E4 is B1.
    const auto orte = [&](const char* t, int n, const QString& ken) {
        for (int k = 0; k < n; ++k)
            c.execute(
                QStringLiteral("INSERT INTO [%1] ([ID],[I1],[KEN],[RW],[HW],[H]) VALUES (4,?,?,?,?,300)")
                    .arg(QString::fromLatin1(t)),
                {vb::Variant(int16_t(k)), vb::Variant(ken.arg(k + 1)), vb::Variant(x(k, n)), vb::Variant(y(k, n))});
    };
    orte("E4", 500, QStringLiteral("B%1"));
    orte("E5", 200, QStringLiteral("DPH%1"));
    orte("E10", 100, QStringLiteral("PM%1"));
    // Twenty points share two names: even k gives INK1 with [ITYP] 1, odd k gives INK2 with [ITYP]
    // 0. The 3 added for y changes the pairing, and the remainder wraps it back below 20.
    for (int k = 0; k < 20; ++k)
        c.execute(QStringLiteral("INSERT INTO [E6] ([ID],[I1],[KEN],[RW],[HW],[H],[ITYP]) VALUES (4,?,?,?,?,300,?)"),
                  {vb::Variant(int16_t(k)), vb::Variant(QStringLiteral("INK%1").arg(k % 2 + 1)), vb::Variant(x(k, 20)),
                   vb::Variant(y(k + 3, 20)), vb::Variant(int16_t(k % 2 == 0 ? 1 : 0))});
    for (int k = 0; k < 50; ++k)
        c.execute(QStringLiteral("INSERT INTO [E7] ([ID],[I1],[KEN],[KENMG],[GTYP],[RW],[HW]) VALUES (4,?,?,?,?,?,?)"),
                  {vb::Variant(int16_t(k)), vb::Variant(QStringLiteral("GWM%1").arg(k + 1)),
                   vb::Variant(QStringLiteral("Wasserstand")), vb::Variant(int16_t(k % 3)), vb::Variant(x(k + 7, 50)),
                   vb::Variant(y(k + 11, 50))});
    c.execute(QStringLiteral("COMMIT"));
}

// A hand-written QPainter routine over the same primitives.
QImage direkt(const ui::PictureBox& pic, const std::vector<ui::Primitive>& prims)
{
    QImage img(pic.width(), pic.height(), QImage::Format_RGB32);
    QPainter p(&img);
    // A new QImage holds undefined pixels, so the white ground must be painted before anything
    // else.
    p.fillRect(img.rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const auto farbe = [](ui::Rgb c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    for (const ui::Primitive& q : prims) {
        const QColor c = farbe(q.color);
        switch (q.kind) {
        case ui::Primitive::Kind::Line:
            p.setPen(QPen(c, q.width));
            p.drawLine(QPointF(q.x1, q.y1), QPointF(q.x2, q.y2));
            break;
        case ui::Primitive::Kind::Box: {
            const QRectF r = QRectF(QPointF(q.x1, q.y1), QPointF(q.x2, q.y2)).normalized();
            if (q.filledBox) {
                p.fillRect(r, c);
            } else {
                p.setPen(QPen(c, q.width));
                // An ellipse drawn earlier may have left its fill brush on the painter, so it is
                // removed here.
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            break;
        }
        case ui::Primitive::Kind::Ellipse:
            p.setPen(QPen(c, q.width));
            // Fill style 0 fills with fillColor, which is separate from the outline colour; other
            // styles leave the inside open.
            p.setBrush(q.fillStyle == 0 ? QBrush(farbe(q.fillColor)) : QBrush(Qt::NoBrush));
            if (q.arc)
                p.drawArc(QRectF(q.x1 - q.x2, q.y1 - q.y2, 2 * q.x2, 2 * q.y2), int(q.start * 180 / M_PI * 16),
                          int((q.end - q.start) * 180 / M_PI * 16));
            else
                p.drawEllipse(QPointF(q.x1, q.y1), q.x2, q.y2);
            break;
        case ui::Primitive::Kind::Point:
            p.setPen(QPen(c, q.width));
            p.drawPoint(QPointF(q.x1, q.y1));
            break;
        case ui::Primitive::Kind::Text: {
            const ui::TextFont& tf = pic.textFont(q.font);
            QFont f(tf.name);
            // Qt refuses a pixel size of zero or less, so tiny text is held at 1.
            f.setPixelSize(std::max(1, tf.pixelSize));
            f.setBold(tf.bold);
            p.setFont(f);
            p.setPen(c);
            const double ascent = QFontMetricsF(f).ascent();
            // Move and rotation would add up from text to text; save and restore confine them to
            // this one.
            p.save();
            p.translate(q.x1, q.y1);
            p.rotate(-q.angle);
            p.drawText(QPointF(0, ascent), q.text);
            p.restore();
            break;
        }
        }
    }
    p.end();
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    const QString bilder = benchargs::pathOption(argc, argv, "pictures", "PATH");
    // Must precede QApplication, whose constructor picks the platform plugin; offscreen needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const fixtures::SampleLayout l = fixtures::buildSample(dir.path());
    db::Connection cnn;
    cnn.open(l.projectDb);
    data::RunState& rs = data::runState();
    rs.cnnX = &cnn;
    rs.PROJEKTSPFAD = l.projectsDir;
    rs.PROJEKT = l.project;
    grossDatensatz(cnn);

    FakePageServices dienste;
    mdiSEITE1 seite(dienste);
    seite.Form_Load(); // the first drawing: fonts, caches, database pages
    const std::vector<ui::Primitive> prims = seite.picBILD11->primitives();
    direkt(*seite.picBILD11, prims);
    std::vector<double> plan, lesenZeichnen, malen, hand;
    for (int k = 0; k < kLaeufe; ++k) {
        const auto t0 = Uhr::now();
        // One call reads the databases and draws, so these two cannot be told apart; four stamps
        // cut the run into three spans without gaps.
        seite.BILD11(0);
        const auto t1 = Uhr::now();
        const QImage bild = seite.picBILD11->renderToImage();
        const auto t2 = Uhr::now();
        direkt(*seite.picBILD11, prims);
        const auto t3 = Uhr::now();
        plan.push_back(ms(t2 - t0));
        lesenZeichnen.push_back(ms(t1 - t0));
        malen.push_back(ms(t2 - t1));
        hand.push_back(ms(t3 - t2));
    }
    if (!bilder.isEmpty()) {
        seite.picBILD11->renderToImage().save(bilder + QStringLiteral("-plan.png"));
        direkt(*seite.picBILD11, prims).save(bilder + QStringLiteral("-direkt.png"));
    }
    // The tooltip over the picture, 2000 positions.
    const auto t0 = Uhr::now();
    constexpr int kMaus = 2000;
    // The positions repeat after 200 moves, so the 2000 moves pass ten times along the same
    // places: x from 20 to 219, y twice from 15 to 114. k = 250 gives x 70, y 65.
    for (int k = 0; k < kMaus; ++k)
        seite.picBILD_MouseMove(0, 0, 20.0f + float(k % 200), 15.0f + float(k % 100));
    // A mean over all moves, unlike the medians above, so one slow move shifts it.
    const double maus = ms(Uhr::now() - t0) / kMaus;

    std::size_t n[5] = {};
    for (const ui::Primitive& q : prims)
        ++n[int(q.kind)];
    const double f = median(plan), d = median(hand);
    std::printf("site plan of 500 boreholes, 200 probings, 50 sections of 20 points, 20 inclinometers, 50 gauges, "
                "100 point marks: %zu primitives (%zu lines, %zu boxes, %zu ellipses, %zu texts); median of %d runs\n",
                prims.size(), n[0], n[1], n[2], n[4], kLaeufe);
    std::printf("  mdiSEITE1.BILD11 + render: %6.1f ms (reading and drawing %.1f, rendering %.1f)\n", f,
                median(lesenZeichnen), median(malen));
    std::printf("  direct QPainter, same primitives: %6.1f ms\n", d);
    // The targets are just printed; main returns 0 whatever the figures are.
    std::printf("  ratio: %.2f (target: under 100 ms, within 2x)\n", f / d);
    std::printf("  mouse-move tooltip: %.3f ms per move (target: under 5 ms), last: %s\n", maus,
                qPrintable(seite.picBILD11->toolTip()));
    // The page is unloaded while the run state still points to the open connection.
    seite.Form_Unload();
    rs.cnnX = nullptr;
    return 0;
}
