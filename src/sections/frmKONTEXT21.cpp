/*
 * Lets the user edit the display settings of the section picture on a set of tabs and stores them
 * together. ZEIGEN builds the dialog, Form_Load opens the table accessors and fills the controls,
 * and the accessors stay open until Form_Unload. OK checks the scales, writes everything in one
 * transaction and sets the page's tag to "OK"; cancelling sets an empty tag. The two grids are
 * edited through one clsFLX each, and their column numbers tie the column tables, the loading and
 * the saving together.
 */
#include "sections/frmKONTEXT21.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "grid/clsFLX.h"
#include "platform/db/Transaction.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogHelpers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "sections/Skalentabellen.h"
#include "sections/mdiSEITE2.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include <functional>

using vb::Variant;
using vb::VariantList;

namespace {

// Chooses the language of the error box prefix; the captions of the dialog are fixed texts.
bool englisch() { return data::runState().SPRACHE == 1; }

// The handlers have no box of their own; a run-time error in one of them is
// shown rather than ending the program.
void geschuetzt(const std::function<void()>& f)
{
    vb::Guard g(QStringLiteral("frmKONTEXT21"), vb::errorPrefix(englisch()));
    g(f);
}

const char* const kDatumTip = "Datum der Bezugs- und letzten Messung darstellen";

const char* const kReiter[frmKONTEXT21::kTabs] = {"Schnitt",    "PROFIL",           "VUNO", "ZEP", "Anordnung",
                                                  "Ganglinien", "Punktmarkierungen"};

// One grid column: width in mm, two title lines, tooltip, format, alignment
// (0 left, 1 centre, 2 right) and the table column it shows (empty: filled apart).
struct Spalte {
    double breite;
    const char* t1;
    const char* t2;
    const char* tip;
    const char* format;
    int a;
    const char* feld;
};

// The position in this array is the grid column. Form_Load, editierbar and speichern address
// columns by number (3 the kind, 5 to 7 the shifts), so moving an entry means changing them as
// well.
const Spalte kVerschiebungen[] = {
    {10, "Proj-", "nr.", "Lfd. Nummer der Projektion", "0", 1, "I3"},
    {10, "Schnitt-", "nr.", "Schnittnummer", "0", 1, "I1"},
    {10, "Seiten-", "nr.", "Seitennummer des Schnittes", "0", 1, "I2"},
    {15, "Messg.", "Art", "Art der Messung (TESKARO / ZEP / VUNO / Gangl./Punktmark.)", "", 0, "KENEL"},
    {15, "Kennz.", "", "Kennzeichnung der Messung", "", 0, "KENM"},
    {15, "VTH", "[mm]", "Horizontalverschiebung des Textes in mm pos. nach rechts", "0", 2, "VTH"},
    {15, "VTV", "[mm]", "Vertikalverschiebung des Textes in mm pos. nach oben", "0", 2, "VTV"},
    {15, "VP", "[mm]", "Verschiebung der Projektion in mm pos. nach rechts", "0", 2, "VP"},
};

// Here too the position is the grid column: 4 is put together from two fields in Form_Load, 5 is
// the type that decides whether QM is checked, and 6 and 7 are the scales that get written back.
const Spalte kMassstaebe[] = {
    {10, "Lfd.", "Nr.", "Lfd. Nr. aller projizierten Ganglinien", "0", 1, "I4"},
    {10, "Proj.-", "nr.", "Nummer der Projektion", "0", 1, "I3"},
    {10, "Schnitt-", "nr.", "Schnittnummer", "0", 1, "I1"},
    {10, "Seiten-", "nr.", "Seitennummer des Schnittes", "0", 1, "I2"},
    {15, "Messg.", "Kennz.", "Kennzeichnung der Messung", "", 0, ""},
    {10, "Gangl.-", "art", "Ganglinientyp (0: hydraulische Höhe, 1: Porenwasserdruck, 2 Wassermenge)", "0", 1, "GTYP"},
    {15, "ZM", "[d/mm]", "Zeitmaßstab", "0", 2, "ZM"},
    {15, "QM", "[l/mm]", "Maßstab der Wassermengenachse", "0", 2, "QM"},
};

// Indexed by the stored kind code KENEL, so the order must follow the codes: 0 gives TESKARO, 3
// gives Gangl.
const char* const kArten[] = {"TESKARO", "VUNO", "ZEP", "Gangl.", "Pktmark."};

// Collects one property of all columns as the Variant list that clsFLX takes. N is deduced from
// the array, so a list always has one entry per column.
template <size_t N, class F>
Variant liste(const Spalte (&spalten)[N], F f)
{
    VariantList l;
    for (const Spalte& s : spalten)
        l.append(f(s));
    return Variant(l);
}

QString utf8(const char* s) { return QString::fromUtf8(s); }

// The number a scale text stands for; false when it is none (an empty text
// is stored as an empty value, which reads as 0).
bool massstab(const QString& text, double& wert) { return vb::parseNumber(text.trimmed(), &wert); }

// Position and size are in twips, 1440 to the inch, as in the other helpers here. Without a tip no
// tooltip is set.
ui::CheckBox* haken(QWidget* page, const QString& name, const char* caption, double left, double top,
                    double width = 4000, const char* tip = nullptr)
{
    auto* c = new ui::CheckBox(page, name);
    c->setCaption(utf8(caption));
    ui::placeTwips(c, left, top, width, 255);
    if (tip)
        c->setToolTip(utf8(tip));
    return c;
}

ui::Label* beschriftung(QWidget* page, const QString& name, const QString& caption, double left, double top,
                        double width, bool fett = false)
{
    auto* l = new ui::Label(page, name);
    l->setCaption(caption);
    ui::placeTwips(l, left, top, width, 255);
    if (fett) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

ui::ComboBox* auswahl(QWidget* page, const QString& name, int style, double left, double top, double width,
                      const char* tip = nullptr)
{
    auto* c = new ui::ComboBox(page, name, style);
    ui::placeTwips(c, left, top, width, 315);
    if (tip)
        c->setToolTip(utf8(tip));
    return c;
}

ui::TextBox* feld(QWidget* page, const QString& name, double left, double top, double width, const char* tip = nullptr)
{
    auto* t = new ui::TextBox(page, name);
    ui::placeTwips(t, left, top, width, 285);
    if (tip)
        t->setToolTip(utf8(tip));
    return t;
}

} // namespace

// ---- construction -----------------------------------------------------------------

frmKONTEXT21::frmKONTEXT21(mdiSEITE2& seite) : QDialog(seite.window()), seite_(seite)
{
    setObjectName(QStringLiteral("frmKONTEXT21"));
    setWindowTitle(QStringLiteral("Kontextmenü Diagramm"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(ui::arial(8.25));
    aufbauen();
    ui::resizeTwips(this, 4620, 6885);
    // The size must have been set by resizeTwips before, as this freezes whatever size the dialog
    // has now.
    setFixedSize(size());
    ui::keepFromMinimising(*this);
    // The dialog sees every key before its controls do.
    installEventFilter(this);
    // Only widgets that exist at this moment get the filter, so it has to come after aufbauen; a
    // control created later would miss the dialog's keys until it passes them on to a parent.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// After OK or cancel everything is already released and this call finds only empty pointers; it
// matters when the dialog goes away without either.
frmKONTEXT21::~frmKONTEXT21() { Form_Unload(); }

void frmKONTEXT21::aufbauen()
{
    SSTab = new ui::TabControl(this, QStringLiteral("SSTab"));
    for (int n = 0; n < kTabs; ++n) {
        auto* page = new QFrame;
        page->setObjectName(ui::arrayName(QStringLiteral("fraREITER"), n));
        fraREITER[size_t(n)] = page;
        SSTab->addTab(page, utf8(kReiter[n]));
    }
    ui::placeTwips(SSTab, 0, 0, 4620, 6285);

    reiterSchnitt(fraREITER[0]);
    reiterProfil(fraREITER[1]);
    reiterSondierung(fraREITER[2]);
    reiterInklinometer(fraREITER[3]);
    // Tab 4 holds the shifts grid alone; tab 5 the gauges and the scales grid.
    reiterGanglinien(fraREITER[5]);
    // The grids are placed on pages 4 and 5, so the loop that creates the pages has to run first.
    rasterAnlegen();
    reiterPunktmarken(fraREITER[6]);
    knoepfeAnlegen();

    // The handlers are connected through geschuetzt so that a run-time error ends in a box and
    // doesn't travel up through Qt's signal dispatch.
    connect(cmdOK, &QPushButton::clicked, this, [this] { geschuetzt([this] { cmdOK_Click(); }); });
    connect(cmdABBRECHEN, &QPushButton::clicked, this, [this] { geschuetzt([this] { cmdABBRECHEN_Click(); }); });
    connect(cboSAKT, &ui::ComboBox::Click, this, [this] { geschuetzt([this] { cboSAKT_Click(); }); });
    connect(cboSYMBOLE, &ui::ComboBox::Click, this, [this] { geschuetzt([this] { cboSYMBOLE_Click(); }); });
    connect(chkBOHINC, &ui::CheckBox::Click, this, [this] { geschuetzt([this] { chkBOHINC_Click(); }); });
    connect(chkBOVINC, &ui::CheckBox::Click, this, [this] { geschuetzt([this] { chkBOVINC_Click(); }); });
}

// Tab 0: section, window and scales.
void frmKONTEXT21::reiterSchnitt(QWidget* p)
{
    beschriftung(p, QStringLiteral("lblSAKT"), QStringLiteral("Schnitt"), 120, 180, 1000, true);
    // Style 0 also accepts typed text, which is why cboSAKT_Click tests for a list choice; the
    // axis lists use style 2 and offer their entries only.
    cboSAKT = auswahl(p, QStringLiteral("cboSAKT"), 0, 1200, 150, 3000, "aktuellen Schnitt auswählen");
    chkBOSNR =
        haken(p, QStringLiteral("chkBOSNR"), "Seiten beschriften", 120, 660, 4000, "Seiten der Schnitte beschriften");
    chkBOPKTNR =
        haken(p, QStringLiteral("chkBOPKTNR"), "Punkte beschriften", 120, 960, 4000, "Punkte der Schnitte beschriften");
    // One row per axis. The pointers to the member variables let the loop below create the
    // controls of both axes and store each in its own member.
    const struct {
        const char* achse;
        const char* min;
        const char* diff;
        const char* m;
        const char* tipMin;
        const char* tipDiff;
        const char* tipM;
        ui::ComboBox** cboMin;
        ui::ComboBox** cboDiff;
        ui::TextBox** txtM;
        double top;
    } achsen[2] = {
        {"x-Achse", "Xmin", "X", "MX", "Kleinste x-Koordinate", "Differenz zur größten x-Koordinate",
         "Maßstab in x-Richtung", &cboXMIN, &cboXDIFF, &txtMX, 1500},
        {"y-Achse", "Ymin", "Y", "MY", "Kleinste y-Koordinate", "Differenz zur größten y-Koordinate",
         "Maßstab in y-Richtung", &cboYMIN, &cboYDIFF, &txtMY, 3000},
    };
    for (const auto& a : achsen) {
        // The first letter of the minimum's caption builds the object names: "Xmin" gives X and
        // with it cboXMIN and cboXDIFF.
        const QString x = utf8(a.min).left(1);
        beschriftung(p, QStringLiteral("lbl%1ACHSE").arg(x), utf8(a.achse), 120, a.top, 2000, true);
        beschriftung(p, QStringLiteral("lbl%1MIN").arg(x), utf8(a.min), 120, a.top + 420, 700);
        *a.cboMin = auswahl(p, QStringLiteral("cbo%1MIN").arg(x), 2, 800, a.top + 390, 1400, a.tipMin);
        beschriftung(p, QStringLiteral("lbl%1DIFF").arg(x), QChar(0x0394) + utf8(a.diff), 2350, a.top + 420, 450);
        *a.cboDiff = auswahl(p, QStringLiteral("cbo%1DIFF").arg(x), 2, 2850, a.top + 390, 1400, a.tipDiff);
        beschriftung(p, QStringLiteral("lbl%1").arg(utf8(a.m)), utf8(a.m), 120, a.top + 870, 700);
        *a.txtM = feld(p, QStringLiteral("txt%1").arg(utf8(a.m)), 800, a.top + 840, 1400, a.tipM);
    }
}

// Tab 1: borehole logs.
void frmKONTEXT21::reiterProfil(QWidget* p)
{
    // The index of chkBOKEN and chkBODAT is the number of the tab the box stands on, so both
    // arrays have gaps: tab 4 with the shifts grid has neither box.
    chkBOKEN[1] = haken(p, ui::arrayName(QStringLiteral("chkBOKEN"), 1), " Kennzeichnung", 120, 180);
    auto* vorgaben = new QGroupBox(QStringLiteral("Vorgaben"), p);
    vorgaben->setObjectName(QStringLiteral("fraVORGABEN"));
    ui::placeTwips(vorgaben, 120, 600, 4260, 1300);
    beschriftung(vorgaben, QStringLiteral("lblSYMBOLE"), QStringLiteral("Symbole nach"), 120, 360, 1500);
    // The list position is the code stored in SYMBOLE, and the same holds for FARBEN below.
    // Entries must therefore keep their order, and new ones belong at the end.
    cboSYMBOLE = auswahl(vorgaben, QStringLiteral("cboSYMBOLE"), 2, 1700, 330, 2300);
    cboSYMBOLE->AddItem(QStringLiteral("ÖNORM"));
    cboSYMBOLE->AddItem(QStringLiteral("DIN"));
    beschriftung(vorgaben, QStringLiteral("lblFARBEN"), QStringLiteral("Farben"), 120, 810, 1500);
    cboFARBEN = auswahl(vorgaben, QStringLiteral("cboFARBEN"), 2, 1700, 780, 2300);
    cboFARBEN->AddItem(QStringLiteral("keine Farben"));
    cboFARBEN->AddItem(QStringLiteral("nat. Farben"));
    cboFARBEN->AddItem(QStringLiteral("Farben nach ÖNORM"));
    auto* weitere = new QGroupBox(QStringLiteral("Weitere Elemente"), p);
    weitere->setObjectName(QStringLiteral("fraWEITERE"));
    ui::placeTwips(weitere, 120, 2040, 4260, 3200);
    // Only the frames' titles are bold.
    QFont fett = font(), normal = font();
    fett.setBold(true);
    normal.setBold(false);
    for (QGroupBox* g : {vorgaben, weitere}) {
        g->setFont(fett);
        // A font set on a group box passes to its children, so the controls inside have to be set
        // back. The check boxes created below get the normal font one by one, since they don't
        // exist yet.
        for (QWidget* c : g->findChildren<QWidget*>())
            c->setFont(normal);
    }
    const struct {
        const char* name;
        const char* caption;
        ui::CheckBox** box;
    } elemente[] = {
        {"chkVV", "Verrohrung", &chkVV},
        {"chkGWV", "Grundwasser", &chkGWV},
        {"chkPROV", "Proben", &chkPROV},
        {"chkSTSV", "Standardsonde", &chkSTSV},
        {"chkTPV", "Taschenpenetrometer", &chkTPV},
        {"chkKVV", "Kornverteilung", &chkKVV},
        {"chkBILDV", "Bildsamkeit", &chkBILDV},
        {"chkFDV", "Flachdilatometer", &chkFDV},
        {"chkPRV", "Pressiometer", &chkPRV},
    };
    double top = 330;
    for (const auto& e : elemente) {
        *e.box = haken(weitere, utf8(e.name), e.caption, 120, top, 3900);
        (*e.box)->setFont(normal);
        // Nine boxes from 330 in steps of 310 put the last one at 2810, ending at 3065 inside the
        // frame height of 3200. One more row would need a higher frame.
        top += 310;
    }
}

// Tab 2: probings.
void frmKONTEXT21::reiterSondierung(QWidget* p)
{
    chkBOKEN[2] = haken(p, ui::arrayName(QStringLiteral("chkBOKEN"), 2), " Kennzeichnung", 120, 180);
    chkBODAT[2] =
        haken(p, ui::arrayName(QStringLiteral("chkBODAT"), 2), "Sondentyp", 120, 480, 4000, "Rammsondentyp darstellen");
    lblSM = beschriftung(p, QStringLiteral("lblSM"), QStringLiteral("Schlagmaßstab [n/mm]"), 120, 930, 2400);
    lblSM->setToolTip(QStringLiteral("Schlagmaßstab [n/mm]"));
    txtSM = feld(p, QStringLiteral("txtSM"), 2600, 900, 1200, "Schlagmaßstab [n/mm]");
}

// Tab 3: inclinometers.
void frmKONTEXT21::reiterInklinometer(QWidget* p)
{
    chkBOKEN[3] = haken(p, ui::arrayName(QStringLiteral("chkBOKEN"), 3), " Kennzeichnung", 120, 180);
    chkBODAT[3] = haken(p, ui::arrayName(QStringLiteral("chkBODAT"), 3), "Datum der Bezugs- und letzten Messung", 120,
                        480, 4300, kDatumTip);
    chkBOHINC = haken(p, QStringLiteral("chkBOHINC"), " Horizontal", 120, 960, 1500,
                      "Horizontalinklinometermessung darstellen");
    lblVMH = beschriftung(p, QStringLiteral("lblVMH"), QStringLiteral("Versch.maßstab"), 1700, 960, 1400);
    txtVMH = feld(p, QStringLiteral("txtVMH"), 3150, 930, 1000,
                  "Verschiebungsmaßstab [mm Verschiebung / mm gezeichnet] für den Horizontalinklinometer");
    chkBOVINC =
        haken(p, QStringLiteral("chkBOVINC"), " Vertikal", 120, 1380, 1500, "Vertikalinklinometermessung darstellen");
    lblVMV = beschriftung(p, QStringLiteral("lblVMV"), QStringLiteral("Versch.maßstab"), 1700, 1380, 1400);
    txtVMV = feld(p, QStringLiteral("txtVMV"), 3150, 1350, 1000,
                  "Verschiebungsmaßstab [mm Verschiebung / mm gezeichnet] für den Vertikalinklinometer");
    auto* art = new QFrame(p);
    art->setObjectName(QStringLiteral("fraBOV"));
    ui::placeTwips(art, 120, 1860, 4200, 700);
    // The index is the value stored in BOV: 1 for displacements, 0 for the position in space.
    optBOV[1] = new ui::OptionButton(art, ui::arrayName(QStringLiteral("optBOV"), 1));
    optBOV[1]->setCaption(QStringLiteral("Verschiebungen"));
    optBOV[1]->setToolTip(QStringLiteral("Verschiebungen darstellen"));
    ui::placeTwips(optBOV[1], 0, 0, 3000, 255);
    optBOV[0] = new ui::OptionButton(art, ui::arrayName(QStringLiteral("optBOV"), 0));
    optBOV[0]->setCaption(QStringLiteral("Raumlage"));
    optBOV[0]->setToolTip(QStringLiteral("Raumlage darstellen"));
    ui::placeTwips(optBOV[0], 0, 330, 3000, 255);
}

// Tab 5: gauges.
void frmKONTEXT21::reiterGanglinien(QWidget* p)
{
    chkBOKEN[5] = haken(p, ui::arrayName(QStringLiteral("chkBOKEN"), 5), " Kennzeichnung", 120, 120);
    chkBODAT[5] = haken(p, ui::arrayName(QStringLiteral("chkBODAT"), 5), "Datum der Bezugs- und letzten Messung", 120,
                        400, 4300, kDatumTip);
    chkBOHH =
        haken(p, QStringLiteral("chkBOHH"), " hydraulische Höhe", 120, 680, 4000, "Hydraulische Höhenlinie darstellen");
    chkBOWM = haken(p, QStringLiteral("chkBOWM"), " Wassermengen", 120, 960, 4000, "Wassermengenlinie darstellen");
}

// The grids of tab 4 (shifts) and tab 5 (scales), each with its cell editor and tooltip box.
void frmKONTEXT21::rasterAnlegen()
{
    // Index 0 is the shifts grid on tab 4, index 1 the scales grid on tab 5. The second starts at
    // 1350 because the gauge check boxes above it reach down to 1215.
    for (int i = 0; i < 2; ++i) {
        QWidget* page = fraREITER[size_t(i == 0 ? 4 : 5)];
        msgFLX[size_t(i)] = new ui::FlexGrid(page, ui::arrayName(QStringLiteral("msgFLX"), i));
        // Must equal the number of entries in kVerschiebungen and kMassstaebe, which are both
        // shown through these columns.
        msgFLX[size_t(i)]->setCols(8);
        ui::placeTwips(msgFLX[size_t(i)], 60, i == 0 ? 120 : 1350, 4380, i == 0 ? 5600 : 4370);
        txtFLX[size_t(i)] = new ui::TextBox(page, ui::arrayName(QStringLiteral("txtFLX"), i));
        txtFLX[size_t(i)]->setFrame(false);
        txtFLX[size_t(i)]->hide();
        picFLX[size_t(i)] = new ui::PictureBox(page);
        picFLX[size_t(i)]->setObjectName(ui::arrayName(QStringLiteral("picFLX"), i));

        ui::FlexGrid* g = msgFLX[size_t(i)];
        // i is captured by value because the connection outlives the loop. The inner lambda may
        // capture by reference, as geschuetzt runs it before returning.
        connect(g, &ui::FlexGrid::DblClick, this, [this, i] { geschuetzt([&] { msgFLX_DblClick(i); }); });
        connect(g, &ui::FlexGrid::KeyPress, this, [this, i](int k) { geschuetzt([&] { msgFLX_KeyPress(i, k); }); });
        connect(g, &ui::FlexGrid::Click, this, [this, i] { geschuetzt([&] { msgFLX_Click(i); }); });
        connect(g, &ui::FlexGrid::Scroll, this, [this, i] { geschuetzt([&] { msgFLX_Scroll(i); }); });
        connect(g, &ui::FlexGrid::MouseMove, this, [this, i](int, int, double x, double y) {
            geschuetzt([&] { msgFLX_MouseMove(i, float(x), float(y)); });
        });
        connect(picFLX[size_t(i)], &ui::PictureBox::MouseMove, this, [this, i](int, int, double x, double y) {
            geschuetzt([&] { picFLX_MouseMove(i, float(x), float(y)); });
        });
        connect(txtFLX[size_t(i)], &ui::TextBox::KeyPress, this,
                [this, i](int k) { geschuetzt([&] { txtFLX_KeyPress(i, k); }); });
    }
}

// Tab 6: point marks.
void frmKONTEXT21::reiterPunktmarken(QWidget* p)
{
    chkBOMS = haken(p, QStringLiteral("chkBOMS"), "Punktmarkierungen darstellen", 120, 180);
    chkBODAT[6] = haken(p, ui::arrayName(QStringLiteral("chkBODAT"), 6), "Kommentar darstellen", 120, 480);
}

// The button row, in a frame without border.
void frmKONTEXT21::knoepfeAnlegen()
{
    auto* knoepfe = new QFrame(this);
    knoepfe->setObjectName(QStringLiteral("fraKNOEPFE"));
    ui::placeTwips(knoepfe, 0, 6285, 4620, 600);
    cmdOK = new QPushButton(QStringLiteral("OK"), knoepfe);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // In a QDialog, Enter presses an auto-default button. Switched off on both buttons, Enter in
    // the grids and text fields can't close the dialog.
    cmdOK->setAutoDefault(false);
    ui::placeTwips(cmdOK, 600, 90, 1500, 405);
    cmdABBRECHEN = new QPushButton(QStringLiteral("Abbrechen"), knoepfe);
    cmdABBRECHEN->setObjectName(QStringLiteral("cmdABBRECHEN"));
    cmdABBRECHEN->setAutoDefault(false);
    ui::placeTwips(cmdABBRECHEN, 2520, 90, 1500, 405);
}

void frmKONTEXT21::rasterAufbauen(int Index)
{
    // This works only while both arrays have the same length: the conditional then yields a
    // reference to an array and liste can deduce its size. With different lengths both would decay
    // to pointers and the calls below would not compile.
    const auto& spalten = Index == 0 ? kVerschiebungen : kMassstaebe;
    FLX_[size_t(Index)] = std::make_unique<clsFLX>();
    clsFLX& e = *FLX_[size_t(Index)];
    // The editor works on three widgets made in rasterAnlegen: the grid, the text box for the cell
    // and the picture box for the tooltip. They belong to the page, not to the editor.
    e.setEFLX(msgFLX[size_t(Index)]);
    e.setETXT(txtFLX[size_t(Index)]);
    e.setEPIC(picFLX[size_t(Index)]);
    e.setELSB(liste(spalten, [](const Spalte& s) { return Variant(s.breite); }));
    // The grids show one row per derived row: Enter on the last cell appends nothing.
    e.setEBOH(false);
    e.setELST1(liste(spalten, [](const Spalte& s) { return Variant(utf8(s.t1)); }));
    e.setELST2(liste(spalten, [](const Spalte& s) { return Variant(utf8(s.t2)); }));
    e.setELSTTT(liste(spalten, [](const Spalte& s) { return Variant(utf8(s.tip)); }));
    e.setELSTYP(liste(spalten, [](const Spalte&) { return Variant(int16_t(0)); }));
    e.setELFORMAT(liste(spalten, [](const Spalte& s) { return Variant(utf8(s.format)); }));
    e.setELA(liste(spalten, [](const Spalte& s) { return Variant(int16_t(s.a)); }));
    e.SCHRIFTEINSTELLUNGEN(QStringLiteral("Arial"), 7, false, false, false, 0);
    // Without fixed columns the grid starts at its first column.
    msgFLX[size_t(Index)]->setLeftCol(0);
    e.BESCHRIFTEN();
}

// ---- showing ------------------------------------------------------------------------

void frmKONTEXT21::ZEIGEN(mdiSEITE2& seite)
{
    // The dialog lives for one showing only. The caller gets no return value; the outcome is in
    // the page's tag, "OK" after saving and empty after cancelling.
    frmKONTEXT21 dlg(seite);
    dlg.Form_Load();
    ui::showModal(dlg);
}

// ---- loading ------------------------------------------------------------------------

void frmKONTEXT21::Form_Load()
{
    // Accessors come first, then the lists, then the stored values that select entries in them. An
    // index set before its list is filled would find nothing to choose.
    SSTab->setTab(0);
    data::tabellenOeffnen({{&G0_, "G0"},
                           {&E3_, "E3"},
                           {&E9_1_, "E9_1"},
                           {&E9_2_, "E9_2"},
                           {&E9_3_, "E9_3"},
                           {&E9_4_, "E9_4"},
                           {&E9_5_, "E9_5"},
                           {&A1_, "A1"},
                           {&A2_, "A2"},
                           {&A3_, "A3"}});
    // The page's own candidate tables (a page not yet loaded has none: the same tables).
    const sections::SchnittSkalen skalen = seite_.skalen.ELXMIN.isArray() ? seite_.skalen : sections::schnittSkalen();
    // The lists are copied into members because skalen ends with this function, while speichern
    // later turns a list position back into its value.
    const std::pair<VariantList*, const Variant*> quellen[] = {
        {&lxmin_, &skalen.ELXMIN}, {&lxdiff_, &skalen.ELXDIFF}, {&lymin_, &skalen.ELYMIN}, {&lydiff_, &skalen.ELYDIFF}};
    for (const auto& [ziel, quelle] : quellen)
        *ziel = quelle->list();
    const std::pair<ui::ComboBox*, const VariantList*> achsen[] = {
        {cboXMIN, &lxmin_}, {cboXDIFF, &lxdiff_}, {cboYMIN, &lymin_}, {cboYDIFF, &lydiff_}};
    for (const auto& [cbo, werte] : achsen) {
        // One entry is added per candidate in the same order, so entry i of the list box is
        // element i of the value list. speichern depends on this.
        cbo->Clear();
        for (const Variant& v : *werte)
            cbo->AddItem(v.toString());
    }

    rasterAufbauen(0);
    rasterAufbauen(1);

    const int16_t bild = 21;
    // The table holds minimum and maximum, the dialog offers minimum and difference. The four
    // stored bounds are kept in members to preselect the lists and to stand in where a list has no
    // choice.
    G0_->DTVS(QStringLiteral("XMIN"), XMIN_, QStringLiteral("IDOBJEKT"), bild);
    G0_->DTVS(QStringLiteral("XMAX"), XMAX_, QStringLiteral("IDOBJEKT"), bild);
    G0_->DTVS(QStringLiteral("YMIN"), YMIN_, QStringLiteral("IDOBJEKT"), bild);
    G0_->DTVS(QStringLiteral("YMAX"), YMAX_, QStringLiteral("IDOBJEKT"), bild);
    G0_->DTFT(QStringLiteral("MX"), *txtMX, QStringLiteral("IDOBJEKT"), bild);
    G0_->DTFT(QStringLiteral("MY"), *txtMY, QStringLiteral("IDOBJEKT"), bild);

    int16_t mini = 0, maxi = 0, an = 0;
    E3_->INDEX(mini, maxi, an, QStringLiteral("I1"));
    cboSAKT->Clear();
    // Every number up to the highest gets an entry, also one without a row, whose label stays
    // empty. That keeps the list position equal to the section number, which is what SAKT stores.
    for (int16_t i = 0; i <= maxi; ++i) {
        QString ken;
        E3_->DTVT(QStringLiteral("KEN"), ken, QStringLiteral("I1"), i);
        cboSAKT->AddItem(ken, i);
    }

    E9_1_->DTFC(QStringLiteral("BOKEN"), *chkBOKEN[1]);
    const std::pair<const char*, ui::CheckBox*> elemente[] = {
        {"VV", chkVV},   {"GWV", chkGWV},     {"PROV", chkPROV}, {"STSV", chkSTSV}, {"TPV", chkTPV},
        {"KVV", chkKVV}, {"BILDV", chkBILDV}, {"FDV", chkFDV},   {"PRV", chkPRV},
    };
    // Column names and boxes are paired here for loading and again in speichern for saving; a new
    // switch has to be entered in both places.
    for (const auto& [spalte, box] : elemente)
        E9_1_->DTFC(QString::fromLatin1(spalte), *box);
    // A code outside its list cannot be chosen: the list stays without a
    // choice and OK keeps the stored code.
    if (E9_1_->DTVI(QStringLiteral("SYMBOLE"), SYMBOLE_) && SYMBOLE_ >= 0 && SYMBOLE_ < cboSYMBOLE->ListCount())
        cboSYMBOLE->setListIndex(SYMBOLE_);
    if (E9_1_->DTVI(QStringLiteral("FARBEN"), FARBEN_) && FARBEN_ >= 0 && FARBEN_ < cboFARBEN->ListCount())
        cboFARBEN->setListIndex(FARBEN_);

    E9_2_->DTFC(QStringLiteral("BOKEN"), *chkBOKEN[2]);
    E9_2_->DTFC(QStringLiteral("BODAT"), *chkBODAT[2]);
    E9_2_->DTFT(QStringLiteral("SM"), *txtSM);

    E9_3_->DTFC(QStringLiteral("BOHINC"), *chkBOHINC);
    E9_3_->DTFC(QStringLiteral("BOVINC"), *chkBOVINC);
    // The boxes' clicks come only with a change: the scale rows follow the loaded values here.
    chkBOHINC_Click();
    chkBOVINC_Click();
    E9_3_->DTFC(QStringLiteral("BOKEN"), *chkBOKEN[3]);
    E9_3_->DTFC(QStringLiteral("BODAT"), *chkBODAT[3]);
    E9_3_->DTVI(QStringLiteral("BOV"), BOV_);
    // Any stored value other than 1 shows as the position in space, and OK then writes it back as
    // 0.
    optBOV[BOV_ == 1 ? 1 : 0]->setValue(true);
    E9_3_->DTFT(QStringLiteral("VMH"), *txtVMH);
    E9_3_->DTFT(QStringLiteral("VMV"), *txtVMV);

    E9_4_->DTFC(QStringLiteral("BOKEN"), *chkBOKEN[5]);
    E9_4_->DTFC(QStringLiteral("BODAT"), *chkBODAT[5]);
    E9_4_->DTFC(QStringLiteral("BOHH"), *chkBOHH);
    E9_4_->DTFC(QStringLiteral("BOWM"), *chkBOWM);

    E9_5_->DTFC(QStringLiteral("BODAT"), *chkBODAT[6]);
    E9_5_->DTFC(QStringLiteral("BOMS"), *chkBOMS);

    A1_->DTVI(QStringLiteral("SAKT"), SAKT_);
    // A stored section beyond the list is kept as it is; the list shows no choice.
    if (SAKT_ >= 0 && SAKT_ < cboSAKT->ListCount())
        cboSAKT->setListIndex(SAKT_);
    A1_->DTFC(QStringLiteral("BOSNR"), *chkBOSNR);
    A1_->DTFC(QStringLiteral("BOPKTNR"), *chkBOPKTNR);

    ui::FlexGrid& g0 = *msgFLX[0];
    // The rows are filled in the order of I3, and speichern writes the shift columns back by the
    // same key, so each shift returns to the projection it was read from.
    for (int c = 0; c < int(std::size(kVerschiebungen)); ++c)
        A2_->DTFF(utf8(kVerschiebungen[c].feld), g0, QString::number(c), QStringLiteral("I3"));
    if (g0.Enabled()) {
        for (int r = g0.FixedRows(); r < g0.Rows(); ++r) {
            // The kind code is replaced by its word for display, so "2" becomes "ZEP". Text that
            // isn't a number or a code outside the list stays as it is. The column is never
            // written back, so the word doesn't reach the table.
            const QString t = g0.TextMatrix(r, 3);
            bool zahl = false;
            const int code = t.toInt(&zahl);
            if (zahl && code >= 0 && code < int(std::size(kArten)))
                g0.setTextMatrix(r, 3, utf8(kArten[code]));
        }
    }

    ui::FlexGrid& g1 = *msgFLX[1];
    // Column 4 has no field of its own and is skipped here; the block below fills it.
    for (int c = 0; c < int(std::size(kMassstaebe)); ++c)
        if (*kMassstaebe[c].feld)
            A3_->DTFF(utf8(kMassstaebe[c].feld), g1, QString::number(c), QStringLiteral("I4"));
    if (g1.Enabled()) {
        // Label and series label of each gauge, row by row as the grid holds them.
        A3_->INDEX(mini, maxi, an, QStringLiteral("I4"));
        // Both lists are sized to the row count and read by I4, the key the grid was filled by, so
        // entry k belongs to grid row k after the fixed rows.
        QList<QString> ken(an), kenmg(an);
        A3_->DTVTF(QStringLiteral("KEN"), ken, QStringLiteral("I4"));
        A3_->DTVTF(QStringLiteral("KENMG"), kenmg, QStringLiteral("I4"));
        // The loop stops at the shorter of the two, the rows read or the rows in the grid. A gauge
        // "P1" with the series "M2" shows as "P1,M2", the name massstaebePruefen uses in its
        // messages.
        for (int k = 0; k < an && g1.FixedRows() + k < g1.Rows(); ++k)
            g1.setTextMatrix(g1.FixedRows() + k, 4, ken.at(k) + u',' + kenmg.at(k));
    }

    // Needs both the filled axis lists and the bounds from G0, so it runs after all the loading.
    SKALENAUSWAHL();
    LEERPROZEDUR();
}

// Selects the entries that match the stored window. With bounds 50 and 250 the minimum list looks
// for "50" and the difference list for "200". If no entry matches, the list is left without a
// choice and speichern keeps the stored value.
void frmKONTEXT21::SKALENAUSWAHL()
{
    const std::pair<ui::ComboBox*, float> wahl[] = {
        {cboXDIFF, XMAX_ - XMIN_}, {cboXMIN, XMIN_}, {cboYDIFF, YMAX_ - YMIN_}, {cboYMIN, YMIN_}};
    for (const auto& [cbo, wert] : wahl) {
        // The comparison is between texts made by the same conversion as the list entries, so it
        // doesn't matter that the candidates are integers or doubles and the bounds single
        // precision.
        const QString text = Variant(wert).toString();
        for (int i = 0; i < cbo->ListCount(); ++i) {
            if (cbo->List(i) == text) {
                cbo->setListIndex(i);
                break;
            }
        }
    }
}

// ---- events -------------------------------------------------------------------------

void frmKONTEXT21::cboSAKT_Click()
{
    // Text typed into the list chooses nothing.
    if (cboSAKT->ListIndex() >= 0)
        SAKT_ = int16_t(cboSAKT->ListIndex());
}

// Only the first entry can stay chosen: any later one brings the notice and goes back to 0. The
// test for 0 or less also covers a list without a choice and ends a Click raised by the reset, so
// the notice isn't repeated.
void frmKONTEXT21::cboSYMBOLE_Click()
{
    if (cboSYMBOLE->ListIndex() <= 0)
        return;
    ui::MsgBox(QStringLiteral("Die Symboldarstellung ist zur Zeit nur nach ÖNorm B4401 möglich!"), ui::vbOKOnly,
               QStringLiteral("HINWEIS!"));
    cboSYMBOLE->setListIndex(0);
}

// Hides or shows the scale with its label. The text survives hiding and speichern writes it either
// way, but massstaebePruefen checks it only while the box is ticked.
void frmKONTEXT21::chkBOHINC_Click()
{
    const bool an = chkBOHINC->Value() == 1;
    lblVMH->setVisible(an);
    txtVMH->setVisible(an);
}

// Same rule as for the horizontal inclinometers, applied to the vertical scale.
void frmKONTEXT21::chkBOVINC_Click()
{
    const bool an = chkBOVINC->Value() == 1;
    lblVMV->setVisible(an);
    txtVMV->setVisible(an);
}

// Editing is limited to the columns that speichern writes back: 5 to 7 (VTH, VTV, VP) in the
// shifts grid, 6 and 7 (ZM, QM) in the scales grid. Column 5 of the scales grid is the gauge type
// and stays read-only.
bool frmKONTEXT21::editierbar(int Index) const
{
    const int col = msgFLX.at(size_t(Index))->Col();
    return Index == 0 ? col >= 5 && col <= 7 : col >= 6 && col <= 7;
}

// Grid actions leave the axis lists as the user set them.
void frmKONTEXT21::msgFLX_DblClick(int Index)
{
    // A double click has no character to hand over and passes 0; the key handler below passes the
    // character typed.
    if (editierbar(Index))
        FLX_.at(size_t(Index))->BEARBEITEN(0);
}

void frmKONTEXT21::msgFLX_KeyPress(int Index, int KeyAscii)
{
    if (editierbar(Index))
        FLX_.at(size_t(Index))->BEARBEITEN(KeyAscii);
}

void frmKONTEXT21::msgFLX_Click(int Index)
{
    if (editierbar(Index))
        FLX_.at(size_t(Index))->EINFUEGEN(0);
}

void frmKONTEXT21::msgFLX_Scroll(int Index)
{
    // Unlike the click and key handlers, this runs whatever the current column is, because
    // scrolling moves the whole grid and not just the editable cells.
    FLX_.at(size_t(Index))->EINFUEGEN(0);
    FLX_.at(size_t(Index))->BESCHRIFTEN();
}

void frmKONTEXT21::msgFLX_MouseMove(int Index, float X, float Y) { FLX_.at(size_t(Index))->TOOLTIP(X, Y); }
void frmKONTEXT21::picFLX_MouseMove(int Index, float X, float Y) { FLX_.at(size_t(Index))->TOOLTIP(X, Y); }

void frmKONTEXT21::txtFLX_KeyPress(int Index, int KeyAscii)
{
    // While a cell is edited the grid's current column is still that cell's, so the same test
    // applies to keys typed in the text box.
    if (editierbar(Index))
        FLX_.at(size_t(Index))->EINFUEGEN(KeyAscii);
}

// ---- OK and Abbrechen ---------------------------------------------------------------

void frmKONTEXT21::cmdOK_Click()
{
    // The scales are checked before the transaction starts, so a wrong entry costs no database
    // access and leaves the dialog open at the field concerned.
    if (!massstaebePruefen())
        return;
    db::Connection* cnn = data::runState().cnnX;
    if (!cnn)
        return;
    {
        // Everything or nothing: a failed write leaves the tables as they
        // were and the dialog open with what the user set.
        db::Transaction tx(*cnn);
        // Returning here ends the block without a commit, which takes back the steps already
        // written.
        if (!speichern())
            return;
        // A commit that fails returns before the tag is set, so the page isn't told "OK" and the
        // user can try again or cancel.
        try {
            tx.commit();
        } catch (const vb::RuntimeError& e) {
            vb::showErrorBox(QStringLiteral("frmKONTEXT21"),
                             vb::errorBoxText(vb::errorPrefix(englisch()), e.number(), e.description()));
            return;
        }
    }
    // Reached only after the transaction's block has ended; the accessors are let go after that,
    // and the dialog closes last.
    seite_.setTag(QStringLiteral("OK"));
    Form_Unload();
    done(QDialog::Accepted);
}

void frmKONTEXT21::cmdABBRECHEN_Click()
{
    // The empty tag replaces an "OK" that an earlier showing may have left on the page.
    seite_.setTag(QString());
    Form_Unload();
    done(QDialog::Rejected);
}

// QDialog calls this for Escape and for the title bar's close button, so these also clear the tag
// and release the accessors. It doesn't call itself again, because cmdABBRECHEN_Click ends the
// dialog through done.
void frmKONTEXT21::reject() { cmdABBRECHEN_Click(); }

// Stops at the first scale that is no positive number and leads the user to it, in the order blow
// scale, inclinometer scales, then the grid rows from top to bottom.
bool frmKONTEXT21::massstaebePruefen()
{
    struct Fehler {
        int tab;
        QWidget* control;
        QString de, en;
    };
    // Returns false in every case, so a check can report and end in one statement. The tab is
    // switched first because a control on a hidden page can't take the focus.
    auto melden = [&](const Fehler& f) {
        SSTab->setTab(f.tab);
        ui::MsgBox(vb::text(f.de, f.en), ui::vbOKOnly, QStringLiteral("HINWEIS"));
        f.control->setFocus();
        return false;
    };
    // Both conditions count: an empty text fails as no number, while "0" and "-5" are numbers and
    // fail the comparison.
    auto gueltig = [](const QString& text) {
        double w = 0;
        return massstab(text, w) && w > 0;
    };
    const QString de = QStringLiteral(" muss eine Zahl größer als 0 sein!");
    const QString en = QStringLiteral(" must be a number greater than 0!");
    if (!gueltig(txtSM->Text()))
        return melden({2, txtSM, QStringLiteral("Der Schlagmaßstab") + de, QStringLiteral("The blow scale") + en});
    // A hidden scale belongs to inclinometers that are not drawn.
    if (chkBOHINC->Value() == 1 && !gueltig(txtVMH->Text()))
        return melden({3, txtVMH, QStringLiteral("Der Verschiebungsmaßstab der Horizontalinklinometer") + de,
                       QStringLiteral("The displacement scale of horizontal inclinometers") + en});
    if (chkBOVINC->Value() == 1 && !gueltig(txtVMV->Text()))
        return melden({3, txtVMV, QStringLiteral("Der Verschiebungsmaßstab der Vertikalinklinometer") + de,
                       QStringLiteral("The displacement scale of vertical inclinometers") + en});
    ui::FlexGrid& g = *msgFLX[1];
    // A grid that isn't enabled has no gauge rows to check; Form_Load uses the same test before
    // filling in the labels.
    if (!g.Enabled())
        return true;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        const QString name = g.TextMatrix(r, 4);
        // Moves the grid's current cell to the wrong value before reporting, so the user can type
        // the correction at once. The row's label from column 4 goes into the message.
        auto zelle = [&](int col, const QString& was, const QString& what) {
            g.setRow(r);
            g.setCol(col);
            return melden({5, &g, was + QStringLiteral(" der Ganglinie ") + name + de,
                           what + QStringLiteral(" of the hydrograph ") + name + en});
        };
        if (!gueltig(g.TextMatrix(r, 6)))
            return zelle(6, QStringLiteral("Der Zeitmaßstab ZM"), QStringLiteral("The time scale ZM"));
        // Only water quantities are drawn against the quantity scale.
        if (g.TextMatrix(r, 5).trimmed() == QLatin1String("2") && !gueltig(g.TextMatrix(r, 7)))
            return zelle(7, QStringLiteral("Der Wassermengenmaßstab QM"), QStringLiteral("The quantity scale QM"));
    }
    return true;
}

bool frmKONTEXT21::speichern()
{
    // An axis list without a choice keeps its stored value.
    const auto gewaehlt = [](const ui::ComboBox* cbo, const VariantList& werte, float gespeichert) {
        // The position in the list box is used as an index into the value list filled in
        // Form_Load. Without a choice the index is negative and the stored value passed in comes
        // back.
        const int i = cbo->ListIndex();
        return i >= 0 && i < werte.size() ? werte.at(i).toSingle() : gespeichert;
    };
    const float xmin = gewaehlt(cboXMIN, lxmin_, XMIN_);
    // The maximum is always minimum plus difference. With a stored window of 50 to 250 and only
    // the minimum changed to 100, the result is 100 + 200 = 300, so the window moves and keeps its
    // width.
    const float xmax = xmin + gewaehlt(cboXDIFF, lxdiff_, XMAX_ - XMIN_);
    const float ymin = gewaehlt(cboYMIN, lymin_, YMIN_);
    const float ymax = ymin + gewaehlt(cboYDIFF, lydiff_, YMAX_ - YMIN_);

    const QString idobjekt = QStringLiteral("IDOBJEKT");
    const int16_t bild = 21;
    auto s = [](const char* name) { return QString::fromLatin1(name); };
    // Keeps a stored code that Form_Load couldn't show in its list; otherwise the list position is
    // the code.
    const auto code = [](const ui::ComboBox* cbo, int16_t gespeichert) {
        return cbo->ListIndex() >= 0 ? int16_t(cbo->ListIndex()) : gespeichert;
    };
    // Each step stops the rest once a write has failed.
    const std::function<bool()> schritte[] = {
        [&] { return G0_->DFTT(s("MX"), *txtMX, idobjekt, bild); },
        [&] { return G0_->DFTT(s("MY"), *txtMY, idobjekt, bild); },
        [&] { return G0_->DVTS(s("XMIN"), xmin, idobjekt, bild); },
        [&] { return G0_->DVTS(s("XMAX"), xmax, idobjekt, bild); },
        [&] { return G0_->DVTS(s("YMIN"), ymin, idobjekt, bild); },
        [&] { return G0_->DVTS(s("YMAX"), ymax, idobjekt, bild); },
        // The label switch is stored like those of the other tabs.
        [&] { return E9_1_->DFTC(s("BOKEN"), *chkBOKEN[1]); },
        [&] { return E9_1_->DFTC(s("VV"), *chkVV); },
        [&] { return E9_1_->DFTC(s("GWV"), *chkGWV); },
        [&] { return E9_1_->DFTC(s("PROV"), *chkPROV); },
        [&] { return E9_1_->DFTC(s("STSV"), *chkSTSV); },
        [&] { return E9_1_->DFTC(s("TPV"), *chkTPV); },
        [&] { return E9_1_->DFTC(s("KVV"), *chkKVV); },
        [&] { return E9_1_->DFTC(s("BILDV"), *chkBILDV); },
        [&] { return E9_1_->DFTC(s("FDV"), *chkFDV); },
        [&] { return E9_1_->DFTC(s("PRV"), *chkPRV); },
        [&] { return E9_1_->DVTI(s("SYMBOLE"), code(cboSYMBOLE, SYMBOLE_)); },
        [&] { return E9_1_->DVTI(s("FARBEN"), code(cboFARBEN, FARBEN_)); },
        [&] { return E9_2_->DFTC(s("BOKEN"), *chkBOKEN[2]); },
        [&] { return E9_2_->DFTC(s("BODAT"), *chkBODAT[2]); },
        [&] { return E9_2_->DFTT(s("SM"), *txtSM); },
        [&] { return E9_3_->DFTC(s("BOHINC"), *chkBOHINC); },
        [&] { return E9_3_->DFTC(s("BOVINC"), *chkBOVINC); },
        [&] { return E9_3_->DFTC(s("BOKEN"), *chkBOKEN[3]); },
        [&] { return E9_3_->DFTC(s("BODAT"), *chkBODAT[3]); },
        [&] { return E9_3_->DVTI(s("BOV"), int16_t(optBOV[1]->Value() ? 1 : 0)); },
        [&] { return E9_3_->DFTT(s("VMH"), *txtVMH); },
        [&] { return E9_3_->DFTT(s("VMV"), *txtVMV); },
        [&] { return E9_4_->DFTC(s("BOKEN"), *chkBOKEN[5]); },
        [&] { return E9_4_->DFTC(s("BODAT"), *chkBODAT[5]); },
        [&] { return E9_4_->DFTC(s("BOHH"), *chkBOHH); },
        [&] { return E9_4_->DFTC(s("BOWM"), *chkBOWM); },
        [&] { return E9_5_->DFTC(s("BODAT"), *chkBODAT[6]); },
        [&] { return E9_5_->DFTC(s("BOMS"), *chkBOMS); },
        [&] { return A1_->DVTI(s("SAKT"), SAKT_); },
        [&] { return A1_->DFTC(s("BOSNR"), *chkBOSNR); },
        [&] { return A1_->DFTC(s("BOPKTNR"), *chkBOPKTNR); },
        [&] { return A2_->DFTF(s("VTH"), *msgFLX[0], s("5"), s("I3")); },
        [&] { return A2_->DFTF(s("VTV"), *msgFLX[0], s("6"), s("I3")); },
        [&] { return A2_->DFTF(s("VP"), *msgFLX[0], s("7"), s("I3")); },
        [&] { return A3_->DFTF(s("ZM"), *msgFLX[1], s("6"), s("I4")); },
        [&] { return A3_->DFTF(s("QM"), *msgFLX[1], s("7"), s("I4")); },
    };
    // The lambdas run only here, from top to bottom. The first one that returns false ends the
    // loop, and cmdOK_Click then leaves its transaction without a commit.
    for (const auto& schritt : schritte)
        if (!schritt())
            return false;
    return true;
}

// Called from OK, from cancel and from the destructor. Resetting an empty pointer does nothing, so
// the order and number of these calls don't matter. Afterwards no handler may use an editor or an
// accessor.
void frmKONTEXT21::Form_Unload()
{
    for (auto& e : FLX_)
        e.reset();
    for (auto* d : {&G0_, &E3_, &E9_1_, &E9_2_, &E9_3_, &E9_4_, &E9_5_, &A1_, &A2_, &A3_})
        d->reset();
}

// ---- keys and placement -------------------------------------------------------------

bool frmKONTEXT21::Form_KeyDown(int KeyCode, int Shift)
{
    // The codes are Windows virtual key codes: 34 is Page Down and 33 Page Up. The remainder wraps
    // round, so from the last of the seven tabs (6 + 1) % 7 leads back to 0. False lets the key go
    // on to the control.
    if (KeyCode == 34) {
        SSTab->setTab((SSTab->Tab() + 1) % kTabs);
        return false;
    }
    if (KeyCode == 33) {
        // Adding kTabs - 1 steps back by one without a negative operand: from tab 0 the result is
        // the last tab.
        SSTab->setTab((SSTab->Tab() + kTabs - 1) % kTabs);
        return false;
    }
    // Ctrl+S acts as OK; bit 2 of Shift is the Ctrl key. True keeps the letter from reaching the
    // control, also when the check refuses the values and the dialog stays open.
    if (KeyCode == 83 && (Shift & 2)) {
        cmdOK_Click();
        return true;
    }
    if (KeyCode == 27) {
        cmdABBRECHEN_Click();
        return true;
    }
    return false;
}

bool frmKONTEXT21::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // isAncestorOf holds only within one window, so keys in a separate pop-up window, such as an
    // open drop-down list, keep their usual meaning.
    if (!w || (w != this && !isAncestorOf(w)))
        return QDialog::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // A key that a control did not take goes on to its parent: the same key, seen once.
    auto* vorher = qobject_cast<QWidget*>(letzterEmpfaenger_);
    // Qt passes an ignored key event on to the parent as the same object. The address alone
    // wouldn't prove that, since a new event can get the same one; the receiver must also be an
    // ancestor of the previous one. A new key at the same control is therefore handled again.
    if (k == letzteTaste_ && vorher && w != vorher && w->isAncestorOf(vorher))
        return QDialog::eventFilter(watched, event);
    // Remembered before handling, so the key is recognised when it reaches the parent, whatever
    // happens below.
    letzteTaste_ = k;
    letzterEmpfaenger_ = w;
    // The keypad's decimal key types the locale's separator, whatever its own character.
    if (ui::keypadDecimal(watched, k, data::runState().DEZIMALPUNKT))
        return true;
    bool erledigt = false;
    // If the handler raises an error, geschuetzt shows it and erledigt stays false, so the key
    // then takes its normal way.
    geschuetzt([&] { erledigt = Form_KeyDown(ui::keyCode(k), ui::shiftState(int(k->modifiers()))); });
    return erledigt || QDialog::eventFilter(watched, event);
}

void frmKONTEXT21::Form_Resize()
{
    // A minimised window isn't moved. Placing the dialog changes only its position, so it doesn't
    // lead to another resize event.
    if (!isMinimized())
        ui::moveToScreenFraction(*this, 0.6, 0.1);
}

void frmKONTEXT21::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Form_Resize();
}

void frmKONTEXT21::showEvent(QShowEvent* e)
{
    // Placing it again here makes each showing start at the same spot, even when no resize event
    // comes with it.
    QDialog::showEvent(e);
    Form_Resize();
}
