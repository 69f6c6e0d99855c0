/*
 * Checks the scale lists that schnittSkalen() returns, first directly for length, number type and
 * order, then through graphics::ACHSTEILUNG, which turns bounds and values into an axis. The
 * helper achse() links the two: it hands over the X or the Y set of lists and gathers the results
 * in a Teilung, which the later tests compare with known axes.
 */
#include "graphics/Geometrie.h"
#include "platform/vb/Errors.h"
#include "sections/Skalentabellen.h"

#include <gtest/gtest.h>

using sections::SchnittSkalen;

TEST(Skalentabellen, ListsHaveTheirLengthsAndKinds)
{
    const SchnittSkalen t = sections::schnittSkalen();
    struct Fall {
        const char* name;
        const vb::Variant* liste;
        int n;
    };
    // ELYDIFF has 49 entries but ELYIT and ELYZL 47 and ELYGIT 46, so the largest height ranges
    // have no counts; the last test depends on this gap.
    const Fall faelle[] = {{"ELXMIN", &t.ELXMIN, 101},  {"ELXDIFF", &t.ELXDIFF, 47}, {"ELXIT", &t.ELXIT, 47},
                           {"ELXGIT", &t.ELXGIT, 47},   {"ELXZL", &t.ELXZL, 47},     {"ELYMIN", &t.ELYMIN, 124},
                           {"ELYDIFF", &t.ELYDIFF, 49}, {"ELYIT", &t.ELYIT, 47},     {"ELYGIT", &t.ELYGIT, 46},
                           {"ELYZL", &t.ELYZL, 47}};
    for (const Fall& f : faelle) {
        // ASSERT leaves the test here, because list() below needs an array; a wrong length alone
        // lets the remaining lists be checked.
        ASSERT_TRUE(f.liste->isArray()) << f.name;
        EXPECT_EQ(f.liste->list().size(), f.n) << f.name;
    }
    for (const vb::Variant* git : {&t.ELXGIT, &t.ELYGIT})
        for (const vb::Variant& v : git->list())
            EXPECT_EQ(v.toInteger(), 0);
    // Bounds and ranges ascend; halves are doubles, whole values integers.
    for (const vb::Variant* l : {&t.ELXMIN, &t.ELXDIFF, &t.ELYMIN, &t.ELYDIFF}) {
        const vb::VariantList& w = l->list();
        for (qsizetype i = 1; i < w.size(); ++i)
            EXPECT_LT(w.at(i - 1).toDouble(), w.at(i).toDouble()) << i;
        // The type must follow the value: -1.5 has to be a Double, 10000 an Integer.
        for (const vb::Variant& v : w)
            EXPECT_EQ(v.type(), v.toDouble() == std::trunc(v.toDouble()) ? vb::VType::Integer : vb::VType::Double);
    }
    EXPECT_EQ(t.ELXMIN.list().at(47).toDouble(), -1.5);
    EXPECT_EQ(t.ELYMIN.list().constLast().toInteger(), 10000);
}

namespace {

struct Teilung {
    float amin, amax;
    int16_t nit, ngit, nzl;
    QVector<float> ticks;
};

// One axis fixed as the section picture's surface does it.
Teilung achse(bool x, bool autoMin, bool autoMax, float amin, float amax, const QVector<float>& werte)
{
    const SchnittSkalen t = sections::schnittSkalen();
    // The bounds go in as start values and are overwritten by the call, so even a bound passed as
    // fixed can come back changed.
    Teilung r{amin, amax, 0, 0, 0, {}};
    QVector<float> gitter;
    int16_t gitn = 0;
    graphics::ACHSTEILUNG(-1, autoMin, autoMax, 0, werte, r.amin, r.amax, r.ticks, gitter, r.nit, gitn, r.ngit, r.nzl,
                          x ? t.ELXMIN : t.ELYMIN, x ? t.ELXDIFF : t.ELYDIFF, x ? t.ELXIT : t.ELYIT,
                          x ? t.ELXGIT : t.ELYGIT, x ? t.ELXZL : t.ELYZL);
    return r;
}

} // namespace

TEST(Skalentabellen, SnappingExamples)
{
    struct Fall {
        const char* name;
        bool x, autoMin, autoMax;
        float amin, amax;
        QVector<float> werte;
        float min, max;
        int16_t nit, nzl;
    };
    // With both bounds fixed, 2..2.3 still widens to 2..2.5, while 12500 ends at 10000, below the
    // largest value. For 0..37.2 the range 40 in 8 intervals gives 5 m steps and 9 ticks.
    const Fall faelle[] = {
        {"stations 0..37.2, lower bound fixed", true, false, true, 0, 1, {0, 12.5f, 37.2f}, 0, 40, 8, 4},
        {"heights 302.4..318.9", false, true, true, 0, 1, {310, 302.4f, 318.9f}, 300, 320, 10, 5},
        {"heights 0..12.3: range 13 becomes 14", false, true, true, 0, 1, {0, 12.3f}, 0, 14, 7, 1},
        {"stored station range 0.3 becomes 0.5", true, false, false, 2, 2.3f, {}, 2, 2.5f, 10, 5},
        {"stations beyond 10000 m", true, false, true, 0, 1, {0, 12500}, 0, 10000, 10, 2},
    };
    for (const Fall& f : faelle) {
        const Teilung r = achse(f.x, f.autoMin, f.autoMax, f.amin, f.amax, f.werte);
        EXPECT_FLOAT_EQ(r.amin, f.min) << f.name;
        EXPECT_FLOAT_EQ(r.amax, f.max) << f.name;
        EXPECT_EQ(r.nit, f.nit) << f.name;
        EXPECT_EQ(r.nzl, f.nzl) << f.name;
        EXPECT_EQ(r.ngit, 0) << f.name;
        // One tick more than intervals; ASSERT also keeps constLast() from running on an empty
        // list.
        ASSERT_EQ(r.ticks.size(), f.nit + 1) << f.name;
        EXPECT_FLOAT_EQ(r.ticks.constLast(), f.max) << f.name;
    }
    // 0..37.2: ticks every 5 m.
    EXPECT_FLOAT_EQ(achse(true, false, true, 0, 1, {0, 37.2f}).ticks.at(1), 5);
}

TEST(Skalentabellen, HeightRangesWithoutCountsAreNotReadBeyondTheLists)
{
    // A range of 12000 m takes the 15000 m entry, which has no interval
    // counts: the surface stops with error 9 instead of reading past the list.
    try {
        // Both bounds are fixed, so no values are needed and the range is exactly 12000.
        achse(false, false, false, 0, 12000, {});
        FAIL() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.number(), vb::errSubscript);
    }
}
