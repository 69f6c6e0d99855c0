#include "pages/Seitenarten.h"

#include "platform/ui/Twips.h"

#include <stdexcept>

namespace pages {

namespace {

// clang-format off
constexpr Seitenart kSeiten[] = {
    // name        SEITE picture colour                  bars   circle with Esc     redraw after a
    //                                                          scales      closes  cancelled print
    //  export text                         tooltip
    {"mdiSEITE1",  1,    "11",   0xFFFFFF,               true,  false,      true,   true,
     "Der Lageplan wird gezeichnet.....",  "RW = %1 m, HW = %2 m"},
    {"mdiSEITE2",  2,    "21",   0xFFFFFF,               true,  true,       false,  false,
     "Der Schnitt wird gezeichnet.....",   "LP = %1 m, Tiefe: %2 m"},
    // Printed in its own way: no CAD export, no tooltip.
    {"mdiESEITE1", 1,    "11",   ui::vbWindowBackground, false, true,       true,   false,
     "",                                   ""},
};
// clang-format on

} // namespace

const Seitenart& seitenart(const QString& name)
{
    for (const Seitenart& art : kSeiten)
        if (name == QLatin1String(art.name))
            return art;
    throw std::invalid_argument("no page row for " + name.toStdString());
}

} // namespace pages
