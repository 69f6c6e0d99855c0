#pragma once

// What tells the drawn pages apart in what the page base does for them: one
// row a page, found by the page's kind.

#include "graphics/clsSEITE.h"

#include <QString>

#include <cstdint>

namespace pages {

using graphics::Seitentyp;

struct Seitenart {
    Seitentyp typ;
    const char* name;       // the window's object name
    int16_t SEITE;          // the page number in header and footer
    const char* bild;       // the picture's number: picBILD<bild>, its Tag
    int32_t farbe;          // the picture's colour
    bool leisten;           // the picture has the scroll bars hscBILD<bild> and vscBILD<bild>
    bool kreisMitSkalen;    // a circle tool gets the surface's scale types (else 0, 0)
    bool escSchliesst;      // Esc closes the pages (status-bar command 15)
    bool nachAbbruchNeu;    // a cancelled print draws the screen picture again
    const char* exportText; // SEITEA's text in the export dialog
    const char* tooltip;    // the picture's tooltip, %1 and %2 the position
};

// The row of that page.
const Seitenart& seitenart(Seitentyp typ);

} // namespace pages
