// The side columns with label lines: samples, groundwater, drilling and
// casing. Each reads all its rows first, then draws heading, depth arrow,
// the axis through the rows and at each row its label line and texts.

#include "logs/clsPROFIL_Wertsaeule.h"

#include "platform/vb/Errors.h"
#include "platform/vb/Variant.h"

#include <algorithm>
#include <cmath>

// Draws four kinds of side column from database rows, all by the same sequence. Each method sets
// up the column with spalteBeginnen, reads its rows into parallel lists and cuts these to the rows
// that platz names. It then turns depths into heights y and spreads the label heights L so that
// neighbouring texts have room. Drawing starts only after all columns have been read, so a failed
// read leaves no heading behind. In the drawing loops y[j] is the true depth and L[j] the place of
// its texts.
void clsPROFIL::PROBEN(clsDATEN& DAT, ByRef<int16_t> SG, const data::Opt& X)
{
    vb::Guard g = waechter(QStringLiteral("PROBEN"));
    float h = 0, x = 0;
    g([&] { spalteBeginnen(SG, X, h, x); });
    int n = 0;
    bool da = false;
    g([&] { da = zeilen(DAT, n); });
    if (!da || g.cancelled())
        return;
    QList<QString> guete, bez;
    QList<float> tukp, hpk;
    QList<int16_t> verf;
    QList<int> platz;
    bool gelesen = false;
    g([&] {
        // The chain stops at the first column that cannot be read. gelesen also stays false if the
        // step ends before the assignment, so half-read lists are not drawn.
        gelesen = lesen(DAT, QStringLiteral("GUETE"), guete, n) &&
                  tiefenLesen(DAT, QStringLiteral("TUKP"), tukp, platz, n) &&
                  lesen(DAT, QStringLiteral("HPK"), hpk, n) && lesen(DAT, QStringLiteral("BEZ"), bez, n) &&
                  lesen(DAT, QStringLiteral("ENTVERF"), verf, n);
    });
    if (!gelesen || g.cancelled())
        return;
    // The lists must all be cut by the same platz, and n with them, or a sample would show the
    // name or quality of another row.
    if (platz.size() != n) {
        n = int(platz.size());
        guete = nurZeilen(guete, platz);
        tukp = nurZeilen(tukp, platz);
        hpk = nurZeilen(hpk, platz);
        bez = nurZeilen(bez, platz);
        verf = nurZeilen(verf, platz);
    }
    const QList<float> y = tiefenY(tukp);
    const QList<float> L = labelLagen(y, QList<float>(n, h));

    g([&] { saeulenTitel(QStringLiteral("Proben"), x, h, *SG); });
    g([&] { bild_->TEXT(x + mmX(2), EYB_ + mmHoeher(1.5f * h), QStringLiteral("Bez."), 1); });
    g([&] { bild_->TEXT(x + mmX(2), EYB_ + mmHoeher(0.5f * h), QStringLiteral("Güte"), 1); });
    g([&] { TIEFENPFEIL(x, *SG); });
    g([&] { bild_->LINIENEINSTELLUNGEN(); });

    for (int j = 0; j < n && !g.cancelled(); ++j) {
        // Upper edge of the sample box, 3.5 mm above the label line.
        const float oben = L[j] + mmHoeher(3.5f);
        g([&] { achsenStueck(x, y, j); });
        g([&] { kerbLinie(x, y[j], L[j]); });
        g([&] {
            bild_->TEXT(x - mmX(1.5f), L[j] + mmHoeher(1 + h),
                        tiefenText(y[j], ETAV_ ? QStringLiteral("0.00") : QStringLiteral("#0.00")), 1, 0, 2, 2);
        });
        g([&] { bild_->TEXT(x + mmX(3), L[j] + mmHoeher(1 + h), bez[j], 1, 0, 0, 2); });
        g([&] { bild_->TEXT(x + mmX(3), L[j] + mmHoeher(1), guete[j], 1, 0, 0, 2); });
        // The sample box left of the axis shows the sampling method.
        g([&] {
            // Method 0 draws three sides of a box 2 mm wide, with no stroke along the label line;
            // 2 draws the same box with two extra strokes, and 1 a filled one. Other values leave
            // the place empty.
            switch (verf[j]) {
            case 0:
            case 2:
                linie({{x - mmX(2), L[j]}, {x - mmX(2), oben}, {x - mmX(4), oben}, {x - mmX(4), L[j]}});
                if (verf[j] == 2) {
                    linie({{x + mmX(5), L[j]}, {x, y[j]}});
                    linie({{x + mmX(1.5f), L[j]}, {x - mmX(1.5f), L[j]}});
                }
                break;
            case 1: schwarzesRechteck(x - mmX(4), oben, x - mmX(2), L[j]); break;
            default: break;
            }
        });
    }
}

// Each reading gets a leader at its water level, the depth above the label line and the date below
// it. GTYP decides whether a triangle is added and in which form.
void clsPROFIL::GRUNDWASSER(clsDATEN& DAT, ByRef<int16_t> SG, const data::Opt& X)
{
    vb::Guard g = waechter(QStringLiteral("GRUNDWASSER"));
    float h = 0, x = 0;
    g([&] { spalteBeginnen(SG, X, h, x); });
    int n = 0;
    bool da = false;
    g([&] { da = zeilen(DAT, n); });
    if (!da || g.cancelled())
        return;
    QList<int16_t> gtyp;
    QList<float> tgw;
    QList<double> datum;
    QList<int> platz;
    bool gelesen = false;
    g([&] {
        gelesen = lesen(DAT, QStringLiteral("GTYP"), gtyp, n) && tiefenLesen(DAT, QStringLiteral("TGW"), tgw, platz, n);
        if (gelesen) {
            // The list is brought to n entries before DTVAF fills it, so later steps find one date
            // per row.
            datum = QList<double>(n, 0.0);
            gelesen = DAT.DTVAF(QStringLiteral("GWDATUM"), datum, QStringLiteral("I1"));
        }
    });
    if (!gelesen || g.cancelled())
        return;
    // This has to come before tiefenY and labelLagen: both results are indexed with the reduced n
    // in the drawing loop.
    if (platz.size() != n) {
        n = int(platz.size());
        gtyp = nurZeilen(gtyp, platz);
        tgw = nurZeilen(tgw, platz);
        datum = nurZeilen(datum, platz);
    }
    // Three text heights per reading: level, label line, date.
    const QList<float> y = tiefenY(tgw);
    const QList<float> L = labelLagen(y, QList<float>(n, 3 * h));

    g([&] { saeulenTitel(QStringLiteral("GW"), x, h, *SG); });
    g([&] { rokZeile(x, h); });
    g([&] { TIEFENPFEIL(x, *SG); });
    g([&] { bild_->LINIENEINSTELLUNGEN(); });

    for (int j = 0; j < n && !g.cancelled(); ++j) {
        g([&] { achsenStueck(x, y, j); });
        // The line runs level from 5 mm right of the axis to the axis at the true depth, then
        // bends to the label height on the left.
        g([&] { linie({{x + mmX(5), y[j]}, {x, y[j]}, {x - mmX(1.5f), L[j]}, {x - mmX(5), L[j]}}); });
        g([&] { bild_->TEXT(x - mmX(1.5f), L[j] + mmHoeher(h), tiefenText(y[j]), 1, 0, 2, 2); });
        g([&] {
            // Readings of other types keep their line, depth and date but get no triangle.
            if (gtyp[j] != 1 && gtyp[j] != 2)
                return;
            float dh = 2 * MY_;
            bild_->KOTENDREIECK(x - mmX(5), L[j], dh, 0, 1, gtyp[j] == 1 ? 3 : 0);
        });
        // The short date: the day of the reading without its time.
        g([&] { bild_->TEXT(x - mmX(1.5f), L[j] + mmTiefer(h), vb::dateToText(std::floor(datum[j])), 1, 0, 2); });
    }
}

// Each drilling section shows its depth left of the axis, the diameter right of it and the method
// as upright text above the depth.
void clsPROFIL::BOHRUNG(clsDATEN& DAT, ByRef<int16_t> SG, const data::Opt& X)
{
    vb::Guard g = waechter(QStringLiteral("BOHRUNG"));
    float h = 0, x = 0;
    g([&] { spalteBeginnen(SG, X, h, x); });
    int n = 0;
    bool da = false;
    g([&] { da = zeilen(DAT, n); });
    if (!da || g.cancelled())
        return;
    QList<float> vtb, dbl;
    QList<QString> verf;
    QList<int> platz;
    bool gelesen = false;
    g([&] {
        gelesen = tiefenLesen(DAT, QStringLiteral("VTB"), vtb, platz, n) &&
                  lesen(DAT, QStringLiteral("VERF"), verf, n) && lesen(DAT, QStringLiteral("DBL"), dbl, n);
    });
    if (!gelesen || g.cancelled())
        return;
    if (platz.size() != n) {
        n = int(platz.size());
        vtb = nurZeilen(vtb, platz);
        verf = nurZeilen(verf, platz);
        dbl = nurZeilen(dbl, platz);
    }
    // Each label line keeps room for its upright method text above it.
    QList<float> block(n, 0.0f);
    // The upright text needs space along the depth axis, estimated at 0.3 of the font size per
    // character. With 10 characters, SG 8 and h = 3 the block is 24 + 3 = 27. An empty method
    // still keeps one text height.
    for (int i = 0; i < n; ++i)
        block[i] = float(verf[i].size()) * 0.3f * float(*SG) + h;
    const QList<float> y = tiefenY(vtb);
    const QList<float> L = labelLagen(y, block);

    g([&] { saeulenTitel(QStringLiteral("Bohrverfahren"), x, h, *SG); });
    g([&] { bild_->TEXT(x + mmX(2), EYB_ + mmHoeher(0.5f * h), QStringLiteral("d [mm]"), 1); });
    g([&] { TIEFENPFEIL(x, *SG); });
    g([&] { bild_->LINIENEINSTELLUNGEN(); });

    for (int j = 0; j < n && !g.cancelled(); ++j) {
        g([&] { achsenStueck(x, y, j); });
        g([&] { kerbLinie(x, y[j], L[j]); });
        g([&] { bild_->TEXT(x - mmX(2), L[j], tiefenText(y[j]), 1, 0, 2, 2); });
        g([&] { bild_->TEXT(x + mmX(2), L[j], zahl(dbl[j], QStringLiteral("0")), 1, 0, 0, 2); });
        // Starts 2 mm and one text height above the label line, so that it clears the depth
        // printed there.
        g([&] { bild_->TEXT(x - mmX(1.5f), L[j] + mmHoeher(2 + h), verf[j], 1, 90, 0, 2); });
    }
}

// Works like BOHRUNG, but with two upright texts per row, the material right of the axis and the
// casing type left of it.
void clsPROFIL::VERROHRUNG(clsDATEN& DAT, ByRef<int16_t> SG, const data::Opt& X)
{
    vb::Guard g = waechter(QStringLiteral("VERROHRUNG"));
    float h = 0, x = 0;
    g([&] { spalteBeginnen(SG, X, h, x); });
    int n = 0;
    bool da = false;
    g([&] { da = zeilen(DAT, n); });
    if (!da || g.cancelled())
        return;
    QList<float> vtv, dpr;
    QList<QString> vtyp, mat;
    QList<int> platz;
    bool gelesen = false;
    g([&] {
        gelesen = tiefenLesen(DAT, QStringLiteral("VTV"), vtv, platz, n) &&
                  lesen(DAT, QStringLiteral("VTYP"), vtyp, n) && lesen(DAT, QStringLiteral("DPR"), dpr, n) &&
                  lesen(DAT, QStringLiteral("MAT"), mat, n);
    });
    if (!gelesen || g.cancelled())
        return;
    // Must run before the block heights are computed, since these are taken from the texts of the
    // remaining rows.
    if (platz.size() != n) {
        n = int(platz.size());
        vtv = nurZeilen(vtv, platz);
        vtyp = nurZeilen(vtyp, platz);
        dpr = nurZeilen(dpr, platz);
        mat = nurZeilen(mat, platz);
    }
    // Room for the longer of the two upright texts above each label line.
    QList<float> block(n, 0.0f);
    for (int i = 0; i < n; ++i)
        block[i] = float(std::max(mat[i].size(), vtyp[i].size())) * 0.3f * float(*SG) + h;
    const QList<float> y = tiefenY(vtv);
    const QList<float> L = labelLagen(y, block);

    g([&] { saeulenTitel(QStringLiteral("Verrohrung"), x, h, *SG); });
    g([&] { rokZeile(x, h); });
    g([&] { bild_->TEXT(x + mmX(2), EYB_ + mmHoeher(0.5f * h), QStringLiteral("d [mm]"), 1); });
    g([&] { TIEFENPFEIL(x, *SG); });
    g([&] { bild_->LINIENEINSTELLUNGEN(); });

    for (int i = 0; i < n && !g.cancelled(); ++i) {
        // Common start of both upright texts, one text height and 2 mm above the label line, clear
        // of depth and diameter.
        const float oben = L[i] + mmHoeher(h + 2);
        g([&] { achsenStueck(x, y, i); });
        g([&] { kerbLinie(x, y[i], L[i]); });
        g([&] { bild_->TEXT(x - mmX(2), L[i], tiefenText(y[i]), 1, 0, 2, 2); });
        g([&] { bild_->TEXT(x + mmX(2), L[i], zahl(dpr[i], QStringLiteral("0")), 1, 0, 0, 2); });
        g([&] { bild_->TEXT(x + mmX(1.5f), oben, mat[i], 1, 90); });
        g([&] { bild_->TEXT(x - mmX(1.5f), oben, vtyp[i], 1, 90, 0, 2); });
    }
}
