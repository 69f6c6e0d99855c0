#pragma once

#include <QString>
#include <cstdint>

namespace ui {
class DrawTarget;
struct LogFont;
} // namespace ui

// Writes one line of text turned by an angle, at the device's current
// position, in a rotated copy of the device's font.
class clsROTATOR {
public:
    void Device(ui::DrawTarget* objDevice);
    int16_t Angle() const { return angle_; }
    void Angle(int16_t nAngle) { angle_ = nAngle; }
    void Label(const QString& sText);
    // Advance of sText in the rotated font, in the device's units along the
    // baseline: where the next piece of a line written at this angle starts.
    float Breite(const QString& sText) const;

    // Character cell height in pixels of the rotated font.
    static int zellenHoehe(int logPixelsY, double fontSize);

private:
    ui::LogFont logFont() const;
    int32_t XToPixel(float x) const;
    int32_t YToPixel(float y) const;

    ui::DrawTarget* device_ = nullptr;
    int16_t angle_ = 0;
    float scaleLeft_ = 0, scaleTop_ = 0;
    float ppuX_ = 0, ppuY_ = 0;
};
