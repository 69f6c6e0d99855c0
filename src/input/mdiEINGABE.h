#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "input/Eingabemodell.h"
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QFrame;
class clsDATEN;
class clsFLX;
namespace ui {
class ComboBox;
class FlexGrid;
class Label;
class PictureBox;
class TabControl;
class TextBox;
} // namespace ui

// The record input window: one record (a row of E1) with its label and
// comment in the header and its data on eight tabs, the general data and
// seven grids, each driven by its own grid engine. The main window shows it
// (empty for a new record), calls OEFFNEN to fill it from a stored record
// and OK to write it back, and closes it after a save or a discard.
class mdiEINGABE : public QWidget, public input::Eingabemodell {
    Q_OBJECT
public:
    static constexpr int kTabs = 8;

    explicit mdiEINGABE(input::Hauptbefehle& befehle, QWidget* parent = nullptr);
    ~mdiEINGABE() override;

    // ---- members the main window calls -------------------------------------
    // Writes the window's content as record AKTID, all of it or nothing: true
    // only when every write succeeded. On false the database is as before and
    // the window keeps what the user typed.
    bool OK(int32_t& AKTID);
    // Fills the window from record AKTID and completes the grids.
    void OEFFNEN(int32_t AKTID);
    // A save is running (input to the window is held back meanwhile).
    bool saving() const { return saving_; }

    // ---- controls ----------------------------------------------------------
    QFrame* fraKEN = nullptr;
    ui::Label* lblKEN = nullptr;
    ui::TextBox* txtKEN = nullptr;
    ui::Label* lblKOM = nullptr;
    ui::TextBox* txtKOM = nullptr;
    ui::TabControl* SSTab = nullptr;
    std::array<QFrame*, kTabs> fraREITER{};
    // Tab 0: plan window and output kind.
    ui::Label* lblRWMIN = nullptr;
    ui::TextBox* txtRWMIN = nullptr;
    ui::Label* lblRWMAX = nullptr;
    ui::TextBox* txtRWMAX = nullptr;
    ui::Label* lblHWMIN = nullptr;
    ui::TextBox* txtHWMIN = nullptr;
    ui::Label* lblHWMAX = nullptr;
    ui::TextBox* txtHWMAX = nullptr;
    ui::Label* lblBOS = nullptr;
    ui::ComboBox* cboBOS = nullptr;
    // Tabs 1 to 7: grid i on tab i + 1 (msgFLX ...) with its editors and
    // row buttons; besides these the copy and paste buttons.
    std::array<QWidget*, kGrids> cmdK{}, cmdE{};

    // ---- state (read by tests and by the input graphics) --------------------
    clsFLX& engine(int index) const { return *FLX_.at(index); }
    bool verfuegbar(Geschwister g) const { return BOMDB_[g]; }
    const QList<int32_t>& idListe(Geschwister g) const { return ID_[g]; }
    const QStringList& kenListe(Geschwister g) const { return KEN_[g]; }
    const QStringList& artListe() const { return ART_; }
    int16_t sprache() const { return SPRACHE_; }

    // ---- events ------------------------------------------------------------
    void Form_Load();
    void Form_Resize();
    void Form_KeyDown(int KeyCode, int Shift);
    void Form_Unload();
    void msgFLX_DblClick(int Index) override;
    void msgFLX_KeyPress(int Index, int KeyAscii) override;
    void msgFLX_Click(int Index) override;
    void msgFLX_MouseDown(int Index, int Button, int Shift, float X, float Y) override;
    void msgFLX_MouseUp(int Index, int Button, int Shift, float X, float Y) override;
    void msgFLX_MouseMove(int Index, int Button, int Shift, float X, float Y) override;
    void msgFLX_Scroll(int Index) override;
    void picFLX_MouseMove(int Index, int Button, int Shift, float X, float Y) override;
    void txtFLX_KeyPress(int Index, int KeyAscii) override;
    void cmdH_Click(int Index) override;
    void cmdW_Click(int Index) override;
    void cmdK_Click(int Index);
    void cmdE_Click(int Index);
    void cboBOS_Click();
    void txtKEN_Validate(bool& Cancel);

    // ---- completion and choice lists ----------------------------------------
    void ERGAENZEN();
    void AUSWAHLLISTEN(int Index);

protected:
    void ereignis(const std::function<void()>& f) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildControls();
    void complete(int grid, Geschwister g, clsDATEN& acc);
    void completeInclinometers();
    void numberSections();
    void commitEditors();
    bool keypadDecimal(QObject* receiver, QKeyEvent* e);
    int focusedGrid() const;
    bool writeRecord(int32_t AKTID, ui::FlexGrid& schnitte, ui::FlexGrid& projektionen);
    void writeDisplayDefaults(int32_t AKTID, bool& ok, const std::function<void(const std::function<bool()>&)>& step);
    void saveFailed();
    void projektionenDekodieren();

    int16_t SPRACHE_ = 3;
    // E1, E2, ... E8, E9_1 ... E9_5, E10
    std::array<std::unique_ptr<clsDATEN>, 14> DT_;
    bool saving_ = false;
    bool validating_ = false;
    const QEvent* lastKey_ = nullptr;
    QPointer<QWidget> lastKeyReceiver_;
    bool unloaded_ = false;
};
