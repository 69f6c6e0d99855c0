#pragma once

#include "platform/db/DatabaseHold.h"
#include "platform/sys/FileLock.h"
#include "platform/vb/Errors.h"

#include <QString>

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
// the windows repaint, and after a moment with a window that says project
// is being saved by another run; false when another run held it the whole
// wait, when the user stopped the wait there, or when the session ends
// meanwhile. Throws vb::RuntimeError when the lock file cannot be made.
bool projektSperren(sys::FileLock& sperre, const QString& datenbank, const QString& projekt);

// The box after a wait in vain: the project is being saved by another run,
// and what was therefore not done. None when the session is ending.
void projektBelegt(const QString& projekt, const QString& titel, const QString& folgeDe, const QString& folgeEn);

// A step of an operation done under the project's lock. A step that fails
// lets the lock go before its error box comes, so that no other run waits
// on the box; after OK the operation takes the lock again where it needs it.
template <class Schritt>
void unterSperre(vb::Guard& g, sys::FileLock& sperre, Schritt&& schritt)
{
    g([&] {
        try {
            schritt();
        } catch (...) {
            sperre.release();
            throw;
        }
    });
}
QString projektBelegtText(const QString& projekt);

// Takes SQLite's own lock of the project database (another program may be
// writing it in place), waiting as projektSperren waits: the windows
// repaint, the window says what the wait is for (another program writing,
// another program's WAL), the wait is bounded, the user's Abbrechen ends it
// as its time running out does (Busy) and a session's end ends it (Stopped).
db::DatabaseHold::Outcome datenbankHalten(db::DatabaseHold& hold, const QString& datenbank,
                                          db::DatabaseHold::Level level);
// Every other wait of the run's connections for another program's lock is
// shown as datenbankHalten shows it, once this is called; Abbrechen ends it
// as its time running out does.
void datenbankWartenZeigen();
// datenbankHalten for a read that needs the database: what keeps it from
// being held (nothing there, another writer the whole wait, unreadable) is
// thrown, naming it; false where a session's end stopped the wait.
bool zumLesenHalten(db::DatabaseHold& hold, const QString& datenbank);
// The same with SQLite's write lock, for a file replaced while it is held:
// no other program's write transaction is open on it meanwhile.
bool zumErsetzenHalten(db::DatabaseHold& hold, const QString& datenbank);
// Keeps other programs' writes out of the database open as fd (at datenbank)
// until the process closes a descriptor of it, waiting as datenbankHalten
// waits while another program's write transaction is open on it. What a
// journal beside it holds is not played back. Throws where the wait ran out
// or was stopped; false where a session's end stopped it.
bool schreiberAussperren(int fd, const QString& datenbank);

} // namespace shell
