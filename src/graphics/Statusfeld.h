#pragma once

namespace graphics {

// The main window's status-bar panels that are commands (stbMAIN, counted
// from 1): OK and ABBRECHEN while the record input is open, ANZEIGEN to
// SCHLIESSEN while pages are.
struct Statusfeld {
    enum Nummer : int {
        OK = 8,
        ABBRECHEN = 9,
        ANZEIGEN = 10,
        DRUCKEN = 11,
        KOPIE = 12,
        WORD = 13,
        AUTOCAD = 14,
        SCHLIESSEN = 15,
    };
};

} // namespace graphics
