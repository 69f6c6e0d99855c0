/*
 * Builds a plain-text caption label that resizes itself through adjustSize() at each caption
 * change while autoSize_ is on.
 */
#include "platform/ui/Label.h"

#include "platform/ui/Controls.h"

namespace ui {

Label::Label(QWidget* parent, const QString& name) : QLabel(parent)
{
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Label::setCaption(const QString& caption)
{
    setText(caption);
    if (autoSize_)
        adjustSize();
}

void Label::setAutoSize(bool on)
{
    autoSize_ = on;
    if (on)
        adjustSize();
}

int Label::Index() const
{
    const int i = arrayIndex(this);
    // A negative arrayIndex() means that the label belongs to no control array, which raises an
    // error here.
    if (i < 0)
        raiseControlError(errObjectNotArray);
    return i;
}

QString Label::Tag() const { return ui::tag(this); }
void Label::setTag(const QString& tag) { ui::setTag(this, tag); }

} // namespace ui
