#pragma once

// The window a page picture was drawn with, kept in its picture record.
// SKALEN widens a stored range that is no candidate to the next one without
// writing it back (only automatic bounds are written); everything that
// converts positions from the record alone (the annotation tools, the
// legends, the settings dialogs) would then work with a window other than
// the one on screen.

#include <cstdint>

class clsBILD;
class clsDATEN;

namespace pages {

// Writes the bounds the screen or printer surface b drew with (its
// reductions added back) into the G0 row IDOBJEKT of the accessor, each only
// where the stored value differs. A CAD surface or a logarithmic axis is
// left alone.
void fensterZurueckschreiben(const clsBILD& b, clsDATEN& G0, int16_t IDOBJEKT);

} // namespace pages
