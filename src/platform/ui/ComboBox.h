#pragma once

#include <QComboBox>

class QLineEdit;

namespace ui {

// Combo box with the classic Style: 0 drop-down combo and 1 simple combo (both
// with a free edit field; here both drop down), 2 drop-down list (no edit
// field). ListIndex is the chosen entry, -1 when none is chosen or the edit
// field holds other text than the chosen entry. Click follows every change of
// the chosen entry, by the user or by code, but not the changes that adding
// and removing entries make. Adding to an empty combo chooses nothing.
// KeyPress carries the code of a key typed into the box (13 for Enter, 27
// for Esc), as a text box's does; a key taken by the open list is not.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr, const QString& name = {}, int style = 0);

    using QWidget::setStyle;
    int Style() const { return style_; }
    void setStyle(int style); // 0, 1 or 2, else 380

    int ListIndex() const;
    void setListIndex(int index); // -1 .. ListCount - 1, else 380
    int ListCount() const { return count(); }
    QString List(int index) const;                     // "" outside the entries (also for -1)
    void AddItem(const QString& text, int index = -1); // -1 appends; else 0 .. ListCount, else 5
    void RemoveItem(int index);                        // 0 .. ListCount - 1, else 5
    void Clear();                                      // entries and edit field
    // The edit field; for a drop-down list the chosen entry. Setting it on a
    // drop-down list chooses the entry of that text (compared without regard
    // to case) and raises 383 when there is none.
    QString Text() const { return currentText(); }
    void setText(const QString& text);
    QString Tag() const;
    void setTag(const QString& tag);

    // Opens the list as wide as its longest entry, at least as wide as the box.
    void showPopup() override;

signals:
    void Click();
    void KeyPress(int keyAscii);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void syncIndex(bool notify);
    QLineEdit* editField_ = nullptr;
    int style_ = 0;
    int last_ = -1;
    bool quiet_ = false;
};

} // namespace ui
