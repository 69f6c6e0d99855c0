#pragma once

#include <cstdint>

// The CAD surface's own member for filled soil symbols: PSTYP -1 a filled
// disc of radius GROESSE, -2 a filled triangle of base and height GROESSE,
// centred on the page point (XP, YP). The borehole log asks the surface for
// it only while EBOACAD is set.
class SymbolFlaeche {
public:
    virtual ~SymbolFlaeche() = default;
    virtual void SYMBOLE(float XP, float YP, int16_t PSTYP, float GROESSE = 0) = 0;
};
