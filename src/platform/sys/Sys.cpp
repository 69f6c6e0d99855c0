#include "platform/sys/Sys.h"

#include "platform/vb/Variant.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTranslator>

#include <memory>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace sys {
namespace {

struct State {
    QString userOverride;
    bool localeOverridden = false;
    QString language;
    QChar separator;
    bool beep = true;
    SleepHook sleepHook;
    StartProgramHook startHook;
    OpenDocumentHook openHook;
};

State& state()
{
    static State s;
    return s;
}

QString loginName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    for (const char* var : {"LOGNAME", "USER"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty())
            return v;
    }
    return {};
}

} // namespace

QString userName()
{
    return userNameOf(state().userOverride.isEmpty() ? loginName() : state().userOverride);
}

QString userNameOf(const QString& login) { return login.isEmpty() ? QStringLiteral("UNBEK.") : login.toUpper(); }

void setUserNameOverride(const QString& name) { state().userOverride = name; }

QString localeLanguage()
{
    if (state().localeOverridden)
        return state().language;
    // name() is "de_AT", "en_US", or "C" for the plain C locale.
    return QLocale::system().name().section(QLatin1Char('_'), 0, 0);
}

bool loadQtTranslations(bool english)
{
    static QTranslator* qt = nullptr;
    if (qt) {
        QCoreApplication::removeTranslator(qt);
        delete qt;
        qt = nullptr;
    }
    if (english)
        return true; // Qt's own language
    auto t = std::make_unique<QTranslator>();
    // qt_de takes qtbase_de and the other modules' catalogues with it.
    if (!t->load(QLocale(QLocale::German), QStringLiteral("qt"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    qt = t.release();
    QCoreApplication::installTranslator(qt);
    return true;
}

QChar decimalSeparator()
{
    if (state().localeOverridden)
        return state().separator;
    const QString dp = QLocale::system().decimalPoint();
    return dp.isEmpty() ? QLatin1Char('.') : dp.at(0);
}

void setLocaleOverride(const QString& language, QChar separator)
{
    state().localeOverridden = true;
    state().language = language;
    state().separator = separator;
    vb::setDecimalSeparator(separator);
}

void clearLocaleOverride()
{
    state().localeOverridden = false;
    vb::setDecimalSeparator(decimalSeparator());
}

namespace {
QElapsedTimer& lastDrain()
{
    static QElapsedTimer t;
    return t;
}

int pumpDepth = 0;

// Counts the pumps that run, however the pump ends.
struct Pump {
    Pump() { ++pumpDepth; }
    ~Pump() { --pumpDepth; }
    Pump(const Pump&) = delete;
    Pump& operator=(const Pump&) = delete;
};
} // namespace

void doEvents()
{
    {
        Pump pump;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    lastDrain().start();
}

bool doEventsIfDue(int intervalMs)
{
    const QElapsedTimer& t = lastDrain();
    if (t.isValid() && t.elapsed() < intervalMs)
        return false;
    doEvents();
    return true;
}

void doPaintEvents()
{
    Pump pump;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool insideEventPump() { return pumpDepth > 0; }

void sleepMs(int milliseconds)
{
    if (state().sleepHook) {
        state().sleepHook(milliseconds);
        return;
    }
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

void setSleepHook(SleepHook hook) { state().sleepHook = std::move(hook); }

bool beepEnabled() { return state().beep; }
void setBeepEnabled(bool on) { state().beep = on; }

bool startProgram(const QString& program, const QStringList& arguments)
{
    if (state().startHook)
        return state().startHook(program, arguments);
    return QProcess::startDetached(program, arguments);
}

namespace {

struct HeldCall {
    QPointer<QObject> context; // the application's when the caller gave none
    std::function<void()> f;
};

int g_paintOnlyWaits = 0;
std::vector<HeldCall>& heldCalls()
{
    static std::vector<HeldCall> calls;
    return calls;
}

void post(QObject* context, std::function<void()> f)
{
    QMetaObject::invokeMethod(
        context,
        [context = QPointer<QObject>(context), f = std::move(f)] {
            if (g_paintOnlyWaits > 0)
                heldCalls().push_back({context, f});
            else
                f();
        },
        Qt::QueuedConnection);
}

// The program's timers are not due while the wait lasts: a timer event left
// undelivered comes again with the timer's interval. The windows' and
// widgets' own timers (updates, the text cursor) go on. Nor does a socket's
// notifier fire: the event loop on GLib hands them out whatever the flags
// say, and one not taken comes again while its socket is ready.
class HoldTimers : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::SockAct || e->type() == QEvent::SockClose)
            return qobject_cast<QSocketNotifier*>(watched) != nullptr;
        return e->type() == QEvent::Timer && !watched->isWidgetType() && !watched->isWindowType();
    }
};

} // namespace

void later(std::function<void()> f) { later(nullptr, std::move(f)); }

void later(QObject* context, std::function<void()> f)
{
    if (!f)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        f();
        return;
    }
    post(context ? context : app, std::move(f));
}

PaintOnlyWait::PaintOnlyWait() : timers_(std::make_unique<HoldTimers>())
{
    ++g_paintOnlyWaits;
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(timers_.get());
}

PaintOnlyWait::~PaintOnlyWait()
{
    timers_.reset();
    if (--g_paintOnlyWaits > 0)
        return;
    // In the order they were made; a context gone meanwhile takes its call along.
    std::vector<HeldCall> calls;
    calls.swap(heldCalls());
    for (HeldCall& c : calls)
        if (c.context)
            post(c.context, std::move(c.f));
}

void PaintOnlyWait::letPaint()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

namespace {

// The launchers still running. Each QProcess lives until its launcher ends;
// one still running when the program ends is never deleted, as deleting it
// would kill the launcher (and wait for it).
QSet<QProcess*>& launchers()
{
    static auto* running = new QSet<QProcess*>;
    return *running;
}

// xdg-open ends once it has failed (no program for the file: exit 3 or 4)
// or handed the file over, and runs some programs in its own foreground
// until they close: only its end tells, whenever it comes.
void watchLauncher(const QString& launcher, const QString& path, std::function<void()> notOpened)
{
    auto* p = new QProcess;
    p->setProgram(launcher);
    p->setArguments({path});
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    launchers().insert(p);
    const auto ended = [p, notOpened](bool failed) {
        launchers().remove(p);
        p->deleteLater();
        if (failed)
            later(notOpened);
    };
    QObject::connect(p, &QProcess::finished, p, [ended](int code, QProcess::ExitStatus status) {
        ended(status != QProcess::NormalExit || code != 0);
    });
    // a launcher that cannot start never finishes
    QObject::connect(p, &QProcess::errorOccurred, p, [ended](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            ended(true);
    });
    p->start();
}

} // namespace

void openDocument(const QString& path, std::function<void()> notOpened)
{
    if (state().openHook) {
        if (!state().openHook(path))
            later(std::move(notOpened));
        return;
    }
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty() || !desktopHasApplicationFor(path)) {
        later(std::move(notOpened));
        return;
    }
    watchLauncher(xdgOpen, path, std::move(notOpened));
}

void setStartProgramHook(StartProgramHook hook) { state().startHook = std::move(hook); }
void setOpenDocumentHook(OpenDocumentHook hook) { state().openHook = std::move(hook); }

} // namespace sys
