#pragma once

#include <QLineEdit>

namespace ui {

// Single-line text box. Text is QLineEdit's text; Change follows every change
// of it (typed or set by code); KeyPress carries the typed character's code
// (13 for Enter), KeyDown the key code and shift state.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr, const QString& name = {});

    QString Text() const { return text(); }
    bool Locked() const { return isReadOnly(); }
    void setLocked(bool on) { setReadOnly(on); }
    int MaxLength() const; // 0: no limit
    void setMaxLength(int length);
    QString Tag() const;
    void setTag(const QString& tag);

signals:
    void Change();
    void KeyPress(int keyAscii);
    void KeyDown(int keyCode, int shift);
    void GotFocus();
    void LostFocus();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
};

} // namespace ui
