#include "plan/mdiESEITE1.h"

#include "data/RunState.h"
#include "plan/frmKONTEXT11.h"
#include "plan/mdiSEITE1.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"

mdiESEITE1::mdiESEITE1(pages::Seitendienste& dienste, QWidget* parent)
    : Seitenfenster(pages::Seitentyp::mdiESEITE1, dienste, parent)
{
    // An A4 landscape sheet until the main window maximises the page.
    resize(int(297 * ui::TwipsPerMm / ui::TwipsPerPixel), int(210 * ui::TwipsPerMm / ui::TwipsPerPixel));
    connect(picBILD11, &ui::PictureBox::DblClick, this, [this] { picBILD11_DblClick(); });

    // The drawing engine: never shown, drawing into this page's picture.
    plan_ = std::make_unique<mdiSEITE1>(dienste);
    plan_->setObjectName(QStringLiteral("mdiESEITE1_plan"));
    plan_->picBILD11 = picBILD11;
}

mdiESEITE1::~mdiESEITE1()
{
    // The engine's surface refers to this page's picture box: release it first.
    plan_.reset();
}

clsBILD* mdiESEITE1::BILDOBJEKT() const { return plan_ ? plan_->BILDOBJEKT() : nullptr; }

// ---- load and unload ----------------------------------------------------------------

void mdiESEITE1::Form_Load()
{
    ladenBeginnen();

    mdiSEITE1& p = *plan_;
    p.datensatzOeffnen();
    ID = p.ID;
    KEN = p.KEN;
    KOM = p.KOM;
    BONEU = p.BONEU;
    RWMIN = p.RWMIN;
    RWMAX = p.RWMAX;
    HWMIN = p.HWMIN;
    HWMAX = p.HWMAX;
    skalen = p.skalen;

    KOPFFUSSZEILE(0);
    sys::doEvents();
    BILD11(0, 0, 0);
    sys::doEvents();
    BONEU = false;
}

void mdiESEITE1::Form_Unload()
{
    plan_->Form_Unload();
    Seitenfenster::Form_Unload();
}

// ---- page protocol -------------------------------------------------------------------

void mdiESEITE1::BILD11(int16_t OBJ, float XDL, float YDO, BildZiel)
{
    if (OBJ == 2 || !plan_->G0)
        return;
    mdiSEITE1& p = *plan_;
    p.ID = ID;
    p.KEN = KEN;
    p.KOM = KOM;
    p.BONEU = BONEU;
    p.EINGABESEITE = true;
    p.RWMIN = RWMIN;
    p.RWMAX = RWMAX;
    p.HWMIN = HWMIN;
    p.HWMAX = HWMAX;
    p.BILD11(OBJ, XDL, YDO);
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
    if (g.cancelled())
        drucker.KillDoc();
}

// ---- events --------------------------------------------------------------------------

void mdiESEITE1::einstellungsdialog() { frmKONTEXT11::ZEIGEN(*this); }

void mdiESEITE1::picBILD11_DblClick() { dienste().eingabeGrafik(*this); }

std::optional<pages::Seitentyp> mdiESEITE1::blaettern(int16_t KeyCode) const
{
    return KeyCode == 33 ? std::optional(pages::Seitentyp::mdiSEITE1) : std::nullopt;
}
