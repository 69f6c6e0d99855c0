#pragma once

// The axis candidate tables of the section picture (picture 21): bound
// values, allowed ranges and, per range, the numbers of tick, grid and label
// intervals of the station axis (x) and the height axis (y). The surface
// snaps the automatic bounds to them (graphics::ACHSTEILUNG); the section
// settings dialog offers the same bounds and ranges.

#include "graphics/SeitenAchsen.h"

namespace sections {

// Whole numbers are 16-bit integers, the values with a half doubles.
// The height interval lists are shorter than ELYDIFF: the ranges 10000 m
// (no grid entry), 15000 m and 20000 m have no complete set of counts.
using SchnittSkalen = graphics::SeitenAchsen;

// The tables as the section page builds them when it loads.
SchnittSkalen schnittSkalen();

} // namespace sections
