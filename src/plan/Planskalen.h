#pragma once

// The axis candidate tables of the plan picture (picture 11): candidate
// bounds of the easting (x) and northing (y) axes, candidate ranges and, per
// range, the numbers of tick, grid and labelled intervals. The drawing
// surface snaps automatic bounds to them and widens every range to one of
// them; the settings dialog of the plan offers the same bounds and ranges.

#include "platform/vb/Variant.h"

#include <cstdint>
#include <vector>

namespace plan {

// Each member is a list Variant of 32-bit whole numbers, as the surface's
// ELXMIN ... ELYZL take it. The y range lists are copies of the x lists.
struct PlanSkalen {
    vb::Variant ELXMIN, ELXDIFF, ELXIT, ELXGIT, ELXZL;
    vb::Variant ELYMIN, ELYDIFF, ELYIT, ELYGIT, ELYZL;
};

// The tables as every plan page builds them when it loads.
PlanSkalen planSkalen();

// The same lists as plain numbers (the settings dialog fills its choice
// boxes from them).
const std::vector<int32_t>& xMinListe();  // 64 candidate easting bounds
const std::vector<int32_t>& yMinListe();  // 128 candidate northing bounds
const std::vector<int32_t>& diffListe();  // 97 candidate ranges
const std::vector<int32_t>& itListe();    // tick intervals per range
const std::vector<int32_t>& zlListe();    // labelled intervals per range

} // namespace plan
