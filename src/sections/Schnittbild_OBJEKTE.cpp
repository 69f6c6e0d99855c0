// What the projected probings, inclinometers, gauges and point marks share:
// the record of a sibling database found by its label, the marks at an
// object's station and its label with the lines beneath it.

#include "sections/Schnittbild.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "platform/ui/Dialogs.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "sections/Geschwister.h"

#include <cmath>

namespace sections {

// The mask keeps the index inside the 16 entries whatever linienfarbePalette returns: 17 would
// pick entry 1.
void Schnittbild::LINIENFARBE(int16_t n)
{
    if (!bild_)
        return;
    static const int32_t palette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    bild_->LINIENEINSTELLUNGEN(0, 0, palette[linienfarbePalette(n) & 15]);
}

// Callers ask this before they divide by the scale and leave the object out on true. The message
// appears once per scale name, as gemeldet_ remembers the names already reported.
bool Schnittbild::massstabUngueltig(float M, const QString& name)
{
    // NaN already fails the comparison; infinity passes it and needs the second test.
    if (M > 0 && std::isfinite(M))
        return false;
    if (!gemeldet_.contains(name)) {
        gemeldet_.insert(name);
        ui::MsgBox(vb::text(QStringLiteral("Der Maßstab %1 ist nicht größer als 0; die Objekte mit diesem Maßstab "
                                           "werden im Schnitt nicht dargestellt."),
                            QStringLiteral("The scale %1 is not above 0; the objects drawn with it are not shown on "
                                           "the section."))
                       .arg(name),
                   ui::vbOKOnly | ui::vbInformation, QStringLiteral("HINWEIS"));
    }
    return true;
}

void Schnittbild::profilBefundeMelden(const QString& KEN, const QStringList& befunde)
{
    // The prefix keeps borehole labels apart from the scale names in the same set, so a borehole
    // labelled "SM" does not silence the message about that scale.
    const QString name = QStringLiteral("TESKARO/") + KEN;
    if (befunde.isEmpty() || gemeldet_.contains(name))
        return;
    gemeldet_.insert(name);
    const QString datensatz = data::datensatzKennung(*daten.E1);
    // Both values go into one arg call, so a "%2" inside the label is not replaced; the findings
    // are appended afterwards and keep their percent signs.
    ui::MsgBox(vb::text(QStringLiteral("Datensatz %2: Die Bohrung %1 aus TESKARO.mdb kann nicht so gezeichnet werden, "
                                       "wie sie gespeichert ist:"),
                        QStringLiteral("Record %2: the borehole %1 from TESKARO.mdb cannot be drawn as it is stored:"))
                       .arg(KEN, datensatz) +
                   QStringLiteral("\n") + befunde.join(u'\n'),
               ui::vbOKOnly | ui::vbInformation, QStringLiteral("HINWEIS"));
}

// False means the caller must leave its objects out; the absent database has then been passed to
// fehlendeDatenbanken.
bool Schnittbild::geschwisterOeffnen(clsDATEN& d, const QString& datenbank, const QString& tabelle)
{
    bool da = false;
    d.EMDB(datenbank, da);
    d.ETABELLE(tabelle);
    if (!da)
        fehlendeDatenbanken.melden(datenbank);
    return da;
}

// On success only e1 is set to the record found; the caller passes ID to the accessors of the
// other tables.
bool Schnittbild::geschwisterSuchen(clsDATEN& e1, const QString& KEN, int32_t& ID)
{
    if (sections::geschwisterId(e1.EMDB(), KEN, ID) != sections::Suche::Gefunden)
        return false;
    e1.ESPIDW(ID);
    return true;
}

void Schnittbild::objektMarke(float X, float Y, int16_t PSTYP, int16_t FARBE)
{
    clsBILD* b = flaeche();
    if (!b)
        return;
    LINIENFARBE(FARBE);
    SingleFeld x{X}, y{Y};
    b->POLYGON(x, y, 1, PSTYP);
    // Back to the default line settings, so that the mark's colour does not carry over into the
    // next drawing.
    b->LINIENEINSTELLUNGEN();
}

void Schnittbild::objektPfeil(float X1, float Y1, float X2, float Y2)
{
    clsBILD* b = flaeche();
    if (!b)
        return;
    b->LINIENEINSTELLUNGEN(0, 0.4f);
    SingleFeld x{X1, X2}, y{Y1, Y2};
    b->POLYGON(x, y, 0, 0, 0, QString(), 0, 1);
    b->LINIENEINSTELLUNGEN();
}

void Schnittbild::objektKennung(float L, float VTH, float VTV, const QString& text)
{
    clsBILD* b = flaeche();
    if (!b)
        return;
    b->SCHRIFTEINSTELLUNGEN(QString(), 7);
    // With VTV = 0 the label sits at YMAX - 5 * MY, the height of the station marks.
    const float y = YMAX + (VTV - 5) * MY;
    // The text starts 2 units beyond the shift, away from the station: VTH = 10 gives L + 12 * MX,
    // VTH = -10 gives L - 12 * MX.
    if (VTH >= 0)
        b->TEXT(L + (VTH + 2) * MX, y, text, 1, 0, 0, 1);
    else
        b->TEXT(L + (VTH - 2) * MX, y, text, 1, 0, 2, 1);
    // A shift of at most 1 unit gets no arrow. The arrow stays at the station mark's height and
    // does not follow VTV.
    if (VTH < -1 || VTH > 1)
        objektPfeil(L, YMAX - 5 * MY, L + VTH * MX, YMAX - 5 * MY);
}

void Schnittbild::objektZeile(float L, float VTH, float VTV, float abstand, const QString& text)
{
    clsBILD* b = flaeche();
    if (!b)
        return;
    b->SCHRIFTEINSTELLUNGEN(QString(), 7);
    b->TEXT(L + VTH * MX, YMAX + (VTV - abstand) * MY, text, 1, 0, VTH < 0 ? 2 : 0, 1);
}

} // namespace sections
