// The section picture: axes, ground line, label, hatching, scale notes and
// numbering, then the loop over the record's projections and the legend.

#include "sections/Schnittbild.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "graphics/Schritte.h"
#include "pages/Bildfenster.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Format.h"
#include "platform/vb/Language.h"
#include "sections/Darstellungsoptionen.h"
#include "sections/Projektionen.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>
#include <limits>

namespace sections {

namespace {

const QString kIDOBJEKT = QStringLiteral("IDOBJEKT");
const QString kI1 = QStringLiteral("I1");
constexpr int16_t kBild = 21;

void vorankommen(const Schnittbild::Einstellungen& e, float wert)
{
    if (e.fortschritt)
        e.fortschritt(wert);
}

vb::Variant liste(const QList<float>& werte)
{
    vb::VariantList l;
    l.reserve(werte.size());
    for (float w : werte)
        l.append(vb::Variant(w));
    return vb::Variant(l);
}

// The legend column of picture 21, 30 mm left of the plot's right edge: the
// scale rows s and the item rows t, each also noted as drawn.
class Legende {
public:
    Legende(clsBILD& b, const Schnittbild& seite, QStringList& zeilen) : b_(b), seite_(seite), zeilen_(zeilen) {}

    // A scale row: its text, a 10 mm bar and the length the bar stands for.
    void massstab(float s, const QString& text, const QString& wert, float versatz = 0) const
    {
        vb::Guard g(QStringLiteral("Bild 21"), vb::errorPrefix(data::runState().SPRACHE == 1));
        const float MX = seite_.MX, MY = seite_.MY, YMAX = seite_.YMAX;
        const float x0 = seite_.XMAX - 30 * MX;
        const float y = YMAX - s * MY;
        g([&] { b_.TEXT(x0 - versatz * MX, y, text, 1, 0, 2, 1); });
        SingleFeld X1{x0, x0}, Y1{YMAX - (s - 1) * MY, YMAX - (s + 1) * MY};
        SingleFeld X2{x0, x0 + 10 * MX}, Y2{y, y};
        SingleFeld X3{x0 + 10 * MX, x0 + 10 * MX}, Y3 = Y1;
        g([&] { b_.POLYGON(X1, Y1); });
        g([&] { b_.POLYGON(X2, Y2); });
        g([&] { b_.POLYGON(X3, Y3); });
        g([&] { b_.TEXT(x0 + 23 * MX, y, wert, 1, 0, 2, 1); });
        zeilen_.append(QStringLiteral("s%1:%2%3").arg(s).arg(text, wert));
    }

    // An item row: its symbol and its name.
    void element(float t, int16_t PSTYP, const QString& name) const
    {
        vb::Guard g(QStringLiteral("Bild 21"), vb::errorPrefix(data::runState().SPRACHE == 1));
        const float x0 = seite_.XMAX - 30 * seite_.MX;
        SingleFeld X{x0}, Y{seite_.YMAX - t * seite_.MY};
        g([&] { b_.POLYGON(X, Y, 1, PSTYP); });
        g([&] { b_.TEXT(x0 + 2 * seite_.MX, seite_.YMAX - t * seite_.MY, name, 1, 0, 0, 1); });
        zeilen_.append(QStringLiteral("t%1:%2").arg(t).arg(name));
    }

    // A row of text alone, under the item names, starting at x0 + 4 mm.
    void text(vb::Guard& g, float x0, float t, const QString& text) const
    {
        g([&] { b_.TEXT(x0 + 4 * seite_.MX, seite_.YMAX - t * seite_.MY, text, 1, 0, 0, 1); });
        zeilen_.append(QStringLiteral("t%1:%2").arg(t).arg(text));
    }

private:
    clsBILD& b_;
    const Schnittbild& seite_;
    QStringList& zeilen_;
};

// The picture's defaults after an evaluation, in one write for the whole row.
void bildVorgabenSchreiben(clsDATEN& G0)
{
    std::unique_ptr<db::Transaction> tx;
    if (db::Connection* c = G0.connection())
        tx = std::make_unique<db::Transaction>(*c);
    for (const char* c : {"OX", "OY"})
        G0.DVTI(QString::fromLatin1(c), 1, kIDOBJEKT, kBild);
    const std::pair<const char*, float> werte[] = {{"RL", 20},  {"RR", 10},  {"RO", 10},  {"RU", 12},
                                                   {"XMIN", 0}, {"XMAX", 1}, {"YMIN", 0}, {"YMAX", 1},
                                                   {"MYMX", 0}, {"MX", 0},   {"MY", 0}};
    for (const auto& [c, w] : werte)
        G0.DVTS(QString::fromLatin1(c), w, kIDOBJEKT, kBild);
    if (tx)
        tx->commit();
}

// Stations along x, heights up y; the window adapts to the data after an
// evaluation.
void achsenEinstellen(clsBILD& b, bool BONEU, const sections::SchnittSkalen& skalen)
{
    skalen.xSetzen(b, {.BOMIN = false, .BOMAX = BONEU, .AXE = 1, .TEXT = QStringLiteral("L [m]")});
    skalen.ySetzen(b, {.BOMIN = BONEU, .BOMAX = BONEU, .AXE = 5, .TEXT = QStringLiteral("z [m]")});
}

// The ground line of the section points (Ls, Hs), its label in the plot's
// top left corner and the ground hatching at both ends.
void gelaendeZeichnen(vb::Guard& g, clsBILD& b, const Schnittbild& seite, const QList<float>& Ls,
                      const QList<float>& Hs)
{
    const float MX = seite.MX, MY = seite.MY;
    const int n = int(Ls.size()) - 1;
    SingleFeld LF(QVector<float>(Ls.begin(), Ls.end())), HF(QVector<float>(Hs.begin(), Hs.end()));
    g([&] { b.POLYGON(LF, HF); });

    g([&] {
        b.SCHRIFTEINSTELLUNGEN(QString(), 0, true);
        b.TEXT(seite.XMIN + 3 * MX, seite.YMAX - 1 * MY, seite.schnitt.KEN, 1, 0, 0, 1);
    });

    // A section of a single point has no side to hatch along.
    if (n < 1)
        return;
    g([&] {
        float a = float(sections::WINKELGRAD(Ls[0], Hs[0], Ls[1], Hs[1]));
        if (a > 45)
            a -= 360;
        b.GELAENDESCHRAFFUR(Ls[0], Hs[0], 1.5f, 3, a, 2);
    });
    g([&] {
        float a = float(sections::WINKELGRAD(Ls[n - 1], Hs[n - 1], Ls[n], Hs[n]));
        if (a > 45)
            a -= 360;
        const float r = a * 0.017453292f;
        const float verh = MY != 0 ? MX / MY : 1.0f;
        const float x = Ls[n] - 15 * std::cos(verh * r) * MX;
        const float y = Hs[n] - 15 * std::sin(verh * r) * MY;
        b.GELAENDESCHRAFFUR(x, y, 1.5f, 3, a, 2);
    });
}

// The numbers of the section points and sides where the record asks for
// them, with their key in the legend below row t (moved on past it).
void nummernZeichnen(vb::Guard& g, clsBILD& b, const Schnittbild& seite, const QList<float>& Ls, const QList<float>& Hs,
                     float& t)
{
    const float MX = seite.MX, MY = seite.MY, YMAX = seite.YMAX;
    const int n = int(Ls.size()) - 1;
    int16_t BOPKTNR = 0, BOSNR = 0;
    g([&] {
        seite.daten.A1->DTVI(QStringLiteral("BOPKTNR"), BOPKTNR);
        seite.daten.A1->DTVI(QStringLiteral("BOSNR"), BOSNR);
    });
    if (BOPKTNR != 1 && BOSNR != 1)
        return;
    const float x0 = seite.XMAX - 30 * MX;
    t += 4;
    SingleFeld X{x0, x0 + 10 * MX}, Y{YMAX - t * MY, YMAX - (t + 1) * MY};
    g([&] { b.POLYGON(X, Y); });
    if (BOPKTNR == 1) {
        g([&] {
            b.TEXT(X(0), Y(0), QStringLiteral("Punktnr.   "), 1, 0, 2, 0);
            b.TEXT(X(0), Y(0), QStringLiteral("0"), 1, 0, 1, 0);
            b.TEXT(X(1), Y(1), QStringLiteral("1"), 1, 0, 1, 0);
        });
        t += 2;
        for (int i = 0; i <= n; ++i)
            g([&] { b.TEXT(Ls[i], Hs[i] - 1 * MY, QString::number(seite.schnitt.punkte.at(i).nr), 1, 0, 1, 0); });
    }
    if (BOSNR == 1) {
        g([&] {
            b.TEXT(X(0), Y(0), QStringLiteral("Seitennr.   "), 1, 0, 2, 2);
            b.TEXT((X(0) + X(1)) / 2, (Y(0) + Y(1)) / 2 + 1 * MY, QStringLiteral("0"), 1, 0, 1, 2);
        });
        for (int k = 0; k < n; ++k)
            g([&] {
                b.TEXT((Ls[k] + Ls[k + 1]) / 2, (Hs[k] + Hs[k + 1]) / 2 + 1 * MY, QString::number(k), 1, 0, 1, 2);
            });
    }
}

} // namespace

void Schnittbild::beginnen()
{
    legende_.clear();
    // What a drawing leaves out it says once in that drawing.
    gemeldet_.clear();
    fehlendeDatenbanken = {};
    teskaro_.reset();
}

bool Schnittbild::zeichnen(clsBILD& b, const pages::Zeichenziel& ziel, const Einstellungen& e)
{
    bild_ = &b;
    const QScopedValueRollback<bool> zeichnet(zeichnetGerade_, true);
    // Each sibling database is opened once for the whole drawing.
    data::GeschwisterVerbindungen geschwister;
    teskaro_.reset();
    float s = 3, t = 60;
    const bool bild = schnittBild(ziel, e, s, t);
    if (bild)
        projektionen(ziel.dokument, e, s, t);
    teskaro_.reset();
    return bild && b.bildVorhanden();
}

bool Schnittbild::schnittBild(const pages::Zeichenziel& ziel, const Einstellungen& e, float& s, float& t)
{
    vb::Guard g(QStringLiteral("Bild 21"), vb::errorPrefix(data::runState().SPRACHE == 1));
    clsBILD& b = *bild_;

    // 2. the picture's defaults after an evaluation
    if (e.BONEU)
        g([&] { bildVorgabenSchreiben(*daten.G0); });

    // 3., 4. record, picture and target; 5. axes
    pages::binden(g, b, e.ID, kBild, ziel);
    g([&] { achsenEinstellen(b, e.BONEU, e.skalen); });

    // 6., 7. the section
    vorankommen(e, 53);
    g([&] { b.EPTYP(0); });
    int16_t SAKT = 0;
    g([&] { daten.A1->DTVI(QStringLiteral("SAKT"), SAKT); });
    if (g.cancelled())
        return false;
    schnitt.lesen(*daten.E3, SAKT);
    if (schnitt.punkte.isEmpty()) {
        ui::MsgBox(QStringLiteral("Überprüfen Sie die Eingabe! Es wurden keine Daten für diesen Schnitt gefunden."),
                   ui::vbOKOnly, QStringLiteral("Eingabefehler"));
        return false;
    }
    if (!hoehenZeichenbar())
        return false;
    const QList<float> Ls = schnitt.stationsListe(), Hs = schnitt.hoehenListe();

    // 8. scales and axes
    vorankommen(e, 55);
    g([&] {
        b.LINIENEINSTELLUNGEN();
        b.SCHRIFTEINSTELLUNGEN();
    });
    g([&] { b.SKALEN(-1, liste(Ls), liste(Hs)); });
    // Without its picture record the CAD drawing has no scales: nothing of
    // the section goes into the document.
    if (ziel.dokument && !b.bildVorhanden())
        return false;
    // The window drawn is the one the tools and the settings dialog read.
    g([&] { pages::fensterZurueckschreiben(b, *daten.G0, kBild); });

    // 9. the window and scales as the surface fixed them
    g([&] {
        daten.G0->DTVS(QStringLiteral("MX"), MX, kIDOBJEKT, kBild);
        daten.G0->DTVS(QStringLiteral("MY"), MY, kIDOBJEKT, kBild);
        daten.G0->DTVS(QStringLiteral("XMAX"), XMAX, kIDOBJEKT, kBild);
        daten.G0->DTVS(QStringLiteral("XMIN"), XMIN, kIDOBJEKT, kBild);
        daten.G0->DTVS(QStringLiteral("YMAX"), YMAX, kIDOBJEKT, kBild);
        daten.G0->DTVS(QStringLiteral("YMIN"), YMIN, kIDOBJEKT, kBild);
    });
    if (g.cancelled())
        return false;

    // 10.-13. ground line, label, hatching at both ends
    gelaendeZeichnen(g, b, *this, Ls, Hs);

    // 14., 15. legend: the two scale rows
    g([&] { b.SCHRIFTEINSTELLUNGEN(QString(), 7); });
    s = 3;
    t = 60;
    massstabZeile(s, QStringLiteral("L-Skala "), vb::Format(10 * MX, QStringLiteral("#0.000")) + QStringLiteral(" m"));
    s = 7;
    massstabZeile(s, QStringLiteral("z-Skala "), vb::Format(10 * MY, QStringLiteral("#0.000")) + QStringLiteral(" m"));

    // 16. point and side numbers
    nummernZeichnen(g, b, *this, Ls, Hs, t);

    // 17.
    vorankommen(e, 60);
    return !g.cancelled();
}

bool Schnittbild::hoehenZeichenbar()
{
    // The height scales reach over at most this many metres; a section whose
    // ground heights span more has no scale, and its ground line no meaning.
    constexpr double kHoehenHoechstens = 20000;
    QList<double> h;
    for (const Schnittpunkt& p : schnitt.punkte)
        if (std::isfinite(p.H))
            h << p.H;
    std::sort(h.begin(), h.end());
    if (h.size() == schnitt.punkte.size() && h.constLast() - h.constFirst() <= kHoehenHoechstens)
        return true;
    // The point named is the one farthest from the middle height.
    const double mitte = h.isEmpty() ? 0.0 : h.at(h.size() / 2);
    const auto abstand = [&](const Schnittpunkt& p) {
        return std::isfinite(p.H) ? std::fabs(p.H - mitte) : std::numeric_limits<double>::infinity();
    };
    const Schnittpunkt* weit = &schnitt.punkte.constFirst();
    for (const Schnittpunkt& p : schnitt.punkte)
        if (abstand(p) > abstand(*weit))
            weit = &p;
    const QString datensatz = data::datensatzKennung(*daten.E1);
    ui::MsgBox(vb::text(QStringLiteral("Datensatz %1: Der Schnitt %2 wird nicht gezeichnet; die Höhe seines Punktes "
                                       "%3, %4 m, liegt weiter von den anderen, als eine Seite zeigen kann."),
                        QStringLiteral("Record %1: the section %2 is not drawn; the height of its point %3, %4 m, lies "
                                       "farther from the others than a page can show."))
                   .arg(datensatz, schnitt.KEN)
                   .arg(weit->nr)
                   .arg(vb::Variant(float(weit->H)).toString()),
               ui::vbOKOnly | ui::vbInformation, QStringLiteral("HINWEIS"));
    return false;
}

void Schnittbild::massstabZeile(float s, const QString& text, const QString& wert, float versatz)
{
    Legende(*bild_, *this, legende_).massstab(s, text, wert, versatz);
}

void Schnittbild::elementZeile(float t, int16_t PSTYP, const QString& name)
{
    Legende(*bild_, *this, legende_).element(t, PSTYP, name);
}

namespace {

// What the loop over the projections carries from one object to the next:
// the options read once, the scales of the kinds, which legend rows stand.
struct Projektionslauf {
    Projektionslauf(vb::Guard& g, clsBILD& b, Schnittbild& seite, const Legende& legende, bool ACAD, float& s, float& t)
        : g(g), b(b), seite(seite), legende(legende), ACAD(ACAD), s(s), t(t), x0(seite.XMAX - 30 * seite.MX)
    {
    }

    vb::Guard& g;
    clsBILD& b;
    Schnittbild& seite;
    const Legende& legende;
    const bool ACAD; // the logs go into a CAD document
    float& s;        // the last scale row
    float& t;        // the last item row
    const float x0;  // the legend column
    sections::OptionenE9_2 o2;
    sections::OptionenE9_3 o3;
    sections::OptionenE9_4 o4;
    sections::OptionenE9_5 o5;
    float SM = 0, VMH = 0, VMV = 0;
    bool bohrung = false, punktmarke = false, porendruck = false;
    bool sondierung = false, inklinometer = false, inkH = false, inkV = false;
    int ganglinien = 0;
    bool punktmarkenDa = false;
    sections::Objektlagen lagen;

    // Places the object onto its side; false (nothing drawn) for a missing
    // object or a side without an end point.
    bool platzieren(const sections::E8Zeile& z, clsDATEN& d, sections::Projektion& p)
    {
        double RW = 0, HW = 0;
        bool vorhanden = false;
        bool ok = false;
        g([&] { ok = lagen.lage(d, z.KEN, z.NR, RW, HW, vorhanden); });
        return ok && vorhanden && sections::projizieren(seite.schnitt, z.I2, RW, HW, p) && hoeheZeichenbar(z, d);
    }

    // An object whose height lies farther from the section's window than any
    // page reaches would be drawn nowhere (or its drawing would never end):
    // it is left out, and the user told at the end of the drawing.
    bool hoeheZeichenbar(const sections::E8Zeile& z, clsDATEN& d)
    {
        const QString spalte = z.KEN == sections::Pegel ? QStringLiteral("KOTEP") : QStringLiteral("H");
        vb::Variant H, KEN;
        g([&] {
            d.DTVV(spalte, H, kI1, z.NR);
            d.DTVV(QStringLiteral("KEN"), KEN, kI1, z.NR);
        });
        // Without a window (no picture record) nothing is placed anyway.
        if (!H.isNumber() || !(seite.MY > 0) || !(seite.YMAX > seite.YMIN))
            return true;
        const double h = H.toDouble();
        const double rand = double(graphics::Schritte::kPapierHoechstensMm) * double(seite.MY);
        if (std::isfinite(h) && h >= double(seite.YMIN) - rand && h <= double(seite.YMAX) + rand)
            return true;
        static const char* const arten[][2] = {{"Die Bohrung", "The borehole"},
                                               {"Die Sondierung", "The probing"},
                                               {"Das Inklinometer", "The inclinometer"},
                                               {"Der Pegel", "The gauge"},
                                               {"Die Punktmarkierung", "The point mark"}};
        const int art = std::clamp(int(z.KEN), 0, 4);
        const QString zeile = vb::text(QStringLiteral("%1 %2: Höhe %3 m"), QStringLiteral("%1 %2: height %3 m"))
                                  .arg(vb::text(QString::fromUtf8(arten[art][0]), QString::fromLatin1(arten[art][1])),
                                       KEN.toString(), H.toString());
        if (!ausgelassen.contains(zeile)) // an object projected onto two sides
            ausgelassen << zeile;
        return false;
    }

    QStringList ausgelassen;
};

void bohrungZeichnen(Projektionslauf& l, const sections::E8Zeile& z, int16_t farbe)
{
    l.g([&] { l.b.LINIENEINSTELLUNGEN(); });
    sections::Projektion p;
    if (!l.platzieren(z, *l.seite.daten.E4, p))
        return;
    if (!l.bohrung) {
        l.bohrung = true;
        l.g([&] { l.b.SCHRIFTEINSTELLUNGEN(QString(), 7); });
        l.t += 4;
        l.legende.element(l.t, 3, QStringLiteral("Profil"));
    }
    l.seite.TESKARO(z.I3, float(p.L), z.NR, farbe, l.ACAD);
}

void sondierungZeichnen(Projektionslauf& l, const sections::E8Zeile& z, int16_t farbe)
{
    l.g([&] { l.b.LINIENEINSTELLUNGEN(); });
    sections::Projektion p;
    if (!l.platzieren(z, *l.seite.daten.E5, p))
        return;
    if (!l.sondierung) {
        l.sondierung = true;
        l.g([&] { l.b.SCHRIFTEINSTELLUNGEN(QString(), 7); });
        l.s += 4;
        l.g([&] { l.o2.lesen(*l.seite.daten.E9_2); });
        l.SM = l.o2.SM;
        l.legende.massstab(l.s, QStringLiteral("Schlagzahl n{t,2}10"), vb::Format(10 * l.SM, QStringLiteral("#0")), 3);
        l.t += 4;
        l.legende.element(l.t, 4, QStringLiteral("Rammsondierung"));
    }
    if (!l.seite.massstabUngueltig(l.SM, QStringLiteral("SM")))
        l.seite.VUNO(z.I3, float(p.L), z.NR, farbe, l.SM);
}

// The legend rows of the inclinometers: the kind once, the scale of each type once.
void inklinometerLegende(Projektionslauf& l, int16_t ITYP)
{
    if (!l.inklinometer) {
        l.inklinometer = true;
        l.t += 4;
        l.legende.element(l.t, 0, QStringLiteral("V. oder H.inklinometer"));
        l.t += 3;
        const QString art = l.o3.BOV == 0   ? QStringLiteral("Raumlage")
                            : l.o3.BOV == 1 ? QStringLiteral("Verschiebungen")
                                            : QStringLiteral("V. oder H.inklinometer");
        l.legende.text(l.g, l.x0, l.t, art);
    }
    if (ITYP == 0 && !l.inkH) {
        l.inkH = true;
        l.s += 4;
        l.VMH = l.o3.VMH;
        l.g([&] { l.b.SCHRIFTEINSTELLUNGEN(QString(), 7); });
        l.legende.massstab(l.s, QStringLiteral("Versch. H.inkl. "),
                           vb::Format(10 * l.VMH, QStringLiteral("#0.0")) + QStringLiteral(" mm"));
    }
    if (ITYP == 1 && !l.inkV) {
        l.inkV = true;
        l.s += 4;
        l.VMV = l.o3.VMV;
        l.g([&] { l.b.SCHRIFTEINSTELLUNGEN(QString(), 7); });
        l.legende.massstab(l.s, QStringLiteral("Versch. V.inkl. "),
                           vb::Format(10 * l.VMV, QStringLiteral("#0.0")) + QStringLiteral(" mm"));
    }
}

void inklinometerZeichnen(Projektionslauf& l, const sections::E8Zeile& z, int16_t farbe)
{
    Schnittbild& seite = l.seite;
    sections::Projektion p;
    if (!l.platzieren(z, *seite.daten.E6, p))
        return;
    int16_t ITYP = 0;
    l.g([&] {
        seite.daten.E6->ETABELLE(QStringLiteral("E6"));
        seite.daten.E6->DTVI(QStringLiteral("ITYP"), ITYP, kI1, z.NR);
        l.o3.lesen(*seite.daten.E9_3);
    });
    const int16_t zeigen = ITYP == 0 ? l.o3.BOHINC : ITYP == 1 ? l.o3.BOVINC : int16_t(0);
    if (zeigen != 1)
        return;
    inklinometerLegende(l, ITYP);
    if (!seite.massstabUngueltig(ITYP == 0 ? l.VMH : l.VMV, ITYP == 0 ? QStringLiteral("VMH") : QStringLiteral("VMV")))
        seite.VINC(z.I3, float(p.L), float(p.b), z.NR, farbe, ITYP, l.VMH, l.VMV);
}

void pegelZeichnen(Projektionslauf& l, const sections::E8Zeile& z, int16_t farbe)
{
    Schnittbild& seite = l.seite;
    l.g([&] { l.b.LINIENEINSTELLUNGEN(); });
    sections::Projektion p;
    if (!l.platzieren(z, *seite.daten.E7, p))
        return;
    int16_t GTYP = 0;
    l.g([&] {
        seite.daten.E7->ETABELLE(QStringLiteral("E7"));
        seite.daten.E7->DTVI(QStringLiteral("GTYP"), GTYP, kI1, z.NR);
        l.o4.lesen(*seite.daten.E9_4);
    });
    if (GTYP == 0 || GTYP == 1) {
        if (l.o4.BOHH == 0)
            return;
        l.ganglinien = l.ganglinien >= 2 ? 3 : 1;
        if (GTYP == 1)
            l.porendruck = true;
    } else if (GTYP == 2) {
        if (l.o4.BOWM == 0)
            return;
        l.ganglinien = (l.ganglinien == 1 || l.ganglinien == 3) ? 3 : 2;
    }
    seite.GANGLINIEN(z.I3, float(p.L), z.NR, farbe, GTYP);
}

void punktmarkeZeichnen(Projektionslauf& l, const sections::E8Zeile& z, int16_t farbe)
{
    Schnittbild& seite = l.seite;
    if (l.o5.BOMS != 1 || !l.punktmarkenDa)
        return;
    vb::Variant H;
    l.g([&] {
        seite.daten.E10->ETABELLE(QStringLiteral("E10"));
        seite.daten.E10->DTVV(QStringLiteral("H"), H, kI1, z.NR);
    });
    if (H.isEmpty() || H.isNull())
        return;
    l.g([&] { l.b.LINIENEINSTELLUNGEN(); });
    sections::Projektion p;
    if (!l.platzieren(z, *seite.daten.E10, p))
        return;
    seite.PUNKTMARK(z.I3, float(p.L), z.NR, farbe, H);
    if (!l.punktmarke) {
        l.punktmarke = true;
        l.t += 4;
        l.legende.element(l.t, 5, QStringLiteral("Punktmarkierungen"));
    }
}

} // namespace

void Schnittbild::projektionen(bool ACAD, const Einstellungen& e, float& s, float& t)
{
    vb::Guard g(QStringLiteral("Bild 21"), vb::errorPrefix(data::runState().SPRACHE == 1));
    clsBILD& b = *bild_;

    // 1. the record's projections (only rows that exist)
    QList<sections::E8Zeile> zeilen;
    bool gelesen = false;
    g([&] { gelesen = sections::projektionenLesen(*daten.E8, zeilen); });
    if (!gelesen || zeilen.isEmpty())
        return;

    const Legende legende(b, *this, legende_);
    Projektionslauf l(g, b, *this, legende, ACAD, s, t);
    g([&] { l.o5.lesen(*daten.E9_5); });
    g([&] {
        int16_t mini = 0, maxi = 0, an = 0;
        daten.E10->ETABELLE(QStringLiteral("E10"));
        daten.E10->INDEX(mini, maxi, an, kI1);
        l.punktmarkenDa = an > 0;
    });

    // 2. each projection of the drawn section
    int16_t farbe = 0;
    for (const sections::E8Zeile& z : zeilen) {
        if (g.cancelled())
            break;
        if (z.I1 != schnitt.I1)
            continue;
        switch (z.KEN) {
        case sections::Bohrung: bohrungZeichnen(l, z, farbe); break;
        case sections::Sondierung: sondierungZeichnen(l, z, farbe); break;
        case sections::Inklinometer: inklinometerZeichnen(l, z, farbe); break;
        case sections::Pegel: pegelZeichnen(l, z, farbe); break;
        case sections::Punktmarke: punktmarkeZeichnen(l, z, farbe); break;
        default: break;
        }
        farbe = sections::naechsteFarbe(farbe);
    }

    if (!l.ausgelassen.isEmpty() && !gemeldet_.contains(QStringLiteral("Höhen"))) {
        gemeldet_.insert(QStringLiteral("Höhen"));
        const QString datensatz = data::datensatzKennung(*daten.E1);
        ui::MsgBox(vb::text(QStringLiteral("Datensatz %1: Diese Objekte werden im Schnitt nicht gezeichnet; ihre "
                                           "Höhe liegt weiter von ihm, als eine Seite zeigen kann:\n"),
                            QStringLiteral("Record %1: these objects are not drawn on the section; their height lies "
                                           "farther from it than a page can show:\n"))
                           .arg(datensatz) +
                       l.ausgelassen.join(u'\n'),
                   ui::vbOKOnly | ui::vbInformation, QStringLiteral("HINWEIS"));
    }

    // 3. the closing rows
    g([&] { b.SCHRIFTEINSTELLUNGEN(QString(), 7); });
    if (l.ganglinien == 1 || l.ganglinien == 3) {
        t += 4;
        legende.element(t, 2, QStringLiteral("hydr. Höhe"));
        if (l.porendruck) {
            t += 4;
            legende.element(t, 6, QStringLiteral("Porenw.dr.-geber"));
        }
    }
    if (l.ganglinien == 2 || l.ganglinien == 3) {
        t += 4;
        legende.element(t, 1, QStringLiteral("Wassermenge"));
    }
    vorankommen(e, 93);
}

} // namespace sections
