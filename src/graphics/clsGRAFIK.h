#pragma once

#include "graphics/clsBILD.h"
#include "graphics/Geometrie.h"

#include <QPointer>
#include <QScrollBar>
#include <array>
#include <memory>

namespace ui {
class Font;
}
namespace vb {
class Guard;
}
namespace grafik {
struct Box;
}

// The drawing surface on a picture box or the printer.
class clsGRAFIK : public clsBILD {
public:
    // Takes the active record's ID from the run's project connection.
    clsGRAFIK();
    ~clsGRAFIK() override;

    int32_t EID() const override { return eid_; }
    void EID(int32_t v) override { eid_ = v; }
    int16_t EIDOBJEKT() const override { return eidobjekt_; }
    void EIDOBJEKT(int16_t v) override { eidobjekt_ = v; }
    BildZiel EOBJEKT() const override { return objekt_; }
    void EOBJEKT(BildZiel ziel) override;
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
    float EXMOD() const override { return exmod_; }
    void EXMOD(float v) override { exmod_ = v; }
    float EYMOD() const override { return eymod_; }
    void EYMOD(float v) override { eymod_ = v; }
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
    void LINIE(float XP1, float YP1, float XP2, float YP2, const vb::Variant& FB = {}, int16_t BOSK = 0) override;

    // What SKALEN left on the surface, for the pages and for tests.
    using Bildsatz = grafik::Bildsatz;
    const Bildsatz& bildsatz() const { return g0_; }
    // False when the picture has no record: nothing is drawn then.
    bool bildVorhanden() const { return !bildFehlt_; }
    float PIXELX() const { return pixelx_; }
    // Font slot 0..5.
    std::shared_ptr<ui::Font> schrift(int slot) const { return schriften_[slot]; }

private:
    struct Achse {
        vb::Variant tmin, tdiff, tit, tgit, tzl;
        QVector<float> ticks, gitter;
        int16_t nit = 0, gitn = 0, ngit = 0, nzl = 0;
        bool geteilt = false;
    };

    static vb::Variant kopie(const vb::Variant& v);
    static void tabellenZuruecksetzen(Achse& a, float laenge);
    ui::DrawTarget* ziel() const;
    ui::DrawTarget* zielOderFehler() const;
    grafik::Box plotBox() const;
    grafik::Box bildBox() const;

    // SKALEN's parts.
    bool bildLesen(const QVector<float>& xd, const QVector<float>& yd, int16_t NR);
    void balken(bool horizontal);
    void achsenZeichnen(vb::Guard& g);
    void anmerkungenZeichnen(vb::Guard& g);

    void symbol(int nr, float x, float y);
    // Writes a run at an angle; gives its advance in the rotated font.
    float drehtext(const QString& text, int16_t winkel, float x, float y, int groesse, const QString& name);
    void kreisPrimitiv(float xm, float ym, float r, bool mitWinkeln, float start, float ende);
    void pfeilLinien(float XP1, float YP1, float XP2, float YP2);

    int32_t eid_ = 0;
    int16_t eidobjekt_ = 11;
    BildZiel objekt_;
    QPointer<QScrollBar> xbalken_, ybalken_;
    float exdl_ = 0, eydo_ = 0, elx_ = 0, ely_ = 0;
    int16_t eaxex_ = 1, eaxey_ = 1, esktx_ = 0, eskty_ = 0;
    bool boxmin_ = false, boxmax_ = false, boymin_ = false, boymax_ = false;
    Achse x_, y_;
    QString etextx_, etexty_, eskzx_ = QStringLiteral("####0"), eskzy_ = QStringLiteral("####0");
    int16_t exyit_ = 0;
    float exmod_ = 0, eymod_ = 0;
    int16_t eptyp_ = 0;

    float pixelx_ = 0;
    std::array<std::shared_ptr<ui::Font>, 6> schriften_;
    Bildsatz g0_;
    bool bildFehlt_ = false;
    bool fehltGemeldet_ = false;
};
