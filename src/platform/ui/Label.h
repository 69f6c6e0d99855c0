#pragma once

#include <QLabel>

namespace ui {

// Label. With AutoSize the label takes the size of its caption whenever the
// caption changes (the windows lay themselves out from those sizes).
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr, const QString& name = {});

    QString Caption() const { return text(); }
    void setCaption(const QString& caption);
    bool AutoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    int Index() const; // its number in a control array
    QString Tag() const;
    void setTag(const QString& tag);

private:
    bool autoSize_ = false;
};

} // namespace ui
