/*
 * Brings up the site-plan page of a record and runs the drawing of its picture. Loading opens the
 * record first, because the window limits, BOS and the scales read there feed the drawing; it then
 * draws the screen and, when BOS is 1, has page 2 loaded as well. A drawing picks its surface by
 * target, lets the plan begin, and only then takes the surface over as the page's picture.
 * zeichnetGerade_ turns away a call made while a drawing is running.
 */
#include "plan/mdiSEITE1.h"

#include "data/clsDATEN.h"
#include "plan/frmKONTEXT11.h"
#include "platform/sys/Sys.h"
#include "platform/vb/Errors.h"

#include <QScopedValueRollback>
#include <QScrollBar>

mdiSEITE1::mdiSEITE1(pages::Seitendienste& dienste, QWidget* parent)
    : Seitenfenster(pages::Seitentyp::mdiSEITE1, dienste, parent)
{
    // An A4 landscape sheet until the main window maximises the page.
    resize(blatt());
    picBILD11->setMouseTracking(true);
}

// ---- load ----------------------------------------------------------------------------

void mdiSEITE1::datensatzOeffnen()
{
    zugriffeOeffnen(*this);
    plan::planfensterLesen(*E2, RWMIN, RWMAX, HWMIN, HWMAX);
    E2->DTVI(QStringLiteral("BOS"), BOS);
    skalen = plan::planSkalen();
}

// ---- drawing -------------------------------------------------------------------------

void mdiSEITE1::BILD11(int16_t OBJ, float XDL, float YDO, BildZiel AutoCADDatei)
{
    if (zeichnetGerade_ || !G0)
        return;
    // The CAD surface comes with the export; without it nothing is drawn.
    std::unique_ptr<clsBILD> flaeche = flaecheWaehlen(OBJ);
    if (!flaeche)
        return;
    const QScopedValueRollback<bool> zeichnet(zeichnetGerade_, true);

    auto e = plan::Lageplan::Einstellungen::von(*this, false);
    e.fortschritt = [this](float wert) { fortschritt(wert); };
    if (!zeichnung_.beginnen(e)) {
        if (OBJ == 0) {
            // Only a screen drawing clears the picture; a printer or CAD run that cannot begin
            // leaves the screen and its surface as they are.
            picBILD11->Cls();
            hscBILD11->hide();
            vscBILD11->hide();
            bild_.reset();
        }
        return;
    }
    ++zeichnungen_;

    vb::Guard g(QStringLiteral("Bild 11"), vb::errorPrefix());
    g([&] {
        if (OBJ == 0)
            picBILD11->Cls();
        bild_ = std::move(flaeche);
    });
    if (g.cancelled() || !bild_)
        return;
    // The export asks whether its document got the whole picture.
    if (zeichnung_.zeichnen(*bild_, zeichenziel(OBJ, XDL, YDO, AutoCADDatei), e) && OBJ == 2 && !AutoCADDatei.leer() &&
        bild_->EOBJEKT().roh == AutoCADDatei.roh)
        cadZiel_ = AutoCADDatei.roh;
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
    // Key codes 33 and 34 are Page Up and Page Down; page 2 can be reached only when BOS is 1.
    if (KeyCode == 33 && BOS == 1)
        return pages::Seitentyp::mdiSEITE2;
    if (KeyCode == 34)
        return pages::Seitentyp::mdiESEITE1;
    return {};
}
