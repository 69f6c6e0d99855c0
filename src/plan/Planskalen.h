#pragma once

// The axis candidate tables of the plan picture (picture 11): candidate
// bounds of the easting (x) and northing (y) axes, candidate ranges and, per
// range, the numbers of tick, grid and labelled intervals. The drawing
// surface snaps automatic bounds to them and widens every range to one of
// them; the settings dialog of the plan offers the same bounds and ranges.

#include "graphics/SeitenAchsen.h"

#include <cstdint>
#include <vector>

namespace plan {

// The lists hold 32-bit whole numbers. The y range lists are copies of the
// x lists.
using PlanSkalen = graphics::SeitenAchsen;

// The tables as every plan page builds them when it loads.
PlanSkalen planSkalen();

// The same lists as plain numbers (the settings dialog fills its choice
// boxes from them).
const std::vector<int32_t>& xMinListe(); // 64 candidate easting bounds
const std::vector<int32_t>& yMinListe(); // 128 candidate northing bounds
const std::vector<int32_t>& diffListe(); // 97 candidate ranges
const std::vector<int32_t>& itListe();   // tick intervals per range
const std::vector<int32_t>& zlListe();   // labelled intervals per range

// The reduction of one axis for a fresh picture record whose window runs
// from lo to hi (site metres): 0 while the candidates fit the window as it
// is, that is while the range they widen it to is at most ten times its
// extent. Site coordinates beyond the fine candidates (national grid values
// in the millions) would otherwise widen a plan of a few hundred metres to
// millions of metres; they get a round figure below lo instead (a multiple
// of the power of ten that covers the extent, or of a tenth of it,
// whichever gives the smaller range), as a user would type it as Xmod/Ymod.
// y picks the northing lists.
float reduktion(const PlanSkalen& t, bool y, float lo, float hi);

} // namespace plan
