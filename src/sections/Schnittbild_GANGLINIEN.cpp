// A hydrograph gauge on the section: its measured series from the hydrograph
// database MILVANE.mdb as a small time diagram standing at its station.

#include "sections/Schnittbild_Zeichnung.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "graphics/Schritte.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Format.h"
#include "sections/Darstellungsoptionen.h"

#include <algorithm>
#include <cmath>

namespace sections {

namespace {

// What a gauge's drawing reads of its rows: the gauge (E7), its offsets (A2)
// and its scales (A3): ZM calendar days and, for kind 2, QM l/s per mm.
struct Pegel {
    int16_t GTYP = 0;
    float L = 0; // the station
    QString KEN, KENMG;
    float KOTEP = 0, KOTEFO = 0, KOTEFU = 0, VP = 0, VTH = 0, VTV = 0, ZM = 0, QM = 0;
};

// The series as drawn: values to heights, time to the right from the
// station shifted by VP, 1 mm of paper for ZM calendar days.
struct Kurve {
    SingleFeld X, W;
    int n = 0; // the last index
    float x0 = 0, w0 = 0, xn = 0, wMax = 0, wMin = 0;
};

Kurve kurveRechnen(const Pegel& p, const QList<float>& WERT, const QList<double>& DATUM, float MX, float MY)
{
    Kurve k;
    k.n = int(WERT.size()) - 1;
    k.X.ReDim(0, k.n);
    k.W.ReDim(0, k.n);
    const double tag0 = std::floor(DATUM.at(0));
    for (int i = 0; i <= k.n; ++i) {
        float w = WERT.at(i);
        if (p.GTYP == 1)
            w = w / 10 + p.KOTEP;
        else if (p.GTYP == 2)
            w = w / p.QM * MY + p.KOTEP;
        k.W(i) = w;
        k.X(i) = p.L + p.VP * MX + float(std::floor(DATUM.at(i)) - tag0) / p.ZM * MX;
    }
    k.x0 = k.X(0);
    k.w0 = k.W(0);
    k.xn = k.X(k.n);
    k.wMax = *std::max_element(k.W.werte().cbegin(), k.W.werte().cend());
    k.wMin = *std::min_element(k.W.werte().cbegin(), k.W.werte().cend());
    return k;
}

// One line of two points, with point marks and arrows as POLYGON draws them.
void strecke(clsBILD& b, float x1, float y1, float x2, float y2, int16_t PSIT = 0, int16_t PSTYP = 0,
             int16_t LAGEPFEIL = 0)
{
    SingleFeld A{x1, x2}, B{y1, y2};
    b.POLYGON(A, B, PSIT, PSTYP, 0, QString(), 0, LAGEPFEIL);
}

} // namespace

QVector<float> achsenStriche(float basis, float M, float ende, float fensterMin, float fensterMax)
{
    QVector<float> striche;
    // A picture without scale has no ticks.
    if (!(M > 0))
        return striche;
    // The range and the window one step longer: the ticks' own tests end them
    // where they always ended.
    const graphics::Schritte s(basis, 5 * M, double(ende) + 5 * M, fensterMin, double(fensterMax) + 5 * M);
    for (const int64_t m : s.nummern()) {
        const float v = basis + 5 * float(m) * M;
        if (m >= 1 && v <= ende && v <= fensterMax)
            striche.append(v);
    }
    return striche;
}

namespace {

// The value axis at the first value's time, by the gauge's kind.
void wertachseZeichnen(vb::Guard& g, clsBILD& b, const Schnittbild& seite, const Pegel& p, const Kurve& k)
{
    const float MX = seite.MX, MY = seite.MY, x0 = k.x0, KOTEP = p.KOTEP;
    switch (p.GTYP) {
    case 0:
        // Pipe from its top to the filter, then the filter dotted.
        g([&] { strecke(b, x0, KOTEP, x0, p.KOTEFO, -1, 2, 2); });
        g([&] { b.TEXT(x0, KOTEP + 1 * MY, QStringLiteral("z[m]"), 1, 0, 1, 2); });
        g([&] { b.LINIENEINSTELLUNGEN(2); });
        g([&] { strecke(b, x0, p.KOTEFU, x0, p.KOTEFO); });
        g([&] { b.LINIENEINSTELLUNGEN(); });
        break;
    case 1: {
        g([&] {
            SingleFeld A{x0}, B{KOTEP};
            b.POLYGON(A, B, 1, 6);
        });
        const float oben = std::max(KOTEP, k.wMax), unten = std::min(KOTEP, k.wMin);
        g([&] { strecke(b, x0, oben, x0, unten, 0, 0, 2); });
        g([&] { b.TEXT(x0, oben + 1 * MY, QStringLiteral("z[m]"), 1, 0, 1, 2); });
        break;
    }
    case 2: {
        // Zero flow at the pipe top, 5 mm of paper per 5 QM.
        const float oben = std::max(KOTEP, k.wMax) + 5 * MY;
        g([&] { strecke(b, x0, KOTEP, x0, oben, -1, 1, 1); });
        g([&] { b.TEXT(x0, oben + 1 * MY, QStringLiteral("[l/s]"), 1, 0, 1, 2); });
        g([&] {
            for (const float h : achsenStriche(KOTEP, MY, oben - 2 * MY, seite.YMIN, seite.YMAX))
                strecke(b, x0, h, x0 - 0.7f * MX, h);
        });
        break;
    }
    default: break;
    }
}

// The time axis at the first value's height, a tick every 5 mm.
void zeitachseZeichnen(vb::Guard& g, clsBILD& b, const Schnittbild& seite, const Kurve& k)
{
    const float MX = seite.MX, MY = seite.MY, x0 = k.x0, w0 = k.w0, xn = k.xn;
    g([&] { strecke(b, x0, w0, xn + 5 * MX, w0, 0, 0, 1); });
    g([&] { b.TEXT(xn + 6 * MX, w0, QStringLiteral("[d]"), 1); });
    g([&] {
        for (const float x : achsenStriche(x0, MX, xn + 2 * MX, seite.XMIN, seite.XMAX))
            strecke(b, x, w0, x, w0 - 0.7f * MY);
    });
}

// Scale bars under the dates beside the label: 5 mm of time, for kind 2
// also 5 mm of quantity.
void massstaebeZeichnen(vb::Guard& g, clsBILD& b, const Schnittbild& seite, const Pegel& p)
{
    const float MX = seite.MX, MY = seite.MY, YMAX = seite.YMAX;
    const float a = p.L + p.VTH * MX;
    const float xb = p.VTH >= 0 ? a : a - 10 * MX;
    const float yb = YMAX + (p.VTV - 13) * MY;
    g([&] {
        strecke(b, xb, yb, xb, yb - 0.7f * MY);
        strecke(b, xb, yb, xb + 5 * MX, yb);
        strecke(b, xb + 5 * MX, yb, xb + 5 * MX, yb - 0.7f * MY);
    });
    g([&] {
        const QString zahl = vb::Format(5.0 * p.ZM, QStringLiteral("#0"));
        if (p.VTH >= 0)
            b.TEXT(xb + 0.5f * MX, yb - 1.5f * MY, zahl + QStringLiteral("   Tage"), 1, 0, 0, 1);
        else
            b.TEXT(xb + 11 * MX, yb - 1.5f * MY, zahl + QStringLiteral(" Tage"), 1, 0, 2, 1);
    });
    if (p.GTYP != 2)
        return;
    const float yq = YMAX + (p.VTV - 16) * MY;
    g([&] {
        strecke(b, xb, yq, xb + 0.7f * MX, yq);
        strecke(b, xb, yq, xb, yq - 5 * MY);
        strecke(b, xb, yq - 5 * MY, xb + 0.7f * MX, yq - 5 * MY);
    });
    g([&] {
        b.TEXT(xb + 0.5f * MX, yq - 2.5f * MY, vb::Format(5.0 * p.QM, QStringLiteral("#0")) + QStringLiteral(" [l/s]"),
               1, 0, 0, 1);
    });
}

} // namespace

void Schnittbild::GANGLINIEN(int16_t I3, float L, int16_t NR, int16_t FARBE, int16_t GTYP)
{
    clsBILD* b = flaeche();
    if (!b)
        return;
    vb::Guard g(QStringLiteral("Sub GANGLINIEN, mdiSEITE2"), vb::errorPrefix(data::runState().SPRACHE == 1));
    const QString sI1 = QStringLiteral("I1"), sI2 = QStringLiteral("I2"), sI3 = QStringLiteral("I3");
    Pegel p;
    p.GTYP = GTYP;
    p.L = L;
    // The record's rows and options, read once a drawing.
    std::shared_ptr<TeskaroZugriffe> nurDiesesObjekt;
    TeskaroZugriffe& z = TeskaroZugriffe::von(zeichnetGerade_ ? teskaro_ : nurDiesesObjekt);
    auto& werte = z.werte;
    g([&] {
        const QString sE7 = QStringLiteral("E7");
        werte.T(*daten.E7, sE7, sI1, NR, QStringLiteral("KEN"), p.KEN);
        werte.T(*daten.E7, sE7, sI1, NR, QStringLiteral("KENMG"), p.KENMG);
        werte.S(*daten.E7, sE7, sI1, NR, QStringLiteral("KOTEP"), p.KOTEP);
        werte.S(*daten.E7, sE7, sI1, NR, QStringLiteral("KOTEFO"), p.KOTEFO);
        werte.S(*daten.E7, sE7, sI1, NR, QStringLiteral("KOTEFU"), p.KOTEFU);
    });
    // The scales of this projection's hydrograph: its A3 row by projection
    // number (two projections of one series each have their own).
    g([&] {
        const QString sA3 = QStringLiteral("A3");
        werte.S(*daten.A3, sA3, sI3, I3, QStringLiteral("ZM"), p.ZM);
        if (GTYP == 2)
            werte.S(*daten.A3, sA3, sI3, I3, QStringLiteral("QM"), p.QM);
    });
    if (g.cancelled() || massstabUngueltig(p.ZM, QStringLiteral("ZM")) ||
        (GTYP == 2 && massstabUngueltig(p.QM, QStringLiteral("QM"))))
        return;

    const auto* milvane = TeskaroZugriffe::oeffnen(*this, z.milvane, QStringLiteral("MILVANE"), {"E1", "E3", "E9"});
    if (!milvane)
        return;
    clsDATEN &e1 = *milvane->at(0), &e3 = *milvane->at(1), &e9 = *milvane->at(2);

    // The gauge's record, its series and the values that have rows, in the
    // order of their numbers. A gauge, series or value that is not there
    // leaves the gauge out.
    QList<float> WERT;
    QList<double> DATUM;
    g([&] {
        int32_t id = 0;
        if (!TeskaroZugriffe::suchen(*this, z.milvane, e1, p.KEN, id))
            return;
        e3.ESPIDW(id);
        e9.ESPIDW(id);
        e9.ESPK1(QStringLiteral("KENMG"));
        e9.ESPK1W(p.KENMG);
        int16_t serie = 0, maxi = 0, an = 0;
        e9.INDEX(serie, maxi, an, sI2);
        e9.ESPK1(QString());
        if (an < 1 || p.KENMG.isEmpty())
            return;
        // Value numbers are 32-bit; the list readers take at most 32767 rows.
        int32_t mini = 0, hoechste = 0, werte = 0;
        e3.INDEXL(mini, hoechste, werte, sI2, serie, sI3);
        werte = std::min<int32_t>(werte, 32767);
        if (werte < 1)
            return;
        QList<float> w(werte, 0.0f);
        QList<double> d(werte, 0.0);
        if (e3.DTVSF(QStringLiteral("WERT"), w, sI2, serie, sI3) &&
            e3.DTVAF(QStringLiteral("DATUM"), d, sI2, serie, sI3)) {
            WERT = w;
            DATUM = d;
        }
    });
    if (WERT.isEmpty() || g.cancelled())
        return;
    g([&] {
        const QString sA2 = QStringLiteral("A2");
        werte.S(*daten.A2, sA2, sI3, I3, QStringLiteral("VP"), p.VP);
        werte.S(*daten.A2, sA2, sI3, I3, QStringLiteral("VTH"), p.VTH);
        werte.S(*daten.A2, sA2, sI3, I3, QStringLiteral("VTV"), p.VTV);
    });

    Kurve k = kurveRechnen(p, WERT, DATUM, MX, MY);
    g([&] { b->SCHRIFTEINSTELLUNGEN(QString(), 7); });
    g([&] { b->POLYGON(k.X, k.W, 0, FARBE, 0, QString(), 0, 0, true); });
    wertachseZeichnen(g, *b, *this, p, k);
    zeitachseZeichnen(g, *b, *this, k);

    const int16_t marke = GTYP == 0 || GTYP == 1 ? 2 : GTYP == 2 ? 1 : -1;
    g([&] {
        if (marke >= 0)
            objektMarke(L, YMAX - 5 * MY, marke, FARBE);
    });
    if (p.VP != 0) {
        g([&] {
            if (marke >= 0)
                objektMarke(L, p.KOTEP, marke, FARBE);
        });
        g([&] { objektPfeil(L, p.KOTEP, L + p.VP * MX, p.KOTEP); });
    }

    if (!z.e9_4) {
        sections::OptionenE9_4 gelesen;
        g([&] { gelesen.lesen(*daten.E9_4); });
        z.e9_4 = gelesen;
    }
    const sections::OptionenE9_4& opt = *z.e9_4;
    if (opt.BOKEN != 1)
        return;
    g([&] { objektKennung(L, p.VTH, p.VTV, p.KEN + QStringLiteral(", ") + p.KENMG); });
    if (opt.BODAT != 1)
        return;
    g([&] { objektZeile(L, p.VTH, p.VTV, 8, vb::dateToText(DATUM.at(0))); });
    g([&] { objektZeile(L, p.VTH, p.VTV, 11, vb::dateToText(DATUM.at(k.n))); });
    massstaebeZeichnen(g, *b, *this, p);
}

} // namespace sections
