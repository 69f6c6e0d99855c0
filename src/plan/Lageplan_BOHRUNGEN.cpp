// The site plan's boreholes and probings: a symbol at each, labelled as the
// record asks, and their legend row.

#include "plan/Lageplan_Zeichnung.h"

namespace plan {

void Lageplan::punktObjekte(Zeichnung& z, clsDATEN& tabelle, const QString& flag, const QString& kenFlag, int16_t PSTYP,
                            const QString& legende)
{
    vb::Guard& g = z.g;
    clsBILD& b = z.b;
    int16_t BO = 0, BOKEN = 0;
    g([&] { d_.E2->DTVI(flag, BO); });
    if (BO != 1)
        return;
    g([&] { d_.E2->DTVI(kenFlag, BOKEN); });
    QList<Zeile> zeilen;
    g([&] { zeilen = zeilenLesen(tabelle, false); });
    if (zeilen.isEmpty())
        return;
    for (const Zeile& o : zeilen) {
        g([&] {
            SingleFeld X{o.RW}, Y{o.HW};
            if (BOKEN == 1)
                b.POLYGON(X, Y, 1, PSTYP, 0, o.KEN, 6);
            else
                b.POLYGON(X, Y, 1, PSTYP);
        });
    }
    legendenSymbol(z, z.r, PSTYP);
    legendenText(z, z.r, legende);
    z.r += 3;
}

} // namespace plan
