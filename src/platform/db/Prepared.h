#pragma once

// Internal to the database layer: a statement prepared for a connection.

#include "platform/db/Connection.h"

#include <memory>
#include <vector>

namespace db {

// One column of a selection: its name and where it comes from.
struct ResultColumn {
    QString name;          // as the selection names it
    QString originColumn;  // the table column behind it (empty: an expression)
    ColumnType type = ColumnType::Variant;
    int length = 0;
    bool writable = false; // a column of the selection's one table
    bool rereadOnInsert = false; // the file fills it when a row is added (default, rowid alias)
};

struct SelectShape {
    std::vector<ResultColumn> columns; // without the rowid
    int rowidColumn = -1;              // index of the rowid in the statement's columns
};

struct Connection::Prepared {
    QString sql;                  // as SQLite runs it
    sqlite3_stmt* stmt = nullptr;
    bool simpleSelect = false;
    QString table;
    std::shared_ptr<const SelectShape> shape; // described on first use as a selection
    ~Prepared();
};

// Binds a value by its own type (Null and Empty as NULL, Boolean as 1/0).
void bindVariant(sqlite3_stmt* stmt, int index, const vb::Variant& v);

} // namespace db
