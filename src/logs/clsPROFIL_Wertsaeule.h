#pragma once

// The value-bar columns of the log (standard penetration, pocket
// penetrometer, plasticity, grain size, pressuremeter, flat dilatometer)
// share one skeleton: heading, depth arrow, value scales, depth axis, leaders
// and depth labels. Each column is one entry of the table below; only its
// marks beside the axis are its own.

#include "logs/clsPROFIL.h"

#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

namespace logs {

// Palette colours the columns draw in, as colour values (red in the lowest byte).
inline constexpr int32_t kSchwarz = 0x000000;  // palette 0
inline constexpr int32_t kHellblau = 0xFF0000; // palette 9
inline constexpr int32_t kHellrot = 0x0000FF;  // palette 12

// The smallest multiple of u not below v: v / u rounded (halves to even),
// one u more when that falls short. 0 stays 0.
float aufVielfaches(float v, float u);
// The step of the first bound that v does not exceed, else the last step.
float stufe(float v, std::initializer_list<std::pair<float, float>> grenzen, float darueber);

} // namespace logs

struct clsPROFIL::WertSaeule {
    // One value read per row, in reading order.
    struct Spalte {
        QString name;
        bool ganzzahl = false; // read as Integer
    };
    // One value scale above the column, left to right.
    struct Skala {
        float versatz = 0; // scale and bar start, mm right of the axis
        float laenge = 0;  // mm
        QString titel;
        // Columns (indices into spalten) whose largest value, raised by
        // runden, ends the scale; none: the scale ends at ende.
        QList<int> werte;
        float ende = 0;
        std::function<float(float)> runden;
        std::function<float(float)> schritt; // step for the scale's end
        bool gitter = false;                 // ticks run down to the last row as a grid
    };
    // The marks of one row beside its leader: x the axis, y the row's
    // drawing y, w its values in the order of spalten, f each scale's value
    // units per mm (0: a scale without range, which draws no bars).
    using Zeile = std::function<void(vb::Guard& g, float x, float y, const QList<float>& w, const QList<float>& f)>;

    QString name;  // the member: error box "clsPROFIL, " + name
    QString titel; // heading
    QList<Spalte> spalten;
    int tiefe = 0; // which of spalten is the depth
    QList<Skala> skalen;
    // Drawn between the heading and the depth arrow (a legend), if any.
    std::function<void(vb::Guard& g, float x, float h, int16_t SG)> kopf;
    Zeile zeile;
};
