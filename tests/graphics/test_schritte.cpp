// The steps of a drawn range: those in the picture, none for a step that
// cannot advance, none for more than a picture has room for.

#include "graphics/Schritte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<float> werte(const graphics::Schritte& s)
{
    std::vector<float> v;
    for (float w : s)
        v.push_back(w);
    return v;
}

TEST(Schritte, TakesTheStepsOfTheRangeThatLieInThePicture)
{
    using V = std::vector<float>;
    EXPECT_EQ(werte(graphics::Schritte(0, 5, 20)), V({0, 5, 10, 15, 20}));
    EXPECT_EQ(werte(graphics::Schritte(20, -5, 0)), V({20, 15, 10, 5, 0}));
    EXPECT_EQ(werte(graphics::Schritte(0, 5, 100, 12, 31)), V({15, 20, 25, 30}));
    EXPECT_EQ(werte(graphics::Schritte(0, 0.1, 0.3)).size(), 4u) << "the end is reached despite rounding";
    // a range far above the picture starts where the picture does
    const graphics::Schritte weit(-999999, 3, 300, 0, 297);
    EXPECT_EQ(weit.erster(), 333333);
    EXPECT_EQ(weit.anzahl(), 100);
    EXPECT_EQ(*weit.begin(), 0.0f);
    // one so far that its steps cannot be told apart there: nothing
    EXPECT_TRUE(graphics::Schritte(-1e31, 3, 300, 0, 297).leer());
}

TEST(Schritte, GivesNothingForAStepThatCannotAdvanceOrARangeWithoutEnd)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Fall {
        double von, schritt, bis;
    };
    for (const Fall& f : {Fall{0, 0, 10}, Fall{0, nan, 10}, Fall{0, inf, 10}, Fall{nan, 1, 10}, Fall{0, 1, inf},
                          Fall{-1e31, 1, 1e31}, Fall{0, 1e-45, 297}, Fall{0, -1, 10}}) {
        SCOPED_TRACE(testing::Message() << f.von << " " << f.schritt << " " << f.bis);
        EXPECT_TRUE(werte(graphics::Schritte(f.von, f.schritt, f.bis)).empty());
    }
    // a step too small for single precision at a far value still ends
    int n = 0;
    for (float w : graphics::Schritte(1e7, 0.25, 1e7 + 10)) {
        (void)w;
        ++n;
    }
    EXPECT_EQ(n, 41);
}

} // namespace
