// The legend block of a log: coordinates, ground height, depth reference,
// scale, symbol standard and colour mode, with a rule line under it.

#include "logs/clsPROFIL.h"

#include "platform/vb/Errors.h"

// Sets two blocks of text side by side, the second 60 mm to the right of the first, with up to
// four lines each at multiples of p. The database test and the reads all come before the first
// text, so a missing database or a failed read leaves no half-drawn legend.
void clsPROFIL::BESCHRIFTUNG(clsDATEN& DAT, int16_t SYMBOLE, int16_t FARBEN, ByRef<int16_t> SG, float LL,
                             const data::Opt& X, const data::Opt& Y, const data::Opt& AOPTK)
{
    vb::Guard g = waechter(QStringLiteral("BESCHRIFTUNG"));
    float h = 0, x = 0, y = 0, p = 0;
    g([&] {
        spalteBeginnen(SG, X, h, x);
        // The line step is half a millimetre per point, 4 mm for size 8, brought to world units by
        // MY_; s_ makes it run down the page.
        p = float(s_) * 0.5f * float(*SG) * MY_;
        y = Y.missing() ? 0.0f : Y.value().toSingle();
    });
    // x, y and p may not be set after a cancelled first step.
    if (g.cancelled())
        return;

    // The borehole's record lies in the borehole database too.
    if (!bohrdatenbank(DAT))
        return;
    bool geodaetisch = false;
    float hw = 0, rw = 0;
    if (!AOPTK.missing()) {
        const vb::Variant& v = AOPTK.value();
        // A given AOPTK replaces the stored OPTK altogether, and a value that is not Boolean
        // counts as local.
        geodaetisch = v.type() == vb::VType::Boolean && v.toBool();
    } else if (!DAT.DTVB(QStringLiteral("OPTK"), geodaetisch)) {
        return;
    }
    if (!DAT.DTVS(QStringLiteral("HW"), hw) || !DAT.DTVS(QStringLiteral("RW"), rw))
        return;

    g([&] { bild_->SCHRIFTEINSTELLUNGEN(QString(), *SG); });
    g([&] {
        bild_->TEXT(x, y,
                    geodaetisch ? QStringLiteral("Geodätisches Koordinatensystem")
                                : QStringLiteral("Lokales Koordinatensystem"),
                    1);
    });
    g([&] { bild_->TEXT(x + mmX(5), y + p, QStringLiteral("Rechtswert = ") + zahl(rw, "#0.000") + " m", 1); });
    g([&] { bild_->TEXT(x + mmX(5), y + 2 * p, QStringLiteral("Hochwert = ") + zahl(hw, "#0.000") + " m", 1); });
    g([&] {
        bild_->TEXT(x, y + 3 * p,
                    (EOPTH_ ? QStringLiteral("Geländehöhe über Adria = ")
                            : QStringLiteral("Geländehöhe über der Bezugsebene = ")) +
                        zahl(EH_, "#0.000") + " m",
                    1);
    });

    const float x2 = x + mmX(60);
    g([&] {
        bild_->TEXT(x2, y,
                    ETAV_    ? QStringLiteral("Tiefenangabe bezogen auf GOK")
                    : EOPTH_ ? QStringLiteral("Tiefenangabe bezogen auf Adria")
                             : QStringLiteral("Tiefenangabe bezogen auf lok. Bezugsebene"),
                    1);
    });
    // With lengths in metres, MY_ is metres per paper millimetre, so 0.1 gives 1:100.
    g([&] { bild_->TEXT(x2, y + p, QStringLiteral("Maßstab 1: ") + zahl(MY_ * 1000, "#0"), 1); });
    g([&] {
        // Other values of SYMBOLE leave this line blank.
        if (SYMBOLE == 0 || SYMBOLE == 1)
            bild_->TEXT(x2, y + 2 * p, SYMBOLE == 0 ? QStringLiteral("Symbole nach ÖNORM") : "Symbole nach DIN", 1);
    });
    g([&] {
        static const char* const modi[] = {"keine Farben", "natürliche Farben", "Farben nach ÖNORM"};
        // The bounds protect the index into modi and must follow its length.
        if (FARBEN >= 0 && FARBEN <= 2)
            bild_->TEXT(x2, y + 3 * p, QString::fromUtf8(modi[FARBEN]), 1);
    });
    g([&] { bild_->LINIENEINSTELLUNGEN(); });
    g([&] {
        // LL 0 draws the rule to the window's right edge, a positive LL is its length in mm, and a
        // negative one omits it. At 4.5 p it clears the last text line at 3 p.
        if (LL >= 0)
            linie({{x, y + 4.5f * p}, {LL == 0 ? XMAX_ : x + mmX(LL), y + 4.5f * p}});
    });
}
