#pragma once

#include "platform/sys/Sys.h"
#include "platform/ui/WaitCursor.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <memory>

class QDialog;
class QLabel;

namespace ui {

// A wait for something outside the run (another program's lock on a
// database, another run's save): the hourglass at once and, once the wait
// has lasted a moment, a window that says what it waits for, with Abbrechen
// to stop it. The window needs no window of the program's (a start waits
// before the main window is up). Meanwhile the windows repaint and nothing
// of the program starts (sys::PaintOnlyWait); the window is modal: its own
// button, Escape and close are the only input taken, every other is dropped.
class WaitNotice {
public:
    // How long a wait shows nothing but the hourglass.
    static constexpr int kMoment = 500;

    // What the other windows do meanwhile besides repainting: run their
    // timers, or hold them until the wait's end (a wait within a call into a
    // database, which what the timers run may read).
    enum class Others { Repaint, Still };

    // title: the window's, as the boxes of the operation have it.
    explicit WaitNotice(const QString& title, Others others = Others::Repaint);
    ~WaitNotice();
    WaitNotice(const WaitNotice&) = delete;
    WaitNotice& operator=(const WaitNotice&) = delete;

    // One step of the wait, between two tries: what stops it is shown as
    // what (once the moment has passed), and the windows and the notice's
    // input are let run. False once the user has stopped the wait.
    bool keepWaiting(const QString& what);
    bool stopped() const { return stopped_; }

private:
    void show(const QString& what);

    QString title_;
    WaitCursor cursor_;
    sys::PaintOnlyWait paintOnly_;
    QElapsedTimer clock_;
    QPointer<QDialog> window_;
    std::unique_ptr<QObject> keepStill_;
    QLabel* text_ = nullptr;
    bool stopped_ = false;
};

} // namespace ui
