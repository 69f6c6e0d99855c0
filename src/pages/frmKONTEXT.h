#pragma once

// The page-layout dialog "Kontextmenü Seite", shared by all pages: page
// colour, picture colour, header/footer and page numbering. A click on a page
// outside its picture fills it with that page's layout and shows it modeless;
// OK hands the layout to the main window's active child window when that is
// a page, and closes the dialog. It stores nothing.

#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>

class QFrame;
class QGroupBox;
class QMdiArea;
class QPushButton;
namespace ui {
class CheckBox;
class CommonDialog;
} // namespace ui

class frmKONTEXT : public QDialog {
    Q_OBJECT
public:
    // The loaded dialog; loads it (Form_Load) on the first access.
    static frmKONTEXT& laden();
    // The loaded dialog, or null when it is not loaded.
    static frmKONTEXT* geladen();

    // What a page's click outside its picture runs: writes the page's
    // switches as "1"/"0" into the check boxes' tags and its colours into the
    // colour dialogs, then shows the dialog modeless as a tool window of
    // besitzer (the main window; null: none) and sets the boxes. Only this
    // sets them: a later activation keeps what the user changed.
    static void ZEIGEN(QWidget& seite, QWidget* besitzer, bool BOKF, bool BOKFS, int32_t farbeSeite, int32_t farbeBild);

    ~frmKONTEXT() override;

    // ---- events ------------------------------------------------------------
    void chkBOKF_Click();
    void cmdFARBEN_Click(int Index);
    void Form_Activate();
    void Form_Load();
    void Form_Resize();
    void cmdOK_Click();
    void cmdABBRECHEN_Click();

    // ---- controls ----------------------------------------------------------
    QGroupBox* fraSKALEN = nullptr;
    std::array<QPushButton*, 2> cmdFARBEN{};
    ui::CheckBox* chkBOKF = nullptr;
    ui::CheckBox* chkBOKFS = nullptr;
    std::array<ui::CommonDialog*, 2> cdlFARBEN{};
    QFrame* fraSCHALTFLAECHEN = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdABBRECHEN = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    frmKONTEXT();
    // frmMAIN.ActiveForm: the current child window of the main window's MDI
    // area that the opening page lives in.
    QWidget* aktivesFenster() const;
    void entladen();

    QPointer<QMdiArea> bereich_;
    QPointer<QWidget> seite_; // the opening page, when it lives in no MDI area
};
