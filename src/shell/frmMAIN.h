#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class RecordInput;
class frmANZEIGEN;
class mdiAUTOSTART;
namespace db {
class Connection;
class Recordset;
} // namespace db
namespace sys {
class RunLock;
}
namespace ui {
class CommonDialog;
class StatusBar;
} // namespace ui

// The main window: owns the run from the start-up (hand-off from the frame
// program, working copy) to the end (copy-back, hand-back).
class frmMAIN : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMAIN(QWidget* parent = nullptr);
    ~frmMAIN() override;

    // The main window of the run (null before it exists).
    static frmMAIN* instance();

    // ---- run state -------------------------------------------------------
    QString BENUTZER() const;
    QString DATENBANKPFAD() const;
    void setDATENBANKPFAD(const QString& path);
    QString XMDBPFAD() const;          // creates its two folders when missing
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

    // The main window Tag protocol of the record dialogs.
    QString Tag;

    // The program folder (the executable's, or the run state's when set),
    // the project database, the template and the frame program.
    static QString programFolder();
    QString projectDatabase() const;
    QString compactionTemporary() const; // the compaction's file beside the working copy
    static QString templateDatabase();
    static QString frameProgram();
    static bool isDeveloperRun();

    // ---- windows and controls ------------------------------------------
    QMdiArea* mdiArea() const { return mdiArea_; }
    ui::StatusBar* stbMAIN = nullptr;
    ui::CommonDialog* cdlDRUCKEN = nullptr;
    ui::CommonDialog* cdlHILFE = nullptr;
    mdiAUTOSTART* startScreen() const;
    QMdiSubWindow* startScreenWindow() const;
    QAction* menuItem(const QString& name) const;   // mnuDATEI ... mnuINFO
    QMenu* menu(const QString& name) const;         // mnuDATEI, mnuAUSWERTEN, mnuEXTRAS, mnuWERKZEUGE, mnuFRAGEZEICHEN

    // The drawing tool Tag (mnuWERKZEUGE): "TEXT", "POLYGON", "KREIS" or "".
    QString toolTag() const;
    void setToolTag(const QString& tool);

    // Windows of later subsystems (tools, page switcher...) register how
    // they are shown; the menu items call them by name.
    using WindowOpener = std::function<void(frmMAIN&)>;
    static void setWindowOpener(const QString& name, WindowOpener opener);
    // The output pages of later subsystems, loaded by name ("mdiESEITE1",
    // "mdiSEITE1"): the loader builds the page as a hidden child window, draws
    // it and returns it (null when it cannot). The program registers them.
    using PageLoader = std::function<QMdiSubWindow*(frmMAIN&)>;
    static void setPageLoader(const QString& name, PageLoader loader);
    // The evaluation of the selected record (true when every write succeeded).
    using Evaluation = std::function<bool(frmMAIN&)>;
    static void setEvaluation(Evaluation evaluation);
    // How the record input window is made (File/Neu, File/Öffnen).
    static void setRecordInputFactory(std::function<std::unique_ptr<RecordInput>()> factory);
    // The open record input window (null when none).
    RecordInput* recordInput() const { return input_.get(); }

    // ---- events --------------------------------------------------------
    // The start-up. false: a fatal check ended the run (the program ends).
    bool Form_Load();
    // The end of the desktop session (log-out, SIGTERM, SIGHUP): the run
    // ends as a close with the session-end reason, once open boxes are gone.
    void endSession();
    // Close request: reason 0 close box, 1 by program, 2 session end, 3 task manager.
    void Form_QueryUnload(int& cancel, int reason);
    void Form_Unload();

    void mnuNEU_Click();
    void mnuOEFFNEN_Click();
    void mnuAUSWAHL_Click();
    void mnuEXPIMP_Click();
    void mnuLOESCHEN_Click();
    void mnuSPEICHERN_Click();
    void mnuSCHLIESSEN_Click();
    void mnuBEENDEN_Click();
    void mnuAUSWERTEN_Click();
    void mnuEINGABEGRAFIK_Click();
    void mnuBERECHNEN_Click();
    void mnuNEUBERECHNEN_Click();
    void mnuEXTRAS_Click();
    void mnuTEXT_Click();
    void mnuPOLYGON_Click();
    void mnuKREIS_Click();
    void mnuKOMPRIMIEREN_Click();
    void mnuFRAGEZEICHEN_Click();
    void mnuHILFE_Click();
    void mnuREADME_Click();
    void mnuHINWEISE_Click();
    void mnuINFO_Click();
    void stbMAIN_PanelClick(int panel);
    void stbMAIN_MouseDown(int button, int shift, double x, double y);

    // Panel 6: the selected records.
    void DATENSATZANZEIGE();
    // The page switcher while it is open.
    frmANZEIGEN* pageSwitcher() const;

    // ---- end of the run ------------------------------------------------
    bool ended() const { return ended_; }
    int exitCode() const { return exitCode_; }
    bool isUnloading() const { return unloading_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void finishSessionEnd();
    bool showInputWindow();
    void endInput();
    void saveRecord(const QString& title);
    void closePages();
    QMdiSubWindow* loadPage(const QString& name);
    void showPage(QMdiSubWindow* page);
    void showPagePanels();
    void progress(bool visible, float value = 0);
    void printPages();
    void saveScreenshot();
    void sendToDocument();
    void setRecordMenus(bool enabled);
    void buildMenus();
    void buildStatusBar();
    void setEnglishCaptions();
    bool findHandOffRow(db::Recordset& rs);
    void handBack();
    QString changedProjectText() const; // the question before a save overwrites another run's save
    void fatal(const QString& text);
    void endProgram(int code);
    void showWindow(const QString& name);
    void openDocument(const QString& file, const QString& title);
    QString caption(const QString& item) const;

    QMdiArea* mdiArea_ = nullptr;
    QPointer<mdiAUTOSTART> startScreen_;
    QPointer<QMdiSubWindow> startWindow_;
    QPointer<frmANZEIGEN> switcher_;

    QString projekt_, projektspfad_, bearbeiter_, dezimalpunkt_;
    int16_t sprache_ = 0;
    std::unique_ptr<db::Connection> cnnARCHIV_, cnnX_V_, cnnX_;

    bool bogeaendert_ = false;
    bool borahmen_ = false;
    std::unique_ptr<RecordInput> input_;
    bool saving_ = false;
    std::unique_ptr<sys::RunLock> runLock_; // one run per user's working copy
    bool sessionEnding_ = false;
    bool handedOff_ = false;        // ADMIN.PROG names this program
    bool workingCopyReady_ = false; // this run made or kept the working copy
    QString damagedCopy_;           // why the working copy failed its check; empty once it passed
    QByteArray projectSeen_;        // digest of the project database as this run last took or saved it
    bool discarded_ = false;        // the user chose not to save at the close
    bool startFrame_ = false;       // the close asks for the frame program
    int closeReason_ = 0;
    bool unloading_ = false;
    bool unloaded_ = false;
    bool ended_ = false;
    int exitCode_ = 0;
};
