/*
 * Finds the sibling databases in the current project's folder, checks them and tells the user what
 * is wrong with one. Both message functions ask sagen() first, which keeps the paths already told
 * in one shared set; the outermost GeschwisterHinweise creates that set and deletes it. Paths are
 * rebuilt from the run state at each call, so project and folder must be set there beforehand.
 */
#include "data/Geschwister.h"

#include "data/Datenbankpruefung.h"
#include "data/RunState.h"
#include "platform/sys/Files.h"
#include "platform/ui/Dialogs.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QSet>

namespace data {

namespace {

// The sibling databases told about in the outermost GeschwisterHinweise.
QSet<QString>* g_gesagt = nullptr;

// True when what is wrong with the file at pfad is to be told now.
bool sagen(const QString& pfad)
{
    // Without a living GeschwisterHinweise nothing is remembered, and each call is told.
    if (!g_gesagt)
        return true;
    if (g_gesagt->contains(pfad))
        return false;
    // Asking marks the file as told, before its box is shown.
    g_gesagt->insert(pfad);
    return true;
}

DbKind art(const QString& name)
{
    // Case does not matter: "zep" matches ZEP.mdb and gives Zep.
    for (DbKind k : {DbKind::Teskaro, DbKind::Vuno, DbKind::Zep, DbKind::Milvane})
        if (fileName(k).compare(name + QStringLiteral(".mdb"), Qt::CaseInsensitive) == 0)
            return k;
    return DbKind::Teskaro;
}

} // namespace

QString geschwisterPfad(const QString& name)
{
    const RunState& state = runState();
    return state.PROJEKTSPFAD + QLatin1Char('/') + state.PROJEKT + QLatin1Char('/') + name + QStringLiteral(".mdb");
}

db::Problem geschwisterMangel(const QString& name)
{
    const QString pfad = geschwisterPfad(name);
    if (sys::nothingAt(pfad))
        return {};
    return datenbankMangel(pfad, art(name));
}

bool geschwisterFehler(const QString& name, const db::Problem& p)
{
    if (!sagen(geschwisterPfad(name)))
        return false;
    // showErrorBox returns false for Cancel, hence the negation. A box held back above also gives
    // false, so the caller goes on as after OK.
    return !vb::showErrorBox(QStringLiteral("Datenzugriff - Datenbank ") + name,
                             vb::errorBoxText(vb::errorPrefix(), p.number, p.text));
}

void geschwisterHinweis(const QString& name, const QString& folgeDe, const QString& folgeEn)
{
    const QString pfad = geschwisterPfad(name);
    if (!sagen(pfad))
        return;
    const QString folge = vb::text(folgeDe, folgeEn);
    QString text;
    if (sys::nothingAt(pfad)) {
        text = vb::text(QStringLiteral("Die Datenbank %1.mdb fehlt im Projektordner; %2"),
                        QStringLiteral("The database %1.mdb is missing from the project folder; %2"))
                   .arg(name, folge);
    } else {
        text = vb::text(QStringLiteral("Die Datenbank %1.mdb im Projektordner kann nicht gelesen werden; %2"),
                        QStringLiteral("The database %1.mdb in the project folder cannot be read; %2"))
                   .arg(name, folge);
        // Checked afresh, so the number may be 0; the box then shows no reason.
        const db::Problem p = geschwisterMangel(name);
        if (p.number)
            text += QLatin1Char('\n') + p.text;
    }
    ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, QStringLiteral("HINWEIS"));
}

GeschwisterHinweise::GeschwisterHinweise()
{
    if (!g_gesagt) {
        g_gesagt = new QSet<QString>;
        aussen_ = true;
    }
}

GeschwisterHinweise::~GeschwisterHinweise()
{
    // A nested object leaves the set to the outermost one.
    if (aussen_) {
        delete g_gesagt;
        g_gesagt = nullptr;
    }
}

} // namespace data
