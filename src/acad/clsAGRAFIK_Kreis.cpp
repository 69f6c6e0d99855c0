#include "acad/clsAGRAFIK.h"

#include "graphics/Figuren.h"
#include "platform/cad/Cad.h"
#include "platform/vb/Errors.h"

#include <cmath>

// Circles and arcs. The surface draws in page millimetres with y downwards
// while the coordinate system "KELSTOR" (y down, z down) is active, and the
// export run mirrors the page about the x axis afterwards. An arc handed to
// AddArc as (s, e) thus ends up as the arc (s - pi, e - pi) of the finished
// drawing, whose angles are the page's angles as seen (2 pi - page angle).

using graphics::ZWEIPI;

namespace {

const QString kPrefixFehlerNr = vb::errorPrefix(false, vb::PrefixForm::Colon) + QStringLiteral("\nFehlerNr. ");

float einmalReduziert(float a) { return a > ZWEIPI ? a - ZWEIPI : a; }

} // namespace

void clsAGRAFIK::KREIS(float XM, float YM, float R, float AL1, float AL2, int16_t LAGEPFEIL, bool BOKREISP,
                       const vb::Variant& KO)
{
    vb::Guard g(QStringLiteral("KREIS"), kPrefixFehlerNr);
    if (AL2 == 0)
        AL2 = ZWEIPI;
    double ko = 1;
    g([&] { ko = KO.isEmpty() ? 1.0 : KO.toDouble(); });
    graphics::KreisLage k;
    bool koBekannt = true;
    g([&] {
        koBekannt = graphics::kreisLage(*this, {g0_.RL, g0_.RR, g0_.RO, g0_.RU, g0_.XVERSATZ, g0_.YVERSATZ}, ko, XM, YM,
                                        R, AL1, AL2, k);
    });
    if (!koBekannt || g.cancelled())
        return; // no such position kind: nothing to draw
    const float XP = k.XP, YP = k.YP, XA = k.XA, YA = k.YA, XB = k.XB, YB = k.YB;
    const double RP = k.RP;

    const graphics::Box box = plotBox();
    const float rp = float(RP);
    if (ebogrenzen_ && graphics::boxImKreis(box, XP, YP, RP))
        return; // the whole plot lies inside the circle

    // Only a world arc follows the axis directions; one in page millimetres
    // keeps its angles whatever the picture's axes, as on the screen.
    const bool welt = ko == 1;
    const int16_t OX = welt ? g0_.OX : int16_t(1), OY = welt ? g0_.OY : int16_t(1);
    // Page angle of an arc angle, and the sense in which the page angle runs
    // from the start to the end of the arc.
    auto seitenwinkel = [&](float al) { return graphics::seitenWinkel(OX, OY, al); };
    int richtung = ((OX == -1 && OY == 1) || (OX == 1 && OY == -1)) ? 1 : -1;
    float W1 = 0, W2 = 0;

    if (BOKREISP) {
        const graphics::Sehnenzug z = graphics::sehnenzug(OX, OY, AL1, AL2);
        g([&] {
            graphics::sehnenZeichnen(XP, YP, rp, z.winkel,
                                     [this](float a, float b, float c, float d) { LINIE(a, b, c, d); });
        });
        W1 = z.anfang;
        W2 = z.winkel.last();
        richtung = W2 > W1 ? 1 : -1;
    } else {
        // The arc covers the page angles from AE up to AS.
        float AS = seitenwinkel(AL1), AE = seitenwinkel(AL2);
        if (richtung == 1)
            std::swap(AS, AE);
        AS = einmalReduziert(AS);
        AE = einmalReduziert(AE);
        W1 = AS;
        W2 = AE;
        if (ebogrenzen_ &&
            (!(XP + rp > box.links && XP - rp < box.rechts) || YP + rp < box.oben || YP - rp > box.unten))
            return; // the circle's square misses the box
        // One arc, given by its start and span as seen in the finished
        // drawing; a span of a whole turn in single precision is a whole
        // circle.
        auto bogen = [&](double start, double span) {
            if (span <= 1e-6 || span >= double(ZWEIPI) - 1e-5)
                span = 2 * M_PI;
            cad::ArcEntity* a = modellbereich()->AddArc(punkt(XP, YP), RP, start + M_PI, start + span + M_PI);
            stilSetzen(a);
        };
        if (!ebogrenzen_ ||
            (XP - rp >= box.links && XP + rp <= box.rechts && YP - rp >= box.oben && YP + rp <= box.unten)) {
            double span = double(AS) - AE;
            if (span < 0)
                span += ZWEIPI;
            g([&] { bogen(double(ZWEIPI) - AS, span); });
        } else {
            // Cut at the box as angle intervals, as on the screen.
            QVector<graphics::Bogen> stuecke;
            g([&] {
                graphics::bogenKappen(XP, YP, rp, box, graphics::imVollkreis(AS), graphics::imVollkreis(AE), stuecke);
            });
            for (const graphics::Bogen& b : stuecke)
                g([&] { bogen(b.start, double(b.ende) - b.start); });
        }
    }
    g([&] { bogenMarken(LAGEPFEIL, XP, YP, XA, YA, XB, YB, std::fabs(W1 - W2) * rp, richtung); });
    nachrichten();
}

void clsAGRAFIK::bogenMarken(int16_t LAGEPFEIL, float xm, float ym, float xa, float ya, float xe, float ye,
                             float laenge, int richtung)
{
    if (LAGEPFEIL < 1 || LAGEPFEIL > 5)
        return;
    // The tail of an arrowhead lies on the tangent at the end point, one arc
    // length away: ahead along the arc for the start (the head points out of
    // the arc), behind for the end.
    auto schwanz = [&](float x, float y, float vorzeichen, float& tx, float& ty) {
        const double w = graphics::RICHTUNGSWINKEL(xm, ym, x, y);
        tx = float(x + vorzeichen * laenge * richtung * -std::sin(w));
        ty = float(y + vorzeichen * laenge * richtung * std::cos(w));
    };
    float tax = 0, tay = 0, tex = 0, tey = 0;
    schwanz(xa, ya, 1, tax, tay);
    schwanz(xe, ye, -1, tex, tey);
    auto punktmarke = [&](float x, float y) {
        cad::CircleEntity* c = modellbereich()->AddCircle(punkt(x, y), 0.5);
        c->setColor(aktuelleFarbe());
        if (!LINIENGEWICHT.isEmpty())
            c->setLineweight(LINIENGEWICHT.toLong());
        c->Update();
    };
    switch (LAGEPFEIL) {
    case 1: PFEIL(tex, tey, xe, ye); break;
    case 2: PFEIL(tax, tay, xa, ya); break;
    case 3:
        PFEIL(tax, tay, xa, ya);
        PFEIL(tex, tey, xe, ye);
        break;
    case 4:
        punktmarke(xa, ya);
        PFEIL(tex, tey, xe, ye);
        break;
    case 5:
        PFEIL(tax, tay, xa, ya);
        punktmarke(xe, ye);
        break;
    default: break;
    }
}
