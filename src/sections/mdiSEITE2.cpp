#include "sections/mdiSEITE2.h"

#include "data/clsDATEN.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WaitCursor.h"
#include "platform/vb/Language.h"
#include "sections/frmKONTEXT21.h"

#include <cmath>

mdiSEITE2::mdiSEITE2(pages::Seitendienste& dienste, QWidget* parent)
    : Seitenfenster(pages::Seitentyp::mdiSEITE2, dienste, parent)
{
}

// ---- load ----------------------------------------------------------------------------

void mdiSEITE2::Form_Load()
{
    ladenBeginnen();
    fortschritt(47);
    zugriffeOeffnen(
        *this,
        {{&E8, "E8"}, {&E9_1, "E9_1"}, {&E9_2, "E9_2"}, {&E9_3, "E9_3"}, {&E9_4, "E9_4"}, {&A2, "A2"}, {&A3, "A3"}});
    skalen = sections::schnittSkalen();

    KOPFFUSSZEILE(0);
    sys::doEvents();
    fortschritt(50);
    BILD21(0);
    sys::doEvents();
    fortschritt(95);
    BONEU = false;
}

// ---- events --------------------------------------------------------------------------

void mdiSEITE2::neuZeichnen()
{
    ui::WaitCursor s;
    BILD21(0);
    sys::doEvents();
}

// PageUp (33): there is no page after this one.
void mdiSEITE2::einstellungsdialog() { frmKONTEXT21::ZEIGEN(*this); }

std::optional<pages::Seitentyp> mdiSEITE2::blaettern(int16_t KeyCode) const
{
    return KeyCode == 34 ? std::optional(pages::Seitentyp::mdiSEITE1) : std::nullopt;
}

// ---- shared by the drawing routines ----------------------------------------------------

void mdiSEITE2::LINIENFARBE(int16_t n)
{
    if (!bild_)
        return;
    static const int32_t palette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                                        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    bild_->LINIENEINSTELLUNGEN(0, 0, palette[sections::linienfarbePalette(n) & 15]);
}

bool mdiSEITE2::massstabUngueltig(float M, const QString& name)
{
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

void mdiSEITE2::profilBefundeMelden(const QString& KEN, const QStringList& befunde)
{
    const QString name = QStringLiteral("TESKARO/") + KEN;
    if (befunde.isEmpty() || gemeldet_.contains(name))
        return;
    gemeldet_.insert(name);
    ui::MsgBox(vb::text(QStringLiteral("Die Bohrung %1 aus TESKARO.mdb kann nicht so gezeichnet werden, wie sie "
                                       "gespeichert ist:"),
                        QStringLiteral("The borehole %1 from TESKARO.mdb cannot be drawn as it is stored:"))
                       .arg(KEN) +
                   QStringLiteral("\n") + befunde.join(u'\n'),
               ui::vbOKOnly | ui::vbInformation, QStringLiteral("HINWEIS"));
}

bool mdiSEITE2::geschwisterOeffnen(clsDATEN& d, const QString& datenbank, const QString& tabelle)
{
    bool da = false;
    d.EMDB(datenbank, da);
    d.ETABELLE(tabelle);
    if (!da)
        fehlendeDatenbanken.melden(datenbank);
    return da;
}
