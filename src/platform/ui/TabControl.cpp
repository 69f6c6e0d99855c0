#include "platform/ui/TabControl.h"

#include "platform/ui/Controls.h"

namespace ui {

TabControl::TabControl(QWidget* parent, const QString& name, int tabs) : QTabWidget(parent)
{
    setObjectName(name);
    if (tabs > 0)
        setTabs(tabs);
    last_ = currentIndex();
    connect(this, &QTabWidget::currentChanged, this, [this](int now) {
        const int before = last_;
        last_ = now;
        if (before != now)
            emit Click(before);
    });
}

void TabControl::check(int tab) const
{
    if (tab < 0 || tab >= count())
        raiseControlError(errInvalidPropertyValue);
}

void TabControl::setTabs(int tabs)
{
    if (tabs < 1)
        raiseControlError(errInvalidPropertyValue);
    while (count() < tabs) {
        auto* page = new QWidget;
        addTab(page, QStringLiteral("Tab %1").arg(count()));
    }
    while (count() > tabs) {
        QWidget* page = widget(count() - 1);
        removeTab(count() - 1);
        delete page;
    }
}

void TabControl::setTab(int tab)
{
    check(tab);
    // Code may choose a disabled tab; the tab bar itself would refuse it.
    const bool enabled = QTabWidget::isTabEnabled(tab);
    if (!enabled)
        QTabWidget::setTabEnabled(tab, true);
    setCurrentIndex(tab);
    if (!enabled)
        QTabWidget::setTabEnabled(tab, false);
}

QString TabControl::TabCaption(int tab) const
{
    check(tab);
    return tabText(tab);
}

void TabControl::setTabCaption(int tab, const QString& caption)
{
    check(tab);
    setTabText(tab, caption);
}

bool TabControl::TabEnabled(int tab) const
{
    check(tab);
    return QTabWidget::isTabEnabled(tab);
}

void TabControl::setTabEnabled(int tab, bool on)
{
    check(tab);
    QTabWidget::setTabEnabled(tab, on);
}

QWidget* TabControl::page(int tab) const
{
    check(tab);
    return widget(tab);
}

} // namespace ui
