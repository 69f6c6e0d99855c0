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

#include <QDateTime>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include <cmath>

namespace {

QString prefix() { return vb::errorPrefix(data::runState().SPRACHE == 1); }

} // namespace

mdiSEITE2::Anschluss& mdiSEITE2::anschluss()
{
    static Anschluss a;
    return a;
}

mdiSEITE2::mdiSEITE2(QWidget* parent) : Seitenfenster(QStringLiteral("mdiSEITE2"), parent)
{

    bildMitLeisten(QStringLiteral("21"), picBILD21, hscBILD21, vscBILD21);

    connect(hscBILD21, &QScrollBar::valueChanged, this, [this] { hscBILD21_Change(); });
    connect(vscBILD21, &QScrollBar::valueChanged, this, [this] { vscBILD21_Change(); });
    connect(picBILD21, &ui::PictureBox::MouseMove, this,
            [this](int b, int s, double x, double y) { picBILD21_MouseMove(b, s, float(x), float(y)); });
    connect(picBILD21, &ui::PictureBox::MouseDown, this,
            [this](int b, int s, double x, double y) { picBILD21_MouseDown(b, s, float(x), float(y)); });
    connect(picBILD21, &ui::PictureBox::MouseUp, this,
            [this](int b, int s, double x, double y) { picBILD21_MouseUp(b, s, float(x), float(y)); });
    connect(this, &ui::PictureBox::Click, this, [this] { Form_Click(); });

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
    ladenBeginnen(picBILD21);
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

// ---- page protocol -------------------------------------------------------------------

void mdiSEITE2::DRUCKEN()
{
    vb::Guard g(QStringLiteral("Drucken von Seite 2"), prefix());
    ui::Printer& p = druckBeginnen(g);
    g([&] {
        sys::doEvents();
        p.EndDoc();
    });
    if (g.cancelled()) {
        p.KillDoc();
        return;
    }
    kopfOderLeer();
    BILD21(0);
    sys::doEvents();
}

bool mdiSEITE2::SEITEA(BildZiel DATEI, bool BOGR_)
{
    BOGR = BOGR_;
    // Drawn only when this drawing itself ran on a surface bound to DATEI (a
    // request held back behind a running drawing, or no CAD surface, is not).
    return cadAusgabe(QStringLiteral("Sub SEITEA, mdiSEITE2"), QStringLiteral("Der Schnitt wird gezeichnet....."),
                      DATEI, anschluss().EXPORTINFO, cadZiel_);
}

void mdiSEITE2::KONTEXT(bool HBOKF, bool HBOKFS, int32_t FARBEMDI, int32_t FARBEPIC)
{
    kontextSetzen(HBOKF, HBOKFS, FARBEMDI, FARBEPIC);
    ui::WaitCursor s;
    BILD21(0);
    sys::doEvents();
}

void mdiSEITE2::WERKZEUG()
{
    if (bildAktiv(21))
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

void mdiSEITE2::Form_KeyDown(int16_t KeyCode, int16_t Shift)
{
    if (KeyCode == 34) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->hide();
        else
            hide();
        if (anschluss().seite1Zeigen)
            anschluss().seite1Zeigen(*this);
    }
    // PageUp (33): there is no page after this one.
    seitenTasten(KeyCode, Shift);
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
    return Seitenfenster::eventFilter(o, e);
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

void mdiSEITE2::profilBefundeMelden(const QString& KEN, const QStringList& befunde)
{
    const QString name = QStringLiteral("TESKARO/") + KEN;
    if (befunde.isEmpty() || gemeldet_.contains(name))
        return;
    gemeldet_.insert(name);
    ui::MsgBox(vb::text(QStringLiteral("Die Bohrung %1 aus TESKARO.mdb kann nicht so gezeichnet werden, wie sie "
                                       "gespeichert ist:"),
                        QStringLiteral("The borehole %1 from TESKARO.mdb cannot be drawn as it is stored:"))
                       .arg(KEN) +
                   QStringLiteral("\n") + befunde.join(u'\n'),
               ui::vbOKOnly | ui::vbInformation, QStringLiteral("HINWEIS"));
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
