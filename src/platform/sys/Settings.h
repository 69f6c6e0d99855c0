#pragma once

#include <QString>

// The per-user settings store that the frame program shares with this
// program (application "KELSTOR", section "Extras", value "Datenbankpfad").
namespace sys {

// The value of key in section of application app; defaultValue when missing.
QString getSetting(const QString& app, const QString& section, const QString& key, const QString& defaultValue = {});
void saveSetting(const QString& app, const QString& section, const QString& key, const QString& value);

// The store is the user's "KELSTOR/KELSTOR.ini" in the configuration folder,
// unless the environment variable VELDRANO_SETTINGS names another ini file
// or a file was set here (tests; an empty path returns to the default).
void setSettingsFile(const QString& path);
// The file in use.
QString settingsFile();

} // namespace sys
