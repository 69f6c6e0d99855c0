// What the projected probings, inclinometers, gauges and point marks share:
// the record of a sibling database found by its label, the marks at an
// object's station and its label with the lines beneath it.

#include "sections/mdiSEITE2.h"

#include "data/clsDATEN.h"
#include "sections/Geschwister.h"

bool mdiSEITE2::geschwisterSuchen(clsDATEN& e1, const QString& KEN, int32_t& ID)
{
    if (sections::geschwisterId(e1.EMDB(), KEN, ID) != sections::Suche::Gefunden)
        return false;
    e1.ESPIDW(ID);
    return true;
}

void mdiSEITE2::objektMarke(float X, float Y, int16_t PSTYP, int16_t FARBE)
{
    clsBILD* b = BILDOBJEKT();
    if (!b)
        return;
    LINIENFARBE(FARBE);
    SingleFeld x{X}, y{Y};
    b->POLYGON(x, y, 1, PSTYP);
    b->LINIENEINSTELLUNGEN();
}

void mdiSEITE2::objektPfeil(float X1, float Y1, float X2, float Y2)
{
    clsBILD* b = BILDOBJEKT();
    if (!b)
        return;
    b->LINIENEINSTELLUNGEN(0, 0.4f);
    SingleFeld x{X1, X2}, y{Y1, Y2};
    b->POLYGON(x, y, 0, 0, 0, QString(), 0, 1);
    b->LINIENEINSTELLUNGEN();
}

void mdiSEITE2::objektKennung(float L, float VTH, float VTV, const QString& text)
{
    clsBILD* b = BILDOBJEKT();
    if (!b)
        return;
    b->SCHRIFTEINSTELLUNGEN(QString(), 7);
    const float y = YMAX + (VTV - 5) * MY;
    if (VTH >= 0)
        b->TEXT(L + (VTH + 2) * MX, y, text, 1, 0, 0, 1);
    else
        b->TEXT(L + (VTH - 2) * MX, y, text, 1, 0, 2, 1);
    if (VTH < -1 || VTH > 1)
        objektPfeil(L, YMAX - 5 * MY, L + VTH * MX, YMAX - 5 * MY);
}

void mdiSEITE2::objektZeile(float L, float VTH, float VTV, float abstand, const QString& text)
{
    clsBILD* b = BILDOBJEKT();
    if (!b)
        return;
    b->SCHRIFTEINSTELLUNGEN(QString(), 7);
    b->TEXT(L + VTH * MX, YMAX + (VTV - abstand) * MY, text, 1, 0, VTH < 0 ? 2 : 0, 1);
}
