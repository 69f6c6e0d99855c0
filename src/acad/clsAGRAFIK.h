#pragma once

#include "graphics/Geometrie.h"
#include "graphics/SymbolFlaeche.h"
#include "graphics/clsBILDZUSTAND.h"
#include "platform/vb/Variant.h"

#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QVector>
#include <cstdint>

namespace cad {
class Document;
class Entity;
class ModelSpace;
struct Point;
} // namespace cad
namespace vb {
class Guard;
}

namespace graphics {
// One axis of the CAD surface: its tables, and the ticks and grid lines
// SKALEN divided it into.
struct AchseAGRAFIK : AchseTabellen {
    QVector<float> teilung, gitter;
    int16_t nteil = 0, ngitter = 0, git = 0, zl = 0;
};
} // namespace graphics

// The drawing surface that draws a page's picture as entities into the
// model space of a CAD document, in page millimetres with y downwards.
class clsAGRAFIK : public clsBILDZUSTAND<graphics::AchseAGRAFIK>, public SymbolFlaeche {
public:
    // Takes the active record's ID from the run's project connection.
    clsAGRAFIK();
    ~clsAGRAFIK() override;
    clsAGRAFIK(const clsAGRAFIK&) = delete;
    clsAGRAFIK& operator=(const clsAGRAFIK&) = delete;

    // The CAD document (a cad::Document*). Setting it binds the surface:
    // line types, text styles, the picture's layer and the default font.
    BildZiel EOBJEKT() const override { return objekt_; }
    void EOBJEKT(BildZiel ziel) override;
    bool EBOGRENZEN() const { return ebogrenzen_; }
    void EBOGRENZEN(bool v) { ebogrenzen_ = v; }
    // This surface has no world offsets: they read 0 and setting them does nothing.
    float EXMOD() const override { return 0; }
    void EXMOD(float) override {}
    float EYMOD() const override { return 0; }
    void EYMOD(float) override {}

    void LINIENEINSTELLUNGEN(int16_t LINIENART = 0, float LINIENBREITE = 0, int32_t FARBE = 0) override;
    void SCHRIFTEINSTELLUNGEN(const QString& SCHRIFTART = {}, int16_t SCHRIFTGROESSE = 0, bool FETT = false,
                              bool UNTERSTRICHEN = false, bool KURSIV = false, int32_t FARBE = 0) override;
    void SKALEN(int16_t NR = 0, const vb::Variant& X = {}, const vb::Variant& Y = {}) override;
    void TEXT(float X, float Y, const QString& TEXT, int16_t KO = 0, int16_t AL = 0, int16_t ARX = 0,
              int16_t ARY = 0) override;
    void POLYGON(SingleFeld& X, SingleFeld& Y, int16_t PSIT = 0, int16_t PSTYP = 0, int16_t PNR = 0,
                 const QString& TEXT = {}, int16_t LAGETEXT = 0, int16_t LAGEPFEIL = 0, bool FARBEN = false,
                 const vb::Variant& BOL = {}) override;
    void KREIS(float XM, float YM, float R, float AL1 = 0, float AL2 = 0, int16_t LAGEPFEIL = 0, bool BOKREISP = false,
               const vb::Variant& KO = {}) override;
    void PFEIL(float XP1, float YP1, float XP2, float YP2) override;
    void GELAENDESCHRAFFUR(float X1, float Y1, float H1, int16_t ANS, float BE, int16_t KO = 0) override;
    void KOTENDREIECK(float X, float Y, float& DH, float RIWI, int16_t GW, int16_t VOLL) override;
    void LASTFLAECHEN(SingleFeld& X, SingleFeld& Y, const LastFeld& P, int16_t IT) override;
    void SCHNITTKRAFT(float X1, float Y1, float X2, float Y2, float SHHH, int16_t TYP, int16_t SY) override;
    void KOORDTRANS(const float& X, const float& Y, float& XP, float& YP) override;
    void KOORDTRANSINV(const float& XP, const float& YP, float& X, float& Y, int16_t SKTX = 0,
                       int16_t SKTY = 0) override;
    // A point symbol at a page point, as entities in the current colour.
    void SYMBOLE(float XP, float YP, int16_t PSTYP, float GROESSE = 0) override;
    void LINIE(float XP1, float YP1, float XP2, float YP2, const vb::Variant& FB = {}, int16_t BOSK = 0) override;

    // ---- the CAD terms of the settings -------------------------------------

    // Colour index of a palette index, a palette colour value, -1 or a CAD
    // colour number.
    static int32_t farbNummer(int32_t farbe);
    // Lineweight code of a width step 0..11 (exact whole numbers only).
    static int16_t liniengewichtStufe(float breite);
    // Line type name of a line style code.
    static QString linientypName(int16_t art);
    // Text height in millimetres of a font size in points.
    static double schrifthoeheMm(int16_t groesse);

    const QString& linientyp() const { return LINIENTYP; }
    const vb::Variant& liniengewicht() const { return LINIENGEWICHT; }
    const vb::Variant& farbnummer() const { return FARBNUMMER; }
    double schrifthoehe() const { return SCHRIFTHOEHE; }
    cad::Document* dokument() const { return dokument_; }
    bool bildVorhanden() const override { return !bildFehlt_; }

private:
    // ---- shared with the figures -------------------------------------------

    // The bound document, and its model space; error 91 when none is bound.
    cad::Document& gebunden() const;
    cad::ModelSpace* modellbereich() const;
    // Gives an entity the current colour, line type and lineweight.
    void stilSetzen(cad::Entity* e) const;
    static cad::Point punkt(double x, double y);
    // Lets pending window messages run now and then (called after each line,
    // mark, arc and set-up), so that the export dialog stays responsive.
    static void nachrichten();
    // Value at X on the line through (X1, Y1) and (X2, Y2).
    float LININT(float X1, float X2, float X, float Y1, float Y2) const;

    // ---- set-up --------------------------------------------------------------
    void INIT();
    void LAYER();

    // ---- SKALEN's parts --------------------------------------------------------
    bool bildLesen(vb::Guard& g, QVector<float>& xd, QVector<float>& yd, int16_t NR);
    void ACHSTEILUNG(int16_t NR, bool BOMIN, bool BOMAX, int16_t SKT, const QVector<float>& WERTE, float& MIN,
                     float& MAX, Achse& a);
    void balkenVersatz();
    void achsenZeichnen(vb::Guard& g);
    // The x or the y axis with its ticks, grid, labels and title.
    void achseZeichnen(vb::Guard& g, bool x, float x1, float y1, float x2, float y2);
    // LINIENEINSTELLUNGEN for a stored annotation, whose width is millimetres.
    void linienEinstellungenMm(int16_t art, float breiteMm, int32_t farbe);

    cad::Document* dokument_ = nullptr;
    bool ebogrenzen_ = true;
    bool bildFehlt_ = false; // SKALEN found no picture record

    // Current settings, given to every entity drawn.
    QString LINIENTYP;         // line type name
    vb::Variant LINIENGEWICHT; // lineweight code (Integer); Empty before the set-up
    vb::Variant FARBNUMMER;    // colour index for lines and texts; Empty before the set-up
    double SCHRIFTHOEHE = 0;   // text height, mm

    // Figures
    // The current colour index (ByLayer before the first setting).
    int32_t aktuelleFarbe() const;
    // One line entity in the colour given, with the current lineweight and,
    // unless told otherwise, the current line type.
    cad::Entity* linieEintragen(float x1, float y1, float x2, float y2, int32_t farbe, bool mitLinientyp = true);
    // A filled rectangle: four edges and a solid hatch in the colour given,
    // corners clamped to the box while EBOGRENZEN is True.
    void rechteckEintragen(float x1, float y1, float x2, float y2, int32_t farbe, const graphics::Box& box);
    // A solid hatch inside the boundary entities.
    void fuellen(const QList<cad::Entity*>& rand, int32_t farbe);
    // A circle in the current colour, filled on request.
    void kreisEintragen(float x, float y, float r, bool gefuellt);
    // The arrowheads and point marks at the ends of an arc (KREIS).
    void bogenMarken(int16_t LAGEPFEIL, float xm, float ym, float xa, float ya, float xe, float ye, float laenge,
                     int richtung);
    // end of figures
};
