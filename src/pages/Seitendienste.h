#pragma once

// What a page needs of the windows it does not know (the main window, the
// settings dialogs, the drawing tools, the CAD export, the input graphics):
// one interface, implemented once by the program and handed to every page
// when it is made.

#include "graphics/Werkzeugart.h"

#include <QString>

#include <cstdint>
#include <optional>

class QWidget;
class Seitenfenster;
namespace ui {
class ProgressBar;
}

namespace pages {

class Seitendienste {
public:
    virtual ~Seitendienste() = default;

    // frmMAIN.BEARBEITER.
    virtual QString BEARBEITER() = 0;
    // The owner of the tool windows a page opens (frmMAIN): they stay above it.
    virtual QWidget* hauptfenster() = 0;
    // A page became the main window's active child: status-bar panel 14 shows.
    virtual void aktiviert() = 0;
    // frmMAIN.stbMAIN_PanelClick with the panel of that number.
    virtual void stbMAIN_PanelClick(int panel) = 0;
    // frmMAIN.mnuBEENDEN_Click.
    virtual void mnuBEENDEN_Click() = 0;
    // The start screen's progress bar (null when there is none).
    virtual ui::ProgressBar* pgbBERECHNEN() = 0;

    // The drawing tool the drawing tool Tag (frmMAIN.mnuWERKZEUGE.Tag)
    // names; none while no tool is chosen.
    virtual std::optional<graphics::Werkzeugart> werkzeug() = 0;
    // That tool's MAUSKOORD and the polygon tool's KLICK, on picture bild.
    virtual void MAUSKOORD(int16_t bild, graphics::Werkzeugart werkzeug, float X, float Y, int16_t SKTX,
                           int16_t SKTY) = 0;
    virtual void KLICK(int16_t bild, float X, float Y, int16_t SKTX, int16_t SKTY) = 0;

    // frmACAD.EXPORTINFO.
    virtual void EXPORTINFO(const QString& text) = 0;

    // The page's settings dialog (its einstellungsdialog), modal.
    virtual void einstellungen(Seitenfenster& seite) = 0;
    // Loads the section page mdiSEITE2 (the site plan's record has output
    // scope 1); it is drawn when the call returns.
    virtual void seite2Laden() = 0;
    // Opens the input graphics window mdiEGRAFIK for the input page's
    // picture (a double click on it).
    virtual void eingabeGrafik(Seitenfenster& seite) = 0;
};

} // namespace pages
