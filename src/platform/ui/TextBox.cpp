#include "platform/ui/TextBox.h"

#include <QKeyEvent>

#include "platform/ui/Controls.h"

namespace ui {

static constexpr int kUnlimited = 32767; // QLineEdit's own default

TextBox::TextBox(QWidget* parent, const QString& name) : QLineEdit(parent)
{
    setObjectName(name);
    connect(this, &QLineEdit::textChanged, this, [this] { emit Change(); });
}

int TextBox::MaxLength() const { return maxLength() >= kUnlimited ? 0 : maxLength(); }

void TextBox::setMaxLength(int length)
{
    if (length < 0)
        raiseControlError(errInvalidPropertyValue);
    QLineEdit::setMaxLength(length == 0 ? kUnlimited : length);
}

QString TextBox::Tag() const { return ui::tag(this); }
void TextBox::setTag(const QString& tag) { ui::setTag(this, tag); }

void TextBox::keyPressEvent(QKeyEvent* e)
{
    emit KeyDown(keyCode(e), shiftState(e->modifiers()));
    const int ascii = keyAscii(e);
    if (ascii != 0)
        emit KeyPress(ascii);
    QLineEdit::keyPressEvent(e);
}

void TextBox::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    emit GotFocus();
}

void TextBox::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    emit LostFocus();
}

} // namespace ui
