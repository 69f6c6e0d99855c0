/*
 * Lays out numbered panels in a row inside a status bar and reports mouse presses, releases and
 * panel clicks in twips. The panels sit in a holder widget whose box layout shares out the width;
 * each panel tells that layout through applyWidth() whether it is fixed or may grow. The bar
 * handles the mouse itself and finds the panel under the pointer with panelAt().
 */
#include "platform/ui/StatusBar.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include "platform/ui/Controls.h"

namespace ui {

// ---- panel ---------------------------------------------------------------------

StatusPanel::StatusPanel(int index, QWidget* holder, StatusBar* bar) : QLabel(holder), bar_(bar), index_(index)
{
    setObjectName(QStringLiteral("Panel") + QString::number(index));
    setTextFormat(Qt::PlainText);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(1);
    setMargin(1);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    applyWidth();
}

// The width the layout really gave the panel, which can be more than the width_ asked for.
double StatusPanel::Width() const { return pixelsToTwips(width()); }
// Mapped to the bar, because the panel's own x() counts from the holder. panelAt() compares it
// with bar positions.
double StatusPanel::Left() const { return pixelsToTwips(mapTo(bar_, QPoint(0, 0)).x()); }

void StatusPanel::setWidth(double twips)
{
    if (twips < 0)
        raiseControlError(errInvalidPropertyValue);
    width_ = twips;
    applyWidth();
}

void StatusPanel::setBevel(int bevel)
{
    if (bevel < sbrNoBevel || bevel > sbrRaised)
        raiseControlError(errInvalidPropertyValue);
    bevel_ = bevel;
    setFrameShape(bevel == sbrNoBevel ? QFrame::NoFrame : QFrame::Panel);
    setFrameShadow(bevel == sbrRaised ? QFrame::Raised : QFrame::Sunken);
    // Draws the new bevel at once instead of waiting for the event loop.
    if (isVisible())
        repaint();
}

void StatusPanel::setAutoSize(int mode)
{
    if (mode < sbrNoAutoSize || mode > sbrContents)
        raiseControlError(errInvalidPropertyValue);
    autoSize_ = mode;
    applyWidth();
}

void StatusPanel::applyWidth()
{
    const int px = twipsToPixels(width_);
    switch (autoSize_) {
    case sbrSpring:
    case sbrContents:
        // For both growing modes width_ is only the lower limit. The Expanding policy and stretch
        // factor 1 below let a spring panel take spare room, while a contents panel stays at its
        // size hint.
        setMinimumWidth(px);
        setMaximumWidth(QWIDGETSIZE_MAX);
        break;
    default: setFixedWidth(px); break;
    }
    setSizePolicy(autoSize_ == sbrSpring ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Preferred);
    if (auto* l = parentWidget() ? qobject_cast<QHBoxLayout*>(parentWidget()->layout()) : nullptr)
        l->setStretchFactor(this, autoSize_ == sbrSpring ? 1 : 0);
}

// ---- bar -------------------------------------------------------------------------

StatusBar::StatusBar(QWidget* parent, const QString& name, int panelCount) : QStatusBar(parent)
{
    setObjectName(name);
    setSizeGripEnabled(false);
    auto* holder = new QWidget(this);
    row_ = new QHBoxLayout(holder);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(2);
    for (int i = 1; i <= panelCount; ++i) {
        auto* p = new StatusPanel(i, holder, this);
        row_->addWidget(p, 0);
        panels_.append(p);
    }
    // Takes the spare width when no panel springs, so the panels stay at the left; a spring
    // panel's factor 1 wins over this 0.
    row_->addStretch(0);
    addWidget(holder, 1);
}

StatusPanel* StatusBar::Panels(int index) const
{
    // Panels are counted from 1, which leaves 0 free to mean "no panel" in panelAt() and
    // pressedPanel_.
    if (index < 1 || index > panels_.size())
        raiseControlError(errPanelIndex);
    return panels_[index - 1];
}

int StatusBar::panelAt(double xTwips) const
{
    for (StatusPanel* p : panels_) {
        if (p->isHidden())
            continue;
        // The right edge is excluded, so a position belongs to one panel at most; the gaps between
        // panels give 0.
        if (xTwips >= p->Left() && xTwips < p->Left() + p->Width())
            return p->Index();
    }
    return 0;
}

void StatusBar::mousePressEvent(QMouseEvent* e)
{
    const QPointF pos = e->position();
    pressedPanel_ = panelAt(pixelsToTwips(pos.x()));
    emit MouseDown(mouseButton(e->button()), shiftState(e->modifiers()), pixelsToTwips(pos.x()),
                   pixelsToTwips(pos.y()));
    e->accept();
}

void StatusBar::mouseReleaseEvent(QMouseEvent* e)
{
    const QPointF pos = e->position();
    emit MouseUp(mouseButton(e->button()), shiftState(e->modifiers()), pixelsToTwips(pos.x()), pixelsToTwips(pos.y()));
    const int hit = panelAt(pixelsToTwips(pos.x()));
    const int pressed = pressedPanel_;
    // Forgotten before PanelClick goes out, so a handler already finds the press finished.
    pressedPanel_ = 0;
    // A click needs the left button and the same panel at press and release: pressed on 2 and
    // released on 3 gives only MouseUp.
    if (e->button() == Qt::LeftButton && hit != 0 && hit == pressed)
        emit PanelClick(hit);
    e->accept();
}

} // namespace ui
