#pragma once

// What the output page windows (site plan, section page, input page) do
// alike: the window set-up, the header and footer drawn on the window, the
// page-layout switches, the keys every page knows, activation, and the CAD
// export's course. Each page adds its picture and its drawing.

#include "graphics/clsBILD.h"
#include "graphics/clsSEITE.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/ProgressBar.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QScrollBar;
class clsKOPFFUSS;
namespace ui {
class Printer;
}
namespace vb {
class Guard;
}

class Seitenfenster : public ui::PictureBox, public clsSEITE {
public:
    // What every page needs of the main window; an unset entry does nothing.
    struct Anschluss {
        // frmMAIN.BEARBEITER.
        std::function<QString()> BEARBEITER;
        // Activate: the main window shows status-bar panel 14.
        std::function<void()> aktiviert;
    };
    // What the pages that are drawn with tools and exported to CAD need besides.
    struct Zeichenanschluss : Anschluss {
        // The drawing tool Tag (frmMAIN.mnuWERKZEUGE.Tag): "TEXT", "POLYGON", "KREIS" or "".
        std::function<QString()> werkzeugTag;
        // The open tool's MAUSKOORD (the tool named by the Tag) and the polygon tool's KLICK.
        std::function<void(const QString& werkzeug, float X, float Y, int16_t SKTX, int16_t SKTY)> MAUSKOORD;
        std::function<void(float X, float Y, int16_t SKTX, int16_t SKTY)> KLICK;
        // Makes the CAD surface for target 2 with its EBOGRENZEN set; the page
        // then sets EID and EIDOBJEKT and binds the document (EOBJEKT).
        // Unset: target 2 draws nothing.
        std::function<std::unique_ptr<clsBILD>(bool BOGRENZEN)> cadFlaeche;
        // frmACAD.EXPORTINFO.
        std::function<void(const QString&)> EXPORTINFO;
        // The start screen's progress bar (may be null).
        std::function<ui::ProgressBar*()> pgbBERECHNEN;
    };

    ~Seitenfenster() override;

    bool BOKF() const override { return BOKF_; }
    bool BOKFS() const override { return BOKFS_; }

    virtual void Form_KeyDown(int16_t KeyCode, int16_t Shift) = 0;
    void Form_Activate();

    // ---- page state ----------------------------------------------------------------
    int32_t ID = 0;
    QString KEN, KOM;
    std::unique_ptr<clsKOPFFUSS> KOPFFUSS;

protected:
    // name: the window's object name.
    Seitenfenster(const QString& name, QWidget* parent);

    // The page's own hooks (its class's anschluss()).
    virtual const Anschluss& haken() const = 0;
    // The number of pages in the footer.
    virtual int16_t SEITENANZAHL() const = 0;

    // The page's picture picBILD<nummer> (millimetres, Tag nummer, white)
    // with its hidden scroll bars hscBILD<nummer> and vscBILD<nummer>; the
    // page sees their keys first.
    void bildMitLeisten(const QString& nummer, ui::PictureBox*& bild, QScrollBar*& hsc, QScrollBar*& vsc);
    // Form_Load's start: the page maximised in its MDI window (whose
    // activation it watches), the picture placed, header and footer on.
    void ladenBeginnen(ui::PictureBox* bild);
    // DRUCKEN's start: an A4 landscape sheet in millimetres, the header and
    // footer when they are on, the picture shifted by -3, 5 mm.
    ui::Printer& druckBeginnen(vb::Guard& g);

    // The page header and footer: MODE 0 on the window (cleared first), 1 on the printer.
    void KOPFFUSSZEILE(int16_t MODE);
    // Back on the window: header and footer only when they are on.
    void kopfOderLeer();
    // KONTEXT up to the redraw: colours, switches, the window cleared, header and footer.
    void kontextSetzen(bool HBOKF, bool HBOKFS, int32_t FARBEMDI, int32_t FARBEPIC);
    // The keys every page knows: Alt+Q quits, Ctrl+S/P/C/W/A the status-bar commands.
    static void seitenTasten(int16_t KeyCode, int16_t Shift);
    // Whether the active control of the main window's active child window
    // carries the picture number nummer in its Tag.
    bool bildAktiv(long nummer);
    // SEITEA's course: tell the export text, draw picture OBJ 2 into DATEI,
    // then the screen again. True when the drawing ran on a surface bound to
    // DATEI (the page leaves the bound document in cadZiel).
    bool cadAusgabe(const QString& titel, const QString& text, BildZiel DATEI,
                    const std::function<void(const QString&)>& EXPORTINFO, const void*& cadZiel);

    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

    bool BOKF_ = true, BOKFS_ = true;
};
