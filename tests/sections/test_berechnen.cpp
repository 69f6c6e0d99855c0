/*
 * Runs the evaluation of record 1 of the sample project and checks what it leaves in the database.
 * BERECHNUNG turns the projection rows in [E8] into one label row each in [A2], adds a scale row
 * in [A3] for each gauge and resets the log options in [E9_1]. The tests write their input through
 * cnn, run a new clsBERECHNEN and read the tables back as text.
 */
#include "SectionFixture.h"

#include "platform/ui/ProgressBar.h"

#include "sections/clsBERECHNEN.h"
#include <QRegularExpression>

namespace {

// One projection row of record 1: number, section, side, kind, object.
struct E8Zeile {
    // nr counts from 0 within the objects of its kind: for kind 0, nr 1 gives the label B2 and nr
    // 2 gives B3.
    int i3, i1, i2, ken, nr;
};

} // namespace

class BerechnenTest : public SectionTest {
protected:
    // Replaces the whole input of record 1. The old rows go first, so an empty list leaves the
    // record with no projections.
    void projektionen(std::initializer_list<E8Zeile> zeilen)
    {
        cnn->execute(QStringLiteral("DELETE FROM [E8] WHERE [ID]=1"));
        for (const E8Zeile& z : zeilen)
            cnn->execute(QStringLiteral("INSERT INTO [E8] ([ID],[I3],[I1],[I2],[KEN],[NR]) VALUES (1,?,?,?,?,?)"),
                         {vb::Variant(int16_t(z.i3)), vb::Variant(int16_t(z.i1)), vb::Variant(int16_t(z.i2)),
                          vb::Variant(int16_t(z.ken)), vb::Variant(int16_t(z.nr))});
    }
    // A column name cannot be bound as an SQL parameter, so it is put into the statement itself.
    // Numbers come back as text, which is why they are compared with strings such as "-8".
    QString a2(int i3, const char* spalte)
    {
        return text(QStringLiteral("SELECT [%1] FROM [A2] WHERE [ID]=1 AND [I3]=%2").arg(spalte).arg(i3));
    }
    QString a3(int i4, const char* spalte)
    {
        return text(QStringLiteral("SELECT [%1] FROM [A3] WHERE [ID]=1 AND [I4]=%2").arg(spalte).arg(i4));
    }
    // Joins the options in the order listed, so one comparison covers them all; the last two
    // digits are SYMBOLE and FARBEN.
    QString e91()
    {
        QStringList l;
        for (const char* c :
             {"BOKEN", "VV", "GWV", "PROV", "STSV", "TPV", "KVV", "BILDV", "FDV", "PRV", "SYMBOLE", "FARBEN"})
            l << text(QStringLiteral("SELECT [%1] FROM [E9_1] WHERE [ID]=1").arg(c));
        return l.join(u' ');
    }
};

TEST_F(BerechnenTest, SampleRecordGetsOneRowPerProjectionWithShiftsReset)
{
    // The sample's record 1 was evaluated before and the user moved labels
    // and a log; it also shows natural soil colours.
    ASSERT_EQ(a2(3, "VTH"), "-8");
    ASSERT_EQ(a2(1, "VP"), "5");
    cnn->execute(QStringLiteral("UPDATE [A3] SET [ZM]=25 WHERE [ID]=1"));
    const int andere = anzahl(QStringLiteral("[A2] WHERE [ID]<>1"));

    ui::ProgressBar bar;
    clsBERECHNEN b;
    b.pgbBERECHNEN(&bar);
    ASSERT_TRUE(b.BERECHNUNG());
    // The 16 projections are numbered from 0, and the bar ends on the last number, 15, not on the
    // count.
    EXPECT_EQ(bar.Value(), 15.0f);

    EXPECT_EQ(anzahl(QStringLiteral("[A2] WHERE [ID]=1")), 16);
    const char* labels[] = {"B1",
                            "B2",
                            "B3",
                            "DPH1",
                            "DPH2",
                            "INK1",
                            "GWM1, Wasserstand",
                            "PM1",
                            "B4",
                            "B5",
                            "B6",
                            "DPH3",
                            "INK2",
                            "GWM2, Porenwasserdruck",
                            "PM2",
                            "GWM2, Wassermenge"};
    // Runs parallel to labels: 0 stands beside the B labels, 1 beside DPH, 2 beside INK, 3 beside
    // the gauges and 4 beside PM.
    const int kinds[] = {0, 0, 0, 1, 1, 2, 3, 4, 0, 0, 0, 1, 2, 3, 4, 3};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(a2(i, "KENM"), labels[i]) << i;
        EXPECT_EQ(a2(i, "KENEL").toInt(), kinds[i]) << i;
        EXPECT_EQ(a2(i, "I1").toInt(), i < 8 ? 0 : 1) << i;
        for (const char* c : {"VTH", "VTV", "VP"})
            EXPECT_EQ(a2(i, c), "0") << i << c;
    }
    EXPECT_EQ(a2(2, "I2"), "1");
    // The three rows of kind 3, numbers 6, 13 and 15, become the [A3] rows 0, 1 and 2. I4 counts
    // the gauges alone while I3 keeps the [A2] number, so the second gauge has I3 = 13.
    ASSERT_EQ(anzahl(QStringLiteral("[A3] WHERE [ID]=1")), 3);
    EXPECT_EQ(a3(0, "I3"), "6");
    EXPECT_EQ(a3(0, "KEN"), "GWM1");
    EXPECT_EQ(a3(0, "KENMG"), "Wasserstand");
    EXPECT_EQ(a3(1, "I3"), "13");
    EXPECT_EQ(a3(1, "I1"), "1");
    EXPECT_EQ(a3(1, "GTYP"), "1");
    for (int i4 : {0, 1, 2})
        EXPECT_EQ(a3(i4, "ZM"), "10");
    // QM depends on the gauge: it is 10 for the one with GTYP 2 and 0 for the other two.
    EXPECT_EQ(a3(0, "QM"), "0");
    EXPECT_EQ(a3(1, "QM"), "0");
    EXPECT_EQ(a3(2, "GTYP"), "2");
    EXPECT_EQ(a3(2, "QM"), "10");
    EXPECT_EQ(e91(), "1 1 1 1 1 1 1 1 1 1 0 0");
    // Other records keep their rows.
    EXPECT_EQ(anzahl(QStringLiteral("[A2] WHERE [ID]<>1")), andere);
}

TEST_F(BerechnenTest, GaugesOfEveryKindGetTheirScales)
{
    // Projections 0, 1, 2 of kinds 0, 3, 3; a water-quantity gauge added as E7 row 2.
    cnn->execute(QStringLiteral("INSERT INTO [E7] ([ID],[I1],[KEN],[KENMG],[GTYP],[RW],[HW]) "
                                "VALUES (1,2,'GWM2','Wassermenge',2,4512400,5345756.5)"));
    projektionen({{0, 0, 0, 0, 1}, {1, 0, 1, 3, 1}, {2, 0, 0, 3, 2}});
    ASSERT_TRUE(clsBERECHNEN().BERECHNUNG());
    EXPECT_EQ(anzahl(QStringLiteral("[A2] WHERE [ID]=1")), 3);
    EXPECT_EQ(a2(0, "KENM"), "B2");
    EXPECT_EQ(a2(1, "KENM"), "GWM2, Porenwasserdruck");
    EXPECT_EQ(a2(2, "KENM"), "GWM2, Wassermenge");
    ASSERT_EQ(anzahl(QStringLiteral("[A3] WHERE [ID]=1")), 2);
    EXPECT_EQ(a3(0, "I3"), "1");
    EXPECT_EQ(a3(0, "I2"), "1");
    EXPECT_EQ(a3(0, "QM"), "0");
    EXPECT_EQ(a3(1, "I3"), "2");
    EXPECT_EQ(a3(1, "GTYP"), "2");
    EXPECT_EQ(a3(1, "KENMG"), "Wassermenge");
    EXPECT_EQ(a3(1, "ZM"), "10");
    EXPECT_EQ(a3(1, "QM"), "10");
}

TEST_F(BerechnenTest, OnlyExistingRowsAreEvaluated)
{
    // Numbering from 1 with a gap; one object row that no longer exists.
    projektionen({{1, 0, 0, 0, 0}, {3, 0, 1, 4, 7}, {4, 0, 0, 9, 0}});
    ASSERT_TRUE(clsBERECHNEN().BERECHNUNG());
    // A projection whose object is missing or whose kind is unknown still gets its row, with an
    // empty label. The numbers from [E8] are kept, so the gaps at 0 and 2 stay open.
    EXPECT_EQ(anzahl(QStringLiteral("[A2] WHERE [ID]=1")), 3);
    EXPECT_EQ(anzahl(QStringLiteral("[A2] WHERE [ID]=1 AND [I3] IN (0,2)")), 0);
    EXPECT_EQ(a2(1, "KENM"), "B1");
    EXPECT_EQ(a2(3, "KENM"), ""); // point mark 7 does not exist
    EXPECT_EQ(a2(3, "KENEL"), "4");
    EXPECT_EQ(a2(4, "KENM"), ""); // an unknown kind has no label
    EXPECT_EQ(anzahl(QStringLiteral("[A3] WHERE [ID]=1")), 0);
}

TEST_F(BerechnenTest, RerunLeavesNoStaleRows)
{
    ASSERT_TRUE(clsBERECHNEN().BERECHNUNG());
    EXPECT_EQ(anzahl(QStringLiteral("[A2] WHERE [ID]=1")), 16);
    // The evaluation writes none of these values itself, so any that survive the second run would
    // come from stale rows.
    cnn->execute(QStringLiteral("UPDATE [A2] SET [VTH]=4, [VP]=2 WHERE [ID]=1"));
    cnn->execute(QStringLiteral("UPDATE [A3] SET [ZM]=30, [QM]=7 WHERE [ID]=1"));

    // Fewer projections now: only a gauge and a borehole.
    projektionen({{0, 0, 0, 3, 0}, {1, 0, 0, 0, 2}});
    ASSERT_TRUE(clsBERECHNEN().BERECHNUNG());
    EXPECT_EQ(anzahl(QStringLiteral("[A2] WHERE [ID]=1")), 2);
    EXPECT_EQ(anzahl(QStringLiteral("[A2] WHERE [ID]=1 AND ([VTH]<>0 OR [VP]<>0)")), 0);
    EXPECT_EQ(a2(1, "KENM"), "B3");
    ASSERT_EQ(anzahl(QStringLiteral("[A3] WHERE [ID]=1")), 1);
    EXPECT_EQ(a3(0, "ZM"), "10");
    EXPECT_EQ(a3(0, "QM"), "0");

    // No projections at all: the derived rows go, the log options are reset.
    cnn->execute(QStringLiteral("UPDATE [E9_1] SET [FARBEN]=2, [VV]=0 WHERE [ID]=1"));
    projektionen({});
    ASSERT_TRUE(clsBERECHNEN().BERECHNUNG());
    EXPECT_EQ(anzahl(QStringLiteral("[A2] WHERE [ID]=1")), 0);
    EXPECT_EQ(anzahl(QStringLiteral("[A3] WHERE [ID]=1")), 0);
    EXPECT_EQ(e91(), "1 1 1 1 1 1 1 1 1 1 0 0");
}

// In SQLite, ABORT undoes only the INSERT that failed and leaves an open transaction open. The old
// rows therefore come back only if the evaluation rolls back everything it had written before the
// second gauge.
TEST_F(BerechnenTest, FailureMidwayKeepsTheOldRows)
{
    // The second gauge row cannot be written.
    cnn->execute(QStringLiteral("CREATE TRIGGER voll BEFORE INSERT ON [A3] WHEN NEW.[I4]=1 "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const int a2Vorher = anzahl(QStringLiteral("[A2]"));
    const int a3Vorher = anzahl(QStringLiteral("[A3]"));
    const QString e91Vorher = e91();
    // FARBEN is 1 here but 0 after a finished run, so comparing the options later shows whether a
    // reset survived the failure.
    ASSERT_EQ(e91Vorher, "1 1 1 1 1 1 1 1 1 1 0 1");

    Responder::get().errorBox(QStringLiteral("Auswerten/Neuberechnen"), QStringLiteral("disk full"));
    EXPECT_FALSE(clsBERECHNEN().BERECHNUNG());
    // The prefix runs straight into the error number.
    ASSERT_FALSE(Responder::get().shown().isEmpty());
    EXPECT_TRUE(Responder::get().shown().constLast().text.contains(
        QRegularExpression(QStringLiteral("^Laufzeitfehler:\\d+\n"))))
        << Responder::get().shown().constLast().text.toStdString();

    EXPECT_EQ(anzahl(QStringLiteral("[A2]")), a2Vorher);
    EXPECT_EQ(anzahl(QStringLiteral("[A3]")), a3Vorher);
    // Equal counts alone would not prove much, since a finished run also gives record 1 its 16
    // rows. The moved labels show that these are the old ones.
    EXPECT_EQ(a2(3, "VTH"), "-8");
    EXPECT_EQ(a2(1, "VP"), "5");
    EXPECT_EQ(e91(), e91Vorher);
    // The file is usable afterwards: the connection is out of the transaction.
    cnn->execute(QStringLiteral("DROP TRIGGER voll"));
    EXPECT_TRUE(clsBERECHNEN().BERECHNUNG());
    EXPECT_EQ(a2(3, "VTH"), "0");
}
