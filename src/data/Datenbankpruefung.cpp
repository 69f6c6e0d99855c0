#include "data/Datenbankpruefung.h"

#include "platform/db/Connection.h"
#include "platform/db/DbErrors.h"
#include "platform/sys/Files.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace data {

std::optional<Fehlendes> schemaLuecke(db::Connection& cnn, DbKind art)
{
    for (const TableDef& t : tables(art)) {
        const db::TableInfo* info = nullptr;
        try {
            info = &cnn.tableInfo(t.name);
        } catch (const vb::RuntimeError& e) {
            if (e.number() != db::errDbNoTable)
                throw;
        }
        if (!info || info->columns.empty())
            return Fehlendes{t.name, {}};
        for (const ColumnDef& c : t.columns)
            if (info->indexOf(c.name) < 0)
                return Fehlendes{t.name, c.name};
    }
    return std::nullopt;
}

db::Problem schemaMangel(db::Connection& cnn, DbKind art, const QString& datei)
{
    const QString f = QDir::toNativeSeparators(datei);
    std::optional<Fehlendes> fehlt;
    try {
        fehlt = schemaLuecke(cnn, art);
    } catch (const vb::RuntimeError& e) {
        return {e.number(), e.description()};
    }
    if (!fehlt)
        return {};
    if (fehlt->spalte.isEmpty())
        return {db::errDbNoTable, vb::text(QStringLiteral("In der Datenbank '%1' fehlt die Tabelle %2."),
                                           QStringLiteral("The table %2 is missing from the database '%1'."))
                                      .arg(f, fehlt->tabelle)};
    return {db::errDbItemNotFound,
            vb::text(QStringLiteral("In der Datenbank '%1' fehlt die Spalte %3 der Tabelle %2."),
                     QStringLiteral("The column %3 of table %2 is missing from the database '%1'."))
                .arg(f, fehlt->tabelle, fehlt->spalte)};
}

namespace {

struct Befund {
    sys::FileState stand;
    db::Problem problem;
};

db::Problem pruefen(const QString& pfad, DbKind art, const Warten& warten)
{
    try {
        db::Connection cnn;
        // Each statement below takes SQLite's shared lock anew, and another
        // program's commit can come between any two: each waits for it as
        // every read of the file does.
        cnn.setBusyTimeout(warten.ms);
        cnn.setWaitQuiet(warten.still);
        cnn.open(pfad, db::OpenMode::ReadOnly);
        // Read through once: a file cut short opens and fails only where a
        // statement reaches the missing pages. A project database is
        // written into in place (a record exchange): it must pass what its
        // next start asks of it, indexes that agree with their tables too.
        cnn.checkIntegrity(art == DbKind::Project ? db::Connection::Check::Full : db::Connection::Check::Quick);
        return schemaMangel(cnn, art, pfad);
    } catch (const vb::RuntimeError& e) {
        return {e.number(), e.description()};
    }
}

} // namespace

db::Problem datenbankMangel(const QString& pfad, DbKind art, const Warten& warten)
{
    // lstat: a link is told by the opening, not read through here
    const std::optional<sys::FileState> s = sys::fileState(pfad);
    if (!s)
        return {db::errDbFileNotFound, db::fileNotFoundText(pfad)};
    static QMutex mutex;
    static QHash<QString, Befund> befunde;
    const QString schluessel = QFileInfo(pfad).absoluteFilePath() + QLatin1Char('|') + QString::number(int(art)) +
                               (vb::english() ? QStringLiteral("|en") : QStringLiteral("|de"));
    {
        QMutexLocker lock(&mutex);
        const auto it = befunde.constFind(schluessel);
        if (it != befunde.constEnd() && it->stand == *s)
            return it->problem;
    }
    const db::Problem p = pruefen(pfad, art, warten);
    // Only what the file holds is kept for its state: what stands at its
    // journal names, what the user may do with it and whether it is in WAL
    // mode are looked at by each open. A file that changed while it was read
    // is read again next time.
    const bool vomInhalt = p.number == 0 || p.number == db::errDbNotDatabase || p.number == db::errDbNoTable ||
                           p.number == db::errDbItemNotFound;
    if (vomInhalt && sys::fileState(pfad) == s) {
        QMutexLocker lock(&mutex);
        befunde.insert(schluessel, {*s, p});
    }
    return p;
}

void gehaltenPruefen(int fd, DbKind art, const QString& datei)
{
    db::Connection cnn;
    cnn.openDescriptor(fd, datei);
    // The start's own check: one this file passes, no start refuses.
    cnn.checkIntegrity(db::Connection::Check::Full);
    const db::Problem p = schemaMangel(cnn, art, datei);
    if (p.number)
        vb::raise(p.number, p.text);
}

void geschriebenPruefen(int fd, int quelle, DbKind art, const QString& datei)
{
    try {
        gehaltenPruefen(fd, art, datei);
    } catch (const vb::RuntimeError& e) {
        if (quelle < 0)
            throw;
        // The copy fails: the source tells whether the fault was there
        // already, or came to the copy on its way; the box names the file
        // that is damaged, never a sound one.
        gehaltenPruefen(quelle, art, datei);
        const QString gezeigt = QDir::toNativeSeparators(datei);
        vb::raise(e.number(), vb::text(QStringLiteral("Die aus '%1' geschriebene Kopie ist keine Datenbank oder ist "
                                                      "beschädigt; '%1' selbst ist unversehrt."),
                                       QStringLiteral("The copy written from '%1' is not a database or is "
                                                      "damaged; '%1' itself is sound."))
                                  .arg(gezeigt));
    }
}

} // namespace data
