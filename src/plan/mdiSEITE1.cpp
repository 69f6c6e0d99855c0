#include "plan/mdiSEITE1.h"

#include "data/clsDATEN.h"
#include "plan/frmKONTEXT11.h"
#include "platform/sys/Sys.h"

mdiSEITE1::mdiSEITE1(pages::Seitendienste& dienste, QWidget* parent)
    : Seitenfenster(pages::Seitentyp::mdiSEITE1, dienste, parent)
{
    // An A4 landscape sheet until the main window maximises the page.
    resize(int(297 * 56.7 / 15), int(210 * 56.7 / 15));
    picBILD11->setMouseTracking(true);
}

// ---- load ----------------------------------------------------------------------------

void mdiSEITE1::datensatzOeffnen()
{
    zugriffeOeffnen(*this);
    E2->DTVS(QStringLiteral("RWMIN"), RWMIN);
    E2->DTVS(QStringLiteral("RWMAX"), RWMAX);
    E2->DTVS(QStringLiteral("HWMIN"), HWMIN);
    E2->DTVS(QStringLiteral("HWMAX"), HWMAX);
    E2->DTVI(QStringLiteral("BOS"), BOS);
    skalen = plan::planSkalen();
}

void mdiSEITE1::Form_Load()
{
    ladenBeginnen();
    fortschritt(17);
    datensatzOeffnen();

    KOPFFUSSZEILE(0);
    sys::doEvents();
    BILD11(0);
    sys::doEvents();
    if (BOS == 1)
        dienste().seite2Laden();
    fortschritt(95);
    BONEU = false;
}

// ---- events --------------------------------------------------------------------------

void mdiSEITE1::einstellungsdialog() { frmKONTEXT11::ZEIGEN(*this); }

std::optional<pages::Seitentyp> mdiSEITE1::blaettern(int16_t KeyCode) const
{
    if (KeyCode == 33 && BOS == 1)
        return pages::Seitentyp::mdiSEITE2;
    if (KeyCode == 34)
        return pages::Seitentyp::mdiESEITE1;
    return {};
}
