/*
 * Checks the plane geometry of sections with cases that can be worked out by hand. A section is a
 * chain of points: stationen() gives each its distance along the chain, and projizieren drops an
 * object onto one side and returns foot, station and bearing. WINKELGRAD counts degrees from east
 * towards north, while a projection's bearing is in radians from north towards east. Some cases
 * are repeated at coordinates in the millions, where rounding shows first.
 */
#include "sections/Schnittgeometrie.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

using namespace sections;

namespace {

SCHNITTPOLYGON polygon(std::initializer_list<std::array<double, 3>> pkte)
{
    SCHNITTPOLYGON s;
    int16_t nr = 0;
    for (const auto& p : pkte)
        s.punkte.append({nr++, p[0], p[1], p[2], 0});
    // The points are appended with L = 0, so the stations can be computed only once the last one
    // is in.
    s.stationen();
    return s;
}

constexpr double kGrad = std::numbers::pi / 180.0;

} // namespace

TEST(Winkelgrad, DirectionsOfTheCompass)
{
    struct Fall {
        double x2, y2, grad;
    };
    const Fall faelle[] = {{1, 0, 0},  {0, 1, 90},   {-1, 0, 180},  {0, -1, 270}, {1, -1, 315},
                           {1, 1, 45}, {-1, 1, 135}, {-1, -1, 225}, {0, 0, 0}};
    for (const Fall& f : faelle)
        EXPECT_NEAR(WINKELGRAD(0, 0, f.x2, f.y2), f.grad, 1e-9) << f.x2 << "," << f.y2;
    // At site coordinates the direction is still exact.
    EXPECT_NEAR(WINKELGRAD(5400000.25, 5345000.5, 5400001.25, 5345001.5), 45.0, 1e-9);
    // The true angle is about 5.7e-11 degrees below 360 and must not be rounded up, as the range
    // includes 0 but not 360.
    const double w = WINKELGRAD(0, 0, 1, -1e-12);
    EXPECT_GE(w, 0.0);
    EXPECT_LT(w, 360.0);
}

TEST(Lotfusspunkt, FootsOnVerticalHorizontalObliqueAndZeroSides)
{
    struct Fall {
        const char* name;
        double x0, y0, x1, y1, xp, yp, xf, yf;
    };
    // Products of such coordinates are near 3e13, where doubles lie about 0.004 apart, so a method
    // that multiplied before subtracting could miss the 1e-6 tolerance.
    const double E = 5400000.0, N = 5345000.0;
    // A side of zero length counts as vertical: the foot takes the side's x and the object's y, so
    // (9, 1) against (4, 4) gives (4, 1).
    const Fall faelle[] = {
        {"due north", 10, 0, 10, 50, 3, 7, 10, 7},
        {"due south", 10, 50, 10, 0, 13, -4, 10, -4},
        {"due east", 0, 5, 50, 5, 12.5, 9, 12.5, 5},
        {"zero length", 4, 4, 4, 4, 9, 1, 4, 1},
        {"diagonal", 0, 0, 10, 10, 10, 0, 5, 5},
        {"diagonal, foot before the start", 0, 0, 10, 10, -4, -2, -3, -3},
        {"site coords due north", E + 0.5, N, E + 0.5, N + 80, E + 17.25, N + 33.75, E + 0.5, N + 33.75},
        {"site coords due east", E, N + 0.25, E + 90, N + 0.25, E + 41.5, N - 12, E + 41.5, N + 0.25},
        {"site coords oblique", E, N, E + 30, N + 40, E + 40, N - 30 + 0, E + 0, N + 0},
        {"site coords oblique 2", E, N, E + 30, N + 40, E + 30 + 8, N + 40 - 6, E + 30, N + 40},
    };
    for (const Fall& f : faelle) {
        const double X[2] = {f.x0, f.x1}, Y[2] = {f.y0, f.y1};
        double xf = 0, yf = 0;
        LOTFUSSPUNKT(X, Y, f.xp, f.yp, xf, yf);
        EXPECT_NEAR(xf, f.xf, 1e-6) << f.name;
        EXPECT_NEAR(yf, f.yf, 1e-6) << f.name;
    }
    // The same variables for object and foot.
    const double X[2] = {0, 10}, Y[2] = {0, 10};
    double x = 10, y = 0;
    // Input and output share x and y, so storing the foot's x must not disturb the calculation of
    // its y.
    LOTFUSSPUNKT(X, Y, x, y, x, y);
    EXPECT_DOUBLE_EQ(x, 5);
    EXPECT_DOUBLE_EQ(y, 5);
}

TEST(Schnittpolygon, StationsAreHorizontalDistances)
{
    // Heights do not count: the first side is 5 long from 3 and 4, and the next adds 6. With its
    // rise of 10 the first would measure about 11.2.
    const SCHNITTPOLYGON s = polygon({{0, 0, 300}, {3, 4, 310}, {3, 10, 290}});
    ASSERT_EQ(s.anzahlSeiten(), 2);
    EXPECT_DOUBLE_EQ(s.punkte.at(1).L, 5);
    EXPECT_DOUBLE_EQ(s.punkte.at(2).L, 11);
    EXPECT_DOUBLE_EQ(s.laenge(), 11);
    EXPECT_EQ(s.stationsListe(), (QList<float>{0, 5, 11}));
    EXPECT_EQ(s.hoehenListe(), (QList<float>{300, 310, 290}));
}

// Stations and bearings of objects on the sides of a section.
TEST(Projektion, StationsBeforeOnAndBeyondTheSide)
{
    const double E = 5400000.0, N = 5345000.0;
    struct Fall {
        const char* name;
        SCHNITTPOLYGON s;
        int k;
        double rw, hw;
        double L, bGrad;
    };
    // L is the station of point k plus the signed distance along the side, so it can be negative
    // or pass the end. On a second side starting at 50, a foot 5 before point 1 gives 45.
    // WINKELGRAD gets the differences 30 and 40 swapped, which turns its angle from east into a
    // bearing from north.
    const Fall faelle[] = {
        {"east side, between", polygon({{0, 0, 0}, {100, 0, 0}}), 0, 40, 25, 40, 90},
        {"east side, foot before point k", polygon({{0, 0, 0}, {100, 0, 0}}), 0, -15, 3, -15, 90},
        {"east side, beyond point k+1", polygon({{0, 0, 0}, {100, 0, 0}}), 0, 130, -3, 130, 90},
        {"west side", polygon({{100, 0, 0}, {0, 0, 0}}), 0, 70, 9, 30, 270},
        {"north side, on the perpendicular through k", polygon({{5, 5, 0}, {5, 50, 0}}), 0, -20, 5, 0, 0},
        {"south side, foot before k", polygon({{5, 50, 0}, {5, 5, 0}}), 0, 9, 60, -10, 180},
        {"second side starts at L(1)", polygon({{0, 0, 0}, {30, 40, 0}, {30, 100, 0}}), 1, 31, 70, 80, 0},
        {"second side, foot before point 1", polygon({{0, 0, 0}, {30, 40, 0}, {30, 100, 0}}), 1, 29, 35, 45, 0},
        {"zero-length side counts as due north", polygon({{2, 2, 0}, {2, 2, 0}, {10, 2, 0}}), 0, 7, -1, -3, 0},
        {"site coordinates, oblique", polygon({{E, N, 0}, {E + 30, N + 40, 0}, {E + 90, N + 40, 0}}), 0, E + 38, N + 34,
         50, WINKELGRAD(0, 0, 40, 30)},
        {"site coordinates, foot before k", polygon({{E, N, 0}, {E + 30, N + 40, 0}}), 0, E - 3, N - 4, -5,
         WINKELGRAD(0, 0, 40, 30)},
        {"site coordinates, second side", polygon({{E, N, 0}, {E + 30, N + 40, 0}, {E + 90, N + 40, 0}}), 1, E + 52.25,
         N + 17.5, 72.25, 90},
    };
    for (const Fall& f : faelle) {
        Projektion p;
        ASSERT_TRUE(projizieren(f.s, f.k, f.rw, f.hw, p)) << f.name;
        EXPECT_NEAR(p.L, f.L, 1e-6) << f.name;
        EXPECT_NEAR(p.b, f.bGrad * kGrad, 1e-9) << f.name;
        // The foot lies on the side's line, and the object straight across from it.
        const Schnittpunkt& a = f.s.punkte.at(f.k);
        const Schnittpunkt& e = f.s.punkte.at(f.k + 1);
        // The cross product is 0 on the line, and the dot product below is 0 at a right angle. For
        // the zero-length side both vanish whatever the foot.
        EXPECT_NEAR((p.XF - a.RW) * (e.HW - a.HW) - (p.YF - a.HW) * (e.RW - a.RW), 0, 1e-6) << f.name;
        EXPECT_NEAR((f.rw - p.XF) * (e.RW - a.RW) + (f.hw - p.YF) * (e.HW - a.HW), 0, 1e-6) << f.name;
    }
}

TEST(Projektion, MissingSidesAreNotComputed)
{
    Projektion p;
    EXPECT_FALSE(projizieren(polygon({{0, 0, 0}}), 0, 1, 1, p)); // a single point has no side
    EXPECT_FALSE(projizieren(polygon({}), 0, 1, 1, p));
    // Side k needs the points k and k + 1, so three points allow k = 0 and k = 1.
    const SCHNITTPOLYGON s = polygon({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    EXPECT_FALSE(projizieren(s, 2, 1, 1, p)); // side 2 would need a point 3
    EXPECT_FALSE(projizieren(s, -1, 1, 1, p));
    EXPECT_TRUE(projizieren(s, 1, 1, 1, p));
}

TEST(Linienfarbe, CycleOfSevenColours)
{
    const int16_t erwartet[] = {1, 2, 3, 4, 5, 10, 9};
    int16_t n = 0;
    // Fifteen steps go round twice and one further, which covers the return from 6 to 0.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(linienfarbePalette(n), erwartet[i % 7]) << i;
        n = naechsteFarbe(n);
    }
    EXPECT_EQ(linienfarbePalette(7), 0);
    EXPECT_EQ(linienfarbePalette(-1), 0);
    EXPECT_EQ(naechsteFarbe(6), 0);
}
