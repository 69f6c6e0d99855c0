#pragma once

// Helpers shared by the grid engine's source files.

#include "platform/vb/Errors.h"
#include "platform/vb/Variant.h"

#include "grid/clsFLX.h"

#include <QObject>
#include <QString>

namespace grid {

// Element i of a column list; a value that is no list, or an index beyond
// it, is the subscript error.
const vb::Variant& element(const vb::Variant& list, int i);
// Element i as text ("" for Empty and Null).
QString elementText(const vb::Variant& list, int i);
// A list of n elements, each v.
vb::Variant filledList(int n, const vb::Variant& v = {});

// The engine's error box: English prefix, the member's title.
vb::Guard guard(const QString& title);

} // namespace grid

// Watches the engine's grid and header picture on screen.
class clsFLX::Kopfbeobachter : public QObject {
public:
    explicit Kopfbeobachter(clsFLX& e) : engine_(e) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    clsFLX& engine_;
};
