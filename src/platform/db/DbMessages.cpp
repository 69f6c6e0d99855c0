/*
 * Builds the sentences, in German or English, that tell a user why a database file could not be
 * opened, read or written. fileProblem is the way in from an SQLite result code: it looks at the
 * file's journals first, and a standing obstacle there becomes the message through journalText;
 * otherwise the code picks an error number and a text about the file itself. walText and
 * foreignJournalsText add sentences of their own, so that one message can name the database and
 * then its journals. No state is kept between calls, but the journal checks look at the disk at
 * the time of the call, so the same code can give another text later.
 */
#include "platform/db/DbMessages.h"

#include "platform/db/DbErrors.h"
#include "platform/db/FileLayer.h"
#include "platform/sys/Files.h"
#include "platform/sys/Folders.h"
#include "platform/vb/Language.h"

#include <QDir>
#include <sqlite3.h>
#include <unistd.h>

namespace db {

namespace {
// For display only: checks on the disk take the path as it was passed in, and a suffix such as
// "-wal" is appended before the conversion.
QString native(const QString& path) { return QDir::toNativeSeparators(path); }
// Declared ahead because walText calls it before its definition in the second unnamed namespace,
// which is the same namespace within this file.
QString walStateText(const QString& path, bool inUse);
} // namespace

// Returns false, leaving *out untouched, for a code that has no text here; DatabaseHold::fail then
// falls back on unreadableDatabaseText with SQLite's own words. out may be null when only the
// answer is wanted.
bool fileProblem(int sqliteCode, const QString& path, Problem* out)
{
    const QString f = native(path);
    Problem p;
    // Whatever SQLite met at a journal name of the file is the reason, not
    // the file: said of that name, with what it is.
    const int code = sqliteCode & 0xff;
    // The low byte is the primary code, so extended variants count too: SQLITE_READONLY_ROLLBACK
    // is 776, and 776 & 0xff is 8, SQLITE_READONLY. SQLITE_IOERR is tested here but has no case in
    // the switch below: without a refused journal it ends in false.
    if (code == SQLITE_CANTOPEN || code == SQLITE_READONLY || code == SQLITE_IOERR || code == SQLITE_PERM)
        if (const std::optional<RefusedJournal> journal = refusedJournal(path)) {
            if (out)
                *out = {errDbOpen, journalText(path, *journal)};
            return true;
        }
    // A hot journal that a read-only open left alone: whatever keeps this
    // user from playing it back is said of it, with whose it is.
    if (sqliteCode == SQLITE_READONLY_ROLLBACK)
        if (const std::optional<RefusedJournal> journal = standingJournal(path)) {
            if (out)
                *out = {errDbOpen, journalText(path, *journal)};
            return true;
        }
    // a link refused is said as such, not as a denied access
    switch (sqliteCode == SQLITE_CANTOPEN_SYMLINK ? sqliteCode : sqliteCode & 0xff) {
    // Matches only the extended code (1550); a caller that passes just the primary code 14 gets
    // the access-denied text of SQLITE_CANTOPEN instead.
    case SQLITE_CANTOPEN_SYMLINK:
        p = {errDbOpen, notRegularText(path, sys::NotRegular::Link)};
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        p = {errDbNotDatabase, vb::text(QStringLiteral("Die Datei '%1' ist keine Datenbank oder ist beschädigt."),
                                        QStringLiteral("The file '%1' is not a database or is damaged."))
                                   .arg(f)};
        break;
    // Extended forms land here as well, for example SQLITE_BUSY_SNAPSHOT: 517 & 0xff is 5.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        p = {errDbLocked, vb::text(QStringLiteral("Die Datenbank '%1' ist von einem anderen Benutzer gesperrt."),
                                   QStringLiteral("The database '%1' is locked by another user."))
                              .arg(f)};
        break;
    // Also reached by SQLITE_READONLY_ROLLBACK when neither journal lookup above found anything to
    // name.
    case SQLITE_READONLY:
        p = {errDbReadOnly, vb::text(QStringLiteral("Die Datenbank '%1' ist schreibgeschützt."),
                                     QStringLiteral("The database '%1' is read-only."))
                                .arg(f)};
        break;
    case SQLITE_FULL:
        p = {errDbDiskFull, vb::text(QStringLiteral("Nicht genügend Speicherplatz auf dem Datenträger für '%1'."),
                                     QStringLiteral("Not enough space on the disk for '%1'."))
                                .arg(f)};
        break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        p = {errDbOpen, vb::text(QStringLiteral("Zugriff auf die Datenbank '%1' verweigert."),
                                 QStringLiteral("Access to the database '%1' is denied."))
                            .arg(f)};
        break;
    default: return false;
    }
    if (out)
        *out = p;
    return true;
}

Problem damagedDatabase(const QString& path)
{
    Problem p;
    // The result can be ignored: SQLITE_CORRUPT has its own case and is not among the codes that
    // lead to a journal lookup, so p is filled.
    fileProblem(SQLITE_CORRUPT, path, &p);
    return p;
}

QString fileNotFoundText(const QString& path)
{
    return vb::text(QStringLiteral("Die Datei '%1' wurde nicht gefunden."), QStringLiteral("Could not find file '%1'."))
        .arg(native(path));
}

QString unreadableDatabaseText(const QString& path, const QString& why)
{
    // Both values go into one arg call, which replaces them in a single pass: a "%2" inside a file
    // name stays as it is. With two chained calls the second would replace it.
    return vb::text(QStringLiteral("Die Datenbank '%1' kann nicht gelesen werden: %2."),
                    QStringLiteral("The database '%1' cannot be read: %2."))
        .arg(native(path), why);
}

QString notRegularText(const QString& path, sys::NotRegular what)
{
    return vb::text(QStringLiteral("Die Datenbank '%1' %2."), QStringLiteral("The database '%1' %2."))
        .arg(native(path), sys::notRegularText(what));
}

// Composes the last part of the sentence from up to two pieces: whose the journal is, if another
// user's, and what is wrong with it. For a foreign journal that may not be read, the owner's part
// comes first, then " and ", then "may not be read by this user"; a foreign regular file with
// nothing denied gets the owner's part alone.
QString journalText(const QString& database, const RefusedJournal& journal)
{
    QString what;
    switch (journal.denied) {
    case JournalDenied::None:
        // a regular file there is only named with whose it is
        if (journal.what != sys::NotRegular::None)
            what = sys::notRegularText(journal.what);
        break;
    case JournalDenied::Read:
        what = vb::text(QStringLiteral("darf von diesem Benutzer nicht gelesen werden"),
                        QStringLiteral("may not be read by this user"));
        break;
    case JournalDenied::Write:
        what = vb::text(QStringLiteral("darf von diesem Benutzer nicht geschrieben werden"),
                        QStringLiteral("may not be written by this user"));
        break;
    case JournalDenied::SuperJournal:
        what = vb::text(QStringLiteral("nennt ein Super-Journal: es stammt von einer Transaktion über mehrere "
                                       "Datenbanken, wie sie dieses Programm nie schreibt, und wird nicht "
                                       "zurückgespielt"),
                        QStringLiteral("names a super-journal: it comes from a transaction over several databases, "
                                       "which this program never writes, and is not played back"));
        break;
    }
    // Another user's, whatever it is: the user knows whom to ask.
    if (journal.owner != ::geteuid())
        what = sys::belongsToText(journal.owner) +
               (what.isEmpty() ? QString() : vb::text(QStringLiteral(" und "), QStringLiteral(" and ")) + what);
    return vb::text(QStringLiteral("Das Journal '%1' der Datenbank '%2' %3."),
                    QStringLiteral("The journal '%1' of the database '%2' %3."))
        .arg(native(database + journal.suffix), native(database), what);
}

// Its committed transactions lie in its write-ahead log, which could not be
// taken into the file: another program has it open, or the run may not write.
QString walText(const QString& path, bool inUse)
{
    // The second part is empty unless one of the two files is reported as foreign, so it can be
    // appended without a test.
    return walStateText(path, inUse) + foreignJournalsText(path, {"-wal", "-shm"});
}

// Each sentence starts with a space because the result is appended to a finished sentence; the
// order of suffixes is the order in the text.
QString foreignJournalsText(const QString& database, std::initializer_list<const char*> suffixes)
{
    QString text;
    for (const char* suffix : suffixes)
        if (const std::optional<RefusedJournal> journal = foreignJournal(database, suffix))
            text += QLatin1Char(' ') + journalText(database, *journal);
    return text;
}

namespace {
// Three cases: not in use and no WAL there, which names the database alone; in use by another
// program; and not in use with a WAL present. The last two name the WAL file too.
QString walStateText(const QString& path, bool inUse)
{
    const QString wal = native(path + QStringLiteral("-wal"));
    // Closed cleanly, a file in WAL mode has no WAL beside it: nothing is
    // said of one.
    if (!inUse && sys::nothingAt(path + QStringLiteral("-wal")))
        return vb::text(QStringLiteral("Die Datenbank '%1' ist im WAL-Modus: ohne Schreibrecht kann sie nicht auf das "
                                       "Rollback-Journal zurückgestellt werden."),
                        QStringLiteral("The database '%1' is in WAL mode: without the right to write it cannot be "
                                       "brought back to the rollback journal."))
            .arg(native(path));
    return (inUse ? vb::text(QStringLiteral("Ein anderes Programm hat die Datenbank '%1' im WAL-Modus geöffnet: die "
                                            "Transaktionen in '%2' können nicht in die Datenbank übernommen werden."),
                             QStringLiteral("Another program has the database '%1' open in WAL mode: the "
                                            "transactions in '%2' cannot be taken into the database."))
                  : vb::text(QStringLiteral("Die Datenbank '%1' ist im WAL-Modus: die Transaktionen in '%2' können "
                                            "ohne Schreibrecht nicht in die Datenbank übernommen werden."),
                             QStringLiteral("The database '%1' is in WAL mode: the transactions in '%2' cannot be "
                                            "taken into the database without the right to write.")))
        .arg(native(path), wal);
}

} // namespace

// With a connection, rc is ignored and the message is that of the latest call on h, so this must
// run before another call on h or its closing; DatabaseHold::fail calls it before release() for
// that reason. Without one, the general text for rc is used. fromUtf8 copies the words at once,
// since SQLite owns the buffer.
QString sqliteWords(sqlite3* h, int rc)
{
    return sys::withHeldPaths(QString::fromUtf8(h ? sqlite3_errmsg(h) : sqlite3_errstr(rc)));
}

} // namespace db
