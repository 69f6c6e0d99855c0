// The plan drawing of the site-plan page: picture 11 with its sections,
// boreholes, probings, inclinometers, gauges, point marks and legend.

#include "plan/mdiSEITE1.h"

#include "data/clsDATEN.h"
#include "graphics/clsGRAFIK.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Printer.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "pages/Bildfenster.h"

#include <QScrollBar>

#include <cmath>

namespace {

const QString kI1 = QStringLiteral("I1");
const QString kIDO = QStringLiteral("IDOBJEKT");
const int16_t kBild = 11;

// Colour of entry c of the classic 16-colour palette.
int32_t qbFarbe(int c)
{
    // The index is masked to 0 to 15, so a larger number wraps instead of reading past the table:
    // 18 gives entry 2, the dark green.
    static const int32_t farben[16] = {
        ui::rgbColor(0, 0, 0),       ui::rgbColor(0, 0, 128),   ui::rgbColor(0, 128, 0),   ui::rgbColor(0, 128, 128),
        ui::rgbColor(128, 0, 0),     ui::rgbColor(128, 0, 128), ui::rgbColor(128, 128, 0), ui::rgbColor(192, 192, 192),
        ui::rgbColor(128, 128, 128), ui::rgbColor(0, 0, 255),   ui::rgbColor(0, 255, 0),   ui::rgbColor(0, 255, 255),
        ui::rgbColor(255, 0, 0),     ui::rgbColor(255, 0, 255), ui::rgbColor(255, 255, 0), ui::rgbColor(255, 255, 255)};
    return farben[c & 15];
}

// One row of a placed object (section point, borehole, probing,
// inclinometer, gauge, point mark).
struct Zeile {
    // I2, TYP and KENMG keep their defaults when the caller of zeilenLesen does not ask for the
    // column.
    int16_t I1 = 0, I2 = 0, TYP = 0;
    float RW = 0, HW = 0;
    QString KEN, KENMG;
};

// The rows of the record in the accessor's table, in the order of their
// running number (and point number). Only rows that exist: a gap in the
// numbering is no object. One read per column.
QList<Zeile> zeilenLesen(clsDATEN& d, bool punkte, const QString& typ = {}, bool kenmg = false)
{
    // an is the number of rows and sizes all the column lists below, so an empty table has to
    // return before they are made.
    int16_t mini = 0, maxi = 0, an = 0;
    d.INDEX(mini, maxi, an, kI1);
    if (an <= 0)
        return {};
    const QString i2 = punkte ? QStringLiteral("I2") : QString();
    QList<int16_t> i1l(an), i2l(an), typl(an);
    QList<float> rw(an), hw(an);
    QList<QString> ken(an), kmg(an);
    // Every column is read with the same ordering arguments. That keeps index k on the same row in
    // all lists; a column read in another order would mix the values of different objects.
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
    // Joins the columns into rows; lists that were not read contribute 0 or an empty text.
    QList<Zeile> z(an);
    for (int k = 0; k < an; ++k)
        z[k] = {i1l[k], i2l[k], typl[k], rw[k], hw[k], ken[k], kmg[k]};
    return z;
}

// Packs a lower and an upper limit into the list form in which SKALEN takes a range.
vb::Variant singles(float a, float b)
{
    vb::VariantList l;
    l.append(vb::Variant(a));
    l.append(vb::Variant(b));
    return vb::Variant(l);
}

} // namespace

// Tests the window the coming drawing will use. With BONEU set that is the record's own window,
// because BILD11 is about to write it into the picture record; otherwise it is the window stored
// there. The comparison is strict on both axes: eastings from 100 to 100 are refused even if the
// northings have an extent.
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
        // Set before the box opens, so a redraw while it is open does not bring up a second one.
        // BILD11 clears it once a window is valid again, and the next bad window is then reported
        // anew.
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

// Draws the whole plan in one pass: check the window, open the inclinometer database, make the
// surface, set target and scales, then the objects from sections to point marks. The legend grows
// along with the objects, so the order of the blocks is also the order of its rows. The work is
// cut into steps run through g, and cancelled() is asked between the blocks to leave early.
void mdiSEITE1::BILD11(int16_t OBJ, float XDL, float YDO, BildZiel AutoCADDatei)
{
    if (zeichnetGerade_ || !G0)
        return;
    // The CAD surface comes with the export; without it nothing is drawn.
    if (OBJ == 2 && !anschluss().cadFlaeche)
        return;
    zeichnetGerade_ = true;
    // Resets the flag on every way out of the function, including the early returns; if it stayed
    // set, the page would never draw again.
    struct Ende {
        bool& b;
        ~Ende() { b = false; }
    } ende{zeichnetGerade_};

    // Emptied before the window check, so legende() does not list rows of an earlier drawing when
    // this one stops early.
    legende_.clear();
    vb::Guard g(QStringLiteral("Bild 11"), vb::errorPrefix());
    // Starts as false, so a check that breaks off before its assignment counts as an invalid
    // window.
    bool gueltig = false;
    g([&] { gueltig = fensterGueltig(); });
    if (!gueltig) {
        // Only a screen drawing clears the page here; a refused printer or CAD run leaves the
        // visible picture and its surface alone.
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
    // zE1 finds an inclinometer by its label, zE3 gives its bearing and zA2 the readings from
    // which a horizontal one gets its length.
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
        // One accessor without its database is enough to give up the arrows, since an arrow may
        // need all three.
        zep = zep && da3 && daA;
        zE1->ETABELLE(QStringLiteral("E1"));
        zE3->ETABELLE(QStringLiteral("E3"));
        zA2->ETABELLE(QStringLiteral("A2"));
    });

    // Surface and target.
    g([&] {
        if (OBJ == 0)
            picBILD11->Cls();
        // The old surface goes before the new one is made. If making it fails, bild_ is empty and
        // the check below ends the drawing.
        bild_.reset();
        if (OBJ == 2)
            bild_ = anschluss().cadFlaeche(BOGR);
        else
            bild_ = std::make_unique<clsGRAFIK>();
    });
    if (g.cancelled() || !bild_)
        return;
    // b refers to the object owned by bild_, which must not be replaced until the function ends;
    // zeichnetGerade_ keeps a nested BILD11 from doing so.
    clsBILD& b = *bild_;

    // This must run before anything is read back from the picture record, because the reductions,
    // the scales and the window below build on these values.
    if (BONEU) {
        // Default picture record after an evaluation: the record's plan window,
        // reduced where its site coordinates are too large for the candidates.
        g([&] { G0->DVTI(QStringLiteral("OX"), 1, kIDO, kBild); });
        g([&] { G0->DVTI(QStringLiteral("OY"), 1, kIDO, kBild); });
        float zx = 0, zy = 0;
        g([&] { zx = plan::reduktion(skalen, false, RWMIN, RWMAX); });
        g([&] { zy = plan::reduktion(skalen, true, HWMIN, HWMAX); });
        // ZMIN and ZMAX do not hold a range here: ZMIN takes the reduction of the eastings, ZMAX
        // that of the northings.
        const std::pair<const char*, float> werte[] = {
            {"RL", 11},        {"RR", 10},   {"RO", 10},        {"RU", 12},   {"XMIN", RWMIN},
            {"XMAX", RWMAX},   {"YMIN", HWMIN}, {"YMAX", HWMAX}, {"MYMX", 1}, {"ZMIN", zx},
            {"ZMAX", zy},      {"MX", 0},    {"MY", 0}};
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
            // Dividing by 56.7 turns the control's size into millimetres, the unit of XDL and YDO:
            // a width of 5670 becomes 100.
            b.ELX(float(picBILD11->Width() / 56.7));
            b.ELY(float(picBILD11->Height() / 56.7));
        } else {
            b.EOBJEKT(&ui::printer());
            b.EXBALKEN(hscBILD11);
            b.EYBALKEN(vscBILD11);
            // On the printer the picture keeps the place it has in the window, and XDL and YDO are
            // added to that. The CAD target above takes the two shifts alone.
            b.EXDL(float(picBILD11->Left() / 56.7) + XDL);
            b.EYDO(float(picBILD11->Top() / 56.7) + YDO);
            b.ELX(float(picBILD11->Width() / 56.7));
            b.ELY(float(picBILD11->Height() / 56.7));
        }
    });
    float ZMIN = 0, ZMAX = 0;
    // Both stay 0, meaning no reduction, if the read does not succeed.
    g([&] { G0->DTVS(QStringLiteral("ZMIN"), ZMIN, kIDO, kBild); });
    g([&] { G0->DTVS(QStringLiteral("ZMAX"), ZMAX, kIDO, kBild); });
    fortschritt(20);

    g([&] {
        b.EBOXMIN(BONEU);
        b.EBOXMAX(BONEU);
        b.EAXEX(1);
        b.ESKTX(0);
        skalen.xSetzen(b);
        b.ETEXTX(QStringLiteral("RW [m]"));
        b.ESKZX(QStringLiteral("0"));
        // The CAD drawing keeps the coordinates unreduced.
        if (OBJ != 2)
            b.EXMOD(ZMIN);
    });
    g([&] {
        b.EBOYMIN(BONEU);
        b.EBOYMAX(BONEU);
        b.EAXEY(1);
        b.ESKTY(0);
        skalen.ySetzen(b);
        b.ETEXTY(QStringLiteral("HW [m]"));
        b.ESKZY(b.ESKZX());
        // As for the eastings, the reduction applies to screen and printer only, with ZMAX as its
        // value for the northings.
        if (OBJ != 2)
            b.EYMOD(ZMAX);
    });
    g([&] {
        b.EPTYP(0);
        b.LINIENEINSTELLUNGEN();
        b.SCHRIFTEINSTELLUNGEN();
    });
    // Comes after target, axes, reductions and fonts have been handed over; the objects below are
    // placed by the scales made here.
    g([&] { b.SKALEN(-1, singles(RWMIN, RWMAX), singles(HWMIN, HWMAX)); });
    // Without its picture record the CAD drawing has no scales: nothing of
    // the plan goes into the document.
    if (OBJ == 2 && !b.bildVorhanden())
        return;
    // The window drawn is the one the tools and the settings dialog read.
    g([&] { pages::fensterZurueckschreiben(b, *G0, kBild); });

    // Read only now, after the window has been written back. The default record starts with 0 in
    // MX and MY, and with 0 every legend row would fall on the same spot, XMAX and YMIN.
    float MX = 0, MY = 0, XMAX = 0, YMIN = 0;
    g([&] { G0->DTVS(QStringLiteral("MX"), MX, kIDO, kBild); });
    g([&] { G0->DTVS(QStringLiteral("MY"), MY, kIDO, kBild); });
    g([&] { G0->DTVS(QStringLiteral("XMAX"), XMAX, kIDO, kBild); });
    g([&] { G0->DTVS(QStringLiteral("YMIN"), YMIN, kIDO, kBild); });
    // A stored window whose range is no candidate is drawn widened to one,
    // which the picture record does not hear of: the legend keeps to the
    // window drawn.
    g([&] {
        // The surface holds reduced limits, so the reduction is added back to get site
        // coordinates: an upper limit of 1250 with a reduction of 3400000 gives 3401250. A surface
        // of another type keeps the limits read from the record.
        if (const auto* grafik = dynamic_cast<const clsGRAFIK*>(&b); grafik && grafik->bildVorhanden()) {
            XMAX = grafik->bildsatz().XMAX + ZMIN;
            YMIN = grafik->bildsatz().YMIN + ZMAX;
        }
    });
    // With the value 1, BOSCHNR labels a section with the KEN of its point 0, BOPKTNR numbers the
    // points and BOSNR numbers the lines between them. A flag that cannot be read stays 0 and
    // switches its part off.
    int16_t BOSCHNR = 0, BOPKTNR = 0, BOSNR = 0;
    g([&] { E2->DTVI(QStringLiteral("BOSCHNR"), BOSCHNR); });
    g([&] { E2->DTVI(QStringLiteral("BOPKTNR"), BOPKTNR); });
    g([&] { E2->DTVI(QStringLiteral("BOSNR"), BOSNR); });
    if (g.cancelled())
        return;
    fortschritt(22);

    // ---- sections -------------------------------------------------------------------
    QList<Zeile> punkte;
    g([&] { punkte = zeilenLesen(*E3, true); });
    // Each pass takes one section, the run of rows with equal I1. This relies on the rows being
    // sorted by I1: for 1, 1, 1, 2, 2 the first pass covers rows 0 to 2 and the second rows 3 and
    // 4. Unsorted rows would break one section into several.
    for (qsizetype a = 0; a < punkte.size() && !g.cancelled();) {
        qsizetype e = a;
        while (e < punkte.size() && punkte[e].I1 == punkte[a].I1)
            ++e;
        const int n = int(e - a);
        SingleFeld X, Y;
        X.ReDim(0, n - 1);
        Y.ReDim(0, n - 1);
        QString text;
        // True while the point numbers run 0, 1, 2 and so on without a gap. Numbers 0, 2, 3 make
        // it false at k = 1.
        bool lueckenlos = true;
        for (int k = 0; k < n; ++k) {
            const Zeile& z = punkte[a + k];
            X(k) = z.RW;
            Y(k) = z.HW;
            lueckenlos = lueckenlos && z.I2 == k;
            if (z.I2 == 0 && BOSCHNR == 1)
                text = z.KEN;
        }
        if (BOSNR == 1) {
            // Each line is drawn singly to carry the number of the point it starts from: points 0,
            // 1 and 3 give lines numbered 0 and 1. A section with a single point has no line.
            for (int k = 1; k < n; ++k)
                g([&] {
                    SingleFeld X2{X(k - 1), X(k)}, Y2{Y(k - 1), Y(k)};
                    b.POLYGON(X2, Y2, 0, 0, 0, QString::number(punkte[a + k - 1].I2), 10);
                });
        }
        // With a count, POLYGON numbers the points by their place in the list, which is right only
        // without gaps. Otherwise 0 is passed and the numbers are written one by one below.
        const int16_t pnr = BOPKTNR == 1 && lueckenlos ? int16_t(n) : 0;
        g([&] { b.POLYGON(X, Y, 0, 0, pnr, text, 9); });
        if (BOPKTNR == 1 && !lueckenlos) {
            // The points carry their own numbers, which the list index is not.
            for (int k = 0; k < n; ++k)
                g([&] {
                    // The label is set off from the point in the transformed coordinates, so its
                    // distance does not depend on the scale of the plan.
                    float xp = 0, yp = 0;
                    b.KOORDTRANS(X(k), Y(k), xp, yp);
                    b.TEXT(xp + 1, yp - 1, QString::number(punkte[a + k].I2));
                });
        }
        // The loop header has no increment. e is at least a + 1, because the first row always
        // matches itself, so the loop moves on in each pass.
        a = e;
    }
    if (g.cancelled())
        return;
    fortschritt(25);

    // ---- legend: numbering ----------------------------------------------------------
    const float x0 = XMAX - 23 * MX;
    float r = 9;
    const auto zeileY = [&](float rr) { return YMIN + rr * MY; };
    // Writes a row and notes it in legende_ as row number and text, for example "16:Profil". The
    // leading blanks of the captions leave room for the symbol at the same x0 and are trimmed in
    // the list.
    const auto legendenText = [&](float rr, const QString& t) {
        g([&] {
            b.SCHRIFTEINSTELLUNGEN({}, 7);
            b.TEXT(x0, zeileY(rr), t, 1, 0, 0, 1);
        });
        legende_ << QStringLiteral("%1:%2").arg(double(rr)).arg(t.trimmed());
    };
    // The symbol takes the line settings in force at the time, so it has to be drawn before the
    // colour changes for the next kind of object.
    const auto legendenSymbol = [&](float rr, int16_t PSTYP) {
        g([&] {
            SingleFeld X{x0}, Y{zeileY(rr)};
            b.POLYGON(X, Y, 1, PSTYP);
        });
    };
    // The input page captions its numbering with "= ...", the site plan without.
    const QString punktnummer =
        EINGABESEITE ? QStringLiteral("    = Punktnummern") : QStringLiteral("     Punktnummer");
    const QString seitennummer =
        EINGABESEITE ? QStringLiteral("    = Seitennummern") : QStringLiteral("     Seitennummer");
    g([&] { b.SCHRIFTEINSTELLUNGEN({}, 7); });
    g([&] { b.TEXT(x0, zeileY(9), punktnummer, 1, 0, 0, 1); });
    legende_ << QStringLiteral("9:") + punktnummer.trimmed();
    r = 12;
    g([&] { b.TEXT(x0, zeileY(r), seitennummer, 1, 0, 0, 1); });
    legende_ << QStringLiteral("12:") + seitennummer.trimmed();
    g([&] { b.LINIENEINSTELLUNGEN(); });
    // A sample section line at row 10.5, running 10 units to the left of x0. It is drawn twice,
    // once with a line number and once with its two point numbers, in the same way as the sections
    // above.
    g([&] {
        SingleFeld X{x0, x0 - 10 * MX}, Y{zeileY(r - 1.5f), zeileY(r - 1.5f)};
        b.POLYGON(X, Y, 0, 0, 0, QStringLiteral("0"), 10);
        b.POLYGON(X, Y, 0, 0, 2);
    });
    // The first row of the entries that depend on the record. Each entry adds 3 after it is drawn,
    // so a missing one leaves no gap: probings stand at 19 below boreholes at 16, or at 16 if
    // there are none.
    r = 16;
    if (g.cancelled())
        return;
    fortschritt(27);

    // ---- boreholes and probings -----------------------------------------------------
    const auto punktObjekte = [&](clsDATEN& tabelle, const QString& flag, const QString& kenFlag, int16_t PSTYP,
                                  const QString& legende) {
        int16_t BO = 0, BOKEN = 0;
        g([&] { E2->DTVI(flag, BO); });
        if (BO != 1)
            return;
        g([&] { E2->DTVI(kenFlag, BOKEN); });
        QList<Zeile> z;
        g([&] { z = zeilenLesen(tabelle, false); });
        if (z.isEmpty())
            return;
        for (const Zeile& o : z) {
            g([&] {
                SingleFeld X{o.RW}, Y{o.HW};
                if (BOKEN == 1)
                    b.POLYGON(X, Y, 1, PSTYP, 0, o.KEN, 6);
                else
                    b.POLYGON(X, Y, 1, PSTYP);
            });
        }
        legendenSymbol(r, PSTYP);
        legendenText(r, legende);
        r += 3;
    };
    punktObjekte(*E4, QStringLiteral("BOP"), QStringLiteral("BOKENP"), 3, QStringLiteral("    Profil"));
    if (g.cancelled())
        return;
    fortschritt(30);
    // The colour is set between the two calls and then applies to the probings and their legend
    // symbol alike.
    g([&] { b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(4)); });
    punktObjekte(*E5, QStringLiteral("BOR"), QStringLiteral("BOKENR"), 4, QStringLiteral("    Rammsondierung"));
    if (g.cancelled())
        return;
    fortschritt(32);
    g([&] { b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(12)); });

    // ---- inclinometers --------------------------------------------------------------
    int16_t BOINC = 0;
    g([&] { E2->DTVI(QStringLiteral("BOINC"), BOINC); });
    // Stays empty when BOINC is not 1, which skips the whole block, legend rows included.
    QList<Zeile> inks;
    if (BOINC == 1)
        g([&] { inks = zeilenLesen(*E6, false, QStringLiteral("ITYP")); });
    if (!inks.isEmpty()) {
        int16_t BOKENINC = 0, BOALHINC = 0, BOALVINC = 0;
        g([&] { E2->DTVI(QStringLiteral("BOKENINC"), BOKENINC); });
        g([&] { E2->DTVI(QStringLiteral("BOALHINC"), BOALHINC); });
        g([&] { E2->DTVI(QStringLiteral("BOALVINC"), BOALVINC); });
        // Clearing the two flags also drops the legend rows that explain the arrows.
        if (!zep) {
            // Bearing and length come from the inclinometer database: without
            // it the inclinometers stand without arrows.
            BOALHINC = 0;
            BOALVINC = 0;
            if (!zepGemeldet_) {
                // Not reset in this function, so later redraws of the page do not repeat the
                // message.
                zepGemeldet_ = true;
                ui::MsgBox(vb::text(QStringLiteral("Die Inklinometerdatenbank ZEP.mdb fehlt im Projektordner; die "
                                                   "Inklinometer werden ohne Richtungspfeile dargestellt."),
                                    QStringLiteral("The inclinometer database ZEP.mdb is missing from the project "
                                                   "folder; the inclinometers are drawn without direction arrows.")),
                           ui::vbOKOnly | ui::vbInformation, QStringLiteral("HINWEIS"));
            }
        }
        for (const Zeile& o : inks) {
            if (g.cancelled())
                return;
            g([&] {
                SingleFeld X{o.RW}, Y{o.HW};
                if (BOKENINC == 1)
                    b.POLYGON(X, Y, 1, 0, 0, o.KEN, 6);
                else
                    b.POLYGON(X, Y, 1, 0);
            });
            // Type 0 is a horizontal and type 1 a vertical inclinometer, each with its own flag
            // for arrows. Another type gets its symbol but no arrow.
            const bool horizontal = o.TYP == 0 && BOALHINC == 1;
            const bool vertikal = o.TYP == 1 && BOALVINC == 1;
            if (!zep || !(horizontal || vertikal))
                continue;
            // The record of the label in the inclinometer database (the
            // largest ID of that label); an unknown label has no arrow.
            int32_t nr = 0;
            bool gefunden = false;
            float AL = 0;
            g([&] {
                // This return leaves only the step. gefunden is still false, so the check after it
                // skips the arrow.
                if (o.KEN.isEmpty())
                    return;
                zE1->ESPID(QString());
                zE1->ESPK1(QStringLiteral("KEN"));
                zE1->ESPK1W(o.KEN);
                int32_t mini = 0, an = 0;
                // nr stands in the place of the maximum: a label found under the IDs 3 and 8 gives
                // 8.
                zE1->INDEXL(mini, nr, an, QStringLiteral("ID"));
                gefunden = an > 0;
            });
            if (!gefunden)
                continue;
            g([&] {
                zE3->ESPIDW(nr);
                zE3->DTVS(QStringLiteral("AL"), AL, QStringLiteral("MNR"), int16_t(0));
            });
            // The length for vertical inclinometers, whose arrow shows a direction only. For
            // horizontal ones it is replaced by the Z of the last reading less that of the first,
            // so 0 and 24 give an arrow 24 long in site coordinates; without readings it is 0.
            float L = 5;
            if (horizontal) {
                g([&] {
                    zA2->ESPIDW(nr);
                    int16_t mini = 0, maxi = 0, an = 0;
                    zA2->INDEX(mini, maxi, an, QStringLiteral("LFDNR"));
                    float Z1 = 0, Z2 = 0;
                    if (an > 0) {
                        zA2->DTVS(QStringLiteral("Z"), Z1, QStringLiteral("LFDNR"), mini);
                        zA2->DTVS(QStringLiteral("Z"), Z2, QStringLiteral("LFDNR"), maxi);
                    }
                    L = Z2 - Z1;
                });
            }
            g([&] {
                // AL is a bearing in degrees, clockwise from north, which is why the sine goes to
                // the easting and the cosine to the northing. With AL 90 and L 5 the arrow ends 5
                // further east at the same northing.
                const double w = double(AL) * double(0.017453292f);
                SingleFeld X{o.RW, float(o.RW + L * std::sin(w))}, Y{o.HW, float(o.HW + L * std::cos(w))};
                if (vertikal)
                    b.LINIENEINSTELLUNGEN();
                b.POLYGON(X, Y, 0, 0, 0, {}, 0, 1);
                // Back to red, because the symbol of the next inclinometer is drawn with the
                // settings left here.
                if (vertikal)
                    b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(12));
            });
        }
        if (g.cancelled())
            return;
        // legend rows
        if (BOALVINC == 1) {
            // The caption of the arrow takes the row before that of its symbol: with r at 22 it
            // stands at 22 and the symbol follows at 25.
            legendenText(r, EINGABESEITE ? QStringLiteral("      Pfeil = +A-Richtung")
                                         : QStringLiteral("      Pfeil = +A -Richtung"));
            r += 3;
        }
        g([&] { b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(12)); });
        legendenSymbol(r, 0);
        if (BOALVINC == 1)
            g([&] {
                b.LINIENEINSTELLUNGEN();
                // The offsets are multiplied by MX and MY, so the sample arrow keeps its length on
                // the sheet and does not follow the 5 site units of the arrows in the plan.
                const float dx = EINGABESEITE ? 4.2f : -2.0f, dy = EINGABESEITE ? -2.2f : -4.0f;
                SingleFeld X{x0, x0 + dx * MX}, Y{zeileY(r), zeileY(r) + dy * MY};
                b.POLYGON(X, Y, 0, 0, 0, {}, 0, 1);
            });
        legendenText(r, QStringLiteral("    Vertikalinkl."));
        r += 3;
        if (BOALHINC == 1) {
            legendenText(r, QStringLiteral("      Pfeil = Inkl.länge"));
            r += 3;
        }
        g([&] {
            // Without horizontal arrows both offsets are 0 and the two points coincide.
            const float dx = BOALHINC == 1 ? -5 * MX : 0, dy = BOALHINC == 1 ? -3.5f * MY : 0;
            SingleFeld X{x0, x0 + dx}, Y{zeileY(r), zeileY(r) + dy};
            b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(12));
            b.POLYGON(X, Y, -1, 0, 0, {}, 0, 1);
        });
        legendenText(r, QStringLiteral("    Horizontalinkl."));
        r += 3;
    }
    if (g.cancelled())
        return;
    g([&] { b.LINIENEINSTELLUNGEN(); });
    fortschritt(40);
    // Green for the gauges and their legend symbols.
    g([&] { b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(2)); });

    // ---- hydrograph gauges ----------------------------------------------------------
    int16_t BOG = 0;
    g([&] { E2->DTVI(QStringLiteral("BOG"), BOG); });
    if (BOG == 1) {
        int16_t BOKENG = 0;
        g([&] { E2->DTVI(QStringLiteral("BOKENG"), BOKENG); });
        QList<Zeile> pegel;
        g([&] { pegel = zeilenLesen(*E7, false, QStringLiteral("GTYP"), true); });
        int art = 0; // 1 head or pore pressure drawn, 2 water quantity, 3 both
        for (const Zeile& o : pegel) {
            int16_t PSTYP = 0;
            if (o.TYP == 0 || o.TYP == 1) {
                PSTYP = 2;
                // A second kind of gauge turns art into 3, where it stays: types 0 and 2 in turn
                // give 1 and then 3, types 2 and 1 give 2 and then 3. The legend below thus names
                // only kinds that were drawn.
                art = art < 2 ? 1 : 3;
            } else if (o.TYP == 2) {
                PSTYP = 1;
                art = art == 0 || art == 2 ? 2 : 3;
            } else {
                // Gauges of other types are neither drawn nor counted for the legend.
                continue;
            }
            g([&] {
                SingleFeld X{o.RW}, Y{o.HW};
                if (BOKENG == 1)
                    b.POLYGON(X, Y, 1, PSTYP, 0, o.KEN + QStringLiteral(", ") + o.KENMG, 6);
                else
                    b.POLYGON(X, Y, 1, PSTYP);
            });
        }
        if (art == 1 || art == 3) {
            legendenSymbol(r, 2);
            legendenText(r, QStringLiteral("    hydr. H. / Porenw.dr."));
            r += 3;
        }
        if (art == 2 || art == 3) {
            g([&] { b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(2)); });
            legendenSymbol(r, 1);
            legendenText(r, QStringLiteral("    Wassermenge"));
            r += 3;
        }
    }
    if (g.cancelled())
        return;

    // ---- point marks ----------------------------------------------------------------
    g([&] { b.LINIENEINSTELLUNGEN(0, 0, qbFarbe(3)); });
    int16_t BOMG = 0;
    // This flag comes from E9_5, while the flags of the other objects are read from E2. If it
    // cannot be read it stays 0 and no marks are drawn.
    g([&] { E9_5->DTVI(QStringLiteral("BOMG"), BOMG); });
    if (BOMG == 1) {
        QList<Zeile> marken;
        g([&] { marken = zeilenLesen(*E10, false); });
        for (const Zeile& o : marken)
            g([&] {
                SingleFeld X{o.RW}, Y{o.HW};
                // Point marks have no flag for their labels; KEN is passed for each one.
                b.POLYGON(X, Y, 1, 5, 0, o.KEN, 6);
            });
        // The flag alone is not enough for a legend row; at least one mark has to exist.
        if (!marken.isEmpty()) {
            legendenSymbol(r, 5);
            legendenText(r, QStringLiteral("    Punktmarkierungen"));
            r += 3;
        }
    }
    if (g.cancelled())
        return;
    fortschritt(45);
    // The export asks whether its document got the whole picture.
    if (OBJ == 2 && !AutoCADDatei.leer() && b.EOBJEKT().roh == AutoCADDatei.roh && b.bildVorhanden())
        cadZiel_ = AutoCADDatei.roh;
}
