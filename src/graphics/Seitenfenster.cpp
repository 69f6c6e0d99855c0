/*
 * Gives a page window its pictures with scroll bars, its header and footer, and its screen,
 * printer and CAD output. Each output goes through BILD, whose first argument is 0 for the screen
 * redraw, 1 for the printer and 2 for the CAD export. The flags BOKF_ and BOKFS_ are shared state:
 * loading sets them, kontextSetzen replaces them, and the header drawing reads them. On the screen
 * the header must come before the picture, because drawing it clears the page first.
 */
#include "graphics/Seitenfenster.h"

#include "data/RunState.h"
#include "graphics/Seitenkopf.h"
#include "graphics/clsKOPFFUSS.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Printer.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Format.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScrollBar>

namespace {

QString prefix() { return vb::errorPrefix(data::runState().SPRACHE == 1); }

// The leading number of a text, rounded to a whole number; 0 when there is none.
long fuehrendeZahl(const QString& text)
{
    // Only the start of the text counts: "12abc" gives 12, "abc" gives 0.
    static const QRegularExpression re(QStringLiteral(R"(^\s*([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?))"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return 0;
    return long(vb::roundHalfEven(m.captured(1).toDouble()));
}

} // namespace

Seitenfenster::Seitenfenster(const QString& name, QWidget* parent) : ui::PictureBox(parent)
{
    // No caption: a maximised page leaves the main window's title as it is.
    setObjectName(name);
    // The qualified call picks QWidget's own setFont, whatever PictureBox declares under that
    // name.
    QWidget::setFont(ui::arial(9.75));
}

Seitenfenster::~Seitenfenster() = default;

void Seitenfenster::Form_Activate()
{
    if (haken().aktiviert)
        haken().aktiviert();
}

void Seitenfenster::bildMitLeisten(const QString& nummer, ui::PictureBox*& bild, QScrollBar*& hsc,
                                   QScrollBar*& vsc)
{
    bild = new ui::PictureBox(this);
    bild->setObjectName(QStringLiteral("picBILD") + nummer);
    bild->setScaleMode(ui::vbMillimeters);
    bild->setTag(nummer);
    bild->setBackColor(0xFFFFFF);
    // A click or Tab makes the picture the page's active control: the tools
    // are offered only then.
    bild->setFocusPolicy(Qt::StrongFocus);

    // Both bars are children of the picture, so they lie in its coordinates and Qt deletes them
    // with it.
    hsc = new QScrollBar(Qt::Horizontal, bild);
    hsc->setObjectName(QStringLiteral("hscBILD") + nummer);
    hsc->hide();
    vsc = new QScrollBar(Qt::Vertical, bild);
    vsc->setObjectName(QStringLiteral("vscBILD") + nummer);
    vsc->hide();

    for (QWidget* w : {static_cast<QWidget*>(bild), static_cast<QWidget*>(hsc), static_cast<QWidget*>(vsc)})
        w->installEventFilter(this);
}

void Seitenfenster::ladenBeginnen(ui::PictureBox* bild)
{
    // The filter on the subwindow is what lets eventFilter see its activation and call
    // Form_Activate.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->installEventFilter(this);
        sub->showMaximized();
        // Header and footer are drawn for the page's size: the page takes
        // the size it is shown at now, not at the next pass of the event loop.
        show();
        if (QLayout* l = sub->layout())
            l->activate();
    }
    bild->Move(850.5, 1984.5, 13608, 7087.5);
    BOKF_ = true;
    BOKFS_ = true;
}

// Draws the page and hands the printer back; nothing here ends the job, so that is left to the
// caller. Scale, paper and orientation are set before the first drawing step.
ui::Printer& Seitenfenster::druckBeginnen(vb::Guard& g)
{
    ui::Printer& p = ui::printer();
    g([&] { p.setScaleMode(ui::vbMillimeters); });
    g([&] { p.setPaperSize(9); });
    g([&] { p.setOrientation(2); });
    if (BOKF_)
        g([&] { KOPFFUSSZEILE(1); });
    g([&] {
        sys::doEvents();
        BILD(1, -3, 5);
    });
    return p;
}

void Seitenfenster::KOPFFUSSZEILE(int16_t MODE)
{
    vb::Guard g(QStringLiteral("Kopffusszeile"), prefix());
    // Only the screen is cleared; in mode 1 the window keeps what it shows.
    if (MODE == 0)
        g([&] { Cls(); });
    KOPFFUSS = std::make_unique<clsKOPFFUSS>();
    seitenkopf::Angaben angaben;
    angaben.BEARBEITER = haken().BEARBEITER ? haken().BEARBEITER() : QString();
    angaben.BOKFS = BOKFS_;
    angaben.KEN = KEN;
    angaben.KOM = KOM;
    angaben.SEITE = SEITE();
    angaben.SEITENANZAHL = SEITENANZAHL();
    seitenkopf::zeichnen(*KOPFFUSS, g, this, MODE, angaben);
}

void Seitenfenster::kopfOderLeer()
{
    if (BOKF_)
        KOPFFUSSZEILE(0);
    else
        Cls();
}

// Redraws at most the header, not the pictures. The new flags must be stored before KOPFFUSSZEILE,
// which passes BOKFS_ on.
void Seitenfenster::kontextSetzen(bool HBOKF, bool HBOKFS, int32_t FARBEMDI, int32_t FARBEPIC)
{
    setBackColor(FARBEMDI);
    for (ui::PictureBox* p : findChildren<ui::PictureBox*>())
        p->setBackColor(FARBEPIC);
    BOKF_ = HBOKF;
    BOKFS_ = HBOKFS;
    Cls();
    if (BOKF_)
        KOPFFUSSZEILE(0);
}

void Seitenfenster::seitenTasten(int16_t KeyCode, int16_t Shift)
{
    const auto panel = [](int n) {
        if (data::runState().stbMAIN_PanelClick)
            data::runState().stbMAIN_PanelClick(n);
    };
    // Shift is a bit mask: with 6 both tests hold, so the Alt and the Ctrl branch can both run for
    // one key.
    const bool strg = (Shift & 2) != 0;
    const bool alt = (Shift & 4) != 0;
    if (alt && KeyCode == 81 && data::runState().mnuBEENDEN_Click)
        data::runState().mnuBEENDEN_Click();
    if (strg) {
        switch (KeyCode) {
        case 65: panel(14); break;
        case 67: panel(12); break;
        case 80: panel(11); break;
        case 83: panel(10); break;
        case 87: panel(13); break;
        default: break;
        }
    }
}

bool Seitenfenster::bildAktiv(long nummer)
{
    // The active control of the main window's active child window.
    QWidget* kind = nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QMdiArea*>(w)) {
            if (QMdiSubWindow* sub = area->activeSubWindow())
                kind = sub->widget();
            break;
        }
    if (!kind)
        kind = this;
    // Qt remembers the focus child of a widget even while the keyboard focus is elsewhere, so a
    // picture can still count as active then.
    const QWidget* steuerelement = kind->focusWidget();
    if (!steuerelement)
        steuerelement = QApplication::focusWidget();
    if (!steuerelement)
        return false;
    // A tag without a leading number reads as 0, so picture numbers must differ from 0.
    return fuehrendeZahl(ui::tag(steuerelement)) == nummer;
}

bool Seitenfenster::cadAusgabe(const QString& titel, const QString& text, BildZiel DATEI,
                               const std::function<void(const QString&)>& EXPORTINFO, const void*& cadZiel)
{
    vb::Guard g(titel, prefix());
    const auto info = [&](const QString& t) {
        if (EXPORTINFO)
            EXPORTINFO(t);
    };
    g([&] { info(text); });
    bool gezeichnet = false;
    g([&] {
        // The export counts as drawn only if BILD sets cadZiel to this very target. Clearing it
        // first keeps a value from an earlier run from matching, and if BILD throws, gezeichnet
        // stays false.
        cadZiel = nullptr;
        BILD(2, 0, 0, DATEI);
        gezeichnet = !DATEI.leer() && cadZiel == DATEI.roh;
        cadZiel = nullptr;
    });
    // Whether the drawing went well is settled here: the screen's redraw
    // below does not take back an export that drew.
    gezeichnet = gezeichnet && !g.failed();
    g([&] { info(QStringLiteral("Die Bildschirmansicht wird aktualisiert.....")); });
    g([&] { kopfOderLeer(); });
    g([&] { BILD(0); });
    g([&] { sys::doEvents(); });
    return gezeichnet;
}

bool Seitenfenster::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && o == parentWidget())
        Form_Activate();
    return ui::PictureBox::eventFilter(o, e);
}

// The base handler is not called, so the key stays accepted and does not travel on to the parent
// widget.
void Seitenfenster::keyPressEvent(QKeyEvent* e)
{
    Form_KeyDown(int16_t(ui::keyCode(e)), int16_t(ui::shiftState(int(e->modifiers()))));
}

void Seitenfenster::showEvent(QShowEvent* e)
{
    ui::PictureBox::showEvent(e);
    // Outside an MDI subwindow ladenBeginnen installs no filter on the parent, so showing the page
    // stands in for its activation.
    if (!qobject_cast<QMdiSubWindow*>(parentWidget()))
        Form_Activate();
}
