// The plan drawing of the site-plan page: picture 11, its surface and
// window; the objects and the legend are drawn by the files beside it.

#include "plan/mdiSEITE1_Zeichnung.h"

#include "graphics/clsGRAFIK.h"
#include "pages/Bildfenster.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Printer.h"
#include "platform/vb/Language.h"

#include <QScrollBar>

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

} // namespace plan

bool mdiSEITE1::fensterGueltig()
{
    float xmin = RWMIN, xmax = RWMAX, ymin = HWMIN, ymax = HWMAX;
    if (!BONEU) {
        int16_t mini = 0, maxi = 0, an = 0;
        G0->INDEX(mini, maxi, an, kIDO, kBild, kIDO);
        // Without a picture record the surface itself says that nothing is drawn.
        if (an == 0)
            return true;
        G0->DTVS(QStringLiteral("XMIN"), xmin, kIDO, kBild);
        G0->DTVS(QStringLiteral("XMAX"), xmax, kIDO, kBild);
        G0->DTVS(QStringLiteral("YMIN"), ymin, kIDO, kBild);
        G0->DTVS(QStringLiteral("YMAX"), ymax, kIDO, kBild);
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
                       .arg(double(xmin), 0, 'f', 3)
                       .arg(double(xmax), 0, 'f', 3)
                       .arg(double(ymin), 0, 'f', 3)
                       .arg(double(ymax), 0, 'f', 3),
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("HINWEIS"));
    }
    return false;
}

void mdiSEITE1::BILD11(int16_t OBJ, float XDL, float YDO, BildZiel AutoCADDatei)
{
    if (zeichnetGerade_ || !G0)
        return;
    // The CAD surface comes with the export; without it nothing is drawn.
    std::unique_ptr<clsBILD> cad;
    if (OBJ == 2 && !(cad = dienste().cadFlaeche(BOGR)))
        return;
    zeichnetGerade_ = true;
    struct Ende {
        bool& b;
        ~Ende() { b = false; }
    } ende{zeichnetGerade_};

    legende_.clear();
    vb::Guard g(QStringLiteral("Bild 11"), vb::errorPrefix());
    bool gueltig = false;
    g([&] { gueltig = fensterGueltig(); });
    if (!gueltig) {
        if (OBJ == 0) {
            picBILD11->Cls();
            hscBILD11->hide();
            vscBILD11->hide();
            bild_.reset();
        }
        return;
    }
    fensterGemeldet_ = false;
    ++zeichnungen_;

    // The inclinometer database: only when its file is there; its three
    // accessors share one connection for the drawing.
    data::GeschwisterVerbindungen geschwister;
    std::unique_ptr<clsDATEN> zE1, zE3, zA2;
    bool zep = false;
    g([&] {
        zE1 = std::make_unique<clsDATEN>();
        zE3 = std::make_unique<clsDATEN>();
        zA2 = std::make_unique<clsDATEN>();
        bool da3 = false, daA = false;
        zE1->EMDB(QStringLiteral("ZEP"), zep);
        zE3->EMDB(QStringLiteral("ZEP"), da3);
        zA2->EMDB(QStringLiteral("ZEP"), daA);
        zep = zep && da3 && daA;
        zE1->ETABELLE(QStringLiteral("E1"));
        zE3->ETABELLE(QStringLiteral("E3"));
        zA2->ETABELLE(QStringLiteral("A2"));
    });

    // Surface and target.
    g([&] {
        if (OBJ == 0)
            picBILD11->Cls();
        bild_.reset();
        if (OBJ == 2)
            bild_ = std::move(cad);
        else
            bild_ = std::make_unique<clsGRAFIK>();
    });
    if (g.cancelled() || !bild_)
        return;
    Zeichnung z(g, *bild_);
    z.zep = zep;
    z.zE1 = std::move(zE1);
    z.zE3 = std::move(zE3);
    z.zA2 = std::move(zA2);
    if (!bildEinrichten(z, OBJ, XDL, YDO, AutoCADDatei) || g.cancelled())
        return;
    fortschritt(22);

    schnitte(z);
    if (g.cancelled())
        return;
    fortschritt(25);
    nummernLegende(z);
    if (g.cancelled())
        return;
    fortschritt(27);
    punktObjekte(z, *E4, QStringLiteral("BOP"), QStringLiteral("BOKENP"), 3, QStringLiteral("    Profil"));
    if (g.cancelled())
        return;
    fortschritt(30);
    g([&] { z.b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(4)); });
    punktObjekte(z, *E5, QStringLiteral("BOR"), QStringLiteral("BOKENR"), 4, QStringLiteral("    Rammsondierung"));
    if (g.cancelled())
        return;
    fortschritt(32);
    g([&] { z.b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(12)); });
    inklinometer(z);
    if (g.cancelled())
        return;
    g([&] { z.b.LINIENEINSTELLUNGEN(); });
    fortschritt(40);
    g([&] { z.b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(2)); });
    ganglinien(z);
    if (g.cancelled())
        return;
    punktmarken(z);
    if (g.cancelled())
        return;
    fortschritt(45);
    // The export asks whether its document got the whole picture.
    clsBILD& b = z.b;
    if (OBJ == 2 && !AutoCADDatei.leer() && b.EOBJEKT().roh == AutoCADDatei.roh && b.bildVorhanden())
        cadZiel_ = AutoCADDatei.roh;
}

bool mdiSEITE1::bildEinrichten(Zeichnung& z, int16_t OBJ, float XDL, float YDO, BildZiel AutoCADDatei)
{
    vb::Guard& g = z.g;
    clsBILD& b = z.b;
    if (BONEU) {
        // Default picture record after an evaluation: the record's plan window,
        // reduced where its site coordinates are too large for the candidates.
        g([&] { G0->DVTI(QStringLiteral("OX"), 1, kIDO, kBild); });
        g([&] { G0->DVTI(QStringLiteral("OY"), 1, kIDO, kBild); });
        float zx = 0, zy = 0;
        g([&] { zx = plan::reduktion(skalen, false, RWMIN, RWMAX); });
        g([&] { zy = plan::reduktion(skalen, true, HWMIN, HWMAX); });
        const std::pair<const char*, float> werte[] = {
            {"RL", 11},      {"RR", 10},  {"RO", 10},   {"RU", 12},   {"XMIN", RWMIN}, {"XMAX", RWMAX}, {"YMIN", HWMIN},
            {"YMAX", HWMAX}, {"MYMX", 1}, {"ZMIN", zx}, {"ZMAX", zy}, {"MX", 0},       {"MY", 0}};
        for (const auto& [spalte, wert] : werte)
            g([&] { G0->DVTS(QString::fromLatin1(spalte), wert, kIDO, kBild); });
    }
    g([&] { b.EID(ID); });
    g([&] { b.EIDOBJEKT(kBild); });
    g([&] {
        if (OBJ == 0) {
            b.EOBJEKT(picBILD11);
            b.EXBALKEN(hscBILD11);
            b.EYBALKEN(vscBILD11);
            b.EXDL(0);
            b.EYDO(0);
        } else if (OBJ == 2) {
            b.EOBJEKT(AutoCADDatei);
            b.EXBALKEN(hscBILD11);
            b.EYBALKEN(vscBILD11);
            b.EXDL(XDL);
            b.EYDO(YDO);
            b.ELX(float(picBILD11->Width() / 56.7));
            b.ELY(float(picBILD11->Height() / 56.7));
        } else {
            b.EOBJEKT(&ui::printer());
            b.EXBALKEN(hscBILD11);
            b.EYBALKEN(vscBILD11);
            b.EXDL(float(picBILD11->Left() / 56.7) + XDL);
            b.EYDO(float(picBILD11->Top() / 56.7) + YDO);
            b.ELX(float(picBILD11->Width() / 56.7));
            b.ELY(float(picBILD11->Height() / 56.7));
        }
    });
    float& ZMIN = z.ZMIN;
    float& ZMAX = z.ZMAX;
    g([&] { G0->DTVS(QStringLiteral("ZMIN"), ZMIN, kIDO, kBild); });
    g([&] { G0->DTVS(QStringLiteral("ZMAX"), ZMAX, kIDO, kBild); });
    fortschritt(20);

    g([&] {
        skalen.xSetzen(b, {.BOMIN = BONEU, .BOMAX = BONEU, .AXE = 1, .TEXT = QStringLiteral("RW [m]")});
        // The CAD drawing keeps the coordinates unreduced.
        if (OBJ != 2)
            b.EXMOD(ZMIN);
    });
    g([&] {
        skalen.ySetzen(b, {.BOMIN = BONEU, .BOMAX = BONEU, .AXE = 1, .TEXT = QStringLiteral("HW [m]")});
        if (OBJ != 2)
            b.EYMOD(ZMAX);
    });
    g([&] {
        b.EPTYP(0);
        b.LINIENEINSTELLUNGEN();
        b.SCHRIFTEINSTELLUNGEN();
    });
    g([&] { b.SKALEN(-1, singles(RWMIN, RWMAX), singles(HWMIN, HWMAX)); });
    // Without its picture record the CAD drawing has no scales: nothing of
    // the plan goes into the document.
    if (OBJ == 2 && !b.bildVorhanden())
        return false;
    // The window drawn is the one the tools and the settings dialog read.
    g([&] { pages::fensterZurueckschreiben(b, *G0, kBild); });

    float &MX = z.MX, &MY = z.MY, &XMAX = z.XMAX, &YMIN = z.YMIN;
    g([&] { G0->DTVS(QStringLiteral("MX"), MX, kIDO, kBild); });
    g([&] { G0->DTVS(QStringLiteral("MY"), MY, kIDO, kBild); });
    g([&] { G0->DTVS(QStringLiteral("XMAX"), XMAX, kIDO, kBild); });
    g([&] { G0->DTVS(QStringLiteral("YMIN"), YMIN, kIDO, kBild); });
    // A stored window whose range is no candidate is drawn widened to one,
    // which the picture record does not hear of: the legend keeps to the
    // window drawn.
    g([&] {
        if (const auto* grafik = dynamic_cast<const clsGRAFIK*>(&b); grafik && grafik->bildVorhanden()) {
            XMAX = grafik->bildsatz().XMAX + ZMIN;
            YMIN = grafik->bildsatz().YMIN + ZMAX;
        }
    });
    g([&] { E2->DTVI(QStringLiteral("BOSCHNR"), z.BOSCHNR); });
    g([&] { E2->DTVI(QStringLiteral("BOPKTNR"), z.BOPKTNR); });
    g([&] { E2->DTVI(QStringLiteral("BOSNR"), z.BOSNR); });
    return true;
}
