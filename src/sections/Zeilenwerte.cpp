/*
 * Answers single-value reads from columns held in memory. The first request for a column reads its
 * rows through the accessor and stores them by number; later requests for any number of that
 * column need no database access. S and T go through the same wert call and only convert the
 * result.
 */
#include "sections/Zeilenwerte.h"

#include "data/clsDATEN.h"

namespace sections {

bool Zeilenwerte::wert(clsDATEN& d, const QString& tabelle, const QString& schluessel, int16_t nr,
                       const QString& spalte, vb::Variant& wert)
{
    wert = vb::Variant();
    // The row number isn't part of the cache key, because one entry holds the whole column.
    const QString name = tabelle + u'/' + schluessel + u'/' + spalte;
    auto it = spalten_.find(name);
    if (it == spalten_.end()) {
        Spalte s;
        d.ETABELLE(tabelle);
        int16_t mini = 0, maxi = 0, an = 0;
        d.INDEX(mini, maxi, an, schluessel);
        // Both lists get the row count INDEX reports; a negative count becomes an empty list.
        QList<int16_t> nummern(qMax<int16_t>(an, 0), 0);
        vb::VariantList werte(nummern.size());
        // Both lists in the same row order (by the key, then as stored).
        s.ok = an < 1 || (d.DTVIF(schluessel, nummern, schluessel) && d.DTVVF(spalte, werte, schluessel));
        for (qsizetype k = 0; s.ok && k < nummern.size(); ++k) {
            // Rows sharing a number arrive in stored order, so keeping the first insert lets the
            // first row count.
            if (!s.werte.contains(nummern.at(k)))
                s.werte.insert(nummern.at(k), werte.at(k));
        }
        // A column that failed is stored too, with ok false, so later requests fail without
        // reading again.
        it = spalten_.insert(name, s);
    }
    if (!it->ok)
        return false;
    wert = it->werte.value(nr);
    return true;
}

namespace {

template <class T>
bool umgewandelt(Zeilenwerte& z, clsDATEN& d, const QString& tabelle, const QString& schluessel, int16_t nr,
                 const QString& spalte, T& ziel, T (vb::Variant::*umwandeln)() const)
{
    vb::Variant v;
    if (!z.wert(d, tabelle, schluessel, nr, spalte, v))
        return false;
    ziel = (v.*umwandeln)();
    return true;
}

} // namespace

bool Zeilenwerte::S(clsDATEN& d, const QString& tabelle, const QString& schluessel, int16_t nr, const QString& spalte,
                    float& ziel)
{
    return umgewandelt(*this, d, tabelle, schluessel, nr, spalte, ziel, &vb::Variant::toSingle);
}

bool Zeilenwerte::T(clsDATEN& d, const QString& tabelle, const QString& schluessel, int16_t nr, const QString& spalte,
                    QString& ziel)
{
    return umgewandelt(*this, d, tabelle, schluessel, nr, spalte, ziel, &vb::Variant::toString);
}

} // namespace sections
