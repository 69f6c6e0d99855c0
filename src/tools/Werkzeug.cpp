/*
 * Common base of the tool windows: it binds a tool to the active page's picture, answers keys,
 * turns mouse positions into world coordinates, and stores numbered rows and undoes them.
 * Werkzeugkasten keeps one window per Art, loads it when it is shown, and passes the pages'
 * positions and clicks on only while it is loaded. Form_Load sets up the picture number, the
 * record and the drawing object, which the other methods share until Form_Unload releases them.
 * While speichert_ is set, page calls, closing and undo are turned away, so a row is written
 * without interference.
 */
#include "tools/Werkzeug.h"

#include "data/clsDATEN.h"
#include "graphics/Statusfeld.h"
#include "graphics/VersionInfo.h"
#include "graphics/clsGRAFIK.h"
#include "graphics/clsSEITE.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogHelpers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Label.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TextBox.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Variant.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <limits>

using graphics::Statusfeld;

namespace {

// The page window behind an active child (the MDI subwindow's widget).
QWidget* seitenfenster(QWidget* kind)
{
    // The MDI area's child is the frame around the page. Anything that is no subwindow, null
    // included, comes back unchanged.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(kind))
        return sub->widget();
    return kind;
}

// The keys the tools answer; they go no further than the window.
bool eigeneTaste(int code, int shift)
{
    // Escape (27), F1 (112), Ctrl+Q (81) and Ctrl+S (83); bit 2 of shift is Ctrl. Form_KeyDown
    // acts on the same keys, so both must change together: a key missing here would be acted on
    // and still reach the focused control.
    return code == 27 || code == 112 || ((shift & 2) && (code == 81 || code == 83));
}

} // namespace

// Entries are chosen by position, as in listeFuellen: 4 is Rot, 15 is Leuchtend Weiß. Inserting
// one in the middle shifts the meaning of every later index.
const QStringList& Werkzeug::farbliste()
{
    static const QStringList l = {
        QStringLiteral("Schwarz"),       QStringLiteral("Blau"),        QStringLiteral("Grün"),
        QStringLiteral("Cyan"),          QStringLiteral("Rot"),         QStringLiteral("Magenta"),
        QStringLiteral("Gelb"),          QStringLiteral("Weiß"),        QStringLiteral("Grau"),
        QStringLiteral("Hellblau"),      QStringLiteral("Hellgrün"),    QStringLiteral("Hellcyan"),
        QStringLiteral("Hellrot"),       QStringLiteral("Hellmagenta"), QStringLiteral("Hellgelb"),
        QStringLiteral("Leuchtend Weiß")};
    return l;
}

// Position counts here too: 0 is Ausgefüllt, 5 is Transparent.
const QStringList& Werkzeug::linienartliste()
{
    static const QStringList l = {QStringLiteral("Ausgefüllt"),         QStringLiteral("Strichliert"),
                                  QStringLiteral("Punktiert"),          QStringLiteral("Strich-Punkt"),
                                  QStringLiteral("Strich-Punkt-Punkt"), QStringLiteral("Transparent"),
                                  QStringLiteral("Innen ausgefüllt")};
    return l;
}

Werkzeug::Werkzeug(const QString& tabelle, Werkzeugdienste& dienste, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      dienste_(dienste), tabelle_(tabelle)
{
}

// Defined here, where clsDATEN and clsGRAFIK are complete types, as the owning pointers need that
// to delete them.
Werkzeug::~Werkzeug() = default;

// ---- the pages' calls ---------------------------------------------------------------

void Werkzeug::MAUSKOORD(int16_t bildnummer, float X, float Y, int16_t SKTX, int16_t SKTY)
{
    // Another picture's positions mean nothing in the bound picture's scales.
    if (speichert_ || bildnummer_ != bildnummer)
        return;
    tools::geschuetzt(objectName(), [&] { mausPosition(X, Y, SKTX, SKTY); });
}

// A click during a save, or from a picture other than the bound one, is dropped and not kept for
// later.
void Werkzeug::KLICK(int16_t bildnummer, float X, float Y, int16_t SKTX, int16_t SKTY)
{
    if (speichert_ || bildnummer_ != bildnummer)
        return;
    tools::geschuetzt(objectName(), [&] { mausKlick(X, Y, SKTX, SKTY); });
}

// ---- load, placement, unload ----------------------------------------------------

bool Werkzeug::Form_Load()
{
    // The page picture: the active control of the main window's active child.
    QWidget* kind = dienste_.aktivesKind();
    // focusWidget() names the child that last took the focus inside that window, so the picture is
    // found even when the focus itself has moved elsewhere.
    QWidget* steuerelement = kind ? kind->focusWidget() : nullptr;
    auto* bild = qobject_cast<ui::PictureBox*>(steuerelement);
    if (!bild)
        return false;
    double zahl = 0;
    // The tag must read as a number and be 11 or 21. Anything else ends the load before a member
    // has been changed.
    if (!vb::parseNumber(ui::tag(bild), &zahl) || (zahl != 11 && zahl != 21))
        return false;
    bildnummer_ = int16_t(zahl);
    bild_ = bild;

    // The record the page shows; the active one when the page does not say.
    const int32_t id = dienste_.datensatz(seitenfenster(kind));
    haupt_ = std::make_unique<clsDATEN>();
    haupt_->ETABELLE(tabelle_);
    if (id >= 0)
        haupt_->ESPIDW(id);
    // Read back instead of taken from id, which is negative when the page names no record. The
    // record access and the drawing object both get this value.
    id_ = haupt_->ESPIDW();
    zugriffeAnlegen(id_);

    grafik_ = std::make_unique<clsGRAFIK>();
    grafik_->EID(id_);
    grafik_->EIDOBJEKT(bildnummer_);
    grafik_->EOBJEKT(bild);
    grafik_->ELX(float(bild->ScaleWidth()));
    grafik_->EBOXMIN(false);
    grafik_->EBOXMAX(false);
    grafik_->EAXEX(0);
    grafik_->ELXMIN(vb::Variant(int16_t(0)));
    grafik_->ELY(float(bild->ScaleHeight()));
    grafik_->EBOYMIN(false);
    grafik_->EBOYMAX(false);
    grafik_->EAXEY(0);
    grafik_->ELYMIN(vb::Variant(int16_t(0)));

    felderLaden();
    // 0 stands for no row stored since the load, so an undo deletes nothing.
    lfdnr_ = 0;
    // Set only after all the setup, so that a load ended early by an error leaves the tool counted
    // as not loaded.
    geladen_ = true;
    // The search is recursive and so reaches controls inside frames, but a control created later
    // gets no filter. Loading again does no harm: Qt keeps an object's filter once, however often
    // it is installed.
    if (keyPreview_)
        for (QWidget* c : findChildren<QWidget*>())
            c->installEventFilter(this);
    return true;
}

void Werkzeug::Form_Resize()
{
    if (isMinimized())
        return;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    // The frame's right edge on the last column of the screen's room.
    const QRect g = s->availableGeometry();
    // In a room of 1920 by 1040 starting at 0, 0, a frame of 300 by 400 goes to x = 1620, y = 320.
    // The sum uses width() because QRect::right() is one less than x plus width.
    ui::placeFramed(
        *this, [g](QSize f) { return QPoint(g.x() + g.width() - f.width(), g.y() + (g.height() - f.height()) / 2); });
}

void Werkzeug::Form_Unload()
{
    // Keeps the unload from starting a second time if one of the calls below leads back here.
    if (entlaedt_)
        return;
    entlaedt_ = true;
    // Cleared before the objects go, so that Werkzeugkasten::geladen no longer hands this window
    // to the pages.
    geladen_ = false;
    grafik_.reset();
    haupt_.reset();
    zugriffeFreigeben();
    // No page goes on feeding a closed tool.
    dienste_.tagLeeren();
    // The window is hidden, not destroyed; the next zeigen finds it unloaded and runs Form_Load
    // again.
    hide();
    entlaedt_ = false;
}

void Werkzeug::cmdSCHLIESSEN_Click() { Form_Unload(); }

void Werkzeug::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void Werkzeug::closeEvent(QCloseEvent* e)
{
    // Form_Unload would release haupt_ while speichern is still working with it, so the close is
    // refused until the save ends.
    if (speichert_) {
        e->ignore();
        return;
    }
    if (geladen_)
        Form_Unload();
    e->accept();
}

// ---- keys ---------------------------------------------------------------------------

void Werkzeug::Form_KeyDown(int16_t KeyCode, int16_t Shift)
{
    // The keys stand for commands of the main window, so they work while a tool has the focus.
    // Shift is a bit mask: a value of 3 still counts as Ctrl, since bit 2 is set.
    const auto panel = [this](int n) { dienste_.stbMAIN_PanelClick(n); };
    const bool strg = (Shift & 2) != 0;
    if (strg && KeyCode == 81) {
        dienste_.mnuBEENDEN_Click();
    } else if (strg && KeyCode == 83) {
        panel(Statusfeld::ANZEIGEN);
    } else if (KeyCode == 27) {
        panel(Statusfeld::WORD);
    } else if (KeyCode == 112) {
        dienste_.mnuHILFE_Click();
    }
}

void Werkzeug::keyPressEvent(QKeyEvent* e)
{
    // The window hears keys here only while none of its controls has the
    // focus; with key preview the controls' keys came through eventFilter.
    const QWidget* f = QApplication::focusWidget();
    const int code = ui::keyCode(e), shift = ui::shiftState(int(e->modifiers()));
    if (!f || f == this || !isAncestorOf(f)) {
        tools::geschuetzt(objectName(), [&] { Form_KeyDown(int16_t(code), int16_t(shift)); });
        if (eigeneTaste(code, shift))
            return;
    }
    e->ignore();
}

bool Werkzeug::eventFilter(QObject* o, QEvent* e)
{
    // Returning true ends the key's way, so the focused control never sees it. Other keys pass
    // through Form_KeyDown without effect and go on to the control.
    if (keyPreview_ && e->type() == QEvent::KeyPress && o != this) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int code = ui::keyCode(k), shift = ui::shiftState(int(k->modifiers()));
        tools::geschuetzt(objectName(), [&] { Form_KeyDown(int16_t(code), int16_t(shift)); });
        return eigeneTaste(code, shift);
    }
    return QWidget::eventFilter(o, e);
}

// ---- positions ----------------------------------------------------------------------

bool Werkzeug::weltpunkt(float X, float Y, int16_t SKTX, int16_t SKTY, QString& x, QString& y)
{
    // The page picture may have gone with its page.
    if (!grafik_ || !bild_)
        return false;
    // Nothing is kept between moves: the scales are read anew each time.
    grafik_->SKALEN(0);
    // The names differ only in case: X and Y are the picture position coming in, x and y the texts
    // going out. They stay untouched when the method returns false above.
    float wx = 0, wy = 0;
    grafik_->KOORDTRANSINV(X, Y, wx, wy, SKTX, SKTY);
    // Rounded before it becomes text: 12.34567 turns into 12.346.
    x = vb::numberToText(vb::roundTo(double(wx), 3));
    y = vb::numberToText(vb::roundTo(double(wy), 3));
    return true;
}

// ---- store and undo -----------------------------------------------------------------

void Werkzeug::hinweis(const QString& text) { ui::MsgBox(text, ui::vbOKOnly, graphics::kTitle); }

// Gives schreiben the next free number inside a transaction and commits if it returns true. On
// false or an error the transaction ends uncommitted and nothing of the row stays. lfdnr_ moves
// only after the commit, so undo refers to a row that was really stored.
bool Werkzeug::speichern(const std::function<bool(int16_t nr)>& schreiben)
{
    if (speichert_ || !haupt_ || !haupt_->connection())
        return false;
    // No click, key or page position reaches the tool until the row is
    // written: the number and the fields stay those that were checked.
    speichert_ = true;
    const bool warAktiv = isEnabled();
    setEnabled(false);
    // The destructor restores both states on every way out, errors included. It is declared before
    // the transaction's block, so the transaction has ended by the time the tool takes input
    // again.
    struct Ende {
        Werkzeug* w;
        bool aktiv;
        ~Ende()
        {
            w->speichert_ = false;
            w->setEnabled(aktiv);
        }
    } ende{this, warAktiv};

    bool ok = false;
    int16_t nr = 0;
    {
        // Begun before the highest number is read, so that the number and the row written with it
        // belong to one transaction.
        db::Transaction tx(*haupt_->connection());
        int16_t MINI = 0, MAXI = 0, AN = 0;
        haupt_->INDEX(MINI, MAXI, AN, QStringLiteral("IDOBJEKT"), bildnummer_, QStringLiteral("KEN"), int16_t(0),
                      QStringLiteral("LFDNR"));
        // The numbers are 16-bit: there is none above the highest.
        if (MAXI == std::numeric_limits<int16_t>::max())
            vb::raise(vb::errOverflow);
        // A highest number of 7 gives the new row 8.
        nr = int16_t(MAXI + 1);
        ok = schreiben(nr);
        if (ok) {
            // A failed commit is reported here and becomes a plain false; errors from INDEX or
            // schreiben go on to the caller.
            try {
                tx.commit();
            } catch (const vb::RuntimeError& e) {
                vb::showErrorBox(objectName(), vb::errorBoxText(vb::errorPrefix(), e.number(), e.description()));
                ok = false;
            }
        }
    }
    if (!ok)
        return false;
    lfdnr_ = nr;
    // The picture may have gone while the row was written. The row is stored all the same, so only
    // this step is skipped.
    if (grafik_ && bild_)
        grafik_->SKALEN(3);
    return true;
}

// Each successful undo removes the rows of one number and steps down: after 8 was stored, the
// first click deletes 8 and the next one 7.
void Werkzeug::cmdRUECKGAENGIG_Click()
{
    if (speichert_ || !haupt_)
        return;
    bool geloescht = true;
    if (lfdnr_ > 0 && haupt_->connection()) {
        db::Transaction tx(*haupt_->connection());
        // Both deletions must succeed before the commit. If the first fails, weitereLoeschen is
        // not called, and the uncommitted transaction leaves the rows as they were.
        geloescht = haupt_->LOESCHEN(QStringLiteral("IDOBJEKT"), bildnummer_, QStringLiteral("LFDNR"), lfdnr_,
                                     QStringLiteral("KEN"), int16_t(0)) &&
                    weitereLoeschen(lfdnr_);
        if (geloescht) {
            try {
                tx.commit();
            } catch (const vb::RuntimeError& e) {
                vb::showErrorBox(objectName(), vb::errorBoxText(vb::errorPrefix(), e.number(), e.description()));
                geloescht = false;
            }
        }
    }
    // A delete that failed keeps its number, so that the next undo tries it again.
    if (geloescht && lfdnr_ > std::numeric_limits<int16_t>::min())
        --lfdnr_;
    // Runs after a failed deletion as well, so the page is redrawn from what is stored.
    seiteNeuZeichnen();
}

void Werkzeug::seiteNeuZeichnen()
{
    // A window that is no page has nothing to redraw.
    if (auto* seite = dynamic_cast<clsSEITE*>(seitenfenster(dienste_.aktivesKind())))
        seite->WERKZEUG();
}

// ---- fields -------------------------------------------------------------------------

bool Werkzeug::zahl(const QString& text, double* wert)
{
    // Parsed into a local, so *wert changes only on success. wert may be null when only validity
    // matters.
    double v = 0;
    // Blank text is refused before parsing, so an empty field cannot pass as a number.
    if (text.trimmed().isEmpty() || !vb::parseNumber(text, &v))
        return false;
    if (wert)
        *wert = v;
    return true;
}

bool Werkzeug::alsSingle(const QString& text)
{
    double v = 0;
    // 1e39 is a valid double but lies above the largest float, about 3.4e38, and is refused.
    return zahl(text, &v) && std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<float>::max());
}

bool Werkzeug::alsInteger(const QString& text)
{
    double v = 0;
    if (!zahl(text, &v) || !std::isfinite(v))
        return false;
    // The rounded value is what must fit: 32767.4 becomes 32767 and passes, 32767.5 becomes 32768
    // and is refused, while -32768.5 rounds to the even -32768 and passes.
    const double r = vb::roundHalfEven(v);
    return r >= std::numeric_limits<int16_t>::min() && r <= std::numeric_limits<int16_t>::max();
}

// This and the next three helpers take pixels and return a widget that its parent owns, so callers
// keep the pointer without deleting it.
QGroupBox* Werkzeug::rahmen(QWidget* parent, const QString& titel, const QString& name, int x, int y, int w, int h)
{
    auto* f = new QGroupBox(titel, parent);
    f->setObjectName(name);
    f->setGeometry(x, y, w, h);
    return f;
}

ui::Label* Werkzeug::beschriftung(QWidget* parent, const QString& text, int x, int y)
{
    auto* l = new ui::Label(parent);
    l->setCaption(text);
    // The 3 pixels bring the text towards the middle of a 21 pixel high field given the same y.
    l->move(x, y + 3);
    l->adjustSize();
    return l;
}

ui::TextBox* Werkzeug::textfeld(QWidget* parent, const QString& name, int x, int y, int w, const QString& tip)
{
    auto* t = new ui::TextBox(parent, name);
    t->setGeometry(x, y, w, 21);
    t->setToolTip(tip);
    return t;
}

ui::ComboBox* Werkzeug::liste(QWidget* parent, const QString& name, int x, int y, int w, const QString& tip)
{
    auto* c = new ui::ComboBox(parent, name, 2);
    c->setGeometry(x, y, w, 21);
    c->setToolTip(tip);
    return c;
}

void Werkzeug::listeFuellen(ui::ComboBox* cbo, const QStringList& eintraege, int wahl)
{
    // Cleared first, so that filling again leaves no duplicates. The choice is set last because
    // its index refers to entries that must already be there.
    cbo->Clear();
    for (const QString& e : eintraege)
        cbo->AddItem(e);
    cbo->setListIndex(wahl);
}

// ---- layout -------------------------------------------------------------------------

int Werkzeug::knoepfeSetzen(int top, int breite, const QString& tipUebernehmen, const QString& tipSchliessen)
{
    // For top = 200 and breite = 240, the upper row has its buttons at x = 26 and x = 124, and the
    // close button sits centred below at x = 75, y = 231.
    const int bw = 90, bh = 25;
    cmdUEBERNEHMEN = new QPushButton(QStringLiteral("Übernehmen"), this);
    cmdUEBERNEHMEN->setObjectName(QStringLiteral("cmdUEBERNEHMEN"));
    cmdUEBERNEHMEN->setToolTip(tipUebernehmen);
    cmdUEBERNEHMEN->setGeometry(breite / 2 - bw - 4, top, bw, bh);
    cmdRUECKGAENGIG = new QPushButton(QStringLiteral("Rückgängig"), this);
    cmdRUECKGAENGIG->setObjectName(QStringLiteral("cmdRUECKGAENGIG"));
    cmdRUECKGAENGIG->setToolTip(QStringLiteral("Letzte Eingabe wird gelöscht"));
    cmdRUECKGAENGIG->setGeometry(breite / 2 + 4, top, bw, bh);
    cmdSCHLIESSEN = new QPushButton(QStringLiteral("Schließen"), this);
    cmdSCHLIESSEN->setObjectName(QStringLiteral("cmdSCHLIESSEN"));
    cmdSCHLIESSEN->setToolTip(tipSchliessen);
    cmdSCHLIESSEN->setGeometry((breite - bw) / 2, top + bh + 6, bw, bh);
    for (QPushButton* b : {cmdUEBERNEHMEN, cmdRUECKGAENGIG, cmdSCHLIESSEN})
        b->setAutoDefault(false);
    // Exceptions must not travel through Qt's signal delivery, so each click handler runs inside
    // geschuetzt.
    connect(cmdUEBERNEHMEN, &QPushButton::clicked, this,
            [this] { tools::geschuetzt(objectName(), [this] { cmdUEBERNEHMEN_Click(); }); });
    connect(cmdRUECKGAENGIG, &QPushButton::clicked, this,
            [this] { tools::geschuetzt(objectName(), [this] { cmdRUECKGAENGIG_Click(); }); });
    connect(cmdSCHLIESSEN, &QPushButton::clicked, this,
            [this] { tools::geschuetzt(objectName(), [this] { cmdSCHLIESSEN_Click(); }); });
    // The lower row ends at top + 56, so the returned height leaves 10 pixels free below it.
    return top + 2 * bh + 16;
}

// ---- the tool windows of the run ------------------------------------------------------

namespace tools {

void geschuetzt(const QString& titel, const std::function<void()>& f)
{
    // The guard takes the error and the caller is not told. Whoever needs the outcome sets a
    // variable inside f, as zeigen does with geladen.
    vb::Guard g(titel, vb::errorPrefix());
    g(f);
}

Werkzeug* Werkzeugkasten::zeigen(Art art, Werkzeugdienste& dienste, const Fabrik& fabrik)
{
    // A QPointer turns null when its widget is destroyed, for instance along with its parent, so a
    // lost window is simply made anew.
    QPointer<Werkzeug>& w = fenster_[size_t(art)];
    if (!w)
        w = fabrik(dienste, dienste.hauptfenster());
    if (!w)
        return nullptr;
    if (!w->istGeladen()) {
        // Starts as false, so an error inside Form_Load counts as a failed load too. The window
        // itself stays in fenster_ for the next attempt.
        bool geladen = false;
        geschuetzt(w->objectName(), [&] { geladen = w->Form_Load(); });
        if (!geladen) {
            // Not bound to a page picture: no page may feed it.
            dienste.tagLeeren();
            return nullptr;
        }
    }
    w->show();
    // Comes after show(), as the size of the frame is known only once the window is on the screen.
    w->Form_Resize();
    w->raise();
    w->activateWindow();
    return w;
}

// A window that exists but is unloaded counts as absent, so page calls pass it by.
Werkzeug* Werkzeugkasten::geladen(Art art) const
{
    Werkzeug* w = fenster(art);
    return w && w->istGeladen() ? w : nullptr;
}

void Werkzeugkasten::alleEntfernen()
{
    for (QPointer<Werkzeug>& w : fenster_) {
        // Entries that were never made, or whose window is already gone, are null, and deleting
        // null does nothing.
        delete w.data();
        w = nullptr;
    }
}

void Werkzeugkasten::MAUSKOORD(int16_t bildnummer, Art werkzeug, float X, float Y, int16_t SKTX, int16_t SKTY)
{
    if (Werkzeug* w = geladen(werkzeug))
        w->MAUSKOORD(bildnummer, X, Y, SKTX, SKTY);
}

void Werkzeugkasten::KLICK(int16_t bildnummer, float X, float Y, int16_t SKTX, int16_t SKTY)
{
    // Clicks go to the polygon tool alone, whereas positions go to the tool the caller names.
    if (Werkzeug* w = geladen(Art::POLYGON))
        w->KLICK(bildnummer, X, Y, SKTX, SKTY);
}

} // namespace tools
