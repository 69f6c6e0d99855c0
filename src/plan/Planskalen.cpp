/*
 * Supplies the candidate bounds, ranges and divisions for the axes of the site plan, and works out
 * what to take off coordinates too large for them. The lists are built at their first use and stay
 * unchanged; planSkalen wraps them into the variant lists that the axis division takes. reduktion
 * works on the PlanSkalen it is handed: it tries a few round offsets, lets bereich run the axis
 * division for each and keeps the one with the tightest range. Lageplan::bildEinrichten stores the
 * results for both axes in the picture record as ZMIN and ZMAX.
 */
#include "plan/Planskalen.h"

#include "graphics/Geometrie.h"

#include <algorithm>
#include <cmath>

namespace plan {

namespace {

vb::Variant liste(const std::vector<int32_t>& werte)
{
    vb::VariantList l;
    l.reserve(qsizetype(werte.size()));
    for (int32_t w : werte)
        l.append(vb::Variant(w));
    return vb::Variant(l);
}

} // namespace

// Candidates for the lower easting bound, ascending. yMinListe copies the first 62 of these 64
// entries by position, so an entry added or removed here moves its cut.
const std::vector<int32_t>& xMinListe()
{
    static const std::vector<int32_t> l = {
        0,      1,      2,      3,      4,      5,      6,       7,       8,        9,        10,       12,      14,
        15,     16,     18,     20,     25,     30,     40,      45,      50,       60,       70,       80,      90,
        100,    200,    300,    400,    500,    600,    700,     800,     900,      1000,     2000,     3000,    4000,
        5000,   10000,  20000,  30000,  40000,  50000,  60000,   70000,   80000,    90000,    100000,   200000,  300000,
        400000, 500000, 600000, 700000, 800000, 900000, 1000000, 5000000, 10000000, 20000000, 30000000, 40000000};
    return l;
}

const std::vector<int32_t>& yMinListe()
{
    static const std::vector<int32_t> l = [] {
        std::vector<int32_t> y = {
            -20000000, -10000000, -5000000, -1000000, -900000, -800000, -700000, -600000, -500000, -400000, -300000,
            -200000,   -100000,   -90000,   -80000,   -70000,  -60000,  -50000,  -40000,  -30000,  -20000,  -10000,
            -5000,     -4000,     -3000,    -2000,    -1000,   -900,    -800,    -700,    -600,    -500,    -400,
            -300,      -200,      -100,     -90,      -80,     -70,     -60,     -50,     -45,     -40,     -35,
            -30,       -25,       -20,      -19,      -18,     -17,     -16,     -15,     -14,     -13,     -12,
            -11,       -10,       -9,       -8,       -7,      -6,      -5,      -4,      -3,      -2,      -1};
        // then 0 and the easting bounds up to 20000000
        const auto& x = xMinListe();
        // The 62 entries end with 20000000 and leave out 30000000 and 40000000. As the negative
        // values end at -1, the joined list stays ascending.
        y.insert(y.end(), x.begin(), x.begin() + 62);
        return y;
    }();
    return l;
}

namespace {

// Range, tick intervals, labelled intervals.
struct Zeile {
    // For example {20, 4, 2}: a range of 20 has 4 tick intervals of 5 and 2 labelled intervals of
    // 10. In each row zl divides it, so labels fall on ticks.
    int32_t diff, it, zl;
};

const std::vector<Zeile>& zeilen()
{
    static const std::vector<Zeile> z = {
        {1, 1, 1},       {2, 2, 2},       {3, 3, 3},       {4, 4, 4},        {5, 5, 5},        {6, 6, 3},
        {7, 7, 1},       {8, 8, 4},       {9, 9, 3},       {10, 10, 2},      {12, 6, 3},       {14, 2, 2},
        {15, 3, 3},      {16, 4, 2},      {18, 6, 3},      {20, 4, 2},       {25, 25, 25},     {30, 6, 3},
        {40, 4, 2},      {45, 9, 3},      {50, 5, 1},      {60, 6, 3},       {70, 7, 1},       {80, 4, 2},
        {90, 9, 3},      {100, 10, 2},    {200, 4, 2},     {300, 3, 3},      {400, 4, 2},      {500, 5, 1},
        {600, 6, 3},     {700, 7, 1},     {800, 4, 2},     {900, 3, 3},      {1000, 4, 2},     {1500, 3, 3},
        {2000, 2, 2},    {2500, 2, 2},    {3000, 3, 3},    {3500, 1, 1},     {4000, 4, 2},     {4500, 3, 3},
        {5000, 2, 2},    {5500, 1, 1},    {6000, 3, 3},    {6500, 1, 1},     {7000, 2, 1},     {7500, 3, 3},
        {8000, 4, 2},    {8500, 1, 1},    {9000, 3, 1},    {9500, 1, 1},     {10000, 2, 1},    {11000, 1, 1},
        {12000, 3, 1},   {13000, 1, 1},   {14000, 2, 1},   {15000, 3, 1},    {16000, 2, 1},    {17000, 1, 1},
        {18000, 3, 1},   {19000, 1, 1},   {20000, 2, 1},   {25000, 2, 1},    {30000, 3, 1},    {35000, 1, 1},
        {40000, 2, 1},   {45000, 3, 1},   {50000, 2, 1},   {55000, 1, 1},    {60000, 3, 1},    {65000, 1, 1},
        {70000, 2, 1},   {75000, 1, 1},   {80000, 2, 1},   {85000, 1, 1},    {90000, 3, 1},    {95000, 1, 1},
        {100000, 2, 1},  {150000, 3, 1},  {200000, 2, 1},  {250000, 2, 1},   {300000, 3, 1},   {350000, 1, 1},
        {400000, 2, 1},  {450000, 3, 1},  {500000, 2, 1},  {600000, 3, 1},   {700000, 2, 1},   {800000, 2, 1},
        {900000, 3, 1},  {1000000, 2, 1}, {5000000, 2, 1}, {10000000, 2, 1}, {20000000, 2, 1}, {30000000, 3, 1},
        {40000000, 4, 1}};
    return z;
}

// Takes one column out of the table. The three lists made with it keep the row order, so equal
// positions in diffListe, itListe and zlListe belong together.
template <class F>
std::vector<int32_t> spalte(F f)
{
    std::vector<int32_t> l;
    for (const Zeile& z : zeilen())
        l.push_back(f(z));
    return l;
}

} // namespace

const std::vector<int32_t>& diffListe()
{
    static const std::vector<int32_t> l = spalte([](const Zeile& z) { return z.diff; });
    return l;
}

const std::vector<int32_t>& itListe()
{
    static const std::vector<int32_t> l = spalte([](const Zeile& z) { return z.it; });
    return l;
}

const std::vector<int32_t>& zlListe()
{
    static const std::vector<int32_t> l = spalte([](const Zeile& z) { return z.zl; });
    return l;
}

// The two axes differ only in their lower bounds; y takes over the ranges and divisions of x.
PlanSkalen planSkalen()
{
    PlanSkalen t;
    t.ELXMIN = liste(xMinListe());
    t.ELXDIFF = liste(diffListe());
    t.ELXIT = liste(itListe());
    // One entry of 1 for each range, to keep this list as long as the others.
    t.ELXGIT = liste(std::vector<int32_t>(diffListe().size(), 1));
    t.ELXZL = liste(zlListe());
    t.ELYMIN = liste(yMinListe());
    t.ELYDIFF = t.ELXDIFF;
    t.ELYIT = t.ELXIT;
    t.ELYGIT = t.ELXGIT;
    t.ELYZL = t.ELXZL;
    return t;
}

namespace {

// The range the candidates give the window lo..hi taken off by r, with both
// bounds automatic as on the first drawing after an evaluation.
float bereich(const PlanSkalen& t, bool y, float lo, float hi, double r)
{
    // Subtracts in double and rounds to float only afterwards, when the large common part is gone.
    // ACHSTEILUNG then replaces both bounds with the candidates it picks.
    float amin = float(double(lo) - r), amax = float(double(hi) - r);
    QVector<float> teilung, gitter;
    int16_t nit = 0, gitn = 0, ngit = 0, nzl = 0;
    graphics::ACHSTEILUNG(-1, true, true, 0, {amin, amax}, amin, amax, teilung, gitter, nit, gitn, ngit, nzl,
                          y ? t.ELYMIN : t.ELXMIN, y ? t.ELYDIFF : t.ELXDIFF, y ? t.ELYIT : t.ELXIT,
                          y ? t.ELYGIT : t.ELXGIT, y ? t.ELYZL : t.ELXZL);
    return amax - amin;
}

} // namespace

// Returns the offset to subtract, or 0 if the window needs none or no offset narrows the range.
// For 4503217 to 4503517 the extent is 300, so the steps are 1000 and 100 and the offsets tried
// 4503000 and 4503200, leaving 217 to 517 and 17 to 317.
float reduktion(const PlanSkalen& t, bool y, float lo, float hi)
{
    const double ausdehnung = double(hi) - double(lo);
    // Written as a negated comparison so that NaN is caught too; the logarithm below needs a
    // positive, finite extent.
    if (!(ausdehnung > 0) || !std::isfinite(ausdehnung))
        return 0;
    float besterBereich = bereich(t, y, lo, hi, 0);
    // Up to ten times the extent is accepted: a window 300 wide stays unreduced while its axis
    // range is 3000 or less.
    if (besterBereich <= 10 * ausdehnung)
        return 0;
    // The power of ten at or above the extent, but at least 1: 300 gives 1000 and 0.5 gives 1.
    const double p = std::pow(10.0, std::max(0.0, std::ceil(std::log10(ausdehnung))));
    double beste = 0;
    for (double q : {p, p / 10}) {
        // Keeps the offsets whole numbers: with p = 1 the second step would be 0.1.
        if (q < 1)
            break;
        // floor rounds downwards for negative bounds too, so the reduced lower bound does not fall
        // below 0: -250 with step 100 gives -300 and leaves 50.
        const double r = std::floor(double(lo) / q) * q;
        const float b = bereich(t, y, lo, hi, r);
        // On a tie the earlier result stands: no offset before any offset, and the coarser step
        // before the finer.
        if (b < besterBereich) {
            besterBereich = b;
            beste = r;
        }
    }
    return float(beste);
}

} // namespace plan
