#pragma once

// The input page: picture 11, the site plan of the active record as it has
// been entered, before the evaluation, between a page header and footer
// drawn on the window itself. A double click on the picture leads into the
// input graphics window. Screen and printer only: no CAD export, no scroll
// bars, no drawing tools.

#include "pages/Seitenfenster.h"
#include "plan/Planskalen.h"

#include <QString>

#include <cstdint>
#include <memory>

class mdiSEITE1;

class mdiESEITE1 : public Seitenfenster {
    Q_OBJECT
public:
    explicit mdiESEITE1(pages::Seitendienste& dienste, QWidget* parent = nullptr);
    ~mdiESEITE1() override;

    // ---- page protocol ---------------------------------------------------------
    void BILD(int16_t OBJ = 0, float XDL = 0, float YDO = 0, BildZiel AutoCADDatei = {}) override
    {
        BILD11(OBJ, XDL, YDO, AutoCADDatei);
    }
    // Picture 11: OBJ 0 the screen, 1 the printer (shifted XDL, YDO mm
    // against the screen picture). The CAD document is not a target here.
    void BILD11(int16_t OBJ = 0, float XDL = 0, float YDO = 0, BildZiel AutoCADDatei = {});
    void DRUCKEN() override;
    // Not offered by this page: no CAD export (always false), no redraw
    // after a tool.
    bool SEITEA(BildZiel, bool) override { return false; }
    void WERKZEUG() override {}

    void einstellungsdialog() override;

    // ---- events ------------------------------------------------------------------
    void Form_Load();
    void picBILD11_DblClick();
    void Form_Unload() override;

    // ---- controls (made by the page base) --------------------------------------
    ui::PictureBox* picBILD11 = bildBox();

    // ---- page state ----------------------------------------------------------------
    float RWMIN = 0, RWMAX = 0, HWMIN = 0, HWMAX = 0;
    plan::PlanSkalen skalen;

    // The surface of the latest drawing (null before the first one).
    clsBILD* BILDOBJEKT() const override;

protected:
    int16_t SEITENANZAHL() const override { return 1; }
    std::optional<pages::Seitentyp> blaettern(int16_t KeyCode) const override;

private:
    // The plan drawing is the site plan's: a hidden site-plan page, never
    // shown, holds the record's accessors and draws into this page's picture.
    std::unique_ptr<mdiSEITE1> plan_;
};
