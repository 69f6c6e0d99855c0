#include "pages/Seitenarten.h"

#include "platform/ui/Twips.h"

namespace pages {

namespace {

// clang-format off
constexpr Seitenart kSeiten[] = {
    // kind                 name          SEITE picture colour                  bars   circle with Esc     redraw after a
    //                                                                                 scales      closes  cancelled print
    //  export text                         tooltip
    {Seitentyp::mdiSEITE1,  "mdiSEITE1",  1,    "11",   0xFFFFFF,               true,  false,      true,   true,
     "Der Lageplan wird gezeichnet.....",  "RW = %1 m, HW = %2 m"},
    {Seitentyp::mdiSEITE2,  "mdiSEITE2",  2,    "21",   0xFFFFFF,               true,  true,       false,  false,
     "Der Schnitt wird gezeichnet.....",   "LP = %1 m, Tiefe: %2 m"},
    // Printed in its own way: no CAD export, no tooltip.
    {Seitentyp::mdiESEITE1, "mdiESEITE1", 1,    "11",   ui::vbWindowBackground, false, true,       true,   false,
     "",                                   ""},
};
// clang-format on

// Each kind has its row, at the kind's place.
constexpr bool vollstaendig()
{
    int i = 0;
    for (const Seitenart& art : kSeiten)
        if (int(art.typ) != i++)
            return false;
    return i == int(Seitentyp::mdiESEITE1) + 1;
}
static_assert(vollstaendig(), "one row a page kind, in the kinds' order");

} // namespace

const Seitenart& seitenart(Seitentyp typ) { return kSeiten[int(typ)]; }

} // namespace pages
