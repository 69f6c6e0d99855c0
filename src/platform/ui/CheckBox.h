#pragma once

#include <QCheckBox>
#include <cstdint>

namespace ui {

// Check box with the classic Value: 0 unchecked, 1 checked, 2 grayed. Click
// follows every change of Value, whether the user clicked or code set it; the
// user toggles between checked and unchecked only (a grayed box becomes
// unchecked), grayed is set by code.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr, const QString& name = {});

    int16_t Value() const;
    void setValue(int value); // 0, 1 or 2; anything else raises 380
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    QString Tag() const;
    void setTag(const QString& tag);

signals:
    void Click();

protected:
    void nextCheckState() override;

private:
    int16_t value_ = 0;
    void onStateChanged(int state);
};

} // namespace ui
