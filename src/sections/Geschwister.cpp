/*
 * Opens tables in sibling databases, looks up a record's ID by its label and limits the notice
 * about a missing database to one per name.
 */
#include "sections/Geschwister.h"

#include "data/Geschwister.h"
#include "data/clsDATEN.h"

namespace sections {

bool geschwisterTabelle(clsDATEN& d, const QString& datenbank, const QString& tabelle)
{
    bool da = false;
    d.EMDB(datenbank, da);
    d.ETABELLE(tabelle);
    return da;
}

Suche geschwisterId(const QString& datenbank, const QString& KEN, int32_t& ID)
{
    ID = 0;
    clsDATEN e1;
    // Checked before the label, so a missing file is reported as KeineDatenbank even when KEN is
    // empty.
    if (!geschwisterTabelle(e1, datenbank, QStringLiteral("E1")))
        return Suche::KeineDatenbank;
    if (KEN.isEmpty())
        return Suche::NichtGefunden;
    e1.ESPID(QString());
    e1.ESPK1(QStringLiteral("KEN"));
    e1.ESPK1W(KEN);
    int32_t idMax = 0, treffer = 0;
    // INDEXL returns lowest, highest and count: IDs 4 and 9 under one label give ID 4 and treffer
    // 2.
    e1.INDEXL(ID, idMax, treffer, QStringLiteral("ID"));
    if (treffer < 1) {
        ID = 0;
        return Suche::NichtGefunden;
    }
    return Suche::Gefunden;
}

void FehlendeDatenbanken::melden(const QString& name)
{
    if (gemeldet_.contains(name))
        return;
    gemeldet_.insert(name);
    data::geschwisterHinweis(name, QStringLiteral("ihre Objekte werden im Schnitt nicht dargestellt."),
                             QStringLiteral("its objects are not shown on the section."));
}

} // namespace sections
