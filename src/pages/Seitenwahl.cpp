/*
 * Swaps pages within one MDI area: seiteZeigen climbs from the old page to the area, looks up the
 * wanted kind among its child windows, and hides nothing until that is found.
 */
#include "pages/Seitenwahl.h"

#include "pages/Seitenfenster.h"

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

QMdiSubWindow* seitenFensterAnlegen(QMdiArea& area)
{
    auto* sub = new QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    area.addSubWindow(sub);
    return sub;
}

QMdiSubWindow* seitenFenster(const QMdiArea* area, Seitentyp typ)
{
    if (!area)
        return nullptr;
    // The first match in list order wins; windows holding other widgets fail the cast.
    for (QMdiSubWindow* sub : area->subWindowList())
        if (const auto* seite = dynamic_cast<const Seitenfenster*>(sub->widget()); seite && seite->typ() == typ)
            return sub;
    return nullptr;
}

void seiteZeigen(QWidget& von, Seitentyp typ)
{
    QMdiArea* area = mdiBereich(von.parentWidget());
    QMdiSubWindow* sub = seitenFenster(area, typ);
    // Also covers a null area, for which seitenFenster returns null.
    if (!sub)
        return;
    // Hiding only the page would leave its empty frame standing.
    if (auto* eigenes = qobject_cast<QMdiSubWindow*>(von.parentWidget()))
        eigenes->hide();
    else
        von.hide();
    sub->showMaximized();
    sub->widget()->show();
    area->setActiveSubWindow(sub);
}

} // namespace pages
