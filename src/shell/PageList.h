#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QMdiArea;
class QMdiSubWindow;

namespace shell {

// Name of a child window: the name of the form it holds.
QString windowName(const QMdiSubWindow* window);

// The open output pages in page order: input picture, site plan, section.
QList<QMdiSubWindow*> pageList(const QMdiArea* area);
// Position (from 1) of the active child window in the list; 0 when it is no page.
int activePageNumber(const QList<QMdiSubWindow*>& pages, const QMdiArea* area);

// Project folder as panel 1 shows it: at most about 20 characters, cut at
// a folder boundary and marked " ... ".
QString shortenedProjectPath(const QString& path);

} // namespace shell
