/*
 * Turns the child windows of an MDI area into ordered pages, page numbers and names, and shortens
 * project paths for display. pageList builds the list that activePageNumber then searches by page
 * type. Both recognise a page by casting the window's widget, and nothing is kept between calls.
 */
#include "shell/PageList.h"

#include "graphics/clsSEITE.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace shell {

namespace {

// The page a child window holds; null when it holds none.
const clsSEITE* seite(const QMdiSubWindow* window)
{
    return window ? dynamic_cast<const clsSEITE*>(window->widget()) : nullptr;
}

} // namespace

QString windowName(const QMdiSubWindow* window)
{
    if (!window)
        return {};
    if (const QWidget* w = window->widget(); w && !w->objectName().isEmpty())
        return w->objectName();
    return window->objectName();
}

QList<QMdiSubWindow*> pageList(const QMdiArea* area)
{
    QList<QMdiSubWindow*> pages;
    if (!area)
        return pages;
    const QList<QMdiSubWindow*> open = area->subWindowList(QMdiArea::CreationOrder);
    // The input page first, then the drawn pages in the order they were loaded.
    for (const bool eingabe : {true, false})
        for (QMdiSubWindow* w : open)
            if (const clsSEITE* s = seite(w); s && (s->typ() == graphics::Seitentyp::mdiESEITE1) == eingabe)
                pages.append(w);
    return pages;
}

int activePageNumber(const QList<QMdiSubWindow*>& pages, const QMdiArea* area)
{
    const clsSEITE* active = seite(area ? area->activeSubWindow() : nullptr);
    if (!active)
        return 0;
    int number = 0;
    // There is no break: where several pages share the type, the last one's position counts.
    for (int i = 0; i < pages.size(); ++i)
        if (const clsSEITE* s = seite(pages[i]); s && s->typ() == active->typ())
            number = i + 1;
    return number;
}

QString shortenedProjectPath(const QString& path)
{
    QString s = path;
    if (s.size() <= 20)
        return s;
    int p = 2; // 1-based, as the cut positions are counted
    // /data/projects/north/site (25 characters) loses its first slash, then becomes
    // /projects/north/site (20). Searching from index 2 gets past a leading separator.
    while (s.size() > 20) {
        s = s.mid(p - 1);
        const int at = s.indexOf(QLatin1Char('/'), 2);
        const int atBack = s.indexOf(QLatin1Char('\\'), 2);
        int found = -1;
        if (at >= 0 && atBack >= 0)
            found = std::min(at, atBack);
        else
            found = std::max(at, atBack);
        // A last folder name over 20 characters stays whole.
        if (found < 0)
            break;
        p = found + 1;
    }
    return QStringLiteral(" ... ") + s;
}

} // namespace shell
