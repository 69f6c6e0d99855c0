// Single figures drawn through the screen surface and the CAD surface alike,
// compared by their geometry. Where the two differ by design, the case says
// how, and the screen's side is turned into what the CAD surface draws
// before the comparison.

#include "Vergleich.h"

#include "acad/test_agrafik_figuren.h"
#include "graphics/clsGRAFIK.h"
#include "platform/ui/PictureBox.h"

using namespace parity;

namespace {

// Plot box of the picture: x 20 to 180, y 10 to 120 on a 200 x 130 mm
// picture; world 0..160 x 0..110, one world unit per mm.
constexpr float kLinks = 20, kRechts = 180, kOben = 10, kUnten = 120;

using Zeichnen = std::function<void(clsBILD& b, bool cad)>;

struct Fall {
    const char* name;
    Zeichnen zeichnen;
    // Set before the scales (axes, offsets); by default no axes.
    Zeichnen einrichten = {};
    // What the CAD surface draws otherwise by design, applied to the
    // screen's side; empty where the two draw alike.
    std::function<void(Zeichnung& bild)> soZeichnetCad = {};
};

// The screen draws a polyline's marks whole where the CAD surface draws
// them through its clipped lines.
void anBoxGekappt(Zeichnung& z)
{
    const graphics::Box box{kLinks, kOben, kRechts, kUnten};
    QList<Strecke> r;
    for (Strecke s : z.linien) {
        float x1 = float(s.a.x()), y1 = float(s.a.y()), x2 = float(s.b.x()), y2 = float(s.b.y());
        if (graphics::linieKappen(box, x1, y1, x2, y2))
            r << Strecke{{x1, y1}, {x2, y2}};
    }
    z.linien = r;
}

SingleFeld feld(std::initializer_list<float> w) { return SingleFeld(QVector<float>(w)); }

template <class T>
vb::Variant liste(std::initializer_list<T> werte)
{
    vb::VariantList l;
    for (T w : werte)
        l.append(vb::Variant(w));
    return vb::Variant(l);
}

// Axis tables dividing the window into 10 and 11 intervals.
void achsen(clsBILD& b, int16_t x, int16_t y)
{
    b.EAXEX(x);
    b.EAXEY(y);
    b.ELXMIN(liste<float>({0, 500}));
    b.ELXDIFF(liste<float>({160}));
    b.ELXIT(liste<int16_t>({10}));
    b.ELXGIT(liste<int16_t>({5}));
    b.ELYMIN(liste<float>({0, 500}));
    b.ELYDIFF(liste<float>({110}));
    b.ELYIT(liste<int16_t>({11}));
    b.ELYGIT(liste<int16_t>({11}));
    b.ETEXTX(QStringLiteral("x [m]"));
    b.ETEXTY(QStringLiteral("y [m]"));
}

// The offset notes, which only the screen writes.
void ohneVersatzNotizen(Zeichnung& z)
{
    z.texte.removeIf([](const Text& t) { return t.text.startsWith("x = x' + ") || t.text.startsWith("y = y' + "); });
}

} // namespace

// The CAD figures' project: picture 21 with the plot box above.
class ParitaetTest : public FigurenTest {
protected:
    void einrichten(clsBILD& b, const Fall& f, bool cad)
    {
        b.EXDL(0);
        b.EYDO(0);
        b.ELX(200);
        b.ELY(130);
        if (f.einrichten)
            f.einrichten(b, cad);
        else {
            b.EAXEX(0);
            b.EAXEY(0);
            b.ELXMIN(vb::Variant());
            b.ELYMIN(vb::Variant());
        }
        b.SKALEN(0);
        f.zeichnen(b, cad);
    }

    // The case drawn on both surfaces; the screen's texts hung as the CAD's.
    std::pair<Zeichnung, Zeichnung> beide(const Fall& f, int nr)
    {
        ui::PictureBox pic;
        pic.resize(int(std::lround(200 * 56.7 / 15)), int(std::lround(130 * 56.7 / 15)));
        pic.setScaleMode(ui::vbMillimeters);
        clsGRAFIK g;
        g.EIDOBJEKT(21);
        g.EOBJEKT(&pic);
        einrichten(g, f, false);

        cad::Application app;
        cad::Document* doc = app.ActiveDocument();
        cad::UCS* vorher = doc->ActiveUCS();
        const cad::Point O{0, 0, 0}, X{1, 0, 0};
        doc->setActiveUCS(doc->getUserCoordinateSystems()->Add(O, X, {0, -1, 0}, "KELSTOR"));
        {
            clsAGRAFIK a;
            a.EIDOBJEKT(21);
            a.EBOGRENZEN(true);
            a.EOBJEKT(doc);
            einrichten(a, f, true);
        }
        std::vector<cad::Entity*> alle(doc->getModelSpace()->items());
        for (cad::Entity* e : alle)
            e->Mirror(O, X)->Update();
        for (cad::Entity* e : alle)
            e->Delete();
        doc->setActiveUCS(vorher);
        const QString pfad = dir.filePath(QStringLiteral("fall%1.dxf").arg(nr));
        doc->SaveAs(pfad);
        Zeichnung c = cadSeite(dxfLesen(pfad));
        Zeichnung b = bildschirm(pic);
        ankern(b, c, pic);
        ohneTexteAmRand(c, b, pic, QRectF(-1, -1, 202, 132));
        ohneTexteAmRand(c, b, pic, QRectF(QPointF(kLinks, kOben), QPointF(kRechts, kUnten)).adjusted(-1, -1, 1, 1));
        return {b, c};
    }
};

TEST_F(ParitaetTest, SingleFiguresAreDrawnAlikeOnTheScreenAndInCad)
{
    const QList<QPointF> markenPunkte{{40, 100}, {60, 90}, {80, 100}, {100, 90}, {120, 100}, {140, 90}, {160, 100}};
    const Fall faelle[] = {
        {"lines cut at the plot box, and lines beyond one edge left out",
         [](clsBILD& b, bool) {
             b.LINIENEINSTELLUNGEN(1, 2, 4);
             b.LINIE(10, 20, 190, 110);      // through two edges
             b.LINIE(100, 5, 100, 125);      // vertical, through top and bottom
             b.LINIE(5, 60, 100, 60);        // from the left into the box
             b.LINIE(150, 70, 195, 40);      // out through the right
             b.LINIE(5, 5, 15, 125);         // left of the box: nothing
             b.LINIE(30, 30, 60, 50);        // inside
             b.LINIE(0, 0, 200, 130, {}, 1); // on the whole picture
         }},
        {"filled rectangles clamped to the plot box",
         [](clsBILD& b, bool) {
             b.LINIE(30, 20, 50, 40, vb::Variant(int32_t(0xFF)));
             b.LINIE(170, 110, 190, 125, vb::Variant(int32_t(0xFF00)));
             b.LINIE(60, 5, 10, 30, vb::Variant(int32_t(0xFF0000)));
         }},
        {"axes with ticks, grid and labels on both sides", [](clsBILD&, bool) {},
         [](clsBILD& b, bool) { achsen(b, 1, -1); }},
        {"axes set apart from the plot, reversed world axes", [](clsBILD&, bool) {},
         [this](clsBILD& b, bool) {
             cnn->execute(QStringLiteral("UPDATE [G0] SET [OX]=-1, [OY]=-1"));
             achsen(b, 3, 2);
         }},
        {"world arcs inside and cut at the box, a page arc and a chord chain",
         [](clsBILD& b, bool) {
             b.LINIENEINSTELLUNGEN(3, 1, 2);
             b.KREIS(80, 55, 20);                                           // whole, inside
             b.KREIS(80, 55, 30, 0.5f, 2.5f);                               // arc, inside
             b.KREIS(5, 55, 20, 0, 0);                                      // cut at the left edge
             b.KREIS(150, 100, 25, 4, 1);                                   // across 0, cut at two edges
             b.KREIS(100, 40, 10, 1, 4, 0, false, vb::Variant(int16_t(0))); // page arc
             b.KREIS(120, 60, 15, 0.3f, 2.9f, 0, true);                     // chords
         }},
        {"polylines of every joining kind with marks, numbers, labels and arrows",
         [markenPunkte](clsBILD& b, bool) {
             b.LINIENEINSTELLUNGEN(0, 1, 0);
             SingleFeld x = feld({5, 30, 60, 90, 120, 165}), y = feld({50, 80, 60, 100, 70, 90});
             b.POLYGON(x, y, 2, 2, 0, QStringLiteral("Rand"), 10, 1);
             b.EPTYP(1);
             SingleFeld x1(QVector<float>{10, 40, 70, 100}, -1), y1(QVector<float>{10, 30, 20, 40}, -1);
             b.POLYGON(x1, y1);
             b.EPTYP(0);
             for (int t = 0; t <= 6; ++t) {
                 const QPointF p = markenPunkte[t];
                 SingleFeld xs = feld({float(p.x()) - 20 - 5, float(p.x()) - 20}),
                            ys = feld({110 - float(p.y() - 10) - 5, 110 - float(p.y() - 10)});
                 b.POLYGON(xs, ys, 1, int16_t(t), 0, {}, 0, 0, true);
             }
             SingleFeld xn = feld({20, 40, 60}), yn = feld({20, 25, 20});
             b.POLYGON(xn, yn, 0, 0, 3, QStringLiteral("links"), 9);
         },
         {},
         cadMarken},
        {"marks at points near the edge: the screen draws them whole, CAD cuts them",
         [](clsBILD& b, bool) {
             SingleFeld x = feld({0.3f, 159.8f}), y = feld({50, 109.7f});
             b.POLYGON(x, y, 2, 6);
             SingleFeld x2 = feld({0.5f}), y2 = feld({0.4f});
             b.POLYGON(x2, y2, 1, 2);
         },
         {},
         anBoxGekappt},
        {"texts turned and aligned in every way",
         [](clsBILD& b, bool) {
             b.SCHRIFTEINSTELLUNGEN(QStringLiteral("Arial"), 10);
             int i = 0;
             for (int al : {0, 30, 90, -45})
                 for (int ar : {0, 1, 2}) {
                     b.TEXT(40 + 35 * (i % 4), 30 + 25 * (i / 4), QStringLiteral("Wort %1").arg(i), 0, int16_t(al),
                            int16_t(ar), int16_t(2 - ar));
                     ++i;
                 }
             b.TEXT(20, 20, QStringLiteral("welt"), 1, 0, 1, 1);
             b.TEXT(5, 5, QStringLiteral("ecke"), 2);
         }},
        {"texts at the edges: one whose point lies outside its box is left out on both surfaces, one whose point "
         "lies inside while the text reaches over the edge on the screen alone",
         [](clsBILD& b, bool) {
             b.SCHRIFTEINSTELLUNGEN(QStringLiteral("Arial"), 10, false, false, false, graphics::palette(12));
             b.TEXT(80, 55, QStringLiteral("mitte"), 1, 0, 1, 1);
             // World texts against the plot box widened by 1 mm (x 19 to 181, y 9 to 121).
             b.TEXT(-3, 50, QStringLiteral("links davor"), 1);        // point left of it, text reaching in
             b.TEXT(80, 113, QStringLiteral("darueber"), 1, 0, 1, 1); // point above it, in the picture
             b.TEXT(157, 30, QStringLiteral("am Rand"), 1);           // point in it, text reaching out
             // Page texts against the picture widened by 1 mm.
             b.TEXT(-4, 60, QStringLiteral("vor dem Bild"), 0); // point left of it, text reaching in
             b.TEXT(192, 100, QStringLiteral("Bildrand"), 0);   // point in it, text reaching out
         },
         {},
         [](Zeichnung& z) {
             // What the screen writes: the text in the middle alone.
             ASSERT_EQ(z.texte.size(), 1);
             EXPECT_EQ(z.texte[0].text, QStringLiteral("mitte"));
         }},
        {"a marked-up text: CAD writes it plain in one piece, the screen in runs of their own fonts and heights",
         [](clsBILD& b, bool) {
             b.SCHRIFTEINSTELLUNGEN(QStringLiteral("Arial"), 10);
             b.TEXT(60, 60, QStringLiteral("m{h,1}2 n{t,1}0 {g,1}a"));
         },
         {},
         [](Zeichnung& z) {
             ASSERT_GE(z.texte.size(), 3);
             Text t = z.texte.first();
             for (int i = 1; i < z.texte.size(); ++i)
                 t.text += z.texte[i].text;
             // The Greek letter is the Symbol font's on the screen, a plain letter in CAD.
             t.text.replace(QChar(0x3B1), QLatin1Char('a'));
             z.texte = {t};
         }},
        {"offset mode: the screen takes its offsets off the world values and notes them, CAD has none",
         [](clsBILD& b, bool) {
             SingleFeld x = feld({10, 80, 150}), y = feld({10, 100, 40});
             b.POLYGON(x, y);
             b.KREIS(80, 55, 20);
             b.TEXT(80, 55, QStringLiteral("mitte"), 1, 0, 1, 1);
         },
         [](clsBILD& b, bool cad) {
             b.EAXEX(0);
             b.EAXEY(0);
             b.ELXMIN(vb::Variant());
             b.ELYMIN(vb::Variant());
             if (!cad) {
                 b.EXMOD(5000);
                 b.EYMOD(200);
             }
         },
         ohneVersatzNotizen},
        {"ground hatching and level triangles",
         [](clsBILD& b, bool) {
             b.GELAENDESCHRAFFUR(40, 60, 0, 1, 20);
             float dh = 2;
             b.KOTENDREIECK(100, 60, dh, 0, 1, 3);
             dh = 2;
             b.KOTENDREIECK(130, 60, dh, 30, 0, 0);
         }},
    };
    int nr = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        cnn->execute(QStringLiteral("UPDATE [G0] SET [OX]=1, [OY]=1"));
        auto [bild, cad] = beide(f, nr++);
        if (f.soZeichnetCad)
            f.soZeichnetCad(bild);
        EXPECT_FALSE(bild.linien.isEmpty() && bild.boegen.isEmpty() && bild.texte.isEmpty());
        const QStringList u = unterschiede(bild, cad);
        EXPECT_TRUE(u.isEmpty()) << u.mid(0, 20).join('\n').toStdString();
    }
}
