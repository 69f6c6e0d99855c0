// An inclinometer on the section: its measurements from the inclinometer
// database ZEP.mdb as curves of position or displacement at its station.
// The drawings walk the readings that exist: a reading number missing in a
// measurement or in its reference measurement is left out of the curve.

#include "sections/Schnittbild.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "platform/vb/Errors.h"
#include "sections/Darstellungsoptionen.h"

#include <algorithm>
#include <functional>

namespace sections {

using sections::InkAblesung;
using sections::InkMessung;
using Ergebnis = sections::Inklinometermessungen::Ergebnis;

namespace {

// Collects the points of one curve; drawn when it has any.
struct Kurve {
    QVector<float> x, y;
    void punkt(float X, float Y)
    {
        x.append(X);
        y.append(Y);
    }
    bool leer() const { return x.isEmpty(); }
};

// The curve of measurement i: PSTYP = colour index, drawn in that colour, its
// measurement number written where LAGETEXT says.
void kurveZeichnen(clsBILD& b, Kurve& k, const InkMessung& m, int16_t FARBE, int16_t LAGETEXT)
{
    if (k.leer())
        return;
    SingleFeld x(k.x), y(k.y);
    b.POLYGON(x, y, 0, FARBE, 0, QString::number(m.MNR), LAGETEXT, 0, true);
}

// The black reference line between two points.
void bezugslinie(clsBILD& b, float X1, float Y1, float X2, float Y2)
{
    SingleFeld x{X1, X2}, y{Y1, Y2};
    b.POLYGON(x, y, 0, 7, 0, QString(), 0, 0, true);
}

// Calls f(reading of m, reading of r) for the reading numbers from von to bis
// (either direction) that both measurements have.
void ueberAblesungen(const InkMessung& m, const InkMessung& r, int von, int bis,
                     const std::function<void(const InkAblesung&, const InkAblesung&)>& f)
{
    const int schritt = von <= bis ? 1 : -1;
    for (int j = von;; j += schritt) {
        const InkAblesung* a = m.ablesung(int16_t(j));
        const InkAblesung* ar = r.ablesung(int16_t(j));
        if (a && ar)
            f(*a, *ar);
        if (j == bis)
            break;
    }
}

// The black reference line at the end of each drawing. Horizontal
// inclinometer: down from the reference height at the drawing's station by
// the last measurement's value at the tube's start. Vertical: from the first
// to the last measurement at the first measurement's last reading
// ("Fußpunkt") or, at the reference height, at its first reading
// ("Kopfpunkt"); no line for another reference point, nor when the last
// measurement lacks that reading.
void bezugslinie(clsBILD& b, const sections::Inklinometermessungen& ms, float X0, float s, int16_t ITYP,
                 const QString& BEZPKT, float MX, float MY)
{
    const InkMessung& erste = ms.messung(0);
    const InkMessung& letzte = ms.messung(ms.AN() - 1);
    if (ITYP == 0) {
        const InkAblesung* a = letzte.ablesung(0);
        const float D = a ? a->D : letzte.ablesungen.constFirst().D;
        bezugslinie(b, X0, ms.KOV, X0, ms.KOV - D / s * MY);
        return;
    }
    if (ITYP != 1)
        return;
    const bool fuss = BEZPKT == QStringLiteral("Fußpunkt");
    if (!fuss && BEZPKT != QStringLiteral("Kopfpunkt"))
        return;
    const int16_t r = fuss ? erste.letzteAblesung() : erste.ersteAblesung();
    const InkAblesung* a0 = erste.ablesung(r);
    const InkAblesung* a1 = letzte.ablesung(r);
    if (!a0 || !a1)
        return;
    bezugslinie(b, X0 + a0->D / s * MX, fuss ? a0->Z : ms.KOV, X0 + a1->D / s * MX, fuss ? a1->Z : ms.KOV);
}

} // namespace

void Schnittbild::VINC(int16_t I3, float L, float B, int16_t NR, int16_t FARBE, int16_t ITYP, float VMH, float VMV)
{
    clsBILD* b = flaeche();
    if (!b)
        return;
    vb::Guard g(QStringLiteral("VINC, mdiSEITE2"), vb::errorPrefix(data::runState().SPRACHE == 1));
    const QString sI1 = QStringLiteral("I1"), sI3 = QStringLiteral("I3");
    float VTH = 0, VTV = 0, VP = 0, H = 0;
    QString KEN;
    sections::OptionenE9_3 opt;
    g([&] {
        daten.A2->ETABELLE(QStringLiteral("A2"));
        daten.A2->DTVS(QStringLiteral("VTH"), VTH, sI3, I3);
        daten.A2->DTVS(QStringLiteral("VTV"), VTV, sI3, I3);
        daten.A2->DTVS(QStringLiteral("VP"), VP, sI3, I3);
    });
    g([&] {
        daten.E6->ETABELLE(QStringLiteral("E6"));
        daten.E6->DTVT(QStringLiteral("KEN"), KEN, sI1, NR);
        daten.E6->DTVS(QStringLiteral("H"), H, sI1, NR);
    });
    g([&] { opt.lesen(*daten.E9_3); });
    if (g.cancelled())
        return;

    // The drawing that shows the readings, and the scale it divides by.
    const bool lage = opt.BOV == 0 && (ITYP == 0 || ITYP == 1);
    const bool versch = opt.BOV == 1 && (ITYP == 0 || ITYP == 1);
    const float s = ITYP == 0 ? VMH : VMV;
    if ((lage || versch) && massstabUngueltig(s, ITYP == 0 ? QStringLiteral("VMH") : QStringLiteral("VMV")))
        return;

    // Without its database, its record or a measurement with readings the
    // inclinometer is left out.
    Ergebnis e = Ergebnis::Fehler;
    g([&] { e = messungen.lesen(KEN, ITYP, B); });
    if (e == Ergebnis::KeineDatenbank)
        fehlendeDatenbanken.melden(QStringLiteral("ZEP"));
    if (e != Ergebnis::Gelesen || g.cancelled())
        return;

    const float X = L + VP * MX;
    g([&] {
        if (lage)
            LAGE_VINC(X, s, ITYP, FARBE, messungen.BEZPKT);
        else if (versch && ITYP == 0)
            VERSCH_HINC(X, s, FARBE);
        else if (versch)
            VERSCH_VINC(X, s, FARBE, messungen.BEZPKT);
    });

    g([&] { objektMarke(L, YMAX - 5 * MY, 0, FARBE); });
    if (VP != 0) {
        g([&] { objektMarke(L, H, 0, FARBE); });
        g([&] { objektPfeil(L, messungen.KOV, X, messungen.KOV); });
    }
    if (opt.BOKEN != 1)
        return;
    g([&] { objektKennung(L, VTH, VTV, KEN); });
    if (opt.BODAT != 1)
        return;
    auto datumszeile = [&](const InkMessung& m) {
        return QStringLiteral("MNr. ") + QString::number(m.MNR) + QStringLiteral("; ") + vb::dateToText(m.DATUM);
    };
    g([&] { objektZeile(L, VTH, VTV, 8, datumszeile(messungen.messung(0))); });
    g([&] { objektZeile(L, VTH, VTV, 11, datumszeile(messungen.messung(messungen.AN() - 1))); });
}

void Schnittbild::LAGE_VINC(float X0, float s, int16_t ITYP, int16_t FARBE, const QString& BEZPKT)
{
    clsBILD* b = flaeche();
    if (!b || !(s > 0) || messungen.AN() < 1)
        return;
    vb::Guard g(QStringLiteral("Sub LAGE_VINC, mdiSEITE2"), vb::errorPrefix(data::runState().SPRACHE == 1));
    for (int i = 0; i < messungen.AN() && !g.cancelled(); ++i) {
        g([&] {
            const InkMessung& m = messungen.messung(i);
            Kurve k;
            if (ITYP == 0) {
                // Along the tube, in ascending reading order.
                for (const InkAblesung& a : m.ablesungen)
                    k.punkt(X0 + a.Z, messungen.KOV - a.D / s * MY);
            } else if (ITYP == 1) {
                // The reading's Z is its height; from the last reading up.
                for (auto a = m.ablesungen.crbegin(); a != m.ablesungen.crend(); ++a)
                    k.punkt(X0 + a->D / s * MX, a->Z);
            }
            kurveZeichnen(*b, k, m, FARBE, 1);
        });
    }
    g([&] { bezugslinie(*b, messungen, X0, s, ITYP, BEZPKT, MX, MY); });
}

void Schnittbild::VERSCH_HINC(float X0, float s, int16_t FARBE)
{
    clsBILD* b = flaeche();
    if (!b || !(s > 0) || messungen.AN() < 1)
        return;
    vb::Guard g(QStringLiteral("Sub VERSCH_HINC, mdiSEITE2"), vb::errorPrefix(data::runState().SPRACHE == 1));
    const float KOV = messungen.KOV;
    // Readings of m from reading number j on, relative to reference r, as far
    // as both reach; j ends on the last reading taken, where the next piece begins.
    auto stueck = [&](const InkMessung& m, const InkMessung& r, int& j, int16_t LAGETEXT) {
        const int bis = std::min<int>(r.letzteAblesung(), m.letzteAblesung());
        Kurve k;
        if (j <= bis)
            ueberAblesungen(m, r, j, bis, [&](const InkAblesung& a, const InkAblesung& ar) {
                k.punkt(X0 + a.Z, KOV - (a.D - ar.D) / s * MY);
            });
        kurveZeichnen(*b, k, m, FARBE, LAGETEXT);
        j = j <= bis ? bis : j - 1;
    };
    bool gekuerzt = false;
    for (int i = 0; i < messungen.AN() && !g.cancelled(); ++i) {
        g([&] {
            const InkMessung& m = messungen.messung(i);
            // The group index counts the groups as they follow one another.
            const int k = messungen.gruppeVon(i);
            int j = m.ersteAblesung();
            if (k == 0) {
                // Group 0: relative to measurement 0.
                stueck(m, messungen.messung(0), j, 1);
                return;
            }
            const InkMessung& vorige = messungen.messung(i - 1);
            if (m.letzteAblesung() < vorige.letzteAblesung() || gekuerzt) {
                // A tube shorter than before: only the pieces it still reaches.
                gekuerzt = true;
                int t = k;
                while (t > 0 && m.letzteAblesung() <= messungen.messung(messungen.gruppenStart(t - 1)).letzteAblesung())
                    --t;
                for (int p = 0; p <= t; ++p)
                    stueck(m, messungen.messung(messungen.gruppenStart(p)), j, 1);
            } else {
                for (int p = 0; p <= k; ++p)
                    stueck(m, messungen.messung(messungen.gruppenStart(p)), j, 0);
            }
        });
    }
    g([&] { bezugslinie(*b, messungen, X0, s, 0, QString(), MX, MY); });
}

void Schnittbild::VERSCH_VINC(float X0, float s, int16_t FARBE, const QString& BEZPKT)
{
    clsBILD* b = flaeche();
    if (!b || !(s > 0) || messungen.AN() < 1)
        return;
    vb::Guard g(QStringLiteral("Sub VERSCH_VINC, mdiSEITE2"), vb::errorPrefix(data::runState().SPRACHE == 1));
    for (int i = 0; i < messungen.AN() && !g.cancelled(); ++i) {
        g([&] {
            const InkMessung& m = messungen.messung(i);
            const int k = messungen.gruppeVon(i);
            // From the last reading down; each group's piece ends at the
            // first reading of its reference measurement, one short of it for
            // every group but the measurement's own.
            int j = m.letzteAblesung();
            for (int p = 0; p <= k; ++p) {
                const InkMessung& r = messungen.messung(messungen.gruppenStart(p));
                const int lo = r.ersteAblesung() + (p < k ? 1 : 0);
                Kurve kurve;
                if (j >= lo) {
                    ueberAblesungen(m, r, j, lo, [&](const InkAblesung& a, const InkAblesung& ar) {
                        kurve.punkt(X0 + (a.D - ar.D) / s * MX, a.Z);
                    });
                    j = lo;
                } else {
                    ++j;
                }
                kurveZeichnen(*b, kurve, m, FARBE, 1);
            }
        });
    }
    g([&] { bezugslinie(*b, messungen, X0, s, 1, BEZPKT, MX, MY); });
}

} // namespace sections
