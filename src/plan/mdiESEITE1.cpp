/*
 * Runs the input page with the plan picture: it loads the data, draws picture 11 on screen or
 * printer, and opens the settings dialog. Form_Load prepares the accessors, the plan window and
 * the axis tables that BILD11 relies on. BILD11 ignores calls that arrive before loading or during
 * a drawing, since pending events can trigger them.
 */
#include "plan/mdiESEITE1.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "plan/frmKONTEXT11.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Printer.h"
#include "platform/vb/Errors.h"

#include <QScopedValueRollback>

mdiESEITE1::mdiESEITE1(pages::Seitendienste& dienste, QWidget* parent)
    : Seitenfenster(pages::Seitentyp::mdiESEITE1, dienste, parent)
{
    // An A4 landscape sheet until the main window maximises the page.
    resize(blatt());
    connect(picBILD11, &ui::PictureBox::DblClick, this, [this] { picBILD11_DblClick(); });
}

// ---- load ----------------------------------------------------------------------------

void mdiESEITE1::Form_Load()
{
    ladenBeginnen();
    zugriffeOeffnen(*this);
    // Reads through E2, so the accessors must already be open.
    plan::planfensterLesen(*E2, RWMIN, RWMAX, HWMIN, HWMAX);
    skalen = plan::planSkalen();

    KOPFFUSSZEILE(0);
    // Lets the header and footer appear before the drawing starts.
    sys::doEvents();
    BILD11(0, 0, 0);
    sys::doEvents();
    BONEU = false;
}

// ---- page protocol -------------------------------------------------------------------

void mdiESEITE1::BILD11(int16_t OBJ, float XDL, float YDO, BildZiel)
{
    if (OBJ == 2 || zeichnetGerade_ || !G0)
        return;
    // Restores the flag on each way out, early returns and exceptions included; otherwise one
    // failed drawing would block later ones.
    const QScopedValueRollback<bool> zeichnet(zeichnetGerade_, true);

    const auto e = plan::Lageplan::Einstellungen::von(*this, true);
    if (!zeichnung_.beginnen(e)) {
        // Only a call for the screen clears the picture; a print that cannot begin leaves the
        // displayed one alone.
        if (OBJ == 0) {
            picBILD11->Cls();
            bild_.reset();
        }
        return;
    }
    ++zeichnungen_;

    vb::Guard g(QStringLiteral("Bild 11"), vb::errorPrefix());
    g([&] {
        if (OBJ == 0)
            picBILD11->Cls();
        bild_ = flaecheWaehlen(OBJ);
    });
    if (g.cancelled() || !bild_)
        return;
    // The screen, or the printer with the picture placed as on the screen page.
    zeichnung_.zeichnen(*bild_, zeichenziel(OBJ, XDL, YDO), e);
}

void mdiESEITE1::DRUCKEN()
{
    vb::Guard g(QStringLiteral("Drucken von Eingabeseite 1"), vb::errorPrefix(data::runState().SPRACHE == 1));
    ui::Printer& drucker = druckBeginnen(g);
    // The screen keeps its header and footer (or their absence): only the
    // picture is drawn again.
    g([&] {
        sys::doEvents();
        BILD11(0, 0, 0);
    });
    g([&] { drucker.EndDoc(); });
    // A cancelled print is discarded.
    if (g.cancelled())
        drucker.KillDoc();
}

// ---- events --------------------------------------------------------------------------

void mdiESEITE1::einstellungsdialog() { frmKONTEXT11::ZEIGEN(*this); }

void mdiESEITE1::picBILD11_DblClick() { dienste().eingabeGrafik(*this); }

std::optional<pages::Seitentyp> mdiESEITE1::blaettern(int16_t KeyCode) const
{
    // Key code 33 leads to the site-plan page; any other code yields no target.
    return KeyCode == 33 ? std::optional(pages::Seitentyp::mdiSEITE1) : std::nullopt;
}
