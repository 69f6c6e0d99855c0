#pragma once

#include "input/Eingabemodell.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QFrame;
class QGroupBox;
class QPushButton;
class QRubberBand;
class clsDATEN;
class clsFLX;
class clsGRAFIK;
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

// The input graphics window: the active record's grids on a panel that
// floats over a picture in millimetres, on which positions are taken with
// the mouse, either over the record's plan ("Eingabegrafik") or over a
// scanned plan calibrated by two reference points ("DIGIT").
class mdiEGRAFIK : public QWidget, public input::Eingabemodell {
    Q_OBJECT
public:
    static constexpr int kTabs = 8;
    static constexpr int kElemente = 15;

    explicit mdiEGRAFIK(input::Hauptbefehle& befehle, QWidget* parent = nullptr);
    ~mdiEGRAFIK() override;

    // ---- controls ----------------------------------------------------------
    ui::PictureBox* picEGRAFIK = nullptr;
    QFrame* fraEGRAFIK = nullptr; // the floating panel
    ui::TabControl* SSTab = nullptr;
    std::array<QFrame*, kTabs> fraREITER{};
    QFrame* fraSCHALTFLAECHEN = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdABBRECHEN = nullptr;
    // Tab 0.
    QGroupBox* fraEIN = nullptr;
    std::array<ui::OptionButton*, 2> optEIN{};
    QGroupBox* fraMINMAX = nullptr;
    ui::Label* lblXMIN = nullptr;
    ui::Label* lblXMAX = nullptr;
    ui::Label* lblYMIN = nullptr;
    ui::Label* lblYMAX = nullptr;
    ui::TextBox* txtXMIN = nullptr;
    ui::TextBox* txtXMAX = nullptr;
    ui::TextBox* txtYMIN = nullptr;
    ui::TextBox* txtYMAX = nullptr;
    QGroupBox* fraGRAFIK = nullptr;
    ui::Label* lblDATEI = nullptr;
    ui::ComboBox* cboGRAFIK = nullptr;
    QGroupBox* fraEINGABE = nullptr;
    std::array<ui::OptionButton*, 5> optAUSWAHL{};
    ui::Label* lblBOS = nullptr;
    ui::ComboBox* cboBOS = nullptr;
    // Tabs 1 to 7: the display check boxes in a frame beside the grid.
    std::array<QGroupBox*, kTabs> fraELEMENTE{};
    std::array<ui::CheckBox*, kElemente> chkELEMENTE{};

    // ---- window state --------------------------------------------------------
    clsFLX& FLX(int i) const { return *FLX_.at(i); }
    clsDATEN& DATEN_E1() const { return *DATEN_.at(dE1); }
    clsDATEN& DATEN_E2() const { return *DATEN_.at(dE2); }
    clsDATEN& DATEN_E3() const { return *DATEN_.at(dE3); }
    clsDATEN& DATEN_E4() const { return *DATEN_.at(dE4); }
    clsDATEN& DATEN_E5() const { return *DATEN_.at(dE5); }
    clsDATEN& DATEN_E6() const { return *DATEN_.at(dE6); }
    clsDATEN& DATEN_E7() const { return *DATEN_.at(dE7); }
    clsDATEN& DATEN_E8() const { return *DATEN_.at(dE8); }
    clsDATEN& DATEN_E9_1() const { return *DATEN_.at(dE9_1); }
    clsDATEN& DATEN_E9_2() const { return *DATEN_.at(dE9_2); }
    clsDATEN& DATEN_E9_3() const { return *DATEN_.at(dE9_3); }
    clsDATEN& DATEN_E9_4() const { return *DATEN_.at(dE9_4); }
    clsDATEN& DATEN_E9_5() const { return *DATEN_.at(dE9_5); }
    clsDATEN& DATEN_E10() const { return *DATEN_.at(dE10); }
    clsDATEN& DATEN_A1() const { return *DATEN_.at(dA1); }
    clsDATEN& DATEN_G0() const { return *DATEN_.at(dG0); }
    // Sibling accessors: null when the database is missing.
    clsDATEN* DATEN_TESKARO() const { return MDB_[TESKARO].get(); }
    clsDATEN* DATEN_VUNO() const { return MDB_[VUNO].get(); }
    clsDATEN* DATEN_ZEP() const { return MDB_[ZEP].get(); }
    clsDATEN* DATEN_MILVANE() const { return MDB_[MILVANE].get(); }
    clsDATEN* DATEN_ZEP_E2() const { return ZEPE2_.get(); }
    clsDATEN* DATEN_ZEP_E3() const { return ZEPE3_.get(); }
    clsDATEN* DATEN_ZEP_A2() const { return ZEPA2_.get(); }
    clsDATEN* DATEN_MILVANE_E9() const { return MILE9_.get(); }
    bool BOTESKARO() const { return BOMDB_[TESKARO]; }
    bool BOVUNO() const { return BOMDB_[VUNO]; }
    bool BOZEP() const { return BOMDB_[ZEP]; }
    bool BOMILVANE() const { return BOMDB_[MILVANE]; }
    const QList<int32_t>& IDTESKARO() const { return ID_[TESKARO]; }
    const QList<int32_t>& IDVUNO() const { return ID_[VUNO]; }
    const QList<int32_t>& IDZEP() const { return ID_[ZEP]; }
    const QList<int32_t>& IDMILVANE() const { return ID_[MILVANE]; }
    const QStringList& KENTESKARO() const { return KEN_[TESKARO]; }
    const QStringList& KENVUNO() const { return KEN_[VUNO]; }
    const QStringList& KENZEP() const { return KEN_[ZEP]; }
    const QStringList& KENMILVANE() const { return KEN_[MILVANE]; }
    // Series labels of MILVANE record i by series number j; empty outside
    // the table (also when the series table is unset).
    QString KENMGLISTE(int j, int i) const;
    // Highest series number of MILVANE record i; -1 when unset.
    int MGMAX(int i) const;
    bool reihenGesetzt() const { return !REIHEN_.isEmpty(); }
    const QStringList& artListe() const { return ART_; }

    int32_t AKTID = 0;
    int16_t IDOBJEKT = 0;
    std::unique_ptr<clsGRAFIK> BILDPLAN;
    std::unique_ptr<clsGRAFIK> BILDDIGIT;
    int16_t ZI = 0, ZJ = 0;
    int AKTFLX = -1;
    float XGRIFF = 0, YGRIFF = 0; // grab point of the panel (twips)
    QString GRAFIKPFAD;
    float WXMIN = 0, WXMAX = 0, WYMIN = 0, WYMAX = 0;
    float PXMIN = 0, PXMAX = 0, PYMIN = 0, PYMAX = 0;
    int16_t RICHTUNGX = 0, RICHTUNGY = 0;
    float RANDL = 0, RANDR = 0, RANDO = 0, RANDU = 0;
    bool BOREF1 = false, BOREF2 = false;

    // Mode "DIGIT" is chosen (else "Eingabegrafik").
    bool digit() const;
    // The surface of the current mode, null while none is valid (DIGIT
    // before a successful calibration).
    clsGRAFIK* aktuelleFlaeche() const;
    // The panel's outline while it is dragged (null otherwise).
    QRubberBand* umriss() const { return umriss_; }

    // ---- loading, keys, closing ------------------------------------------------
    // IDOBJEKT: the picture number of the calling picture.
    void Form_Load(int16_t idObjekt = 11);
    void Form_KeyDown(int KeyCode, int Shift);
    void Form_Unload();
    void cmdABBRECHEN_Click();
    void cboBOS_Click();
    void chkELEMENTE_Click(int Index);

    // ---- modes, calibration, drawing -------------------------------------------
    void EINGABEMODUS();
    void GRAFIKPLAN();
    void GRAFIKDIGIT();
    void ELEMENTE(clsGRAFIK& BILD);
    void optEIN_Click(int Index);
    void optAUSWAHL_Click(int Index);
    void cboGRAFIK_Click();

    // ---- mouse on the picture and panel dragging ---------------------------------
    void picEGRAFIK_MouseMove(int Button, int Shift, float X, float Y);
    void picEGRAFIK_MouseUp(int Button, int Shift, float X, float Y);
    void fraEGRAFIK_MouseDown(int Button, int Shift, float X, float Y);
    // Drops of the dragged panel, X and Y in the coordinates of the control
    // dropped on (the picture: millimetres; the others: twips).
    void Form_DragDrop(float X, float Y);
    void picEGRAFIK_DragDrop(float X, float Y);
    void fraEGRAFIK_DragDrop(float X, float Y);
    void fraREITER_DragDrop(int Index, float X, float Y);
    void SSTab_DragDrop(float X, float Y);
    void msgFLX_DragDrop(int Index, float X, float Y);
    void fraEIN_DragDrop(float X, float Y);
    void fraEINGABE_DragDrop(float X, float Y);
    void fraMINMAX_DragDrop(float X, float Y);
    void fraGRAFIK_DragDrop(float X, float Y);

protected:
    void ereignis(const std::function<void()>& f) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    enum Daten { dE1, dE2, dE3, dE4, dE5, dE6, dE7, dE8, dE9_1, dE9_2, dE9_3, dE9_4, dE9_5, dE10, dA1, dG0, kDaten };

    void buildControls();
    void buildTab0();
    void buildElemente();
    // The extent boxes as numbers; false (with a notice) when a box that
    // is needed holds no number or a span is not positive.
    bool ausdehnungLesen(bool xmin, bool xmax, bool ymin, bool ymax);
    bool kalibrieren();
    void reiterSchalten(bool an);
    void kalibrierungVerwerfen();
    void ordnerLesen();
    void flaecheEinrichten(clsGRAFIK& b, int16_t bild, const QString& format);
    void ablegen(QWidget* ziel, float X, float Y);
    QWidget* ablageZiel(QWidget* w) const;
    void ziehen(const QPoint& global);
    void loslassen(const QPoint& global);

    std::array<std::unique_ptr<clsDATEN>, kDaten> DATEN_;
    std::unique_ptr<clsDATEN> ZEPA2_;
    bool digitGueltig_ = false; // BILDDIGIT holds a valid calibration
    bool unloaded_ = false;
    bool geladen_ = false;
    QRubberBand* umriss_ = nullptr;

    // Record panel
public:
    void OEFFNEN();
    void ERGAENZEN();
    void cmdOK_Click();
    void AUSWAHLLISTEN(int Index);
    void msgFLX_DblClick(int Index) override;
    void msgFLX_KeyPress(int Index, int KeyAscii) override;
    void msgFLX_Click(int Index) override;
    void msgFLX_Scroll(int Index) override;
    void txtFLX_KeyPress(int Index, int KeyAscii) override;
    void cmdH_Click(int Index) override;
    void cmdW_Click(int Index) override;
    void msgFLX_MouseMove(int Index, int Button, int Shift, float X, float Y) override;
    void picFLX_MouseMove(int Index, int Button, int Shift, float X, float Y) override;
    void SSTab_Click();

private:
    clsDATEN& tabelle(const QString& name);
    bool speichern();
    bool speichert_ = false;
    // end of record panel
};
