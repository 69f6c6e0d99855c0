#include "graphics/clsGRAFIK.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "graphics/Geometrie.h"
#include "graphics/clsROTATOR.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DrawTarget.h"
#include "platform/ui/FontObject.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <cmath>

using grafik::Box;
using grafik::GRAD;
using grafik::palette;
using grafik::PI;
using grafik::teile;
using grafik::ZWEIPI;

namespace {

// The German forms of the run-time error prefix.
const QString kPrefix = vb::errorPrefix();
const QString kPrefixDoppelpunkt = vb::errorPrefix(false, vb::PrefixForm::Colon);
const QString kPrefixBlank = vb::errorPrefix(false, vb::PrefixForm::Blank);
const QString kPrefixFehlerNr = kPrefixDoppelpunkt + QStringLiteral("\nFehlerNr. ");

constexpr ui::Rgb kWeiss = 0xFFFFFF;

int16_t runde16(double v) { return vb::Variant(v).toInteger(); }

// An angle brought into 0..2pi by whole turns; values inside stay as they are.
float imVollkreis(float a)
{
    if (!std::isfinite(a))
        return a;
    while (a < 0)
        a += ZWEIPI;
    while (a > ZWEIPI)
        a -= ZWEIPI;
    return a;
}

} // namespace

// ---- creation, release, properties -----------------------------------------

clsGRAFIK::clsGRAFIK() : eid_(grafik::aktiverDatensatz()) {}

clsGRAFIK::~clsGRAFIK()
{
    xbalken_ = nullptr;
    ybalken_ = nullptr;
    for (auto& s : schriften_)
        s.reset();
    objekt_ = BildZiel();
}

vb::Variant clsGRAFIK::kopie(const vb::Variant& v) { return grafik::variantKopie(v); }

void clsGRAFIK::tabellenZuruecksetzen(Achse& a, float laenge)
{
    grafik::achsTabellen(laenge, a.tmin, a.tdiff, a.tit, a.tgit, a.tzl);
}

void clsGRAFIK::ELX(float v)
{
    elx_ = v;
    tabellenZuruecksetzen(x_, v);
}

void clsGRAFIK::ELY(float v)
{
    ely_ = v;
    tabellenZuruecksetzen(y_, v);
}

void clsGRAFIK::EXYIT(float v) { exyit_ = runde16(double(v)); }

void clsGRAFIK::EOBJEKT(BildZiel ziel)
{
    objekt_ = ziel;
    if (ui::DrawTarget* t = ziel.ziel) {
        const int mode = t->ScaleMode();
        const double left = t->ScaleLeft();
        const double top = t->ScaleTop();
        const double right = left + t->ScaleWidth();
        const double lower = top + t->ScaleHeight();
        t->setScaleMode(ui::vbPixels);
        const double pxW = t->ScaleWidth();
        if (mode == ui::vbUser)
            t->Scale(left, top, right, lower);
        else
            t->setScaleMode(mode);
        pixelx_ = teile(float(pxW), float(right - left));
        ELX(float(t->Width() / ui::TwipsPerMm));
        ELY(float(t->Height() / ui::TwipsPerMm));
    }
    SCHRIFTEINSTELLUNGEN(QString(), 0, false, false, false, 0);
}

ui::DrawTarget* clsGRAFIK::ziel() const { return objekt_.ziel; }

ui::DrawTarget* clsGRAFIK::zielOderFehler() const
{
    if (!objekt_.ziel)
        vb::raise(438, QStringLiteral("Object doesn't support this property or method"));
    return objekt_.ziel;
}

Box clsGRAFIK::plotBox() const
{
    return {exdl_ + g0_.RL, eydo_ + g0_.RO, exdl_ + elx_ - g0_.RR, eydo_ + ely_ - g0_.RU};
}

Box clsGRAFIK::bildBox() const { return {exdl_, eydo_, exdl_ + elx_, eydo_ + ely_}; }

// ---- line and font settings ------------------------------------------------

void clsGRAFIK::LINIENEINSTELLUNGEN(int16_t LINIENART, float LINIENBREITE, int32_t FARBE)
{
    vb::Guard g(QStringLiteral("Linieneinstellungen"), kPrefixBlank);
    float px = 1;
    g([&] { px = LINIENBREITE == 0 ? 1.0f : LINIENBREITE * pixelx_; });
    g([&] { zielOderFehler()->setDrawStyle(LINIENART); });
    g([&] { zielOderFehler()->setDrawWidth(px); });
    g([&] { zielOderFehler()->setDrawMode(13); });
    g([&] { zielOderFehler()->setForeColor(FARBE); });
}

void clsGRAFIK::SCHRIFTEINSTELLUNGEN(const QString& SCHRIFTART, int16_t SCHRIFTGROESSE, bool FETT,
                                     bool UNTERSTRICHEN, bool KURSIV, int32_t FARBE)
{
    vb::Guard g(QStringLiteral("Schrifteinstellungen"), kPrefixDoppelpunkt);
    g([&] { zielOderFehler()->setFontName(SCHRIFTART.isEmpty() ? QStringLiteral("Arial") : SCHRIFTART); });
    g([&] { zielOderFehler()->setFontSize(SCHRIFTGROESSE >= 1 ? SCHRIFTGROESSE : 8); });
    g([&] { zielOderFehler()->setFontBold(FETT); });
    g([&] { zielOderFehler()->setFontItalic(KURSIV); });
    g([&] { zielOderFehler()->setFontUnderline(UNTERSTRICHEN); });
    g([&] { zielOderFehler()->setForeColor(FARBE >= 1 ? FARBE : 0); });
    for (int slot = 1; slot <= 5; ++slot) {
        g([&] {
            const ui::Font& f = *zielOderFehler()->Font();
            auto neu = ui::newFont();
            neu->setBold(f.Bold());
            neu->setItalic(f.Italic());
            neu->setName(slot == 3 || slot == 5 ? QStringLiteral("Symbol") : f.Name());
            neu->setSize(slot >= 4 ? vb::roundHalfEven(f.Size() / 1.175) : f.Size());
            neu->setStrikethrough(f.Strikethrough());
            neu->setUnderline(f.Underline());
            neu->setWeight(f.Weight());
            schriften_[slot] = neu;
        });
    }
}

// ---- coordinate transforms -------------------------------------------------

void clsGRAFIK::KOORDTRANS(const float& X, const float& Y, float& XP, float& YP)
{
    if (bildFehlt_)
        return; // said once by SKALEN
    vb::Guard g(QStringLiteral("Koordinatentransformation"), kPrefix);
    const float y = Y; // XP may be Y's variable
    g([&] {
        const float basis = exdl_ + g0_.XVERSATZ + g0_.RL;
        XP = g0_.OX == 1 ? basis + teile(X - exmod_ - g0_.XMIN, g0_.MX)
                         : basis + teile(g0_.XMAX - (X - exmod_), g0_.MX);
    });
    g([&] {
        const float basis = eydo_ + g0_.YVERSATZ + g0_.RO;
        YP = g0_.OY == 1 ? basis + teile(g0_.YMAX - (y - eymod_), g0_.MY)
                         : basis + teile(y - eymod_ - g0_.YMIN, g0_.MY);
    });
}

void clsGRAFIK::KOORDTRANSINV(const float& XP, const float& YP, float& X, float& Y, int16_t SKTX, int16_t SKTY)
{
    if (bildFehlt_)
        return;
    vb::Guard g(QStringLiteral("Inverse Koordinatentransformation"), kPrefix);
    const float xp = XP, yp = YP;
    g([&] {
        X = g0_.OX == 1 ? g0_.MX * (xp - exdl_ - g0_.XVERSATZ - g0_.RL) + g0_.XMIN
                        : (exdl_ + g0_.XVERSATZ + g0_.RL - xp) * g0_.MX + g0_.XMAX;
    });
    g([&] {
        Y = g0_.OY == 1 ? g0_.MY * (g0_.RO + eydo_ + g0_.YVERSATZ - yp) + g0_.YMAX
                        : (yp - eydo_ - g0_.YVERSATZ - g0_.RO) * g0_.MY + g0_.YMIN;
    });
    auto hoch10 = [](float& v) {
        const double r = std::pow(10.0, double(v));
        if (!std::isfinite(r) || r > 3.402823e38)
            vb::raise(vb::errOverflow);
        v = float(r);
    };
    g([&] {
        if (SKTX == 1)
            hoch10(X);
    });
    g([&] {
        if (SKTY == 1)
            hoch10(Y);
    });
    g([&] {
        X = X + exmod_;
        Y = Y + eymod_;
    });
}

// ---- lines and arrowheads --------------------------------------------------

void clsGRAFIK::LINIE(float XP1, float YP1, float XP2, float YP2, const vb::Variant& FB, int16_t BOSK)
{
    if (bildFehlt_)
        return;
    vb::Guard g(QStringLiteral("LINIE"), kPrefixFehlerNr);
    g([&] {
        ui::DrawTarget* t = zielOderFehler();
        const Box box = BOSK == 1 ? bildBox() : plotBox();
        if (!FB.isEmpty()) {
            const ui::Rgb farbe = FB.toLong();
            if (grafik::rechteckKappen(box, XP1, YP1, XP2, YP2))
                t->Line(XP1, YP1, XP2, YP2, farbe, ui::LineKind::FilledBox);
            return;
        }
        if (grafik::linieKappen(box, XP1, YP1, XP2, YP2))
            t->Line(XP1, YP1, XP2, YP2);
    });
}

void clsGRAFIK::pfeilLinien(float XP1, float YP1, float XP2, float YP2)
{
    vb::Guard g(QStringLiteral("Pfeil"), kPrefix);
    float L = 2.5f, D = 0, RI = 0;
    const float OEFF = 15 * GRAD;
    g([&] { D = float(std::sqrt(double(XP2 - XP1) * (XP2 - XP1) + double(YP2 - YP1) * (YP2 - YP1))); });
    g([&] {
        if (2 * L > D)
            L = D / 2;
    });
    g([&] { RI = grafik::RICHTUNGSWINKEL(XP2, YP2, XP1, YP1); });
    float ax = 0, ay = 0, bx = 0, by = 0;
    g([&] {
        ax = XP2 + L * std::cos(RI + OEFF);
        ay = YP2 + L * std::sin(RI + OEFF);
        bx = XP2 + L * std::cos(RI - OEFF);
        by = YP2 + L * std::sin(RI - OEFF);
    });
    g([&] { LINIE(XP2, YP2, ax, ay); });
    g([&] { LINIE(XP2, YP2, bx, by); });
    g([&] { LINIE(ax, ay, bx, by); });
}

void clsGRAFIK::PFEIL(float XP1, float YP1, float XP2, float YP2)
{
    if (bildFehlt_)
        return;
    pfeilLinien(XP1, YP1, XP2, YP2);
}

// ---- texts -------------------------------------------------------------------

void clsGRAFIK::symbol(int nr, float x, float y)
{
    ui::DrawTarget* t = zielOderFehler();
    auto kreuz = [&] {
        t->Line(x, y, x - 0.75, y - 0.75);
        t->Line(x, y, x - 0.75, y + 0.75);
        t->Line(x, y, x + 0.75, y - 0.75);
        t->Line(x, y, x + 0.75, y + 0.75);
    };
    switch (nr) {
    case 0:
        kreuz();
        break;
    case 1:
        t->Line(x - 0.5, y - 0.5, x + 0.5, y + 0.5, {}, ui::LineKind::FilledBox);
        break;
    case 2:
        t->Line(x - 0.5, y - 0.5, x + 0.5, y + 0.5, {}, ui::LineKind::Box);
        break;
    case 3:
        t->setFillColor(t->ForeColor());
        t->setFillStyle(0);
        t->Circle(x, y, 0.7);
        t->setFillStyle(1);
        t->setFillColor(kWeiss);
        break;
    case 4:
        t->Circle(x, y, 0.7);
        break;
    case 5:
        t->Line(ui::Pt{x - 0.7, y + 0.33}, ui::Step(1.4, 0));
        t->Line(ui::Step(-0.7, -1));
        t->Line(ui::Step(-0.7, 1));
        break;
    case 6:
        kreuz();
        t->Line(ui::Pt{x - 0.75, y}, ui::Step(1.5, 0));
        t->Line(ui::Pt{x, y - 0.75}, ui::Step(0, 1.5));
        break;
    default:
        break;
    }
}

float clsGRAFIK::drehtext(const QString& text, int16_t winkel, float x, float y, int groesse, const QString& name)
{
    ui::DrawTarget* t = zielOderFehler();
    t->setCurrentX(x);
    t->setCurrentY(y);
    if (t->FontSize() < 8.25)
        t->setFontSize(groesse);
    t->setFontName(name);
    t->setFontSize(groesse);
    t->setFontTransparent(true);
    clsROTATOR rot;
    rot.Device(t);
    rot.Angle(winkel);
    rot.Label(text);
    return rot.Breite(text);
}

void clsGRAFIK::TEXT(float X, float Y, const QString& TEXT, int16_t KO, int16_t AL, int16_t ARX, int16_t ARY)
{
    if (TEXT.isEmpty() || bildFehlt_)
        return;
    vb::Guard g(QStringLiteral("Text"), kPrefix);
    ui::DrawTarget* t = nullptr;
    g([&] { t = zielOderFehler(); });
    if (!t)
        return;
    g([&] {
        if (KO == 1) {
            if (esktx_ == 1)
                X = grafik::LOG10(X);
            if (eskty_ == 1)
                Y = grafik::LOG10(Y);
            KOORDTRANS(X, Y, X, Y);
        } else if (KO == 2) {
            X = X + g0_.XVERSATZ + exdl_;
            Y = Y + g0_.YVERSATZ + eydo_;
        }
    });
    Box b = KO == 1 ? Box{exdl_ + g0_.RL - 1, eydo_ + g0_.RO - 1, exdl_ + elx_ - g0_.RR + 1, eydo_ + ely_ - g0_.RU + 1}
                    : Box{exdl_ - 1, eydo_ - 1, exdl_ + elx_ + 1, eydo_ + ely_ + 1};
    const float al = float(AL) * GRAD;
    const float c = std::cos(al), s = std::sin(al);
    schriften_[0] = t->Font();
    float W = 0, H = 0;
    g([&] {
        const QString S = grafik::textcode::ohneGruppen(TEXT);
        W = float(t->TextWidth(S));
        H = float(t->TextHeight(S));
    });
    const QString text = grafik::textcode::exponentSchreiben(TEXT);
    if (ARX == 0)
        b.rechts -= W * c;
    else if (ARX == 1) {
        b.links += W * c / 2;
        b.rechts -= W * c / 2;
    } else if (ARX == 2)
        b.links += W * c;
    if (ARY == 0)
        b.unten -= H * c;
    else if (ARY == 1) {
        b.oben += H * c / 2;
        b.unten -= H * c / 2;
    } else if (ARY == 2)
        b.oben += H * c;
    if (!(b.links < X && X < b.rechts && b.oben < Y && Y < b.unten))
        return;

    float x0 = X, y0 = Y;
    if (ARX == 1) {
        x0 = X - W * c / 2;
        y0 = Y + W * s / 2;
    } else if (ARX == 2) {
        x0 = X - W * c;
        y0 = Y + W * s;
    }
    if (ARY == 1) {
        x0 += -H * s / 2;
        y0 += -H * c / 2;
    } else if (ARY == 2) {
        x0 += -H * s;
        y0 += -H * c;
    }

    int p = 0;
    bool nachGruppe = true;
    int k = 0;
    const int len = int(text.size());
    while (!g.cancelled()) {
        grafik::textcode::Lauf lauf;
        bool weiter = true;
        bool gelesen = false;
        g([&] {
            weiter = grafik::textcode::naechsterLauf(text, p, nachGruppe, lauf);
            gelesen = true;
        });
        if (!gelesen) { // a faulty group: on with the text after it
            if (p >= len)
                break;
            continue;
        }
        if (!weiter)
            break;
        g([&] {
            k = grafik::textcode::schriftSlot(lauf, k);
            if (!schriften_[k])
                vb::raise(vb::errObjectNotSet);
            t->setFont(schriften_[k]);
            float dy = 0;
            const QString& code = lauf.code;
            if (lauf.gruppe) {
                if (code == QLatin1String("g"))
                    dy = 0.1f * float(t->TextHeight(QStringLiteral("g")));
                else if (code == QLatin1String("h") || code == QLatin1String("gh"))
                    dy = 0.25f * float(t->TextHeight(lauf.text));
                else if (code == QLatin1String("t") || code == QLatin1String("gt"))
                    dy = -0.35f * float(t->TextHeight(lauf.text));
                else if (code == QLatin1String("s"))
                    dy = -0.5f * float(t->TextHeight(QStringLiteral("s")));
            }
            const float x1 = x0 - dy * s - float(t->ScaleLeft());
            const float y1 = y0 - dy * c - float(t->ScaleTop());
            // The next run starts where this one ends in the font it is
            // drawn in: a turned run is written in the rotated font, which
            // is not the slot's font measured upright.
            float w = -1;
            if (lauf.gruppe && code == QLatin1String("s")) {
                double nr = 0;
                if (lauf.text.trimmed().isEmpty() || vb::parseNumber(lauf.text, &nr))
                    symbol(int(vb::roundHalfEven(nr)), x1 + 0.5f * c, y1);
            } else if (AL != 0) {
                w = drehtext(lauf.text, AL, x1, y1, int(vb::roundHalfEven(t->FontSize())), t->FontName());
            } else {
                t->setCurrentX(x1);
                t->setCurrentY(y1);
                t->Print(lauf.text, false);
            }
            if (w < 0)
                w = float(t->TextWidth(lauf.text));
            t->setFont(schriften_[0]);
            x0 = x0 + w * c;
            y0 = y0 - w * s;
        });
        if (p >= len)
            break;
    }
    if (!g.cancelled() && schriften_[0])
        t->setFont(schriften_[0]);
}

// ---- polylines -------------------------------------------------------------

void clsGRAFIK::POLYGON(SingleFeld& X, SingleFeld& Y, int16_t PSIT, int16_t PSTYP, int16_t PNR, const QString& TEXT,
                        int16_t LAGETEXT, int16_t LAGEPFEIL, bool FARBEN, const vb::Variant& BOL)
{
    if (bildFehlt_)
        return;
    vb::Guard g(QStringLiteral("Polygon"), kPrefix);
    ui::DrawTarget* t = nullptr;
    g([&] { t = zielOderFehler(); });
    if (!t)
        return;
    const ui::Rgb alteFarbe = t->ForeColor();
    QVector<float> XP, YP;
    int n = 0;
    float xb = 0, yb = 0;
    auto px = [&](int i) -> float {
        if (i < 0 || i >= XP.size())
            vb::raise(vb::errSubscript);
        return XP[i];
    };
    auto py = [&](int i) -> float {
        if (i < 0 || i >= YP.size())
            vb::raise(vb::errSubscript);
        return YP[i];
    };
    auto mid = [](float a, float b) { return (a + b) / 2; };

    g([&] {
        if (X.werte().isEmpty() || X.LBound() > 0)
            vb::raise(vb::errSubscript);
        for (int i = 0; i <= X.UBound(); ++i) {
            if (esktx_ == 1)
                X(i) = grafik::LOG10(X(i));
            if (eskty_ == 1)
                Y(i) = grafik::LOG10(Y(i));
        }
    });
    g([&] {
        if (!FARBEN)
            return;
        static const int farbeNachTyp[8] = {1, 2, 3, 4, 5, 10, 9, 0};
        if (PSTYP >= 0 && PSTYP <= 7)
            t->setForeColor(palette(farbeNachTyp[PSTYP]));
    });
    g([&] { KOORDTRANS(g0_.XMIN + exmod_, g0_.YMIN + eymod_, xb, yb); });
    g([&] {
        n = X.UBound() + 1;
        XP.resize(n);
        YP.resize(n);
        for (int i = 0; i < n; ++i)
            KOORDTRANS(X(i), Y(i), XP[i], YP[i]);
    });
    g([&] {
        const int form = eptyp_;
        if (form == 1 || form == 2 || form == 4 || form == 5 || form == 6 || form == 7 || form == 8) {
            if (X.LBound() == -1)
                KOORDTRANS(X(-1), Y(-1), xb, yb);
        }
        switch (form) {
        case 0:
            for (int i = 1; i < n; ++i) {
                if (!BOL.isEmpty()) {
                    if (!BOL.isArray())
                        vb::raise(vb::errTypeMismatch);
                    const vb::VariantList& l = BOL.list();
                    if (i - 1 >= l.size())
                        vb::raise(vb::errSubscript);
                    const vb::Variant& f = l[i - 1];
                    if (!(f.isNumber() && f.toDouble() == 1))
                        continue;
                }
                LINIE(px(i - 1), py(i - 1), px(i), py(i));
            }
            break;
        case 1:
            for (int i = 0; i < n; ++i) {
                if (i == 0) {
                    const float d = px(1) - px(0);
                    const float xr = px(0) - d / 2;
                    LINIE(xr, yb, xr, py(0));
                    LINIE(xr, py(0), px(0) + d / 2, py(0));
                } else if (i == n - 1) {
                    const float xr = mid(px(i - 1), px(i));
                    LINIE(xr, py(i - 1), xr, py(i));
                    const float xe = px(i) + (px(i) - px(i - 1)) / 2;
                    LINIE(xr, py(i), xe, py(i));
                    LINIE(xe, py(i), xe, yb);
                } else {
                    LINIE(px(i), py(i), mid(px(i - 1), px(i)), py(i));
                    LINIE(px(i), py(i), mid(px(i), px(i + 1)), py(i));
                    const float xr = mid(px(i - 1), px(i));
                    LINIE(xr, py(i - 1), xr, py(i));
                }
            }
            break;
        case 2:
        case 7:
            for (int i = 0; i < n; ++i) {
                if (i == 0) {
                    const float d = py(1) - py(0);
                    const float yr = py(0) - d / 2;
                    LINIE(xb, yr, px(0), yr);
                    LINIE(px(0), yr, px(0), py(0) + d / 2);
                } else if (i == n - 1) {
                    const float yr = mid(py(i - 1), py(i));
                    LINIE(px(i - 1), yr, px(i), yr);
                    const float ye = py(i) + (py(i) - py(i - 1)) / 2;
                    LINIE(px(i), yr, px(i), ye);
                    LINIE(px(i), ye, xb, ye);
                } else {
                    LINIE(px(i), py(i), px(i), mid(py(i - 1), py(i)));
                    LINIE(px(i), py(i), px(i), mid(py(i), py(i + 1)));
                    const float yr = mid(py(i - 1), py(i));
                    LINIE(px(i - 1), yr, px(i), yr);
                }
            }
            break;
        case 3: {
            const Box box = plotBox();
            for (int i = 0; i < n; ++i)
                if (box.links < px(i) && px(i) < box.rechts && box.oben < py(i) && py(i) < box.unten)
                    t->PSet(px(i), py(i));
            break;
        }
        case 4:
        case 6:
            if (form == 4) {
                LINIE(xb, yb, xb, py(0));
                LINIE(xb, py(0), px(0), py(0));
            } else {
                LINIE(xb, yb, px(0), py(0));
            }
            for (int i = 0; i <= n - 2; ++i) {
                LINIE(px(i), py(i), px(i), py(i + 1));
                LINIE(px(i), py(i + 1), px(i + 1), py(i + 1));
            }
            if (form == 4)
                LINIE(px(n - 1), py(n - 1), px(n - 1), yb);
            break;
        case 5:
            LINIE(xb, yb, px(0), yb);
            LINIE(px(0), yb, px(0), py(0));
            for (int i = 0; i <= n - 2; ++i) {
                LINIE(px(i), py(i), px(i + 1), py(i));
                LINIE(px(i + 1), py(i), px(i + 1), py(i + 1));
            }
            LINIE(px(n - 1), py(n - 1), xb, py(n - 1));
            break;
        case 8:
            for (int i = 0; i < n; ++i) {
                if (i == 0) {
                    LINIE(xb, py(0), px(0), py(0));
                    const float ym = mid(py(0), py(1));
                    LINIE(px(0), py(0), px(0), ym);
                    LINIE(px(0), ym, px(1), ym);
                } else if (i < n - 1) {
                    const float ya = mid(py(i - 1), py(i));
                    LINIE(px(i), ya, px(i), py(i));
                    const float ym = mid(py(i), py(i + 1));
                    LINIE(px(i), py(i), px(i), ym);
                    LINIE(px(i), ym, px(i + 1), ym);
                } else {
                    const float ya = mid(py(i - 1), py(i));
                    LINIE(px(i), ya, px(i), py(i));
                    LINIE(px(i), py(i), xb, py(i));
                }
            }
            break;
        default:
            break;
        }
    });

    // marks: symbols, numbers, label, arrowheads
    g([&] {
        if (PSIT == 0)
            return;
        const Box box = plotBox();
        for (int i : grafik::punktAuswahl(PSIT, n))
            if (box.enthaelt(px(i), py(i)))
                symbol(PSTYP, px(i), py(i));
    });
    g([&] {
        if (PNR == 0)
            return;
        for (int i : grafik::punktAuswahl(PNR, n))
            this->TEXT(px(i) + 1, py(i) - 1, QString::number(i), 0, 0, 0, 0);
    });
    g([&] {
        if (TEXT.isEmpty())
            return;
        auto seite = [&](int a) {
            if (n < 2)
                return;
            const int b = a + 1;
            const float xm = (px(a) + px(b)) / 2, ym = (py(a) + py(b)) / 2;
            const float dx = px(b) - px(a), dy = py(a) - py(b);
            int16_t w = 90;
            if (dx != 0)
                w = int16_t(vb::roundHalfEven(std::atan(double(dy) / dx) / GRAD));
            this->TEXT(xm, ym, TEXT, 0, w, 1, 2);
        };
        const int l = n - 1;
        switch (LAGETEXT) {
        case 0: seite(n - 2); break;
        case 1: this->TEXT(px(l), py(l), TEXT, 0, 0, 1, 2); break;
        case 2: this->TEXT(px(l), py(l), TEXT, 0, 0, 1, 0); break;
        case 3: this->TEXT(px(l) + 2, py(l), TEXT, 0, 0, 0, 1); break;
        case 4: this->TEXT(px(l) - 2, py(l), TEXT, 0, 0, 2, 1); break;
        case 5: seite(0); break;
        case 6: this->TEXT(px(0), py(0), TEXT, 0, 0, 1, 2); break;
        case 7: this->TEXT(px(0), py(0), TEXT, 0, 0, 1, 0); break;
        case 8: this->TEXT(px(0) + 2, py(0), TEXT, 0, 0, 0, 1); break;
        case 9: this->TEXT(px(0) - 2, py(0), TEXT, 0, 0, 2, 1); break;
        case 10: seite((n - 1) / 2); break;
        case 11: this->TEXT(px(l) - 2, py(l), TEXT, 0, 0, 2, 0); break;
        case 12: this->TEXT(px(l) - 2, py(l), TEXT, 0, 0, 2, 2); break;
        case 13: this->TEXT(px(l) + 2, py(l), TEXT, 0, 0, 0, 0); break;
        case 14: this->TEXT(px(l) + 2, py(l), TEXT, 0, 0, 0, 2); break;
        default: break;
        }
    });
    g([&] {
        if (n < 2)
            return;
        const int l = n - 1;
        auto ende = [&] { pfeilLinien(px(l - 1), py(l - 1), px(l), py(l)); };
        auto anfang = [&] { pfeilLinien(px(1), py(1), px(0), py(0)); };
        switch (LAGEPFEIL) {
        case 1: ende(); break;
        case 2: anfang(); break;
        case 3:
            ende();
            anfang();
            break;
        case 4:
        case 5:
        case 6:
            for (int k = 0; k <= n - 2; ++k) {
                if (LAGEPFEIL != 5)
                    pfeilLinien(px(k), py(k), px(k + 1), py(k + 1));
                if (LAGEPFEIL != 4)
                    pfeilLinien(px(k + 1), py(k + 1), px(k), py(k));
            }
            break;
        default: break;
        }
    });
    t->setForeColor(alteFarbe);
}

// ---- circles and arcs ------------------------------------------------------

void clsGRAFIK::kreisPrimitiv(float xm, float ym, float r, bool mitWinkeln, float start, float ende)
{
    ui::DrawTarget* t = zielOderFehler();
    if (mitWinkeln)
        t->Circle(xm, ym, r, t->ForeColor(), double(start), double(ende));
    else
        t->Circle(xm, ym, r, t->ForeColor());
}

void clsGRAFIK::KREIS(float XM, float YM, float R, float AL1, float AL2, int16_t LAGEPFEIL, bool BOKREISP,
                      const vb::Variant& KO)
{
    if (bildFehlt_)
        return;
    vb::Guard g(QStringLiteral("KREIS"), kPrefixFehlerNr);
    ui::DrawTarget* t = nullptr;
    g([&] { t = zielOderFehler(); });
    if (!t)
        return;
    if (AL2 == 0)
        AL2 = ZWEIPI;
    double ko = 1;
    bool koOk = true;
    g([&] { ko = KO.isEmpty() ? 1.0 : KO.toDouble(); });
    float XMP = 0, YMP = 0, XAP = 0, YAP = 0, XEP = 0, YEP = 0;
    double RP = 0;
    g([&] {
        if (ko == 0 || ko == 2) {
            XMP = XM;
            YMP = YM;
            if (ko == 2) {
                XMP = XM + g0_.XVERSATZ + exdl_;
                YMP = YM + g0_.YVERSATZ + eydo_;
            }
            XAP = XMP + R * std::cos(AL1);
            YAP = YMP + R * std::sin(AL1);
            XEP = XMP + R * std::cos(AL2);
            YEP = YMP + R * std::sin(AL2);
            RP = R;
        } else if (ko == 1) {
            const float xa = XM + R * std::cos(AL1), ya = YM + R * std::sin(AL1);
            const float xe = XM + R * std::cos(AL2), ye = YM + R * std::sin(AL2);
            KOORDTRANS(XM, YM, XMP, YMP);
            KOORDTRANS(xa, ya, XAP, YAP);
            KOORDTRANS(xe, ye, XEP, YEP);
            RP = std::sqrt(double(XAP - XMP) * (XAP - XMP) + double(YAP - YMP) * (YAP - YMP));
        } else {
            koOk = false; // no such position kind
        }
    });
    if (!koOk || g.cancelled())
        return;
    const Box box = plotBox();
    const float XL = box.links, YO = box.oben, XR = box.rechts, YU = box.unten;
    // the plot lies inside the circle: nothing of it shows
    auto drin = [&](float x, float y) { return std::hypot(double(x) - XMP, double(y) - YMP) <= RP; };
    if (drin(XL, YO) && drin(XR, YO) && drin(XL, YU) && drin(XR, YU) && box.enthaelt(XMP, YMP))
        return;
    const float rp = float(RP);
    float A1 = 0, A2 = 0;
    // Only a world arc follows the axis directions; one in page millimetres
    // keeps its angles whatever the picture's axes.
    const bool welt = ko == 1;
    const int16_t OX = welt ? g0_.OX : int16_t(1), OY = welt ? g0_.OY : int16_t(1);
    if (BOKREISP) {
        float W1, W2;
        if (OX == 1 && OY == 1) {
            W1 = ZWEIPI - AL1;
            W2 = ZWEIPI - AL2;
        } else if (OX == 1 && OY == -1) {
            W1 = AL1;
            W2 = AL2;
        } else if (OX == -1 && OY == 1) {
            W1 = PI + AL1;
            W2 = PI + AL2;
        } else {
            W1 = PI - AL1;
            W2 = PI - AL2;
        }
        if (W1 > ZWEIPI)
            W1 -= ZWEIPI;
        if (W2 > ZWEIPI)
            W2 -= ZWEIPI;
        if (W1 == W2)
            W2 = W1 - ZWEIPI; // equal ends: one whole turn, so the chain ends
        const float S = (W2 > W1 ? 1.0f : -1.0f) * 10 * GRAD;
        g([&] {
            // whole steps, the last chord ending on W2
            const int n = int(std::ceil(std::fabs(W2 - W1) / std::fabs(S) - 1e-3f));
            for (int k = 0; k < n; ++k) {
                const float Wa = W1 + k * S;
                const float Wb = k == n - 1 ? W2 : Wa + S;
                LINIE(XMP + rp * std::cos(Wa), YMP + rp * std::sin(Wa), XMP + rp * std::cos(Wb),
                      YMP + rp * std::sin(Wb));
            }
        });
        A1 = W1;
        A2 = W2;
    } else {
        float H1, H2;
        if (OX == 1 && OY == 1) {
            H1 = ZWEIPI - AL1;
            H2 = ZWEIPI - AL2;
        } else if (OX == -1 && OY == 1) {
            H1 = PI + AL2;
            H2 = PI + AL1;
        } else if (OX == 1 && OY == -1) {
            H1 = AL2;
            H2 = AL1;
        } else {
            H1 = PI - AL1;
            H2 = PI - AL2;
        }
        // Within one turn: with both axes reversed pi - AL lies below 0 for
        // angles beyond pi, and the circle primitive takes 0..2pi only.
        H1 = imVollkreis(H1);
        H2 = imVollkreis(H2);
        if (XMP + rp <= XL || XMP - rp >= XR || YMP + rp < YO || YMP - rp > YU)
            return;
        if (XMP - rp >= XL && XMP + rp <= XR && YMP - rp >= YO && YMP + rp <= YU) {
            // With both axes in their normal direction the world angles are
            // the display angles. A reversed axis turns them as it turns a
            // clipped arc; taken unchanged the arc would come out mirrored
            // (and away from its end marks). Page arcs go as they are given.
            const bool normal = OX == 1 && OY == 1;
            float start = AL1, ende = AL2;
            if (welt) {
                start = normal ? imVollkreis(AL1) : ZWEIPI - H1;
                ende = normal ? imVollkreis(AL2) : ZWEIPI - H2;
            }
            g([&] { kreisPrimitiv(XMP, YMP, rp, !(AL1 == 0 && AL2 == ZWEIPI), start, ende); });
        } else {
            QVector<grafik::Bogen> boegen;
            grafik::bogenKappen(XMP, YMP, rp, box, H1, H2, boegen);
            for (const grafik::Bogen& b : boegen)
                g([&] { kreisPrimitiv(XMP, YMP, rp, true, b.start, b.ende); });
        }
        A1 = H1;
        A2 = H2;
    }
    if (LAGEPFEIL <= 0 || g.cancelled())
        return;

    float PL = 2.5f;
    float B1 = 0, B2 = 0;
    g([&] {
        // The arc form runs from A1 down to A2, across 0 where it must.
        float bogen = std::fabs(A1 - A2);
        if (!BOKREISP && A1 < A2)
            bogen = ZWEIPI - bogen;
        const float L = bogen * rp;
        if (2 * PL > L)
            PL = L / 2;
        B2 = A2 + teile(PL, rp);
        B1 = A1 - teile(PL, rp);
    });
    g([&] {
        t->setFillColor(t->ForeColor());
        t->setFillStyle(0);
    });
    if ((OX == -1) != (OY == -1)) {
        std::swap(XAP, XEP);
        std::swap(YAP, YEP);
    }
    const float tb = PL * std::tan(15 * GRAD);
    auto spitze = [&](float tx, float ty, float B) {
        const float cx = XMP + rp * std::cos(B), cy = YMP + rp * std::sin(B);
        const float k1x = cx - tb * std::cos(B), k1y = cy - tb * std::sin(B);
        const float k2x = cx + tb * std::cos(B), k2y = cy + tb * std::sin(B);
        LINIE(tx, ty, k1x, k1y);
        LINIE(k1x, k1y, k2x, k2y);
        LINIE(k2x, k2y, tx, ty);
    };
    auto punkt = [&](float x, float y) { t->Circle(x, y, 0.5, t->ForeColor()); };
    g([&] {
        switch (LAGEPFEIL) {
        case 1: spitze(XEP, YEP, B2); break;
        case 2: spitze(XAP, YAP, B1); break;
        case 3:
            spitze(XEP, YEP, B2);
            spitze(XAP, YAP, B1);
            break;
        case 4:
            punkt(XAP, YAP);
            spitze(XEP, YEP, B2);
            break;
        case 5:
            spitze(XAP, YAP, B1);
            punkt(XEP, YEP);
            break;
        default: break;
        }
    });
    g([&] {
        t->setFillStyle(1);
        t->setFillColor(kWeiss);
    });
}

// ---- ground hatching, level triangles --------------------------------------

void clsGRAFIK::GELAENDESCHRAFFUR(float X1, float Y1, float H1, int16_t ANS, float BE, int16_t KO)
{
    if (bildFehlt_)
        return;
    vb::Guard g(QStringLiteral("Geländeschraffur"), kPrefix);
    float FX = 1, FY = 1, SY = 1, W = 0;
    float ux = 0, uy = 0, vx = 0, vy = 0;
    const float PI4 = 0.7853982f;
    g([&] {
        if (KO == 2) {
            FX = g0_.MX;
            FY = g0_.MY;
        }
        SY = g0_.OY == 1 ? 1.0f : -1.0f;
        W = BE * GRAD * teile(g0_.MX, g0_.MY);
        ux = H1 * std::cos(W - PI4) * FX;
        uy = H1 * std::sin(W - PI4) * SY * FY;
        vx = -H1 * std::cos(W - 3 * PI4) * FX;
        vy = -H1 * std::sin(W - 3 * PI4) * SY * FY;
    });
    if (g.cancelled())
        return;
    auto strich = [&](float xa, float ya, float xe, float ye) {
        SingleFeld x{xa, xe}, y{ya, ye};
        POLYGON(x, y, 0, 0, 0, QString(), 0, 0, false);
    };
    float ax = X1, ay = Y1;
    for (int r = 0; r < ANS && !g.cancelled(); ++r) {
        g([&] {
            const float bx = ax + ux, by = ay + uy;
            const float cx = bx + ux, cy = by + uy;
            strich(ax, ay, bx, by);
            strich(bx, by, cx, cy);
            strich(bx, by, bx + vx, by + vy);
            strich(cx, cy, cx + vx, cy + vy);
            const float c2x = cx + vx, c2y = cy + vy;
            strich(c2x, c2y, c2x + ux, c2y + uy);
            strich(c2x, c2y, c2x + vx, c2y + vy);
            ax = c2x + vx;
            ay = c2y + vy;
        });
    }
}

void clsGRAFIK::KOTENDREIECK(float X, float Y, float& DH, float RIWI, int16_t GW, int16_t VOLL)
{
    if (bildFehlt_)
        return;
    vb::Guard g(QStringLiteral("Kotendreieck"), kPrefix);
    const float PI4 = 0.7853982f, PI2 = 1.5707964f;
    const float RI = RIWI * GRAD;
    float px = 0, py = 0;
    g([&] { KOORDTRANS(X, Y, px, py); });
    g([&] { DH = teile(DH, g0_.MY); });
    const float D = DH;
    g([&] {
        LINIE(px, py, px + D * std::cos(RI), py + D * std::sin(RI));
        LINIE(px, py, px + D * std::cos(RI - PI), py + D * std::sin(RI - PI));
    });
    float e5x = px, e5y = py;
    g([&] {
        const float l = D / std::cos(PI4);
        const float e3x = px + l * std::cos(RI + PI + PI4), e3y = py + l * std::sin(RI + PI + PI4);
        LINIE(px, py, e3x, e3y);
        const float e4x = e3x + 2 * D * std::tan(PI4) * std::cos(RI), e4y = e3y + 2 * D * std::tan(PI4) * std::sin(RI);
        LINIE(e3x, e3y, e4x, e4y);
        e5x = e4x + l * std::cos(RI + PI2 + PI4);
        e5y = e4y + l * std::sin(RI + PI2 + PI4);
        LINIE(e4x, e4y, e5x, e5y);
    });
    g([&] {
        if (GW != 1)
            return;
        for (int J = 2; J <= 3; ++J) {
            const float mx = e5x + (float(J - 1) / 2) * (D / 2) * std::cos(RI + PI2);
            const float my = e5y + (float(J - 1) / 2) * (D / 2) * std::sin(RI + PI2);
            const float h = (3.5f - J) * D / 2;
            LINIE(mx, my, mx + h * std::cos(RI + PI), my + h * std::sin(RI + PI));
            LINIE(mx, my, mx - h * std::cos(RI + PI), my - h * std::sin(RI + PI));
        }
    });
    g([&] {
        if (VOLL <= 0)
            return;
        for (int K = 1; K <= 34; ++K) {
            const float WK = (1 - float(K) / 70) * PI2;
            const float l = teile(D, std::sin(WK));
            if (VOLL == 2 || VOLL == 3)
                LINIE(e5x, e5y, e5x + l * std::cos(RI + PI + WK), e5y + l * std::sin(RI + PI + WK));
            if (VOLL == 1 || VOLL == 3)
                LINIE(e5x, e5y, e5x + l * std::cos(RI - WK), e5y + l * std::sin(RI - WK));
        }
    });
}

// ---- load diagrams, section forces -------------------------------------------

void clsGRAFIK::LASTFLAECHEN(SingleFeld& X, SingleFeld& Y, const LastFeld& P, int16_t IT)
{
    if (bildFehlt_)
        return;
    vb::Guard g(QStringLiteral("Lastflächen"), kPrefix);
    float MSP = 0;
    g([&] {
        clsDATEN d;
        d.ETABELLE(QStringLiteral("G0"));
        d.ESPIDW(eid_);
        d.DTVS(QStringLiteral("MSP"), MSP, QStringLiteral("IDOBJEKT"), eidobjekt_);
        if (MSP == 0) {
            auto last = [&](int e) {
                const double a = double(P[0][e]) + P[2][e], b = double(P[1][e]) + P[3][e];
                return float(std::sqrt(a * a + b * b) / 15);
            };
            const float m0 = last(0), m1 = last(1);
            MSP = m1 > m0 ? m1 : m0;
            d.DVTS(QStringLiteral("MSP"), MSP, QStringLiteral("IDOBJEKT"), eidobjekt_);
        }
    });
    g([&] { LINIENEINSTELLUNGEN(0, 0, palette(12)); });
    float e0x = 0, e0y = 0, e1x = 0, e1y = 0;
    g([&] {
        KOORDTRANS(X(0), Y(0), e0x, e0y);
        KOORDTRANS(X(1), Y(1), e1x, e1y);
        LINIE(e0x, e0y, e1x, e1y);
    });
    float Q[4][2] = {};
    g([&] {
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 2; ++j)
                Q[k][j] = teile(P[k][j], MSP);
    });
    float b0x = 0, b0y = 0, b1x = 0, b1y = 0;
    g([&] {
        const float sx = teile(e1x - e0x, IT), sy = teile(e1y - e0y, IT);
        b0x = e0x + Q[1][0];
        b0y = e0y - Q[0][0];
        b1x = e1x + Q[1][1];
        b1y = e1y - Q[0][1];
        const float tx = (b1x - b0x) / IT, ty = (b1y - b0y) / IT;
        for (int i = 0; i <= IT; ++i) {
            const float ax = e0x + i * sx, ay = e0y + i * sy, bx = b0x + i * tx, by = b0y + i * ty;
            LINIE(ax, ay, bx, by);
            pfeilLinien(bx, by, ax, ay);
        }
        LINIE(b0x, b0y, b1x, b1y);
    });
    g([&] { LINIENEINSTELLUNGEN(0, 0, palette(4)); });
    g([&] {
        const float tx = teile(b1x - b0x, IT), ty = teile(b1y - b0y, IT);
        const float c0x = b0x + Q[3][0], c0y = b0y - Q[2][0];
        const float c1x = b1x + Q[3][1], c1y = b1y - Q[2][1];
        const float ux = (c1x - c0x) / IT, uy = (c1y - c0y) / IT;
        for (int i = 0; i <= IT; ++i) {
            const float ax = b0x + i * tx, ay = b0y + i * ty, bx = c0x + i * ux, by = c0y + i * uy;
            LINIE(ax, ay, bx, by);
            pfeilLinien(bx, by, ax, ay);
        }
        LINIE(c0x, c0y, c1x, c1y);
    });
}

void clsGRAFIK::SCHNITTKRAFT(float X1, float Y1, float X2, float Y2, float SHHH, int16_t TYP, int16_t SY)
{
    if (bildFehlt_)
        return;
    vb::Guard g(QStringLiteral("Schnittkraft"), kPrefix);
    const float PI2 = 1.5707964f;
    g([&] { LINIENEINSTELLUNGEN(0, 0.2f, palette(2)); });
    float p1x = 0, p1y = 0, p2x = 0, p2y = 0;
    g([&] {
        KOORDTRANS(X1, Y1, p1x, p1y);
        KOORDTRANS(X2, Y2, p2x, p2y);
        LINIE(p1x, p1y, p2x, p2y);
    });
    g([&] {
        const float RI = grafik::RICHTUNGSWINKEL(p1x, p1y, p2x, p2y);
        const float H = float(std::hypot(double(p2x - p1x), double(p2y - p1y)) / 2);
        const float mx = p1x + H * std::cos(RI), my = p1y + H * std::sin(RI);
        if (SY != 1)
            return;
        const float h = SHHH / 2;
        if (TYP == 1) {
            const float ax = mx + h * std::cos(RI + PI2), ay = my + h * std::sin(RI + PI2);
            const float bx = mx - h * std::cos(RI + PI2), by = my - h * std::sin(RI + PI2);
            LINIE(ax, ay, bx, by);
            pfeilLinien(bx, by, ax, ay);
            pfeilLinien(ax, ay, bx, by);
        } else if (TYP == 2 || TYP == 3) {
            const float cx = mx + 0.5f * 2.5f * std::cos(RI - PI2), cy = my + 0.5f * 2.5f * std::sin(RI - PI2);
            const float ax = cx + h * std::cos(RI), ay = cy + h * std::sin(RI);
            const float bx = cx - h * std::cos(RI), by = cy - h * std::sin(RI);
            LINIE(ax, ay, bx, by);
            pfeilLinien(bx, by, ax, ay);
            pfeilLinien(ax, ay, bx, by);
        }
    });
}

// ---- picture set-up ----------------------------------------------------------


void clsGRAFIK::SKALEN(int16_t NR, const vb::Variant& X, const vb::Variant& Y)
{
    QVector<float> xd, yd;
    if (!grafik::skalenDaten(X, Y, xd, yd))
        return;
    vb::Guard g(QStringLiteral("Skalen"), kPrefixDoppelpunkt);
    bildFehlt_ = false;
    if (!bildLesen(xd, yd, NR))
        return;
    if (NR == 1 || NR == 2)
        return;
    g([&] { balken(true); });
    g([&] { balken(false); });
    bool balkenSichtbar = (xbalken_ && !xbalken_->isHidden()) || (ybalken_ && !ybalken_->isHidden());
    if (!balkenSichtbar && !g.cancelled())
        achsenZeichnen(g);
    if (!g.cancelled())
        anmerkungenZeichnen(g);
}

bool clsGRAFIK::bildLesen(const QVector<float>& xdIn, const QVector<float>& ydIn, int16_t NR)
{
    vb::Guard g(QStringLiteral("Skalen"), kPrefixDoppelpunkt);
    QVector<float> xd = xdIn, yd = ydIn;
    std::unique_ptr<clsDATEN> d;
    const QString IDO = QStringLiteral("IDOBJEKT");
    auto abbruch = [&] {
        vb::showErrorBox(QStringLiteral("Skalen"), vb::errorBoxText(kPrefixDoppelpunkt, 0, QString()));
        return false;
    };
    bool gefunden = true;
    g([&] {
        d = std::make_unique<clsDATEN>();
        d->ETABELLE(QStringLiteral("G0"));
        d->ESPIDW(eid_);
        int16_t mini = 0, maxi = 0, an = 0;
        d->INDEX(mini, maxi, an, IDO, eidobjekt_, IDO);
        gefunden = an > 0;
    });
    if (g.cancelled() || !d)
        return false;
    if (!gefunden) {
        // Without its picture record the picture has no scales: say so once
        // for this surface (the tools set it up on every mouse position) and
        // leave every later drawing call empty.
        bildFehlt_ = true;
        if (fehltGemeldet_)
            return false;
        fehltGemeldet_ = true;
        ui::MsgBox(QStringLiteral("Für das Bild %1 des Datensatzes %2 sind keine Bildeinstellungen gespeichert; "
                                  "es wird nichts gezeichnet.")
                       .arg(eidobjekt_)
                       .arg(eid_),
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Skalen"));
        return false;
    }
    Bildsatz& b = g0_;
    bool ok = true;
    g([&] {
        ok = d->DTVI(QStringLiteral("OX"), b.OX, IDO, eidobjekt_) && d->DTVI(QStringLiteral("OY"), b.OY, IDO, eidobjekt_) &&
             d->DTVS(QStringLiteral("RL"), b.RL, IDO, eidobjekt_) && d->DTVS(QStringLiteral("RR"), b.RR, IDO, eidobjekt_) &&
             d->DTVS(QStringLiteral("RO"), b.RO, IDO, eidobjekt_) && d->DTVS(QStringLiteral("RU"), b.RU, IDO, eidobjekt_) &&
             d->DTVS(QStringLiteral("XMIN"), b.XMIN, IDO, eidobjekt_) &&
             d->DTVS(QStringLiteral("XMAX"), b.XMAX, IDO, eidobjekt_) &&
             d->DTVS(QStringLiteral("YMIN"), b.YMIN, IDO, eidobjekt_) &&
             d->DTVS(QStringLiteral("YMAX"), b.YMAX, IDO, eidobjekt_);
    });
    if (g.cancelled())
        return false;
    if (!ok)
        return abbruch();
    g([&] {
        for (float& v : xd)
            v -= exmod_;
        b.XMIN -= exmod_;
        b.XMAX -= exmod_;
        for (float& v : yd)
            v -= eymod_;
        b.YMIN -= eymod_;
        b.YMAX -= eymod_;
    });
    auto teileX = [&](int16_t nr, bool bomin, bool bomax) {
        if (!x_.tmin.isArray())
            return;
        x_.geteilt = true;
        grafik::ACHSTEILUNG(nr, bomin, bomax, esktx_, xd, b.XMIN, b.XMAX, x_.ticks, x_.gitter, x_.nit, x_.gitn,
                            x_.ngit, x_.nzl, x_.tmin, x_.tdiff, x_.tit, x_.tgit, x_.tzl);
    };
    auto teileY = [&](int16_t nr, bool bomin, bool bomax) {
        if (!y_.tmin.isArray())
            return;
        y_.geteilt = true;
        grafik::ACHSTEILUNG(nr, bomin, bomax, eskty_, yd, b.YMIN, b.YMAX, y_.ticks, y_.gitter, y_.nit, y_.gitn,
                            y_.ngit, y_.nzl, y_.tmin, y_.tdiff, y_.tit, y_.tgit, y_.tzl);
    };
    g([&] { teileX(NR, boxmin_, boxmax_); });
    g([&] { teileY(NR, boymin_, boymax_); });
    g([&] {
        if (exyit_ == 1) {
            b.YMAX = b.YMIN + (b.XMAX - b.XMIN) * teile(ely_ - b.RO - b.RU, elx_ - b.RL - b.RR);
            teileY(0, false, false);
        } else if (exyit_ == 2) {
            b.XMAX = b.XMIN + (b.YMAX - b.YMIN) * teile(elx_ - b.RL - b.RR, ely_ - b.RO - b.RU);
            teileX(0, false, false);
        }
    });
    g([&] {
        if (boxmin_)
            d->DVTS(QStringLiteral("XMIN"), b.XMIN + exmod_, IDO, eidobjekt_);
    });
    g([&] {
        if (boxmax_)
            d->DVTS(QStringLiteral("XMAX"), b.XMAX + exmod_, IDO, eidobjekt_);
    });
    g([&] {
        if (boymin_)
            d->DVTS(QStringLiteral("YMIN"), b.YMIN + eymod_, IDO, eidobjekt_);
    });
    g([&] {
        if (boymax_)
            d->DVTS(QStringLiteral("YMAX"), b.YMAX + eymod_, IDO, eidobjekt_);
    });
    if (g.cancelled() || NR == 1 || NR == 2)
        return false;
    g([&] {
        if (esktx_ == 1) {
            b.XMIN = grafik::LOG10(b.XMIN);
            b.XMAX = grafik::LOG10(b.XMAX);
        }
        if (eskty_ == 1) {
            b.YMIN = grafik::LOG10(b.YMIN);
            b.YMAX = grafik::LOG10(b.YMAX);
        }
    });
    g([&] {
        ok = d->DTVS(QStringLiteral("MYMX"), b.MYMX, IDO, eidobjekt_) && d->DTVS(QStringLiteral("MX"), b.MX, IDO, eidobjekt_) &&
             d->DTVS(QStringLiteral("MY"), b.MY, IDO, eidobjekt_);
    });
    if (g.cancelled())
        return false;
    if (!ok)
        return abbruch();
    g([&] {
        if (b.MX == 0 || b.MY == 0) {
            grafik::MASSSTAB(b.XMIN, b.XMAX, b.YMIN, b.YMAX, elx_, ely_, b.RL, b.RR, b.RU, b.RO, b.MYMX, b.MX, b.MY);
            d->DVTS(QStringLiteral("MX"), b.MX, IDO, eidobjekt_);
            d->DVTS(QStringLiteral("MY"), b.MY, IDO, eidobjekt_);
        }
    });
    return !g.cancelled();
}

void clsGRAFIK::balken(bool horizontal)
{
    QScrollBar* bar = horizontal ? xbalken_.data() : ybalken_.data();
    float& versatz = horizontal ? g0_.XVERSATZ : g0_.YVERSATZ;
    if (!bar)
        return;
    ui::DrawTarget* t = ziel();
    if (!t)
        return;
    const Bildsatz& b = g0_;
    const float A = horizontal ? 1.01f * elx_ - b.RL - b.RR : 1.01f * ely_ - b.RO - b.RU;
    const float N = horizontal ? teile(b.XMAX - b.XMIN, b.MX) : teile(b.YMAX - b.YMIN, b.MY);
    const float raender = horizontal ? b.RL + b.RR : b.RO + b.RU;
    // Setting the bar must not start the page's redraw from inside this one.
    const QSignalBlocker stumm(bar);
    if (!t->isPrinter()) {
        if (A > N) {
            bar->setValue(0);
            bar->hide();
        } else {
            const double sw = t->ScaleWidth(), sh = t->ScaleHeight();
            const double l = horizontal ? 0 : sw - 5, o = horizontal ? sh - 5 : 0;
            const double w = horizontal ? sw - 5 : 5, h = horizontal ? 5 : sh - 5;
            const int px = int(std::lround(t->pixelX(t->ScaleLeft() + l)));
            const int py = int(std::lround(t->pixelY(t->ScaleTop() + o)));
            const int pw = int(std::lround(t->pixelX(t->ScaleLeft() + l + w))) - px;
            const int ph = int(std::lround(t->pixelY(t->ScaleTop() + o + h))) - py;
            bar->setGeometry(px, py, pw, ph);
            bar->setMinimum(0);
            bar->setMaximum(10000);
            const int gross = int(vb::roundHalfEven((1.0 - (double(N) - A) / N) * 10000));
            bar->setPageStep(gross);
            bar->setSingleStep(int(vb::roundHalfEven(gross / 50.0)));
            bar->show();
        }
        const float F = float(vb::roundTo(bar->value() / 10000.0, 3));
        versatz = bar->value() == 0 ? 0.0f : F * (A - N - raender);
    } else {
        const float F = float(vb::roundTo(bar->value() / 10000.0, 3));
        versatz = F * (A - N - raender);
    }
}

void clsGRAFIK::achsenZeichnen(vb::Guard& g)
{
    ui::DrawTarget* t = nullptr;
    g([&] { t = zielOderFehler(); });
    if (!t)
        return;
    const Bildsatz& b = g0_;
    float XP1 = 0, YP1 = 0, XP2 = 0, YP2 = 0;
    g([&] {
        KOORDTRANS(b.XMIN + exmod_, b.YMIN + eymod_, XP1, YP1);
        KOORDTRANS(b.XMAX + exmod_, b.YMAX + eymod_, XP2, YP2);
    });
    const float unten = b.OY == 1 ? YP1 : YP2, oben = b.OY == 1 ? YP2 : YP1;
    const float links = b.OX == 1 ? XP1 : XP2, rechts = b.OX == 1 ? XP2 : XP1;
    const bool notizen = (b.OX == 1 || b.OX == -1) && (b.OY == 1 || b.OY == -1);

    // offset notes in 7-point type
    double groesse = 8;
    g([&] {
        groesse = t->FontSize();
        t->setFontSize(7);
        for (int s = 1; s <= 5; ++s)
            if (schriften_[s])
                schriften_[s]->setSize(t->FontSize());
    });
    float hub = 0;
    g([&] {
        if (eymod_ != 0 && notizen) {
            TEXT(rechts - 0.5f, unten - 0.5f, QStringLiteral("y = y' + ") + grafik::formatZahl(eymod_, QStringLiteral("#0.00")),
                 0, 0, 2, 2);
            hub = 3.5f;
        }
    });
    g([&] {
        if (exmod_ != 0 && notizen)
            TEXT(rechts - 0.5f, unten - hub, QStringLiteral("x = x' + ") + grafik::formatZahl(exmod_, QStringLiteral("#0.00")),
                 0, 0, 2, 2);
    });
    g([&] {
        t->setFontSize(groesse);
        for (int s = 1; s <= 5; ++s)
            if (schriften_[s])
                schriften_[s]->setSize(t->FontSize());
    });

    auto tick = [](const QVector<float>& l, int i) {
        if (i < 0 || i >= l.size())
            vb::raise(vb::errSubscript);
        return l[i];
    };
    auto logText = [](float exponent, const QString& muster) {
        QString s = grafik::formatZahl(std::pow(10.0, double(exponent)), muster);
        if (s.endsWith(vb::decimalSeparator()))
            s.chop(1);
        return s;
    };

    // x axis
    if (eaxex_ != 0 && !g.cancelled()) {
        float YA = unten, d = 1;
        int16_t ary = 0;
        if (eaxex_ == -1 || eaxex_ < -1) {
            YA = oben - (eaxex_ < -1 ? float(-eaxex_) : 0.0f);
            d = -1;
            ary = 2;
        } else if (eaxex_ > 1) {
            YA = unten + eaxex_;
        }
        g([&] { LINIE(XP1, YA, XP2, YA, {}, 1); });
        const Achse& a = x_;
        int gi = 0, li = 0, j = 0, k = 0;
        for (int i = 0; a.geteilt && i <= a.nit && !g.cancelled(); ++i) {
            g([&] {
                float XT = 0, dummy = 0;
                KOORDTRANS(tick(a.ticks, i) + exmod_, b.YMIN + eymod_, XT, dummy);
                LINIE(XT, YA, XT, YA + 1.5f * d, {}, 1);
                if (esktx_ == 0) {
                    const QString label = grafik::formatZahl(tick(a.ticks, i), eskzx_);
                    if (i == gi && a.ngit != 0) {
                        LINIE(XT, YP1, XT, YP2, {}, 1);
                        gi = int(vb::roundHalfEven(gi + double(a.nit) / a.ngit));
                    }
                    if (i == li && a.nzl != 0) {
                        TEXT(XT, YA + 2 * d, label, 0, 0, 1, ary);
                        li = int(vb::roundHalfEven(li + double(a.nit) / a.nzl));
                    }
                } else {
                    if (j <= a.gitn && a.ngit != 0) {
                        float XG = 0;
                        KOORDTRANS(tick(a.gitter, j) + exmod_, b.YMIN + eymod_, XG, dummy);
                        LINIE(XG, YP1, XG, YP2, {}, 1);
                        ++j;
                    }
                    if (k <= a.gitn && a.nzl != 0 && a.nzl == a.ngit) {
                        float XG = 0;
                        KOORDTRANS(tick(a.gitter, k) + exmod_, b.YMIN + eymod_, XG, dummy);
                        TEXT(XG, YA + 2 * d, logText(tick(a.gitter, k), eskzx_), 0, 0, 1, ary);
                        ++k;
                    }
                }
            });
        }
        g([&] {
            const float abstand = (esktx_ == 0 && a.nzl <= 1) ? 2.0f : 6.0f;
            TEXT(links + std::fabs(XP2 - XP1) / 2, YA + abstand * d, etextx_, 0, 0, 1, ary);
        });
    }

    // y axis
    if (eaxey_ != 0 && !g.cancelled()) {
        float XA = links, d = -1;
        int16_t ary = 2;
        if (eaxey_ == -1 || eaxey_ < -1) {
            XA = rechts + (eaxey_ < -1 ? float(-eaxey_) : 0.0f);
            d = 1;
            ary = 0;
        } else if (eaxey_ > 1) {
            XA = links - eaxey_;
        }
        g([&] { LINIE(XA, YP1, XA, YP2, {}, 1); });
        const Achse& a = y_;
        int gi = 0, li = 0, j = 0, k = 0;
        for (int i = 0; a.geteilt && i <= a.nit && !g.cancelled(); ++i) {
            g([&] {
                float YT = 0, dummy = 0;
                KOORDTRANS(b.XMIN + exmod_, tick(a.ticks, i) + eymod_, dummy, YT);
                LINIE(XA, YT, XA + 1.5f * d, YT, {}, 1);
                if (eskty_ == 0) {
                    const QString label = grafik::formatZahl(tick(a.ticks, i), eskzy_);
                    if (i == gi && a.ngit != 0) {
                        LINIE(XP1, YT, XP2, YT, {}, 1);
                        gi = int(vb::roundHalfEven(gi + double(a.nit) / a.ngit));
                    }
                    if (i == li && a.nzl != 0) {
                        TEXT(XA + 2 * d, YT, label, 0, 90, 1, ary);
                        li = int(vb::roundHalfEven(li + double(a.nit) / a.nzl));
                    }
                } else {
                    if (j <= a.gitn && a.ngit != 0) {
                        float YG = 0;
                        KOORDTRANS(b.XMIN + exmod_, tick(a.gitter, j) + eymod_, dummy, YG);
                        LINIE(XP1, YG, XP2, YG, {}, 1);
                        ++j;
                    }
                    if (k <= a.gitn && a.nzl != 0 && a.nzl == a.ngit) {
                        float YG = 0;
                        KOORDTRANS(b.XMIN + exmod_, tick(a.gitter, k) + eymod_, dummy, YG);
                        TEXT(XA + 2 * d, YG, logText(tick(a.gitter, k), eskzy_), 0, 90, 1, ary);
                        ++k;
                    }
                }
            });
        }
        g([&] {
            const float abstand = (eskty_ == 0 && a.nzl <= 1) ? 2.0f : 6.0f;
            TEXT(XA + abstand * d, oben + std::fabs(YP2 - YP1) / 2, etexty_, 0, 90, 1, ary);
        });
    }
}

void clsGRAFIK::anmerkungenZeichnen(vb::Guard& g)
{
    grafik::anmerkungenZeichnen(*this, g, eid_, eidobjekt_,
                                [this](int16_t art, float breite, int32_t farbe) { LINIENEINSTELLUNGEN(art, breite, farbe); });
}

// ---- SingleFeld ----------------------------------------------------------

float& SingleFeld::operator()(int i)
{
    if (!enthaelt(i))
        vb::raise(vb::errSubscript);
    return werte_[i - lbound_];
}

float SingleFeld::operator()(int i) const
{
    if (!enthaelt(i))
        vb::raise(vb::errSubscript);
    return werte_[i - lbound_];
}
