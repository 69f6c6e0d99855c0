#pragma once

// Reading the sibling programs' databases (TESKARO, VUNO, ZEP, MILVANE) in
// the project folder. A missing file is reported, never replaced by the
// project's own tables of the same names; a label the database does not know
// is not found (not the record with ID 0).

#include <QSet>
#include <QString>
#include <cstdint>

class clsDATEN;

namespace sections {

// Binds the accessor to table tabelle of <datenbank>.mdb in the project
// folder. False when the file is missing or does not open: the accessor must
// not be used then.
bool geschwisterTabelle(clsDATEN& d, const QString& datenbank, const QString& tabelle);

enum class Suche { Gefunden, KeineDatenbank, NichtGefunden };

// The ID of the record labelled KEN in the E1 of the sibling database (the
// lowest, should the label stand twice). The label is compared as the
// databases compare text and reaches the SQL quoted; an empty label is
// never found.
Suche geschwisterId(const QString& datenbank, const QString& KEN, int32_t& ID);

// Tells the user once per name that a sibling database is missing from the
// project folder or cannot be read, so its objects are not drawn. One per
// drawing.
class FehlendeDatenbanken {
public:
    void melden(const QString& name);

private:
    QSet<QString> gemeldet_;
};

} // namespace sections
