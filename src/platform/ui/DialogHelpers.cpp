/*
 * Helpers for how dialogs are placed, activated and operated by key. The window helpers hang a
 * QObject on the window as child and event filter, so it goes when the window goes; the filters
 * return false and leave each event to the window. Placement runs through placeFramed, which keeps
 * one Rahmenplatz per window and may place again once the frame is known. The two key helpers act
 * on a single key event and return true when they have used it.
 */
#include "platform/ui/DialogHelpers.h"

#include "platform/sys/Sys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

// Brings a window back when it is minimised. The window is the timer's context, so the call is
// dropped if the window is gone by then.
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
                // Only the minimised flag is cleared, so a maximised window comes back maximised.
                w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
                w->activateWindow();
            });
        }
        return false;
    }
};

// Hands activation back to the window a dialog was opened from when the program hides the dialog.
class OpenerActivation : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A spontaneous hide is the window manager's (minimised): nothing closed.
        if (e->type() != QEvent::Hide || e->spontaneous())
            return false;
        // The cast holds because activateOpenerWhenHidden installs this filter on widgets only.
        auto* dialog = static_cast<QWidget*>(o);
        QWidget* opener = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        const QWidget* active = QApplication::activeWindow();
        // The opener is activated when no window, the dialog itself or a hidden window is the
        // active one. Another visible window of the program keeps the activation.
        if (opener && opener->isVisible() && active != opener && (!active || active == dialog || !active->isVisible()))
            opener->activateWindow();
        return false;
    }
};

// Keeps a top-level window's frame where a placement puts it until the
// window manager has framed the window: only then are the frame's margins
// known (and, while it reparents the window, they may read wrong for a
// moment), so the window is placed again when it is exposed or moved.
class Rahmenplatz : public QObject {
public:
    Rahmenplatz(QWidget& window, std::function<QPoint(QSize)> where)
        : QObject(&window), window_(window), where_(std::move(where))
    {
        window_.installEventFilter(this);
    }
    void setWhere(std::function<QPoint(QSize)> where) { where_ = std::move(where); }

    void place()
    {
        // setGeometry below can send a Move that comes back here through the filter.
        if (placing_)
            return;
        // The QWindow exists only once the native window is made, so the first call that finds it
        // starts watching it.
        if (!handle_ && window_.windowHandle()) {
            handle_ = window_.windowHandle();
            handle_->installEventFilter(this);
        }
        const QMargins m = handle_ ? handle_->frameMargins() : QMargins();
        // Margins not yet settled: nothing is moved, and framed_ stays as it is, so that a later
        // expose or move can try again.
        if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
            return;
        const QSize frame = window_.size().grownBy(m);
        // where_ answers for the frame, setGeometry wants the client area: a frame wanted at (100,
        // 50) with margins of 4 left and 30 on top puts the client at (104, 80).
        const QPoint client = where_(frame) + QPoint(m.left(), m.top());
        placing_ = true;
        if (window_.geometry().topLeft() != client)
            window_.setGeometry(QRect(client, window_.size()));
        placing_ = false;
        // Framed (or shown without a frame): from now on the window stays
        // where the user moves it.
        framed_ = !m.isNull() || (handle_ && handle_->isExposed());
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!framed_ && ((o == handle_ && e->type() == QEvent::Expose && handle_->isExposed()) ||
                         (o == &window_ && e->type() == QEvent::Move && window_.isVisible())))
            place();
        return false;
    }

private:
    QWidget& window_;
    QPointer<QWindow> handle_;
    std::function<QPoint(QSize)> where_;
    bool placing_ = false;
    bool framed_ = false;
};

} // namespace

void placeFramed(QWidget& window, const std::function<QPoint(QSize frame)>& where)
{
    Rahmenplatz* r = nullptr;
    // Rahmenplatz has no Q_OBJECT, so findChildren could not tell it from other children;
    // dynamic_cast can.
    for (QObject* c : window.children())
        if (auto* p = dynamic_cast<Rahmenplatz*>(c))
            r = p;
    // A second filter would pull the window to its own place, so the present one gets the new rule
    // instead.
    if (r)
        r->setWhere(where);
    else
        r = new Rahmenplatz(window, where);
    r->place();
}

bool keypadDecimal(QObject* receiver, QKeyEvent* e, QString separator)
{
    if (!(e->modifiers() & Qt::KeypadModifier) || (e->key() != Qt::Key_Period && e->key() != Qt::Key_Comma))
        return false;
    if (separator.isEmpty())
        separator = QString(sys::decimalSeparator());
    const int key = separator == QStringLiteral(",") ? Qt::Key_Comma : Qt::Key_Period;
    // Sent without the keypad modifier, so a receiver that passes it to keypadDecimal again gets
    // false and no loop arises. With "," as separator, the keypad's period arrives as a comma key
    // with the text ",".
    QKeyEvent ersatz(e->type(), key, e->modifiers() & ~Qt::KeypadModifier, separator, e->isAutoRepeat(), e->count());
    QCoreApplication::sendEvent(receiver, &ersatz);
    return true;
}

bool clickByLetter(QWidget& dialog, const QKeyEvent& e)
{
    if (e.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier) || e.text().isEmpty() || !e.text()[0].isLetter())
        return false;
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
        const QKeySequence letter = QKeySequence::mnemonic(b->text());
        // The mnemonic of "&Ja" is Alt+J, and key() leaves out the Alt, so a plain J matches.
        // Hidden and disabled buttons are passed over, so another button with the same letter can
        // still be found.
        if (!letter.isEmpty() && letter[0].key() == Qt::Key(e.key()) && b->isVisible() && b->isEnabled()) {
            // A slot may close the dialog, so nothing of it is touched after the click.
            b->click();
            return true;
        }
    }
    return false;
}

void moveToScreenFraction(QWidget& window, double fx, double fy)
{
    const QScreen* s = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect r = s->geometry();
    // The rule is kept and may run again later, hence the copies of r, fx and fy. On a screen that
    // starts at x 1920 and is 1920 wide, fx 0.25 gives 1920 + 480 = 2400.
    placeFramed(window,
                [r, fx, fy](QSize) { return QPoint(r.x() + int(r.width() * fx), r.y() + int(r.height() * fy)); });
}

void keepFromMinimising(QWidget& dialog) { dialog.installEventFilter(new NichtMinimieren(&dialog)); }

void activateOpenerWhenHidden(QWidget& dialog) { dialog.installEventFilter(new OpenerActivation(&dialog)); }

} // namespace ui
