#include "pages/Seitenwahl.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace pages {

QMdiArea* mdiBereich(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* area = qobject_cast<QMdiArea*>(w))
            return area;
    return nullptr;
}

QMdiSubWindow* seitenFenster(const QMdiArea* area, const QString& name)
{
    if (!area)
        return nullptr;
    for (QMdiSubWindow* sub : area->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == name)
            return sub;
    return nullptr;
}

void seiteZeigen(QWidget& von, const QString& name)
{
    QMdiArea* area = mdiBereich(von.parentWidget());
    QMdiSubWindow* sub = seitenFenster(area, name);
    if (!sub)
        return;
    if (auto* eigenes = qobject_cast<QMdiSubWindow*>(von.parentWidget()))
        eigenes->hide();
    else
        von.hide();
    sub->showMaximized();
    sub->widget()->show();
    area->setActiveSubWindow(sub);
}

} // namespace pages
