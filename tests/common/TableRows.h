#pragma once

// Every row of every table of a database, each value as the text that reads
// back as exactly the stored value: for before-and-after comparisons that
// must see a change in the last bit of a Single.

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Variant.h"

#include <QStringList>
#include <string>

namespace tablerows {

inline QStringList everyRow(db::Connection& c)
{
    QStringList tables;
    {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [name] FROM [sqlite_master] WHERE [type]='table' ORDER BY [name]"), c);
        for (; !rs.isEOF(); rs.MoveNext())
            tables << rs.field(0).toString();
    }
    QStringList out;
    for (const QString& t : tables) {
        out << QStringLiteral("== ") + t;
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM [%1]").arg(t), c);
        QStringList rows;
        for (; !rs.isEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int k = 0; k < rs.fieldCount(); ++k) {
                const vb::Variant v = rs.field(k);
                cells << (v.isNull() ? QStringLiteral("<N>") : vb::editText(v));
            }
            rows << cells.join(QLatin1Char('|'));
        }
        // A row written anew gets a new place in the file: the content counts.
        rows.sort();
        out << rows;
    }
    return out;
}

inline QStringList everyRow(const QString& path)
{
    db::Connection c;
    c.open(path, db::OpenMode::ReadOnly);
    return everyRow(c);
}

// One line per row, so that a failed comparison shows the rows that differ.
inline std::string lines(const QStringList& rows) { return rows.join(QLatin1Char('\n')).toStdString(); }

} // namespace tablerows
