/*
 * Draws one column of depth-related values from an entry of the WertSaeule table. wertSaeule reads
 * the columns, drops rows that cannot be drawn, turns depths into drawing positions and derives
 * the scale ends, and only then draws heading, scales and rows. The scales have to come before the
 * rows, because MSKALA returns the factors in f with which the row callback turns values into
 * lengths. The small helpers above it supply the text, axis and rectangle pieces.
 */
#include "logs/clsPROFIL_Wertsaeule.h"

#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "platform/vb/Variant.h"
#include <cmath>

namespace logs {

// u must not be 0. With u = 10, v = 47 rounds straight up to 50, while 43 and 45 first round down
// to 40 and need the extra u to reach 50.
float aufVielfaches(float v, float u)
{
    float r = u * float(vb::roundHalfEven(double(v / u)));
    if (r < v)
        r = r + u;
    return r;
}

// The bounds have to be listed in ascending order, since the first match wins. They are inclusive:
// with {10, 2}, {50, 10} and darueber 200, v = 10 gives 2, 11 gives 10 and 51 gives 200.
float stufe(float v, std::initializer_list<std::pair<float, float>> grenzen, float darueber)
{
    for (const auto& [grenze, schritt] : grenzen)
        if (v <= grenze)
            return schritt;
    return darueber;
}

} // namespace logs

// ---- helpers of the side columns -----------------------------------------------

void clsPROFIL::saeulenTitel(const QString& titel, float x, float h, int16_t SG)
{
    bild_->SCHRIFTEINSTELLUNGEN(QString(), int16_t(SG + 1), true);
    bild_->TEXT(x - mmX(12), EYB_ + mmHoeher(3 * h), titel, 1);
    // Back to size SG, so that text drawn after the title does not inherit its larger font.
    bild_->SCHRIFTEINSTELLUNGEN(QString(), SG);
}

QString clsPROFIL::tiefenText(float y, const QString& format) const
{
    // Reverses the drawing position into a depth below EYB_. Without ETAV_ the text is a height
    // instead: EH_ = 100 and a depth of 2.5 give 97.5.
    const float tiefe = (y - EYB_) * float(s_);
    return zahl(ETAV_ ? tiefe : EH_ - tiefe, format);
}

void clsPROFIL::schwarzesRechteck(float x1, float y1, float x2, float y2)
{
    // The corners are overwritten with their transformed coordinates; they are by-value
    // parameters, so the caller's positions stay as they were.
    bild_->KOORDTRANS(x1, y1, x1, y1);
    bild_->KOORDTRANS(x2, y2, x2, y2);
    bild_->LINIE(x1, y1, x2, y2, vb::Variant(logs::kSchwarz));
}

QList<float> clsPROFIL::tiefenY(const QList<float>& tiefe) const
{
    QList<float> y(tiefe.size(), 0.0f);
    for (int i = 0; i < tiefe.size(); ++i)
        y[i] = yTiefe(tiefe[i]);
    return y;
}

void clsPROFIL::achsenStueck(float x, const QList<float>& y, int i)
{
    // The axis grows by one piece a row: the first from EYB_ to y[0], later ones from the previous
    // row's position.
    linie({{x, i == 0 ? EYB_ : y[i - 1]}, {x, y[i]}});
}

void clsPROFIL::kerbLinie(float x, float y, float L)
{
    // A horizontal line at height L with a notch whose tip touches the axis at y; when L equals y
    // it is simply straight.
    linie({{x + mmX(5), L}, {x + mmX(1.5f), L}, {x, y}, {x - mmX(1.5f), L}, {x - mmX(5), L}});
}

void clsPROFIL::rokZeile(float x, float h)
{
    if (EROK_ == 0)
        return;
    const float y = EYB_ + mmHoeher(1.5f * h);
    bild_->TEXT(x + mmX(2), y, QStringLiteral("ROK über GOK: "), 1, 0, 2);
    bild_->TEXT(x + mmX(2), y, zahl(EROK_, QStringLiteral("0.00")) + QStringLiteral("m"), 1);
}

// ---- the value-bar skeleton --------------------------------------------------------

void clsPROFIL::wertSaeule(const WertSaeule& art, clsDATEN& DAT, ByRef<int16_t>& SG, const data::Opt& X)
{
    vb::Guard g = waechter(art.name);
    float h = 0, x = 0;
    g([&] { spalteBeginnen(SG, X, h, x); });
    int n = 0;
    bool da = false;
    // da is preset to false, so a step that fails before assigning it ends the column here.
    g([&] { da = zeilen(DAT, n); });
    if (!da || g.cancelled())
        return;

    // Every row is read before anything is drawn; a failed read ends the
    // column (the accessor has shown its box).
    const int m = int(art.spalten.size());
    // Indexed by column first, then by row: werte[k][i].
    QList<QList<float>> werte(m);
    QList<int> platz;
    for (int k = 0; k < m; ++k) {
        bool gelesen = false;
        g([&] {
            const WertSaeule::Spalte& sp = art.spalten[k];
            // Only this branch fills platz, the rows that can be placed. The depth column must
            // therefore not be ganzzahl, or no row would pass the filter below.
            if (k == art.tiefe && !sp.ganzzahl) {
                gelesen = tiefenLesen(DAT, sp.name, werte[k], platz, n);
                return;
            }
            if (!sp.ganzzahl) {
                gelesen = lesen(DAT, sp.name, werte[k], n);
                return;
            }
            QList<int16_t> z;
            gelesen = lesen(DAT, sp.name, z, n);
            werte[k] = QList<float>(n, 0.0f);
            for (int i = 0; i < n; ++i)
                werte[k][i] = float(z[i]);
        });
        if (!gelesen || g.cancelled())
            return;
    }
    // Rows whose depth the page cannot place, or with a value that is no
    // number, are left out: a bar or scale end of them has no place either.
    QList<int> zeilen, ohneZahl;
    // With platz = 0, 1, 3, 4 and a NaN in row 3, zeilen becomes 0, 1, 4 and ohneZahl 3, reported
    // below as row 4. Rows missing from platz are not part of that message.
    for (int i : platz) {
        bool zahlen = true;
        for (int k = 0; k < m; ++k)
            zahlen = zahlen && std::isfinite(werte[k][i]);
        (zahlen ? zeilen : ohneZahl).append(i);
    }
    if (!ohneZahl.isEmpty()) {
        QStringList z;
        for (int i : ohneZahl)
            z << QString::number(i + 1);
        befunde_ << DAT.ETABELLE() + QStringLiteral(": ") +
                        vb::text(QStringLiteral("Zeilen %1 ausgelassen; ein Wert ist keine Zahl."),
                                 QStringLiteral("rows %1 left out; a value is not a number."))
                            .arg(z.join(QStringLiteral(", ")));
    }
    if (zeilen.size() != n) {
        // The columns are cut by the same index list, so werte[k][i] still matches y[i] and L[i].
        // With no row left, y[n - 1] further down would have no element.
        n = int(zeilen.size());
        if (n == 0)
            return;
        for (QList<float>& w : werte)
            w = nurZeilen(w, zeilen);
    }
    const QList<float> y = tiefenY(werte[art.tiefe]);
    const QList<float> L = labelLagen(y, QList<float>(n, h));

    // Scale ends: the largest value of the scale's columns, raised; a scale
    // without positive values keeps the end 0.
    const int ns = int(art.skalen.size());
    QList<float> ende(ns, 0.0f), schritt(ns, 0.0f);
    for (int s = 0; s < ns; ++s) {
        const WertSaeule::Skala& sk = art.skalen[s];
        g([&] {
            float hoch = sk.ende;
            if (!sk.werte.isEmpty()) {
                // Values 12, 37 and 8 give 37, which vielfaches(10) raises to 40. runden is called
                // only for scales with columns and may be empty otherwise; schritt is needed in
                // both cases and sees the raised end.
                hoch = 0;
                for (int k : sk.werte)
                    for (float v : werte[k])
                        if (v > hoch)
                            hoch = v;
                hoch = sk.runden(hoch);
            }
            ende[s] = hoch;
            schritt[s] = sk.schritt(hoch);
        });
    }

    g([&] { saeulenTitel(art.titel, x, h, *SG); });
    if (art.kopf)
        art.kopf(g, x, h, *SG);
    g([&] { TIEFENPFEIL(x, *SG); });
    QList<float> f(ns, 0.0f);
    for (int s = 0; s < ns; ++s) {
        const WertSaeule::Skala& sk = art.skalen[s];
        g([&] {
            // f[s] keeps its 0 when this step fails, which the row marks take as a scale without
            // range.
            f[s] = MSKALA(x + mmX(sk.versatz), EYB_, 0, ende[s], schritt[s], sk.laenge, int16_t(6), sk.titel,
                          sk.gitter ? y[n - 1] : EYB_);
        });
    }
    g([&] { spalteSchrift(*SG); });

    // One buffer refilled for each row, so art.zeile must not keep a reference to it.
    QList<float> w(m, 0.0f);
    for (int i = 0; i < n && !g.cancelled(); ++i) {
        g([&] { achsenStueck(x, y, i); });
        g([&] { linie({{x, y[i]}, {x - mmX(1.5f), L[i]}, {x - mmX(5), L[i]}}); });
        // The label stands at L[i] but its text comes from y[i], so a shifted label still states
        // the true depth.
        g([&] { bild_->TEXT(x - mmX(1.5f), L[i], tiefenText(y[i]), 1, 0, 2, 2); });
        for (int k = 0; k < m; ++k)
            w[k] = werte[k][i];
        art.zeile(g, x, y[i], w, f);
    }
}
