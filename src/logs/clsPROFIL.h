#pragma once

#include "data/clsDATEN.h"
#include "graphics/SymbolFlaeche.h"
#include "graphics/clsBILD.h"
#include "platform/vb/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <random>
#include <utility>

namespace vb {
class Guard;
}

// An optional argument passed by reference: given a variable, the member
// writes back into it; given a value, or left out, it works on a copy of its
// own (left out: 0).
template <class T>
class ByRef {
public:
    ByRef() : p_(&own_) {}
    ByRef(T& var) : p_(&var) {}
    template <class U, class = std::enable_if_t<std::is_arithmetic_v<std::decay_t<U>>>>
    ByRef(U&& value) : own_(T(value)), p_(&own_)
    {
    }
    ByRef(const ByRef& o) : own_(o.own_), p_(o.p_ == &o.own_ ? &own_ : o.p_) {}
    ByRef& operator=(const ByRef&) = delete;

    T& operator*() const { return *p_; }
    T* operator->() const { return p_; }

private:
    T own_{};
    T* p_;
};

// The log of one borehole, drawn onto a drawing surface: the soil-layer
// column, the side columns beside it and the legend block. The caller sets
// the state (EBOACAD and EMEHRFACHAUSWERTUNG first, then the surface, then
// the rest), calls one member per column, each with an accessor of its own
// on that column's table of the borehole database, and releases the object.
// The log never writes and never releases the accessors it is given.
class clsPROFIL {
public:
    clsPROFIL();
    ~clsPROFIL();
    clsPROFIL(const clsPROFIL&) = delete;
    clsPROFIL& operator=(const clsPROFIL&) = delete;

    // ---- properties ----------------------------------------------------------

    clsBILD* EclsBILD() const { return bild_; }
    // Stores the surface (owned by the caller), seeds the symbol randomness
    // and reads the picture's window and scales from its G0 row.
    void EclsBILD(clsBILD* v);
    // The picture's window and scales as attaching the surface reads them.
    struct Bildfenster {
        float XMIN = 0, XMAX = 0, MX = 0, MY = 0;
        int16_t OY = 0;
        float YMIN = 0, YMAX = 0;
    };
    // Attaches the surface with a window read before (a page drawing many
    // logs of one picture reads G0 once): the same as EclsBILD(v) while that
    // row is unchanged.
    void EclsBILD(clsBILD* v, const Bildfenster& f);
    Bildfenster bildfenster() const { return {XMIN_, XMAX_, MX_, MY_, OY_, YMIN_, YMAX_}; }
    bool EBOACAD() const { return EBOACAD_; }
    void EBOACAD(bool v) { EBOACAD_ = v; }
    bool EMEHRFACHAUSWERTUNG() const { return EMEHRFACHAUSWERTUNG_; }
    void EMEHRFACHAUSWERTUNG(bool v) { EMEHRFACHAUSWERTUNG_ = v; }
    float EH() const { return EH_; }
    void EH(float v) { EH_ = v; }
    vb::Variant ELBU() const { return ELBU_; }
    void ELBU(const vb::Variant& v) { ELBU_ = v.isArray() ? vb::Variant(vb::VariantList(v.list())) : v; }
    bool EOPTH() const { return EOPTH_; }
    void EOPTH(bool v) { EOPTH_ = v; }
    float EROK() const { return EROK_; }
    void EROK(float v) { EROK_ = v; }
    bool ETAV() const { return ETAV_; }
    void ETAV(bool v) { ETAV_ = v; }
    float EYB() const { return EYB_; }
    void EYB(float v) { EYB_ = v; }

    // A fixed start for the symbol randomness, taken when the surface is
    // attached (tests and reproducible drawings); without one the clock
    // seeds it. The process-wide one applies to logs without their own.
    void zufallsStart(std::optional<uint32_t> start) { zufallsStart_ = start; }
    static void standardZufallsStart(std::optional<uint32_t> start);

    // ---- the columns -----------------------------------------------------------
    // SG: font size in points, 0 becomes 8 (written back). X: world x of the
    // column's left edge; left out: the middle of the picture's x window on
    // the screen and printer surface, 0 on any other.

    void PROFIL(clsDATEN& DAT, int16_t SYMBOLE = 0, ByRef<int16_t> FARBEN = {}, int16_t BUV = 0, int16_t BEMV = 0,
                int16_t BFV = 0, int16_t BZSV = 0, bool ARV = false, ByRef<int16_t> SG = {}, const data::Opt& X = {},
                int16_t BOKOT = 0, int16_t BOBKEN = 0);
    void BESCHRIFTUNG(clsDATEN& DAT, int16_t SYMBOLE, int16_t FARBEN, ByRef<int16_t> SG = {}, float LL = 0,
                      const data::Opt& X = {}, const data::Opt& Y = {}, const data::Opt& AOPTK = {});

    // Side columns (the column protocol).
    void BILDSAMKEIT(clsDATEN& DAT, ByRef<int16_t> SG = {}, const data::Opt& X = {});
    void BOHRUNG(clsDATEN& DAT, ByRef<int16_t> SG = {}, const data::Opt& X = {});
    void FLACHDILATOMETER(clsDATEN& DAT, ByRef<int16_t> SG = {}, const data::Opt& X = {});
    void GRUNDWASSER(clsDATEN& DAT, ByRef<int16_t> SG = {}, const data::Opt& X = {});
    void KORNVERTEILUNG(clsDATEN& DAT, ByRef<int16_t> SG = {}, const data::Opt& X = {});
    void PRESSIOMETER(clsDATEN& DAT, ByRef<int16_t> SG = {}, const data::Opt& X = {});
    void PROBEN(clsDATEN& DAT, ByRef<int16_t> SG = {}, const data::Opt& X = {});
    void STANDARDSONDE(clsDATEN& DAT, ByRef<int16_t> SG = {}, const data::Opt& X = {});
    void TASCHENPENETROMETER(clsDATEN& DAT, ByRef<int16_t> SG = {}, const data::Opt& X = {});
    void VERROHRUNG(clsDATEN& DAT, ByRef<int16_t> SG = {}, const data::Opt& X = {});

    // What attaching the surface read from G0 (for the pages and tests).
    float XMIN() const { return XMIN_; }
    float XMAX() const { return XMAX_; }
    float MX() const { return MX_; }
    float MY() const { return MY_; }
    int16_t OY() const { return OY_; }
    int16_t s() const { return s_; }

    // What the columns could not draw as stored, one line each: rows left
    // out because the page cannot place their depth, and negative, unordered
    // or empty depths. The caller tells the user, naming the borehole.
    const QStringList& befunde() const { return befunde_; }

private:
    friend class ProfilZugang; // tests reach the private members through it

    // ---- members of the log ------------------------------------------------------

    int32_t FARBAUSWAHL(ByRef<int16_t> FARBEN, const QString& FARBE, const QString& HPTB1);
    QString FARBBEZ(const QString& FARBE);
    void UNTERGRUNDPROFIL(float X1, float Y1, float X2, float Y2, const QString& BODENART, QString& KORNFORM,
                          int16_t SYMBOLE);
    void SYMBOLOENORM(float XP, float YP, const QString& BODENART, float GROESSE, const QString& KORNFORM);
    void SYMBOLDIN(float XP, float YP, const QString& BODENART, float GROESSE, const QString& KORNFORM);
    // The depth arrow of a side column at x.
    void TIEFENPFEIL(float x, int16_t size);
    // A value scale from lowest to highest along LAENGE mm from (x, y); returns
    // value units per paper millimetre. A scale without range (highest equal
    // to lowest) is drawn as a bare axis with its first tick, lowest label and
    // title and returns 0: callers then draw no bars.
    float MSKALA(float x, float y, float TIEF, float HOCH, float STEP, float LAENGE, ByRef<int16_t> SG,
                 const QString& TITEL, float YTICK);
    // State marks beside a layer box (world corners) for one state word.
    void BODENZUSTAND(float X1, float Y1, float X2, float Y2, const QString& WORT);
    int16_t ZUFALLSZAHL(int16_t LO, int16_t HI);

    // ---- shared by the columns ---------------------------------------------------

    // Stores the surface and seeds the symbol randomness.
    void anbinden(clsBILD* v);
    // The member's error guard: box title "clsPROFIL, " + name.
    static vb::Guard waechter(const QString& name);

    // Steps 1, 2 and 6 of every column: SG 0 becomes 8, h = 0.4 mm x SG, the
    // column's x from X or its default; font of size SG, default lines.
    void spalteBeginnen(ByRef<int16_t>& SG, const data::Opt& X, float& h, float& x);
    void spalteSchrift(int16_t SG);
    float standardX() const;

    // Step 3: false when the column has nothing to draw: its accessor is not
    // bound to the borehole database (a missing sibling database, said once
    // per log), or its table has no rows for the borehole. n is the number
    // of rows that exist; the readers below fill lists of that size, row k
    // being the k-th existing row in ascending order of I1 (gaps in the
    // numbers are skipped). A reader returns false when its read failed.
    bool zeilen(clsDATEN& DAT, int& n);
    // False (said once per log) when DAT is not bound to the borehole database.
    bool bohrdatenbank(clsDATEN& DAT);
    bool lesen(clsDATEN& DAT, const QString& spalte, QList<float>& werte, int n);
    bool lesen(clsDATEN& DAT, const QString& spalte, QList<QString>& werte, int n);
    bool lesen(clsDATEN& DAT, const QString& spalte, QList<int16_t>& werte, int n);
    // The depth column of a column's rows, as stored: tiefe gets every row's
    // depth (an empty one 0) and zeilen the rows whose depth the page can
    // place (a number no farther from the ground line than a page can
    // show). What is left out or doubtful goes into befunde_; layers
    // (schichten) are also to follow one another downwards.
    bool tiefenLesen(clsDATEN& DAT, const QString& spalte, QList<float>& tiefe, QList<int>& zeilen, int n,
                     bool schichten = false);
    // The page y range in which the picture's window lies, widened by rand mm.
    std::pair<float, float> fensterSeitenY(float rand) const;

    // The depth mapping and paper distances.
    float yTiefe(float d) const { return EYB_ + float(s_) * d; }
    float mmX(float n) const { return n * MX_; }
    float mmTiefer(float n) const { return float(s_) * n * MY_; }
    float mmHoeher(float n) const { return -float(s_) * n * MY_; }

    // Label overlap shifting: the place of row i's label, given its natural
    // place y, the previous row's y (EYB for row 0), the previous label's
    // place and the row's block height in paper mm.
    float labelLage(bool ersteZeile, float y, float yVorher, float lVorher, float hoeheMm) const;
    // The same over a whole column: L(i) for every y(i).
    QList<float> labelLagen(const QList<float>& y, const QList<float>& hoeheMm) const;

    // A polyline through world points with the surface's current line.
    void linie(std::initializer_list<std::pair<float, float>> punkte, int16_t LAGEPFEIL = 0);
    // The depth caption: "z" with depths, else "NN" over the Adriatic datum.
    QString tiefenKennung() const;
    // A label height or depth, "#0.00".
    static QString zahl(float wert, const QString& format = QStringLiteral("#0.00"));
    // A uniform number in [0, 1) from the symbol generator.
    float zufall();
    // The CAD surface's filled symbol; error 438 on a surface without it.
    void symbolFuellen(float XP, float YP, int16_t PSTYP, float GROESSE);

    // ---- side-column helpers (clsPROFIL_*.cpp may add declarations here) --------

    // The value-bar columns (penetration tests, plasticity, grain size,
    // pressuremeter, dilatometer) share one skeleton; each column is its
    // entry in clsPROFIL_Wertsaeule.h.
    struct WertSaeule;
    void wertSaeule(const WertSaeule& art, clsDATEN& DAT, ByRef<int16_t>& SG, const data::Opt& X);
    // Black bars from each scale's start to its column's value, hoeheMm
    // high; none for a scale without range (f 0).
    void balken(vb::Guard& g, const WertSaeule& art, float x, float y, float hoeheMm, const QList<float>& w,
                const QList<float>& f);
    // The heading of a side column: bold, one point larger, 12 mm left of x
    // and 3h above the ground line; then the font of size SG again.
    void saeulenTitel(const QString& titel, float x, float h, int16_t SG);
    // The label of a drawing y: the depth with ETAV, else the height EH - depth.
    QString tiefenText(float y, const QString& format = QStringLiteral("0.00")) const;
    // A rectangle filled in black between two world corners.
    void schwarzesRechteck(float x1, float y1, float x2, float y2);
    // Drawing y of each depth.
    QList<float> tiefenY(const QList<float>& tiefe) const;
    // The axis of row i: from the previous row's y (the ground line for the first) to y(i).
    void achsenStueck(float x, const QList<float>& y, int i);
    // A label line at L with a notch that reaches the row's depth y on the axis.
    void kerbLinie(float x, float y, float L);
    // "ROK über GOK: " with the casing top's height, when there is one.
    void rokZeile(float x, float h);

    // ---- state ----------------------------------------------------------------

    clsBILD* bild_ = nullptr;
    bool EBOACAD_ = false;
    bool EMEHRFACHAUSWERTUNG_ = false;
    float EH_ = 0;
    vb::Variant ELBU_;
    bool EOPTH_ = false;
    float EROK_ = 0;
    bool ETAV_ = false;
    float EYB_ = 0;

    float XMIN_ = 0, XMAX_ = 0, MX_ = 0, MY_ = 0;
    float YMIN_ = 0, YMAX_ = 0;
    int16_t OY_ = 0;
    int16_t s_ = 1;

    std::mt19937 zufall_;
    std::optional<uint32_t> zufallsStart_;
    bool fehlendGemeldet_ = false;
    QStringList befunde_;
};

// The rows of a list that zeilen names, in that order.
template <class T>
QList<T> nurZeilen(const QList<T>& l, const QList<int>& zeilen)
{
    QList<T> r;
    r.reserve(zeilen.size());
    for (int i : zeilen)
        r.append(l.at(i));
    return r;
}
