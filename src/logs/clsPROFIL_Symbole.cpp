// Soil symbols: the cell layout over a layer box by soil group, and the
// ÖNORM symbol of one cell. Figures are computed in page millimetres.

#include "logs/clsPROFIL.h"

#include "graphics/Schritte.h"
#include "platform/vb/Errors.h"

#include <algorithm>
#include <array>

namespace {

// The single-precision pi of the symbol figures.
constexpr float kPi = 3.1415925f;

enum class Anordnung { Keine, Steine, Feinkorn, Kies, KiesFraktion, Sand, Text };

// The codes as views of UTF-16 literals: compared without building a string.
struct SymbolGruppe {
    Anordnung anordnung;
    QStringView codes[9]; // unused entries null
};

const std::array<SymbolGruppe, 7> kAnordnungen = {{
    {Anordnung::Steine, {u"Y", u"X"}},
    {Anordnung::Feinkorn, {u"b'U", u"bU", u"b¯U", u"U", u"b'T", u"bT", u"b¯T", u"T", u"H"}},
    {Anordnung::Kies, {u"G"}},
    {Anordnung::KiesFraktion, {u"gG", u"gmG", u"mfG", u"mG", u"fG"}},
    {Anordnung::Sand, {u"S", u"gS", u"mS", u"gmS", u"mfS", u"fS"}},
    {Anordnung::Text, {u"Mu", u"A"}},
}};

Anordnung anordnung(const QString& code)
{
    for (const SymbolGruppe& g : kAnordnungen)
        for (QStringView c : g.codes)
            if (!c.isNull() && code == c)
                return g.anordnung;
    return Anordnung::Keine;
}

// Symbol kinds 1 boulders .. 13 peat; 0 none.
int symbolArtSuchen(const QString& code)
{
    struct Art {
        int art;
        QStringView codes[4];
    };
    static const std::array<Art, 13> arten = {{
        {1, {u"Y"}},
        {2, {u"X"}},
        {3, {u"G"}},
        {4, {u"gG"}},
        {5, {u"gmG", u"mfG", u"mG"}},
        {6, {u"fG"}},
        {7, {u"S"}},
        {8, {u"gS"}},
        {9, {u"mS", u"gmS", u"mfS"}},
        {10, {u"fS"}},
        {11, {u"U", u"b'U", u"bU", u"b¯U"}},
        {12, {u"T", u"b'T", u"bT", u"b¯T"}},
        {13, {u"H"}},
    }};
    for (const Art& a : arten)
        for (QStringView c : a.codes)
            if (!c.isNull() && code == c)
                return a.art;
    return 0;
}

// A layer asks for its code symbol after symbol: the last answer is kept.
int symbolArt(const QString& code)
{
    static QString letzterCode;
    static int letzteArt = -1;
    if (letzteArt < 0 || code != letzterCode) {
        letzteArt = symbolArtSuchen(code);
        letzterCode = code;
    }
    return letzteArt;
}

const vb::Variant kSeite(int16_t(0)); // KO 0: page millimetres

} // namespace

void clsPROFIL::UNTERGRUNDPROFIL(float X1, float Y1, float X2, float Y2, const QString& BODENART, QString& KORNFORM,
                                 int16_t SYMBOLE)
{
    vb::Guard g = waechter(QStringLiteral("UNTERGRUNDPROFIL"));
    if (KORNFORM.isEmpty())
        KORNFORM = QStringLiteral("gerundet");
    float c = 0, xa = 0, ya = 0, xb = 0, yb = 0;
    g([&] { c = EBOACAD_ ? 1.2f * MX_ : 1.2f; });
    g([&] { bild_->KOORDTRANS(X1, Y1, xa, ya); });
    g([&] { bild_->KOORDTRANS(X2, Y2, xb, yb); });
    if (g.cancelled())
        return;
    // Cells outside the picture's window are never seen: the layouts stop
    // there, however far the layer reaches.
    float oben = ya, unten = yb;
    g([&] {
        if (YMAX_ > YMIN_) {
            const auto [fo, fu] = fensterSeitenY(8 + 4 * c);
            oben = std::max(ya, fo);
            unten = std::min(yb, fu);
        }
    });

    const Anordnung art = anordnung(BODENART);
    auto zelle = [&](float x, float y, float groesse, const QString& korn) {
        if (SYMBOLE == 0)
            SYMBOLOENORM(x, y, BODENART, groesse, korn);
        else if (SYMBOLE == 1)
            SYMBOLDIN(x, y, BODENART, groesse, korn);
    };

    if (art == Anordnung::Text) {
        g([&] {
            float xm = (xb - xa) / 2 + xa, ym = (yb - ya) / 2 + ya;
            bild_->KOORDTRANSINV(xm, ym, xm, ym);
            bild_->TEXT(xm, ym, BODENART, 1, 0, 1, 1);
        });
        return;
    }
    // A cell without size would never advance the layouts: no symbols.
    if (art == Anordnung::Keine || !(c > 0))
        return;

    if (art == Anordnung::Steine || art == Anordnung::Feinkorn) {
        // Two staggered cells per step down the middle of the box.
        const bool steine = art == Anordnung::Steine;
        const float schritt = steine ? 3 * c : 5 * c;
        const float versatz = steine ? 1.3f * c : 2 * c;
        const float groesse = steine ? c : 0.8f * c;
        const float xm = xa + (xb - xa) / 2;
        // The rows from the top of the box, as far as the window reaches;
        // the layout ends by its own tests below.
        for (float y : graphics::Schritte(ya + (steine ? 3 : 3.5f) * c, schritt, unten + versatz + c + schritt,
                                          oben - c, unten + versatz + c + schritt)) {
            if (g.cancelled())
                return;
            if ((y - versatz) + c / 2 > unten)
                return;
            g([&] { zelle(xm - 1, y - versatz, groesse, KORNFORM); });
            if (y + c > unten)
                return;
            g([&] { zelle(xm + 1, y, groesse, KORNFORM); });
        }
        // These layouts have no random cells.
        return;
    }

    // Random cells in bands down the box.
    const bool sand = art == Anordnung::Sand;
    const float rand = sand ? c / 4 : c / 2;
    const float band = sand ? 6 : 8;
    const float breite = sand ? (xb - xa) - c / 2 : (xb - xa) - c;
    const int16_t nMin = sand ? 7 : 3;
    const int16_t nMax = sand ? 15 : art == Anordnung::Kies ? 12 : 10;
    const QString korn = art == Anordnung::Kies ? KORNFORM : QString();
    const float x0 = xa + rand;
    // The bands from the top of the box, those above the window included, so
    // that every band draws its lots as it always did.
    for (float y : graphics::Schritte(ya + rand, band, unten + band, oben - band, unten + band)) {
        if (y >= unten || g.cancelled())
            break;
        float h = band;
        const bool letztes = y + h >= unten;
        if (y + h > unten)
            h = unten - y;
        int16_t n = 0;
        g([&] { n = ZUFALLSZAHL(nMin, nMax); });
        for (int i = 0; i <= n && !g.cancelled(); ++i) {
            g([&] {
                const float x = x0 + breite * float(ZUFALLSZAHL(0, 20)) / 20;
                const float yy = y + h * float(ZUFALLSZAHL(0, 40)) / 40;
                zelle(x, yy, c, korn);
            });
        }
        if (letztes)
            break;
    }
}

void clsPROFIL::SYMBOLOENORM(float XP, float YP, const QString& BODENART, float GROESSE, const QString& KORNFORM)
{
    // One symbol per cell: the box title is made once.
    static const vb::Guard vorlage = waechter(QStringLiteral("SYMBOLOENORM"));
    vb::Guard g = vorlage;
    const float X = XP, Y = YP, C = GROESSE;
    const int art = symbolArt(BODENART);
    auto strich = [&](float x1, float y1, float x2, float y2) { g([&] { bild_->LINIE(x1, y1, x2, y2); }); };
    auto kreis = [&](float xm, float ym, float r, float al1 = 0, float al2 = 0) {
        g([&] { bild_->KREIS(xm, ym, r, al1, al2, 0, false, kSeite); });
    };
    const bool kantig = KORNFORM == QStringLiteral("kantig");

    switch (art) {
    case 1:
    case 2:
        if (kantig) {
            strich(X - C, Y + C / 2, X, Y - C / 2);
            strich(X + C, Y + C / 2, X, Y - C / 2);
            strich(X - C, Y + C / 2, X + C, Y + C / 2);
        } else {
            if (EBOACAD_)
                kreis(X, Y + C / 2, C, kPi, 0);
            else
                kreis(X, Y + C / 2, C, 0, kPi);
            strich(X - C, Y + C / 2, X + C, Y + C / 2);
        }
        if (art == 1)
            kreis(X, Y, 0.1f);
        break;
    case 3:
        if (kantig) {
            if (EBOACAD_) {
                g([&] { symbolFuellen(X, Y, -2, C); });
                break;
            }
            for (int i = 1; i <= 10 && !g.cancelled(); ++i) {
                const float d = float(i) * C / 20;
                strich(X - d, Y + d, X + d, Y + d);
                strich(X - d, Y + d, X, Y - d);
                strich(X + d, Y + d, X, Y - d);
            }
        } else {
            int16_t k = 10;
            g([&] { k = ZUFALLSZAHL(5, 10); });
            kreis(X, Y, (C / 2) * float(k) / 10);
            if (zufall() >= 0.5f)
                kreis(X, Y, 0.1f);
        }
        break;
    case 4:
        kreis(X, Y, C / 2);
        kreis(X, Y, 0.1f);
        break;
    case 5: kreis(X, Y, C / 2); break;
    case 6: kreis(X, Y, C / 3); break;
    case 7:
    case 8:
    case 9: {
        float r = art == 8 ? C / 3 : C / 4;
        if (art == 7)
            g([&] { r = C * float(ZUFALLSZAHL(1, 10)) / 25; });
        if (EBOACAD_) {
            g([&] { symbolFuellen(X, Y, -1, r); });
            break;
        }
        // A filled grain as rings closing in on the centre.
        for (int i = 1; i <= 10 && !g.cancelled(); ++i) {
            const float ri = r - float(i) * r / 10;
            if (ri < 0.02f)
                break;
            kreis(X, Y, ri);
        }
        break;
    }
    case 10: kreis(X, Y - 0.5f, 0.1f); break;
    case 11: strich(X - C, Y + C, X + C, Y - C); break;
    case 12: strich(X - C, Y, X + C, Y); break;
    case 13:
        strich(X - C, Y - C / 2, X + C / 2, Y - C / 2);
        strich(X - C / 2, Y + C / 2, X + C / 2, Y - C / 2);
        strich(X - C / 2, Y + C / 2, X + C, Y + C / 2);
        break;
    default: break;
    }
}

// DIN symbols are not drawn: the settings refuse that standard.
void clsPROFIL::SYMBOLDIN(float, float, const QString&, float, const QString&) {}
