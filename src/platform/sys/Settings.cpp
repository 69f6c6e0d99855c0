/*
 * Reads and writes string settings in an ini file. Each call works out the file anew through
 * settingsFile and opens its own QSettings on it, so a changed override counts from the next call.
 */
#include "platform/sys/Settings.h"

#include <QSettings>

namespace sys {
namespace {

QString& fileOverride()
{
    static QString path;
    return path;
}

// "KELSTOR", "Extras" and "Datenbankpfad" give "KELSTOR/Extras/Datenbankpfad"; QSettings takes the
// part before the first slash as the ini section.
QString keyPath(const QString& app, const QString& section, const QString& key)
{
    return app + QLatin1Char('/') + section + QLatin1Char('/') + key;
}

} // namespace

QString settingsFile()
{
    // The override wins over the environment variable, and an empty value of either falls through
    // to the next choice.
    if (!fileOverride().isEmpty())
        return fileOverride();
    const QString env = qEnvironmentVariable("VELDRANO_SETTINGS");
    if (!env.isEmpty())
        return env;
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("KELSTOR"), QStringLiteral("KELSTOR"))
        .fileName();
}

void setSettingsFile(const QString& path) { fileOverride() = path; }

QString getSetting(const QString& app, const QString& section, const QString& key, const QString& defaultValue)
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    return s.value(keyPath(app, section, key), defaultValue).toString();
}

void saveSetting(const QString& app, const QString& section, const QString& key, const QString& value)
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    s.setValue(keyPath(app, section, key), value);
    s.sync();
}

} // namespace sys
