#include "platform/db/Collation.h"

#include <QString>
#include <sqlite3.h>

namespace db {
namespace {

int foldedCompare(int lenA, const char* a, int lenB, const char* b)
{
    const QString sa = QString::fromUtf8(a, lenA).toCaseFolded();
    const QString sb = QString::fromUtf8(b, lenB).toCaseFolded();
    return sa.compare(sb);
}

inline unsigned char lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

int compareText(void*, int lenA, const void* va, int lenB, const void* vb)
{
    // Labels are mostly ASCII: compare byte by byte, folding A-Z, and fall back
    // to full case folding from the first byte that is not ASCII. The result
    // equals the full comparison, since an ASCII prefix folds to itself.
    const auto* a = static_cast<const unsigned char*>(va);
    const auto* b = static_cast<const unsigned char*>(vb);
    const int n = lenA < lenB ? lenA : lenB;
    for (int i = 0; i < n; ++i) {
        const unsigned char ca = a[i], cb = b[i];
        if ((ca | cb) & 0x80)
            return foldedCompare(lenA - i, reinterpret_cast<const char*>(a + i), lenB - i,
                                 reinterpret_cast<const char*>(b + i));
        const unsigned char la = lowerAscii(ca), lb = lowerAscii(cb);
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    if (lenA == lenB)
        return 0;
    return lenA < lenB ? -1 : 1;
}

} // namespace

void registerCollations(sqlite3* handle)
{
    sqlite3_create_collation(handle, kTextCollation, SQLITE_UTF8, nullptr, &compareText);
}

} // namespace db
