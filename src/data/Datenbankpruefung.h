#pragma once

// Whether a database file can serve as the database the program takes it
// for: checked where the program first meets the file, so that what is
// wrong with it is said once, naming the file, and no statement fails later.

#include "data/Schema.h"
#include "platform/db/DbMessages.h"

#include <optional>

namespace db {
class Connection;
}

namespace data {

// The first table, or column of a table, of the kind's schema that the open
// database lacks: the table's name, and the column's where only that is
// missing (empty: the whole table). None where it lacks none. Tables and
// columns of its own beyond the schema are its own. Throws what else fails.
struct Fehlendes {
    QString tabelle, spalte;
};
std::optional<Fehlendes> schemaLuecke(db::Connection& cnn, DbKind art);

// schemaLuecke in a sentence naming the file shown as datei; number 0 when
// the database lacks nothing.
db::Problem schemaMangel(db::Connection& cnn, DbKind art, const QString& datei);

// How long the check waits for another program's write, and whether
// quietly (nothing shown, not ended by the session's end).
struct Warten {
    int ms = 30000;
    bool still = false;
};

// What keeps the file at pfad from serving as a database of that kind: not
// there, no regular file (a link, a folder, a FIFO, ...), not a database or damaged (read through once), a table or
// column missing; a project database's indexes are checked against their
// tables as its start checks them. Number 0 when it serves. What the file
// holds is checked once for each state of the file (size, time of change,
// inode, rights); what stands at its journal names, or a refusal of its open,
// is looked at each time. Another program's write met anywhere in the check
// is waited for as every read of the file waits (the wait shown, Abbrechen);
// where that wait is stopped or runs out, the problem is the lock
// (db::errDbLocked), never a fault of the file.
db::Problem datenbankMangel(const QString& pfad, DbKind art, const Warten& warten = {});

// The database open at fd, read from that descriptor (never by a name, no
// copy of it in memory): the integrity check a start makes and the kind's
// tables and columns. Throws what is wrong, naming datei, the file shown; a
// file cut short while it is read is damaged, never a fault.
void gehaltenPruefen(int fd, DbKind art, const QString& datei);

// The database just written to the file open at fd, read back from that
// descriptor (never by a name, no copy of it in memory): the integrity check
// a start makes (every page, every index against its table) and the kind's
// tables and columns. datei is the file it was written from, open as quelle
// (-1: not at hand). Throws what is wrong, naming datei where datei itself
// fails the same check, else saying that the copy of it is damaged and datei
// sound.
void geschriebenPruefen(int fd, int quelle, DbKind art, const QString& datei);

} // namespace data
