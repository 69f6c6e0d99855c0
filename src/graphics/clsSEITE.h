#pragma once

#include "graphics/clsBILD.h"

#include <cstdint>
#include <memory>

namespace graphics {
// The drawn pages, named as their windows are: the site plan, the section
// page, the input page.
enum class Seitentyp { mdiSEITE1, mdiSEITE2, mdiESEITE1 };
} // namespace graphics

// The page protocol: what every output page window offers, so that the main
// window, the dialogs, the tools and the CAD export redraw, print, export and
// restyle the active page without knowing which page it is. A page window
// derives from its widget class and from this; a caller reaches it with a
// dynamic_cast of the active child's widget (a window that is not a page does
// not answer).
class clsSEITE {
public:
    virtual ~clsSEITE() = default;

    // The page's redraw (BILD11 on the plan pages, BILD21 on the section
    // page). OBJ 0 the screen picture, cleared first; 1 the printer, the
    // picture shifted by XDL, YDO mm against its place on the screen page;
    // 2 the CAD document AutoCADDatei, on the CAD surface the export handed
    // over (without one nothing is drawn).
    virtual void BILD(int16_t OBJ = 0, float XDL = 0, float YDO = 0, BildZiel AutoCADDatei = {}) = 0;
    // Prints the page on one A4 landscape sheet.
    virtual void DRUCKEN() = 0;
    // Draws the page picture on the CAD surface flaeche into the CAD document
    // DATEI; BOGR True: only the part visible on screen (the export has set
    // the surface's switch to it). False when the picture was not drawn whole
    // into DATEI (no surface, a page that cannot export, an error, a
    // cancelled step): the export then writes nothing. The screen is not
    // touched: the export asks for that next (bildschirmNachExport).
    virtual bool SEITEA(std::unique_ptr<clsBILD> flaeche, BildZiel DATEI, bool BOGR) = 0;
    // The screen's redraw that ends an export, whether SEITEA drew or not:
    // its progress text, header and footer, the picture. The export goes on
    // with the drawing it got meanwhile.
    virtual void bildschirmNachExport() = 0;
    // Applies a page layout: header/footer on or off, page numbering on or
    // off, page colour, picture colour.
    virtual void KONTEXT(bool HBOKF, bool HBOKFS, int32_t FARBEMDI, int32_t FARBEPIC) = 0;
    // Redraw after a drawing tool changed the stored annotations; only when
    // the active control's Tag is this page's picture number.
    virtual void WERKZEUG() = 0;

    // The page's number in the header and footer (site plan and input page
    // 1, section page 2).
    virtual int16_t SEITE() const = 0;
    // Which page it is.
    virtual graphics::Seitentyp typ() const = 0;
    // Header and footer drawn; page numbering in the footer.
    virtual bool BOKF() const = 0;
    virtual bool BOKFS() const = 0;
};
