#pragma once

// What the parts of one drawing of picture 11 share (Lageplan_*.cpp).

#include "data/clsDATEN.h"
#include "graphics/clsBILD.h"
#include "plan/Lageplan.h"
#include "platform/vb/Errors.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

namespace plan {

// Colour of entry c of the classic 16-colour palette.
int32_t qbFarbe(int c);

// One row of a placed object (section point, borehole, probing,
// inclinometer, gauge, point mark).
struct Zeile {
    int16_t I1 = 0, I2 = 0, TYP = 0;
    float RW = 0, HW = 0;
    QString KEN, KENMG;
};

// The rows of the record in the accessor's table, in the order of their
// running number (and point number). Only rows that exist: a gap in the
// numbering is no object. One read per column.
QList<Zeile> zeilenLesen(clsDATEN& d, bool punkte, const QString& typ = {}, bool kenmg = false);

struct Lageplan::Zeichnung {
    Zeichnung(vb::Guard& g, clsBILD& b, const Einstellungen& e) : g(g), b(b), e(e) {}

    vb::Guard& g;
    clsBILD& b;
    const Einstellungen& e;
    // The reductions of the coordinates (not on the CAD drawing).
    float ZMIN = 0, ZMAX = 0;
    // Scales and the corner of the window drawn that the legend stands in.
    float MX = 0, MY = 0, XMAX = 0, YMIN = 0;
    // The record's numbering of sections, their points and their sides.
    int16_t BOSCHNR = 0, BOPKTNR = 0, BOSNR = 0;
    // The legend's column and its next row.
    float x0 = 0, r = 9;
    // The inclinometer database: its accessors, when its file is there.
    bool zep = false;
    std::unique_ptr<clsDATEN> zE1, zE3, zA2;

    float zeileY(float rr) const { return YMIN + rr * MY; }
    void fortschritt(float wert) const
    {
        if (e.fortschritt)
            e.fortschritt(wert);
    }
};

} // namespace plan
