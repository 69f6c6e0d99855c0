#pragma once

#include <QMap>
#include <QObject>
#include <QString>

#include "platform/ui/Twips.h"

class QKeyEvent;
class QMouseEvent;

// What every wrapped control shares: run-time errors of controls, the Tag,
// control arrays and the classic key, shift and button codes.
namespace ui {

// Run-time errors that controls raise (vb::RuntimeError with these numbers).
enum ControlError : int {
    errObjectNotArray = 343,
    errArrayElementMissing = 340,
    errInvalidPropertyValue = 380,
    errInvalidIndex = 381,
    errTextReadOnly = 383,
    errInvalidRow = 30009,
    errInvalidCol = 30010,
    errLastRow = 30015,
    errPanelIndex = 35600,
};
[[noreturn]] void raiseControlError(int number);

// The Tag every window, control and menu item carries (a dynamic property,
// so that code that only knows a QObject reads it too).
QString tag(const QObject* o);
void setTag(QObject* o, const QString& value);

// Control arrays: an element is named "base(index)".
QString arrayName(const QString& base, int index);
int arrayIndex(const QObject* o);    // -1 when the name has no index
QString arrayBase(const QObject* o); // the name without "(index)"

// Elements of one control array, addressed by index (indices may have gaps).
template <class T>
class ControlArray {
public:
    explicit ControlArray(QString base = {}) : base_(std::move(base)) {}

    // Names the control after its place in the array and adds it.
    T* add(int index, T* control)
    {
        control->setObjectName(arrayName(base_, index));
        items_.insert(index, control);
        return control;
    }
    // Collects the elements among the children of root.
    static ControlArray collect(const QObject* root, const QString& base)
    {
        ControlArray a(base);
        for (T* c : root->findChildren<T*>())
            if (arrayBase(c) == base && arrayIndex(c) >= 0)
                a.items_.insert(arrayIndex(c), c);
        return a;
    }
    T* operator()(int index) const
    {
        auto it = items_.find(index);
        if (it == items_.end())
            raiseControlError(errArrayElementMissing);
        return *it;
    }
    bool contains(int index) const { return items_.contains(index); }
    int count() const { return int(items_.size()); }
    int lBound() const { return items_.isEmpty() ? 0 : items_.firstKey(); }
    int uBound() const { return items_.isEmpty() ? -1 : items_.lastKey(); }
    QList<int> indices() const { return items_.keys(); }
    const QString& name() const { return base_; }

private:
    QString base_;
    QMap<int, T*> items_;
};

// Classic codes of keys and mouse events.
int keyCode(const QKeyEvent* e);  // KeyDown code: 13 Enter, 27 Esc, 33 PageUp, 65 'A', 112 F1 ...
int keyAscii(const QKeyEvent* e); // KeyPress character code, 0 when the key types none
int shiftState(int qtModifiers);  // 1 Shift, 2 Ctrl, 4 Alt
int mouseButton(int qtButtons);   // 1 left, 2 right, 4 middle

} // namespace ui
