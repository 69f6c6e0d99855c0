#pragma once

#include "tools/Werkzeug.h"

class QGroupBox;
namespace ui {
class CheckBox;
class ComboBox;
class Label;
class TextBox;
} // namespace ui

// The text tool: one line of text placed on the page picture and stored as a
// row of G1.
class frmTEXT : public Werkzeug {
    Q_OBJECT
public:
    explicit frmTEXT(Werkzeugdienste& dienste, QWidget* parent = nullptr);
    ~frmTEXT() override;

    // Opens the tool (menu item "&Text"): made at its first opening, loaded
    // and bound to the active page picture, or only brought forward.
    static frmTEXT* zeigen(tools::Werkzeugkasten& kasten, Werkzeugdienste& dienste);

    // A position of the page picture in millimetres, into "X" and "Y".
    void MAUSKOORD(float X, float Y, int16_t SKTX = 0, int16_t SKTY = 0);
    void cmdUEBERNEHMEN_Click() override;

    QGroupBox* fraPOSITION = nullptr;
    QGroupBox* fraTEXT = nullptr;
    QGroupBox* fraSCHRIFT = nullptr;
    ui::TextBox* txtXP = nullptr;
    ui::TextBox* txtYP = nullptr;
    ui::ComboBox* cboARX = nullptr;
    ui::ComboBox* cboARY = nullptr;
    ui::TextBox* txtTXT = nullptr;
    ui::ComboBox* cboSA = nullptr;
    ui::ComboBox* cboFB = nullptr;
    ui::TextBox* txtSG = nullptr;
    ui::TextBox* txtWI = nullptr;
    ui::CheckBox* chkSF = nullptr;
    ui::CheckBox* chkSK = nullptr;
    ui::CheckBox* chkSU = nullptr;

protected:
    void felderLaden() override;
    void mausPosition(float X, float Y, int16_t SKTX, int16_t SKTY) override;

private:
    QStringList schriften_;
};
