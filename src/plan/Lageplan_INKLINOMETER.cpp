// The site plan's inclinometers: a symbol at each, labelled as the record
// asks, with the arrow of its bearing (and, horizontal, its length) from the
// inclinometer database, and their legend rows.

#include "plan/Lageplan_Zeichnung.h"

#include "data/Geschwister.h"

#include <cmath>

namespace plan {

// Draws nothing and adds no legend row unless BOINC is 1 and E6 has rows. The caller sets the pen
// to colour 12 beforehand; the loop relies on it and sets no colour itself. The legend rows
// continue at z.r, where the objects drawn earlier left it.
void Lageplan::inklinometer(Zeichnung& z)
{
    vb::Guard& g = z.g;
    clsBILD& b = z.b;
    int16_t BOINC = 0;
    g([&] { d_.E2->DTVI(QStringLiteral("BOINC"), BOINC); });
    QList<Zeile> inks;
    if (BOINC == 1)
        g([&] { inks = zeilenLesen(*d_.E6, false, QStringLiteral("ITYP")); });
    if (!inks.isEmpty()) {
        int16_t BOKENINC = 0, BOALHINC = 0, BOALVINC = 0;
        g([&] { d_.E2->DTVI(QStringLiteral("BOKENINC"), BOKENINC); });
        g([&] { d_.E2->DTVI(QStringLiteral("BOALHINC"), BOALHINC); });
        g([&] { d_.E2->DTVI(QStringLiteral("BOALVINC"), BOALVINC); });
        if (!z.zep) {
            // Bearing and length come from the inclinometer database: without
            // it the inclinometers stand without arrows.
            BOALHINC = 0;
            BOALVINC = 0;
            // zepGemeldet_ belongs to Lageplan, not to the single drawing, so a redraw does not
            // repeat the message; beginnen does not reset it.
            if (!zepGemeldet_) {
                zepGemeldet_ = true;
                data::geschwisterHinweis(QStringLiteral("ZEP"),
                                         QStringLiteral("die Inklinometer werden ohne Richtungspfeile dargestellt."),
                                         QStringLiteral("the inclinometers are drawn without direction arrows."));
            }
        }
        for (const Zeile& o : inks) {
            if (g.cancelled())
                return;
            g([&] {
                SingleFeld X{o.RW}, Y{o.HW};
                if (BOKENINC == 1)
                    b.POLYGON(X, Y, 1, 0, 0, o.KEN, 6);
                else
                    b.POLYGON(X, Y, 1, 0);
            });
            // ITYP 0 is horizontal and 1 vertical, so at most one of the two flags is true;
            // another type keeps its symbol without an arrow.
            const bool horizontal = o.TYP == 0 && BOALHINC == 1;
            const bool vertikal = o.TYP == 1 && BOALVINC == 1;
            if (z.zep && (horizontal || vertikal))
                inklinometerPfeil(z, o, horizontal, vertikal);
        }
        if (g.cancelled())
            return;
        // The flags passed on are the local ones, zeroed without the database, so the legend
        // explains no arrows that the plan lacks.
        inklinometerLegende(z, BOALHINC, BOALVINC);
    }
}

// Goes from the label KEN to the ID in E1, and with that ID to the bearing AL in E3 and, for a
// horizontal one, to the depths in A2.
void Lageplan::inklinometerPfeil(Zeichnung& z, const Zeile& o, bool horizontal, bool vertikal)
{
    vb::Guard& g = z.g;
    clsBILD& b = z.b;
    // The record of the label in the inclinometer database (the
    // largest ID of that label); an unknown label has no arrow.
    int32_t nr = 0;
    bool gefunden = false;
    float AL = 0;
    g([&] {
        // Leaves only the lambda; gefunden stays false and ends the method below.
        if (o.KEN.isEmpty())
            return;
        z.zE1->ESPID(QString());
        z.zE1->ESPK1(QStringLiteral("KEN"));
        z.zE1->ESPK1W(o.KEN);
        int32_t mini = 0, an = 0;
        z.zE1->INDEXL(mini, nr, an, QStringLiteral("ID"));
        gefunden = an > 0;
    });
    if (!gefunden)
        return;
    g([&] {
        z.zE3->ESPIDW(nr);
        z.zE3->DTVS(QStringLiteral("AL"), AL, QStringLiteral("MNR"), int16_t(0));
    });
    // Length in plan coordinates, so a vertical one's arrow grows and shrinks with the scale.
    float L = 5;
    if (horizontal) {
        g([&] {
            z.zA2->ESPIDW(nr);
            int16_t mini = 0, maxi = 0, an = 0;
            z.zA2->INDEX(mini, maxi, an, QStringLiteral("LFDNR"));
            float Z1 = 0, Z2 = 0;
            if (an > 0) {
                z.zA2->DTVS(QStringLiteral("Z"), Z1, QStringLiteral("LFDNR"), mini);
                z.zA2->DTVS(QStringLiteral("Z"), Z2, QStringLiteral("LFDNR"), maxi);
            }
            // Z at the highest LFDNR minus Z at the lowest. With no rows or a single one this is
            // 0, and both ends of the line coincide.
            L = Z2 - Z1;
        });
    }
    g([&] {
        const double w = double(AL) * double(0.017453292f);
        // The bearing counts clockwise from the northing axis, hence sine for the easting and
        // cosine for the northing: AL = 90 with L = 5 ends 5 east of the symbol.
        SingleFeld X{o.RW, float(o.RW + L * std::sin(w))}, Y{o.HW, float(o.HW + L * std::cos(w))};
        if (vertikal)
            b.LINIENEINSTELLUNGEN();
        b.POLYGON(X, Y, 0, 0, 0, {}, 0, 1);
        // Back to colour 12, or the next symbol in the caller's loop would take the arrow's line
        // settings.
        if (vertikal)
            b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(12));
    });
}

// Both kinds get a row, whichever the plan holds; an arrow caption takes an extra row before its
// symbol. With both arrows and z.r = 22, the rows are 22, 25, 28 and 31, and z.r ends at 34.
void Lageplan::inklinometerLegende(Zeichnung& z, int16_t BOALHINC, int16_t BOALVINC)
{
    vb::Guard& g = z.g;
    clsBILD& b = z.b;
    if (BOALVINC == 1) {
        legendenText(z, z.r,
                     z.e.EINGABESEITE ? QStringLiteral("      Pfeil = +A-Richtung")
                                      : QStringLiteral("      Pfeil = +A -Richtung"));
        z.r += 3;
    }
    g([&] { b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(12)); });
    legendenSymbol(z, z.r, 0);
    if (BOALVINC == 1)
        g([&] {
            b.LINIENEINSTELLUNGEN();
            // Offsets in legend units, scaled by MX and MY: from row 25 the tip lies at 22.8 on
            // the input page and at 21 on the site plan.
            const float dx = z.e.EINGABESEITE ? 4.2f : -2.0f, dy = z.e.EINGABESEITE ? -2.2f : -4.0f;
            SingleFeld X{z.x0, z.x0 + dx * z.MX}, Y{z.zeileY(z.r), z.zeileY(z.r) + dy * z.MY};
            b.POLYGON(X, Y, 0, 0, 0, {}, 0, 1);
        });
    legendenText(z, z.r, QStringLiteral("    Vertikalinkl."));
    z.r += 3;
    if (BOALHINC == 1) {
        legendenText(z, z.r, QStringLiteral("      Pfeil = Inkl.länge"));
        z.r += 3;
    }
    g([&] {
        // Without the arrow both offsets are 0 and the two points coincide at the symbol's place.
        const float dx = BOALHINC == 1 ? -5 * z.MX : 0, dy = BOALHINC == 1 ? -3.5f * z.MY : 0;
        SingleFeld X{z.x0, z.x0 + dx}, Y{z.zeileY(z.r), z.zeileY(z.r) + dy};
        b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(12));
        b.POLYGON(X, Y, -1, 0, 0, {}, 0, 1);
    });
    legendenText(z, z.r, QStringLiteral("    Horizontalinkl."));
    z.r += 3;
}

} // namespace plan
