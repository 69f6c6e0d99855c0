#include "test_objekte_fixture.h"

#include <numbers>

// A small ZEP.mdb. Bearing, displacement directions and tube direction are
// all 90 degrees, so every value is taken along the section as it stands.
//   V1 vertical ("Fußpunkt"): MNR 10, 11 in group 0, 12 in group 1; readings
//      0..3 at Z = 305 - j; D = 0, j and 2j mm; 12 has no reading 2.
//   H1 horizontal ("Kopfpunkt"): MNR 0, 1 in group 0, 2 and 3 in group 1;
//      Z = 2j m; D = 0 and -j mm over readings 0..4, -2j over 0..6 (the tube
//      grew), -3j-1 over 0..3 (it was cut short).
//   LEER: one measurement without readings.
class InklinometerObjektTest : public ObjektTest {
protected:
    static constexpr float kB = float(std::numbers::pi / 2);
    static constexpr float KOV = 305.5f;

    void SetUp() override
    {
        ObjektTest::SetUp();
        neueDatenbank(zep, QStringLiteral("ZEP"), data::DbKind::Zep);
        ins("E1", "ID,KEN", {0, "VORLAGE"});
        ins("E1", "ID,KEN", {1, "V1"});
        ins("E2", "ID,ITYP,BEZPKT", {1, "Vertikalinklinometer", "Fußpunkt"});
        for (int i = 0; i < 3; ++i) {
            ins("E3", "ID,MNR,DATUM,ABSCHNITT,AL,KOV", {1, 10 + i, 45000.0 + 30 * i, i < 2 ? 0 : 1, 0.0, double(KOV)});
            ins("E5", "ID,LFDMNR,MNR", {1, i, 10 + i});
            for (int j = 0; j < 4; ++j)
                if (!(i == 2 && j == 2))
                    ins("A2", "ID,MNR,LFDNR,Z,R,U,ALHV", {1, 10 + i, j, 305.0 - j, 0.001 * i * j, 0.0, 90.0});
        }
        ins("E1", "ID,KEN", {2, "H1"});
        ins("E2", "ID,ITYP,BEZPKT", {2, "Horizontalinklinometer", "Kopfpunkt"});
        const int letzte[] = {4, 4, 6, 3};
        for (int m = 0; m < 4; ++m) {
            ins("E3", "ID,MNR,DATUM,ABSCHNITT,AL,KOV", {2, m, 45000.0 + m, m < 2 ? 0 : 1, 90.0, double(KOV)});
            ins("E5", "ID,LFDMNR,MNR", {2, m, m});
            for (int j = 0; j <= letzte[m]; ++j)
                ins("A2", "ID,MNR,LFDNR,Z,R,U,ALHV", {2, m, j, 2.0 * j, 0.0, -0.001 * hD(m, j), 0.0});
        }
        ins("E1", "ID,KEN", {3, "LEER"});
        ins("E3", "ID,MNR,DATUM,ABSCHNITT,AL,KOV", {3, 0, 45000.0, 0, 0.0, 0.0});
        ins("E5", "ID,LFDMNR,MNR", {3, 0, 0});

        // E6 row 0 is V1, row 1 H1; projection 5 unshifted; scales 1 mm per mm.
        sql(QStringLiteral("UPDATE [E6] SET [KEN]='V1',[H]=306 WHERE [ID]=1 AND [I1]=0"));
        sql(QStringLiteral("UPDATE [E6] SET [KEN]='H1' WHERE [ID]=1 AND [I1]=1"));
        sql(QStringLiteral("UPDATE [A2] SET [VTH]=0,[VTV]=0,[VP]=0 WHERE [ID]=1 AND [I3]=5"));
        optionen(1);
    }
    void TearDown() override
    {
        zep.close();
        ObjektTest::TearDown();
    }
    // Displacement of H1 in mm.
    static double hD(int m, int j) { return m == 0 ? 0 : m == 1 ? j : m == 2 ? 2 * j : 3 * j + 1; }
    void ins(const char* t, const char* s, const vb::VariantList& w) { einfuegen(zep, t, s, w); }
    void optionen(int BOV)
    {
        sql(QStringLiteral("UPDATE [E9_3] SET [BOV]=%1,[BOKEN]=1,[BODAT]=1 WHERE [ID]=1").arg(BOV));
    }
    int anzahl(const QString& t) const { return int(texte().count(t)); }

    db::Connection zep;
};

TEST_F(InklinometerObjektTest, VerticalPositionsAndTheFootReferenceLine)
{
    optionen(0);
    const float L = 50;
    seite->zeichnung().VINC(5, L, kB, 0, 2, 1, 1, 1);
    auto p = [&](float d, float z) { return mm(L + d * MX(), z); };
    const auto kurven = linienIn(zyklus(2));
    // From the last reading up; the reading missing in 12 is left out.
    EXPECT_TRUE(verbindet(kurven, p(3, 302), p(2, 303)));
    EXPECT_TRUE(verbindet(kurven, p(6, 302), p(2, 304)));
    for (const QString& n : {QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")})
        EXPECT_EQ(anzahl(n), 1) << qPrintable(n);
    // From the first to the last measurement at the first one's last reading.
    EXPECT_TRUE(verbindet(linienIn(0), p(0, 302), p(6, 302)));
    // Cross at the station under the top edge, label and the first and last measurement.
    EXPECT_GE(endenBei(kurven, mm(L, oben(5)), 0.05), 4);
    for (const QString& t : {QStringLiteral("V1"), QStringLiteral("MNr. 10; ") + vb::dateToText(45000),
                             QStringLiteral("MNr. 12; ") + vb::dateToText(45060)})
        EXPECT_EQ(anzahl(t), 1) << qPrintable(t);
}

TEST_F(InklinometerObjektTest, VerticalDisplacementsRelativeToEachGroupsReference)
{
    const float L = 50;
    seite->zeichnung().VINC(5, L, kB, 0, 2, 1, 1, 1);
    auto p = [&](float d, float z) { return mm(L + d * MX(), z); };
    const auto kurven = linienIn(zyklus(2));
    // 11 against 10.
    EXPECT_TRUE(verbindet(kurven, p(3, 302), p(2, 303)));
    // 12 in two pieces: against 10 down to reading 1, against itself from there.
    EXPECT_TRUE(verbindet(kurven, p(6, 302), p(2, 304)));
    EXPECT_TRUE(verbindet(kurven, p(0, 304), p(0, 305)));
    EXPECT_FALSE(verbindet(kurven, p(2, 304), p(0, 305)));
    EXPECT_EQ(anzahl(QStringLiteral("12")), 2);
    EXPECT_TRUE(verbindet(linienIn(0), p(0, 302), p(6, 302)));
}

TEST_F(InklinometerObjektTest, HorizontalPiecesPerGroupAndTheShortenedRule)
{
    const float L = 50;
    seite->zeichnung().VINC(5, L, kB, 1, 4, 0, 1, 1);
    auto p = [&](float z, float d) { return mm(L + z * MX(), KOV + d * MY()); };
    const auto kurven = linienIn(zyklus(4));
    // 1 against 0.
    EXPECT_TRUE(verbindet(kurven, p(6, 3), p(8, 4)));
    // 2: against 0 as far as 0 reaches, then against itself where the tube grew.
    EXPECT_TRUE(verbindet(kurven, p(6, 6), p(8, 8)));
    EXPECT_TRUE(verbindet(kurven, p(8, 0), p(10, 0)));
    EXPECT_EQ(anzahl(QStringLiteral("2")), 2);
    // While the tube grows the numbers stand parallel to the last side (the
    // first piece of 2 rises at 45 degrees); once shortened, above the last point.
    bool schraeg = false;
    for (const ui::Primitive& t : bild())
        if (t.kind == ui::Primitive::Kind::Text && t.text == QStringLiteral("2"))
            schraeg |= std::abs(t.angle) > 1;
        else if (t.kind == ui::Primitive::Kind::Text && t.text == QStringLiteral("3")) {
            EXPECT_FLOAT_EQ(t.angle, 0);
        }
    EXPECT_TRUE(schraeg);
    // 3 is shorter than 2: only the piece against 0, which it still reaches.
    EXPECT_TRUE(verbindet(kurven, p(4, 7), p(6, 10)));
    EXPECT_EQ(anzahl(QStringLiteral("3")), 1);
    // Down from the reference height by the last measurement at reading 0.
    EXPECT_TRUE(verbindet(linienIn(0), p(0, 0), p(0, 1)));

    // The spatial position: each measurement as it lies.
    leeren();
    optionen(0);
    seite->zeichnung().VINC(5, L, kB, 1, 4, 0, 1, 1);
    EXPECT_TRUE(verbindet(linienIn(zyklus(4)), p(10, 10), p(12, 12)));
}

TEST_F(InklinometerObjektTest, ShiftedDrawingGetsASecondCrossAndALeader)
{
    sql(QStringLiteral("UPDATE [A2] SET [VP]=10 WHERE [ID]=1 AND [I3]=5"));
    const float L = 50;
    seite->zeichnung().VINC(5, L, kB, 0, 2, 1, 1, 1);
    EXPECT_GE(endenBei(linienIn(zyklus(2)), mm(L, 306), 0.05), 4);
    bool leiter = false;
    for (const Strecke& s : linien())
        leiter |= s.breite > 1 && verbindet({s}, mm(L, KOV), mm(L + 10 * MX(), KOV));
    EXPECT_TRUE(leiter);
    // The curves stand at the shifted station.
    EXPECT_TRUE(verbindet(linienIn(zyklus(2)), mm(L + 13 * MX(), 302), mm(L + 12 * MX(), 303)));
}

TEST_F(InklinometerObjektTest, InclinometersThatCannotBeDrawnAreLeftOut)
{
    // No readings, or a label ZEP does not know: nothing, silently.
    sql(QStringLiteral("UPDATE [E6] SET [KEN]='LEER' WHERE [ID]=1 AND [I1]=0"));
    seite->zeichnung().VINC(5, 50, kB, 0, 2, 1, 1, 1);
    sql(QStringLiteral("UPDATE [E6] SET [KEN]='V9' WHERE [ID]=1 AND [I1]=0"));
    seite->zeichnung().VINC(5, 50, kB, 0, 2, 1, 1, 1);
    EXPECT_TRUE(bild().empty());

    // A displacement scale of 0: one notice. Without curves the scale is not used.
    sql(QStringLiteral("UPDATE [E6] SET [KEN]='V1' WHERE [ID]=1 AND [I1]=0"));
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("VMV"), ui::vbOK);
    seite->zeichnung().VINC(5, 50, kB, 0, 2, 1, 1, 0);
    seite->zeichnung().VINC(5, 50, kB, 0, 2, 1, 1, 0);
    EXPECT_TRUE(bild().empty());
    optionen(2);
    seite->zeichnung().VINC(5, 50, kB, 0, 2, 1, 1, 0);
    EXPECT_EQ(anzahl(QStringLiteral("V1")), 1);
    EXPECT_EQ(anzahl(QStringLiteral("10")), 0);

    // Without ZEP.mdb: one notice.
    leeren();
    zep.close();
    ASSERT_TRUE(QFile::remove(sibling(QStringLiteral("ZEP"))));
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("ZEP.mdb"), ui::vbOK);
    seite->zeichnung().VINC(5, 50, kB, 0, 2, 1, 1, 1);
    seite->zeichnung().VINC(5, 70, kB, 1, 3, 0, 1, 1);
    EXPECT_TRUE(bild().empty());
}
