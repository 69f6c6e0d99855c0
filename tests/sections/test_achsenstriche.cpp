// The ticks of a hydrograph's axes: where a page has them as they always
// were, and an end however far or fine the axis.

#include "common/InChild.h"
#include "common/TimeLimit.h"
#include "sections/Schnittbild_Zeichnung.h"

#include <gtest/gtest.h>

#include <limits>

TEST(Achsenstriche, EveryFiveMillimetresFromTheBaseToTheEndOrTheWindowsEdge)
{
    using V = QVector<float>;
    // 0.1 m a mm: a tick every 0.5 m, the base itself none.
    EXPECT_EQ(sections::achsenStriche(100, 0.1f, 102, 90, 110), V({100.5f, 101, 101.5f, 102}));
    EXPECT_EQ(sections::achsenStriche(100, 0.1f, 110, 90, 101.2f), V({100.5f, 101}));
    // Below the window as a row from the base has them.
    EXPECT_EQ(sections::achsenStriche(80, 0.1f, 81.2f, 90, 110), V({80.5f, 81}));
    // None without a scale, or beyond the window.
    EXPECT_TRUE(sections::achsenStriche(100, 0, 102, 90, 110).isEmpty());
    EXPECT_TRUE(sections::achsenStriche(100, -0.1f, 102, 90, 110).isEmpty());
    EXPECT_TRUE(sections::achsenStriche(120, 0.1f, 130, 90, 110).isEmpty());
    // As the summed row: KOTEP + 5 m MY, 300 of them.
    const V viele = sections::achsenStriche(312.37f, 0.013f, 400, 0, 1000);
    ASSERT_GE(viele.size(), 300);
    for (int m = 1; m <= 300; ++m)
        ASSERT_EQ(viele[m - 1], 312.37f + 5 * float(m) * 0.013f) << m;
}

// A tick that falls exactly on the axis's end or the window's far edge is
// drawn, also where a decimal tick step (5 M) has no exact binary value and
// the count of steps to the end comes out a hair short.
TEST(Achsenstriche, ATickOnTheEndOrTheWindowsEdgeIsDrawn)
{
    const float skalen[] = {0.02f, 0.04f, 0.05f, 0.06f, 0.1f, 0.14f}; // ticks 0.1, 0.2, 0.25, 0.3, 0.5, 0.7
    const float basen[] = {0, 47.3f, 100, 312.37f, 1000};
    for (const float M : skalen)
        for (const float basis : basen)
            for (int n = 1; n <= 12; ++n) {
                SCOPED_TRACE(testing::Message() << "base " << basis << ", M " << M << ", " << n << " ticks");
                // The n-th tick as the axis draws it.
                const float ende = basis + 5 * float(n) * M;
                const QVector<float> biszumEnde = sections::achsenStriche(basis, M, ende, basis - 100, ende + 100);
                const QVector<float> biszumRand = sections::achsenStriche(basis, M, ende + 100, basis - 100, ende);
                for (const QVector<float>& striche : {biszumEnde, biszumRand}) {
                    EXPECT_EQ(striche.size(), n);
                    EXPECT_EQ(striche.value(n - 1), ende);
                }
            }
}

TEST(Achsenstriche, FarAndFineAxesEndInTime)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Fall {
        float basis, M, ende, fMin, fMax;
    } faelle[] = {
        {0, 1e-30f, 1, 0, 1},
        {0, 1e-30f, 1e30f, -1e30f, 1e30f},
        {1e30f, 0.1f, 3e30f, 0, 3e30f},
        {-1e30f, 0.1f, 1e30f, 0, 100},
        {0, 1e30f, 3.4e38f, 0, 3.4e38f},
        {0, 0.1f, inf, 0, inf},
        {1e9f, 1e-3f, 2e9f, 1e9f, 2e9f},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.basis << " " << f.M << " " << f.ende);
        EXPECT_TRUE(endsWithin(std::chrono::milliseconds(2000 * timeLimitFactor()),
                               [&] { sections::achsenStriche(f.basis, f.M, f.ende, f.fMin, f.fMax); }));
        EXPECT_LE(sections::achsenStriche(f.basis, f.M, f.ende, f.fMin, f.fMax).size(), 200000);
    }
}
