#pragma once

// Where a page's drawing goes, as the page's window chooses it: the target
// (picture box, printer or CAD document), the scroll bars that carry its
// visible part, and where on the sheet it stands. A renderer binds its
// surface to it and needs nothing else of the window.

#include "graphics/clsBILD.h"

#include <cstdint>
#include <optional>

class QScrollBar;
namespace vb {
class Guard;
}

namespace pages {

struct Zeichenziel {
    BildZiel objekt;
    QScrollBar *xBalken = nullptr, *yBalken = nullptr;
    // The shift of the picture on the sheet, mm.
    float XDL = 0, YDO = 0;
    // The size of the picture on the sheet, mm (not on the screen, which
    // takes its picture box's).
    std::optional<float> LX, LY;
    // A CAD document: without its picture record nothing of the picture goes in.
    bool dokument = false;
};

// Binds the surface to the record ID, the picture bild and the target, each
// a step of g.
void binden(vb::Guard& g, clsBILD& b, int32_t ID, int16_t bild, const Zeichenziel& ziel);

} // namespace pages
