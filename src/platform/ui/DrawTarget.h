#pragma once

#include "platform/ui/FontObject.h"
#include "platform/ui/Twips.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace ui {

// A colour as the system holds it: red in the lowest byte, then green, then
// blue; values with the top bit set name a system colour (see Twips.h).
using Rgb = std::int32_t;

// Scale modes of a drawing target.
enum ScaleModes : int { vbUser = 0, vbTwips = 1, vbPixels = 3, vbMillimeters = 6 };

// Anything with a scale width and height (the frame object of the page
// header writer: a target, or a window measured in its own units).
class ScaleFrame {
public:
    virtual ~ScaleFrame() = default;
    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;
};

// A position in a drawing call; with step it is taken relative to the
// current position (Line, Circle, PSet "Step").
struct Pt {
    double x = 0;
    double y = 0;
    bool step = false;
};
inline Pt Step(double dx, double dy) { return {dx, dy, true}; }

enum class LineKind : std::uint8_t { Line, Box, FilledBox };

// The device font record of the rotated-text writer (LOGFONT): lfHeight > 0
// is the character cell height in pixels, < 0 the character height, 0 the
// target's font height; escapement in tenths of a degree, counter-clockwise.
struct LogFont {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = 0;
    bool lfItalic = false;
    bool lfUnderline = false;
    bool lfStrikeOut = false;
    QString lfFaceName;
};

// One thing drawn. Positions are device pixels of the target (x1..y2) and,
// for tests and exports, the same points in the target's scale units at the
// time of drawing (ux1..uy2).
struct Primitive {
    enum class Kind : std::uint8_t { Line, Box, Ellipse, Point, Text };
    Kind kind = Kind::Line;
    std::uint8_t drawStyle = 0; // 0 solid .. 6 inside solid
    std::uint8_t fillStyle = 1; // Box/Ellipse: 0 solid, 1 none, 2..7 hatch; Text: 0 opaque, 1 transparent
    bool filledBox = false;     // Box drawn as "BF": filled in the line colour
    bool arc = false;           // Ellipse: drawn with start and end angles (no fill unless a pie)
    bool whole = true;          // Ellipse: the whole outline
    bool startRadius = false;   // Ellipse: radius line to the start point
    bool endRadius = false;     // Ellipse: radius line to the end point
    std::uint16_t width = 1;    // pen width, pixels
    std::uint8_t layer = 0;     // the layer it was drawn in (0: none)
    Rgb color = 0;              // pen or text colour
    Rgb fillColor = 0;          // fill colour, or the back colour of opaque text
    // Line: ends; Box: corners; Ellipse: centre (x1, y1) and radii (x2, y2);
    // Point: the point; Text: top-left of the first character cell.
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float start = 0, end = 0; // Ellipse: display angles, radians, counter-clockwise
    float angle = 0;          // Text: degrees, counter-clockwise
    int font = -1;            // Text: index for DrawTarget::textFont()
    QString text;             // Text: as shown (symbol fonts already in Unicode)
    // Scale units: Line/Box the two points, Ellipse centre, radius and aspect,
    // Point and Text the position.
    float ux1 = 0, uy1 = 0, ux2 = 0, uy2 = 0;
};

// The font a text primitive was written in.
struct TextFont {
    QString name;
    double size = 0;   // points
    int pixelSize = 0; // character height in device pixels
    int weight = 400;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
};

// The drawing model of the classic picture box, shared by the picture box and
// the printer: scale, pen, fill, font, current position, the drawing methods
// and text measurement. What is drawn is kept as a list of primitives in
// device pixels; the concrete target paints that list.
class DrawTarget : public ScaleFrame {
public:
    DrawTarget();
    ~DrawTarget() override;
    DrawTarget(const DrawTarget&) = delete;
    DrawTarget& operator=(const DrawTarget&) = delete;

    // --- device ---------------------------------------------------------
    virtual double deviceWidth() const = 0; // drawing area in device pixels
    virtual double deviceHeight() const = 0;
    virtual int logPixelsX() const = 0; // dots per inch
    virtual int logPixelsY() const = 0;
    virtual double Width() const = 0; // outer size, twips
    virtual double Height() const = 0;
    virtual bool isPrinter() const { return false; }

    // --- scale ----------------------------------------------------------
    int ScaleMode() const { return mode_; }
    void setScaleMode(int mode);
    double ScaleLeft() const { return left_; }
    double ScaleTop() const { return top_; }
    double ScaleWidth() const override;
    double ScaleHeight() const override;
    void setScaleLeft(double v);
    void setScaleTop(double v);
    void setScaleWidth(double v);
    void setScaleHeight(double v);
    void Scale(double x1, double y1, double x2, double y2); // Scale (x1, y1)-(x2, y2)
    void Scale();                                           // back to twips
    // Converts a width (height) between scale modes 0, 1, 3 and 6.
    double ScaleX(double value, int fromMode, int toMode) const;
    double ScaleY(double value, int fromMode, int toMode) const;
    // A position in scale units as device pixels, and back.
    double pixelX(double x) const;
    double pixelY(double y) const;
    double unitX(double px) const;
    double unitY(double py) const;

    // --- state ----------------------------------------------------------
    double CurrentX() const { return curX_; }
    double CurrentY() const { return curY_; }
    void setCurrentX(double x) { curX_ = x; }
    void setCurrentY(double y) { curY_ = y; }
    Rgb ForeColor() const { return foreColor_; }
    void setForeColor(Rgb c) { foreColor_ = c; }
    Rgb BackColor() const { return backColor_; }
    void setBackColor(Rgb c); // clears the drawing of a picture box
    int DrawWidth() const { return drawWidth_; }
    void setDrawWidth(double pixels);
    int DrawStyle() const { return drawStyle_; }
    void setDrawStyle(int style);
    int DrawMode() const { return drawMode_; }
    void setDrawMode(int mode);
    int FillStyle() const { return fillStyle_; }
    void setFillStyle(int style);
    Rgb FillColor() const { return fillColor_; }
    void setFillColor(Rgb c) { fillColor_ = c; }
    bool FontTransparent() const { return fontTransparent_; }
    void setFontTransparent(bool on) { fontTransparent_ = on; }

    // --- font -----------------------------------------------------------
    FontRef Font() const { return font_; }
    // The same object without taking a reference, for comparing.
    const FontRef& fontRef() const { return font_; }
    void setFont(FontRef font); // "Set Font = ..."
    QString FontName() const { return font_->Name(); }
    void setFontName(const QString& name) { font_->setName(name); }
    double FontSize() const { return font_->Size(); }
    void setFontSize(double points) { font_->setSize(points); }
    bool FontBold() const { return font_->Bold(); }
    void setFontBold(bool on) { font_->setBold(on); }
    bool FontItalic() const { return font_->Italic(); }
    void setFontItalic(bool on) { font_->setItalic(on); }
    bool FontUnderline() const { return font_->Underline(); }
    void setFontUnderline(bool on) { font_->setUnderline(on); }
    bool FontStrikethru() const { return font_->Strikethrough(); }
    void setFontStrikethru(bool on) { font_->setStrikethrough(on); }

    // --- drawing --------------------------------------------------------
    // Line (x1, y1)-(x2, y2)[, color][, B|BF]; the current position moves to
    // the end point.
    void Line(Pt from, Pt to, std::optional<Rgb> color = {}, LineKind kind = LineKind::Line);
    // Line -(x2, y2): from the current position.
    void Line(Pt to, std::optional<Rgb> color = {}, LineKind kind = LineKind::Line);
    void Line(double x1, double y1, double x2, double y2, std::optional<Rgb> color = {}, LineKind kind = LineKind::Line)
    {
        Line(Pt{x1, y1}, Pt{x2, y2}, color, kind);
    }
    // Circle (x, y), radius[, color, start, end, aspect]: angles in radians,
    // counter-clockwise on the display, -2π..2π; a negative angle also draws
    // the radius to that end; equal ends draw the whole circle. The radius is
    // measured along x. The current position moves to the centre.
    void Circle(Pt centre, double radius, std::optional<Rgb> color = {}, std::optional<double> start = {},
                std::optional<double> end = {}, std::optional<double> aspect = {});
    void Circle(double x, double y, double radius, std::optional<Rgb> color = {}, std::optional<double> start = {},
                std::optional<double> end = {}, std::optional<double> aspect = {})
    {
        Circle(Pt{x, y}, radius, color, start, end, aspect);
    }
    void PSet(Pt p, std::optional<Rgb> color = {});
    void PSet(double x, double y, std::optional<Rgb> color = {}) { PSet(Pt{x, y}, color); }
    // Writes text with the top-left of its first character cell at the
    // current position. newLine: the current position goes to the left edge
    // of the next line; otherwise (a trailing ";") to the end of the text.
    void Print(const QString& text = {}, bool newLine = true);
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    // Clears the drawing; the current position goes to 0, 0.
    void Cls();

    // What the device context offered the rotated-text writer: writes text
    // with the top-left of its cell at device pixel (x, y) in the given font,
    // turned by its escapement, in ForeColor, transparent as FontTransparent
    // says. The target's font and current position stay as they are.
    void textOut(int x, int y, const QString& text, const LogFont& font);
    // The advance in device pixels of text written by textOut in that font.
    double textOutWidth(const QString& text, const LogFont& font) const;

    // --- layers ---------------------------------------------------------
    // What is drawn between beginLayer(n) and endLayer() is layer n (1..255).
    // A layer drawn again replaces its earlier drawing, in the earlier
    // drawing's place in the list: what lay above it stays above.
    void beginLayer(std::uint8_t layer);
    void endLayer();

    // --- what was drawn -------------------------------------------------
    const std::vector<Primitive>& primitives() const;
    const TextFont& textFont(int index) const;
    // Paints a list of primitives of this target in device pixels.
    void paintPrimitives(QPainter& painter, const std::vector<Primitive>& list) const;

protected:
    // Called after every change of the drawing.
    virtual void changed() {}
    std::vector<Primitive>& mutablePrimitives();
    // Device pixels per scale unit (negative along a reversed axis).
    double ppuX() const;
    double ppuY() const;

private:
    struct Fonts;
    // paintPrimitives' state and its drawing of each kind.
    class PrimitivePainter;
    int currentFontIndex() const;
    int logFontIndex(const LogFont& font) const;
    double unitsPerPixel(int mode, bool horizontal) const;
    // One line of Print in font fi; last: the text's last line.
    void printLine(int fi, const QString& line, bool last, bool newLine);
    void addPrimitive(Primitive&& p);
    void freezeUserScale();
    void keepCurrentOnDevice(double px, double py);

    int mode_ = vbTwips;
    double left_ = 0, top_ = 0;
    double userW_ = 1, userH_ = 1; // scale size while the mode is 0
    double curX_ = 0, curY_ = 0;
    Rgb foreColor_ = 0;
    Rgb backColor_ = 0xFFFFFF;
    int drawWidth_ = 1;
    int drawStyle_ = 0;
    int drawMode_ = 13;
    int fillStyle_ = 1;
    Rgb fillColor_ = 0;
    bool fontTransparent_ = true;
    FontRef font_;
    std::vector<Primitive> list_;
    std::uint8_t layer_ = 0;     // the layer being drawn
    std::size_t layerStart_ = 0; // where its new drawing starts in the list
    std::unique_ptr<Fonts> fonts_;
    // Pixels per unit of a fixed scale mode, as last worked out for that mode
    // and resolution: every primitive asks for it.
    struct PpuMemo {
        int mode = -1;
        int dpi = 0;
        double value = 0;
    };
    mutable PpuMemo ppuMemoX_, ppuMemoY_;
};

} // namespace ui
