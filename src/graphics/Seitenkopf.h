#pragma once

#include <QString>
#include <cstdint>

class clsKOPFFUSS;
namespace ui {
class DrawTarget;
}
namespace vb {
class Guard;
}

// The header and footer of an output page, the same on every page but for
// its number and its count.
namespace graphics {

struct Angaben {
    QString BEARBEITER;
    bool BOKFS = true;
    QString KEN, KOM;
    int16_t SEITE = 1;
    int16_t SEITENANZAHL = 1;
};

// MODE 0: on the page window itself (margins of 7.5 mm top and bottom);
// 1: on the printer. Each step runs in the caller's guard.
void zeichnen(clsKOPFFUSS& k, vb::Guard& g, ui::DrawTarget* fenster, int16_t MODE, const Angaben& a);

} // namespace graphics
