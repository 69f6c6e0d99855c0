#pragma once

// The section page: output page 2 of an evaluation. One cross-section of the
// active record (picture 21) with every object projected onto it, between a
// page header and footer drawn on the window itself. The window chooses the
// surface and hands it to the section's drawing (sections::Schnittbild),
// which draws without it.

#include "pages/Seitenfenster.h"
#include "sections/Schnittbild.h"
#include "sections/Skalentabellen.h"

#include <QString>

#include <cstdint>

class QScrollBar;

class mdiSEITE2 : public Seitenfenster, public sections::Schnittzugriffe {
    Q_OBJECT
public:
    explicit mdiSEITE2(pages::Seitendienste& dienste, QWidget* parent = nullptr);

    // ---- page protocol ---------------------------------------------------------
    void BILD(int16_t OBJ = 0, float XDL = 0, float YDO = 0, BildZiel AutoCADDatei = {}) override
    {
        BILD21(OBJ, XDL, YDO, AutoCADDatei);
    }
    // Draws picture 21: OBJ 0 the screen, 1 the printer (shifted XDL, YDO mm
    // against the screen picture), 2 the CAD document. A request that comes
    // while a drawing runs is kept and drawn once that drawing has ended.
    void BILD21(int16_t OBJ = 0, float XDL = 0, float YDO = 0, BildZiel AutoCADDatei = {});

    void einstellungsdialog() override;

    // ---- events ------------------------------------------------------------------
    void Form_Load();
    void Form_Unload() override;
    // Also while a drawing runs: BILD21 keeps the request for after it.
    void leisteGeaendert() override { neuZeichnen(); }

    // ---- controls (made by the page base) --------------------------------------
    ui::PictureBox* picBILD21 = bildBox();
    QScrollBar *hscBILD21 = xLeiste(), *vscBILD21 = yLeiste();

    // ---- page state ----------------------------------------------------------------
    sections::SchnittSkalen skalen;

    // The drawing, with what the latest one read and drew.
    sections::Schnittbild& zeichnung() { return zeichnung_; }
    const QStringList& legende() const override { return zeichnung_.legende(); }

protected:
    int16_t SEITENANZAHL() const override { return 2; }
    std::optional<pages::Seitentyp> blaettern(int16_t KeyCode) const override;
    // Hourglass, BILD21(0), pending messages.
    void neuZeichnen() override;

private:
    void zeichnen(int16_t OBJ, float XDL, float YDO, BildZiel AutoCADDatei);

    sections::Schnittbild zeichnung_{*this};
    bool nachholen_ = false;
};
