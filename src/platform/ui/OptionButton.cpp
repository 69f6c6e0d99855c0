/*
 * Makes a radio button that emits Click only when it becomes checked, so the button losing the
 * choice stays silent.
 */
#include "platform/ui/OptionButton.h"

#include "platform/ui/Controls.h"

namespace ui {

OptionButton::OptionButton(QWidget* parent, const QString& name) : QRadioButton(parent)
{
    setObjectName(name);
    setAutoExclusive(true);
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            emit Click();
    });
}

void OptionButton::setValue(bool value)
{
    if (value) {
        setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its checked button.
    setAutoExclusive(false);
    setChecked(false);
    // Exclusivity must come back, or a later choice in the group would leave this button checked
    // beside it.
    setAutoExclusive(true);
}

QString OptionButton::Tag() const { return ui::tag(this); }
void OptionButton::setTag(const QString& tag) { ui::setTag(this, tag); }

} // namespace ui
