#pragma once

// Single values of the record's rows by number, for one drawing that reads
// the same columns for object after object: each column of a table is read
// once, all its rows at a time. A number without a row, or a Null, gives
// Empty, as a single read does; of rows sharing a number the first counts.

#include "platform/vb/Variant.h"

#include <QHash>
#include <QString>
#include <cstdint>

class clsDATEN;

namespace sections {

class Zeilenwerte {
public:
    // Column spalte of the row schluessel = nr of table tabelle, read through
    // d (an accessor of the record; its table is set to tabelle). False when
    // the column could not be read (the accessor has shown its box).
    bool wert(clsDATEN& d, const QString& tabelle, const QString& schluessel, int16_t nr, const QString& spalte,
              vb::Variant& wert);
    bool S(clsDATEN& d, const QString& tabelle, const QString& schluessel, int16_t nr, const QString& spalte,
           float& wert);
    bool T(clsDATEN& d, const QString& tabelle, const QString& schluessel, int16_t nr, const QString& spalte,
           QString& wert);

private:
    struct Spalte {
        bool ok = false;
        QHash<int16_t, vb::Variant> werte;
    };
    QHash<QString, Spalte> spalten_; // by table, key and column
};

} // namespace sections
