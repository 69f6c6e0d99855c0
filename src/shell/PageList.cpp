#include "shell/PageList.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace shell {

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
    for (const char* word : {"mdiESEITE", "mdiSEITE", "mdiPSEITE", "mdiMSEITE"}) {
        for (QMdiSubWindow* w : open)
            if (windowName(w).contains(QLatin1String(word), Qt::CaseInsensitive))
                pages.append(w);
    }
    return pages;
}

int activePageNumber(const QList<QMdiSubWindow*>& pages, const QMdiArea* area)
{
    const QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
    if (!active)
        return 0;
    const QString name = windowName(active);
    int number = 0;
    for (int i = 0; i < pages.size(); ++i)
        if (windowName(pages[i]) == name)
            number = i + 1;
    return number;
}

QString shortenedProjectPath(const QString& path)
{
    QString s = path;
    if (s.size() <= 20)
        return s;
    int p = 2; // 1-based, as the cut positions are counted
    while (s.size() > 20) {
        s = s.mid(p - 1);
        const int at = s.indexOf(QLatin1Char('/'), 2);
        const int atBack = s.indexOf(QLatin1Char('\\'), 2);
        int found = -1;
        if (at >= 0 && atBack >= 0)
            found = std::min(at, atBack);
        else
            found = std::max(at, atBack);
        if (found < 0)
            break;
        p = found + 1;
    }
    return QStringLiteral(" ... ") + s;
}

} // namespace shell
