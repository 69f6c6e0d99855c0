#pragma once

// The site plan's drawing (picture 11), apart from any window: it is handed
// a surface, the record's accessors and the page's settings, and draws the
// plan with its sections, boreholes, probings, inclinometers, gauges, point
// marks and legend. The site-plan page and the input page draw with it.
//
//   Lageplan.cpp               the window and the course of a drawing
//   Lageplan_SCHNITTE.cpp      sections
//   Lageplan_LEGENDE.cpp       the legend
//   Lageplan_BOHRUNGEN.cpp     boreholes and probings
//   Lageplan_INKLINOMETER.cpp  inclinometers
//   Lageplan_GANGLINIEN.cpp    gauges
//   Lageplan_PUNKTMARK.cpp     point marks

#include "graphics/clsBILD.h"
#include "pages/Datensatzzugriffe.h"
#include "pages/Zeichenziel.h"
#include "plan/Planskalen.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class clsDATEN;

namespace plan {

struct Zeile;

// The record's plan window from its E2 row.
void planfensterLesen(clsDATEN& E2, float& RWMIN, float& RWMAX, float& HWMIN, float& HWMAX);

class Lageplan {
public:
    // What the page sets for a drawing.
    struct Einstellungen {
        int32_t ID = 0;
        // The first drawing after an evaluation: the picture record gets its defaults.
        bool BONEU = false;
        // Drawn for the input page, whose legend differs in a few details.
        bool EINGABESEITE = false;
        // The record's plan window.
        float RWMIN = 0, RWMAX = 0, HWMIN = 0, HWMAX = 0;
        PlanSkalen skalen;
        // The progress of the drawing, in per cent (may be empty).
        std::function<void(float)> fortschritt;

        // A plan page's record: its ID, BONEU, plan window and scales.
        template <typename Seite>
        static Einstellungen von(const Seite& s, bool eingabeseite)
        {
            Einstellungen e;
            e.ID = s.ID;
            e.BONEU = s.BONEU;
            e.EINGABESEITE = eingabeseite;
            e.RWMIN = s.RWMIN;
            e.RWMAX = s.RWMAX;
            e.HWMIN = s.HWMIN;
            e.HWMAX = s.HWMAX;
            e.skalen = s.skalen;
            return e;
        }
    };

    // Draws with the record's accessors d (E2 to E10 and G0 bound).
    explicit Lageplan(pages::Datensatzzugriffe& d) : d_(d) {}

    // A drawing starts: the legend cleared, and false (the user told once
    // until a drawing goes through) when the window the drawing would use
    // has no extent in x or y; nothing is drawn then.
    bool beginnen(const Einstellungen& e);
    // Draws the plan on b bound to ziel. True when the whole picture was
    // drawn (nothing cancelled, the picture record there).
    bool zeichnen(clsBILD& b, const pages::Zeichenziel& ziel, const Einstellungen& e);

    // The legend rows of the latest drawing in drawing order.
    const QStringList& legende() const { return legende_; }

private:
    // What the parts of one drawing share (Lageplan_Zeichnung.h).
    struct Zeichnung;
    bool fensterGueltig(const Einstellungen& e);
    // False when the CAD drawing has no picture record (nothing is drawn).
    bool bildEinrichten(Zeichnung& z, const pages::Zeichenziel& ziel);
    void objekte(Zeichnung& z);
    void schnitte(Zeichnung& z);
    void nummernLegende(Zeichnung& z);
    void legendenText(Zeichnung& z, float rr, const QString& t);
    void legendenSymbol(Zeichnung& z, float rr, int16_t PSTYP);
    void punktObjekte(Zeichnung& z, clsDATEN& tabelle, const QString& flag, const QString& kenFlag, int16_t PSTYP,
                      const QString& legende);
    void inklinometer(Zeichnung& z);
    void inklinometerPfeil(Zeichnung& z, const Zeile& o, bool horizontal, bool vertikal);
    void inklinometerLegende(Zeichnung& z, int16_t BOALHINC, int16_t BOALVINC);
    void ganglinien(Zeichnung& z);
    void punktmarken(Zeichnung& z);

    pages::Datensatzzugriffe& d_;
    QStringList legende_;
    bool fensterGemeldet_ = false;
    bool zepGemeldet_ = false;
};

} // namespace plan
