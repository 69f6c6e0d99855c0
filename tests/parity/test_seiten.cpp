// The sample's site plan and section page drawn by the page windows on the
// screen and into a CAD document as the export prepares it, compared by
// their geometry on the picture's layer.

#include "Vergleich.h"

#include "acad/clsAGRAFIK.h"
#include "logs/clsPROFIL.h"
#include "plan/PlanFixture.h"
#include "platform/cad/Cad.h"
#include "sections/test_seite_fixture.h"

#include <QSet>

using namespace parity;

namespace {

// The CAD surface as the export hands it to the page.
void cadFlaecheGeben(Seitenfenster& seite)
{
    auto f = std::make_unique<clsAGRAFIK>();
    f->EBOGRENZEN(seite.BOGR);
    seite.cadFlaecheGeben(std::move(f));
}

// Draws into a fresh document with the coordinate system "KELSTOR" active,
// turns the page right side up as the export does and reads the file back.
Zeichnung cadZeichnen(const std::function<void(cad::Document*)>& zeichnen, const QString& pfad, const QString& ebene)
{
    cad::Application app;
    cad::Document* doc = app.ActiveDocument();
    cad::UCS* vorher = doc->ActiveUCS();
    const cad::Point O{0, 0, 0}, X{1, 0, 0};
    doc->setActiveUCS(doc->getUserCoordinateSystems()->Add(O, X, {0, -1, 0}, "KELSTOR"));
    zeichnen(doc);
    std::vector<cad::Entity*> alle(doc->getModelSpace()->items());
    EXPECT_GT(alle.size(), 50u);
    for (cad::Entity* e : alle)
        e->Mirror(O, X)->Update();
    for (cad::Entity* e : alle)
        e->Delete();
    doc->setActiveUCS(vorher);
    doc->SaveAs(pfad);
    return cadSeite(dxfLesen(pfad), ebene);
}

// In offset mode the screen labels its axes with the values less the
// offsets it notes below the picture, the CAD surface with the full ones:
// the CAD labels whose value less the offset of their axis is a screen
// label at the same angle take that reduced text.
void achsenVersatz(const Zeichnung& bild, Zeichnung& cad)
{
    double dx = 0, dy = 0;
    for (const Text& t : bild.texte) {
        if (t.text.startsWith("x = x' + "))
            dx = t.text.mid(9).toDouble();
        if (t.text.startsWith("y = y' + "))
            dy = t.text.mid(9).toDouble();
    }
    if (dx == 0 && dy == 0)
        return;
    for (Text& c : cad.texte) {
        bool zahl = false;
        const double v = c.text.toDouble(&zahl);
        if (!zahl)
            continue;
        const QString kurz = QString::number(v - (std::fabs(c.winkel) < 0.5 ? dx : dy), 'g', 12);
        if (std::any_of(bild.texte.begin(), bild.texte.end(),
                        [&](const Text& s) { return s.text == kurz && std::fabs(s.winkel - c.winkel) < 0.5; }))
            c.text = kurz;
    }
}

// The arrowheads at the ends of an arc: the screen's base crosses the
// circle radially at the arc distance of the head's length from the tip,
// the CAD surface lays the head along the tangent at the end point, with
// its tail one arc length away. The screen's three strokes at an arc's end
// are replaced by the CAD's form built from the same arc.
void bogenPfeile(Zeichnung& bild)
{
    auto gleich = [](QPointF a, QPointF b) { return abstand(a, b) < 1e-3; };
    const double A = 15 * M_PI / 180;
    for (const Bogen& b : QList<Bogen>(bild.boegen)) {
        if (b.span >= 2 * M_PI - 1e-9)
            continue;
        for (int ende = 0; ende < 2; ++ende) {
            const double w = b.start + ende * b.span;
            const QPointF T = aufBogen(b, w);
            // Two strokes from the tip whose far ends are joined by a third.
            QList<int> vonT;
            for (int i = 0; i < bild.linien.size(); ++i)
                if (gleich(bild.linien[i].a, T) || gleich(bild.linien[i].b, T))
                    vonT << i;
            auto fern = [&](int i) { return gleich(bild.linien[i].a, T) ? bild.linien[i].b : bild.linien[i].a; };
            int basis = -1, s1 = -1, s2 = -1;
            for (int i : vonT)
                for (int j : vonT)
                    for (int k = 0; i < j && basis < 0 && k < bild.linien.size(); ++k) {
                        const Strecke& s = bild.linien[k];
                        if ((gleich(s.a, fern(i)) && gleich(s.b, fern(j))) ||
                            (gleich(s.a, fern(j)) && gleich(s.b, fern(i))))
                            basis = k, s1 = i, s2 = j;
                    }
            if (basis < 0)
                continue;
            // The tangent at the tip pointing back along the arc, y downwards.
            const double r = ende == 0 ? 1 : -1;
            const double rw = std::atan2(-r * std::cos(w), -r * std::sin(w));
            const double L = std::min(2.5, b.span * b.r / 2);
            const QPointF p(T + L * QPointF(std::cos(rw + A), std::sin(rw + A)));
            const QPointF q(T + L * QPointF(std::cos(rw - A), std::sin(rw - A)));
            bild.linien[s1] = Strecke{T, p};
            bild.linien[s2] = Strecke{T, q};
            bild.linien[basis] = Strecke{p, q};
        }
    }
}

// The soil symbols drawn filled: the screen draws a filled grain as rings
// closing in on its centre in tenths of its radius, the outermost at nine
// tenths, and a filled angular grain as ten nested triangle outlines; the
// CAD surface draws one filled disc or triangle. Each such group on the
// screen becomes the CAD's outline with its fill.
void gefuellteSymbole(Zeichnung& z)
{
    auto gleich = [](QPointF a, QPointF b) { return abstand(a, b) < 1e-3; };
    // Rings: full circles about one centre whose radii step by a tenth of
    // the grain's radius.
    QList<Bogen> boegen;
    QList<bool> weg(z.boegen.size(), false);
    for (int i = 0; i < z.boegen.size(); ++i) {
        if (weg[i] || z.boegen[i].span < 2 * M_PI - 1e-9)
            continue;
        QList<int> ringe{i};
        for (int j = i + 1; j < z.boegen.size(); ++j)
            if (!weg[j] && z.boegen[j].span >= 2 * M_PI - 1e-9 && gleich(z.boegen[j].m, z.boegen[i].m))
                ringe << j;
        if (ringe.size() < 2)
            continue;
        QList<double> r;
        for (int k : ringe)
            r << z.boegen[k].r;
        std::sort(r.begin(), r.end(), std::greater<>());
        const double schritt = r[0] - r[1], R = r[0] + schritt;
        bool folge = std::fabs(schritt - R / 10) < 1e-4;
        for (int k = 1; folge && k < r.size(); ++k)
            folge = std::fabs(r[k] - (R - (k + 1) * R / 10)) < 1e-4;
        if (!folge)
            continue;
        for (int k : ringe)
            weg[k] = true;
        const QPointF m = z.boegen[i].m;
        boegen << Bogen{m, R};
        z.fuellungen << QRectF(m - QPointF(R, R), m + QPointF(R, R));
    }
    for (int i = 0; i < z.boegen.size(); ++i)
        if (!weg[i])
            boegen << z.boegen[i];
    z.boegen = boegen;

    // Triangles: a base and two sides to an apex straight above its middle,
    // ten of them about one centre with half widths in tenths of the outer's.
    struct Dreieck {
        QPointF mitte; // the middle of the bounding box
        double d;      // half the base
        QList<int> linien;
    };
    QList<Dreieck> dreiecke;
    for (int i = 0; i < z.linien.size(); ++i) {
        const Strecke& b = z.linien[i];
        if (std::fabs(b.a.y() - b.b.y()) > 1e-4 || b.a.x() == b.b.x())
            continue;
        const double d = std::fabs(b.b.x() - b.a.x()) / 2;
        const QPointF spitze((b.a.x() + b.b.x()) / 2, b.a.y() - 2 * d);
        QList<int> l{i};
        for (int j = 0; j < z.linien.size(); ++j)
            for (QPointF ende : {b.a, b.b})
                if ((gleich(z.linien[j].a, ende) && gleich(z.linien[j].b, spitze)) ||
                    (gleich(z.linien[j].b, ende) && gleich(z.linien[j].a, spitze)))
                    l << j;
        if (l.size() == 3)
            dreiecke << Dreieck{QPointF(spitze.x(), b.a.y() - d), d, l};
    }
    QSet<int> weglinien;
    for (const Dreieck& aussen : dreiecke) {
        QList<const Dreieck*> innen;
        for (const Dreieck& t : dreiecke)
            if (gleich(t.mitte, aussen.mitte) && t.d < aussen.d + 1e-6)
                innen << &t;
        bool zehn = innen.size() == 10;
        for (const Dreieck* t : innen)
            zehn = zehn && std::fabs(t->d / aussen.d * 10 - std::round(t->d / aussen.d * 10)) < 1e-3;
        if (!zehn)
            continue;
        for (const Dreieck* t : innen)
            if (t != &aussen)
                for (int k : t->linien)
                    weglinien << k;
        z.fuellungen << QRectF(aussen.mitte - QPointF(aussen.d, aussen.d), aussen.mitte + QPointF(aussen.d, aussen.d));
    }
    QList<Strecke> linien;
    for (int i = 0; i < z.linien.size(); ++i)
        if (!weglinien.contains(i))
            linien << z.linien[i];
    z.linien = linien;
}

// A marked-up text: the CAD surface writes it plain in one piece, the
// screen in runs of their own fonts and heights, side by side. The runs
// that spell a CAD text become one screen text as wide as they are
// together, with the first run's corner and height.
void laeufeVerbinden(Zeichnung& bild, const Zeichnung& cad, ui::DrawTarget& pic)
{
    for (const Text& c : cad.texte) {
        if (std::any_of(bild.texte.begin(), bild.texte.end(), [&](const Text& s) { return s.text == c.text; }))
            continue;
        for (int i = 0; i < bild.texte.size(); ++i) {
            Text& erster = bild.texte[i];
            if (erster.winkel != 0 || erster.text.isEmpty() || !c.text.startsWith(erster.text))
                continue;
            QString gelesen = erster.text;
            QList<int> laeufe{i};
            double rechts = erster.anker.x() + textMass(pic, erster).first;
            while (gelesen != c.text) {
                // The next run begins where the last one ends.
                int n = -1;
                for (int k = 0; k < bild.texte.size(); ++k) {
                    const Text& t = bild.texte[k];
                    if (!laeufe.contains(k) && t.winkel == 0 && !t.text.isEmpty() &&
                        c.text.mid(gelesen.size()).startsWith(t.text) && std::fabs(t.anker.x() - rechts) < 0.5 &&
                        std::fabs(t.anker.y() - erster.anker.y()) < 3)
                        n = k;
                }
                if (n < 0)
                    break;
                laeufe << n;
                gelesen += bild.texte[n].text;
                rechts = bild.texte[n].anker.x() + textMass(pic, bild.texte[n]).first;
            }
            if (gelesen != c.text || laeufe.size() < 2)
                continue;
            Text ganz = erster;
            ganz.hoehe = textMass(pic, erster).second;
            ganz.breite = rechts - erster.anker.x();
            ganz.text = c.text;
            std::sort(laeufe.begin(), laeufe.end(), std::greater<>());
            for (int k : laeufe)
                bild.texte.removeAt(k);
            bild.texte << ganz;
            break;
        }
    }
}

// The screen fills the layers of a soil column in their natural colours;
// the CAD surface has none of those and leaves the layers unfilled. The
// screen's filled boxes in a colour outside the palette go.
void naturfarben(Zeichnung& bild, const ui::DrawTarget& pic)
{
    QList<int32_t> farben;
    for (int i = 0; i < 16; ++i)
        farben << graphics::palette(i);
    for (const ui::Primitive& p : pic.primitives())
        if (p.kind == ui::Primitive::Kind::Box && p.filledBox && !farben.contains(int32_t(p.color)))
            bild.fuellungen.removeOne(QRectF(QPointF(p.ux1, p.uy1), QPointF(p.ux2, p.uy2)).normalized());
}

// Compares the screen's picture with the CAD side, after what differs by
// design: the screen notes its world offsets, and it leaves out texts whose
// measured box reaches beyond the picture widened by 1 mm where the CAD
// surface tests their point alone; world texts it tests so against the
// plot box (`plot`, when given) widened by 1 mm.
void vergleichen(ui::DrawTarget& pic, Zeichnung cad, QRectF plot = {})
{
    Zeichnung bild = bildschirm(pic);
    ASSERT_GT(bild.linien.size(), 50);
    achsenVersatz(bild, cad);
    laeufeVerbinden(bild, cad, pic);
    ankern(bild, cad, pic);
    cadMarken(bild);
    bogenPfeile(bild);
    gefuellteSymbole(bild);
    naturfarben(bild, pic);
    bild.texte.removeIf([](const Text& t) { return t.text.startsWith("x = x' + ") || t.text.startsWith("y = y' + "); });
    ohneTexteAmRand(cad, bild, pic, QRectF(-1, -1, pic.ScaleWidth() + 2, pic.ScaleHeight() + 2));
    if (!plot.isNull())
        ohneTexteAmRand(cad, bild, pic, plot.adjusted(-1, -1, 1, 1));
    const QStringList u = unterschiede(bild, cad);
    EXPECT_TRUE(u.isEmpty()) << u.size() << " differences, the first:\n" << u.mid(0, 30).join('\n').toStdString();
}

class PlanParitaet : public PlanTest {};
class SchnittParitaet : public SeiteTest {};

} // namespace

TEST_F(PlanParitaet, TheSitePlanIsDrawnAlikeOnTheScreenAndInCad)
{
    aktiv(1);
    mdiSEITE1& s = laden();
    cadFlaecheGeben(s);
    const Zeichnung cad = cadZeichnen([&](cad::Document* doc) { s.BILD11(2, 0, 0, doc); },
                                      dir->filePath(QStringLiteral("plan.dxf")), QStringLiteral("BILD11"));
    vergleichen(*s.picBILD11, cad);
}

TEST_F(SchnittParitaet, TheSectionPageIsDrawnAlikeOnTheScreenAndInCad)
{
    // The soil symbols are placed at random: both drawings start alike.
    clsPROFIL::standardZufallsStart(11);
    const std::unique_ptr<void, void (*)(void*)> zurueck(this, [](void*) { clsPROFIL::standardZufallsStart({}); });
    mdiSEITE2& s = laden();
    cadFlaecheGeben(s);
    const Zeichnung cad = cadZeichnen([&](cad::Document* doc) { s.BILD21(2, 0, 0, doc); },
                                      dir.filePath(QStringLiteral("schnitt.dxf")), QStringLiteral("BILD21"));
    // The plot box: the picture less its margins.
    auto rand = [&](const char* r) {
        return text(QStringLiteral("SELECT [%1] FROM [G0] WHERE [IDOBJEKT]=21").arg(QLatin1String(r))).toDouble();
    };
    const double RL = rand("RL"), RO = rand("RO");
    ASSERT_GT(RL, 0);
    const QRectF plot(RL, RO, s.picBILD21->ScaleWidth() - RL - rand("RR"),
                      s.picBILD21->ScaleHeight() - RO - rand("RU"));
    vergleichen(*s.picBILD21, cad, plot);
}
