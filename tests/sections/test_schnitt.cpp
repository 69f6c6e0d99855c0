/*
 * Tests how a section polygon, display options, projections and object positions are read from the
 * project database, and how records in the sibling databases are found by label. Most tests first
 * alter rows through cnn, then read through a clsDATEN into a result object and compare its
 * fields, so the rows must be in place before the read. Values that no test inserts, such as
 * section A-A, come from the fixture's data. Return values tell whether a read worked, while
 * missing rows or objects show up in the results.
 */
#include "SectionFixture.h"

#include "data/clsDATEN.h"
#include "sections/Darstellungsoptionen.h"
#include "sections/Geschwister.h"
#include "sections/Projektionen.h"
#include "sections/Schnittgeometrie.h"

#include <cmath>

using sections::SCHNITTPOLYGON;

TEST_F(SectionTest, SectionReadFromItsRows)
{
    clsDATEN e3;
    SCHNITTPOLYGON s;
    ASSERT_TRUE(s.lesen(e3, 0));
    EXPECT_EQ(s.KEN, QStringLiteral("A-A"));
    ASSERT_EQ(s.punkte.size(), 3);
    EXPECT_DOUBLE_EQ(s.punkte.at(1).RW, 4512375.0);
    EXPECT_DOUBLE_EQ(s.punkte.at(2).H, 310.75);
    EXPECT_DOUBLE_EQ(s.punkte.at(1).L, std::hypot(75.0, 15.0));
    EXPECT_DOUBLE_EQ(s.laenge(), std::hypot(75.0, 15.0) + std::hypot(55.0, 13.0));

    // A section that does not exist.
    EXPECT_FALSE(s.lesen(e3, 7));
    // The failed read has to empty s, which still held the three points of A-A; otherwise a caller
    // would go on with the previous section.
    EXPECT_TRUE(s.punkte.isEmpty());
}

TEST_F(SectionTest, GapsInPointNumbersAddNoPhantomPoint)
{
    // Numbers 2 and 3 are left out. RW grows by 10 per number, so the points stand at 0, 10 and
    // 40.
    for (int i : {0, 1, 4})
        cnn->execute(
            QStringLiteral("INSERT INTO [E3] ([ID],[I1],[I2],[KEN],[RW],[HW],[H]) VALUES (1,5,?,'D-D',?,?,?)"),
            {vb::Variant(int16_t(i)), vb::Variant(5400000.0 + 10 * i), vb::Variant(5345000.0), vb::Variant(300.0 + i)});
    clsDATEN e3;
    SCHNITTPOLYGON s;
    ASSERT_TRUE(s.lesen(e3, 5));
    ASSERT_EQ(s.punkte.size(), 3);
    EXPECT_EQ(s.punkte.at(2).nr, 4);
    // L runs on from the first point: 10 for the first side plus 30 for the second gives 40.
    EXPECT_DOUBLE_EQ(s.punkte.at(2).L, 40.0); // not via a point at (0, 0)
    EXPECT_EQ(s.anzahlSeiten(), 2);

    // A single point: no side to project onto.
    cnn->execute(QStringLiteral("INSERT INTO [E3] ([ID],[I1],[I2],[KEN],[RW],[HW],[H]) VALUES (1,6,0,'E',1,2,3)"));
    // Reading succeeds with one point, so the refusal has to come from projizieren, whose result
    // callers must check.
    ASSERT_TRUE(s.lesen(e3, 6));
    sections::Projektion p;
    EXPECT_FALSE(sections::projizieren(s, 0, 5, 5, p));
}

TEST_F(SectionTest, DisplayOptionsReadWithTheirDefaults)
{
    clsDATEN d;
    sections::OptionenE9_3 inc;
    ASSERT_TRUE(inc.lesen(d));
    EXPECT_EQ(inc.BOV, 1);
    EXPECT_FLOAT_EQ(inc.VMH, 10);
    sections::OptionenE9_1 log;
    ASSERT_TRUE(log.lesen(d));
    EXPECT_EQ(log.FARBEN, 1);
    sections::OptionenE9_5 marks;
    ASSERT_TRUE(marks.lesen(d));
    EXPECT_EQ(marks.BOMS, 1);

    // A record without rows reads every flag and scale as 0.
    cnn->execute(QStringLiteral("DELETE FROM [E9_2] WHERE [ID]=1"));
    cnn->execute(QStringLiteral("DELETE FROM [E9_4] WHERE [ID]=1"));
    sections::OptionenE9_2 probe;
    // lesen also returns true without a row, so its result does not tell a missing record from one
    // full of zeros.
    ASSERT_TRUE(probe.lesen(d));
    EXPECT_EQ(probe.BOKEN, 0);
    EXPECT_FLOAT_EQ(probe.SM, 0);
    sections::OptionenE9_4 pegel;
    ASSERT_TRUE(pegel.lesen(d));
    EXPECT_EQ(pegel.BOKEN + pegel.BODAT + pegel.BOHH + pegel.BOWM, 0);

    // The defaults, written, read back as such.
    cnn->execute(QStringLiteral("DELETE FROM [E9_1] WHERE [ID]=1"));
    // The row was deleted just before, so schreiben has to insert one and not merely update.
    ASSERT_TRUE(sections::OptionenE9_1().schreiben(d));
    EXPECT_EQ(anzahl(QStringLiteral("[E9_1] WHERE [ID]=1")), 1);
    sections::OptionenE9_1 zurueck;
    // A value that differs from the stored one shows that lesen overwrites the field.
    zurueck.FARBEN = 2;
    ASSERT_TRUE(zurueck.lesen(d));
    EXPECT_EQ(zurueck.FARBEN, 0);
    EXPECT_EQ(zurueck.PRV, 1);
    // A fresh object starts with SM 1, but reading a missing record gives 0 as above: lesen
    // replaces the defaults even then.
    EXPECT_EQ(sections::OptionenE9_2().SM, 1.0f);
    EXPECT_EQ(sections::OptionenE9_5().BODAT, 1);
}

TEST_F(SectionTest, ProjectionsAndObjectsThatExist)
{
    cnn->execute(QStringLiteral("DELETE FROM [E8] WHERE [ID]=1"));
    // Stored out of order on purpose: the result is sorted by I3, holds one entry per I3 (for 2
    // the row stored first, with KEN 4) and leaves out the row of ID 2.
    cnn->execute(QStringLiteral("INSERT INTO [E8] ([ID],[I3],[I1],[I2],[KEN],[NR]) VALUES "
                                "(1,4,0,1,0,2),(1,2,1,0,4,1),(1,2,0,0,0,0),(2,0,0,0,0,0)"));
    clsDATEN d;
    QList<sections::E8Zeile> zeilen;
    ASSERT_TRUE(sections::projektionenLesen(d, zeilen));
    ASSERT_EQ(zeilen.size(), 2);
    EXPECT_EQ(zeilen.at(0).I3, 2);
    EXPECT_EQ(zeilen.at(0).KEN, 4);
    EXPECT_EQ(zeilen.at(1).I3, 4);
    EXPECT_EQ(zeilen.at(1).I2, 1);
    EXPECT_EQ(zeilen.at(1).NR, 2);

    struct Fall {
        int16_t art, nr;
        bool vorhanden;
        double rw;
    };
    // B3, PM2, a borehole row that does not exist, an unknown kind, a mark without coordinates.
    cnn->execute(QStringLiteral("INSERT INTO [E10] ([ID],[I1],[KEN]) VALUES (1,5,'PM9')"));
    const Fall faelle[] = {
        {0, 2, true, 4512398.5}, {4, 1, true, 4512428.5}, {0, 9, false, 0}, {7, 0, false, 0}, {4, 5, false, 0}};
    // A drawing's reader answers the same from one read per kind; a number
    // standing twice counts with its first row.
    cnn->execute(QStringLiteral("INSERT INTO [E10] ([ID],[I1],[KEN],[RW],[HW]) VALUES (1,1,'PM1b',1,2)"));
    sections::Objektlagen lagen;
    // The second round asks lagen again after it has met each kind, so answers from kept rows are
    // compared too.
    for (int runde = 0; runde < 2; ++runde) {
        for (const Fall& f : faelle) {
            // Start values no missing object may keep: both readers must set the coordinates to 0
            // and the flag to false.
            double rw = -1, hw = -1, rw2 = -1, hw2 = -1;
            bool da = true, da2 = true;
            ASSERT_TRUE(sections::objektLage(d, f.art, f.nr, rw, hw, da)) << f.art << "/" << f.nr;
            EXPECT_EQ(da, f.vorhanden) << f.art << "/" << f.nr;
            EXPECT_DOUBLE_EQ(rw, f.rw) << f.art << "/" << f.nr;
            ASSERT_TRUE(lagen.lage(d, f.art, f.nr, rw2, hw2, da2)) << f.art << "/" << f.nr;
            EXPECT_EQ(da2, da);
            EXPECT_DOUBLE_EQ(rw2, rw);
            EXPECT_DOUBLE_EQ(hw2, hw);
        }
    }
}

TEST_F(SectionTest, SiblingRecordsFoundByTheirLabels)
{
    using sections::Suche;
    struct Fall {
        const char* db;
        const char* ken;
        Suche suche;
        int32_t id;
    };
    // VORLAGE has the ID 0, the same number a failed search gives, so only the Suche value tells
    // them apart. The label with quotes must be compared as plain text; as part of the SQL it
    // would match every row.
    const Fall faelle[] = {
        {"TESKARO", "B4", Suche::Gefunden, 4},
        {"VUNO", "dph2", Suche::Gefunden, 2},
        {"MILVANE", "GWM2", Suche::Gefunden, 2},
        {"ZEP", "VORLAGE", Suche::Gefunden, 0},
        {"TESKARO", "B99", Suche::NichtGefunden, 0},
        {"VUNO", "", Suche::NichtGefunden, 0},
        {"MILVANE", "x' OR 'a'='a", Suche::NichtGefunden, 0},
    };
    for (const Fall& f : faelle) {
        int32_t id = -1;
        EXPECT_EQ(sections::geschwisterId(QString::fromLatin1(f.db), QString::fromLatin1(f.ken), id), f.suche)
            << f.db << " " << f.ken;
        EXPECT_EQ(id, f.id) << f.db << " " << f.ken;
    }
    // Without VUNO.mdb the project's own E1 (which knows "GESAMT") is not read.
    ASSERT_TRUE(QFile::remove(sibling(QStringLiteral("VUNO"))));
    int32_t id = -1;
    EXPECT_EQ(sections::geschwisterId(QStringLiteral("VUNO"), QStringLiteral("GESAMT"), id), Suche::KeineDatenbank);
    clsDATEN d;
    // The same reader is used for both calls, so a missing database must not stop it from opening
    // the next one.
    EXPECT_FALSE(sections::geschwisterTabelle(d, QStringLiteral("VUNO"), QStringLiteral("E2")));
    EXPECT_TRUE(sections::geschwisterTabelle(d, QStringLiteral("TESKARO"), QStringLiteral("E2")));
}
