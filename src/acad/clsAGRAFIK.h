#pragma once

#include "graphics/Geometrie.h"
#include "graphics/clsBILD.h"
#include "logs/clsPROFIL.h"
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

// The drawing surface that draws a page's picture as entities into the
// model space of a CAD document, in page millimetres with y downwards.
class clsAGRAFIK : public clsBILD, public SymbolFlaeche {
public:
    // Takes the active record's ID from the run's project connection.
    clsAGRAFIK();
    ~clsAGRAFIK() override;
    clsAGRAFIK(const clsAGRAFIK&) = delete;
    clsAGRAFIK& operator=(const clsAGRAFIK&) = delete;

    int32_t EID() const override { return eid_; }
    void EID(int32_t v) override { eid_ = v; }
    int16_t EIDOBJEKT() const override { return eidobjekt_; }
    void EIDOBJEKT(int16_t v) override { eidobjekt_ = v; }
    // The CAD document (a cad::Document*). Setting it binds the surface:
    // line types, text styles, the picture's layer and the default font.
    BildZiel EOBJEKT() const override { return objekt_; }
    void EOBJEKT(BildZiel ziel) override;
    bool EBOGRENZEN() const { return ebogrenzen_; }
    void EBOGRENZEN(bool v) { ebogrenzen_ = v; }
    QScrollBar* EXBALKEN() const override { return xbalken_; }
    void EXBALKEN(QScrollBar* b) override { xbalken_ = b; }
    QScrollBar* EYBALKEN() const override { return ybalken_; }
    void EYBALKEN(QScrollBar* b) override { ybalken_ = b; }
    float EXDL() const override { return exdl_; }
    void EXDL(float v) override { exdl_ = v; }
    float EYDO() const override { return eydo_; }
    void EYDO(float v) override { eydo_ = v; }
    float ELX() const override { return elx_; }
    void ELX(float v) override;
    float ELY() const override { return ely_; }
    void ELY(float v) override;
    int16_t EAXEX() const override { return eaxex_; }
    void EAXEX(int16_t v) override { eaxex_ = v; }
    int16_t EAXEY() const override { return eaxey_; }
    void EAXEY(int16_t v) override { eaxey_ = v; }
    int16_t ESKTX() const override { return esktx_; }
    void ESKTX(int16_t v) override { esktx_ = v; }
    int16_t ESKTY() const override { return eskty_; }
    void ESKTY(int16_t v) override { eskty_ = v; }
    bool EBOXMIN() const override { return boxmin_; }
    void EBOXMIN(bool v) override { boxmin_ = v; }
    bool EBOXMAX() const override { return boxmax_; }
    void EBOXMAX(bool v) override { boxmax_ = v; }
    bool EBOYMIN() const override { return boymin_; }
    void EBOYMIN(bool v) override { boymin_ = v; }
    bool EBOYMAX() const override { return boymax_; }
    void EBOYMAX(bool v) override { boymax_ = v; }
    vb::Variant ELXMIN() const override { return kopie(x_.tmin); }
    void ELXMIN(const vb::Variant& v) override { x_.tmin = kopie(v); }
    vb::Variant ELYMIN() const override { return kopie(y_.tmin); }
    void ELYMIN(const vb::Variant& v) override { y_.tmin = kopie(v); }
    vb::Variant ELXDIFF() const override { return kopie(x_.tdiff); }
    void ELXDIFF(const vb::Variant& v) override { x_.tdiff = kopie(v); }
    vb::Variant ELYDIFF() const override { return kopie(y_.tdiff); }
    void ELYDIFF(const vb::Variant& v) override { y_.tdiff = kopie(v); }
    vb::Variant ELXIT() const override { return kopie(x_.tit); }
    void ELXIT(const vb::Variant& v) override { x_.tit = kopie(v); }
    vb::Variant ELYIT() const override { return kopie(y_.tit); }
    void ELYIT(const vb::Variant& v) override { y_.tit = kopie(v); }
    vb::Variant ELXGIT() const override { return kopie(x_.tgit); }
    void ELXGIT(const vb::Variant& v) override { x_.tgit = kopie(v); x_.tzl = kopie(v); }
    vb::Variant ELYGIT() const override { return kopie(y_.tgit); }
    void ELYGIT(const vb::Variant& v) override { y_.tgit = kopie(v); y_.tzl = kopie(v); }
    vb::Variant ELXZL() const override { return kopie(x_.tzl); }
    void ELXZL(const vb::Variant& v) override { x_.tzl = kopie(v); }
    vb::Variant ELYZL() const override { return kopie(y_.tzl); }
    void ELYZL(const vb::Variant& v) override { y_.tzl = kopie(v); }
    QString ETEXTX() const override { return etextx_; }
    void ETEXTX(const QString& v) override { etextx_ = v; }
    QString ETEXTY() const override { return etexty_; }
    void ETEXTY(const QString& v) override { etexty_ = v; }
    QString ESKZX() const override { return eskzx_; }
    void ESKZX(const QString& v) override { eskzx_ = v; }
    QString ESKZY() const override { return eskzy_; }
    void ESKZY(const QString& v) override { eskzy_ = v; }
    float EXYIT() const override { return float(exyit_); }
    void EXYIT(float v) override;
    // This surface has no world offsets: they read 0 and setting them does nothing.
    float EXMOD() const override { return 0; }
    void EXMOD(float) override {}
    float EYMOD() const override { return 0; }
    void EYMOD(float) override {}
    int16_t EPTYP() const override { return eptyp_; }
    void EPTYP(int16_t v) override { eptyp_ = v; }

    void LINIENEINSTELLUNGEN(int16_t LINIENART = 0, float LINIENBREITE = 0, int32_t FARBE = 0) override;
    void SCHRIFTEINSTELLUNGEN(const QString& SCHRIFTART = {}, int16_t SCHRIFTGROESSE = 0, bool FETT = false,
                              bool UNTERSTRICHEN = false, bool KURSIV = false, int32_t FARBE = 0) override;
    void SKALEN(int16_t NR = 0, const vb::Variant& X = {}, const vb::Variant& Y = {}) override;
    void TEXT(float X, float Y, const QString& TEXT, int16_t KO = 0, int16_t AL = 0, int16_t ARX = 0,
              int16_t ARY = 0) override;
    void POLYGON(SingleFeld& X, SingleFeld& Y, int16_t PSIT = 0, int16_t PSTYP = 0, int16_t PNR = 0,
                 const QString& TEXT = {}, int16_t LAGETEXT = 0, int16_t LAGEPFEIL = 0, bool FARBEN = false,
                 const vb::Variant& BOL = {}) override;
    void KREIS(float XM, float YM, float R, float AL1 = 0, float AL2 = 0, int16_t LAGEPFEIL = 0,
               bool BOKREISP = false, const vb::Variant& KO = {}) override;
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

    // What SKALEN left on the surface, for the pages and for tests.
    using Bildsatz = grafik::Bildsatz;
    const Bildsatz& bildsatz() const { return g0_; }
    const QString& linientyp() const { return LINIENTYP; }
    const vb::Variant& liniengewicht() const { return LINIENGEWICHT; }
    const vb::Variant& farbnummer() const { return FARBNUMMER; }
    double schrifthoehe() const { return SCHRIFTHOEHE; }
    cad::Document* dokument() const { return dokument_; }

private:
    struct Achse {
        vb::Variant tmin, tdiff, tit, tgit, tzl;
        QVector<float> teilung, gitter;
        int16_t nteil = 0, ngitter = 0, git = 0, zl = 0;
    };

    static vb::Variant kopie(const vb::Variant& v);
    static void tabellenZuruecksetzen(Achse& a, float laenge);

    // ---- shared with the figures -------------------------------------------

    // The bound document, and its model space; error 91 when none is bound.
    cad::Document& gebunden() const;
    cad::ModelSpace* modellbereich() const;
    // Gives an entity the current colour, line type and lineweight.
    void stilSetzen(cad::Entity* e) const;
    static cad::Point punkt(double x, double y);
    // Lets pending window messages run (after each line, mark, arc and set-up).
    static void nachrichten();
    // The part of the picture inside its margins, in page millimetres.
    grafik::Box plotBox() const;
    grafik::Box bildBox() const;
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
    // LINIENEINSTELLUNGEN for a stored annotation, whose width is millimetres.
    void linienEinstellungenMm(int16_t art, float breiteMm, int32_t farbe);

    int32_t eid_ = 0;
    int16_t eidobjekt_ = 11;
    BildZiel objekt_;
    cad::Document* dokument_ = nullptr;
    bool ebogrenzen_ = true;
    QPointer<QScrollBar> xbalken_, ybalken_;
    float exdl_ = 0, eydo_ = 0, elx_ = 0, ely_ = 0;
    int16_t eaxex_ = 1, eaxey_ = 1, esktx_ = 0, eskty_ = 0;
    bool boxmin_ = false, boxmax_ = false, boymin_ = false, boymax_ = false;
    Achse x_, y_;
    QString etextx_, etexty_, eskzx_ = QStringLiteral("####0"), eskzy_ = QStringLiteral("####0");
    int16_t exyit_ = 0;
    int16_t eptyp_ = 0;

    // Current settings, given to every entity drawn.
    QString LINIENTYP;          // line type name
    vb::Variant LINIENGEWICHT;  // lineweight code (Integer); Empty before the set-up
    vb::Variant FARBNUMMER;     // colour index for lines and texts; Empty before the set-up
    double SCHRIFTHOEHE = 0;    // text height, mm

    // Scale state of the picture.
    Bildsatz g0_;

    // Figures
    // The current colour index (ByLayer before the first setting).
    int32_t aktuelleFarbe() const;
    // One line entity in the colour given, with the current lineweight and,
    // unless told otherwise, the current line type.
    cad::Entity* linieEintragen(float x1, float y1, float x2, float y2, int32_t farbe, bool mitLinientyp = true);
    // A filled rectangle: four edges and a solid hatch in the colour given,
    // corners clamped to the box while EBOGRENZEN is True.
    void rechteckEintragen(float x1, float y1, float x2, float y2, int32_t farbe, const grafik::Box& box);
    // A solid hatch inside the boundary entities.
    void fuellen(const QList<cad::Entity*>& rand, int32_t farbe);
    // A circle in the current colour, filled on request.
    void kreisEintragen(float x, float y, float r, bool gefuellt);
    // The arrowheads and point marks at the ends of an arc (KREIS).
    void bogenMarken(int16_t LAGEPFEIL, float xm, float ym, float xa, float ya, float xe, float ye, float laenge,
                     int richtung);
    // end of figures
};
