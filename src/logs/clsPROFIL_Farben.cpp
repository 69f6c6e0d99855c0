// Soil colours: the natural colour of a layer from its RAL code, and the
// colour of its soil group, on the screen and printer as RGB and on the CAD
// surface as CAD colour numbers.

#include "logs/clsPROFIL.h"

#include "platform/ui/DrawTarget.h"
#include "platform/vb/Errors.h"

#include <array>

namespace {

// Looks up a layer's fill colour and colour name in two constant tables, searched from the top
// until an entry matches. FARBAUSWAHL picks the table by the mode in FARBEN and returns an RGB
// value or a CAD number; FARBBEZ returns the readable name. FARBEN is shared with the caller by
// reference and can come back as 0, so it has to be tested again before the returned colour is
// used.
struct RalFarbe {
    const char* code;
    int r, g, b;
    const char* name;
};

const std::array<RalFarbe, 21> kRal = {{
    {"1002", 214, 176, 117, "sandgelb (RAL1002)"},  {"1004", 234, 160, 32, "goldgelb (RAL1004)"},
    {"1011", 173, 122, 79, "braunbeige (RAL1011)"}, {"1014", 218, 211, 169, "elfenbein (RAL1014)"},
    {"3009", 94, 33, 33, "oxidrot (RAL3009)"},      {"3011", 120, 20, 23, "braunrot (RAL3011)"},
    {"3016", 166, 36, 38, "korallenrot (RAL3016)"}, {"6013", 117, 115, 79, "schilfgrün (RAL6013)"},
    {"7003", 86, 91, 72, "moosgrau (RAL7003)"},     {"7006", 107, 97, 87, "beigegrau (RAL7006)"},
    {"7013", 71, 66, 56, "braungrau (RAL7013)"},    {"7030", 145, 143, 135, "steingrau (RAL7030)"},
    {"7031", 85, 89, 104, "blaugrau (RAL7031)"},    {"7032", 181, 177, 157, "kieselgrau (RAL7032)"},
    {"8000", 124, 97, 51, "grünbraun (RAL8000)"},   {"8001", 153, 99, 46, "ockerbraun (RAL8001)"},
    {"8003", 115, 59, 36, "lehmbraun (RAL8003)"},   {"8004", 133, 56, 43, "kupferbraun (RAL8004)"},
    {"8011", 71, 38, 28, "nussbraun (RAL8011)"},    {"8023", 151, 75, 39, "orangebraun (RAL8023)"},
    {"8028", 64, 46, 33, "terrabraun (RAL8028)"},
}};

// The RAL entry of a code written "RAL1002", "RAL 1002" or "1002".
const RalFarbe* ral(const QString& text)
{
    // The comparison is exact, so a code with blanks around it or in lower case finds nothing;
    // FARBAUSWAHL therefore passes trimmed text.
    for (const RalFarbe& f : kRal) {
        const QString code = QString::fromLatin1(f.code);
        if (text == code || text == QStringLiteral("RAL") + code || text == QStringLiteral("RAL ") + code)
            return &f;
    }
    return nullptr;
}

struct Gruppe {
    const char* codes[8]; // unused entries null
    int r, g, b;
    int32_t cad; // -1 white, 0..15 palette indices, others CAD colour numbers
};

const std::array<Gruppe, 7> kGruppen = {{
    {{"G", "gG", "mG", "fG", "gmG", "mfG", "X", "Y"}, 255, 255, 0, 6},
    {{"S", "gS", "mS", "fS", "gmS", "mfS"}, 255, 100, 0, 30},
    {{"U", "b'U", "bU", "b¯U"}, 90, 100, 10, 57},
    {{"H"}, 77, 34, 26, 36},
    {{"T", "b'T", "bT", "b¯T"}, 153, 102, 204, 224},
    {{"Ko"}, 0, 0, 1, 250},
    {{"Lö", "LöL"}, 204, 153, 51, 42},
}};

// Codes such as "Lö" go beyond ASCII, so the table texts must be decoded as UTF-8 before
// comparing. Null entries are skipped, and an unknown code gives null, which callers have to
// handle.
const Gruppe* gruppe(const QString& hptb1)
{
    for (const Gruppe& g : kGruppen)
        for (const char* c : g.codes)
            if (c && hptb1 == QString::fromUtf8(c))
                return &g;
    return nullptr;
}

const ui::Rgb kWeiss = ui::rgbColor(255, 255, 255);

} // namespace

// Mode 2 colours by soil group on both surfaces: HPTB1 "mS" gives RGB 255, 100, 0 on the screen
// and 30 on the CAD surface.
int32_t clsPROFIL::FARBAUSWAHL(ByRef<int16_t> FARBEN, const QString& FARBE, const QString& HPTB1)
{
    vb::Guard g = waechter(QStringLiteral("FARBAUSWAHL"));
    int32_t farbe = 0;
    g([&] {
        if (!EBOACAD_) {
            if (*FARBEN == 1) {
                // A known code gives its table colour, "keine Angabe" gives white, and other text,
                // an empty one included, gives RGB 0, 0, 1.
                const QString code = FARBE.trimmed();
                if (const RalFarbe* f = ral(code))
                    farbe = ui::rgbColor(f->r, f->g, f->b);
                else if (code == QStringLiteral("keine Angabe"))
                    farbe = kWeiss;
                else
                    farbe = ui::rgbColor(0, 0, 1);
            } else if (*FARBEN == 2) {
                const Gruppe* gr = gruppe(HPTB1);
                farbe = gr ? ui::rgbColor(gr->r, gr->g, gr->b) : kWeiss;
            } else {
                farbe = kWeiss;
            }
            // Leaves only the lambda; the colour set above is still returned at the end of the
            // method.
            return;
        }
        // The CAD surface has no natural colours: the column leaves the
        // layers unfilled from here on.
        if (*FARBEN == 2) {
            const Gruppe* gr = gruppe(HPTB1);
            farbe = gr ? gr->cad : -1;
        } else {
            *FARBEN = 0;
        }
    });
    return farbe;
}

QString clsPROFIL::FARBBEZ(const QString& FARBE)
{
    vb::Guard g = waechter(QStringLiteral("FARBBEZ"));
    // Preset with the input, so an unknown code comes back as its own text.
    QString name = FARBE;
    g([&] {
        if (const RalFarbe* f = ral(FARBE))
            name = QString::fromUtf8(f->name);
    });
    return name;
}
