/*
 * Compares the bounds a finished clsGRAFIK drawing used with those in its picture record and
 * stores the ones that differ, handling the X and Y axes independently.
 */
#include "pages/Bildfenster.h"

#include "data/clsDATEN.h"
#include "graphics/clsGRAFIK.h"

namespace pages {

void fensterZurueckschreiben(const clsBILD& b, clsDATEN& G0, int16_t IDOBJEKT)
{
    // The cast gives null for other kinds of surface, which then leave the record untouched.
    const auto* g = dynamic_cast<const clsGRAFIK*>(&b);
    if (!g || !g->bildVorhanden())
        return;
    const clsGRAFIK::Bildsatz& s = g->bildsatz();
    const QString ido = QStringLiteral("IDOBJEKT");
    const auto schreiben = [&](const char* spalte, float gezeichnet) {
        float gespeichert = 0;
        G0.DTVS(QString::fromLatin1(spalte), gespeichert, ido, IDOBJEKT);
        if (gespeichert != gezeichnet)
            G0.DVTS(QString::fromLatin1(spalte), gezeichnet, ido, IDOBJEKT);
    };
    if (g->ESKTX() != 1) {
        schreiben("XMIN", s.XMIN + g->EXMOD());
        schreiben("XMAX", s.XMAX + g->EXMOD());
    }
    if (g->ESKTY() != 1) {
        schreiben("YMIN", s.YMIN + g->EYMOD());
        schreiben("YMAX", s.YMAX + g->EYMOD());
    }
}

} // namespace pages
