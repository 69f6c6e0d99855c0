// Soil colours and symbols: the RAL and group tables on the screen and CAD
// surfaces, the cell layouts per soil group with a fixed random start, the
// grain shapes, and a cell size of zero.

#include "LogFixture.h"
#include "common/InChild.h"
#include "common/TimeLimit.h"

#include <array>
#include <cmath>

using Kind = ui::Primitive::Kind;

namespace {

// The screen surface standing in for the CAD one: it answers the filled
// symbols, which the log asks of a CAD surface only.
class CadFlaeche : public clsGRAFIK, public SymbolFlaeche {
public:
    struct Aufruf {
        float x, y;
        int16_t typ;
        float groesse;
    };
    void SYMBOLE(float XP, float YP, int16_t PSTYP, float GROESSE) override
    {
        aufrufe.push_back({XP, YP, PSTYP, GROESSE});
    }
    std::vector<Aufruf> aufrufe;
};

} // namespace

class SymbolTest : public LogTest {
protected:
    // A box 5 mm wide and hoehe mm high at page (60, 60), world x 50..55.
    void box(const QString& code, float hoehe, QString korn = QString(), int16_t symbole = 0)
    {
        ProfilZugang::UNTERGRUNDPROFIL(*profil, 50, 250, 55, 250 - hoehe * 0.1f, code, korn, symbole);
    }
    // The picture's window from ymin to ymax (world units, 0.1 a mm; the
    // box's top, 250, at 60 mm from the page's top with the standard window).
    clsPROFIL& aufbauen(uint32_t start = kStart, float ymin = 240, float ymax = 255)
    {
        picture(0, 200, ymin, ymax, 1, 0.1f, 1);
        clsPROFIL& p = log(250, 250);
        p.zufallsStart(start);
        p.EclsBILD(bild.get()); // reseed
        return p;
    }
    // A log on the CAD surface on a picture of the given window and scale.
    void aufCad(CadFlaeche& cad, clsPROFIL& p, float ymin, float ymax, float mx)
    {
        picture(0, 100, ymin, ymax, mx, 0.1f, 1);
        cad.EIDOBJEKT(kBild);
        cad.EOBJEKT(pic.get());
        surface(cad, 200, 150);
        p.zufallsStart(kStart);
        p.EBOACAD(true);
        p.EclsBILD(&cad);
    }
    // A layer of code on the CAD surface at scale mx: a box 5 mm wide at
    // 10 mm from the picture's left, from 250 down to unten.
    void schichtAufCad(CadFlaeche& cad, clsPROFIL& p, const char* code, float mx, float unten, QString& k)
    {
        aufCad(cad, p, 240, 255, mx);
        ProfilZugang::UNTERGRUNDPROFIL(p, 0, 250, 5 * mx, unten, QString::fromUtf8(code), k, 0);
    }
    struct Zahl {
        int linien = 0, kreise = 0, boegen = 0, texte = 0;
        bool operator==(const Zahl& o) const
        {
            return linien == o.linien && kreise == o.kreise && boegen == o.boegen && texte == o.texte;
        }
    };
    Zahl zaehlen() const
    {
        Zahl z;
        for (const auto& p : prims()) {
            z.linien += p.kind == Kind::Line;
            z.kreise += p.kind == Kind::Ellipse && !p.arc;
            z.boegen += p.kind == Kind::Ellipse && p.arc;
            z.texte += p.kind == Kind::Text;
        }
        return z;
    }
};

TEST_F(SymbolTest, RalCodesInEveryFormAndTheirNames)
{
    aufbauen();
    struct Fall {
        const char* farbe;
        ui::Rgb rgb;
        const char* name; // FARBBEZ: the code exactly as passed
    } faelle[] = {
        {"RAL1002", ui::rgbColor(214, 176, 117), "sandgelb (RAL1002)"},
        {"RAL 1002", ui::rgbColor(214, 176, 117), "sandgelb (RAL1002)"},
        {"1002", ui::rgbColor(214, 176, 117), "sandgelb (RAL1002)"},
        {"RAL 8001", ui::rgbColor(153, 99, 46), "ockerbraun (RAL8001)"},
        {" 8001 ", ui::rgbColor(153, 99, 46), " 8001 "}, // trimmed for the fill, not for the name
        {"RAL6013", ui::rgbColor(117, 115, 79), "schilfgrün (RAL6013)"},
        {"RAL8028", ui::rgbColor(64, 46, 33), "terrabraun (RAL8028)"},
        {"keine Angabe", ui::rgbColor(255, 255, 255), "keine Angabe"},
        {"", ui::rgbColor(0, 0, 1), ""},
        {"RAL9999", ui::rgbColor(0, 0, 1), "RAL9999"},
        {"ral1002", ui::rgbColor(0, 0, 1), "ral1002"},
        {"RAL  1002", ui::rgbColor(0, 0, 1), "RAL  1002"},
    };
    for (const Fall& f : faelle) {
        int16_t farben = 1;
        EXPECT_EQ(ProfilZugang::FARBAUSWAHL(*profil, farben, QString::fromUtf8(f.farbe), "G"), f.rgb) << f.farbe;
        EXPECT_EQ(farben, 1);
        EXPECT_EQ(ProfilZugang::FARBBEZ(*profil, QString::fromUtf8(f.farbe)), QString::fromUtf8(f.name));
    }
}

TEST_F(SymbolTest, GroupColoursOnScreenAndAsCadNumbers)
{
    aufbauen();
    struct Fall {
        const char* code;
        ui::Rgb rgb;
        int32_t cad;
    } faelle[] = {
        {"mG", ui::rgbColor(255, 255, 0), 6},    {"Y", ui::rgbColor(255, 255, 0), 6},
        {"mS", ui::rgbColor(255, 100, 0), 30},   {"b¯U", ui::rgbColor(90, 100, 10), 57},
        {"H", ui::rgbColor(77, 34, 26), 36},     {"bT", ui::rgbColor(153, 102, 204), 224},
        {"Ko", ui::rgbColor(0, 0, 1), 250},      {"LöL", ui::rgbColor(204, 153, 51), 42},
        {"A", ui::rgbColor(255, 255, 255), -1},  {"Mu", ui::rgbColor(255, 255, 255), -1},
        {"ms", ui::rgbColor(255, 255, 255), -1},
    };
    for (const Fall& f : faelle) {
        const QString code = QString::fromUtf8(f.code);
        profil->EBOACAD(false);
        int16_t farben = 2;
        EXPECT_EQ(ProfilZugang::FARBAUSWAHL(*profil, farben, "RAL1002", code), f.rgb) << f.code;
        profil->EBOACAD(true);
        EXPECT_EQ(ProfilZugang::FARBAUSWAHL(*profil, farben, "RAL1002", code), f.cad) << f.code;
        EXPECT_EQ(farben, 2);
    }
    // No natural colours on CAD: the caller's mode drops to 0.
    int16_t farben = 1;
    ProfilZugang::FARBAUSWAHL(*profil, farben, "RAL1002", "G");
    EXPECT_EQ(farben, 0);
    // Any other mode on the screen: white.
    profil->EBOACAD(false);
    farben = 3;
    EXPECT_EQ(ProfilZugang::FARBAUSWAHL(*profil, farben, "RAL1002", "G"), ui::rgbColor(255, 255, 255));
}

TEST_F(SymbolTest, NaturalColoursOnTheCadSurfaceLeaveEveryLayerUnfilled)
{
    picture(0, 200, 240, 255, 1, 0.1f, 1);
    CadFlaeche cad;
    cad.EIDOBJEKT(kBild);
    cad.EOBJEKT(pic.get());
    surface(cad, 200, 150);
    clsPROFIL p;
    p.EBOACAD(true);
    p.EclsBILD(&cad);
    p.EYB(250);
    teskaro().execute(QStringLiteral("INSERT INTO [E2] ([ID],[I1],[TUKS],[HPTB1],[FARBE]) VALUES "
                                     "(50,0,1,'G','RAL1002'),(50,1,2,'T','RAL8001')"));
    auto dat = table(QStringLiteral("E2"), 50);
    int16_t farben = 1, sg = 6;
    p.PROFIL(*dat, 0, farben, 0, 0, 0, 0, false, sg, 50.0f);
    EXPECT_EQ(farben, 0);
    EXPECT_TRUE(nur(Kind::Box).empty());
    EXPECT_FALSE(nur(Kind::Line).empty()); // the rest of the column is there

    // Group colours reach the CAD surface as CAD colour numbers.
    leeren();
    farben = 2;
    p.PROFIL(*dat, 0, farben, 0, 0, 0, 0, false, sg, 50.0f);
    const auto boxes = nur(Kind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].color, 6);
    EXPECT_EQ(boxes[1].color, 224);
}

TEST_F(SymbolTest, StaggeredLayoutsByBoxHeight)
{
    // Cell c = 1.2 mm: boulders need 2.2c for the first cell and 4c for the
    // second, then 3c per pair step; fine soils 2c, then pairs every 5c.
    struct Fall {
        const char* code;
        float hoehe;
        const char* korn;
        Zahl z;
    } faelle[] = {
        {"X", 2.6f, "", {}},
        {"X", 2.7f, "", {1, 0, 1, 0}}, // the left cell only: a dome and its base
        {"X", 4.7f, "", {1, 0, 1, 0}},
        {"X", 4.9f, "", {2, 0, 2, 0}},
        {"X", 10, "", {5, 0, 5, 0}},
        {"Y", 10, "", {5, 5, 5, 0}},        // with the dot
        {"Y", 10, "kantig", {15, 5, 0, 0}}, // triangles
        {"X", 10, "kantig", {15, 0, 0, 0}},
        {"U", 2.3f, "", {}},
        {"U", 2.5f, "", {1, 0, 0, 0}},
        {"U", 10, "", {3, 0, 0, 0}},
        {"b¯U", 10, "", {3, 0, 0, 0}},
        {"bT", 10, "", {3, 0, 0, 0}},
        {"H", 10, "", {9, 0, 0, 0}},
        {"u", 10, "", {}}, // codes are exact
        {" U", 10, "", {}},
        {"Ko", 10, "", {}},
        {"Lö", 10, "", {}},
        {"LöL", 10, "", {}},
        {"Mu", 10, "", {0, 0, 0, 1}},
        {"A", 10, "", {0, 0, 0, 1}},
    };
    for (const Fall& f : faelle) {
        aufbauen();
        box(QString::fromUtf8(f.code), f.hoehe, QString::fromLatin1(f.korn));
        const Zahl z = zaehlen();
        EXPECT_TRUE(z == f.z) << f.code << " " << f.hoehe << " mm: " << z.linien << " lines, " << z.kreise
                              << " circles, " << z.boegen << " arcs, " << z.texte << " texts";
    }
}

TEST_F(SymbolTest, EveryLayoutEndsWhereItEndedAndAWindowKeepsWhatItShows)
{
    // Fine soils: a pair every 6 mm from 4.2 mm, the left cell while its
    // row lies 1.8 mm below the box's foot at most, the right one while it
    // lies 1.2 mm above it; stones every 3.6 mm from 3.6 mm, left up to
    // 0.96 mm below, right 1.2 mm above. U and T draw a stroke a cell, H
    // three, X a stroke and a dome. No random cells follow these layouts.
    struct Fall {
        const char* code;
        float hoehe;
        Zahl z;
    } faelle[] = {
        {"U", 30, {10, 0, 0, 0}}, {"U", 55, {18, 0, 0, 0}}, {"T", 30, {10, 0, 0, 0}},  {"T", 55, {18, 0, 0, 0}},
        {"H", 30, {30, 0, 0, 0}}, {"H", 55, {54, 0, 0, 0}}, {"X", 29, {15, 0, 15, 0}}, {"X", 31, {16, 0, 16, 0}},
    };
    for (const Fall& f : faelle) {
        aufbauen();
        box(QString::fromUtf8(f.code), f.hoehe);
        const Zahl z = zaehlen();
        EXPECT_TRUE(z == f.z) << f.code << " " << f.hoehe << " mm: " << z.linien << " lines, " << z.kreise
                              << " circles, " << z.boegen << " arcs";
    }

    // A window that cuts the layer shows what it showed of the whole layer:
    // the same cells at the same places, the random ones included, whose
    // bands above the window draw their lots as before. Places are taken
    // from the box's top, which the window moves on the page.
    using Zelle = std::array<float, 4>;
    const auto zellen = [](const std::vector<ui::Primitive>& liste, float boxOben, float von, float bis) {
        std::vector<Zelle> r;
        for (const auto& p : liste) {
            // Whole in the range: a window clips what crosses its edge.
            const float y = p.uy1 - boxOben;
            const float y1 = p.kind == Kind::Line ? std::min(y, p.uy2 - boxOben) : y - p.uy2;
            const float y2 = p.kind == Kind::Line ? std::max(y, p.uy2 - boxOben) : y + p.uy2;
            if (p.kind != Kind::Text && y1 > von + 1e-3f && y2 < bis - 1e-3f)
                r.push_back({p.ux1, y, p.ux2, p.kind == Kind::Line ? p.uy2 - boxOben : p.uy2});
        }
        return r;
    };
    const auto gleich = [](const std::vector<Zelle>& a, const std::vector<Zelle>& b) {
        bool ja = a.size() == b.size();
        for (size_t i = 0; ja && i < a.size(); ++i)
            for (int j = 0; j < 4; ++j)
                ja = ja && std::fabs(a[i][j] - b[i][j]) < 1e-3f;
        return ja;
    };
    const auto seitenY = [&](float weltY) {
        float x = 0, y = 0;
        bild->KOORDTRANS(50, weltY, x, y);
        return y;
    };
    for (const char* code : {"U", "H", "X", "mS", "fS", "gG", "G"}) {
        // Thicknesses where no cell's test lies on the box's foot, which
        // single precision would decide one way or the other.
        for (const float hoehe : {29.0f, 55.0f}) {
            SCOPED_TRACE(testing::Message() << code << " " << hoehe << " mm");
            aufbauen();
            box(QString::fromUtf8(code), hoehe);
            const auto ganz = prims();
            const float ganzOben = seitenY(250);
            ASSERT_FALSE(ganz.empty());

            // The window's top 20 mm into the layer.
            aufbauen(kStart, 240, 248);
            box(QString::fromUtf8(code), hoehe);
            const float fensterOben = seitenY(248) - seitenY(250);
            ASSERT_NEAR(fensterOben, 20, 1e-3);
            const auto oben = zellen(prims(), seitenY(250), fensterOben, hoehe);
            EXPECT_FALSE(oben.empty());
            EXPECT_TRUE(gleich(oben, zellen(ganz, ganzOben, fensterOben, hoehe)));

            // The window's foot 25 mm into the layer: what lies above it
            // stays, and nothing farther below it than a cell's margin.
            aufbauen(kStart, 247.5f, 255);
            box(QString::fromUtf8(code), hoehe);
            const float fensterUnten = seitenY(247.5f) - seitenY(250);
            ASSERT_NEAR(fensterUnten, 25, 1e-3);
            EXPECT_TRUE(
                gleich(zellen(prims(), seitenY(250), 0, fensterUnten), zellen(ganz, ganzOben, 0, fensterUnten)));
            for (const auto& p : prims())
                EXPECT_LE(p.uy1 - seitenY(250), fensterUnten + 8 + 4 * 1.2f + 1.2f);
        }
    }
}

// On a fine CAD scale the rows of the staggered layouts, summed in single
// precision from the box's top, fall behind their exact places, so the range
// of rows can end before the layout's own tests do. Where the lag is no more
// than the range's one step beyond the foot takes up, the last cells are
// drawn all the same, as the loop from the top without bounds drew them.
TEST_F(SymbolTest, FineCadRowsEndWhereTheLoopFromTheTopEnded)
{
    // That loop: a left cell while its row lies versatz - c / 2 below the
    // foot at most, a right one while it lies c above it. Gives the cells and
    // how far the last row lags behind its exact place, in steps.
    struct Ende {
        int zellen;
        double rueckstand;
    };
    const auto vonOben = [](float ya, float unten, float c, bool steine) {
        const float schritt = steine ? 3 * c : 5 * c;
        const float versatz = steine ? 1.3f * c : 2 * c;
        const float y0 = ya + (steine ? 3 : 3.5f) * c;
        Ende e{0, 0};
        int k = 0;
        for (float y = y0;; y += schritt, ++k) {
            e.rueckstand = (double(y0) + k * double(schritt) - y) / schritt;
            if ((y - versatz) + c / 2 > unten)
                return e;
            ++e.zellen;
            if (y + c > unten)
                return e;
            ++e.zellen;
        }
    };
    struct Fall {
        const char* code;
        float mx, unten; // the box from 250 down to unten
    } faelle[] = {
        {"U", 1e-4f, 249.95f},
        {"H", 3e-5f, 249.995f},
        {"X", 1e-4f, 249.985f},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.code << " MX " << f.mx << " to " << f.unten);
        CadFlaeche cad;
        clsPROFIL p;
        QString k;
        schichtAufCad(cad, p, f.code, f.mx, f.unten, k);
        float x = 0, ya = 0, yb = 0;
        cad.KOORDTRANS(0, 250, x, ya);
        cad.KOORDTRANS(0, f.unten, x, yb);
        const Ende e = vonOben(ya, yb, 1.2f * f.mx, f.code == std::string("X"));
        ASSERT_GT(e.zellen, 100);
        ASSERT_GT(e.rueckstand, 0.1);
        // U a stroke a cell, H three, X a stroke and a dome.
        EXPECT_EQ(int(nur(Kind::Line).size()), (f.code == std::string("H") ? 3 : 1) * e.zellen);
    }
}

// The staggered layouts have no random cells, also where their rows end
// otherwise than by their own tests: too many for the picture (then none is
// drawn), or summed short of the range. No lots are drawn for them either,
// so a sandy layer drawn next fills as it does alone.
TEST_F(SymbolTest, StaggeredLayoutsDrawNoLotsHoweverTheirRowsEnd)
{
    struct Fall {
        const char* code;
        float mx, unten; // the box from 250 down to unten
        bool keine;      // more rows than a picture holds
    } faelle[] = {
        {"U", 1e-6f, 249.9f, true},
        {"X", 1e-6f, 249.9f, true},
        {"U", 1e-4f, 249.95f, false},
        {"X", 1e-4f, 249.98f, false},
    };
    const auto zellen = [&](size_t ab) {
        std::vector<std::array<float, 2>> r;
        for (size_t i = ab; i < prims().size(); ++i)
            r.push_back({prims()[i].ux1, prims()[i].uy1});
        return r;
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.code << " MX " << f.mx << " to " << f.unten);
        CadFlaeche cad;
        clsPROFIL p;
        QString k;
        schichtAufCad(cad, p, f.code, f.mx, f.unten, k);
        const size_t schicht = prims().size();
        if (f.keine) {
            EXPECT_EQ(schicht, 0u);
        }
        // the sandy layer beside it, at 20 mm from the picture's left
        ProfilZugang::UNTERGRUNDPROFIL(p, 10 * f.mx, 250, 15 * f.mx, 249, "fS", k, 0);
        const auto danach = zellen(schicht);

        CadFlaeche allein;
        clsPROFIL q;
        aufCad(allein, q, 240, 255, f.mx);
        ProfilZugang::UNTERGRUNDPROFIL(q, 10 * f.mx, 250, 15 * f.mx, 249, "fS", k, 0);
        ASSERT_FALSE(danach.empty());
        EXPECT_TRUE(danach == zellen(0));
    }
}

TEST_F(SymbolTest, RandomBandsRepeatWithTheSameStartAndStayInTheirBounds)
{
    // Per band n + 1 cells; gravel n 3..12, fractions 3..10, sand 7..15.
    // Primitives per cell: "gG" a circle and a dot, "mG" a circle, "fS" a
    // dot, "mS" nine rings, "S" up to nine.
    struct Fall {
        const char* code;
        float hoehe;
        int baender;
        int minZellen, maxZellen;
        int proZelle;
    } faelle[] = {
        {"gG", 10, 2, 8, 22, 2},  {"mG", 20, 3, 12, 33, 1}, {"fG", 8.7f, 2, 8, 22, 1},
        {"fS", 10, 2, 16, 32, 1}, {"mS", 6, 1, 8, 16, 9},   {"gmS", 13, 3, 24, 48, 9},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.code);
        aufbauen(kStart);
        box(QString::fromUtf8(f.code), f.hoehe);
        const Zahl a = zaehlen();
        const int kreise = a.kreise;
        EXPECT_EQ(kreise % f.proZelle, 0);
        EXPECT_GE(kreise / f.proZelle, f.minZellen);
        EXPECT_LE(kreise / f.proZelle, f.maxZellen);
        const std::vector<ui::Primitive> erst = prims();

        aufbauen(kStart);
        box(QString::fromUtf8(f.code), f.hoehe);
        ASSERT_EQ(prims().size(), erst.size());
        for (size_t i = 0; i < erst.size(); ++i)
            EXPECT_TRUE(prims()[i].ux1 == erst[i].ux1 && prims()[i].uy1 == erst[i].uy1) << i;

        // Cells stay inside the box's margins.
        for (const auto& p : prims()) {
            EXPECT_GE(p.ux1, 60 - 0.01);
            EXPECT_LE(p.ux1, 65 + 0.01);
            EXPECT_GE(p.uy1, 60 - 0.6);
            EXPECT_LE(p.uy1, 60 + f.hoehe + 0.01);
        }
    }
    // Another start gives another fill.
    aufbauen(1);
    box("G", 20);
    const auto eins = prims();
    aufbauen(2);
    box("G", 20);
    bool verschieden = eins.size() != prims().size();
    for (size_t i = 0; !verschieden && i < eins.size(); ++i)
        verschieden = eins[i].ux1 != prims()[i].ux1 || eins[i].x2 != prims()[i].x2;
    EXPECT_TRUE(verschieden);
}

TEST_F(SymbolTest, GrainShapeAndStandardAndCornerOrder)
{
    aufbauen();
    QString korn;
    box("X", 10, korn);
    QString leer;
    ProfilZugang::UNTERGRUNDPROFIL(*profil, 50, 250, 55, 249, "U", leer, 0);
    EXPECT_EQ(leer, QStringLiteral("gerundet")); // written back

    // DIN draws no symbols, but the fill texts stay.
    aufbauen();
    box("G", 20, QString(), 1);
    box("U", 20, QString(), 1);
    box("Mu", 20, QString(), 1);
    EXPECT_TRUE(zaehlen() == (Zahl{0, 0, 0, 1}));

    // Lower corner first: no symbols, the text still in the middle.
    aufbauen();
    for (const char* c : {"G", "S", "U", "X", "A"}) {
        QString k;
        ProfilZugang::UNTERGRUNDPROFIL(*profil, 50, 249, 55, 250, QString::fromLatin1(c), k, 0);
    }
    EXPECT_TRUE(zaehlen() == (Zahl{0, 0, 0, 1}));
}

TEST_F(SymbolTest, CadSurfaceFilledSymbolsAndCellSize)
{
    // MX 0.5: cells of 0.6 mm; the +-1 mm column offset stays.
    CadFlaeche cad;
    clsPROFIL p;
    aufCad(cad, p, 240, 255, 0.5f);
    ProfilZugang::SYMBOLOENORM(p, 30, 40, "G", 0.6f, "kantig");
    ProfilZugang::SYMBOLOENORM(p, 30, 40, "gS", 0.6f, "");
    ProfilZugang::SYMBOLOENORM(p, 30, 40, "mfS", 0.6f, "");
    ASSERT_EQ(cad.aufrufe.size(), 3u);
    EXPECT_EQ(cad.aufrufe[0].typ, -2);
    EXPECT_FLOAT_EQ(cad.aufrufe[0].groesse, 0.6f);
    EXPECT_EQ(cad.aufrufe[1].typ, -1);
    EXPECT_FLOAT_EQ(cad.aufrufe[1].groesse, 0.2f);
    EXPECT_FLOAT_EQ(cad.aufrufe[2].groesse, 0.15f);
    EXPECT_TRUE(prims().empty());

    // Boulders in a 10 mm box: cells at xm -+ 1 mm, domes of radius c = 0.6.
    QString k;
    ProfilZugang::UNTERGRUNDPROFIL(p, 25, 250, 27.5f, 249, "X", k, 0);
    const auto boegen = nur(Kind::Ellipse);
    ASSERT_FALSE(boegen.empty());
    EXPECT_NEAR(boegen[0].ux2, 0.6, 1e-3);
    const float mitte = 10 + 50 + 2.5f;
    EXPECT_NEAR(std::fabs(boegen[0].ux1 - mitte), 1.0, 1e-3);
    EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
}

TEST_F(SymbolTest, CellSizeOfZeroDrawsNoSymbolsAndEnds)
{
    // On CAD the cell is 1.2 x MX: a picture record with MX 0 (or below)
    // would never advance the staggered layouts.
    picture(0, 100, 240, 255, 0.5f, 0.1f, 1);
    CadFlaeche cad;
    cad.EIDOBJEKT(kBild);
    cad.EOBJEKT(pic.get());
    surface(cad, 200, 150);
    for (float mx : {0.0f, -0.5f}) {
        cnn->execute(QStringLiteral("UPDATE [G0] SET [MX]=%1 WHERE [IDOBJEKT]=%2").arg(mx).arg(kBild));
        clsPROFIL p;
        p.EBOACAD(true);
        p.EclsBILD(&cad);
        for (const char* c : {"X", "Y", "U", "H", "G", "mS", "Mu"}) {
            QString k;
            ProfilZugang::UNTERGRUNDPROFIL(p, 25, 250, 27.5f, 249, QString::fromUtf8(c), k, 0);
        }
        EXPECT_TRUE(cad.aufrufe.empty());
        EXPECT_EQ(nur(Kind::Line).size() + nur(Kind::Ellipse).size(), 0u);
        EXPECT_EQ(nur(Kind::Text).size(), mx == 0 ? 1u : 2u); // "Mu" each time
    }
}

TEST_F(SymbolTest, FarAndFineBoxesAndWavesEndInTime)
{
    // The data checks keep such values from a page; the drawing ends anyway.
    struct Fall {
        float mx, y1, y2; // the scale on CAD (a cell 1.2 mx), the box's ends
    } faelle[] = {
        {1, 250, -1e30f}, {1, 1e30f, 249},    {1, 1e30f, -1e30f},  {1, 3.4e38f, -3.4e38f},
        {1, 1e9f, -1e9f}, {1e-30f, 250, 249}, {1e-6f, 250, -1e6f}, {1e30f, 250, 249},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.mx << " " << f.y1 << " " << f.y2);
        CadFlaeche cad;
        clsPROFIL p;
        aufCad(cad, p, -1e30f, 1e30f, f.mx);
        EXPECT_TRUE(endsWithin(std::chrono::milliseconds(4000 * timeLimitFactor()), [&] {
            for (const char* c : {"X", "U", "H", "G", "mS", "gG"}) {
                QString k;
                ProfilZugang::UNTERGRUNDPROFIL(p, 25, f.y1, 27.5f, f.y2, QString::fromUtf8(c), k, 0);
            }
            for (const char* w : {"we", "br"})
                ProfilZugang::BODENZUSTAND(p, 25, f.y1, 27.5f, f.y2, QString::fromLatin1(w));
        }));
    }
}
