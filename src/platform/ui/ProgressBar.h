#pragma once

#include <QProgressBar>

namespace ui {

// Progress bar with the classic single-precision Min, Max and Value; a Value
// outside Min .. Max, or Min not below Max, raises 380.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr, const QString& name = {});

    float Min() const { return min_; }
    float Max() const { return max_; }
    float Value() const { return value_; }
    void setMin(float v);
    void setMax(float v);
    void setValue(float v);
    bool Visible() const { return !isHidden(); }

private:
    void updateBar();
    float min_ = 0, max_ = 100, value_ = 0;
};

} // namespace ui
