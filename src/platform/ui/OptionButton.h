#pragma once

#include <QRadioButton>

namespace ui {

// Option button: the option buttons of one container form a group. Setting
// Value True clears the others of the container; setting it False leaves the
// group without a choice. Click follows each change to True, by the user or
// by code.
class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    explicit OptionButton(QWidget* parent = nullptr, const QString& name = {});

    bool Value() const { return isChecked(); }
    void setValue(bool value);
    QString Caption() const { return text(); }
    void setCaption(const QString& caption) { setText(caption); }
    QString Tag() const;
    void setTag(const QString& tag);

signals:
    void Click();
};

} // namespace ui
