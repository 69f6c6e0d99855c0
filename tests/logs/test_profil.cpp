// The log object: attaching the surface, the depth mapping, the label
// overlap shifting, the depth arrow, the value scale and the random numbers.

#include "LogFixture.h"

#include <cmath>

using Kind = ui::Primitive::Kind;

TEST_F(LogTest, AttachingReadsWindowScalesAndDirection)
{
    struct Fall {
        int16_t oy;
        // Depth counts against the height axis, so s is the opposite of OY: a depth of 2.5 lies at
        // 309.75 with OY 1 and at 314.75 with OY -1.
        int16_t s;
    } faelle[] = {{1, -1}, {-1, 1}};
    for (const Fall& f : faelle) {
        // Written again on each pass, because the pass before has deleted the record.
        picture(0, 180, 280, 320, 0.9f, 0.25f, f.oy);
        clsPROFIL& p = log(312.25f, 312.25f);
        EXPECT_FLOAT_EQ(p.XMIN(), 0);
        EXPECT_FLOAT_EQ(p.XMAX(), 180);
        EXPECT_FLOAT_EQ(p.MX(), 0.9f);
        EXPECT_FLOAT_EQ(p.MY(), 0.25f);
        EXPECT_EQ(p.OY(), f.oy);
        EXPECT_EQ(p.s(), f.s);
        // y(d) = EYB + s d
        EXPECT_FLOAT_EQ(ProfilZugang::yTiefe(p, 2.5f), 312.25f + f.s * 2.5f);

        // A log attached with the window read before takes it as it stands,
        // without reading the picture record again.
        const clsPROFIL::Bildfenster w = p.bildfenster();
        // With the record gone, the values of q can only come from w; a second read would find no
        // row and leave the scales at 0.
        cnn->execute(QStringLiteral("DELETE FROM [G0] WHERE [IDOBJEKT]=%1").arg(kBild));
        clsPROFIL q;
        q.EclsBILD(bild.get(), w);
        EXPECT_FLOAT_EQ(q.XMAX(), 180);
        EXPECT_FLOAT_EQ(q.MX(), 0.9f);
        EXPECT_FLOAT_EQ(q.MY(), 0.25f);
        EXPECT_EQ(q.OY(), f.oy);
        EXPECT_EQ(q.s(), f.s);
    }
}

TEST_F(LogTest, SeveralEvaluationsReadThePictureOfOwnerZero)
{
    picture(0, 180, 280, 320, 0.9f, 0.25f, 1);
    // Same IDOBJEKT but ID 0, and every value differs from the first row, so the checks show which
    // of the two rows was read.
    cnn->execute(QStringLiteral("INSERT INTO [G0] ([ID],[IDOBJEKT],[XMIN],[XMAX],[MX],[MY],[OY]) "
                                "VALUES (0,%1,10,50,0.5,0.125,-1)")
                     .arg(kBild));
    clsPROFIL p;
    // Set before attaching, since EclsBILD is the call that reads the record.
    p.EMEHRFACHAUSWERTUNG(true);
    p.EclsBILD(bild.get());
    EXPECT_FLOAT_EQ(p.XMIN(), 10);
    EXPECT_FLOAT_EQ(p.XMAX(), 50);
    EXPECT_FLOAT_EQ(p.MY(), 0.125f);
    EXPECT_EQ(p.s(), 1);
}

TEST_F(LogTest, WithoutPictureRecordEverythingStaysZero)
{
    picture(0, 180, 280, 320, 0.9f, 0.25f, 1);
    cnn->execute(QStringLiteral("DELETE FROM [G0] WHERE [IDOBJEKT]=%1").arg(kBild));
    clsPROFIL p;
    p.EclsBILD(bild.get());
    EXPECT_EQ(p.MX(), 0);
    EXPECT_EQ(p.OY(), 0);
    // Without a record OY is 0, which gives the same sign as -1; only OY 1 is seen to turn s
    // negative.
    EXPECT_EQ(p.s(), 1);
}

TEST_F(LogTest, RandomIntegersStayInRangeAndRepeatWithAFixedStart)
{
    picture(0, 180, 280, 320, 0.9f, 0.25f, 1);
    clsPROFIL& p = log();
    QList<int> erste;
    // Both limits belong to the range. The first 50 numbers are kept for comparison with the
    // second run.
    for (int i = 0; i < 2000; ++i) {
        const int z = ProfilZugang::ZUFALLSZAHL(p, 3, 12);
        ASSERT_GE(z, 3);
        ASSERT_LE(z, 12);
        if (i < 50)
            erste << z;
        EXPECT_EQ(ProfilZugang::ZUFALLSZAHL(p, 3, 3), 3);
    }
    clsPROFIL& q = log();
    QList<int> wieder;
    for (int i = 0; i < 50; ++i) {
        wieder << ProfilZugang::ZUFALLSZAHL(q, 3, 12);
        // The result is dropped, but the call must stay: the first run also drew from 3 to 3 after
        // each number, and both runs need the same sequence of calls to compare equal.
        ProfilZugang::ZUFALLSZAHL(q, 3, 3);
    }
    EXPECT_EQ(erste, wieder);
}

namespace {

// Vertical lines of the given page length (ticks or grid lines).
int senkrechte(const std::vector<ui::Primitive>& prims, float laenge)
{
    int n = 0;
    // Each match adds 1. Lengths are compared without sign, so the drawing direction does not
    // matter, and a tick lengthened to a grid line no longer counts as a 1.5 mm tick.
    for (const auto& p : prims)
        n += p.kind == Kind::Line && std::fabs(p.ux1 - p.ux2) < 1e-3f &&
             std::fabs(std::fabs(p.uy2 - p.uy1) - laenge) < 0.02f;
    return n;
}

} // namespace

TEST_F(LogTest, ValueScaleFormatsTicksAndResult)
{
    struct Fall {
        float hoch, schritt;
        // The decimals follow the upper end: none above 1, one at 1, two at 0.1, and one more for
        // each further power of ten down to five at 0.0001. An end of 1.5 is therefore written as
        // "2".
        const char *unten, *oben;
        // Intervals plus one for the tick at the start. hoch / schritt is rounded with halves
        // going to the even number: 25 / 10 = 2.5 gives 2 intervals and 3 ticks, 35 / 10 = 3.5
        // gives 4 and 5.
        int ticks;
    } faelle[] = {
        {0.1f, 0.05f, "0.00", "0.10", 3},
        {1, 0.5f, "0.0", "1.0", 3},
        {1.5f, 0.5f, "0", "2", 4},
        {25, 10, "0", "25", 3}, // 2.5 intervals round to 2
        {35, 10, "0", "35", 5},
        {100, 20, "0", "100", 6},
        {0.0001f, 0.00005f, "0.00000", "0.00010", 3},
        {0.001f, 0.0005f, "0.0000", "0.0010", 3},
        {0.01f, 0.005f, "0.000", "0.010", 3},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.hoch);
        // The counts and the text list below hold for one scale only, so each case needs an empty
        // drawing.
        picture(0, 200, 240, 255, 1, 0.1f, 1);
        clsPROFIL& p = log(250, 250);
        int16_t sg = 0;
        // The last argument is the height the ticks reach down to; at 250, the height of the axis
        // itself, they stay 1.5 mm long. The result is value per mm, for example 25 / 40 = 0.625.
        const float v = ProfilZugang::MSKALA(p, 50, 250, 0, f.hoch, f.schritt, 40, sg, "Titel", 250);
        // An sg of 0 is replaced by 6 in the caller's variable.
        EXPECT_EQ(sg, 6);
        EXPECT_FLOAT_EQ(v, f.hoch / 40);
        EXPECT_EQ(senkrechte(prims(), 1.5f), f.ticks);
        EXPECT_EQ(texte(), QStringList({QString::fromLatin1(f.unten), QString::fromLatin1(f.oben), "Titel"}));
        // Lowest label over the start, highest over the end, title over the middle.
        const auto t = nur(Kind::Text);
        ASSERT_EQ(t.size(), 3u);
        // The page lies 10 mm right of the world x here, so the 40 mm scale from 50 runs from page
        // x 60 to 100 with its middle at 80. Centred texts begin left of these points.
        EXPECT_LT(t[0].ux1, 60);
        EXPECT_LT(t[1].ux1, 100);
        EXPECT_GT(t[1].ux1, 95);
        EXPECT_LT(t[2].ux1, 80);
        EXPECT_LT(t[2].uy1, t[0].uy1 - 0.9f); // 1 mm higher
        EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
    }
}

TEST_F(LogTest, ValueScaleTicksBecomeGridLinesDownToTheDeepestReading)
{
    picture(0, 200, 240, 255, 1, 0.1f, 1);
    clsPROFIL& p = log(250, 250);
    ProfilZugang::MSKALA(p, 50, 250, 0, 40, 10, 40, 6, "N", 245);
    // 40 / 10 makes 4 intervals and 5 lines. From 250 down to 245 at 0.1 per mm is 50 mm, plus the
    // 1.5 mm above the axis.
    EXPECT_EQ(senkrechte(prims(), 51.5f), 5); // from 1.5 mm above the axis down to 5 m deep
}

TEST_F(LogTest, ValueScaleWithoutRangeIsNominalAndDividesNothing)
{
    picture(0, 200, 240, 255, 1, 0.1f, 1);
    clsPROFIL& p = log(250, 250);
    // The upper end equals the lower one, so the value per mm is 0; a caller must test for it
    // before dividing by it.
    const float v = ProfilZugang::MSKALA(p, 50, 250, 0, 0, 10, 40, 6, "Titel", 250);
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
    EXPECT_EQ(senkrechte(prims(), 1.5f), 1);
    EXPECT_EQ(texte(), QStringList({"0.00000", "Titel"}));
    // The axis with its arrowhead is there.
    int waagrecht = 0;
    // The axis overshoots its 40 mm scale by more than 4 mm, so this length tells it from shorter
    // strokes.
    for (const auto& l : nur(Kind::Line))
        waagrecht += std::fabs(l.uy1 - l.uy2) < 1e-3f && std::fabs(l.ux2 - l.ux1) > 44;
    EXPECT_EQ(waagrecht, 1);
}

TEST_F(LogTest, DepthArrowCaptionByReference)
{
    struct Fall {
        bool etav, eopth;
        // "NN" appears only with eopth set and etav clear; etav wins when both are set.
        const char* kennung;
    } faelle[] = {{false, false, "z"}, {false, true, "NN"}, {true, true, "z"}, {true, false, "z"}};
    for (const Fall& f : faelle) {
        picture(0, 200, 240, 255, 1, 0.1f, 1);
        clsPROFIL& p = log(250, 250);
        p.ETAV(f.etav);
        p.EOPTH(f.eopth);
        ProfilZugang::TIEFENPFEIL(p, 50, 6);
        EXPECT_EQ(texte(), QStringList({QString::fromLatin1(f.kennung), "[m]"}));
    }
    // The corner mark: a circle of 0.3 mm at 10 mm left of x on the ground line.
    const auto kreise = nur(Kind::Ellipse);
    ASSERT_EQ(kreise.size(), 1u);
    EXPECT_NEAR(kreise[0].ux1, 50, 1e-3);
    EXPECT_NEAR(kreise[0].uy1, 60, 1e-3);
    // For an ellipse ux2 holds its size, not a second x.
    EXPECT_NEAR(kreise[0].ux2, 0.3, 1e-3);
    // The caption ends 12 mm left of x.
    EXPECT_LT(nur(Kind::Text)[0].ux1, 48);
}

TEST_F(LogTest, LegendBlockLinesPitchAndRule)
{
    picture(0, 200, 240, 255, 1, 0.1f, 1);
    clsPROFIL& p = log(312.25f, 250);
    auto e1 = table(QStringLiteral("E1"), 1); // B1: geodetic
    int16_t sg = 10;
    // The 0 and the 1 after the table select the ÖNORM symbols and the natural colours; 1 and 2
    // further down give DIN symbols and ÖNORM colours. The 0 after sg is the rule's length
    // argument.
    p.BESCHRIFTUNG(*e1, 0, 1, sg, 0, 20.0f, 250.0f);
    const QStringList t = texte();
    EXPECT_EQ(
        t, QStringList({QString::fromUtf8("Geodätisches Koordinatensystem"), "Rechtswert = 4512310.500 m",
                        "Hochwert = 5345842.000 m", QString::fromUtf8("Geländehöhe über der Bezugsebene = 312.250 m"),
                        "Tiefenangabe bezogen auf lok. Bezugsebene", QString::fromUtf8("Maßstab 1: 100"),
                        QString::fromUtf8("Symbole nach ÖNORM"), QString::fromUtf8("natürliche Farben")}));
    // Lines 0.5 m (5 mm) apart downward; the second column 60 mm right.
    const auto tp = nur(Kind::Text);
    // The texts come column by column, so i and 4 + i share a line. The scale 1: 100 follows from
    // MY, 0.1 m per mm.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(tp[i].uy1, 60 + 5 * i, 0.3) << i;
        EXPECT_NEAR(tp[4 + i].uy1, 60 + 5 * i, 0.3) << i;
        EXPECT_NEAR(tp[4 + i].ux1, 90, 0.3);
    }
    EXPECT_NEAR(tp[1].ux1, 35, 0.3);
    // The rule 22.5 mm below the first line, to the right edge of the window.
    const auto linien = nur(Kind::Line);
    ASSERT_EQ(linien.size(), 1u);
    EXPECT_NEAR(linien[0].uy1, 82.5, 1e-3);
    EXPECT_NEAR(std::min(linien[0].ux1, linien[0].ux2), 30, 1e-3);
    EXPECT_NEAR(std::max(linien[0].ux1, linien[0].ux2), 190, 1e-3); // clipped at the plot

    struct Fall {
        // Overrides the system given by the table, which is geodetic for B1. True selects
        // geodetic, while the number 1 gives the local system.
        vb::Variant aoptk;
        // etav alone puts the depths on "GOK"; when it is clear, eopth chooses between "Adria" and
        // the local reference. The ground height line follows eopth only.
        bool etav, eopth;
        // -1 leaves the rule out, 0 draws it to the window's edge, and 30 also gives one line.
        float ll;
        const char *system, *hoehe, *bezug;
        int regeln;
    } faelle[] = {
        {vb::Variant(int16_t(1)), false, false, -1, "Lokales Koordinatensystem",
         "Geländehöhe über der Bezugsebene = 312.250 m", "Tiefenangabe bezogen auf lok. Bezugsebene", 0},
        {vb::Variant(true), true, true, 30, "Geodätisches Koordinatensystem", "Geländehöhe über Adria = 312.250 m",
         "Tiefenangabe bezogen auf GOK", 1},
        {vb::Variant(false), false, true, 0, "Lokales Koordinatensystem", "Geländehöhe über Adria = 312.250 m",
         "Tiefenangabe bezogen auf Adria", 1},
    };
    for (const Fall& f : faelle) {
        // The same log and picture serve all cases, so the earlier lines must go before the rules
        // are counted.
        leeren();
        p.ETAV(f.etav);
        p.EOPTH(f.eopth);
        p.BESCHRIFTUNG(*e1, 1, 2, sg, f.ll, 20.0f, 250.0f, f.aoptk);
        const QStringList u = texte();
        for (const char* s : {f.system, f.hoehe, f.bezug, "Symbole nach DIN", "Farben nach ÖNORM"})
            EXPECT_TRUE(u.contains(QString::fromUtf8(s))) << s << " in " << u.join(" | ").toStdString();
        EXPECT_EQ(int(nur(Kind::Line).size()), f.regeln);
    }
    EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
}
