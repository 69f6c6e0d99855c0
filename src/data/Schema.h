#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The one description of every database the program reads or writes: the
// project database, the frame program's ARCHIV.mdb, the defaults database
// VORGABE.mdb and the four sibling databases. The db layer takes the column
// types from the declared type names below, so they are a contract:
//   INT16, INT32             16- and 32-bit integers (flags and codes are INT16)
//   REAL32, REAL64           32- and 64-bit floats
//   VARCHAR(n) COLLATE VBTEXT  text of at most n characters
//   BOOLEAN                  stored as 1/0
//   DATETIME                 stored as REAL days since 30 Dec 1899
//   VARIANT                  any value
// Every table keeps its rowid (no INTEGER PRIMARY KEY, no WITHOUT ROWID) and
// has a non-unique index over its key columns.

namespace data {

enum class DbKind { Project, Archiv, Vorgabe, Teskaro, Vuno, Zep, Milvane };

struct ColumnDef {
    QString name;
    QString type; // declared type, e.g. "INT16", "VARCHAR(8)"
};

struct TableDef {
    QString name;
    QList<ColumnDef> columns; // in declared order
    QStringList keys;         // columns of the table's index
};

// File name of the database: "VELDRANO.mdb", "ARCHIV.mdb", "TESKARO.mdb", ...
QString fileName(DbKind kind);

// Tables of the database in creation order.
const QList<TableDef>& tables(DbKind kind);

// Tables of the project database that hold a record's rows (keyed by the
// record ID in their first column), E1 first.
QStringList recordTables();

// CREATE TABLE and CREATE INDEX statements of the database.
QStringList ddl(DbKind kind);

// Writes a new, empty database of that kind at path. Fails (vb::RuntimeError)
// when a file already exists there or the file cannot be written; a failed
// call leaves no file behind.
void createDatabase(const QString& path, DbKind kind);

} // namespace data
