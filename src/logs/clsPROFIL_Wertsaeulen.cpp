// The six value-bar columns: each is its entry of the skeleton's table and
// the marks it draws beside the axis of a row.

#include "logs/clsPROFIL_Wertsaeule.h"

#include "platform/vb/Errors.h"
#include "platform/vb/Variant.h"

using logs::aufVielfaches;
using logs::kHellblau;
using logs::kHellrot;
using logs::stufe;

namespace {

// A scale whose end is the next multiple of u with a fixed step.
std::function<float(float)> vielfaches(float u)
{
    // u is captured by value, because the returned function outlives this call.
    return [u](float v) { return aufVielfaches(v, u); };
}
std::function<float(float)> fest(float schritt)
{
    // Ignores the scale end it is given, so the tick spacing stays the same however large the
    // values are.
    return [schritt](float) { return schritt; };
}

} // namespace

void clsPROFIL::STANDARDSONDE(clsDATEN& DAT, ByRef<int16_t> SG, const data::Opt& X)
{
    // Values: STYP, VTS, N15 (u), N30 (v); the bar shows n30, a red tick n15.
    WertSaeule art;
    art.name = QStringLiteral("STANDARDSONDE");
    art.titel = QStringLiteral("Standardsonde");
    art.spalten = {
        {QStringLiteral("STYP"), true}, {QStringLiteral("VTS")}, {QStringLiteral("N15")}, {QStringLiteral("N30")}};
    art.tiefe = 1;
    // Only N30 (index 3) sets the scale end; N15 is drawn on the same scale. A largest N30 of 37
    // ends the 20 mm scale at 40, which makes 2 units per mm.
    art.skalen = {{0, 20, QStringLiteral("n15 / n30"), {3}, 0, vielfaches(10), fest(10), false}};
    art.zeile = [this](vb::Guard& g, float x, float y, const QList<float>& w, const QList<float>& f) {
        const float u = w[2], v = w[3];
        g([&] {
            bild_->TEXT(x + mmX(1.5f), y + mmHoeher(2),
                        zahl(u, QStringLiteral("0")) + QStringLiteral(" / ") + zahl(v, QStringLiteral("0")), 1, 0, 0,
                        2);
        });
        // A scale without range gives a factor of 0. The text above still appears, but the
        // divisions below must not be reached.
        if (f[0] == 0)
            return;
        // At 2 units per mm, N30 = 30 puts xv 15 mm and N15 = 12 puts xu 6 mm right of the axis.
        const float xu = x + mmX(u / f[0]), xv = x + mmX(v / f[0]), oben = y + mmHoeher(2);
        // The red pen is for the N15 tick alone; it is reset before the outline, which would
        // otherwise be red as well.
        g([&] { bild_->LINIENEINSTELLUNGEN(0, 0, kHellrot); });
        g([&] { linie({{xu, y}, {xu, oben}}); });
        g([&] { bild_->LINIENEINSTELLUNGEN(); });
        // The outline stays open on its left, where it lies on the depth axis.
        g([&] { linie({{x, y}, {xv, y}, {xv, oben}, {x, oben}}); });
    };
    wertSaeule(art, DAT, SG, X);
}

void clsPROFIL::TASCHENPENETROMETER(clsDATEN& DAT, ByRef<int16_t> SG, const data::Opt& X)
{
    // Values: VTT, MX (v, the bar), SX (u, the deviation).
    WertSaeule art;
    art.name = QStringLiteral("TASCHENPENETROMETER");
    art.titel = QStringLiteral("Taschenpenetrometer");
    art.spalten = {{QStringLiteral("VTT")}, {QStringLiteral("MX")}, {QStringLiteral("SX")}};
    // The deviation SX does not affect the scale, it appears only in the text. A largest MX of 230
    // ends the scale at 300, or 15 units per mm over 20 mm.
    art.skalen = {{0, 20, QStringLiteral("[kN/m²]"), {1}, 0, vielfaches(100), fest(100), false}};
    // art is captured by reference and also owns this function. That holds because wertSaeule
    // calls it before returning, while art is still alive; a copy of art kept for later would
    // refer to a dead object.
    art.zeile = [this, &art](vb::Guard& g, float x, float y, const QList<float>& w, const QList<float>& f) {
        const float v = w[1], u = w[2];
        g([&] {
            bild_->TEXT(x + mmX(1.5f), y + mmHoeher(2),
                        zahl(v, QStringLiteral("0")) + QStringLiteral(" ± ") + zahl(u, QStringLiteral("0")), 1, 0, 0,
                        2);
        });
        balken(g, art, x, y, 2, w, f);
    };
    wertSaeule(art, DAT, SG, X);
}

void clsPROFIL::BILDSAMKEIT(clsDATEN& DAT, ByRef<int16_t> SG, const data::Opt& X)
{
    // Values: VTBI, W, WP, WL, all on one per-cent scale with a grid.
    WertSaeule art;
    art.name = QStringLiteral("BILDSAMKEIT");
    art.titel = QStringLiteral("Bildsamkeit");
    art.spalten = {{QStringLiteral("VTBI")}, {QStringLiteral("W")}, {QStringLiteral("WP")}, {QStringLiteral("WL")}};
    // The three columns share one end, taken from the largest of them. W = 24, WP = 18 and WL = 43
    // give an end of 50 and 2.5 units per mm, so the marks stand at 9.6, 7.2 and 17.2 mm.
    art.skalen = {{0, 20, QStringLiteral("w [%]"), {1, 2, 3}, 0, vielfaches(10), fest(10), true}};
    art.zeile = [this](vb::Guard& g, float x, float y, const QList<float>& w, const QList<float>& f) {
        // Unlike the columns that also print their values, this one draws nothing for a row when
        // its scale has no range.
        if (f[0] == 0)
            return;
        const float xw = x + mmX(w[1] / f[0]), xwp = x + mmX(w[2] / f[0]), xwl = x + mmX(w[3] / f[0]);
        // 1 mm across and in depth, without the depth sign: the marks are symmetric.
        const float dx = MX_, dy = MY_;
        // The span from WP to WL is drawn first, as a red line with a tick at both ends.
        g([&] { bild_->LINIENEINSTELLUNGEN(0, 0, kHellrot); });
        g([&] { linie({{xwl, y + dy}, {xwl, y - dy}}); });
        g([&] { linie({{xwl, y}, {xwp, y}}); });
        g([&] { linie({{xwp, y + dy}, {xwp, y - dy}}); });
        // The water content follows as a blue cross, so it lies over the red span when W falls
        // inside it.
        g([&] { bild_->LINIENEINSTELLUNGEN(0, 0, kHellblau); });
        g([&] { linie({{xw + dx, y + dy}, {xw - dx, y - dy}}); });
        g([&] { linie({{xw - dx, y + dy}, {xw + dx, y - dy}}); });
        // Resets the pen, or the axis piece and leader of the next row would be drawn in blue.
        g([&] { bild_->LINIENEINSTELLUNGEN(); });
    };
    wertSaeule(art, DAT, SG, X);
}

void clsPROFIL::KORNVERTEILUNG(clsDATEN& DAT, ByRef<int16_t> SG, const data::Opt& X)
{
    // Values: TUKP, then the fractions F, S, G, X, Y and D04, on 0..100 %.
    WertSaeule art;
    art.name = QStringLiteral("KORNVERTEILUNG");
    art.titel = QStringLiteral("Kornverteilung");
    art.spalten = {{QStringLiteral("TUKP")}, {QStringLiteral("PF")},  {QStringLiteral("PS")}, {QStringLiteral("PG")},
                   {QStringLiteral("PPX")},  {QStringLiteral("PPY")}, {QStringLiteral("D04")}};
    // With no value columns the end is fixed at 100 and runden can stay empty. Over 40 mm that
    // makes 2.5 per cent per mm. balken cannot serve this scale, since it takes its value from the
    // first entry of werte.
    art.skalen = {{0, 40, QStringLiteral("[%]"), {}, 100, {}, fest(10), true}};

    // Fraction marks: light red, 0.4 mm; the CAD surface takes a lineweight step.
    const auto fraktionsLinie = [this] { bild_->LINIENEINSTELLUNGEN(0, EBOACAD_ ? 2.0f : 0.4f, kHellrot); };
    // A tick centred on y, reaching 1 mm to either side of it.
    const auto strich = [this](float xs, float y) { linie({{xs, y + mmHoeher(1)}, {xs, y + mmTiefer(1)}}); };
    const auto kreis = [this](float xm, float ym) {
        // The centre is transformed here because KREIS is called on the surface directly; the
        // ticks go through linie with untransformed positions.
        bild_->KOORDTRANS(xm, ym, xm, ym);
        bild_->KREIS(xm, ym, 1, 0, 0, 0, false, vb::Variant(int16_t(0)));
    };

    // The helper functions are copied into this one and hold nothing but this, so they need no
    // reference to the local variables.
    art.kopf = [=, this](vb::Guard& g, float x, float h, int16_t sg) {
        const float yc = EYB_ + mmHoeher(2.5f * h), yd = EYB_ + mmHoeher(1.5f * h);
        g([&] { fraktionsLinie(); });
        g([&] { strich(x + mmX(22), yc); });
        g([&] { strich(x + mmX(25), yc); });
        g([&] { linie({{x + mmX(22), yc}, {x + mmX(25), yc}}); });
        g([&] { bild_->SCHRIFTEINSTELLUNGEN(QString(), sg); });
        g([&] { bild_->TEXT(x + mmX(26), yc, QStringLiteral("Fraktionen"), 1, 0, 0, 1); });
        g([&] { bild_->LINIENEINSTELLUNGEN(0, 0, kHellblau); });
        g([&] { strich(x + mmX(23.5f), yd); });
        g([&] { kreis(x + mmX(23.5f), yd); });
        g([&] { bild_->SCHRIFTEINSTELLUNGEN(QString(), sg); });
        g([&] { bild_->TEXT(x + mmX(26), yd, QStringLiteral("D 0.4 mm"), 1, 0, 0, 1); });
    };

    art.zeile = [=, this](vb::Guard& g, float x, float y, const QList<float>& w, const QList<float>& f) {
        const float M = f[0];
        if (M == 0) // the scale failed: no positions without it
            return;
        static const char* const buchstaben[] = {"F", "S", "G", "X", "Y"};
        g([&] { fraktionsLinie(); });
        // The base line covers the full 100 per cent, 40 mm at M = 2.5, even if the fractions add
        // up to less.
        g([&] { linie({{x, y}, {x + mmX(100 / M), y}}); });
        g([&] { strich(x, y); });
        // xs and xe are the start and end of the current fraction, with xe a running sum.
        // Fractions of 20, 30 and 50 per cent end at 8, 20 and 40 mm, with their letters centred
        // at 4, 14 and 30 mm.
        float xs = x, xe = x;
        for (int k = 0; k < 5; ++k) {
            g([&] {
                // Fraction k is column 1 + k, so the letters must stay in the order of spalten. A
                // fraction of no width gets no letter, but its tick is still drawn on top of the
                // previous one.
                xe = xe + mmX(w[1 + k] / M);
                if (xe - xs > 0)
                    bild_->TEXT((xe + xs) / 2, y + mmHoeher(1), QString::fromLatin1(buchstaben[k]), 1, 0, 1, 2);
            });
            // A step of its own, so the start moves on even when drawing the letter failed; xe was
            // already advanced before the text.
            g([&] {
                xs = xe;
                strich(xe, y);
            });
        }
        // D04 is measured from the axis and does not depend on the running sum of the fractions.
        const float xd = x + mmX(w[6] / M);
        g([&] { bild_->LINIENEINSTELLUNGEN(0, 0, kHellblau); });
        g([&] { strich(xd, y); });
        g([&] { kreis(xd, y); });
        g([&] { bild_->LINIENEINSTELLUNGEN(); });
    };
    wertSaeule(art, DAT, SG, X);
}

void clsPROFIL::PRESSIOMETER(clsDATEN& DAT, ByRef<int16_t> SG, const data::Opt& X)
{
    // Values: VTP, EP (modulus), PL (limit pressure), each on a scale of its own.
    WertSaeule art;
    art.name = QStringLiteral("PRESSIOMETER");
    art.titel = QStringLiteral("Pressiometer");
    art.spalten = {{QStringLiteral("VTP")}, {QStringLiteral("EP")}, {QStringLiteral("PL")}};
    // Two independent scales of 30 mm; the second starts at 37 mm, which leaves a gap of 7 mm
    // between them.
    art.skalen = {
        {0,
         30,
         QStringLiteral("Pressiometermodul [bar]"),
         {1},
         0,
         vielfaches(100),
         [](float v) {
             // The step is chosen from the raised end: a largest EP of 850 ends at 900 and gets
             // ticks every 100.
             return stufe(v, {{100, 10}, {1000, 100}, {10000, 1000}, {100000, 10000}}, 50000);
         },
         true},
        {37,
         30,
         QStringLiteral("Grenzdruck [bar]"),
         {2},
         0,
         vielfaches(10),
         [](float v) {
             // A largest PL of 43 ends at 50, and since the bounds are inclusive the step is 10,
             // not 20.
             return stufe(v, {{10, 2}, {50, 10}, {100, 20}, {500, 100}}, 200);
         },
         true},
    };
    art.zeile = [this, &art](vb::Guard& g, float x, float y, const QList<float>& w, const QList<float>& f) {
        // The values are printed before and apart from the bars, so they appear even for a scale
        // without range. The loop count has to match the number of scales.
        for (int s = 0; s < 2; ++s)
            g([&] {
                bild_->TEXT(x + mmX(art.skalen[s].versatz + 1.5f), y + mmHoeher(2),
                            zahl(w[art.skalen[s].werte[0]], QStringLiteral("0")), 1, 0, 0, 2);
            });
        // The bars are 0.5 mm high, which keeps them below the texts placed 2 mm above the row.
        balken(g, art, x, y, 0.5f, w, f);
    };
    wertSaeule(art, DAT, SG, X);
}

void clsPROFIL::FLACHDILATOMETER(clsDATEN& DAT, ByRef<int16_t> SG, const data::Opt& X)
{
    // Values: VTF, IND, KD, ED, each on a 25 mm scale of its own.
    WertSaeule art;
    art.name = QStringLiteral("FLACHDILATOMETER");
    art.titel = QStringLiteral("Flachdilatometer");
    art.spalten = {{QStringLiteral("VTF")}, {QStringLiteral("IND")}, {QStringLiteral("KD")}, {QStringLiteral("ED")}};
    // Raises the KD end to a tenth up to 1 and to a whole number above that, so small values still
    // fill a good part of the scale. 0.43 rounds to 0.4 and is raised to 0.5; 2.3 rounds to 2 and
    // is raised to 3.
    const auto kdEnde = [](float v) {
        float r = 0;
        if (v <= 1) {
            r = float(vb::roundTo(double(v), 1));
            if (r < v)
                r = r + 0.1f;
        } else {
            r = float(vb::roundHalfEven(double(v)));
            if (r < v)
                r = r + 1;
        }
        return r;
    };
    art.skalen = {
        {0,
         25,
         QStringLiteral("I{t,1}D [1]"),
         {1},
         0,
         vielfaches(5),
         [](float v) {
             // vielfaches(5) yields 0 or at least 5 here, so a largest IND of 1.8 ends at 5 with a
             // step of 1.
             return stufe(v, {{1, 0.2f}, {5, 1}, {10, 2}}, 5);
         },
         true},
        {32,
         25,
         QStringLiteral("K{t,1}D [1]"),
         {2},
         0,
         kdEnde,
         [](float v) {
             // The bounds follow kdEnde: an end of 0.5 gets a step of 0.1, an end of 3 a step of
             // 0.5.
             return stufe(v, {{0.1f, 0.02f}, {0.5f, 0.1f}, {1, 0.2f}, {3, 0.5f}}, 1);
         },
         true},
        {64,
         25,
         QStringLiteral("E{t,1}D [kN/m²]"),
         {3},
         0,
         vielfaches(10),
         [](float v) {
             // A largest ED of 3470 is already a multiple of 10, stays the end and gets a step of
             // 1000.
             return stufe(
                 v,
                 {{10, 2}, {50, 10}, {100, 20}, {500, 100}, {1000, 200}, {5000, 1000}, {10000, 2000}, {50000, 10000}},
                 20000);
         },
         true},
    };
    art.zeile = [this, &art](vb::Guard& g, float x, float y, const QList<float>& w, const QList<float>& f) {
        for (int s = 0; s < 3; ++s)
            g([&] {
                // Placed 0.5 mm above the row, level with the upper edge of the bar.
                bild_->TEXT(x + mmX(art.skalen[s].versatz + 1.5f), y + mmHoeher(0.5f),
                            zahl(w[art.skalen[s].werte[0]], QStringLiteral("0.00")), 1, 0, 0, 2);
            });
        balken(g, art, x, y, 0.5f, w, f);
    };
    wertSaeule(art, DAT, SG, X);
}

// Each scale passed here must name a value column, and only the first one is drawn. The bar stands
// on the row's position and rises by hoeheMm.
void clsPROFIL::balken(vb::Guard& g, const WertSaeule& art, float x, float y, float hoeheMm, const QList<float>& w,
                       const QList<float>& f)
{
    const QList<WertSaeule::Skala>& skalen = art.skalen;
    // One black bar per scale from its start to the value of its column; a
    // scale without range draws none.
    for (int s = 0; s < skalen.size(); ++s) {
        if (f[s] == 0)
            continue;
        const float x0 = x + mmX(art.skalen[s].versatz);
        const float v = w[art.skalen[s].werte[0]];
        // For a scale at 37 mm with an end of 50 over 30 mm, a value of 43 gives a bar of 25.8 mm
        // from x0.
        g([&] { schwarzesRechteck(x0, y, x0 + mmX(v / f[s]), y + mmHoeher(hoeheMm)); });
    }
}
