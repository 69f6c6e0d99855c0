#include "platform/ui/DialogHelpers.h"

#include "platform/sys/Sys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

class NichtMinimieren : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && e->type() == QEvent::WindowStateChange && w->isMinimized()) {
            // After the state change has run its course.
            QTimer::singleShot(0, w, [w] {
                if (!w->isMinimized())
                    return;
                w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                w->activateWindow();
            });
        }
        return false;
    }
};

// Places its window again on its first exposure with a frame it did not
// have when it was placed.
class NachRahmen : public QObject {
public:
    NachRahmen(QWidget& window, std::function<void()> place)
        : QObject(&window), window_(window), place_(std::move(place))
    {
    }
    void merken() { placedWith_ = window_.frameGeometry().size() - window_.size(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Moving the window may expose it again before the move returns.
        if (e->type() == QEvent::Expose && !placing_ && o == window_.windowHandle() &&
            window_.windowHandle()->isExposed() && window_.frameGeometry().size() - window_.size() != placedWith_) {
            merken();
            placing_ = true;
            place_();
            placing_ = false;
        }
        return false;
    }

private:
    QWidget& window_;
    std::function<void()> place_;
    QSize placedWith_;
    bool placing_ = false;
};

} // namespace

void placeAgainWhenFramed(QWidget& window, const std::function<void()>& place)
{
    place();
    // A window not yet made by the window system is placed again when shown.
    NachRahmen* f = nullptr;
    for (QObject* c : window.children())
        if (auto* n = dynamic_cast<NachRahmen*>(c))
            f = n;
    if (!f && window.windowHandle()) {
        f = new NachRahmen(window, place);
        window.windowHandle()->installEventFilter(f);
    }
    if (f)
        f->merken();
}

bool keypadDecimal(QObject* receiver, QKeyEvent* e, QString separator)
{
    if (!(e->modifiers() & Qt::KeypadModifier) || (e->key() != Qt::Key_Period && e->key() != Qt::Key_Comma))
        return false;
    if (separator.isEmpty())
        separator = QString(sys::decimalSeparator());
    const int key = separator == QStringLiteral(",") ? Qt::Key_Comma : Qt::Key_Period;
    QKeyEvent ersatz(e->type(), key, e->modifiers() & ~Qt::KeypadModifier, separator, e->isAutoRepeat(), e->count());
    QCoreApplication::sendEvent(receiver, &ersatz);
    return true;
}

void moveToScreenFraction(QWidget& window, double fx, double fy)
{
    const QScreen* s = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect r = s->geometry();
    window.move(r.x() + int(r.width() * fx), r.y() + int(r.height() * fy));
}

void keepFromMinimising(QWidget& dialog) { dialog.installEventFilter(new NichtMinimieren(&dialog)); }

} // namespace ui
