#include "test_seite_fixture.h"

TEST_F(SeiteTest, LoadDrawsTheChosenSection)
{
    mdiSEITE2& s = laden();
    EXPECT_EQ(s.KEN, QStringLiteral("GESAMT"));
    EXPECT_EQ(s.zeichnungen(), 1);
    ASSERT_NE(s.BILDOBJEKT(), nullptr);
    EXPECT_TRUE(texte().contains(QStringLiteral("A-A")));
    s.picBILD21->saveImage(QStringLiteral("/tmp/seite_smoke.png"));
    s.grab().save(QStringLiteral("/tmp/seite_smoke_win.png"));
    for (const QString& l : s.legende())
        std::printf("%s\n", qPrintable(l));
}
