#pragma once

#include "tools/Werkzeug.h"

class QGroupBox;
namespace ui {
class ComboBox;
class Label;
class TextBox;
} // namespace ui

// The circle-arc tool: a circle or arc around a centre taken from the page
// picture, stored as a row of G3.
class frmKREIS : public Werkzeug {
    Q_OBJECT
public:
    explicit frmKREIS(Werkzeugdienste& dienste, QWidget* parent = nullptr);
    ~frmKREIS() override;

    // Opens the tool (menu item "&Kreisbogen"), as frmTEXT::zeigen.
    static frmKREIS* zeigen(tools::Werkzeugkasten& kasten, Werkzeugdienste& dienste);

    // A position of the page picture in millimetres, into the centre's "X"
    // and "Y"; the logarithm flags are taken as 0.
    void MAUSKOORD(float X, float Y);
    void cmdUEBERNEHMEN_Click() override;
    // Field checks on leaving the angle and width fields.
    void txtAL1_LostFocus();
    void txtAL2_LostFocus();
    void txtLB_LostFocus();

    // The arrow and point list, index = LAGEPFEIL.
    static const QStringList& pfeilliste();

    QGroupBox* fraKOORDINATEN = nullptr;
    QGroupBox* fraLINIE = nullptr;
    ui::TextBox* txtMPX = nullptr;
    ui::TextBox* txtMPY = nullptr;
    ui::TextBox* txtR = nullptr;
    ui::TextBox* txtAL1 = nullptr;
    ui::TextBox* txtAL2 = nullptr;
    ui::Label* lblALPHA1 = nullptr;
    ui::Label* lblALPHA2 = nullptr;
    ui::ComboBox* cboLAGEPFEIL = nullptr;
    ui::ComboBox* cboLA = nullptr;
    ui::ComboBox* cboFB = nullptr;
    ui::TextBox* txtLB = nullptr;

protected:
    void felderLaden() override;
    void mausPosition(float X, float Y, int16_t SKTX, int16_t SKTY) override;

private:
    void winkelPruefen(ui::TextBox* feld);
};
