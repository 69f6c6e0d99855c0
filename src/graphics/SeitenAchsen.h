#pragma once

// Axis candidate tables as a page hands them to its drawing surface: bound
// values, allowed ranges and, per range, the numbers of tick, grid and label
// intervals of the x and the y axis.

#include "graphics/clsBILD.h"
#include "platform/vb/Variant.h"

namespace graphics {

// Each member is a list Variant as the surface's ELXMIN ... ELYZL take it.
struct SeitenAchsen {
    vb::Variant ELXMIN, ELXDIFF, ELXIT, ELXGIT, ELXZL;
    vb::Variant ELYMIN, ELYDIFF, ELYIT, ELYGIT, ELYZL;

    void xSetzen(clsBILD& b) const
    {
        b.ELXMIN(ELXMIN);
        b.ELXDIFF(ELXDIFF);
        b.ELXIT(ELXIT);
        b.ELXGIT(ELXGIT);
        b.ELXZL(ELXZL);
    }
    void ySetzen(clsBILD& b) const
    {
        b.ELYMIN(ELYMIN);
        b.ELYDIFF(ELYDIFF);
        b.ELYIT(ELYIT);
        b.ELYGIT(ELYGIT);
        b.ELYZL(ELYZL);
    }
};

} // namespace graphics
