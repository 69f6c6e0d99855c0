// The site plan's sections: each a polyline through its points, labelled,
// with its sides and points numbered as the record asks.

#include "plan/Lageplan_Zeichnung.h"

namespace plan {

void Lageplan::schnitte(Zeichnung& z)
{
    vb::Guard& g = z.g;
    clsBILD& b = z.b;
    QList<Zeile> punkte;
    g([&] { punkte = zeilenLesen(*d_.E3, true); });
    for (qsizetype a = 0; a < punkte.size() && !g.cancelled();) {
        qsizetype e = a;
        while (e < punkte.size() && punkte[e].I1 == punkte[a].I1)
            ++e;
        const int n = int(e - a);
        SingleFeld X, Y;
        X.ReDim(0, n - 1);
        Y.ReDim(0, n - 1);
        QString text;
        bool lueckenlos = true;
        for (int k = 0; k < n; ++k) {
            const Zeile& p = punkte[a + k];
            X(k) = p.RW;
            Y(k) = p.HW;
            lueckenlos = lueckenlos && p.I2 == k;
            if (p.I2 == 0 && z.BOSCHNR == 1)
                text = p.KEN;
        }
        if (z.BOSNR == 1) {
            for (int k = 1; k < n; ++k)
                g([&] {
                    SingleFeld X2{X(k - 1), X(k)}, Y2{Y(k - 1), Y(k)};
                    b.POLYGON(X2, Y2, 0, 0, 0, QString::number(punkte[a + k - 1].I2), 10);
                });
        }
        const int16_t pnr = z.BOPKTNR == 1 && lueckenlos ? int16_t(n) : 0;
        g([&] { b.POLYGON(X, Y, 0, 0, pnr, text, 9); });
        if (z.BOPKTNR == 1 && !lueckenlos) {
            // The points carry their own numbers, which the list index is not.
            for (int k = 0; k < n; ++k)
                g([&] {
                    float xp = 0, yp = 0;
                    b.KOORDTRANS(X(k), Y(k), xp, yp);
                    b.TEXT(xp + 1, yp - 1, QString::number(punkte[a + k].I2));
                });
        }
        a = e;
    }
}

} // namespace plan
