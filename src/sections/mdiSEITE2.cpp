#include "sections/mdiSEITE2.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "graphics/VersionInfo.h"
#include "graphics/Seitenkopf.h"
#include "graphics/clsKOPFFUSS.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Printer.h"
#include "platform/ui/WaitCursor.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Format.h"
#include "platform/vb/Language.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QScrollBar>

#include <cmath>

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

} // namespace

mdiSEITE2::Anschluss& mdiSEITE2::anschluss()
{
    static Anschluss a;
    return a;
}

mdiSEITE2::mdiSEITE2(QWidget* parent) : ui::PictureBox(parent)
{
    setObjectName(QStringLiteral("mdiSEITE2"));
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    QWidget::setFont(f);
    setWindowTitle(QStringLiteral("mdiSEITE2"));

    picBILD21 = new ui::PictureBox(this);
    picBILD21->setObjectName(QStringLiteral("picBILD21"));
    picBILD21->setScaleMode(ui::vbMillimeters);
    picBILD21->setTag(QStringLiteral("21"));
    picBILD21->setBackColor(0xFFFFFF);

    hscBILD21 = new QScrollBar(Qt::Horizontal, picBILD21);
    hscBILD21->setObjectName(QStringLiteral("hscBILD21"));
    hscBILD21->hide();
    vscBILD21 = new QScrollBar(Qt::Vertical, picBILD21);
    vscBILD21->setObjectName(QStringLiteral("vscBILD21"));
    vscBILD21->hide();

    connect(hscBILD21, &QScrollBar::valueChanged, this, [this] { hscBILD21_Change(); });
    connect(vscBILD21, &QScrollBar::valueChanged, this, [this] { vscBILD21_Change(); });
    connect(picBILD21, &ui::PictureBox::MouseMove, this,
            [this](int b, int s, double x, double y) { picBILD21_MouseMove(b, s, float(x), float(y)); });
    connect(picBILD21, &ui::PictureBox::MouseDown, this,
            [this](int b, int s, double x, double y) { picBILD21_MouseDown(b, s, float(x), float(y)); });
    connect(picBILD21, &ui::PictureBox::MouseUp, this,
            [this](int b, int s, double x, double y) { picBILD21_MouseUp(b, s, float(x), float(y)); });
    connect(this, &ui::PictureBox::Click, this, [this] { Form_Click(); });

    for (QWidget* w : {static_cast<QWidget*>(picBILD21), static_cast<QWidget*>(hscBILD21),
                       static_cast<QWidget*>(vscBILD21)})
        w->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
}

mdiSEITE2::~mdiSEITE2()
{
    // The surface refers to the picture box and its scroll bars: release it first.
    bild_.reset();
}

// ---- load and unload ----------------------------------------------------------------

void mdiSEITE2::Form_Load()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->installEventFilter(this);
        sub->showMaximized();
    }
    picBILD21->Move(850.5, 1984.5, 13608, 7087.5);
    BOKF_ = true;
    BOKFS_ = true;
    pgb_ = anschluss().pgbBERECHNEN ? anschluss().pgbBERECHNEN() : nullptr;
    fortschritt(47);

    const std::pair<std::unique_ptr<clsDATEN>*, const char*> tabellen[] = {
        {&E1, "E1"},     {&E2, "E2"},     {&E3, "E3"},     {&E4, "E4"},     {&E5, "E5"},   {&E6, "E6"},
        {&E7, "E7"},     {&E8, "E8"},     {&E9_1, "E9_1"}, {&E9_2, "E9_2"}, {&E9_3, "E9_3"}, {&E9_4, "E9_4"},
        {&E9_5, "E9_5"}, {&E10, "E10"},   {&A1, "A1"},     {&A2, "A2"},     {&A3, "A3"},   {&G0, "G0"}};
    for (const auto& [zeiger, name] : tabellen) {
        *zeiger = std::make_unique<clsDATEN>();
        (*zeiger)->ETABELLE(QString::fromLatin1(name));
    }

    E1->DTVL(QStringLiteral("ID"), ID);
    E1->DTVT(QStringLiteral("KEN"), KEN);
    E1->DTVT(QStringLiteral("KOM"), KOM);
    A1->DTVB(QStringLiteral("BONEU"), BONEU);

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
    pgb_ = nullptr;
    for (auto* d : {&E1, &E2, &E3, &E4, &E5, &E6, &E7, &E8, &E9_1, &E9_2, &E9_3, &E9_4, &E9_5, &E10, &A1, &A2, &A3,
                    &G0})
        d->reset();
}

void mdiSEITE2::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    ui::PictureBox::closeEvent(e);
}

void mdiSEITE2::fortschritt(float wert)
{
    if (pgb_)
        pgb_->setValue(wert);
}

// ---- header and footer ---------------------------------------------------------------

void mdiSEITE2::KOPFFUSSZEILE(int16_t MODE)
{
    vb::Guard g(QStringLiteral("Kopffusszeile"), prefix());
    if (MODE == 0)
        g([&] { Cls(); });
    KOPFFUSS = std::make_unique<clsKOPFFUSS>();
    seitenkopf::Angaben angaben;
    angaben.BEARBEITER = anschluss().BEARBEITER ? anschluss().BEARBEITER() : QString();
    angaben.BOKFS = BOKFS_;
    angaben.KEN = KEN;
    angaben.KOM = KOM;
    angaben.SEITE = 2;
    angaben.SEITENANZAHL = 2;
    seitenkopf::zeichnen(*KOPFFUSS, g, this, MODE, angaben);
}

// ---- page protocol -------------------------------------------------------------------

void mdiSEITE2::DRUCKEN()
{
    vb::Guard g(QStringLiteral("Drucken von Seite 2"), prefix());
    ui::Printer& p = ui::printer();
    g([&] { p.setScaleMode(ui::vbMillimeters); });
    g([&] { p.setPaperSize(9); });
    g([&] { p.setOrientation(2); });
    if (BOKF_)
        g([&] { KOPFFUSSZEILE(1); });
    g([&] {
        sys::doEvents();
        BILD21(1, -3, 5);
    });
    g([&] {
        sys::doEvents();
        p.EndDoc();
    });
    if (g.cancelled()) {
        p.KillDoc();
        return;
    }
    // Back on the window: header and footer only when they are on.
    if (BOKF_)
        KOPFFUSSZEILE(0);
    else
        Cls();
    BILD21(0);
    sys::doEvents();
}

bool mdiSEITE2::SEITEA(BildZiel DATEI, bool BOGR_)
{
    vb::Guard g(QStringLiteral("Sub SEITEA, mdiSEITE2"), prefix());
    const auto info = [](const QString& t) {
        if (anschluss().EXPORTINFO)
            anschluss().EXPORTINFO(t);
    };
    g([&] { BOGR = BOGR_; });
    g([&] { info(QStringLiteral("Der Schnitt wird gezeichnet.....")); });
    // Drawn only when this drawing itself ran on a surface bound to DATEI (a
    // request held back behind a running drawing, or no CAD surface, is not).
    bool gezeichnet = false;
    g([&] {
        cadZiel_ = nullptr;
        BILD21(2, 0, 0, DATEI);
        gezeichnet = !DATEI.leer() && cadZiel_ == DATEI.roh;
        cadZiel_ = nullptr;
    });
    g([&] { info(QStringLiteral("Die Bildschirmansicht wird aktualisiert.....")); });
    g([&] {
        if (BOKF_)
            KOPFFUSSZEILE(0);
        else
            Cls();
    });
    g([&] { BILD21(0); });
    g([&] { sys::doEvents(); });
    return gezeichnet && !g.failed();
}

void mdiSEITE2::KONTEXT(bool HBOKF, bool HBOKFS, int32_t FARBEMDI, int32_t FARBEPIC)
{
    setBackColor(FARBEMDI);
    for (ui::PictureBox* p : findChildren<ui::PictureBox*>())
        p->setBackColor(FARBEPIC);
    BOKF_ = HBOKF;
    BOKFS_ = HBOKFS;
    Cls();
    if (BOKF_)
        KOPFFUSSZEILE(0);
    ui::WaitCursor s;
    BILD21(0);
    sys::doEvents();
}

void mdiSEITE2::WERKZEUG()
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
        return;
    if (fuehrendeZahl(ui::tag(steuerelement)) == 21)
        BILD21(0);
}

// ---- events --------------------------------------------------------------------------

void mdiSEITE2::neuZeichnen()
{
    ui::WaitCursor s;
    BILD21(0);
    sys::doEvents();
}

void mdiSEITE2::hscBILD21_Change() { neuZeichnen(); }
void mdiSEITE2::vscBILD21_Change() { neuZeichnen(); }

void mdiSEITE2::picBILD21_MouseMove(int Button, int Shift, float X, float Y)
{
    if (!bild_)
        return;
    if (Button != 1) {
        float L = 0, Z = 0;
        bild_->KOORDTRANSINV(X, Y, L, Z);
        picBILD21->setToolTip(QStringLiteral("LP = ") + vb::Format(L, QStringLiteral("0.00")) +
                              QStringLiteral(" m, Tiefe: ") + vb::Format(Z, QStringLiteral("0.00")) +
                              QStringLiteral(" m"));
        return;
    }
    const QString werkzeug = anschluss().werkzeugTag ? anschluss().werkzeugTag() : QString();
    if (werkzeug == QLatin1String("TEXT") || werkzeug == QLatin1String("POLYGON") ||
        werkzeug == QLatin1String("KREIS")) {
        if (anschluss().MAUSKOORD)
            anschluss().MAUSKOORD(werkzeug, X, Y, bild_->ESKTX(), bild_->ESKTY());
    }
}

void mdiSEITE2::picBILD21_MouseDown(int Button, int Shift, float X, float Y)
{
    if (Button != 2)
        return;
    if (anschluss().frmKONTEXT21)
        anschluss().frmKONTEXT21(*this);
    if (Tag() == QLatin1String("OK")) {
        ui::WaitCursor s;
        sys::doEvents();
        BILD21(0);
        sys::doEvents();
        setTag(QString());
    }
}

void mdiSEITE2::picBILD21_MouseUp(int Button, int Shift, float X, float Y)
{
    if (Button != 1 || !bild_)
        return;
    const QString werkzeug = anschluss().werkzeugTag ? anschluss().werkzeugTag() : QString();
    if (werkzeug == QLatin1String("POLYGON") && anschluss().KLICK)
        anschluss().KLICK(X, Y, bild_->ESKTX(), bild_->ESKTY());
}

void mdiSEITE2::Form_Click()
{
    if (!anschluss().frmKONTEXT)
        return;
    const ui::PictureBox* erstes = picBILD21;
    anschluss().frmKONTEXT(*this, BOKF_, BOKFS_, BackColor(), erstes->BackColor());
}

void mdiSEITE2::Form_Activate()
{
    if (anschluss().aktiviert)
        anschluss().aktiviert();
}

void mdiSEITE2::Form_KeyDown(int16_t KeyCode, int16_t Shift)
{
    const auto panel = [](int n) {
        if (data::runState().stbMAIN_PanelClick)
            data::runState().stbMAIN_PanelClick(n);
    };
    const bool strg = (Shift & 2) != 0;
    const bool alt = (Shift & 4) != 0;
    if (KeyCode == 34) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->hide();
        else
            hide();
        if (anschluss().seite1Zeigen)
            anschluss().seite1Zeigen(*this);
    }
    // PageUp (33): there is no page after this one.
    if (alt && KeyCode == 81 && data::runState().mnuBEENDEN_Click)
        data::runState().mnuBEENDEN_Click();
    if (strg) {
        switch (KeyCode) {
        case 83:
            panel(10);
            break;
        case 80:
            panel(11);
            break;
        case 67:
            panel(12);
            break;
        case 87:
            panel(13);
            break;
        case 65:
            panel(14);
            break;
        default:
            break;
        }
    }
}

namespace {

// The keys the page acts on (PageUp is the page's too: it does nothing).
bool seitenTaste(int code, int shift)
{
    if (code == 33 || code == 34)
        return true;
    if ((shift & 4) && code == 81)
        return true;
    return (shift & 2) && (code == 83 || code == 80 || code == 67 || code == 87 || code == 65);
}

} // namespace

bool mdiSEITE2::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        // Key preview: the page sees the key before its control. Its own keys
        // stay with it; the picture box has no use for any key. A key a scroll
        // bar does not use comes back through the picture box and does nothing.
        auto* k = static_cast<QKeyEvent*>(e);
        const int code = ui::keyCode(k), shift = ui::shiftState(int(k->modifiers()));
        Form_KeyDown(int16_t(code), int16_t(shift));
        return seitenTaste(code, shift) || o == picBILD21;
    }
    if (e->type() == QEvent::WindowActivate && o == parentWidget())
        Form_Activate();
    return ui::PictureBox::eventFilter(o, e);
}

void mdiSEITE2::keyPressEvent(QKeyEvent* e)
{
    Form_KeyDown(int16_t(ui::keyCode(e)), int16_t(ui::shiftState(int(e->modifiers()))));
}

void mdiSEITE2::showEvent(QShowEvent* e)
{
    ui::PictureBox::showEvent(e);
    if (!qobject_cast<QMdiSubWindow*>(parentWidget()))
        Form_Activate();
}

// ---- shared by the drawing routines ----------------------------------------------------

void mdiSEITE2::LINIENFARBE(int16_t n)
{
    if (!bild_)
        return;
    static const int32_t palette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                        0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                        0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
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

bool mdiSEITE2::geschwisterOeffnen(clsDATEN& d, const QString& datenbank, const QString& tabelle)
{
    bool da = false;
    d.EMDB(datenbank, da);
    d.ETABELLE(tabelle);
    if (!da)
        fehlendeDatenbanken.melden(datenbank);
    return da;
}
