#include "platform/sys/Sys.h"

#include "platform/vb/Variant.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <QUrl>

#include <memory>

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
    const QString name = state().userOverride.isEmpty() ? loginName() : state().userOverride;
    return name.isEmpty() ? QStringLiteral("UNBEK.") : name.toUpper();
}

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
} // namespace

void doEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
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

void doPaintEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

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

// xdg-open returns only once it has failed (no program for the file: exit
// 3 or 4) or handed the file over, and it runs some programs in its own
// foreground. So it is started detached with its exit code written to a
// file, which is waited for a while: a code is the answer, no code yet
// means a program is running with the file.
bool openWithXdgOpen(const QString& xdgOpen, const QString& path)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return QProcess::startDetached(xdgOpen, {path});
    const QString status = dir.filePath(QStringLiteral("rc"));
    const QString script = QStringLiteral("\"$1\" \"$2\" >/dev/null 2>&1; rc=$?; "
                                          "{ echo $rc >\"$3.tmp\" && mv \"$3.tmp\" \"$3\"; } 2>/dev/null");
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"), script, QStringLiteral("sh"), xdgOpen, path, status}))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 3000) {
        QFile f(status);
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "0";
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(20);
    }
    return true;
}

} // namespace

bool openDocument(const QString& path)
{
    if (state().openHook)
        return state().openHook(path);
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty())
        return openWithXdgOpen(xdgOpen, path);
    // Qt's own search for a launcher; false when it finds none.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setStartProgramHook(StartProgramHook hook) { state().startHook = std::move(hook); }
void setOpenDocumentHook(OpenDocumentHook hook) { state().openHook = std::move(hook); }

} // namespace sys
