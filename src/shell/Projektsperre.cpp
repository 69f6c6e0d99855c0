/*
 * Waits, within a bound, for whatever keeps a project database from being used: another run's lock
 * file, or SQLite locks held by other programs. A notice appears only once a wait begins; its
 * callback keeps the windows repainting and reports a cancel or a session's end. projektSperren
 * answers false for a timeout, a cancel and a session's end alike, so projektBelegt asks about the
 * session's end again before showing its box. datenbankHalten leaves the outcome to its caller,
 * and haltenOderSagen turns it into true, a quiet false or a raised error.
 */
#include "shell/Projektsperre.h"

#include "platform/db/BusyWait.h"
#include "platform/db/DbErrors.h"
#include "platform/db/FileOps.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Sys.h"
#include "platform/sys/Termination.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WaitNotice.h"
#include "platform/vb/Language.h"
#include "shell/Product.h"

#include <QDir>

#include <memory>
#include <optional>

namespace shell {

namespace {
// Milliseconds, shared by all the waits here and read when each one starts, so a change does not
// reach a wait under way. Each wait gets the whole time: a run that waits for the lock and then
// for the database may take 60 seconds.
int g_wartezeit = 30000;
}

QString projektsperrDatei(const QString& datenbank) { return datenbank + QStringLiteral(".lock"); }

int projektsperrWartezeit() { return g_wartezeit; }
void setProjektsperrWartezeit(int ms) { g_wartezeit = ms; }

namespace {

QString datenbankWartenText(const QString& datenbank, db::DatabaseHold::Wait grund)
{
    const QString pfad = QDir::toNativeSeparators(datenbank);
    if (grund == db::DatabaseHold::Wait::Wal)
        return vb::text(QStringLiteral("Warten auf die Datenbank '%1': ein anderes Programm hat sie im WAL-Modus "
                                       "geöffnet."),
                        QStringLiteral("Waiting for the database '%1': another program has it open in WAL mode."))
            .arg(pfad);
    return vb::text(QStringLiteral("Warten auf die Datenbank '%1': ein anderes Programm schreibt gerade hinein."),
                    QStringLiteral("Waiting for the database '%1': another program is writing it."))
        .arg(pfad);
}

} // namespace

// The first try needs no notice, so an uncontended lock shows no window.
bool projektSperren(sys::FileLock& sperre, const QString& datenbank, const QString& projekt)
{
    if (sperre.tryAcquire(projektsperrDatei(datenbank)))
        return true;
    // Nothing of the run starts within the wait (no click re-enters the
    // command, no box of its own comes up). A session end is not handled
    // within it, but ends it; Abbrechen ends it as its time running out does.
    struct Ende {};
    ui::WaitNotice warten(kProgramTitle);
    const QString grund =
        vb::text(QStringLiteral("Warten auf Projekt %1: es wird gerade von einem anderen Programmlauf gespeichert."),
                 QStringLiteral("Waiting for project %1: it is being saved by another run."))
            .arg(projekt);
    // The wait's callback can end it only by throwing. Ende is local to this function, so the
    // catch takes nothing else: an error from acquire itself still reaches the caller.
    try {
        return sperre.acquire(projektsperrDatei(datenbank), g_wartezeit, [&] {
            if (sys::terminationRequested() || !warten.keepWaiting(grund))
                throw Ende{};
        });
    } catch (const Ende&) {
        return false;
    }
}

db::DatabaseHold::Outcome datenbankHalten(db::DatabaseHold& hold, const QString& datenbank,
                                          db::DatabaseHold::Level level)
{
    // Made on the first callback, so a hold obtained without waiting shows nothing; it then lives
    // until take returns.
    std::optional<ui::WaitNotice> warten;
    return hold.take(datenbank, level, g_wartezeit, [&] {
        if (!warten)
            warten.emplace(kProgramTitle);
        // waitingFor is asked anew each round, as the reason may change from a writer to WAL
        // during one wait. The session's end is tested before the cancel, so when both come
        // together the outcome is Stopped and no error is raised for it.
        const bool weiter = warten->keepWaiting(datenbankWartenText(datenbank, hold.waitingFor()));
        // A session's end stops the wait; its handler runs after it.
        if (sys::terminationRequested())
            return false;
        // Abbrechen: what the wait was for is said as after its time.
        if (!weiter)
            hold.giveUp();
        return true;
    });
}

void datenbankWartenZeigen()
{
    db::setBusyWaitShown([](const QString& datenbank) -> std::function<bool()> {
        // Within a call on a connection: the other windows repaint, but run
        // no timer meanwhile.
        auto warten = std::make_shared<ui::WaitNotice>(kProgramTitle, ui::WaitNotice::Others::Still);
        // std::function needs a copyable target, hence the shared_ptr: all copies of the callback
        // drive one notice, which closes when the last copy goes. The text is built once, since
        // this wait has a single reason.
        return [warten, grund = datenbankWartenText(datenbank, db::DatabaseHold::Wait::Writer)] {
            return warten->keepWaiting(grund);
        };
    });
}

namespace {

// Held gives true and a session's end false, on which the caller should give up without a message.
// The other outcomes raise; Unreadable passes on the number the hold found, while Missing and Busy
// have fixed ones.
bool haltenOderSagen(db::DatabaseHold& hold, const QString& datenbank, db::DatabaseHold::Level level)
{
    switch (datenbankHalten(hold, datenbank, level)) {
    case db::DatabaseHold::Outcome::Held: return true;
    // The session's end stopped the wait: nobody was found writing.
    case db::DatabaseHold::Outcome::Stopped: return false;
    case db::DatabaseHold::Outcome::Missing: vb::raise(db::errDbFileNotFound, db::fileNotFoundText(datenbank));
    case db::DatabaseHold::Outcome::Busy: vb::raise(db::errDbLocked, hold.problem().text);
    case db::DatabaseHold::Outcome::Unreadable: vb::raise(hold.problem().number, hold.problem().text);
    }
    return false;
}

} // namespace

bool zumLesenHalten(db::DatabaseHold& hold, const QString& datenbank)
{
    return haltenOderSagen(hold, datenbank, db::DatabaseHold::Level::Read);
}

bool zumErsetzenHalten(db::DatabaseHold& hold, const QString& datenbank)
{
    return haltenOderSagen(hold, datenbank, db::DatabaseHold::Level::Write);
}

bool schreiberAussperren(int fd, const QString& datenbank)
{
    std::optional<ui::WaitNotice> warten;
    db::BusyWait wait(g_wartezeit);
    // pause gives false for a session's end, a cancel and a timeout alike; this flag, set in the
    // callback, tells the first from the other two, which raise the locked error below.
    bool sitzungsende = false;
    while (!db::holdReservedByte(fd)) {
        const bool weiter = wait.pause([&] {
            if (!warten)
                warten.emplace(kProgramTitle);
            const bool w = warten->keepWaiting(datenbankWartenText(datenbank, db::DatabaseHold::Wait::Writer));
            sitzungsende = sys::terminationRequested();
            return w && !sitzungsende;
        });
        if (weiter)
            continue;
        if (sitzungsende)
            return false;
        vb::raise(db::errDbLocked, db::writerBusyText(datenbank));
    }
    return true;
}

QString projektBelegtText(const QString& projekt)
{
    return vb::text(QStringLiteral("Das Projekt ") + projekt +
                        QStringLiteral(" wird gerade von einem anderen Programmlauf gespeichert."),
                    QStringLiteral("Project ") + projekt + QStringLiteral(" is being saved by another run."));
}

// folgeDe and folgeEn are the same sentence in both languages, shown on a second line in the one
// the program runs in.
void projektBelegt(const QString& projekt, const QString& titel, const QString& folgeDe, const QString& folgeEn)
{
    // The session's end ended the wait: the run ends as at any session end.
    if (sys::terminationRequested())
        return;
    ui::MsgBox(projektBelegtText(projekt) + QLatin1Char('\n') + vb::text(folgeDe, folgeEn),
               ui::vbOKOnly | ui::vbExclamation, titel);
}

} // namespace shell
