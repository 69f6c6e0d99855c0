// Texts, polylines and the special figures of the CAD surface, written as
// DXF and read back with ezdxf.
#include "test_agrafik_figuren.h"

#include "platform/db/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

int anzahl(const cad::ModelSpace* ms, cad::Entity::Kind art)
{
    int n = 0;
    for (cad::Entity* e : ms->items())
        n += e->kind() == art;
    return n;
}

vb::Variant ganzListe(std::initializer_list<int> werte)
{
    vb::VariantList l;
    for (int w : werte)
        l.append(vb::Variant(int16_t(w)));
    return vb::Variant(l);
}

} // namespace

TEST_F(FigurenTest, TextsAreMultilineTextsWithoutMarkup)
{
    struct Fall {
        QString text, plain;
    };
    const Fall faelle[] = {
        {QStringLiteral("Schlagzahl n{t,2}10"), QStringLiteral("Schlagzahl n10")},
        {QString::fromUtf8("E{t,1}D [kN/m²]"), QString::fromUtf8("ED [kN/m²]")},
        {QStringLiteral("a{b"), QStringLiteral("a{b")},
        {QStringLiteral("{x}{b"), QStringLiteral("{b")},
        {QStringLiteral("x}y"), QStringLiteral("x}y")},
        {QStringLiteral("{c,176}"), QString()},
        {QStringLiteral("C:\\Daten\\{s,3}Bohrung"), QStringLiteral("C:\\Daten\\Bohrung")},
        {QString::fromUtf8("Grußform ä ö ü Ä ß ² ° µ ± αβγΔΩ"), QString::fromUtf8("Grußform ä ö ü Ä ß ² ° µ ± αβγΔΩ")},
        {QStringLiteral("1.5E-03"), QStringLiteral("1.5E-03")},
        {QStringLiteral("%%c 20 x^2"), QStringLiteral("%%c 20 x^2")},
    };
    clsAGRAFIK& b = flaeche();
    int i = 0;
    for (const Fall& f : faelle)
        b.TEXT(40, 15 + 8 * i++, f.text);
    b.TEXT(40, 100, QString()); // nothing, and no box
    const QJsonObject o = lesen();
    const QList<QJsonObject> t = von(o, "MTEXT");
    ASSERT_EQ(t.size(), int(std::size(faelle)));
    for (int k = 0; k < t.size(); ++k) {
        EXPECT_EQ(t[k]["plain"].toString(), faelle[k].plain) << k;
        EXPECT_NEAR(t[k]["width"].toDouble(), faelle[k].plain.size() * 1.9 + 1, 1e-6) << k;
        EXPECT_DOUBLE_EQ(t[k]["height"].toDouble(), 1.9);
        EXPECT_EQ(t[k]["style"].toString(), "GeoArial");
        EXPECT_TRUE(nahe(seite(t[k]["insert"]), {40, 15.0 + 8 * k}, 1e-4)) << k;
        EXPECT_EQ(t[k]["color"].toInt(), 7);
    }
}

TEST_F(FigurenTest, TextPlacementTurningAndSkipping)
{
    clsAGRAFIK& b = flaeche();
    b.SCHRIFTEINSTELLUNGEN(QStringLiteral("Arial"), 12, false, false, false, 12);
    struct Fall {
        float x, y;
        int16_t ko, al, arx, ary;
        bool geschrieben;
        int anhang;
        double drehung;
        QPointF punkt;
    };
    const Fall faelle[] = {
        {50, 50, 0, 30, 0, 0, true, 1, 30, {50, 50}},
        {60, 60, 0, 45, 1, 2, true, 8, 45, {60, 60}},
        {70, 70, 0, 90, 1, 1, true, 5, 90, {70, 70}},
        {80, 80, 0, 0, 2, 0, true, 3, 0, {80, 80}},
        {90, 90, 0, -30, 0, 2, true, 7, 330, {90, 90}},
        {100, 100, 0, 0, 3, 1, true, 1, 0, {100, 100}}, // no such alignment: as created
        {201, 50, 0, 0, 0, 0, false, 0, 0, {}},         // on the widened picture's edge
        {-5, 50, 0, 0, 0, 0, false, 0, 0, {}},
        {0, 0, 2, 0, 0, 0, true, 1, 0, {0, 0}},      // from the picture's corner
        {80, 55, 1, 0, 0, 0, true, 1, 0, {100, 65}}, // world coordinates
        {170, 55, 1, 0, 0, 0, false, 0, 0, {}},      // beyond the plot area
    };
    for (const Fall& f : faelle)
        b.TEXT(f.x, f.y, QStringLiteral("Text"), f.ko, f.al, f.arx, f.ary);
    // A text hanging below its point.
    b.TEXT(120, 40, QStringLiteral("hangs below"), 0, 0, 1, 0);
    const QJsonObject o = lesen();
    const QList<QJsonObject> t = von(o, "MTEXT");
    int k = 0;
    for (const Fall& f : faelle) {
        if (!f.geschrieben)
            continue;
        SCOPED_TRACE(k);
        ASSERT_LT(k, t.size());
        EXPECT_EQ(t[k]["attachment"].toInt(), f.anhang);
        EXPECT_NEAR(winkelAbstand(t[k]["rotation"].toDouble(), f.drehung), 0, 1e-4);
        EXPECT_TRUE(nahe(seite(t[k]["insert"]), f.punkt, 1e-4));
        EXPECT_EQ(t[k]["color"].toInt(), 11);
        EXPECT_DOUBLE_EQ(t[k]["height"].toDouble(), 3.0);
        ++k;
    }
    ASSERT_EQ(t.size(), k + 1);
    // As the reader lays it out: top edge at the point, the text below it.
    const QJsonArray box = t[k]["bbox"].toArray();
    ASSERT_EQ(box.size(), 4);
    EXPECT_NEAR(box[3].toDouble(), -40, 1e-4);
    EXPECT_LT(box[1].toDouble(), -42);
    EXPECT_LT(box[0].toDouble(), 120);
    EXPECT_GT(box[2].toDouble(), 120);

    // The whole picture: a text far outside is written too.
    flaeche(false);
    s->TEXT(500, -50, QStringLiteral("weit"));
    EXPECT_EQ(von(lesen(QStringLiteral("alles")), "MTEXT").size(), 1);
}

TEST_F(FigurenTest, PolylineJoiningKinds)
{
    struct Fall {
        int16_t art;
        std::vector<float> x, y;
        vb::Variant bol;
        int linien;
    };
    const Fall faelle[] = {
        {0, {10}, {10}, {}, 0},
        {0, {10, 20}, {10, 20}, {}, 1},
        {0, {10, 20, 30, 40}, {10, 20, 10, 20}, ganzListe({1, 0, 1}), 2},
        {0, {10, 20, 30}, {10, 20, 10}, ganzListe({-1, -1}), 0},
        {1, {10, 20}, {10, 20}, {}, 5},
        {2, {10, 20, 30}, {10, 20, 30}, {}, 2 + 3 + 3},
        {4, {10}, {10}, {}, 3},
        {5, {10, 20}, {10, 20}, {}, 5},
        {6, {10, 20, 30}, {10, 20, 10}, {}, 5},
        {8, {10, 20, 30}, {10, 20, 30}, {}, 3 + 3 + 2},
        {9, {10, 20}, {10, 20}, {}, 0},
        {-1, {10, 20}, {10, 20}, {}, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.art);
        clsAGRAFIK& b = flaeche();
        b.EPTYP(f.art);
        SingleFeld x(QVector<float>(f.x.begin(), f.x.end())), y(QVector<float>(f.y.begin(), f.y.end()));
        b.POLYGON(x, y, 0, 0, 0, QStringLiteral("L"), 1, 0, false, f.bol);
        EXPECT_EQ(anzahl(ms(), cad::Entity::Line), f.linien);
        EXPECT_EQ(anzahl(ms(), cad::Entity::MText), 1); // the label in any case
    }
    // Kind 5: the first line at the anchor's height, from the plot corner
    // of (XMIN, YMIN) to the first point's x.
    flaeche();
    s->EPTYP(5);
    SingleFeld x{10, 20}, y{10, 20};
    s->POLYGON(x, y);
    auto* l = static_cast<cad::LineEntity*>(ms()->Item(0));
    EXPECT_NEAR(l->StartPoint.x, 20, 1e-4);
    EXPECT_NEAR(l->StartPoint.y, 120, 1e-4);
    EXPECT_NEAR(l->EndPoint.x, 30, 1e-4);
    EXPECT_NEAR(l->EndPoint.y, 120, 1e-4);
    // An anchor given as element -1 replaces the plot corner.
    flaeche();
    s->EPTYP(4);
    SingleFeld xa(QVector<float>{0, 10}, -1), ya(QVector<float>{50, 10}, -1);
    s->POLYGON(xa, ya);
    l = static_cast<cad::LineEntity*>(ms()->Item(0));
    EXPECT_NEAR(l->StartPoint.x, 20, 1e-4);
    EXPECT_NEAR(std::min(l->StartPoint.y, l->EndPoint.y), 70, 1e-4);

    // Points only: a point on the plot box edge is left out while bounds apply.
    for (bool bogr : {true, false}) {
        flaeche(bogr);
        s->EPTYP(3);
        SingleFeld px{0, 50, 500}, py{50, 50, 50};
        s->POLYGON(px, py);
        EXPECT_EQ(anzahl(ms(), cad::Entity::PointKind), bogr ? 1 : 3);
    }
}

TEST_F(FigurenTest, PolylineMarksNumbersLabelAndArrows)
{
    clsAGRAFIK& b = flaeche();
    b.LINIENEINSTELLUNGEN(0, 1, 4);
    // On the page (30, 110), (50, 90), (70, 110): the first side rises at 45 degrees.
    SingleFeld x{10, 30, 50}, y{10, 30, 10};
    b.POLYGON(x, y, 2, 3, 2, QStringLiteral("Pegel"), 5, 1);
    // The same with the colour of its mark type and every point marked.
    SingleFeld x2{10, 150}, y2{60, 60};
    b.POLYGON(x2, y2, -2, 1, 0, QString(), 0, 0, true);
    EXPECT_EQ(b.farbnummer().toLong(), 1); // kept after the call
    const QJsonObject o = lesen();

    const QList<QJsonObject> kreise = von(o, "CIRCLE");
    ASSERT_EQ(kreise.size(), 2);
    EXPECT_TRUE(nahe(seite(kreise[0]["center"]), {30, 110}));
    EXPECT_TRUE(nahe(seite(kreise[1]["center"]), {70, 110}));
    const QList<QJsonObject> texte = von(o, "MTEXT");
    ASSERT_EQ(texte.size(), 3);
    EXPECT_EQ(texte[0]["plain"].toString(), "0");
    EXPECT_TRUE(nahe(seite(texte[0]["insert"]), {31, 109}));
    EXPECT_EQ(texte[1]["plain"].toString(), "2");
    EXPECT_TRUE(nahe(seite(texte[1]["insert"]), {71, 109}));
    // The label on the side rising at 45 degrees reads at +45 degrees.
    EXPECT_EQ(texte[2]["plain"].toString(), "Pegel");
    EXPECT_NEAR(winkelAbstand(texte[2]["rotation"].toDouble(), 45), 0, 1e-4);
    EXPECT_EQ(texte[2]["attachment"].toInt(), 8);
    EXPECT_TRUE(nahe(seite(texte[2]["insert"]), {40, 100}));

    // Lines: two sides and an arrowhead at the end; then the second polyline
    // with a filled square at each end, all in colour 104 (the green of type 1).
    const QList<QJsonObject> linien = von(o, "LINE");
    ASSERT_EQ(linien.size(), 2 + 3 + 1 + 8);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(linien[i]["color"].toInt(), 1) << i;
    EXPECT_TRUE(nahe(seite(linien[2]["start"]), {70, 110}) || nahe(seite(linien[2]["end"]), {70, 110}));
    for (int i = 5; i < linien.size(); ++i)
        EXPECT_EQ(linien[i]["color"].toInt(), 104) << i;
    const QList<QJsonObject> schraffuren = von(o, "HATCH");
    ASSERT_EQ(schraffuren.size(), 4);
    EXPECT_EQ(schraffuren[2]["color"].toInt(), 104);
}

TEST_F(FigurenTest, PolylineLeavesTheCallersArraysAsTheyAre)
{
    clsAGRAFIK& b = flaeche();
    b.ESKTX(1);
    SingleFeld x{1, 10, 100}, y{10, 10, 10};
    b.POLYGON(x, y);
    EXPECT_EQ(x.werte(), (QVector<float>{1, 10, 100}));
    ASSERT_EQ(ms()->Count(), 2);
    // Drawn at the logarithms 0, 1, 2.
    auto* l = static_cast<cad::LineEntity*>(ms()->Item(1));
    EXPECT_NEAR(l->StartPoint.x, 21, 1e-4);
    EXPECT_NEAR(l->EndPoint.x, 22, 1e-4);
}

TEST_F(FigurenTest, GroundHatchingAndLevelTriangles)
{
    clsAGRAFIK& b = flaeche();
    b.GELAENDESCHRAFFUR(20, 60, 1.5f, 3, 0, 2); // ground line at page y 60 from x 40
    b.GELAENDESCHRAFFUR(20, 30, 1.5f, 0, 0, 2); // no repetition: nothing
    float dh = 2;                               // 2 x MY: 2 mm high
    b.KOTENDREIECK(100, 60, dh, 0, 0, 0);       // level point at page (120, 60)
    EXPECT_FLOAT_EQ(dh, 2);
    const QJsonObject o = lesen();
    const QList<QJsonObject> l = von(o, "LINE");
    ASSERT_EQ(l.size(), 18 + 5);
    double xmin = 1e9, xmax = -1e9;
    for (int i = 0; i < 18; ++i)
        for (const char* k : {"start", "end"}) {
            const QPointF p = seite(l[i][k]);
            EXPECT_GE(p.y(), 60 - 1e-4) << i; // none above the ground line
            EXPECT_LE(p.y(), 60 + 1.5 * std::sqrt(2.0) + 1e-4) << i;
            xmin = std::min(xmin, p.x());
            xmax = std::max(xmax, p.x());
        }
    EXPECT_NEAR(xmin, 40, 1e-4);
    EXPECT_NEAR(xmax - xmin, 6 * std::sqrt(2.0) * 1.5, 1e-3); // about 12.7 mm of ground
    // The triangle stands on its apex at the level point: 4 mm wide, 2 mm high.
    double tx0 = 1e9, tx1 = -1e9, ty0 = 1e9, ty1 = -1e9;
    for (int i = 18; i < 23; ++i)
        for (const char* k : {"start", "end"}) {
            const QPointF p = seite(l[i][k]);
            tx0 = std::min(tx0, p.x()), tx1 = std::max(tx1, p.x());
            ty0 = std::min(ty0, p.y()), ty1 = std::max(ty1, p.y());
        }
    EXPECT_NEAR(tx1 - tx0, 4, 1e-3);
    EXPECT_NEAR(ty0, 58, 1e-3);
    EXPECT_NEAR(ty1, 60, 1e-3);

    // Filled halves and the water-level lines: 68 and 4 strokes more.
    flaeche();
    dh = 2;
    s->KOTENDREIECK(100, 60, dh, 0, 1, 3);
    EXPECT_EQ(anzahl(ms(), cad::Entity::Line), 5 + 68 + 4);
}

TEST_F(FigurenTest, LoadAreasAndSectionForces)
{
    clsAGRAFIK& b = flaeche();
    SingleFeld x{20, 80}, y{50, 50}; // member on the page from (40, 70) to (100, 70)
    LastFeld p{};
    p[0] = {3, 6};
    p[1] = {4, 8};
    b.LASTFLAECHEN(x, y, p, 4);
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [MSP] FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=21"), *cnn);
    EXPECT_NEAR(rs.field(0).toDouble(), 10.0 / 15, 1e-6);
    rs.close();
    b.SCHNITTKRAFT(20, 20, 80, 20, 10, 1, 0);
    b.TEXT(50, 50, QStringLiteral("danach"));
    const QJsonObject o = lesen();
    const QList<QJsonObject> l = von(o, "LINE");
    // Member, five arrows with their heads, the load line; the same on top.
    ASSERT_EQ(l.size(), (1 + 5 * 4 + 1) + (5 * 4 + 1) + 1);
    const QJsonObject last = l[21];
    EXPECT_TRUE(nahe(seite(last["start"]), {46, 65.5}, 1e-3));
    EXPECT_TRUE(nahe(seite(last["end"]), {112, 61}, 1e-3));
    EXPECT_EQ(last["color"].toInt(), 11);
    EXPECT_EQ(l[22]["color"].toInt(), 1);
    // The section force without its arrow: the member line in green, which
    // stays in force for the text after it.
    EXPECT_EQ(l.last()["color"].toInt(), 104);
    EXPECT_EQ(von(o, "MTEXT")[0]["color"].toInt(), 104);
}

// Every figure on one page, rendered by the reader's drawing add-on to be
// looked at: <build>/gallery/cad/figuren.png.
TEST_F(FigurenTest, GalleryPicture)
{
    clsAGRAFIK& b = flaeche();
    b.LINIENEINSTELLUNGEN(0, 2, 0);
    b.LINIE(20, 10, 180, 10);
    b.LINIE(180, 10, 180, 120);
    b.LINIE(180, 120, 20, 120);
    b.LINIE(20, 120, 20, 10);
    b.LINIENEINSTELLUNGEN(1, 1, 4);
    b.LINIE(0, 30, 300, 60);
    b.LINIE(40, 20, 80, 30, vb::Variant(int32_t(10)));
    b.LINIENEINSTELLUNGEN(0, 1, 1);
    for (int16_t t = -2; t <= 6; ++t)
        b.SYMBOLE(30 + 6 * (t + 2), 45, t, 2);
    b.LINIENEINSTELLUNGEN(0, 2, 9);
    b.KREIS(80, 55, 20, 0, float(M_PI / 2), 3); // a quarter above right of (100, 65)
    b.KREIS(10, 40, 20, 0, 0, 0);               // cut at the left edge
    b.KREIS(150, 100, 25, float(M_PI), 0, 4);   // cut at the upper edge
    b.SCHRIFTEINSTELLUNGEN(QString(), 10, false, false, false, 4);
    b.TEXT(100, 65, QStringLiteral("Bogen 0..90"), 0, 0, 1, 0);
    b.TEXT(130, 80, QStringLiteral("Text 30°"), 0, 30, 0, 2);
    b.TEXT(130, 95, QString::fromUtf8("E{t,1}D [kN/m²] ä ß µ"), 0, 0, 0, 0);
    b.LINIENEINSTELLUNGEN(0, 1, 2);
    SingleFeld x{20, 40, 60, 80}, y{20, 40, 30, 45};
    b.POLYGON(x, y, 2, 3, 2, QStringLiteral("Polygon 45"), 5, 3);
    b.GELAENDESCHRAFFUR(100, 20, 1.5f, 3, 0, 2);
    float dh = 3;
    b.KOTENDREIECK(140, 30, dh, 0, 1, 3);
    const QString gallery = QStringLiteral(VELDRANO_BIN_DIR "/../gallery/cad");
    QDir().mkpath(gallery);
    const QString png = gallery + QStringLiteral("/figuren.png");
    QFile::remove(png);
    const QJsonObject o = lesen(QStringLiteral("figuren"), png);
    EXPECT_GT(o["entities"].toArray().size(), 100);
    EXPECT_GT(QFileInfo(png).size(), 10000);
}
