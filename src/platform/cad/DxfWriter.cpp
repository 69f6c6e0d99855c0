// The drawing as a DXF file, AutoCAD 2000 format (AC1015): group codes and
// values, one a line. Text is in the code page ANSI_1252: characters of its
// Latin-1 part as their bytes, every other one as \U+XXXX (two of them, a
// surrogate pair, above U+FFFF), which CAD programs read back as that
// character.
#include "platform/cad/Cad.h"
#include "platform/vb/Language.h"

#include "platform/sys/Files.h"
#include "platform/vb/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <future>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace cad {

namespace {

constexpr double kRadToDeg = 180.0 / M_PI;

// Two decimal digits a step: "00" to "99".
constexpr char kPaare[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                          "8081828384858687888990919293949596979899";

// 15 significant digits, as printf's %.15g, into out (at least 32 bytes);
// returns the end. A large drawing has millions of numbers, most of them
// between 0.0001 and 10^15, which %.15g writes without an exponent: their 15
// digits are the value's binary mantissa times a power of ten, shifted and
// rounded half to even in 128-bit integers, as exact as printf. The rest take
// the general path.
char* writeNum(char* out, double v)
{
    if (std::abs(v) < 1e-12)
        v = 0;
    if (v == 0) {
        *out++ = '0';
        return out;
    }
    const double a = std::abs(v);
    if (a >= 1e-4 && a < 1e15) {
        static constexpr double kZehnD[] = {1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                            1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};
        static constexpr unsigned long long kZehn[] = {1ULL,
                                                       10ULL,
                                                       100ULL,
                                                       1000ULL,
                                                       10000ULL,
                                                       100000ULL,
                                                       1000000ULL,
                                                       10000000ULL,
                                                       100000000ULL,
                                                       1000000000ULL,
                                                       10000000000ULL,
                                                       100000000000ULL,
                                                       1000000000000ULL,
                                                       10000000000000ULL,
                                                       100000000000000ULL,
                                                       1000000000000000ULL,
                                                       10000000000000000ULL,
                                                       100000000000000000ULL,
                                                       1000000000000000000ULL};
        using u128 = unsigned __int128;
        // a = mantisse * 2^-schub, the shift at least 3 below 10^15.
        const auto bits = std::bit_cast<unsigned long long>(a);
        const int biased = int(bits >> 52);
        const unsigned long long mantisse = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
        const int schub = 1075 - biased;
        // The decimal exponent from the binary one (log10 2 = 1233 / 4096),
        // corrected below should it be one off.
        int e = ((biased - 1023) * 1233) >> 12;
        if (a >= kZehnD[e + 6])
            ++e;
        for (int versuch = 0; versuch < 3; ++versuch) {
            const int k = 14 - e;
            if (k < 0 || k > 18)
                break;
            const u128 p = u128(mantisse) * kZehn[k];
            auto n = static_cast<unsigned long long>(p >> schub);
            const u128 rest = p & ((u128(1) << schub) - 1);
            const u128 halb = u128(1) << (schub - 1);
            if (rest > halb || (rest == halb && (n & 1)))
                ++n;
            if (n >= kZehn[15]) {
                ++e;
                continue;
            }
            if (n < kZehn[14]) {
                --e;
                continue;
            }
            if (e < -4)
                break;
            // The 15 digits in two halves of 32 bits, two digits a step, and
            // the trailing zeros left off.
            char d[15];
            auto hoch = static_cast<unsigned>(n / 100000000);
            auto tief = static_cast<unsigned>(n % 100000000);
            for (int i = 13; i >= 7; i -= 2) {
                std::memcpy(d + i, kPaare + 2 * (tief % 100), 2);
                tief /= 100;
            }
            for (int i = 5; i >= 1; i -= 2) {
                std::memcpy(d + i, kPaare + 2 * (hoch % 100), 2);
                hoch /= 100;
            }
            d[0] = char('0' + hoch);
            int ende = 15;
            while (d[ende - 1] == '0')
                --ende;
            if (v < 0)
                *out++ = '-';
            if (e >= 0) {
                std::memcpy(out, d, size_t(e + 1));
                out += e + 1;
                if (ende > e + 1) {
                    *out++ = '.';
                    std::memcpy(out, d + e + 1, size_t(ende - e - 1));
                    out += ende - e - 1;
                }
            } else {
                std::memcpy(out, "0.000", size_t(1 - e));
                out += 1 - e;
                std::memcpy(out, d, size_t(ende));
                out += ende;
            }
            return out;
        }
    }
    return std::to_chars(out, out + 32, v, std::chars_format::general, 15).ptr;
}

// One character as the file holds it, into out (14 bytes at most); returns
// its length. Characters outside the code page's Latin-1 part are written
// \U+XXXX, four hex digits, as CAD programs read it; beyond U+FFFF the two
// of its UTF-16 surrogate pair, which CAD programs join back into the one
// character.
int zeichen(uint c, char* out)
{
    if ((c >= 32 && c < 127) || (c >= 0xA0 && c <= 0xFF)) {
        *out = char(c);
        return 1;
    }
    if (c < 32) {
        *out = ' ';
        return 1;
    }
    auto escape = [](uint u, char* o) {
        std::memcpy(o, "\\U+", 3);
        for (int i = 0; i < 4; ++i)
            o[3 + i] = "0123456789ABCDEF"[(u >> (12 - 4 * i)) & 0xF];
        return 7;
    };
    if (c <= 0xFFFF)
        return escape(c, out);
    return escape(0xD800 + ((c - 0x10000) >> 10), out) + escape(0xDC00 + ((c - 0x10000) & 0x3FF), out + 7);
}

QByteArray encode(const QString& s)
{
    QByteArray out;
    out.reserve(s.size());
    char z[16];
    for (uint c : s.toUcs4())
        out.append(z, zeichen(c, z));
    return out;
}

// The text of a multiline text: backslashes and braces are escaped so that
// they show as themselves; a line break starts a new paragraph. A caret is
// written "^ " (a caret and a letter would be a control character), and an
// empty group parts two percent signs, which would start a special code
// ("%%c" the diameter sign). In pieces of at most 250 characters, never
// splitting an escape.
QList<QByteArray> mtextChunks(const QString& text)
{
    QList<QByteArray> chunks{QByteArray()};
    auto anhaengen = [&chunks](const char* t, qsizetype n) {
        if (chunks.last().size() + n > 250)
            chunks << QByteArray();
        chunks.last().append(t, n);
    };
    const QList<uint> zeichenliste = text.toUcs4();
    for (qsizetype i = 0; i < zeichenliste.size(); ++i) {
        const uint c = zeichenliste[i];
        if (c == '^')
            anhaengen("^ ", 2);
        else if (c == '%' && i + 1 < zeichenliste.size() && zeichenliste[i + 1] == '%')
            anhaengen("%{}", 3);
        else if (c == '\\')
            anhaengen("\\\\", 2);
        else if (c == '{')
            anhaengen("\\{", 2);
        else if (c == '}')
            anhaengen("\\}", 2);
        else if (c == '\n')
            anhaengen("\\P", 2);
        else if (c != '\r') {
            char z[16];
            anhaengen(z, zeichen(c, z));
        }
    }
    return chunks;
}

// Room for text that is filled once from start to end.
class Puffer {
public:
    explicit Puffer(size_t size = 0) { reservieren(size); }
    Puffer(Puffer&& o) noexcept : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
    Puffer& operator=(Puffer&& o) noexcept
    {
        std::swap(data_, o.data_);
        std::swap(size_, o.size_);
        return *this;
    }
    ~Puffer() { std::free(data_); }
    char* data() const { return data_; }
    size_t size() const { return size_; }
    // At least size bytes, the first used of them kept.
    void reservieren(size_t size, size_t used = 0)
    {
        size = std::max<size_t>(size, 4096);
        auto* neu = static_cast<char*>(std::malloc(size));
        if (!neu)
            throw std::bad_alloc();
        if (used)
            std::memcpy(neu, data_, used);
        std::free(data_);
        data_ = neu;
        size_ = size;
    }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
};

// The file's text, written through a pointer into a buffer that grows in
// large steps: a drawing has millions of short values. Each call makes room
// for its whole line once.
class Out {
public:
    explicit Out(unsigned firstHandle, size_t capacity = 4096) : buf_(capacity), next_(firstHandle)
    {
        p_ = buf_.data();
        end_ = buf_.data() + buf_.size();
    }
    void g(int code, const QByteArray& value) { zeile(code, value.constData(), value.size()); }
    void g(int code, const char* value) { zeile(code, value, qsizetype(std::strlen(value))); }
    void s(int code, const QString& value)
    {
        // Names and most texts are plain ASCII: straight into the buffer.
        platz(kKode + value.size() + 1);
        char* const anfang = p_;
        kode(code);
        for (QChar c : value) {
            if (c.unicode() < 32 || c.unicode() >= 127) {
                p_ = anfang;
                return g(code, encode(value));
            }
            *p_++ = char(c.unicode());
        }
        *p_++ = '\n';
    }
    void i(int code, int value)
    {
        platz(kKode + 16);
        kode(code);
        p_ = std::to_chars(p_, p_ + 16, value).ptr;
        *p_++ = '\n';
    }
    void d(int code, double value)
    {
        platz(kKode + 40);
        kode(code);
        p_ = writeNum(p_, value);
        *p_++ = '\n';
    }
    void h(int code, unsigned handle)
    {
        platz(kKode + 16);
        kode(code);
        // Upper-case hexadecimal without leading zeros.
        char tmp[8];
        int n = 0;
        do {
            tmp[n++] = "0123456789ABCDEF"[handle & 0xF];
            handle >>= 4;
        } while (handle);
        while (n)
            *p_++ = tmp[--n];
        *p_++ = '\n';
    }
    void pt(int code, const Point& p)
    {
        d(code, p.x);
        d(code + 10, p.y);
        d(code + 20, p.z);
    }
    void pt2(int code, double x, double y)
    {
        d(code, x);
        d(code + 10, y);
    }
    unsigned handle() { return next_++; }
    unsigned peek() const { return next_; }
    // The text written; it lives as long as the writer, until it is emptied.
    std::string_view text() const { return {buf_.data(), size_t(p_ - buf_.data())}; }
    // Empty again, keeping its room (and its pages) for the next text.
    void leeren() { p_ = buf_.data(); }

private:
    static constexpr qsizetype kKode = 16; // a group code and its line break at most
    void platz(qsizetype n)
    {
        if (end_ - p_ >= n)
            return;
        const size_t used = size_t(p_ - buf_.data());
        buf_.reservieren(std::max(2 * buf_.size(), used + size_t(n)), used);
        p_ = buf_.data() + used;
        end_ = buf_.data() + buf_.size();
    }
    void zeile(int code, const char* value, qsizetype n)
    {
        platz(kKode + n + 1);
        kode(code);
        std::memcpy(p_, value, size_t(n));
        p_ += n;
        *p_++ = '\n';
    }
    // The group code right-justified in three places, and a line break.
    void kode(int code)
    {
        if (code >= 0 && code < 1000) {
            const char z[4] = {code >= 100 ? char('0' + code / 100) : ' ',
                               code >= 10 ? char('0' + code / 10 % 10) : ' ', char('0' + code % 10), '\n'};
            std::memcpy(p_, z, 4);
            p_ += 4;
            return;
        }
        p_ = std::to_chars(p_, p_ + 12, code).ptr;
        *p_++ = '\n';
    }
    Puffer buf_;
    char* p_ = nullptr;
    char* end_ = nullptr;
    unsigned next_;
};

struct Handles {
    unsigned modelRecord = 0, paperRecord = 0;
    unsigned modelLayout = 0, paperLayout = 0;
};

void tableHead(Out& o, const char* name, unsigned handle, int count)
{
    o.g(0, "TABLE");
    o.g(2, name);
    o.h(5, handle);
    o.h(330, 0);
    o.g(100, "AcDbSymbolTable");
    o.i(70, count);
}

void recordHead(Out& o, const char* type, unsigned table, const char* subclass)
{
    o.g(0, type);
    o.h(5, o.handle());
    o.h(330, table);
    o.g(100, "AcDbSymbolTableRecord");
    o.g(100, subclass);
}

void writeTables(Out& o, const Document& doc, const Application* /*unused*/, Handles& hs)
{
    o.g(0, "SECTION");
    o.g(2, "TABLES");

    // View: the whole drawing with a margin.
    auto ext = doc.extents();
    double w = std::max(ext[2] - ext[0], 1.0), hgt = std::max(ext[3] - ext[1], 1.0);
    unsigned t = o.handle();
    tableHead(o, "VPORT", t, 1);
    recordHead(o, "VPORT", t, "AcDbViewportTableRecord");
    o.g(2, "*Active");
    o.i(70, 0);
    o.pt2(10, 0, 0);
    o.pt2(11, 1, 1);
    o.pt2(12, (ext[0] + ext[2]) / 2, (ext[1] + ext[3]) / 2);
    o.pt2(13, 0, 0);
    o.pt2(14, 10, 10);
    o.pt2(15, 10, 10);
    o.pt(16, {0, 0, 1});
    o.pt(17, {0, 0, 0});
    o.d(40, std::max(hgt, w / 1.5) * 1.1);
    o.d(41, 1.5);
    o.d(42, 50);
    o.d(43, 0);
    o.d(44, 0);
    o.d(50, 0);
    o.d(51, 0);
    o.i(71, 0);
    o.i(72, 1000);
    o.i(73, 1);
    o.i(74, 3);
    o.i(75, 0);
    o.i(76, 0);
    o.i(77, 0);
    o.i(78, 0);
    o.g(0, "ENDTAB");

    t = o.handle();
    tableHead(o, "LTYPE", t, int(doc.getLinetypesConst().items().size()));
    for (auto& lt : doc.getLinetypesConst().items()) {
        recordHead(o, "LTYPE", t, "AcDbLinetypeTableRecord");
        o.s(2, lt->Name);
        o.i(70, 0);
        o.s(3, lt->Description);
        o.i(72, 65);
        o.i(73, int(lt->pattern.size()));
        o.d(40, lt->patternLength());
        for (double v : lt->pattern) {
            o.d(49, v);
            o.i(74, 0);
        }
    }
    o.g(0, "ENDTAB");

    t = o.handle();
    tableHead(o, "LAYER", t, int(doc.getLayersConst().items().size()));
    for (auto& l : doc.getLayersConst().items()) {
        recordHead(o, "LAYER", t, "AcDbLayerTableRecord");
        o.s(2, l->Name);
        o.i(70, 0);
        o.i(62, l->Color);
        o.s(6, l->Linetype);
        o.i(370, l->Lineweight);
    }
    o.g(0, "ENDTAB");

    t = o.handle();
    tableHead(o, "STYLE", t, int(doc.getTextStylesConst().items().size()));
    for (auto& s : doc.getTextStylesConst().items()) {
        recordHead(o, "STYLE", t, "AcDbTextStyleTableRecord");
        o.s(2, s->Name);
        o.i(70, 0);
        o.d(40, s->Height);
        o.d(41, 1);
        o.d(50, 0);
        o.i(71, 0);
        o.d(42, s->Height > 0 ? s->Height : 2.5);
        QString font = s->typeface();
        if (!font.contains(QLatin1Char('.')))
            font += QStringLiteral(".shx");
        o.s(3, font);
        o.g(4, "");
    }
    o.g(0, "ENDTAB");

    t = o.handle();
    tableHead(o, "VIEW", t, 0);
    o.g(0, "ENDTAB");

    t = o.handle();
    tableHead(o, "UCS", t, int(doc.getUcsConst().items().size()));
    for (auto& u : doc.getUcsConst().items()) {
        recordHead(o, "UCS", t, "AcDbUCSTableRecord");
        o.s(2, u->Name);
        o.i(70, 0);
        o.pt(10, u->Origin);
        o.pt(11, u->XVector);
        o.pt(12, u->YVector);
        o.i(79, 0);
        o.d(146, 0);
    }
    o.g(0, "ENDTAB");

    t = o.handle();
    tableHead(o, "APPID", t, 1);
    recordHead(o, "APPID", t, "AcDbRegAppTableRecord");
    o.g(2, "ACAD");
    o.i(70, 0);
    o.g(0, "ENDTAB");

    t = o.handle();
    tableHead(o, "DIMSTYLE", t, 1);
    o.g(100, "AcDbDimStyleTable");
    o.g(0, "DIMSTYLE");
    o.h(105, o.handle());
    o.h(330, t);
    o.g(100, "AcDbSymbolTableRecord");
    o.g(100, "AcDbDimStyleTableRecord");
    o.g(2, "Standard");
    o.i(70, 0);
    o.g(0, "ENDTAB");

    t = o.handle();
    tableHead(o, "BLOCK_RECORD", t, 2);
    hs.modelLayout = o.handle();
    hs.paperLayout = o.handle();
    hs.modelRecord = o.peek();
    recordHead(o, "BLOCK_RECORD", t, "AcDbBlockTableRecord");
    o.g(2, "*Model_Space");
    o.h(340, hs.modelLayout);
    hs.paperRecord = o.peek();
    recordHead(o, "BLOCK_RECORD", t, "AcDbBlockTableRecord");
    o.g(2, "*Paper_Space");
    o.h(340, hs.paperLayout);
    o.g(0, "ENDTAB");

    o.g(0, "ENDSEC");
}

void writeBlocks(Out& o, const Handles& hs)
{
    o.g(0, "SECTION");
    o.g(2, "BLOCKS");
    for (auto [name, rec] : {std::pair{"*Model_Space", hs.modelRecord}, std::pair{"*Paper_Space", hs.paperRecord}}) {
        o.g(0, "BLOCK");
        o.h(5, o.handle());
        o.h(330, rec);
        o.g(100, "AcDbEntity");
        o.g(8, "0");
        o.g(100, "AcDbBlockBegin");
        o.g(2, name);
        o.i(70, 0);
        o.pt(10, {});
        o.g(3, name);
        o.g(1, "");
        o.g(0, "ENDBLK");
        o.h(5, o.handle());
        o.h(330, rec);
        o.g(100, "AcDbEntity");
        o.g(8, "0");
        o.g(100, "AcDbBlockEnd");
    }
    o.g(0, "ENDSEC");
}

// A layout object: the model tab or the one paper tab.
void writeLayout(Out& o, unsigned handle, unsigned owner, const char* name, int tab, unsigned blockRecord,
                 const std::array<double, 4>& limits)
{
    o.g(0, "LAYOUT");
    o.h(5, handle);
    o.h(330, owner);
    o.g(100, "AcDbPlotSettings");
    o.g(1, "");
    o.g(2, "none_device");
    o.g(4, "");
    o.g(6, "");
    for (int c = 40; c <= 49; ++c)
        o.d(c, 0);
    o.d(140, 0);
    o.d(141, 0);
    o.d(142, 1);
    o.d(143, 1);
    o.i(70, 688);
    o.i(72, 1);
    o.i(73, 0);
    o.i(74, 5);
    o.g(7, "");
    o.i(75, 16);
    o.d(147, 1);
    o.d(148, 0);
    o.d(149, 0);
    o.g(100, "AcDbLayout");
    o.g(1, name);
    o.i(70, 1);
    o.i(71, tab);
    o.pt2(10, limits[0], limits[1]);
    o.pt2(11, limits[2], limits[3]);
    o.pt(12, {});
    o.pt(14, {});
    o.pt(15, {});
    o.d(146, 0);
    o.pt(13, {});
    o.pt(16, {1, 0, 0});
    o.pt(17, {0, 1, 0});
    o.i(76, 0);
    o.h(330, blockRecord);
}

void entityHead(Out& o, const Entity& e, const char* type, unsigned owner)
{
    o.g(0, type);
    o.h(5, e.Handle());
    o.h(330, owner);
    o.g(100, "AcDbEntity");
    o.s(8, e.Layer());
    if (e.Linetype() != QLatin1String("ByLayer"))
        o.s(6, e.Linetype());
    if (e.Color() != 256)
        o.i(62, e.Color());
    if (e.Lineweight() != -1)
        o.i(370, e.Lineweight());
}

void writeEntity(Out& o, const Entity& e, unsigned owner)
{
    switch (e.kind()) {
    case Entity::Line: {
        auto& l = static_cast<const LineEntity&>(e);
        entityHead(o, e, "LINE", owner);
        o.g(100, "AcDbLine");
        o.pt(10, l.StartPoint);
        o.pt(11, l.EndPoint);
        break;
    }
    case Entity::LWPolyline: {
        auto& p = static_cast<const LWPolylineEntity&>(e);
        entityHead(o, e, "LWPOLYLINE", owner);
        o.g(100, "AcDbPolyline");
        o.i(90, p.vertexCount());
        o.i(70, p.Closed ? 1 : 0);
        o.d(43, 0);
        for (int i = 0; i < p.vertexCount(); ++i) {
            o.pt2(10, p.Coordinates[2 * i], p.Coordinates[2 * i + 1]);
            if (i < p.Bulges.size() && p.Bulges[i] != 0)
                o.d(42, p.Bulges[i]);
        }
        break;
    }
    case Entity::Arc: {
        auto& a = static_cast<const ArcEntity&>(e);
        entityHead(o, e, "ARC", owner);
        o.g(100, "AcDbCircle");
        o.pt(10, a.Center);
        o.d(40, a.Radius);
        o.g(100, "AcDbArc");
        double s = a.StartAngle() * kRadToDeg;
        o.d(50, s);
        // A whole turn keeps its span: the end is a full turn past the start.
        o.d(51, a.TotalAngle() >= 2 * M_PI - 1e-12 ? s + 360 : a.EndAngle() * kRadToDeg);
        break;
    }
    case Entity::Circle: {
        auto& c = static_cast<const CircleEntity&>(e);
        entityHead(o, e, "CIRCLE", owner);
        o.g(100, "AcDbCircle");
        o.pt(10, c.Center);
        o.d(40, c.Radius);
        break;
    }
    case Entity::PointKind: {
        auto& p = static_cast<const PointEntity&>(e);
        entityHead(o, e, "POINT", owner);
        o.g(100, "AcDbPoint");
        o.pt(10, p.Coordinates);
        break;
    }
    case Entity::MText: {
        auto& m = static_cast<const MTextEntity&>(e);
        entityHead(o, e, "MTEXT", owner);
        o.g(100, "AcDbMText");
        o.pt(10, m.InsertionPoint);
        o.d(40, m.Height());
        o.d(41, m.Width);
        o.i(71, m.AttachmentPoint());
        o.i(72, 1);
        QList<QByteArray> chunks = mtextChunks(m.TextString);
        for (int i = 0; i + 1 < chunks.size(); ++i)
            o.g(3, chunks[i]);
        o.g(1, chunks.last());
        if (!m.StyleName.isEmpty())
            o.s(7, m.StyleName);
        o.pt(11, {std::cos(m.Rotation), std::sin(m.Rotation), 0});
        break;
    }
    case Entity::Hatch: {
        auto& h = static_cast<const HatchEntity&>(e);
        entityHead(o, e, "HATCH", owner);
        o.g(100, "AcDbHatch");
        o.pt(10, {});
        o.pt(210, {0, 0, 1});
        o.s(2, h.PatternName);
        o.i(70, 1);
        // The boundary is copied geometry: the hatch is not tied to the
        // entities it was made from (they may be mirrored or deleted apart).
        o.i(71, 0);
        o.i(91, int(h.loops().size()));
        for (auto& loop : h.loops()) {
            o.i(92, 1);
            o.i(93, int(loop.size()));
            for (const HatchEdge& edge : loop) {
                if (edge.isArc) {
                    o.i(72, 2);
                    o.pt2(10, edge.centre.x, edge.centre.y);
                    o.d(40, edge.radius);
                    double s = edge.start * kRadToDeg;
                    o.d(50, s);
                    o.d(51, s + edge.span * kRadToDeg);
                    o.i(73, 1);
                } else {
                    o.i(72, 1);
                    o.pt2(10, edge.p1.x, edge.p1.y);
                    o.pt2(11, edge.p2.x, edge.p2.y);
                }
            }
            o.i(97, 0);
        }
        o.i(75, 0);
        o.i(76, h.PatternType);
        o.i(98, 0);
        break;
    }
    }
}

// The entities in the file's order, in pieces of kStueck written side by side
// by one thread a core and handed to sink by the calling thread as they are
// done. A piece's room is used again kFenster pieces later, so a large
// drawing is written through a few megabytes, and the file is written while
// the text is made.
void writeEntities(const std::vector<Entity*>& items, unsigned owner, const std::function<void(std::string_view)>& sink)
{
    constexpr size_t kStueck = 1024;
    const size_t n = items.size();
    const size_t pieces = (n + kStueck - 1) / kStueck;
    const size_t threads = std::min<size_t>(std::max(1U, std::thread::hardware_concurrency()), pieces);
    if (threads <= 1) {
        Out o(0, n * 256);
        for (Entity* e : items)
            writeEntity(o, *e, owner);
        sink(o.text());
        return;
    }
    const size_t fenster = 2 * threads;
    std::vector<Out> raum;
    raum.reserve(fenster);
    for (size_t k = 0; k < fenster; ++k)
        raum.emplace_back(0, kStueck * 256);
    std::vector<char> fertig(fenster, 0);
    std::mutex m;
    std::condition_variable cv;
    size_t naechstes = 0, geschrieben = 0;
    bool abbruch = false;
    std::exception_ptr fehler;

    auto arbeiten = [&] {
        for (;;) {
            size_t k = 0;
            {
                std::unique_lock lock(m);
                cv.wait(lock, [&] { return abbruch || naechstes >= pieces || naechstes < geschrieben + fenster; });
                if (abbruch || naechstes >= pieces)
                    return;
                k = naechstes++;
            }
            Out& o = raum[k % fenster];
            try {
                o.leeren();
                for (size_t i = k * kStueck; i < std::min(n, (k + 1) * kStueck); ++i)
                    writeEntity(o, *items[i], owner);
            } catch (...) {
                std::lock_guard lock(m);
                if (!fehler)
                    fehler = std::current_exception();
                abbruch = true;
                cv.notify_all();
                return;
            }
            std::lock_guard lock(m);
            fertig[k % fenster] = 1;
            cv.notify_all();
        }
    };
    std::vector<std::thread> arbeiter;
    arbeiter.reserve(threads);
    // However the writing ends, the threads end before their room goes.
    auto beenden = [&] {
        {
            std::lock_guard lock(m);
            abbruch = true;
        }
        cv.notify_all();
        for (std::thread& t : arbeiter)
            t.join();
    };
    try {
        for (size_t t = 0; t < threads; ++t)
            arbeiter.emplace_back(arbeiten);
        for (size_t w = 0; w < pieces; ++w) {
            {
                std::unique_lock lock(m);
                cv.wait(lock, [&] { return fehler || fertig[w % fenster]; });
                if (fehler)
                    break;
            }
            sink(raum[w % fenster].text());
            std::lock_guard lock(m);
            fertig[w % fenster] = 0;
            ++geschrieben;
            cv.notify_all();
        }
    } catch (...) {
        beenden();
        throw;
    }
    beenden();
    if (fehler)
        std::rethrow_exception(fehler);
}

} // namespace

void Document::writeDxf(const std::function<void(std::string_view)>& sink) const
{
    Out body(nextHandle_, 65536);
    Handles hs;
    body.g(0, "SECTION");
    body.g(2, "CLASSES");
    body.g(0, "ENDSEC");
    writeTables(body, *this, nullptr, hs);
    writeBlocks(body, hs);
    body.g(0, "SECTION");
    body.g(2, "ENTITIES");

    Out tail(body.peek());
    tail.g(0, "ENDSEC");

    // Objects: the root dictionary with the group and layout dictionaries.
    tail.g(0, "SECTION");
    tail.g(2, "OBJECTS");
    unsigned root = tail.handle(), groups = tail.handle(), layouts = tail.handle();
    tail.g(0, "DICTIONARY");
    tail.h(5, root);
    tail.h(330, 0);
    tail.g(100, "AcDbDictionary");
    tail.i(281, 1);
    tail.g(3, "ACAD_GROUP");
    tail.h(350, groups);
    tail.g(3, "ACAD_LAYOUT");
    tail.h(350, layouts);
    tail.g(0, "DICTIONARY");
    tail.h(5, groups);
    tail.h(330, root);
    tail.g(100, "AcDbDictionary");
    tail.i(281, 1);
    tail.g(0, "DICTIONARY");
    tail.h(5, layouts);
    tail.h(330, root);
    tail.g(100, "AcDbDictionary");
    tail.i(281, 1);
    tail.g(3, "Layout1");
    tail.h(350, hs.paperLayout);
    tail.g(3, "Model");
    tail.h(350, hs.modelLayout);
    writeLayout(tail, hs.modelLayout, layouts, "Model", 0, hs.modelRecord, limits_);
    writeLayout(tail, hs.paperLayout, layouts, "Layout1", 1, hs.paperRecord, {0, 0, 420, 297});
    tail.g(0, "ENDSEC");
    tail.g(0, "EOF");

    Out head(0);
    head.g(0, "SECTION");
    head.g(2, "HEADER");
    head.g(9, "$ACADVER");
    head.g(1, "AC1015");
    head.g(9, "$DWGCODEPAGE");
    head.g(3, "ANSI_1252");
    head.g(9, "$INSBASE");
    head.pt(10, {});
    auto ext = extents();
    head.g(9, "$EXTMIN");
    head.pt(10, {ext[0], ext[1], 0});
    head.g(9, "$EXTMAX");
    head.pt(10, {ext[2], ext[3], 0});
    head.g(9, "$LIMMIN");
    head.pt2(10, limits_[0], limits_[1]);
    head.g(9, "$LIMMAX");
    head.pt2(10, limits_[2], limits_[3]);
    head.g(9, "$CLAYER");
    head.s(8, activeLayer_->Name);
    head.g(9, "$TEXTSTYLE");
    head.s(7, activeStyle_->Name);
    head.g(9, "$INSUNITS");
    head.i(70, 4);
    head.g(9, "$MEASUREMENT");
    head.i(70, 1);
    head.g(9, "$LWDISPLAY");
    head.i(290, 1);
    head.g(9, "$UCSNAME");
    head.s(2, activeUcs_->Name);
    head.g(9, "$UCSORG");
    head.pt(10, activeUcs_->Origin);
    head.g(9, "$UCSXDIR");
    head.pt(10, activeUcs_->XVector);
    head.g(9, "$UCSYDIR");
    head.pt(10, activeUcs_->YVector);
    // The variables set by name that a DXF header holds, with their group
    // codes; others stay in the document only.
    static const QMap<QString, int> codes{{"PDMODE", 70},    {"PDSIZE", 40},   {"CELTSCALE", 40}, {"LTSCALE", 40},
                                          {"PSLTSCALE", 70}, {"MIRRTEXT", 70}, {"TEXTSIZE", 40},  {"FILLMODE", 70}};
    for (auto it = variables_.begin(); it != variables_.end(); ++it) {
        auto code = codes.find(it.key());
        if (code == codes.end())
            continue;
        head.g(9, "$" + it.key().toLatin1());
        if (*code == 70)
            head.i(70, it.value().toInteger());
        else
            head.d(40, it.value().toDouble());
    }
    head.g(9, "$HANDSEED");
    head.h(5, tail.peek());
    head.g(0, "ENDSEC");
    sink(head.text());
    sink(body.text());
    writeEntities(modelSpace_.items(), hs.modelRecord, sink);
    sink(tail.text());
}

QByteArray Document::dxf() const
{
    QByteArray text;
    text.reserve(qsizetype(modelSpace_.items().size()) * 256 + 65536);
    writeDxf([&text](std::string_view part) { text.append(part.data(), qsizetype(part.size())); });
    return text;
}

Document::~Document()
{
    // A text still being made reads the drawing.
    if (prepared_.valid())
        prepared_.wait();
}

void Document::changing()
{
    if (prepared_.valid())
        prepared_.wait();
    ++revision_;
}

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
std::size_t textRoom(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
} // namespace

void* allocateText(std::size_t bytes)
{
    if (bytes < 2 * kHugePage) {
        if (void* p = std::malloc(bytes))
            return p;
        throw std::bad_alloc();
    }
    void* p = std::aligned_alloc(kHugePage, textRoom(bytes));
    if (!p)
        throw std::bad_alloc();
    // Only advice: where the system has no huge pages the room is as any.
    ::madvise(p, textRoom(bytes), MADV_HUGEPAGE);
    return p;
}

void freeText(void* p, std::size_t) noexcept { std::free(p); }

void Document::prepareDxf()
{
    if (prepared_.valid())
        prepared_.wait();
    // The text is made of the entity list as it stands, which that thread
    // must not change: deleted entities leave it here.
    modelSpace_.compact();
    preparedRevision_ = revision_;
    try {
        prepared_ = std::async(std::launch::async, [this] {
            DxfText text;
            text.reserve(modelSpace_.items().size() * 256 + 65536);
            writeDxf([&text](std::string_view part) { text.append(part); });
            return text;
        });
    } catch (const std::system_error&) {
        // No thread to be had: the save makes the text itself.
    }
}

void Document::SaveAs(const QString& path) const
{
    // A text made ahead is used once, and only for the drawing it was made
    // of; one that could not be made is made again here, where its failure
    // is reported.
    DxfText ahead;
    bool madeAhead = false;
    if (prepared_.valid()) {
        std::future<DxfText> text = std::move(prepared_);
        try {
            ahead = text.get();
            madeAhead = preparedRevision_ == revision_;
        } catch (const std::exception&) {
        }
    }
    // What an earlier save of this file left when its process was killed.
    sys::removeCopyLeftovers(path);
    constexpr qint64 kAnstoss = 1 << 20;
    const QFileInfo target(path);
    sys::ReplacementFile f(path);
    int failure = 0;
    // An existing file that may not be written is not replaced.
    if (target.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        failure = errno;
    else if (!f.open())
        failure = errno;
    QFileDevice& out = f.file();
    qint64 angestossen = 0;
    const auto schreiben = [&](std::string_view part) {
        if (failure)
            return;
        errno = 0;
        if (out.write(part.data(), qint64(part.size())) != qint64(part.size())) {
            failure = errno ? errno : EIO;
            return;
        }
        // Every megabyte the system is asked to start writing it to
        // disk, so that little is left for the sync when the file is complete.
        if (out.pos() - angestossen >= kAnstoss) {
            errno = 0;
            if (!out.flush()) {
                failure = errno ? errno : EIO;
                return;
            }
            sync_file_range(out.handle(), angestossen, out.pos() - angestossen, SYNC_FILE_RANGE_WRITE);
            angestossen = out.pos();
        }
    };
    if (madeAhead) {
        const std::string_view text = ahead;
        for (size_t at = 0; at < text.size(); at += size_t(kAnstoss))
            schreiben(text.substr(at, size_t(kAnstoss)));
    } else {
        writeDxf(schreiben);
    }
    if (!failure && !f.commit(sys::newFilePermissions()))
        failure = errno ? errno : EIO;
    if (failure)
        vb::raise(errFileWrite, vb::text(QStringLiteral("Die Zeichnung konnte nicht geschrieben werden: %1 (%2)"),
                                         QStringLiteral("The drawing could not be written to %1 (%2)"))
                                    .arg(QDir::toNativeSeparators(path), sys::osErrorText(failure)));
}

} // namespace cad
