#pragma once

#include <cstdint>

class QColor;
class QWidget;

// Geometry in the system's units and colours as the system holds them.
// Windows and controls are placed in twips at 96 dpi logical: 15 twips make a
// pixel, 56.7 twips a millimetre. (Defined in Controls.cpp.)
namespace ui {

inline constexpr double TwipsPerPixel = 15.0;
inline constexpr double TwipsPerMm = 56.7;

int twipsToPixels(double twips); // rounded to the nearest pixel
double pixelsToTwips(double pixels);
int mmToTwips(double mm); // rounded to whole twips

// Position and size of a widget inside its parent, in twips.
void placeTwips(QWidget* w, double left, double top, double width, double height);
void moveTwips(QWidget* w, double left, double top);
void resizeTwips(QWidget* w, double width, double height);
double leftTwips(const QWidget* w);
double topTwips(const QWidget* w);
double widthTwips(const QWidget* w);
double heightTwips(const QWidget* w);

// Colours are 32-bit values with red in the lowest byte (0x00BBGGRR). A value
// with the top bit set names a system colour (0x80000000 | index), resolved
// through the application palette when drawn.
inline constexpr int32_t systemColor(int index) { return int32_t(0x80000000u | uint32_t(index)); }
inline constexpr int32_t vbApplicationWorkspace = systemColor(12);
inline constexpr int32_t vbButtonFace = systemColor(15);
inline constexpr int32_t vbButtonShadow = systemColor(16);
inline constexpr int32_t vbButtonText = systemColor(18);
inline constexpr int32_t vbHighlight = systemColor(13);
inline constexpr int32_t vbHighlightText = systemColor(14);
inline constexpr int32_t vbWindowBackground = systemColor(5);
inline constexpr int32_t vbWindowText = systemColor(8);

inline constexpr int32_t rgbColor(int r, int g, int b)
{
    return int32_t(uint32_t(r & 255) | (uint32_t(g & 255) << 8) | (uint32_t(b & 255) << 16));
}
bool isSystemColor(int32_t color);
QColor toQColor(int32_t color);
int32_t fromQColor(const QColor& color); // always a plain RGB value

} // namespace ui
