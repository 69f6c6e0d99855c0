// The site plan's hydrograph gauges: a symbol by the kind of series, labelled
// with label and measured quantity as the record asks, and their legend rows.

#include "plan/Lageplan_Zeichnung.h"

namespace plan {

void Lageplan::ganglinien(Zeichnung& z)
{
    vb::Guard& g = z.g;
    clsBILD& b = z.b;
    int16_t BOG = 0;
    g([&] { d_.E2->DTVI(QStringLiteral("BOG"), BOG); });
    if (BOG == 1) {
        int16_t BOKENG = 0;
        g([&] { d_.E2->DTVI(QStringLiteral("BOKENG"), BOKENG); });
        QList<Zeile> pegel;
        g([&] { pegel = zeilenLesen(*d_.E7, false, QStringLiteral("GTYP"), true); });
        int art = 0; // 1 head or pore pressure drawn, 2 water quantity, 3 both
        for (const Zeile& o : pegel) {
            int16_t PSTYP = 0;
            if (o.TYP == 0 || o.TYP == 1) {
                PSTYP = 2;
                art = art < 2 ? 1 : 3;
            } else if (o.TYP == 2) {
                PSTYP = 1;
                art = art == 0 || art == 2 ? 2 : 3;
            } else {
                continue;
            }
            g([&] {
                SingleFeld X{o.RW}, Y{o.HW};
                if (BOKENG == 1)
                    b.POLYGON(X, Y, 1, PSTYP, 0, o.KEN + QStringLiteral(", ") + o.KENMG, 6);
                else
                    b.POLYGON(X, Y, 1, PSTYP);
            });
        }
        if (art == 1 || art == 3) {
            legendenSymbol(z, z.r, 2);
            legendenText(z, z.r, QStringLiteral("    hydr. H. / Porenw.dr."));
            z.r += 3;
        }
        if (art == 2 || art == 3) {
            g([&] { b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(2)); });
            legendenSymbol(z, z.r, 1);
            legendenText(z, z.r, QStringLiteral("    Wassermenge"));
            z.r += 3;
        }
    }
}

} // namespace plan
