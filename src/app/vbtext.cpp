// The program's collation VBTEXT, its & and its LIKE for SQLite's own tools,
// as a loadable extension: sqlite3 -cmd ".load <program folder>/vbtext" FILE.
// Without it the sqlite3 shell stops at every text column ("no such collation
// sequence: VBTEXT"); with another order its changes would break our indexes.

#include "platform/db/Collation.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

extern "C" __attribute__((visibility("default"))) int sqlite3_vbtext_init(sqlite3* db, char**,
                                                                          const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    db::registerCollations(db);
    return SQLITE_OK;
}
