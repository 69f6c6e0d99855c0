#include "platform/ui/WaitNotice.h"

#include "platform/ui/DialogHelpers.h"
#include "platform/vb/Language.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace ui {

namespace {

// Holds back the timers of the windows other than the notice: what they
// run may read the database the wait is a call into. Their paints go on:
// a window left unpainted keeps whatever lay over it (a menu, a box) on the
// screen until it is covered again.
class KeepStill : public QObject {
public:
    explicit KeepStill(const QPointer<QDialog>& notice) : notice_(notice) { qApp->installEventFilter(this); }
    ~KeepStill() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Timer)
            return false;
        QWidget* top = nullptr;
        if (watched->isWidgetType()) {
            top = static_cast<QWidget*>(watched)->window();
        } else if (watched->isWindowType()) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowHandle() == watched)
                    top = w;
        } else {
            return false; // the program's own timers: held by the paint-only wait
        }
        // a timer left undelivered comes again with its interval
        return !top || top != notice_.data();
    }

private:
    const QPointer<QDialog>& notice_;
};

} // namespace

WaitNotice::WaitNotice(const QString& title, Others others) : title_(title)
{
    clock_.start();
    if (others == Others::Still && qobject_cast<QApplication*>(QCoreApplication::instance()))
        keepStill_ = std::make_unique<KeepStill>(window_);
}

WaitNotice::~WaitNotice()
{
    delete window_.data();
    keepStill_.reset();
}

bool WaitNotice::keepWaiting(const QString& what)
{
    if (stopped_)
        return false;
    if (clock_.elapsed() >= kMoment && qobject_cast<QApplication*>(QCoreApplication::instance()))
        show(what);
    if (window_ && window_->isVisible())
        // The notice's own input too; a socket's (a session's end, a
        // launcher's) waits as in any paint-only wait.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
    else
        paintOnly_.letPaint();
    return !stopped_;
}

void WaitNotice::show(const QString& what)
{
    if (window_) {
        if (text_->text() != what)
            text_->setText(what);
        return;
    }
    // Over the window the user worked in; at a start, on its own and in front.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    auto* w = new QDialog(parent);
    w->setObjectName(QStringLiteral("waitNotice"));
    w->setWindowTitle(title_);
    // Application-modal: Qt drops (does not hold) every input meant for
    // another window, so that no click runs its command after the wait.
    w->setWindowModality(Qt::ApplicationModal);
    if (!parent)
        w->setWindowFlag(Qt::WindowStaysOnTopHint);
    text_ = new QLabel(what, w);
    text_->setObjectName(QStringLiteral("waitText"));
    text_->setWordWrap(true);
    text_->setMinimumWidth(360);
    text_->setTextInteractionFlags(Qt::NoTextInteraction);
    auto* cancel = new QPushButton(vb::text(QStringLiteral("Abbrechen"), QStringLiteral("Cancel")), w);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(w);
    layout->addWidget(text_);
    layout->addLayout(buttons);
    // Abbrechen, Escape and the window's close all reject.
    QObject::connect(cancel, &QPushButton::clicked, w, &QDialog::reject);
    QObject::connect(w, &QDialog::rejected, w, [this] { stopped_ = true; });
    keepFromMinimising(*w);
    window_ = w;
    // The hourglass said "wait"; over a window with a button it says
    // "busy, but this can be clicked".
    QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
    w->show();
    w->raise();
    w->activateWindow();
    cancel->setFocus();
}

} // namespace ui
