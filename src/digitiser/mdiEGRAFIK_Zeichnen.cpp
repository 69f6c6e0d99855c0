// The picture of the input graphics window: the plan surface, the digitiser
// surface over a scanned plan, and the record's elements on either.

#include "digitiser/mdiEGRAFIK.h"

#include "data/clsDATEN.h"
#include "graphics/Geometrie.h"
#include "graphics/clsGRAFIK.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/PictureBox.h"

#include <cmath>

using vb::Variant;
using vb::VariantList;

namespace {

const QString kIDO = QStringLiteral("IDOBJEKT");

Variant liste(std::initializer_list<Variant> werte) { return Variant(VariantList(werte)); }

// One placed object of the record: running number, point number, position,
// label and the columns some kinds add.
struct Objekt {
    int16_t I1 = 0, I2 = 0, TYP = 0;
    float RW = 0, HW = 0;
    QString KEN, KENMG;
};

// The record's rows of a table in the order of their numbers. Columns: I1,
// RW, HW, KEN, then the point number (punkte) or the type, then KENMG.
QList<Objekt> objekte(clsDATEN& tabelle, int32_t id, const QString& spalten, bool punkte, int weitere = 0)
{
    QList<Objekt> z;
    if (!tabelle.connection())
        return z;
    db::Recordset rs;
    const QString ordnung = punkte ? QStringLiteral("[I1],[I2]") : QStringLiteral("[I1]");
    rs.open(QStringLiteral("SELECT %1 FROM [%2] WHERE [ID]=? ORDER BY %3").arg(spalten, tabelle.ETABELLE(), ordnung),
            *tabelle.connection(), VariantList{Variant(id)});
    const auto zahl = [&](int k) { return rs.field(k).isNull() ? 0.0 : rs.field(k).toDouble(); };
    const auto text = [&](int k) { return rs.field(k).isNull() ? QString() : rs.field(k).toString(); };
    for (; !rs.isEOF(); rs.MoveNext()) {
        Objekt o;
        o.I1 = int16_t(zahl(0));
        o.RW = float(zahl(1));
        o.HW = float(zahl(2));
        o.KEN = text(3);
        if (weitere > 0)
            (punkte ? o.I2 : o.TYP) = int16_t(zahl(4));
        if (weitere > 1)
            o.KENMG = text(5);
        z << o;
    }
    return z;
}

// A single-value read of the inclinometer database, 0 when there is none.
double zepWert(clsDATEN& tabelle, const QString& sql, const VariantList& werte)
{
    db::Recordset rs;
    rs.open(sql, *tabelle.connection(), werte);
    if (rs.isEOF() || rs.field(0).isNull())
        return 0;
    return rs.field(0).toDouble();
}

} // namespace

void mdiEGRAFIK::flaecheEinrichten(clsGRAFIK& b, int16_t bild, const QString& format)
{
    b.EIDOBJEKT(bild);
    b.EOBJEKT(picEGRAFIK);
    b.EID(AKTID);
    b.ELX(float(picEGRAFIK->ScaleWidth()));
    b.EAXEX(1);
    b.EBOXMIN(false);
    b.EBOXMAX(false);
    b.ELXMIN(liste({Variant(WXMIN), Variant(WXMAX)}));
    b.ELXDIFF(liste({Variant(float(WXMAX - WXMIN))}));
    b.ELXGIT(liste({Variant(int16_t(0))}));
    b.ELXIT(liste({Variant(int16_t(1))}));
    b.ELXZL(liste({Variant(int16_t(1))}));
    b.ESKZX(format);
    b.ETEXTX(QStringLiteral("RW [m]"));
    b.ELY(float(picEGRAFIK->ScaleHeight()));
    b.EAXEY(1);
    b.EBOYMIN(false);
    b.EBOYMAX(false);
    b.ELYMIN(liste({Variant(WYMIN), Variant(WYMAX)}));
    b.ELYDIFF(liste({Variant(float(WYMAX - WYMIN))}));
    b.ELYGIT(liste({Variant(int16_t(0))}));
    b.ELYIT(liste({Variant(int16_t(1))}));
    b.ELYZL(liste({Variant(int16_t(1))}));
    b.ESKZY(format);
    b.ETEXTY(QStringLiteral("HW [m]"));
    if (bild == 10) {
        b.EXMOD(0);
        b.EYMOD(0);
    }
    b.SKALEN(0);
}

void mdiEGRAFIK::GRAFIKPLAN()
{
    if (!DATEN_[dG0])
        return;
    picEGRAFIK->Cls();
    BILDPLAN.reset();
    WXMIN = WXMAX = WYMIN = WYMAX = 0;
    clsDATEN& g0 = DATEN_G0();
    g0.DTVS(QStringLiteral("XMIN"), WXMIN, kIDO, IDOBJEKT);
    g0.DTVS(QStringLiteral("XMAX"), WXMAX, kIDO, IDOBJEKT);
    g0.DTVS(QStringLiteral("YMIN"), WYMIN, kIDO, IDOBJEKT);
    g0.DTVS(QStringLiteral("YMAX"), WYMAX, kIDO, IDOBJEKT);
    // A picture record without extent (the plan not yet evaluated) gives no
    // scale: nothing is drawn and no position can be taken.
    if (!(WXMAX > WXMIN && WYMAX > WYMIN))
        return;
    auto b = std::make_unique<clsGRAFIK>();
    flaecheEinrichten(*b, IDOBJEKT, QStringLiteral("#0"));
    if (!b->bildVorhanden())
        return;
    BILDPLAN = std::move(b);
    ELEMENTE(*BILDPLAN);
}

void mdiEGRAFIK::GRAFIKDIGIT()
{
    if (!DATEN_[dG0])
        return;
    picEGRAFIK->Cls();
    BILDDIGIT.reset();
    digitGueltig_ = false;
    if (!ausdehnungLesen(true, true, true, true))
        return;
    auto b = std::make_unique<clsGRAFIK>();
    flaecheEinrichten(*b, 10, QStringLiteral("#0.0##"));
    if (!b->bildVorhanden())
        return;
    BILDDIGIT = std::move(b);
    digitGueltig_ = true;
    ELEMENTE(*BILDDIGIT);
}

void mdiEGRAFIK::ELEMENTE(clsGRAFIK& BILD)
{
    using graphics::palette;
    const auto schalter = [this](clsDATEN& d, const char* spalte) {
        int16_t v = 0;
        d.DTVI(QString::fromLatin1(spalte), v);
        return v == 1;
    };
    const QString lage = QStringLiteral("[I1],[RW],[HW],[KEN]");

    // Sections: each side alone with its number, then the whole section.
    const bool BOSCHNR = schalter(DATEN_E2(), "BOSCHNR");
    const bool BOPKTNR = schalter(DATEN_E2(), "BOPKTNR");
    const bool BOSNR = schalter(DATEN_E2(), "BOSNR");
    const QList<Objekt> punkte = objekte(DATEN_E3(), AKTID, lage + QStringLiteral(",[I2]"), true, 1);
    for (qsizetype a = 0; a < punkte.size();) {
        qsizetype e = a;
        QString text;
        while (e < punkte.size() && punkte[e].I1 == punkte[a].I1) {
            if (BOSCHNR && punkte[e].I2 == 0)
                text = punkte[e].KEN;
            ++e;
        }
        const int n = int(e - a);
        SingleFeld X, Y;
        X.ReDim(0, n - 1);
        Y.ReDim(0, n - 1);
        for (int k = 0; k < n; ++k) {
            X(k) = punkte[a + k].RW;
            Y(k) = punkte[a + k].HW;
            if (BOSNR && k > 0) {
                SingleFeld X2{X(k - 1), X(k)}, Y2{Y(k - 1), Y(k)};
                BILD.POLYGON(X2, Y2, 0, 0, 0, QString::number(k - 1), 10, 0, false);
            }
        }
        BILD.POLYGON(X, Y, 0, 0, BOPKTNR ? int16_t(n) : int16_t(0), text, 9, 0, false);
        a = e;
    }

    // Boreholes (filled circles), probings (open circles).
    const auto punktObjekte = [&](clsDATEN& tabelle, const char* an, const char* ken, int16_t PSTYP) {
        if (!schalter(DATEN_E2(), an))
            return;
        const bool mitKen = schalter(DATEN_E2(), ken);
        for (const Objekt& o : objekte(tabelle, AKTID, lage, false)) {
            SingleFeld X{o.RW}, Y{o.HW};
            BILD.POLYGON(X, Y, 1, PSTYP, 0, mitKen ? o.KEN : QString(), mitKen ? 6 : 0, 0, false);
        }
    };
    punktObjekte(DATEN_E4(), "BOP", "BOKENP", 3);
    BILD.LINIENEINSTELLUNGEN(0, 0, palette(4));
    punktObjekte(DATEN_E5(), "BOR", "BOKENR", 4);

    // Inclinometers with their direction arrows.
    BILD.LINIENEINSTELLUNGEN(0, 0, palette(12));
    const QList<Objekt> inks = schalter(DATEN_E2(), "BOINC")
                                   ? objekte(DATEN_E6(), AKTID, lage + QStringLiteral(",[ITYP]"), false, 1)
                                   : QList<Objekt>{};
    if (!inks.isEmpty()) {
        const bool BOKENINC = schalter(DATEN_E2(), "BOKENINC");
        const bool BOALHINC = schalter(DATEN_E2(), "BOALHINC");
        const bool BOALVINC = schalter(DATEN_E2(), "BOALVINC");
        // Bearing and length come from the inclinometer database: without
        // it the inclinometers stand without arrows.
        const bool zep = BOZEP() && DATEN_ZEP() && DATEN_ZEP_E3() && DATEN_ZEP_A2() && DATEN_ZEP()->connection();
        for (const Objekt& o : inks) {
            SingleFeld X{o.RW}, Y{o.HW};
            BILD.POLYGON(X, Y, 1, 0, 0, BOKENINC ? o.KEN : QString(), BOKENINC ? 6 : 0, 0, false);
            const bool horizontal = o.TYP == 0 && BOALHINC;
            const bool vertikal = o.TYP == 1 && BOALVINC;
            if (!zep || !(horizontal || vertikal) || o.KEN.isEmpty())
                continue;
            // The record of that label (the highest ID); an unknown label has no arrow.
            const int32_t id = int32_t(zepWert(*DATEN_ZEP(), QStringLiteral("SELECT MAX([ID]) FROM [E1] WHERE [KEN]=?"),
                                               VariantList{Variant(o.KEN)}));
            if (id == 0)
                continue;
            const float AL = float(zepWert(*DATEN_ZEP_E3(),
                                           QStringLiteral("SELECT [AL] FROM [E3] WHERE [ID]=? AND "
                                                          "[MNR]=0 ORDER BY [ID]"),
                                           VariantList{Variant(id)}));
            float L = 5;
            if (horizontal) {
                const QString z = QStringLiteral("SELECT [Z] FROM [A2] WHERE [ID]=? ORDER BY [LFDNR] %1, [LFDNR]");
                const VariantList w{Variant(id)};
                L = float(zepWert(*DATEN_ZEP_A2(), z.arg(QStringLiteral("DESC")), w) -
                          zepWert(*DATEN_ZEP_A2(), z.arg(QStringLiteral("ASC")), w));
            }
            const double winkel = double(AL) * double(0.017453292f);
            SingleFeld A{o.RW, float(o.RW + L * std::sin(winkel))}, B{o.HW, float(o.HW + L * std::cos(winkel))};
            if (vertikal)
                BILD.LINIENEINSTELLUNGEN(0, 0, 0);
            BILD.POLYGON(A, B, 0, 0, 0, QString(), 0, 1, false);
            if (vertikal)
                BILD.LINIENEINSTELLUNGEN(0, 0, palette(12));
        }
    }

    // Gauges: open squares for heads and pore pressures, filled for quantities.
    BILD.LINIENEINSTELLUNGEN(0, 0, palette(2));
    if (schalter(DATEN_E2(), "BOG")) {
        const bool BOKENG = schalter(DATEN_E2(), "BOKENG");
        for (const Objekt& o : objekte(DATEN_E7(), AKTID, lage + QStringLiteral(",[GTYP],[KENMG]"), false, 2)) {
            if (o.TYP < 0 || o.TYP > 2)
                continue;
            SingleFeld X{o.RW}, Y{o.HW};
            BILD.POLYGON(X, Y, 1, o.TYP == 2 ? 1 : 2, 0, BOKENG ? o.KEN + QStringLiteral(", ") + o.KENMG : QString(),
                         BOKENG ? 6 : 0, 0, false);
        }
    }

    // Point marks, always labelled.
    BILD.LINIENEINSTELLUNGEN(0, 0, palette(3));
    if (schalter(DATEN_E9_5(), "BOMG")) {
        for (const Objekt& o : objekte(DATEN_E10(), AKTID, lage, false)) {
            SingleFeld X{o.RW}, Y{o.HW};
            BILD.POLYGON(X, Y, 1, 5, 0, o.KEN, 6, 0, false);
        }
    }
    BILD.LINIENEINSTELLUNGEN(0, 0, 0);
}
