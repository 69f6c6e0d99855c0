#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;

// Services of the operating system that the program uses: who runs it, the
// locale, the message pump, waiting, the beep switch and starting programs.
namespace sys {

// Login name of the process in upper case; "UNBEK." when it cannot be read.
QString userName();
// The name the program gives the user login: userName() of a run of login's.
QString userNameOf(const QString& login);
// Tests: use this name instead of the login name (empty = the real one).
void setUserNameOverride(const QString& name);

// ISO 639 language name of the user's locale ("de", "en", ...).
QString localeLanguage();
// Decimal separator of the user's locale.
QChar decimalSeparator();
// Tests: fix language and separator; also sets the separator of the value
// conversions (platform/vb). clearLocaleOverride returns to the system's.
void setLocaleOverride(const QString& language, QChar decimalSeparator);
void clearLocaleOverride();

// Qt's own texts (its print, colour and file dialogs) in the run's
// language: German loads Qt's German translations from the system's Qt
// translations folder, English takes them away again. False when German
// was asked for and the translations are not installed.
bool loadQtTranslations(bool english);

// Lets pending window messages run.
void doEvents();
// Lets them run only when at least intervalMs have passed since they last
// ran (here or through doEvents), so that a loop that calls it for every
// small step of its work stays responsive without paying for the pump at
// every step. True when they ran.
bool doEventsIfDue(int intervalMs = 50);
// Lets pending window messages run except user input, so that a click
// cannot re-enter an operation that is writing data, nor reach a window
// before it is filled. Everything else runs: paint, timers, queued calls
// and notifiers. The input is kept, in its order, for the next pump that
// takes input.
void doPaintEvents();
// True while one of the three above lets messages run: what a message
// starts then runs in the middle of an operation, which goes on with what
// it holds (its windows, its transaction) once the message returns.
bool insideEventPump();

// Runs f from the event loop, never within the caller's step, so that a box
// it shows comes after the step. With a context, f does not run once the
// context is gone. During a PaintOnlyWait it runs after the wait.
void later(std::function<void()> f);
void later(QObject* context, std::function<void()> f);

// A wait that must start nothing of the program (a save waiting for another
// run's lock) while the windows repaint. letPaint() lets the window system's
// events (a window uncovered, moved) and Qt's posted work run, but no user
// input and no socket notifier (a launcher's end, a session end). Timers of
// objects that are no widget or window do not come due, and calls made
// through later() are held: both come after the wait, the calls in their
// order. Calls that Qt posts itself are not held, as Qt deletes a posted
// event once a filter has seen it: a zero-delay QTimer::singleShot or a
// queued QMetaObject::invokeMethod runs within the wait. So whatever of the
// program must wait for the wait's end goes through later().
class PaintOnlyWait {
public:
    PaintOnlyWait();
    ~PaintOnlyWait();
    PaintOnlyWait(const PaintOnlyWait&) = delete;
    PaintOnlyWait& operator=(const PaintOnlyWait&) = delete;
    void letPaint();

private:
    std::unique_ptr<QObject> timers_;
};

// Blocking wait. Tests may replace it (the hook gets the milliseconds).
void sleepMs(int milliseconds);
using SleepHook = std::function<void(int milliseconds)>;
void setSleepHook(SleepHook hook);

// The system warning beep switch. There is nothing to switch on this
// platform: the state is kept so that the start-up can read and set it.
bool beepEnabled();
void setBeepEnabled(bool on);

// Starts a program as a separate process without waiting for it.
// Returns whether it could be started.
bool startProgram(const QString& program, const QStringList& arguments = {});
// Opens a file with the desktop's default program for it and returns without
// waiting for that program. notOpened runs from the event loop, never within
// the call, when no program takes the file: soon when the desktop's MIME
// database has no application for its type or there is no launcher, else
// once the launcher (xdg-open) has ended with a failure, however late that
// is. A launcher that is still running has not failed; one still running
// when the program ends is left running.
void openDocument(const QString& path, std::function<void()> notOpened = {});
// Whether the desktop has an application for the file's type, as GIO tells
// it from the XDG folders (desktop files, their index, mimeapps.list files):
// one for its MIME type or a type it is a kind of, whose program is
// installed; or, as xdg-mime finds it past GIO, a desktop file for the type
// that no folder's index lists, not hidden and with its Exec program found.
// True when the file's type cannot be had (no MIME database), so that the
// launcher decides.
bool desktopHasApplicationFor(const QString& path);

// Tests: intercept both (an empty hook restores the real behaviour); an
// open hook that returns false makes notOpened run.
using StartProgramHook = std::function<bool(const QString& program, const QStringList& arguments)>;
using OpenDocumentHook = std::function<bool(const QString& path)>;
void setStartProgramHook(StartProgramHook hook);
void setOpenDocumentHook(OpenDocumentHook hook);

} // namespace sys
