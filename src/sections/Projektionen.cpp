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

bool projektionsnummern(clsDATEN& E8, QList<int16_t>& nummern)
{
    nummern.clear();
    E8.ETABELLE(QStringLiteral("E8"));
    const QString I3 = QStringLiteral("I3");
    vb::VariantList werte;
    if (!E8.DTVCOL(I3, werte, I3))
        return false;
    for (const vb::Variant& v : werte) {
        const int16_t n = v.toInteger();
        if (nummern.isEmpty() || nummern.constLast() != n)
            nummern.append(n);
    }
    return true;
}

bool projektionLesen(clsDATEN& E8, int16_t I3, E8Zeile& z)
{
    E8.ETABELLE(QStringLiteral("E8"));
    const QString sI3 = QStringLiteral("I3");
    z.I3 = I3;
    return E8.DTVI(QStringLiteral("I1"), z.I1, sI3, I3) && E8.DTVI(QStringLiteral("I2"), z.I2, sI3, I3) &&
           E8.DTVI(QStringLiteral("KEN"), z.KEN, sI3, I3) && E8.DTVI(QStringLiteral("NR"), z.NR, sI3, I3);
}

bool zeileVorhanden(clsDATEN& d, const QString& tabelle, int16_t nr)
{
    d.ETABELLE(tabelle);
    const QString I1 = QStringLiteral("I1");
    int16_t mini = 0, maxi = 0, an = 0;
    d.INDEX(mini, maxi, an, I1, nr, I1);
    return an > 0;
}

bool objektLage(clsDATEN& d, int16_t art, int16_t nr, double& RW, double& HW, bool& vorhanden)
{
    vorhanden = false;
    RW = HW = 0;
    const QString tabelle = objekttabelle(art);
    if (tabelle.isEmpty() || !zeileVorhanden(d, tabelle, nr))
        return true;
    const QString I1 = QStringLiteral("I1");
    vb::Variant rw, hw;
    if (!d.DTVV(QStringLiteral("RW"), rw, I1, nr) || !d.DTVV(QStringLiteral("HW"), hw, I1, nr))
        return false;
    if (rw.isNull() || rw.isEmpty() || hw.isNull() || hw.isEmpty())
        return true;
    RW = rw.toDouble();
    HW = hw.toDouble();
    vorhanden = true;
    return true;
}

} // namespace sections
