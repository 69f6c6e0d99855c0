/*
 * Passes a Zeichenziel to a drawing surface, after the record and picture number.
 */
#include "pages/Zeichenziel.h"

#include "platform/vb/Errors.h"

namespace pages {

void binden(vb::Guard& g, clsBILD& b, int32_t ID, int16_t bild, const Zeichenziel& ziel)
{
    g([&] {
        b.EID(ID);
        b.EIDOBJEKT(bild);
    });
    g([&] {
        b.EOBJEKT(ziel.objekt);
        b.EXBALKEN(ziel.xBalken);
        b.EYBALKEN(ziel.yBalken);
        b.EXDL(ziel.XDL);
        b.EYDO(ziel.YDO);
        // Only an empty optional skips the call; a size of 0 is passed on.
        if (ziel.LX)
            b.ELX(*ziel.LX);
        if (ziel.LY)
            b.ELY(*ziel.LY);
    });
}

} // namespace pages
