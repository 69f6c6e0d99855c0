// The site plan's drawing: picture 11, its window and the course of a
// drawing; the objects and the legend are drawn by the files beside it.

#include "plan/Lageplan_Zeichnung.h"

#include "graphics/clsGRAFIK.h"
#include "pages/Bildfenster.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Format.h"
#include "platform/vb/Language.h"

namespace {

const QString kI1 = QStringLiteral("I1");
const QString kIDO = QStringLiteral("IDOBJEKT");
const int16_t kBild = 11;

vb::Variant singles(float a, float b)
{
    vb::VariantList l;
    l.append(vb::Variant(a));
    l.append(vb::Variant(b));
    return vb::Variant(l);
}

// A coordinate in a message, in the user's number format.
QString koordinate(float wert) { return vb::Format(double(wert), QStringLiteral("0.000")); }

} // namespace

namespace plan {

int32_t qbFarbe(int c)
{
    static const int32_t farben[16] = {
        ui::rgbColor(0, 0, 0),       ui::rgbColor(0, 0, 128),   ui::rgbColor(0, 128, 0),   ui::rgbColor(0, 128, 128),
        ui::rgbColor(128, 0, 0),     ui::rgbColor(128, 0, 128), ui::rgbColor(128, 128, 0), ui::rgbColor(192, 192, 192),
        ui::rgbColor(128, 128, 128), ui::rgbColor(0, 0, 255),   ui::rgbColor(0, 255, 0),   ui::rgbColor(0, 255, 255),
        ui::rgbColor(255, 0, 0),     ui::rgbColor(255, 0, 255), ui::rgbColor(255, 255, 0), ui::rgbColor(255, 255, 255)};
    return farben[c & 15];
}

QList<Zeile> zeilenLesen(clsDATEN& d, bool punkte, const QString& typ, bool kenmg)
{
    int16_t mini = 0, maxi = 0, an = 0;
    d.INDEX(mini, maxi, an, kI1);
    if (an <= 0)
        return {};
    const QString i2 = punkte ? QStringLiteral("I2") : QString();
    QList<int16_t> i1l(an), i2l(an), typl(an);
    QList<float> rw(an), hw(an);
    QList<QString> ken(an), kmg(an);
    d.DTVIF(kI1, i1l, kI1, {}, i2);
    if (punkte)
        d.DTVIF(i2, i2l, kI1, {}, i2);
    d.DTVSF(QStringLiteral("RW"), rw, kI1, {}, i2);
    d.DTVSF(QStringLiteral("HW"), hw, kI1, {}, i2);
    d.DTVTF(QStringLiteral("KEN"), ken, kI1, {}, i2);
    if (!typ.isEmpty())
        d.DTVIF(typ, typl, kI1, {}, i2);
    if (kenmg)
        d.DTVTF(QStringLiteral("KENMG"), kmg, kI1, {}, i2);
    QList<Zeile> z(an);
    for (int k = 0; k < an; ++k)
        z[k] = {i1l[k], i2l[k], typl[k], rw[k], hw[k], ken[k], kmg[k]};
    return z;
}

void planfensterLesen(clsDATEN& E2, float& RWMIN, float& RWMAX, float& HWMIN, float& HWMAX)
{
    E2.DTVS(QStringLiteral("RWMIN"), RWMIN);
    E2.DTVS(QStringLiteral("RWMAX"), RWMAX);
    E2.DTVS(QStringLiteral("HWMIN"), HWMIN);
    E2.DTVS(QStringLiteral("HWMAX"), HWMAX);
}

bool Lageplan::beginnen(const Einstellungen& e)
{
    legende_.clear();
    vb::Guard g(QStringLiteral("Bild 11"), vb::errorPrefix());
    bool gueltig = false;
    g([&] { gueltig = fensterGueltig(e); });
    if (gueltig)
        fensterGemeldet_ = false;
    return gueltig;
}

bool Lageplan::fensterGueltig(const Einstellungen& e)
{
    float xmin = e.RWMIN, xmax = e.RWMAX, ymin = e.HWMIN, ymax = e.HWMAX;
    if (!e.BONEU) {
        int16_t mini = 0, maxi = 0, an = 0;
        d_.G0->INDEX(mini, maxi, an, kIDO, kBild, kIDO);
        // Without a picture record the surface itself says that nothing is drawn.
        if (an == 0)
            return true;
        d_.G0->DTVS(QStringLiteral("XMIN"), xmin, kIDO, kBild);
        d_.G0->DTVS(QStringLiteral("XMAX"), xmax, kIDO, kBild);
        d_.G0->DTVS(QStringLiteral("YMIN"), ymin, kIDO, kBild);
        d_.G0->DTVS(QStringLiteral("YMAX"), ymax, kIDO, kBild);
    }
    if (xmax > xmin && ymax > ymin)
        return true;
    // A window without extent has no scale: nothing is drawn with it.
    if (!fensterGemeldet_) {
        fensterGemeldet_ = true;
        ui::MsgBox(vb::text(QStringLiteral("Der Ausschnitt des Lageplans hat keine Ausdehnung (Rechtswerte %1 bis %2, "
                                           "Hochwerte %3 bis %4); der Lageplan wird nicht gezeichnet. Bitte einen "
                                           "Ausschnitt wählen."),
                            QStringLiteral("The window of the site plan has no extent (eastings %1 to %2, northings %3 "
                                           "to %4); the site plan is not drawn. Please choose a window."))
                       .arg(koordinate(xmin), koordinate(xmax), koordinate(ymin), koordinate(ymax)),
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("HINWEIS"));
    }
    return false;
}

bool Lageplan::zeichnen(clsBILD& b, const pages::Zeichenziel& ziel, const Einstellungen& e)
{
    vb::Guard g(QStringLiteral("Bild 11"), vb::errorPrefix());
    // The inclinometer database: only when its file is there; its three
    // accessors share one connection for the drawing.
    data::GeschwisterVerbindungen geschwister;
    Zeichnung z(g, b, e);
    g([&] {
        z.zE1 = std::make_unique<clsDATEN>();
        z.zE3 = std::make_unique<clsDATEN>();
        z.zA2 = std::make_unique<clsDATEN>();
        bool da3 = false, daA = false;
        z.zE1->EMDB(QStringLiteral("ZEP"), z.zep);
        z.zE3->EMDB(QStringLiteral("ZEP"), da3);
        z.zA2->EMDB(QStringLiteral("ZEP"), daA);
        z.zep = z.zep && da3 && daA;
        z.zE1->ETABELLE(QStringLiteral("E1"));
        z.zE3->ETABELLE(QStringLiteral("E3"));
        z.zA2->ETABELLE(QStringLiteral("A2"));
    });
    if (g.cancelled() || !bildEinrichten(z, ziel) || g.cancelled())
        return false;
    z.fortschritt(22);
    objekte(z);
    return !g.cancelled() && b.bildVorhanden();
}

void Lageplan::objekte(Zeichnung& z)
{
    vb::Guard& g = z.g;
    schnitte(z);
    if (g.cancelled())
        return;
    z.fortschritt(25);
    nummernLegende(z);
    if (g.cancelled())
        return;
    z.fortschritt(27);
    punktObjekte(z, *d_.E4, QStringLiteral("BOP"), QStringLiteral("BOKENP"), 3, QStringLiteral("    Profil"));
    if (g.cancelled())
        return;
    z.fortschritt(30);
    g([&] { z.b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(4)); });
    punktObjekte(z, *d_.E5, QStringLiteral("BOR"), QStringLiteral("BOKENR"), 4, QStringLiteral("    Rammsondierung"));
    if (g.cancelled())
        return;
    z.fortschritt(32);
    g([&] { z.b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(12)); });
    inklinometer(z);
    if (g.cancelled())
        return;
    g([&] { z.b.LINIENEINSTELLUNGEN(); });
    z.fortschritt(40);
    g([&] { z.b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(2)); });
    ganglinien(z);
    if (g.cancelled())
        return;
    punktmarken(z);
    if (g.cancelled())
        return;
    z.fortschritt(45);
}

bool Lageplan::bildEinrichten(Zeichnung& z, const pages::Zeichenziel& ziel)
{
    vb::Guard& g = z.g;
    clsBILD& b = z.b;
    const Einstellungen& e = z.e;
    if (e.BONEU) {
        // Default picture record after an evaluation: the record's plan window,
        // reduced where its site coordinates are too large for the candidates.
        g([&] { d_.G0->DVTI(QStringLiteral("OX"), 1, kIDO, kBild); });
        g([&] { d_.G0->DVTI(QStringLiteral("OY"), 1, kIDO, kBild); });
        float zx = 0, zy = 0;
        g([&] { zx = reduktion(e.skalen, false, e.RWMIN, e.RWMAX); });
        g([&] { zy = reduktion(e.skalen, true, e.HWMIN, e.HWMAX); });
        const std::pair<const char*, float> werte[] = {
            {"RL", 11},        {"RR", 10},        {"RO", 10},        {"RU", 12},  {"XMIN", e.RWMIN},
            {"XMAX", e.RWMAX}, {"YMIN", e.HWMIN}, {"YMAX", e.HWMAX}, {"MYMX", 1}, {"ZMIN", zx},
            {"ZMAX", zy},      {"MX", 0},         {"MY", 0}};
        for (const auto& [spalte, wert] : werte)
            g([&] { d_.G0->DVTS(QString::fromLatin1(spalte), wert, kIDO, kBild); });
    }
    pages::binden(g, b, e.ID, kBild, ziel);
    float& ZMIN = z.ZMIN;
    float& ZMAX = z.ZMAX;
    g([&] { d_.G0->DTVS(QStringLiteral("ZMIN"), ZMIN, kIDO, kBild); });
    g([&] { d_.G0->DTVS(QStringLiteral("ZMAX"), ZMAX, kIDO, kBild); });
    z.fortschritt(20);

    g([&] {
        e.skalen.xSetzen(b, {.BOMIN = e.BONEU, .BOMAX = e.BONEU, .AXE = 1, .TEXT = QStringLiteral("RW [m]")});
        // The reduction moves the coordinates on a surface that has the
        // offset; the CAD surface keeps them unreduced.
        b.EXMOD(ZMIN);
    });
    g([&] {
        e.skalen.ySetzen(b, {.BOMIN = e.BONEU, .BOMAX = e.BONEU, .AXE = 1, .TEXT = QStringLiteral("HW [m]")});
        b.EYMOD(ZMAX);
    });
    g([&] {
        b.EPTYP(0);
        b.LINIENEINSTELLUNGEN();
        b.SCHRIFTEINSTELLUNGEN();
    });
    g([&] { b.SKALEN(-1, singles(e.RWMIN, e.RWMAX), singles(e.HWMIN, e.HWMAX)); });
    // Without its picture record the CAD drawing has no scales: nothing of
    // the plan goes into the document.
    if (ziel.dokument && !b.bildVorhanden())
        return false;
    // The window drawn is the one the tools and the settings dialog read.
    g([&] { pages::fensterZurueckschreiben(b, *d_.G0, kBild); });

    float &MX = z.MX, &MY = z.MY, &XMAX = z.XMAX, &YMIN = z.YMIN;
    g([&] { d_.G0->DTVS(QStringLiteral("MX"), MX, kIDO, kBild); });
    g([&] { d_.G0->DTVS(QStringLiteral("MY"), MY, kIDO, kBild); });
    g([&] { d_.G0->DTVS(QStringLiteral("XMAX"), XMAX, kIDO, kBild); });
    g([&] { d_.G0->DTVS(QStringLiteral("YMIN"), YMIN, kIDO, kBild); });
    // A stored window whose range is no candidate is drawn widened to one,
    // which the picture record does not hear of: the legend keeps to the
    // window drawn.
    g([&] {
        if (const auto* grafik = dynamic_cast<const clsGRAFIK*>(&b); grafik && grafik->bildVorhanden()) {
            XMAX = grafik->bildsatz().XMAX + ZMIN;
            YMIN = grafik->bildsatz().YMIN + ZMAX;
        }
    });
    g([&] { d_.E2->DTVI(QStringLiteral("BOSCHNR"), z.BOSCHNR); });
    g([&] { d_.E2->DTVI(QStringLiteral("BOPKTNR"), z.BOPKTNR); });
    g([&] { d_.E2->DTVI(QStringLiteral("BOSNR"), z.BOSNR); });
    return true;
}

} // namespace plan
