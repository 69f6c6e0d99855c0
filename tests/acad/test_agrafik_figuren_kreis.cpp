// Circles and arcs of the CAD surface: cut at the plot box in every axis
// direction, turned right side up by the export's mirror, with their end
// marks; read back with ezdxf.
#include "test_agrafik_figuren.h"

namespace {

constexpr double kGrad = M_PI / 180;

struct Achsen {
    int ox, oy;
};
const Achsen kAchsen[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

// World point of a page point for the picture's axes (plot corner at
// (20, 10), world 0..160 x 0..110, one unit per mm).
QPointF weltpunkt(const Achsen& a, QPointF seite)
{
    const double x = a.ox == 1 ? seite.x() - 20 : 160 - (seite.x() - 20);
    const double y = a.oy == 1 ? 110 - (seite.y() - 10) : seite.y() - 10;
    return {x, y};
}

// The angle in the written drawing (degrees) of a world angle, for the axes.
double zeichnungswinkel(const Achsen& a, double welt)
{
    if (a.ox == 1 && a.oy == 1)
        return welt;
    if (a.ox == -1 && a.oy == 1)
        return 180 - welt;
    if (a.ox == 1)
        return -welt;
    return welt - 180;
}

double norm360(double w)
{
    w = std::fmod(w, 360.0);
    return w < 0 ? w + 360 : w;
}

// Whether the drawing angle lies on the arc from s over span (degrees),
// widened by `rand` at both ends (narrowed for a negative one).
bool aufBogen(double w, double s, double span, double rand)
{
    if (span >= 360 - 1e-6)
        return true;
    const double d = norm360(w - s);
    return rand >= 0 ? (d <= span + rand || d >= 360 - rand) : (d > -rand && d < span + rand);
}

} // namespace

// Every piece written lies inside the box and on the requested arc, and
// every part of the requested arc left out lies outside the box: circles
// crossing each edge, a corner, two edges twice, and one through a corner.
TEST_F(FigurenTest, ArcsAreCutAtTheBorderInEveryAxisDirection)
{
    struct Kreis {
        QPointF mitte;
        float r;
    };
    const Kreis kreise[] = {
        {{100, 65}, 20},  {{30, 65}, 20}, {{170, 65}, 20}, {{100, 15}, 20},
        {{100, 115}, 20}, {{25, 15}, 20}, {{100, 65}, 70}, {{40, 30}, float(std::sqrt(800.0))},
    };
    const double boegen[][2] = {{0, 360}, {30, 250}};
    int nr = 0;
    for (const Achsen& a : kAchsen) {
        for (const auto& bogen : boegen) {
            SCOPED_TRACE(
                QStringLiteral("OX %1 OY %2 arc %3..%4").arg(a.ox).arg(a.oy).arg(bogen[0]).arg(bogen[1]).toStdString());
            clsAGRAFIK& b = flaeche(true, a.ox, a.oy);
            for (const Kreis& k : kreise) {
                const QPointF w = weltpunkt(a, k.mitte);
                b.KREIS(float(w.x()), float(w.y()), k.r, float(bogen[0] * kGrad),
                        bogen[1] == 360 ? 0.0f : float(bogen[1] * kGrad));
            }
            const QJsonObject o = lesen(QStringLiteral("boegen%1").arg(nr++));
            const QList<QJsonObject> arcs = von(o, "ARC");
            EXPECT_EQ(arcs.size(), o["entities"].toArray().size());
            const double s0 = zeichnungswinkel(a, bogen[0]), s1 = zeichnungswinkel(a, bogen[1]);
            // The requested arc in drawing angles, counter-clockwise.
            const bool umgekehrt = (a.ox == -1) != (a.oy == -1);
            const double vStart = umgekehrt ? s1 : s0, vSpan = bogen[1] - bogen[0];
            for (const Kreis& k : kreise) {
                QList<QJsonObject> teile;
                for (const QJsonObject& arc : arcs)
                    if (nahe(seite(arc["center"]), k.mitte, 1e-3) && std::fabs(arc["radius"].toDouble() - k.r) < 1e-3)
                        teile << arc;
                int innen = 0;
                for (double w = 0; w < 360; w += 0.25) {
                    const QPointF p(k.mitte.x() + k.r * std::cos(w * kGrad), k.mitte.y() - k.r * std::sin(w * kGrad));
                    bool gezeichnet = false;
                    for (const QJsonObject& t : teile)
                        gezeichnet = gezeichnet || aufBogen(w, t["start_angle"].toDouble(), t["span"].toDouble(), 1e-3);
                    // Clear of the ends of the requested arc and of the box's edges.
                    const bool verlangt = aufBogen(w, vStart, vSpan, -0.1);
                    const bool drin = p.x() > kLinks + 0.05 && p.x() < kRechts - 0.05 && p.y() > kOben + 0.05 &&
                                      p.y() < kUnten - 0.05;
                    const bool draussen = p.x() < kLinks - 1e-3 || p.x() > kRechts + 1e-3 || p.y() < kOben - 1e-3 ||
                                          p.y() > kUnten + 1e-3;
                    if (gezeichnet) {
                        EXPECT_TRUE(aufBogen(w, vStart, vSpan, 1e-3))
                            << "circle " << k.mitte.x() << "," << k.mitte.y() << " at " << w;
                        EXPECT_FALSE(draussen) << "circle " << k.mitte.x() << "," << k.mitte.y() << " at " << w;
                    } else if (verlangt) {
                        EXPECT_FALSE(drin) << "circle " << k.mitte.x() << "," << k.mitte.y() << " missing at " << w;
                    }
                    innen += drin && verlangt;
                }
                if (innen > 0) {
                    EXPECT_FALSE(teile.isEmpty()) << "circle " << k.mitte.x() << "," << k.mitte.y();
                }
            }
        }
    }
}

// A stored arc from 0 to 90 degrees: with both axes normal it lies in the
// upper right quadrant of its centre; a reversed axis mirrors it on the page.
TEST_F(FigurenTest, StoredArcStandsRightSideUpInTheDrawing)
{
    const double erwartet[][2] = {{0, 90}, {90, 180}, {270, 360}, {180, 270}};
    for (int i = 0; i < 4; ++i) {
        const Achsen& a = kAchsen[i];
        SCOPED_TRACE(i);
        clsAGRAFIK& b = flaeche(true, a.ox, a.oy);
        b.LINIENEINSTELLUNGEN(3, 4, 9);
        const QPointF w = weltpunkt(a, {100, 65});
        b.KREIS(float(w.x()), float(w.y()), 20, 0, float(M_PI / 2));
        const QJsonObject o = lesen(QStringLiteral("viertel%1").arg(i));
        const QList<QJsonObject> arcs = von(o, "ARC");
        ASSERT_EQ(arcs.size(), 1);
        EXPECT_NEAR(winkelAbstand(arcs[0]["start_angle"].toDouble(), erwartet[i][0]), 0, 1e-3);
        EXPECT_NEAR(winkelAbstand(arcs[0]["end_angle"].toDouble(), erwartet[i][1]), 0, 1e-3);
        EXPECT_TRUE(nahe(seite(arcs[0]["center"]), {100, 65}, 1e-4));
        EXPECT_EQ(arcs[0]["color"].toInt(), 140);
        EXPECT_EQ(arcs[0]["lineweight"].toInt(), 70);
        EXPECT_EQ(arcs[0]["linetype"].toString(), "ACAD_ISO04W100");
    }
    // Both axes normal: the ends at the right of and above the centre.
    flaeche();
    s->KREIS(80, 55, 20, 0, float(M_PI / 2));
    const QJsonObject o = lesen(QStringLiteral("viertel"));
    const QJsonObject arc = von(o, "ARC")[0];
    EXPECT_TRUE(nahe(seite(arc["start_point"]), {120, 65}, 1e-3));
    EXPECT_TRUE(nahe(seite(arc["end_point"]), {100, 45}, 1e-3));
}

TEST_F(FigurenTest, WholeCirclesChordsAndEqualAngles)
{
    clsAGRAFIK& b = flaeche();
    b.KREIS(80, 55, 10);                                           // full circle inside
    b.KREIS(40, 55, 5, 1.0f, 1.0f);                                // equal angles: the whole circle
    b.KREIS(120, 55, 10, 0, 0, 0, true);                           // chords of a full circle
    b.KREIS(120, 20, 10, 1.0f, 1.0f, 0, true);                     // chords, equal ends: one turn, and it ends
    b.KREIS(1000, 1000, 10);                                       // far outside: nothing
    b.KREIS(100, 55, 10, 0, 0, 0, false, vb::Variant(int16_t(0))); // page mm, as the log draws
    const QJsonObject o = lesen();
    const QList<QJsonObject> arcs = von(o, "ARC");
    ASSERT_EQ(arcs.size(), 3);
    for (const QJsonObject& a : arcs)
        EXPECT_NEAR(a["span"].toDouble(), 360, 1e-6);
    EXPECT_TRUE(nahe(seite(arcs[2]["center"]), {100, 55}));
    EXPECT_DOUBLE_EQ(arcs[2]["radius"].toDouble(), 10);
    const QList<QJsonObject> sehnen = von(o, "LINE");
    ASSERT_EQ(sehnen.size(), 72);
    // Every chord ends on the circle; the chain of each closes.
    for (int i = 0; i < 72; ++i) {
        const QPointF m = i < 36 ? QPointF(140, 65) : QPointF(140, 100);
        for (const char* k : {"start", "end"})
            EXPECT_NEAR(std::hypot(seite(sehnen[i][k]).x() - m.x(), seite(sehnen[i][k]).y() - m.y()), 10, 1e-3) << i;
    }

    // A failing call shows the box of KREIS; OK goes on, nothing is drawn.
    flaeche();
    Responder::get().errorBox(QStringLiteral("KREIS"), QStringLiteral("\nFehlerNr. -2145386493\n"));
    s->KREIS(80, 55, 0);
    EXPECT_EQ(ms()->Count(), 0);

    // The whole picture exported: an arc far outside is drawn whole.
    flaeche(false);
    s->KREIS(1000, 1000, 10, 0, 1.0f);
    EXPECT_EQ(von(lesen(QStringLiteral("alles")), "ARC").size(), 1);
}

// End marks: arrowheads pointing away from the arc at its start and along it
// at its end; a point mark is a 0.5 mm circle.
TEST_F(FigurenTest, ArcEndMarks)
{
    clsAGRAFIK& b = flaeche();
    b.KREIS(80, 55, 20, 0, float(M_PI / 2), 3);
    b.KREIS(80, 55, 10, float(M_PI / 6), float(M_PI / 2), 4);
    const QJsonObject o = lesen();
    const QList<QJsonObject> l = von(o, "LINE");
    ASSERT_EQ(l.size(), 9);
    // Far corners of each arrowhead: the ends of its third line.
    auto mitteDritte = [&](int pfeil) {
        const QPointF a = seite(l[3 * pfeil + 2]["start"]), e = seite(l[3 * pfeil + 2]["end"]);
        return (a + e) / 2;
    };
    // Start (120, 65) on the page: the arc runs upwards from it, its head points down.
    EXPECT_NEAR(mitteDritte(0).x(), 120, 1e-3);
    EXPECT_LT(mitteDritte(0).y(), 65 - 2);
    // End (100, 45): the arc arrives running leftwards.
    EXPECT_NEAR(mitteDritte(1).y(), 45, 1e-3);
    EXPECT_GT(mitteDritte(1).x(), 100 + 2);
    // The second arc: a point at its start, a head at its end (100, 55).
    const QList<QJsonObject> c = von(o, "CIRCLE");
    ASSERT_EQ(c.size(), 1);
    EXPECT_TRUE(nahe(seite(c[0]["center"]), {100 + 10 * std::cos(M_PI / 6), 65 - 10 * std::sin(M_PI / 6)}, 1e-3));
    EXPECT_DOUBLE_EQ(c[0]["radius"].toDouble(), 0.5);
    EXPECT_GT(mitteDritte(2).x(), 100);
}
