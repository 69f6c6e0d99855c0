#include "platform/ui/DialogHelpers.h"

#include "platform/sys/Sys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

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

} // namespace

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
