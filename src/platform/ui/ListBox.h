#pragma once

#include <QListWidget>

namespace ui {

// List box with single selection. ListIndex is the selected entry (-1 none);
// Click follows every change of it, by the user or by code (ListIndex,
// Selected), but not the changes that adding and removing entries make.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr, const QString& name = {});

    int ListIndex() const;
    void setListIndex(int index); // -1 .. ListCount - 1, else 380
    int ListCount() const { return count(); }
    QString List(int index) const;                     // "" outside the entries (also for -1)
    void AddItem(const QString& text, int index = -1); // -1 appends; else 0 .. ListCount, else 5
    void RemoveItem(int index);                        // 0 .. ListCount - 1, else 5
    void Clear();
    QString Text() const { return List(ListIndex()); }
    bool Selected(int index) const; // index out of range raises 381
    void setSelected(int index, bool on);
    // A number kept with each entry (a record ID); 381 outside the entries.
    int ItemData(int index) const;
    void setItemData(int index, int value);
    // 0 single selection, 2 extended (Shift and Ctrl): several entries selected.
    int MultiSelect() const { return multiSelect_; }
    void setMultiSelect(int mode);
    int SelCount() const;
    QString Tag() const;
    void setTag(const QString& tag);

signals:
    void Click();
    void DblClick();

private:
    void syncIndex(bool notify);
    int last_ = -1;
    bool quiet_ = false;
    int multiSelect_ = 0;
};

} // namespace ui
