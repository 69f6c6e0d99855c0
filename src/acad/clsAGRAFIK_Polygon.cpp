#include "acad/clsAGRAFIK.h"

#include "graphics/Figuren.h"
#include "platform/cad/Cad.h"
#include "platform/vb/Errors.h"

// Polylines: the joining of the points, then marks, numbers, label and
// arrowheads, all as entities of the CAD document.

namespace {

const QString kPrefix = vb::errorPrefix();

// The colour index of a palette index or of a palette colour value; any
// other value stays as it is.
int32_t polygonFarbe(int32_t farbe)
{
    for (int i = 0; i < 16; ++i)
        if (farbe == i || farbe == graphics::palette(i))
            return clsAGRAFIK::farbNummer(i);
    return farbe;
}

} // namespace

void clsAGRAFIK::POLYGON(SingleFeld& X, SingleFeld& Y, int16_t PSIT, int16_t PSTYP, int16_t PNR, const QString& TEXT,
                         int16_t LAGETEXT, int16_t LAGEPFEIL, bool FARBEN, const vb::Variant& BOL)
{
    vb::Guard g(QStringLiteral("Polygon"), kPrefix);
    // The caller's arrays stay as they are: the logarithms go into a copy.
    SingleFeld x = X, y = Y;
    g([&] {
        for (int i = 0; i <= x.UBound(); ++i) {
            if (esktx_ == 1)
                x(i) = graphics::LOG10(x(i));
            if (eskty_ == 1)
                y(i) = graphics::LOG10(y(i));
        }
    });
    const vb::Variant alteFarbe = FARBNUMMER;
    g([&] {
        if (!FARBEN)
            return;
        static const int nachTyp[8] = {1, 2, 3, 4, 5, 10, 9, 0};
        int32_t f = aktuelleFarbe();
        if (PSTYP >= 0 && PSTYP <= 7)
            f = graphics::palette(nachTyp[PSTYP]);
        FARBNUMMER = vb::Variant(polygonFarbe(f));
    });
    float xa = 0, ya = 0;
    g([&] { KOORDTRANS(g0_.XMIN, g0_.YMIN, xa, ya); });
    QVector<float> px, py;
    g([&] {
        const int n = x.UBound() + 1;
        px.resize(n);
        py.resize(n);
        for (int i = 0; i < n; ++i)
            KOORDTRANS(x(i), y(i), px[i], py[i]);
    });
    const int n = int(px.size());
    const graphics::Box box = plotBox();
    // On or outside the plot box counts as outside.
    auto draussen = [&](int i) {
        return px[i] <= box.links || px[i] >= box.rechts || py[i] <= box.oben || py[i] >= box.unten;
    };
    g([&] {
        const int art = eptyp_;
        if (art == 3) {
            for (int i = 0; i < n; ++i) {
                if (ebogrenzen_ && draussen(i))
                    continue;
                cad::PointEntity* p = modellbereich()->AddPoint(punkt(px[i], py[i]));
                p->setColor(aktuelleFarbe());
                p->Update();
            }
            return;
        }
        if (x.LBound() == -1 && (art == 1 || art == 2 || (art >= 4 && art <= 8)))
            KOORDTRANS(x(-1), y(-1), xa, ya);
        graphics::polygonVerbinden(art, px, py, xa, ya, BOL,
                                   [this](float a, float b, float c, float d) { LINIE(a, b, c, d); });
    });
    g([&] {
        if (PSIT == 0)
            return;
        for (int i : graphics::punktAuswahl(PSIT, n))
            if (!(ebogrenzen_ && draussen(i)))
                SYMBOLE(px[i], py[i], PSTYP, 0);
    });
    g([&] {
        if (PNR == 0)
            return;
        for (int i : graphics::punktAuswahl(PNR, n))
            this->TEXT(px[i] + 1, py[i] - 1, QString::number(i), 0, 0, 0, 0);
    });
    g([&] {
        graphics::Beschriftung b;
        if (!TEXT.isEmpty() && graphics::polygonBeschriftung(LAGETEXT, px, py, b))
            this->TEXT(b.x, b.y, TEXT, 0, b.AL, b.ARX, b.ARY);
    });
    g([&] {
        for (const graphics::Pfeilpaar& p : graphics::polygonPfeile(LAGEPFEIL, n))
            PFEIL(px[p.von], py[p.von], px[p.spitze], py[p.spitze]);
    });
    if (FARBEN)
        FARBNUMMER = alteFarbe;
}
