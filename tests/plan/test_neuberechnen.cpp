// The site plan drawn right after an evaluation of the sample record, whose
// site coordinates are national grid values in the millions: its window
// must show the record's objects at a scale that fits them.

#include "PlanFixture.h"

#include "graphics/clsGRAFIK.h"
#include "plan/Planskalen.h"
#include "sections/clsBERECHNEN.h"

#include <cmath>

namespace {

using Kind = ui::Primitive::Kind;

class Neuberechnen : public PlanTest {
protected:
    double g0(const char* spalte)
    {
        return wert(QStringLiteral("SELECT [%1] FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=11").arg(QLatin1String(spalte)))
            .toDouble();
    }
};

TEST_F(Neuberechnen, EvaluatedSitePlanShowsTheObjectsAtAFittingScale)
{
    aktiv(1);
    sql(QStringLiteral("DELETE FROM [A1] WHERE [ID]=1"));
    sql(QStringLiteral("INSERT INTO [A1] ([ID],[BONEU]) VALUES (1,true)"));
    ASSERT_TRUE(clsBERECHNEN().BERECHNUNG());
    laden();
    const auto* g = dynamic_cast<const clsGRAFIK*>(seite->BILDOBJEKT());
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(g->bildVorhanden());

    // Corners 4512290..4512440 / 5345740..5345860 taken off by the round
    // figures below them and snapped: 290..440 to 200..500 (range 300),
    // 740..860 to 700..900 (range 200).
    const auto& s = g->bildsatz();
    EXPECT_FLOAT_EQ(g->EXMOD(), 4512000);
    EXPECT_FLOAT_EQ(g->EYMOD(), 5345000);
    EXPECT_FLOAT_EQ(s.XMIN, 200);
    EXPECT_FLOAT_EQ(s.XMAX, 500);
    EXPECT_FLOAT_EQ(s.YMIN, 700);
    EXPECT_FLOAT_EQ(s.YMAX, 900);
    // both scales from the window, equal (MYMX 1): the y range over the
    // plot's height (about 103 mm) sets them
    EXPECT_FLOAT_EQ(s.MY, 200.0f / (g->ELY() - s.RO - s.RU));
    EXPECT_FLOAT_EQ(s.MX, s.MY);
    // the picture record holds the window in site coordinates with its reductions
    EXPECT_EQ(g0("ZMIN"), 4512000);
    EXPECT_EQ(g0("ZMAX"), 5345000);
    EXPECT_EQ(g0("XMIN"), 4512200);
    EXPECT_EQ(g0("XMAX"), 4512500);
    EXPECT_EQ(g0("YMIN"), 5345700);
    EXPECT_EQ(g0("YMAX"), 5345900);
    EXPECT_FALSE(seite->hscBILD11->isVisible());
    EXPECT_FALSE(seite->vscBILD11->isVisible());

    // Every object of the record stands inside the plot, and together they
    // cover a good part of it: no longer all on one spot.
    const QRectF plot(QPointF(s.RL, s.RO), QPointF(g->ELX() - s.RR, g->ELY() - s.RU));
    QRectF belegt;
    int objekte = 0;
    for (const char* t : {"E3", "E4", "E5", "E6", "E7", "E10"}) {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [RW],[HW] FROM [%1] WHERE [ID]=1").arg(QLatin1String(t)), *cnn);
        for (; !rs.isEOF(); rs.MoveNext(), ++objekte) {
            const QPointF p = seitenpunkt(rs.field(0).toSingle(), rs.field(1).toSingle());
            EXPECT_TRUE(plot.contains(p)) << t << " " << p.x() << "," << p.y();
            belegt = belegt.isNull() ? QRectF(p, QSizeF(0.001, 0.001)) : belegt.united(QRectF(p, QSizeF(0.001, 0.001)));
        }
    }
    EXPECT_GE(objekte, 20);
    EXPECT_GT(belegt.width(), 60);  // 145 m of eastings
    EXPECT_GT(belegt.height(), 40); // 91 m of northings
    // each borehole's symbol is drawn where its coordinates put it
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [RW],[HW] FROM [E4] WHERE [ID]=1"), *cnn);
    for (; !rs.isEOF(); rs.MoveNext())
        EXPECT_EQ(beim(Kind::Ellipse, seitenpunkt(rs.field(0).toSingle(), rs.field(1).toSingle()), 0.05), 1);

    // a later drawing keeps the stored window and reductions
    seite->BILD11(0);
    g = dynamic_cast<const clsGRAFIK*>(seite->BILDOBJEKT());
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->EXMOD(), 4512000);
    EXPECT_FLOAT_EQ(g->bildsatz().XMIN, 200);
    EXPECT_FLOAT_EQ(g->bildsatz().YMAX, 900);
}

TEST(PlanReduktion, RoundFigureOnlyWhereTheCandidatesDoNotFitTheWindow)
{
    const plan::PlanSkalen t = plan::planSkalen();
    struct Fall {
        bool y;
        float lo, hi, soll;
    } faelle[] = {
        {false, 290, 440, 0},      // local coordinates: 200..500 fits
        {false, 123.4f, 130, 120}, // 100..200 is fifteen times 6.6 m
        {false, 0, 7, 0},
        {true, -3.5f, 10, 0},                 // -4..10
        {false, 4512290, 4512440, 4512000},   // 1000000..6000000 without
        {true, 5345740, 5345860, 5345000},    // 5000000..10000000 without
        {false, 4512950, 4513100, 4512900},   // by 1000 it would straddle 1000: 900..2400
        {true, -5345860, -5345740, -5346000}, // negative northings alike
        {false, 45290, 45440, 45000},         // 40000..50000 is 66 times the extent
        {false, 4512290, 4512290, 0},         // no extent: nothing to fit
        {false, 4512440, 4512290, 0},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(plan::reduktion(t, f.y, f.lo, f.hi), f.soll) << f.lo << ".." << f.hi;
}

} // namespace
