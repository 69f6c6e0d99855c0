/*
 * Holds a font's attributes with a change stamp, and turns text written for a given font into
 * Unicode that can be drawn. Constructors, assignment and setters all draw stamps from one shared
 * counter, so a stamp seen earlier no longer matches once the font has been set again. On the text
 * side, encodingOf picks the encoding from the font name, and both fontText and drawingFamily go
 * by its answer. Use those two with the same font name: the converted characters need the
 * substituted family. The code page 1252 helpers serve both the Symbol and the ordinary path.
 */
#include "platform/ui/FontObject.h"

#include "platform/vb/Errors.h"

#include <array>
#include <atomic>

namespace ui {
namespace {

// The counter is raised before it is returned, so the first stamp is 1. Being atomic, it gives two
// threads different stamps.
std::uint64_t nextStamp()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// Code page 1252, 128..159 (0 = undefined, kept as the control code).
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Symbol encoding, codes 32..126 (0 = same as ASCII).
constexpr std::array<char16_t, 95> kSymbolLow = {
    0,      0,      0x2200, 0,      0x2203, 0,      0,      0x220B, // 32-39
    0,      0,      0x2217, 0,      0,      0x2212, 0,      0,      // 40-47
    0,      0,      0,      0,      0,      0,      0,      0,      // 48-55
    0,      0,      0,      0,      0,      0,      0,      0,      // 56-63
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, // 64-71
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, // 72-79
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, // 80-87
    0x039E, 0x03A8, 0x0396, 0,      0x2234, 0,      0x22A5, 0,      // 88-95
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, // 96-103
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, // 104-111
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, // 112-119
    0x03BE, 0x03C8, 0x03B6, 0,      0,      0,      0x223C,         // 120-126
};

// Symbol encoding, codes 160..254 (0 = no glyph).
constexpr std::array<char16_t, 95> kSymbolHigh = {
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, // 160-167
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193, // 168-175
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, // 176-183
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, // 184-191
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, // 192-199
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, // 200-207
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, // 208-215
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, // 216-223
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, // 224-231
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, // 232-239
    0,      0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, // 240-247
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD,         // 248-254
};

} // namespace

Font::Font() : name_(QStringLiteral("Arial")), size_(8.0), weight_(400), stamp_(nextStamp()) {}

// The copy gets a stamp of its own, so two fonts with equal attributes still differ by stamp.
Font::Font(const Font& other)
    : name_(other.name_), size_(other.size_), weight_(other.weight_), italic_(other.italic_),
      underline_(other.underline_), strikethrough_(other.strikethrough_), stamp_(nextStamp())
{
}

Font& Font::operator=(const Font& other)
{
    name_ = other.name_;
    size_ = other.size_;
    weight_ = other.weight_;
    italic_ = other.italic_;
    underline_ = other.underline_;
    strikethrough_ = other.strikethrough_;
    touch();
    return *this;
}

// Setters call this without comparing old and new values, so setting the same name again also
// changes the stamp.
void Font::touch() { stamp_ = nextStamp(); }

void Font::setName(const QString& name)
{
    name_ = name;
    touch();
}

void Font::setSize(double points)
{
    size_ = points;
    touch();
}

void Font::setBold(bool bold)
{
    // Replaces a weight set earlier: 900 becomes 700 when bold is turned on and 400 when it is
    // turned off.
    weight_ = bold ? 700 : 400;
    touch();
}

void Font::setItalic(bool italic)
{
    italic_ = italic;
    touch();
}

void Font::setUnderline(bool underline)
{
    underline_ = underline;
    touch();
}

void Font::setStrikethrough(bool strike)
{
    strikethrough_ = strike;
    touch();
}

void Font::setWeight(int weight)
{
    weight_ = weight;
    touch();
}

FontRef newFont() { return std::make_shared<Font>(); }

// Gives the caller a separate object; holders of the source's FontRef do not see changes made to
// the copy.
FontRef copyFont(const Font& font) { return std::make_shared<Font>(font); }

QChar cp1252Char(int code)
{
    if (code < 0 || code > 255)
        vb::raise(vb::errInvalidCall);
    // Code 128 gives U+20AC from the table; code 129 has a 0 there and falls through to U+0081.
    if (code >= 128 && code < 160 && kCp1252High[code - 128] != 0)
        return QChar(kCp1252High[code - 128]);
    return QChar(char16_t(code));
}

int cp1252Code(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u < 128 || (u >= 160 && u < 256))
        return u;
    // Here u is at least 128, so the table's 0 entries cannot match.
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u)
            return 128 + i;
    // Control codes stand for themselves, so U+0080 and U+20AC both give 128.
    if (u >= 128 && u < 160)
        return u;
    return -1;
}

// Convert a text only once: code 180 becomes U+00D7, which a second pass would read as code 215
// and turn into U+22C5.
QString symbolToUnicode(const QString& text)
{
    // The buffer starts without contents, so the loop has to write each position, including
    // characters it leaves unchanged.
    QString out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int code = cp1252Code(text.at(i));
        char16_t u = 0;
        if (code >= 32 && code <= 126)
            u = kSymbolLow[code - 32] ? kSymbolLow[code - 32] : char16_t(code);
        else if (code >= 160 && code <= 254)
            u = kSymbolHigh[code - 160];
        // A 0 means no mapping and keeps the character: code 240, codes 127 to 159, or a character
        // outside code page 1252 (-1). For comparison, "a" is code 97, entry 65, and becomes
        // U+03B1.
        out[i] = u ? QChar(u) : text.at(i);
    }
    return out;
}

QString wingdings3ToUnicode(const QString& text)
{
    QString out = text;
    // Only a text that changes is copied.
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text.at(i).unicode()) {
        case u't': out[i] = QChar(0x25C0); break; // arrow pointing left
        case u'u': out[i] = QChar(0x25B6); break; // arrow pointing right
        default: break;
        }
    }
    return out;
}

FontEncoding encodingOf(const QString& fontName)
{
    // The whole name must match, ignoring case; a longer name that merely starts with "Symbol"
    // counts as Ansi.
    if (fontName.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return FontEncoding::Symbol;
    if (fontName.compare(QLatin1String("Wingdings 3"), Qt::CaseInsensitive) == 0)
        return FontEncoding::Wingdings3;
    return FontEncoding::Ansi;
}

QString fontText(const QString& fontName, const QString& text)
{
    switch (encodingOf(fontName)) {
    case FontEncoding::Symbol: return symbolToUnicode(text);
    case FontEncoding::Wingdings3: return wingdings3ToUnicode(text);
    case FontEncoding::Ansi: break;
    }
    QString out = text;
    // Only a text that changes is copied.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // Only the control range is translated, for example U+0096 (150) to U+2013; the bounds
        // also keep cp1252Char from raising.
        if (u >= 128 && u < 160)
            out[i] = cp1252Char(u);
    }
    return out;
}

QString drawingFamily(const QString& fontName)
{
    switch (encodingOf(fontName)) {
    // The installed Symbol font carries only the Symbol code points, so the
    // Unicode Greek and signs are drawn from a serif face that has them.
    case FontEncoding::Symbol: return QStringLiteral("Liberation Serif");
    case FontEncoding::Wingdings3: return QStringLiteral("DejaVu Sans");
    case FontEncoding::Ansi: break;
    }
    return fontName;
}

} // namespace ui
