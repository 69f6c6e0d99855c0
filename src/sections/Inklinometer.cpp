#include "sections/Inklinometer.h"

#include "data/clsDATEN.h"
#include "platform/vb/Errors.h"

#include <QHash>

#include <cmath>
#include <numbers>
#include <utility>

namespace sections {

namespace {

constexpr double kGrad = std::numbers::pi / 180.0;

// An accessor on a table of ZEP.mdb; false when the file is missing.
bool zep(clsDATEN& d, const QString& tabelle) { return geschwisterTabelle(d, QStringLiteral("ZEP"), tabelle); }

} // namespace

const InkAblesung* InkMessung::ablesung(int16_t lfdnr) const
{
    for (const InkAblesung& a : ablesungen)
        if (a.LFDNR == lfdnr)
            return &a;
    return nullptr;
}

const InkMessung& Inklinometermessungen::messung(int i) const
{
    if (i < 0 || i >= messungen_.size())
        vb::raise(vb::errSubscript);
    return messungen_.at(i);
}

int Inklinometermessungen::gruppenStart(int g) const
{
    if (g < 0 || g >= gruppenStart_.size())
        vb::raise(vb::errSubscript);
    return gruppenStart_.at(g);
}

int Inklinometermessungen::gruppeVon(int i) const
{
    messung(i); // range check
    int g = 0;
    while (g + 1 < gruppenStart_.size() && gruppenStart_.at(g + 1) <= i)
        ++g;
    return g;
}

void Inklinometermessungen::leeren()
{
    messungen_.clear();
    gruppenStart_.clear();
    KOV = 0;
    BEZPKT.clear();
}

Inklinometermessungen::Ergebnis Inklinometermessungen::lesen(const QString& KEN, int16_t ITYP, double b)
{
    leeren();
    const QString sMNR = QStringLiteral("MNR"), sLFDNR = QStringLiteral("LFDNR"), sLFDMNR = QStringLiteral("LFDMNR");

    // The record by its label: no row with that label is "not found".
    int32_t id = 0;
    switch (geschwisterId(QStringLiteral("ZEP"), KEN, id)) {
    case Suche::KeineDatenbank: return Ergebnis::KeineDatenbank;
    case Suche::NichtGefunden: return Ergebnis::NichtGefunden;
    case Suche::Gefunden: break;
    }

    clsDATEN e2, e3, e5, a2;
    if (!zep(e2, QStringLiteral("E2")) || !zep(e3, QStringLiteral("E3")) || !zep(e5, QStringLiteral("E5")) ||
        !zep(a2, QStringLiteral("A2")))
        return Ergebnis::KeineDatenbank;
    for (clsDATEN* d : {&e2, &e3, &e5, &a2})
        d->ESPIDW(id);

    auto fehler = [&] {
        leeren();
        return Ergebnis::Fehler;
    };

    // Each table is read column by column over all rows of the record, in
    // the order of its keys, and joined here.
    // The measurements in LFDMNR order, as far as they have rows.
    int16_t mini = 0, maxi = 0, an = 0;
    e5.INDEX(mini, maxi, an, sLFDMNR);
    QList<int16_t> mnr(an, 0);
    if (an > 0 && !e5.DTVIF(sMNR, mnr, sLFDMNR))
        return fehler();

    // E3: group and date of each measurement number (its first row).
    int16_t n3 = 0;
    e3.INDEX(mini, maxi, n3, sMNR);
    QList<int16_t> e3mnr(n3, 0), abschnitt(n3, 0);
    QList<double> datum(n3, 0.0);
    if (n3 > 0 && (!e3.DTVIF(sMNR, e3mnr, sMNR) || !e3.DTVIF(QStringLiteral("ABSCHNITT"), abschnitt, sMNR) ||
                   !e3.DTVAF(QStringLiteral("DATUM"), datum, sMNR)))
        return fehler();
    QHash<int16_t, int> e3zeile;
    for (int k = n3 - 1; k >= 0; --k)
        e3zeile.insert(e3mnr.at(k), k);

    // A2: every reading of the record, by measurement and reading number.
    int32_t nMin = 0, nMax = 0, na = 0;
    a2.INDEXL(nMin, nMax, na, sMNR);
    if (na > 32767)
        na = 32767; // the list readers count rows in 16 bits
    QList<int16_t> a2mnr(na, 0), lfdnr(na, 0);
    QList<float> z(na, 0.0f), wert(na, 0.0f), ri(na, 0.0f);
    if (na > 0) {
        bool ok = a2.DTVIF(sMNR, a2mnr, sMNR, {}, sLFDNR) && a2.DTVIF(sLFDNR, lfdnr, sMNR, {}, sLFDNR) &&
                  a2.DTVSF(QStringLiteral("Z"), z, sMNR, {}, sLFDNR);
        if (ok && ITYP == 1)
            ok = a2.DTVSF(QStringLiteral("R"), wert, sMNR, {}, sLFDNR) &&
                 a2.DTVSF(QStringLiteral("ALHV"), ri, sMNR, {}, sLFDNR);
        else if (ok && ITYP == 0)
            ok = a2.DTVSF(QStringLiteral("U"), wert, sMNR, {}, sLFDNR);
        if (!ok)
            return fehler();
    }
    // Where the readings of each measurement number begin and end.
    QHash<int16_t, std::pair<int, int>> bereich;
    for (int k = 0; k < na;) {
        int e = k + 1;
        while (e < na && a2mnr.at(e) == a2mnr.at(k))
            ++e;
        bereich.insert(a2mnr.at(k), {k, e});
        k = e;
    }

    double al = 0; // tube direction of a horizontal inclinometer
    bool alGelesen = false;
    for (int16_t m : mnr) {
        const auto zeile = e3zeile.constFind(m);
        const auto lesungen = bereich.constFind(m);
        if (zeile == e3zeile.cend() || lesungen == bereich.cend())
            continue; // no E3 row or no readings: a broken measurement
        InkMessung mess;
        mess.MNR = m;
        mess.ABSCHNITT = abschnitt.at(*zeile);
        mess.DATUM = datum.at(*zeile);
        if (ITYP == 0 && !alGelesen) {
            float w = 0;
            if (!e3.DTVS(QStringLiteral("AL"), w, sMNR, m))
                return fehler();
            al = w;
            alGelesen = true;
        }
        for (int j = lesungen->first; j < lesungen->second; ++j) {
            if (!mess.ablesungen.isEmpty() && mess.ablesungen.constLast().LFDNR == lfdnr.at(j))
                continue; // a doubled reading number is one reading
            InkAblesung a;
            a.LFDNR = lfdnr.at(j);
            a.Z = z.at(j);
            if (ITYP == 1) {
                a.RI = ri.at(j);
                a.D = float(double(wert.at(j)) * 1000.0 * std::cos(double(a.RI) * kGrad - b));
            } else if (ITYP == 0) {
                a.D = float(double(wert.at(j)) * 1000.0);
                a.Z = float(double(a.Z) * std::cos(al * kGrad - b));
            }
            mess.ablesungen.append(a);
        }

        if (messungen_.isEmpty()) {
            double kov = 0;
            if (!e3.DTVD(QStringLiteral("KOV"), kov, sMNR, m))
                return fehler();
            KOV = float(kov);
            gruppenStart_.append(0);
        } else if (mess.ABSCHNITT != messungen_.at(gruppenStart_.constLast()).ABSCHNITT) {
            gruppenStart_.append(int(messungen_.size()));
        }
        messungen_.append(mess);
    }
    if (messungen_.isEmpty()) {
        leeren();
        return Ergebnis::KeineMessungen;
    }
    if (!e2.DTVT(QStringLiteral("BEZPKT"), BEZPKT)) {
        leeren();
        return Ergebnis::Fehler;
    }
    return Ergebnis::Gelesen;
}

} // namespace sections
