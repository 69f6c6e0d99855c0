#pragma once

// Finding a loaded page among the main window's child windows, and showing
// one page in place of another.

#include "pages/Seitenarten.h"

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace pages {

// The MDI area that w lives in; null when none.
QMdiArea* mdiBereich(QWidget* w);
// The child window of the area that holds the page of that kind; null when
// none is loaded.
QMdiSubWindow* seitenFenster(const QMdiArea* area, Seitentyp typ);
// A new child window of the area for a page, without a frame menu: its
// close shortcuts (Ctrl+W, Ctrl+F4) would take keys the page answers itself.
// It is deleted when closed.
QMdiSubWindow* seitenFensterAnlegen(QMdiArea& area);
// Hides the page von and shows the loaded page of that kind maximised and
// active; nothing when that page is not loaded.
void seiteZeigen(QWidget& von, Seitentyp typ);

} // namespace pages
