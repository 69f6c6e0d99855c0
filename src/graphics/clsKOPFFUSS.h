#pragma once

#include "platform/vb/Variant.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>

namespace ui {
class DrawTarget;
class ScaleFrame;
class Font;
} // namespace ui

// The header and footer of an output page, written onto a page window or the
// printer page. Every position comes from millimetre constants turned into
// the target's own units, so the same layout comes out in twips and in mm.
class clsKOPFFUSS {
public:
    clsKOPFFUSS();
    ~clsKOPFFUSS();
    clsKOPFFUSS(const clsKOPFFUSS&) = delete;
    clsKOPFFUSS& operator=(const clsKOPFFUSS&) = delete;

    // Binds the target (EOBJEKT) and the frame whose scale size places the
    // right- and bottom-aligned elements; measures the target in mm, resets
    // the margins to 15 mm and the font to Arial 8 pt black. Comes first.
    // Neither object is owned; both must outlive the instance's drawing.
    void AUSGABEOBJEKT(const ui::ScaleFrame* RAHMENOBJEKT, ui::DrawTarget* EOBJEKT);

    QString BEARBEITER() const { return bearbeiter_; }
    void BEARBEITER(const QString& v) { bearbeiter_ = v; }
    QString COPYRIGHT() const { return copyright_; }
    void COPYRIGHT(const QString& v) { copyright_ = v; }
    bool EBOKFS() const { return ebokfs_; }
    void EBOKFS(bool v) { ebokfs_ = v; }
    // One value or a list (element 0 up to the last), each taken as text.
    void KENNZEICHNUNG(const vb::Variant& v);
    // Automation dates: days since 30 Dec 1899, the time as the fraction.
    double DATUM() const { return datum_; }
    void DATUM(double v) { datum_ = v; }
    QString KOMMENTAR() const { return kommentar_; }
    void KOMMENTAR(const QString& v) { kommentar_ = v; }
    QString UEBERSCHRIFT() const { return ueberschrift_; }
    void UEBERSCHRIFT(const QString& v) { ueberschrift_ = v; }
    QString PROGRAMMIERER() const { return programmierer_; }
    void PROGRAMMIERER(const QString& v) { programmierer_ = v; }
    QString PROJEKT() const { return projekt_; }
    void PROJEKT(const QString& v) { projekt_ = v; }
    // Margin in mm: LAGE "oben", "unten", "links" or "rechts" sets that one,
    // anything else all four. Needs a bound target.
    void RANDABSTAND(float RAND) { RANDABSTAND(QString(), RAND); }
    void RANDABSTAND(const QString& LAGE, float RAND);
    int16_t SEITE() const { return seite_; }
    void SEITE(int16_t v) { seite_ = v; }
    int16_t SEITENANZAHL() const { return seitenanzahl_; }
    void SEITENANZAHL(int16_t SEITEN) { seitenanzahl_ = SEITEN; }
    int16_t SPRACHE() const { return sprache_; }
    void SPRACHE(int16_t v) { sprache_ = v; }
    double UHRZEIT() const { return uhrzeit_; }
    void UHRZEIT(double v) { uhrzeit_ = v; }

    // Draws header and footer with the current values.
    void KOPFFUSSZEILE();

private:
    friend struct KopfFussZugang; // tests reach the two writing routines

    using FontRef = std::shared_ptr<ui::Font>;

    void SCHRIFTEINSTELLUNGEN(const QString& SCHRIFTART, int16_t SCHRIFTGROESSE, bool FETT, bool UNTERSTRICHEN,
                              bool KURSIV, int32_t FARBE);
    void TEXT(float X, float Y, const vb::Variant& TEXT, int16_t AH, int16_t AV);

    ui::DrawTarget* ziel() const;
    const ui::ScaleFrame* rahmen() const;
    FontRef slot(int i);

    ui::DrawTarget* objekt_ = nullptr;
    const ui::ScaleFrame* rahmen_ = nullptr;
    float mmx_ = 0, mmy_ = 0;     // mm per target unit
    std::array<float, 4> rand_{}; // top, bottom, left, right in target units
    QStringList ken_{QString()};
    QString dsLabel_, dsListe_; // rebuilt by every KOPFFUSSZEILE
    std::array<FontRef, 6> schriften_;

    QString bearbeiter_, copyright_, kommentar_, ueberschrift_, programmierer_;
    QString projekt_ = QStringLiteral("TE0000.00");
    bool ebokfs_ = true;
    double datum_ = 0, uhrzeit_ = 0;
    int16_t seite_ = 1, seitenanzahl_ = 1, sprache_ = 3;
};
