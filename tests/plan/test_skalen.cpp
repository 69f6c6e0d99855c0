#include "graphics/Geometrie.h"
#include "plan/Planskalen.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct Teilung {
    float min, max;
    int nit, nzl;
};

// The axis of an automatic window from lo to hi, as the surface divides it
// with the plan's lists (x or y bounds).
Teilung teilen(float lo, float hi, bool y = false, bool automatisch = true)
{
    const plan::PlanSkalen t = plan::planSkalen();
    float amin = lo, amax = hi;
    QVector<float> teilung, gitter;
    int16_t nit = 0, gitn = 0, ngit = 0, nzl = 0;
    graphics::ACHSTEILUNG(-1, automatisch, automatisch, 0, {lo, hi}, amin, amax, teilung, gitter, nit, gitn, ngit, nzl,
                          y ? t.ELYMIN : t.ELXMIN, t.ELXDIFF, t.ELXIT, t.ELXGIT, t.ELXZL);
    return {amin, amax, nit, nzl};
}

TEST(Planskalen, ListsHaveTheirLengthsAndOrder)
{
    const plan::PlanSkalen t = plan::planSkalen();
    EXPECT_EQ(t.ELXMIN.list().size(), 64);
    EXPECT_EQ(t.ELYMIN.list().size(), 128);
    for (const vb::Variant* v : {&t.ELXDIFF, &t.ELXIT, &t.ELXGIT, &t.ELXZL, &t.ELYDIFF, &t.ELYIT, &t.ELYGIT, &t.ELYZL})
        EXPECT_EQ(v->list().size(), 97);
    for (const auto* l : {&plan::xMinListe(), &plan::yMinListe(), &plan::diffListe()})
        EXPECT_TRUE(std::is_sorted(l->begin(), l->end()) &&
                    std::set<int32_t>(l->begin(), l->end()).size() == l->size());
    EXPECT_EQ(plan::yMinListe().front(), -20000000);
    EXPECT_EQ(plan::yMinListe().back(), 20000000);
    EXPECT_EQ(plan::xMinListe().back(), 40000000);
    // every labelled interval count divides the tick intervals; a grid line per range
    for (size_t k = 0; k < plan::diffListe().size(); ++k) {
        EXPECT_EQ(plan::itListe()[k] % plan::zlListe()[k], 0) << k;
        EXPECT_EQ(t.ELXGIT.list().at(qsizetype(k)).toLong(), 1);
    }
    EXPECT_EQ(t.ELYDIFF.list(), t.ELXDIFF.list());
}

TEST(Planskalen, RangesAreWidenedToACandidateWithItsDivisions)
{
    struct Fall {
        float lo, hi, min, max;
        int nit, nzl;
    } faelle[] = {
        {100, 107, 100, 107, 7, 1},     // 7 m: 7 ticks, only the ends labelled
        {100, 113, 100, 114, 2, 2},     // 13 m -> 14 m: 2 ticks of 7 m, all labelled
        {100, 125, 100, 125, 25, 25},   // 25 m: 25 ticks of 1 m, all labelled
        {1000, 2200, 1000, 2500, 3, 3}, // 1200 m -> 1500 m: 3 ticks of 500 m
    };
    for (const Fall& f : faelle) {
        const Teilung t = teilen(f.lo, f.hi, false, false); // a stored window
        EXPECT_FLOAT_EQ(t.min, f.min) << f.hi - f.lo;
        EXPECT_FLOAT_EQ(t.max, f.max) << f.hi - f.lo;
        EXPECT_EQ(t.nit, f.nit) << f.hi - f.lo;
        EXPECT_EQ(t.nzl, f.nzl) << f.hi - f.lo;
    }
}

TEST(Planskalen, BoundsSnapToTheCandidates)
{
    // lower bound 123.4 -> 100 (the upper one follows from the range)
    EXPECT_FLOAT_EQ(teilen(123.4f, 190).min, 100);
    // northing -3.5 -> -4
    EXPECT_FLOAT_EQ(teilen(-3.5f, 3, true).min, -4);
    // a range above the largest candidate is cut to 40000000 from the lower bound
    const Teilung gross = teilen(0, 45000000, false, false);
    EXPECT_FLOAT_EQ(gross.max - gross.min, 40000000);
    EXPECT_EQ(gross.nit, 4);
}

} // namespace
