// Speed of the section page: a record whose section carries 100 projected
// boreholes with every side column, 20 probings, 5 inclinometers of 20
// measurements and 10 gauges with a year of daily values. Timed: the
// evaluation plus the first drawing of the page (what "Neuberechnen" waits
// for), a redraw after scrolling, and rendering the picture; beside them the
// same primitives drawn directly with QPainter, and a fingerprint of the drawn
// list that a speed change must leave as it was. Not part of the tests: run it
// by hand; --pictures=PATH writes the page and the direct drawing as PNG;
// BENCH_NUR_NEUZEICHNEN=1 runs only the redraw, 60 times, for a profiler.

#include "common/Arguments.h"
#include "common/PageServices.h"
#include "data/Datenbankpruefung.h"
#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "fixtures/SampleBuilder.h"
#include "logs/clsPROFIL.h"
#include "platform/db/Connection.h"
#include "platform/db/FileOps.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "sections/clsBERECHNEN.h"
#include "sections/mdiSEITE2.h"

#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Timed runs; the loop in main makes one more, as run 0 is not counted.
constexpr int kLaeufe = 7;
// Both geschwister() and datensatz() count with these, so that the names INKB1 to INKB5 and GWMB1
// to GWMB10 exist on both sides.
constexpr int kBohrungen = 100, kSondierungen = 20, kInklinometer = 5, kMessungen = 20, kPegel = 10;
constexpr int kId = 7; // the benchmark's record

using Uhr = std::chrono::steady_clock;
double ms(Uhr::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
// The thread's processor time in ms: on a busy machine the wall-clock figures
// wander with the other load, these do not.
double cpuMs()
{
    timespec t{};
    // Counts the calling thread alone; work done in other threads does not show here. 2 s and
    // 500000000 ns give 2500.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The argument's type picks the type of the bound value: V(30) is a 32-bit integer, V(200.0) a
// double.
vb::Variant V(int i) { return vb::Variant(int32_t(i)); }
vb::Variant V(double d) { return vb::Variant(d); }
vb::Variant V(const QString& s) { return vb::Variant(s); }

// A fingerprint of the drawn list: a speed change must leave it as it was.
quint64 fingerabdruck(const std::vector<ui::Primitive>& prims)
{
    // Start value of a running 64-bit hash. Each byte is xored in and the result multiplied; the
    // unsigned product wraps at 2^64, which is well defined. The order of the bytes counts, so the
    // same primitives in another order give another value.
    quint64 h = 1469598103934665603ull;
    const auto mischen = [&](const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    };
    for (const ui::Primitive& q : prims) {
        // The fields are copied into plain arrays, so no padding bytes and no string pointers get
        // into the hash. Floats go in bit by bit: a change in the last bit shows, even when it is
        // invisible in the picture.
        const float f[] = {q.x1, q.y1, q.x2, q.y2, q.start, q.end, q.angle};
        // Widened to unsigned, so that flags and small fields take up the same fixed number of
        // bytes. The font enters as its number, not by name or size, so a different numbering
        // changes the value as well.
        const unsigned u[] = {unsigned(q.kind), q.drawStyle,       q.fillStyle,           q.filledBox,     q.arc,
                              q.width,          unsigned(q.color), unsigned(q.fillColor), unsigned(q.font)};
        mischen(f, sizeof f);
        mischen(u, sizeof u);
        mischen(q.text.constData(), std::size_t(q.text.size()) * sizeof(QChar));
    }
    return h;
}

// Days since 30 December 1899, day zero of Access dates: 1 January 2023 is 44927.
double datum(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }

// Inclinometers and gauges of their own in the sibling databases.
void geschwister(const fixtures::SampleLayout& l)
{
    db::Connection zep;
    zep.open(l.projectDir + QStringLiteral("/ZEP.mdb"));
    {
        db::Transaction t(zep);
        for (int k = 0; k < kInklinometer; ++k) {
            const int id = 100 + k;
            // Even k is vertical here and gets [ITYP] 1 in datensatz(); the two rules must stay
            // the same.
            const bool vertikal = k % 2 == 0;
            zep.execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN]) VALUES (?,?)"),
                        {V(id), V(QStringLiteral("INKB%1").arg(k + 1))});
            zep.execute(
                QStringLiteral("INSERT INTO [E2] ([ID],[ITYP],[BEZPKT]) VALUES (?,?,?)"),
                {V(id), V(vertikal ? QStringLiteral("Vertikalinklinometer") : QStringLiteral("Horizontalinklinometer")),
                 V(vertikal ? QStringLiteral("Fußpunkt") : QStringLiteral("Kopfpunkt"))});
            // A measurement every 18 days: number 0 on 10 January 2023, number 19 on 18 December.
            // The first ten get [ABSCHNITT] 0, the rest 1.
            for (int m = 0; m < kMessungen; ++m) {
                zep.execute(QStringLiteral("INSERT INTO [E3] ([ID],[MNR],[DATUM],[ABSCHNITT],[AL],[KONA],[KOOB],[KOV]) "
                                           "VALUES (?,?,?,?,30,0,0,305)"),
                            {V(id), V(m), V(datum(QDate(2023, 1, 10).addDays(18 * m))), V(m < 10 ? 0 : 1)});
                zep.execute(QStringLiteral("INSERT INTO [E5] ([ID],[LFDMNR],[MNR]) VALUES (?,?,?)"),
                            {V(id), V(m), V(m)});
                // 30 points at 0.5 spacing, downwards from 305 to 290.5 for a vertical one, from 0
                // to 14.5 for a horizontal one. [R] grows with the measurement number and falls to
                // zero at j = 20; max() keeps it there for the rest. Measurement 10 at j = 5 gives
                // 0.001 * 10 * 0.75 = 0.0075, measurement 0 is zero throughout.
                for (int j = 0; j < 30; ++j)
                    zep.execute(QStringLiteral(
                                    "INSERT INTO [A2] ([ID],[MNR],[LFDNR],[Z],[R],[U],[ALHV]) VALUES (?,?,?,?,?,?,?)"),
                                {V(id), V(m), V(j), V(vertikal ? 305.0 - 0.5 * j : 0.5 * j),
                                 V(0.001 * m * std::max(0.0, 1.0 - j / 20.0)), V(-0.0005 * m * std::sin(j / 9.0)),
                                 V(200.0)});
            }
        }
        t.commit();
    }
    db::Connection milvane;
    milvane.open(l.projectDir + QStringLiteral("/MILVANE.mdb"));
    db::Transaction t(milvane);
    for (int k = 0; k < kPegel; ++k) {
        const int id = 100 + k;
        milvane.execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN]) VALUES (?,?)"),
                        {V(id), V(QStringLiteral("GWMB%1").arg(k + 1))});
        // 'Reihe' is the series name that the [E7] rows in datensatz() repeat in [KENMG].
        milvane.execute(QStringLiteral("INSERT INTO [E9] ([ID],[I2],[KENMG]) VALUES (?,0,'Reihe')"), {V(id)});
        // One value a day for 365 days, and the sine makes about one full wave in that time (58 *
        // 2π is about 364). Every third gauge, k % 3 == 2, swings between 0.4 and 1.2, the others
        // between 302.4 and 303.6; the same remainder becomes [GTYP] in datensatz().
        for (int d = 0; d < 365; ++d)
            milvane.execute(QStringLiteral("INSERT INTO [E3] ([ID],[I2],[I3],[DATUM],[WERT]) VALUES (?,0,?,?,?)"),
                            {V(id), V(d), V(datum(QDate(2023, 1, 1).addDays(d))),
                             V(k % 3 == 2 ? 0.8 + 0.4 * std::sin(d / 58.0) : 303.0 + 0.6 * std::sin(d / 58.0))});
    }
    t.commit();
}

// Record 7: a section of 1000 m with every kind projected onto it.
void datensatz(db::Connection& cnn)
{
    db::Transaction t(cnn);
    cnn.execute(QStringLiteral("UPDATE [E1] SET [AKT]=false"));
    cnn.execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[KOM],[AKT]) VALUES (7,'BENCH','100 Bohrungen',true)"));
    const double rw0 = 4512000, hw0 = 5345000;
    // Three points in a straight line: 0, 500 and 1000 m east, 0, 40 and 80 m north, at heights
    // 310, 308 and 306.
    for (int i = 0; i < 3; ++i)
        cnn.execute(QStringLiteral("INSERT INTO [E3] ([ID],[I1],[I2],[KEN],[RW],[HW],[H]) VALUES (7,0,?,'X-X',?,?,?)"),
                    {V(i), V(rw0 + 500.0 * i), V(hw0 + 40.0 * i), V(310.0 - 2.0 * i)});
    // Runs on through all four kinds, so the 135 projections get numbers 0 to 134 without a
    // repeat; the first probing has 100.
    int i3 = 0;
    const auto projektion = [&](int art, int nr) {
        // art says which table nr belongs to: 0 for [E4], 1 for [E5], 2 for [E6], 3 for [E7]; nr
        // is the [I1] of the row just inserted there.
        cnn.execute(QStringLiteral("INSERT INTO [E8] ([ID],[I3],[I1],[I2],[KEN],[NR]) VALUES (7,?,0,?,?,?)"),
                    {V(i3), V(i3 % 2), V(art), V(nr)});
        ++i3;
    };
    // Middle of the k-th of n equal parts of 990 m, about 8 m north of the section line: k = 0 of
    // 100 gives 4.95 m east and 8.4 m north. (k + 0.5) / n stays below 1, so the points lie within
    // the section's 1000 m.
    const auto lage = [&](int k, int n) {
        return std::pair{rw0 + 990.0 * (k + 0.5) / n, hw0 + 40.0 * (k + 0.5) / n * 2 + 8};
    };
    for (int k = 0; k < kBohrungen; ++k) {
        const auto [rw, hw] = lage(k, kBohrungen);
        // k % 8 + 1 repeats the names B1 to B8, so the hundred boreholes carry eight names. The
        // ground falls by 0.04 per borehole, from 310 to 306.04, in step with the section.
        cnn.execute(QStringLiteral("INSERT INTO [E4] ([ID],[I1],[KEN],[RW],[HW],[H]) VALUES (7,?,?,?,?,?)"),
                    {V(k), V(QStringLiteral("B%1").arg(k % 8 + 1)), V(rw), V(hw), V(310.0 - k * 0.04)});
        projektion(0, k);
    }
    for (int k = 0; k < kSondierungen; ++k) {
        const auto [rw, hw] = lage(k, kSondierungen);
        // The 3 m shift keeps probings off the boreholes: without it probing 0 would stand at
        // 24.75 m, exactly where borehole 2 is.
        cnn.execute(QStringLiteral("INSERT INTO [E5] ([ID],[I1],[KEN],[RW],[HW],[H]) VALUES (7,?,?,?,?,309)"),
                    {V(k), V(QStringLiteral("DPH%1").arg(k % 3 + 1)), V(rw + 3), V(hw)});
        projektion(1, k);
    }
    for (int k = 0; k < kInklinometer; ++k) {
        const auto [rw, hw] = lage(k, kInklinometer);
        cnn.execute(QStringLiteral("INSERT INTO [E6] ([ID],[I1],[KEN],[RW],[HW],[H],[ITYP]) VALUES (7,?,?,?,?,305,?)"),
                    {V(k), V(QStringLiteral("INKB%1").arg(k + 1)), V(rw + 6), V(hw), V(k % 2 == 0 ? 1 : 0)});
        projektion(2, k);
    }
    for (int k = 0; k < kPegel; ++k) {
        const auto [rw, hw] = lage(k, kPegel);
        cnn.execute(
            QStringLiteral("INSERT INTO [E7] ([ID],[I1],[KEN],[KENMG],[GTYP],[RW],[HW],[KOTEP],[KOTEFO],[KOTEFU]) "
                           "VALUES (7,?,?,'Reihe',?,?,?,309,300,296)"),
            {V(k), V(QStringLiteral("GWMB%1").arg(k + 1)), V(k % 3), V(rw + 9), V(hw)});
        projektion(3, k);
    }
    cnn.execute(QStringLiteral("INSERT INTO [A1] ([ID],[BONEU],[SAKT],[BOSNR],[BOPKTNR]) VALUES (7,true,0,1,1)"));
    cnn.execute(QStringLiteral("INSERT INTO [E9_2] ([ID],[BOKEN],[BODAT],[SM]) VALUES (7,1,1,1)"));
    cnn.execute(QStringLiteral("INSERT INTO [E9_3] ([ID],[BOKEN],[BODAT],[BOHINC],[BOVINC],[BOV],[VMH],[VMV]) "
                               "VALUES (7,1,1,1,1,1,1,1)"));
    cnn.execute(QStringLiteral("INSERT INTO [E9_4] ([ID],[BOKEN],[BODAT],[BOHH],[BOWM]) VALUES (7,1,1,1,1)"));
    cnn.execute(QStringLiteral("INSERT INTO [E9_5] ([ID],[BODAT],[BOMS],[BOMG]) VALUES (7,1,1,1)"));
    t.commit();
}

// What a hand-written QPainter routine does with the same primitives.
void direkt(QImage& img, const ui::DrawTarget& ziel, const std::vector<ui::Primitive>& prims)
{
    QPainter p(&img);
    p.fillRect(img.rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing, true);
    const auto farbe = [](ui::Rgb c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    for (const ui::Primitive& q : prims) {
        const QColor c = farbe(q.color);
        if (q.kind == ui::Primitive::Kind::Text) {
            const ui::TextFont& tf = ziel.textFont(q.font);
            QFont f(tf.name);
            f.setPixelSize(std::max(1, tf.pixelSize));
            f.setBold(tf.bold);
            p.setFont(f);
            p.setPen(c);
            p.save();
            p.translate(q.x1, q.y1);
            p.rotate(-q.angle);
            // The baseline goes one pixel size below the top, which spares a font metrics query:
            // size 12 puts it 12 pixels below y1.
            p.drawText(QPointF(0, f.pixelSize()), q.text);
            p.restore();
            continue;
        }
        p.setPen(QPen(c, q.width));
        // A filled box takes its own colour, an unfilled one with fill style 0 the fill colour,
        // other shapes with fill style 0 their own colour; everything else gets an empty brush,
        // which also clears the previous shape's.
        p.setBrush(q.filledBox || q.fillStyle == 0
                       ? QBrush(q.kind == ui::Primitive::Kind::Box && !q.filledBox ? farbe(q.fillColor) : c)
                       : QBrush());
        switch (q.kind) {
        case ui::Primitive::Kind::Line: p.drawLine(QPointF(q.x1, q.y1), QPointF(q.x2, q.y2)); break;
        case ui::Primitive::Kind::Box: p.drawRect(QRectF(QPointF(q.x1, q.y1), QPointF(q.x2, q.y2)).normalized()); break;
        case ui::Primitive::Kind::Ellipse: p.drawEllipse(QPointF(q.x1, q.y1), q.x2, q.y2); break;
        default: p.drawPoint(QPointF(q.x1, q.y1)); break;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const QString bilder = benchargs::pathOption(argc, argv, "pictures", "PATH");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Boxes (none are expected) are answered at once.
    ui::setDialogHandler([](const ui::DialogRequest& r) {
        // Goes to standard error, apart from the figures on standard output; answering OK keeps an
        // unattended run from waiting.
        std::fprintf(stderr, "box: %s: %s\n", qPrintable(r.title), qPrintable(r.text));
        ui::DialogAnswer a;
        a.button = ui::vbOK;
        return a;
    });
    QTemporaryDir dir;
    fixtures::SampleOptions o;
    o.logShowcase = true;
    const fixtures::SampleLayout l = fixtures::buildSample(dir.path(), o);
    geschwister(l);
    db::Connection cnn;
    cnn.open(l.projectDb);
    // As the program's working copy: relaxed durability.
    cnn.setScratchDurability(true);
    data::RunState& rs = data::runState();
    rs.cnnX = &cnn;
    rs.PROJEKTSPFAD = l.projectsDir;
    rs.PROJEKT = l.project;
    datensatz(cnn);
    // The same symbols in every run, so that the fingerprint compares.
    clsPROFIL::standardZufallsStart(20240601u);

    std::vector<double> auswerten, laden, scrollen, malen, hand, cpuAuswerten, cpuLaden, cpuScrollen;
    std::size_t primitive = 0;
    QImage seiteBild, handBild;
    std::vector<ui::Primitive> letzteListe;
    for (int k = 0; k <= kLaeufe; ++k) { // run 0 warms up fonts, caches and database pages
        // Set before the clock starts, so each run evaluates from the same flag.
        cnn.execute(QStringLiteral("UPDATE [A1] SET [BONEU]=true WHERE [ID]=7"));
        const double c0 = cpuMs();
        const auto t0 = Uhr::now();
        clsBERECHNEN b;
        if (!b.BERECHNUNG())
            std::fprintf(stderr, "evaluation failed\n");
        const auto t1 = Uhr::now();
        const double c1 = cpuMs();
        FakePageServices dienste;
        // A new page for each run, so its construction and resizing are part of the load time.
        mdiSEITE2 seite(dienste);
        seite.resize(1123, 794);
        seite.Form_Load();
        const auto t2 = Uhr::now();
        const double c2 = cpuMs();
        // A scroll: the redraw the scroll bars' Change runs.
        seite.leisteGeaendert();
        // For a profiler: only the redraw, many times over.
        if (qEnvironmentVariableIsSet("BENCH_NUR_NEUZEICHNEN")) {
            // Having the variable set is enough, whatever its value. The program ends here in run
            // 0, after 61 redraws, without figures or pictures.
            for (int i = 0; i < 60; ++i)
                seite.leisteGeaendert();
            return 0;
        }
        const auto t3 = Uhr::now();
        const double c3 = cpuMs();
        seiteBild = seite.picBILD21->renderToImage();
        const auto t4 = Uhr::now();
        // Created after t4, so making the image counts towards the direct drawing.
        handBild = QImage(seiteBild.size(), QImage::Format_RGB32);
        direkt(handBild, *seite.picBILD21, seite.picBILD21->primitives());
        const auto t5 = Uhr::now();
        primitive = seite.picBILD21->primitives().size();
        // A copy, because the page with its list goes away at the end of the run.
        letzteListe = seite.picBILD21->primitives();
        if (k == 0)
            continue;
        auswerten.push_back(ms(t1 - t0));
        laden.push_back(ms(t2 - t1));
        scrollen.push_back(ms(t3 - t2));
        malen.push_back(ms(t4 - t3));
        hand.push_back(ms(t5 - t4));
        cpuAuswerten.push_back(c1 - c0);
        cpuLaden.push_back(c2 - c1);
        cpuScrollen.push_back(c3 - c2);
    }
    if (!bilder.isEmpty()) {
        seiteBild.save(bilder + QStringLiteral("-seite.png"));
        handBild.save(bilder + QStringLiteral("-direkt.png"));
    }
    const double a = median(auswerten), z = median(laden), s = median(scrollen), m = median(malen), h = median(hand);
    std::printf("section with %d boreholes (every side column), %d probings, %d inclinometers x %d measurements, "
                "%d gauges x 365 days; %zu primitives; median of %d runs\n",
                kBohrungen, kSondierungen, kInklinometer, kMessungen, kPegel, primitive, kLaeufe);
    std::printf("  fingerprint of the drawn list:    %016llx\n", (unsigned long long)fingerabdruck(letzteListe));
    std::printf("  evaluation:                       %7.1f ms\n", a);
    std::printf("  page load, first drawing:         %7.1f ms\n", z);
    std::printf("  evaluation + drawing:             %7.1f ms (target < 300)\n", a + z);
    std::printf("  redraw after scrolling:           %7.1f ms (target < 50)\n", s);
    std::printf("  rendering the picture's list:     %7.1f ms\n", m);
    std::printf("  direct QPainter, same primitives: %7.1f ms\n", h);
    std::printf("  processor time: evaluation + drawing %.1f ms, redraw after scrolling %.1f ms\n",
                median(cpuAuswerten) + median(cpuLaden), median(cpuScrollen));
    // A save of this project: the working copy over the project's database,
    // with and without reading the written file back first.
    const QString ziel = dir.filePath(QStringLiteral("GESPEICHERT.mdb"));
    std::vector<double> kopie, gepruefte;
    // Both kinds take turns within one loop, so that a drift in the machine's load touches them
    // alike.
    for (int k = 0; k < kLaeufe; ++k)
        for (const bool pruefen : {false, true}) {
            const auto t0 = Uhr::now();
            // The callback does nothing when pruefen is false, so the difference between the two
            // medians is the price of reading back.
            db::replaceFileAtomically(ziel, l.projectDb, [&](int fd, int quelle) {
                if (pruefen)
                    data::geschriebenPruefen(fd, quelle, data::DbKind::Project, ziel);
            });
            (pruefen ? gepruefte : kopie).push_back(std::chrono::duration<double, std::milli>(Uhr::now() - t0).count());
        }
    std::printf("  save of the project (%.1f MB):     %7.1f ms, with the written file read back %.1f ms\n",
                double(QFileInfo(l.projectDb).size()) / 1e6, median(kopie), median(gepruefte));
    rs.cnnX = nullptr;
    return 0;
}
