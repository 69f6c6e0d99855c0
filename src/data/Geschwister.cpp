#include "data/Geschwister.h"

#include "data/RunState.h"
#include "platform/db/Connection.h"
#include "platform/sys/Files.h"
#include "platform/ui/Dialogs.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

namespace data {

QString geschwisterPfad(const QString& name)
{
    const RunState& state = runState();
    return state.PROJEKTSPFAD + QLatin1Char('/') + state.PROJEKT + QLatin1Char('/') + name + QStringLiteral(".mdb");
}

void geschwisterHinweis(const QString& name, const QString& folgeDe, const QString& folgeEn)
{
    const QString pfad = geschwisterPfad(name);
    const QString folge = vb::text(folgeDe, folgeEn);
    QString text;
    if (!sys::fileExists(pfad)) {
        text = vb::text(QStringLiteral("Die Datenbank %1.mdb fehlt im Projektordner; %2"),
                        QStringLiteral("The database %1.mdb is missing from the project folder; %2"))
                   .arg(name, folge);
    } else {
        text = vb::text(QStringLiteral("Die Datenbank %1.mdb im Projektordner kann nicht gelesen werden; %2"),
                        QStringLiteral("The database %1.mdb in the project folder cannot be read; %2"))
                   .arg(name, folge);
        // Opened once more for the reason; a lock is not waited for again.
        try {
            db::Connection probe;
            probe.setBusyTimeout(0);
            probe.open(pfad, db::OpenMode::ReadOnly);
        } catch (const vb::RuntimeError& e) {
            text += QLatin1Char('\n') + e.description();
        }
    }
    ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, QStringLiteral("HINWEIS"));
}

} // namespace data
