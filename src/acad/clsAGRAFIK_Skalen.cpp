#include "acad/clsAGRAFIK.h"

#include "data/clsDATEN.h"
#include "graphics/Bilddaten.h"
#include "platform/vb/Errors.h"

#include <QScrollBar>
#include <cmath>
#include <memory>

namespace {

const QString kPrefix = vb::errorPrefix();

// Decade searches of logarithmic axes start at 10^-10 on this surface.
constexpr int kDekadenStart = -10;

int naechsterIndex(int index, int16_t nteil, int16_t anzahl)
{
    return int(vb::roundHalfEven(index + double(nteil) / anzahl));
}

} // namespace

void clsAGRAFIK::SKALEN(int16_t NR, const vb::Variant& X, const vb::Variant& Y)
{
    QVector<float> xd, yd;
    if (!grafik::skalenDaten(X, Y, xd, yd))
        return;
    // Tick and grid lists belong to one call: an axis left undivided this
    // time draws none of the last call's ticks.
    for (Achse* a : {&x_, &y_}) {
        a->teilung.clear();
        a->gitter.clear();
        a->ngitter = 0;
    }
    vb::Guard g(QStringLiteral("Skalen"), kPrefix);
    if (!bildLesen(g, xd, yd, NR) || NR == 1 || NR == 2)
        return;
    // The whole picture: no scroll offset, and the axes are drawn.
    if (!ebogrenzen_) {
        xbalken_ = nullptr;
        ybalken_ = nullptr;
    }
    g([&] { balkenVersatz(); });
    if (g.cancelled())
        return;
    const bool balkenSichtbar = (xbalken_ && !xbalken_->isHidden()) || (ybalken_ && !ybalken_->isHidden());
    if (!balkenSichtbar)
        achsenZeichnen(g);
    if (g.cancelled())
        return;
    grafik::anmerkungenZeichnen(*this, g, eid_, eidobjekt_, [this](int16_t art, float breite, int32_t farbe) {
        linienEinstellungenMm(art, breite, farbe);
    });
}

bool clsAGRAFIK::bildLesen(vb::Guard& g, QVector<float>& xd, QVector<float>& yd, int16_t NR)
{
    std::unique_ptr<clsDATEN> d;
    bildFehlt_ = false;
    g([&] {
        d = std::make_unique<clsDATEN>();
        d->ETABELLE(QStringLiteral("G0"));
        d->ESPIDW(eid_);
        int16_t mini = 0, maxi = 0, an = 0;
        d->INDEX(mini, maxi, an, QStringLiteral("IDOBJEKT"), eidobjekt_, QStringLiteral("IDOBJEKT"));
        // Without its record the picture has no scales; the export that
        // asks is told that nothing was drawn.
        bildFehlt_ = an == 0;
    });
    if (g.cancelled() || !d || bildFehlt_)
        return false;
    grafik::Bildlage l = grafik::bildlage(*this, NR);
    l.teileX = [&](int16_t nr, bool bomin, bool bomax) {
        if (x_.tmin.isArray())
            ACHSTEILUNG(nr, bomin, bomax, esktx_, xd, g0_.XMIN, g0_.XMAX, x_);
    };
    l.teileY = [&](int16_t nr, bool bomin, bool bomax) {
        if (y_.tmin.isArray())
            ACHSTEILUNG(nr, bomin, bomax, eskty_, yd, g0_.YMIN, g0_.YMAX, y_);
    };
    return grafik::bildsatzLesen(g, *d, l, g0_, xd, yd, kPrefix);
}

void clsAGRAFIK::ACHSTEILUNG(int16_t NR, bool BOMIN, bool BOMAX, int16_t SKT, const QVector<float>& WERTE, float& MIN,
                             float& MAX, Achse& a)
{
    int16_t ngitter = a.ngitter;
    grafik::ACHSTEILUNG(NR, BOMIN, BOMAX, SKT, WERTE, MIN, MAX, a.teilung, a.gitter, a.nteil, ngitter, a.git, a.zl,
                        a.tmin, a.tdiff, a.tit, a.tgit, a.tzl, kDekadenStart);
    a.ngitter = ngitter;
}

void clsAGRAFIK::balkenVersatz()
{
    const Bildsatz& b = g0_;
    // The scrolled fraction of the part that does not fit into the plot box.
    if (xbalken_) {
        const double f = vb::roundTo(xbalken_->value() / 10000.0, 3);
        g0_.XVERSATZ = float(f * (double(elx_) - b.RL - b.RR - grafik::teile(b.XMAX - b.XMIN, b.MX)));
    }
    if (ybalken_) {
        const double f = vb::roundTo(ybalken_->value() / 10000.0, 3);
        g0_.YVERSATZ = float(f * (double(ely_) - b.RO - b.RU - grafik::teile(b.YMAX - b.YMIN, b.MY)));
    }
}

void clsAGRAFIK::achsenZeichnen(vb::Guard& g)
{
    const Bildsatz& b = g0_;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    g([&] { KOORDTRANS(b.XMIN, b.YMIN, x1, y1); });
    g([&] { KOORDTRANS(b.XMAX, b.YMAX, x2, y2); });

    // x axis
    if (eaxex_ != 0 && !g.cancelled()) {
        const bool oben = b.OY == 1;
        const float n = eaxex_;
        float ya = 0, a = 0, d = 1;
        int16_t ary = 0;
        if (eaxex_ == 1) {
            ya = oben ? y1 : y2;
            a = oben ? b.YMIN : b.YMAX;
        } else if (eaxex_ == -1) {
            ya = oben ? y2 : y1;
            a = oben ? b.YMAX : b.YMIN;
            d = -1;
            ary = 2;
        } else if (eaxex_ > 1) {
            ya = (oben ? y1 : y2) + n;
            a = oben ? b.YMIN - n * b.MY : b.YMAX + n * b.MY;
        } else {
            ya = (oben ? y2 : y1) + n;
            a = oben ? b.YMAX - n * b.MY : b.YMIN + n * b.MY;
            d = -1;
            ary = 2;
        }
        const Achse& ax = x_;
        int gi = 0, li = 0, k = 0, m = 0;
        float px = 0, py = ya;
        for (int i = 0; !ax.teilung.isEmpty() && i <= ax.nteil && !g.cancelled(); ++i) {
            g([&] { LINIE(x1, ya, x2, ya, {}, 1); });
            QString label;
            g([&] { label = grafik::formatZahl(grafik::listenWert(ax.teilung, i), eskzx_); });
            g([&] { KOORDTRANS(grafik::listenWert(ax.teilung, i), a, px, py); });
            g([&] { LINIE(px, py, px, py + 1.5f * d, {}, 1); });
            if (esktx_ == 0) {
                g([&] {
                    if (i == gi && ax.git != 0) {
                        LINIE(px, y1, px, y2, {}, 1);
                        gi = naechsterIndex(gi, ax.nteil, ax.git);
                    }
                });
                g([&] {
                    if (i == li && ax.zl != 0) {
                        TEXT(px, py + 2 * d, label, 0, 0, 1, ary);
                        li = naechsterIndex(li, ax.nteil, ax.zl);
                    }
                });
            } else if (esktx_ == 1) {
                g([&] {
                    if (k <= ax.ngitter && ax.git != 0) {
                        float gx = grafik::listenWert(ax.gitter, k), dummy = a;
                        KOORDTRANS(gx, a, gx, dummy);
                        LINIE(gx, y1, gx, y2, {}, 1);
                        ++k;
                    }
                });
                g([&] {
                    if (m <= ax.ngitter && ax.zl != 0 && ax.zl == ax.git) {
                        float gx = 0, dummy = 0, exponent = 0, wy = 0;
                        KOORDTRANS(grafik::listenWert(ax.gitter, m), a, gx, dummy);
                        KOORDTRANSINV(gx, dummy, exponent, wy);
                        const QString t = grafik::logBeschriftung(exponent, eskzx_);
                        KOORDTRANS(exponent, a, gx, dummy);
                        TEXT(gx, py + 2 * d, t, 0, 0, 1, ary);
                        ++m;
                    }
                });
            }
        }
        g([&] {
            const float x = (b.OX == 1 ? x1 : x2) + std::fabs(x2 - x1) / 2;
            const float abstand = (ax.zl <= 1 && esktx_ == 0) ? 2.0f : 6.0f;
            TEXT(x, py + abstand * d, etextx_, 0, 0, 1, ary);
        });
    }

    // y axis
    if (eaxey_ != 0 && !g.cancelled()) {
        const bool rechts = b.OX == 1;
        const float n = eaxey_;
        float xa = 0, a = 0, d = -1;
        int16_t ary = 2;
        if (eaxey_ == 1) {
            xa = rechts ? x1 : x2;
            a = rechts ? b.XMIN : b.XMAX;
        } else if (eaxey_ == -1) {
            xa = rechts ? x2 : x1;
            a = rechts ? b.XMAX : b.XMIN;
            d = 1;
            ary = 0;
        } else if (eaxey_ > 1) {
            xa = (rechts ? x1 : x2) - n;
            a = rechts ? b.XMIN - n * b.MX : b.XMAX + n * b.MX;
        } else {
            xa = (rechts ? x2 : x1) + std::fabs(n);
            a = rechts ? b.XMAX + std::fabs(n) * b.MX : b.XMIN - std::fabs(n) * b.MX;
            d = 1;
            ary = 0;
        }
        const Achse& ay = y_;
        int gi = 0, li = 0, k = 0, m = 0;
        float px = xa, py = 0;
        for (int i = 0; !ay.teilung.isEmpty() && i <= ay.nteil && !g.cancelled(); ++i) {
            g([&] { LINIE(xa, y1, xa, y2, {}, 1); });
            QString label;
            g([&] { label = grafik::formatZahl(grafik::listenWert(ay.teilung, i), eskzy_); });
            g([&] { KOORDTRANS(a, grafik::listenWert(ay.teilung, i), px, py); });
            g([&] { LINIE(px, py, px + 1.5f * d, py, {}, 1); });
            if (eskty_ == 0) {
                g([&] {
                    if (i == gi && ay.git != 0) {
                        LINIE(x1, py, x2, py, {}, 1);
                        gi = naechsterIndex(gi, ay.nteil, ay.git);
                    }
                });
                g([&] {
                    if (i == li && ay.zl != 0) {
                        TEXT(px + 2 * d, py, label, 0, 90, 1, ary);
                        li = naechsterIndex(li, ay.nteil, ay.zl);
                    }
                });
            } else if (eskty_ == 1) {
                g([&] {
                    if (k <= ay.ngitter && ay.git != 0) {
                        float gy = grafik::listenWert(ay.gitter, k), dummy = a;
                        KOORDTRANS(a, gy, dummy, gy);
                        LINIE(x1, gy, x2, gy, {}, 1);
                        ++k;
                    }
                });
                g([&] {
                    if (m <= ay.ngitter && ay.zl != 0 && ay.zl == ay.git) {
                        float gy = 0, dummy = 0, exponent = 0, wx = 0;
                        KOORDTRANS(a, grafik::listenWert(ay.gitter, m), dummy, gy);
                        KOORDTRANSINV(dummy, gy, wx, exponent);
                        const QString t = grafik::logBeschriftung(exponent, eskzy_);
                        KOORDTRANS(a, exponent, dummy, gy);
                        TEXT(px + 2 * d, gy, t, 0, 90, 1, ary);
                        ++m;
                    }
                });
            }
        }
        g([&] {
            const float y = (b.OY == 1 ? y2 : y1) + std::fabs(y2 - y1) / 2;
            const float abstand = (ay.zl <= 1 && eskty_ == 0) ? 2.0f : 6.0f;
            TEXT(px + abstand * d, y, etexty_, 0, 90, 1, ary);
        });
    }
}
