#pragma once

// What the user does once a wait's notice has come up: runs from within the
// wait, as a call the notice's showing posts, so that the program is still
// waiting when it comes.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>

class AtWaitNotice : public QObject {
public:
    // everyTime: at each notice that comes up, not only the first.
    explicit AtWaitNotice(std::function<void(QDialog& notice)> f, bool everyTime = false)
        : f_(std::move(f)), everyTime_(everyTime)
    {
        clock_.start();
        qApp->installEventFilter(this);
    }
    ~AtWaitNotice() override { qApp->removeEventFilter(this); }
    AtWaitNotice(const AtWaitNotice&) = delete;
    AtWaitNotice& operator=(const AtWaitNotice&) = delete;

    bool ran() const { return ran_; }
    // Milliseconds from this object's making to the notice's showing; -1 while none came.
    qint64 shownAfter() const { return shownAfter_; }
    // The notice's text as it was shown.
    QString text() const { return text_; }

    static QString textOf(QDialog& notice)
    {
        auto* l = notice.findChild<QLabel*>(QStringLiteral("waitText"));
        return l ? l->text() : QStringLiteral("<no text>");
    }
    static QPushButton* cancelOf(QDialog& notice) { return notice.findChild<QPushButton*>(QStringLiteral("cancel")); }
    // A notice still on the screen.
    static bool anyShown()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("waitNotice") && w->isVisible())
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Show || (shownAfter_ >= 0 && !everyTime_) ||
            watched->objectName() != QStringLiteral("waitNotice"))
            return false;
        auto* notice = qobject_cast<QDialog*>(watched);
        if (!notice)
            return false;
        if (shownAfter_ < 0)
            shownAfter_ = clock_.elapsed();
        QMetaObject::invokeMethod(
            this,
            [this, notice = QPointer<QDialog>(notice)] {
                if (!notice)
                    return;
                text_ = textOf(*notice);
                ran_ = true;
                f_(*notice);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    std::function<void(QDialog&)> f_;
    bool everyTime_ = false;
    QElapsedTimer clock_;
    qint64 shownAfter_ = -1;
    QString text_;
    bool ran_ = false;
};
