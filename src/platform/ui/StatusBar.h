#pragma once

#include <QLabel>
#include <QList>
#include <QStatusBar>

class QHBoxLayout;

namespace ui {

class StatusBar;

// One panel of the status bar. Width and Left are in twips, Left in the
// status bar's own coordinates (the same as the x of MouseDown).
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    enum Bevel { sbrNoBevel = 0, sbrInset = 1, sbrRaised = 2 };
    enum AutoSize { sbrNoAutoSize = 0, sbrSpring = 1, sbrContents = 2 };

    int Index() const { return index_; }
    QString Text() const { return text(); }
    QString ToolTipText() const { return toolTip(); }
    void setToolTipText(const QString& t) { setToolTip(t); }
    double Width() const;        // the width it has now
    void setWidth(double twips); // the width it keeps (a spring panel: its least width)
    double Left() const;
    bool Visible() const { return !isHidden(); }
    int Bevel() const { return bevel_; }
    // Inset is drawn at once, so that it shows also while the thread waits.
    void setBevel(int bevel);
    int AutoSize() const { return autoSize_; }
    void setAutoSize(int mode);

private:
    friend class StatusBar;
    StatusPanel(int index, QWidget* holder, StatusBar* bar);
    void applyWidth();
    StatusBar* bar_;
    int index_;
    int bevel_ = sbrInset;
    int autoSize_ = sbrNoAutoSize;
    double width_ = 1440;
};

// Status bar with panels indexed from 1. A click on a visible panel (button
// pressed and released over it) gives PanelClick with its index; MouseDown
// and MouseUp report every press and release on the bar, x and y in twips.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr, const QString& name = {}, int panelCount = 15);

    StatusPanel* Panels(int index) const; // 1 .. PanelCount, else 35600
    int PanelCount() const { return int(panels_.size()); }
    // The visible panel under x (twips, status bar coordinates), 0 for none.
    int panelAt(double xTwips) const;

signals:
    void PanelClick(int index);
    void MouseDown(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    friend class StatusPanel;
    QHBoxLayout* row_;
    QList<StatusPanel*> panels_;
    int pressedPanel_ = 0;
};

} // namespace ui
