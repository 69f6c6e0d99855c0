#pragma once

// The figures that the screen surface and the CAD surface draw by the same
// rules: the joining of a polyline's points, its label and arrows, the chord
// chain of an arc, the arrowhead and the special figures. They reach a
// surface only through the drawing-surface interface, so that each surface
// keeps its own lines, colours and clipping.

#include "graphics/Geometrie.h"
#include "graphics/clsBILD.h"

#include <QVector>
#include <cmath>
#include <cstdint>
#include <functional>

namespace graphics {

// One line in page millimetres, from (x1, y1) to (x2, y2).
using LinieZeichnen = std::function<void(float x1, float y1, float x2, float y2)>;

// Joins the page points of a polyline by the joining kind (EPTYP): 0 straight
// sides (BOL: per-side switches, Empty for all), 1, 2, 4 to 8 the step lines
// closed to the anchor (xa, ya). Kind 3 and unknown kinds draw nothing here.
// A step kind with fewer points than it needs raises error 9.
void polygonVerbinden(int16_t art, const QVector<float>& x, const QVector<float>& y, float xa, float ya,
                      const vb::Variant& BOL, const LinieZeichnen& linie);

// Where and how the label of a polyline stands (LAGETEXT 0..14).
struct Beschriftung {
    float x = 0, y = 0;
    int16_t AL = 0, ARX = 0, ARY = 0;
};
// False: no label for this code, or no side for a parallel label.
bool polygonBeschriftung(int16_t LAGETEXT, const QVector<float>& x, const QVector<float>& y, Beschriftung& b);

// The arrowheads of a polyline by LAGEPFEIL, in drawing order, each as the
// point it comes from and the tip.
struct Pfeilpaar {
    int von = 0, spitze = 0;
};
QVector<Pfeilpaar> polygonPfeile(int16_t LAGEPFEIL, int n);

// Page angle (y down) of the arc angle al on axes in the directions OX, OY.
float seitenWinkel(int16_t OX, int16_t OY, float al);

// Angles of a chain of 10-degree chords from W1 to W2 (the last one ending
// on W2); equal ends give one whole turn.
QVector<float> sehnenWinkel(float W1, float W2);

// The chord chain of the arc AL1 -> AL2 (arc angles) on axes OX, OY: the page
// angle it starts at and the angles of its chords.
struct Sehnenzug {
    float anfang = 0;
    QVector<float> winkel;
};
Sehnenzug sehnenzug(int16_t OX, int16_t OY, float AL1, float AL2);
// Its chords on the circle (xm, ym, rp).
void sehnenZeichnen(float xm, float ym, float rp, const QVector<float>& winkel, const LinieZeichnen& linie);

// An arrowhead with its tip on (XP2, YP2), pointing away from (XP1, YP1):
// three lines, with the box "Pfeil" on errors.
void pfeilspitze(float XP1, float YP1, float XP2, float YP2, const LinieZeichnen& linie);

// More turns than this no angle of a page has; beyond them an angle is
// brought round at once.
constexpr float kVieleWindungen = 1000;

// An angle brought into 0..2 pi by whole turns; values inside stay. Inline:
// every circle takes two.
inline float imVollkreis(float a)
{
    if (!std::isfinite(a) || (a >= 0 && a <= ZWEIPI))
        return a;
    // Turn by turn, as the arcs of a page always were; a far angle (1e30),
    // which a turn no longer moves, by the remainder at once.
    if (std::fabs(a) > kVieleWindungen * ZWEIPI) {
        a = std::fmod(a, ZWEIPI);
        return a < 0 ? a + ZWEIPI : a;
    }
    while (a < 0)
        a += ZWEIPI;
    while (a > ZWEIPI)
        a -= ZWEIPI;
    return a;
}

// The picture's margins and scroll offsets, mm, as SKALEN left them.
struct Raender {
    float RL = 0, RR = 0, RO = 0, RU = 0;
    float XVERSATZ = 0, YVERSATZ = 0;
};
// The page position of a text's point, in place: KO 1 world coordinates
// (logarithms taken on logarithmic axes), 2 page mm from the picture's
// corner shifted by the scroll offsets, any other value page mm.
void textPunkt(clsBILD& b, const Raender& r, int16_t KO, float& X, float& Y);
// The box a text's point is tested against: the plot area (KO 1) or the
// whole picture, widened by 1 mm.
Box textBox(const clsBILD& b, const Raender& r, int16_t KO);

// Centre, end points and radius of an arc on the page (KREIS): KO 0 page
// mm, 1 world coordinates, 2 page mm from the picture's corner shifted by
// the scroll offsets. False for any other KO. Without mitEnden the end
// points of a page arc are left 0 (they are only wanted for its arrowheads).
struct KreisLage {
    float XP = 0, YP = 0, XA = 0, YA = 0, XB = 0, YB = 0;
    double RP = 0;
};
bool kreisLage(clsBILD& b, const Raender& r, double KO, float XM, float YM, float R, float AL1, float AL2, KreisLage& k,
               bool mitEnden = true);

// Drawing in one axis's own terms, along it (u) and across it (v): for the
// x axis u is the page's x, for the y axis its y, with texts at 90 degrees.
// Lines are thin, texts aligned by ary across the axis.
struct Achszeichnung {
    clsBILD& b;
    bool x;
    int16_t ary;
    void linie(float u1, float v1, float u2, float v2) const;
    void text(float u, float v, const QString& s) const;
};

// The picture's scales, as the special figures read them.
struct Massstab {
    float MX = 0, MY = 0;
    int16_t OY = 1;
};

// The special figures, built from the surface's own members.
void gelaendeschraffur(clsBILD& b, const Massstab& m, float X1, float Y1, float H1, int16_t ANS, float BE, int16_t KO);
void kotendreieck(clsBILD& b, const Massstab& m, float X, float Y, float& DH, float RIWI, int16_t GW, int16_t VOLL);
void lastflaechen(clsBILD& b, SingleFeld& X, SingleFeld& Y, const LastFeld& P, int16_t IT);
void schnittkraft(clsBILD& b, float X1, float Y1, float X2, float Y2, float SHHH, int16_t TYP, int16_t SY);

} // namespace graphics
