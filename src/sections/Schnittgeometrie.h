#pragma once

// The geometry of a cross-section: the section polyline laid out in plan, its
// sides and stations, and how a site object is placed onto a side. All of it
// is computed in double precision: at site coordinates of several million
// metres single precision loses decimetres.

#include <QList>
#include <QString>
#include <cstdint>

class clsDATEN;

namespace sections {

// One point of a section: an E3 row.
struct Schnittpunkt {
    int16_t nr = 0; // point number I2
    double RW = 0;  // easting
    double HW = 0;  // northing
    double H = 0;   // ground height
    double L = 0;   // station: horizontal distance along the polyline from the first point
};

// A section: the E3 points of one section number, in ascending point number.
// Only points that have a row take part; a gap in the numbering joins the
// points on either side of it. Side k runs from the k-th point of the list to
// the next one, so a section of n points has n - 1 sides.
struct SCHNITTPOLYGON {
    int16_t I1 = 0;
    QString KEN; // section label, from the first row
    QList<Schnittpunkt> punkte;

    // Reads section I1 of the accessor's record from E3 (the accessor's table
    // is set to "E3" here). False when the section has no rows or a read
    // failed (the accessor has shown its box then); the points read so far
    // are kept.
    bool lesen(clsDATEN& E3, int16_t I1);

    // Recomputes the stations L from the eastings and northings.
    void stationen();

    int anzahlSeiten() const { return punkte.size() < 2 ? 0 : int(punkte.size()) - 1; }
    bool hatSeite(int k) const { return k >= 0 && k < anzahlSeiten(); }
    // Length of the section: the station of its last point (0 when empty).
    double laenge() const { return punkte.isEmpty() ? 0.0 : punkte.constLast().L; }

    // Stations and heights as the drawing surface takes them (single precision).
    QList<float> stationsListe() const;
    QList<float> hoehenListe() const;
};

// Where an object lands on a side of a section.
struct Projektion {
    double XF = 0, YF = 0; // foot of the perpendicular on the side's (unbounded) line
    double L = 0;          // station of the object
    double b = 0;          // bearing of the side's direction in radians, clockwise from north, in [0, 2pi)
};

// Places the object (RW, HW) onto side k of the section: the foot of the
// perpendicular on the straight line through the side's end points, and the
// station L = L(k) + the signed distance from point k to the foot along the
// side (negative for a foot before point k, beyond L(k+1) for one past the
// end). A side of zero length counts as running due north. The bearing is
// that of the side itself. False when the section has no side k.
bool projizieren(const SCHNITTPOLYGON& s, int k, double RW, double HW, Projektion& p);

// Direction angle in degrees, in [0, 360), of the vector (X1, Y1) -> (X2, Y2);
// 0 for the null vector. Counter-clockwise from the x axis.
double WINKELGRAD(double X1, double Y1, double X2, double Y2);

// Foot (XF, YF) of the perpendicular from (XP, YP) onto the straight line
// through (X[0], Y[0]) and (X[1], Y[1]). Equal eastings (or two equal points)
// give (X[0], YP), equal northings (XP, Y[0]), exactly. Inputs are taken by
// value, so the caller may pass the same variables for the object and the foot.
void LOTFUSSPUNKT(const double X[2], const double Y[2], double XP, double YP, double& XF, double& YF);

// Bearing in radians (clockwise from north, [0, 2pi)) of the direction
// (X1, Y1) -> (X2, Y2) in plan: 90 - WINKELGRAD, turned into [0, 360).
double peilung(double X1, double Y1, double X2, double Y2);

// The palette colour (0..15) of colour-cycle index n: 1, 2, 3, 4, 5, 10, 9 for
// 0..6, black (0) for anything else.
int16_t linienfarbePalette(int16_t n);
// The next colour-cycle index: 0..5 -> n + 1, 6 (and anything else) -> 0.
int16_t naechsteFarbe(int16_t n);

} // namespace sections
