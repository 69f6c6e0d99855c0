/*
 * Binds a drawing surface to a CAD document and keeps the pen and font settings for its entities.
 * Setting the target runs INIT, which puts line types, text styles and a layer into the document,
 * and then picks the default font from those styles. Later setting calls replace the stored values
 * and the active text style; stilSetzen copies the stored pen values onto an entity. The two
 * coordinate transforms need no document, only the axis data in g0_ and the page offsets. Access
 * to the document's contents goes through gebunden, which raises an error while none is bound.
 */
#include "acad/clsAGRAFIK.h"

#include "platform/cad/Cad.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"

#include <cfloat>
#include <cmath>

namespace {

const QString kPrefix = vb::errorPrefix();

// A double result stored into a Single: beyond its range is the overflow error.
float alsSingle(double v)
{
    // Tested before the cast, because converting a double beyond the float range is undefined in
    // C++. NaN and infinity end as the overflow error too.
    if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX))
        vb::raise(vb::errOverflow);
    return float(v);
}

// Division as the run time does it: a zero divisor is error 11, 0/0 overflow.
double teile(double a, double b)
{
    if (b == 0)
        vb::raise(a == 0 ? vb::errOverflow : vb::errDivisionByZero);
    return a / b;
}

} // namespace

// ---- creation, release, properties -----------------------------------------

clsAGRAFIK::clsAGRAFIK() = default;

// The document is borrowed: the pointer is dropped and nothing is deleted.
clsAGRAFIK::~clsAGRAFIK() { dokument_ = nullptr; }

void clsAGRAFIK::EOBJEKT(BildZiel ziel)
{
    objekt_ = ziel;
    // A document is neither a drawing target nor a window object.
    dokument_ = (ziel.ziel || ziel.objekt) ? nullptr : static_cast<cad::Document*>(const_cast<void*>(ziel.roh));
    // INIT has to come first, since the font setting below looks up the text styles that INIT
    // adds.
    INIT();
    // These arguments select GeoArial at 1.9 mm and colour index 7.
    SCHRIFTEINSTELLUNGEN(QString(), 0, false, false, false, 0);
}

// ---- set-up ------------------------------------------------------------------

void clsAGRAFIK::INIT()
{
    vb::Guard g(QStringLiteral("INIT"), kPrefix);
    // The font setting that follows INIT leaves the lineweight alone, so -3 stays in force until a
    // line setting replaces it.
    g([&] { LINIENGEWICHT = vb::Variant(int16_t(-3)); });
    // The same five names that linientypName can return; a name added there must be loaded here as
    // well. The return inside the step ends only that name's turn.
    for (const char* name : {"Continuous", "ACAD_ISO02W100", "ACAD_ISO07W100", "ACAD_ISO04W100", "ACAD_ISO12W100"}) {
        g([&] {
            const QString n = QLatin1String(name);
            cad::Linetypes* lt = gebunden().getLinetypes();
            for (int i = 0; i < lt->Count(); ++i)
                if (lt->Item(i)->Name == n)
                    return;
            lt->Load(n, QStringLiteral("acadiso.lin"));
        });
    }
    // A sum that tells which styles exist: 1 for GeoArial, 2 for GeoSymbol, 3 for both. A document
    // with GeoArial alone gives 1, so only GeoSymbol is added.
    int summe = 0;
    g([&] {
        const cad::TextStyles* ts = gebunden().getTextStyles();
        for (int i = 0; i < ts->Count(); ++i) {
            if (ts->Item(i)->Name == QLatin1String("GeoArial"))
                summe += 1;
            if (ts->Item(i)->Name == QLatin1String("GeoSymbol"))
                summe += 2;
        }
    });
    // GeoSymbol gets no font here; SCHRIFTEINSTELLUNGEN sets one whenever it selects a style.
    g([&] {
        if (summe == 0 || summe == 1)
            gebunden().getTextStyles()->Add(QStringLiteral("GeoSymbol"));
    });
    g([&] {
        if (summe == 0 || summe == 2)
            gebunden()
                .getTextStyles()
                ->Add(QStringLiteral("GeoArial"))
                ->SetFont(QStringLiteral("txt"), false, false, 0, 0);
    });
    g([&] { LAYER(); });
    g([&] { nachrichten(); });
}

// Makes the picture's own layer the active one; an eidobjekt_ of 12 gives the layer BILD12.
void clsAGRAFIK::LAYER()
{
    vb::Guard g(QStringLiteral("LAYER"), kPrefix);
    g([&] {
        cad::Document& d = gebunden();
        d.setActiveLayer(d.getLayers()->Add(QStringLiteral("BILD") + QString::number(eidobjekt_)));
    });
}

// ---- helpers shared with the figures ------------------------------------------

cad::Document& clsAGRAFIK::gebunden() const
{
    if (!dokument_)
        vb::raise(vb::errObjectNotSet);
    return *dokument_;
}

cad::ModelSpace* clsAGRAFIK::modellbereich() const { return gebunden().getModelSpace(); }

// A setting that is still Empty is not forced on the entity: the colour becomes 256 (ByLayer),
// while line type and lineweight stay as the entity has them.
void clsAGRAFIK::stilSetzen(cad::Entity* e) const
{
    e->setColor(FARBNUMMER.isEmpty() ? 256 : FARBNUMMER.toLong());
    if (!LINIENTYP.isEmpty())
        e->setLinetype(LINIENTYP);
    if (!LINIENGEWICHT.isEmpty())
        e->setLineweight(LINIENGEWICHT.toLong());
    e->Update();
}

cad::Point clsAGRAFIK::punkt(double x, double y) { return cad::Point{x, y, 0}; }

void clsAGRAFIK::nachrichten()
{
    // The clock is read every 64th call only: reading it costs more than a
    // line, and 64 lines take a small part of the drain's interval.
    static unsigned aufrufe = 0;
    // The counter is shared by all surfaces. Its unsigned wrap does not disturb the rhythm,
    // because 64 divides the range evenly. Window messages may run here, in the middle of a
    // drawing.
    if (++aufrufe % 64 == 0)
        sys::doEventsIfDue();
}

float clsAGRAFIK::LININT(float X1, float X2, float X, float Y1, float Y2) const
{
    return graphics::LININT(X1, X2, X, Y1, Y2);
}

// ---- line and text settings ------------------------------------------------------

int32_t clsAGRAFIK::farbNummer(int32_t farbe)
{
    // Both tables run in parallel: entry i of nummern is the CAD number for the colour in entry i
    // of werte, so they must be changed together.
    static const int16_t nummern[16] = {7, 5, 104, 132, 1, 6, 2, 9, 8, 140, 3, 4, 11, 13, 14, 255};
    static const int32_t werte[16] = {
        ui::rgbColor(0, 0, 0),       ui::rgbColor(0, 0, 128),   ui::rgbColor(0, 128, 0),   ui::rgbColor(0, 128, 128),
        ui::rgbColor(128, 0, 0),     ui::rgbColor(128, 0, 128), ui::rgbColor(128, 128, 0), ui::rgbColor(192, 192, 192),
        ui::rgbColor(128, 128, 128), ui::rgbColor(0, 0, 255),   ui::rgbColor(0, 255, 0),   ui::rgbColor(0, 255, 255),
        ui::rgbColor(255, 0, 0),     ui::rgbColor(255, 0, 255), ui::rgbColor(255, 255, 0), ui::rgbColor(255, 255, 255)};
    if (farbe == -1)
        return 255;
    if (farbe >= 0 && farbe <= 15)
        return nummern[farbe];
    // Searched before the range 16 to 255 is tested, so a number there that equals a palette
    // colour value is translated, not passed through. Index 9 gives 140, 100 stays 100, and 300
    // matches nothing and gives 7.
    for (int i = 0; i < 16; ++i)
        if (werte[i] == farbe)
            return nummern[i];
    if (farbe >= 16 && farbe <= 255)
        return farbe;
    return 7;
}

int16_t clsAGRAFIK::liniengewichtStufe(float breite)
{
    static const int16_t gewichte[12] = {0, 15, 30, 50, 70, 90, 100, 120, 140, 158, 200, 211};
    for (int i = 0; i < 12; ++i)
        if (breite == float(i))
            return gewichte[i];
    // Fractions and steps past the table, such as 2.5 or 12, get the same code as step 0.
    return 0;
}

QString clsAGRAFIK::linientypName(int16_t art)
{
    switch (art) {
    case 1: return QStringLiteral("ACAD_ISO02W100");
    case 2: return QStringLiteral("ACAD_ISO07W100");
    case 3: return QStringLiteral("ACAD_ISO04W100");
    case 4: return QStringLiteral("ACAD_ISO12W100");
    default: return QStringLiteral("Continuous");
    }
}

double clsAGRAFIK::schrifthoeheMm(int16_t groesse)
{
    // The first entry belongs to size 6, the last to size 25: size 12 reads entry 6, which is 3.0
    // mm. Size 0 stands for the default and equals size 8.
    static const double hoehen[] = {1.5, 1.7, 1.9, 2.2, 2.4, 2.7, 3.0, 3.2, 3.5, 3.8,
                                    4.0, 4.2, 4.5, 4.7, 4.9, 5.3, 5.5, 5.9, 6.1, 6.4};
    if (groesse == 0)
        return 1.9;
    if (groesse >= 6 && groesse <= 25)
        return hoehen[groesse - 6];
    return groesse;
}

namespace {
// The colour index as the settings keep it: table values as Integers, a
// number passed through as a Long.
vb::Variant farbVariant(int32_t farbe)
{
    const int32_t n = clsAGRAFIK::farbNummer(farbe);
    // The range test matters because palette indexes 8, 13 and 14 also come back unchanged, yet
    // are table values and must stay Integers.
    if (n == farbe && farbe >= 16 && farbe <= 255)
        return vb::Variant(n);
    return vb::Variant(int16_t(n));
}
} // namespace

void clsAGRAFIK::LINIENEINSTELLUNGEN(int16_t LINIENART, float LINIENBREITE, int32_t FARBE)
{
    vb::Guard g(QStringLiteral("Linieneinstellungen"), kPrefix);
    g([&] { LINIENTYP = linientypName(LINIENART); });
    g([&] { LINIENGEWICHT = vb::Variant(liniengewichtStufe(LINIENBREITE)); });
    // Lines and texts share this one colour, so whichever setting call came last decides it.
    g([&] { FARBNUMMER = farbVariant(FARBE); });
}

void clsAGRAFIK::linienEinstellungenMm(int16_t art, float breiteMm, int32_t farbe)
{
    // Must run before the lineweight is stored, because it sets that to step 0 itself.
    LINIENEINSTELLUNGEN(art, 0, farbe);
    // Stored widths are millimetres, not the steps the log passes.
    LINIENGEWICHT = vb::Variant(int16_t(cad::nearestLineweight(double(breiteMm))));
}

void clsAGRAFIK::SCHRIFTEINSTELLUNGEN(const QString& SCHRIFTART, int16_t SCHRIFTGROESSE, bool FETT, bool UNTERSTRICHEN,
                                      bool KURSIV, int32_t FARBE)
{
    Q_UNUSED(UNTERSTRICHEN); // a CAD text style has no underline
    vb::Guard g(QStringLiteral("Schrifteinstellungen"), kPrefix);
    const bool symbol = SCHRIFTART == QLatin1String("Symbol");
    const QString stil = symbol ? QStringLiteral("GeoSymbol") : QStringLiteral("GeoArial");
    const QString schrift = symbol ? QStringLiteral("greekC") : QStringLiteral("txt");
    cad::TextStyle* gefunden = nullptr;
    g([&] {
        const cad::TextStyles* ts = gebunden().getTextStyles();
        for (int i = 0; i < ts->Count(); ++i) {
            gefunden = ts->Item(i);
            if (gefunden->Name == stil)
                break;
        }
    });
    g([&] { gebunden().setActiveTextStyle(gefunden); });
    auto aktuellerStil = [&]() -> cad::TextStyle& {
        cad::TextStyle* s = gebunden().ActiveTextStyle();
        if (!s)
            vb::raise(vb::errObjectNotSet);
        return *s;
    };
    // Font, bold, italic and height are written into the shared style, so each call overwrites
    // what the previous one left in it.
    g([&] { aktuellerStil().SetFont(schrift, FETT, KURSIV, 0, 0); });
    g([&] {
        // Stored before the style is fetched, so SCHRIFTHOEHE holds the new height even if no
        // style is active and the next line raises.
        SCHRIFTHOEHE = schrifthoeheMm(SCHRIFTGROESSE);
        aktuellerStil().Height = SCHRIFTHOEHE;
    });
    g([&] { FARBNUMMER = farbVariant(FARBE); });
}

// ---- coordinate transforms -------------------------------------------------------

void clsAGRAFIK::KOORDTRANS(const float& X, const float& Y, float& XP, float& YP)
{
    vb::Guard g(QStringLiteral("Koordinatentransformation"), kPrefix);
    const double x = X, y = Y; // XP and YP may be X's and Y's variables
    g([&] {
        const double x0 = double(exdl_) + g0_.XVERSATZ + g0_.RL;
        // MX is axis units per page unit. With x0 = 20, XMIN = 0, XMAX = 50 and MX = 2, x = 10
        // lands at 25, or at 40 when the axis runs the other way. A zero MX raises through teile.
        XP = alsSingle(g0_.OX == 1 ? x0 + teile(x - g0_.XMIN, g0_.MX) : x0 + teile(g0_.XMAX - x, g0_.MX));
    });
    g([&] {
        const double y0 = double(eydo_) + g0_.YVERSATZ + g0_.RO;
        // Page y grows downwards, so the normal direction measures from YMAX: with y0 = 30, YMAX =
        // 100 and MY = 4, y = 60 lands at 40.
        YP = alsSingle(g0_.OY == 1 ? y0 + teile(g0_.YMAX - y, g0_.MY) : y0 + teile(y - g0_.YMIN, g0_.MY));
    });
}

// Undoes KOORDTRANS by multiplying with the scale, so a zero scale raises nothing here. With the x
// values used there, 25 leads back to 10.
void clsAGRAFIK::KOORDTRANSINV(const float& XP, const float& YP, float& X, float& Y, int16_t SKTX, int16_t SKTY)
{
    vb::Guard g(QStringLiteral("Inverse Koordinatentransformation"), kPrefix);
    const double xp = XP, yp = YP;
    g([&] {
        const double x0 = double(exdl_) + g0_.XVERSATZ + g0_.RL;
        X = alsSingle(g0_.OX == 1 ? (xp - x0) * g0_.MX + g0_.XMIN : (x0 - xp) * g0_.MX + g0_.XMAX);
    });
    g([&] {
        const double y0 = double(eydo_) + g0_.YVERSATZ + g0_.RO;
        Y = alsSingle(g0_.OY == 1 ? (y0 - yp) * g0_.MY + g0_.YMAX : (yp - y0) * g0_.MY + g0_.YMIN);
    });
    // Logarithmic axes: the linear result is an exponent, so 2 becomes 100. KOORDTRANS takes no
    // logarithm, so its callers pass the exponent. From 39 upwards the power exceeds a Single and
    // raises overflow.
    g([&] {
        if (SKTX == 1)
            X = alsSingle(std::pow(10.0, double(X)));
    });
    g([&] {
        if (SKTY == 1)
            Y = alsSingle(std::pow(10.0, double(Y)));
    });
}
