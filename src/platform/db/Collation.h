#pragma once

struct sqlite3;

namespace db {

// Name of the collation that every text column of our databases declares.
inline constexpr const char* kTextCollation = "VBTEXT";

// The SQL function that the dialect's & becomes: texts joined, a single Null
// taken as empty text, Null only when both are Null.
inline constexpr const char* kConcatFunction = "VBCONCAT";

// Registers on a raw SQLite handle what our SQL needs: the text collation
// (dictionary order ignoring case, with umlauts beside their base letter;
// equal only where the case-folded texts are equal), the function for &, and
// a LIKE that ignores case, umlauts included. Every handle that reads or
// writes our files needs it.
void registerCollations(sqlite3* handle);

// The collation's comparison of two UTF-8 texts (<0, 0, >0).
int compareText(const char* a, int lenA, const char* b, int lenB);

} // namespace db
