#include "acad/clsAGRAFIK.h"

#include "graphics/Figuren.h"
#include "platform/cad/Cad.h"
#include "platform/vb/Errors.h"

#include <array>
#include <cmath>

// The figures of the CAD surface: lines and rectangles, arrowheads, point
// symbols, texts and the special figures. Everything is drawn in page
// millimetres with y downwards; the export run turns the page right side up.

namespace {

const QString kPrefix = vb::errorPrefix();
const QString kPrefixFehlerNr = vb::errorPrefix(false, vb::PrefixForm::Colon) + QStringLiteral("\nFehlerNr. ");

double aufTausendstel(double v) { return vb::roundHalfEven(v * 1000) / 1000; }

// A line cut at the box starts on the edge where it enters: the left, lower,
// right or upper edge, in this order of preference, and a vertical line on
// the upper edge when it crosses both; so a dashed line starts there. A
// horizontal line always runs from left to right. True
// when the cut line (c1, c2), ordered from left to right, is to run from c2
// to c1. (p1, p2) are the ends before the cut, ordered the same way.
bool einstiegHinten(const graphics::Box& box, float p1x, float p1y, float p2x, float p2y, float c1x, float c1y,
                    float c2x, float c2y)
{
    if (box.enthaelt(p1x, p1y) && box.enthaelt(p2x, p2y))
        return false;
    if (c1x == c2x) {
        const float kante = std::min(p1y, p2y) <= box.oben ? box.oben : box.unten;
        return c2y == kante && c1y != kante;
    }
    if (p1y == p2y)
        return false;
    if (c1x == box.links && p1x <= box.links)
        return false;
    const bool unten = (p1y < box.unten && box.unten <= p2y) || (p2y < box.unten && box.unten < p1y);
    auto rang = [&](float x, float y) {
        return (unten && y == box.unten) ? 3 : x == box.rechts ? 2 : y == box.oben ? 1 : 0;
    };
    return rang(c2x, c2y) > rang(c1x, c1y);
}

} // namespace

// ---- entities ------------------------------------------------------------------

int32_t clsAGRAFIK::aktuelleFarbe() const { return FARBNUMMER.isEmpty() ? 256 : FARBNUMMER.toLong(); }

cad::Entity* clsAGRAFIK::linieEintragen(float x1, float y1, float x2, float y2, int32_t farbe, bool mitLinientyp)
{
    cad::LineEntity* l = modellbereich()->AddLine(punkt(x1, y1), punkt(x2, y2));
    l->setColor(farbe);
    if (!LINIENGEWICHT.isEmpty())
        l->setLineweight(LINIENGEWICHT.toLong());
    if (mitLinientyp && !LINIENTYP.isEmpty())
        l->setLinetype(LINIENTYP);
    l->Update();
    return l;
}

void clsAGRAFIK::fuellen(const QList<cad::Entity*>& rand, int32_t farbe)
{
    cad::HatchEntity* h = modellbereich()->AddHatch(1, QStringLiteral("SOLID"), true);
    h->AppendOuterLoop(rand);
    h->setColor(farbe);
    h->Evaluate();
}

void clsAGRAFIK::rechteckEintragen(float x1, float y1, float x2, float y2, int32_t farbe, const graphics::Box& box)
{
    if (ebogrenzen_) {
        if (!graphics::rechteckKappen(box, x1, y1, x2, y2))
            return;
    } else if (!(x2 > x1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const float xs[5] = {x1, x2, x2, x1, x1}, ys[5] = {y1, y1, y2, y2, y1};
    QList<cad::Entity*> rand;
    for (int i = 0; i < 4; ++i)
        rand << linieEintragen(xs[i], ys[i], xs[i + 1], ys[i + 1], farbe);
    fuellen(rand, farbe);
}

void clsAGRAFIK::kreisEintragen(float x, float y, float r, bool gefuellt)
{
    cad::CircleEntity* c = modellbereich()->AddCircle(punkt(x, y), r);
    c->setColor(aktuelleFarbe());
    c->Update();
    if (gefuellt)
        fuellen({c}, aktuelleFarbe());
}

// ---- lines and rectangles -----------------------------------------------------------

void clsAGRAFIK::LINIE(float XP1, float YP1, float XP2, float YP2, const vb::Variant& FB, int16_t BOSK)
{
    const graphics::Box box = BOSK == 1 ? bildBox() : plotBox();
    // The left end first (also when both have the same x); the clipping
    // orders the ends itself.
    float x1 = XP1, y1 = YP1, x2 = XP2, y2 = YP2;
    if (!(x2 > x1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (ebogrenzen_ && ((x1 < box.links && x2 < box.links) || (x1 > box.rechts && x2 > box.rechts) ||
                        (y1 < box.oben && y2 < box.oben) || (y1 > box.unten && y2 > box.unten)))
        return;
    vb::Guard g(QStringLiteral("LINIE"), kPrefixFehlerNr);
    g([&] {
        if (!FB.isEmpty())
            rechteckEintragen(XP1, YP1, XP2, YP2, farbNummer(FB.toLong()), box);
        else if (!ebogrenzen_)
            linieEintragen(x1, y1, x2, y2, aktuelleFarbe());
        else if (graphics::linieKappen(box, XP1, YP1, XP2, YP2)) {
            if (einstiegHinten(box, x1, y1, x2, y2, XP1, YP1, XP2, YP2)) {
                std::swap(XP1, XP2);
                std::swap(YP1, YP2);
            }
            linieEintragen(XP1, YP1, XP2, YP2, aktuelleFarbe());
        }
    });
    nachrichten();
}

void clsAGRAFIK::PFEIL(float XP1, float YP1, float XP2, float YP2)
{
    graphics::pfeilspitze(XP1, YP1, XP2, YP2, [this](float a, float b, float c, float d) { LINIE(a, b, c, d); });
}

// ---- point symbols ------------------------------------------------------------------

void clsAGRAFIK::SYMBOLE(float XP, float YP, int16_t PSTYP, float GROESSE)
{
    vb::Guard g(QStringLiteral("Symbole"), kPrefix);
    const float x = XP, y = YP;
    auto linien = [&](std::initializer_list<std::array<float, 4>> l) {
        for (const auto& s : l)
            LINIE(s[0], s[1], s[2], s[3]);
    };
    g([&] {
        switch (PSTYP) {
        case 0:
            linien({{x, y, x - 0.75f, y - 0.75f},
                    {x, y, x - 0.75f, y + 0.75f},
                    {x, y, x + 0.75f, y - 0.75f},
                    {x, y, x + 0.75f, y + 0.75f}});
            break;
        case 1:
            // A filled rectangle in the colour index as it stands.
            rechteckEintragen(x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f, aktuelleFarbe(), plotBox());
            break;
        case 2:
            linien({{x - 0.5f, y - 0.5f, x - 0.5f, y + 0.5f},
                    {x - 0.5f, y - 0.5f, x + 0.5f, y - 0.5f},
                    {x + 0.5f, y + 0.5f, x - 0.5f, y + 0.5f},
                    {x + 0.5f, y + 0.5f, x + 0.5f, y - 0.5f}});
            break;
        case 3:
        case 4: kreisEintragen(x, y, 0.5f, PSTYP == 3); break;
        case 5:
            linien({{x - 0.7f, y - 0.33f, x + 0.7f, y - 0.33f},
                    {x + 0.7f, y - 0.33f, x, y + 1 - 0.33f},
                    {x - 0.7f, y - 0.33f, x, y + 1 - 0.33f}});
            break;
        case 6:
            linien({{x - 0.75f, y - 0.75f, x + 0.75f, y + 0.75f},
                    {x - 0.75f, y + 0.75f, x + 0.75f, y - 0.75f},
                    {x - 0.75f, y, x + 0.75f, y},
                    {x, y - 0.75f, x, y + 0.75f}});
            break;
        case -1: kreisEintragen(x, y, GROESSE, true); break;
        case -2: {
            // Apex upwards on the page; neither clipped nor given a line type.
            const float h = GROESSE / 2;
            const double l = aufTausendstel(x - h), r = aufTausendstel(x + h), m = aufTausendstel(x);
            const double u = aufTausendstel(y + h), o = aufTausendstel(y - h);
            QList<cad::Entity*> rand;
            rand << linieEintragen(float(l), float(u), float(r), float(u), aktuelleFarbe(), false);
            rand << linieEintragen(float(l), float(u), float(m), float(o), aktuelleFarbe(), false);
            rand << linieEintragen(float(r), float(u), float(m), float(o), aktuelleFarbe(), false);
            fuellen(rand, aktuelleFarbe());
            break;
        }
        default: break;
        }
    });
    nachrichten();
}

// ---- texts ------------------------------------------------------------------------

void clsAGRAFIK::TEXT(float X, float Y, const QString& TEXT, int16_t KO, int16_t AL, int16_t ARX, int16_t ARY)
{
    if (TEXT.isEmpty())
        return;
    vb::Guard g(QStringLiteral("Text"), kPrefix);
    const graphics::Raender r{g0_.RL, g0_.RR, g0_.RO, g0_.RU, g0_.XVERSATZ, g0_.YVERSATZ};
    g([&] { graphics::textPunkt(*this, r, KO, X, Y); });
    const graphics::Box b = graphics::textBox(*this, r, KO);
    // Plain text: the markup's groups go with what stands in their braces.
    const QString kopie = graphics::textcode::ohneGruppen(TEXT);
    if (ebogrenzen_ && !(b.links < X && X < b.rechts && b.oben < Y && Y < b.unten))
        return;
    const double winkel = double(AL) * 0.017453292;
    const double breite = double(kopie.size()) * SCHRIFTHOEHE + 1;
    cad::MTextEntity* t = nullptr;
    g([&] { t = modellbereich()->AddMText(punkt(0, 0), breite, kopie); });
    if (!t)
        return;
    // Made at the origin, turned there and then moved to its point.
    g([&] { t->setHeight(SCHRIFTHOEHE); });
    g([&] { t->Rotate(punkt(0, 0), winkel); });
    g([&] { t->setColor(aktuelleFarbe()); });
    g([&] {
        if (ARX >= 0 && ARX <= 2 && ARY >= 0 && ARY <= 2)
            t->setAttachmentPoint(3 * ARY + ARX + 1);
    });
    g([&] { t->InsertionPoint = punkt(X, Y); });
    g([&] { t->Update(); });
}

// ---- special figures ---------------------------------------------------------------

void clsAGRAFIK::GELAENDESCHRAFFUR(float X1, float Y1, float H1, int16_t ANS, float BE, int16_t KO)
{
    graphics::gelaendeschraffur(*this, graphics::Massstab{g0_.MX, g0_.MY, g0_.OY}, X1, Y1, H1, ANS, BE, KO);
}

void clsAGRAFIK::KOTENDREIECK(float X, float Y, float& DH, float RIWI, int16_t GW, int16_t VOLL)
{
    graphics::kotendreieck(*this, graphics::Massstab{g0_.MX, g0_.MY, g0_.OY}, X, Y, DH, RIWI, GW, VOLL);
}

void clsAGRAFIK::LASTFLAECHEN(SingleFeld& X, SingleFeld& Y, const LastFeld& P, int16_t IT)
{
    graphics::lastflaechen(*this, X, Y, P, IT);
}

void clsAGRAFIK::SCHNITTKRAFT(float X1, float Y1, float X2, float Y2, float SHHH, int16_t TYP, int16_t SY)
{
    graphics::schnittkraft(*this, X1, Y1, X2, Y2, SHHH, TYP, SY);
}
