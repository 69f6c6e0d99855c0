#pragma once

#include "platform/sys/Files.h"
#include "shell/Menuepunkt.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace db {
class Connection;
class Recordset;
} // namespace db
namespace shell {
class AbgelegteKopien;
class Stand;
}
namespace sys {
class Descriptor;
class FileLock;
class HeldFolder;
} // namespace sys
namespace vb {
class Guard;
}

// The run from the start-up (lock, hand-off from the frame program, working
// copy) to the end (copy-back, hand-back): no windows of its own, so that it
// can be driven without the main window.
class Programmlauf {
public:
    // What the run needs of the window it belongs to.
    class Fenster {
    public:
        virtual ~Fenster() = default;
        // A menu item's caption, access-key marker included ("&Speichern"):
        // the title of the boxes of its command.
        virtual QString titel(shell::Menuepunkt menuepunkt) const = 0;
        // The desktop session ends: open boxes go without a choice, then the
        // window closes with the session-end reason.
        virtual void sitzungBeenden() = 0;
    };

    explicit Programmlauf(Fenster& fenster);
    ~Programmlauf();
    Programmlauf(const Programmlauf&) = delete;
    Programmlauf& operator=(const Programmlauf&) = delete;

    // ---- run state -------------------------------------------------------
    QString BENUTZER() const;
    QString DATENBANKPFAD() const;
    void setDATENBANKPFAD(const QString& path);
    QString XMDBPFAD() const; // the working copy, in the user's folder (made at the start)
    QString PROJEKT() const { return projekt_; }
    QString PROJEKTSPFAD() const { return projektspfad_; }
    QString BEARBEITER() const { return bearbeiter_; }
    int16_t SPRACHE() const { return sprache_; }
    QString DEZIMALPUNKT() const { return dezimalpunkt_; }
    db::Connection* cnnX() const { return cnnX_.get(); }
    db::Connection* cnnX_V() const { return cnnX_V_.get(); }

    // Unsaved changes in the working copy.
    bool BOGEAENDERT() const { return bogeaendert_; }
    void setBOGEAENDERT(bool changed) { bogeaendert_ = changed; }
    // Restart flag: File/Schließen sets it, File/Beenden clears it.
    bool BORAHMEN() const { return borahmen_; }
    void setBORAHMEN(bool restart) { borahmen_ = restart; }

    // The program folder (the executable's, or the run state's when set),
    // the project database, the template and the frame program.
    static QString programFolder();
    QString projectDatabase() const;
    QString compactionTemporary() const; // the compaction's file beside the working copy
    static QString templateDatabase();
    static QString frameProgram();
    static bool isDeveloperRun();

    // ---- start-up, in the steps of the window's start-up guard ------------
    // The run's language and decimal separator, from the user's locale.
    void spracheWaehlen(vb::Guard& g);
    enum class Start {
        Weiter,  // the project is taken over
        Beendet, // a fatal check, or Cancel at a box of the start-up, ended the run
    };
    // The run lock, the hand-off from the frame program and the checks of the
    // project folder and the template.
    Start uebernehmen(vb::Guard& g);
    // The working copy (kept from an interrupted run or fresh from the
    // project), checked and opened, and handed to the run state. Without one
    // the run ends (Beendet).
    Start arbeitskopieOeffnen(vb::Guard& g);

    // ---- commands --------------------------------------------------------
    void speichern();    // File/Speichern: the working copy back into the project
    void komprimieren(); // Extras/Komprimieren: the working copy compacted in place

    // ---- end of the run ------------------------------------------------
    // The end of the desktop session (log-out, SIGTERM, SIGHUP), once.
    void sitzungsende();
    // Close request: reason 0 close box, 1 by program, 2 session end, 3 task manager.
    void schliessenFragen(int& cancel, int reason);
    // The unload: the window's own part (its child windows) first, then the
    // hand-back, the frame program, the working copy and the lock.
    void entladen(const std::function<void(vb::Guard&)>& fensterSchliessen);

    bool ended() const { return ended_; }
    int exitCode() const { return exitCode_; }
    bool isUnloading() const { return unloading_; }
    bool isUnloaded() const { return unloaded_; }

private:
    // The steps of uebernehmen: the run lock (nothing where the start goes
    // on), and the checks of the project folder and the template.
    std::optional<Start> laufSperren(vb::Guard& g);
    Start projektPruefen(vb::Guard& g);
    bool findHandOffRow(db::Recordset& rs);
    void handBack();
    // The session is ending: its signal has come, handled or not yet.
    bool sitzungEndet() const;
    void projektKopieren(); // the project database over the working copy
    // The save's steps and what they hand on (speichern).
    struct Speicherung;
    bool speichernVorbereiten(vb::Guard& g, const QString& titel); // false where the work may not be saved
    bool projektVergleichen(Speicherung& s); // held and compared, asked where changed; false: nothing is saved
    enum class Ersetzt { Ja, Nein, Verschoben };
    Ersetzt projektErsetzen(Speicherung& s); // Verschoben: another file took the project's name meanwhile
    // What was held and compared: all the save may displace. Throws where the
    // held file's state cannot be read.
    sys::Displaceable verdraengbar(const Speicherung& s) const;
    QString changedProjectText() const; // the question before a save overwrites another run's save
    QString unknownProjectText() const; // the same where this run cannot know what it took
    QString unreadableProjectText(const QString& warum) const; // the same where the project cannot be read
    // The state of the project this run took or last saved, kept beside the
    // working copy so that a run going on with it after an interruption
    // knows it: the digests the project may have without another run's
    // change (two while a save is landing), and the landings of saves not
    // cleared yet, whatever project the user's runs open meanwhile.
    QString standDatei() const;
    shell::Stand stand() const;
    // Whether the note can take the landing of a save of this run; where
    // not, the save does not begin and its box says why.
    bool landungNotierbar(Speicherung& s);
    QString landungNichtNotiertText(const QString& warum) const;
    // What saves cut off by their process's end left beside the project
    // database, seen to while no other run has it open.
    void projektResteAufraeumen();
    // Kept copies of other projects' runs, put aside beside the working copy.
    shell::AbgelegteKopien abgelegteKopien() const;
    QString fremdeKopieText(const QString& datenbank) const; // the kept copy is another project's
    QString beiseiteText(const QString& datenbank, const QString& abgelegt) const;
    static QString unterbrochenFrage(); // the interrupted run's question
    static QString keptText();          // what No to a save's question does
    static QString nichtGespeichertText(); // a save that did not land keeps the work
    QString projektUnveraendertText() const; // a save or compaction that replaced nothing
    // The check of a written project database before it takes a database's
    // place; what it finds is said naming datei, followed by folge.
    static sys::WrittenCheck geschriebenPruefung(const QString& datei, const QString& folge);
    QStringList andereBenutzer() const; // users of other runs on this project; throws when ADMIN cannot be read
    bool keinAndererLauf() const;       // known that no other run has this project open
    QString benutzerordner() const;     // the working copy's folder
    void benutzerordnerBereiten();      // made and checked once, then held open for the run
    void benutzerordnerZuruecknehmen(); // what this start made there, taken back
    QString sperrDatei() const;         // the run's lock file beside the working copy
    QString arbeitskopieText(const QString& grund) const; // the working copy cannot be made there
    // The steps of arbeitskopieOeffnen and what they hand on.
    struct Kopierstand {
        QString fehler;                   // why there is no working copy; the start ends with it
        bool frisch = false;              // copied from the project in this start
        bool beschaedigtBehalten = false; // the interrupted run's copy kept, found damaged
        bool unbeantwortet = false;       // the session ended while the question was open
        bool gestoppt = false;            // the session's end stopped the wait for the project
    };
    void kopierResteEntfernen();       // what copies cut off by their process's end left
    void kopieWaehlen(Kopierstand& k); // the interrupted run's copy kept, or a fresh one
    bool frischKopieren(Kopierstand& k);
    void kopieAufmachen(Kopierstand& k); // opened and checked; a damaged kept copy raises
    void laufzustandSetzen();            // the run state the other windows read
    Start startBeenden(const QString& fehler, bool freshCopy);
    void fatal(const QString& text);
    Start abbrechen();              // the start ends without a word: ADMIN handed back, the lock let go
    static QString uebergabeText(); // the hand-off message
    // The frame program's databases; what is wrong with them, or empty;
    // gesperrt: another program held one beyond the wait.
    QString rahmenOeffnen(bool* gesperrt);
    void archivWiederOeffnen(); // the frame database opened again where another file took its name
    void endProgram(int code);
    void freigeben(); // the run lock and the termination hook
    void laufzustandLoesen();

    Fenster& fenster_;
    QString projekt_, projektspfad_, bearbeiter_, dezimalpunkt_;
    int16_t sprache_ = 0;
    std::unique_ptr<db::Connection> cnnARCHIV_, cnnX_V_, cnnX_;
    std::optional<sys::FileState> archivStand_; // the frame database's file as cnnARCHIV_ opened it

    bool bogeaendert_ = false;
    bool borahmen_ = false;
    std::unique_ptr<sys::FileLock> runLock_; // one run per user's working copy
    std::unique_ptr<sys::HeldFolder> benutzerordner_;
    bool benutzerordnerGemacht_ = false; // made by this start
    bool sessionEnding_ = false;
    bool handedOff_ = false;        // ADMIN.PROG names this program
    bool workingCopyReady_ = false; // this run made or kept the working copy
    QString damagedCopy_;           // why the working copy failed its check; empty once it passed
    // The compacted work where it could not take the working copy's name:
    // what stands there is not this run's, and the save takes the work from here.
    std::unique_ptr<sys::Descriptor> gerettet_;
    QString nichtGelandetText_;     // what the compaction's box said of it
    QList<QByteArray> projectSeen_; // digests of the project database as this run took or last saved it; empty: unknown
    // The project database's file and rights as this run took it or last
    // saved it: a save gives them to what it writes, not those of whatever
    // stands at the name then (a restore as another user's 0600 file, a
    // link). Unknown: a save keeps the rights of what it replaces.
    std::optional<sys::FileState> projektdatei_;
    bool discarded_ = false;  // the user chose not to save at the close
    bool startFrame_ = false; // the close asks for the frame program
    bool unloading_ = false;
    bool unloaded_ = false;
    bool ended_ = false;
    int exitCode_ = 0;
};
