/*
 * Gives the columns of a borehole log their common groundwork: the link to a drawing surface,
 * table reads, label placing, random numbers, the depth arrow and the value scale. Attaching a
 * surface has to come first, because it sets bild_, the window, the scales and the sign s_ on
 * which positions and paper distances rest. From there data runs from the row count through the
 * column readers, which fill lists in I1 order, to drawing positions in world units. Doubtful
 * depths are collected in befunde_ on the way instead of stopping the drawing.
 */
#include "logs/clsPROFIL.h"

#include "data/Geschwister.h"
#include "data/RunState.h"
#include "graphics/Geometrie.h"
#include "graphics/Schritte.h"
#include "graphics/clsGRAFIK.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "platform/vb/Variant.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Returned by reference, so that standardZufallsStart writes the same object that anbinden reads.
std::optional<uint32_t>& prozessStart()
{
    static std::optional<uint32_t> start;
    return start;
}

} // namespace

clsPROFIL::clsPROFIL() = default;
clsPROFIL::~clsPROFIL() = default;

void clsPROFIL::standardZufallsStart(std::optional<uint32_t> start) { prozessStart() = start; }

// ---- attaching the surface -------------------------------------------------------

void clsPROFIL::EclsBILD(clsBILD* v)
{
    // Has to come before the reads: it raises the error for a null surface, which
    // bild_->EIDOBJEKT() below would otherwise dereference.
    anbinden(v);
    clsDATEN g0;
    g0.ETABELLE(QStringLiteral("G0"));
    // The flag is looked at only here, so it must be set before the surface is attached; a later
    // change does not read G0 again.
    if (EMEHRFACHAUSWERTUNG_)
        g0.ESPIDW(0);
    // The reads are not tested: without a row the window and scales stay 0.
    g0.DTVS(QStringLiteral("XMIN"), XMIN_, QStringLiteral("IDOBJEKT"), bild_->EIDOBJEKT());
    g0.DTVS(QStringLiteral("XMAX"), XMAX_, QStringLiteral("IDOBJEKT"), bild_->EIDOBJEKT());
    g0.DTVS(QStringLiteral("MX"), MX_, QStringLiteral("IDOBJEKT"), bild_->EIDOBJEKT());
    g0.DTVS(QStringLiteral("MY"), MY_, QStringLiteral("IDOBJEKT"), bild_->EIDOBJEKT());
    g0.DTVI(QStringLiteral("OY"), OY_, QStringLiteral("IDOBJEKT"), bild_->EIDOBJEKT());
    g0.DTVS(QStringLiteral("YMIN"), YMIN_, QStringLiteral("IDOBJEKT"), bild_->EIDOBJEKT());
    g0.DTVS(QStringLiteral("YMAX"), YMAX_, QStringLiteral("IDOBJEKT"), bild_->EIDOBJEKT());
    // s_ turns "deeper" into a direction of world y. With EYB_ 0, a depth of 3 lies at y = -3 when
    // OY_ is 1, and at y = 3 for any other OY_.
    s_ = OY_ == 1 ? -1 : 1;
}

void clsPROFIL::EclsBILD(clsBILD* v, const Bildfenster& f)
{
    anbinden(v);
    XMIN_ = f.XMIN;
    XMAX_ = f.XMAX;
    MX_ = f.MX;
    MY_ = f.MY;
    OY_ = f.OY;
    YMIN_ = f.YMIN;
    YMAX_ = f.YMAX;
    // Bildfenster does not carry the sign, so it is derived again; the rule must stay the same as
    // in the overload that reads G0.
    s_ = OY_ == 1 ? -1 : 1;
}

void clsPROFIL::anbinden(clsBILD* v)
{
    bild_ = v;
    if (!bild_)
        vb::raise(vb::errObjectNotSet);

    // Symbol sizes vary from drawing to drawing unless a start is fixed.
    std::optional<uint32_t> start = zufallsStart_ ? zufallsStart_ : prozessStart();
    // The log's own start wins over the process-wide one. Both are looked at only while attaching,
    // so a start set later waits for the next attach, and attaching again with the same start
    // repeats the same sequence.
    zufall_.seed(start ? *start
                       : uint32_t(std::chrono::steady_clock::now().time_since_epoch().count() ^
                                  std::chrono::system_clock::now().time_since_epoch().count()));
}

// ---- shared by the columns -------------------------------------------------------

vb::Guard clsPROFIL::waechter(const QString& name)
{
    // Both statics are built on the first call, so the prefix stays as it was then for the rest of
    // the process.
    static const QString prefixText = vb::errorPrefix();
    static const QString prefix = graphics::ungezaehlt(prefixText);
    // One title per drawing step, each made once: the guards hand them on
    // without allocating or counting references (the soil symbols take one
    // per symbol).
    static QHash<QString, QString> titel;
    auto it = titel.constFind(name);
    if (it == titel.constEnd())
        it = titel.insert(name, QStringLiteral("clsPROFIL, ") + name);
    return vb::Guard(graphics::ungezaehlt(it.value()), prefix);
}

float clsPROFIL::standardX() const
{
    // A window from -10 to 30 gives -10 + 40 / 2 = 10.
    if (dynamic_cast<clsGRAFIK*>(bild_))
        return XMIN_ + (XMAX_ - XMIN_) / 2;
    return 0;
}

void clsPROFIL::spalteBeginnen(ByRef<int16_t>& SG, const data::Opt& X, float& h, float& x)
{
    // Writing through SG hands the 8 back to a caller that passed a variable. It must happen
    // before h is computed: size 0 then gives 0.4 * 8 = 3.2 mm instead of 0.
    if (*SG == 0)
        *SG = 8;
    h = 0.4f * float(*SG);
    x = X.missing() ? standardX() : X.value().toSingle();
}

void clsPROFIL::spalteSchrift(int16_t SG)
{
    bild_->SCHRIFTEINSTELLUNGEN(QString(), SG);
    bild_->LINIENEINSTELLUNGEN();
}

bool clsPROFIL::bohrdatenbank(clsDATEN& DAT)
{
    db::Connection* eigene = DAT.connection();
    if (!eigene || eigene == data::runState().cnnX) {
        // The accessor fell back on the project database: its tables of the
        // same names are not the borehole's. Say it once, draw nothing.
        if (!fehlendGemeldet_) {
            // The flag belongs to the log object, so further columns on the same log stay silent
            // but still return false.
            fehlendGemeldet_ = true;
            const QString name = DAT.EMDB().isEmpty() ? QStringLiteral("TESKARO") : DAT.EMDB();
            data::geschwisterHinweis(name, QStringLiteral("aus ihr wird nichts gezeichnet."),
                                     QStringLiteral("nothing is drawn from it."));
        }
        return false;
    }
    return true;
}

bool clsPROFIL::zeilen(clsDATEN& DAT, int& n)
{
    // Cleared first, so that the caller sees 0 rows when the database is missing.
    n = 0;
    if (!bohrdatenbank(DAT))
        return false;
    int16_t mini = 0, maxi = 0, an = 0;
    DAT.INDEX(mini, maxi, an, QStringLiteral("I1"));
    // The count is used, not the span from mini to maxi, because I1 may have gaps: numbers 1, 2
    // and 5 are 3 rows.
    n = an;
    return an >= 1;
}

bool clsPROFIL::lesen(clsDATEN& DAT, const QString& spalte, QList<float>& werte, int n)
{
    // The list gets its n places before the read. All the readers order by I1, so index k means
    // the same row in every list of a column.
    werte = QList<float>(n, 0.0f);
    return DAT.DTVSF(spalte, werte, QStringLiteral("I1"));
}

bool clsPROFIL::lesen(clsDATEN& DAT, const QString& spalte, QList<QString>& werte, int n)
{
    werte = QList<QString>(n);
    return DAT.DTVTF(spalte, werte, QStringLiteral("I1"));
}

bool clsPROFIL::lesen(clsDATEN& DAT, const QString& spalte, QList<int16_t>& werte, int n)
{
    werte = QList<int16_t>(n, int16_t(0));
    return DAT.DTVIF(spalte, werte, QStringLiteral("I1"));
}

// tiefe keeps all n rows, while zeilen holds the indices of those that can be drawn; nurZeilen
// cuts the other lists of the column down to the same rows. Rows that are empty, negative or out
// of order are reported but kept.
bool clsPROFIL::tiefenLesen(clsDATEN& DAT, const QString& spalte, QList<float>& tiefe, QList<int>& zeilen, int n,
                            bool schichten)
{
    // The typed read says which row cannot be read as a number; the rows as
    // stored tell the empty ones.
    vb::VariantList roh(n);
    // When a read fails, zeilen and befunde_ stay as they were, but tiefe may already have been
    // replaced.
    if (!lesen(DAT, spalte, tiefe, n) || !DAT.DTVVF(spalte, roh, QStringLiteral("I1")))
        return false;
    zeilen.clear();
    // Farther than this from the ground line no page, printer or CAD sheet
    // of the program reaches; beyond it single precision no longer places a line.
    constexpr double kSeiteMm = graphics::Schritte::kPapierHoechstensMm;
    QStringList weg;
    bool leer = false, negativ = false, ungeordnet = false;
    double vorher = 0;
    for (int i = 0; i < n; ++i) {
        const vb::Variant& v = roh.at(i);
        const double d = tiefe.at(i);
        leer = leer || v.isEmpty() || v.isNull();
        // MY_ is world units per paper millimetre, so a depth of 50 at MY_ 0.1 lies 500 mm from
        // the ground line. Without a positive scale the depth itself is compared, which avoids
        // dividing by 0.
        const double mm = MY_ > 0 ? std::fabs(d) / double(MY_) : std::fabs(d);
        if (!std::isfinite(d) || !(mm <= kSeiteMm)) {
            weg << vb::text(QStringLiteral("Zeile %1 (%2)"), QStringLiteral("row %1 (%2)"))
                       .arg(i + 1)
                       .arg(vb::numberToText(d, 6));
            // A row left out does not touch vorher, so the order is checked between the kept rows
            // only.
            continue;
        }
        negativ = negativ || d < 0;
        // The first kept row has no predecessor and is exempt; otherwise a negative first depth
        // would be compared with the initial 0. Equal depths count as ordered.
        ungeordnet = ungeordnet || (schichten && !zeilen.isEmpty() && d < vorher);
        vorher = d;
        zeilen.append(i);
    }
    const QString wo = DAT.ETABELLE() + u'.' + spalte + QStringLiteral(": ");
    if (!weg.isEmpty())
        befunde_ << wo + vb::text(QStringLiteral("%1 ausgelassen; die Tiefe liegt weiter, als die Seite zeigen kann."),
                                  QStringLiteral("%1 left out; the depth lies farther than the page can show."))
                             .arg(weg.join(QStringLiteral(", ")));
    if (negativ)
        befunde_ << wo + vb::text(QStringLiteral("negative Tiefen, über der Geländelinie gezeichnet."),
                                  QStringLiteral("negative depths, drawn above the ground line."));
    if (ungeordnet)
        befunde_ << wo + vb::text(QStringLiteral("die Tiefen sind nicht der Reihe nach geordnet."),
                                  QStringLiteral("the depths are not in order."));
    if (leer)
        befunde_ << wo + vb::text(QStringLiteral("leere Tiefen, als 0 gezeichnet."),
                                  QStringLiteral("empty depths, drawn as 0."));
    // True means only that the reads worked; zeilen can still be empty.
    return true;
}

std::pair<float, float> clsPROFIL::fensterSeitenY(float rand) const
{
    float x = 0, y1 = 0, y2 = 0;
    bild_->KOORDTRANS(XMIN_, YMIN_, x, y1);
    // Which window edge has the smaller page y depends on the direction of the axis, hence min and
    // max below.
    bild_->KOORDTRANS(XMIN_, YMAX_, x, y2);
    return {std::min(y1, y2) - rand, std::max(y1, y2) + rand};
}

float clsPROFIL::labelLage(bool ersteZeile, float y, float yVorher, float lVorher, float hoeheMm) const
{
    const float dy = y - yVorher;
    const float block = hoeheMm * MY_;
    const float sf = float(s_);
    if (ersteZeile)
        return block > std::fabs(dy) ? EYB_ + sf * block : y;
    const float t = lVorher + sf * block;
    if ((OY_ == -1 && t > y) || (OY_ == 1 && t < y))
        return t;
    if (block > std::fabs(dy))
        return t;
    return y;
}

QList<float> clsPROFIL::labelLagen(const QList<float>& y, const QList<float>& hoeheMm) const
{
    // Has to run from the first row on, since each place depends on the one before and a shift can
    // carry on down the column. hoeheMm needs an entry for each y.
    QList<float> l(y.size(), 0.0f);
    for (int i = 0; i < y.size(); ++i)
        l[i] = labelLage(i == 0, y[i], i == 0 ? EYB_ : y[i - 1], i == 0 ? EYB_ : l[i - 1], hoeheMm[i]);
    return l;
}

void clsPROFIL::linie(std::initializer_list<std::pair<float, float>> punkte, int16_t LAGEPFEIL)
{
    SingleFeld x, y;
    x.ReDim(0, int(punkte.size()) - 1);
    y.ReDim(0, int(punkte.size()) - 1);
    int i = 0;
    for (const auto& p : punkte) {
        x(i) = p.first;
        y(i) = p.second;
        ++i;
    }
    bild_->POLYGON(x, y, 0, 0, 0, QString(), 0, LAGEPFEIL);
}

QString clsPROFIL::tiefenKennung() const
{
    // ETAV_ is asked first, so EOPTH_ counts only for heights; heights without EOPTH_ get "z" as
    // well.
    if (ETAV_)
        return QStringLiteral("z");
    return EOPTH_ ? QStringLiteral("NN") : QStringLiteral("z");
}

QString clsPROFIL::zahl(float wert, const QString& format) { return graphics::formatZahl(double(wert), format); }

// Dropping 8 of the generator's 32 bits leaves at most 16777215, which a float holds exactly. With
// all 32 bits the largest values would round up and give 1, and ZUFALLSZAHL could then return HI +
// 1.
float clsPROFIL::zufall()
{
    // 24 bits, so that the value stays below 1 in single precision.
    return float(zufall_() >> 8) / float(1 << 24);
}

void clsPROFIL::symbolFuellen(float XP, float YP, int16_t PSTYP, float GROESSE)
{
    auto* flaeche = dynamic_cast<SymbolFlaeche*>(bild_);
    if (!flaeche)
        vb::raise(438, QStringLiteral("Object doesn't support this property or method"));
    flaeche->SYMBOLE(XP, YP, PSTYP, GROESSE);
}

// ---- random integer --------------------------------------------------------------

int16_t clsPROFIL::ZUFALLSZAHL(int16_t LO, int16_t HI)
{
    // Both ends belong to the range: LO 1, HI 6 and a draw of 0.5 give floor(6 * 0.5 + 1) = 4.
    // floor instead of a plain cast keeps the steps even when LO is negative.
    return int16_t(std::floor(float(HI - LO + 1) * zufall() + float(LO)));
}

// ---- depth arrow -----------------------------------------------------------------

void clsPROFIL::TIEFENPFEIL(float x, int16_t size)
{
    vb::Guard g = waechter(QStringLiteral("TIEFENPFEIL"));
    float h = 0;
    g([&] { h = 0.4f * float(size); });
    g([&] { bild_->LINIENEINSTELLUNGEN(); });
    // Runs 10 mm to the left at the ground line, then 5 mm down; mmTiefer carries the sign, so it
    // points to greater depth for either axis direction.
    g([&] { linie({{x, EYB_}, {x - mmX(10), EYB_}, {x - mmX(10), EYB_ + mmTiefer(5)}}, 1); });
    g([&] { bild_->TEXT(x - mmX(12), EYB_, tiefenKennung(), 1, 0, 2, 1); });
    g([&] { bild_->TEXT(x - mmX(12), EYB_ + mmTiefer(h), QStringLiteral("[m]"), 1, 0, 2, 1); });
    g([&] {
        float xp = x - mmX(10), yp = EYB_;
        // Replaces the world point by its page coordinates, which the circle is given, whereas the
        // lines and texts above are given world coordinates.
        bild_->KOORDTRANS(xp, yp, xp, yp);
        bild_->KREIS(xp, yp, 0.3f, 0, 0, 0, false, vb::Variant(int16_t(0)));
    });
}

// ---- value scale -----------------------------------------------------------------

float clsPROFIL::MSKALA(float x, float y, float TIEF, float HOCH, float STEP, float LAENGE, ByRef<int16_t> SG,
                        const QString& TITEL, float YTICK)
{
    vb::Guard g = waechter(QStringLiteral("MSKALA"));
    float v = 0;
    QString format;
    g([&] {
        // The default here is 6, not the 8 of the columns, and it too is written back to a
        // variable passed in.
        if (*SG == 0)
            *SG = 6;
        bild_->SCHRIFTEINSTELLUNGEN(QString(), *SG);
    });
    // HOCH alone picks the decimals, and the lowest label uses them too: 0.05 gives "0.00",
    // exactly 1 still "0.0", 30 gives "0". A highest value of 0 or below falls into the first
    // case.
    g([&] {
        if (HOCH <= 0.0001f)
            format = QStringLiteral("0.00000");
        else if (HOCH <= 0.001f)
            format = QStringLiteral("0.0000");
        else if (HOCH <= 0.01f)
            format = QStringLiteral("0.000");
        else if (HOCH <= 0.1f)
            format = QStringLiteral("0.00");
        else if (HOCH > 1.0f)
            format = QStringLiteral("0");
        else
            format = QStringLiteral("0.0");
    });
    g([&] {
        bild_->LINIENEINSTELLUNGEN();
        // The axis runs 5 mm past the end of the scale, so its tip stays clear of the highest
        // value.
        linie({{x, y}, {x + mmX(LAENGE + 5), y}}, 1);
    });
    const float beschriftung = y + mmHoeher(1.5f);
    // A scale without range has no value per millimetre: it keeps its axis,
    // first tick, lowest label and title, and the column draws no bars.
    const bool ohneSpanne = HOCH == TIEF;
    g([&] {
        // For 0 to 50 over 25 mm, v is 2 units per mm; STEP 10 then gives n = 5 and ticks 5 mm
        // apart, six in all with the one at 0.
        v = graphics::teile(HOCH - TIEF, LAENGE);
        if (ohneSpanne) {
            linie({{x, YTICK}, {x, beschriftung}});
            // Leaves only this step; the labels and title below are still drawn.
            return;
        }
        const int n = vb::Variant(double(graphics::teile(HOCH - TIEF, STEP))).toInteger();
        const float abstand = graphics::teile(STEP, v); // mm between ticks
        for (int k = 0; k <= n; ++k) {
            // Computed from k each time rather than added up, so rounding does not build up along
            // the scale.
            const float xk = x + mmX(float(k) * abstand);
            linie({{xk, YTICK}, {xk, beschriftung}});
        }
    });
    g([&] { bild_->TEXT(x, beschriftung, zahl(TIEF, format), 1, 0, 1, 2); });
    g([&] {
        // Without a range this label would only repeat the lowest value.
        if (!ohneSpanne)
            bild_->TEXT(x + mmX(LAENGE), beschriftung, zahl(HOCH, format), 1, 0, 1, 2);
    });
    g([&] { bild_->TEXT(x + mmX(LAENGE / 2), y + mmHoeher(2.5f), TITEL, 1, 0, 1, 2); });
    g([&] { bild_->LINIENEINSTELLUNGEN(); });
    return ohneSpanne ? 0.0f : v;
}
