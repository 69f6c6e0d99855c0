#pragma once

#include "platform/vb/Variant.h"

#include <QString>
#include <QVector>
#include <array>
#include <cstdint>

#include <cstddef>
#include <type_traits>

class QObject;
class QScrollBar;

namespace ui {
class DrawTarget;
}

// What a surface draws on: a drawing target (picture box, printer), or any
// other object (a CAD drawing). Built from a pointer of the concrete type.
class BildZiel {
public:
    BildZiel() = default;
    BildZiel(std::nullptr_t) {}
    template <class T>
    BildZiel(T* p)
    {
        if constexpr (std::is_base_of_v<ui::DrawTarget, T>)
            ziel = p;
        if constexpr (std::is_base_of_v<QObject, T>)
            objekt = p;
        roh = static_cast<const void*>(p);
    }
    bool leer() const { return roh == nullptr; }

    ui::DrawTarget* ziel = nullptr;
    QObject* objekt = nullptr;
    const void* roh = nullptr;
};

// A list of Singles with its lower bound: 0, or -1 when element -1 is the
// anchor point of a polyline.
class SingleFeld {
public:
    SingleFeld() = default;
    SingleFeld(std::initializer_list<float> werte) : werte_(werte) {}
    explicit SingleFeld(QVector<float> werte, int lbound = 0) : werte_(std::move(werte)), lbound_(lbound) {}

    int LBound() const { return lbound_; }
    int UBound() const { return lbound_ + int(werte_.size()) - 1; }
    bool enthaelt(int i) const { return i >= lbound_ && i <= UBound(); }
    // Element i; an index outside raises run-time error 9.
    float& operator()(int i);
    float operator()(int i) const;
    void ReDim(int lbound, int ubound)
    {
        lbound_ = lbound;
        werte_ = QVector<float>(ubound - lbound + 1, 0.0f);
    }
    QVector<float>& werte() { return werte_; }
    const QVector<float>& werte() const { return werte_; }

private:
    QVector<float> werte_;
    int lbound_ = 0;
};

// Four load components (index 0..3) at the two ends (index 0..1) of a member.
using LastFeld = std::array<std::array<float, 2>, 4>;

// The drawing-surface interface. The pages and the borehole log hold a
// surface only through it, so that the same drawing code runs on the screen,
// on the printer and into CAD. Properties are a getter and a setter of the
// same name.
class clsBILD {
public:
    virtual ~clsBILD() = default;

    virtual int32_t EID() const = 0;
    virtual void EID(int32_t v) = 0;
    virtual int16_t EIDOBJEKT() const = 0;
    virtual void EIDOBJEKT(int16_t v) = 0;
    virtual BildZiel EOBJEKT() const = 0;
    virtual void EOBJEKT(BildZiel ziel) = 0;
    virtual QScrollBar* EXBALKEN() const = 0;
    virtual void EXBALKEN(QScrollBar* b) = 0;
    virtual QScrollBar* EYBALKEN() const = 0;
    virtual void EYBALKEN(QScrollBar* b) = 0;
    virtual float EXDL() const = 0;
    virtual void EXDL(float v) = 0;
    virtual float EYDO() const = 0;
    virtual void EYDO(float v) = 0;
    virtual float ELX() const = 0;
    virtual void ELX(float v) = 0;
    virtual float ELY() const = 0;
    virtual void ELY(float v) = 0;
    virtual int16_t EAXEX() const = 0;
    virtual void EAXEX(int16_t v) = 0;
    virtual int16_t EAXEY() const = 0;
    virtual void EAXEY(int16_t v) = 0;
    virtual int16_t ESKTX() const = 0;
    virtual void ESKTX(int16_t v) = 0;
    virtual int16_t ESKTY() const = 0;
    virtual void ESKTY(int16_t v) = 0;
    virtual bool EBOXMIN() const = 0;
    virtual void EBOXMIN(bool v) = 0;
    virtual bool EBOXMAX() const = 0;
    virtual void EBOXMAX(bool v) = 0;
    virtual bool EBOYMIN() const = 0;
    virtual void EBOYMIN(bool v) = 0;
    virtual bool EBOYMAX() const = 0;
    virtual void EBOYMAX(bool v) = 0;
    virtual vb::Variant ELXMIN() const = 0;
    virtual void ELXMIN(const vb::Variant& v) = 0;
    virtual vb::Variant ELYMIN() const = 0;
    virtual void ELYMIN(const vb::Variant& v) = 0;
    virtual vb::Variant ELXDIFF() const = 0;
    virtual void ELXDIFF(const vb::Variant& v) = 0;
    virtual vb::Variant ELYDIFF() const = 0;
    virtual void ELYDIFF(const vb::Variant& v) = 0;
    virtual vb::Variant ELXIT() const = 0;
    virtual void ELXIT(const vb::Variant& v) = 0;
    virtual vb::Variant ELYIT() const = 0;
    virtual void ELYIT(const vb::Variant& v) = 0;
    virtual vb::Variant ELXGIT() const = 0;
    virtual void ELXGIT(const vb::Variant& v) = 0;
    virtual vb::Variant ELYGIT() const = 0;
    virtual void ELYGIT(const vb::Variant& v) = 0;
    virtual vb::Variant ELXZL() const = 0;
    virtual void ELXZL(const vb::Variant& v) = 0;
    virtual vb::Variant ELYZL() const = 0;
    virtual void ELYZL(const vb::Variant& v) = 0;
    virtual QString ETEXTX() const = 0;
    virtual void ETEXTX(const QString& v) = 0;
    virtual QString ETEXTY() const = 0;
    virtual void ETEXTY(const QString& v) = 0;
    virtual QString ESKZX() const = 0;
    virtual void ESKZX(const QString& v) = 0;
    virtual QString ESKZY() const = 0;
    virtual void ESKZY(const QString& v) = 0;
    virtual float EXYIT() const = 0;
    virtual void EXYIT(float v) = 0;
    virtual float EXMOD() const = 0;
    virtual void EXMOD(float v) = 0;
    virtual float EYMOD() const = 0;
    virtual void EYMOD(float v) = 0;
    virtual int16_t EPTYP() const = 0;
    virtual void EPTYP(int16_t v) = 0;

    // False after SKALEN found no record for the picture: nothing of it can
    // be drawn then.
    virtual bool bildVorhanden() const = 0;

    virtual void LINIENEINSTELLUNGEN(int16_t LINIENART = 0, float LINIENBREITE = 0, int32_t FARBE = 0) = 0;
    virtual void SCHRIFTEINSTELLUNGEN(const QString& SCHRIFTART = {}, int16_t SCHRIFTGROESSE = 0, bool FETT = false,
                                      bool UNTERSTRICHEN = false, bool KURSIV = false, int32_t FARBE = 0) = 0;
    // X and Y: lists of Singles, or Empty when not given.
    virtual void SKALEN(int16_t NR = 0, const vb::Variant& X = {}, const vb::Variant& Y = {}) = 0;
    virtual void TEXT(float X, float Y, const QString& TEXT, int16_t KO = 0, int16_t AL = 0, int16_t ARX = 0,
                      int16_t ARY = 0) = 0;
    // BOL: a list of side flags, or Empty for every side.
    virtual void POLYGON(SingleFeld& X, SingleFeld& Y, int16_t PSIT = 0, int16_t PSTYP = 0, int16_t PNR = 0,
                         const QString& TEXT = {}, int16_t LAGETEXT = 0, int16_t LAGEPFEIL = 0, bool FARBEN = false,
                         const vb::Variant& BOL = {}) = 0;
    // KO: Empty counts as 1 (world coordinates).
    virtual void KREIS(float XM, float YM, float R, float AL1 = 0, float AL2 = 0, int16_t LAGEPFEIL = 0,
                       bool BOKREISP = false, const vb::Variant& KO = {}) = 0;
    virtual void PFEIL(float XP1, float YP1, float XP2, float YP2) = 0;
    virtual void GELAENDESCHRAFFUR(float X1, float Y1, float H1, int16_t ANS, float BE, int16_t KO = 0) = 0;
    // DH comes back in millimetres.
    virtual void KOTENDREIECK(float X, float Y, float& DH, float RIWI, int16_t GW, int16_t VOLL) = 0;
    virtual void LASTFLAECHEN(SingleFeld& X, SingleFeld& Y, const LastFeld& P, int16_t IT) = 0;
    virtual void SCHNITTKRAFT(float X1, float Y1, float X2, float Y2, float SHHH, int16_t TYP, int16_t SY) = 0;
    // XP, YP may be the same variables as X, Y.
    virtual void KOORDTRANS(const float& X, const float& Y, float& XP, float& YP) = 0;
    virtual void KOORDTRANSINV(const float& XP, const float& YP, float& X, float& Y, int16_t SKTX = 0,
                               int16_t SKTY = 0) = 0;
    // FB: a colour for a filled rectangle, or Empty for a line.
    virtual void LINIE(float XP1, float YP1, float XP2, float YP2, const vb::Variant& FB = {}, int16_t BOSK = 0) = 0;
};
