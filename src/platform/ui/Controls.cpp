/*
 * Conversions and conventions that the controls share: twips to pixels, classic colour numbers to
 * QColor, Qt's keys, modifiers and buttons to the classic codes. Tag and control array index are
 * kept in the QObject itself, as a dynamic property and as part of the object name, so no table
 * has to follow a control's lifetime. Errors go through raiseControlError, which gives known
 * numbers a German and an English text and raises them with vb::raise.
 */
#include "platform/ui/Controls.h"
#include "platform/vb/Language.h"

#include <QApplication>
#include <QColor>
#include <QKeyEvent>
#include <QPalette>
#include <QRegularExpression>
#include <QWidget>
#include <cmath>

#include "platform/vb/Errors.h"

namespace ui {

// ---- geometry ---------------------------------------------------------------

int twipsToPixels(double twips) { return int(std::lround(twips / TwipsPerPixel)); }
// Not rounded, while twipsToPixels goes to the nearest whole pixel: a length taken to pixels and
// back can be off by up to half a pixel.
double pixelsToTwips(double pixels) { return pixels * TwipsPerPixel; }
int mmToTwips(double mm) { return int(std::lround(mm * TwipsPerMm)); }

void placeTwips(QWidget* w, double left, double top, double width, double height)
{
    // Left and top may be negative, but a negative width or height becomes 0. Each value is
    // rounded by itself, so the right edge can lie one pixel away from the rounded sum of left and
    // width.
    w->setGeometry(twipsToPixels(left), twipsToPixels(top), std::max(0, twipsToPixels(width)),
                   std::max(0, twipsToPixels(height)));
}

void moveTwips(QWidget* w, double left, double top) { w->move(twipsToPixels(left), twipsToPixels(top)); }

void resizeTwips(QWidget* w, double width, double height)
{
    w->resize(std::max(0, twipsToPixels(width)), std::max(0, twipsToPixels(height)));
}

double leftTwips(const QWidget* w) { return pixelsToTwips(w->x()); }
double topTwips(const QWidget* w) { return pixelsToTwips(w->y()); }
double widthTwips(const QWidget* w) { return pixelsToTwips(w->width()); }
double heightTwips(const QWidget* w) { return pixelsToTwips(w->height()); }

// ---- colours ----------------------------------------------------------------

bool isSystemColor(int32_t color) { return (uint32_t(color) & 0x80000000u) != 0; }

QColor toQColor(int32_t color)
{
    if (isSystemColor(color)) {
        // Read at each call, so a changed palette takes effect with the next conversion; colours
        // already converted stay as they are.
        const QPalette pal = QApplication::palette();
        // With the top bit set, the low byte is an index and not a red value: 0x8000000F has index
        // 15 and gives the button colour. An index not listed gives the window background.
        switch (uint32_t(color) & 0xFFu) {
        case 5: return pal.color(QPalette::Base);
        case 8: return pal.color(QPalette::Text);
        case 12: return pal.color(QPalette::Dark);
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 15: return pal.color(QPalette::Button);
        case 16: return pal.color(QPalette::Mid);
        case 18: return pal.color(QPalette::ButtonText);
        default: return pal.color(QPalette::Window);
        }
    }
    // Red is in the lowest byte, the reverse of the usual RRGGBB: 33023 is 0x0080FF and gives red
    // 255, green 128, blue 0. Bits 24 to 30 are ignored.
    const uint32_t c = uint32_t(color);
    return QColor(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255));
}

// Alpha is dropped, and a system colour that went through toQColor comes back as the plain colour
// it had then, no longer tied to the palette.
int32_t fromQColor(const QColor& color) { return rgbColor(color.red(), color.green(), color.blue()); }

// ---- errors, Tag, arrays ------------------------------------------------------

void raiseControlError(int number)
{
    // vb::raise does not return, so no case needs a break. A number without a text of its own here
    // is raised by the number alone.
    switch (number) {
    case errArrayElementMissing:
        vb::raise(number, vb::text(QStringLiteral("Steuerelementfeld-Element existiert nicht"),
                                   QStringLiteral("Control array element doesn't exist")));
    case errObjectNotArray:
        vb::raise(number, vb::text(QStringLiteral("Objekt ist kein Datenfeld"), QStringLiteral("Object not an array")));
    case errInvalidPropertyValue:
        vb::raise(number,
                  vb::text(QStringLiteral("Ungültiger Eigenschaftswert"), QStringLiteral("Invalid property value")));
    case errInvalidIndex:
        vb::raise(number, vb::text(QStringLiteral("Index außerhalb des gültigen Bereichs"),
                                   QStringLiteral("Subscript out of range")));
    case errTextReadOnly:
        vb::raise(number, vb::text(QStringLiteral("Die Eigenschaft 'Text' ist schreibgeschützt"),
                                   QStringLiteral("'Text' property is read-only")));
    case errInvalidRow:
        vb::raise(number, vb::text(QStringLiteral("Ungültiger Wert für Row"), QStringLiteral("Invalid Row value")));
    case errInvalidCol:
        vb::raise(number, vb::text(QStringLiteral("Ungültiger Wert für Col"), QStringLiteral("Invalid Col value")));
    case errLastRow:
        vb::raise(number, vb::text(QStringLiteral("Die letzte nicht fixierte Zeile kann nicht entfernt werden"),
                                   QStringLiteral("Cannot remove last non-fixed row")));
    case errPanelIndex:
        vb::raise(number, vb::text(QStringLiteral("Index außerhalb des gültigen Bereichs"),
                                   QStringLiteral("Index out of bounds")));
    default: vb::raise(number);
    }
}

static const char* const kTag = "Tag";

// An object that never got a Tag has no such property, which reads as an empty string.
QString tag(const QObject* o) { return o->property(kTag).toString(); }
void setTag(QObject* o, const QString& value) { o->setProperty(kTag, value); }

QString arrayName(const QString& base, int index)
{
    return base + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

static const QRegularExpression& arrayPattern()
{
    // Only digits in the last pair of brackets count as the index: "Feld(2)(3)" has base "Feld(2)"
    // and index 3, while "Feld(-1)" does not match and is no array element.
    static const QRegularExpression re(QStringLiteral("^(.*)\\((\\d+)\\)$"));
    return re;
}

int arrayIndex(const QObject* o)
{
    const auto m = arrayPattern().match(o->objectName());
    return m.hasMatch() ? m.captured(2).toInt() : -1;
}

QString arrayBase(const QObject* o)
{
    const auto m = arrayPattern().match(o->objectName());
    return m.hasMatch() ? m.captured(1) : o->objectName();
}

// ---- keys and buttons ---------------------------------------------------------

int keyCode(const QKeyEvent* e)
{
    const int k = e->key();
    // Qt's codes for A to Z and 0 to 9 equal the classic ones. Only keypad digits differ: 5 in the
    // top row gives 53, on the keypad 96 + 5 = 101.
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9))
        return (e->modifiers() & Qt::KeypadModifier) && k <= Qt::Key_9 ? 96 + (k - Qt::Key_0) : k;
    // F1 to F24 are consecutive in both code sets: F5 gives 112 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; the classic code is Tab's, with Shift told by
    // shiftState.
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    case Qt::Key_Period: return 190;
    case Qt::Key_Comma: return 188;
    default: return 0;
    }
}

int keyAscii(const QKeyEvent* e)
{
    // Decided by the key before text and modifiers are looked at, so these codes also come with
    // Ctrl or Alt held.
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    default: break;
    }
    const int k = e->key();
    if ((e->modifiers() & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z)
        return 1 + (k - Qt::Key_A); // Ctrl+A .. Ctrl+Z give 1 .. 26
    const QString t = e->text();
    // Arrows and function keys carry no text; what is left with Ctrl or Alt, such as Ctrl+1 or
    // Alt+A, is a command and types nothing.
    if (t.isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return 0;
    // The UTF-16 code, not one of an 8-bit code page: the euro sign gives 8364.
    return t.at(0).unicode();
}

int shiftState(int qtModifiers)
{
    // The bits add up: Shift+Ctrl gives 1 + 2 = 3.
    int s = 0;
    if (qtModifiers & Qt::ShiftModifier)
        s |= 1;
    if (qtModifiers & Qt::ControlModifier)
        s |= 2;
    if (qtModifiers & Qt::AltModifier)
        s |= 4;
    return s;
}

int mouseButton(int qtButtons)
{
    // Several buttons held together add up as well: left and middle give 5.
    int b = 0;
    if (qtButtons & Qt::LeftButton)
        b |= 1;
    if (qtButtons & Qt::RightButton)
        b |= 2;
    if (qtButtons & Qt::MiddleButton)
        b |= 4;
    return b;
}

} // namespace ui
