// The record input window: controls, loading, the sibling databases, the
// routing of control events to the grid engines, keys and layout.

#include "input/mdiEINGABE.h"

#include "input/mdiEINGABE_p.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "grid/clsFLX.h"
#include "platform/db/Recordset.h"
#include "platform/sys/Sys.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Label.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHash>
#include <QMap>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>

using vb::Variant;
using vb::VariantList;

namespace eingabe {

const char* const kGeschwister[4] = {"TESKARO", "VUNO", "ZEP", "MILVANE"};
const int kGeschwisterGrid[4] = {1, 2, 3, 5};
const int kGeschwisterTab[4] = {2, 3, 4, 6};
const char* const kTabellen[kTables] = {"E1",   "E2",   "E3",   "E4",   "E5",   "E6",   "E7",
                                        "E8",   "E9_1", "E9_2", "E9_3", "E9_4", "E9_5", "E10"};

void guarded(const std::function<void()>& f)
{
    // The window's handlers have no box of their own; a run-time error in
    // one of them is shown rather than ending the program.
    vb::Guard g(QStringLiteral("mdiEINGABE"), vb::errorPrefix());
    g(f);
}

} // namespace eingabe

using namespace eingabe;

namespace {

struct Spalte {
    double breite;
    const char* t1;
    const char* t2;
    const char* tip;
    int typ;
    const char* format;
    int a;
};

// The column tables of the seven grids. Grids 1 and 2 share their columns;
// their tooltips are set apart below.
const QList<QList<Spalte>>& spalten()
{
    static const QList<QList<Spalte>> s = {
        {
            {12.5, "Schnitt", "Nr.", "Laufende Nummer des Schnittes", 0, "0", 1},
            {15, "Kenn-", "zeichnung", "Kennzeichnung des Schnittes", 0, "", 0},
            {12.5, "Punkt", "Nr.", "Laufende Punktnummer dieses Schnittes", 0, "0", 1},
            {15, "RW", "[m]", "Rechtswert des Punktes", 0, "0.000", 1},
            {15, "HW", "[m]", "Hochwert des Punktes", 0, "0.000", 2},
            {15, "H", "[m]", "Höhe des Punktes", 0, "0.000", 2},
        },
        {
            {12.5, "Lfd.", "Nr.", "Laufende Nummer des ausgewählten Profils", 1, "0", 1},
            {15, "Kenn-", "zeichnung", "Kennzeichnung des Profils", 7, "", 0},
            {20, "Kommentar", "", "Kommentar", 0, "", 0},
            {15, "RW", "[m]", "Rechtswert des Profils", 0, "0.000", 1},
            {15, "HW", "[m]", "Hochwert des Profils", 0, "0.000", 1},
            {15, "H", "[m]", "Höhe des Profils", 0, "0.000", 1},
        },
        {
            {12.5, "Lfd.", "Nr.", "Laufende Nummer der ausgewählten Rammsondierung", 1, "0", 1},
            {15, "Kenn-", "zeichnung", "Kennzeichnung der Rammsondierung", 7, "", 0},
            {20, "Kommentar", "", "Kommentar", 0, "", 0},
            {15, "RW", "[m]", "Rechtswert der Rammsondierung", 0, "0.000", 1},
            {15, "HW", "[m]", "Hochwert der Rammsondierung", 0, "0.000", 1},
            {15, "H", "[m]", "Höhe der Rammsondierung", 0, "0.000", 1},
        },
        {
            {12, "Lfd.", "Nr.", "Laufende Nummer der ausgewählten Inklinometermessung", 1, "0", 1},
            {15, "Kenn-", "zeichnung", "Kennzeichnung der Inklinometermessung", 7, "", 0},
            {10, "Inkl.-", "typ", "0= Horizontalinklinometer, 1=Vertikalinklinometer", 0, "0", 1},
            {20, "Kommentar", "", "Kommentar", 0, "", 0},
            {12, "RW", "[m]", "Rechtswert der Inklinometermessung", 0, "0.000", 1},
            {12, "HW", "[m]", "Hochwert der Inklinometermessung", 0, "0.000", 1},
            {12, "H", "[m]", "Höhe der Inklinometermessung", 0, "0.000", 1},
        },
        {
            {12.5, "Schnitt", "Kennz.", "Schnitt, auf den projiziert wird", 7, "0", 1},
            {12.5, "Seiten-", "Nr.", "Seitennummer, auf die projiziert wird", 7, "0", 1},
            {12.5, "Lfd.", "Nr.", "Laufende Nummer der Projektionen", 0, "0", 1},
            {15, "Kenn-", "zeichnung", "Kennzeichnung (TESKARO / VUNO / ZEP)", 7, "", 0},
            {12.5, "Nr.", "", "Lfd. Nr. aus den Kartenreitern TESKARO, VUNO bzw. ZEP", 7, "0", 1},
        },
        {
            {12, "Gangl.", "Nr.", "Laufende Nummer der Ganglinie", 1, "0", 1},
            {15, "Kenn-", "zeichnung", "Kennzeichnung der Ganglinie", 7, "", 0},
            {10, "Kennz.", "Meßgröße", "Kennzeichnung der ausgewählten Meßgröße der Ganglinie", 7, "", 0},
            {20, "Gangl.-", "typ", "0: hydraulische Höhe, 1: Porenwasserdruck, 2: Wassermenge", 7, "0", 1},
            {12, "Kommentar", "", "Kommentar", 0, "", 0},
            {12, "RW", "[m]", "Rechtswert des Pegelrohres", 0, "0.000", 1},
            {12, "HW", "[m]", "Hochwert des Pegelrohres", 0, "0.000", 1},
            {12, "KOTEP", "[m]", "OK des Pegelrohres", 0, "0.000", 1},
            {12, "KOTEFO", "[m]", "OK des Filterrohres", 0, "0.000", 1},
            {12, "KOTEFU", "[m]", "UK des Filterrohres", 0, "0.000", 1},
        },
        {
            {12.5, "Lfd.", "Nr.", "Laufende Nummer der Punktmarkierung", 1, "0", 1},
            {15, "Kenn-", "zeichnung", "Kennzeichnung der Punktmarkierung", 0, "", 0},
            {20, "Kommentar", "", "Kommentar", 0, "", 0},
            {15, "RW", "[m]", "Rechtswert der Punktmarkierung", 0, "0.000", 1},
            {15, "HW", "[m]", "Hochwert der Punktmarkierung", 0, "0.000", 1},
            {15, "H", "[m]", "Höhe der Punktmarkierung", 0, "0.000", 1},
        },
    };
    return s;
}

const char* const kReiterDe[8] = {"Allgemeine Daten", "Schnitte",     "TESKARO", "VUNO",
                                  "ZEP",              "Projektionen", "MILVANE", "Zusätzliche Punktmarkierungen"};
const char* const kReiterEn[8] = {"General Data", "Sections",    "TESKARO", "VUNO",
                                  "ZEP",          "Projections", "MILVANE", "Point Marks"};

// Design sizes (twips).
constexpr double kTabWidth = 14400;
constexpr double kTabHeight = 8400;
constexpr double kHeaderHeight = 450;

ui::Label* label(QWidget* parent, const QString& name, const QString& caption, double l, double t, double w)
{
    auto* lbl = new ui::Label(parent, name);
    lbl->setCaption(caption);
    ui::placeTwips(lbl, l, t, w, 330);
    return lbl;
}

ui::TextBox* textBox(QWidget* parent, const QString& name, double l, double t, double w, int maxLength = 0)
{
    auto* txt = new ui::TextBox(parent, name);
    if (maxLength > 0)
        txt->setMaxLength(maxLength);
    ui::placeTwips(txt, l, t, w, 405);
    return txt;
}

Variant liste(const QList<Spalte>& cols, const std::function<Variant(const Spalte&)>& f)
{
    VariantList l;
    for (const Spalte& c : cols)
        l.append(f(c));
    return Variant(l);
}

} // namespace

// ---- construction --------------------------------------------------------------

mdiEINGABE::mdiEINGABE(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mdiEINGABE"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(11.25);
    setFont(f);
    buildControls();
    // Key preview: every key passes the window first.
    qApp->installEventFilter(this);
}

mdiEINGABE::~mdiEINGABE()
{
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
    ui::placeTwips(SSTab, 0, 1.5 * kHeaderHeight, kTabWidth, kTabHeight);

    // Tab 0: the plan window in metres and the output kind.
    QWidget* p0 = fraREITER[0];
    struct Box {
        ui::Label** lbl;
        ui::TextBox** txt;
        const char* name;
        const char* caption;
        const char* tip;
        double l, t;
    };
    const Box boxes[] = {
        {&lblRWMIN, &txtRWMIN, "RWMIN", "RWMIN [m]", "minimaler Rechtswert", 300, 450},
        {&lblRWMAX, &txtRWMAX, "RWMAX", "RWMAX [m]", "maximaler Rechtswert", 300, 1050},
        {&lblHWMIN, &txtHWMIN, "HWMIN", "HWMIN [m]", "minimaler Hochwert", 5000, 450},
        {&lblHWMAX, &txtHWMAX, "HWMAX", "HWMAX [m]", "maximaler Hochwert", 5000, 1050},
    };
    for (const Box& b : boxes) {
        const QString n = QString::fromLatin1(b.name);
        *b.lbl = label(p0, QStringLiteral("lbl") + n, QString::fromUtf8(b.caption), b.l, b.t + 45, 1400);
        *b.txt = textBox(p0, QStringLiteral("txt") + n, b.l + 1450, b.t, 2200);
        (*b.lbl)->setToolTip(QString::fromUtf8(b.tip));
        (*b.txt)->setToolTip(QString::fromUtf8(b.tip));
    }
    lblBOS = label(p0, QStringLiteral("lblBOS"), QStringLiteral("Ausgabe:"), 300, 1845, 1400);
    QFont bold = lblBOS->font();
    bold.setBold(true);
    lblBOS->setFont(bold);
    cboBOS = new ui::ComboBox(p0, QStringLiteral("cboBOS"), 2);
    cboBOS->AddItem(QStringLiteral("Grundriß"));
    cboBOS->AddItem(QStringLiteral("Grundriß und Schnitt"));
    cboBOS->setListIndex(-1);
    ui::placeTwips(cboBOS, 1750, 1800, 3000, 405);
    connect(cboBOS, &ui::ComboBox::Click, this, [this] { guarded([this] { cboBOS_Click(); }); });

    // Tabs 1 to 7: a grid with its editors and four row buttons at its right.
    const char* const captions[4] = {"Zeile einfügen", "Zeile entfernen", "Kopieren", "Einfügen"};
    std::array<QWidget*, kGrids>* buttons[4] = {&cmdH, &cmdW, &cmdK, &cmdE};
    const char* const names[4] = {"cmdH", "cmdW", "cmdK", "cmdE"};
    for (int i = 0; i < kGrids; ++i) {
        QWidget* page = fraREITER[i + 1];
        msgFLX[i] = new ui::FlexGrid(page, ui::arrayName(QStringLiteral("msgFLX"), i));
        msgFLX[i]->setCols(int(spalten().at(i).size()));
        ui::placeTwips(msgFLX[i], 120, 120, 11700, 7500);
        txtFLX[i] = new ui::TextBox(page, ui::arrayName(QStringLiteral("txtFLX"), i));
        txtFLX[i]->setFrame(false);
        cboFLX[i] = new ui::ComboBox(page, ui::arrayName(QStringLiteral("cboFLX"), i));
        picFLX[i] = new ui::PictureBox(page);
        picFLX[i]->setObjectName(ui::arrayName(QStringLiteral("picFLX"), i));
        for (int b = 0; b < 4; ++b) {
            auto* cmd = new QPushButton(QString::fromUtf8(captions[b]), page);
            cmd->setObjectName(ui::arrayName(QString::fromLatin1(names[b]), i));
            ui::placeTwips(cmd, 12000, 120 + b * 540, 2100, 450);
            (*buttons[b])[i] = cmd;
        }

        ui::FlexGrid* g = msgFLX[i];
        connect(g, &ui::FlexGrid::DblClick, this, [this, i] { guarded([&] { msgFLX_DblClick(i); }); });
        connect(g, &ui::FlexGrid::KeyPress, this, [this, i](int k) { guarded([&] { msgFLX_KeyPress(i, k); }); });
        connect(g, &ui::FlexGrid::Click, this, [this, i] { guarded([&] { msgFLX_Click(i); }); });
        connect(g, &ui::FlexGrid::Scroll, this, [this, i] { guarded([&] { msgFLX_Scroll(i); }); });
        connect(g, &ui::FlexGrid::MouseDown, this, [this, i](int b, int s, double x, double y) {
            guarded([&] { msgFLX_MouseDown(i, b, s, float(x), float(y)); });
        });
        connect(g, &ui::FlexGrid::MouseUp, this, [this, i](int b, int s, double x, double y) {
            guarded([&] { msgFLX_MouseUp(i, b, s, float(x), float(y)); });
        });
        connect(g, &ui::FlexGrid::MouseMove, this, [this, i](int b, int s, double x, double y) {
            guarded([&] { msgFLX_MouseMove(i, b, s, float(x), float(y)); });
        });
        connect(picFLX[i], &ui::PictureBox::MouseMove, this, [this, i](int b, int s, double x, double y) {
            guarded([&] { picFLX_MouseMove(i, b, s, float(x), float(y)); });
        });
        connect(txtFLX[i], &ui::TextBox::KeyPress, this,
                [this, i](int k) { guarded([&] { txtFLX_KeyPress(i, k); }); });
        connect(static_cast<QPushButton*>(cmdH[i]), &QPushButton::clicked, this,
                [this, i] { guarded([&] { cmdH_Click(i); }); });
        connect(static_cast<QPushButton*>(cmdW[i]), &QPushButton::clicked, this,
                [this, i] { guarded([&] { cmdW_Click(i); }); });
        connect(static_cast<QPushButton*>(cmdK[i]), &QPushButton::clicked, this,
                [this, i] { guarded([&] { cmdK_Click(i); }); });
        connect(static_cast<QPushButton*>(cmdE[i]), &QPushButton::clicked, this,
                [this, i] { guarded([&] { cmdE_Click(i); }); });
    }
    ui::resizeTwips(this, kTabWidth + 600, kTabHeight + 3 * kHeaderHeight);
}

// ---- loading -----------------------------------------------------------------------

void mdiEINGABE::Form_Load()
{
    guarded([this] {
        const data::RunState& state = data::runState();
        SPRACHE_ = state.SPRACHE;
        if (SPRACHE_ == 1) {
            for (int n = 0; n < kTabs; ++n)
                SSTab->setTabCaption(n, QString::fromUtf8(kReiterEn[n]));
        }
        for (int i = 0; i < kGrids; ++i)
            setUpGrid(i);
        for (int t = 0; t < kTables; ++t) {
            DT_[t] = std::make_unique<clsDATEN>();
            DT_[t]->ETABELLE(QString::fromLatin1(kTabellen[t]));
        }
        ART_ = QStringList{QStringLiteral("Keine")};
        FLX_[4]->setELCBO(3, Variant(VariantList{}));
        for (int g = 0; g < 4; ++g)
            readSibling(Geschwister(g));
        ART_ << QStringLiteral("Punktmarken");
        VariantList arten;
        for (const QString& a : ART_)
            arten.append(Variant(a));
        FLX_[4]->setELCBO(3, Variant(arten));
        SSTab->setTab(0);
    });
}

void mdiEINGABE::setUpGrid(int i)
{
    const QList<Spalte>& cols = spalten().at(i);
    FLX_[i] = std::make_unique<clsFLX>();
    clsFLX& e = *FLX_[i];
    e.setEFLX(msgFLX[i]);
    e.setETXT(txtFLX[i]);
    e.setEPIC(picFLX[i]);
    e.setECBO(cboFLX[i]);
    e.setELSB(liste(cols, [](const Spalte& c) { return Variant(c.breite); }));
    e.setELST1(liste(cols, [](const Spalte& c) { return Variant(QString::fromUtf8(c.t1)); }));
    e.setELST2(liste(cols, [](const Spalte& c) { return Variant(QString::fromUtf8(c.t2)); }));
    e.setELSTTT(liste(cols, [](const Spalte& c) { return Variant(QString::fromUtf8(c.tip)); }));
    e.setELSTYP(liste(cols, [](const Spalte& c) { return Variant(int16_t(c.typ)); }));
    e.setELFORMAT(liste(cols, [](const Spalte& c) { return Variant(QString::fromUtf8(c.format)); }));
    e.setELA(liste(cols, [](const Spalte& c) { return Variant(int16_t(c.a)); }));
    e.SCHRIFTEINSTELLUNGEN(QString(), 11, false, false, false, 0);
    e.BESCHRIFTEN();
    // A new record starts with empty grids: one blank row, switched off
    // until a row is inserted.
    msgFLX[i]->setBackColor(msgFLX[i]->BackColorFixed());
    msgFLX[i]->setEnabled(false);
    if (i == 5)
        e.setELCBO(3, Variant(VariantList{Variant(int16_t(0)), Variant(int16_t(1)), Variant(int16_t(2))}));
}

void mdiEINGABE::readSibling(Geschwister g)
{
    const QString name = QString::fromLatin1(kGeschwister[g]);
    MDB_[g] = std::make_unique<clsDATEN>();
    clsDATEN& acc = *MDB_[g];
    bool available = false;
    acc.EMDB(name, available);
    acc.ESPID(QString());
    acc.ETABELLE(QStringLiteral("E1"));
    if (available) {
        // A file that opens but cannot be read (no E1, damaged) counts as
        // missing: its tab is switched off and the user is told once.
        try {
            QList<int32_t> ids;
            QList<QString> kens;
            if (g == ZEP) {
                ZEPE2_ = std::make_unique<clsDATEN>();
                ZEPE2_->ETABELLE(QStringLiteral("E2"));
                ZEPE2_->EMDB(name);
                ZEPE3_ = std::make_unique<clsDATEN>();
                ZEPE3_->ETABELLE(QStringLiteral("E3"));
                ZEPE3_->EMDB(name);
                probe(*ZEPE2_, QStringLiteral("SELECT [ID],[ITYP] FROM [E2] WHERE [ID]=-1"));
                probe(*ZEPE3_, QStringLiteral("SELECT [ID],[MNR],[KONA],[KOOB],[KOV] FROM [E3] WHERE [ID]=-1"));
            }
            probe(acc, g == TESKARO || g == VUNO
                           ? QStringLiteral("SELECT [ID],[KEN],[RW],[HW],[H] FROM [E1] WHERE [ID]=-1")
                           : QStringLiteral("SELECT [ID],[KEN] FROM [E1] WHERE [ID]=-1"));
            acc.LID(ids);
            acc.LKEN(kens);
            if (ids.size() != kens.size())
                vb::raise(vb::errSubscript);
            ID_[g] = ids;
            KEN_[g] = QStringList(kens);
            if (g == MILVANE)
                readSeries();
        } catch (const vb::RuntimeError& e) {
            available = false;
            ID_[g].clear();
            KEN_[g].clear();
            REIHEN_.clear();
            if (g == ZEP) {
                ZEPE2_.reset();
                ZEPE3_.reset();
            }
            if (g == MILVANE)
                MILE9_.reset();
            ui::MsgBox(vb::errorBoxText(vb::errorPrefix(SPRACHE_ == 1), e.number(), e.description()),
                       ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Datenzugriff - Datenbank ") + name);
        }
    }
    BOMDB_[g] = available;
    if (available) {
        VariantList choices;
        for (const QString& k : KEN_[g])
            choices.append(Variant(k));
        FLX_[kGeschwisterGrid[g]]->setELCBO(1, Variant(choices));
        ART_ << name;
    } else {
        MDB_[g].reset();
        SSTab->setTabEnabled(kGeschwisterTab[g], false);
    }
}

void mdiEINGABE::readSeries()
{
    MILE9_ = std::make_unique<clsDATEN>();
    clsDATEN& e9 = *MILE9_;
    e9.ETABELLE(QStringLiteral("E9"));
    bool opened = false;
    e9.EMDB(QStringLiteral("MILVANE"), opened);
    if (!opened)
        vb::raise(vb::errInvalidCall, QStringLiteral("MILVANE.mdb"));
    e9.ESPID(QString());
    // One pass over the series rows: per record the labels by series number
    // 0 .. its highest, empty where a number has no series (the first row of
    // a number counts); a record without series gets one empty entry. No
    // series at all: no table.
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [ID],[I2],[KENMG] FROM [E9] ORDER BY [ID],[I2]"), *e9.connection());
    REIHEN_.clear();
    if (rs.isEOF())
        return;
    QHash<int32_t, QMap<int, QString>> byId;
    for (; !rs.isEOF(); rs.MoveNext()) {
        const Variant i2 = rs.field(1);
        if (i2.isNull() || rs.field(0).isNull())
            continue;
        const int v = i2.toInteger();
        if (v < 0)
            continue;
        QMap<int, QString>& m = byId[rs.field(0).toLong()];
        if (!m.contains(v)) {
            const Variant ken = rs.field(2);
            m.insert(v, ken.isNull() ? QString() : ken.toString());
        }
    }
    for (const int32_t id : ID_[MILVANE]) {
        const QMap<int, QString> m = byId.value(id);
        const int hi = m.isEmpty() ? 0 : m.lastKey();
        QStringList labels;
        for (int v = 0; v <= hi; ++v)
            labels << m.value(v);
        REIHEN_ << labels;
    }
}

// A table of a sibling database that is not there, or not readable, fails
// here rather than in the middle of a completion.
void mdiEINGABE::probe(const clsDATEN& acc, const QString& sql)
{
    db::Recordset rs;
    if (!acc.connection())
        vb::raise(vb::errObjectNotSet);
    rs.open(sql, *acc.connection());
    rs.close();
}

// ---- unloading ---------------------------------------------------------------------

void mdiEINGABE::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    for (auto& e : FLX_)
        e.reset();
    for (auto& a : DT_)
        a.reset();
    for (auto& a : MDB_)
        a.reset();
    ZEPE2_.reset();
    ZEPE3_.reset();
    MILE9_.reset();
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
    if (Index == 4 || Index == 5)
        AUSWAHLLISTEN(Index);
    FLX_.at(Index)->BEARBEITEN(0);
    ERGAENZEN();
}

void mdiEINGABE::msgFLX_KeyPress(int Index, int KeyAscii)
{
    FLX_.at(Index)->BEARBEITEN(KeyAscii);
    ERGAENZEN();
}

void mdiEINGABE::msgFLX_Click(int Index)
{
    FLX_.at(Index)->EINFUEGEN(0);
    ERGAENZEN();
}

void mdiEINGABE::msgFLX_MouseDown(int Index, int, int, float X, float)
{
    FLX_.at(Index)->BEARBEITEN(-2, X);
}

void mdiEINGABE::msgFLX_MouseUp(int Index, int, int, float, float) { FLX_.at(Index)->EINFUEGEN(-2); }

void mdiEINGABE::msgFLX_MouseMove(int Index, int, int, float X, float Y) { FLX_.at(Index)->TOOLTIP(X, Y); }

void mdiEINGABE::picFLX_MouseMove(int Index, int, int, float X, float Y) { FLX_.at(Index)->TOOLTIP(X, Y); }

void mdiEINGABE::msgFLX_Scroll(int Index)
{
    FLX_.at(Index)->EINFUEGEN(0);
    ERGAENZEN();
    FLX_.at(Index)->BESCHRIFTEN();
}

void mdiEINGABE::txtFLX_KeyPress(int Index, int KeyAscii)
{
    FLX_.at(Index)->EINFUEGEN(KeyAscii);
    if (KeyAscii == 13)
        ERGAENZEN();
}

void mdiEINGABE::cmdH_Click(int Index)
{
    FLX_.at(Index)->EINFUEGEN(0);
    FLX_.at(Index)->ZEILEEINFUEGEN();
    ERGAENZEN();
}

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
    QWidget* f = QApplication::focusWidget();
    for (int i = 0; i < kGrids; ++i)
        if (f && f == msgFLX[i])
            return i;
    return -1;
}

void mdiEINGABE::Form_KeyDown(int KeyCode, int Shift)
{
    // Quit and save unload this window: they run once the key has been
    // handled, not from inside its handling.
    if (KeyCode == 81 && (Shift & 4)) {
        QMetaObject::invokeMethod(
            qApp,
            [] {
                if (data::runState().mnuBEENDEN_Click)
                    data::runState().mnuBEENDEN_Click();
            },
            Qt::QueuedConnection);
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
        QMetaObject::invokeMethod(
            qApp,
            [self = QPointer<mdiEINGABE>(this)] {
                if (self && self->saving())
                    return;
                if (data::runState().stbMAIN_PanelClick)
                    data::runState().stbMAIN_PanelClick(8);
            },
            Qt::QueuedConnection);
    } else if (KeyCode == 86) {
        if (grid >= 0)
            FLX_.at(grid)->EINFUEGEN(-1);
    }
}

bool mdiEINGABE::keypadDecimal(QObject* receiver, QKeyEvent* e)
{
    if (!(e->modifiers() & Qt::KeypadModifier) || (e->key() != Qt::Key_Period && e->key() != Qt::Key_Comma))
        return false;
    QString sep = data::runState().DEZIMALPUNKT;
    if (sep.isEmpty())
        sep = QString(sys::decimalSeparator());
    // The key types the locale's separator instead of its own character.
    const int key = sep == QStringLiteral(",") ? Qt::Key_Comma : Qt::Key_Period;
    QKeyEvent replaced(e->type(), key, e->modifiers() & ~Qt::KeypadModifier, sep, e->isAutoRepeat(), e->count());
    QCoreApplication::sendEvent(receiver, &replaced);
    return true;
}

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
            QWidget* modal = QApplication::activeModalWidget();
            if (!(modal && w && (modal == w || modal->isAncestorOf(w))))
                return true;
            break;
        }
        default:
            break;
        }
    }
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(watched, event);

    if (t == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // A key that a child did not take goes on to its parent: it is the
        // same key, seen once.
        if (k == lastKey_ && lastKeyReceiver_ && w != lastKeyReceiver_ && w->isAncestorOf(lastKeyReceiver_))
            return QWidget::eventFilter(watched, event);
        lastKey_ = k;
        lastKeyReceiver_ = w;
        if (keypadDecimal(watched, k))
            return true;
        const int code = ui::keyCode(k);
        const int shift = ui::shiftState(int(k->modifiers()));
        guarded([&] { Form_KeyDown(code, shift); });
    } else if (t == QEvent::FocusOut && watched == txtKEN && !validating_) {
        QWidget* next = QApplication::focusWidget();
        if (next && next != txtKEN && isAncestorOf(next)) {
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
    if (window()->isMinimized() || (parentWidget() && parentWidget()->isMinimized()))
        return;
    const double h = ui::heightTwips(fraKEN);
    const double top = 1.5 * h;
    const double left = (ui::widthTwips(this) - ui::widthTwips(SSTab)) / 2;
    ui::moveTwips(SSTab, left, top);
    ui::moveTwips(fraKEN, left, top - 1.15 * h);
}
