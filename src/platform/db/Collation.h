#pragma once

struct sqlite3;

namespace db {

// Name of the collation that every text column of our databases declares.
inline constexpr const char* kTextCollation = "VBTEXT";

// Registers the case-insensitive text collation (umlauts included) on a raw
// SQLite handle. Every handle that reads or writes our files needs it.
void registerCollations(sqlite3* handle);

} // namespace db
