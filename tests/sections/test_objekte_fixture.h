#pragma once

// The section page loaded on the sample, its picture cleared, so that a test
// calls one projected object's drawing and reads what it drew. Positions are
// compared in picture millimetres, world points turned by the page's surface.

#include "test_seite_fixture.h"

#include "data/Schema.h"
#include "platform/ui/Twips.h"

#include <QPointF>
#include <QStringList>

#include <cmath>
#include <vector>

class ObjektTest : public SeiteTest {
protected:
    void SetUp() override
    {
        SeiteTest::SetUp();
        laden();
        leeren();
    }

    void leeren() { seite->picBILD21->Cls(); }

    // A fresh, empty sibling database in place of the sample's.
    void neueDatenbank(db::Connection& c, const QString& name, data::DbKind kind)
    {
        ASSERT_TRUE(QFile::remove(sibling(name)));
        data::createDatabase(sibling(name), kind);
        c.open(sibling(name));
    }
    static void einfuegen(db::Connection& c, const char* tabelle, const char* spalten, const vb::VariantList& werte)
    {
        QStringList marks, cols = QString::fromLatin1(spalten).split(u',');
        for (QString& s : cols) {
            s = u'[' + s + u']';
            marks << QStringLiteral("?");
        }
        c.execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                      .arg(QString::fromLatin1(tabelle), cols.join(u','), marks.join(u',')),
                  werte);
    }

    // A world point in picture millimetres.
    QPointF mm(float x, float y) const { return seitenpunkt(x, y); }
    float MX() const { return seite->zeichnung().MX; }
    float MY() const { return seite->zeichnung().MY; }
    float oben(float abstandMm) const { return seite->zeichnung().YMAX - abstandMm * seite->zeichnung().MY; }

    struct Strecke {
        QPointF a, b;
        ui::Rgb farbe;
        int breite;
    };
    std::vector<Strecke> linien() const
    {
        std::vector<Strecke> r;
        for (const ui::Primitive& p : bild())
            if (p.kind == ui::Primitive::Kind::Line)
                r.push_back({{p.ux1, p.uy1}, {p.ux2, p.uy2}, p.color, p.width});
        return r;
    }
    std::vector<Strecke> linienIn(ui::Rgb farbe) const
    {
        std::vector<Strecke> r;
        for (const Strecke& s : linien())
            if (s.farbe == farbe)
                r.push_back(s);
        return r;
    }
    static bool nahe(QPointF p, QPointF q, double tol = 0.02)
    {
        return std::abs(p.x() - q.x()) <= tol && std::abs(p.y() - q.y()) <= tol;
    }
    // Whether a line joins the two points (either way round).
    static bool verbindet(const std::vector<Strecke>& l, QPointF a, QPointF b, double tol = 0.02)
    {
        for (const Strecke& s : l)
            if ((nahe(s.a, a, tol) && nahe(s.b, b, tol)) || (nahe(s.a, b, tol) && nahe(s.b, a, tol)))
                return true;
        return false;
    }
    // Lines with an end at the point.
    static int endenBei(const std::vector<Strecke>& l, QPointF p, double tol = 1.0)
    {
        int n = 0;
        for (const Strecke& s : l)
            n += nahe(s.a, p, tol) || nahe(s.b, p, tol);
        return n;
    }
    const ui::Primitive* text(const QString& t) const
    {
        for (const ui::Primitive& p : bild())
            if (p.kind == ui::Primitive::Kind::Text && p.text == t)
                return &p;
        return nullptr;
    }
    // Width of a text in the size-7 font the labels use, in millimetres.
    double breite(const QString& t) const { return seite->picBILD21->TextWidth(t); }

    // The palette colours of the colour cycle.
    static ui::Rgb zyklus(int n)
    {
        static const ui::Rgb f[7] = {ui::rgbColor(0, 0, 128), ui::rgbColor(0, 128, 0),   ui::rgbColor(0, 128, 128),
                                     ui::rgbColor(128, 0, 0), ui::rgbColor(128, 0, 128), ui::rgbColor(0, 255, 0),
                                     ui::rgbColor(0, 0, 255)};
        return f[n];
    }
};
