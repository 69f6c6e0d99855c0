/*
 * Wraps QListWidget as a list whose selected row is tracked in last_, so that Click reports real
 * changes only. Each selection signal of Qt runs into syncIndex(), which compares the row with
 * last_. Adding, removing and clearing set quiet_ around the Qt call, then call syncIndex(false)
 * to take over the new row without a Click.
 */
#include "platform/ui/ListBox.h"

#include "platform/ui/Controls.h"
#include "platform/vb/Errors.h"

namespace ui {

ListBox::ListBox(QWidget* parent, const QString& name) : QListWidget(parent)
{
    setObjectName(name);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] { syncIndex(!quiet_); });
    connect(this, &QListWidget::itemDoubleClicked, this, [this] { emit DblClick(); });
}

int ListBox::ListIndex() const
{
    const QList<QListWidgetItem*> sel = selectedItems();
    return sel.isEmpty() ? -1 : row(sel.first());
}

void ListBox::setListIndex(int index)
{
    if (index < -1 || index >= count())
        raiseControlError(errInvalidPropertyValue);
    // Both steps are needed: the first removes the selection, the second the current row, which Qt
    // keeps separately.
    if (index < 0) {
        clearSelection();
        setCurrentRow(-1);
    } else {
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
}

QString ListBox::List(int index) const
{
    const QListWidgetItem* it = index >= 0 ? item(index) : nullptr;
    return it ? it->text() : QString();
}

void ListBox::AddItem(const QString& text, int index)
{
    if (index < -1 || index > count())
        vb::raise(vb::errInvalidCall);
    quiet_ = true;
    insertItem(index < 0 ? count() : index, text);
    quiet_ = false;
    // An insertion above the selection moves it: with row 2 selected, AddItem at 0 makes ListIndex
    // 3. If last_ stayed 2, a later choice of row 2 would pass for no change and give no Click.
    syncIndex(false);
}

void ListBox::RemoveItem(int index)
{
    if (index < 0 || index >= count())
        vb::raise(vb::errInvalidCall);
    quiet_ = true;
    // takeItem() hands the entry over to the caller, so it has to be deleted here.
    delete takeItem(index);
    quiet_ = false;
    syncIndex(false);
}

void ListBox::Clear()
{
    quiet_ = true;
    clear();
    quiet_ = false;
    syncIndex(false);
}

bool ListBox::Selected(int index) const
{
    if (index < 0 || index >= count())
        raiseControlError(errInvalidIndex);
    return item(index)->isSelected();
}

void ListBox::setSelected(int index, bool on)
{
    if (index < 0 || index >= count())
        raiseControlError(errInvalidIndex);
    // In single selection, switching an entry on goes through setListIndex(), so the current row
    // moves along with it.
    if (on && multiSelect_ == 0)
        setListIndex(index);
    else
        item(index)->setSelected(on);
}

int ListBox::ItemData(int index) const
{
    if (index < 0 || index >= count())
        raiseControlError(errInvalidIndex);
    // An entry that was never given a number has no data and reads as 0.
    return item(index)->data(Qt::UserRole).toInt();
}

void ListBox::setItemData(int index, int value)
{
    if (index < 0 || index >= count())
        raiseControlError(errInvalidIndex);
    item(index)->setData(Qt::UserRole, value);
}

void ListBox::setMultiSelect(int mode)
{
    multiSelect_ = mode;
    setSelectionMode(mode == 0 ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

int ListBox::SelCount() const { return int(selectedItems().size()); }

QString ListBox::Tag() const { return ui::tag(this); }
void ListBox::setTag(const QString& tag) { ui::setTag(this, tag); }

void ListBox::syncIndex(bool notify)
{
    const int now = ListIndex();
    if (now == last_)
        return;
    last_ = now;
    if (notify)
        emit Click();
}

} // namespace ui
