#pragma once

#include <QString>
#include <QTabWidget>

namespace ui {

// The tabbed dialog: a fixed number of tabs, each with a caption and a page
// (a frame that holds the tab's controls). Tab is the current tab, counted
// from 0; a disabled tab stays visible and cannot be chosen. Click follows
// every change of the current tab, by the user or by code.
class TabControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TabControl(QWidget* parent = nullptr, const QString& name = {}, int tabs = 0);

    int Tabs() const { return count(); }
    void setTabs(int tabs); // adds empty pages or removes the last ones; < 1 raises 380
    int Tab() const { return currentIndex(); }
    void setTab(int tab);              // 0 .. Tabs - 1, else 380; a disabled tab is chosen too
    QString TabCaption(int tab) const; // else 380
    void setTabCaption(int tab, const QString& caption);
    bool TabEnabled(int tab) const;
    void setTabEnabled(int tab, bool on);
    // The page of a tab: the frame that holds its controls.
    QWidget* page(int tab) const;

signals:
    void Click(int previousTab);

private:
    void check(int tab) const;
    int last_ = -1;
};

} // namespace ui
