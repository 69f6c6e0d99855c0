#include "sections/mdiSEITE2.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "platform/sys/Sys.h"
#include "platform/ui/WaitCursor.h"
#include "platform/vb/Errors.h"
#include "sections/frmKONTEXT21.h"

#include <QScopedValueRollback>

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

void mdiSEITE2::Form_Unload()
{
    Seitenfenster::Form_Unload();
    zeichnung_.loesen();
}

// ---- drawing -------------------------------------------------------------------------

void mdiSEITE2::BILD21(int16_t OBJ, float XDL, float YDO, BildZiel AutoCADDatei)
{
    // A request that arrives while a drawing runs (a scroll bar, a repaint
    // that runs an event) is drawn once that drawing has ended, never inside it.
    if (zeichnetGerade_) {
        nachholen_ = true;
        return;
    }
    const QScopedValueRollback<bool> zeichnet(zeichnetGerade_, true);
    zeichnen(OBJ, XDL, YDO, AutoCADDatei);
    for (int runde = 0; nachholen_ && runde < 2; ++runde) {
        nachholen_ = false;
        zeichnen(0, 0, 0, {});
    }
    nachholen_ = false;
}

void mdiSEITE2::zeichnen(int16_t OBJ, float XDL, float YDO, BildZiel AutoCADDatei)
{
    ++zeichnungen_;
    zeichnung_.beginnen();
    if (!G0 || !A1 || !E3)
        return;
    vb::Guard g(QStringLiteral("Bild 21"), vb::errorPrefix(data::runState().SPRACHE == 1));
    // The target: the screen, the printer, or the CAD surface that comes with
    // the export (without it nothing is drawn).
    if (OBJ == 0)
        g([&] { picBILD21->Cls(); });
    bild_ = flaecheWaehlen(OBJ);
    if (!bild_) {
        zeichnung_.loesen();
        return;
    }
    const pages::Zeichenziel ziel = zeichenziel(OBJ, XDL, YDO, AutoCADDatei);
    sections::Schnittbild::Einstellungen e;
    e.ID = ID;
    e.BONEU = BONEU;
    e.skalen = skalen;
    e.fortschritt = [this](float wert) { fortschritt(wert); };
    // The export asks whether its document got the picture.
    if (zeichnung_.zeichnen(*bild_, ziel, e) && OBJ == 2 && !AutoCADDatei.leer() &&
        bild_->EOBJEKT().roh == AutoCADDatei.roh)
        cadZiel_ = AutoCADDatei.roh;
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
