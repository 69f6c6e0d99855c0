#pragma once

// The site-plan page: output page 1 of an evaluation. The plan of the active
// record (picture 11) with its sections, boreholes, probings, inclinometers,
// gauges, point marks and legend, between a page header and footer drawn on
// the window itself.
//
//   mdiSEITE1.cpp          window, page protocol, keys and mouse
//   mdiSEITE1_BILD11.cpp   the plan drawing

#include "pages/Seitenfenster.h"
#include "plan/Planskalen.h"

#include <QString>

#include <cstdint>

class QScrollBar;
class clsDATEN;
namespace plan {
struct Zeile;
}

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
    // Drawn for the input page, whose inclinometer legend differs in two details.
    bool EINGABESEITE = false;
    float RWMIN = 0, RWMAX = 0, HWMIN = 0, HWMAX = 0;
    int16_t BOS = 0;

    plan::PlanSkalen skalen;

protected:
    int16_t SEITENANZAHL() const override { return BOS != 0 ? 2 : 1; }
    std::optional<pages::Seitentyp> blaettern(int16_t KeyCode) const override;

private:
    // What the parts of one drawing share (mdiSEITE1_Zeichnung.h), and the
    // parts, one file each: the surface and window, the sections, the legend,
    // boreholes and probings, inclinometers, gauges and point marks.
    struct Zeichnung;
    // False when the CAD drawing has no picture record (nothing is drawn).
    bool bildEinrichten(Zeichnung& z, int16_t OBJ, float XDL, float YDO, BildZiel AutoCADDatei);
    void schnitte(Zeichnung& z);
    void nummernLegende(Zeichnung& z);
    void legendenText(Zeichnung& z, float rr, const QString& t);
    void legendenSymbol(Zeichnung& z, float rr, int16_t PSTYP);
    void punktObjekte(Zeichnung& z, clsDATEN& tabelle, const QString& flag, const QString& kenFlag, int16_t PSTYP,
                      const QString& legende);
    void inklinometer(Zeichnung& z);
    void inklinometerPfeil(Zeichnung& z, const plan::Zeile& o, bool horizontal, bool vertikal);
    void inklinometerLegende(Zeichnung& z, int16_t BOALHINC, int16_t BOALVINC);
    void ganglinien(Zeichnung& z);
    void punktmarken(Zeichnung& z);
    // False (and the user told) when the window that the drawing would use
    // has no extent in x or y.
    bool fensterGueltig();

    bool fensterGemeldet_ = false;
    bool zepGemeldet_ = false;
};
