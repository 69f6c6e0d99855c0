#include "test_objekte_fixture.h"

#include "platform/vb/Variant.h"

// ---- probings ------------------------------------------------------------------

// A small VUNO.mdb: DPH1 with readings 0, 1 and 3 (no 2), a label with an
// apostrophe, and the template row ID 0 with a reading of its own.
class SondierungTest : public ObjektTest {
protected:
    void SetUp() override
    {
        ObjektTest::SetUp();
        neueDatenbank(vuno, QStringLiteral("VUNO"), data::DbKind::Vuno);
        einfuegen(vuno, "E1", "ID,KEN,RSTYP,UF", {0, "VORLAGE", "DPL", 1.0});
        einfuegen(vuno, "E1", "ID,KEN,RSTYP,UF", {5, "DPH1", "DPH 15", 2.0});
        einfuegen(vuno, "E1", "ID,KEN,RSTYP,UF", {6, "DPH'2", "DPM", 1.0});
        einfuegen(vuno, "E2", "ID,I1,Z,N10", {0, 0, 0.5, 50.0});
        einfuegen(vuno, "E2", "ID,I1,Z,N10", {5, 0, 0.1, 3.0});
        einfuegen(vuno, "E2", "ID,I1,Z,N10", {5, 1, 0.2, 5.0});
        einfuegen(vuno, "E2", "ID,I1,Z,N10", {5, 3, 0.4, 4.0});
        einfuegen(vuno, "E2", "ID,I1,Z,N10", {6, 0, 0.1, 1.0});
        // Projection 3 is DPH1 (E5 row 0, top 312.0) on A-A.
        sql(QStringLiteral("UPDATE [A2] SET [VTH]=0,[VTV]=0,[VP]=5 WHERE [ID]=1 AND [I3]=3"));
    }
    void TearDown() override
    {
        vuno.close();
        ObjektTest::TearDown();
    }
    db::Connection vuno;
};

TEST_F(SondierungTest, StaircaseOfTheReadingsThatExist)
{
    const float L = 60, H = 312;
    seite->zeichnung().VUNO(3, L, 0, 2, 2.0f);
    // UF 2 and SM 2: one blow is 1 mm. The diagram stands 5 mm right of the station.
    const float x0 = L + 5 * MX();
    auto p = [&](float blows, float z) { return mm(x0 + blows * MX(), H - z); };
    const auto treppe = linienIn(zyklus(2));
    const QPointF punkte[][2] = {{p(0, 0), p(3, 0)},     {p(3, 0), p(3, 0.1)},   {p(3, 0.1), p(5, 0.1)},
                                 {p(5, 0.1), p(5, 0.2)}, {p(5, 0.2), p(4, 0.2)}, {p(4, 0.2), p(4, 0.4)},
                                 {p(4, 0.4), p(0, 0.4)}};
    for (const auto& s : punkte)
        EXPECT_TRUE(verbindet(treppe, s[0], s[1])) << s[0].x() << "," << s[0].y() << " " << s[1].x() << "," << s[1].y();
    // The gap in the numbering is no reading at depth 0 on the axis.
    EXPECT_EQ(treppe.size(), std::size(punkte));

    const auto alle = linien();
    // The axis, black, from the first reading to the last.
    EXPECT_TRUE(verbindet(linienIn(0), p(0, 0.1), p(0, 0.4)));
    // The diagram is shifted: a thick arrow from the true place to the axis.
    bool pfeil = false;
    for (const Strecke& s : alle)
        pfeil |= s.breite > 1 &&
                 ((nahe(s.a, mm(L, H)) && nahe(s.b, p(0, 0))) || (nahe(s.b, mm(L, H)) && nahe(s.a, p(0, 0))));
    EXPECT_TRUE(pfeil);

    // Label 2 mm right of the station, 5 mm below the top; probe type under it at the station.
    const ui::Primitive* k = text(QStringLiteral("DPH1"));
    ASSERT_NE(k, nullptr);
    EXPECT_NEAR(k->ux1, mm(L, 0).x() + 2, 0.05);
    const ui::Primitive* typ = text(QStringLiteral("DPH 15"));
    ASSERT_NE(typ, nullptr);
    EXPECT_NEAR(typ->ux1, mm(L, 0).x(), 0.05);
    EXPECT_NEAR(typ->uy1 - k->uy1, 3, 0.05);
}

TEST_F(SondierungTest, UnknownLabelReadsNoReadingsOfTheTemplateRow)
{
    sql(QStringLiteral("UPDATE [E5] SET [KEN]='DPH9' WHERE [ID]=1 AND [I1]=0"));
    seite->zeichnung().VUNO(3, 60, 0, 2, 2.0f);
    // Only the station marks: no staircase of the template's 50 blows, not its probe type.
    for (const Strecke& s : linienIn(zyklus(2)))
        EXPECT_LT(std::abs(s.a.x() - mm(60, 0).x()), 2.5);
    EXPECT_NE(text(QStringLiteral("DPH9")), nullptr);
    EXPECT_EQ(text(QStringLiteral("DPL")), nullptr);

    // A label with an apostrophe is found.
    leeren();
    sql(QStringLiteral("UPDATE [E5] SET [KEN]='DPH''2' WHERE [ID]=1 AND [I1]=0"));
    seite->zeichnung().VUNO(3, 60, 0, 2, 2.0f);
    const float x0 = 60 + 5 * MX();
    EXPECT_TRUE(verbindet(linienIn(zyklus(2)), mm(x0, 312), mm(x0 + 0.5f * MX(), 312)));
    EXPECT_NE(text(QStringLiteral("DPM")), nullptr);
}

TEST_F(SondierungTest, ZeroBlowScaleOrMissingDatabaseSkipsTheProbingWithOneNotice)
{
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("SM"), ui::vbOK);
    seite->zeichnung().VUNO(3, 60, 0, 2, 0.0f);
    seite->zeichnung().VUNO(4, 80, 1, 3, 0.0f);
    EXPECT_TRUE(bild().empty());

    vuno.close();
    ASSERT_TRUE(QFile::remove(sibling(QStringLiteral("VUNO"))));
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("VUNO.mdb"), ui::vbOK);
    seite->zeichnung().VUNO(3, 60, 0, 2, 2.0f);
    seite->zeichnung().VUNO(4, 80, 1, 3, 2.0f);
    // Nothing of the project's own E1/E2 was read or drawn.
    EXPECT_TRUE(bild().empty());
}

// ---- point marks ------------------------------------------------------------------

TEST_F(ObjektTest, PointMarkTrianglesLabelAndComment)
{
    // Projection 7 is PM1 (E10 row 0, comment "Kanalschacht") on A-A.
    sql(QStringLiteral("UPDATE [A2] SET [VTH]=0,[VTV]=0 WHERE [ID]=1 AND [I3]=7"));
    const float L = 40;
    seite->zeichnung().PUNKTMARK(7, L, 0, 4, vb::Variant(305.0));
    const auto dreiecke = linienIn(zyklus(4));
    EXPECT_GE(endenBei(dreiecke, mm(L, oben(5))), 2);
    EXPECT_GE(endenBei(dreiecke, mm(L, 305)), 2);
    const ui::Primitive* k = text(QStringLiteral("PM1"));
    ASSERT_NE(k, nullptr);
    EXPECT_NEAR(k->ux1, mm(L, 0).x() + 2, 0.05);
    const ui::Primitive* kom = text(QStringLiteral("Kanalschacht")); // 12 characters: whole
    ASSERT_NE(kom, nullptr);
    EXPECT_NEAR(kom->ux1, mm(L, 0).x(), 0.05);
    EXPECT_NEAR(kom->uy1 - k->uy1, 3, 0.05);

    // Comments longer than 12 characters are cut; an empty one draws nothing.
    const std::pair<QString, QString> faelle[] = {
        {QStringLiteral("Kanalschacht1"), QStringLiteral("Kanalschacht...")},
        {QStringLiteral("Fernwärmeleitung"), QStringLiteral("Fernwärmelei...")},
        {QString(), QString()},
    };
    for (const auto& [eingabe, gezeigt] : faelle) {
        leeren();
        cnn->execute(QStringLiteral("UPDATE [E10] SET [KOM]=? WHERE [ID]=1 AND [I1]=0"), {vb::Variant(eingabe)});
        seite->zeichnung().PUNKTMARK(7, L, 0, 4, vb::Variant(305.0));
        QStringList t = texte();
        t.removeAll(QStringLiteral("PM1"));
        EXPECT_EQ(t, gezeigt.isEmpty() ? QStringList() : QStringList{gezeigt}) << qPrintable(eingabe);
    }
}

TEST_F(ObjektTest, PointMarkLabelShiftedLeftWithItsLeader)
{
    sql(QStringLiteral("UPDATE [A2] SET [VTH]=-3,[VTV]=0 WHERE [ID]=1 AND [I3]=7"));
    const float L = 40;
    seite->zeichnung().PUNKTMARK(7, L, 0, 4, vb::Variant(305.0));
    // The label ends 5 mm, the comment 3 mm left of the station.
    const ui::Primitive* k = text(QStringLiteral("PM1"));
    const ui::Primitive* kom = text(QStringLiteral("Kanalschacht"));
    ASSERT_TRUE(k && kom);
    EXPECT_NEAR(k->ux1 + breite(k->text), mm(L, 0).x() - 5, 0.1);
    EXPECT_NEAR(kom->ux1 + breite(kom->text), mm(L, 0).x() - 3, 0.1);
    // A thick leader 3 mm to the left from the top triangle.
    bool leiter = false;
    for (const Strecke& s : linien())
        leiter |= s.breite > 1 && verbindet({s}, mm(L, oben(5)), mm(L - 3 * MX(), oben(5)));
    EXPECT_TRUE(leiter);

    // Moved 1 mm: no leader; moved above the plot: no texts, the triangles stay.
    leeren();
    sql(QStringLiteral("UPDATE [A2] SET [VTH]=1,[VTV]=10 WHERE [ID]=1 AND [I3]=7"));
    seite->zeichnung().PUNKTMARK(7, L, 0, 4, vb::Variant(305.0));
    EXPECT_TRUE(texte().isEmpty());
    for (const Strecke& s : linien())
        EXPECT_EQ(s.breite, 1);
    EXPECT_GE(endenBei(linienIn(zyklus(4)), mm(L, 305)), 2);
}

// ---- hydrographs ----------------------------------------------------------------

// A small MILVANE.mdb: GWM1 "Wasserstand" with values numbered 0, 1 and 5,
// GWM2 "Porenwasserdruck" and "Wassermenge".
class GanglinieTest : public ObjektTest {
protected:
    void SetUp() override
    {
        ObjektTest::SetUp();
        neueDatenbank(milvane, QStringLiteral("MILVANE"), data::DbKind::Milvane);
        einfuegen(milvane, "E1", "ID,KEN", {0, "VORLAGE"});
        einfuegen(milvane, "E1", "ID,KEN", {1, "GWM1"});
        einfuegen(milvane, "E1", "ID,KEN", {2, "GWM2"});
        einfuegen(milvane, "E9", "ID,I2,KENMG", {0, 0, "Wasserstand"});
        einfuegen(milvane, "E9", "ID,I2,KENMG", {1, 0, "Wasserstand"});
        einfuegen(milvane, "E9", "ID,I2,KENMG", {2, 0, "Porenwasserdruck"});
        einfuegen(milvane, "E9", "ID,I2,KENMG", {2, 1, "Wassermenge"});
        einfuegen(milvane, "E3", "ID,I2,I3,DATUM,WERT", {0, 0, 0, 45000.0, 999.0});
        // Times of day count no day: 0, 10 and 25 days.
        einfuegen(milvane, "E3", "ID,I2,I3,DATUM,WERT", {1, 0, 0, 45000.75, 306.0});
        einfuegen(milvane, "E3", "ID,I2,I3,DATUM,WERT", {1, 0, 1, 45010.25, 306.5});
        einfuegen(milvane, "E3", "ID,I2,I3,DATUM,WERT", {1, 0, 5, 45025.5, 305.8});
        einfuegen(milvane, "E3", "ID,I2,I3,DATUM,WERT", {2, 0, 0, 45000.0, 20.0});
        einfuegen(milvane, "E3", "ID,I2,I3,DATUM,WERT", {2, 0, 1, 45002.0, 35.0});
        einfuegen(milvane, "E3", "ID,I2,I3,DATUM,WERT", {2, 1, 0, 45000.0, 1.0});
        einfuegen(milvane, "E3", "ID,I2,I3,DATUM,WERT", {2, 1, 1, 45004.0, 2.0});
        // Projection 6 is GWM1 (E7 row 0: pipe top 312, filter 304 to 300);
        // another projection of the same series has an A3 row of its own.
        sql(QStringLiteral("DELETE FROM [A3] WHERE [ID]=1"));
        sql(QStringLiteral("INSERT INTO [A3] ([ID],[I4],[I3],[I1],[I2],[KEN],[KENMG],[GTYP],[ZM],[QM]) "
                           "VALUES (1,0,20,1,0,'GWM1','Wasserstand',0,50,0)"));
        sql(QStringLiteral("INSERT INTO [A3] ([ID],[I4],[I3],[I1],[I2],[KEN],[KENMG],[GTYP],[ZM],[QM]) "
                           "VALUES (1,1,6,0,0,'GWM1','Wasserstand',0,1,0)"));
        sql(QStringLiteral("INSERT INTO [A3] ([ID],[I4],[I3],[I1],[I2],[KEN],[KENMG],[GTYP],[ZM],[QM]) "
                           "VALUES (1,2,15,1,0,'GWM2','Wassermenge',2,1,0.4)"));
        sql(QStringLiteral("UPDATE [A2] SET [VTH]=0,[VTV]=0,[VP]=0 WHERE [ID]=1"));
    }
    void TearDown() override
    {
        milvane.close();
        ObjektTest::TearDown();
    }
    db::Connection milvane;
};

TEST_F(GanglinieTest, HeadOverCalendarDaysWithTicksEvery5mm)
{
    const float L = 30;
    seite->zeichnung().GANGLINIEN(6, L, 0, 1, 0);
    // ZM 1 from the projection's own A3 row: a day per millimetre.
    auto t = [&](float tage, float h) { return mm(L + tage * MX(), h); };
    const auto kurve = linienIn(zyklus(1));
    EXPECT_TRUE(verbindet(kurve, t(0, 306.0f), t(10, 306.5f)));
    EXPECT_TRUE(verbindet(kurve, t(10, 306.5f), t(25, 305.8f)));

    const auto schwarz = linienIn(0);
    // Time axis from the first value 5 mm beyond the last, ticks 0.7 mm down up to 2 mm beyond it.
    EXPECT_TRUE(verbindet(schwarz, t(0, 306), t(30, 306)));
    for (int x = 5; x <= 25; x += 5)
        EXPECT_TRUE(verbindet(schwarz, t(float(x), 306), t(float(x), 306 - 0.7f * MY()))) << x;
    EXPECT_FALSE(verbindet(schwarz, t(30, 306), t(30, 306 - 0.7f * MY())));
    ASSERT_NE(text(QStringLiteral("[d]")), nullptr);
    EXPECT_NEAR(text(QStringLiteral("[d]"))->ux1, t(31, 0).x(), 0.05);
    // The pipe to the filter, and the filter.
    EXPECT_TRUE(verbindet(schwarz, t(0, 312), t(0, 304)));
    EXPECT_TRUE(verbindet(schwarz, t(0, 300), t(0, 304)));
    EXPECT_NE(text(QStringLiteral("z[m]")), nullptr);

    // Label, first and last date, the time scale of 5 mm.
    const QStringList erwartet = {QStringLiteral("GWM1, Wasserstand"), vb::dateToText(45000.75),
                                  vb::dateToText(45025.5), QStringLiteral("5   Tage")};
    for (const QString& e : erwartet)
        EXPECT_TRUE(texte().contains(e)) << qPrintable(e) << " in " << qPrintable(texte().join(u'|'));
}

TEST_F(GanglinieTest, QuantityOnItsOwnScaleAbovethePipeTop)
{
    const float L = 60, kotep = 310.75f;
    seite->zeichnung().GANGLINIEN(15, L, 2, 3, 2);
    // QM 0.4 l/s per mm: 1 and 2 l/s stand 2.5 and 5 mm above the pipe top, 4 days apart.
    auto t = [&](float tage, float hoeheMm) { return mm(L + tage * MX(), kotep + hoeheMm * MY()); };
    EXPECT_TRUE(verbindet(linienIn(zyklus(3)), t(0, 2.5f), t(4, 5)));
    const auto schwarz = linienIn(0);
    // The quantity axis reaches 5 mm above the highest value; one tick, at 5 mm.
    EXPECT_TRUE(verbindet(schwarz, t(0, 0), t(0, 10)));
    EXPECT_TRUE(verbindet(schwarz, t(0, 5), t(-0.7f, 5)));
    EXPECT_FALSE(verbindet(schwarz, t(0, 10), t(-0.7f, 10)));
    // One time tick (5 mm; the next would be beyond 4 + 2 mm).
    EXPECT_TRUE(verbindet(schwarz, t(5, 2.5f), mm(L + 5 * MX(), kotep + 2.5f * MY() - 0.7f * MY())));
    for (const QString& e : {QStringLiteral("[l/s]"), QStringLiteral("2 [l/s]"), QStringLiteral("5   Tage")})
        EXPECT_TRUE(texte().contains(e)) << qPrintable(e);
}

TEST_F(GanglinieTest, PorePressureAsHeadAboveThePipeTop)
{
    sql(QStringLiteral("INSERT INTO [A3] ([ID],[I4],[I3],[I1],[I2],[KEN],[KENMG],[GTYP],[ZM],[QM]) "
                       "VALUES (1,3,13,1,0,'GWM2','Porenwasserdruck',1,1,0)"));
    const float L = 50, kotep = 310.75f;
    seite->zeichnung().GANGLINIEN(13, L, 1, 0, 1);
    // Pressure / 10 above the pipe top.
    EXPECT_TRUE(verbindet(linienIn(zyklus(0)), mm(L, kotep + 2), mm(L + 2 * MX(), kotep + 3.5f)));
    EXPECT_TRUE(verbindet(linienIn(0), mm(L, kotep + 3.5f), mm(L, kotep)));
}

TEST_F(GanglinieTest, GaugesThatCannotBeDrawnAreLeftOut)
{
    // No A3 row for the projection (ZM reads 0), or a ZM of 0: one notice.
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("ZM"), ui::vbOK);
    seite->zeichnung().GANGLINIEN(7, 30, 0, 1, 0);
    sql(QStringLiteral("UPDATE [A3] SET [ZM]=0 WHERE [ID]=1 AND [I3]=6"));
    seite->zeichnung().GANGLINIEN(6, 30, 0, 1, 0);
    EXPECT_TRUE(bild().empty());
    sql(QStringLiteral("UPDATE [A3] SET [ZM]=1 WHERE [ID]=1 AND [I3]=6"));

    // A quantity scale of 0.
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("QM"), ui::vbOK);
    sql(QStringLiteral("UPDATE [A3] SET [QM]=0 WHERE [ID]=1 AND [I3]=15"));
    seite->zeichnung().GANGLINIEN(15, 60, 2, 3, 2);
    EXPECT_TRUE(bild().empty());

    // A gauge or series that MILVANE does not know: nothing, silently.
    sql(QStringLiteral("UPDATE [E7] SET [KENMG]='Temperatur' WHERE [ID]=1 AND [I1]=0"));
    seite->zeichnung().GANGLINIEN(6, 30, 0, 1, 0);
    sql(QStringLiteral("UPDATE [E7] SET [KENMG]='Wasserstand',[KEN]='GWM7' WHERE [ID]=1 AND [I1]=0"));
    seite->zeichnung().GANGLINIEN(6, 30, 0, 1, 0);
    EXPECT_TRUE(bild().empty());

    // Without MILVANE.mdb: one notice, nothing read from the project's own tables.
    sql(QStringLiteral("UPDATE [E7] SET [KEN]='GWM1' WHERE [ID]=1 AND [I1]=0"));
    milvane.close();
    ASSERT_TRUE(QFile::remove(sibling(QStringLiteral("MILVANE"))));
    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("MILVANE.mdb"), ui::vbOK);
    seite->zeichnung().GANGLINIEN(6, 30, 0, 1, 0);
    seite->zeichnung().GANGLINIEN(15, 60, 2, 3, 2);
    EXPECT_TRUE(bild().empty());
}

TEST_F(ObjektTest, MarkWhoseFootLiesBeforeItsSideStandsBeforeThatPoint)
{
    // PM2 projected onto side 1 of A-A, its foot 11.3 m before point 1 and
    // 4 m beside the side: its station lies 11.3 m before point 1, not after it.
    const double p1x = 4512375, p1y = 5345835, dx = 55, dy = -13, len = std::hypot(dx, dy);
    const double rw = p1x - 11.3 * dx / len + 4 * dy / len, hw = p1y - 11.3 * dy / len - 4 * dx / len;
    cnn->execute(QStringLiteral("UPDATE [E10] SET [RW]=?,[HW]=?,[H]=305 WHERE [ID]=1 AND [I1]=1"),
                 {vb::Variant(rw), vb::Variant(hw)});
    sql(QStringLiteral("INSERT INTO [E8] ([ID],[I3],[I1],[I2],[KEN],[NR]) VALUES (1,16,0,1,4,1)"));
    sql(QStringLiteral("INSERT INTO [A2] ([ID],[I3],[I1],[I2],[KENEL],[KENM],[VTH],[VTV],[VP]) "
                       "VALUES (1,16,0,1,4,'PM2',0,0,0)"));
    seite->BILD21(0);
    const float L = float(std::hypot(75.0, 15.0) - 11.3);
    const ui::Primitive* k = text(QStringLiteral("PM2"));
    ASSERT_NE(k, nullptr);
    EXPECT_NEAR(k->ux1, mm(L, 0).x() + 2, 0.05);
}

TEST_F(ObjektTest, RunTimeErrorInAPointMarkIsReportedAndTheRestDrawn)
{
    // A height that is no number: the error box of the routine, OK goes on.
    Responder::get().errorBox(QStringLiteral("Sub PUNKTMARK, mdiSEITE2"), QStringLiteral("13"), true);
    seite->zeichnung().PUNKTMARK(7, 40, 0, 4, vb::Variant(QStringLiteral("hoch")));
    EXPECT_NE(text(QStringLiteral("PM1")), nullptr);
    EXPECT_GE(endenBei(linienIn(zyklus(4)), mm(40, oben(5))), 2);
}
