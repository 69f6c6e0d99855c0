// Lines, rectangles, arrowheads and point symbols of the CAD surface,
// written as DXF and read back with ezdxf.
#include "test_agrafik_figuren.h"

#include "platform/sys/Sys.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

struct Strecke {
    QPointF a, b;
};

QList<Strecke> linienVon(const QJsonObject& o)
{
    QList<Strecke> r;
    for (const QJsonObject& l : FigurenTest::von(o, "LINE")) {
        const QJsonArray s = l["start"].toArray(), e = l["end"].toArray();
        r.append({{s[0].toDouble(), -s[1].toDouble()}, {e[0].toDouble(), -e[1].toDouble()}});
    }
    return r;
}

} // namespace

TEST_F(FigurenTest, LinesAreClippedToThePlotBoxOnlyWhileBoundsApply)
{
    struct Fall {
        QPointF p1, p2;
        bool gezeichnet;
        QPointF s, e;
    };
    const Fall faelle[] = {
        {{5, 30}, {15, 100}, false, {}, {}}, // both left of the box
        {{0, 15}, {30, 0}, false, {}, {}},   // passes the upper-left corner outside
        {{10, 50}, {100, 150}, true, {20, 61.111}, {73, 120}},
        {{50, 40}, {30, 60}, true, {30, 60}, {50, 40}}, // inside: the ends exchanged
        {{50, 0}, {50, 200}, true, {50, 10}, {50, 120}},
        {{50, 60}, {50, 40}, true, {50, 40}, {50, 60}},
        {{0, 50}, {300, 50}, true, {20, 50}, {180, 50}},
        {{30, 10}, {90, 10}, true, {30, 10}, {90, 10}}, // along the upper edge
        // Cut lines start where they enter the box: the right edge, the lower edge.
        {{100, 50}, {200, 60}, true, {180, 58}, {100, 50}},
        {{50, 100}, {60, 130}, true, {56.667, 120}, {50, 100}},
        {{50, 60}, {50, 200}, true, {50, 120}, {50, 60}},
        {{150, 0}, {170, 60}, true, {153.333, 10}, {170, 60}},
        // Horizontal lines run from left to right, cut or not.
        {{100, 50}, {200, 50}, true, {100, 50}, {180, 50}},
        {{200, 70}, {100, 70}, true, {100, 70}, {180, 70}},
        {{100, 10}, {250, 10}, true, {100, 10}, {180, 10}},
        {{0, 90}, {100, 90}, true, {20, 90}, {100, 90}},
    };
    clsAGRAFIK& b = flaeche();
    b.LINIENEINSTELLUNGEN(1, 2, 4);
    QList<Fall> erwartet;
    for (const Fall& f : faelle) {
        b.LINIE(float(f.p1.x()), float(f.p1.y()), float(f.p2.x()), float(f.p2.y()));
        if (f.gezeichnet)
            erwartet << f;
    }
    // The whole picture as the box: a line in the margin stays.
    b.LINIE(5, 5, 15, 5, vb::Variant(), 1);
    const QJsonObject o = lesen();
    const QList<Strecke> l = linienVon(o);
    ASSERT_EQ(l.size(), erwartet.size() + 1);
    for (int i = 0; i < erwartet.size(); ++i) {
        EXPECT_TRUE(nahe(l[i].a, erwartet[i].s)) << i << ": " << l[i].a.x() << "," << l[i].a.y();
        EXPECT_TRUE(nahe(l[i].b, erwartet[i].e)) << i << ": " << l[i].b.x() << "," << l[i].b.y();
    }
    EXPECT_TRUE(nahe(l.last().a, {5, 5}) && nahe(l.last().b, {15, 5}));
    const QJsonObject erste = von(o, "LINE")[0];
    EXPECT_EQ(erste["color"].toInt(), 1);
    EXPECT_EQ(erste["lineweight"].toInt(), 30);
    EXPECT_EQ(erste["linetype"].toString(), "ACAD_ISO02W100");
    EXPECT_EQ(erste["layer"].toString(), "BILD21");

    // The whole picture exported: nothing is clipped.
    clsAGRAFIK& alles = flaeche(false);
    alles.LINIE(-50, 10, 500, 20);
    alles.LINIE(5, 30, 15, 100);
    const QList<Strecke> u = linienVon(lesen(QStringLiteral("alles")));
    ASSERT_EQ(u.size(), 2);
    EXPECT_TRUE(nahe(u[0].a, {-50, 10}) && nahe(u[0].b, {500, 20}));
}

namespace {
struct Nachricht : QObject {
    bool angekommen = false;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        angekommen = true;
        return true;
    }
};
} // namespace

// A waiting message (a click in the export dialog) gets through while a long
// run of lines is drawn, after a while rather than at the first line.
TEST_F(FigurenTest, WaitingMessagesGetThroughWhileLinesAreDrawn)
{
    clsAGRAFIK& b = flaeche();
    Nachricht n;
    sys::doEvents();
    QCoreApplication::postEvent(&n, new QEvent(QEvent::User));
    QElapsedTimer t;
    t.start();
    int linien = 0;
    while (!n.angekommen && t.elapsed() < 5000) {
        b.LINIE(30, 30, 60, 60);
        ++linien;
    }
    EXPECT_TRUE(n.angekommen);
    EXPECT_GT(linien, 1);
    EXPECT_EQ(ms()->Count(), linien);
}

TEST_F(FigurenTest, RectanglesAreFourEdgesAndASolidHatchInTheFillColour)
{
    struct Fall {
        bool bogr;
        QPointF p1, p2;
        vb::Variant fb;
        int farbe;
        QPointF a, e; // corners as drawn, first edge from a
    };
    const Fall faelle[] = {
        {true, {10, 5}, {60, 40}, vb::Variant(int32_t(4)), 1, {20, 10}, {60, 40}},
        {false, {10, 5}, {60, 40}, vb::Variant(int32_t(4)), 1, {10, 5}, {60, 40}},
        {true, {60, 40}, {20, 30}, vb::Variant(int32_t(0xC0C0C0)), 9, {20, 30}, {60, 40}},
        {true, {30, 30}, {40, 40}, vb::Variant(int32_t(200)), 200, {30, 30}, {40, 40}},
        {true, {30, 30}, {40, 40}, vb::Variant(int32_t(300)), 7, {30, 30}, {40, 40}},
        {true, {30, 30}, {40, 40}, vb::Variant(int32_t(-1)), 255, {30, 30}, {40, 40}},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(n);
        clsAGRAFIK& b = flaeche(f.bogr);
        b.LINIENEINSTELLUNGEN(0, 3, 12); // the edges keep the fill colour, not this one
        b.LINIE(float(f.p1.x()), float(f.p1.y()), float(f.p2.x()), float(f.p2.y()), f.fb);
        const QJsonObject o = lesen(QStringLiteral("rechteck%1").arg(n++));
        const QList<Strecke> l = linienVon(o);
        ASSERT_EQ(l.size(), 4);
        const QPointF ecken[] = {f.a, {f.e.x(), f.a.y()}, f.e, {f.a.x(), f.e.y()}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_TRUE(nahe(l[i].a, ecken[i])) << i;
            EXPECT_TRUE(nahe(l[i].b, ecken[(i + 1) % 4])) << i;
            EXPECT_EQ(von(o, "LINE")[i]["color"].toInt(), f.farbe);
            EXPECT_EQ(von(o, "LINE")[i]["lineweight"].toInt(), 50);
        }
        const QList<QJsonObject> h = von(o, "HATCH");
        ASSERT_EQ(h.size(), 1);
        EXPECT_EQ(h[0]["pattern"].toString(), "SOLID");
        EXPECT_EQ(h[0]["solid"].toInt(), 1);
        EXPECT_EQ(h[0]["color"].toInt(), f.farbe);
        EXPECT_EQ(h[0]["paths"].toArray()[0].toArray().size(), 4);
    }
}

TEST_F(FigurenTest, ArrowheadsAreThreeClippedLines)
{
    clsAGRAFIK& b = flaeche();
    b.PFEIL(40, 50, 50, 50);   // 10 mm apart: sides of 2.5 mm
    b.PFEIL(60, 50, 63, 50);   // 3 mm apart: sides of 1.5 mm
    b.PFEIL(70, 50, 70, 50);   // no length: three lines of no length
    b.PFEIL(150, 50, 181, 50); // tip outside: the parts inside the box remain
    b.PFEIL(150, 50, 190, 50); // wholly outside: nothing
    const QList<Strecke> l = linienVon(lesen());
    ASSERT_EQ(l.size(), 12);
    auto laenge = [](const Strecke& s) { return std::hypot(s.a.x() - s.b.x(), s.a.y() - s.b.y()); };
    // Sides from the tip, ending at tip - 2.4148 and -+0.6470; then the back.
    EXPECT_TRUE(nahe(l[0].a, {50 - 2.4148, 50 - 0.6470}, 1e-3) && nahe(l[0].b, {50, 50}, 1e-3));
    EXPECT_TRUE(nahe(l[1].a, {50 - 2.4148, 50 + 0.6470}, 1e-3) && nahe(l[1].b, {50, 50}, 1e-3));
    EXPECT_NEAR(l[2].a.x(), 50 - 2.4148, 1e-3);
    EXPECT_NEAR(laenge(l[2]), 2 * 0.6470, 1e-3);
    EXPECT_NEAR(laenge(l[0]), 2.5, 1e-4);
    EXPECT_NEAR(laenge(l[3]), 1.5, 1e-4);
    for (int i = 6; i < 9; ++i)
        EXPECT_NEAR(laenge(l[i]), 0, 1e-6);
    for (int i = 9; i < 12; ++i)
        EXPECT_LE(std::max(l[i].a.x(), l[i].b.x()), 180 + 1e-4) << i;
}

TEST_F(FigurenTest, PointSymbolsOfEveryKind)
{
    struct Fall {
        int16_t typ;
        float groesse;
        int linien, kreise, schraffuren;
    };
    const Fall faelle[] = {
        {0, 0, 4, 0, 0}, {1, 0, 4, 0, 1}, {2, 0, 4, 0, 0},  {3, 0, 0, 1, 1},     {4, 0, 0, 1, 0},  {5, 0, 3, 0, 0},
        {6, 0, 4, 0, 0}, {7, 0, 0, 0, 0}, {-3, 0, 0, 0, 0}, {-1, 0.8f, 0, 1, 1}, {-2, 2, 3, 0, 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.typ);
        clsAGRAFIK& b = flaeche();
        b.LINIENEINSTELLUNGEN(0, 2, 4);
        b.SYMBOLE(50, 50, f.typ, f.groesse);
        const QJsonObject o = lesen(QStringLiteral("symbol%1").arg(f.typ + 10));
        EXPECT_EQ(von(o, "LINE").size(), f.linien);
        EXPECT_EQ(von(o, "CIRCLE").size(), f.kreise);
        EXPECT_EQ(von(o, "HATCH").size(), f.schraffuren);
        for (const QJsonValue& v : o["entities"].toArray())
            EXPECT_EQ(v.toObject()["color"].toInt(), 1) << v.toObject()["type"].toString().toStdString();
        for (const QJsonObject& c : von(o, "CIRCLE")) {
            EXPECT_NEAR(c["radius"].toDouble(), f.typ == -1 ? 0.8 : 0.5, 1e-6);
            EXPECT_TRUE(nahe(seite(c["center"]), {50, 50}));
            EXPECT_EQ(c["lineweight"].toInt(), -1); // circles get no lineweight
        }
    }

    // Geometry of the triangles: kind 5 with its apex downwards, kind -2
    // with its apex upwards and no line type; kind -2 is not clipped.
    clsAGRAFIK& b = flaeche();
    b.LINIENEINSTELLUNGEN(1, 0, 0);
    b.SYMBOLE(50, 50, 5);
    b.SYMBOLE(10, 20, -2, 2);
    // A cross on the left edge keeps its two spokes to the right.
    b.SYMBOLE(20, 60, 0);
    const QJsonObject o = lesen(QStringLiteral("dreiecke"));
    const QList<Strecke> l = linienVon(o);
    ASSERT_EQ(l.size(), 8);
    const Strecke erwartet[] = {{{49.3, 49.67}, {50.7, 49.67}},
                                {{50, 50.67}, {50.7, 49.67}},
                                {{49.3, 49.67}, {50, 50.67}},
                                {{9, 21}, {11, 21}},
                                {{9, 21}, {10, 19}},
                                {{11, 21}, {10, 19}}};
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(nahe(l[i].a, erwartet[i].a, 1e-4) && nahe(l[i].b, erwartet[i].b, 1e-4)) << i;
    const QList<QJsonObject> lj = von(o, "LINE");
    EXPECT_EQ(lj[0]["linetype"].toString(), "ACAD_ISO02W100");
    EXPECT_EQ(lj[3]["linetype"].toString(), "BYLAYER");
    EXPECT_GE(std::min(l[6].a.x(), l[6].b.x()), 20 - 1e-6);
    EXPECT_GE(std::min(l[7].a.x(), l[7].b.x()), 20 - 1e-6);
    const QJsonArray rand = von(o, "HATCH")[0]["paths"].toArray()[0].toArray();
    EXPECT_EQ(rand.size(), 3);
}
