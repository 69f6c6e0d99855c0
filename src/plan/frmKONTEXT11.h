#pragma once

// The settings dialog of the plan picture (picture 11) "Kontextmenü
// Diagramm": the window of the plan (lower bound and range of eastings and
// northings), the reductions taken off them, the scale (site-plan page only)
// and the kinds of elements drawn. OK checks the input, stores everything in
// one transaction (G0 row 11, the element flags of E2 and E9_5) and has the
// page redraw; Abbrechen stores nothing.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QFrame;
class QGroupBox;
class QKeyEvent;
class QPushButton;
class Seitenfenster;
class clsDATEN;
namespace ui {
class CheckBox;
class ComboBox;
class Label;
class TabControl;
class TextBox;
} // namespace ui

class frmKONTEXT11 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kElemente = 14;

    // The dialog of the page seite (the site-plan page or the input page),
    // owned by the page's top-level window.
    explicit frmKONTEXT11(Seitenfenster& seite);
    ~frmKONTEXT11() override;

    // Loads, shows modal and returns when the dialog has closed: what a plan
    // page's right button on its picture runs.
    static void ZEIGEN(Seitenfenster& seite);

    // ---- events ------------------------------------------------------------
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    void cmdOK_Click();
    void cmdABBRECHEN_Click();

    // ---- controls ----------------------------------------------------------
    ui::TabControl* SSTab1 = nullptr;
    QFrame* fraREITER = nullptr;
    QFrame* fraELEMENTE = nullptr;
    ui::Label* lblXACHSE = nullptr;
    ui::Label* lblXMIN = nullptr;
    ui::ComboBox* cboXMIN = nullptr;
    ui::Label* lblDEX = nullptr;
    ui::Label* lblXDIFF = nullptr;
    ui::ComboBox* cboXDIFF = nullptr;
    ui::Label* lblXMOD = nullptr;
    ui::TextBox* txtXMOD = nullptr;
    ui::Label* lblYACHSE = nullptr;
    ui::Label* lblYMIN = nullptr;
    ui::ComboBox* cboYMIN = nullptr;
    ui::Label* lblDEY = nullptr;
    ui::Label* lblYDIFF = nullptr;
    ui::ComboBox* cboYDIFF = nullptr;
    ui::Label* lblYMOD = nullptr;
    ui::TextBox* txtYMOD = nullptr;
    QGroupBox* fraM = nullptr;
    ui::Label* lblM = nullptr;
    ui::TextBox* txtM = nullptr;
    std::array<ui::CheckBox*, kElemente> chkELEMENTE{};
    QFrame* fraSCHALTFLAECHEN = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdABBRECHEN = nullptr;

    // ---- state (read by tests) ---------------------------------------------
    // Working for the site-plan page (else the input page).
    bool lageplan() const { return lageplan_; }
    // The text in which held numbers are shown and preselected: the shortest
    // that reads back as the same single-precision number, plain digits below
    // 1E+15, the locale's decimal separator.
    static QString zahlText(float wert);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void aufbauen();
    void SKALENAUSWAHL();
    // Tells the user what is wrong with the input, on the tab "Skalen" with
    // the control focused; always false.
    bool melden(QWidget* control, const QString& de, const QString& en);
    // Writes everything; false when a write failed (the accessor has said why).
    bool speichern(float XMIN, float XMAX, float YMIN, float YMAX, float ZMIN, float ZMAX, bool mLeer, float M);

    QPointer<Seitenfenster> seite_;
    bool lageplan_ = false;
    std::unique_ptr<clsDATEN> G0_, E2_, E9_5_;
    std::vector<int32_t> lxmin_, lxdiff_, lymin_, lydiff_;
    // G0 row 11 as read: the window in site coordinates and the reductions.
    float gXMIN_ = 0, gXMAX_ = 0, gYMIN_ = 0, gYMAX_ = 0, gZMIN_ = 0, gZMAX_ = 0;
    // The window as the lists show it: the bounds less the reductions.
    float XMIN_ = 0, XMAX_ = 0, YMIN_ = 0, YMAX_ = 0;
};
