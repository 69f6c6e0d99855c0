// The soil-layer column on the primitive list: depth mapping in both axis
// directions, depth and height labels, the shifting of labels and
// descriptions of thin layers, state marks, roundness, descriptions, the
// unit legend, and the mends (gaps in the numbering, the caller's accessor,
// a missing borehole database).

#include "LogFixture.h"

#include "common/DbDamage.h"

#include <QFile>
#include <cmath>

using Kind = ui::Primitive::Kind;

namespace {

struct Schicht {
    int i1;
    float tuks;
    const char* hptb1 = "U";
    const char* hptb2 = "";
    const char* nebb = "";
    const char* rund = "";
    const char* zust = "";
    const char* farbe = "";
    const char* bems = "";
    int bs = 0;
};

constexpr int32_t kId = 50; // a borehole of the tests' own

} // namespace

class SchichtTest : public LogTest {
protected:
    void schichten(std::initializer_list<Schicht> liste, int32_t id = kId)
    {
        for (const Schicht& s : liste)
            teskaro().execute(QStringLiteral("INSERT INTO [E2] ([ID],[I1],[TUKS],[HPTB1],[HPTB2],[NEBB],[RUND],[ZUST],"
                                             "[FARBE],[BEMS],[BS]) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                              {vb::Variant(id), vb::Variant(int16_t(s.i1)), vb::Variant(s.tuks), vb::Variant(s.hptb1),
                               vb::Variant(s.hptb2), vb::Variant(s.nebb), vb::Variant(s.rund), vb::Variant(s.zust),
                               vb::Variant(s.farbe), vb::Variant(s.bems), vb::Variant(int16_t(s.bs))});
    }

    // The picture: x 0..200 (1 per mm), 0.1 m per mm in depth, 10 mm
    // margins; the ground line (EYB 250 upward, 0 downward) 60 mm from the
    // top of the picture either way. The column stands at x 50.
    clsPROFIL& aufbauen(int16_t oy, bool etav = false)
    {
        if (oy == 1)
            picture(0, 200, 240, 255, 1, 0.1f, 1);
        else
            picture(0, 200, -5, 10, 1, 0.1f, -1);
        return log(250, oy == 1 ? 250.0f : 0.0f, etav);
    }
    void zeichnen(clsPROFIL& p, int16_t farben = 0, int16_t zustand = 0)
    {
        auto dat = table(QStringLiteral("E2"), kId);
        int16_t sg = 6;
        p.PROFIL(*dat, 0, farben, 0, 0, 0, zustand, false, sg, 50.0f);
    }

    std::vector<ui::Primitive> textPrims(const QString& t) const
    {
        std::vector<ui::Primitive> r;
        for (const auto& p : prims())
            if (p.kind == Kind::Text && p.text == t)
                r.push_back(p);
        return r;
    }
    // Page y of the top of the first text t.
    float textOben(const QString& t) const
    {
        const auto r = textPrims(t);
        return r.empty() ? -1.0f : r.front().uy1;
    }
};

TEST_F(SchichtTest, DepthMappingInBothAxisDirectionsWithHeightsAndDepths)
{
    schichten({{0, 3.5f, "mS"}});
    struct Fall {
        int16_t oy;
        bool etav;
        const char* boden;
        const char* schicht;
    } faelle[] = {
        {1, false, "250.00", "246.50"},
        {1, true, "0.00", "3.50"},
        {-1, false, "250.00", "246.50"},
        {-1, true, "0.00", "3.50"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "OY " << f.oy << " ETAV " << f.etav);
        clsPROFIL& p = aufbauen(f.oy, f.etav);
        zeichnen(p, 2);
        // The box, filled in the sand group's colour, from 60 to 95 mm down.
        const auto boxes = nur(Kind::Box);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].color, ui::rgbColor(255, 100, 0));
        EXPECT_NEAR(std::min(boxes[0].uy1, boxes[0].uy2), 60, 0.05);
        EXPECT_NEAR(std::max(boxes[0].uy1, boxes[0].uy2), 95, 0.05);
        EXPECT_NEAR(std::min(boxes[0].ux1, boxes[0].ux2), 60, 0.05); // x 50 + 10 mm margin
        EXPECT_NEAR(std::max(boxes[0].ux1, boxes[0].ux2), 65, 0.05);
        // Ground label and layer label hang below their lines, left of the box.
        EXPECT_NEAR(textOben(f.boden), 60, 0.3);
        EXPECT_NEAR(textOben(f.schicht), 95, 0.3);
        EXPECT_LT(textPrims(f.schicht).front().ux1, 60);
        EXPECT_EQ(textPrims(QStringLiteral("z")).size(), 1u);
        EXPECT_EQ(textPrims(QStringLiteral("[m]")).size(), 1u);
        EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
    }
}

TEST_F(SchichtTest, LabelsAndDescriptionsOfThinLayersArePushedInTheDepthDirection)
{
    // Layers 10, 1, 1 and 18 mm thick at 0.1 m per mm; SG 6: h 2.4 mm, the
    // description block 1.7 h = 4.08 mm.
    schichten({{0, 1.0f, "U", "", "", "", "", "", "", 0},
               {1, 1.1f, "T", "", "", "", "", "", "", 0},
               {2, 1.2f, "S", "", "", "", "", "", "", 0},
               {3, 3.0f, "G", "", "", "", "", "", "", 0}});
    for (int16_t oy : {int16_t(1), int16_t(-1)}) {
        SCOPED_TRACE(oy);
        clsPROFIL& p = aufbauen(oy, true);
        zeichnen(p);
        EXPECT_NEAR(textOben("1.00"), 70, 0.3);
        EXPECT_NEAR(textOben("1.10"), 72.4, 0.3); // 2.4 mm beyond the first, not at 71
        EXPECT_NEAR(textOben("1.20"), 74.8, 0.3);
        EXPECT_NEAR(textOben("3.00"), 90, 0.3); // room again: its own depth
        // Each description starts at the previous leader.
        EXPECT_NEAR(textOben("U"), 60, 0.3);
        EXPECT_NEAR(textOben("T"), 70, 0.3);
        EXPECT_NEAR(textOben("S"), 74.08, 0.3);
        EXPECT_NEAR(textOben("G"), 78.16, 0.3);
    }
}

TEST_F(SchichtTest, ShiftingRuleOnItsOwn)
{
    struct Fall {
        int16_t oy;
        QList<float> tiefen, hoehen, erwartet; // depths in m, blocks in mm, label depths in m
    } faelle[] = {
        {1, {0.1f, 0.2f}, {2.4f, 2.4f}, {0.24f, 0.48f}}, // both pushed, the first below the ground
        {-1, {0.1f, 0.2f}, {2.4f, 2.4f}, {0.24f, 0.48f}},
        {1, {0.5f, 0.6f, 2.0f}, {2.4f, 2.4f, 2.4f}, {0.5f, 0.74f, 2.0f}},
        {-1, {0.5f, 0.6f, 0.7f}, {1.0f, 3.0f, 1.0f}, {0.5f, 0.8f, 0.9f}}, // each row's own block
    };
    for (const Fall& f : faelle) {
        picture(0, 200, -40, 40, 1, 0.1f, f.oy);
        clsPROFIL& p = log(0, 0);
        QList<float> y;
        for (float d : f.tiefen)
            y << ProfilZugang::yTiefe(p, d);
        const QList<float> l = ProfilZugang::labelLagen(p, y, f.hoehen);
        for (int i = 0; i < l.size(); ++i)
            EXPECT_NEAR(l[i] * p.s(), f.erwartet[i], 1e-4) << "OY " << f.oy << " row " << i;
    }
}

TEST_F(SchichtTest, StateWordsGiveTheirMarks)
{
    // Line kinds at one, two, three sixths of the box width left of it.
    struct Fall {
        const char* zust;
        QList<int> linien; // draw styles: 0 solid, 1 dashed, 2 dotted
        int boegen;
    } faelle[] = {
        {"lo", {2}, 0},    {"md", {2, 2}, 0}, {"di", {2, 0}, 0}, {"sd", {2, 0, 2}, 0}, {"st", {1}, 0}, {"ha", {0}, 0},
        {"fe", {0, 0}, 0}, {"we", {}, 4},     {"br", {}, 8},     {"md-di", {2, 2}, 0}, {"MD", {}, 0},  {"xx", {}, 0},
    };
    schichten({{0, 0.3f, "Ko"}}); // 3 mm high, no symbols of its own
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.zust);
        teskaro().execute(QStringLiteral("UPDATE [E2] SET [ZUST]='%1' WHERE [ID]=%2").arg(f.zust).arg(kId));
        clsPROFIL& p = aufbauen(1);
        zeichnen(p, 0, 1);
        QList<int> stile;
        int boegen = 0;
        for (const auto& l : prims()) {
            if (l.kind == Kind::Line && l.ux1 == l.ux2 && l.ux1 < 60 && l.ux1 > 57 && std::fabs(l.uy2 - l.uy1) > 2.9f)
                stile << l.drawStyle;
            boegen += l.kind == Kind::Ellipse && l.arc && l.ux1 < 60 && l.ux1 > 55;
        }
        EXPECT_EQ(stile, f.linien);
        EXPECT_EQ(boegen, f.boegen);
    }
}

TEST_F(SchichtTest, RoundnessCodesChooseAngularOrRoundedBoulders)
{
    const char* codes[] = {"ka* ", "ka", "ka' ", "ge' ", "ge", "ge* ", "", "kantig"};
    const bool kantig[] = {true, true, true, false, false, false, false, false};
    QList<Schicht> liste;
    for (int i = 0; i < 8; ++i)
        liste.append({i, 1.0f * (i + 1), "Y", "", "", codes[i]});
    for (const Schicht& s : liste)
        schichten({s});
    clsPROFIL& p = aufbauen(1);
    zeichnen(p);
    for (int i = 0; i < 8; ++i) {
        // Layer i lies from 60 + 10 i to 70 + 10 i mm: domes are arcs.
        int boegen = 0;
        for (const auto& e : nur(Kind::Ellipse))
            boegen += e.arc && e.uy1 > 60 + 10 * i && e.uy1 < 70 + 10 * i;
        EXPECT_EQ(boegen > 0, !kantig[i]) << '"' << codes[i] << '"';
    }
}

TEST_F(SchichtTest, DescriptionTextsAndTheUnitLegend)
{
    schichten({{0, 1.0f, "G", "S", "u", "", "md", "RAL 8001", "Steine", 3},
               {1, 2.0f, "mS", "", "", "", "", "", "", 5},
               {2, 3.0f, "T", "", "", "", "ha", "", "", 0}});
    clsPROFIL& p = aufbauen(1);
    p.ELBU(vb::Variant(vb::VariantList{"Deckschicht", "", "Talfüllung"}));
    auto dat = table(QStringLiteral("E2"), kId);
    int16_t sg = 6, farben = 0;
    p.PROFIL(*dat, 0, farben, 1, 1, 1, 0, false, sg, 50.0f);
    const QStringList t = texte();
    for (const char* s :
         {"(G, S, u, md) 3", "(mS) ", "T, ha", "ockerbraun (RAL8001)", "Steine", "1: Deckschicht", "3: Talfüllung"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << " in " << t.join(" | ").toStdString();
    // Colour name and remark follow the description line by line (h 2.4 mm).
    EXPECT_NEAR(textOben("ockerbraun (RAL8001)") - textOben("(G, S, u, md) 3"), 2.4, 0.05);
    EXPECT_NEAR(textOben("Steine") - textOben("(G, S, u, md) 3"), 4.8, 0.05);
    // The legend lines stand below the last leader (90 mm), one per entry.
    EXPECT_NEAR(textOben("1: Deckschicht"), 92.4, 0.3);
    EXPECT_NEAR(textOben("3: Talfüllung"), 94.8, 0.3);
    EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
}

TEST_F(SchichtTest, UnitLegendWithoutAnArrayIsARuntimeError)
{
    schichten({{0, 1.0f}});
    clsPROFIL& p = aufbauen(1);
    auto dat = table(QStringLiteral("E2"), kId);
    int16_t sg = 6, farben = 0;
    p.PROFIL(*dat, 0, farben, 1, 0, 0, 0, false, sg, 50.0f);
    EXPECT_EQ(boxen.count("clsPROFIL, PROFIL"), 1) << boxen.summary().toStdString();
}

TEST_F(SchichtTest, NoLayersDrawNothingAndSizeZeroBecomesEight)
{
    clsPROFIL& p = aufbauen(1);
    auto dat = table(QStringLiteral("E2"), kId);
    int16_t sg = 0, farben = 1;
    p.PROFIL(*dat, 0, farben, 0, 0, 0, 0, false, sg);
    EXPECT_TRUE(prims().empty());
    EXPECT_EQ(sg, 8);

    // Left out, x is the middle of the picture's window (100 + 10 mm margin).
    schichten({{0, 1.0f, "Ko"}});
    p.PROFIL(*dat, 0, farben, 0, 0, 0, 0, false, sg);
    const auto boxes = nur(Kind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(std::min(boxes[0].ux1, boxes[0].ux2), 110, 0.05);
}

TEST_F(SchichtTest, GapsInTheNumberingDrawOnlyTheLayersThatExist)
{
    // Numbers 1, 2 and 5: no layer 0, 3 or 4 at depth 0.
    schichten({{1, 1.0f, "U"}, {2, 2.0f, "T"}, {5, 3.0f, "S"}});
    clsPROFIL& p = aufbauen(1, true);
    zeichnen(p, 2);
    const auto boxes = nur(Kind::Box);
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& b : boxes)
        EXPECT_GT(std::fabs(b.uy2 - b.uy1), 9.9) << "a box of no height";
    const QStringList t = texte();
    EXPECT_EQ(t.count(QStringLiteral("0.00")), 1) << t.join(" | ").toStdString(); // the ground label alone
    for (const char* s : {"1.00", "2.00", "3.00", "U", "T", "S"})
        EXPECT_EQ(t.count(QString::fromLatin1(s)), 1) << s;
}

TEST_F(SchichtTest, TheCallersAccessorStaysOpenAndUsable)
{
    schichten({{0, 1.0f, "U"}});
    clsPROFIL& p = aufbauen(1);
    auto dat = table(QStringLiteral("E2"), kId);
    db::Connection* vorher = dat->connection();
    int16_t sg = 6, farben = 0;
    p.PROFIL(*dat, 0, farben, 0, 0, 0, 0, false, sg, 50.0f);
    profil.reset(); // the log goes, the accessor stays the caller's
    EXPECT_EQ(dat->connection(), vorher);
    int16_t mini = 0, maxi = 0, an = 0;
    dat->INDEX(mini, maxi, an, QStringLiteral("I1"));
    EXPECT_EQ(an, 1);
    float tuks = 0;
    EXPECT_TRUE(dat->DTVS(QStringLiteral("TUKS"), tuks, QStringLiteral("I1"), int16_t(0)));
    EXPECT_FLOAT_EQ(tuks, 1.0f);
}

TEST_F(SchichtTest, AMissingBoreholeDatabaseIsSaidOnceAndNothingIsDrawn)
{
    // The project database has tables E1 and E2 too: they must not be read.
    ASSERT_TRUE(QFile::remove(projektDir + QStringLiteral("/TESKARO.mdb")));
    clsPROFIL& p = aufbauen(1);
    for (int k = 0; k < 3; ++k) {
        auto dat = table(QStringLiteral("E2"), 1);
        int16_t sg = 6, farben = 1;
        p.PROFIL(*dat, 0, farben, 0, 0, 0, 0, false, sg, 50.0f);
        auto e1 = table(QStringLiteral("E1"), 1);
        p.BESCHRIFTUNG(*e1, 0, 1, sg);
    }
    EXPECT_TRUE(prims().empty());
    ASSERT_EQ(boxen.boxes.size(), 1) << boxen.summary().toStdString();
    EXPECT_EQ(boxen.boxes[0].title, QStringLiteral("HINWEIS"));
    EXPECT_TRUE(boxen.boxes[0].text.contains(QStringLiteral("TESKARO.mdb")));
}

TEST_F(SchichtTest, ADamagedBoreholeDatabaseIsSaidToBeUnreadableNotMissing)
{
    const QString teskaro = projektDir + QStringLiteral("/TESKARO.mdb");
    dbdamage::spoilHeader(teskaro);
    clsPROFIL& p = aufbauen(1);
    for (int k = 0; k < 2; ++k) {
        auto dat = table(QStringLiteral("E2"), 1);
        int16_t sg = 6, farben = 1;
        p.PROFIL(*dat, 0, farben, 0, 0, 0, 0, false, sg, 50.0f);
    }
    EXPECT_TRUE(prims().empty());
    ASSERT_EQ(boxen.count(QStringLiteral("HINWEIS")), 1) << boxen.summary().toStdString();
    for (const BoxLog::Box& b : boxen.boxes) {
        if (b.title == QLatin1String("HINWEIS")) {
            EXPECT_EQ(b.text,
                      dbdamage::unreadableSiblingNotice(teskaro, QStringLiteral("aus ihr wird nichts gezeichnet.")));
        }
    }
}

TEST_F(SchichtTest, CentredDescriptionsAndColumnsWithoutLabelsOrLeaders)
{
    schichten({{0, 1.0f, "U", "", "", "", "", "RAL1002", "", 0},
               {1, 1.1f, "T", "", "", "", "", "", "", 0},
               {2, 1.2f, "S", "", "", "", "", "", "", 0},
               {3, 3.0f, "G", "", "", "", "", "", "", 0}});
    // ARV: one text height above the middle of the space between leaders.
    clsPROFIL& p = aufbauen(1, true);
    auto dat = table(QStringLiteral("E2"), kId);
    int16_t sg = 6, farben = 0;
    p.PROFIL(*dat, 0, farben, 0, 0, 0, 0, true, sg, 50.0f);
    EXPECT_NEAR(textOben("U"), 70 - 2.4 - 5, 0.3);
    EXPECT_NEAR(textOben("G"), 90 - 2.4 - (90 - 78.16) / 2, 0.3);

    // BOKOT: no arrow, no ground or depth labels; BOBKEN: no leaders and no
    // description line, the colour name still where it would follow it.
    leeren();
    p.PROFIL(*dat, 0, farben, 0, 0, 1, 0, false, sg, 50.0f, 1, 1);
    const QStringList t = texte();
    EXPECT_EQ(t, QStringList({QStringLiteral("sandgelb (RAL1002)")})) << t.join(" | ").toStdString();
    EXPECT_NEAR(textOben("sandgelb (RAL1002)"), 62.4, 0.3);
    // Only the four box outlines remain: 4 x 4 sides plus the symbols.
    for (const auto& l : nur(Kind::Line))
        EXPECT_TRUE(l.ux1 >= 59.9f && l.ux2 <= 65.1f) << l.ux1 << " " << l.ux2;
}
