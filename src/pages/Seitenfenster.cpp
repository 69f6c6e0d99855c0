#include "pages/Seitenfenster.h"

#include "data/RunState.h"
#include "graphics/Seitenkopf.h"
#include "graphics/Statusfeld.h"
#include "graphics/clsGRAFIK.h"
#include "graphics/clsKOPFFUSS.h"
#include "pages/Seitenwahl.h"
#include "pages/frmKONTEXT.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Printer.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Format.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScrollBar>

using graphics::Statusfeld;
using graphics::Werkzeugart;

namespace {

QString prefix() { return vb::errorPrefix(data::runState().SPRACHE == 1); }

// The leading number of a text, rounded to a whole number; 0 when there is none.
long fuehrendeZahl(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*([-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?))"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return 0;
    return long(vb::roundHalfEven(m.captured(1).toDouble()));
}

// The keys a page acts on (PageUp and PageDown are a page's even where they
// do nothing): they stay with the page, other keys go on to the control.
bool seitenTaste(int code, int shift)
{
    if (code == 33 || code == 34 || code == 27)
        return true;
    if ((shift & 4) && code == 81)
        return true;
    return (shift & 2) && (code == 83 || code == 80 || code == 67 || code == 87 || code == 65);
}

} // namespace

Seitenfenster::Seitenfenster(pages::Seitentyp typ, pages::Seitendienste& dienste, QWidget* parent)
    : ui::PictureBox(parent), art_(pages::seitenart(typ)), dienste_(dienste)
{
    // No caption: a maximised page leaves the main window's title as it is.
    setObjectName(QString::fromLatin1(art_.name));
    QWidget::setFont(ui::arial(9.75));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &ui::PictureBox::Click, this, [this] { Form_Click(); });
    bildAnlegen();
}

Seitenfenster::~Seitenfenster()
{
    // The surface refers to the picture box and its scroll bars: release it first.
    bild_.reset();
}

QSize Seitenfenster::blatt()
{
    return {int(297 * ui::TwipsPerMm / ui::TwipsPerPixel), int(210 * ui::TwipsPerMm / ui::TwipsPerPixel)};
}

void Seitenfenster::Form_Activate() { dienste_.aktiviert(); }

void Seitenfenster::bildAnlegen()
{
    const QString nummer = QString::fromLatin1(art_.bild);
    auto* bild = new ui::PictureBox(this);
    bild->setObjectName(QStringLiteral("picBILD") + nummer);
    bild->setScaleMode(ui::vbMillimeters);
    bild->setTag(nummer);
    bild->setBackColor(art_.farbe);
    // A click or Tab makes the picture the page's active control: the tools
    // are offered only then.
    bild->setFocusPolicy(Qt::StrongFocus);
    bild->installEventFilter(this);
    bildBox_ = bild;
    bildNummer_ = nummer.toLong();

    if (art_.leisten) {
        xLeiste_ = new QScrollBar(Qt::Horizontal, bild);
        xLeiste_->setObjectName(QStringLiteral("hscBILD") + nummer);
        xLeiste_->hide();
        yLeiste_ = new QScrollBar(Qt::Vertical, bild);
        yLeiste_->setObjectName(QStringLiteral("vscBILD") + nummer);
        yLeiste_->hide();
        for (QScrollBar* leiste : {xLeiste_, yLeiste_}) {
            leiste->installEventFilter(this);
            connect(leiste, &QScrollBar::valueChanged, this, [this] { leisteGeaendert(); });
        }
    }
    connect(bild, &ui::PictureBox::MouseMove, this,
            [this](int b, int s, double x, double y) { picBILD_MouseMove(b, s, float(x), float(y)); });
    connect(bild, &ui::PictureBox::MouseDown, this,
            [this](int b, int s, double x, double y) { picBILD_MouseDown(b, s, float(x), float(y)); });
    connect(bild, &ui::PictureBox::MouseUp, this,
            [this](int b, int s, double x, double y) { picBILD_MouseUp(b, s, float(x), float(y)); });
}

void Seitenfenster::ladenBeginnen()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->installEventFilter(this);
        sub->showMaximized();
        // Header and footer are drawn for the page's size: the page takes
        // the size it is shown at now, not at the next pass of the event loop.
        show();
        if (QLayout* l = sub->layout())
            l->activate();
    }
    bildBox_->Move(850.5, 1984.5, 13608, 7087.5);
    BOKF_ = true;
    BOKFS_ = true;
    pgb_ = dienste_.pgbBERECHNEN();
}

void Seitenfenster::tabellenOeffnen(std::initializer_list<data::Tabelle> tabellen)
{
    data::tabellenOeffnen(tabellen);
    for (const auto& t : tabellen)
        tabellen_.push_back(t.first);
}

void Seitenfenster::zugriffeOeffnen(pages::Datensatzzugriffe& z, std::initializer_list<data::Tabelle> weitere)
{
    tabellenOeffnen({{&z.E1, "E1"},
                     {&z.A1, "A1"},
                     {&z.E2, "E2"},
                     {&z.E3, "E3"},
                     {&z.E4, "E4"},
                     {&z.E5, "E5"},
                     {&z.E6, "E6"},
                     {&z.E7, "E7"},
                     {&z.E9_5, "E9_5"},
                     {&z.E10, "E10"},
                     {&z.G0, "G0"}});
    tabellenOeffnen(weitere);
    z.E1->DTVL(QStringLiteral("ID"), ID);
    z.E1->DTVT(QStringLiteral("KEN"), KEN);
    z.E1->DTVT(QStringLiteral("KOM"), KOM);
    z.A1->DTVB(QStringLiteral("BONEU"), BONEU);
}

void Seitenfenster::Form_Unload()
{
    pgb_ = nullptr;
    for (auto* d : tabellen_)
        d->reset();
    tabellen_.clear();
    bild_.reset();
}

void Seitenfenster::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    ui::PictureBox::closeEvent(e);
}

std::unique_ptr<clsBILD> Seitenfenster::flaecheWaehlen(int16_t OBJ)
{
    if (OBJ == 2)
        return cadFlaecheNehmen();
    return std::make_unique<clsGRAFIK>();
}

pages::Zeichenziel Seitenfenster::zeichenziel(int16_t OBJ, float XDL, float YDO, BildZiel datei) const
{
    pages::Zeichenziel ziel;
    ziel.xBalken = xLeiste_;
    ziel.yBalken = yLeiste_;
    if (OBJ == 0) {
        ziel.objekt = bildBox_;
        return ziel;
    }
    const auto mm = [](double twips) { return float(twips / ui::TwipsPerMm); };
    ziel.objekt = OBJ == 2 ? datei : BildZiel(&ui::printer());
    ziel.XDL = OBJ == 2 ? XDL : mm(bildBox_->Left()) + XDL;
    ziel.YDO = OBJ == 2 ? YDO : mm(bildBox_->Top()) + YDO;
    ziel.LX = mm(bildBox_->Width());
    ziel.LY = mm(bildBox_->Height());
    ziel.dokument = OBJ == 2;
    return ziel;
}

void Seitenfenster::fortschritt(float wert)
{
    if (pgb_)
        pgb_->setValue(wert);
}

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
    if (MODE == 0)
        g([&] { Cls(); });
    KOPFFUSS = std::make_unique<clsKOPFFUSS>();
    graphics::Angaben angaben;
    angaben.BEARBEITER = dienste_.BEARBEITER();
    angaben.BOKFS = BOKFS_;
    angaben.KEN = KEN;
    angaben.KOM = KOM;
    angaben.SEITE = SEITE();
    angaben.SEITENANZAHL = SEITENANZAHL();
    graphics::zeichnen(*KOPFFUSS, g, this, MODE, angaben);
}

void Seitenfenster::kopfOderLeer()
{
    if (BOKF_)
        KOPFFUSSZEILE(0);
    else
        Cls();
}

void Seitenfenster::leisteGeaendert()
{
    // The surface itself moves the bars while it draws; it reads their value then.
    if (!zeichnetGerade_)
        BILD(0);
}

void Seitenfenster::neuZeichnen()
{
    BILD(0);
    sys::doEvents();
}

void Seitenfenster::DRUCKEN()
{
    vb::Guard g(QStringLiteral("Drucken von Seite %1").arg(art_.SEITE), prefix());
    ui::Printer& p = druckBeginnen(g);
    g([&] {
        sys::doEvents();
        p.EndDoc();
    });
    if (g.cancelled()) {
        p.KillDoc();
        // The mouse handlers convert on the latest surface: the screen's again.
        if (art_.nachAbbruchNeu)
            BILD(0);
        return;
    }
    kopfOderLeer();
    BILD(0);
    sys::doEvents();
}

void Seitenfenster::KONTEXT(bool HBOKF, bool HBOKFS, int32_t FARBEMDI, int32_t FARBEPIC)
{
    setBackColor(FARBEMDI);
    for (ui::PictureBox* p : findChildren<ui::PictureBox*>())
        p->setBackColor(FARBEPIC);
    BOKF_ = HBOKF;
    BOKFS_ = HBOKFS;
    Cls();
    if (BOKF_)
        KOPFFUSSZEILE(0);
    neuZeichnen();
}

void Seitenfenster::WERKZEUG()
{
    if (bildAktiv(bildNummer_))
        BILD(0);
}

void Seitenfenster::Form_Click()
{
    frmKONTEXT::ZEIGEN(*this, dienste_.hauptfenster(), BOKF_, BOKFS_, BackColor(),
                       bildBox_ ? bildBox_->BackColor() : BackColor());
}

void Seitenfenster::Form_KeyDown(int16_t KeyCode, int16_t Shift)
{
    if (const auto ziel = blaettern(KeyCode))
        pages::seiteZeigen(*this, *ziel);
    const auto panel = [this](int n) { dienste_.stbMAIN_PanelClick(n); };
    if (KeyCode == 27 && art_.escSchliesst)
        panel(Statusfeld::SCHLIESSEN);
    const bool strg = (Shift & 2) != 0;
    const bool alt = (Shift & 4) != 0;
    if (alt && KeyCode == 81)
        dienste_.mnuBEENDEN_Click();
    if (strg) {
        switch (KeyCode) {
        case 65: panel(Statusfeld::AUTOCAD); break;
        case 67: panel(Statusfeld::KOPIE); break;
        case 80: panel(Statusfeld::DRUCKEN); break;
        case 83: panel(Statusfeld::ANZEIGEN); break;
        case 87: panel(Statusfeld::WORD); break;
        default: break;
        }
    }
}

void Seitenfenster::picBILD_MouseMove(int Button, int Shift, float X, float Y)
{
    if (!bild_)
        return;
    if (Button != 1) {
        if (!*art_.tooltip)
            return; // the input page shows no position
        float a = 0, b = 0;
        bild_->KOORDTRANSINV(X, Y, a, b);
        bildBox_->setToolTip(QString::fromUtf8(art_.tooltip)
                                 .arg(vb::Format(a, QStringLiteral("0.00")), vb::Format(b, QStringLiteral("0.00"))));
        return;
    }
    const std::optional<Werkzeugart> werkzeug = dienste_.werkzeug();
    const auto nummer = int16_t(bildNummer_);
    if (werkzeug == Werkzeugart::TEXT || werkzeug == Werkzeugart::POLYGON)
        dienste_.MAUSKOORD(nummer, *werkzeug, X, Y, bild_->ESKTX(), bild_->ESKTY());
    else if (werkzeug == Werkzeugart::KREIS)
        dienste_.MAUSKOORD(nummer, *werkzeug, X, Y, art_.kreisMitSkalen ? bild_->ESKTX() : int16_t(0),
                           art_.kreisMitSkalen ? bild_->ESKTY() : int16_t(0));
}

void Seitenfenster::picBILD_MouseDown(int Button, int, float, float)
{
    if (Button != 2)
        return;
    dienste_.einstellungen(*this);
    if (Tag() == QLatin1String("OK")) {
        ui::WaitCursor s;
        sys::doEvents();
        BILD(0);
        sys::doEvents();
        setTag(QString());
    }
}

void Seitenfenster::picBILD_MouseUp(int Button, int Shift, float X, float Y)
{
    if (Button != 1 || !bild_)
        return;
    if (dienste_.werkzeug() == Werkzeugart::POLYGON)
        dienste_.KLICK(int16_t(bildNummer_), X, Y, bild_->ESKTX(), bild_->ESKTY());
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
    const QWidget* steuerelement = kind->focusWidget();
    if (!steuerelement)
        steuerelement = QApplication::focusWidget();
    if (!steuerelement)
        return false;
    return fuehrendeZahl(ui::tag(steuerelement)) == nummer;
}

bool Seitenfenster::SEITEA(std::unique_ptr<clsBILD> flaeche, BildZiel DATEI, bool BOGR_)
{
    BOGR = BOGR_;
    // Drawn only when this drawing itself ran on a surface bound to DATEI
    // (not when the window had no extent, there was no CAD surface, or the
    // request was held back behind a running drawing).
    vb::Guard g(QStringLiteral("Sub SEITEA, ") + QString::fromLatin1(art_.name), prefix());
    const auto info = [&](const QString& t) { dienste_.EXPORTINFO(t); };
    g([&] { info(QString::fromUtf8(art_.exportText)); });
    bool gezeichnet = false;
    g([&] {
        cadZiel_ = nullptr;
        cadFlaeche_ = std::move(flaeche);
        BILD(2, 0, 0, DATEI);
        gezeichnet = !DATEI.leer() && cadZiel_ == DATEI.roh;
        cadZiel_ = nullptr;
    });
    // A surface the drawing did not take goes with this export.
    cadFlaeche_.reset();
    return gezeichnet && !g.failed();
}

void Seitenfenster::bildschirmNachExport()
{
    // Still the export's step as the user sees it, under its title; a
    // failure here does not take back an export that drew.
    vb::Guard g(QStringLiteral("Sub SEITEA, ") + QString::fromLatin1(art_.name), prefix());
    g([&] { dienste_.EXPORTINFO(QStringLiteral("Die Bildschirmansicht wird aktualisiert.....")); });
    g([&] { kopfOderLeer(); });
    g([&] { BILD(0); });
    g([&] { sys::doEvents(); });
}

bool Seitenfenster::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        // Key preview: the page sees the key before its control. Its own keys
        // stay with it; the picture box has no use for any key. A key a scroll
        // bar does not use comes back through the picture box and does nothing.
        auto* k = static_cast<QKeyEvent*>(e);
        const int code = ui::keyCode(k), shift = ui::shiftState(int(k->modifiers()));
        Form_KeyDown(int16_t(code), int16_t(shift));
        return seitenTaste(code, shift) || qobject_cast<ui::PictureBox*>(o);
    }
    if (e->type() == QEvent::WindowActivate && o == parentWidget())
        Form_Activate();
    return ui::PictureBox::eventFilter(o, e);
}

void Seitenfenster::keyPressEvent(QKeyEvent* e)
{
    Form_KeyDown(int16_t(ui::keyCode(e)), int16_t(ui::shiftState(int(e->modifiers()))));
}

void Seitenfenster::showEvent(QShowEvent* e)
{
    ui::PictureBox::showEvent(e);
    if (!qobject_cast<QMdiSubWindow*>(parentWidget()))
        Form_Activate();
}
