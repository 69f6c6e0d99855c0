#pragma once

// The section page's drawing (picture 21), apart from any window: it is
// handed a surface, the record's accessors and the page's settings, and
// draws one cross-section of the record with every object projected onto it.
//
//   Schnittbild.cpp              the section, the projection loop, the legend
//   Schnittbild_TESKARO.cpp      boreholes with their logs and side columns
//   Schnittbild_SONDIERUNG.cpp   probings (VUNO)
//   Schnittbild_INKLINOMETER.cpp inclinometers (VINC and its drawings)
//   Schnittbild_GANGLINIEN.cpp   hydrograph gauges
//   Schnittbild_PUNKTMARK.cpp    point marks
//   Schnittbild_OBJEKTE.cpp      what the projected kinds draw alike

#include "graphics/clsBILD.h"
#include "pages/Datensatzzugriffe.h"
#include "pages/Zeichenziel.h"
#include "platform/vb/Variant.h"
#include "sections/Inklinometer.h"
#include "sections/Schnittgeometrie.h"
#include "sections/Skalentabellen.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class clsDATEN;

namespace sections {

// The accessors the section page draws with: the ones it shares with the
// site plan and those the site plan does not read, bound to the active record.
struct Schnittzugriffe : pages::Datensatzzugriffe {
    std::unique_ptr<clsDATEN> E8, E9_1, E9_2, E9_3, E9_4, A2, A3;
};

class Schnittbild {
public:
    // What the page sets for a drawing.
    struct Einstellungen {
        int32_t ID = 0;
        // The first drawing after an evaluation: the picture record gets its defaults.
        bool BONEU = false;
        SchnittSkalen skalen;
        // The progress of the drawing, in per cent (may be empty).
        std::function<void(float)> fortschritt;
    };

    explicit Schnittbild(Schnittzugriffe& d) : daten(d) {}

    // A drawing starts: its legend, its notes to the user and what it read
    // of the sibling databases are dropped.
    void beginnen();
    // Draws the section on b bound to ziel. True when the picture was drawn
    // (its section part not cancelled, the picture record there).
    bool zeichnen(clsBILD& b, const pages::Zeichenziel& ziel, const Einstellungen& e);

    // The legend rows of the latest drawing in drawing order.
    const QStringList& legende() const { return legende_; }
    // The surface of the latest drawing (null before the first one).
    clsBILD* flaeche() const { return bild_; }
    // The surface is gone: the projected objects draw nothing until the next drawing.
    void loesen() { bild_ = nullptr; }

    // ---- shared by the drawing routines ------------------------------------------
    Schnittzugriffe& daten;
    // Window and scales of picture 21 as the drawing in progress read them back from G0.
    float MX = 0, MY = 0, XMIN = 0, XMAX = 0, YMIN = 0, YMAX = 0;
    // The drawn section.
    SCHNITTPOLYGON schnitt;
    // The inclinometer reading set: rebuilt by every VINC, read by its drawings.
    Inklinometermessungen messungen;

    // Line colour of colour-cycle index n (the surface's LINIENEINSTELLUNGEN
    // with the colour alone).
    void LINIENFARBE(int16_t n);
    // Tells the user about a missing sibling database once per drawing
    // (TESKARO, VUNO, ZEP, MILVANE); its objects are skipped.
    FehlendeDatenbanken fehlendeDatenbanken;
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
    // alike (Schnittbild_OBJEKTE.cpp), in world coordinates:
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

    // ---- the projected objects (one file each), on the latest drawing's surface ----
    // I3 projection number, L station, NR the object's I1, FARBE colour-cycle
    // index; ACAD: the log goes into a CAD document.
    void TESKARO(int16_t I3, float L, int16_t NR, int16_t FARBE, bool ACAD);
    void VUNO(int16_t I3, float L, int16_t NR, int16_t FARBE, float SM);
    void VINC(int16_t I3, float L, float B, int16_t NR, int16_t FARBE, int16_t ITYP, float VMH, float VMV);
    void GANGLINIEN(int16_t I3, float L, int16_t NR, int16_t FARBE, int16_t GTYP);
    void PUNKTMARK(int16_t I3, float L, int16_t NR, int16_t FARBE, const vb::Variant& H);
    // The inclinometer drawings that VINC hands over to.
    void LAGE_VINC(float X0, float s, int16_t ITYP, int16_t FARBE, const QString& BEZPKT);
    void VERSCH_HINC(float X0, float s, int16_t FARBE);
    void VERSCH_VINC(float X0, float s, int16_t FARBE, const QString& BEZPKT);

private:
    // The two halves of a drawing (Schnittbild.cpp).
    bool schnittBild(const pages::Zeichenziel& ziel, const Einstellungen& e, float& s, float& t);
    void projektionen(bool ACAD, const Einstellungen& e, float& s, float& t);
    // False (the user told) when a ground height of the section lies too far
    // from the others for a page to show.
    bool hoehenZeichenbar();
    void massstabZeile(float s, const QString& text, const QString& wert, float versatz = 0);
    void elementZeile(float t, int16_t PSTYP, const QString& name);

    // The accessors on the borehole database, opened once per drawing and
    // bound to one borehole after the other (Schnittbild_TESKARO.cpp).
    struct TeskaroZugriffe;
    std::shared_ptr<TeskaroZugriffe> teskaro_;
    clsBILD* bild_ = nullptr;
    // A drawing runs: the projected objects share its accessors.
    bool zeichnetGerade_ = false;
    QStringList legende_;
    QSet<QString> gemeldet_;
};

} // namespace sections
