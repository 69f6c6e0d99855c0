#pragma once

// The CAD export dialog "AutoCAD Export": asks whether the whole picture of
// the active page or only its part visible on screen goes into the drawing,
// then runs the export. The page draws itself into a fresh CAD document
// through its SEITEA, on a CAD surface the export hands it; the run turns
// the drawing right side up and starts its file's text while the page
// redraws the screen, asks where the file goes and writes it (DXF), then
// opens it with the desktop's program.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>

class QGroupBox;
class QPushButton;
namespace ui {
class Label;
}

class frmACAD : public QDialog {
    Q_OBJECT
public:
    // Loads the dialog (Form_Load) over ActiveForm, the main window's child
    // window in front (null when none): the page to export.
    explicit frmACAD(QWidget* ActiveForm, QWidget* parent = nullptr);
    ~frmACAD() override;

    // The loaded dialog, or null.
    static frmACAD* geladen();

    // Shows INFO as the progress line; the pages call it while they draw.
    void EXPORTINFO(const QString& INFO);

    // ---- events ------------------------------------------------------------
    void Form_Load();
    void Form_Resize();
    void cmdJA_Click();
    void cmdNEIN_Click();
    void cmdABBRECHEN_Click();
    void Form_Unload();

    // ---- controls ----------------------------------------------------------
    QGroupBox* fraREITER = nullptr;
    ui::Label* lblACAD = nullptr;
    QPushButton* cmdJA = nullptr;
    QPushButton* cmdNEIN = nullptr;
    QPushButton* cmdABBRECHEN = nullptr;
    ui::Label* lblEXPORTINFO = nullptr;

    // The page kept at load (null when there was none or it has gone).
    QWidget* seite() const { return seite_; }
    // The file the last run wrote (empty when it wrote none).
    const QString& geschrieben() const { return geschrieben_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    // The choice: BOGR False everything, True the visible part.
    void wahl(bool BOGR);
    // The export run; true when a file was written.
    bool ACADEXPORT(bool BOGR);
    // The save dialog, starting in the project folder with a name from the
    // record label and the page; empty when the user cancels.
    QString zielDatei();
    void entladen();

    int16_t sprache_ = 3;
    QPointer<QWidget> aktiveSeite_; // the main window's child in front when the dialog was made
    QPointer<QWidget> seite_;
    QString geschrieben_;
    bool entladen_ = false;
    bool laeuft_ = false; // the export run is going
};
