#include "sections/Inklinometer.h"

#include "data/clsDATEN.h"
#include "platform/ui/Dialogs.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <cmath>
#include <numbers>

namespace sections {

namespace {

constexpr double kGrad = std::numbers::pi / 180.0;

// An accessor on a table of ZEP.mdb; false when the file is missing (the
// accessor would fall back on the project's own tables of the same name).
bool zep(clsDATEN& d, const QString& tabelle)
{
    bool da = false;
    d.EMDB(QStringLiteral("ZEP"), da);
    d.ETABELLE(tabelle);
    return da;
}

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
    const QString sMNR = QStringLiteral("MNR"), sLFDNR = QStringLiteral("LFDNR"),
                  sLFDMNR = QStringLiteral("LFDMNR");

    // The record by its label: no row with that label is "not found".
    clsDATEN e1;
    if (!zep(e1, QStringLiteral("E1")))
        return Ergebnis::KeineDatenbank;
    e1.ESPID(QString());
    e1.ESPK1(QStringLiteral("KEN"));
    e1.ESPK1W(KEN);
    int32_t idMin = 0, idMax = 0, treffer = 0;
    e1.INDEXL(idMin, idMax, treffer, QStringLiteral("ID"));
    if (treffer < 1 || KEN.isEmpty())
        return Ergebnis::NichtGefunden;
    const int32_t id = idMin;

    clsDATEN e2, e3, e5, a2;
    if (!zep(e2, QStringLiteral("E2")) || !zep(e3, QStringLiteral("E3")) || !zep(e5, QStringLiteral("E5")) ||
        !zep(a2, QStringLiteral("A2")))
        return Ergebnis::KeineDatenbank;
    for (clsDATEN* d : {&e2, &e3, &e5, &a2})
        d->ESPIDW(id);

    // The measurements in LFDMNR order, as far as they have rows.
    int16_t mini = 0, maxi = 0, an = 0;
    e5.INDEX(mini, maxi, an, sLFDMNR);
    QList<int16_t> mnr(an, 0);
    if (an > 0 && !e5.DTVIF(sMNR, mnr, sLFDMNR))
        return Ergebnis::Fehler;

    double al = 0; // tube direction of a horizontal inclinometer
    bool alGelesen = false;
    auto fehler = [&] {
        leeren();
        return Ergebnis::Fehler;
    };
    for (int16_t m : mnr) {
        InkMessung mess;
        mess.MNR = m;
        vb::VariantList gibt;
        if (!e3.DTVCOL(sMNR, gibt, sMNR, m))
            return fehler();
        if (gibt.isEmpty())
            continue; // no E3 row: a broken measurement
        if (!e3.DTVI(QStringLiteral("ABSCHNITT"), mess.ABSCHNITT, sMNR, m) ||
            !e3.DTVA(QStringLiteral("DATUM"), mess.DATUM, sMNR, m))
            return fehler();
        if (ITYP == 0 && !alGelesen) {
            float w = 0;
            if (!e3.DTVS(QStringLiteral("AL"), w, sMNR, m))
                return fehler();
            al = w;
            alGelesen = true;
        }

        int16_t j0 = 0, j1 = 0, n = 0;
        a2.INDEX(j0, j1, n, sMNR, m, sLFDNR);
        if (n < 1)
            continue; // no readings
        QList<int16_t> lfdnr(n, 0);
        QList<float> z(n, 0.0f), wert(n, 0.0f), ri(n, 0.0f);
        if (!a2.DTVIF(sLFDNR, lfdnr, sMNR, m, sLFDNR) || !a2.DTVSF(QStringLiteral("Z"), z, sMNR, m, sLFDNR))
            return fehler();
        if (ITYP == 1) {
            if (!a2.DTVSF(QStringLiteral("R"), wert, sMNR, m, sLFDNR) ||
                !a2.DTVSF(QStringLiteral("ALHV"), ri, sMNR, m, sLFDNR))
                return fehler();
        } else if (ITYP == 0) {
            if (!a2.DTVSF(QStringLiteral("U"), wert, sMNR, m, sLFDNR))
                return fehler();
        }
        for (int j = 0; j < n; ++j) {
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

void FehlendeDatenbanken::melden(const QString& name)
{
    if (gemeldet_.contains(name))
        return;
    gemeldet_.insert(name);
    ui::MsgBox(vb::text(QStringLiteral("Die Datenbank %1.mdb fehlt im Projektordner; ihre Objekte werden im "
                                       "Schnitt nicht dargestellt."),
                        QStringLiteral("The database %1.mdb is missing from the project folder; its objects are "
                                       "not shown on the section."))
                   .arg(name),
               ui::vbOKOnly | ui::vbInformation, QStringLiteral("HINWEIS"));
}

} // namespace sections
