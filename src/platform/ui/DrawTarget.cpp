#include "platform/ui/DrawTarget.h"

#include "platform/ui/Controls.h"
#include "platform/vb/Errors.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace ui {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
[[noreturn]] void invalidProperty() { raiseControlError(errInvalidPropertyValue); }

// Device coordinates are whole pixels, as the classic device context held
// them; halves go to the even pixel. nearbyint without the library call (each
// primitive takes four): below 2^52, adding and taking away 2^52 rounds to a
// whole number as nearbyint does, and the sign keeps a negative zero.
float devicePixel(double v)
{
    if (std::abs(v) < 0x1p52) {
        const double r = (std::abs(v) + 0x1p52) - 0x1p52;
        return float(std::copysign(r, v));
    }
    return float(std::nearbyint(v));
}

QStringList splitLines(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

bool hasLineBreak(const QString& text) { return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')); }

// Lines of a text as splitLines() counts them, without splitting it.
qsizetype lineCount(const QString& text)
{
    qsizetype n = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch == QLatin1Char('\n'))
            ++n;
        else if (ch == QLatin1Char('\r') && (i + 1 == text.size() || text.at(i + 1) != QLatin1Char('\n')))
            ++n;
    }
    return n;
}

Qt::BrushStyle hatch(int fillStyle)
{
    switch (fillStyle) {
    case 0: return Qt::SolidPattern;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::BDiagPattern;
    case 5: return Qt::FDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::NoBrush;
    }
}

} // namespace

// The fonts a target has written in, with their Qt fonts and metrics.
struct DrawTarget::Fonts {
    struct Key {
        QString name;
        double size = 0;
        int pixelSize = 0;
        int weight = 0;
        bool italic = false, underline = false, strikethrough = false;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed = 0)
    {
        return qHashMulti(seed, k.name, k.size, k.pixelSize, k.weight, k.italic, k.underline, k.strikethrough);
    }

    struct Entry {
        TextFont spec;
        QFont font;
        QFontMetricsF metrics;
        double height = 0;
        double ascent = 0;
        // Advances of the lines measured in this font, by the text as given:
        // a sheet measures the same few runs over and over, and shaping is
        // what measuring costs.
        QHash<QString, double> advances;
        // Lines shaped for painting, by the text as given (see shapedLine).
        struct Shaped {
            QList<QGlyphRun> runs;
            double ascent = 0; // of the laid-out line, over its top
        };
        QHash<QString, Shaped> shaped;
    };
    // Enough for every distinct run of a busy sheet; past it the cache starts
    // afresh rather than grow without end.
    static constexpr qsizetype kMaxCached = 8192;

    std::vector<Entry> entries;
    QHash<Key, int> byKey;
    // A font object's stamp names one state of it, so its index can be kept
    // per stamp (for the resolution it was taken at).
    QHash<std::uint64_t, int> byStamp;
    int stampDpi = 0;
    // The last two stamps looked up: a text alternates between the target's
    // font and the font of its runs. Stamps start at 1.
    struct Recent {
        std::uint64_t stamp = 0;
        int index = 0;
    };
    Recent recent[2];
    int nextRecent = 0;
    void remember(std::uint64_t stamp, int index)
    {
        recent[nextRecent] = {stamp, index};
        nextRecent ^= 1;
    }
    QHash<QString, double> cellRatio; // (ascent + descent) / character height, per face

    int indexFor(const TextFont& spec)
    {
        const Key key{spec.name,   spec.size,      spec.pixelSize,    spec.weight,
                      spec.italic, spec.underline, spec.strikethrough};
        const auto it = byKey.constFind(key);
        if (it != byKey.constEnd())
            return it.value();
        QFont f(drawingFamily(spec.name));
        f.setPixelSize(std::max(1, spec.pixelSize));
        f.setWeight(QFont::Weight(std::clamp(spec.weight, 1, 1000)));
        f.setItalic(spec.italic);
        f.setUnderline(spec.underline);
        f.setStrikeOut(spec.strikethrough);
        f.setHintingPreference(QFont::PreferNoHinting);
        Entry e{spec, f, QFontMetricsF(f), 0, 0, {}, {}};
        e.height = e.metrics.height();
        e.ascent = e.metrics.ascent();
        entries.push_back(std::move(e));
        const int index = int(entries.size()) - 1;
        byKey.insert(key, index);
        return index;
    }

    // The last line measured: a text is measured whole, then its run, then
    // written, mostly all in the same font.
    int lastFont = -1;
    QString lastLine;
    double lastAdvance = 0;

    // The advance of one line (no line breaks) written in font fi.
    double advance(int fi, const QString& line)
    {
        if (fi == lastFont && line == lastLine)
            return lastAdvance;
        Entry& e = entries[std::size_t(fi)];
        const auto it = e.advances.constFind(line);
        double w = 0;
        if (it != e.advances.constEnd()) {
            w = it.value();
        } else {
            w = e.metrics.horizontalAdvance(fontText(e.spec.name, line));
            if (e.advances.size() >= kMaxCached)
                e.advances.clear();
            e.advances.insert(line, w);
        }
        lastFont = fi;
        lastLine = line;
        lastAdvance = w;
        return w;
    }

    // The glyphs of a line placed as drawText() places them, shaped once:
    // shaping is most of what writing a text costs, and a sheet writes the
    // same few texts over and over. Null where drawText() does more than
    // place glyphs: lines under or through the text, tabs and control
    // characters, and right-to-left scripts.
    const Entry::Shaped* shapedLine(int fi, const QString& line)
    {
        Entry& e = entries[std::size_t(fi)];
        if (e.spec.underline || e.spec.strikethrough)
            return nullptr;
        const auto it = e.shaped.constFind(line);
        if (it != e.shaped.constEnd())
            return &it.value();
        for (QChar c : line)
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0) || c.unicode() >= 0x0590)
                return nullptr;
        QTextLayout layout(line, e.font);
        layout.beginLayout();
        QTextLine l = layout.createLine();
        l.setPosition(QPointF(0, 0));
        layout.endLayout();
        if (e.shaped.size() >= kMaxCached)
            e.shaped.clear();
        return &e.shaped.insert(line, {layout.glyphRuns(), l.ascent()}).value();
    }

    double ratioFor(const QString& face)
    {
        const auto it = cellRatio.constFind(face);
        if (it != cellRatio.constEnd())
            return it.value();
        QFont f(drawingFamily(face));
        f.setPixelSize(1000);
        f.setHintingPreference(QFont::PreferNoHinting);
        const QFontMetricsF m(f);
        const double r = (m.ascent() + m.descent()) / 1000.0;
        cellRatio.insert(face, r > 0 ? r : 1.0);
        return cellRatio.value(face);
    }
};

DrawTarget::DrawTarget() : font_(newFont()), fonts_(std::make_unique<Fonts>()) {}

DrawTarget::~DrawTarget() = default;

// --- scale -----------------------------------------------------------------

double DrawTarget::unitsPerPixel(int mode, bool horizontal) const
{
    const double twipsPerPixel = 1440.0 / (horizontal ? logPixelsX() : logPixelsY());
    switch (mode) {
    case vbUser: {
        const double p = horizontal ? ppuX() : ppuY();
        return p != 0 ? 1.0 / p : 0.0;
    }
    case vbTwips: return twipsPerPixel;
    case vbPixels: return 1.0;
    case vbMillimeters: return twipsPerPixel / TwipsPerMm;
    default: vb::raise(vb::errInvalidCall);
    }
}

double DrawTarget::ppuX() const
{
    if (mode_ == vbUser)
        return userW_ != 0 ? deviceWidth() / userW_ : 0.0;
    const int dpi = logPixelsX();
    if (ppuMemoX_.mode != mode_ || ppuMemoX_.dpi != dpi)
        ppuMemoX_ = {mode_, dpi, 1.0 / unitsPerPixel(mode_, true)};
    return ppuMemoX_.value;
}

double DrawTarget::ppuY() const
{
    if (mode_ == vbUser)
        return userH_ != 0 ? deviceHeight() / userH_ : 0.0;
    const int dpi = logPixelsY();
    if (ppuMemoY_.mode != mode_ || ppuMemoY_.dpi != dpi)
        ppuMemoY_ = {mode_, dpi, 1.0 / unitsPerPixel(mode_, false)};
    return ppuMemoY_.value;
}

double DrawTarget::ScaleWidth() const { return mode_ == vbUser ? userW_ : deviceWidth() * unitsPerPixel(mode_, true); }

double DrawTarget::ScaleHeight() const
{
    return mode_ == vbUser ? userH_ : deviceHeight() * unitsPerPixel(mode_, false);
}

double DrawTarget::pixelX(double x) const { return (x - left_) * ppuX(); }
double DrawTarget::pixelY(double y) const { return (y - top_) * ppuY(); }

double DrawTarget::unitX(double px) const
{
    const double p = ppuX();
    return p != 0 ? left_ + px / p : left_;
}

double DrawTarget::unitY(double py) const
{
    const double p = ppuY();
    return p != 0 ? top_ + py / p : top_;
}

// The current point stays where it is on the device; its coordinates follow
// the new scale.
void DrawTarget::keepCurrentOnDevice(double px, double py)
{
    if (std::isfinite(px) && ppuX() != 0)
        curX_ = unitX(px);
    if (std::isfinite(py) && ppuY() != 0)
        curY_ = unitY(py);
}

void DrawTarget::freezeUserScale()
{
    if (mode_ == vbUser)
        return;
    userW_ = ScaleWidth();
    userH_ = ScaleHeight();
    mode_ = vbUser;
}

void DrawTarget::setScaleMode(int mode)
{
    if (mode != vbUser && mode != vbTwips && mode != vbPixels && mode != vbMillimeters)
        invalidProperty();
    const double px = pixelX(curX_), py = pixelY(curY_);
    if (mode == vbUser) {
        freezeUserScale();
    } else {
        mode_ = mode;
        left_ = top_ = 0;
    }
    keepCurrentOnDevice(px, py);
}

void DrawTarget::setScaleLeft(double v)
{
    const double px = pixelX(curX_), py = pixelY(curY_);
    freezeUserScale();
    left_ = v;
    keepCurrentOnDevice(px, py);
}

void DrawTarget::setScaleTop(double v)
{
    const double px = pixelX(curX_), py = pixelY(curY_);
    freezeUserScale();
    top_ = v;
    keepCurrentOnDevice(px, py);
}

void DrawTarget::setScaleWidth(double v)
{
    if (v == 0)
        invalidProperty();
    const double px = pixelX(curX_), py = pixelY(curY_);
    freezeUserScale();
    userW_ = v;
    keepCurrentOnDevice(px, py);
}

void DrawTarget::setScaleHeight(double v)
{
    if (v == 0)
        invalidProperty();
    const double px = pixelX(curX_), py = pixelY(curY_);
    freezeUserScale();
    userH_ = v;
    keepCurrentOnDevice(px, py);
}

void DrawTarget::Scale(double x1, double y1, double x2, double y2)
{
    if (x1 == x2 || y1 == y2)
        invalidProperty();
    const double px = pixelX(curX_), py = pixelY(curY_);
    mode_ = vbUser;
    left_ = x1;
    top_ = y1;
    userW_ = x2 - x1;
    userH_ = y2 - y1;
    keepCurrentOnDevice(px, py);
}

void DrawTarget::Scale() { setScaleMode(vbTwips); }

double DrawTarget::ScaleX(double value, int fromMode, int toMode) const
{
    const double px = value / unitsPerPixel(fromMode, true);
    return px * unitsPerPixel(toMode, true);
}

double DrawTarget::ScaleY(double value, int fromMode, int toMode) const
{
    const double py = value / unitsPerPixel(fromMode, false);
    return py * unitsPerPixel(toMode, false);
}

// --- state -----------------------------------------------------------------

void DrawTarget::setBackColor(Rgb c)
{
    backColor_ = c;
    if (isPrinter())
        changed();
    else
        Cls();
}

void DrawTarget::setDrawWidth(double pixels)
{
    // Whole pixels; a width that comes to less than one pixel draws the
    // thinnest line rather than failing.
    const double w = std::nearbyint(pixels);
    if (w > 32767)
        invalidProperty();
    drawWidth_ = w < 1 ? 1 : int(w);
}

void DrawTarget::setDrawStyle(int style)
{
    if (style < 0 || style > 6)
        invalidProperty();
    drawStyle_ = style;
}

void DrawTarget::setDrawMode(int mode)
{
    if (mode < 1 || mode > 16)
        invalidProperty();
    drawMode_ = mode;
}

void DrawTarget::setFillStyle(int style)
{
    if (style < 0 || style > 7)
        invalidProperty();
    fillStyle_ = style;
}

void DrawTarget::setFont(FontRef font)
{
    if (!font)
        vb::raise(vb::errObjectNotSet);
    font_ = std::move(font);
}

int DrawTarget::currentFontIndex() const
{
    const int dpi = logPixelsY();
    const std::uint64_t stamp = font_->stamp();
    Fonts& fonts = *fonts_;
    if (fonts.stampDpi != dpi) {
        fonts.byStamp.clear();
        fonts.recent[0] = fonts.recent[1] = {};
        fonts.stampDpi = dpi;
    }
    for (const Fonts::Recent& r : fonts.recent)
        if (r.stamp == stamp)
            return r.index;
    const auto it = fonts.byStamp.constFind(stamp);
    if (it != fonts.byStamp.constEnd()) {
        fonts.remember(stamp, it.value());
        return it.value();
    }
    TextFont spec;
    spec.name = font_->Name();
    spec.size = font_->Size();
    spec.pixelSize = std::max(1, int(std::lround(font_->Size() * dpi / 72.0)));
    spec.weight = font_->Weight();
    spec.bold = font_->Bold();
    spec.italic = font_->Italic();
    spec.underline = font_->Underline();
    spec.strikethrough = font_->Strikethrough();
    const int index = fonts.indexFor(spec);
    if (fonts.byStamp.size() >= Fonts::kMaxCached)
        fonts.byStamp.clear();
    fonts.byStamp.insert(stamp, index);
    fonts.remember(stamp, index);
    return index;
}

const TextFont& DrawTarget::textFont(int index) const { return fonts_->entries.at(std::size_t(index)).spec; }

// --- drawing ---------------------------------------------------------------

const std::vector<Primitive>& DrawTarget::primitives() const { return list_; }
std::vector<Primitive>& DrawTarget::mutablePrimitives() { return list_; }

void DrawTarget::addPrimitive(Primitive&& p)
{
    list_.push_back(std::move(p));
    changed();
}

void DrawTarget::Line(Pt from, Pt to, std::optional<Rgb> color, LineKind kind)
{
    const double x1 = from.step ? curX_ + from.x : from.x;
    const double y1 = from.step ? curY_ + from.y : from.y;
    const double x2 = to.step ? x1 + to.x : to.x;
    const double y2 = to.step ? y1 + to.y : to.y;
    // Built in its place in the list: lines and circles come by the ten
    // thousand.
    Primitive& p = list_.emplace_back();
    p.kind = kind == LineKind::Line ? Primitive::Kind::Line : Primitive::Kind::Box;
    p.drawStyle = std::uint8_t(drawStyle_);
    p.width = std::uint16_t(drawWidth_);
    p.color = color.value_or(foreColor_);
    if (kind == LineKind::FilledBox) {
        p.filledBox = true;
        p.fillStyle = 0;
        p.fillColor = p.color;
    } else if (kind == LineKind::Box) {
        p.fillStyle = std::uint8_t(fillStyle_);
        p.fillColor = fillColor_;
    }
    // The scale factors once for both ends.
    const double sx = ppuX(), sy = ppuY();
    p.x1 = devicePixel((x1 - left_) * sx);
    p.y1 = devicePixel((y1 - top_) * sy);
    p.x2 = devicePixel((x2 - left_) * sx);
    p.y2 = devicePixel((y2 - top_) * sy);
    p.ux1 = float(x1);
    p.uy1 = float(y1);
    p.ux2 = float(x2);
    p.uy2 = float(y2);
    curX_ = x2;
    curY_ = y2;
    changed();
}

void DrawTarget::Line(Pt to, std::optional<Rgb> color, LineKind kind) { Line(Pt{curX_, curY_}, to, color, kind); }

void DrawTarget::Circle(Pt centre, double radius, std::optional<Rgb> color, std::optional<double> start,
                        std::optional<double> end, std::optional<double> aspect)
{
    // Angles within -2π..2π; a single-precision 2π lies a hair above the
    // double one and counts as 2π.
    auto angle = [](double a) {
        if (!std::isfinite(a) || std::abs(a) > kTwoPi + 1e-6)
            vb::raise(vb::errInvalidCall);
        return std::min(std::abs(a), kTwoPi);
    };
    const double x = centre.step ? curX_ + centre.x : centre.x;
    const double y = centre.step ? curY_ + centre.y : centre.y;
    // The angles before the list grows: a faulty one draws nothing.
    const bool arc = start || end;
    const double s = start ? angle(*start) : 0.0;
    const double e = arc ? (end ? angle(*end) : kTwoPi) : 0.0;
    // Built in its place in the list, as a line is.
    Primitive& p = list_.emplace_back();
    p.kind = Primitive::Kind::Ellipse;
    p.drawStyle = std::uint8_t(drawStyle_);
    p.width = std::uint16_t(drawWidth_);
    p.color = color.value_or(foreColor_);
    p.fillStyle = std::uint8_t(fillStyle_);
    p.fillColor = fillColor_;
    if (arc) {
        p.arc = true;
        p.startRadius = start && *start < 0;
        p.endRadius = end && *end < 0;
        p.start = float(s);
        p.end = float(e);
        // Ends on the same radius draw the whole outline.
        p.whole = std::abs(std::remainder(s - e, kTwoPi)) < 1e-9;
    }
    const double a = std::abs(aspect.value_or(1.0));
    const double sx = ppuX();
    const double r = std::abs(radius * sx);
    double rx = r, ry = r;
    if (a < 1)
        ry = r * a;
    else if (a > 1)
        rx = r / a;
    p.x1 = devicePixel((x - left_) * sx);
    p.y1 = devicePixel((y - top_) * ppuY());
    p.x2 = devicePixel(rx);
    p.y2 = devicePixel(ry);
    p.ux1 = float(x);
    p.uy1 = float(y);
    p.ux2 = float(radius);
    p.uy2 = float(aspect.value_or(1.0));
    curX_ = x;
    curY_ = y;
    changed();
}

void DrawTarget::PSet(Pt pt, std::optional<Rgb> color)
{
    const double x = pt.step ? curX_ + pt.x : pt.x;
    const double y = pt.step ? curY_ + pt.y : pt.y;
    Primitive p;
    p.kind = Primitive::Kind::Point;
    p.width = std::uint16_t(drawWidth_);
    p.color = color.value_or(foreColor_);
    p.x1 = p.x2 = devicePixel(pixelX(x));
    p.y1 = p.y2 = devicePixel(pixelY(y));
    p.ux1 = p.ux2 = float(x);
    p.uy1 = p.uy2 = float(y);
    curX_ = x;
    curY_ = y;
    addPrimitive(std::move(p));
}

void DrawTarget::Print(const QString& text, bool newLine)
{
    const int fi = currentFontIndex();
    // Most texts are one line: that one is written without splitting.
    if (!hasLineBreak(text)) {
        printLine(fi, text, true, newLine);
        return;
    }
    const QStringList lines = splitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i)
        printLine(fi, lines[i], i == lines.size() - 1, newLine);
}

void DrawTarget::printLine(int fi, const QString& line, bool last, bool newLine)
{
    if (!line.isEmpty()) {
        Primitive p;
        p.kind = Primitive::Kind::Text;
        p.color = foreColor_;
        p.fillStyle = fontTransparent_ ? 1 : 0;
        p.fillColor = backColor_;
        p.x1 = p.x2 = devicePixel(pixelX(curX_));
        p.y1 = p.y2 = devicePixel(pixelY(curY_));
        p.ux1 = p.ux2 = float(curX_);
        p.uy1 = p.uy2 = float(curY_);
        p.font = fi;
        p.text = fontText(fonts_->entries[std::size_t(fi)].spec.name, line);
        addPrimitive(std::move(p));
    }
    if (last && !newLine) {
        const double p = ppuX();
        if (p != 0)
            curX_ += fonts_->advance(fi, line) / p;
    } else {
        const double p = ppuY();
        if (p != 0)
            curY_ += fonts_->entries[std::size_t(fi)].height / p;
        curX_ = left_;
    }
}

double DrawTarget::TextWidth(const QString& text) const
{
    const int fi = currentFontIndex();
    double w = 0;
    if (!hasLineBreak(text))
        w = fonts_->advance(fi, text);
    else
        for (const QString& line : splitLines(text))
            w = std::max(w, fonts_->advance(fi, line));
    const double p = ppuX();
    return p != 0 ? w / p : 0.0;
}

double DrawTarget::TextHeight(const QString& text) const
{
    const int fi = currentFontIndex();
    const double h = fonts_->entries[std::size_t(fi)].height * double(lineCount(text));
    const double p = ppuY();
    return p != 0 ? h / p : 0.0;
}

void DrawTarget::beginLayer(std::uint8_t layer)
{
    layer_ = layer;
    layerStart_ = list_.size();
}

void DrawTarget::endLayer()
{
    const std::uint8_t n = std::exchange(layer_, std::uint8_t(0));
    if (n == 0)
        return;
    // A clear or a new printer page while drawing leaves only what came after.
    const auto fresh = std::ptrdiff_t(std::min(layerStart_, list_.size()));
    for (auto i = std::size_t(fresh); i < list_.size(); ++i)
        list_[i].layer = n;
    const auto earlier = [n](const Primitive& p) { return p.layer == n; };
    const auto begin = list_.begin();
    const auto first = std::find_if(begin, begin + fresh, earlier);
    if (first == begin + fresh)
        return;
    const std::ptrdiff_t place = first - begin;
    const auto kept = std::remove_if(first, begin + fresh, earlier);
    const std::ptrdiff_t freshAt = kept - begin;
    list_.erase(kept, begin + fresh);
    std::rotate(list_.begin() + place, list_.begin() + freshAt, list_.end());
    changed();
}

void DrawTarget::Cls()
{
    list_.clear();
    curX_ = 0;
    curY_ = 0;
    changed();
}

int DrawTarget::logFontIndex(const LogFont& font) const
{
    TextFont spec;
    spec.name = font.lfFaceName.isEmpty() ? font_->Name() : font.lfFaceName;
    if (font.lfHeight > 0)
        spec.pixelSize = std::max(1, int(std::lround(font.lfHeight / fonts_->ratioFor(spec.name))));
    else if (font.lfHeight < 0)
        spec.pixelSize = -font.lfHeight;
    else
        spec.pixelSize = textFont(currentFontIndex()).pixelSize;
    spec.size = spec.pixelSize * 72.0 / logPixelsY();
    spec.weight = font.lfWeight > 0 ? font.lfWeight : 400;
    spec.bold = spec.weight >= 600;
    spec.italic = font.lfItalic;
    spec.underline = font.lfUnderline;
    spec.strikethrough = font.lfStrikeOut;
    return fonts_->indexFor(spec);
}

void DrawTarget::textOut(int x, int y, const QString& text, const LogFont& font)
{
    if (text.isEmpty())
        return;
    Primitive p;
    p.kind = Primitive::Kind::Text;
    p.color = foreColor_;
    p.fillStyle = fontTransparent_ ? 1 : 0;
    p.fillColor = backColor_;
    p.x1 = p.x2 = float(x);
    p.y1 = p.y2 = float(y);
    p.ux1 = p.ux2 = float(unitX(x));
    p.uy1 = p.uy2 = float(unitY(y));
    p.angle = float(font.lfEscapement / 10.0);
    p.font = logFontIndex(font);
    p.text = fontText(textFont(p.font).name, text);
    addPrimitive(std::move(p));
}

double DrawTarget::textOutWidth(const QString& text, const LogFont& font) const
{
    return text.isEmpty() ? 0.0 : fonts_->advance(logFontIndex(font), text);
}

// --- painting --------------------------------------------------------------

namespace {

// The classic device's pen patterns, in pixels of a 96-dpi screen.
QList<qreal> dashPattern(int style)
{
    switch (style) {
    case 1: return {18, 6};
    case 2: return {3, 3};
    case 3: return {9, 6, 3, 6};
    case 4: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

QPen makePen(const Primitive& p, double dashUnit, Qt::PenJoinStyle join)
{
    QPen pen(toQColor(p.color));
    pen.setWidthF(p.width);
    if (p.drawStyle >= 1 && p.drawStyle <= 4) {
        // A styled line keeps its pattern at every width. The pattern grows
        // with the pen once the pen is wider than a third of the shortest
        // step, so that dots stay dots and gaps stay open on a thick line.
        const double unit = std::max(dashUnit, p.width / 3.0);
        QList<qreal> pattern = dashPattern(p.drawStyle);
        for (auto& v : pattern)
            v *= unit / p.width; // Qt counts the pattern in pen widths
        pen.setDashPattern(pattern);
        pen.setCapStyle(Qt::FlatCap);
    } else if (p.width == 1) {
        pen.setCapStyle(Qt::SquareCap);
    } else {
        pen.setCapStyle(Qt::RoundCap);
    }
    pen.setJoinStyle(join);
    return pen;
}

bool samePen(const Primitive& a, const Primitive& b)
{
    return a.color == b.color && a.width == b.width && a.drawStyle == b.drawStyle;
}

} // namespace

// One run of paintPrimitives: the painter with the pen, the batch of lines
// and the font it last set, and the drawing of each kind of primitive.
class DrawTarget::PrimitivePainter {
public:
    PrimitivePainter(QPainter& painter, Fonts& fonts, double logPixelsX)
        : painter_(painter), fonts_(fonts), dashUnit_(std::max(1.0, logPixelsX / 96.0)),
          // On an image without a transform a thin solid line along an axis
          // covers exactly the pixels of its rectangle: filling that is far
          // cheaper than stroking it and sets the same pixels.
          pixelExact_(painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster &&
                      painter.transform().isIdentity() && painter.device()),
          deviceW_(pixelExact_ ? painter.device()->width() : 0.0),
          deviceH_(pixelExact_ ? painter.device()->height() : 0.0)
    {
    }

    void line(const Primitive& p)
    {
        if (p.drawStyle == 5)
            return;
        if (!batch_.empty() && !samePen(*batchStyle_, p))
            flush();
        // Lines of one pen may go in any order: they set the same colour.
        QRectF r;
        if (axisRect(p, &r)) {
            const QColor colour = toQColor(p.color);
            if (colour.alpha() == 255) {
                painter_.fillRect(r, colour);
                return;
            }
        }
        batchStyle_ = &p;
        batch_.emplace_back(p.x1 + c, p.y1 + c, p.x2 + c, p.y2 + c);
    }

    void flush()
    {
        if (batch_.empty())
            return;
        usePen(*batchStyle_, Qt::MiterJoin);
        painter_.drawLines(batch_.data(), int(batch_.size()));
        batch_.clear();
    }

    void box(const Primitive& p)
    {
        const double l = std::min(p.x1, p.x2), r = std::max(p.x1, p.x2);
        const double t = std::min(p.y1, p.y2), b = std::max(p.y1, p.y2);
        const Qt::BrushStyle bs = p.filledBox ? Qt::SolidPattern : hatch(p.fillStyle);
        if (bs != Qt::NoBrush)
            painter_.fillRect(QRectF(l, t, r - l + 1, b - t + 1), QBrush(toQColor(p.fillColor), bs));
        // A thin or inside frame of a box filled in its own colour lies
        // wholly on the fill: drawing it would change no pixel.
        const bool frameOnFill = p.filledBox && (p.width <= 1 || p.drawStyle == 6);
        if (p.drawStyle != 5 && !frameOnFill) {
            const double in = p.drawStyle == 6 ? (p.width - 1) / 2.0 : 0.0;
            usePen(p, Qt::MiterJoin);
            painter_.setBrush(Qt::NoBrush);
            painter_.drawRect(
                QRectF(l + c + in, t + c + in, std::max(0.0, r - l - 2 * in), std::max(0.0, b - t - 2 * in)));
        }
    }

    void ellipse(const Primitive& p)
    {
        const double in = p.drawStyle == 6 ? (p.width - 1) / 2.0 : 0.0;
        const double rx = std::max(0.0, p.x2 - in), ry = std::max(0.0, p.y2 - in);
        const QPointF centre(p.x1 + c, p.y1 + c);
        const QRectF box(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);
        const bool pie = !p.whole && p.startRadius && p.endRadius;
        // A figure of no size draws nothing, but for the radii of an arc.
        if (!p.arc && box.isNull())
            return;
        // Only a closed figure is filled: the ellipse, or a pie.
        const Qt::BrushStyle bs = (!p.arc || pie) ? hatch(p.fillStyle) : Qt::NoBrush;
        painter_.setBrush(bs != Qt::NoBrush ? QBrush(toQColor(p.fillColor), bs) : QBrush(Qt::NoBrush));
        if (p.drawStyle == 5)
            otherPen(Qt::NoPen);
        else
            usePen(p, Qt::RoundJoin);
        double span = double(p.end) - double(p.start);
        if (span <= 0)
            span += kTwoPi;
        const int a16 = int(std::lround(p.start * 180.0 / std::numbers::pi * 16));
        const int s16 = int(std::lround(span * 180.0 / std::numbers::pi * 16));
        if (p.whole)
            painter_.drawEllipse(box);
        else if (pie)
            painter_.drawPie(box, a16, s16);
        else
            painter_.drawArc(box, a16, s16);
        if (!pie && p.drawStyle != 5) {
            auto radiusTo = [&](double a) {
                painter_.drawLine(centre, QPointF(centre.x() + rx * std::cos(a), centre.y() - ry * std::sin(a)));
            };
            if (p.startRadius)
                radiusTo(p.start);
            if (p.endRadius)
                radiusTo(p.end);
        }
    }

    void point(const Primitive& p)
    {
        if (p.width <= 1) {
            painter_.fillRect(QRectF(p.x1, p.y1, 1, 1), toQColor(p.color));
        } else {
            otherPen(Qt::NoPen);
            painter_.setBrush(toQColor(p.color));
            painter_.drawEllipse(QPointF(p.x1 + c, p.y1 + c), p.width / 2.0, p.width / 2.0);
        }
    }

    void text(const Primitive& p)
    {
        const auto& entry = fonts_.entries.at(std::size_t(p.font));
        if (p.font != currentFont_) {
            painter_.setFont(entry.font);
            currentFont_ = p.font;
        }
        otherPen(toQColor(p.color));
        const bool turned = p.angle != 0;
        if (turned) {
            painter_.save();
            painter_.translate(p.x1, p.y1);
            painter_.rotate(-p.angle);
        }
        const QPointF origin = turned ? QPointF(0, 0) : QPointF(p.x1, p.y1);
        if (p.fillStyle == 0)
            painter_.fillRect(QRectF(origin, QSizeF(entry.metrics.horizontalAdvance(p.text), entry.height)),
                              toQColor(p.fillColor));
        const QPointF baseline = origin + QPointF(0, entry.ascent);
        const Fonts::Entry::Shaped* shaped = pixelExact_ ? fonts_.shapedLine(p.font, p.text) : nullptr;
        if (shaped)
            for (const QGlyphRun& run : shaped->runs)
                painter_.drawGlyphRun(baseline - QPointF(0, shaped->ascent), run);
        else
            painter_.drawText(baseline, p.text);
        if (turned)
            painter_.restore();
    }

private:
    // Pixel coordinates name whole pixels; strokes run through their centres.
    static constexpr double c = 0.5;

    // The pen last set: a run of figures in one style sets it once.
    void usePen(const Primitive& p, Qt::PenJoinStyle join)
    {
        if (penOf_ && penJoin_ == join && samePen(*penOf_, p))
            return;
        painter_.setPen(makePen(p, dashUnit_, join));
        penOf_ = &p;
        penJoin_ = join;
    }
    template <class Pen>
    void otherPen(const Pen& pen)
    {
        painter_.setPen(pen);
        penOf_ = nullptr;
    }

    // Lines reaching beyond the image, and lines of no length, stay with the
    // stroker, whose clipping and dots differ.
    bool axisRect(const Primitive& p, QRectF* r) const
    {
        if (!pixelExact_ || p.width != 1 || p.drawStyle != 0 || (p.x1 == p.x2) == (p.y1 == p.y2))
            return false;
        const double l = std::min(p.x1, p.x2), t = std::min(p.y1, p.y2);
        const double w = std::abs(p.x2 - p.x1) + 1, h = std::abs(p.y2 - p.y1) + 1;
        if (l < 0 || t < 0 || l + w > deviceW_ || t + h > deviceH_)
            return false;
        *r = QRectF(l, t, w, h);
        return true;
    }

    QPainter& painter_;
    Fonts& fonts_; // its shaped lines are kept as they are made
    const double dashUnit_;
    const bool pixelExact_;
    const double deviceW_, deviceH_;
    const Primitive* penOf_ = nullptr;
    Qt::PenJoinStyle penJoin_ = Qt::MiterJoin;
    std::vector<QLineF> batch_;
    const Primitive* batchStyle_ = nullptr;
    int currentFont_ = -1;
};

void DrawTarget::paintPrimitives(QPainter& painter, const std::vector<Primitive>& list) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    PrimitivePainter out(painter, *fonts_, logPixelsX());
    for (const Primitive& p : list) {
        if (p.kind == Primitive::Kind::Line) {
            out.line(p);
            continue;
        }
        out.flush();
        switch (p.kind) {
        case Primitive::Kind::Line: break;
        case Primitive::Kind::Box: out.box(p); break;
        case Primitive::Kind::Ellipse: out.ellipse(p); break;
        case Primitive::Kind::Point: out.point(p); break;
        case Primitive::Kind::Text: out.text(p); break;
        }
    }
    out.flush();
    painter.restore();
}

} // namespace ui
