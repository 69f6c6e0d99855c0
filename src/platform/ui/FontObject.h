#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace ui {

// The font object of a drawing target (the classic StdFont): a shared
// reference, so a change made through one holder is seen by every target that
// holds the same object. Bold and Weight are two views of one value.
class Font {
public:
    Font();
    Font(const Font& other);
    Font& operator=(const Font& other);

    QString Name() const { return name_; }
    void setName(const QString& name);
    double Size() const { return size_; }
    void setSize(double points);
    bool Bold() const { return weight_ >= 600; }
    void setBold(bool bold);
    bool Italic() const { return italic_; }
    void setItalic(bool italic);
    bool Underline() const { return underline_; }
    void setUnderline(bool underline);
    bool Strikethrough() const { return strikethrough_; }
    void setStrikethrough(bool strike);
    int Weight() const { return weight_; }
    void setWeight(int weight);

    // Changes with every change of the object, unique across all objects:
    // lets a target cache what it derives from the font.
    std::uint64_t stamp() const { return stamp_; }

private:
    void touch();

    QString name_;
    double size_;
    int weight_;
    bool italic_ = false;
    bool underline_ = false;
    bool strikethrough_ = false;
    std::uint64_t stamp_ = 0;
};

using FontRef = std::shared_ptr<Font>;

// "New StdFont": 8 point Arial, regular.
FontRef newFont();
// A new font object with the values of another one.
FontRef copyFont(const Font& font);

// Character code 0..255 of Windows code page 1252 as Unicode (176 -> degree
// sign, 128 -> euro sign). Codes outside 0..255 raise run-time error 5.
QChar cp1252Char(int code);
// The code page 1252 byte of a character, or -1 when the code page lacks it.
int cp1252Code(QChar ch);

// Text written in the "Symbol" font (Symbol encoding: "a" is alpha) as the
// Unicode characters it shows.
QString symbolToUnicode(const QString& text);
// Text written in "Wingdings 3" as the Unicode arrows it shows.
QString wingdings3ToUnicode(const QString& text);

enum class FontEncoding : std::uint8_t { Ansi, Symbol, Wingdings3 };
// How text written in the named font is to be read.
FontEncoding encodingOf(const QString& fontName);
// The Unicode text that `text` shows when written in the named font: Symbol
// and Wingdings 3 through their tables, any other font as code page 1252
// (characters 128-159 given by code become their code page 1252 glyphs).
QString fontText(const QString& fontName, const QString& text);
// The font family that actually draws text of the named font after
// fontText(): the symbol fonts' characters come from fonts that have them.
QString drawingFamily(const QString& fontName);

} // namespace ui
