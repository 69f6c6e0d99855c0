#include "plan/mdiSEITE1.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "graphics/VersionInfo.h"
#include "graphics/Seitenkopf.h"
#include "graphics/clsKOPFFUSS.h"
#include "platform/ui/Controls.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Printer.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Format.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

namespace {

QString prefix() { return vb::errorPrefix(data::runState().SPRACHE == 1); }

QMdiArea* mdiBereich(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* area = qobject_cast<QMdiArea*>(w))
            return area;
    return nullptr;
}

} // namespace

mdiSEITE1::Anschluss& mdiSEITE1::anschluss()
{
    static Anschluss a;
    return a;
}

mdiSEITE1::mdiSEITE1(QWidget* parent) : Seitenfenster(QStringLiteral("mdiSEITE1"), parent)
{
    // An A4 landscape sheet until the main window maximises the page.
    resize(int(297 * 56.7 / 15), int(210 * 56.7 / 15));

    bildMitLeisten(QStringLiteral("11"), picBILD11, hscBILD11, vscBILD11);
    picBILD11->setMouseTracking(true);

    connect(hscBILD11, &QScrollBar::valueChanged, this, [this] { hscBILD11_Change(); });
    connect(vscBILD11, &QScrollBar::valueChanged, this, [this] { vscBILD11_Change(); });
    connect(picBILD11, &ui::PictureBox::MouseMove, this,
            [this](int b, int s, double x, double y) { picBILD11_MouseMove(b, s, float(x), float(y)); });
    connect(picBILD11, &ui::PictureBox::MouseDown, this,
            [this](int b, int s, double x, double y) { picBILD11_MouseDown(b, s, float(x), float(y)); });
    connect(picBILD11, &ui::PictureBox::MouseUp, this,
            [this](int b, int s, double x, double y) { picBILD11_MouseUp(b, s, float(x), float(y)); });
    connect(this, &ui::PictureBox::Click, this, [this] { Form_Click(); });

    setFocusPolicy(Qt::StrongFocus);
}

mdiSEITE1::~mdiSEITE1()
{
    // The surface refers to the picture box and its scroll bars: release it first.
    bild_.reset();
}

// ---- load and unload ----------------------------------------------------------------

void mdiSEITE1::Form_Load()
{
    ladenBeginnen(picBILD11);
    pgb_ = anschluss().pgbBERECHNEN ? anschluss().pgbBERECHNEN() : nullptr;
    fortschritt(17);

    const std::pair<std::unique_ptr<clsDATEN>*, const char*> tabellen[] = {
        {&E1, "E1"}, {&A1, "A1"}, {&E2, "E2"}, {&E3, "E3"},     {&E4, "E4"},   {&E5, "E5"},
        {&E6, "E6"}, {&E7, "E7"}, {&E9_5, "E9_5"}, {&E10, "E10"}, {&G0, "G0"}};
    for (const auto& [zeiger, name] : tabellen) {
        *zeiger = std::make_unique<clsDATEN>();
        (*zeiger)->ETABELLE(QString::fromLatin1(name));
    }

    E1->DTVL(QStringLiteral("ID"), ID);
    E1->DTVT(QStringLiteral("KEN"), KEN);
    E1->DTVT(QStringLiteral("KOM"), KOM);
    A1->DTVB(QStringLiteral("BONEU"), BONEU);
    E2->DTVS(QStringLiteral("RWMIN"), RWMIN);
    E2->DTVS(QStringLiteral("RWMAX"), RWMAX);
    E2->DTVS(QStringLiteral("HWMIN"), HWMIN);
    E2->DTVS(QStringLiteral("HWMAX"), HWMAX);
    E2->DTVI(QStringLiteral("BOS"), BOS);

    skalen = plan::planSkalen();

    KOPFFUSSZEILE(0);
    sys::doEvents();
    BILD11(0);
    sys::doEvents();
    if (BOS == 1 && anschluss().seite2Laden)
        anschluss().seite2Laden(*this);
    fortschritt(95);
    BONEU = false;
}

void mdiSEITE1::Form_Unload()
{
    pgb_ = nullptr;
    for (auto* d : {&E1, &A1, &E2, &E3, &E4, &E5, &E6, &E7, &E9_5, &E10, &G0})
        d->reset();
    bild_.reset();
}

void mdiSEITE1::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    ui::PictureBox::closeEvent(e);
}

void mdiSEITE1::fortschritt(float wert)
{
    if (pgb_)
        pgb_->setValue(wert);
}

// ---- header and footer ---------------------------------------------------------------

// ---- page protocol -------------------------------------------------------------------

void mdiSEITE1::DRUCKEN()
{
    vb::Guard g(QStringLiteral("Drucken von Seite 1"), prefix());
    ui::Printer& p = druckBeginnen(g);
    g([&] {
        sys::doEvents();
        p.EndDoc();
    });
    if (g.cancelled()) {
        p.KillDoc();
        // The mouse handlers convert on the latest surface: the screen's again.
        BILD11(0);
        return;
    }
    kopfOderLeer();
    BILD11(0);
    sys::doEvents();
}

bool mdiSEITE1::SEITEA(BildZiel DATEI, bool BOGR_)
{
    BOGR = BOGR_;
    // Drawn only when this drawing itself ran on a surface bound to DATEI
    // (not when the window had no extent or there was no CAD surface).
    return cadAusgabe(QStringLiteral("Sub SEITEA, mdiSEITE1"), QStringLiteral("Der Lageplan wird gezeichnet....."),
                      DATEI, anschluss().EXPORTINFO, cadZiel_);
}

void mdiSEITE1::KONTEXT(bool HBOKF, bool HBOKFS, int32_t FARBEMDI, int32_t FARBEPIC)
{
    kontextSetzen(HBOKF, HBOKFS, FARBEMDI, FARBEPIC);
    BILD11(0);
    sys::doEvents();
}

void mdiSEITE1::WERKZEUG()
{
    if (bildAktiv(11))
        BILD11(0);
}

// ---- events --------------------------------------------------------------------------

void mdiSEITE1::hscBILD11_Change()
{
    // The surface itself moves the bars while it draws; it reads their value then.
    if (!zeichnetGerade_)
        BILD11(0);
}

void mdiSEITE1::vscBILD11_Change()
{
    if (!zeichnetGerade_)
        BILD11(0);
}

void mdiSEITE1::picBILD11_MouseMove(int Button, int Shift, float X, float Y)
{
    if (Button != 1) {
        if (!bild_)
            return;
        float RW = 0, HW = 0;
        bild_->KOORDTRANSINV(X, Y, RW, HW);
        picBILD11->setToolTip(QStringLiteral("RW = ") + vb::Format(RW, QStringLiteral("0.00")) +
                              QStringLiteral(" m, HW = ") + vb::Format(HW, QStringLiteral("0.00")) +
                              QStringLiteral(" m"));
        return;
    }
    const QString werkzeug = anschluss().werkzeugTag ? anschluss().werkzeugTag() : QString();
    if (!bild_ || !anschluss().MAUSKOORD)
        return;
    if (werkzeug == QLatin1String("TEXT") || werkzeug == QLatin1String("POLYGON"))
        anschluss().MAUSKOORD(werkzeug, X, Y, bild_->ESKTX(), bild_->ESKTY());
    else if (werkzeug == QLatin1String("KREIS"))
        anschluss().MAUSKOORD(werkzeug, X, Y, 0, 0);
}

void mdiSEITE1::picBILD11_MouseDown(int Button, int Shift, float X, float Y)
{
    if (Button == 2 && anschluss().frmKONTEXT11)
        anschluss().frmKONTEXT11(*this);
}

void mdiSEITE1::picBILD11_MouseUp(int Button, int Shift, float X, float Y)
{
    if (Button != 1 || !bild_)
        return;
    const QString werkzeug = anschluss().werkzeugTag ? anschluss().werkzeugTag() : QString();
    if (werkzeug == QLatin1String("POLYGON") && anschluss().KLICK)
        anschluss().KLICK(X, Y, bild_->ESKTX(), bild_->ESKTY());
}

void mdiSEITE1::Form_Click()
{
    if (anschluss().frmKONTEXT)
        anschluss().frmKONTEXT(*this, BOKF_, BOKFS_, BackColor(), picBILD11->BackColor());
}

void mdiSEITE1::seiteZeigen(const QString& name)
{
    QMdiArea* area = mdiBereich(parentWidget());
    if (!area)
        return;
    for (QMdiSubWindow* sub : area->subWindowList()) {
        if (!sub->widget() || sub->widget()->objectName() != name)
            continue;
        if (auto* eigenes = qobject_cast<QMdiSubWindow*>(parentWidget()))
            eigenes->hide();
        else
            hide();
        sub->showMaximized();
        sub->widget()->show();
        area->setActiveSubWindow(sub);
        return;
    }
}

void mdiSEITE1::Form_KeyDown(int16_t KeyCode, int16_t Shift)
{
    if (KeyCode == 33 && BOS == 1)
        seiteZeigen(QStringLiteral("mdiSEITE2"));
    if (KeyCode == 34)
        seiteZeigen(QStringLiteral("mdiESEITE1"));
    if (KeyCode == 27 && data::runState().stbMAIN_PanelClick)
        data::runState().stbMAIN_PanelClick(15);
    seitenTasten(KeyCode, Shift);
}

bool mdiSEITE1::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Key preview: the page sees every key of its controls first.
        Form_KeyDown(int16_t(ui::keyCode(k)), int16_t(ui::shiftState(int(k->modifiers()))));
        // The page's own keys stop there; other keys go on to the control.
        const int code = ui::keyCode(k);
        return code == 33 || code == 34 || code == 27 || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }
    return Seitenfenster::eventFilter(o, e);
}
