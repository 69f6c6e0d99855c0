#include "graphics/Bilddaten.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "graphics/Geometrie.h"
#include "graphics/clsBILD.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Dialogs.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "platform/vb/Variant.h"

#include <memory>
#include <type_traits>

namespace graphics {

int32_t aktiverDatensatz()
{
    db::Connection* cnn = data::runState().cnnX;
    if (!cnn || !cnn->isOpen())
        vb::raise(vb::errObjectNotSet);
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [ID] FROM [E1] WHERE [AKT]=true"), *cnn);
    // The ID stays a 32-bit value: records above 32767 are ordinary.
    const int32_t id = rs.isEOF() ? 0 : rs.field(0).toLong();
    rs.close();
    return id;
}

namespace {

// The numbers LFDNR of a picture's annotations in one table, in order. Read
// as they are, so that a gap in the numbering loses nothing.
QList<int16_t> laufendeNummern(clsDATEN& d, int16_t idobjekt)
{
    vb::VariantList werte;
    d.DTVCOL(QStringLiteral("LFDNR"), werte, QStringLiteral("IDOBJEKT"), idobjekt, QStringLiteral("KEN"), int16_t(0),
             QStringLiteral("LFDNR"));
    QList<int16_t> r;
    for (const vb::Variant& v : werte) {
        const int16_t n = v.toInteger();
        if (r.isEmpty() || r.last() != n)
            r.append(n);
    }
    return r;
}

// One annotation of a picture in an accessor's table (IDOBJEKT ido, KEN 0,
// LFDNR nr): each field read with the accessor's reader for its type.
struct Anmerkung {
    clsDATEN& d;
    int16_t ido, nr;

    template <class T>
    void operator()(const char* feld, T& wert) const
    {
        const QString name = QString::fromLatin1(feld);
        const QString IDO = QStringLiteral("IDOBJEKT"), KEN = QStringLiteral("KEN"), LFD = QStringLiteral("LFDNR");
        if constexpr (std::is_same_v<T, QString>)
            d.DTVT(name, wert, IDO, ido, KEN, int16_t(0), LFD, nr);
        else if constexpr (std::is_same_v<T, bool>)
            d.DTVB(name, wert, IDO, ido, KEN, int16_t(0), LFD, nr);
        else if constexpr (std::is_same_v<T, int16_t>)
            d.DTVI(name, wert, IDO, ido, KEN, int16_t(0), LFD, nr);
        else if constexpr (std::is_same_v<T, int32_t>)
            d.DTVL(name, wert, IDO, ido, KEN, int16_t(0), LFD, nr);
        else {
            static_assert(std::is_same_v<T, float>);
            d.DTVS(name, wert, IDO, ido, KEN, int16_t(0), LFD, nr);
        }
    }
};

// An accessor on one annotation table of the picture record eid.
std::unique_ptr<clsDATEN> anmerkungstabelle(const QString& tabelle, int32_t eid)
{
    auto d = std::make_unique<clsDATEN>();
    d->ETABELLE(tabelle);
    d->ESPIDW(eid); // the picture's record, whichever record is active
    return d;
}

} // namespace

Bildlage bildlage(const clsBILD& bild, int16_t NR)
{
    Bildlage l;
    l.IDOBJEKT = bild.EIDOBJEKT();
    l.NR = NR;
    l.ELX = bild.ELX();
    l.ELY = bild.ELY();
    l.EXYIT = int16_t(bild.EXYIT());
    l.ESKTX = bild.ESKTX();
    l.ESKTY = bild.ESKTY();
    l.BOXMIN = bild.EBOXMIN();
    l.BOXMAX = bild.EBOXMAX();
    l.BOYMIN = bild.EBOYMIN();
    l.BOYMAX = bild.EBOYMAX();
    l.EXMOD = bild.EXMOD();
    l.EYMOD = bild.EYMOD();
    return l;
}

bool bildsatzLesen(vb::Guard& g, clsDATEN& d, const Bildlage& l, Bildsatz& b, QVector<float>& xd, QVector<float>& yd,
                   const QString& prefix, bool& verweigert)
{
    const QString IDO = QStringLiteral("IDOBJEKT");
    const int16_t ido = l.IDOBJEKT;
    // The transfer's own box named the value (and a wait before it the lock);
    // the set-up's box carries no error of its own.
    auto abbruch = [&] {
        vb::showErrorBox(QStringLiteral("Skalen"), vb::errorBoxText(prefix, 0, QString()));
        return false;
    };
    bool ok = true;
    g([&] {
        ok = d.DTVI(QStringLiteral("OX"), b.OX, IDO, ido) && d.DTVI(QStringLiteral("OY"), b.OY, IDO, ido) &&
             d.DTVS(QStringLiteral("RL"), b.RL, IDO, ido) && d.DTVS(QStringLiteral("RR"), b.RR, IDO, ido) &&
             d.DTVS(QStringLiteral("RO"), b.RO, IDO, ido) && d.DTVS(QStringLiteral("RU"), b.RU, IDO, ido) &&
             d.DTVS(QStringLiteral("XMIN"), b.XMIN, IDO, ido) && d.DTVS(QStringLiteral("XMAX"), b.XMAX, IDO, ido) &&
             d.DTVS(QStringLiteral("YMIN"), b.YMIN, IDO, ido) && d.DTVS(QStringLiteral("YMAX"), b.YMAX, IDO, ido);
    });
    if (g.cancelled())
        return false;
    if (!ok)
        return abbruch();
    g([&] {
        if (l.EXMOD == 0 && l.EYMOD == 0)
            return;
        for (float& v : xd)
            v -= l.EXMOD;
        b.XMIN -= l.EXMOD;
        b.XMAX -= l.EXMOD;
        for (float& v : yd)
            v -= l.EYMOD;
        b.YMIN -= l.EYMOD;
        b.YMAX -= l.EYMOD;
    });
    g([&] { l.teileX(l.NR, l.BOXMIN, l.BOXMAX); });
    g([&] { l.teileY(l.NR, l.BOYMIN, l.BOYMAX); });
    g([&] {
        if (l.EXYIT == 1) {
            b.YMAX = b.YMIN + (b.XMAX - b.XMIN) * teile(l.ELY - b.RO - b.RU, l.ELX - b.RL - b.RR);
            l.teileY(0, false, false);
        } else if (l.EXYIT == 2) {
            b.XMAX = b.XMIN + (b.YMAX - b.YMIN) * teile(l.ELX - b.RL - b.RR, l.ELY - b.RO - b.RU);
            l.teileX(0, false, false);
        }
    });
    const struct {
        bool automatisch;
        const char* spalte;
        float* wert;
        float versatz;
    } grenzen[] = {{l.BOXMIN, "XMIN", &b.XMIN, l.EXMOD},
                   {l.BOXMAX, "XMAX", &b.XMAX, l.EXMOD},
                   {l.BOYMIN, "YMIN", &b.YMIN, l.EYMOD},
                   {l.BOYMAX, "YMAX", &b.YMAX, l.EYMOD}};
    verweigert = false;
    for (const auto& gr : grenzen) {
        g([&] {
            if (gr.automatisch)
                verweigert = !d.DVTS(QLatin1String(gr.spalte), *gr.wert + gr.versatz, IDO, ido);
        });
        if (verweigert)
            return abbruch();
    }
    if (g.cancelled() || l.NR == 1 || l.NR == 2)
        return false;
    g([&] {
        if (l.ESKTX == 1) {
            b.XMIN = LOG10(b.XMIN);
            b.XMAX = LOG10(b.XMAX);
        }
        if (l.ESKTY == 1) {
            b.YMIN = LOG10(b.YMIN);
            b.YMAX = LOG10(b.YMAX);
        }
    });
    g([&] {
        ok = d.DTVS(QStringLiteral("MYMX"), b.MYMX, IDO, ido) && d.DTVS(QStringLiteral("MX"), b.MX, IDO, ido) &&
             d.DTVS(QStringLiteral("MY"), b.MY, IDO, ido);
    });
    if (g.cancelled())
        return false;
    if (!ok)
        return abbruch();
    g([&] {
        if (b.MX == 0 || b.MY == 0) {
            MASSSTAB(b.XMIN, b.XMAX, b.YMIN, b.YMAX, l.ELX, l.ELY, b.RL, b.RR, b.RU, b.RO, b.MYMX, b.MX, b.MY);
            verweigert =
                !(d.DVTS(QStringLiteral("MX"), b.MX, IDO, ido) && d.DVTS(QStringLiteral("MY"), b.MY, IDO, ido));
        }
    });
    if (verweigert)
        return abbruch();
    return !g.cancelled();
}

void anmerkungenZeichnen(clsBILD& bild, vb::Guard& g, int32_t eid, int16_t ido, const LinienStil& linien)
{
    const QString IDO = QStringLiteral("IDOBJEKT"), KEN = QStringLiteral("KEN"), LFD = QStringLiteral("LFDNR");

    // texts
    {
        std::unique_ptr<clsDATEN> d;
        QList<int16_t> nummern;
        g([&] {
            d = anmerkungstabelle(QStringLiteral("G1"), eid);
            nummern = laufendeNummern(*d, ido);
        });
        for (int16_t nr : nummern) {
            if (g.cancelled() || !d)
                break;
            const Anmerkung feld{*d, ido, nr};
            QString SA, TXT;
            int16_t SG = 0, WI = 0, ARX = 0, ARY = 0;
            bool SF = false, SU = false, SK = false;
            int32_t FB = 0;
            float XP = 0, YP = 0;
            g([&] {
                feld("SA", SA);
                feld("SG", SG);
                feld("SF", SF);
                feld("SU", SU);
                feld("SK", SK);
                feld("FB", FB);
            });
            g([&] { bild.SCHRIFTEINSTELLUNGEN(SA, SG, SF, SU, SK, palette(FB)); });
            g([&] {
                feld("XP", XP);
                feld("YP", YP);
                feld("TXT", TXT);
                feld("WI", WI);
                feld("ARX", ARX);
                feld("ARY", ARY);
            });
            g([&] { bild.TEXT(XP, YP, TXT, 1, WI, ARX, ARY); });
        }
        g([&] { bild.SCHRIFTEINSTELLUNGEN(QString(), 0, false, false, false, 0); });
    }

    // polygons
    if (!g.cancelled()) {
        std::unique_ptr<clsDATEN> d, dp;
        QList<int16_t> nummern;
        g([&] {
            d = anmerkungstabelle(QStringLiteral("G2_1"), eid);
            dp = anmerkungstabelle(QStringLiteral("G2_2"), eid);
            dp->ESPK1(KEN);
            dp->ESPK1W(QStringLiteral("W"));
            nummern = laufendeNummern(*d, ido);
        });
        for (int16_t nr : nummern) {
            if (g.cancelled() || !d)
                break;
            const Anmerkung feld{*d, ido, nr};
            QString TXT;
            int16_t LA = 0, PSTYP = 0, PSIT = 0, PNR = 0, LAGETEXT = 0, LAGEPFEIL = 0;
            int32_t FB = 0;
            float LB = 0;
            g([&] {
                feld("TXT", TXT);
                feld("LA", LA);
                feld("FB", FB);
                feld("LB", LB);
                feld("PSTYP", PSTYP);
                feld("PSIT", PSIT);
                feld("PNR", PNR);
                feld("LAGETEXT", LAGETEXT);
                feld("LAGEPFEIL", LAGEPFEIL);
            });
            int16_t erste = 0, letzte = 0, m = 0;
            g([&] { dp->INDEX(erste, letzte, m, IDO, ido, LFD, nr, QStringLiteral("PKTNR")); });
            if (m <= 0)
                continue;
            SingleFeld px, py;
            px.ReDim(0, m - 1);
            py.ReDim(0, m - 1);
            for (int pk = erste; pk <= letzte && !g.cancelled(); ++pk) {
                g([&] {
                    float v = 0;
                    dp->DTVS(QStringLiteral("PX"), v, IDO, ido, LFD, nr, QStringLiteral("PKTNR"), int16_t(pk));
                    px(pk) = v;
                });
                g([&] {
                    float v = 0;
                    dp->DTVS(QStringLiteral("PY"), v, IDO, ido, LFD, nr, QStringLiteral("PKTNR"), int16_t(pk));
                    py(pk) = v;
                });
            }
            g([&] { linien(LA, LB, palette(FB)); });
            g([&] { bild.POLYGON(px, py, PSIT, PSTYP, PNR, TXT, LAGETEXT, LAGEPFEIL, false); });
        }
        g([&] { bild.LINIENEINSTELLUNGEN(0, 0, 0); });
    }

    // arcs
    if (!g.cancelled()) {
        std::unique_ptr<clsDATEN> d;
        QList<int16_t> nummern;
        g([&] {
            d = anmerkungstabelle(QStringLiteral("G3"), eid);
            nummern = laufendeNummern(*d, ido);
        });
        for (int16_t nr : nummern) {
            if (g.cancelled() || !d)
                break;
            const Anmerkung feld{*d, ido, nr};
            int16_t LA = 0, LAGEPFEIL = 0;
            int32_t FB = 0;
            float LB = 0, MPX = 0, MPY = 0, AL1 = 0, AL2 = 0, R = 0;
            g([&] {
                feld("LA", LA);
                feld("FB", FB);
                feld("LB", LB);
            });
            g([&] { linien(LA, LB, palette(FB)); });
            g([&] {
                feld("MPX", MPX);
                feld("MPY", MPY);
                feld("AL1", AL1);
                feld("AL2", AL2);
                feld("R", R);
                feld("LAGEPFEIL", LAGEPFEIL);
            });
            g([&] { bild.KREIS(MPX, MPY, R, AL1 * GRAD, AL2 * GRAD, LAGEPFEIL, false); });
        }
        g([&] { bild.LINIENEINSTELLUNGEN(0, 0, 0); });
    }
}

} // namespace graphics
