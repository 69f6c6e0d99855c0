#pragma once

// One borehole's full log as the section page draws it with every side
// column switched on: the columns left of the soil column, the soil column,
// the columns right of it, each at its offset in paper mm from the soil
// column and through the accessor of its table. Shared by the log gallery
// and the log benchmark.

#include "data/clsDATEN.h"
#include "logs/clsPROFIL.h"

#include <map>
#include <memory>

namespace vollesprofil {

struct Seitenspalte {
    const char* tabelle;
    float abstand; // paper mm from the soil column
    void (clsPROFIL::*glied)(clsDATEN&, ByRef<int16_t>, const data::Opt&);
};

inline const Seitenspalte kSpalten[] = {
    {"E4", -25, &clsPROFIL::PROBEN},
    {"E3", -50, &clsPROFIL::GRUNDWASSER},
    {"E7", -75, &clsPROFIL::VERROHRUNG},
    {"E6", 40, &clsPROFIL::STANDARDSONDE},
    {"E5", 80, &clsPROFIL::TASCHENPENETROMETER},
    {"E4", 120, &clsPROFIL::KORNVERTEILUNG},
    {"E9", 180, &clsPROFIL::BILDSAMKEIT},
    {"E11", 220, &clsPROFIL::FLACHDILATOMETER},
    {"E10", 335, &clsPROFIL::PRESSIOMETER},
};

// One accessor per table of the borehole database, bound to the borehole on
// first use and kept by the caller (samples and grain sizes share E4's).
class Zugriffe {
public:
    explicit Zugriffe(int32_t bohrung) : bohrung_(bohrung) {}
    clsDATEN& operator[](const char* name)
    {
        auto& d = tabellen_[QString::fromLatin1(name)];
        if (!d) {
            d = std::make_unique<clsDATEN>();
            d->EMDB(QStringLiteral("TESKARO"));
            d->ETABELLE(QString::fromLatin1(name));
            d->ESPIDW(bohrung_);
        }
        return *d;
    }

private:
    int32_t bohrung_;
    std::map<QString, std::unique_ptr<clsDATEN>> tabellen_;
};

// The soil column's options (the section page passes 0 for all but the
// symbol standard and the colours).
struct Optionen {
    int16_t symbole = 0, farben = 1, buv = 0, bemv = 0, bfv = 0, bzsv = 0;
};

// The columns of a log whose state is set; the soil column at world x 0.
inline void zeichnen(clsPROFIL& p, Zugriffe& dat, Optionen o, int16_t sg = 6)
{
    for (const Seitenspalte& s : kSpalten)
        if (s.abstand < 0)
            (p.*s.glied)(dat[s.tabelle], sg, s.abstand * p.MX());
    p.PROFIL(dat["E2"], o.symbole, o.farben, o.buv, o.bemv, o.bfv, o.bzsv, false, sg, 0.0f);
    for (const Seitenspalte& s : kSpalten)
        if (s.abstand > 0)
            (p.*s.glied)(dat[s.tabelle], sg, s.abstand * p.MX());
}

} // namespace vollesprofil
