// The input graphics window: controls, loading, the output kind, keys and
// closing.

#include "digitiser/mdiEGRAFIK.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "graphics/clsGRAFIK.h"
#include "grid/clsFLX.h"
#include "platform/sys/Sys.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRubberBand>

using vb::Variant;
using vb::VariantList;

namespace {

// The position is the tab number: buildControls gives fraREITER[t] the caption kReiter[t], grid i
// goes on page i + 1, and the box table in buildElemente names its pages by the same numbers.
// Moving one caption means moving those too.
const char* const kReiter[mdiEGRAFIK::kTabs] = {
    "Allgemeine Daten", "Schnitte", "TESKARO", "VUNO", "ZEP", "Projektionen", "MILVANE", "Zus. Punktmarkierungen"};
// Runs in the order of the enum Daten, because Form_Load pairs DATEN_[t] with kTabellen[t]: entry
// 8 is "E9_1" just as dE9_1 is 8. The array takes its length from the list, so the compiler does
// not notice an entry missing against kDaten.
const char* const kTabellen[] = {"E1",   "E2",   "E3",   "E4",   "E5",   "E6",  "E7", "E8",
                                 "E9_1", "E9_2", "E9_3", "E9_4", "E9_5", "E10", "A1", "G0"};

// Position and size are in twips relative to the parent, which also owns the frame and deletes it.
QGroupBox* rahmen(QWidget* parent, const QString& name, const QString& caption, double l, double t, double w, double h)
{
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(name);
    ui::placeTwips(f, l, t, w, h);
    return f;
}

// The height is fixed at 285 twips, so a caption has room for one line.
ui::Label* beschriftung(QWidget* parent, const QString& name, const QString& caption, double l, double t, double w)
{
    auto* lbl = new ui::Label(parent, name);
    lbl->setCaption(caption);
    ui::placeTwips(lbl, l, t, w, 285);
    return lbl;
}

} // namespace

// Builds the controls only. The accessors do not exist until Form_Load has run, so the DATEN_
// functions must not be used before it.
mdiEGRAFIK::mdiEGRAFIK(input::Hauptbefehle& befehle, QWidget* parent) : QWidget(parent), input::Eingabemodell(befehle)
{
    // No caption: maximised in the main window, a caption would go into the
    // main window's title, which stays the program's as over the pages.
    setObjectName(QStringLiteral("mdiEGRAFIK"));
    setFont(ui::arial(9));
    // Lets the window itself hold the focus, so that keyPressEvent also gets keys while no control
    // has it.
    setFocusPolicy(Qt::StrongFocus);
    buildControls();
}

// Covers a window destroyed without a close event. The child controls still exist here, since the
// QWidget base deletes them after this body, so Form_Unload can release what refers to them.
mdiEGRAFIK::~mdiEGRAFIK() { Form_Unload(); }

// The connections made in this file and the steps of Form_Load pass through here, so an error ends
// just the piece of work handed over. Code that runs later from the event loop needs its own call,
// as the outer guard is gone by then.
void mdiEGRAFIK::ereignis(const std::function<void()>& f)
{
    // A run-time error in a handler is shown rather than ending the program.
    vb::Guard g(QStringLiteral("mdiEGRAFIK"), vb::errorPrefix());
    g(f);
}

// The order matters: the pages in fraREITER are the parents for buildTab0, the grids and
// buildElemente, so the tab loop has to come first.
void mdiEGRAFIK::buildControls()
{
    picEGRAFIK = new ui::PictureBox(this);
    picEGRAFIK->setObjectName(QStringLiteral("picEGRAFIK"));
    // The mouse handlers of the picture therefore get X and Y in millimetres, while the panel is
    // placed in twips.
    picEGRAFIK->setScaleMode(ui::vbMillimeters);
    picEGRAFIK->setBackColor(ui::vbWindowBackground);
    connect(picEGRAFIK, &ui::PictureBox::MouseMove, this, [this](int b, int s, double x, double y) {
        ereignis([&] { picEGRAFIK_MouseMove(b, s, float(x), float(y)); });
    });
    connect(picEGRAFIK, &ui::PictureBox::MouseUp, this, [this](int b, int s, double x, double y) {
        ereignis([&] { picEGRAFIK_MouseUp(b, s, float(x), float(y)); });
    });

    fraEGRAFIK = new QFrame(this);
    fraEGRAFIK->setObjectName(QStringLiteral("fraEGRAFIK"));
    fraEGRAFIK->setFrameShape(QFrame::Box);
    fraEGRAFIK->setAutoFillBackground(true);
    ui::placeTwips(fraEGRAFIK, 8505, 113.4, 7605, 5025);
    // Sends the panel's events through this window's eventFilter first, as a plain QFrame has no
    // signals for the mouse.
    fraEGRAFIK->installEventFilter(this);

    SSTab = new ui::TabControl(fraEGRAFIK, QStringLiteral("SSTab"));
    for (int t = 0; t < kTabs; ++t) {
        auto* page = new QFrame;
        page->setObjectName(ui::arrayName(QStringLiteral("fraREITER"), t));
        page->setFrameShape(QFrame::NoFrame);
        fraREITER[t] = page;
        SSTab->addTab(page, QString::fromUtf8(kReiter[t]));
    }
    ui::placeTwips(SSTab, 60, 150, 7455, 4305);
    connect(SSTab, &ui::TabControl::Click, this, [this](int) { ereignis([this] { SSTab_Click(); }); });

    fraSCHALTFLAECHEN = new QFrame(fraEGRAFIK);
    fraSCHALTFLAECHEN->setObjectName(QStringLiteral("fraSCHALTFLAECHEN"));
    fraSCHALTFLAECHEN->setFrameShape(QFrame::NoFrame);
    ui::placeTwips(fraSCHALTFLAECHEN, 3600, 4470, 3900, 450);
    cmdOK = new QPushButton(QStringLiteral("OK"), fraSCHALTFLAECHEN);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    ui::placeTwips(cmdOK, 0, 0, 1600, 400);
    cmdABBRECHEN = new QPushButton(QStringLiteral("Abbrechen"), fraSCHALTFLAECHEN);
    cmdABBRECHEN->setObjectName(QStringLiteral("cmdABBRECHEN"));
    ui::placeTwips(cmdABBRECHEN, 1800, 0, 1600, 400);
    connect(cmdOK, &QPushButton::clicked, this, [this] { ereignis([this] { cmdOK_Click(); }); });
    connect(cmdABBRECHEN, &QPushButton::clicked, this, [this] { ereignis([this] { cmdABBRECHEN_Click(); }); });

    buildTab0();
    const input::GitterLage lage{60, 150, 5055, 2400, 5100, 150, 1400, 400, 450};
    for (int i = 0; i < kGrids; ++i) {
        // Page 0 holds the general data, so the grids start one page later: grid 0 is on
        // "Schnitte", grid 4 on "Projektionen". kGrids can be at most kTabs - 1, or fraREITER is
        // read past its end.
        gitterBauen(i, input::Fenster::Grafik, fraREITER[i + 1], this, lage);
        if (i == 0)
            ui::placeTwips(msgFLX[0], 60, 150, 5050, 2400);
    }
    buildElemente();

    // A child of the window and not of the panel, so that the outline can be drawn outside the
    // panel's present place.
    umriss_ = new QRubberBand(QRubberBand::Rectangle, this);
    umriss_->setObjectName(QStringLiteral("umriss"));
    // Without this the outline would lie between the pointer and the controls below it and take
    // their mouse events.
    umriss_->setAttribute(Qt::WA_TransparentForMouseEvents);
    umriss_->hide();
}

void mdiEGRAFIK::buildTab0()
{
    QWidget* p = fraREITER[0];
    fraEIN = rahmen(p, QStringLiteral("fraEIN"), QStringLiteral("Eingabe über"), 120, 120, 2100, 1000);
    const char* const modi[2] = {"Eingabegrafik", "DIGIT"};
    const char* const modusTips[2] = {"Die x-Achse ist nach rechts gerichtet", "Die x-Achse ist nach oben gerichtet"};
    for (int i = 0; i < 2; ++i) {
        optEIN[i] = new ui::OptionButton(fraEIN, ui::arrayName(QStringLiteral("optEIN"), i));
        optEIN[i]->setCaption(QString::fromLatin1(modi[i]));
        optEIN[i]->setToolTip(QString::fromLatin1(modusTips[i]));
        ui::placeTwips(optEIN[i], 120, 300 + i * 300, 1850, 285);
    }
    // Set before the Click connections are made, so that choosing the default cannot run
    // optEIN_Click while the window is still being built.
    optEIN[0]->setValue(true);
    for (int i = 0; i < 2; ++i)
        connect(optEIN[i], &ui::OptionButton::Click, this, [this, i] { ereignis([&] { optEIN_Click(i); }); });

    fraMINMAX = rahmen(p, QStringLiteral("fraMINMAX"), QStringLiteral("Minima / Maxima"), 2340, 120, 4950, 1000);
    // Each list runs XMIN, XMAX, YMIN, YMAX, so entries at the same position belong to one field.
    // The members are passed by address to be filled in.
    input::ausdehnungsfelderBauen(fraMINMAX, {{&lblXMIN, &lblXMAX, &lblYMIN, &lblYMAX},
                                              {&txtXMIN, &txtXMAX, &txtYMIN, &txtYMAX},
                                              {"XMIN", "XMAX", "YMIN", "YMAX"},
                                              {120, 120, 2520, 2520},
                                              {270, 620, 270, 620},
                                              1000,
                                              285,
                                              1050,
                                              1250,
                                              315});

    fraGRAFIK = rahmen(p, QStringLiteral("fraGRAFIK"), QStringLiteral("Grafik"), 120, 1240, 2100, 1000);
    lblDATEI = beschriftung(fraGRAFIK, QStringLiteral("lblDATEI"), QStringLiteral("Datei"), 120, 330, 500);
    // Only the folder's files can be chosen: no path is typed.
    cboGRAFIK = new ui::ComboBox(fraGRAFIK, QStringLiteral("cboGRAFIK"), 2);
    cboGRAFIK->setToolTip(QStringLiteral("Name der Grafikdatei"));
    ui::placeTwips(cboGRAFIK, 120, 600, 1860, 315);
    connect(cboGRAFIK, &ui::ComboBox::Click, this, [this] { ereignis([this] { cboGRAFIK_Click(); }); });

    fraEINGABE = rahmen(p, QStringLiteral("fraEINGABE"), QStringLiteral("Eingabe"), 2340, 1240, 4950, 1000);
    // The position is the Index that optAUSWAHL_Click receives: 0 to 3 are the corner points, 4 is
    // the data entry. Texts and tips have to stay in the same order.
    const char* const auswahl[5] = {"XMAX / YMIN", "XMIN / YMAX", "XMIN / YMIN", "XMAX / YMAX", "Dateneingabe"};
    const char* const auswahlTips[5] = {"Den Punkt XMAX / YMIN anklicken", "Den Punkt XMIN / YMAX anklicken",
                                        "Den Punkt XMIN / YMIN anklicken", "Den Punkt XMAX / YMAX anklicken",
                                        "Eingabe der Polygonpunkte"};
    for (int i = 0; i < 5; ++i) {
        optAUSWAHL[i] = new ui::OptionButton(fraEINGABE, ui::arrayName(QStringLiteral("optAUSWAHL"), i));
        optAUSWAHL[i]->setCaption(QString::fromLatin1(auswahl[i]));
        optAUSWAHL[i]->setToolTip(QString::fromLatin1(auswahlTips[i]));
        // Three buttons to a column: i = 4 gives column 1 and row 1, so left 120 + 2400 = 2520 and
        // top 270 + 240 = 510.
        ui::placeTwips(optAUSWAHL[i], 120 + (i / 3) * 2400, 270 + (i % 3) * 240, 2200, 240);
        connect(optAUSWAHL[i], &ui::OptionButton::Click, this, [this, i] { ereignis([&] { optAUSWAHL_Click(i); }); });
    }

    lblBOS = beschriftung(p, QStringLiteral("lblBOS"), QStringLiteral("Ausgabe:"), 120, 2460, 900);
    cboBOS = new ui::ComboBox(p, QStringLiteral("cboBOS"), 2);
    cboBOS->AddItem(QStringLiteral("Grundriß"));
    cboBOS->AddItem(QStringLiteral("Grundriß und Schnitt"));
    // Starts with nothing chosen, before the connection is made. cboBOS_Click treats -1 like the
    // second entry, so the section tabs stay enabled.
    cboBOS->setListIndex(-1);
    ui::placeTwips(cboBOS, 1100, 2400, 2500, 315);
    connect(cboBOS, &ui::ComboBox::Click, this, [this] { ereignis([this] { cboBOS_Click(); }); });
}

void mdiEGRAFIK::buildElemente()
{
    struct Kasten {
        int tab;
        int index;
        const char* caption;
    };
    // Each row is tab, index in chkELEMENTE, caption. The indices 0 to 14 each occur once, and
    // chkELEMENTE_Click relies on 13 and 14. Tabs 0 and 5 have no row, so their fraELEMENTE
    // entries stay null.
    const Kasten kaesten[kElemente] = {{2, 0, "Profile"},      {2, 1, "Kennz."},         {3, 2, "Sondierungen"},
                                       {3, 3, "Kennz."},       {4, 4, "Messungen"},      {4, 5, "Kennz."},
                                       {1, 6, "Schnittnr."},   {1, 7, "Seitennr."},      {1, 8, "Punktnr."},
                                       {4, 9, "(+A)-Richtg."}, {4, 10, "Richtg./Länge"}, {6, 11, "Messung"},
                                       {6, 12, "Kennz."},      {7, 13, "Grundriss"},     {7, 14, "Schnitt"}};
    // Counts the boxes already placed on each tab, since the rows of one tab need not be adjacent.
    // Index 10 is the fourth on tab 4, so its top is 240 + 3 * 250 = 990.
    std::array<int, kTabs> zeilen{};
    for (const Kasten& k : kaesten) {
        // A reference to the array entry: the first box of a tab creates the frame and stores it,
        // later ones find it there.
        QGroupBox*& f = fraELEMENTE[k.tab];
        if (!f)
            f = rahmen(fraREITER[k.tab], ui::arrayName(QStringLiteral("fraELEMENTE"), k.tab),
                       k.tab == 7 ? QStringLiteral("Darstellung im") : QStringLiteral("Elemente"), 5250, 1230, 1600,
                       1300);
        auto* chk = new ui::CheckBox(f, ui::arrayName(QStringLiteral("chkELEMENTE"), k.index));
        chk->setCaption(QString::fromUtf8(k.caption));
        ui::placeTwips(chk, 90, 240 + zeilen[k.tab]++ * 250, 1450, 240);
        chkELEMENTE[k.index] = chk;
        // Copied because the connection outlives the loop, and a captured reference to k would
        // dangle.
        const int i = k.index;
        connect(chk, &ui::CheckBox::Click, this, [this, i] { ereignis([&] { chkELEMENTE_Click(i); }); });
    }
}

// ---- loading ------------------------------------------------------------------------

void mdiEGRAFIK::Form_Load(int16_t idObjekt)
{
    // Form_Unload does not reset geladen_, so an instance is loaded once and a closed window is
    // not filled again.
    if (geladen_)
        return;
    geladen_ = true;
    IDOBJEKT = idObjekt;
    fraMINMAX->setVisible(true);
    fraGRAFIK->setVisible(false);
    fraEINGABE->setVisible(false);
    AKTFLX = -1;
    // 56.7 twips are one millimetre (1440 / 25.4), so the picture starts 5 mm from the corner and
    // measures 260 by 165 mm.
    picEGRAFIK->Move(5 * 56.7, 5 * 56.7, 260 * 56.7, 165 * 56.7);
    picEGRAFIK->Cls();
    ui::moveTwips(fraEGRAFIK, 150 * 56.7, 2 * 56.7);
    fraEGRAFIK->raise();
    GRAFIKPFAD.clear();

    // The loading is split into several guarded steps: an error in one is shown and the following
    // ones still run.
    ereignis([this] {
        for (int i = 0; i < kGrids; ++i)
            gitterEinrichten(i, input::Fenster::Grafik, 8);
        for (int t = 0; t < kDaten; ++t) {
            DATEN_[t] = std::make_unique<clsDATEN>();
            DATEN_[t]->ETABELLE(QString::fromLatin1(kTabellen[t]));
        }
    });
    // The caller has to set AKTID before Form_Load, as the record is chosen here.
    ereignis([this] { DATEN_E1().DTVL(QStringLiteral("ID"), AKTID); });
    ereignis([this] {
        ART_ = QStringList{QStringLiteral("Keine")};
        for (int g = 0; g < 4; ++g) {
            const bool da = geschwisterLesen(Geschwister(g), false);
            // Without the ZEP database ZEPA2_ stays null, so users of DATEN_ZEP_A2() have to test
            // it.
            if (g == ZEP && da) {
                ZEPA2_ = std::make_unique<clsDATEN>();
                ZEPA2_->ETABELLE(QStringLiteral("A2"));
                ZEPA2_->EMDB(QStringLiteral("ZEP"));
            }
        }
        ART_ << QStringLiteral("Punktmarken");
        VariantList arten;
        for (const QString& a : ART_)
            arten.append(Variant(a));
        FLX_[4]->setELCBO(3, Variant(arten));
    });
    ereignis([this] { OEFFNEN(); });
    // Set again because OEFFNEN has run since: loading ends with no grid marked as current.
    AKTFLX = -1;
    ereignis([this] { GRAFIKPLAN(); });
    SSTab->setTab(0);
    // Called directly so that the tabs match the output kind even when loading raised no Click.
    ereignis([this] { cboBOS_Click(); });
}

// The series number comes first, the record second. Only i needs a test here, as value() returns
// an empty text for a j outside the list.
QString mdiEGRAFIK::KENMGLISTE(int j, int i) const
{
    if (i < 0 || i >= REIHEN_.size())
        return QString();
    return REIHEN_.at(i).value(j);
}

// The last index, not the count: three labels give 2. A record without labels gives -1 like an
// unset one, so a loop from 0 up to the result does not run.
int mdiEGRAFIK::MGMAX(int i) const
{
    if (i < 0 || i >= REIHEN_.size())
        return -1;
    return int(REIHEN_.at(i).size()) - 1;
}

// ---- output kind and display boxes -----------------------------------------------

void mdiEGRAFIK::cboBOS_Click()
{
    // Only entry 0, the plan alone, locks tabs 1 to 6. The general data and the additional point
    // marks stay reachable.
    const bool schnitte = cboBOS->ListIndex() != 0;
    for (int t = 1; t <= 6; ++t)
        SSTab->setTabEnabled(t, schnitte);
}

void mdiEGRAFIK::chkELEMENTE_Click(int Index)
{
    // Only the box for the plan has a dependent: "Schnitt" is shown while "Grundriss" is ticked.
    // Hiding it leaves its value as it was.
    if (Index != 13)
        return;
    chkELEMENTE[14]->setVisible(chkELEMENTE[13]->Value() != 0);
}

// ---- keys -----------------------------------------------------------------------------

void mdiEGRAFIK::keyPressEvent(QKeyEvent* e)
{
    // Only the keys that no control took reach the window.
    if ((e->modifiers() & Qt::KeypadModifier) && (e->key() == Qt::Key_Period || e->key() == Qt::Key_Comma)) {
        // Both keys are sent on as 110, because the keypad's decimal key yields a comma or a full
        // stop depending on the layout.
        ereignis([this] { Form_KeyDown(110, 0); });
        return;
    }
    // Esc in an open cell editor is the editor's key, which leaves the edit
    // as it is: it does not cancel the window with every unsaved edit.
    if (e->key() == Qt::Key_Escape) {
        QWidget* f = QApplication::focusWidget();
        for (int i = 0; f && i < kGrids; ++i)
            if (f == txtFLX[i] || f == cboFLX[i])
                return;
    }
    const int code = ui::keyCode(e);
    const int shift = ui::shiftState(int(e->modifiers()));
    // The base handler is not called, so the event stays accepted and does not travel on to the
    // main window.
    ereignis([&] { Form_KeyDown(code, shift); });
}

// KeyCode holds Visual Basic key codes. Shift is a bit mask with 2 for Ctrl and 4 for Alt.
void mdiEGRAFIK::Form_KeyDown(int KeyCode, int Shift)
{
    const int tabs = SSTab->Tabs();
    switch (KeyCode) {
    case 34: // PgDn
        // Wraps around at both ends: with 8 tabs, PgDn on tab 7 leads to 0 and PgUp on tab 0 leads
        // to 7.
        SSTab->setTab(SSTab->Tab() + 1 >= tabs ? 0 : SSTab->Tab() + 1);
        return;
    case 33: // PgUp
        SSTab->setTab(SSTab->Tab() - 1 < 0 ? tabs - 1 : SSTab->Tab() - 1);
        return;
    case 110: { // keypad decimal: a full stop whatever the locale
        QWidget* ziel = QApplication::focusWidget();
        if (!ziel)
            return;
        // sendEvent delivers at once and takes no ownership, so both events can live on the stack
        // and arrive in this order.
        QKeyEvent zurueck(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        QCoreApplication::sendEvent(ziel, &zurueck);
        // Sent without the keypad modifier: if no control takes it and it comes back to
        // keyPressEvent, the keypad branch there does not catch it again.
        QKeyEvent punkt(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
        QCoreApplication::sendEvent(ziel, &punkt);
        return;
    }
    case 112: // F1
        befehle().mnuHILFE_Click();
        return;
    case 27: // Esc: this window's Abbrechen
        // Deferred so that the key event is finished before the window closes. The outer guard has
        // ended by then, hence the second ereignis.
        sys::later(this, [this] { ereignis([this] { cmdABBRECHEN_Click(); }); });
        return;
    default: break;
    }
    // The masks test one bit each, so further modifiers do not matter: Alt+Q ends, and
    // Ctrl+Shift+S saves like Ctrl+S.
    if (KeyCode == 81 && (Shift & 4)) {
        beendenNachTaste();
    } else if (KeyCode == 83 && (Shift & 2)) {
        // Ctrl+S: this window's OK
        cmdOK_Click();
    }
}

// ---- closing ----------------------------------------------------------------------------

void mdiEGRAFIK::cmdABBRECHEN_Click()
{
    // Nothing is asked and nothing is saved.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

// Closing the surrounding sub-window also arrives here, since QMdiSubWindow closes its inner
// widget.
void mdiEGRAFIK::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    QWidget::closeEvent(e);
}

// Reached from closeEvent and again from the destructor; unloaded_ makes the second call do
// nothing.
void mdiEGRAFIK::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    // The surfaces refer to the picture box: they go first.
    BILDPLAN.reset();
    BILDDIGIT.reset();
    // The flag says that BILDDIGIT holds a calibration, so it has to fall together with the
    // surface.
    digitGueltig_ = false;
    modellFreigeben();
    ZEPA2_.reset();
    // The entries are null from here on, and DATEN_E1() and its like dereference them untested:
    // none may be called after unloading.
    for (auto& a : DATEN_)
        a.reset();
}
