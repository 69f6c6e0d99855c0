// The value-bar columns: scale ends and steps from the largest values, the
// bars and marks of each reading, and scales without range.

#include "test_columns_fixture.h"

#include <algorithm>

namespace {

vb::Variant v(double d) { return vb::Variant(d); }
vb::Variant i16(int i) { return vb::Variant(int16_t(i)); }
vb::Variant id(int i) { return vb::Variant(int32_t(i)); }

constexpr ui::Rgb kRot = 0x0000FF;  // palette 12
constexpr ui::Rgb kBlau = 0xFF0000; // palette 9

QString liste(const std::vector<float>& x)
{
    QStringList s;
    for (float f : x)
        s << QString::number(double(f), 'f', 2);
    return s.join(u' ');
}

} // namespace

class WerteTest : public SaeulenTest {
protected:
    // Page x of the scale ticks between von and bis: vertical lines with an
    // end 1.5 mm above the ground line (page y 28.5).
    std::vector<float> ticks(float von, float bis) const
    {
        std::vector<float> x;
        for (const auto& p : nur(Kind::Line))
            if (nahe(p.ux1, p.ux2, 1e-3f) && (nahe(p.uy1, 28.5f) || nahe(p.uy2, 28.5f)) && p.ux1 >= von - 0.01f &&
                p.ux1 <= bis + 0.01f)
                x.push_back(p.ux1);
        std::sort(x.begin(), x.end());
        return x;
    }
    // The ticks' lower ends (the grid's depth) in that range.
    float tickEnde(float x) const
    {
        for (const auto& p : senkrechte(x))
            if (nahe(p.uy1, 28.5f) || nahe(p.uy2, 28.5f))
                return std::max(p.uy1, p.uy2);
        return -1;
    }
    std::vector<ui::Primitive> balken() const
    {
        std::vector<ui::Primitive> r;
        for (const auto& p : nur(Kind::Box))
            if (p.filledBox)
                r.push_back(p);
        return r;
    }
    void spt(int nr, double tiefe, double n15, double n30)
    {
        zeile(QStringLiteral("E6"), QStringLiteral("ID I1 STYP VTS N15 N30"),
              {id(1), i16(nr), i16(1), v(tiefe), v(n15), v(n30)});
    }
};

// ---- standard penetration and pocket penetrometer -------------------------------------

TEST_F(WerteTest, PenetrationScalesEndAtTheNextMultipleOfTheirUnit)
{
    struct Fall {
        const char* tabelle;
        std::vector<double> werte;
        const char* ende;
        std::vector<float> ticks; // mm right of the axis
    };
    const Fall faelle[] = {
        {"E6", {13, 18, 23}, "30", {0, 6.667f, 13.333f, 20}},
        {"E6", {30, 12}, "30", {0, 6.667f, 13.333f, 20}},
        {"E6", {41}, "50", {0, 4, 8, 12, 16, 20}},
        {"E5", {120, 250}, "300", {0, 6.667f, 13.333f, 20}},
        {"E5", {100}, "100", {0, 20}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(QString::fromLatin1(f.tabelle), QString::fromLatin1(f.ende)).toStdString());
        tes->execute(QStringLiteral("DELETE FROM [E5]"));
        tes->execute(QStringLiteral("DELETE FROM [E6]"));
        for (int i = 0; i < int(f.werte.size()); ++i) {
            if (QLatin1String(f.tabelle) == QLatin1String("E6"))
                spt(i, 1.0 + i, 5, f.werte[i]);
            else
                zeile(QStringLiteral("E5"), QStringLiteral("ID I1 VTT MX SX"),
                      {id(1), i16(i), v(1.0 + i), v(f.werte[i]), v(10)});
        }
        log();
        clsDATEN& dat = tabelle(QString::fromLatin1(f.tabelle));
        if (QLatin1String(f.tabelle) == QLatin1String("E6"))
            profil->STANDARDSONDE(dat, int16_t(6), X0);
        else
            profil->TASCHENPENETROMETER(dat, int16_t(6), X0);
        std::vector<float> soll;
        for (float x : f.ticks)
            soll.push_back(X0 + x);
        const std::vector<float> ist = ticks(X0, X0 + 25);
        ASSERT_EQ(ist.size(), soll.size()) << liste(ist).toStdString();
        for (size_t k = 0; k < soll.size(); ++k)
            EXPECT_NEAR(ist[k], soll[k], 0.05);
        EXPECT_EQ(text(QString::fromLatin1(f.ende)).size(), 1u) << texte().join(u'|').toStdString();
        EXPECT_EQ(text(QStringLiteral("0")).size(), 1u);
        EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
    }
}

TEST_F(WerteTest, StandardPenetrationDrawsAnOutlineToN30AndARedTickAtN15)
{
    // Largest N30 23: scale 0..30 over 20 mm, 1.5 blows per mm.
    spt(0, 2.0, 10, 23);
    spt(1, 4.0, 35, 12); // N15 beyond N30 and beyond the scale; it never widens it
    log();
    profil->STANDARDSONDE(tabelle(QStringLiteral("E6")), int16_t(6), X0);
    EXPECT_EQ(text(QStringLiteral("Standardsonde")).size(), 1u);
    EXPECT_EQ(text(QStringLiteral("n15 / n30")).size(), 1u);
    EXPECT_EQ(text(QStringLiteral("10 / 23")).size(), 1u);
    EXPECT_EQ(text(QStringLiteral("35 / 12")).size(), 1u);
    EXPECT_EQ(text(QStringLiteral("30")).size(), 1u);
    // Outline open towards the axis, 2 mm high above the reading (page y 50).
    const float xv = X0 + 23 / 1.5f;
    EXPECT_TRUE(linie(X0, 50, xv, 50)) << linienText().toStdString();
    EXPECT_TRUE(linie(xv, 50, xv, 48));
    EXPECT_TRUE(linie(xv, 48, X0, 48));
    // The n15 tick in light red; the second one lies past the scale's end.
    int rot = 0;
    for (const auto& p : nur(Kind::Line))
        if (p.color == kRot) {
            ++rot;
            EXPECT_TRUE(nahe(p.ux1, X0 + 10 / 1.5f) || nahe(p.ux1, X0 + 35 / 1.5f)) << p.ux1;
        }
    EXPECT_EQ(rot, 2);
    EXPECT_TRUE(linie(X0 + 35 / 1.5f, 70, X0 + 35 / 1.5f, 68));
}

TEST_F(WerteTest, PocketPenetrometerDrawsAFilledBarAndMeanWithDeviation)
{
    zeile(QStringLiteral("E5"), QStringLiteral("ID I1 VTT MX SX"), {id(1), i16(0), v(1.5), v(250), v(15)});
    zeile(QStringLiteral("E5"), QStringLiteral("ID I1 VTT MX SX"), {id(1), i16(1), v(3.0), v(-60), v(5)});
    log();
    profil->TASCHENPENETROMETER(tabelle(QStringLiteral("E5")), int16_t(6), X0);
    EXPECT_EQ(text(QStringLiteral("250 ± 15")).size(), 1u) << texte().join(u'|').toStdString();
    EXPECT_EQ(text(QStringLiteral("[kN/m²]")).size(), 1u);
    const auto b = balken();
    ASSERT_EQ(b.size(), 2u);
    // 0..300 over 20 mm: 15 kN/m² per mm; a negative mean lies left of the axis.
    EXPECT_NEAR(std::min(b[0].ux1, b[0].ux2), X0, 0.05);
    EXPECT_NEAR(std::max(b[0].ux1, b[0].ux2), X0 + 250 / 15.0f, 0.05);
    EXPECT_NEAR(std::fabs(b[0].uy1 - b[0].uy2), 2, 0.05);
    EXPECT_NEAR(std::max(b[0].uy1, b[0].uy2), pt(1.5), 0.05);
    EXPECT_NEAR(std::min(b[1].ux1, b[1].ux2), X0 - 4, 0.05);
    EXPECT_EQ(b[0].color, 0);
}

// ---- plasticity ---------------------------------------------------------------------

TEST_F(WerteTest, PlasticityGridEndsAtTheLastRowAndMarksTheLimitsAndWaterContent)
{
    struct Fall {
        double groesster;
        const char* ende;
        int ticks;
    };
    for (const Fall& f : {Fall{47, "50", 6}, Fall{40, "40", 5}}) {
        SCOPED_TRACE(f.ende);
        tes->execute(QStringLiteral("DELETE FROM [E9]"));
        const QString sp = QStringLiteral("ID I1 VTBI W WP WL");
        zeile(QStringLiteral("E9"), sp, {id(1), i16(0), v(5.0), v(24), v(19), v(f.groesster)});
        zeile(QStringLiteral("E9"), sp, {id(1), i16(1), v(2.0), v(31), v(22), v(30)}); // last row, not the deepest
        log();
        profil->BILDSAMKEIT(tabelle(QStringLiteral("E9")), int16_t(6), X0);
        const float proMm = float(QString::fromLatin1(f.ende).toInt()) / 20;
        const auto x = ticks(X0, X0 + 21);
        ASSERT_EQ(int(x.size()), f.ticks) << liste(x).toStdString();
        for (float xk : x)
            EXPECT_NEAR(tickEnde(xk), pt(2.0), 0.05) << xk; // the row numbered last
        EXPECT_EQ(text(QString::fromLatin1(f.ende)).size(), 1u);
        EXPECT_EQ(text(QStringLiteral("w [%]")).size(), 1u);
        // First row at page y 80: the red range from WP to WL with 2 mm end ticks.
        const float xwl = X0 + float(f.groesster) / proMm, xwp = X0 + 19 / proMm, xw = X0 + 24 / proMm;
        EXPECT_TRUE(linie(xwl, 79, xwl, 81)) << linienText().toStdString();
        EXPECT_TRUE(linie(xwl, 80, xwp, 80));
        EXPECT_TRUE(linie(xwp, 79, xwp, 81));
        // The light-blue cross on the water content: the diagonals of a 2 mm square.
        EXPECT_TRUE(linie(xw - 1, 79, xw + 1, 81));
        EXPECT_TRUE(linie(xw - 1, 81, xw + 1, 79));
        EXPECT_EQ(linienInFarbe(kRot), 6);
        EXPECT_EQ(linienInFarbe(kBlau), 4);
        EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
    }
}

// ---- pressuremeter and dilatometer ----------------------------------------------------------

TEST_F(WerteTest, PressuremeterScalesAndBars)
{
    const QString sp = QStringLiteral("ID I1 VTP EP PL");
    zeile(QStringLiteral("E10"), sp, {id(1), i16(0), v(3.0), v(45), v(6)});
    zeile(QStringLiteral("E10"), sp, {id(1), i16(1), v(6.0), v(230), v(25)});
    log();
    profil->PRESSIOMETER(tabelle(QStringLiteral("E10")), int16_t(6), X0);
    // Modulus 0..300 in steps of 100 over 30 mm; limit pressure 0..30 in steps of 10 from 37 mm.
    const auto ep = ticks(X0, X0 + 31), pl = ticks(X0 + 36, X0 + 68);
    ASSERT_EQ(ep.size(), 4u) << liste(ep).toStdString();
    ASSERT_EQ(pl.size(), 4u) << liste(pl).toStdString();
    EXPECT_NEAR(ep[1], X0 + 10, 0.05);
    EXPECT_NEAR(pl[1], X0 + 47, 0.05);
    EXPECT_NEAR(tickEnde(pl[3]), pt(6.0), 0.05);
    for (const char* s : {"300", "30", "230", "25", "45", "6", "Pressiometermodul [bar]", "Grenzdruck [bar]"})
        EXPECT_EQ(text(QString::fromUtf8(s)).size(), 1u) << s << " in " << texte().join(u'|').toStdString();
    const auto b = balken();
    ASSERT_EQ(b.size(), 4u);
    // Row 1: 230 bar / 10 per mm = 23 mm; 25 bar / 1 per mm = 25 mm from 37 mm; 0.5 mm high.
    EXPECT_NEAR(std::max(b[2].ux1, b[2].ux2), X0 + 23, 0.05);
    EXPECT_NEAR(std::min(b[3].ux1, b[3].ux2), X0 + 37, 0.05);
    EXPECT_NEAR(std::max(b[3].ux1, b[3].ux2), X0 + 62, 0.05);
    EXPECT_NEAR(std::fabs(b[3].uy1 - b[3].uy2), 0.5, 0.05);
}

TEST_F(WerteTest, DilatometerScaleEndsAndStepsByLargestValues)
{
    struct Fall {
        double id, kd, ed;
        const char* ende[3];
        int ticks[3];
    };
    const Fall faelle[] = {
        {3.4, 0.25, 1830, {"5", "0.3", "1830"}, {6, 4, 3}},
        {12, 1.7, 7, {"15", "2", "10"}, {4, 5, 6}},
        {0.8, 1.0, 45, {"5", "1.0", "50"}, {6, 6, 6}},
        {5, 1.2, 100, {"5", "2", "100"}, {6, 5, 6}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.ende[1]);
        tes->execute(QStringLiteral("DELETE FROM [E11]"));
        const QString sp = QStringLiteral("ID I1 VTF IND KD ED");
        zeile(QStringLiteral("E11"), sp, {id(1), i16(0), v(2.0), v(f.id), v(f.kd), v(f.ed)});
        zeile(QStringLiteral("E11"), sp, {id(1), i16(1), v(4.0), v(0), v(f.kd / 2), v(-5)});
        log();
        profil->FLACHDILATOMETER(tabelle(QStringLiteral("E11")), int16_t(6), X0);
        for (int s = 0; s < 3; ++s) {
            const auto x = ticks(X0 + 32 * s, X0 + 32 * s + 30);
            EXPECT_EQ(int(x.size()), f.ticks[s]) << s << ": " << liste(x).toStdString();
            EXPECT_GE(text(QString::fromLatin1(f.ende[s])).size(), 1u)
                << s << " in " << texte().join(u'|').toStdString();
        }
        EXPECT_EQ(text(QStringLiteral("0.00")).size(), 1u) << texte().join(u'|').toStdString(); // IND 0 of row 1
        // Bars 0.5 mm high from each sub-column's start; the first row's ID bar is IND / (IDMAX / 25) long.
        const auto b = balken();
        ASSERT_EQ(b.size(), 6u);
        const float idmax = QString::fromLatin1(f.ende[0]).toFloat();
        EXPECT_NEAR(std::max(b[0].ux1, b[0].ux2), X0 + float(f.id) / (idmax / 25), 0.05);
        EXPECT_NEAR(std::min(b[1].ux1, b[1].ux2), X0 + 32, 0.05);
        EXPECT_NEAR(std::min(b[5].ux1, b[5].ux2), X0 + 64 - 5 / (QString::fromLatin1(f.ende[2]).toFloat() / 25), 0.05);
        EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
    }
}

// ---- grain size ---------------------------------------------------------------------------

TEST_F(WerteTest, GrainSizeBarDividesIntoFractionsAndMarksD04)
{
    const QString sp = QStringLiteral("ID I1 TUKP PF PS PG PPX PPY D04");
    zeile(QStringLiteral("E4"), sp, {id(1), i16(0), v(2.0), v(72), v(23), v(5), v(0), v(0), v(61)});
    zeile(QStringLiteral("E4"), sp, {id(1), i16(1), v(5.0), v(-10), v(60), v(0), v(0), v(0), v(0)});
    log();
    profil->KORNVERTEILUNG(tabelle(QStringLiteral("E4")), int16_t(6), X0);
    for (const char* s : {"Kornverteilung", "Fraktionen", "D 0.4 mm", "[%]", "100"})
        EXPECT_EQ(text(QString::fromUtf8(s)).size(), 1u) << s;
    // 0..100 % over 40 mm, grid lines every 4 mm down to the last row.
    const auto x = ticks(X0, X0 + 41);
    ASSERT_EQ(x.size(), 11u) << liste(x).toStdString();
    EXPECT_NEAR(tickEnde(x[10]), pt(5.0), 0.05);
    // Row 0 (page y 50): letters centred over their fractions, none for the empty X and Y.
    auto mitte = [&](const char* b) {
        std::vector<float> m;
        for (const auto& p : text(QString::fromLatin1(b)))
            m.push_back(p.ux1 + float(pic->TextWidth(p.text)) / 2);
        return m;
    };
    ASSERT_EQ(mitte("F").size(), 1u); // row 1's negative F writes none
    EXPECT_NEAR(mitte("F")[0], X0 + 72 / 2.5f / 2, 0.3);
    ASSERT_EQ(mitte("S").size(), 2u);
    EXPECT_NEAR(mitte("S")[0], X0 + (28.8f + 38) / 2, 0.3);
    EXPECT_EQ(mitte("G").size(), 1u);
    EXPECT_TRUE(mitte("X").empty());
    EXPECT_TRUE(mitte("Y").empty());
    // Red base line and ticks at each fraction's end.
    EXPECT_TRUE(linie(X0, 50, X0 + 40, 50)) << linienText().toStdString();
    for (float xe : {0.0f, 28.8f, 38.0f, 40.0f})
        EXPECT_TRUE(linie(X0 + xe, 49, X0 + xe, 51)) << xe;
    // Row 1: the negative F moves the running end 4 mm left; S runs from there.
    EXPECT_TRUE(linie(X0 - 4, 79, X0 - 4, 81));
    EXPECT_NEAR(mitte("S")[1], X0 - 4 + 12, 0.3);
    // D04 circles of 1 mm (legend, row 0 at 61 % = 24.4 mm, row 1 at the axis).
    std::vector<ui::Primitive> kreise = nur(Kind::Ellipse);
    ASSERT_GE(kreise.size(), 3u);
    bool d04 = false, null = false;
    for (const auto& k : kreise) {
        d04 = d04 || (nahe(k.ux1, X0 + 24.4f) && nahe(k.uy1, 50));
        null = null || (nahe(k.ux1, X0) && nahe(k.uy1, 80));
        if (k.color == kBlau) {
            EXPECT_NEAR(k.ux2, 1, 0.05);
        }
    }
    EXPECT_TRUE(d04);
    EXPECT_TRUE(null);
}

// ---- scales without range -------------------------------------------------------------

TEST_F(WerteTest, AHighestValueOfZeroDrawsANominalScaleAndNoBarsWithoutErrorBoxes)
{
    struct Fall {
        const char* tabelle;
        const char* spalten;
        vb::VariantList werte; // one row after ID and I1
        std::function<void(clsPROFIL&, clsDATEN&)> zeichnen;
        int balken;              // bars still drawn (scales with range)
        int farbige;             // coloured lines still drawn
        const char* text;        // a value text that is still written
        std::vector<float> ohne; // starts of the scales without range, mm right of the axis
    };
    const Fall faelle[] = {
        {"E6",
         "STYP VTS N15 N30",
         {i16(1), v(2.0), v(0), v(0)},
         [](clsPROFIL& p, clsDATEN& d) { p.STANDARDSONDE(d, int16_t(6), X0); },
         0,
         0,
         "0 / 0",
         {0}},
        {"E5",
         "VTT MX SX",
         {v(2.0), v(-20), v(4)},
         [](clsPROFIL& p, clsDATEN& d) { p.TASCHENPENETROMETER(d, int16_t(6), X0); },
         0,
         0,
         "-20 ± 4",
         {0}},
        {"E9",
         "VTBI W WP WL",
         {v(2.0), v(0), v(0), v(0)},
         [](clsPROFIL& p, clsDATEN& d) { p.BILDSAMKEIT(d, int16_t(6), X0); },
         0,
         0,
         "98.00",
         {0}},
        {"E10",
         "VTP EP PL",
         {v(2.0), v(0), v(12)},
         [](clsPROFIL& p, clsDATEN& d) { p.PRESSIOMETER(d, int16_t(6), X0); },
         1,
         0,
         "12",
         {0}},
        {"E11",
         "VTF IND KD ED",
         {v(2.0), v(1.5), v(0), v(0)},
         [](clsPROFIL& p, clsDATEN& d) { p.FLACHDILATOMETER(d, int16_t(6), X0); },
         1,
         0,
         "1.50",
         {32, 64}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.tabelle);
        boxen.boxes.clear();
        vb::VariantList w{id(1), i16(0)};
        w.append(f.werte);
        zeile(QString::fromLatin1(f.tabelle), QStringLiteral("ID I1 ") + QString::fromLatin1(f.spalten), w);
        log();
        f.zeichnen(*profil, tabelle(QString::fromLatin1(f.tabelle)));
        EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
        EXPECT_EQ(int(balken().size()), f.balken);
        EXPECT_EQ(linienInFarbe(kRot) + linienInFarbe(kBlau), f.farbige);
        EXPECT_EQ(text(QString::fromUtf8(f.text)).size(), 1u) << texte().join(u'|').toStdString();
        // A nominal scale: its axis, its first tick and the lowest label, no end label.
        for (float o : f.ohne)
            EXPECT_EQ(ticks(X0 + o, X0 + o + 30).size(), 1u) << o;
        EXPECT_EQ(text(QStringLiteral("0.00000")).size(), f.ohne.size());
    }
}

namespace {

// A screen surface that notes the line widths it is given, to see what the
// log hands a CAD surface in its place.
class BreitenFlaeche : public clsGRAFIK {
public:
    void LINIENEINSTELLUNGEN(int16_t LINIENART, float LINIENBREITE, int32_t FARBE) override
    {
        breiten.append({FARBE, LINIENBREITE});
        clsGRAFIK::LINIENEINSTELLUNGEN(LINIENART, LINIENBREITE, FARBE);
    }
    QList<std::pair<int32_t, float>> breiten;
};

} // namespace

TEST_F(WerteTest, GrainSizeFractionLinesAreAWidthOnScreenAndALineweightStepInCad)
{
    const QString sp = QStringLiteral("ID I1 TUKP PF PS PG PPX PPY D04");
    zeile(QStringLiteral("E4"), sp, {id(1), i16(0), v(2.0), v(50), v(50), v(0), v(0), v(0), v(20)});
    for (bool cad : {false, true}) {
        SCOPED_TRACE(cad);
        log();
        BreitenFlaeche flaeche;
        einrichten(flaeche);
        clsPROFIL p;
        p.EBOACAD(cad);
        p.EclsBILD(&flaeche);
        p.EYB(12);
        p.KORNVERTEILUNG(tabelle(QStringLiteral("E4")), int16_t(6), X0);
        int rot = 0;
        for (const auto& [farbe, breite] : flaeche.breiten)
            if (farbe == kRot) {
                ++rot;
                EXPECT_FLOAT_EQ(breite, cad ? 2.0f : 0.4f);
            } else {
                EXPECT_EQ(breite, 0.0f);
            }
        EXPECT_EQ(rot, 2); // the legend and the one row
    }
}
