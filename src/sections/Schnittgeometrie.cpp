/*
 * Reads the points of a section from E3 and places site objects onto its sides. lesen collects the
 * points in ascending number and has stationen add up their distances. projizieren then combines
 * LOTFUSSPUNKT for the foot and peilung for the bearing with the station of the side's first
 * point, so the stations must be current before anything is projected. The angle functions and the
 * colour cycle at the end keep no state.
 */
#include "sections/Schnittgeometrie.h"

#include "data/clsDATEN.h"

#include <cmath>
#include <numbers>

namespace sections {

namespace {
constexpr double kGrad = std::numbers::pi / 180.0;
}

bool SCHNITTPOLYGON::lesen(clsDATEN& E3, int16_t nummer)
{
    I1 = nummer;
    KEN.clear();
    punkte.clear();
    E3.ETABELLE(QStringLiteral("E3"));
    const QString sI1 = QStringLiteral("I1"), sI2 = QStringLiteral("I2");

    // The point numbers that have a row, ascending; a gap is no point.
    vb::VariantList nummern;
    if (!E3.DTVCOL(sI2, nummern, sI1, nummer, sI2) || nummern.isEmpty())
        return false;
    if (!E3.DTVT(QStringLiteral("KEN"), KEN, sI1, nummer))
        return false;
    for (const vb::Variant& v : nummern) {
        Schnittpunkt p;
        p.nr = v.toInteger();
        // The numbers come sorted by I2, so comparing with the last point taken is enough to find
        // a doubled one.
        if (!punkte.isEmpty() && punkte.constLast().nr == p.nr)
            continue; // a doubled row adds no point
        if (!E3.DTVD(QStringLiteral("RW"), p.RW, sI1, nummer, sI2, p.nr) ||
            !E3.DTVD(QStringLiteral("HW"), p.HW, sI1, nummer, sI2, p.nr) ||
            !E3.DTVD(QStringLiteral("H"), p.H, sI1, nummer, sI2, p.nr)) {
            // The points kept after a failed read still get their stations.
            stationen();
            return false;
        }
        punkte.append(p);
    }
    stationen();
    return true;
}

void SCHNITTPOLYGON::stationen()
{
    for (qsizetype i = 0; i < punkte.size(); ++i) {
        Schnittpunkt& p = punkte[i];
        if (i == 0) {
            p.L = 0;
            continue;
        }
        const Schnittpunkt& v = punkte.at(i - 1);
        p.L = v.L + std::hypot(p.RW - v.RW, p.HW - v.HW);
    }
}

namespace {
QList<float> spalte(const QList<Schnittpunkt>& punkte, double Schnittpunkt::*wert)
{
    QList<float> l;
    l.reserve(punkte.size());
    for (const Schnittpunkt& p : punkte)
        l.append(float(p.*wert));
    return l;
}
} // namespace

QList<float> SCHNITTPOLYGON::stationsListe() const { return spalte(punkte, &Schnittpunkt::L); }
QList<float> SCHNITTPOLYGON::hoehenListe() const { return spalte(punkte, &Schnittpunkt::H); }

double WINKELGRAD(double X1, double Y1, double X2, double Y2)
{
    const double dx = X2 - X1, dy = Y2 - Y1;
    if (dx == 0 && dy == 0)
        return 0;
    double a;
    if (dx == 0)
        a = dy > 0 ? 90.0 : 270.0;
    else if (dy == 0)
        a = dx > 0 ? 0.0 : 180.0;
    else {
        // atan yields only -90 to 90 degrees, so the signs of dx and dy choose the quadrant: (-1,
        // 1) gives -45 + 180 = 135, (1, -1) gives -45 + 360 = 315.
        a = std::atan(dy / dx) / kGrad;
        if (dx < 0)
            a += 180.0;
        else if (dy < 0)
            a += 360.0;
    }
    // A tiny negative angle plus 360 can round to exactly 360, which has to count as 0.
    return a >= 360.0 ? a - 360.0 : a;
}

void LOTFUSSPUNKT(const double X[2], const double Y[2], double XP, double YP, double& XF, double& YF)
{
    const double dx = X[1] - X[0], dy = Y[1] - Y[0];
    if (dx == 0) {
        // Due north or south, or both points equal.
        XF = X[0];
        YF = YP;
        return;
    }
    if (dy == 0) {
        XF = XP;
        YF = Y[0];
        return;
    }
    // Vector form relative to the first point: no large products of site
    // coordinates that cancel each other.
    const double t = ((XP - X[0]) * dx + (YP - Y[0]) * dy) / (dx * dx + dy * dy);
    // t is the foot's position along the line, 0 at the first point and 1 at the second; it isn't
    // clamped, so a foot may lie outside the side.
    XF = X[0] + t * dx;
    YF = Y[0] + t * dy;
}

double peilung(double X1, double Y1, double X2, double Y2)
{
    // Due west has the direction angle 180, and 90 - 180 = -90 turns into a bearing of 270
    // degrees.
    double b = 90.0 - WINKELGRAD(X1, Y1, X2, Y2);
    if (b < 0)
        b += 360.0;
    return b * kGrad;
}

bool projizieren(const SCHNITTPOLYGON& s, int k, double RW, double HW, Projektion& p)
{
    if (!s.hatSeite(k))
        return false;
    const Schnittpunkt& a = s.punkte.at(k);
    const Schnittpunkt& e = s.punkte.at(k + 1);
    const double X[2] = {a.RW, e.RW};
    const double Y[2] = {a.HW, e.HW};
    LOTFUSSPUNKT(X, Y, RW, HW, p.XF, p.YF);
    const double dx = e.RW - a.RW, dy = e.HW - a.HW;
    const double laenge = std::hypot(dx, dy);
    double s0;
    if (laenge == 0) {
        // No direction of its own: taken as running due north.
        s0 = p.YF - a.HW;
        p.b = 0;
    } else {
        // The scalar product keeps the sign. For a side from (0, 0) to (3, 4) and a foot at (6, 8)
        // it gives (18 + 32) / 5 = 10, which is 5 past the end.
        s0 = ((p.XF - a.RW) * dx + (p.YF - a.HW) * dy) / laenge;
        p.b = peilung(a.RW, a.HW, e.RW, e.HW);
    }
    p.L = a.L + s0;
    return true;
}

int16_t linienfarbePalette(int16_t n)
{
    static const int16_t farben[7] = {1, 2, 3, 4, 5, 10, 9};
    return n >= 0 && n < 7 ? farben[n] : 0;
}

int16_t naechsteFarbe(int16_t n) { return n >= 0 && n < 6 ? int16_t(n + 1) : int16_t(0); }

} // namespace sections
