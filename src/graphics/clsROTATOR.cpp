/*
 * Prints a line of text turned by an angle: the current position is converted to pixels and handed
 * to the device together with a rotated copy of its font. Device has to run first, and again after
 * a change of scale, because it stores the origin and the pixels per unit that Label and Breite
 * use.
 */
#include "graphics/clsROTATOR.h"

#include "platform/ui/DrawTarget.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Variant.h"

#include <cmath>

void clsROTATOR::Device(ui::DrawTarget* objDevice)
{
    device_ = objDevice;
    if (!device_)
        vb::raise(vb::errObjectNotSet);
    const int mode = device_->ScaleMode();
    const double left = device_->ScaleLeft();
    const double top = device_->ScaleTop();
    const double right = left + device_->ScaleWidth();
    const double lower = top + device_->ScaleHeight();
    scaleLeft_ = float(left);
    scaleTop_ = float(top);
    device_->setScaleMode(ui::vbPixels);
    const double pxW = device_->ScaleWidth();
    const double pxH = device_->ScaleHeight();
    if (mode == ui::vbUser)
        device_->Scale(left, top, right, lower);
    else
        device_->setScaleMode(mode);
    if (right == left || lower == top)
        vb::raise(vb::errDivisionByZero);
    // 800 pixels over 400 units give 2. A scale that runs the other way gives a negative factor,
    // which is why Breite divides by the absolute value.
    ppuX_ = float(pxW / (right - left));
    ppuY_ = float(pxH / (lower - top));
}

int32_t clsROTATOR::XToPixel(float x) const { return int32_t(vb::roundHalfEven((double(x) - scaleLeft_) * ppuX_)); }
int32_t clsROTATOR::YToPixel(float y) const { return int32_t(vb::roundHalfEven((double(y) - scaleTop_) * ppuY_)); }

int clsROTATOR::zellenHoehe(int logPixelsY, double fontSize)
{
    // The integer division cuts off: 96 dpi and 10 pt give 960 / 72 = 13, and 13 * 1.175 = 15.275
    // rounds to 15.
    const int h = int(vb::roundHalfEven(logPixelsY * fontSize)) / 72;
    return int(vb::roundHalfEven(h * 1.175));
}

ui::LogFont clsROTATOR::logFont() const
{
    if (!device_)
        vb::raise(vb::errObjectNotSet);
    ui::LogFont lf;
    lf.lfFaceName = device_->FontName().left(31);
    lf.lfHeight = zellenHoehe(device_->logPixelsY(), device_->FontSize());
    lf.lfItalic = device_->FontItalic();
    lf.lfUnderline = device_->FontUnderline();
    lf.lfStrikeOut = device_->FontStrikethru();
    lf.lfWeight = device_->Font()->Weight();
    // LogFont counts in tenths of a degree, so 45 becomes 450.
    lf.lfEscapement = lf.lfOrientation = angle_ * 10;
    return lf;
}

void clsROTATOR::Label(const QString& sText)
{
    const ui::LogFont lf = logFont();
    const float x = float(device_->CurrentX());
    const float y = float(device_->CurrentY());
    device_->textOut(XToPixel(x), YToPixel(y), sText, lf);
}

float clsROTATOR::Breite(const QString& sText) const
{
    const double px = device_ ? device_->textOutWidth(sText, logFont()) : 0.0;
    return ppuX_ != 0 ? float(px / std::fabs(double(ppuX_))) : 0.0f;
}
