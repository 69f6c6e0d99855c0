#pragma once

// The input page: picture 11, the site plan of the active record as it has
// been entered, before the evaluation, between a page header and footer
// drawn on the window itself. A double click on the picture leads into the
// input graphics window. Screen and printer only: no CAD export, no scroll
// bars, no drawing tools. The plan is drawn by the site plan's drawing
// (plan::Lageplan) in its input-page form.

#include "pages/Seitenfenster.h"
#include "plan/Lageplan.h"
#include "plan/Planskalen.h"

#include <QString>

#include <cstdint>

class mdiESEITE1 : public Seitenfenster, public pages::Datensatzzugriffe {
    Q_OBJECT
public:
    explicit mdiESEITE1(pages::Seitendienste& dienste, QWidget* parent = nullptr);

    // ---- page protocol ---------------------------------------------------------
    void BILD(int16_t OBJ = 0, float XDL = 0, float YDO = 0, BildZiel AutoCADDatei = {}) override
    {
        BILD11(OBJ, XDL, YDO, AutoCADDatei);
    }
    // Picture 11: OBJ 0 the screen, 1 the printer (shifted XDL, YDO mm
    // against the screen picture). The CAD document is not a target here.
    void BILD11(int16_t OBJ = 0, float XDL = 0, float YDO = 0, BildZiel AutoCADDatei = {});
    void DRUCKEN() override;
    // Not offered by this page: no CAD export (always false, and nothing
    // redrawn after it), no redraw after a tool.
    bool SEITEA(std::unique_ptr<clsBILD>, BildZiel, bool) override { return false; }
    void bildschirmNachExport() override {}
    void WERKZEUG() override {}

    void einstellungsdialog() override;

    // ---- events ------------------------------------------------------------------
    void Form_Load();
    void picBILD11_DblClick();

    // ---- controls (made by the page base) --------------------------------------
    ui::PictureBox* picBILD11 = bildBox();

    // ---- page state ----------------------------------------------------------------
    float RWMIN = 0, RWMAX = 0, HWMIN = 0, HWMAX = 0;
    plan::PlanSkalen skalen;

    const QStringList& legende() const override { return zeichnung_.legende(); }

protected:
    int16_t SEITENANZAHL() const override { return 1; }
    std::optional<pages::Seitentyp> blaettern(int16_t KeyCode) const override;

private:
    plan::Lageplan zeichnung_{*this};
};
