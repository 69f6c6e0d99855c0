#pragma once

#include <QWidget>

class QFrame;
class frmMAIN;
class QLabel;
namespace ui {
class Label;
class ProgressBar;
} // namespace ui

// The start screen: the maker's header, the program's title and version, a
// photograph, and the progress bar that long operations move. It fills the
// main window from the end of the start-up to the end of the run.
class mdiAUTOSTART : public QWidget {
    Q_OBJECT
public:
    explicit mdiAUTOSTART(const frmMAIN& main, QWidget* parent = nullptr);

    // Fills the texts and lays the window out for an inner size W x H (twips).
    void Form_Load(double innerWidth, double innerHeight);

    QFrame* fraKOPF = nullptr;
    ui::Label* lblKOPF[4] = {};
    QLabel* imgEMBLEM = nullptr;
    ui::Label* lblTITEL = nullptr;
    ui::Label* lblUNTERTITEL = nullptr;
    ui::Label* lblVERSION = nullptr;
    QLabel* imgDIA = nullptr;
    ui::ProgressBar* pgbBERECHNEN = nullptr;

protected:
    // The user cannot close it; it goes when the main window unloads.
    void closeEvent(QCloseEvent* e) override;

private:
    const frmMAIN& main_;
};
