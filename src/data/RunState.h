#pragma once

#include <QString>
#include <cstdint>

namespace db {
class Connection;
}

// What the record accessor needs of the run: the main window fills this at
// start-up (and tests fill it directly), so the data layer does not depend on
// the shell that is built on top of it.
namespace data {

struct RunState {
    db::Connection* cnnX = nullptr;   // working copy of the project database
    db::Connection* cnnX_V = nullptr; // defaults database VORGABE.mdb (not open in a developer run)
    QString PROJEKTSPFAD;             // folder that holds the project folders
    QString PROJEKT;                  // the current project (its folder name)
    QString programFolder;            // the executable's folder; empty = the running one's
    int16_t SPRACHE = 3;              // language of the run: 1 English, 3 German
    QString DEZIMALPUNKT;             // the locale's decimal separator; empty = read it from the locale
};

// The one run state of the process.
RunState& runState();

// A run from a program folder whose path contains "SOURCE" (any case) works
// without the frame program and without the defaults database.
bool isDeveloperRun();

} // namespace data
