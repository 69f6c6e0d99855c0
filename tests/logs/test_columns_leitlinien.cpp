// The side columns with label lines: samples, groundwater, drilling, casing.

#include "test_columns_fixture.h"

namespace {

vb::Variant v(double d) { return vb::Variant(d); }
vb::Variant t(const char* s) { return vb::Variant(QString::fromUtf8(s)); }
vb::Variant i16(int i) { return vb::Variant(int16_t(i)); }
vb::Variant id(int i) { return vb::Variant(int32_t(i)); }

} // namespace

class LeitlinienTest : public SaeulenTest {
protected:
    void probe(int nr, double tiefe, int verfahren, const char* bez = "P1", const char* guete = "GK 2")
    {
        zeile(QStringLiteral("E4"), QStringLiteral("ID I1 GUETE BEZ TUKP HPK ENTVERF"),
              {id(1), i16(nr), t(guete), t(bez), v(tiefe), v(tiefe - 0.3), i16(verfahren)});
    }
    void wasser(int nr, double tiefe, int typ)
    {
        zeile(QStringLiteral("E3"), QStringLiteral("ID I1 GTYP TGW GWDATUM"),
              {id(1), i16(nr), i16(typ), v(tiefe), vb::Variant::date(vb::dateSerial(2023, 3, 7) + 0.5)});
    }
    void rohr(int nr, double tiefe, const char* typ, double d, const char* mat)
    {
        zeile(QStringLiteral("E7"), QStringLiteral("ID I1 VTV VTYP DPR MAT"),
              {id(1), i16(nr), v(tiefe), t(typ), v(d), t(mat)});
    }
    std::vector<ui::Primitive> gefuellt() const
    {
        std::vector<ui::Primitive> r;
        for (const auto& p : nur(Kind::Box))
            if (p.filledBox)
                r.push_back(p);
        return r;
    }
};

// ---- samples ------------------------------------------------------------------------

TEST_F(LeitlinienTest, SamplesShowTheirMethodInTheBoxLeftOfTheAxis)
{
    // Sampling methods 0 (open box), 1 (black box), 2 (open box, closed notch
    // and a second slant), 3 and -1 (no box); 1 m apart, page y 40..80.
    const int verfahren[] = {0, 1, 2, 3, -1};
    for (int i = 0; i < 5; ++i)
        probe(i, 1.0 + i, verfahren[i], "P", "GK 1");
    // The same page picture whether the picture's y axis points up or down.
    for (int oy : {1, -1}) {
        SCOPED_TRACE(oy);
        log(oy);
        profil->PROBEN(tabelle(QStringLiteral("E4")), int16_t(6), X0);
        for (const char* s : {"Proben", "Bez.", "Güte"})
            EXPECT_EQ(text(QString::fromUtf8(s)).size(), 1u) << s;
        EXPECT_EQ(text(QStringLiteral("GK 1")).size(), 5u);
        EXPECT_EQ(text(QStringLiteral("P")).size(), 5u);
        // Every row: the label line with its notch at the sample's depth.
        for (int i = 0; i < 5; ++i) {
            const float y = pt(1.0f + float(i));
            EXPECT_TRUE(linie(X0 + 1.5f, y, X0, y)) << i;
            EXPECT_TRUE(linie(X0 - 5, y, X0 - 1.5f, y)) << i;
        }
        // Open box 2 mm wide, 3.5 mm high on the label line, for methods 0 and 2.
        for (float y : {pt(1), pt(3)}) {
            EXPECT_TRUE(linie(X0 - 2, y, X0 - 2, y - 3.5f)) << linienText().toStdString();
            EXPECT_TRUE(linie(X0 - 2, y - 3.5f, X0 - 4, y - 3.5f));
            EXPECT_TRUE(linie(X0 - 4, y - 3.5f, X0 - 4, y));
        }
        EXPECT_FALSE(linie(X0 - 2, pt(4), X0 - 2, pt(4) - 3.5f));
        EXPECT_FALSE(linie(X0 - 2, pt(5), X0 - 2, pt(5) - 3.5f));
        // Method 2 closes the notch and draws the slant from 5 mm right.
        EXPECT_TRUE(linie(X0 + 1.5f, pt(3), X0 - 1.5f, pt(3)));
        EXPECT_TRUE(linie(X0 + 5, pt(3), X0, pt(3)));
        // Method 1: one black box.
        const auto b = gefuellt();
        ASSERT_EQ(b.size(), 1u);
        EXPECT_NEAR(std::min(b[0].ux1, b[0].ux2), X0 - 4, 0.05);
        EXPECT_NEAR(std::max(b[0].uy1, b[0].uy2), pt(2), 0.05);
        EXPECT_NEAR(std::fabs(b[0].uy1 - b[0].uy2), 3.5, 0.05);
        EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
    }
}

TEST_F(LeitlinienTest, SampleLabelsShiftAndShowLevelOrDepth)
{
    struct Fall {
        bool etav;
        float eh;
        const char* erste;
    };
    for (const Fall& f : {Fall{false, 0, "-2.50"}, Fall{true, 0, "2.50"}, Fall{false, 312.25f, "309.75"}}) {
        SCOPED_TRACE(f.erste);
        tes->execute(QStringLiteral("DELETE FROM [E4]"));
        probe(0, 2.5, 0);
        probe(1, 2.6, 0); // 1 mm below: its label line 2.4 mm below the first
        log();
        profil->ETAV(f.etav);
        profil->EH(f.eh);
        profil->PROBEN(tabelle(QStringLiteral("E4")), int16_t(6), X0);
        EXPECT_EQ(text(QString::fromLatin1(f.erste)).size(), 1u) << texte().join(u'|').toStdString();
        EXPECT_TRUE(linie(X0 + 1.5f, 57.4f, X0, 56)) << linienText().toStdString();
        EXPECT_TRUE(linie(X0 - 5, 57.4f, X0 - 1.5f, 57.4f));
    }
}

// ---- groundwater ----------------------------------------------------------------------

TEST_F(LeitlinienTest, GroundwaterTrianglesByReadingKind)
{
    // Kind 1 a filled level triangle, 2 an open one, others none: the line
    // count of one reading tells them apart.
    std::map<int, size_t> linien;
    for (int typ : {0, 1, 2, 3}) {
        tes->execute(QStringLiteral("DELETE FROM [E3]"));
        wasser(0, 1.75, typ);
        log();
        profil->GRUNDWASSER(tabelle(QStringLiteral("E3")), int16_t(6), X0);
        linien[typ] = nur(Kind::Line).size();
        EXPECT_EQ(text(QStringLiteral("98.25")).size(), 1u) << typ;
        EXPECT_EQ(text(QStringLiteral("07.03.2023")).size(), 1u) << texte().join(u'|').toStdString();
    }
    EXPECT_EQ(linien[0], linien[3]);
    EXPECT_GT(linien[2], linien[0] + 3);  // triangle and water-level marks
    EXPECT_GT(linien[1], linien[2] + 30); // filled with strokes
}

TEST_F(LeitlinienTest, GroundwaterHeadLineAndReadingsAtOneLevel)
{
    struct Fall {
        float rok;
        const char* wert; // "" : no head line
    };
    for (const Fall& f : {Fall{0, ""}, Fall{0.85f, "0.85m"}, Fall{-0.2f, "-0.20m"}}) {
        SCOPED_TRACE(f.wert);
        tes->execute(QStringLiteral("DELETE FROM [E3]"));
        wasser(0, 2.0, 1);
        wasser(1, 2.0, 2); // the same level on another day
        log();
        profil->EROK(f.rok);
        profil->ETAV(true);
        profil->GRUNDWASSER(tabelle(QStringLiteral("E3")), int16_t(6), X0);
        EXPECT_EQ(text(QStringLiteral("GW")).size(), 1u);
        EXPECT_EQ(text(QStringLiteral("ROK über GOK: ")).size(), *f.wert ? 1u : 0u);
        if (*f.wert) {
            EXPECT_EQ(text(QString::fromLatin1(f.wert)).size(), 1u) << texte().join(u'|').toStdString();
        }
        EXPECT_EQ(text(QStringLiteral("2.00")).size(), 2u);
        // Both leaders start at the water level; the labels are three text heights apart.
        EXPECT_TRUE(linie(X0 + 5, 50, X0, 50));
        EXPECT_TRUE(linie(X0, 50, X0 - 1.5f, 50)) << linienText().toStdString();
        EXPECT_TRUE(linie(X0, 50, X0 - 1.5f, 57.2f)) << linienText().toStdString();
        EXPECT_TRUE(linie(X0 - 1.5f, 57.2f, X0 - 5, 57.2f));
    }
}

// ---- casing and drilling -------------------------------------------------------------------

TEST_F(LeitlinienTest, CasingKeepsRoomForItsUprightTexts)
{
    // "Schutzverrohrung" has 16 characters: at SG 6 a block of
    // 16 x 0.3 x 6 + 2.4 = 31.2 mm above each label line.
    rohr(0, 5.0, "Schutzverrohrung", 178, "Stahl");
    rohr(1, 5.2, "Bohrverrohrung", 101.6, "PVC");
    log();
    profil->VERROHRUNG(tabelle(QStringLiteral("E7")), int16_t(6), X0);
    for (const char* s : {"Verrohrung", "d [mm]", "178", "102", "Stahl", "PVC", "Schutzverrohrung", "95.00", "94.80"})
        EXPECT_EQ(text(QString::fromLatin1(s)).size(), 1u) << s << " in " << texte().join(u'|').toStdString();
    EXPECT_EQ(text(QStringLiteral("ROK über GOK: ")).size(), 0u); // EROK 0
    // The first end (page 80) lies more than its block below the ground, so
    // its label line stays at its depth; the second end lies 2 mm below it,
    // its label line 14 x 0.3 x 6 + 2.4 = 27.6 mm below the first.
    EXPECT_TRUE(linie(X0 + 1.5f, 80, X0, 80)) << linienText().toStdString();
    EXPECT_TRUE(linie(X0 + 1.5f, 107.6f, X0, 82)) << linienText().toStdString();
    EXPECT_TRUE(linie(X0, 30, X0, 80));
    EXPECT_TRUE(linie(X0, 80, X0, 82));
    // Material right of the line, type left of it, both written upward.
    const auto mat = text(QStringLiteral("Stahl"));
    ASSERT_EQ(mat.size(), 1u);
    EXPECT_EQ(mat[0].angle, 90);
    EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
}

TEST_F(LeitlinienTest, DrillingBlockGrowsWithItsMethodText)
{
    struct Fall {
        const char* verfahren;
        float block; // mm at SG 6
    };
    for (const Fall& f : {Fall{"", 2.4f}, Fall{"Rammkernbohrung 50mm", 38.4f}}) {
        SCOPED_TRACE(f.block);
        tes->execute(QStringLiteral("DELETE FROM [E8]"));
        zeile(QStringLiteral("E8"), QStringLiteral("ID I1 VTB VERF DBL"),
              {id(1), i16(0), v(5.0), t(f.verfahren), v(101.6)});
        zeile(QStringLiteral("E8"), QStringLiteral("ID I1 VTB VERF DBL"),
              {id(1), i16(1), v(5.1), t(f.verfahren), v(80)});
        log();
        profil->BOHRUNG(tabelle(QStringLiteral("E8")), int16_t(6), X0);
        EXPECT_EQ(text(QStringLiteral("Bohrverfahren")).size(), 1u);
        EXPECT_EQ(text(QStringLiteral("102")).size(), 1u);
        EXPECT_TRUE(linie(X0 + 1.5f, 80 + f.block, X0, 81)) << linienText().toStdString();
    }
}
