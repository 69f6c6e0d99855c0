#pragma once

// Finding a loaded page among the main window's child windows, and showing
// one page in place of another.

#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace pages {

// The MDI area that w lives in; null when none.
QMdiArea* mdiBereich(QWidget* w);
// The child window of the area that holds the window (form) of that name;
// null when none is loaded.
QMdiSubWindow* seitenFenster(const QMdiArea* area, const QString& name);
// Hides the page von and shows the loaded page of that name maximised and
// active; nothing when that page is not loaded.
void seiteZeigen(QWidget& von, const QString& name);

} // namespace pages
