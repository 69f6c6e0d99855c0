#include "shell/Programmlauf.h"

#include "shell/AbgelegteKopien.h"
#include "shell/Look.h"
#include "shell/Product.h"
#include "shell/ProjektReste.h"
#include "shell/Stand.h"
#include "shell/Projektsperre.h"

#include "data/Datenbankpruefung.h"
#include "data/RunState.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHold.h"
#include "platform/db/DbErrors.h"
#include "platform/db/DbMessages.h"
#include "platform/db/FileOps.h"
#include "platform/db/Recordset.h"
#include "platform/db/Sql.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Files.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Settings.h"
#include "platform/sys/Sys.h"
#include "platform/sys/Termination.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "platform/vb/Variant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using shell::joinPath;
using shell::WaitCursor;

namespace {

// File sizes as the program shows them: megabytes of 1,000,000 bytes,
// one decimal, halves to even, single precision.
float megabytes(qint64 bytes) { return float(vb::roundTo(double(bytes) / 1e6, 1)); }

QString numberText(float v) { return vb::Variant(v).toString(); }

// The project database as a save found it: its digest, or why it cannot be
// read and what stands at its name.
struct Befund {
    QByteArray digest;
    QString unlesbar;
    std::optional<sys::FileState> datei;
    bool operator==(const Befund&) const = default;
};

// The session's end stopped the start's wait for the project database.
struct WartenGestoppt {};

// A compaction cut off before its file took the working copy's place leaves
// that file, and maybe its journal, beside the working copy.
void compactionLeftoverRemove(const QString& temporary)
{
    if (sys::fileExists(temporary))
        sys::deleteFile(temporary);
    db::removeJournals(temporary);
    // What compactions of earlier versions, which copied their file into
    // place, may have left beside it.
    sys::removeCopyLeftovers(temporary);
    const QString hidden = QLatin1Char('.') + sys::fileName(temporary) + QLatin1Char('.');
    sys::removeFilesWhere(sys::parentFolder(temporary), [&](const QString& name) { return name.startsWith(hidden); });
}

} // namespace

Programmlauf::Programmlauf(Fenster& fenster)
    : fenster_(fenster), cnnARCHIV_(std::make_unique<db::Connection>()), cnnX_V_(std::make_unique<db::Connection>()),
      cnnX_(std::make_unique<db::Connection>())
{
    // Nothing of this run's: it stays for the next run of the process.
    shell::datenbankWartenZeigen();
}

Programmlauf::~Programmlauf()
{
    if (runLock_)
        sys::onTerminationRequest({});
    laufzustandLoesen();
}

// The run state no longer points at this run's connections.
void Programmlauf::laufzustandLoesen()
{
    data::RunState& rs = data::runState();
    if (rs.cnnX == cnnX_.get())
        rs.cnnX = nullptr;
    if (rs.cnnX_V == cnnX_V_.get())
        rs.cnnX_V = nullptr;
}

// ---- run state --------------------------------------------------------------

QString Programmlauf::BENUTZER() const { return sys::userName(); }

QString Programmlauf::DATENBANKPFAD() const
{
    return sys::getSetting(shell::kFrameProgram, QStringLiteral("Extras"), QStringLiteral("Datenbankpfad"));
}

void Programmlauf::setDATENBANKPFAD(const QString& path)
{
    sys::saveSetting(shell::kFrameProgram, QStringLiteral("Extras"), QStringLiteral("Datenbankpfad"), path);
}

QString Programmlauf::programFolder()
{
    const QString f = data::runState().programFolder;
    return f.isEmpty() ? QCoreApplication::applicationDirPath() : f;
}

bool Programmlauf::isDeveloperRun() { return data::isDeveloperRun(); }

QString Programmlauf::benutzerordner() const
{
    return joinPath(joinPath(sys::parentFolder(programFolder()), QStringLiteral("BENUTZER")), BENUTZER());
}

QString Programmlauf::XMDBPFAD() const
{
    return joinPath(benutzerordner(), shell::kProgramTitle + QStringLiteral(".mdb"));
}

void Programmlauf::benutzerordnerBereiten()
{
    // Every user of the installation makes a folder of their own in BENUTZER.
    // Nobody else may put a file in the user's own (SQLite plays a journal it
    // finds beside the working copy into it) or a link on the way to it: it
    // is checked once and then held open, and every file of the run in it is
    // opened through it.
    benutzerordner_ = sys::holdOwnFolder(sys::parentFolder(programFolder()), QStringLiteral("BENUTZER"), BENUTZER(),
                                         &benutzerordnerGemacht_);
}

void Programmlauf::benutzerordnerZuruecknehmen()
{
    // A user without a row (removed meanwhile, while this process still had
    // the installation's group) keeps no folder of this start's: the lock
    // file goes while it is held, then the folder where it holds nothing
    // else and its name still leads to it.
    if (!benutzerordnerGemacht_ || !benutzerordner_ || !runLock_ || !runLock_->held())
        return;
    const QByteArray lock = QFile::encodeName(QFileInfo(sperrDatei()).fileName());
    const int own = benutzerordner_->fd();
    (void)::unlinkat(own, lock.constData(), 0);
    const QFileInfo folder(benutzerordner());
    const QByteArray name = QFile::encodeName(folder.fileName());
    const int benutzer =
        ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat held {};
    struct stat there {};
    if (benutzer >= 0 && ::fstat(own, &held) == 0 &&
        ::fstatat(benutzer, name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && sys::sameFile(held, there))
        (void)::unlinkat(benutzer, name.constData(), AT_REMOVEDIR);
    if (benutzer >= 0)
        ::close(benutzer);
}

QString Programmlauf::sperrDatei() const
{
    const QString copy = XMDBPFAD();
    return copy.left(copy.size() - 4) + QStringLiteral(".lock");
}

QString Programmlauf::compactionTemporary() const
{
    const QString copy = XMDBPFAD();
    const int at = copy.indexOf(QLatin1String(".mdb"), 0, Qt::CaseInsensitive);
    return (at < 0 ? copy : copy.left(at)) + QStringLiteral("TEMP.mdb");
}

QString Programmlauf::projectDatabase() const
{
    return joinPath(joinPath(projektspfad_, projekt_), shell::kProgramTitle + QStringLiteral(".mdb"));
}

QString Programmlauf::templateDatabase()
{
    return joinPath(programFolder(), shell::kProgramTitle + QStringLiteral(".mdb"));
}

QString Programmlauf::frameProgram() { return joinPath(sys::parentFolder(programFolder()), shell::kFrameProgram); }

// ---- start-up ---------------------------------------------------------------

void Programmlauf::spracheWaehlen(vb::Guard& g)
{
    // The system beep is left alone: there is no switch to turn off here.
    g([&] {
        sprache_ = sys::localeLanguage() == QLatin1String("en") ? 1 : 3;
        // the layers' own texts, the boxes' buttons and Qt's dialogs follow the run
        vb::setEnglish(sprache_ == 1);
        sys::loadQtTranslations(sprache_ == 1);
    });
    g([&] {
        dezimalpunkt_ = QString(sys::decimalSeparator());
        vb::setDecimalSeparator(sys::decimalSeparator());
    });
}

std::optional<Programmlauf::Start> Programmlauf::laufSperren(vb::Guard& g)
{
    const QString title = shell::kProgramTitle;
    // One run per user: the working copy is the user's, whatever the project.
    bool locked = false;
    QString ordnerFehler;
    g([&] {
        runLock_ = std::make_unique<sys::FileLock>();
        // A folder that cannot take the lock file cannot take the working copy.
        try {
            benutzerordnerBereiten();
            const QString copy = XMDBPFAD();
            const QString lockFile = sperrDatei();
            // Nothing another user put in the user's folder is taken for
            // this user's work, nor replaced or removed; the user's own
            // files there are written by the user alone from now on.
            sys::requireOwnFile(lockFile);
            sys::requireOwnFile(standDatei());
            for (const QString& database : {copy, compactionTemporary()})
                for (const char* suffix : {"", "-journal", "-wal", "-shm"})
                    sys::requireOwnFile(database + QLatin1String(suffix));
            locked = runLock_->tryAcquire(lockFile);
        } catch (const vb::RuntimeError& e) {
            ordnerFehler = e.description();
        }
    });
    if (g.cancelled())
        return abbrechen();
    if (!ordnerFehler.isEmpty()) {
        runLock_.reset();
        return startBeenden(arbeitskopieText(ordnerFehler), false);
    }
    if (!locked) {
        runLock_.reset();
        fatal(vb::text(QStringLiteral("Das Projekt ist im Programm ") + title + QStringLiteral(" für Benutzer ") +
                           BENUTZER() + QStringLiteral(" bereits geöffnet!\nDieser Programmstart wird beendet."),
                       QStringLiteral("The project is already open in program ") + title +
                           QStringLiteral(" for user ") + BENUTZER() +
                           QStringLiteral("!\nThis start of the program ends.")));
        return Start::Beendet;
    }
    g([&] { sys::onTerminationRequest([this] { sitzungsende(); }); });
    return std::nullopt;
}

Programmlauf::Start Programmlauf::uebernehmen(vb::Guard& g)
{
    if (const std::optional<Start> beendet = laufSperren(g))
        return *beendet;
    const QString title = shell::kProgramTitle;
    if (isDeveloperRun()) {
        g([&] { projektspfad_ = sys::parentFolder(programFolder()); });
        g([&] { projekt_ = QStringLiteral("TE0000.00"); });
        g([&] { bearbeiter_ = BENUTZER(); });
        return Start::Weiter;
    }
    // Without the frame program's databases there is no hand-off: what is
    // wrong with them is said once, with the hand-off message, and the start
    // ends before anything was taken over.
    QString rahmenFehler;
    bool rahmenGesperrt = false;
    g([&] { rahmenFehler = rahmenOeffnen(&rahmenGesperrt); });
    if (g.cancelled())
        return abbrechen();
    // Another program's hold outlasted the wait: the start came through the
    // frame program all right, and ends as where its row cannot be written.
    if (!rahmenFehler.isEmpty() && rahmenGesperrt)
        return startBeenden(rahmenFehler, false);
    if (!rahmenFehler.isEmpty()) {
        fatal(rahmenFehler + QLatin1Char('\n') + uebergabeText());
        return Start::Beendet;
    }
    db::Recordset admin;
    bool found = false;
    g([&] { found = findHandOffRow(admin); });
    if (g.cancelled())
        return abbrechen();
    if (!found) {
        benutzerordnerZuruecknehmen();
        fatal(uebergabeText());
        return Start::Beendet;
    }
    // Other users' runs learn from the row that this run has the project
    // open: a run whose row could not say so (another program's write that
    // outlasted the wait, a read-only frame database) does not come up.
    QString zeileFehler;
    g([&] {
        admin.MoveFirst();
        admin.setField(QStringLiteral("PROG"), title);
        try {
            admin.Update();
        } catch (const vb::RuntimeError& e) {
            // The session's end stopped the wait for another program's
            // write: the start ends without a word.
            if (sys::terminationRequested())
                g.cancel();
            else
                zeileFehler = e.description();
            return;
        }
        handedOff_ = true;
    });
    if (!zeileFehler.isEmpty()) {
        admin.close();
        return startBeenden(zeileFehler, false);
    }
    g([&] {
        projektspfad_ = admin.field(QStringLiteral("PROJEKTSPFAD")).toString();
        projekt_ = admin.field(QStringLiteral("PROJEKT")).toString();
        bearbeiter_ = admin.field(QStringLiteral("BEARBEITER")).toString();
    });
    g([&] { admin.close(); });
    if (g.cancelled())
        return abbrechen();
    return projektPruefen(g);
}

Programmlauf::Start Programmlauf::projektPruefen(vb::Guard& g)
{
    const QString title = shell::kProgramTitle;
    bool folderOk = true, templateOk = true;
    g([&] { folderOk = sys::folderExists(joinPath(projektspfad_, projekt_)); });
    if (g.cancelled())
        return abbrechen();
    if (!folderOk) {
        fatal(vb::text(QStringLiteral("Projektsverzeichnis ") + projekt_ + QStringLiteral(" existiert nicht!"),
                       QStringLiteral("Project directory ") + projekt_ + QStringLiteral(" dosn't exist!")));
        return Start::Beendet;
    }
    g([&] { templateOk = sys::fileExists(templateDatabase()); });
    if (g.cancelled())
        return abbrechen();
    if (!templateOk) {
        fatal(vb::text(QStringLiteral("Die leere Datenbank ") + title +
                           QStringLiteral(".mdb existiert nicht!\nKestrova muß neu installiert werden!"),
                       QStringLiteral("The empty database ") + title +
                           QStringLiteral(".mdb dosn't exist!\nKestrova has to be installed again!")));
        return Start::Beendet;
    }
    return Start::Weiter;
}

Programmlauf::Start Programmlauf::arbeitskopieOeffnen(vb::Guard& g)
{
    // The working copy itself is still the one from before a compaction
    // that did not end.
    g([&] { compactionLeftoverRemove(compactionTemporary()); });
    if (g.cancelled())
        return abbrechen();
    g([&] { kopierResteEntfernen(); });

    // Without a working copy the run has nothing to work on: a copy that
    // cannot be made or opened ends the start with one box saying why.
    Kopierstand k;
    g([&] { kopieWaehlen(k); });
    if (k.unbeantwortet || k.gestoppt)
        g.cancel();
    if (!k.fehler.isEmpty() || g.cancelled())
        return startBeenden(k.fehler, k.frisch);
    // The project as this run took it: what the first save may overwrite
    // without asking. A kept copy's run took it earlier, and said what it
    // took beside the copy; where that is not known, the first save asks.
    g([&] {
        if (!k.frisch)
            projectSeen_ = stand().digests(&projektdatei_);
    });

    g([&] { kopieAufmachen(k); });
    // Damaged work of the interrupted run is never saved into the project:
    // the run goes on as after No.
    if (k.fehler.isEmpty())
        g([&] {
            if (!k.beschaedigtBehalten || !frischKopieren(k))
                return;
            kopieAufmachen(k);
        });
    if (!k.fehler.isEmpty() || !cnnX_->isOpen())
        return startBeenden(k.fehler, k.frisch);
    g([&] { laufzustandSetzen(); });
    return Start::Weiter;
}

void Programmlauf::kopierResteEntfernen()
{
    // Copies cut off by the end of their process leave their temporary files:
    // this user's folder is this run's alone; in the project folder another
    // run may be writing its save right now.
    sys::removeCopyLeftovers(XMDBPFAD());
    for (const char* suffix : db::kJournalSuffixes)
        sys::removeCopyLeftovers(XMDBPFAD() + QLatin1String(suffix));
    sys::removeCopyLeftovers(standDatei());
    if (keinAndererLauf())
        projektResteAufraeumen();
}

void Programmlauf::projektResteAufraeumen()
{
    const QStringList gemeldet = shell::ProjektReste(stand(), projectDatabase(), projekt_).aufraeumen();
    // the lock let go before the box; none at a session's end
    if (!gemeldet.isEmpty() && !sitzungEndet())
        ui::MsgBox(gemeldet.join(QLatin1Char('\n')), ui::vbOKOnly | ui::vbExclamation, shell::kProgramTitle);
}

void Programmlauf::kopieWaehlen(Kopierstand& k)
{
    // A link, FIFO or folder at the working copy's name is said as at every
    // other database; nothing is asked of it or copied over it.
    try {
        db::checkDatabaseFile(XMDBPFAD(), true);
    } catch (const vb::RuntimeError& e) {
        k.fehler = e.description();
        return;
    }
    const shell::AbgelegteKopien abgelegte = abgelegteKopien();
    // The working copy is the user's, whatever the project: a copy kept for
    // another project is neither this project's work nor lost, and keeps
    // nobody from working: it is put aside for a start on its own project.
    if (sys::fileExists(XMDBPFAD())) {
        const QString fremd = shell::Stand::projektVon(standDatei());
        if (!fremd.isEmpty() && !abgelegte.diesesProjekt(fremd)) {
            QString abgelegt;
            try {
                // Not moved under another program's open write transaction,
                // which would then commit into the copy put aside without
                // its journal; its journal goes along as it is.
                sys::NotRegular was;
                const sys::Descriptor kopie{sys::openRegularFile(XMDBPFAD(), O_RDONLY, &was)};
                if (kopie.get() < 0)
                    sys::raiseOsError(errno, XMDBPFAD());
                if (!shell::schreiberAussperren(kopie.get(), XMDBPFAD())) {
                    k.gestoppt = true;
                    return;
                }
                abgelegt = abgelegte.beiseitelegen(fremd);
            } catch (const vb::RuntimeError& e) {
                k.fehler = fremdeKopieText(fremd) + QLatin1Char('\n') + e.description();
                return;
            }
            ui::MsgBox(beiseiteText(fremd, abgelegt), ui::vbOKOnly | ui::vbExclamation, shell::kProgramTitle);
            if (sitzungEndet()) {
                k.unbeantwortet = true;
                return;
            }
        }
    }
    // This project's work: kept at the working copy's name, or put aside
    // by a start on another project.
    const bool kopieDa = sys::fileExists(XMDBPFAD());
    const QString beiseite = kopieDa ? QString() : abgelegte.beiseitegelegt();
    if (kopieDa || !beiseite.isEmpty()) {
        const int answer = ui::MsgBox(unterbrochenFrage(), ui::vbYesNo | ui::vbQuestion, shell::kProgramTitle);
        // The session ended while the question was open, or before it came
        // up: the box went without an answer, so the copy stays as it is and
        // the next start asks again.
        if (sitzungEndet()) {
            k.unbeantwortet = true;
            return;
        }
        if (answer == ui::vbYes) {
            try {
                if (!beiseite.isEmpty())
                    abgelegte.zuruecknehmen(beiseite);
            } catch (const vb::RuntimeError& e) {
                k.fehler = e.description();
                return;
            }
            // The kept copy holds work not yet in the project: it must be
            // saved or discarded before the run may delete it.
            bogeaendert_ = true;
            workingCopyReady_ = true;
            return;
        }
        if (!beiseite.isEmpty())
            abgelegte.verwerfen(beiseite);
    }
    bogeaendert_ = false;
    frischKopieren(k);
}

QString Programmlauf::unterbrochenFrage()
{
    return vb::text(QStringLiteral("Programm wurde während der Ausführung unterbrochen!\n"
                                   "Soll die bis zum Abbruch vorhandenen Daten gepeichert werden?"),
                    QStringLiteral("Program was interuped during the execution!\n"
                                   "Do you want to save the changes till the interuption?"));
}

bool Programmlauf::frischKopieren(Kopierstand& k)
{
    try {
        projektKopieren();
    } catch (const WartenGestoppt&) {
        k.gestoppt = true;
        return false;
    } catch (const vb::RuntimeError& e) {
        // The project database is opened once, by the copy: what stands at
        // its name is said of that file, not of the working copy's folder.
        if (e.number() == db::errDbFileNotFound)
            k.fehler =
                vb::text(QStringLiteral("Die Datenbank von Projekt ") + projekt_ +
                             QStringLiteral(" existiert nicht:\n"),
                         QStringLiteral("The database of project ") + projekt_ + QStringLiteral(" dosn't exist:\n")) +
                QDir::toNativeSeparators(projectDatabase());
        else if (e.number() == db::errDbOpen || e.number() == db::errDbNotDatabase || e.number() == db::errDbNoTable ||
                 e.number() == db::errDbItemNotFound || e.number() == db::errDbLocked)
            k.fehler = e.description();
        else
            k.fehler = arbeitskopieText(e.description());
        return false;
    }
    bogeaendert_ = false;
    workingCopyReady_ = true;
    k.frisch = true;
    return true;
}

void Programmlauf::kopieAufmachen(Kopierstand& k)
{
    // integrity_check, not quick_check: a journal played into the wrong file
    // leaves tables and their indexes apart, which only the full check sees.
    bool unvollstaendig = false;
    try {
        // An empty file would open as an empty database: a project
        // database cut off to nothing.
        if (sys::fileSize(XMDBPFAD()) == 0) {
            const db::Problem p = db::damagedDatabase(XMDBPFAD());
            vb::raise(p.number, p.text);
        }
        cnnX_->open(XMDBPFAD(), db::OpenMode::ReadWrite);
        // A fresh copy passed this very check before it took its name.
        if (!k.frisch) {
            cnnX_->checkIntegrity();
            // A table or column the program reads that is not there would
            // fail statement after statement later on.
            const db::Problem p = data::schemaMangel(*cnnX_, data::DbKind::Project, XMDBPFAD());
            if (p.number) {
                unvollstaendig = true;
                vb::raise(p.number, p.text);
            }
        }
    } catch (const vb::RuntimeError& e) {
        cnnX_->close();
        // An interrupted run's copy that is damaged or incomplete is of no use.
        if (k.frisch || (e.number() != db::errDbNotDatabase && !unvollstaendig)) {
            // A fresh copy is damaged because the project database is:
            // the user knows that file, not the copy.
            k.fehler =
                e.number() == db::errDbNotDatabase ? db::damagedDatabase(projectDatabase()).text : e.description();
            return;
        }
        damagedCopy_ = e.description();
        k.beschaedigtBehalten = true;
        vb::raise(e.number(), e.description() + QLatin1Char('\n') +
                                  vb::text(QStringLiteral("Mit OK wird der zuletzt gespeicherte Stand von Projekt ") +
                                               projekt_ + QStringLiteral(" geladen."),
                                           QStringLiteral("OK loads the last saved state of project ") + projekt_ +
                                               QStringLiteral(".")));
    }
    damagedCopy_.clear();
    cnnX_->setScratchDurability(true);
}

void Programmlauf::laufzustandSetzen()
{
    data::RunState& rs = data::runState();
    rs.cnnX = cnnX_.get();
    rs.cnnX_V = isDeveloperRun() ? nullptr : cnnX_V_.get();
    rs.PROJEKTSPFAD = projektspfad_;
    rs.PROJEKT = projekt_;
    rs.SPRACHE = sprache_;
    rs.DEZIMALPUNKT = dezimalpunkt_;
}

QString Programmlauf::arbeitskopieText(const QString& grund) const
{
    const QString ordner = QDir::toNativeSeparators(benutzerordner());
    return vb::text(QStringLiteral("Die Arbeitskopie kann im Ordner ") + ordner +
                        QStringLiteral(" nicht angelegt werden:\n"),
                    QStringLiteral("The working copy cannot be made in the folder ") + ordner + QStringLiteral(":\n")) +
           grund;
}

Programmlauf::Start Programmlauf::startBeenden(const QString& fehler, bool freshCopy)
{
    // A copy this run made is of no use to the next start; a kept one stays.
    cnnX_->close();
    if (freshCopy) {
        sys::unlinkChecked(QFile::encodeName(XMDBPFAD()).constData());
        stand().loeschen();
        workingCopyReady_ = false;
    }
    // Cancel at a box of the start-up: that box has said what is wrong.
    if (fehler.isEmpty())
        return abbrechen();
    fatal(fehler + QLatin1Char('\n') +
          vb::text(QStringLiteral("Dieser Programmstart wird beendet."),
                   QStringLiteral("This start of the program ends.")));
    return Start::Beendet;
}

void Programmlauf::projektKopieren()
{
    // Under the project's lock: a record exchange from another run writes
    // into the project database in place, and a copy taken meanwhile would
    // be half old, half new. A save's rename alone could not do that.
    sys::FileLock sperre;
    try {
        if (!shell::projektSperren(sperre, projectDatabase(), projekt_)) {
            // The session's end stopped the wait: the start ends without a word.
            if (sys::terminationRequested())
                throw WartenGestoppt{};
            vb::raise(db::errDbFileOp, shell::projektBelegtText(projekt_));
        }
    } catch (const vb::RuntimeError& e) {
        // A lock file that is not there and may not be made here: no run
        // that writes into the project has come yet.
        if (e.number() != 70 || sys::fileExists(shell::projektsperrDatei(projectDatabase())))
            throw;
    }
    // Read as SQLite reads it: under its shared lock, so that no writer's
    // pages reach the copy, and with a transaction cut off by its process's
    // end played back first, so that the copy holds nothing uncommitted.
    db::DatabaseHold gehalten;
    if (!shell::zumLesenHalten(gehalten, projectDatabase()))
        throw WartenGestoppt{};
    // A project database that is no sound database does not take the place
    // of a working copy: the one there stays. What was copied is what this
    // run took: its digest is taken as it is written.
    QByteArray genommen;
    db::copyHeldDatabase(
        gehalten.fd(), projectDatabase(), XMDBPFAD(),
        [&](int fd, int quelle) { data::geschriebenPruefen(fd, quelle, data::DbKind::Project, projectDatabase()); },
        &genommen,
        [&] {
            // A note left naming another project would give this copy for that one's work.
            if (stand().loeschen())
                return;
            if (errno != EFBIG)
                sys::raiseOsError(errno, standDatei());
            vb::raise(vb::errPathFileAccess, vb::text(QStringLiteral("Die Datei %1 kann nicht umgeschrieben werden. "),
                                                      QStringLiteral("The file %1 cannot be rewritten. "))
                                                     .arg(QDir::toNativeSeparators(standDatei())) +
                                                 stand().vollText());
        });
    projektdatei_ = sys::descriptorState(gehalten.fd());
    gehalten.release();
    // Noted once it is in place: a run cut off before knows nothing of it.
    projectSeen_ = {genommen};
    // A note that cannot be read stays as it is: its landings are not known.
    try {
        stand().schreiben(projectSeen_, projektdatei_, stand().landungen());
    } catch (const vb::RuntimeError&) {
    }
}

QString Programmlauf::standDatei() const { return shell::Stand::zu(XMDBPFAD()); }

shell::Stand Programmlauf::stand() const { return {XMDBPFAD(), projectDatabase()}; }

shell::AbgelegteKopien Programmlauf::abgelegteKopien() const { return {XMDBPFAD(), projectDatabase()}; }

QString Programmlauf::fremdeKopieText(const QString& datenbank) const
{
    const QString fremd = sys::fileName(sys::parentFolder(datenbank));
    const QString pfad = QDir::toNativeSeparators(datenbank);
    return vb::text(QStringLiteral("Programm wurde während der Ausführung unterbrochen!\nDie Arbeitskopie enthält "
                                   "die Daten von Projekt %1 (%2), nicht von Projekt %3.\nSie bleibt erhalten, "
                                   "bis sie in einem Programmlauf für Projekt %1 gespeichert oder verworfen wird."),
                    QStringLiteral("Program was interrupted during the execution!\nThe working copy holds the data "
                                   "of project %1 (%2), not of project %3.\nIt is kept until a run on project %1 "
                                   "saves or discards it."))
        .arg(fremd, pfad, projekt_);
}

QString Programmlauf::beiseiteText(const QString& datenbank, const QString& abgelegt) const
{
    const QString fremd = sys::fileName(sys::parentFolder(datenbank));
    return vb::text(QStringLiteral("Programm wurde während der Ausführung unterbrochen!\nDie Arbeitskopie von Projekt "
                                   "%1 (%2) wurde beiseitegelegt:\n%3\nSie wird beim nächsten Programmstart für "
                                   "Projekt %1 angeboten."),
                    QStringLiteral("Program was interrupted during the execution!\nThe working copy of project %1 "
                                   "(%2) was put aside:\n%3\nIt is offered at the next start on project %1."))
        .arg(fremd, QDir::toNativeSeparators(datenbank), QDir::toNativeSeparators(abgelegt));
}

bool Programmlauf::findHandOffRow(db::Recordset& rs)
{
    if (!cnnARCHIV_->isOpen())
        return false;
    rs.open(QStringLiteral("SELECT * FROM [ADMIN] WHERE [BENUTZER]=") + db::quote(BENUTZER()), *cnnARCHIV_);
    if (rs.isEOF()) {
        rs.close();
        return false;
    }
    return true;
}

void Programmlauf::fatal(const QString& text)
{
    ui::MsgBox(text, ui::vbOKOnly | ui::vbExclamation, shell::kProgramTitle);
    abbrechen();
}

Programmlauf::Start Programmlauf::abbrechen()
{
    // The frame program must not be left thinking this program still runs.
    if (handedOff_) {
        vb::Guard g(shell::kProgramTitle, shell::errorPrefix());
        g([&] { handBack(); });
    }
    cnnX_->close();
    cnnARCHIV_->close();
    cnnX_V_->close();
    // A session that ends meanwhile ends the run as a close does; asked
    // before the termination hook goes, which forgets the signal.
    const bool sitzungsende = sitzungEndet();
    freigeben();
    endProgram(sitzungsende ? 0 : 1);
    return Start::Beendet;
}

QString Programmlauf::uebergabeText()
{
    const QString title = shell::kProgramTitle;
    return vb::text(QStringLiteral("Programm ") + title +
                        QStringLiteral(" kann nur über das Rahmenprogramm ausgeführt werden!"),
                    QStringLiteral("Program ") + title + QStringLiteral(" can used only via the frame program!"));
}

QString Programmlauf::rahmenOeffnen(bool* gesperrt)
{
    const QString ordner = DATENBANKPFAD();
    const QString gezeigt = QDir::toNativeSeparators(ordner);
    if (ordner.trimmed().isEmpty())
        return vb::text(QStringLiteral("Der Datenbankpfad des Rahmenprogramms ist nicht eingestellt."),
                        QStringLiteral("The frame program's database path is not set."));
    // Only a folder named in full: a relative path would be looked for
    // wherever the program happened to be started.
    const QFileInfo f(ordner);
    if (!f.isAbsolute() || !f.exists())
        return vb::text(QStringLiteral("Der Datenbankpfad des Rahmenprogramms '%1' ist kein vorhandener Ordner."),
                        QStringLiteral("The frame program's database path '%1' is not an existing folder."))
            .arg(gezeigt);
    if (!f.isDir())
        return vb::text(QStringLiteral("Der Datenbankpfad des Rahmenprogramms '%1' ist eine Datei, kein Ordner."),
                        QStringLiteral("The frame program's database path '%1' is a file, not a folder."))
            .arg(gezeigt);
    const std::pair<db::Connection*, data::DbKind> datenbanken[] = {{cnnARCHIV_.get(), data::DbKind::Archiv},
                                                                    {cnnX_V_.get(), data::DbKind::Vorgabe}};
    for (const auto& [cnn, art] : datenbanken) {
        const QString pfad = joinPath(ordner, data::fileName(art));
        const db::Problem p = data::datenbankMangel(pfad, art);
        if (p.number) {
            // Another program's write that outlasted the check's wait, or whose wait
            // was stopped: the start ends as where the open meets it.
            *gesperrt = p.number == db::errDbLocked;
            return p.text;
        }
        try {
            // taken before the open: a file put at the name meanwhile is
            // another file at the end of the run, never this one
            if (art == data::DbKind::Archiv)
                archivStand_ = sys::fileState(pfad);
            cnn->open(pfad);
        } catch (const vb::RuntimeError& e) {
            *gesperrt = e.number() == db::errDbLocked;
            return e.description();
        }
    }
    return {};
}

void Programmlauf::archivWiederOeffnen()
{
    // An administrator's restore puts another file at the frame database's
    // name while the run is open: SQLite writes nothing into the file it
    // has open once that is no longer at its name. The row goes back into
    // the file that stands there now.
    const QString pfad = cnnARCHIV_->path();
    const std::optional<sys::FileState> jetzt = sys::fileState(pfad);
    if (!archivStand_ || !jetzt || jetzt->sameFile(*archivStand_))
        return;
    cnnARCHIV_->open(pfad);
    archivStand_ = jetzt;
}

void Programmlauf::freigeben()
{
    if (runLock_) {
        sys::onTerminationRequest({});
        runLock_.reset();
    }
}

void Programmlauf::handBack()
{
    // At a session's end the hand-back waits for another program's lock
    // without a window and without being stopped, up to its time; where
    // that runs out (or the write fails), nothing is said: the row stays as
    // for a killed run, and the user's next start takes it over.
    const bool still = sitzungEndet();
    try {
        cnnARCHIV_->setWaitQuiet(still);
        archivWiederOeffnen();
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [PROG] FROM [ADMIN] WHERE [BENUTZER]=") + db::quote(BENUTZER()), *cnnARCHIV_);
        rs.MoveFirst();
        rs.setField(QStringLiteral("PROG"), shell::kFrameProgram);
        rs.Update();
        rs.close();
    } catch (const vb::RuntimeError&) {
        cnnARCHIV_->setWaitQuiet(false);
        if (!still)
            throw;
        return;
    }
    cnnARCHIV_->setWaitQuiet(false);
    handedOff_ = false;
}

bool Programmlauf::sitzungEndet() const { return sessionEnding_ || sys::terminationRequested(); }

void Programmlauf::endProgram(int code)
{
    ended_ = true;
    exitCode_ = code;
    // Only a running loop is told to stop: exit() without one would make
    // every later event loop of the process return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(code);
}

// ---- saving -------------------------------------------------------------------

// What the save's steps hand on. Another run may have saved the project
// since this one took or saved it: its work is not overwritten unasked. The
// check and the replacement are one step for every run on the project,
// under the project's lock; the lock is let go before any box (the
// question, an error), so that no run waits on a box, and taken again where
// the work goes on.
struct Programmlauf::Speicherung {
    explicit Speicherung(const QString& t) : titel(t), g(t, shell::errorPrefix()) {}
    QString titel;
    vb::Guard g;
    sys::FileLock sperre;
    // SQLite's write lock of the project database: no other program writes
    // it in place from the comparison through the replacement.
    db::DatabaseHold gehalten;
    // What the comparison found at the project's name.
    db::DatabaseHold::Outcome gefunden = db::DatabaseHold::Outcome::Missing;
    Befund verglichen;
    // A changed or unreadable project the user chose to overwrite, as it stood.
    std::optional<Befund> agreed;

    // A step under both locks; both are let go before a failed step's box.
    void unterBeidenSperren(const std::function<void()>& schritt)
    {
        shell::unterSperre(g, sperre, [&] {
            try {
                schritt();
            } catch (...) {
                gehalten.release();
                throw;
            }
        });
    }
    void loslassen()
    {
        gehalten.release();
        sperre.release();
    }
};

void Programmlauf::speichern()
{
    Speicherung s(fenster_.titel(shell::Menuepunkt::mnuSPEICHERN));
    Ersetzt e = Ersetzt::Verschoben;
    if (!landungNotierbar(s) || !speichernVorbereiten(s.g, s.titel))
        e = Ersetzt::Nein;
    // What moved in at the name while the save copied is compared and asked
    // about as any change.
    while (e == Ersetzt::Verschoben) {
        if (!projektVergleichen(s))
            break;
        e = projektErsetzen(s);
        s.loslassen();
    }
    // A save that did not land (Nein, a refusal, another file at the name,
    // one that did not begin) leaves the work unsaved, whatever was counted
    // as changed before: Beenden asks, and the working copy stays until the
    // user chose.
    if (e == Ersetzt::Ja)
        s.g([&] { bogeaendert_ = false; });
    else
        bogeaendert_ = true;
}

bool Programmlauf::landungNotierbar(Speicherung& s)
{
    const QString warum = stand().nichtNotierbar(projectSeen_, projektdatei_);
    if (warum.isEmpty())
        return true;
    s.g([&] { ui::MsgBox(landungNichtNotiertText(warum), ui::vbOKOnly | ui::vbExclamation, s.titel); });
    return false;
}

QString Programmlauf::landungNichtNotiertText(const QString& warum) const
{
    const QString stand = QDir::toNativeSeparators(standDatei());
    return vb::text(QStringLiteral("Das Speichern wurde nicht begonnen: die Datei %1 kann nicht festhalten, was es "
                                   "neben der Datenbank von Projekt %2 ablegt.\n%3"),
                    QStringLiteral("The save did not begin: the file %1 cannot record what it puts beside the "
                                   "database of project %2.\n%3"))
               .arg(stand, projekt_, warum) +
           QLatin1Char('\n') + nichtGespeichertText();
}

bool Programmlauf::speichernVorbereiten(vb::Guard& g, const QString& titel)
{
    float size = 0;
    g([&] { size = megabytes(sys::fileSize(XMDBPFAD())); });
    g([&] {
        // What stands at the working copy's name is not the work then.
        if (size <= 10 || gerettet_)
            return;
        const QString text = vb::text(QStringLiteral("Datenbank hat ") + numberText(size) +
                                          QStringLiteral(" MB erreicht! \nSoll die Datei komprimiert werden?"),
                                      QStringLiteral("Database reaches ") + numberText(size) +
                                          QStringLiteral(" MB! \nDo you want to compact the file?"));
        const int answer = ui::MsgBox(text, ui::vbYesNo | ui::vbQuestion | ui::vbMsgBoxHelpButton, titel,
                                      joinPath(programFolder(), shell::kProgramTitle + QStringLiteral(".hlp")), 34);
        if (answer == ui::vbYes)
            komprimieren();
    });
    // A working copy that failed the start-up's check never reaches the project.
    bool heil = false;
    g([&] {
        if (!damagedCopy_.isEmpty())
            vb::raise(db::errDbNotDatabase, damagedCopy_);
        heil = true;
    });
    return heil;
}

bool Programmlauf::projektVergleichen(Speicherung& s)
{
    for (;;) {
        bool locked = false;
        s.g([&] {
            locked = shell::projektSperren(s.sperre, projectDatabase(), projekt_);
            if (!locked)
                shell::projektBelegt(projekt_, s.titel, QStringLiteral("Es wurde nichts gespeichert."),
                                     QStringLiteral("Nothing was saved."));
        });
        if (!locked || s.g.cancelled())
            return false;
        db::DatabaseHold::Outcome o = db::DatabaseHold::Outcome::Stopped;
        s.unterBeidenSperren(
            [&] { o = shell::datenbankHalten(s.gehalten, projectDatabase(), db::DatabaseHold::Level::Write); });
        if (s.g.cancelled() || o == db::DatabaseHold::Outcome::Stopped) {
            s.sperre.release();
            return false;
        }
        if (o == db::DatabaseHold::Outcome::Busy) {
            s.sperre.release();
            s.g([&] {
                ui::MsgBox(
                    s.gehalten.problem().text + QLatin1Char('\n') +
                        vb::text(QStringLiteral("Es wurde nichts gespeichert."), QStringLiteral("Nothing was saved.")),
                    ui::vbOKOnly | ui::vbExclamation, s.titel);
            });
            return false;
        }
        s.gefunden = o;
        // Only a name with nothing at it is no project: nothing to overwrite.
        if (o == db::DatabaseHold::Outcome::Missing)
            return true;
        QString unlesbar;
        QByteArray now;
        if (o == db::DatabaseHold::Outcome::Held) {
            // A digest that cannot be computed is a failed step: its box, nothing saved.
            bool gelesen = false;
            s.unterBeidenSperren([&] {
                now = sys::descriptorDigest(s.gehalten.fd());
                if (now.isEmpty())
                    unlesbar = db::unreadableDatabaseText(projectDatabase(), sys::osErrorText(errno));
                gelesen = true;
            });
            if (!gelesen)
                return false;
        } else {
            unlesbar = s.gehalten.problem().text;
        }
        s.verglichen = {now, unlesbar, unlesbar.isEmpty() ? std::nullopt : sys::fileState(projectDatabase())};
        // The project's own file, given other rights since (chmod, chgrp), has those.
        if (const std::optional<sys::FileState> d = sys::descriptorState(s.gehalten.fd());
            d && projektdatei_ && d->sameFile(*projektdatei_))
            projektdatei_ = d;
        if ((unlesbar.isEmpty() && projectSeen_.contains(now)) || s.verglichen == s.agreed)
            return true;
        s.loslassen();
        bool overwrite = false;
        s.g([&] {
            const QString frage = !unlesbar.isEmpty()      ? unreadableProjectText(unlesbar)
                                  : projectSeen_.isEmpty() ? unknownProjectText()
                                                           : changedProjectText();
            overwrite = ui::MsgBox(frage, ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, s.titel) == ui::vbYes;
        });
        if (!overwrite || s.g.cancelled())
            return false;
        s.agreed = s.verglichen;
    }
}

sys::Displaceable Programmlauf::verdraengbar(const Speicherung& s) const
{
    switch (s.gefunden) {
    case db::DatabaseHold::Outcome::Held: {
        // held under SQLite's write lock: that file, whatever its state
        const std::optional<sys::FileState> held = sys::descriptorState(s.gehalten.fd());
        if (!held)
            sys::raiseOsError(errno, projectDatabase());
        return sys::ThisFile{held->identity()};
    }
    case db::DatabaseHold::Outcome::Missing: return sys::NothingMayStand{};
    default:
        // what the user agreed to overwrite, as it was then; gone since, nothing is there
        if (s.verglichen.datei)
            return sys::ThisFileAsItWas{*s.verglichen.datei};
        return sys::NothingMayStand{};
    }
}

Programmlauf::Ersetzt Programmlauf::projektErsetzen(Speicherung& s)
{
    WaitCursor wait;
    Ersetzt ergebnis = Ersetzt::Nein;
    // An administrator's restore (cp, then mv) may take the name while the
    // save copies, up to the rename: the rename itself tells.
    sys::Replacing ersetzen;
    if (projektdatei_)
        ersetzen.rights = projektdatei_->rights();
    s.unterBeidenSperren([&] {
        ersetzen.only = verdraengbar(s);
        // Noted before the save's file has a name beside the project, and
        // kept while it lands: a run killed at any step knows both states,
        // and its next start knows the file as the save's own.
        QByteArray gespeichert;
        shell::Stand::Landung landung;
        const shell::Stand notiz = stand();
        // A note that cannot be read keeps what it has.
        const auto beendet = [&] {
            try {
                notiz.schreiben(projectSeen_, projektdatei_, notiz.ohne(landung));
            } catch (const vb::RuntimeError&) {
            }
        };
        try {
            db::replaceFileAtomically(
                projectDatabase(), XMDBPFAD(), geschriebenPruefung(XMDBPFAD(), projektUnveraendertText()), &gespeichert,
                [&] {
                    landung = {gespeichert,
                               s.gefunden == db::DatabaseHold::Outcome::Held ? s.verglichen.digest : QByteArray(),
                               notiz.kennung()};
                    QList<shell::Stand::Landung> landungen = notiz.landungen();
                    if (!landungen.contains(landung))
                        landungen << landung;
                    // A landing not noted is never made: the file gets no name.
                    if (!notiz.schreiben(projectSeen_ + QList<QByteArray>{gespeichert}, projektdatei_, landungen))
                        vb::raise(vb::errPathFileAccess,
                                  landungNichtNotiertText(errno == EFBIG ? notiz.vollText() : sys::osErrorText(errno)));
                },
                gerettet_ ? gerettet_->get() : -1, &ersetzen);
        } catch (const sys::OtherFileThere&) {
            beendet();
            ergebnis = Ersetzt::Verschoben;
            return;
        } catch (const sys::NotLanded& e) {
            // Another file stands at the project's name now: the working copy
            // holds the only whole state of the work, saved before or not.
            bogeaendert_ = true;
            beendet();
            vb::raise(e.number(), e.description() + QLatin1Char('\n') + nichtGespeichertText());
        } catch (const sys::SetAside& e) {
            // Where another file stands at the name, the file the save
            // displaced lies beside the project now, and the save's did not land.
            beendet();
            if (!e.anotherStands())
                throw;
            vb::raise(e.number(), e.description() + QLatin1Char('\n') + nichtGespeichertText());
        } catch (const vb::RuntimeError&) {
            if (!gespeichert.isEmpty())
                beendet();
            throw;
        }
        ergebnis = Ersetzt::Ja;
        projectSeen_ = {gespeichert};
        // What landed is the project's file now, as its descriptor gives it.
        projektdatei_ = ersetzen.landed;
        beendet();
    });
    return ergebnis;
}

sys::WrittenCheck Programmlauf::geschriebenPruefung(const QString& datei, const QString& folge)
{
    // What the check found, and what it means for the project.
    return [datei, folge](int fd, int quelle) {
        try {
            data::geschriebenPruefen(fd, quelle, data::DbKind::Project, datei);
        } catch (const vb::RuntimeError& e) {
            vb::raise(e.number(), e.description() + QLatin1Char('\n') + folge);
        }
    };
}

QString Programmlauf::projektUnveraendertText() const
{
    return vb::text(QStringLiteral("Die Datenbank von Projekt ") + projekt_ + QStringLiteral(" wurde nicht geändert."),
                    QStringLiteral("The database of project ") + projekt_ + QStringLiteral(" was not changed."));
}

QStringList Programmlauf::andereBenutzer() const
{
    // Runs of other users on this project hold its name in their ADMIN row
    // while they run.
    QStringList others;
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [BENUTZER],[PROJEKTSPFAD] FROM [ADMIN] WHERE [PROG]=") +
                db::quote(shell::kProgramTitle) + QStringLiteral(" AND [PROJEKT]=") + db::quote(projekt_) +
                QStringLiteral(" ORDER BY [BENUTZER]"),
            *cnnARCHIV_);
    for (; !rs.isEOF(); rs.MoveNext()) {
        const QString user = rs.field(0).isNull() ? QString() : rs.field(0).toString();
        const QString folder = rs.field(1).isNull() ? QString() : rs.field(1).toString();
        if (user.compare(BENUTZER(), Qt::CaseInsensitive) != 0 &&
            QDir::cleanPath(folder) == QDir::cleanPath(projektspfad_))
            others << user;
    }
    return others;
}

bool Programmlauf::keinAndererLauf() const
{
    // Without the frame database (a developer run) nobody can say.
    try {
        return cnnARCHIV_->isOpen() && andereBenutzer().isEmpty();
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

QString Programmlauf::nichtGespeichertText()
{
    return vb::text(QStringLiteral("Die Änderungen sind nicht gespeichert; sie bleiben in der Arbeitskopie."),
                    QStringLiteral("The changes are not saved; they stay in the working copy."));
}

QString Programmlauf::keptText()
{
    return vb::text(QStringLiteral("Mit Nein bleiben die Änderungen in der Arbeitskopie."),
                    QStringLiteral("No keeps the changes in the working copy."));
}

QString Programmlauf::unknownProjectText() const
{
    return vb::text(QStringLiteral("Es ist nicht bekannt, welchen Stand der Datenbank von Projekt ") + projekt_ +
                        QStringLiteral(" der unterbrochene Programmlauf geladen bzw. zuletzt gespeichert hat: sie "
                                       "kann seitdem geändert worden sein.\nSoll sie überschrieben werden?"),
                    QStringLiteral("It is not known which state of the database of project ") + projekt_ +
                        QStringLiteral(" the interrupted run loaded or last saved: it may have been changed "
                                       "since.\nDo you want to overwrite it?")) +
           QLatin1Char('\n') + keptText();
}

QString Programmlauf::unreadableProjectText(const QString& warum) const
{
    // warum says what keeps it from being read, naming the file
    return warum + QLatin1Char('\n') +
           vb::text(QStringLiteral("Ob die Datenbank von Projekt ") + projekt_ +
                        QStringLiteral(" seit dem Laden bzw. letzten Speichern geändert wurde, ist nicht bekannt."
                                       "\nSoll sie überschrieben werden?"),
                    QStringLiteral("Whether the database of project ") + projekt_ +
                        QStringLiteral(" was changed since it was loaded or last saved is not known."
                                       "\nDo you want to overwrite it?")) +
           QLatin1Char('\n') + keptText();
}

QString Programmlauf::changedProjectText() const
{
    QStringList others;
    try {
        if (cnnARCHIV_->isOpen())
            others = andereBenutzer();
    } catch (const vb::RuntimeError&) {
        // the question is asked all the same, without names
    }
    const QString names = others.join(QStringLiteral(", "));
    return vb::text(QStringLiteral("Die Datenbank von Projekt ") + projekt_ +
                        QStringLiteral(" wurde seit dem Laden bzw. letzten Speichern geändert!\n") +
                        (others.isEmpty() ? QStringLiteral("Zur Zeit hat kein anderer Benutzer das Projekt geöffnet.")
                                          : QStringLiteral("Das Projekt ist auch geöffnet von: ") + names) +
                        QStringLiteral("\nSollen diese Änderungen überschrieben werden?"),
                    QStringLiteral("The database of project ") + projekt_ +
                        QStringLiteral(" was changed since it was loaded or last saved!\n") +
                        (others.isEmpty() ? QStringLiteral("No other user has the project open at present.")
                                          : QStringLiteral("The project is also open by: ") + names) +
                        QStringLiteral("\nDo you want to overwrite these changes?"));
}

// ---- compaction -----------------------------------------------------------------

void Programmlauf::komprimieren()
{
    const QString title = fenster_.titel(shell::Menuepunkt::mnuKOMPRIMIEREN);
    vb::Guard g(title, shell::errorPrefix());
    if (gerettet_) {
        g([&] { vb::raise(vb::errPathFileAccess, nichtGelandetText_); });
        return;
    }
    WaitCursor wait;
    QString source, temporary;
    qint64 before = 0;
    bool replaced = false;
    g([&] {
        source = XMDBPFAD();
        temporary = compactionTemporary();
        compactionLeftoverRemove(temporary);
    });
    g([&] { before = sys::fileSize(source); });
    // The connection object stays the same, so that everything holding it
    // goes on working on the compacted file once it is reopened below.
    g([&] { cnnX_->close(); });
    // The compacted file takes the working copy's place in one step, and
    // must stand there afterwards.
    g([&] {
        // Another program's write transaction on the working copy ends first,
        // and none begins until the compacted file has taken its place: a file
        // replaced under it would fail its commit. Let go before any box.
        db::DatabaseHold gehalten;
        if (!shell::zumErsetzenHalten(gehalten, source))
            return;
        auto kept = std::make_unique<sys::Descriptor>();
        try {
            db::compactInto(
                source, temporary,
                geschriebenPruefung(source, vb::text(QStringLiteral("Die Arbeitskopie wurde nicht ersetzt. "),
                                                     QStringLiteral("The working copy was not replaced. ")) +
                                                projektUnveraendertText()),
                source, kept.get());
        } catch (const sys::NotLanded& e) {
            // What stands at the working copy's name now is not this run's
            // work: it never reaches the project. The checked work is kept
            // open; the save takes it from there and the end asks for it.
            if (kept->get() < 0)
                throw;
            gerettet_ = std::move(kept);
            bogeaendert_ = true;
            nichtGelandetText_ =
                e.description() + QLatin1Char('\n') +
                vb::text(QStringLiteral("Die Daten bleiben erhalten: Speichern schreibt sie in das Projekt."),
                         QStringLiteral("The data is kept: Save writes it into the project."));
            vb::raise(e.number(), nichtGelandetText_);
        }
        replaced = true;
    });
    g([&] {
        if (!replaced)
            return;
        const qint64 after = sys::fileSize(source);
        const float percent =
            before > 0 ? float(vb::roundTo(double(before - after) * 100.0 / double(before), 1)) : 0.0f;
        const float afterMb = megabytes(after);
        const QString text =
            vb::text(QStringLiteral("Datenbank wurde um ") + numberText(percent) + QStringLiteral(" % auf ") +
                         numberText(afterMb) + QStringLiteral(" MB komprimiert !"),
                     QStringLiteral("Database was compact about ") + numberText(percent) + QStringLiteral(" % to ") +
                         numberText(afterMb) + QStringLiteral(" MB!"));
        ui::MsgBox(text, ui::vbOKOnly | ui::vbInformation, title);
    });
    // Reopened also after a Cancel above.
    vb::Guard reopen(title, shell::errorPrefix());
    reopen([&] {
        // Never onto a file that is not this run's work.
        if (!cnnX_->isOpen() && !gerettet_) {
            cnnX_->open(source.isEmpty() ? XMDBPFAD() : source, db::OpenMode::ReadWrite);
            cnnX_->setScratchDurability(true);
        }
    });
}

// ---- end of the run -------------------------------------------------------------

void Programmlauf::sitzungsende()
{
    if (unloaded_ || unloading_ || sessionEnding_)
        return;
    sessionEnding_ = true;
    fenster_.sitzungBeenden();
}

void Programmlauf::schliessenFragen(int& cancel, int reason)
{
    vb::Guard g(shell::kProgramTitle, shell::errorPrefix());
    discarded_ = false;
    startFrame_ = false;
    bool stop = false;
    g([&] {
        if ((reason == 0 || reason == 1) && bogeaendert_) {
            const QString text = vb::text(
                QStringLiteral("Sollen die Änderungen in Projekt ") + projekt_ + QStringLiteral(" gespeichert werden?"),
                QStringLiteral("Do you want to save changes to project ") + projekt_ + QStringLiteral("?"));
            switch (
                ui::MsgBox(text, ui::vbYesNoCancel | ui::vbQuestion, fenster_.titel(shell::Menuepunkt::mnuBEENDEN))) {
            case ui::vbYes:
                speichern();
                // A save that did not happen (No to a question, a box) ends
                // nothing: the user decides again. A session's end does not wait.
                cancel = bogeaendert_ && !sitzungEndet() ? 1 : 0;
                stop = cancel != 0;
                break;
            case ui::vbNo:
                discarded_ = true;
                cancel = 0;
                break;
            default:
                cancel = 1;
                stop = true;
                break;
            }
        } else {
            cancel = 0;
        }
    });
    if (stop || g.cancelled())
        return;
    // Started by the unload, once the frame program has its row back.
    startFrame_ = reason == 0 || borahmen_;
}

void Programmlauf::entladen(const std::function<void(vb::Guard&)>& fensterSchliessen)
{
    unloading_ = true;
    vb::Guard g(shell::kProgramTitle, shell::errorPrefix());
    fensterSchliessen(g);
    if (!isDeveloperRun() && handedOff_) {
        g([&] {
            try {
                handBack();
            } catch (const vb::RuntimeError& e) {
                // The run ends whatever the answer: nothing after this reads
                // the row, and the row left behind is taken over by the next
                // start as a killed run's. So the box comes without the
                // error's mark that it ends the operation (a copy drops it):
                // the steps below still close the databases and the copy.
                throw vb::RuntimeError(e.number(), e.description(), e.source());
            }
        });
        g([&] {
            cnnARCHIV_->close();
            cnnX_V_->close();
        });
    }
    // The frame program starts whether or not the steps above went through.
    if (startFrame_ && sys::fileExists(frameProgram()))
        sys::startProgram(frameProgram());
    if (!g.cancelled()) {
        g([&] {
            laufzustandLoesen();
            cnnX_->close();
        });
        // Work the user has neither saved nor discarded stays for the next start.
        g([&] {
            // What stands at the working copy's name after a compaction
            // that did not land is not this run's to delete.
            if (workingCopyReady_ && (!bogeaendert_ || discarded_) && !gerettet_) {
                const QString copy = XMDBPFAD();
                if (sys::fileExists(copy))
                    sys::deleteFile(copy);
                stand().loeschen();
            }
        });
    }
    unloaded_ = true;
    unloading_ = false;
    // Only now may another run take the user's working copy.
    freigeben();
    endProgram(0);
}
