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
    if (!E8.DTVIF(I3, i3, I3) || !E8.DTVIF(QStringLiteral("I1"), i1, I3) || !E8.DTVIF(QStringLiteral("I2"), i2, I3) ||
        !E8.DTVIF(QStringLiteral("KEN"), ken, I3) || !E8.DTVIF(QStringLiteral("NR"), nr, I3))
        return false;
    for (int k = 0; k < an; ++k) {
        if (!zeilen.isEmpty() && zeilen.constLast().I3 == i3.at(k))
            continue;
        zeilen.append({i3.at(k), i1.at(k), i2.at(k), ken.at(k), nr.at(k)});
    }
    return true;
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
    auto it = tabellen_.find(art);
    if (it == tabellen_.end()) {
        Tabelle t;
        d.ETABELLE(tabelle);
        const QString I1 = QStringLiteral("I1");
        int16_t mini = 0, maxi = 0, an = 0;
        d.INDEX(mini, maxi, an, I1);
        QList<int16_t> nummern(qMax<int16_t>(an, 0), 0);
        vb::VariantList rw(nummern.size()), hw(nummern.size());
        // Every list in the same row order (by I1, then as stored).
        t.ok = an < 1 || (d.DTVIF(I1, nummern, I1) && d.DTVVF(QStringLiteral("RW"), rw, I1) &&
                          d.DTVVF(QStringLiteral("HW"), hw, I1));
        for (qsizetype k = 0; t.ok && k < nummern.size(); ++k) {
            if (t.zeilen.contains(nummern.at(k)))
                continue;
            Ort o;
            const vb::Variant& x = rw.at(k);
            const vb::Variant& y = hw.at(k);
            o.vorhanden = !(x.isNull() || x.isEmpty() || y.isNull() || y.isEmpty());
            if (o.vorhanden) {
                o.RW = x.toDouble();
                o.HW = y.toDouble();
            }
            t.zeilen.insert(nummern.at(k), o);
        }
        it = tabellen_.insert(art, t);
    }
    if (!it->ok)
        return false;
    const auto z = it->zeilen.constFind(nr);
    if (z == it->zeilen.constEnd() || !z->vorhanden)
        return true;
    RW = z->RW;
    HW = z->HW;
    vorhanden = true;
    return true;
}

} // namespace sections
