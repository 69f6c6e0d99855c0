#include "acad/clsAGRAFIK.h"

#include "platform/cad/Cad.h"

// The figures of the CAD surface: texts, polylines, arcs, arrows, lines,
// point symbols and the special figures.

void clsAGRAFIK::TEXT(float, float, const QString&, int16_t, int16_t, int16_t, int16_t) {}

void clsAGRAFIK::POLYGON(SingleFeld&, SingleFeld&, int16_t, int16_t, int16_t, const QString&, int16_t, int16_t, bool,
                         const vb::Variant&)
{
}

void clsAGRAFIK::KREIS(float, float, float, float, float, int16_t, bool, const vb::Variant&) {}

void clsAGRAFIK::PFEIL(float, float, float, float) {}

void clsAGRAFIK::GELAENDESCHRAFFUR(float, float, float, int16_t, float, int16_t) {}

void clsAGRAFIK::KOTENDREIECK(float, float, float&, float, int16_t, int16_t) {}

void clsAGRAFIK::LASTFLAECHEN(SingleFeld&, SingleFeld&, const LastFeld&, int16_t) {}

void clsAGRAFIK::SCHNITTKRAFT(float, float, float, float, float, int16_t, int16_t) {}

void clsAGRAFIK::SYMBOLE(float, float, int16_t, float) {}

void clsAGRAFIK::LINIE(float, float, float, float, const vb::Variant&, int16_t) {}
