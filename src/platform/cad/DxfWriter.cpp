// The drawing as a DXF file, AutoCAD 2000 format (AC1015): group codes and
// values, one a line. Text is in the code page ANSI_1252: characters of its
// Latin-1 part as their bytes, every other one as \U+XXXX (two of them, a
// surrogate pair, above U+FFFF), which CAD programs read back as that
// character.
#include "platform/cad/Cad.h"
#include "platform/vb/Language.h"

#include "platform/vb/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include <sys/mman.h>

namespace cad {

namespace {

constexpr double kRadToDeg = 180.0 / M_PI;

// 15 significant digits, as printf's %.15g, into out (at least 32 bytes);
// returns the end. A large drawing has millions of numbers.
char* writeNum(char* out, double v)
{
    if (std::abs(v) < 1e-12)
        v = 0;
    // Most numbers of a drawing are millimetres or metres with a few decimals:
    // when v is the double nearest to a whole count of millionths with at most
    // 15 digits, that count is also what %.15g shows, and it is written as a
    // whole number with the point set in.
    const double a = std::abs(v);
    if (a == 0 || (a >= 1e-4 && a < 1e9)) {
        const long long n = std::llround(v * 1e6);
        if (double(n) / 1e6 == v) {
            unsigned long long m =
                n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
            // The count backwards; the lowest six digits are the decimals.
            char digits[24];
            int k = 0;
            do {
                digits[k++] = char('0' + m % 10);
                m /= 10;
            } while (m);
            while (k < 7)
                digits[k++] = '0';
            int low = 0;
            while (low < 6 && digits[low] == '0')
                ++low;
            if (n < 0)
                *out++ = '-';
            for (int i = k - 1; i >= 6; --i)
                *out++ = digits[i];
            if (low < 6) {
                *out++ = '.';
                for (int i = 5; i >= low; --i)
                    *out++ = digits[i];
            }
            return out;
        }
    }
    return std::to_chars(out, out + 32, v, std::chars_format::general, 15).ptr;
}

// \U+XXXX: four hex digits, as CAD programs read it.
QByteArray escape(uint c) { return "\\U+" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0'); }

QByteArray encode(const QString& s)
{
    QByteArray out;
    out.reserve(s.size());
    for (uint c : s.toUcs4()) {
        if ((c >= 32 && c < 127) || (c >= 0xA0 && c <= 0xFF))
            out += char(c);
        else if (c < 32)
            out += ' ';
        else if (c <= 0xFFFF)
            out += escape(c);
        else {
            // Beyond the 16-bit escape: the character's UTF-16 surrogate pair,
            // which CAD programs join back into the one character.
            out += escape(0xD800 + ((c - 0x10000) >> 10));
            out += escape(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// The text of a multiline text: backslashes and braces are escaped so that
// they show as themselves; a line break starts a new paragraph. A caret is
// written "^ " (a caret and a letter would be a control character), and an
// empty group parts two percent signs, which would start a special code
// ("%%c" the diameter sign).
QList<QByteArray> mtextChunks(const QString& text)
{
    QList<QByteArray> tokens;
    const QList<uint> zeichen = text.toUcs4();
    for (int i = 0; i < zeichen.size(); ++i) {
        const uint c = zeichen[i];
        if (c == '^')
            tokens << "^ ";
        else if (c == '%' && i + 1 < zeichen.size() && zeichen[i + 1] == '%')
            tokens << "%{}";
        else if (c == '\\')
            tokens << "\\\\";
        else if (c == '{')
            tokens << "\\{";
        else if (c == '}')
            tokens << "\\}";
        else if (c == '\n')
            tokens << "\\P";
        else if (c == '\r')
            continue;
        else
            tokens << encode(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
    }
    // Pieces of at most 250 characters, never splitting an escape.
    QList<QByteArray> chunks{QByteArray()};
    for (const QByteArray& t : tokens) {
        if (chunks.last().size() + t.size() > 250)
            chunks << QByteArray();
        chunks.last() += t;
    }
    return chunks;
}

// The file's text, written through a pointer into a buffer that grows in
// large steps: a drawing has millions of short values.
class Out {
public:
    // front: room kept before the text for a head written afterwards.
    explicit Out(unsigned firstHandle, qsizetype capacity = 4096, qsizetype front = 0)
        : next_(firstHandle), vorn_(front)
    {
        buf_.resize(std::max<qsizetype>(capacity, 4096) + front);
        groessePlatz();
        p_ = buf_.data() + front;
        end_ = buf_.data() + buf_.size();
    }
    void g(int code, const QByteArray& value) { zeile(code, value.constData(), value.size()); }
    void g(int code, const char* value) { zeile(code, value, qsizetype(std::strlen(value))); }
    void s(int code, const QString& value)
    {
        // Names and most texts are plain ASCII: straight into the buffer.
        bool ascii = true;
        for (QChar c : value)
            ascii = ascii && c.unicode() >= 32 && c.unicode() < 127;
        if (!ascii)
            return g(code, encode(value));
        kode(code);
        platz(value.size() + 1);
        for (QChar c : value)
            *p_++ = char(c.unicode());
        *p_++ = '\n';
    }
    void i(int code, int value)
    {
        kode(code);
        platz(16);
        p_ = std::to_chars(p_, p_ + 16, value).ptr;
        *p_++ = '\n';
    }
    void d(int code, double value)
    {
        kode(code);
        platz(40);
        p_ = writeNum(p_, value);
        *p_++ = '\n';
    }
    void h(int code, unsigned handle)
    {
        kode(code);
        platz(16);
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
    // The text written, after head; the writer is done with it. A head that
    // fits the room in front goes there, so a large text is not copied.
    QByteArray text(const QByteArray& head = {})
    {
        buf_.truncate(p_ - buf_.constData());
        if (head.size() > vorn_)
            return head + buf_.sliced(vorn_);
        std::memcpy(buf_.data() + vorn_ - head.size(), head.constData(), size_t(head.size()));
        buf_.remove(0, vorn_ - head.size());
        return std::move(buf_);
    }

private:
    void platz(qsizetype n)
    {
        if (end_ - p_ >= n)
            return;
        const qsizetype used = p_ - buf_.constData();
        buf_.resize(std::max(2 * buf_.size(), used + n));
        groessePlatz();
        p_ = buf_.data() + used;
        end_ = buf_.data() + buf_.size();
    }
    // A buffer of many megabytes is filled once from start to end: in large
    // pages it costs a few hundred page faults instead of thousands.
    void groessePlatz()
    {
        constexpr quintptr seite = 2 * 1024 * 1024;
        if (buf_.size() < qsizetype(4 * seite))
            return;
        const auto anfang = (reinterpret_cast<quintptr>(buf_.data()) + seite - 1) & ~(seite - 1);
        const auto ende = (reinterpret_cast<quintptr>(buf_.data()) + quintptr(buf_.size())) & ~(seite - 1);
        if (ende > anfang)
            madvise(reinterpret_cast<void*>(anfang), ende - anfang, MADV_HUGEPAGE);
    }
    void zeile(int code, const char* value, qsizetype n)
    {
        kode(code);
        platz(n + 1);
        std::memcpy(p_, value, size_t(n));
        p_ += n;
        *p_++ = '\n';
    }
    // The group code right-justified in three places, and a line break.
    void kode(int code)
    {
        platz(16);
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
    QByteArray buf_;
    char* p_ = nullptr;
    char* end_ = nullptr;
    unsigned next_;
    qsizetype vorn_;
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

} // namespace

QByteArray Document::dxf() const
{
    Out body(nextHandle_, qsizetype(modelSpace_.items().size()) * 256 + 65536, 65536);
    Handles hs;
    body.g(0, "SECTION");
    body.g(2, "CLASSES");
    body.g(0, "ENDSEC");
    writeTables(body, *this, nullptr, hs);
    writeBlocks(body, hs);

    body.g(0, "SECTION");
    body.g(2, "ENTITIES");
    for (Entity* e : modelSpace_.items())
        writeEntity(body, *e, hs.modelRecord);
    body.g(0, "ENDSEC");

    // Objects: the root dictionary with the group and layout dictionaries.
    body.g(0, "SECTION");
    body.g(2, "OBJECTS");
    unsigned root = body.handle(), groups = body.handle(), layouts = body.handle();
    body.g(0, "DICTIONARY");
    body.h(5, root);
    body.h(330, 0);
    body.g(100, "AcDbDictionary");
    body.i(281, 1);
    body.g(3, "ACAD_GROUP");
    body.h(350, groups);
    body.g(3, "ACAD_LAYOUT");
    body.h(350, layouts);
    body.g(0, "DICTIONARY");
    body.h(5, groups);
    body.h(330, root);
    body.g(100, "AcDbDictionary");
    body.i(281, 1);
    body.g(0, "DICTIONARY");
    body.h(5, layouts);
    body.h(330, root);
    body.g(100, "AcDbDictionary");
    body.i(281, 1);
    body.g(3, "Layout1");
    body.h(350, hs.paperLayout);
    body.g(3, "Model");
    body.h(350, hs.modelLayout);
    writeLayout(body, hs.modelLayout, layouts, "Model", 0, hs.modelRecord, limits_);
    writeLayout(body, hs.paperLayout, layouts, "Layout1", 1, hs.paperRecord, {0, 0, 420, 297});
    body.g(0, "ENDSEC");
    body.g(0, "EOF");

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
    head.h(5, body.peek());
    head.g(0, "ENDSEC");
    return body.text(head.text());
}

void Document::SaveAs(const QString& path) const
{
    QByteArray data = dxf();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
        vb::raise(errFileWrite, vb::text(QStringLiteral("Die Zeichnung konnte nicht geschrieben werden: "),
                                         QStringLiteral("The drawing could not be written to ")) +
                                    path);
}

} // namespace cad
