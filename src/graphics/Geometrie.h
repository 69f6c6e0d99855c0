#pragma once

// The arithmetic of the drawing surfaces, kept free of any target and of the
// database, so that the screen/printer surface and the CAD surface share it
// and tests reach it without a project.

#include <QString>
#include <QVector>
#include <cstdint>

namespace vb {
class Variant;
}

namespace graphics {

// A string that lives as long as the program, handed out without a reference
// count: copying it (the guard of every drawing call copies its title and
// prefix) then costs no atomic operation. dauerhaft must outlive every copy.
inline QString ungezaehlt(const QString& dauerhaft)
{
    return QString::fromRawData(dauerhaft.constData(), dauerhaft.size());
}

// Single-precision constants the drawing code uses throughout.
inline constexpr float PI = 3.1415927f;
inline constexpr float ZWEIPI = 6.2831855f;
inline constexpr float GRAD = 0.017453292f;

// Value at x of the line through (x1, y1) and (x2, y2). Equal x values show
// "Division durch Null!" and give 0.
float LININT(float x1, float x2, float x, float y1, float y2);
float MINIMUM(float a, float b);
// Single division as the run time does it: a zero divisor is error 11 (0/0
// the overflow error). Inline: every coordinate goes through it.
[[noreturn]] void teilenDurchNull(float a);
inline float teile(float a, float b)
{
    if (b == 0)
        teilenDurchNull(a);
    return a / b;
}
// Cuts of a circle with the vertical line x (KREISSCHNITTV) or the horizontal
// line y (KREISSCHNITTH); the smaller value first. False leaves xs untouched.
bool KREISSCHNITTV(float xm, float ym, float r, float x, float ys[2]);
bool KREISSCHNITTH(float xm, float ym, float r, float y, float xs[2]);
float LOG10(float x);
// Direction of (x1,y1)->(x2,y2) in [0, 2pi).
float RICHTUNGSWINKEL(float x1, float y1, float x2, float y2);

// Scales from the window when they are not stored (0).
void MASSSTAB(float XMIN, float XMAX, float YMIN, float YMAX, float ELX, float ELY, float RL, float RR, float RU,
              float RO, float MYMX, float& MX, float& MY);

// Range and division of one axis. The tables are lists held in Variants.
void ACHSTEILUNG(int16_t NR, bool BOMIN, bool BOMAX, int16_t SKT, const QVector<float>& WERTE, float& AMIN, float& AMAX,
                 QVector<float>& TEILUNG, QVector<float>& GITTER, int16_t& NIT, int16_t& GITN, int16_t& NGIT,
                 int16_t& NZL, const vb::Variant& TMIN, const vb::Variant& TDIFF, const vb::Variant& TIT,
                 const vb::Variant& TGIT, const vb::Variant& TZL, int dekadenStart = -20);

// Where SKALEN draws one axis on the page, from the transformed corners
// (XMIN, YMIN) -> (XP1, YP1) and (XMAX, YMAX) -> (XP2, YP2) and the axis
// directions OX, OY. "Along" is x for the x axis and y for the y axis,
// "across" the other one. Mode 1 puts the axis on the plot's near edge
// (bottom, left), -1 on its far edge, n > 1 and n < -1 |n| mm outside the
// near or far edge.
struct Achslage {
    float von = 0, bis = 0;     // the axis line along: the corners
    float quer1 = 0, quer2 = 0; // a grid line across: the other corners
    float titel = 0;            // the title's centre along
    float linie = 0;            // the axis line across
    float d = 1;                // across, away from the plot: ticks, labels, title
    int16_t ary = 0;            // the labels' alignment across
};
Achslage achslage(bool xAchse, int16_t modus, int16_t OX, int16_t OY, float XP1, float YP1, float XP2, float YP2);
// The next tick index that gets a grid line (or a label) when anzahl of the
// nteil intervals get one.
int naechsteMarke(int index, int nteil, int anzahl);
// Distance of the axis title from the axis line: nearer when a linear axis
// has at most one label.
float titelAbstand(int16_t skt, int16_t nzl);

// A list held in a Variant copied into a list of its own; anything else as it is.
vb::Variant variantKopie(const vb::Variant& v);
// The default tables of an axis of the given length: bounds (0, laenge),
// range (laenge), one tick interval, no grid, no labels.
void achsTabellen(float laenge, vb::Variant& tmin, vb::Variant& tdiff, vb::Variant& tit, vb::Variant& tgit,
                  vb::Variant& tzl);

// Colour value of entry c of the classic 16-colour palette; error 9 outside 0..15.
int32_t palette(int32_t c);

// SKALEN's data arguments: each Empty or a list of Singles. A wrong one shows
// the box "Skalen" and gives false; otherwise the working copies (an Empty
// argument becomes the one value 0).
bool skalenDaten(const vb::Variant& X, const vb::Variant& Y, QVector<float>& xd, QVector<float>& yd);

// A closed rectangle in page millimetres.
struct Box {
    float links = 0, oben = 0, rechts = 0, unten = 0;
    bool enthaelt(float x, float y) const { return x >= links && x <= rechts && y >= oben && y <= unten; }
};

// True when the whole box lies inside the circle (xm, ym, r): nothing of the
// circle shows in it.
bool boxImKreis(const Box& box, float xm, float ym, double r);

// The part of a line inside the box. False: nothing to draw. The points come
// back ordered from left to right.
bool linieKappen(const Box& box, float& x1, float& y1, float& x2, float& y2);
// Corners of a filled rectangle clamped into the box (no interpolation).
bool rechteckKappen(const Box& box, float& x1, float& y1, float& x2, float& y2);

// One arc for the target's circle primitive: display angles, counter-clockwise.
struct Bogen {
    float start = 0, ende = 0;
};

// Visible pieces of the arc H1 -> H2 (page angles, decreasing; H1 == H2 the
// whole circle) of the circle (xm, ym, rp) that crosses the border of box.
void bogenKappen(float xm, float ym, float rp, const Box& box, float H1, float H2, QVector<Bogen>& out);

// Points chosen by a PSIT/PNR code among n points.
QVector<int> punktAuswahl(int code, int n);

// Number formats with digit placeholders ("####0", "#0.00", "#.##"), with
// the locale's decimal separator.
QString formatZahl(double wert, const QString& muster);

// Label of a logarithmic axis: 10 to the exponent in the format, without a
// decimal separator at its end.
QString logBeschriftung(float exponent, const QString& muster);
// Element i of a tick or grid list; error 9 outside it.
float listenWert(const QVector<float>& l, int i);

// The brace markup of drawn texts.
namespace textcode {

// One run of a text: plain text, a character code, or a group's characters.
struct Lauf {
    bool gruppe = false;
    QString code; // group code ("c", "g", "h", "t", "gh", "gt", "s", ...)
    QString text; // the characters drawn (for "c" the one character)
};

// Reads the next run from position p (characters consumed). Returns false at
// the end of the text or where a "{" has no "," after it (the rest is
// dropped). Throws vb::RuntimeError for counts that cannot be read; p is then
// moved past the faulty group.
bool naechsterLauf(const QString& text, int& p, bool& nachGruppe, Lauf& lauf);

// Font slot of a run; other codes keep the previous slot.
int schriftSlot(const Lauf& lauf, int bisher);

// The text with every complete group removed, for measuring.
QString ohneGruppen(const QString& text);

// A number with an exponent written as a power of ten with a superscript.
QString exponentSchreiben(const QString& text);

// All runs of a text (stops silently at the first faulty group).
QVector<Lauf> zerlegen(const QString& text);

} // namespace textcode

} // namespace graphics
