#pragma once

#include "graphics/Werkzeugart.h"
#include "shell/Menuepunkt.h"
#include "shell/ProgramParts.h"
#include "shell/Programmlauf.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class RecordInput;
class frmANZEIGEN;
class mdiAUTOSTART;
namespace ui {
class CommonDialog;
class StatusBar;
} // namespace ui

// The main window: menus, status bar and child windows of the run it holds.
class frmMAIN : public QMainWindow, private Programmlauf::Fenster {
    Q_OBJECT
public:
    explicit frmMAIN(shell::ProgramParts& parts, QWidget* parent = nullptr);
    ~frmMAIN() override;

    // ---- run state (the run's, shown through its window) ------------------
    Programmlauf& lauf() { return lauf_; }
    const Programmlauf& lauf() const { return lauf_; }
    QString BENUTZER() const { return lauf_.BENUTZER(); }
    QString DATENBANKPFAD() const { return lauf_.DATENBANKPFAD(); }
    void setDATENBANKPFAD(const QString& path) { lauf_.setDATENBANKPFAD(path); }
    QString XMDBPFAD() const { return lauf_.XMDBPFAD(); }
    QString PROJEKT() const { return lauf_.PROJEKT(); }
    QString PROJEKTSPFAD() const { return lauf_.PROJEKTSPFAD(); }
    QString BEARBEITER() const { return lauf_.BEARBEITER(); }
    int16_t SPRACHE() const { return lauf_.SPRACHE(); }
    QString DEZIMALPUNKT() const { return lauf_.DEZIMALPUNKT(); }
    db::Connection* cnnX() const { return lauf_.cnnX(); }
    db::Connection* cnnX_V() const { return lauf_.cnnX_V(); }
    bool BOGEAENDERT() const { return lauf_.BOGEAENDERT(); }
    void setBOGEAENDERT(bool changed) { lauf_.setBOGEAENDERT(changed); }
    bool BORAHMEN() const { return lauf_.BORAHMEN(); }

    // The main window Tag protocol of the record dialogs.
    QString Tag;

    static QString programFolder() { return Programmlauf::programFolder(); }
    QString projectDatabase() const { return lauf_.projectDatabase(); }
    QString compactionTemporary() const { return lauf_.compactionTemporary(); }
    static QString templateDatabase() { return Programmlauf::templateDatabase(); }
    static QString frameProgram() { return Programmlauf::frameProgram(); }
    static bool isDeveloperRun() { return Programmlauf::isDeveloperRun(); }

    // ---- windows and controls ------------------------------------------
    QMdiArea* mdiArea() const { return mdiArea_; }
    ui::StatusBar* stbMAIN = nullptr;
    ui::CommonDialog* cdlDRUCKEN = nullptr;
    ui::CommonDialog* cdlHILFE = nullptr;
    mdiAUTOSTART* startScreen() const;
    QMdiSubWindow* startScreenWindow() const;
    // The menu item (never null); a menu's item is the one on its parent menu.
    QAction* menuItem(shell::Menuepunkt item) const { return menuItems_[size_t(item)]; }
    // The menu of mnuDATEI, mnuAUSWERTEN, mnuEXTRAS, mnuWERKZEUGE,
    // mnuFRAGEZEICHEN (null for an item that opens no menu).
    QMenu* menu(shell::Menuepunkt item) const;

    // The drawing tool Tag (the Tag of mnuWERKZEUGE), typed: the tool the
    // pages feed with mouse input; none while no tool takes it.
    std::optional<graphics::Werkzeugart> werkzeug() const { return werkzeug_; }
    void setWerkzeug(std::optional<graphics::Werkzeugart> art) { werkzeug_ = art; }

    // What the main window gets from the subsystems built on it.
    shell::ProgramParts& parts() const { return parts_; }
    // The open record input window (null when none).
    RecordInput* recordInput() const { return input_.get(); }

    // ---- events --------------------------------------------------------
    // The start-up. false: a fatal check ended the run (the program ends).
    bool Form_Load();
    // The desktop session's log-out through its session manager, taken as
    // SIGTERM and SIGHUP are: the run ends as a close with the session-end
    // reason, once open boxes are gone.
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
    bool ended() const { return lauf_.ended(); }
    int exitCode() const { return lauf_.exitCode(); }
    bool isUnloading() const { return lauf_.isUnloading(); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // Programmlauf::Fenster
    QString titel(shell::Menuepunkt menuepunkt) const override { return caption(menuepunkt); }
    void sitzungBeenden() override;

    bool showInputWindow();
    void endInput();
    void saveRecord(const QString& title);
    void closePages();
    QMdiSubWindow* loadPage(shell::Page page);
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
    void showWindow(shell::Window window);
    void openDocument(const QString& file, const QString& title);
    // The menu item's caption as the menu holds it, access-key marker
    // included ("&Berechnen"): the title of its command's boxes.
    QString caption(shell::Menuepunkt item) const;

    QMdiArea* mdiArea_ = nullptr;
    std::array<QAction*, shell::kMenuepunkte> menuItems_{};
    std::optional<graphics::Werkzeugart> werkzeug_;
    QPointer<mdiAUTOSTART> startScreen_;
    QPointer<QMdiSubWindow> startWindow_;
    QPointer<frmANZEIGEN> switcher_;
    std::map<shell::Page, QPointer<QMdiSubWindow>> pages_; // the pages loaded, while they live

    shell::ProgramParts& parts_;
    Programmlauf lauf_;
    std::unique_ptr<RecordInput> input_; // goes before the run's connections
    bool saving_ = false;
    int closeReason_ = 0;
};
