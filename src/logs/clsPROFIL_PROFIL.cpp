// The soil-layer column: one box per layer with its colour, symbols and
// state marks, depth labels on the left, descriptions on the right, and the
// unit legend.

#include "logs/clsPROFIL.h"

#include "graphics/Geometrie.h"
#include "graphics/Schritte.h"
#include "platform/vb/Errors.h"

#include <algorithm>
#include <cmath>

namespace {

// Reads all layers of a profile, works out where their boundaries and labels go, and then draws
// them one after the other. PROFIL holds the columns in parallel lists in which one index means
// one layer. For each layer it draws the fill, the symbols, the state marks, the outline and the
// texts, in that order. BODENZUSTAND draws the marks and can leave its line style set in bild_, so
// the outline has to reset it.
constexpr float kPi = 3.1415925f;
const vb::Variant kSeite(int16_t(0)); // KO 0: page millimetres

// The line kinds of the state marks at one, two and three sixths of the box
// width left of it (0 solid, 1 dashed, 2 dotted).
struct Zustand {
    const char* wort;
    QList<int16_t> linien;
};

// The order counts: PROFIL takes the first word found in the state text, so "md" wins over "di"
// when both occur. "br" and "we" have no lines because BODENZUSTAND draws them as waves.
const QList<Zustand>& zustaende()
{
    static const QList<Zustand> z = {
        {"lo", {2}}, {"md", {2, 2}}, {"di", {2, 0}}, {"sd", {2, 0, 2}}, {"br", {}},
        {"we", {}},  {"st", {1}},    {"ha", {0}},    {"fe", {0, 0}},
    };
    return z;
}

QString kornform(const QString& rund)
{
    // The codes are compared whole, trailing blank included. Unknown text gives an empty string,
    // which UNTERGRUNDPROFIL replaces by "gerundet".
    if (rund == QStringLiteral("ka* ") || rund == QStringLiteral("ka") || rund == QStringLiteral("ka' "))
        return QStringLiteral("kantig");
    if (rund == QStringLiteral("ge' ") || rund == QStringLiteral("ge") || rund == QStringLiteral("ge* "))
        return QStringLiteral("gerundet");
    return QString();
}

} // namespace

void clsPROFIL::PROFIL(clsDATEN& DAT, int16_t SYMBOLE, ByRef<int16_t> FARBEN, int16_t BUV, int16_t BEMV, int16_t BFV,
                       int16_t BZSV, bool ARV, ByRef<int16_t> SG, const data::Opt& X, int16_t BOKOT, int16_t BOBKEN)
{
    vb::Guard g = waechter(QStringLiteral("PROFIL"));
    float h = 0, x = 0;
    g([&] { spalteBeginnen(SG, X, h, x); });
    if (g.cancelled())
        return;

    // Every row is read before anything is drawn.
    int n = 0;
    if (!zeilen(DAT, n))
        return;
    QList<float> tuks;
    QList<int> platz;
    QList<QString> hptb1, hptb2, nebb, rund, zust, farbe, bems;
    QList<int16_t> bs;
    // platz receives the numbers of the rows to keep. The chain stops at the first column that
    // cannot be read, and then no layer is drawn.
    if (!tiefenLesen(DAT, QStringLiteral("TUKS"), tuks, platz, n, true) ||
        !lesen(DAT, QStringLiteral("HPTB1"), hptb1, n) || !lesen(DAT, QStringLiteral("HPTB2"), hptb2, n) ||
        !lesen(DAT, QStringLiteral("NEBB"), nebb, n) || !lesen(DAT, QStringLiteral("RUND"), rund, n) ||
        !lesen(DAT, QStringLiteral("ZUST"), zust, n) || !lesen(DAT, QStringLiteral("FARBE"), farbe, n) ||
        !lesen(DAT, QStringLiteral("BEMS"), bems, n) || !lesen(DAT, QStringLiteral("BS"), bs, n))
        return;
    // Only the layers whose depth the page can place; the next one starts
    // where the last one drawn ends.
    if (platz.size() != n) {
        // n must shrink with the lists, since the later loops run to n. With five rows and platz
        // 0, 1, 3, 4 it becomes 4, and the layer from row 3 then begins at the lower edge of row
        // 1.
        n = int(platz.size());
        if (n == 0)
            return;
        tuks = nurZeilen(tuks, platz);
        for (QList<QString>* l : {&hptb1, &hptb2, &nebb, &rund, &zust, &farbe, &bems})
            *l = nurZeilen(*l, platz);
        bs = nurZeilen(bs, platz);
    }

    const QList<float> y = tiefenY(tuks);
    QList<float> hoeheH(n), block(n);
    for (int i = 0; i < n; ++i) {
        hoeheH[i] = h;
        // Room for the description: 1.7 text heights, plus one for each extra line. With h = 3,
        // colour name and remark give 5.1 + 3 + 3 = 11.1. The conditions must match those that
        // print these lines further down.
        float b = 1.7f * h;
        if (BFV == 1 && !farbe[i].isEmpty())
            b += h;
        if (BEMV == 1 && !bems[i].isEmpty())
            b += h;
        block[i] = b;
    }
    const QList<float> L = labelLagen(y, hoeheH);
    const QList<float> M = labelLagen(y, block);

    g([&] { spalteSchrift(*SG); });
    if (BOKOT == 0) {
        g([&] { linie({{x + mmX(15), EYB_}, {x - mmX(10), EYB_}, {x - mmX(10), EYB_ + mmTiefer(5)}}, 1); });
        g([&] { bild_->TEXT(x - mmX(11), EYB_, tiefenKennung(), 1, 0, 2, 1); });
        g([&] { bild_->TEXT(x - mmX(11), EYB_ + mmTiefer(h), QStringLiteral("[m]"), 1, 0, 2, 1); });
        g([&] {
            float xp = x - mmX(10), yp = EYB_;
            bild_->KOORDTRANS(xp, yp, xp, yp);
            bild_->KREIS(xp, yp, 0.3f, 0, 0, 0, false, kSeite);
        });
        g([&] { bild_->TEXT(x - mmX(2.5f), EYB_, ETAV_ ? QStringLiteral("0.00") : zahl(EH_), 1, 0, 2); });
    }

    for (int i = 0; i < n && !g.cancelled(); ++i) {
        const float oben = i == 0 ? EYB_ : y[i - 1];
        float xp1 = 0, yp1 = 0, xp2 = 0, yp2 = 0;
        g([&] {
            bild_->KOORDTRANS(x, oben, xp1, yp1);
            bild_->KOORDTRANS(x + mmX(5), y[i], xp2, yp2);
        });
        g([&] {
            if (*FARBEN == 0)
                return;
            // FARBAUSWAHL can set FARBEN to 0, so it is tested again before filling. The test
            // above then skips the remaining layers without another call.
            const int32_t c = FARBAUSWAHL(FARBEN, farbe[i], hptb1[i]);
            if (*FARBEN != 0)
                bild_->LINIE(xp1, yp1, xp2, yp2, vb::Variant(c));
        });
        QString korn = kornform(rund[i]);
        g([&] {
            float wx1 = 0, wy1 = 0, wx2 = 0, wy2 = 0;
            // UNTERGRUNDPROFIL expects drawing coordinates and converts them itself, so the page
            // corners are turned back here.
            bild_->KOORDTRANSINV(xp1, yp1, wx1, wy1);
            bild_->KOORDTRANSINV(xp2, yp2, wx2, wy2);
            UNTERGRUNDPROFIL(wx1, wy1, wx2, wy2, hptb1[i], korn, SYMBOLE);
            // The second soil type goes over the same box. korn is passed by reference, so a shape
            // filled in by the first call also holds here.
            if (!hptb2[i].isEmpty())
                UNTERGRUNDPROFIL(wx1, wy1, wx2, wy2, hptb2[i], korn, SYMBOLE);
        });
        g([&] {
            if (BZSV != 1 || zust[i].isEmpty())
                return;
            for (const Zustand& z : zustaende())
                if (zust[i].contains(QString::fromLatin1(z.wort))) {
                    BODENZUSTAND(x, oben, x + mmX(5), y[i], QString::fromLatin1(z.wort));
                    return;
                }
        });
        g([&] {
            // Needed before the outline: after a "st" mark the style is still dashed, and the box
            // would be drawn dashed too.
            bild_->LINIENEINSTELLUNGEN();
            linie({{x, oben}, {x + mmX(5), oben}, {x + mmX(5), y[i]}, {x, y[i]}, {x, oben}});
        });
        if (BOKOT == 0) {
            g([&] { linie({{x, y[i]}, {x - mmX(1.5f), L[i]}, {x - mmX(9), L[i]}}); });
            g([&] { bild_->TEXT(x - mmX(2.5f), L[i], tiefenText(y[i], QStringLiteral("#0.00")), 1, 0, 2); });
        }

        // The description starts below the previous leader (or in the middle
        // of its space); colour name and remark follow line by line.
        const float d = std::fabs(M[i] - (i == 0 ? EYB_ : M[i - 1]));
        const float tx = x + mmX(7.5f);
        // s_ carries the direction and d the gap to the previous leader. With s_ and MY_ at 1, h =
        // 3 and leaders at 20 and 40, d is 20: the text goes to 20 without ARV and to 40 - 3 - 10
        // = 27 with it.
        float ty = ARV ? M[i] - float(s_) * h * MY_ - float(s_) * d / 2 : M[i] - float(s_) * d;
        if (BOBKEN == 0) {
            g([&] { linie({{x + mmX(5), y[i]}, {x + mmX(6.5f), M[i]}, {x + mmX(15), M[i]}}); });
            g([&] {
                QString t = hptb1[i];
                for (const QString* teil : {&hptb2[i], &nebb[i], &zust[i]})
                    if (!teil->isEmpty())
                        t += QStringLiteral(", ") + *teil;
                // A non-zero BS puts the text in brackets, and with BUV 1 its number follows,
                // except for 5: "S, md" with BS 2 becomes "(S, md) 2".
                if (bs[i] != 0) {
                    t = QStringLiteral("(") + t + QStringLiteral(") ");
                    if (BUV == 1 && bs[i] != 5)
                        t += QString::number(bs[i]);
                }
                bild_->TEXT(tx, ty, t, 1);
            });
        }
        if (BFV == 1 && !farbe[i].isEmpty()) {
            // ty moves only when a line is printed, so a remark without a colour name takes the
            // line directly below the description.
            ty += mmTiefer(h);
            g([&] { bild_->TEXT(tx, ty, FARBBEZ(farbe[i]), 1); });
        }
        if (BEMV == 1 && !bems[i].isEmpty()) {
            ty += mmTiefer(h);
            g([&] { bild_->TEXT(tx, ty, bems[i], 1); });
        }
    }

    if (BUV == 1 && !g.cancelled()) {
        g([&] {
            if (!ELBU_.isArray())
                vb::raise(vb::errTypeMismatch);
            int zeile = 0;
            const vb::VariantList& einheiten = ELBU_.list();
            for (int k = 0; k < einheiten.size(); ++k) {
                const QString text = einheiten[k].toString();
                // Empty units print no line but keep their number, so a list with an empty second
                // entry shows 1 and 3 on consecutive lines.
                if (text.isEmpty())
                    continue;
                ++zeile;
                bild_->TEXT(x + mmX(30), M[n - 1] + mmTiefer(float(zeile) * h),
                            QStringLiteral("%1: %2").arg(k + 1).arg(text), 1);
            }
        });
    }
}

void clsPROFIL::BODENZUSTAND(float X1, float Y1, float X2, float Y2, const QString& WORT)
{
    vb::Guard g = waechter(QStringLiteral("BODENZUSTAND"));
    float xp1 = 0, yp1 = 0, xp2 = 0, yp2 = 0, w = 0;
    g([&] {
        bild_->KOORDTRANS(X1, Y1, xp1, yp1);
        bild_->KOORDTRANS(X2, Y2, xp2, yp2);
        w = xp2 - xp1;
    });
    if (g.cancelled())
        return;

    if (WORT == QStringLiteral("we") || WORT == QStringLiteral("br")) {
        // Rows of S-shaped waves, each of two half circles of radius r.
        const bool zwei = WORT == QStringLiteral("br");
        float r = 0;
        int16_t n = 0;
        g([&] {
            // A tenth of the box width is only the first radius. Rounding to whole waves of height
            // 4r then adjusts it so that they fill the layer: for w = 5 and a height of 20.6, r0
            // is 0.5, n is 10 and r becomes 0.515.
            const float r0 = graphics::teile(w, 10);
            n = vb::Variant(double(graphics::teile(graphics::teile(yp2 - yp1, r0), 4))).toInteger();
            if (n != 0)
                r = graphics::teile(graphics::teile(yp2 - yp1, float(n)), 4);
        });
        // n is 0 when the layer is too low for a wave; r then stays 0 and could not advance the
        // steps below.
        if (n == 0 || !(r > 0) || g.cancelled())
            return;
        auto halb = [&](float xm, float ym, float a1, float a2) {
            g([&] { bild_->KREIS(xm, ym, r, a1, a2, 0, false, kSeite); });
        };
        // No waves outside the picture's window.
        float oben = yp1, unten = yp2;
        if (YMAX_ > YMIN_)
            g([&] {
                const auto [fo, fu] = fensterSeitenY(4 * r + 2);
                oben = std::max(yp1, fo);
                unten = std::min(yp2, fu);
            });
        const graphics::Schritte wellen(double(yp1) + 2 * r, 4 * r, double(unten) + 4 * r, oben - 2 * r,
                                        double(unten) + 4 * r);
        for (const int64_t i : wellen.nummern()) {
            if (g.cancelled())
                return;
            // The centre comes from the wave number, not from added steps, so waves skipped above
            // the window do not shift the others. With yp1 = 10 and r = 0.5, wave 3 lies at 10 +
            // 14 * 0.5 = 17.
            const float c = yp1 + float(4 * i + 2) * r;
            if (c > unten)
                return;
            halb(xp1 - 1.4f * r, c - r, kPi / 2, 3 * kPi / 2);
            if (zwei) {
                halb(xp1 - 2.2f * r, c - r, kPi / 2, 3 * kPi / 2);
                // The lower half circle is left out when it would pass the layer's lower edge; the
                // test uses yp2, not the window limit.
                if (c + 2 * r > yp2)
                    return;
                halb(xp1 - 2.2f * r, c + r, 3 * kPi / 2, kPi / 2);
            }
            if (c + 2 * r > yp2)
                return;
            halb(xp1 - 1.4f * r, c + r, 3 * kPi / 2, kPi / 2);
        }
        return;
    }

    for (const Zustand& z : zustaende()) {
        if (WORT != QString::fromLatin1(z.wort) || z.linien.isEmpty())
            continue;
        for (int k = 1; k <= z.linien.size() && !g.cancelled(); ++k) {
            const float xk = xp1 - float(k) * w / 6;
            g([&] { bild_->LINIENEINSTELLUNGEN(z.linien[k - 1]); });
            g([&] { bild_->LINIE(xk, yp1, xk, yp2); });
        }
        // The dashed style of "st" stays set; the column resets it.
        if (WORT != QStringLiteral("st"))
            g([&] { bild_->LINIENEINSTELLUNGEN(); });
        return;
    }
}
