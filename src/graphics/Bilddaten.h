#pragma once

// What a drawing surface reads from the project database: the active record,
// the picture record G0 with the scales SKALEN fixes from it, and the
// annotations stored for a picture.

#include <QString>
#include <QVector>
#include <cstdint>

#include <functional>

class clsBILD;
class clsDATEN;
namespace vb {
class Guard;
}

namespace graphics {

// The ID of the first record whose AKT is true (0 when there is none), read
// through the run's project connection; error 91 without an open one.
int32_t aktiverDatensatz();

// The picture record G0 of a surface and the scale state SKALEN fixes.
struct Bildsatz {
    int16_t OX = 0, OY = 0;
    float RL = 0, RR = 0, RO = 0, RU = 0;
    float XMIN = 0, XMAX = 0, YMIN = 0, YMAX = 0;
    float MYMX = 0, MX = 0, MY = 0;
    float XVERSATZ = 0, YVERSATZ = 0; // scroll offsets, mm
};

// What SKALEN's reading of the picture record takes from a surface.
struct Bildlage {
    int16_t IDOBJEKT = 0, NR = 0;
    float ELX = 0, ELY = 0;
    int16_t EXYIT = 0, ESKTX = 0, ESKTY = 0;
    bool BOXMIN = false, BOXMAX = false, BOYMIN = false, BOYMAX = false;
    float EXMOD = 0, EYMOD = 0; // world offsets taken off before and added back after
    // The surface's division of an axis (mode, automatic lower and upper bound).
    std::function<void(int16_t nr, bool bomin, bool bomax)> teileX, teileY;
};

// The surface's settings that the reading takes, without the axis divisions.
Bildlage bildlage(const clsBILD& bild, int16_t NR);

// SKALEN from the picture record to the scales: reads G0 through d (bound to
// the table and the owner record), divides and couples the axes, writes the
// automatic bounds back; unless NR is 1 or 2 it also takes the logarithms and
// fixes and writes back the scales. Each step is guarded by g. False when
// SKALEN ends here: mode 1 or 2, Cancel, or a failed read or write (then a
// box titled "Skalen" with number 0 and the prefix given). A write that could
// not be made ends it as a failed read does, before any later write, and sets
// verweigert: the surface then draws nothing with values that are not stored.
bool bildsatzLesen(vb::Guard& g, clsDATEN& d, const Bildlage& l, Bildsatz& b, QVector<float>& xd, QVector<float>& yd,
                   const QString& prefix, bool& verweigert);

// Draws the annotations stored for picture ido of record eid (texts G1,
// polylines G2_1/G2_2, arcs G3) through the surface's own TEXT, POLYGON and
// KREIS, each step guarded by g, and restores the default text and line
// settings. linien sets the line settings of a stored line (style, width as
// stored, colour value).
using LinienStil = std::function<void(int16_t art, float breite, int32_t farbe)>;
void anmerkungenZeichnen(clsBILD& bild, vb::Guard& g, int32_t eid, int16_t ido, const LinienStil& linien);

} // namespace graphics
