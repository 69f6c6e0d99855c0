/*
 * Works out, without drawing, where things on a plotted page lie and what their labels say:
 * scales, axis divisions, clipped lines and arcs, number texts and marked-up text runs. Results go
 * back through return values and reference parameters; no changing state is kept between calls. An
 * axis goes from data bounds through lookup tables to a list of marks, an arc from border
 * crossings through visible pieces to drawable angle ranges, a text from its braces to runs with a
 * font slot. Bad table entries and bad markup raise runtime errors, while equal supports in an
 * interpolation and wrong data types show a message box.
 */
#include "graphics/Geometrie.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/FontObject.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Variant.h"

#include <algorithm>
#include <cmath>

namespace graphics {

// Interpolates back from the second point, so x = x2 gives exactly y2. Equal supports show a box
// and give 0, so callers that may meet them have to branch off first. x is not limited to x1..x2;
// outside it the line is extended.
float LININT(float x1, float x2, float x, float y1, float y2)
{
    if (x1 == x2) {
        ui::MsgBox(QStringLiteral("Division durch Null!"), ui::vbOKOnly, QStringLiteral("LININT"));
        return 0.0f;
    }
    return float(double(y2) - (double(y2) - y1) * (double(x2) - x) / (double(x2) - x1));
}

float MINIMUM(float a, float b) { return a >= b ? b : a; }

// Solves y*y + 2*p*y + c = 0 for the circle's points at this x, smaller y first. Centre (0, 0), r
// = 5, x = 3 gives c = -16, d = 16 and ys = -4, 4. A tangent gives the same value twice; on false
// ys is left untouched.
bool KREISSCHNITTV(float xm, float ym, float r, float x, float ys[2])
{
    double p = -double(ym);
    float c = float((double(x) - xm) * (double(x) - xm) + double(ym) * ym - double(r) * r);
    double d = p * p - c;
    if (d < 0)
        return false;
    float s = float(std::sqrt(d));
    ys[0] = float(-p - s);
    ys[1] = float(-p + s);
    return true;
}

bool KREISSCHNITTH(float xm, float ym, float r, float y, float xs[2])
{
    // The vertical cut with the axes swapped.
    return KREISSCHNITTV(ym, xm, r, y, xs);
}

// Zero and negative values give 0, the same result as 1, instead of an error or a NaN.
float LOG10(float x)
{
    if (x > 0)
        return float(std::log(double(x)) / std::log(10.0));
    return 0.0f;
}

// Gives the direction from point 1 to point 2 in 0..2 pi, with y taken as it comes, so on a page
// with y down the angle grows clockwise. Two equal points give 0.
float RICHTUNGSWINKEL(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    if (dx == 0 && dy == 0)
        return 0.0f;
    if (dx == 0)
        return dy > 0 ? PI / 2 : 3 * PI / 2;
    if (dy == 0)
        return dx > 0 ? 0.0f : PI;
    // atan only covers -pi/2..pi/2, so the signs of dx and dy choose the quadrant. For dx = -1, dy
    // = 1 it gives -pi/4, and adding pi makes 3 pi/4. Both axes are handled above, so dx is not 0
    // here.
    const double a = std::atan(double(dy) / dx);
    if (dx < 0)
        return float(a + PI);
    if (dy < 0)
        return float(a + 2.0 * PI);
    return float(a);
}

// a is the dividend: as in Visual Basic, 0/0 counts as an overflow and any other value over 0 as a
// division by zero.
void teilenDurchNull(float a) { vb::raise(a == 0 ? vb::errOverflow : vb::errDivisionByZero); }

namespace {

const vb::VariantList& tabelle(const vb::Variant& v)
{
    if (!v.isArray())
        vb::raise(vb::errTypeMismatch);
    return v.list();
}

const vb::Variant& eintrag(const vb::VariantList& l, int i)
{
    if (i < 0 || i >= l.size())
        vb::raise(vb::errSubscript);
    return l[i];
}

// Rounded to Single, so that powers of ten are compared in the same precision as the axis bounds.
float pot10(int e) { return float(std::pow(10.0, e)); }

// Snaps a lower bound down to the table (the bracket rule alone).
void untenEinrasten(const vb::VariantList& t, float& a)
{
    // Needs an ascending table. The bracket is closed below and open above: with 0, 10, 20 the
    // value 12 becomes 10 and 10 stays 10. A value outside the table is left as it is.
    for (int i = 1; i < t.size(); ++i) {
        if (t[i - 1].toDouble() <= a && a < t[i].toDouble()) {
            a = t[i - 1].toSingle();
            return;
        }
    }
}

// The mirror image, open below and closed above: with 0, 10, 20 the value 12 becomes 20 and 10
// stays 10. Values outside the table stay here too.
void obenEinrasten(const vb::VariantList& t, float& a)
{
    for (int i = 1; i < t.size(); ++i) {
        if (t[i - 1].toDouble() < a && a <= t[i].toDouble()) {
            a = t[i].toSingle();
            return;
        }
    }
}

// First exponent e in start..10 with 10^e above a (11 when there is none).
int ersteDekade(float a, int start)
{
    for (int e = start; e <= 10; ++e)
        if (pot10(e) > a)
            return e;
    return 11;
}

// Gives the logarithms of the lower bound, of the decades between and of the upper bound. For 5 to
// 200 from start 0, e0 is 1, n counts up to 3 and the list is log 5, 1, 2, log 200.
QVector<float> dekadenListe(float amin, float amax, int start)
{
    const int e0 = ersteDekade(amin, start);
    int n = 1;
    for (int e = e0; e <= 10; ++e) {
        if (pot10(e) <= amax)
            ++n;
        else
            break;
    }
    QVector<float> l(n + 1);
    l[0] = LOG10(amin);
    for (int i = 1; i <= n - 1; ++i)
        l[i] = float(e0 + i - 1);
    l[n] = LOG10(amax);
    return l;
}

} // namespace

// Scales are world units per millimetre of the picture left between the margins. A scale that
// comes in as 0 is worked out from the range; any other value counts as given.
void MASSSTAB(float XMIN, float XMAX, float YMIN, float YMAX, float ELX, float ELY, float RL, float RR, float RU,
              float RO, float MYMX, float& MX, float& MY)
{
    if (MX == 0)
        MX = teile(XMAX - XMIN, ELX - RL - RR);
    if (MY == 0)
        MY = teile(YMAX - YMIN, ELY - RO - RU);
    // Ties the two scales so that MY / MX becomes MYMX, even if one was given. With MYMX = 1 the
    // larger scale wins: MX = 2, MY = 5 makes both 5.
    if (MYMX > 0) {
        if (MX > MY)
            MY = MX * MYMX;
        else
            MX = teile(MY, MYMX);
    }
}

// Sets the axis bounds and then reads its division from the tables, SKT 0 linear and SKT 1
// logarithmic; any other SKT only gets the bounds. AMIN and AMAX are both input and output, and
// the order matters: bounds from the data, snapping to the tables, then the marks built on the
// snapped bounds.
void ACHSTEILUNG(int16_t NR, bool BOMIN, bool BOMAX, int16_t SKT, const QVector<float>& WERTE, float& AMIN, float& AMAX,
                 QVector<float>& TEILUNG, QVector<float>& GITTER, int16_t& NIT, int16_t& GITN, int16_t& NGIT,
                 int16_t& NZL, const vb::Variant& TMIN, const vb::Variant& TDIFF, const vb::Variant& TIT,
                 const vb::Variant& TGIT, const vb::Variant& TZL, int dekadenStart)
{
    // 1. automatic bounds from the data
    if (BOMIN) {
        // Only NR 1 or -1 starts afresh from the data; for other NR the bounds that came in are
        // merely widened, so they must already hold something useful.
        if (std::abs(int(NR)) == 1 && !WERTE.isEmpty())
            AMIN = WERTE[0];
        for (float w : WERTE)
            if (w < AMIN)
                AMIN = w;
    }
    if (BOMAX) {
        if (std::abs(int(NR)) == 1 && !WERTE.isEmpty())
            AMAX = WERTE[0];
        for (float w : WERTE)
            if (w > AMAX)
                AMAX = w;
    }

    if (SKT == 0) {
        const vb::VariantList& tmin = tabelle(TMIN);
        const vb::VariantList& tdiff = tabelle(TDIFF);
        const vb::VariantList& tit = tabelle(TIT);
        const vb::VariantList& tgit = tabelle(TGIT);
        const vb::VariantList& tzl = tabelle(TZL);
        if (BOMIN) {
            if (AMIN < eintrag(tmin, 0).toDouble())
                AMIN = eintrag(tmin, 0).toSingle();
            else
                untenEinrasten(tmin, AMIN);
        }
        if (BOMAX) {
            const int last = int(tmin.size()) - 1;
            if (AMAX > eintrag(tmin, last).toDouble())
                AMAX = eintrag(tmin, last).toSingle();
            else
                obenEinrasten(tmin, AMAX);
        }
        // The range is held between the first and last entry of tdiff and then raised to the next
        // entry. With 10, 20, 50 a range of 12 becomes 20 and one of 70 becomes 50. The index k
        // found here also selects the grid, label and division entries, so these tables have to
        // run in parallel.
        float d = AMAX - AMIN;
        const int lastD = int(tdiff.size()) - 1;
        if (d <= eintrag(tdiff, 0).toDouble())
            d = eintrag(tdiff, 0).toSingle();
        if (d >= eintrag(tdiff, lastD).toDouble())
            d = eintrag(tdiff, lastD).toSingle();
        int k = 0;
        for (k = 0; k <= lastD; ++k)
            if (d <= tdiff[k].toDouble())
                break;
        if (k > lastD)
            k = lastD;
        d = tdiff[k].toSingle();
        // For NR 1 and 2 the upper bound stays as it is, though the marks are still spaced by the
        // table's range d.
        if (NR != 1 && NR != 2)
            AMAX = AMIN + d;
        NGIT = eintrag(tgit, k).toInteger();
        NZL = eintrag(tzl, k).toInteger();
        NIT = eintrag(tit, k).toInteger();
        const float s = teile(d, float(NIT));
        if (NIT < 0)
            vb::raise(vb::errSubscript);
        TEILUNG.resize(NIT + 1);
        TEILUNG[0] = AMIN;
        for (int i = 1; i <= NIT; ++i)
            TEILUNG[i] = TEILUNG[i - 1] + s;
        // The linear branch leaves GITTER and GITN as they came in; only the logarithmic one fills
        // them.
        return;
    }
    if (SKT != 1)
        return;

    const vb::VariantList& tmin = tabelle(TMIN);
    const vb::VariantList& tit = tabelle(TIT);
    const vb::VariantList& tgit = tabelle(TGIT);
    const vb::VariantList& tzl = tabelle(TZL);
    const int last = int(tmin.size()) - 1;
    // Set when the automatic upper bound lies beyond the table and is cut to its last entry;
    // bounds fixed by the caller are then not snapped below.
    bool festeUeberspringen = false;
    if (BOMIN) {
        if (AMIN < eintrag(tmin, 0).toDouble())
            AMIN = eintrag(tmin, 0).toSingle();
        else
            untenEinrasten(tmin, AMIN);
    }
    if (BOMAX) {
        if (AMAX > eintrag(tmin, last).toDouble()) {
            AMAX = eintrag(tmin, last).toSingle();
            festeUeberspringen = true;
        } else {
            obenEinrasten(tmin, AMAX);
        }
    }
    // Unlike on a linear axis, bounds fixed by the caller are snapped to the table as well.
    if (!festeUeberspringen) {
        if (!BOMIN)
            untenEinrasten(tmin, AMIN);
        if (!BOMAX)
            obenEinrasten(tmin, AMAX);
    }

    // The first tit entry is a code here: 0 gives a mark at the start only, 1 the decades, 10 the
    // decades with their multiples between. With any other code TEILUNG stays as passed in and NIT
    // takes the code.
    const int16_t tit0 = eintrag(tit, 0).toInteger();
    NIT = tit0;
    if (tit0 == 0) {
        TEILUNG = {LOG10(AMIN)};
    } else if (tit0 == 1) {
        TEILUNG = dekadenListe(AMIN, AMAX, dekadenStart);
        NIT = int16_t(TEILUNG.size() - 1);
    } else if (tit0 == 10) {
        // For 20 to 300 with start 0: e0 = 2, m0 = 2, e1 = 2 and m1 = 3. The list then holds the
        // logarithms of 20, of 30 to 90 in tens, of 100 and 200, and of 300, which makes 11 marks
        // and NIT = 10.
        const int e0 = ersteDekade(AMIN, dekadenStart);
        int m0 = 0;
        for (int m = 1; m <= 9; ++m)
            if (float(m * std::pow(10.0, e0 - 1)) >= AMIN) {
                m0 = m;
                break;
            }
        int e1 = 11;
        for (int e = e0; e <= 10; ++e)
            if (pot10(e) > AMAX) {
                e1 = e > e0 ? e - 1 : e0;
                break;
            }
        int m1 = 0;
        for (int m = 1; m <= 9; ++m)
            if (float(m * std::pow(10.0, e1)) >= AMAX) {
                m1 = m;
                break;
            }
        QVector<float> l;
        l.append(LOG10(AMIN));
        for (int k = m0 + 1; k <= 9; ++k)
            l.append(float(e0 - 1) + LOG10(float(k)));
        for (int e = e0; e <= e1 - 1; ++e)
            for (int j = 0; j <= 9; ++j)
                l.append(float(e) + LOG10(float(j)));
        for (int i = 1; i <= m1 - 1; ++i)
            l.append(float(e1) + LOG10(float(i)));
        l.append(LOG10(AMAX));
        TEILUNG = l;
        NIT = int16_t(l.size() - 1);
    }

    NGIT = eintrag(tgit, 0).toInteger();
    // Equal codes share one list; a fine division with grid code 1 gets grid lines at the decades
    // only. Other pairs leave GITTER and GITN unchanged.
    if (tit0 == NGIT) {
        GITTER = TEILUNG;
        GITN = NIT;
    } else if (tit0 == 10 && NGIT == 1) {
        GITTER = dekadenListe(AMIN, AMAX, dekadenStart);
        GITN = int16_t(GITTER.size() - 1);
    }
    NZL = eintrag(tzl, 0).toInteger();
}

// ---- axes ------------------------------------------------------------------

Achslage achslage(bool xAchse, int16_t modus, int16_t OX, int16_t OY, float XP1, float YP1, float XP2, float YP2)
{
    // Sorts the plot's edges by where they lie on the page, whichever way the axes run; bottom is
    // the larger y.
    const float unten = OY == 1 ? YP1 : YP2, oben = OY == 1 ? YP2 : YP1;
    const float links = OX == 1 ? XP1 : XP2, rechts = OX == 1 ? XP2 : XP1;
    // Out of the plot at the near edge: down for x, left for y.
    const float aussen = xAchse ? 1.0f : -1.0f;
    const float nah = xAchse ? unten : links, fern = xAchse ? oben : rechts;
    Achslage l;
    l.von = xAchse ? XP1 : YP1;
    l.bis = xAchse ? XP2 : YP2;
    l.quer1 = xAchse ? YP1 : XP1;
    l.quer2 = xAchse ? YP2 : XP2;
    l.titel = xAchse ? links + std::fabs(XP2 - XP1) / 2 : oben + std::fabs(YP2 - YP1) / 2;
    // The size of modus is the distance from the plot in mm, except that 1 and -1 lie on the edge
    // itself; the sign picks the edge. For an x axis with the bottom at 100 and the top at 20,
    // modus 5 gives 105 with d = 1, and -5 gives 15 with d = -1.
    const float n = std::fabs(float(modus));
    if (modus > 0) {
        l.linie = modus == 1 ? nah : nah + aussen * n;
        l.d = aussen;
    } else {
        l.linie = modus == -1 ? fern : fern - aussen * n;
        l.d = -aussen;
    }
    l.ary = l.d > 0 ? 0 : 2;
    return l;
}

// Goes on from the rounded index, with halves to even: 10 parts in 4 steps of 2.5 run 0, 2, 4, 6,
// 8, 10. anzahl must not be 0, and a step under one half returns the same index, so a loop needs
// its own end.
int naechsteMarke(int index, int nteil, int anzahl) { return int(vb::roundHalfEven(index + double(nteil) / anzahl)); }

float titelAbstand(int16_t skt, int16_t nzl) { return (skt == 0 && nzl <= 1) ? 2.0f : 6.0f; }

// ---- lines ---------------------------------------------------------------

namespace {

// Puts the left point first; false when both points lie beyond one border.
bool ordnenUndSichtbar(const Box& b, float& x1, float& y1, float& x2, float& y2)
{
    // Also swaps when both x are equal, so the y order of a vertical line is turned round. The
    // swap stays in place even when the result is false.
    if (!(x2 > x1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Only a quick rejection: a slanting line past a corner can pass this test and still miss the
    // box.
    return !((x1 < b.links && x2 < b.links) || (x1 > b.rechts && x2 > b.rechts) || (y1 < b.oben && y2 < b.oben) ||
             (y1 > b.unten && y2 > b.unten));
}

} // namespace

// A disc is convex, so four corners within the radius put the whole box inside it and no stretch
// of the outline runs through the box. The box must hold the centre as well.
bool boxImKreis(const Box& box, float xm, float ym, double r)
{
    auto drin = [&](float x, float y) {
        const double dx = double(x) - xm, dy = double(y) - ym;
        // A corner well beyond the radius along one axis is outside: the
        // distance is never shorter than that leg.
        if (std::fabs(dx) > r * 1.000001 || std::fabs(dy) > r * 1.000001)
            return false;
        return std::hypot(dx, dy) <= r;
    };
    return drin(box.links, box.oben) && drin(box.rechts, box.oben) && drin(box.links, box.unten) &&
           drin(box.rechts, box.unten) && box.enthaelt(xm, ym);
}

// Cuts the line to the box in place; false means there is nothing to draw. Ends may come back
// swapped, left to right, so a caller that needs the direction has to keep it.
bool linieKappen(const Box& b, float& x1, float& y1, float& x2, float& y2)
{
    if (!ordnenUndSichtbar(b, x1, y1, x2, y2))
        return false;
    const bool in1 = b.enthaelt(x1, y1);
    const bool in2 = b.enthaelt(x2, y2);
    if (in1 && in2)
        return true;
    // The rejection above has already shown that x lies in the box, so only y needs limiting. The
    // branch must come before the crossings, where equal x would make LININT show its message box.
    if (x1 == x2) {
        const float ya = std::clamp(std::min(y1, y2), b.oben, b.unten);
        const float yb = std::clamp(std::max(y1, y2), b.oben, b.unten);
        if (ya == yb)
            return false;
        const bool ab = y1 <= y2;
        y1 = ab ? ya : yb;
        y2 = ab ? yb : ya;
        return true;
    }
    if (y1 == y2) {
        x1 = std::clamp(x1, b.links, b.rechts);
        x2 = std::clamp(x2, b.links, b.rechts);
        return x1 != x2;
    }
    // Crossings with the four edges, taken along x (x1 < x2 here).
    struct P {
        float x, y;
    };
    // Room for two ends and one crossing with each of the four edges.
    P pts[6];
    int n = 0;
    if (in1)
        pts[n++] = {x1, y1};
    if (in2)
        pts[n++] = {x2, y2};
    const float ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    for (float xe : {b.links, b.rechts}) {
        if (xe >= x1 && xe <= x2) {
            const float y = LININT(x1, x2, xe, y1, y2);
            if (y >= b.oben && y <= b.unten)
                pts[n++] = {xe, y};
        }
    }
    for (float ye : {b.oben, b.unten}) {
        if (ye >= ymin && ye <= ymax) {
            const float x = LININT(y1, y2, ye, x1, x2);
            if (x >= b.links && x <= b.rechts && x >= x1 && x <= x2)
                pts[n++] = {x, ye};
        }
    }
    if (n < 2)
        return false;
    // The visible part runs between the leftmost and the rightmost point found, so a corner found
    // by two edges does no harm.
    P lo = pts[0], hi = pts[0];
    for (int i = 1; i < n; ++i) {
        if (pts[i].x < lo.x)
            lo = pts[i];
        if (pts[i].x > hi.x)
            hi = pts[i];
    }
    // A line that only touches a corner ends here: for the box 0..10, (-5, 5) to (5, -5) finds (0,
    // 0) twice and nothing else.
    if (lo.x == hi.x && lo.y == hi.y)
        return false;
    x1 = lo.x;
    y1 = lo.y;
    x2 = hi.x;
    y2 = hi.y;
    return true;
}

// The points are opposite corners, so each side is simply limited by itself. x comes back left to
// right, while the y order of the sorted points is kept. A rectangle that only touches the border
// still gives true, with no width or height.
bool rechteckKappen(const Box& b, float& x1, float& y1, float& x2, float& y2)
{
    if (!ordnenUndSichtbar(b, x1, y1, x2, y2))
        return false;
    if (x1 < b.links)
        x1 = b.links;
    if (x2 > b.rechts)
        x2 = b.rechts;
    if (y1 < y2) {
        if (y1 < b.oben)
            y1 = b.oben;
        if (y2 > b.unten)
            y2 = b.unten;
    } else {
        if (y1 > b.unten)
            y1 = b.unten;
        if (y2 < b.oben)
            y2 = b.oben;
    }
    return true;
}

// ---- arcs ------------------------------------------------------------------

namespace {

// The requested arc H1 -> H2 cut with one visible piece P0 -> E0 (both run
// through decreasing page angles). Every piece that results is split at page
// angle 0, so that each arc handed on runs from its start up to its end.
void stueckSchneiden(float P0, float E0, bool ganzesStueck, float H1, float H2, QVector<Bogen>& out)
{
    // Both ranges are turned into rising intervals lo..hi, adding a turn where the end lies below
    // the start; a whole piece is 0..2 pi.
    const double zwei = ZWEIPI;
    double plo = E0, phi = P0;
    if (ganzesStueck) {
        plo = 0;
        phi = zwei;
    } else if (phi < plo) {
        phi += zwei;
    }
    // Ends that are equal or one turn apart, within 1e-6, ask for the whole circle, not for an
    // empty arc.
    double rlo = H2, rhi = H1;
    if (std::fabs(rhi - rlo) < 1e-6 || std::fabs(std::fabs(rhi - rlo) - zwei) < 1e-6) {
        rlo = 0; // the whole circle
        rhi = zwei;
    } else if (rhi < rlo) {
        rhi += zwei;
    }
    // from the piece's start downwards, as the arc runs
    for (double verschub : {zwei, 0.0, -zwei}) {
        // The two intervals may lie a turn apart, hence the three shifts. For a whole piece and H1
        // = 0.5, H2 = 6 the request is 6..6.783: shift 0 gives 6..6.283 and the shift back gives
        // 0..0.5. Overlaps up to 1e-6 are mere touching points.
        double lo = std::max(plo, rlo + verschub);
        double hi = std::min(phi, rhi + verschub);
        if (hi - lo <= 1e-6)
            continue;
        while (lo >= zwei) {
            lo -= zwei;
            hi -= zwei;
        }
        while (lo < 0) {
            lo += zwei;
            hi += zwei;
        }
        // Turns page angles into arc angles by mirroring at 2 pi. That reverses the order, so b
        // becomes the start and a the end: 0..0.5 is handed on as 5.783..6.283.
        auto bogen = [&](double a, double b) { out.append({float(zwei - b), float(zwei - a)}); };
        if (hi > zwei + 1e-6) {
            bogen(0, hi - zwei);
            bogen(lo, zwei);
        } else {
            bogen(lo, std::min(hi, zwei));
        }
    }
}

} // namespace

// Collects the angles where the circle crosses the box, keeps the gaps that lie inside and cuts
// each with the requested arc H1 to H2. Arcs are appended; what out already holds stays.
void bogenKappen(float xm, float ym, float rp, const Box& box, float H1, float H2, QVector<Bogen>& out)
{
    // Crossing points of the circle with the four borders. Each cut value on
    // its border segment (corners included) counts; doubles are merged below.
    float w[8];
    int n = 0;
    auto punkt = [&](float x, float y) {
        if (n < 8)
            w[n++] = RICHTUNGSWINKEL(xm, ym, x, y);
    };
    float c[2];
    if (KREISSCHNITTV(xm, ym, rp, box.links, c))
        for (float v : c)
            if (v >= box.oben && v <= box.unten)
                punkt(box.links, v);
    if (KREISSCHNITTH(xm, ym, rp, box.unten, c))
        for (float v : c)
            if (v >= box.links && v <= box.rechts)
                punkt(v, box.unten);
    if (KREISSCHNITTV(xm, ym, rp, box.rechts, c))
        for (float v : c)
            if (v >= box.oben && v <= box.unten)
                punkt(box.rechts, v);
    if (KREISSCHNITTH(xm, ym, rp, box.oben, c))
        for (float v : c)
            if (v >= box.links && v <= box.rechts)
                punkt(v, box.oben);
    // A circle wholly inside the box has no crossings either and gets no arc here, so a caller has
    // to tell that case apart itself.
    if (n == 0)
        return;
    // At most eight angles: sorted in place (std::sort here trips a false
    // array-bounds warning of the compiler).
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && w[j] < w[j - 1]; --j)
            std::swap(w[j], w[j - 1]);
    // Merges equal angles in place, as a corner is found by two borders and a tangent gives its
    // point twice.
    int m = 0;
    for (int i = 0; i < n; ++i)
        if (m == 0 || w[i] - w[m - 1] > 1e-5f)
            w[m++] = w[i];
    if (m > 1 && w[m - 1] - w[0] > ZWEIPI - 1e-5f)
        --m; // the same point on both sides of angle 0

    // Between two neighbouring crossings the circle is wholly inside or
    // wholly outside: the middle of each gap decides.
    auto innen = [&](double a) { return box.enthaelt(float(xm + rp * std::cos(a)), float(ym + rp * std::sin(a))); };
    struct Stueck {
        float p0, e0;
    };
    Stueck stuecke[8];
    int ns = 0;
    int sichtbar = 0;
    // The last gap runs over angle 0 back to the first crossing, so its end is w[0] plus a turn.
    for (int i = 0; i < m; ++i) {
        const float a = w[i];
        const float b = i + 1 < m ? w[i + 1] : w[0] + ZWEIPI;
        if (innen((double(a) + b) / 2))
            ++sichtbar;
    }
    if (sichtbar == m) {
        stuecke[ns++] = {w[0] + ZWEIPI, w[0]}; // only touching points: all of it
    } else if (m == 1) {
        if (innen(double(w[0]) + PI))
            stuecke[ns++] = {w[0] + ZWEIPI, w[0]}; // touches from inside: all of it
    } else {
        for (int i = 0; i < m; ++i) {
            const float a = w[i];
            const float b = i + 1 < m ? w[i + 1] : w[0] + ZWEIPI;
            if (!innen((double(a) + b) / 2))
                continue;
            // Brought back below a turn, so that it can be compared with the start of the next
            // piece or of the first one.
            const float b0 = b >= ZWEIPI ? b - ZWEIPI : b;
            if (ns > 0 && stuecke[ns - 1].p0 == a)
                stuecke[ns - 1].p0 = b0; // neighbouring visible gaps (a tangent point between)
            else
                stuecke[ns++] = {b0, a};
        }
        // A visible stretch over angle 0 appears as the last and the first piece; they are joined
        // so that it does not break at that crossing.
        if (ns > 1 && stuecke[ns - 1].p0 == stuecke[0].e0) {
            stuecke[0].e0 = stuecke[ns - 1].e0;
            --ns;
        }
    }
    for (int i = 0; i < ns; ++i) {
        // Has to be asked before p0 is reduced: a whole circle is stored as e0 plus a turn, and
        // afterwards its ends would look the same.
        const bool ganz = stuecke[i].p0 - stuecke[i].e0 >= ZWEIPI - 1e-5f;
        float p0 = stuecke[i].p0;
        if (p0 >= ZWEIPI)
            p0 -= ZWEIPI;
        stueckSchneiden(p0, stuecke[i].e0, ganz, H1, H2, out);
    }
}

// ---- marks ---------------------------------------------------------------

QVector<int> punktAuswahl(int code, int n)
{
    // Code 0 selects nothing, -1 the first point, 1 the last, 2 both ends, and anything below -1
    // every point. The indices rise and none comes twice, even for a single point.
    QVector<int> r;
    if (n <= 0 || code == 0)
        return r;
    if (code == -1) {
        r.append(0);
    } else if (code == 1) {
        r.append(n - 1);
    } else if (code == 2) {
        r.append(0);
        if (n > 1)
            r.append(n - 1);
    } else if (code >= 3) {
        // The code is the number of points wanted, met only roughly since the step is whole. For n
        // = 10, code 4 gives step 3 and 0, 3, 6, 9; code 5 gives step 2 and 0, 2, 4, 6, 8, without
        // the last point. A step of 0 would never end the loop.
        int s = int(vb::roundHalfEven(double(n - 1) / double(code - 1)));
        if (s == 0)
            s = 1;
        for (int i = 0; i <= n - 1; i += s)
            r.append(i);
    } else {
        for (int i = 0; i < n; ++i)
            r.append(i);
    }
    return r;
}

QString formatZahl(double wert, const QString& muster)
{
    // Labels are made by the thousand: the parts are views, and the one
    // result string is the only one built besides the digits.
    const QStringView m(muster);
    const int punkt = int(m.indexOf(QLatin1Char('.')));
    const QStringView ganz = punkt < 0 ? m : m.left(punkt);
    const QStringView dez = punkt < 0 ? QStringView() : m.mid(punkt + 1);
    // Zeros are places that are written in any case, # in the decimals a place written only if
    // needed. Other characters of the pattern do not reach the result.
    const int minGanz = int(ganz.count(QLatin1Char('0')));
    const int minDez = int(dez.count(QLatin1Char('0')));
    const int maxDez = minDez + int(dez.count(QLatin1Char('#')));
    // Format rounds halves away from zero.
    const double f = std::pow(10.0, maxDez);
    // The 1e-9 lifts halves that binary numbers hold slightly too low: 1.005 * 100 is just under
    // 100.5, yet two decimals give 1.01.
    double r = std::floor(std::fabs(wert) * f + 0.5 + 1e-9) / f;
    // Tested on the rounded value, so -0.001 with the pattern 0.00 loses its minus sign.
    const bool negativ = wert < 0 && r != 0;
    const QString s = QString::number(r, 'f', maxDez);
    // Both views point into s, which therefore must stay unchanged until out is built.
    QStringView g(s), d;
    const int sp = int(s.indexOf(QLatin1Char('.')));
    if (sp >= 0) {
        g = QStringView(s).left(sp);
        d = QStringView(s).mid(sp + 1);
    }
    if (g == QLatin1String("0") && minGanz == 0)
        g = QStringView();
    const qsizetype nullen = std::max<qsizetype>(0, minGanz - g.size());
    while (d.size() > minDez && d.endsWith(QLatin1Char('0')))
        d.chop(1);
    if (!negativ && nullen == 0 && g.isEmpty() && punkt < 0)
        return QString(); // nothing to show, as a null string
    QString out;
    out.reserve(1 + nullen + g.size() + 1 + d.size());
    if (negativ)
        out += QLatin1Char('-');
    for (qsizetype i = 0; i < nullen; ++i)
        out += QLatin1Char('0');
    out += g;
    // The separator is written even when no decimals are left: 5 with 0.## ends in a bare
    // separator, which logBeschriftung takes off.
    if (punkt >= 0) {
        out += vb::decimalSeparator();
        out += d;
    }
    return out;
}

// ---- markup ----------------------------------------------------------------

namespace textcode {

namespace {

int anzahlLesen(const QString& t)
{
    double v = 0;
    if (!vb::parseNumber(t, &v))
        vb::raise(vb::errTypeMismatch);
    if (std::fabs(v) > 32767.5)
        vb::raise(vb::errOverflow);
    return int(vb::roundHalfEven(v));
}

} // namespace

// Reads one run from position p and moves p on; false means the end. In "x{h,2}12y", starting with
// nachGruppe true, the runs are "x", then "12" with code h, then "y". The caller keeps p and
// nachGruppe unchanged between calls.
bool naechsterLauf(const QString& text, int& p, bool& nachGruppe, Lauf& lauf)
{
    const int len = int(text.size());
    if (p >= len)
        return false;
    lauf = Lauf();
    const int i = int(text.indexOf(QLatin1Char('{'), p));
    if (i < 0) {
        lauf.text = text.mid(p);
        p = len;
        return true;
    }
    // Text before a group becomes a run of its own, and clearing the flag lets the next call read
    // the group. Two groups in a row give an empty run between them; a group at the very start is
    // read at once.
    if (nachGruppe && i != 0) {
        lauf.text = text.mid(p, i - p);
        p = i;
        nachGruppe = false;
        return true;
    }
    const int zu = int(text.indexOf(QLatin1Char('}'), i + 1));
    const int komma = int(text.indexOf(QLatin1Char(','), i + 1));
    // With no comma left the brace cannot open a group: the rest is dropped and reading ends
    // without an error.
    if (komma < 0) {
        p = len;
        return false;
    }
    nachGruppe = true;
    // p is moved behind the bad group before the error is raised, so a caller that catches it can
    // go on from there.
    if (zu < 0 || komma > zu) {
        p = zu < 0 ? len : zu + 1;
        vb::raise(vb::errInvalidCall);
    }
    lauf.gruppe = true;
    lauf.code = text.mid(i + 1, komma - i - 1);
    const QString anzahl = text.mid(komma + 1, zu - komma - 1);
    // Moved on before the count is read for the same reason, as that reading can raise an error
    // too.
    p = zu + 1;
    const int n = anzahlLesen(anzahl);
    // For code c the number is a character code of Windows-1252, not a count, and no following
    // text is taken.
    if (lauf.code == QLatin1String("c")) {
        if (n < 0 || n > 255)
            vb::raise(vb::errInvalidCall);
        lauf.text = QString(ui::cp1252Char(n));
        return true;
    }
    if (n < 0)
        vb::raise(vb::errInvalidCall);
    // The count covers the characters right after the brace; a count beyond the end takes what is
    // left.
    lauf.text = text.mid(zu + 1, n);
    p = std::min(len, zu + 1 + n);
    return true;
}

int schriftSlot(const Lauf& lauf, int bisher)
{
    if (!lauf.gruppe || lauf.code == QLatin1String("c"))
        return 2;
    if (lauf.code == QLatin1String("g"))
        return 3;
    if (lauf.code == QLatin1String("h") || lauf.code == QLatin1String("t"))
        return 4;
    if (lauf.code == QLatin1String("gh") || lauf.code == QLatin1String("gt"))
        return 5;
    // An unknown code keeps the slot in use so far.
    return bisher;
}

// Removes only the marks, not the text they cover: "x{h,2}12" becomes "x12". A character given by
// code c disappears with its mark. An unclosed brace stays in the text.
QString ohneGruppen(const QString& text)
{
    QString s = text;
    for (;;) {
        const int a = int(s.indexOf(QLatin1Char('{')));
        if (a < 0)
            break;
        const int b = int(s.indexOf(QLatin1Char('}'), a + 1));
        if (b < 0)
            break;
        s.remove(a, b - a + 1);
    }
    return s;
}

QString exponentSchreiben(const QString& text)
{
    // Most texts have no E: that look is cheaper than reading the number.
    int e = int(text.indexOf(QLatin1Char('E'), 0, Qt::CaseInsensitive));
    if (e < 0)
        return text;
    // Only a text that is a number as a whole is rewritten, so words with an e stay as they are.
    double wert = 0;
    if (!vb::parseNumber(text, &wert))
        return text;
    // The sign and leading zeros belong to the exponent and are counted: "1.5E+05" becomes
    // "1.5*10{h,3}+05".
    const QString nach = text.mid(e + 1);
    return text.left(e) + QStringLiteral("*10{h,") + QString::number(nach.size()) + QLatin1Char('}') + nach;
}

// Splits a whole text into its runs. Bad markup does not raise an error here: the list ends at
// that point and keeps the runs read before it.
QVector<Lauf> zerlegen(const QString& text)
{
    QVector<Lauf> r;
    int p = 0;
    bool nach = true;
    Lauf l;
    for (;;) {
        try {
            if (!naechsterLauf(text, p, nach, l))
                break;
        } catch (const vb::RuntimeError&) {
            break;
        }
        r.append(l);
        if (p >= text.size())
            break;
    }
    return r;
}

} // namespace textcode

} // namespace graphics

// ---- labels, colours and SKALEN's arguments --------------------------------

namespace graphics {

// The axis marks are kept as logarithms, so the value is raised back to a power of ten before
// formatting: exponent 2 with 0.## gives 100.
QString logBeschriftung(float exponent, const QString& muster)
{
    QString s = formatZahl(std::pow(10.0, double(exponent)), muster);
    if (s.endsWith(vb::decimalSeparator()))
        s.chop(1);
    return s;
}

float listenWert(const QVector<float>& l, int i)
{
    if (i < 0 || i >= l.size())
        vb::raise(vb::errSubscript);
    return l[i];
}

vb::Variant variantKopie(const vb::Variant& v)
{
    if (!v.isArray())
        return v;
    return vb::Variant(vb::VariantList(v.list())); // a list of its own
}

// The simplest tables for a linear axis: one range, one part, codes 0 for grid and labels. With
// laenge = 50 and automatic bounds, data from 5 to 30 give the axis 0 to 50 with marks at both
// ends.
void achsTabellen(float laenge, vb::Variant& tmin, vb::Variant& tdiff, vb::Variant& tit, vb::Variant& tgit,
                  vb::Variant& tzl)
{
    tmin = vb::Variant(vb::VariantList{vb::Variant(0.0f), vb::Variant(laenge)});
    tdiff = vb::Variant(vb::VariantList{vb::Variant(laenge)});
    tit = vb::Variant(vb::VariantList{vb::Variant(int16_t(1))});
    tgit = vb::Variant(vb::VariantList{vb::Variant(int16_t(0))});
    tzl = vb::Variant(vb::VariantList{vb::Variant(int16_t(0))});
}

// The index is the colour's number, so the order must stay. Entries 9 to 15 repeat 1 to 7 with
// full 255 parts, and 8 is the darker grey. Any other number raises the subscript error.
int32_t palette(int32_t c)
{
    static const int32_t farben[16] = {
        ui::rgbColor(0, 0, 0),       ui::rgbColor(0, 0, 128),   ui::rgbColor(0, 128, 0),   ui::rgbColor(0, 128, 128),
        ui::rgbColor(128, 0, 0),     ui::rgbColor(128, 0, 128), ui::rgbColor(128, 128, 0), ui::rgbColor(192, 192, 192),
        ui::rgbColor(128, 128, 128), ui::rgbColor(0, 0, 255),   ui::rgbColor(0, 255, 0),   ui::rgbColor(0, 255, 255),
        ui::rgbColor(255, 0, 0),     ui::rgbColor(255, 0, 255), ui::rgbColor(255, 255, 0), ui::rgbColor(255, 255, 255)};
    if (c < 0 || c > 15)
        vb::raise(vb::errSubscript);
    return farben[c];
}

namespace {

// Every element must be a Single; other number types are refused as well. An empty list passes.
bool istSingleListe(const vb::Variant& v)
{
    if (!v.isArray())
        return false;
    for (const vb::Variant& e : v.list())
        if (e.type() != vb::VType::Single)
            return false;
    return true;
}

// Empty stands for a single 0, while an empty list stays empty. Anything else must be a list,
// which skalenDaten checks beforehand.
QVector<float> datenKopie(const vb::Variant& v)
{
    if (v.isEmpty())
        return {0.0f};
    QVector<float> r;
    for (const vb::Variant& e : v.list())
        r.append(e.toSingle());
    return r;
}
} // namespace

// Both inputs are checked before either is copied, so on false xd and yd still hold their old
// values.
bool skalenDaten(const vb::Variant& X, const vb::Variant& Y, QVector<float>& xd, QVector<float>& yd)
{
    if (!X.isEmpty() && !istSingleListe(X)) {
        ui::MsgBox(QStringLiteral("Datenfehler: Sie Müssen ein Single-Feld für X übergeben!"),
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Skalen"));
        return false;
    }
    if (!Y.isEmpty() && !istSingleListe(Y)) {
        ui::MsgBox(QStringLiteral("Datenfehler: Sie Müssen ein Single-Feld für Y übergeben!"),
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Skalen"));
        return false;
    }
    xd = datenKopie(X);
    yd = datenKopie(Y);
    return true;
}

} // namespace graphics
