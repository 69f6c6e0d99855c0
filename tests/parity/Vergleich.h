#pragma once

// What the screen surface and the CAD surface drew, brought into one form:
// page millimetres from the picture's top-left corner, y downwards, angles
// counter-clockwise as seen. The screen's side is read from the primitive
// list of its picture box, the CAD side from the written DXF file read back
// by the independent reader, after the export's mirror about the x axis.
//
// The comparison asks of each side that everything it drew lies on
// something the other side drew in the same colour (and, for lines and
// arcs, line type), within a tolerance: lines and arcs are followed in
// steps of at most 1 mm, so that a line drawn in two pieces on one side and
// in one on the other counts as the same. Being coverage, it does not see
// a figure drawn twice, nor line widths or text heights.

#include "acad/clsAGRAFIK.h"
#include "common/DxfLesen.h"
#include "graphics/Geometrie.h"
#include "platform/ui/DrawTarget.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <utility>

namespace parity {

// Positions are computed in single precision from the same world values on
// both sides (the CAD side partly in double); at page sizes up to 420 mm the
// two differ by less than 1e-4 mm. 0.01 mm stays far below any pen width
// while it catches every misplaced line.
constexpr double kToleranz = 0.01;
// Texts: the screen writes turned texts at whole device pixels (96 dpi,
// 0.26 mm a pixel) and measures the alignment with its own font; half a
// pixel of rounding and one of measuring stay below 0.4 mm.
constexpr double kTextToleranz = 0.4;

// Colours are the CAD's colour numbers and line types the CAD's names, the
// screen's mapped as the CAD surface maps what it is given; -1 and an
// empty name match any.
struct Strecke {
    QPointF a, b;
    int farbe = -1;
    QString typ = {};
};
// An arc: centre, radius, start and span (radians, counter-clockwise as
// seen; a whole circle has span 2 pi).
struct Bogen {
    QPointF m;
    double r = 0, start = 0, span = 2 * M_PI;
    int farbe = -1;
    QString typ = {};
};
// A text as written: the plain text, the point it hangs on with its
// alignment (0 left/top, 1 centre, 2 right/bottom) and its angle in degrees.
struct Text {
    QString text;
    QPointF anker;
    double winkel = 0;
    int arx = 0, ary = 0;
    // Width and height of a screen text put together from runs of their own
    // fonts; negative for a text written in one piece.
    double breite = -1, hoehe = -1;
    int farbe = -1;
};

struct Zeichnung {
    QList<Strecke> linien;
    QList<Bogen> boegen;
    QList<QPointF> punkte;
    // Filled areas by their bounding box.
    QList<QRectF> fuellungen;
    QList<Text> texte;
};

inline bool gleicheFarbe(int f, int g) { return f < 0 || g < 0 || f == g; }
template <class T>
bool gleicherStil(const T& x, const T& y)
{
    return gleicheFarbe(x.farbe, y.farbe) && (x.typ.isEmpty() || y.typ.isEmpty() || x.typ == y.typ);
}

inline double abstand(QPointF p, QPointF q) { return std::hypot(p.x() - q.x(), p.y() - q.y()); }

inline double abstand(QPointF p, const Strecke& s)
{
    const QPointF d = s.b - s.a;
    const double l2 = d.x() * d.x() + d.y() * d.y();
    double t = l2 == 0 ? 0 : ((p.x() - s.a.x()) * d.x() + (p.y() - s.a.y()) * d.y()) / l2;
    t = std::clamp(t, 0.0, 1.0);
    return abstand(p, s.a + t * d);
}

inline double imVollkreis(double w)
{
    w = std::fmod(w, 2 * M_PI);
    return w < 0 ? w + 2 * M_PI : w;
}

// The point at angle w as seen (y downwards on the page).
inline QPointF aufBogen(const Bogen& b, double w) { return b.m + QPointF(b.r * std::cos(w), -b.r * std::sin(w)); }

inline double abstand(QPointF p, const Bogen& b)
{
    const double w = std::atan2(-(p.y() - b.m.y()), p.x() - b.m.x());
    if (b.span >= 2 * M_PI - 1e-9 || imVollkreis(w - b.start) <= b.span)
        return std::fabs(abstand(p, b.m) - b.r);
    return std::min(abstand(p, aufBogen(b, b.start)), abstand(p, aufBogen(b, b.start + b.span)));
}

// ---- the screen's side ---------------------------------------------------

// The primitives of layer `ebene` (all when negative). Texts carry their
// top-left corner: `ankern` turns them into the CAD's form.
inline Zeichnung bildschirm(const ui::DrawTarget& t, int ebene = -1)
{
    Zeichnung z;
    using K = ui::Primitive::Kind;
    for (const ui::Primitive& p : t.primitives()) {
        if (ebene >= 0 && p.layer != ebene)
            continue;
        const QPointF a(p.ux1, p.uy1), b(p.ux2, p.uy2);
        const int f = clsAGRAFIK::farbNummer(int32_t(p.color));
        const QString l = clsAGRAFIK::linientypName(p.drawStyle);
        switch (p.kind) {
        case K::Line: z.linien << Strecke{a, b, f, l}; break;
        case K::Box: {
            const QPointF c(b.x(), a.y()), d(a.x(), b.y());
            z.linien << Strecke{a, c, f, l} << Strecke{c, b, f, l} << Strecke{b, d, f, l} << Strecke{d, a, f, l};
            if (p.filledBox || p.fillStyle == 0)
                z.fuellungen << QRectF(a, b).normalized();
            break;
        }
        case K::Ellipse: {
            Bogen g{a, p.ux2};
            g.farbe = f;
            g.typ = l;
            if (!p.whole) {
                g.start = imVollkreis(p.start);
                g.span = imVollkreis(p.end - p.start);
                if (g.span == 0)
                    g.span = 2 * M_PI;
            }
            z.boegen << g;
            if (p.fillStyle == 0 && g.span >= 2 * M_PI)
                z.fuellungen << QRectF(a - QPointF(g.r, g.r), a + QPointF(g.r, g.r));
            break;
        }
        case K::Point: z.punkte << a; break;
        case K::Text: {
            Text t{p.text, a, p.angle};
            t.farbe = f;
            z.texte << t;
            break;
        }
        }
    }
    return z;
}

// The width and height of a screen text, measured in the font it was
// written in; a text put together from runs keeps its own.
inline std::pair<double, double> textMass(ui::DrawTarget& t, const Text& s)
{
    if (s.breite >= 0)
        return {s.breite, s.hoehe};
    for (const ui::Primitive& p : t.primitives())
        if (p.kind == ui::Primitive::Kind::Text && p.text == s.text && p.ux1 == float(s.anker.x()) &&
            p.uy1 == float(s.anker.y())) {
            const ui::TextFont& f = t.textFont(p.font);
            const QString name = t.FontName();
            const double groesse = t.FontSize();
            const bool fett = t.FontBold(), kursiv = t.FontItalic();
            t.setFontName(f.name);
            // A turned text was measured upright in the size it is written in.
            t.setFontSize(p.angle != 0 ? std::round(f.size) : f.size);
            t.setFontBold(f.bold);
            t.setFontItalic(f.italic);
            const std::pair<double, double> m{t.TextWidth(s.text), t.TextHeight(s.text)};
            t.setFontName(name);
            t.setFontSize(groesse);
            t.setFontBold(fett);
            t.setFontItalic(kursiv);
            return m;
        }
    return {0, 0};
}

// The screen's texts hung on the point the CAD surface puts them at: the
// top-left corner moved by the text's width and height in the font it was
// written in, by the alignment of the CAD text with the same string. Texts
// without such a CAD text keep their corner.
inline void ankern(Zeichnung& bild, const Zeichnung& cad, ui::DrawTarget& t)
{
    for (Text& s : bild.texte) {
        // The nearest CAD text of the same string and angle.
        auto c = cad.texte.end();
        for (auto it = cad.texte.begin(); it != cad.texte.end(); ++it)
            if (it->text == s.text && std::fabs(it->winkel - s.winkel) < 0.5 &&
                (c == cad.texte.end() || abstand(it->anker, s.anker) < abstand(c->anker, s.anker)))
                c = it;
        if (c == cad.texte.end())
            continue;
        const auto [W, H] = textMass(t, s);
        const double w = s.winkel * M_PI / 180, cw = std::cos(w), sw = std::sin(w);
        const double fx = c->arx / 2.0, fy = c->ary / 2.0;
        s.anker += QPointF(fx * W * cw + fy * H * sw, -fx * W * sw + fy * H * cw);
        s.arx = c->arx;
        s.ary = c->ary;
    }
}

// Whether a CAD text, measured in the target's font, reaches out of `box`.
inline bool ragtHeraus(const ui::DrawTarget& t, const Text& c, QRectF box)
{
    const double W = t.TextWidth(c.text), H = t.TextHeight(c.text);
    const double w = c.winkel * M_PI / 180, cw = std::cos(w), sw = std::sin(w);
    const double fx = c.arx / 2.0, fy = c.ary / 2.0;
    const QPointF ecke = c.anker - QPointF(fx * W * cw + fy * H * sw, -fx * W * sw + fy * H * cw);
    for (QPointF p : {ecke, ecke + QPointF(W * cw, -W * sw), ecke + QPointF(H * sw, H * cw),
                      ecke + QPointF(W * cw + H * sw, -W * sw + H * cw)})
        if (!box.contains(p))
            return true;
    return false;
}

// The CAD texts that the screen leaves out by design. Both surfaces test a
// text's point against the same box (the plot or the picture, widened by
// 1 mm), the screen against the box narrowed by the text's measured width
// and height, the CAD surface against the box alone. So a CAD text the
// screen did not write at its point goes only where that point lies in
// `box` while the text, measured in the target's font, crosses its edge; a
// CAD text whose point lies outside is a fault and stays to be found.
inline void ohneTexteAmRand(Zeichnung& cad, const Zeichnung& bild, const ui::DrawTarget& t, QRectF box)
{
    cad.texte.removeIf([&](const Text& c) {
        const bool gezeigt = std::any_of(bild.texte.begin(), bild.texte.end(), [&](const Text& s) {
            return s.text == c.text && abstand(s.anker, c.anker) <= kTextToleranz;
        });
        return !gezeigt && box.contains(c.anker) && ragtHeraus(t, c, box);
    });
}

// The polyline marks as the CAD surface draws them: circles of 0.5 mm in
// place of the screen's 0.7 mm, and the triangle on its apex (base 0.33 mm
// above the point, apex 0.67 mm below) where the screen's stands on its base.
inline void cadMarken(Zeichnung& z)
{
    for (Bogen& b : z.boegen)
        if (std::fabs(b.r - 0.7) < 1e-4)
            b.r = 0.5;
    for (QRectF& r : z.fuellungen)
        if (std::fabs(r.width() - 1.4) < 1e-4 && std::fabs(r.height() - 1.4) < 1e-4)
            r = QRectF(r.center() - QPointF(0.5, 0.5), QSizeF(1, 1));
    auto gleich = [](QPointF a, QPointF b) { return abstand(a, b) < 1e-3; };
    for (const Strecke& basis : QList<Strecke>(z.linien)) {
        if (std::fabs(basis.a.y() - basis.b.y()) > 1e-4 || std::fabs(std::fabs(basis.a.x() - basis.b.x()) - 1.4) > 1e-3)
            continue;
        const QPointF spitze((basis.a.x() + basis.b.x()) / 2, basis.a.y() - 1);
        const double y = basis.a.y() - 0.33; // the point's row
        QList<int> seiten;
        for (int i = 0; i < z.linien.size(); ++i) {
            const Strecke& s = z.linien[i];
            for (QPointF ende : {basis.a, basis.b})
                if ((gleich(s.a, ende) && gleich(s.b, spitze)) || (gleich(s.b, ende) && gleich(s.a, spitze)) ||
                    (gleich(s.a, basis.a) && gleich(s.b, basis.b)) || (gleich(s.a, basis.b) && gleich(s.b, basis.a)))
                    if (!seiten.contains(i))
                        seiten << i;
        }
        if (seiten.size() < 3)
            continue;
        for (int i : seiten) {
            Strecke& s = z.linien[i];
            if (s.a.y() > y - 1.5 && s.a.y() < y + 1.5) {
                s.a.setY(2 * y - s.a.y());
                s.b.setY(2 * y - s.b.y());
            }
        }
    }
}

// ---- the CAD side --------------------------------------------------------

inline QPointF seite(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return {a[0].toDouble(), -a[1].toDouble()};
}

// The entities of layer `ebene` (all when empty) of a DXF file read back.
inline Zeichnung cadSeite(const QJsonObject& o, const QString& ebene = {})
{
    Zeichnung z;
    const QJsonObject ebenen = o.value("layers").toObject();
    for (const QJsonValue& v : o.value("entities").toArray()) {
        const QJsonObject e = v.toObject();
        if (!ebene.isEmpty() && e["layer"].toString() != ebene)
            continue;
        const QString typ = e["type"].toString();
        // 256: the layer's colour.
        const QJsonObject eb = ebenen[e["layer"].toString()].toObject();
        const int f = e["color"].toInt() == 256 ? eb["color"].toInt() : e["color"].toInt();
        const QString l = e["linetype"].toString().compare("BYLAYER", Qt::CaseInsensitive) == 0
                              ? eb["linetype"].toString()
                              : e["linetype"].toString();
        if (typ == "LINE")
            z.linien << Strecke{seite(e["start"]), seite(e["end"]), f, l};
        else if (typ == "ARC") {
            // The file's angles are the ones seen (its y axis points upwards).
            const double span = e["span"].toDouble() * M_PI / 180;
            const double start = imVollkreis(e["start_angle"].toDouble() * M_PI / 180);
            z.boegen << Bogen{
                seite(e["center"]), e["radius"].toDouble(), start, span >= 2 * M_PI - 1e-9 ? 2 * M_PI : span, f, l};
        } else if (typ == "CIRCLE")
            z.boegen << Bogen{seite(e["center"]), e["radius"].toDouble(), 0, 2 * M_PI, f, l};
        else if (typ == "POINT")
            z.punkte << seite(e["location"]);
        else if (typ == "MTEXT") {
            const int att = e["attachment"].toInt();
            double w = e["rotation"].toDouble();
            w = std::fmod(w + 360, 360);
            z.texte << Text{e["plain"].toString(),
                            seite(e["insert"]),
                            w > 180 ? w - 360 : w,
                            (att - 1) % 3,
                            (att - 1) / 3,
                            -1,
                            -1,
                            f};
        } else if (typ == "HATCH") {
            QRectF box;
            for (const QJsonValue& pfad : e["paths"].toArray())
                for (const QJsonValue& k : pfad.toArray()) {
                    const QJsonObject kante = k.toObject();
                    QRectF r;
                    if (kante["type"].toString() == "line")
                        r = QRectF(seite(kante["start"]), seite(kante["end"])).normalized();
                    else {
                        const double rr = kante["radius"].toDouble();
                        const QPointF m = seite(kante["center"]);
                        r = QRectF(m - QPointF(rr, rr), m + QPointF(rr, rr));
                    }
                    box = box.isNull() ? r : box.united(r);
                }
            z.fuellungen << box;
        }
    }
    return z;
}

// ---- comparing -----------------------------------------------------------

// Points along a line or an arc at most 1 mm apart, both ends included.
inline QList<QPointF> proben(const Strecke& s)
{
    const int n = std::max(1, int(std::ceil(abstand(s.a, s.b))));
    QList<QPointF> r;
    for (int i = 0; i <= n; ++i)
        r << s.a + (s.b - s.a) * (double(i) / n);
    return r;
}
inline QList<QPointF> proben(const Bogen& b)
{
    const int n = std::max(2, int(std::ceil(b.span * b.r)));
    QList<QPointF> r;
    for (int i = 0; i <= n; ++i)
        r << aufBogen(b, b.start + b.span * i / n);
    return r;
}

// Lines and arcs by the cells of a 5 mm grid they may touch, so that a page
// of thousands of lines is compared quickly.
template <class T>
class Raster {
public:
    explicit Raster(const QList<T>& liste) : liste_(liste)
    {
        for (int i = 0; i < liste.size(); ++i) {
            const QRectF r = huelle(liste[i]).adjusted(-1, -1, 1, 1);
            for (int x = zelle(r.left()); x <= zelle(r.right()); ++x)
                for (int y = zelle(r.top()); y <= zelle(r.bottom()); ++y)
                    zellen_[{x, y}].push_back(i);
        }
    }
    // Whether p lies within tol of one of them in the colour and line type of x.
    bool trifft(QPointF p, double tol, const T& x) const
    {
        const auto it = zellen_.find({zelle(p.x()), zelle(p.y())});
        if (it == zellen_.end())
            return false;
        for (int i : it->second)
            if (gleicherStil(liste_[i], x) && abstand(p, liste_[i]) <= tol)
                return true;
        return false;
    }

private:
    static int zelle(double v) { return int(std::floor(v / 5)); }
    static QRectF huelle(const Strecke& s) { return QRectF(s.a, s.b).normalized(); }
    static QRectF huelle(const Bogen& b) { return QRectF(b.m - QPointF(b.r, b.r), b.m + QPointF(b.r, b.r)); }
    const QList<T>& liste_;
    std::map<std::pair<int, int>, std::vector<int>> zellen_;
};

inline QString text(const Strecke& s)
{
    return QStringLiteral("line (%1, %2)-(%3, %4) colour %5 %6")
        .arg(s.a.x())
        .arg(s.a.y())
        .arg(s.b.x())
        .arg(s.b.y())
        .arg(s.farbe)
        .arg(s.typ);
}
inline QString text(const Bogen& b)
{
    return QStringLiteral("arc (%1, %2) r %3 from %4 over %5 deg colour %6 %7")
        .arg(b.m.x())
        .arg(b.m.y())
        .arg(b.r)
        .arg(b.start * 180 / M_PI)
        .arg(b.span * 180 / M_PI)
        .arg(b.farbe)
        .arg(b.typ);
}

// What of `von` finds nothing of `auf` within tolerance, as readable lines.
template <class T>
QStringList fehlend(const QList<T>& von, const QList<T>& auf, double tol = kToleranz)
{
    const Raster<T> r(auf);
    QStringList f;
    for (const T& x : von) {
        const QList<QPointF> p = proben(x);
        if (!std::all_of(p.begin(), p.end(), [&](QPointF q) { return r.trifft(q, tol, x); }))
            f << text(x);
    }
    return f;
}

inline QStringList fehlendePunkte(const QList<QPointF>& von, const QList<QPointF>& auf)
{
    QStringList f;
    for (QPointF p : von)
        if (std::none_of(auf.begin(), auf.end(), [&](QPointF q) { return abstand(p, q) <= kToleranz; }))
            f << QStringLiteral("point (%1, %2)").arg(p.x()).arg(p.y());
    return f;
}

inline QStringList fehlendeFuellungen(const QList<QRectF>& von, const QList<QRectF>& auf)
{
    QStringList f;
    for (const QRectF& r : von)
        if (std::none_of(auf.begin(), auf.end(), [&](const QRectF& q) {
                return abstand(r.topLeft(), q.topLeft()) <= kToleranz &&
                       abstand(r.bottomRight(), q.bottomRight()) <= kToleranz;
            }))
            f << QStringLiteral("fill (%1, %2)-(%3, %4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
    return f;
}

inline QStringList fehlendeTexte(const QList<Text>& von, const QList<Text>& auf)
{
    QStringList f;
    for (const Text& t : von)
        if (std::none_of(auf.begin(), auf.end(), [&](const Text& u) {
                return u.text == t.text && std::fabs(u.winkel - t.winkel) < 0.5 && gleicheFarbe(u.farbe, t.farbe) &&
                       abstand(u.anker, t.anker) <= kTextToleranz;
            }))
            f << QStringLiteral("text \"%1\" at (%2, %3) %4 deg colour %5")
                     .arg(t.text)
                     .arg(t.anker.x())
                     .arg(t.anker.y())
                     .arg(t.winkel)
                     .arg(t.farbe);
    return f;
}

// Every difference between the two sides, each line saying which side lacks what.
inline QStringList unterschiede(const Zeichnung& bild, const Zeichnung& cad)
{
    QStringList f;
    auto seite = [&](const QString& wo, QStringList l) {
        for (const QString& s : l)
            f << wo + s;
    };
    seite("only on the screen: ", fehlend(bild.linien, cad.linien));
    seite("only in CAD: ", fehlend(cad.linien, bild.linien));
    seite("only on the screen: ", fehlend(bild.boegen, cad.boegen));
    seite("only in CAD: ", fehlend(cad.boegen, bild.boegen));
    seite("only on the screen: ", fehlendePunkte(bild.punkte, cad.punkte));
    seite("only in CAD: ", fehlendePunkte(cad.punkte, bild.punkte));
    seite("only on the screen: ", fehlendeFuellungen(bild.fuellungen, cad.fuellungen));
    seite("only in CAD: ", fehlendeFuellungen(cad.fuellungen, bild.fuellungen));
    seite("only on the screen: ", fehlendeTexte(bild.texte, cad.texte));
    seite("only in CAD: ", fehlendeTexte(cad.texte, bild.texte));
    return f;
}

} // namespace parity
