// The steps of a drawn range: those in the picture, none for a step that
// cannot advance, none for more than a picture has room for.

#include "common/InChild.h"
#include "common/TimeLimit.h"
#include "graphics/Figuren.h"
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

TEST(Schritte, TakesTheStepsOfTheRangeAsFarAsThePictureReaches)
{
    using V = std::vector<float>;
    EXPECT_EQ(werte(graphics::Schritte(0, 5, 20)), V({0, 5, 10, 15, 20}));
    EXPECT_EQ(werte(graphics::Schritte(20, -5, 0)), V({20, 15, 10, 5, 0}));
    // the steps before the picture come as a loop from the start takes them
    EXPECT_EQ(werte(graphics::Schritte(0, 5, 100, 12, 31)), V({0, 5, 10, 15, 20, 25, 30}));
    EXPECT_EQ(werte(graphics::Schritte(100, -5, 0, 12, 31)),
              V({100, 95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30, 25, 20, 15}));
    EXPECT_EQ(werte(graphics::Schritte(0, 0.1, 0.3)).size(), 4u) << "the end is reached despite rounding";
    // summed in single precision from the start, as the loop summed them
    float y = 0.3f;
    std::vector<float> summiert;
    for (int k = 0; k < 2000; ++k, y += 0.7f)
        summiert.push_back(y);
    EXPECT_EQ(werte(graphics::Schritte(0.3f, 0.7f, double(summiert.back()) + 0.1, 1300, 1500)), summiert);
    // a start far before the picture is skipped: the first step is the picture's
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

TEST(Schritte, FarAnglesAndTheirChordChainsEndAndAPagesAnglesStayAsTheyWere)
{
    // Far angles no turn moves: brought round, and their chords a turn at most.
    for (const float a : {1e30f, -1e30f, 1e9f, -1e9f, 3.4e38f, -3.4e38f}) {
        SCOPED_TRACE(a);
        ASSERT_TRUE(endsWithin(std::chrono::milliseconds(2000 * timeLimitFactor()), [a] {
            graphics::imVollkreis(a);
            graphics::sehnenWinkel(0, a);
            graphics::sehnenWinkel(a, 0);
        }));
        const float w = graphics::imVollkreis(a);
        EXPECT_TRUE(w >= 0 && w <= graphics::ZWEIPI) << w;
        EXPECT_LE(graphics::sehnenWinkel(0, a).size(), 38);
        EXPECT_LE(graphics::sehnenWinkel(a, 0).size(), 38);
    }
    // A page's angles, a few turns off, come round turn by turn as they did.
    for (const float a : {-0.5f, -7.0f, 6.3f, 20.0f, 100.0f, -1e-8f, 3000.0f}) {
        float erwartet = a;
        while (erwartet < 0)
            erwartet += graphics::ZWEIPI;
        while (erwartet > graphics::ZWEIPI)
            erwartet -= graphics::ZWEIPI;
        EXPECT_EQ(graphics::imVollkreis(a), erwartet) << a;
    }
    // An arc over three turns keeps its three turns of chords.
    EXPECT_EQ(graphics::sehnenWinkel(0, 3 * graphics::ZWEIPI).size(), 109);
}

} // namespace
