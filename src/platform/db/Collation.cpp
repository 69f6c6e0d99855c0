#include "platform/db/Collation.h"

#include <QString>
#include <sqlite3.h>

namespace db {
namespace {

int compareText(void*, int lenA, const void* a, int lenB, const void* b)
{
    const QString sa = QString::fromUtf8(static_cast<const char*>(a), lenA).toCaseFolded();
    const QString sb = QString::fromUtf8(static_cast<const char*>(b), lenB).toCaseFolded();
    return sa.compare(sb);
}

} // namespace

void registerCollations(sqlite3* handle)
{
    sqlite3_create_collation(handle, kTextCollation, SQLITE_UTF8, nullptr, &compareText);
}

} // namespace db
