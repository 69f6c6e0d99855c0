// The site plan's point marks: a labelled symbol at each, and their legend row.

#include "plan/Lageplan_Zeichnung.h"

namespace plan {

void Lageplan::punktmarken(Zeichnung& z)
{
    vb::Guard& g = z.g;
    clsBILD& b = z.b;
    g([&] { b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(3)); });
    int16_t BOMG = 0;
    g([&] { d_.E9_5->DTVI(QStringLiteral("BOMG"), BOMG); });
    if (BOMG == 1) {
        QList<Zeile> marken;
        g([&] { marken = zeilenLesen(*d_.E10, false); });
        for (const Zeile& o : marken)
            g([&] {
                SingleFeld X{o.RW}, Y{o.HW};
                b.POLYGON(X, Y, 1, 5, 0, o.KEN, 6);
            });
        if (!marken.isEmpty()) {
            legendenSymbol(z, z.r, 5);
            legendenText(z, z.r, QStringLiteral("    Punktmarkierungen"));
            z.r += 3;
        }
    }
}

} // namespace plan
