/*
 * Keeps Min, Max and Value as floats and maps them onto the integer range of QProgressBar after
 * each change.
 */
#include "platform/ui/ProgressBar.h"

#include <cmath>

#include "platform/ui/Controls.h"

namespace ui {

static constexpr int kSteps = 10000; // the bar's own integer scale

ProgressBar::ProgressBar(QWidget* parent, const QString& name) : QProgressBar(parent)
{
    setObjectName(name);
    setRange(0, kSteps);
    setTextVisible(false);
    updateBar();
}

void ProgressBar::setMin(float v)
{
    // Written as a negation so that NaN is refused too.
    if (!(v < max_))
        raiseControlError(errInvalidPropertyValue);
    min_ = v;
    if (value_ < min_)
        value_ = min_;
    updateBar();
}

void ProgressBar::setMax(float v)
{
    if (!(v > min_))
        raiseControlError(errInvalidPropertyValue);
    max_ = v;
    if (value_ > max_)
        value_ = max_;
    updateBar();
}

void ProgressBar::setValue(float v)
{
    if (!(v >= min_ && v <= max_))
        raiseControlError(errInvalidPropertyValue);
    value_ = v;
    updateBar();
}

void ProgressBar::updateBar()
{
    // With Min 0 and Max 100, Value 25 becomes step 2500. The setters keep Max above Min, so the
    // divisor is not zero.
    QProgressBar::setValue(int(std::lround(double(value_ - min_) / double(max_ - min_) * kSteps)));
}

} // namespace ui
