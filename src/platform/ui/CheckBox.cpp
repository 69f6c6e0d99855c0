/*
 * Maps Qt's three check states to the values 0, 1 and 2 and emits Click from the state change, so
 * that a user's click and setValue share one path through onStateChanged.
 */
#include "platform/ui/CheckBox.h"

#include "platform/ui/Controls.h"

namespace ui {

static int16_t valueOf(int state) { return state == Qt::Checked ? 1 : state == Qt::PartiallyChecked ? 2 : 0; }

CheckBox::CheckBox(QWidget* parent, const QString& name) : QCheckBox(parent)
{
    setObjectName(name);
    connect(this, &QCheckBox::stateChanged, this, &CheckBox::onStateChanged);
}

int16_t CheckBox::Value() const { return value_; }

void CheckBox::setValue(int value)
{
    if (value < 0 || value > 2)
        raiseControlError(errInvalidPropertyValue);
    setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

QString CheckBox::Tag() const { return ui::tag(this); }
void CheckBox::setTag(const QString& tag) { ui::setTag(this, tag); }

void CheckBox::nextCheckState() { setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked); }

void CheckBox::onStateChanged(int state)
{
    const int16_t v = valueOf(state);
    if (v == value_)
        return;
    // Stored before the signal, so that a slot of Click that reads Value gets the new state.
    value_ = v;
    emit Click();
}

} // namespace ui
