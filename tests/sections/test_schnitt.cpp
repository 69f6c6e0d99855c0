#include "SectionFixture.h"

#include "data/clsDATEN.h"
#include "sections/Darstellungsoptionen.h"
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
    EXPECT_TRUE(s.punkte.isEmpty());
}

TEST_F(SectionTest, GapsInPointNumbersAddNoPhantomPoint)
{
    for (int i : {0, 1, 4})
        cnn->execute(QStringLiteral("INSERT INTO [E3] ([ID],[I1],[I2],[KEN],[RW],[HW],[H]) VALUES (1,5,?,'D-D',?,?,?)"),
                     {vb::Variant(int16_t(i)), vb::Variant(5400000.0 + 10 * i), vb::Variant(5345000.0),
                      vb::Variant(300.0 + i)});
    clsDATEN e3;
    SCHNITTPOLYGON s;
    ASSERT_TRUE(s.lesen(e3, 5));
    ASSERT_EQ(s.punkte.size(), 3);
    EXPECT_EQ(s.punkte.at(2).nr, 4);
    EXPECT_DOUBLE_EQ(s.punkte.at(2).L, 40.0); // not via a point at (0, 0)
    EXPECT_EQ(s.anzahlSeiten(), 2);

    // A single point: no side to project onto.
    cnn->execute(QStringLiteral("INSERT INTO [E3] ([ID],[I1],[I2],[KEN],[RW],[HW],[H]) VALUES (1,6,0,'E',1,2,3)"));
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
    ASSERT_TRUE(probe.lesen(d));
    EXPECT_EQ(probe.BOKEN, 0);
    EXPECT_FLOAT_EQ(probe.SM, 0);
    sections::OptionenE9_4 pegel;
    ASSERT_TRUE(pegel.lesen(d));
    EXPECT_EQ(pegel.BOKEN + pegel.BODAT + pegel.BOHH + pegel.BOWM, 0);

    // The defaults, written, read back as such.
    cnn->execute(QStringLiteral("DELETE FROM [E9_1] WHERE [ID]=1"));
    ASSERT_TRUE(sections::OptionenE9_1().schreiben(d));
    EXPECT_EQ(anzahl(QStringLiteral("[E9_1] WHERE [ID]=1")), 1);
    sections::OptionenE9_1 zurueck;
    zurueck.FARBEN = 2;
    ASSERT_TRUE(zurueck.lesen(d));
    EXPECT_EQ(zurueck.FARBEN, 0);
    EXPECT_EQ(zurueck.PRV, 1);
    EXPECT_EQ(sections::OptionenE9_2().SM, 1.0f);
    EXPECT_EQ(sections::OptionenE9_5().BODAT, 1);
}
