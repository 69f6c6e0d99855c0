// The sample's site plan drawn by its page window on the screen and into a
// CAD document as the export prepares it, compared by their geometry on the
// picture's layer.

#include "Vergleich.h"

#include "acad/clsAGRAFIK.h"
#include "plan/PlanFixture.h"
#include "platform/cad/Cad.h"

using namespace parity;

namespace {

// The CAD surface the export hands the pages.
void cadFlaecheGeben(FakePageServices& dienste)
{
    dienste.cadSurface = [](bool BOGRENZEN) {
        auto f = std::make_unique<clsAGRAFIK>();
        f->EBOGRENZEN(BOGRENZEN);
        return f;
    };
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

// Compares the screen's picture with the CAD side, after what differs by
// design: the screen notes its world offsets, and it leaves out texts whose
// measured box reaches beyond the picture widened by 1 mm where the CAD
// surface tests their point alone.
void vergleichen(ui::DrawTarget& pic, Zeichnung cad)
{
    Zeichnung bild = bildschirm(pic);
    ASSERT_GT(bild.linien.size(), 50);
    achsenVersatz(bild, cad);
    ankern(bild, cad, pic);
    cadMarken(bild);
    bogenPfeile(bild);
    bild.texte.removeIf([](const Text& t) { return t.text.startsWith("x = x' + ") || t.text.startsWith("y = y' + "); });
    ohneTexteAmRand(cad, bild, pic, QRectF(-1, -1, pic.ScaleWidth() + 2, pic.ScaleHeight() + 2));
    const QStringList u = unterschiede(bild, cad);
    EXPECT_TRUE(u.isEmpty()) << u.size() << " differences, the first:\n" << u.mid(0, 30).join('\n').toStdString();
}

class PlanParitaet : public PlanTest {};

} // namespace

TEST_F(PlanParitaet, TheSitePlanIsDrawnAlikeOnTheScreenAndInCad)
{
    aktiv(1);
    mdiSEITE1& s = laden();
    cadFlaecheGeben(dienste);
    const Zeichnung cad = cadZeichnen([&](cad::Document* doc) { s.BILD11(2, 0, 0, doc); },
                                      dir->filePath(QStringLiteral("plan.dxf")), QStringLiteral("BILD11"));
    vergleichen(*s.picBILD11, cad);
}
