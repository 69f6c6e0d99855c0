#pragma once

#include <QString>

namespace sys {
class FileLock;
}

// Every run that writes, replaces or copies a project database holds the
// project's lock meanwhile, so that a check and the write after it are one
// step for all runs on the project.
namespace shell {

// The lock file beside a project database: its name with ".lock".
QString projektsperrDatei(const QString& datenbank);

// How long a run waits for another run's hold, in milliseconds.
int projektsperrWartezeit();
void setProjektsperrWartezeit(int ms); // tests shorten it

// Takes the lock of the project database, waiting with the hourglass while
// the windows repaint; false when another run held it the whole wait.
// Throws vb::RuntimeError when the lock file cannot be made.
bool projektSperren(sys::FileLock& sperre, const QString& datenbank);

// The box after a wait in vain: the project is being saved by another run,
// and what was therefore not done.
void projektBelegt(const QString& projekt, const QString& titel, const QString& folgeDe, const QString& folgeEn);
QString projektBelegtText(const QString& projekt);

} // namespace shell
