#pragma once

// The settings dialog of the section page: the section to draw, window and
// scales of picture 21, the display options of every kind of projected
// object (E9_1 to E9_5) and two grids, the label and projection shifts of
// the derived projections (A2) and the scales of the projected gauges (A3).
// OK stores everything in one transaction and leaves "OK" in the page's Tag;
// Abbrechen stores nothing and leaves the empty string.

#include "platform/vb/Variant.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QFrame;
class QKeyEvent;
class QPushButton;
class clsDATEN;
class clsFLX;
class mdiSEITE2;
namespace ui {
class CheckBox;
class ComboBox;
class FlexGrid;
class Label;
class OptionButton;
class PictureBox;
class TabControl;
class TextBox;
} // namespace ui

class frmKONTEXT21 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTabs = 7;

    // The dialog of the page seite, owned by the page's top-level window.
    explicit frmKONTEXT21(mdiSEITE2& seite);
    ~frmKONTEXT21() override;

    // Loads, shows modal and returns when the dialog has closed: what the
    // page's right click runs.
    static void ZEIGEN(mdiSEITE2& seite);

    // ---- events ------------------------------------------------------------
    void Form_Load();
    void Form_Resize();
    void Form_Unload();
    // Returns whether a key of the dialog's own was handled (and goes no further).
    bool Form_KeyDown(int KeyCode, int Shift);
    void cmdOK_Click();
    void cmdABBRECHEN_Click();
    void cboSAKT_Click();
    void cboSYMBOLE_Click();
    void chkBOHINC_Click();
    void chkBOVINC_Click();
    void msgFLX_DblClick(int Index);
    void msgFLX_KeyPress(int Index, int KeyAscii);
    void msgFLX_Click(int Index);
    void msgFLX_Scroll(int Index);
    void msgFLX_MouseMove(int Index, float X, float Y);
    void picFLX_MouseMove(int Index, float X, float Y);
    void txtFLX_KeyPress(int Index, int KeyAscii);

    // ---- controls ----------------------------------------------------------
    ui::TabControl* SSTab = nullptr;
    std::array<QFrame*, kTabs> fraREITER{};
    // Tab 0 "Schnitt".
    ui::ComboBox* cboSAKT = nullptr;
    ui::CheckBox* chkBOSNR = nullptr;
    ui::CheckBox* chkBOPKTNR = nullptr;
    ui::ComboBox* cboXMIN = nullptr;
    ui::ComboBox* cboXDIFF = nullptr;
    ui::TextBox* txtMX = nullptr;
    ui::ComboBox* cboYMIN = nullptr;
    ui::ComboBox* cboYDIFF = nullptr;
    ui::TextBox* txtMY = nullptr;
    // The label switch " Kennzeichnung" of tabs 1, 2, 3 and 5 (indexed by tab).
    std::array<ui::CheckBox*, kTabs> chkBOKEN{};
    // The date switch of tabs 2 ("Sondentyp"), 3 and 5, and the comment switch of tab 6.
    std::array<ui::CheckBox*, kTabs> chkBODAT{};
    // Tab 1 "PROFIL".
    ui::ComboBox* cboSYMBOLE = nullptr;
    ui::ComboBox* cboFARBEN = nullptr;
    ui::CheckBox *chkVV = nullptr, *chkGWV = nullptr, *chkPROV = nullptr, *chkSTSV = nullptr, *chkTPV = nullptr,
                 *chkKVV = nullptr, *chkBILDV = nullptr, *chkFDV = nullptr, *chkPRV = nullptr;
    // Tab 2 "VUNO".
    ui::Label* lblSM = nullptr;
    ui::TextBox* txtSM = nullptr;
    // Tab 3 "ZEP".
    ui::CheckBox* chkBOHINC = nullptr;
    ui::Label* lblVMH = nullptr;
    ui::TextBox* txtVMH = nullptr;
    ui::CheckBox* chkBOVINC = nullptr;
    ui::Label* lblVMV = nullptr;
    ui::TextBox* txtVMV = nullptr;
    // optBOV(1) "Verschiebungen", optBOV(0) "Raumlage".
    std::array<ui::OptionButton*, 2> optBOV{};
    // Tab 5 "Ganglinien".
    ui::CheckBox* chkBOHH = nullptr;
    ui::CheckBox* chkBOWM = nullptr;
    // Tab 6 "Punktmarkierungen".
    ui::CheckBox* chkBOMS = nullptr;
    // Grid 0 (shifts, tab 4) and grid 1 (gauge scales, tab 5) with their editors.
    std::array<ui::FlexGrid*, 2> msgFLX{};
    std::array<ui::TextBox*, 2> txtFLX{};
    std::array<ui::PictureBox*, 2> picFLX{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdABBRECHEN = nullptr;

    // ---- state (read by tests) ---------------------------------------------
    clsFLX* engine(int index) const { return FLX_.at(size_t(index)).get(); }
    int16_t gewaehlterSchnitt() const { return SAKT_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void aufbauen();
    // aufbauen's parts, in the order the controls are made.
    void reiterSchnitt(QWidget* p);
    void reiterProfil(QWidget* p);
    void reiterSondierung(QWidget* p);
    void reiterInklinometer(QWidget* p);
    void reiterGanglinien(QWidget* p);
    void rasterAnlegen();
    void reiterPunktmarken(QWidget* p);
    void knoepfeAnlegen();
    void rasterAufbauen(int Index);
    void SKALENAUSWAHL();
    void LEERPROZEDUR() {}
    bool editierbar(int Index) const;
    // The scales that cannot be drawn with when not above 0: the first such
    // value is named to the user, its tab shown; false when one is found.
    bool massstaebePruefen();
    // Writes everything; false when a write failed (the accessor has said why).
    bool speichern();

    mdiSEITE2& seite_;
    // G0, E3, E9_1 .. E9_5, A1, A2, A3.
    std::unique_ptr<clsDATEN> G0_, E3_, E9_1_, E9_2_, E9_3_, E9_4_, E9_5_, A1_, A2_, A3_;
    std::array<std::unique_ptr<clsFLX>, 2> FLX_;
    // The candidate lists of the four axis lists.
    vb::VariantList lxmin_, lxdiff_, lymin_, lydiff_;
    // The extents of G0 row 21 as read at loading.
    float XMIN_ = 0, XMAX_ = 0, YMIN_ = 0, YMAX_ = 0;
    int16_t SAKT_ = 0;
    int16_t SYMBOLE_ = 0, FARBEN_ = 0, BOV_ = 0;
    QKeyEvent* letzteTaste_ = nullptr;
    QPointer<QObject> letzterEmpfaenger_;
};
