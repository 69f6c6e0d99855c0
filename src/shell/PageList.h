#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QMdiArea;
class QMdiSubWindow;

namespace shell {

// Name of a child window: the name of the form it holds.
QString windowName(const QMdiSubWindow* window);

// The open output pages (the child windows that answer the page protocol) in
// page order: the input page, then the site plan and the section page as loaded.
QList<QMdiSubWindow*> pageList(const QMdiArea* area);
// Position (from 1) in the list of the page of the active child window's
// kind; 0 when the active child window is no page.
int activePageNumber(const QList<QMdiSubWindow*>& pages, const QMdiArea* area);

// Project folder as panel 1 shows it: at most about 20 characters, cut at
// a folder boundary and marked " ... ".
QString shortenedProjectPath(const QString& path);

} // namespace shell
