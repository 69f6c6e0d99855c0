#include "plan/mdiESEITE1.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "graphics/VersionInfo.h"
#include "graphics/Seitenkopf.h"
#include "graphics/clsKOPFFUSS.h"
#include "plan/frmKONTEXT.h"
#include "plan/mdiSEITE1.h"
#include "platform/ui/Controls.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

mdiESEITE1::Anschluss& mdiESEITE1::anschluss()
{
    static Anschluss a;
    return a;
}

mdiESEITE1::mdiESEITE1(QWidget* parent) : Seitenfenster(QStringLiteral("mdiESEITE1"), parent)
{
    // An A4 landscape sheet until the main window maximises the page.
    resize(int(297 * ui::TwipsPerMm / ui::TwipsPerPixel), int(210 * ui::TwipsPerMm / ui::TwipsPerPixel));

    picBILD11 = new ui::PictureBox(this);
    picBILD11->setObjectName(QStringLiteral("picBILD11"));
    picBILD11->setScaleMode(ui::vbMillimeters);
    picBILD11->setTag(QStringLiteral("11"));
    picBILD11->setBackColor(ui::vbWindowBackground);
    picBILD11->setFocusPolicy(Qt::StrongFocus); // the active control by click or Tab
    picBILD11->installEventFilter(this);
    connect(picBILD11, &ui::PictureBox::DblClick, this, [this] { picBILD11_DblClick(); });
    connect(picBILD11, &ui::PictureBox::MouseDown, this,
            [this](int b, int s, double x, double y) { picBILD11_MouseDown(b, s, float(x), float(y)); });
    connect(this, &ui::PictureBox::Click, this, [this] { Form_Click(); });
    setFocusPolicy(Qt::StrongFocus);

    // The drawing engine: never shown, drawing into this page's picture.
    plan_ = std::make_unique<mdiSEITE1>();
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
    ladenBeginnen(picBILD11);

    mdiSEITE1& p = *plan_;
    const std::pair<std::unique_ptr<clsDATEN>*, const char*> tabellen[] = {
        {&p.E1, "E1"}, {&p.E2, "E2"}, {&p.E3, "E3"},     {&p.E4, "E4"},   {&p.E5, "E5"}, {&p.E6, "E6"},
        {&p.E7, "E7"}, {&p.E9_5, "E9_5"}, {&p.E10, "E10"}, {&p.A1, "A1"}, {&p.G0, "G0"}};
    for (const auto& [zeiger, name] : tabellen) {
        *zeiger = std::make_unique<clsDATEN>();
        (*zeiger)->ETABELLE(QString::fromLatin1(name));
    }

    p.E1->DTVL(QStringLiteral("ID"), ID);
    p.E1->DTVT(QStringLiteral("KEN"), KEN);
    p.E1->DTVT(QStringLiteral("KOM"), KOM);
    p.A1->DTVB(QStringLiteral("BONEU"), BONEU);
    p.E2->DTVS(QStringLiteral("RWMIN"), RWMIN);
    p.E2->DTVS(QStringLiteral("RWMAX"), RWMAX);
    p.E2->DTVS(QStringLiteral("HWMIN"), HWMIN);
    p.E2->DTVS(QStringLiteral("HWMAX"), HWMAX);

    skalen = plan::planSkalen();
    p.skalen = skalen;

    KOPFFUSSZEILE(0);
    sys::doEvents();
    BILD11(0, 0, 0);
    sys::doEvents();
    BONEU = false;
}

void mdiESEITE1::Form_Unload()
{
    mdiSEITE1& p = *plan_;
    for (auto* d : {&p.E1, &p.A1, &p.E2, &p.E3, &p.E4, &p.E5, &p.E6, &p.E7, &p.E9_5, &p.E10, &p.G0})
        d->reset();
    p.Form_Unload();
}

void mdiESEITE1::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    ui::PictureBox::closeEvent(e);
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

void mdiESEITE1::KONTEXT(bool HBOKF, bool HBOKFS, int32_t FARBEMDI, int32_t FARBEPIC)
{
    kontextSetzen(HBOKF, HBOKFS, FARBEMDI, FARBEPIC);
    BILD11(0, 0, 0);
    sys::doEvents();
}

// ---- events --------------------------------------------------------------------------

void mdiESEITE1::picBILD11_DblClick()
{
    if (anschluss().mdiEGRAFIK)
        anschluss().mdiEGRAFIK(*this);
}

void mdiESEITE1::picBILD11_MouseDown(int Button, int, float, float)
{
    if (Button == 2 && anschluss().frmKONTEXT11)
        anschluss().frmKONTEXT11(*this);
}

void mdiESEITE1::Form_Click()
{
    frmKONTEXT::ZEIGEN(*this, BOKF_, BOKFS_, BackColor(), picBILD11->BackColor());
}

void mdiESEITE1::Form_KeyDown(int16_t KeyCode, int16_t Shift)
{
    if (KeyCode == 33)
        seitePlan();
    if (KeyCode == 27 && data::runState().stbMAIN_PanelClick)
        data::runState().stbMAIN_PanelClick(15);
    seitenTasten(KeyCode, Shift);
}

void mdiESEITE1::seitePlan()
{
    auto* eigenes = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = eigenes ? eigenes->mdiArea() : nullptr;
    if (!area)
        return;
    for (QMdiSubWindow* sub : area->subWindowList()) {
        if (!sub->widget() || sub->widget()->objectName() != QLatin1String("mdiSEITE1"))
            continue;
        eigenes->hide();
        sub->showMaximized();
        sub->widget()->show();
        area->setActiveSubWindow(sub);
        return;
    }
}

bool mdiESEITE1::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && o == picBILD11) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Key preview: the page sees the keys of its picture first.
        Form_KeyDown(int16_t(ui::keyCode(k)), int16_t(ui::shiftState(int(k->modifiers()))));
        return true;
    }
    return Seitenfenster::eventFilter(o, e);
}
