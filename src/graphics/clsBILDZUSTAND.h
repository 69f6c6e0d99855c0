#pragma once

#include "graphics/Bilddaten.h"
#include "graphics/Geometrie.h"
#include "graphics/clsBILD.h"
#include "platform/vb/Variant.h"

#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <cstdint>
#include <type_traits>

namespace graphics {

// An axis's tables from the page (minimum, range, steps, grid, labels):
// Empty until a page sets them, reset to the defaults by ELX/ELY.
struct AchseTabellen {
    vb::Variant tmin, tdiff, tit, tgit, tzl;
};

} // namespace graphics

// What the screen and the CAD surface keep alike: the properties of a
// surface and the state behind them. ACHSE is a surface's own state of one
// axis, built on its tables.
template <class ACHSE>
class clsBILDZUSTAND : public clsBILD {
    static_assert(std::is_base_of_v<graphics::AchseTabellen, ACHSE>);

public:
    int32_t EID() const override { return eid_; }
    void EID(int32_t v) override { eid_ = v; }
    int16_t EIDOBJEKT() const override { return eidobjekt_; }
    void EIDOBJEKT(int16_t v) override { eidobjekt_ = v; }
    QScrollBar* EXBALKEN() const override { return xbalken_; }
    void EXBALKEN(QScrollBar* b) override { xbalken_ = b; }
    QScrollBar* EYBALKEN() const override { return ybalken_; }
    void EYBALKEN(QScrollBar* b) override { ybalken_ = b; }
    float EXDL() const override { return exdl_; }
    void EXDL(float v) override { exdl_ = v; }
    float EYDO() const override { return eydo_; }
    void EYDO(float v) override { eydo_ = v; }
    // Setting a length resets that axis's tables.
    float ELX() const override { return elx_; }
    void ELX(float v) override
    {
        elx_ = v;
        tabellenZuruecksetzen(x_, v);
    }
    float ELY() const override { return ely_; }
    void ELY(float v) override
    {
        ely_ = v;
        tabellenZuruecksetzen(y_, v);
    }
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
    void ELXGIT(const vb::Variant& v) override
    {
        x_.tgit = kopie(v);
        x_.tzl = kopie(v);
    }
    vb::Variant ELYGIT() const override { return kopie(y_.tgit); }
    void ELYGIT(const vb::Variant& v) override
    {
        y_.tgit = kopie(v);
        y_.tzl = kopie(v);
    }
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
    void EXYIT(float v) override { exyit_ = vb::Variant(double(v)).toInteger(); }
    int16_t EPTYP() const override { return eptyp_; }
    void EPTYP(int16_t v) override { eptyp_ = v; }

    // What SKALEN left on the surface, for the pages and for tests.
    using Bildsatz = graphics::Bildsatz;
    const Bildsatz& bildsatz() const { return g0_; }

protected:
    using Achse = ACHSE;

    // Takes the active record's ID from the run's project connection.
    clsBILDZUSTAND() : eid_(graphics::aktiverDatensatz()) {}
    ~clsBILDZUSTAND() override
    {
        xbalken_ = nullptr;
        ybalken_ = nullptr;
        objekt_ = BildZiel();
    }

    static vb::Variant kopie(const vb::Variant& v) { return graphics::variantKopie(v); }
    static void tabellenZuruecksetzen(graphics::AchseTabellen& a, float laenge)
    {
        graphics::achsTabellen(laenge, a.tmin, a.tdiff, a.tit, a.tgit, a.tzl);
    }

    // The part of the picture inside its margins, and the whole picture.
    graphics::Box plotBox() const
    {
        return {exdl_ + g0_.RL, eydo_ + g0_.RO, exdl_ + elx_ - g0_.RR, eydo_ + ely_ - g0_.RU};
    }
    graphics::Box bildBox() const { return {exdl_, eydo_, exdl_ + elx_, eydo_ + ely_}; }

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
    int16_t eptyp_ = 0;

    // Scale state of the picture.
    Bildsatz g0_;
};
