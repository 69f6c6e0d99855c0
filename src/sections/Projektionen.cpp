/*
 * Reads a record's projection rows and finds the coordinates of the objects they point to. The
 * kind in a row selects the object table, and NR is matched against I1 there. The return value
 * reports only whether reading worked; an empty list or a false vorhanden is a normal answer.
 */
#include "sections/Projektionen.h"

#include "data/clsDATEN.h"

namespace sections {

QString objekttabelle(int16_t art)
{
    switch (art) {
    case Bohrung: return QStringLiteral("E4");
    case Sondierung: return QStringLiteral("E5");
    case Inklinometer: return QStringLiteral("E6");
    case Pegel: return QStringLiteral("E7");
    case Punktmarke: return QStringLiteral("E10");
    default: return QString();
    }
}

bool projektionenLesen(clsDATEN& E8, QList<E8Zeile>& zeilen)
{
    zeilen.clear();
    E8.ETABELLE(QStringLiteral("E8"));
    const QString I3 = QStringLiteral("I3");
    int16_t mini = 0, maxi = 0, an = 0;
    E8.INDEX(mini, maxi, an, I3);
    if (an < 1)
        return true;
    // Every column read in the same row order (by I3, then as stored).
    QList<int16_t> i3(an, 0), i1(an, 0), i2(an, 0), ken(an, 0), nr(an, 0);
    // Row k must mean the same record in all five lists, hence the shared sort column. Rows are
    // appended only after every read succeeded, so a failure leaves zeilen empty.
    if (!E8.DTVIF(I3, i3, I3) || !E8.DTVIF(QStringLiteral("I1"), i1, I3) || !E8.DTVIF(QStringLiteral("I2"), i2, I3) ||
        !E8.DTVIF(QStringLiteral("KEN"), ken, I3) || !E8.DTVIF(QStringLiteral("NR"), nr, I3))
        return false;
    for (int k = 0; k < an; ++k) {
        // Comparing with the last kept row is enough because I3 ascends: 1, 1, 2 yields two rows.
        if (!zeilen.isEmpty() && zeilen.constLast().I3 == i3.at(k))
            continue;
        zeilen.append({i3.at(k), i1.at(k), i2.at(k), ken.at(k), nr.at(k)});
    }
    return true;
}

bool objektLage(clsDATEN& d, int16_t art, int16_t nr, double& RW, double& HW, bool& vorhanden)
{
    // The cache ends with this call, so repeated calls read again.
    Objektlagen einmal;
    return einmal.lage(d, art, nr, RW, HW, vorhanden);
}

bool Objektlagen::lage(clsDATEN& d, int16_t art, int16_t nr, double& RW, double& HW, bool& vorhanden)
{
    vorhanden = false;
    RW = HW = 0;
    const QString tabelle = objekttabelle(art);
    if (tabelle.isEmpty())
        return true;
    const QString I1 = QStringLiteral("I1");
    vb::Variant rw, hw;
    if (!werte_.wert(d, tabelle, I1, nr, QStringLiteral("RW"), rw) ||
        !werte_.wert(d, tabelle, I1, nr, QStringLiteral("HW"), hw))
        return false;
    // A missing row reads as Empty, like a row without coordinates: not placed.
    if (rw.isNull() || rw.isEmpty() || hw.isNull() || hw.isEmpty())
        return true;
    // Assigned only once both values are present, so a lone easting leaves RW and HW at 0.
    RW = rw.toDouble();
    HW = hw.toDouble();
    vorhanden = true;
    return true;
}

} // namespace sections
