// The log object: attaching the surface, the depth mapping, the label
// overlap shifting, the depth arrow, the value scale and the random numbers.

#include "LogFixture.h"

#include <cmath>

using Kind = ui::Primitive::Kind;

TEST_F(LogTest, AttachingReadsWindowScalesAndDirection)
{
    struct Fall {
        int16_t oy;
        int16_t s;
    } faelle[] = {{1, -1}, {-1, 1}};
    for (const Fall& f : faelle) {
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
    }
}

TEST_F(LogTest, SeveralEvaluationsReadThePictureOfOwnerZero)
{
    picture(0, 180, 280, 320, 0.9f, 0.25f, 1);
    cnn->execute(QStringLiteral("INSERT INTO [G0] ([ID],[IDOBJEKT],[XMIN],[XMAX],[MX],[MY],[OY]) "
                                "VALUES (0,%1,10,50,0.5,0.125,-1)")
                     .arg(kBild));
    clsPROFIL p;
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
    EXPECT_EQ(p.s(), 1);
}

TEST_F(LogTest, RandomIntegersStayInRangeAndRepeatWithAFixedStart)
{
    picture(0, 180, 280, 320, 0.9f, 0.25f, 1);
    clsPROFIL& p = log();
    QList<int> erste;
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
        ProfilZugang::ZUFALLSZAHL(q, 3, 3);
    }
    EXPECT_EQ(erste, wieder);
}
