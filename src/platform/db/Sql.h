#pragma once

#include <QString>

namespace db {

// A text value as an SQL literal: 'O''B'.
QString quote(const QString& text);

// A number as an SQL literal, locale-independent ("1.5", never "1,5"); the
// shortest text that reads back as the same double.
QString sqlNumber(double v);

// The statement as SQLite runs it, translated from the dialect the system
// writes, with what the layer needs to know about it.
struct SqlTranslation {
    QString sql;               // the statement for SQLite
    bool simpleSelect = false; // SELECT from one table: the rowid is selected along (last column)
    QString table;             // that table (simpleSelect only)
};

// Translates only what SQLite lacks, outside quoted strings and [names]:
//  #m/d/yyyy[ h:mm[:ss]]# and #yyyy-mm-dd[ hh:mm[:ss]]#  -> day number (days since 30.12.1899)
//  a & b & c                           -> VBCONCAT(VBCONCAT(a,b),c) COLLATE VBTEXT
//                                         (a single Null taken as ""; & binds
//                                         weaker than + - * /, stronger than =)
//  LIKE 'a*b?'                         -> LIKE 'a%b_' (a literal % or _ escaped)
//  SELECT TOP n ...                    -> SELECT ... LIMIT n
// A selection from one table gets ",rowid" after its column list and ",rowid"
// at the end of its ORDER BY (or "ORDER BY rowid"), so that rows keep a
// stable order and can be written back.
SqlTranslation translateJet(const QString& jetSql);

} // namespace db
