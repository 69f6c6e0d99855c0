#include "graphics/Geometrie.h"
#include "platform/vb/Variant.h"

#include "graphics/BoxLog.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace graphics;

namespace {

vb::Variant liste(std::initializer_list<double> werte)
{
    vb::VariantList l;
    for (double w : werte)
        l.append(vb::Variant(w));
    return vb::Variant(l);
}

constexpr float DEG = 57.29578f;

} // namespace

TEST(Geometrie, LinintEndsAndEqualX)
{
    BoxLog log;
    EXPECT_FLOAT_EQ(LININT(2, 6, 2, 10, 30), 10);
    EXPECT_FLOAT_EQ(LININT(2, 6, 6, 10, 30), 30);
    EXPECT_FLOAT_EQ(LININT(2, 6, 4, 10, 30), 20);
    EXPECT_TRUE(log.boxes.isEmpty());
    EXPECT_FLOAT_EQ(LININT(3, 3, 4, 10, 30), 0);
    ASSERT_EQ(log.boxes.size(), 1);
    EXPECT_EQ(log.boxes[0].title, "LININT");
    EXPECT_EQ(log.boxes[0].text, "Division durch Null!");
}

TEST(Geometrie, KreisschnittHorizontalAndVertical)
{
    float xs[2] = {-1, -1};
    EXPECT_TRUE(KREISSCHNITTH(10, 10, 5, 13, xs));
    EXPECT_FLOAT_EQ(xs[0], 6);
    EXPECT_FLOAT_EQ(xs[1], 14);
    EXPECT_TRUE(KREISSCHNITTH(10, 10, 5, 15, xs));
    EXPECT_FLOAT_EQ(xs[0], 10);
    EXPECT_FLOAT_EQ(xs[1], 10);
    xs[0] = 99;
    xs[1] = 98;
    EXPECT_FALSE(KREISSCHNITTH(10, 10, 5, 16, xs));
    EXPECT_EQ(xs[0], 99);
    EXPECT_EQ(xs[1], 98);

    float ys[2];
    EXPECT_TRUE(KREISSCHNITTV(50, 50, 10, 44, ys));
    EXPECT_FLOAT_EQ(ys[0], 42);
    EXPECT_FLOAT_EQ(ys[1], 58);
    EXPECT_TRUE(KREISSCHNITTV(50, 50, 10, 60, ys));
    EXPECT_FLOAT_EQ(ys[0], 50);
    EXPECT_FLOAT_EQ(ys[1], 50);
    EXPECT_FALSE(KREISSCHNITTV(50, 50, 10, 61, ys));
}

TEST(Geometrie, Log10AndDirection)
{
    EXPECT_FLOAT_EQ(LOG10(1000), 3);
    EXPECT_FLOAT_EQ(LOG10(0.01f), -2);
    EXPECT_EQ(LOG10(0), 0);
    EXPECT_EQ(LOG10(-5), 0);

    struct C {
        float x2, y2, w;
    } cases[] = {{1, -1, 5.4977875f}, {-1, 1, 2.3561945f}, {-1, -1, 3.926991f}, {0, 0, 0},         {0, 1, 1.5707964f},
                 {0, -1, 4.712389f},  {1, 0, 0},           {-1, 0, 3.1415927f}, {1, 1, 0.7853982f}};
    for (const C& c : cases)
        EXPECT_NEAR(RICHTUNGSWINKEL(0, 0, c.x2, c.y2), c.w, 1e-6) << c.x2 << "," << c.y2;
}

TEST(Geometrie, Massstab)
{
    float mx = 0, my = 0;
    MASSSTAB(0, 100, 0, 10, 200, 100, 0, 0, 0, 0, 1, mx, my);
    EXPECT_FLOAT_EQ(mx, 0.5f);
    EXPECT_FLOAT_EQ(my, 0.5f); // the coarser scale wins
    mx = my = 0;
    MASSSTAB(0, 100, 0, 10, 200, 100, 0, 0, 0, 0, 0, mx, my);
    EXPECT_FLOAT_EQ(mx, 0.5f);
    EXPECT_FLOAT_EQ(my, 0.1f);
    // stored MY, computed MX, ratio 1: the larger one sets the other
    mx = 0;
    my = 0.5f;
    MASSSTAB(0, 50, 0, 10, 120, 100, 10, 10, 0, 0, 1, mx, my);
    EXPECT_FLOAT_EQ(mx, 0.5f);
    EXPECT_FLOAT_EQ(my, 0.5f);
    // margins and a zero plot width
    mx = my = 0;
    MASSSTAB(0, 100, 0, 60, 140, 100, 10, 30, 10, 30, 0, mx, my);
    EXPECT_FLOAT_EQ(mx, 1.0f);
    EXPECT_FLOAT_EQ(my, 1.0f);
    mx = my = 0;
    EXPECT_THROW(MASSSTAB(0, 100, 0, 60, 40, 100, 20, 20, 0, 0, 0, mx, my), vb::RuntimeError);
}

namespace {

struct Teilung {
    float amin, amax;
    QVector<float> ticks, gitter;
    int16_t nit = 0, gitn = 0, ngit = 0, nzl = 0;
};

Teilung teile(int nr, bool bomin, bool bomax, int skt, QVector<float> werte, float amin, float amax,
              const vb::Variant& tmin, const vb::Variant& tdiff, const vb::Variant& tit, const vb::Variant& tgit,
              const vb::Variant& tzl)
{
    Teilung t;
    t.amin = amin;
    t.amax = amax;
    ACHSTEILUNG(int16_t(nr), bomin, bomax, int16_t(skt), werte, t.amin, t.amax, t.ticks, t.gitter, t.nit, t.gitn,
                t.ngit, t.nzl, tmin, tdiff, tit, tgit, tzl);
    return t;
}

void erwarteListe(const QVector<float>& ist, std::initializer_list<double> soll, double tol = 1e-4)
{
    ASSERT_EQ(ist.size(), qsizetype(soll.size()));
    int i = 0;
    for (double s : soll) {
        EXPECT_NEAR(ist[i], s, tol) << "index " << i;
        ++i;
    }
}

} // namespace

TEST(Achsteilung, LinearAutomaticBoundsStretchToAllowedRange)
{
    const auto tmin = liste({0, 10, 20, 50, 100});
    const auto tdiff = liste({20, 40, 80});
    const auto tit = liste({4, 4, 8});
    const auto tg = liste({2, 2, 4});
    Teilung t = teile(-1, true, true, 0, {12, 3.2f, 47, 30}, 0, 0, tmin, tdiff, tit, tg, tg);
    EXPECT_FLOAT_EQ(t.amin, 0);
    EXPECT_FLOAT_EQ(t.amax, 80);
    EXPECT_EQ(t.nit, 8);
    EXPECT_EQ(t.ngit, 4);
    EXPECT_EQ(t.nzl, 4);
    erwarteListe(t.ticks, {0, 10, 20, 30, 40, 50, 60, 70, 80});

    // NR 1: the upper bound stays where snapping left it, the ticks still span 80
    t = teile(1, true, true, 0, {12, 3.2f, 47, 30}, 0, 0, tmin, tdiff, tit, tg, tg);
    EXPECT_FLOAT_EQ(t.amin, 0);
    EXPECT_FLOAT_EQ(t.amax, 50);
    erwarteListe(t.ticks, {0, 10, 20, 30, 40, 50, 60, 70, 80});

    // fixed bounds are not snapped; 30 is raised to 40
    t = teile(-1, false, false, 0, {0}, 5, 35, tmin, tdiff, tit, tg, tg);
    EXPECT_FLOAT_EQ(t.amin, 5);
    EXPECT_FLOAT_EQ(t.amax, 45);
    EXPECT_EQ(t.nit, 4);

    // data exactly on entries keep them; NR 0 lets the stored bound take part
    t = teile(0, true, true, 0, {10, 20}, 15, 15, tmin, tdiff, tit, tg, tg);
    EXPECT_FLOAT_EQ(t.amin, 10);
    EXPECT_FLOAT_EQ(t.amax, 30); // range 10 raised to 20
    t = teile(-1, true, false, 0, {5.5f, 3.2f, 7.0f}, 99, 9, liste({0, 2, 4, 6, 8}), tdiff, tit, tg, tg);
    EXPECT_FLOAT_EQ(t.amin, 2);
}

TEST(Achsteilung, LinearFaults)
{
    const auto tdiff = liste({20, 40});
    Teilung t;
    // a tick count of 0 divides by zero
    EXPECT_THROW(teile(0, false, false, 0, {0}, 0, 10, liste({0}), tdiff, liste({0, 0}), liste({0, 0}), liste({0, 0})),
                 vb::RuntimeError);
    // a tick table shorter than the range table
    EXPECT_THROW(teile(0, false, false, 0, {0}, 0, 30, liste({0}), tdiff, liste({4}), liste({0, 0}), liste({0, 0})),
                 vb::RuntimeError);
    // a table that is no list
    EXPECT_THROW(
        teile(0, false, false, 0, {0}, 0, 30, vb::Variant(1.0), tdiff, liste({4, 4}), liste({0, 0}), liste({0, 0})),
        vb::RuntimeError);
}

TEST(Achsteilung, LogarithmicTickLists)
{
    const auto tmin = liste({0.5, 1, 2, 2.5, 5, 100, 200, 500, 1000});
    const auto tdiff = liste({1});
    const auto null = liste({0});
    Teilung t = teile(0, false, false, 1, {0}, 0.5f, 200, tmin, tdiff, liste({1}), null, null);
    EXPECT_EQ(t.nit, 4);
    erwarteListe(t.ticks, {-0.30103, 0, 1, 2, 2.30103});

    t = teile(0, false, false, 1, {0}, 1, 1000, tmin, tdiff, liste({1}), null, null);
    EXPECT_EQ(t.nit, 4);
    erwarteListe(t.ticks, {0, 1, 2, 3, 3});

    t = teile(0, false, false, 1, {0}, 2, 500, tmin, tdiff, liste({10}), liste({10}), null);
    EXPECT_EQ(t.nit, 22);
    erwarteListe(t.ticks, {0.30103, 0.47712, 0.60206, 0.69897, 0.77815, 0.84510, 0.90309, 0.95424,
                           1,       1,       1.30103, 1.47712, 1.60206, 1.69897, 1.77815, 1.84510,
                           1.90309, 1.95424, 2,       2.30103, 2.47712, 2.60206, 2.69897});
    // tick and grid entries equal: the grid list is a copy
    EXPECT_EQ(t.gitter, t.ticks);
    EXPECT_EQ(t.gitn, 22);

    // both bounds in one decade: the lower partial decade runs on to 9
    t = teile(0, false, false, 1, {0}, 2, 5, tmin, tdiff, liste({10}), liste({1}), null);
    EXPECT_EQ(t.nit, 8);
    erwarteListe(t.ticks, {0.30103, 0.47712, 0.60206, 0.69897, 0.77815, 0.84510, 0.90309, 0.95424, 0.69897});
    // tick 10, grid 1: decades only
    erwarteListe(t.gitter, {0.30103, 0.69897});
    EXPECT_EQ(t.gitn, 1);

    // 2.5: the first multiple above it gets no tick
    t = teile(0, false, false, 1, {0}, 2.5f, 5, tmin, tdiff, liste({10}), null, null);
    erwarteListe(QVector<float>(t.ticks.begin(), t.ticks.begin() + 3), {0.39794, 0.60206, 0.69897});
}

TEST(Achsteilung, LogarithmicSnapping)
{
    const auto tmin = liste({0.1, 1, 10, 100});
    const auto eins = liste({1});
    const auto null = liste({0});
    // fixed bounds snap by the bracket rule; below the first entry they stay
    Teilung t = teile(0, false, false, 1, {0}, 3, 30, tmin, eins, eins, null, null);
    EXPECT_FLOAT_EQ(t.amin, 1);
    EXPECT_FLOAT_EQ(t.amax, 100);
    t = teile(0, false, false, 1, {0}, 0.05f, 30, tmin, eins, eins, null, null);
    EXPECT_FLOAT_EQ(t.amin, 0.05f);
    // automatic upper bound above the last entry: the fixed lower bound is not snapped
    t = teile(-1, false, true, 1, {500}, 3, 0, tmin, eins, eins, null, null);
    EXPECT_FLOAT_EQ(t.amax, 100);
    EXPECT_FLOAT_EQ(t.amin, 3);
    // automatic lower bound below the first entry is clamped
    t = teile(-1, true, false, 1, {0.01f}, 0, 50, tmin, eins, eins, null, null);
    EXPECT_FLOAT_EQ(t.amin, 0.1f);
    EXPECT_FLOAT_EQ(t.amax, 100);
}

TEST(Achslage, ModesPlaceTheAxisOnEitherEdgeOrOutside)
{
    // Plot corners: (XMIN, YMIN) at (20, 90), (XMAX, YMAX) at (120, 10) for
    // normal axes; reversed axes swap the page corners.
    const struct {
        bool x;
        int modus, OX, OY;
        float linie, d;
        int ary;
        float titel;
    } faelle[] = {
        {true, 1, 1, 1, 90, 1, 0, 70},    // below the plot
        {true, -1, 1, 1, 10, -1, 2, 70},  // above it
        {true, 5, 1, 1, 95, 1, 0, 70},    // 5 mm below
        {true, -5, 1, 1, 5, -1, 2, 70},   // 5 mm above
        {true, 1, 1, -1, 90, 1, 0, 70},   // y reversed: the bottom is YMAX's row
        {false, 1, 1, 1, 20, -1, 2, 50},  // left of the plot
        {false, -1, 1, 1, 120, 1, 0, 50}, // right of it
        {false, 5, 1, 1, 15, -1, 2, 50},  // 5 mm left
        {false, -5, 1, 1, 125, 1, 0, 50}, // 5 mm right
        {false, 1, -1, 1, 20, -1, 2, 50}, // x reversed: the left edge is XMAX's column
    };
    for (const auto& f : faelle) {
        float XP1 = 20, XP2 = 120, YP1 = 90, YP2 = 10;
        if (f.OX == -1)
            std::swap(XP1, XP2);
        if (f.OY == -1)
            std::swap(YP1, YP2);
        const Achslage l = achslage(f.x, int16_t(f.modus), int16_t(f.OX), int16_t(f.OY), XP1, YP1, XP2, YP2);
        SCOPED_TRACE(testing::Message() << (f.x ? "x" : "y") << " mode " << f.modus << " OX " << f.OX << " OY "
                                        << f.OY);
        EXPECT_FLOAT_EQ(l.linie, f.linie);
        EXPECT_FLOAT_EQ(l.d, f.d);
        EXPECT_EQ(l.ary, f.ary);
        EXPECT_FLOAT_EQ(l.titel, f.titel);
        EXPECT_FLOAT_EQ(l.von, f.x ? XP1 : YP1);
        EXPECT_FLOAT_EQ(l.quer2, f.x ? YP2 : XP2);
    }
    // Every fourth of twelve ticks, and half of five with the rounding of halves to even.
    EXPECT_EQ(naechsteMarke(0, 12, 3), 4);
    EXPECT_EQ(naechsteMarke(0, 5, 2), 2);
    EXPECT_EQ(naechsteMarke(2, 5, 2), 4);
    EXPECT_FLOAT_EQ(titelAbstand(0, 1), 2);
    EXPECT_FLOAT_EQ(titelAbstand(0, 2), 6);
    EXPECT_FLOAT_EQ(titelAbstand(1, 0), 6);
}

TEST(LinieKappen, CasesOfThePlotBox)
{
    const Box b{10, 20, 100, 80};
    struct C {
        float x1, y1, x2, y2;
        bool drawn;
        float ex1, ey1, ex2, ey2;
    } cases[] = {
        {0, 50, 120, 50, true, 10, 50, 100, 50}, // horizontal clamped
        {50, 0, 50, 100, true, 50, 20, 50, 80},  // vertical clamped
        {0, 0, 5, 100, false, 0, 0, 0, 0},       // both ends left
        {0, 15, 30, 45, true, 10, 25, 30, 45},   // one end inside
        {30, 45, 0, 15, true, 10, 25, 30, 45},   // reversed: ordered from the left
        {0, 30, 20, 0, false, 0, 0, 0, 0},       // passes beside the upper-left corner
        {20, 30, 40, 50, true, 20, 30, 40, 50},  // wholly inside
        {0, 10, 110, 120, true, 10, 20, 70, 80}, // through two edges
        {0, 10, 10, 20, false, 0, 0, 0, 0},      // touches the corner only
        {5, 15, 15, 25, true, 10, 20, 15, 25},   // through the corner into the box
    };
    for (const C& c : cases) {
        float x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        const bool d = linieKappen(b, x1, y1, x2, y2);
        EXPECT_EQ(d, c.drawn) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        if (d && c.drawn) {
            // the same piece, in either direction
            const bool vor = std::fabs(x1 - c.ex1) < 1e-4 && std::fabs(y1 - c.ey1) < 1e-4 &&
                             std::fabs(x2 - c.ex2) < 1e-4 && std::fabs(y2 - c.ey2) < 1e-4;
            const bool rueck = std::fabs(x1 - c.ex2) < 1e-4 && std::fabs(y1 - c.ey2) < 1e-4 &&
                               std::fabs(x2 - c.ex1) < 1e-4 && std::fabs(y2 - c.ey1) < 1e-4;
            EXPECT_TRUE(vor || rueck) << x1 << "," << y1 << " " << x2 << "," << y2;
        }
    }
    float x1 = 0, y1 = 0, x2 = 50, y2 = 50;
    ASSERT_TRUE(rechteckKappen(b, x1, y1, x2, y2));
    EXPECT_EQ(x1, 10);
    EXPECT_EQ(y1, 20);
    EXPECT_EQ(x2, 50);
    EXPECT_EQ(y2, 50);
}

TEST(Geometrie, BoxImKreis)
{
    // Corners 25 mm from the box's centre.
    const Box b{0, 0, 30, 40};
    struct C {
        float xm, ym;
        double r;
        bool drin;
    } cases[] = {
        {15, 20, 25, true},     // the corners on the circle
        {15, 20, 24.99, false}, // just short of them
        {15, 20, 16, false},    // across the box only
        {-1, 20, 100, false},   // the whole box inside, the centre outside it
        {30, 40, 50.001, true}, // centre on a corner
    };
    for (const C& c : cases)
        EXPECT_EQ(boxImKreis(b, c.xm, c.ym, c.r), c.drin) << c.xm << "," << c.ym << " r " << c.r;
}

namespace {

const Box kBox{10, 20, 100, 80};

// Display arcs in degrees, rounded to 0.01.
QVector<QPair<double, double>> grad(const QVector<Bogen>& b)
{
    QVector<QPair<double, double>> r;
    for (const Bogen& x : b)
        r.append({std::round(x.start * DEG * 100) / 100, std::round(x.ende * DEG * 100) / 100});
    return r;
}

// H1, H2 of an arc from AL1 to AL2 (world, radians) on a picture with OX = OY = 1.
void hWinkel(float al1, float al2, float& h1, float& h2)
{
    if (al2 == 0)
        al2 = ZWEIPI;
    h1 = ZWEIPI - al1;
    h2 = ZWEIPI - al2;
    if (h1 > ZWEIPI)
        h1 -= ZWEIPI;
    if (h2 > ZWEIPI)
        h2 -= ZWEIPI;
}

void erwarteBoegen(QVector<QPair<double, double>> ist, QVector<QPair<double, double>> soll)
{
    std::sort(ist.begin(), ist.end());
    std::sort(soll.begin(), soll.end());
    ASSERT_EQ(ist.size(), soll.size()) << ::testing::PrintToString(ist);
    for (int i = 0; i < ist.size(); ++i) {
        EXPECT_NEAR(ist[i].first, soll[i].first, 0.02) << ::testing::PrintToString(ist);
        EXPECT_NEAR(ist[i].second, soll[i].second, 0.02) << ::testing::PrintToString(ist);
    }
}

} // namespace

TEST(BogenKappen, WorkedExamples)
{
    QVector<Bogen> out;
    float h1, h2;
    hWinkel(0, 0, h1, h2);
    // left border pair: the whole-circle request splits the piece at angle 0
    bogenKappen(15, 50, 10, kBox, h1, h2, out);
    erwarteBoegen(grad(out), {{240, 360}, {0, 120}});

    out.clear();
    hWinkel(0, 90 * GRAD, h1, h2);
    bogenKappen(15, 50, 10, kBox, h1, h2, out);
    erwarteBoegen(grad(out), {{0, 90}});

    out.clear();
    hWinkel(90 * GRAD, 270 * GRAD, h1, h2);
    bogenKappen(15, 50, 10, kBox, h1, h2, out);
    erwarteBoegen(grad(out), {{240, 270}, {90, 120}});

    // upper-left corner
    out.clear();
    hWinkel(0, 0, h1, h2);
    bogenKappen(10, 20, 10, kBox, h1, h2, out);
    erwarteBoegen(grad(out), {{270, 360}});

    // three pairs: four calls
    out.clear();
    bogenKappen(50, 50, 45, kBox, h1, h2, out);
    erwarteBoegen(grad(out), {{0, 41.81}, {138.19, 152.73}, {207.27, 221.81}, {318.19, 360}});

    // encloses the plot with the centre outside: nothing
    out.clear();
    bogenKappen(-100, 50, 250, kBox, h1, h2, out);
    EXPECT_TRUE(out.isEmpty());

    // a piece wholly outside the requested arc yields nothing
    out.clear();
    hWinkel(150 * GRAD, 210 * GRAD, h1, h2);
    bogenKappen(15, 50, 10, kBox, h1, h2, out);
    EXPECT_TRUE(out.isEmpty());
}

TEST(BogenKappen, MixedSingleAndPairedCrossingsDrawTheVisibleParts)
{
    // Centre (17, 55), r 35.37: one point alone on the left and lower borders,
    // a pair on the upper border. The visible pieces are 44.98 -> 278.30 and
    // 261.71 -> 258.59 (page angles).
    QVector<Bogen> out;
    float h1, h2;
    hWinkel(0, 0, h1, h2);
    bogenKappen(17, 55, 35.37f, kBox, h1, h2, out);
    // display = 360 - page: 315.02 -> 81.70 split at 0, and 98.29 -> 101.41
    erwarteBoegen(grad(out), {{0, 81.70}, {98.29, 101.41}, {315.02, 360}});
}

TEST(BogenKappen, TangentFromOutsideDrawsNothing)
{
    QVector<Bogen> out;
    float h1, h2;
    hWinkel(0, 0, h1, h2);
    bogenKappen(50, 10, 10, kBox, h1, h2, out); // touches the upper border from outside
    EXPECT_TRUE(out.isEmpty());
    bogenKappen(50, 90, 10, kBox, h1, h2, out); // lower border
    EXPECT_TRUE(out.isEmpty());
}

// Every angle drawn must be visible and requested; every visible requested
// angle must be drawn.
TEST(BogenKappen, MatchesSampledVisibility)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-20, 130), rad(3, 80), ang(0, 360);
    int gepruefte = 0;
    for (int n = 0; n < 3000; ++n) {
        const float xm = pos(rng), ym = pos(rng), r = rad(rng);
        float a1 = std::round(ang(rng)) * GRAD, a2 = std::round(ang(rng)) * GRAD;
        if (n % 5 == 0)
            a1 = a2 = 0;
        // only circles that cross the border reach the clipping step
        const bool aussen = xm + r <= kBox.links || xm - r >= kBox.rechts || ym + r < kBox.oben || ym - r > kBox.unten;
        const bool innen = xm - r >= kBox.links && xm + r <= kBox.rechts && ym - r >= kBox.oben && ym + r <= kBox.unten;
        if (aussen || innen)
            continue;
        float h1, h2;
        hWinkel(a1, a2, h1, h2);
        QVector<Bogen> out;
        bogenKappen(xm, ym, r, kBox, h1, h2, out);
        ++gepruefte;
        for (int k = 0; k < 720; ++k) {
            const double d = (k + 0.5) * M_PI / 360; // display angle
            const double page = 2 * M_PI - d;
            const float x = float(xm + r * std::cos(page)), y = float(ym + r * std::sin(page));
            const Box eng{kBox.links + 0.01f, kBox.oben + 0.01f, kBox.rechts - 0.01f, kBox.unten - 0.01f};
            const Box weit{kBox.links - 0.01f, kBox.oben - 0.01f, kBox.rechts + 0.01f, kBox.unten + 0.01f};
            // requested: display angles from AL1 to AL2 counter-clockwise (the
            // world angles on a picture with OX = OY = 1)
            double s = a1, e = a2 == 0 ? 2 * M_PI : a2;
            bool gefragt;
            if (std::fabs(s - e) < 1e-6 || std::fabs(std::fabs(s - e) - 2 * M_PI) < 1e-6)
                gefragt = true;
            else if (s < e)
                gefragt = d > s + 1e-3 && d < e - 1e-3;
            else
                gefragt = d > s + 1e-3 || d < e - 1e-3;
            bool gezeichnet = false;
            for (const Bogen& b : out) {
                if (b.start <= b.ende ? (d >= b.start - 1e-4 && d <= b.ende + 1e-4)
                                      : (d >= b.start - 1e-4 || d <= b.ende + 1e-4))
                    gezeichnet = true;
            }
            const bool randnah = std::fabs(std::fmod(d - s + 4 * M_PI, 2 * M_PI)) < 2e-3 ||
                                 std::fabs(std::fmod(d - e + 4 * M_PI, 2 * M_PI)) < 2e-3;
            if (gezeichnet)
                EXPECT_TRUE(weit.enthaelt(x, y) && (gefragt || randnah))
                    << "drawn outside: c=(" << xm << "," << ym << ") r=" << r << " al=" << a1 * DEG << ".." << a2 * DEG
                    << " d=" << d * 180 / M_PI << " arcs " << ::testing::PrintToString(grad(out));
            else if (eng.enthaelt(x, y) && gefragt && !randnah)
                ADD_FAILURE() << "visible not drawn: c=(" << xm << "," << ym << ") r=" << r << " al=" << a1 * DEG
                              << ".." << a2 * DEG << " d=" << d * 180 / M_PI;
            if (HasFailure())
                return;
        }
    }
    EXPECT_GT(gepruefte, 500);
}

TEST(Punktauswahl, CodesOfSymbolsAndNumbers)
{
    struct C {
        int code, n;
        QVector<int> soll;
    } cases[] = {
        {4, 10, {0, 3, 6, 9}}, {3, 10, {0, 4, 8}}, {5, 12, {0, 3, 6, 9}}, {50, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {3, 1, {0}},           {2, 1, {0}},        {-3, 3, {0, 1, 2}},    {0, 5, {}},
        {-1, 5, {0}},          {1, 5, {4}},        {2, 5, {0, 4}},
    };
    for (const C& c : cases)
        EXPECT_EQ(punktAuswahl(c.code, c.n), c.soll) << c.code << " of " << c.n;
}

TEST(Format, DigitPlaceholders)
{
    vb::setDecimalSeparator(QLatin1Char('.'));
    EXPECT_EQ(formatZahl(12.6, "####0"), "13");
    EXPECT_EQ(formatZahl(0, "####0"), "0");
    EXPECT_EQ(formatZahl(-40, "####0"), "-40");
    EXPECT_EQ(formatZahl(12.5, "#0.00"), "12.50");
    EXPECT_EQ(formatZahl(0.1, "#.##"), ".1");
    EXPECT_EQ(formatZahl(1, "#.##"), "1.");
    EXPECT_EQ(formatZahl(100, "#.##"), "100.");
    vb::setDecimalSeparator(QLatin1Char(','));
    EXPECT_EQ(formatZahl(12.5, "#0.00"), "12,50");
    vb::setDecimalSeparator(QLatin1Char('.'));
}

TEST(Textcode, RunsOfWellFormedAndMalformedMarkup)
{
    using textcode::Lauf;
    auto runs = [](const QString& t) {
        QStringList l;
        for (const Lauf& x : textcode::zerlegen(t))
            l << (x.gruppe ? x.code + QLatin1Char(':') : QString()) + x.text;
        return l.join(QLatin1Char('|'));
    };
    EXPECT_EQ(runs("m{h,1}2"), "m|h:2");
    EXPECT_EQ(runs("Schlagzahl n{t,2}10"), "Schlagzahl n|t:10");
    EXPECT_EQ(runs("{c,176}C"), QString("c:") + QChar(0xB0) + "|C");
    EXPECT_EQ(runs("{g,1}a"), "g:a");
    EXPECT_EQ(runs("{x,2}abc"), "x:ab|c");
    EXPECT_EQ(runs("a{b"), "a");        // no comma: the rest is dropped
    EXPECT_EQ(runs("{h,9}ab"), "h:ab"); // count beyond the end
    EXPECT_EQ(runs("a}b"), "a}b");      // closing brace alone is text
    EXPECT_EQ(runs("{c,128}"), QString("c:") + QChar(0x20AC));
    EXPECT_EQ(runs("{s,0}"), "s:");

    // counts that cannot be read raise the run-time error
    for (const char* bad : {"{h,x}a", "{h,-1}a", "{c,300}", "{h,1a", "{h}x,1"}) {
        int p = 0;
        bool nach = true;
        Lauf l;
        EXPECT_THROW(textcode::naechsterLauf(bad, p, nach, l), vb::RuntimeError) << bad;
    }
    EXPECT_EQ(textcode::ohneGruppen("m{h,1}2{c,176}"), "m2");
    EXPECT_EQ(textcode::ohneGruppen("a{b"), "a{b");
    EXPECT_EQ(textcode::exponentSchreiben("1.5E+03"), "1.5*10{h,3}+03");
    EXPECT_EQ(textcode::exponentSchreiben("12"), "12");
    EXPECT_EQ(textcode::exponentSchreiben("Ex"), "Ex");
}
