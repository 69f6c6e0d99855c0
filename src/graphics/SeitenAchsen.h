#pragma once

// Axis candidate tables as a page hands them to its drawing surface: bound
// values, allowed ranges and, per range, the numbers of tick, grid and label
// intervals of the x and the y axis.

#include "graphics/clsBILD.h"
#include "platform/vb/Variant.h"

#include <QString>

#include <cstdint>

namespace graphics {

// What a page chooses for one of its axes beside the tables: the switches
// that take the lower and upper bound from the data, the axis place and the
// title.
struct SeitenAchse {
    bool BOMIN = false, BOMAX = false;
    int16_t AXE = 1;
    QString TEXT;
};

// Each member is a list Variant as the surface's ELXMIN ... ELYZL take it.
struct SeitenAchsen {
    vb::Variant ELXMIN, ELXDIFF, ELXIT, ELXGIT, ELXZL;
    vb::Variant ELYMIN, ELYDIFF, ELYIT, ELYGIT, ELYZL;

    // The x axis as the page chose it, linear, with the tables and whole
    // numbers at its ticks.
    void xSetzen(clsBILD& b, const SeitenAchse& x) const
    {
        b.EBOXMIN(x.BOMIN);
        b.EBOXMAX(x.BOMAX);
        b.EAXEX(x.AXE);
        b.ESKTX(0);
        b.ELXMIN(ELXMIN);
        b.ELXDIFF(ELXDIFF);
        b.ELXIT(ELXIT);
        b.ELXGIT(ELXGIT);
        b.ELXZL(ELXZL);
        b.ETEXTX(x.TEXT);
        b.ESKZX(QStringLiteral("0"));
    }
    // The y axis likewise, its ticks numbered as the x axis's.
    void ySetzen(clsBILD& b, const SeitenAchse& y) const
    {
        b.EBOYMIN(y.BOMIN);
        b.EBOYMAX(y.BOMAX);
        b.EAXEY(y.AXE);
        b.ESKTY(0);
        b.ELYMIN(ELYMIN);
        b.ELYDIFF(ELYDIFF);
        b.ELYIT(ELYIT);
        b.ELYGIT(ELYGIT);
        b.ELYZL(ELYZL);
        b.ETEXTY(y.TEXT);
        b.ESKZY(b.ESKZX());
    }
};

} // namespace graphics
