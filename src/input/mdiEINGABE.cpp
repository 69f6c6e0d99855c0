// The record input window: controls, loading, the sibling databases, the
// routing of control events to the grid engines, keys and layout.

#include "input/mdiEINGABE.h"

#include "input/mdiEINGABE_p.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "graphics/Statusfeld.h"
#include "grid/clsFLX.h"
#include "platform/sys/Sys.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QWindow>

using vb::Variant;
using vb::VariantList;

namespace input {

// These arrays run in parallel and are indexed by Geschwister, so their order must match that
// enumeration: entry 2, ZEP, has grid 3 on tab 4. A tab is its grid's number plus one.
const char* const kGeschwister[4] = {"TESKARO", "VUNO", "ZEP", "MILVANE"};
const int kGeschwisterGrid[4] = {1, 2, 3, 5};
const int kGeschwisterTab[4] = {2, 3, 4, 6};
// The position of a name is the index of its accessor in DT_. Indices such as tE1 or tE9_1 rely on
// this order, so a table may only be moved together with its constant.
const char* const kTabellen[kTables] = {"E1", "E2",   "E3",   "E4",   "E5",   "E6",   "E7",
                                        "E8", "E9_1", "E9_2", "E9_3", "E9_4", "E9_5", "E10"};

void guarded(const std::function<void()>& f)
{
    // The window's handlers have no box of their own; a run-time error in
    // one of them is shown rather than ending the program.
    vb::Guard g(QStringLiteral("mdiEINGABE"), vb::errorPrefix());
    g(f);
}

} // namespace input

using namespace input;

namespace {

// Captions by tab number. buildControls sets the German ones, and Form_Load replaces them when the
// language is 1.
const char* const kReiterDe[8] = {"Allgemeine Daten",
                                  "Schnitte",
                                  "TESKARO",
                                  "VUNO",
                                  "ZEP",
                                  "Projektionen",
                                  "MILVANE",
                                  "Zusätzliche Punktmarkierungen"};
const char* const kReiterEn[8] = {"General Data", "Sections",    "TESKARO", "VUNO",
                                  "ZEP",          "Projections", "MILVANE", "Point Marks"};

// Design sizes (twips).
constexpr double kTabWidth = 14400;
constexpr double kTabHeight = 8400;
constexpr double kHeaderHeight = 450;

// Labels are 330 twips high and text boxes 405, so a label placed 45 twips below the top of its
// box stands roughly centred beside it.
ui::Label* label(QWidget* parent, const QString& name, const QString& caption, double l, double t, double w)
{
    auto* lbl = new ui::Label(parent, name);
    lbl->setCaption(caption);
    ui::placeTwips(lbl, l, t, w, 330);
    return lbl;
}

// A maxLength of 0 leaves the control's own limit alone.
ui::TextBox* textBox(QWidget* parent, const QString& name, double l, double t, double w, int maxLength = 0)
{
    auto* txt = new ui::TextBox(parent, name);
    if (maxLength > 0)
        txt->setMaxLength(maxLength);
    ui::placeTwips(txt, l, t, w, 405);
    return txt;
}

} // namespace

// ---- construction --------------------------------------------------------------

mdiEINGABE::mdiEINGABE(input::Hauptbefehle& befehle, QWidget* parent) : QWidget(parent), input::Eingabemodell(befehle)
{
    setObjectName(QStringLiteral("mdiEINGABE"));
    // Closing only hides the window. Its controls and accessors live on until Form_Unload or the
    // destructor releases them.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(ui::arial(11.25));
    buildControls();
    // Key preview: every key passes the window first.
    qApp->installEventFilter(this);
}

mdiEINGABE::~mdiEINGABE()
{
    // The filter goes first, so that no application event is looked at by a window whose engines
    // are already being released.
    qApp->removeEventFilter(this);
    Form_Unload();
}

void mdiEINGABE::buildControls()
{
    fraKEN = new QFrame(this);
    fraKEN->setObjectName(QStringLiteral("fraKEN"));
    fraKEN->setFrameShape(QFrame::NoFrame);
    ui::placeTwips(fraKEN, 0, 0, 12000, kHeaderHeight);
    lblKEN = label(fraKEN, QStringLiteral("lblKEN"), QStringLiteral("Datensatz"), 0, 45, 1100);
    txtKEN = textBox(fraKEN, QStringLiteral("txtKEN"), 1150, 0, 1500, 8);
    lblKOM = label(fraKEN, QStringLiteral("lblKOM"), QStringLiteral("Kommentar"), 2900, 45, 1300);
    txtKOM = textBox(fraKEN, QStringLiteral("txtKOM"), 4250, 0, 7500, 50);

    SSTab = new ui::TabControl(this, QStringLiteral("SSTab"));
    for (int n = 0; n < kTabs; ++n) {
        auto* page = new QFrame;
        page->setObjectName(ui::arrayName(QStringLiteral("fraREITER"), n));
        page->setFrameShape(QFrame::NoFrame);
        fraREITER[n] = page;
        SSTab->addTab(page, QString::fromUtf8(kReiterDe[n]));
    }
    // The tabs start at 1.5 * 450 = 675 twips, the same distance that Form_Resize keeps later.
    ui::placeTwips(SSTab, 0, 1.5 * kHeaderHeight, kTabWidth, kTabHeight);

    // Tab 0: the plan window in metres and the output kind.
    QWidget* p0 = fraREITER[0];
    // The lists run in parallel in the order RWMIN, RWMAX, HWMIN, HWMAX. Saving and loading pass
    // the four boxes in this order too.
    ausdehnungsfelderBauen(p0, {{&lblRWMIN, &lblRWMAX, &lblHWMIN, &lblHWMAX},
                                {&txtRWMIN, &txtRWMAX, &txtHWMIN, &txtHWMAX},
                                {"RWMIN", "RWMAX", "HWMIN", "HWMAX"},
                                {300, 300, 5000, 5000},
                                {450, 1050, 450, 1050},
                                1400,
                                330,
                                1450,
                                2200,
                                405});
    lblBOS = label(p0, QStringLiteral("lblBOS"), QStringLiteral("Ausgabe:"), 300, 1845, 1400);
    QFont bold = lblBOS->font();
    bold.setBold(true);
    lblBOS->setFont(bold);
    cboBOS = new ui::ComboBox(p0, QStringLiteral("cboBOS"), 2);
    cboBOS->AddItem(QStringLiteral("Grundriß"));
    cboBOS->AddItem(QStringLiteral("Grundriß und Schnitt"));
    // No output kind is chosen yet. The handler is connected only afterwards, so filling the box
    // here cannot switch any tabs.
    cboBOS->setListIndex(-1);
    ui::placeTwips(cboBOS, 1750, 1800, 3000, 405);
    connect(cboBOS, &ui::ComboBox::Click, this, [this] { guarded([this] { cboBOS_Click(); }); });

    // Tabs 1 to 7: a grid with its editors and four row buttons at its right.
    const GitterLage lage{120, 120, 11700, 7500, 12000, 120, 2100, 450, 540};
    const char* const captions[2] = {"Kopieren", "Einfügen"};
    std::array<QWidget*, kGrids>* buttons[2] = {&cmdK, &cmdE};
    const char* const names[2] = {"cmdK", "cmdE"};
    for (int i = 0; i < kGrids; ++i) {
        QWidget* page = fraREITER[i + 1];
        gitterBauen(i, Fenster::Eingabe, page, this, lage);
        // Slots 0 and 1 of the button column stay free for the other two row buttons; copy and
        // paste take slots 2 and 3, hence b + 2.
        for (int b = 0; b < 2; ++b) {
            auto* cmd = new QPushButton(QString::fromUtf8(captions[b]), page);
            cmd->setObjectName(ui::arrayName(QString::fromLatin1(names[b]), i));
            ui::placeTwips(cmd, lage.buttonLeft, lage.buttonTop + (b + 2) * lage.buttonStep, lage.buttonWidth,
                           lage.buttonHeight);
            (*buttons[b])[i] = cmd;
        }
        // The slot must hold i by value because it outlives this loop. The inner lambda may refer
        // to it, since guarded runs it before returning.
        connect(static_cast<QPushButton*>(cmdK[i]), &QPushButton::clicked, this,
                [this, i] { guarded([&] { cmdK_Click(i); }); });
        connect(static_cast<QPushButton*>(cmdE[i]), &QPushButton::clicked, this,
                [this, i] { guarded([&] { cmdE_Click(i); }); });
    }
    // This gives 15000 by 9750 twips, which leaves 300 twips on either side of the tabs.
    ui::resizeTwips(this, kTabWidth + 600, kTabHeight + 3 * kHeaderHeight);
}

// ---- loading -----------------------------------------------------------------------

void mdiEINGABE::Form_Load()
{
    // One guard spans the whole load: a run-time error in any step is shown and the remaining
    // steps are skipped.
    guarded([this] {
        const data::RunState& state = data::runState();
        SPRACHE_ = state.SPRACHE;
        if (SPRACHE_ == 1) {
            for (int n = 0; n < kTabs; ++n)
                SSTab->setTabCaption(n, QString::fromUtf8(kReiterEn[n]));
        }
        // A new record's grids take input at once, one blank row each; only
        // an opened record's table without rows makes its grid an empty grid.
        for (int i = 0; i < kGrids; ++i)
            gitterEinrichten(i, Fenster::Eingabe, 11);
        // Until this loop has run DT_[tE1] is null, which is how OK and OEFFNEN recognise a window
        // that is not loaded and return at once.
        for (int t = 0; t < kTables; ++t) {
            DT_[t] = std::make_unique<clsDATEN>();
            DT_[t]->ETABELLE(QString::fromLatin1(kTabellen[t]));
        }
        // The list of kinds starts with "Keine" and is closed with "Punktmarken" only after the
        // sibling databases have been read, so anything those reads append stands between the two.
        // Column 3 of grid 4 has an empty list until then.
        ART_ = QStringList{QStringLiteral("Keine")};
        FLX_[4]->setELCBO(3, Variant(VariantList{}));
        // A sibling database that cannot be read costs only its own tab: for g = 2 that is tab 4.
        // Loading goes on with the next one.
        for (int g = 0; g < 4; ++g)
            if (!geschwisterLesen(Geschwister(g), SPRACHE_ == 1))
                SSTab->setTabEnabled(kGeschwisterTab[g], false);
        ART_ << QStringLiteral("Punktmarken");
        VariantList arten;
        for (const QString& a : ART_)
            arten.append(Variant(a));
        FLX_[4]->setELCBO(3, Variant(arten));
        SSTab->setTab(0);
    });
}

// Events that arrive through this override get the same error box as the buttons connected in
// buildControls.
void mdiEINGABE::ereignis(const std::function<void()>& f) { guarded(f); }

// ---- unloading ---------------------------------------------------------------------

void mdiEINGABE::Form_Unload()
{
    // The destructor calls this as well, so a window that was unloaded explicitly must not release
    // its model twice.
    if (unloaded_)
        return;
    unloaded_ = true;
    modellFreigeben();
    // With the accessors gone, a late call of OK or OEFFNEN finds DT_[tE1] null and does nothing.
    for (auto& a : DT_)
        a.reset();
}

void mdiEINGABE::closeEvent(QCloseEvent* e)
{
    // A close while a save runs would pull the window from under it.
    if (saving_) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// ---- control events -----------------------------------------------------------------

void mdiEINGABE::msgFLX_DblClick(int Index)
{
    // The choice lists of grids 4 and 5 depend on what the other grids hold at this moment, so
    // they are built before the editor opens.
    if (Index == 4 || Index == 5)
        AUSWAHLLISTEN(Index);
    FLX_.at(Index)->BEARBEITEN(0);
    ERGAENZEN();
}

// The engine learns the cause of a call from one number. BEARBEITEN gets the character here, 0 on
// a double click, -1 for copying and -2 on a mouse press. EINFUEGEN gets 0 to end an edit, -1 for
// pasting, -2 on a mouse release, or the key typed in the editor.
void mdiEINGABE::msgFLX_KeyPress(int Index, int KeyAscii)
{
    FLX_.at(Index)->BEARBEITEN(KeyAscii);
    ERGAENZEN();
}

// A click ends a running edit, and the grids are then completed from the new content.
void mdiEINGABE::msgFLX_Click(int Index)
{
    FLX_.at(Index)->EINFUEGEN(0);
    ERGAENZEN();
}

void mdiEINGABE::msgFLX_MouseDown(int Index, int, int, float X, float) { FLX_.at(Index)->BEARBEITEN(-2, X); }

void mdiEINGABE::msgFLX_MouseUp(int Index, int, int, float, float) { FLX_.at(Index)->EINFUEGEN(-2); }

void mdiEINGABE::msgFLX_MouseMove(int Index, int, int, float X, float Y) { FLX_.at(Index)->TOOLTIP(X, Y); }

void mdiEINGABE::picFLX_MouseMove(int Index, int, int, float X, float Y) { FLX_.at(Index)->TOOLTIP(X, Y); }

// The order matters: the edit is ended first, the rows are completed next, and the labelling comes
// last so that it works on the completed grid.
void mdiEINGABE::msgFLX_Scroll(int Index)
{
    FLX_.at(Index)->EINFUEGEN(0);
    ERGAENZEN();
    FLX_.at(Index)->BESCHRIFTEN();
}

void mdiEINGABE::txtFLX_KeyPress(int Index, int KeyAscii)
{
    FLX_.at(Index)->EINFUEGEN(KeyAscii);
    // Completion goes over the grids as a whole, so it waits for Enter and does not run for each
    // character typed.
    if (KeyAscii == 13)
        ERGAENZEN();
}

// The running edit is ended before the row is inserted, so that the typed text lands in its own
// row and not in one that has moved. ERGAENZEN then brings the numbering up to date.
void mdiEINGABE::cmdH_Click(int Index)
{
    FLX_.at(Index)->EINFUEGEN(0);
    FLX_.at(Index)->ZEILEEINFUEGEN();
    ERGAENZEN();
}

// As in cmdH_Click, the edit has to end while its row still stands where it was.
void mdiEINGABE::cmdW_Click(int Index)
{
    FLX_.at(Index)->EINFUEGEN(0);
    FLX_.at(Index)->ZEILEENTFERNEN();
    ERGAENZEN();
}

void mdiEINGABE::cmdK_Click(int Index) { FLX_.at(Index)->BEARBEITEN(-1); }

void mdiEINGABE::cmdE_Click(int Index) { FLX_.at(Index)->EINFUEGEN(-1); }

void mdiEINGABE::cboBOS_Click()
{
    // The output kind decides over the section tabs; the sibling databases'
    // availability is not consulted here.
    const bool schnitte = cboBOS->ListIndex() != 0;
    for (int t = 1; t <= 6; ++t)
        SSTab->setTabEnabled(t, schnitte);
}

// Requires a record label; blanks alone count as none. Cancel is only ever set, never cleared, so
// the caller has to pass it in as false. Besides the focus change in eventFilter, OK calls this to
// show the message.
void mdiEINGABE::txtKEN_Validate(bool& Cancel)
{
    if (!txtKEN->text().trimmed().isEmpty())
        return;
    if (SPRACHE_ == 1)
        ui::MsgBox(QStringLiteral("File name is missing!"), ui::vbOKOnly | ui::vbExclamation,
                   QStringLiteral("Data error"));
    else if (SPRACHE_ == 3)
        ui::MsgBox(QStringLiteral("Datensatzkennzeichnung fehlt!"), ui::vbOKOnly | ui::vbExclamation,
                   QStringLiteral("Datenfehler"));
    Cancel = true;
}

// ---- keys ---------------------------------------------------------------------------

int mdiEINGABE::focusedGrid() const
{
    // Only the grid widget itself counts. With the focus in an editor the result is -1, so
    // Form_KeyDown leaves Ctrl+C and Ctrl+V to that text box.
    QWidget* f = QApplication::focusWidget();
    for (int i = 0; i < kGrids; ++i)
        if (f && f == msgFLX[i])
            return i;
    return -1;
}

// KeyCode is the letter's code (67 C, 81 Q, 83 S, 86 V); in Shift, bit 2 is Ctrl and bit 4 is Alt.
// Nothing is reported back, so eventFilter passes the key on to its widget even after it was acted
// on here.
void mdiEINGABE::Form_KeyDown(int KeyCode, int Shift)
{
    // Quit and save unload this window: they run once the key has been
    // handled, not from inside its handling.
    if (KeyCode == 81 && (Shift & 4)) {
        beendenNachTaste();
        return;
    }
    if (!(Shift & 2))
        return;
    const int grid = focusedGrid();
    if (KeyCode == 67) {
        if (grid >= 0)
            FLX_.at(grid)->BEARBEITEN(-1);
    } else if (KeyCode == 83) {
        // A save already running (a second Ctrl+S queued behind the first)
        // is not started again.
        sys::later(this, [self = QPointer<mdiEINGABE>(this)] {
            if (self && self->saving())
                return;
            self->befehle().stbMAIN_PanelClick(graphics::Statusfeld::OK);
        });
    } else if (KeyCode == 86) {
        if (grid >= 0)
            FLX_.at(grid)->EINFUEGEN(-1);
    }
}

// Returns true when the key was replaced, and the caller must then swallow the original or two
// characters would be typed. With "," as separator, the keypad's period arrives as a comma.
bool mdiEINGABE::keypadDecimal(QObject* receiver, QKeyEvent* e)
{
    if (!(e->modifiers() & Qt::KeypadModifier) || (e->key() != Qt::Key_Period && e->key() != Qt::Key_Comma))
        return false;
    // The program's own setting comes first; the system's separator serves only when that is
    // empty.
    QString sep = data::runState().DEZIMALPUNKT;
    if (sep.isEmpty())
        sep = QString(sys::decimalSeparator());
    // The key types the locale's separator instead of its own character.
    const int key = sep == QStringLiteral(",") ? Qt::Key_Comma : Qt::Key_Period;
    // The keypad modifier has to be removed: the replacement passes through eventFilter again, and
    // with the modifier still set it would be replaced once more, without end.
    QKeyEvent replaced(e->type(), key, e->modifiers() & ~Qt::KeypadModifier, sep, e->isAutoRepeat(), e->count());
    QCoreApplication::sendEvent(receiver, &replaced);
    return true;
}

// Sees the events of the whole application. It first holds back input during a save, then lets
// everything outside this window pass, and only then previews keys and checks the label. Returning
// true swallows an event.
bool mdiEINGABE::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    auto* w = qobject_cast<QWidget*>(watched);
    // While a save runs no user input reaches the program, except the boxes
    // that the save itself shows.
    if (saving_) {
        switch (t) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel: {
            // Input from the desktop reaches the box's window first, then
            // the box's widgets.
            QWidget* modal = QApplication::activeModalWidget();
            // A widget passes if it is the box or lies inside it. An object that is no widget
            // passes only if it is the box's native window.
            const bool toBox = modal && (w ? modal == w || modal->isAncestorOf(w) : watched == modal->windowHandle());
            if (!toBox)
                return true;
            break;
        }
        default: break;
        }
    }
    // Other windows, message boxes included, are none of this filter's business from here on, even
    // when they are children of this one: isAncestorOf holds only within the same window.
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(watched, event);

    if (t == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // A key that a child did not take goes on to its parent: it is the
        // same key, seen once.
        if (k == lastKey_ && lastKeyReceiver_ && w != lastKeyReceiver_ && w->isAncestorOf(lastKeyReceiver_))
            return QWidget::eventFilter(watched, event);
        // A later key may reuse the address of an earlier event, so the receiver is remembered
        // too. Only the step from a child up to one of its ancestors counts as the same key.
        lastKey_ = k;
        lastKeyReceiver_ = w;
        if (keypadDecimal(watched, k))
            return true;
        const int code = ui::keyCode(k);
        const int shift = ui::shiftState(int(k->modifiers()));
        guarded([&] { Form_KeyDown(code, shift); });
    } else if (t == QEvent::FocusOut && watched == txtKEN && !validating_) {
        // Qt has already set the new focus widget when FocusOut arrives. If the focus goes to
        // another window or nowhere, the label is not checked, so the user can switch away with
        // the field empty.
        QWidget* next = QApplication::focusWidget();
        if (next && next != txtKEN && isAncestorOf(next)) {
            // The message box and the return of the focus cause focus events of their own. The
            // flag keeps them from starting a second check, so it is cleared only after setFocus.
            validating_ = true;
            bool cancel = false;
            txtKEN_Validate(cancel);
            if (cancel)
                txtKEN->setFocus(Qt::OtherFocusReason);
            validating_ = false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- layout ---------------------------------------------------------------------------

void mdiEINGABE::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void mdiEINGABE::Form_Resize()
{
    // The size of a minimised window says nothing about the layout, so the controls stay where
    // they are. The parent is tested as well, because it can be minimised while holding this
    // window.
    if (window()->isMinimized() || (parentWidget() && parentWidget()->isMinimized()))
        return;
    const double h = ui::heightTwips(fraKEN);
    const double top = 1.5 * h;
    // A window 15000 twips wide gives 300. One narrower than the tabs gives a negative value,
    // -1200 at 12000, which cuts off both sides equally.
    const double left = (ui::widthTwips(this) - ui::widthTwips(SSTab)) / 2;
    ui::moveTwips(SSTab, left, top);
    // At a header height of 450 the header starts at 675 - 517.5 = 157.5 twips, which leaves 67.5
    // between it and the tabs. Only positions change here, not sizes.
    ui::moveTwips(fraKEN, left, top - 1.15 * h);
}
