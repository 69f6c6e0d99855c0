#pragma once

// The section page: output page 2 of an evaluation. One cross-section of the
// active record (picture 21) with every object projected onto it, between a
// page header and footer drawn on the window itself.
//
// The drawing is split over several files, one per kind of projected object:
//   mdiSEITE2.cpp              window, load, keys and mouse
//   mdiSEITE2_BILD21.cpp       the section picture and the projection loop
//   mdiSEITE2_TESKARO.cpp      boreholes with their logs and side columns
//   mdiSEITE2_SONDIERUNG.cpp   probings (VUNO)
//   mdiSEITE2_INKLINOMETER.cpp inclinometers (VINC and its drawings)
//   mdiSEITE2_GANGLINIEN.cpp   hydrograph gauges
//   mdiSEITE2_PUNKTMARK.cpp    point marks
//   mdiSEITE2_OBJEKTE.cpp      what the projected kinds draw alike

#include "pages/Seitenfenster.h"
#include "platform/vb/Variant.h"
#include "sections/Inklinometer.h"
#include "sections/Schnittgeometrie.h"
#include "sections/Skalentabellen.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <memory>

class QScrollBar;
class clsDATEN;

class mdiSEITE2 : public Seitenfenster, public pages::Datensatzzugriffe {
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
    // Also while a drawing runs: BILD21 keeps the request for after it.
    void leisteGeaendert() override { neuZeichnen(); }

    // ---- controls (made by the page base) --------------------------------------
    ui::PictureBox* picBILD21 = bildBox();
    QScrollBar *hscBILD21 = xLeiste(), *vscBILD21 = yLeiste();

    // ---- page state (shared by the drawing routines) -------------------------
    // The accessors the site plan does not read, bound to the active record
    // with the shared ones.
    std::unique_ptr<clsDATEN> E8, E9_1, E9_2, E9_3, E9_4, A2, A3;

    sections::SchnittSkalen skalen;

    // Window and scales of picture 21 as the drawing in progress read them back from G0.
    float MX = 0, MY = 0, XMIN = 0, XMAX = 0, YMIN = 0, YMAX = 0;
    // The drawn section.
    sections::SCHNITTPOLYGON schnitt;
    // The inclinometer reading set: rebuilt by every VINC, read by its drawings.
    sections::Inklinometermessungen messungen;

    // ---- shared by the drawing routines ------------------------------------------
    // Line colour of colour-cycle index n (the surface's LINIENEINSTELLUNGEN
    // with the colour alone).
    void LINIENFARBE(int16_t n);
    // Tells the user about a missing sibling database once per drawing
    // (TESKARO, VUNO, ZEP, MILVANE); its objects are skipped.
    sections::FehlendeDatenbanken fehlendeDatenbanken;
    // A scale that is not above 0 cannot be drawn with: true when M <= 0; the
    // user is told once per drawing and scale name, and the caller skips the object.
    bool massstabUngueltig(float M, const QString& name);
    // Tells the user once per drawing what the log of the borehole KEN could
    // not draw as stored (clsPROFIL::befunde).
    void profilBefundeMelden(const QString& KEN, const QStringList& befunde);
    // Opens an accessor on a sibling database: false (and the user told once
    // per drawing) when its file is missing, so nothing is read from the
    // project's own tables of the same name.
    bool geschwisterOeffnen(clsDATEN& d, const QString& datenbank, const QString& tabelle);
    // Finds the record of a sibling database by its label in the accessor
    // opened on that database's E1, and binds the accessor to its ID. False
    // when no row carries the label (an unknown label is not ID 0).
    bool geschwisterSuchen(clsDATEN& e1, const QString& KEN, int32_t& ID);
    // What the projected probings, inclinometers, gauges and point marks draw
    // alike (mdiSEITE2_OBJEKTE.cpp), in world coordinates:
    // a one-point mark, symbol PSTYP in the colour of cycle index FARBE;
    void objektMarke(float X, float Y, int16_t PSTYP, int16_t FARBE);
    // a 0.4 mm line with an arrowhead at its end;
    void objektPfeil(float X1, float Y1, float X2, float Y2);
    // the label, 2 mm beside station L and 5 mm below the plot's top, moved
    // by VTH and VTV mm, with a leader when moved more than 1 mm sideways;
    void objektKennung(float L, float VTH, float VTV, const QString& text);
    // a further line under the label, abstand mm below the plot's top, VTH
    // mm beside the station.
    void objektZeile(float L, float VTH, float VTV, float abstand, const QString& text);

    // ---- the projected objects (one file each) -------------------------------
    // I3 projection number, L station, NR the object's I1, FARBE colour-cycle index.
    void TESKARO(int16_t I3, float L, int16_t NR, int16_t FARBE, int16_t OBJ);
    void VUNO(int16_t I3, float L, int16_t NR, int16_t FARBE, float SM);
    void VINC(int16_t I3, float L, float B, int16_t NR, int16_t FARBE, int16_t ITYP, float VMH, float VMV);
    void GANGLINIEN(int16_t I3, float L, int16_t NR, int16_t FARBE, int16_t GTYP);
    void PUNKTMARK(int16_t I3, float L, int16_t NR, int16_t FARBE, const vb::Variant& H);
    // The inclinometer drawings that VINC hands over to.
    void LAGE_VINC(float X0, float s, int16_t ITYP, int16_t FARBE, const QString& BEZPKT);
    void VERSCH_HINC(float X0, float s, int16_t FARBE);
    void VERSCH_VINC(float X0, float s, int16_t FARBE, const QString& BEZPKT);

protected:
    int16_t SEITENANZAHL() const override { return 2; }
    std::optional<pages::Seitentyp> blaettern(int16_t KeyCode) const override;
    // Hourglass, BILD21(0), pending messages.
    void neuZeichnen() override;

private:
    // The two halves of BILD21 (mdiSEITE2_BILD21.cpp).
    void zeichnen(int16_t OBJ, float XDL, float YDO, BildZiel AutoCADDatei);
    bool schnittBild(int16_t OBJ, float XDL, float YDO, BildZiel AutoCADDatei, float& s, float& t);
    void projektionen(int16_t OBJ, float& s, float& t);
    void massstabZeile(float s, const QString& text, const QString& wert, float versatz = 0);
    void elementZeile(float t, int16_t PSTYP, const QString& name);

    // The accessors on the borehole database, opened once per drawing and
    // bound to one borehole after the other (mdiSEITE2_TESKARO.cpp).
    struct TeskaroZugriffe;
    std::shared_ptr<TeskaroZugriffe> teskaro_;
    bool nachholen_ = false;
    QSet<QString> gemeldet_;
};
