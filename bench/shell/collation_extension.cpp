// Loaded into the sqlite3 shell (.load) so that it can rebuild our databases:
// every text column declares the program's collation, and the shell's
// VACUUM INTO stops at the first one it does not know. The shell and this
// module share the system's libsqlite3, so the program's own registration
// applies to the shell's handle.

#include "platform/db/Collation.h"

#include <sqlite3.h>

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char**,
                                                                             const struct sqlite3_api_routines*)
{
    db::registerCollations(db);
    return SQLITE_OK;
}
