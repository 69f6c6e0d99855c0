#include "shell/Projektsperre.h"

#include "platform/db/DbErrors.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Sys.h"
#include "platform/sys/Termination.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WaitCursor.h"
#include "platform/vb/Language.h"

#include <optional>

namespace shell {

namespace {
int g_wartezeit = 30000;
}

QString projektsperrDatei(const QString& datenbank) { return datenbank + QStringLiteral(".lock"); }

int projektsperrWartezeit() { return g_wartezeit; }
void setProjektsperrWartezeit(int ms) { g_wartezeit = ms; }

bool projektSperren(sys::FileLock& sperre, const QString& datenbank)
{
    if (sperre.tryAcquire(projektsperrDatei(datenbank)))
        return true;
    ui::WaitCursor wait;
    // Paint events only: no click re-enters the command and nothing else of
    // the run starts (no box of its own comes up meanwhile). A session end is
    // not handled within the wait, but it ends the wait.
    struct Sitzungsende {};
    sys::PaintOnlyWait paintOnly;
    try {
        return sperre.acquire(projektsperrDatei(datenbank), g_wartezeit, [&] {
            if (sys::terminationRequested())
                throw Sitzungsende{};
            paintOnly.letPaint();
        });
    } catch (const Sitzungsende&) {
        return false;
    }
}

db::DatabaseHold::Outcome datenbankHalten(db::DatabaseHold& hold, const QString& datenbank,
                                          db::DatabaseHold::Level level)
{
    std::optional<ui::WaitCursor> wait;
    std::optional<sys::PaintOnlyWait> paintOnly;
    return hold.take(datenbank, level, g_wartezeit, [&] {
        if (sys::terminationRequested())
            return false;
        if (!paintOnly) {
            wait.emplace();
            paintOnly.emplace();
        }
        paintOnly->letPaint();
        return true;
    });
}

bool zumLesenHalten(db::DatabaseHold& hold, const QString& datenbank)
{
    switch (datenbankHalten(hold, datenbank, db::DatabaseHold::Level::Read)) {
    case db::DatabaseHold::Outcome::Held: return true;
    // The session's end stopped the wait: nobody was found writing.
    case db::DatabaseHold::Outcome::Stopped: return false;
    case db::DatabaseHold::Outcome::Missing: vb::raise(db::errDbFileNotFound, db::fileNotFoundText(datenbank));
    case db::DatabaseHold::Outcome::Busy: vb::raise(db::errDbLocked, hold.problem().text);
    case db::DatabaseHold::Outcome::Unreadable: vb::raise(hold.problem().number, hold.problem().text);
    }
    return false;
}

QString projektBelegtText(const QString& projekt)
{
    return vb::text(QStringLiteral("Das Projekt ") + projekt +
                        QStringLiteral(" wird gerade von einem anderen Programmlauf gespeichert."),
                    QStringLiteral("Project ") + projekt + QStringLiteral(" is being saved by another run."));
}

void projektBelegt(const QString& projekt, const QString& titel, const QString& folgeDe, const QString& folgeEn)
{
    // The session's end ended the wait: the run ends as at any session end.
    if (sys::terminationRequested())
        return;
    ui::MsgBox(projektBelegtText(projekt) + QLatin1Char('\n') + vb::text(folgeDe, folgeEn),
               ui::vbOKOnly | ui::vbExclamation, titel);
}

} // namespace shell
