#pragma once

// A user's settings file as the administrator's commands read and write
// it: as that user, through a descriptor that follows no link and waits on
// no FIFO, every line but the frame folder's kept.

#include <optional>
#include <string>

namespace admin {

// The text of the file at path, read through a descriptor opened without
// following a link and without waiting, checked to be a regular file; none
// where nothing is there. Anything else there throws std::runtime_error
// naming it.
std::optional<std::string> readUsersFile(const std::string& path);
// The frame folder the settings text names (Extras\Datenbankpfad of
// [KELSTOR], as QSettings writes it); empty where it names none.
std::string datenbankpfad(const std::string& text);
// The settings text with the frame folder set, every other line kept.
std::string withDatenbankpfad(const std::string& text, const std::string& value);
// Throws std::runtime_error naming it where the folder of the settings file
// at path (or, where it is missing, the nearest folder above it that is
// there) is no folder whoever runs this may write, a link followed: the
// look before anything is changed that writeSettings would fail on.
void settingsWritable(const std::string& path);
// The settings file at path (its folders made where missing) with the frame
// folder set, written by whoever runs this as a new file renamed over it.
void writeSettings(const std::string& path, const std::string& frameFolder);

} // namespace admin
