#include "platform/sys/Sys.h"

#include "platform/vb/Variant.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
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

void doEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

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

bool openDocument(const QString& path)
{
    if (state().openHook)
        return state().openHook(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void setStartProgramHook(StartProgramHook hook) { state().startHook = std::move(hook); }
void setOpenDocumentHook(OpenDocumentHook hook) { state().openHook = std::move(hook); }

} // namespace sys
