#pragma once

// The polyline tool "Polygon": a polyline with optional point symbols, point
// numbers, a label and arrows on the page picture it was opened over. Its
// points are collected in a grid driven by the grid engine; each release of
// the left button over the page appends a row, and points can be typed,
// inserted and removed. "Übernehmen" stores the polyline as one G2_1 row with
// one G2_2 row per point.

#include "tools/Werkzeug.h"

#include <QList>

#include <cstdint>
#include <memory>

class QGroupBox;
class QPushButton;
class clsDATEN;
class clsFLX;
namespace ui {
class ComboBox;
class FlexGrid;
class PictureBox;
class TextBox;
} // namespace ui

class frmPOLYGON : public Werkzeug {
    Q_OBJECT
public:
    explicit frmPOLYGON(Werkzeugdienste& dienste, QWidget* parent = nullptr);
    ~frmPOLYGON() override;

    // Opens the tool (menu item "&Polygon"): made at its first opening,
    // loaded and bound to the active page picture, or only brought forward.
    static frmPOLYGON* zeigen(tools::Werkzeugkasten& kasten, Werkzeugdienste& dienste);

    // ---- called by the pages -------------------------------------------------
    // The position X, Y (page picture millimetres), converted to the
    // picture's world coordinates, into the X and Y cells of the last row.
    void MAUSKOORD(float X, float Y, int16_t SKTX = 0, int16_t SKTY = 0);
    // Release of the left button: appends a row and writes the position into it.
    void KLICK(float X, float Y, int16_t SKTX = 0, int16_t SKTY = 0);

    // ---- events --------------------------------------------------------------
    void msgFLX_DblClick();
    void msgFLX_KeyPress(int KeyAscii);
    void msgFLX_Click();
    void msgFLX_Scroll();
    void msgFLX_MouseMove(float X, float Y);
    void picFLX_MouseMove(float X, float Y);
    void txtFLX_KeyPress(int KeyAscii);
    void cmdH_Click();
    void cmdW_Click();
    void cmdUEBERNEHMEN_Click() override;
    void cmdRUECKGAENGIG_Click() override;

    // ---- controls ------------------------------------------------------------
    QGroupBox* fraKOORDINATEN = nullptr;
    ui::FlexGrid* msgFLX = nullptr;
    ui::TextBox* txtFLX = nullptr;
    ui::PictureBox* picFLX = nullptr;
    QPushButton* cmdH = nullptr;
    QPushButton* cmdW = nullptr;
    QGroupBox* fraBESCHRIFTUNG = nullptr;
    ui::TextBox* txtTXT = nullptr;
    ui::ComboBox* cboLAGETEXT = nullptr;
    ui::ComboBox* cboPNR = nullptr;
    QGroupBox* fraSYMBOLE = nullptr;
    ui::ComboBox* cboPSTYP = nullptr;
    ui::ComboBox* cboPSIT = nullptr;
    ui::ComboBox* cboLAGEPFEIL = nullptr;
    QGroupBox* fraLINIE = nullptr;
    ui::ComboBox* cboPTYP = nullptr;
    ui::ComboBox* cboLA = nullptr;
    ui::ComboBox* cboFB = nullptr;
    ui::TextBox* txtLB = nullptr;

    // The grid engine of the point grid (null while unloaded).
    clsFLX* FLX() const { return flx_.get(); }

    // The stored code of an entry of "Anzahl" and "Punktnummerierung".
    static int16_t anzahlCode(int listIndex);

protected:
    void zugriffeAnlegen(int32_t id) override;
    void zugriffeFreigeben() override;
    void felderLaden() override;
    void mausPosition(float X, float Y, int16_t SKTX, int16_t SKTY) override;
    void mausKlick(float X, float Y, int16_t SKTX, int16_t SKTY) override;
    bool weitereLoeschen(int16_t nr) override;
    void showEvent(QShowEvent* e) override;

private:
    void gitterEinrichten();
    // The points of the grid's data rows; false when a row does not hold a
    // number in both its X and its Y cell.
    bool punkte(QList<float>& px, QList<float>& py) const;
    // Writes the G2_1 row and the G2_2 rows of number nr; false at the first
    // failed write.
    bool schreiben(int16_t nr, const QList<float>& px, const QList<float>& py);

    std::unique_ptr<clsFLX> flx_;
    std::unique_ptr<clsDATEN> G2_2_;
};
