#include "platform/db/Collation.h"

#include <QString>
#include <array>
#include <string>

#ifdef VELDRANO_SQLITE_EXTENSION
// Built into vbtext.so as well: there SQLite's functions are the loading
// program's, reached through the table it hands the extension.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif

namespace db {
namespace {

// A character's part of the dictionary key: up to two UTF-16 units, none for a
// combining mark.
struct KeyUnits {
    char16_t first = 0;
    char16_t second = 0;
};

inline char16_t lowerAscii(char16_t c) { return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c; }

bool isMark(QChar c)
{
    const QChar::Category cat = c.category();
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}

// The key of one case-folded character: a Latin letter with accents or
// umlaut is its base letter, ß is "ss"; any other character stands for itself.
KeyUnits computeKeyUnits(char16_t c)
{
    switch (c) {
    case u'ß': return {u's', u's'};
    case u'ø': return {u'o', 0};
    case u'đ': return {u'd', 0};
    case u'ł': return {u'l', 0};
    default: break;
    }
    const QChar ch(c);
    if (isMark(ch))
        return {};
    char16_t base = c;
    while (base >= 0x80 && QChar(base).decompositionTag() == QChar::Canonical)
        base = QChar(base).decomposition().at(0).unicode();
    if (base < 0x80 && base != c)
        return {lowerAscii(base), 0};
    return {c, 0};
}

const KeyUnits& keyUnits(char16_t c)
{
    // Latin-1 and the Latin extensions are looked up; the rest is rare.
    static const auto table = [] {
        std::array<KeyUnits, 0x250> t{};
        for (char16_t u = 0; u < t.size(); ++u)
            t[u] = u < 0x80 ? KeyUnits{lowerAscii(u), 0} : computeKeyUnits(u);
        return t;
    }();
    if (c < table.size())
        return table[c];
    thread_local KeyUnits other;
    other = computeKeyUnits(c);
    return other;
}

// Reads a UTF-8 text as case-folded code points, without copying it.
class FoldedReader {
public:
    FoldedReader(const unsigned char* p, const unsigned char* end) : p_(p), end_(end) {}

    // The next code point, or -1 at the end.
    int32_t next()
    {
        if (p_ >= end_)
            return -1;
        const unsigned char c = *p_++;
        if (c < 0x80)
            return lowerAscii(c);
        int extra = 0;
        char32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return 0xFFFD;
        }
        for (int k = 0; k < extra; ++k) {
            if (p_ >= end_ || (*p_ & 0xC0) != 0x80)
                return 0xFFFD;
            cp = (cp << 6) | (*p_++ & 0x3F);
        }
        return int32_t(QChar::toCaseFolded(cp));
    }

private:
    const unsigned char* p_;
    const unsigned char* end_;
};

// Reads the dictionary key of a UTF-8 text unit by unit.
class KeyReader {
public:
    KeyReader(const unsigned char* p, const unsigned char* end) : text_(p, end) {}

    // The next unit, or -1 at the end.
    int32_t next()
    {
        if (pending_) {
            const char16_t r = pending_;
            pending_ = 0;
            return r;
        }
        for (;;) {
            const int32_t c = text_.next();
            if (c < 0x80 || c > 0xFFFF)
                return c;
            const KeyUnits& k = keyUnits(char16_t(c));
            if (!k.first)
                continue;
            pending_ = k.second;
            return k.first;
        }
    }

private:
    FoldedReader text_;
    char16_t pending_ = 0;
};

// Code points in the order of their UTF-16 units, as texts compared before.
inline int32_t utf16Order(int32_t c) { return c >= 0x10000 ? 0xD800 + ((c - 0x10000) >> 10) : c; }

// First the dictionary keys; where they are equal, the case-folded texts, so
// that only texts equal without regard to case compare equal.
int fullCompare(const unsigned char* a, const unsigned char* endA, const unsigned char* b, const unsigned char* endB)
{
    KeyReader ka(a, endA), kb(b, endB);
    for (;;) {
        const int32_t ua = ka.next(), ub = kb.next();
        if (ua != ub)
            return ua < ub ? -1 : 1;
        if (ua < 0)
            break;
    }
    FoldedReader fa(a, endA), fb(b, endB);
    for (;;) {
        const int32_t ua = fa.next(), ub = fb.next();
        if (ua != ub) {
            const int32_t oa = utf16Order(ua), ob = utf16Order(ub);
            if (oa != ob)
                return oa < ob ? -1 : 1;
            return ua < ub ? -1 : 1; // two supplementary code points
        }
        if (ua < 0)
            return 0;
    }
}

int collate(void*, int lenA, const void* a, int lenB, const void* b)
{
    return compareText(static_cast<const char*>(a), lenA, static_cast<const char*>(b), lenB);
}

void concatFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const bool nullA = sqlite3_value_type(argv[0]) == SQLITE_NULL;
    const bool nullB = sqlite3_value_type(argv[1]) == SQLITE_NULL;
    if (nullA && nullB) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string out;
    for (int i = 0; i < 2; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
        if (!t) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        out.append(t, size_t(sqlite3_value_bytes(argv[i])));
    }
    sqlite3_result_text64(ctx, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// A UTF-8 text as case-folded code points.
std::u32string foldedCodePoints(const unsigned char* text, int len)
{
    std::u32string out;
    out.reserve(size_t(len));
    FoldedReader r(text, text + len);
    for (int32_t c = r.next(); c >= 0; c = r.next())
        out += char32_t(c);
    return out;
}

// SQL's LIKE (% any text, _ one character, esc before a literal one) on
// case-folded texts.
bool likeMatch(const std::u32string& pattern, const std::u32string& text, char32_t esc, bool hasEsc)
{
    size_t p = 0, s = 0;
    size_t starP = std::u32string::npos, starS = 0;
    while (s < text.size()) {
        if (p < pattern.size()) {
            char32_t c = pattern[p];
            size_t step = 1;
            bool any = false;
            if (hasEsc && c == esc && p + 1 < pattern.size()) {
                c = pattern[p + 1];
                step = 2;
            } else if (c == U'%') {
                starP = ++p;
                starS = s;
                continue;
            } else if (c == U'_') {
                any = true;
            }
            if (any || c == text[s]) {
                p += step;
                ++s;
                continue;
            }
        }
        if (starP == std::u32string::npos)
            return false;
        p = starP;
        s = ++starS;
    }
    while (p < pattern.size() && pattern[p] == U'%')
        ++p;
    return p == pattern.size();
}

// like(pattern, text[, escape]), as SQLite calls it for text LIKE pattern.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    char32_t esc = 0;
    bool hasEsc = false;
    if (argc == 3) {
        const unsigned char* e = sqlite3_value_text(argv[2]);
        if (!e)
            return; // Null escape: Null
        const std::u32string ec = foldedCodePoints(e, sqlite3_value_bytes(argv[2]));
        if (ec.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = ec[0];
        hasEsc = true;
    }
    const unsigned char* text = sqlite3_value_text(argv[1]);
    if (!text)
        return; // Null
    const int textLen = sqlite3_value_bytes(argv[1]);
    // The pattern is mostly the same for every row: fold it once.
    if (const auto* cached = static_cast<const std::u32string*>(sqlite3_get_auxdata(ctx, 0))) {
        sqlite3_result_int(ctx, likeMatch(*cached, foldedCodePoints(text, textLen), esc, hasEsc));
        return;
    }
    const unsigned char* p = sqlite3_value_text(argv[0]);
    if (!p)
        return; // Null
    auto* pattern = new std::u32string(foldedCodePoints(p, sqlite3_value_bytes(argv[0])));
    sqlite3_result_int(ctx, likeMatch(*pattern, foldedCodePoints(text, textLen), esc, hasEsc));
    sqlite3_set_auxdata(ctx, 0, pattern, [](void* d) { delete static_cast<std::u32string*>(d); });
}

} // namespace

int compareText(const char* va, int lenA, const char* vb, int lenB)
{
    // Labels are mostly ASCII: compare byte by byte, folding A-Z, and fall back
    // to the full comparison from the first byte that is not ASCII. The result
    // equals the full comparison, since both keys of an ASCII prefix are the
    // prefix folded, and both keys are built character by character.
    const auto* a = reinterpret_cast<const unsigned char*>(va);
    const auto* b = reinterpret_cast<const unsigned char*>(vb);
    const int n = lenA < lenB ? lenA : lenB;
    for (int i = 0; i < n; ++i) {
        const unsigned char ca = a[i], cb = b[i];
        if ((ca | cb) & 0x80)
            return fullCompare(a + i, a + lenA, b + i, b + lenB);
        const unsigned char la = lowerAscii(ca), lb = lowerAscii(cb);
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    // One text begins with the other: the shorter comes first, whatever the
    // rest's dictionary key (even none, for combining marks only).
    if (lenA == lenB)
        return 0;
    return lenA < lenB ? -1 : 1;
}

void registerCollations(sqlite3* handle)
{
    sqlite3_create_collation(handle, kTextCollation, SQLITE_UTF8, nullptr, &collate);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(handle, kConcatFunction, 2, flags, nullptr, &concatFunction, nullptr, nullptr);
    sqlite3_create_function(handle, "like", 2, flags, nullptr, &likeFunction, nullptr, nullptr);
    sqlite3_create_function(handle, "like", 3, flags, nullptr, &likeFunction, nullptr, nullptr);
}

} // namespace db
