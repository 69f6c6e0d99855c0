#pragma once

// The site-plan page: output page 1 of an evaluation. The plan of the active
// record (picture 11) with its sections, boreholes, probings, inclinometers,
// gauges, point marks and legend, between a page header and footer drawn on
// the window itself.
//
// The window chooses the surface and hands it to the site plan's drawing
// (plan::Lageplan), which draws without it.

#include "pages/Seitenfenster.h"
#include "plan/Lageplan.h"
#include "plan/Planskalen.h"

#include <QString>

#include <cstdint>

class QScrollBar;

class mdiSEITE1 : public Seitenfenster, public pages::Datensatzzugriffe {
    Q_OBJECT
public:
    explicit mdiSEITE1(pages::Seitendienste& dienste, QWidget* parent = nullptr);

    // ---- page protocol ---------------------------------------------------------
    void BILD(int16_t OBJ = 0, float XDL = 0, float YDO = 0, BildZiel AutoCADDatei = {}) override
    {
        BILD11(OBJ, XDL, YDO, AutoCADDatei);
    }
    // Draws picture 11: OBJ 0 the screen, 1 the printer (shifted XDL, YDO mm
    // against the screen picture), 2 the CAD document AutoCADDatei.
    void BILD11(int16_t OBJ = 0, float XDL = 0, float YDO = 0, BildZiel AutoCADDatei = {});

    void einstellungsdialog() override;

    // ---- events ------------------------------------------------------------------
    void Form_Load();

    // ---- controls (made by the page base) --------------------------------------
    ui::PictureBox* picBILD11 = bildBox();
    QScrollBar *hscBILD11 = xLeiste(), *vscBILD11 = yLeiste();

    // Opens the record's accessors and reads the record's page values (the
    // input page draws with them too).
    void datensatzOeffnen();

    // ---- page state ----------------------------------------------------------------
    float RWMIN = 0, RWMAX = 0, HWMIN = 0, HWMAX = 0;
    int16_t BOS = 0;

    plan::PlanSkalen skalen;

    const QStringList& legende() const override { return zeichnung_.legende(); }

protected:
    int16_t SEITENANZAHL() const override { return BOS != 0 ? 2 : 1; }
    std::optional<pages::Seitentyp> blaettern(int16_t KeyCode) const override;

private:
    plan::Lageplan zeichnung_{*this};
};
