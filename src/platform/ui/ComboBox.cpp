/*
 * Lays the classic ListIndex over QComboBox's current index and edit text. The operations that can
 * change it end in syncIndex, which compares ListIndex() with the last one seen and emits Click
 * only on a difference and when told to notify. Adding, removing and clearing set quiet_ around
 * Qt's calls, so that the index signals they cause update last_ without a Click.
 */
#include "platform/ui/ComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

#include "platform/ui/Controls.h"
#include "platform/vb/Errors.h"

namespace ui {

ComboBox::ComboBox(QWidget* parent, const QString& name, int style) : QComboBox(parent)
{
    setObjectName(name);
    setInsertPolicy(QComboBox::NoInsert);
    setStyle(style);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { syncIndex(!quiet_); });
    // Choosing the entry that is already current gives no currentIndexChanged, yet after typing it
    // takes ListIndex from -1 back to that entry; activated catches this.
    connect(this, &QComboBox::activated, this, [this] { syncIndex(true); });
}

void ComboBox::setStyle(int style)
{
    if (style < 0 || style > 2)
        raiseControlError(errInvalidPropertyValue);
    style_ = style;
    setEditable(style != 2);
    // A box that turns editable gets a new line edit with Qt's completer and no connection; one
    // already set up must not be connected twice.
    if (lineEdit() && lineEdit() != editField_) {
        editField_ = lineEdit();
        editField_->setCompleter(nullptr); // typed text stays as typed
        // Typing changes ListIndex without a Click.
        connect(editField_, &QLineEdit::textEdited, this, [this] { syncIndex(false); });
    }
    syncIndex(false);
}

void ComboBox::showPopup()
{
    QComboBox::showPopup();
    // A box laid over a narrow grid cell would otherwise cut every entry.
    QAbstractItemView* list = view();
    QWidget* popup = list->window();
    if (!popup || popup == window())
        return;
    // The longest entry plus what the popup needs around its viewport: a hint of 300, a popup of
    // 120 and a viewport of 100 give 320.
    const int needed = list->sizeHintForColumn(0) + (popup->width() - list->viewport()->width());
    if (popup->width() >= needed)
        return;
    QRect r = popup->geometry();
    r.setWidth(needed);
    if (const QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        // The left edge is checked last and wins, so a list wider than the screen still shows
        // where its entries begin.
        if (r.right() > avail.right())
            r.moveRight(avail.right());
        if (r.left() < avail.left())
            r.moveLeft(avail.left());
    }
    popup->setGeometry(r);
}

void ComboBox::keyPressEvent(QKeyEvent* e)
{
    const int ascii = keyAscii(e);
    // Emitted before Qt handles the key, so a slot still sees the text without it.
    if (ascii != 0)
        emit KeyPress(ascii);
    QComboBox::keyPressEvent(e);
}

int ComboBox::ListIndex() const
{
    const int i = currentIndex();
    // Qt keeps the current index while the user types: with entry 2 "Bern" chosen and "Berne"
    // typed, currentIndex() stays 2 and this returns -1.
    if (i >= 0 && isEditable() && currentText() != itemText(i))
        return -1;
    return i;
}

void ComboBox::setListIndex(int index)
{
    if (index < -1 || index >= count())
        raiseControlError(errInvalidPropertyValue);
    if (index == currentIndex() && index >= 0 && isEditable())
        setEditText(itemText(index)); // chosen again after the edit field was changed
    setCurrentIndex(index);
    // Gives the Click when only the edit text was put back; if Qt's index signal has already given
    // it, last_ is equal and nothing follows.
    syncIndex(true);
}

QString ComboBox::List(int index) const { return index >= 0 && index < count() ? itemText(index) : QString(); }

void ComboBox::AddItem(const QString& text, int index)
{
    if (index < -1 || index > count())
        vb::raise(vb::errInvalidCall);
    const int before = currentIndex();
    const QString edit = currentText();
    quiet_ = true;
    insertItem(index < 0 ? count() : index, text);
    if (before < 0 && currentIndex() >= 0) {
        // Qt chooses the first entry of an empty combo; the classic combo does not.
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(edit);
    }
    quiet_ = false;
    // An entry inserted before the chosen one shifts it: with 1 chosen, inserting at 0 makes
    // ListIndex 2, taken over without a Click.
    syncIndex(false);
}

void ComboBox::RemoveItem(int index)
{
    if (index < 0 || index >= count())
        vb::raise(vb::errInvalidCall);
    const bool wasChosen = index == currentIndex();
    const QString edit = currentText();
    quiet_ = true;
    removeItem(index);
    // Qt moves on to a neighbouring entry; here none stays chosen. Choosing -1 empties the edit
    // field, so its text is put back afterwards.
    if (wasChosen) {
        setCurrentIndex(-1);
        if (isEditable())
            setEditText(edit);
    }
    quiet_ = false;
    syncIndex(false);
}

void ComboBox::Clear()
{
    quiet_ = true;
    clear();
    if (isEditable())
        clearEditText();
    quiet_ = false;
    syncIndex(false);
}

void ComboBox::setText(const QString& text)
{
    if (isEditable()) {
        setEditText(text);
        // setEditText gives no textEdited, so the index is brought up to date here.
        syncIndex(false);
        return;
    }
    const int i = findText(text, Qt::MatchFixedString);
    if (i < 0)
        raiseControlError(errTextReadOnly);
    setListIndex(i);
}

QString ComboBox::Tag() const { return ui::tag(this); }
void ComboBox::setTag(const QString& tag) { ui::setTag(this, tag); }

void ComboBox::syncIndex(bool notify)
{
    const int now = ListIndex();
    if (now == last_)
        return;
    last_ = now;
    if (notify)
        emit Click();
}

} // namespace ui
