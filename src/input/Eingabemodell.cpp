// The grids of the record input model and the sibling databases, as both
// the record input window and the input graphics window build them.

#include "input/Eingabemodell.h"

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
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QPushButton>

using vb::Variant;
using vb::VariantList;

namespace input {

namespace {

// The outer index is the grid number 0 to 6, the inner one the column number. Other code here
// addresses columns by position, such as the choice lists for column 1 of grids 1, 2, 3 and 5 and
// column 3 of grid 5, so inserting or moving an entry means changing those places as well.
const QList<QList<Spalte>>& eingabeSpalten()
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

// The input graphics window's tables: narrower comment columns, its own
// inclinometer columns and two tooltips of its own.
QList<QList<Spalte>> grafikSpalten()
{
    // Works on a copy, so the input window's tables stay as they are. The changes go by position
    // and have to follow when columns move in the base table.
    QList<QList<Spalte>> s = eingabeSpalten();
    s[1][2].breite = 12;
    s[1][2].tip = "Kommentardes Profils";
    s[2][2].breite = 12;
    const double breiten[7] = {12.5, 15, 12, 12, 15, 15, 15};
    // Sets all seven widths of grid 3, so that grid must keep at least seven columns.
    for (int c = 0; c < 7; ++c)
        s[3][c].breite = breiten[c];
    // Replaces the whole entry, width included, so the 12 here overrides the value from breiten.
    s[3][2] = {12, "Inkl.-", "typ", "0=Horizontalinklinometer, 1=Vertikalinklinometer", 0, "", 0};
    s[3][3].format = "0";
    s[3][3].a = 1;
    return s;
}

// Builds one list with an entry per column in table order, so the lists handed to an engine run in
// parallel and the same index means the same column in each.
Variant liste(const QList<Spalte>& cols, const std::function<Variant(const Spalte&)>& f)
{
    VariantList l;
    for (const Spalte& c : cols)
        l.append(f(c));
    return Variant(l);
}

// Indexed by Geschwister, so the order must match that enum. The name serves as the database's
// name, as the entry in ART_ and in the title of the error box.
const char* const kNamen[4] = {"TESKARO", "VUNO", "ZEP", "MILVANE"};
// The grid that offers each sibling's labels, also indexed by Geschwister: the first three go to
// grids 1 to 3, MILVANE to grid 5.
const int kGitter[4] = {1, 2, 3, 5};

} // namespace

// Both tables are static and live until the program ends, so callers may keep references to them
// or to single columns. The graphics table is derived on the first call, whichever window asks.
const QList<QList<Spalte>>& spalten(Fenster f)
{
    static const QList<QList<Spalte>> grafik = grafikSpalten();
    return f == Fenster::Grafik ? grafik : eingabeSpalten();
}

// Each entry of f.lbl and f.txt has to point at a live pointer variable of the caller, which
// receives the new control. The order of the entries is fixed by the captions: RWMIN, RWMAX,
// HWMIN, HWMAX.
void ausdehnungsfelderBauen(QWidget* parent, const Ausdehnungsfelder& f)
{
    static const char* const captions[4] = {"RWMIN [m]", "RWMAX [m]", "HWMIN [m]", "HWMAX [m]"};
    static const char* const tips[4] = {"minimaler Rechtswert", "maximaler Rechtswert", "minimaler Hochwert",
                                        "maximaler Hochwert"};
    for (int k = 0; k < 4; ++k) {
        const QString n = QString::fromLatin1(f.name[k]);
        auto* lbl = new ui::Label(parent, QStringLiteral("lbl") + n);
        lbl->setCaption(QString::fromLatin1(captions[k]));
        // Centres the label on its box: with a box 300 high and a label 200 high it sits 50 below
        // the box's top.
        ui::placeTwips(lbl, f.left[k], f.top[k] + (f.boxHoehe - f.labelHoehe) / 2, f.labelBreite, f.labelHoehe);
        auto* txt = new ui::TextBox(parent, QStringLiteral("txt") + n);
        ui::placeTwips(txt, f.left[k] + f.boxAbstand, f.top[k], f.boxBreite, f.boxHoehe);
        lbl->setToolTip(QString::fromLatin1(tips[k]));
        txt->setToolTip(QString::fromLatin1(tips[k]));
        *f.lbl[k] = lbl;
        *f.txt[k] = txt;
    }
}

void Eingabemodell::beendenNachTaste()
{
    // The lambda holds the commands object and not this, because the window may already be gone
    // when the call runs.
    sys::later([&b = befehle_] { b.mnuBEENDEN_Click(); });
}

Eingabemodell::Eingabemodell(Hauptbefehle& befehle) : befehle_(befehle) {}

// Defined here because the header only declares clsFLX and clsDATEN, and the unique_ptr members
// need the complete types to delete them.
Eingabemodell::~Eingabemodell() = default;

// Empty defaults for the two button events: a window overrides them only if it needs them, unlike
// the pure virtual handlers.
void Eingabemodell::msgFLX_MouseDown(int, int, int, float, float) {}

void Eingabemodell::msgFLX_MouseUp(int, int, int, float, float) {}

// Has to run before gitterEinrichten for the same grid, which hands these controls to the engine.
// The controls are children of page and the arrays keep plain pointers, so deleting the page
// leaves those pointers stale.
void Eingabemodell::gitterBauen(int i, Fenster f, QWidget* page, QObject* context, const GitterLage& lage)
{
    msgFLX[i] = new ui::FlexGrid(page, ui::arrayName(QStringLiteral("msgFLX"), i));
    // The column count comes from the same table that later supplies titles and widths, so both
    // methods must be given the same window f.
    msgFLX[i]->setCols(int(spalten(f).at(i).size()));
    ui::placeTwips(msgFLX[i], lage.gridLeft, lage.gridTop, lage.gridWidth, lage.gridHeight);
    // The text box, combo box and header picture get no position here, unlike the grid and the
    // buttons.
    txtFLX[i] = new ui::TextBox(page, ui::arrayName(QStringLiteral("txtFLX"), i));
    txtFLX[i]->setFrame(false);
    cboFLX[i] = new ui::ComboBox(page, ui::arrayName(QStringLiteral("cboFLX"), i));
    picFLX[i] = new ui::PictureBox(page);
    picFLX[i]->setObjectName(ui::arrayName(QStringLiteral("picFLX"), i));
    const char* const captions[2] = {"Zeile einfügen", "Zeile entfernen"};
    std::array<QWidget*, kGrids>* buttons[2] = {&cmdH, &cmdW};
    const char* const names[2] = {"cmdH", "cmdW"};
    // Pass 0 makes the insert button, stored in cmdH, and pass 1 the remove button, stored in
    // cmdW, one buttonStep further down.
    for (int b = 0; b < 2; ++b) {
        auto* cmd = new QPushButton(QString::fromUtf8(captions[b]), page);
        cmd->setObjectName(ui::arrayName(QString::fromLatin1(names[b]), i));
        ui::placeTwips(cmd, lage.buttonLeft, lage.buttonTop + b * lage.buttonStep, lage.buttonWidth, lage.buttonHeight);
        (*buttons[b])[i] = cmd;
    }

    ui::FlexGrid* g = msgFLX[i];
    // Every handler runs inside ereignis, where a run-time error becomes a message box instead of
    // escaping through Qt's signal delivery. The connections end with context, but the lambdas use
    // this, so the model must live as long as events can arrive.
    QObject::connect(g, &ui::FlexGrid::DblClick, context, [this, i] { ereignis([&] { msgFLX_DblClick(i); }); });
    QObject::connect(g, &ui::FlexGrid::KeyPress, context,
                     [this, i](int k) { ereignis([&] { msgFLX_KeyPress(i, k); }); });
    QObject::connect(g, &ui::FlexGrid::Click, context, [this, i] { ereignis([&] { msgFLX_Click(i); }); });
    QObject::connect(g, &ui::FlexGrid::Scroll, context, [this, i] { ereignis([&] { msgFLX_Scroll(i); }); });
    // The grid reports positions as double while the handlers take float, hence the conversions
    // here and below.
    QObject::connect(g, &ui::FlexGrid::MouseDown, context, [this, i](int b, int s, double x, double y) {
        ereignis([&] { msgFLX_MouseDown(i, b, s, float(x), float(y)); });
    });
    QObject::connect(g, &ui::FlexGrid::MouseUp, context, [this, i](int b, int s, double x, double y) {
        ereignis([&] { msgFLX_MouseUp(i, b, s, float(x), float(y)); });
    });
    QObject::connect(g, &ui::FlexGrid::MouseMove, context, [this, i](int b, int s, double x, double y) {
        ereignis([&] { msgFLX_MouseMove(i, b, s, float(x), float(y)); });
    });
    QObject::connect(picFLX[i], &ui::PictureBox::MouseMove, context, [this, i](int b, int s, double x, double y) {
        ereignis([&] { picFLX_MouseMove(i, b, s, float(x), float(y)); });
    });
    QObject::connect(txtFLX[i], &ui::TextBox::KeyPress, context,
                     [this, i](int k) { ereignis([&] { txtFLX_KeyPress(i, k); }); });
    // cmdH and cmdW hold plain QWidget pointers, so the button type has to be restored for the
    // clicked signal. The cast is right because the loop above stores nothing but QPushButton
    // objects.
    QObject::connect(static_cast<QPushButton*>(cmdH[i]), &QPushButton::clicked, context,
                     [this, i] { ereignis([&] { cmdH_Click(i); }); });
    QObject::connect(static_cast<QPushButton*>(cmdW[i]), &QPushButton::clicked, context,
                     [this, i] { ereignis([&] { cmdW_Click(i); }); });
}

// The order matters: controls first, then the lists, then the fonts, whose setup sizes the header
// row by the second title list, and the titles last, as they need the lists as well as the fonts.
// A second call for the same grid replaces its engine, and choice lists given to the old one must
// be set again.
void Eingabemodell::gitterEinrichten(int i, Fenster f, double schriftgroesse)
{
    const QList<Spalte>& cols = spalten(f).at(i);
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
    // The empty name selects Arial, and colour 0 is the text colour.
    e.SCHRIFTEINSTELLUNGEN(QString(), float(schriftgroesse), false, false, false, 0);
    e.BESCHRIFTEN();
    // Grid 5 holds the time series; its column 3 takes one of the three kinds 0, 1 and 2 that the
    // column's tooltip explains.
    if (i == 5)
        e.setELCBO(3, Variant(VariantList{Variant(int16_t(0)), Variant(int16_t(1)), Variant(int16_t(2))}));
}

// The engine of the sibling's grid must exist already, since the labels go straight into it on
// success. Call it once per sibling: each success appends the name to ART_. A database reported as
// not available gives false without a message; the box appears only when reading fails after
// opening.
bool Eingabemodell::geschwisterLesen(Geschwister g, bool englisch)
{
    const QString name = QString::fromLatin1(kNamen[g]);
    MDB_[g] = std::make_unique<clsDATEN>();
    clsDATEN& acc = *MDB_[g];
    bool available = false;
    acc.EMDB(name, available);
    acc.ESPID(QString());
    acc.ETABELLE(QStringLiteral("E1"));
    if (available) {
        // A file that opens but cannot be read (no E1, damaged) counts as
        // missing, and the user is told once.
        try {
            // Read into locals first, so ID_ and KEN_ are filled only once both lists have arrived
            // and fit together.
            QList<int32_t> ids;
            QList<QString> kens;
            if (g == ZEP) {
                ZEPE2_ = std::make_unique<clsDATEN>();
                ZEPE2_->ETABELLE(QStringLiteral("E2"));
                ZEPE2_->EMDB(name);
                ZEPE3_ = std::make_unique<clsDATEN>();
                ZEPE3_->ETABELLE(QStringLiteral("E3"));
                ZEPE3_->EMDB(name);
                // Asking for ID -1 makes the database check the table and column names without
                // reading through the records. The accessors for E2 and E3 are needed only for
                // ZEP.
                probe(*ZEPE2_, QStringLiteral("SELECT [ID],[ITYP] FROM [E2] WHERE [ID]=-1"));
                probe(*ZEPE3_, QStringLiteral("SELECT [ID],[MNR],[KONA],[KOOB],[KOV] FROM [E3] WHERE [ID]=-1"));
            }
            // TESKARO and VUNO must also have the coordinates RW, HW and H; for ZEP and MILVANE
            // the number and label are enough.
            probe(acc, g == TESKARO || g == VUNO
                           ? QStringLiteral("SELECT [ID],[KEN],[RW],[HW],[H] FROM [E1] WHERE [ID]=-1")
                           : QStringLiteral("SELECT [ID],[KEN] FROM [E1] WHERE [ID]=-1"));
            acc.LID(ids);
            acc.LKEN(kens);
            // Entry n of one list belongs to entry n of the other, so unequal lengths are treated
            // as an unreadable database through the handler below.
            if (ids.size() != kens.size())
                vb::raise(vb::errSubscript);
            ID_[g] = ids;
            KEN_[g] = QStringList(kens);
            // Runs after ID_ is filled, because readSeries walks that list. An error raised in it
            // rejects the whole of MILVANE, not just its series.
            if (g == MILVANE)
                readSeries();
        } catch (const vb::RuntimeError& e) {
            // Undoes whatever this call has filled so far, so that a failed sibling looks the same
            // as a missing one apart from the message.
            available = false;
            ID_[g].clear();
            KEN_[g].clear();
            if (g == ZEP) {
                ZEPE2_.reset();
                ZEPE3_.reset();
            }
            if (g == MILVANE) {
                REIHEN_.clear();
                MILE9_.reset();
            }
            ui::MsgBox(vb::errorBoxText(vb::errorPrefix(englisch), e.number(), e.description()),
                       ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Datenzugriff - Datenbank ") + name);
        }
    }
    // Set on both outcomes, so a later failure also clears an earlier true.
    BOMDB_[g] = available;
    if (available) {
        // The choices keep the order of KEN_ and therefore of ID_: position n in the list stands
        // for the record ID_[g][n].
        VariantList choices;
        for (const QString& k : KEN_[g])
            choices.append(Variant(k));
        FLX_[kGitter[g]]->setELCBO(1, Variant(choices));
        ART_ << name;
    } else {
        // The accessor was created before anything was known about the file, so it has to be
        // dropped again here.
        MDB_[g].reset();
    }
    return available;
}

void Eingabemodell::readSeries()
{
    MILE9_ = std::make_unique<clsDATEN>();
    clsDATEN& e9 = *MILE9_;
    e9.ETABELLE(QStringLiteral("E9"));
    bool opened = false;
    e9.EMDB(QStringLiteral("MILVANE"), opened);
    // Caught in geschwisterLesen, which reports it and clears the half-built state.
    if (!opened)
        vb::raise(vb::errInvalidCall, QStringLiteral("MILVANE.mdb"));
    e9.ESPID(QString());
    // One pass over the series rows: per record the labels by series number
    // 0 .. its highest, empty where a number has no series (the first row of
    // a number counts); a record without series gets one empty entry. No
    // series at all: no table.
    db::Recordset rs;
    // Sorting by number within a record keeps the rows of one series together, but the result does
    // not depend on it except for which of several equal rows comes first.
    rs.open(QStringLiteral("SELECT [ID],[I2],[KENMG] FROM [E9] ORDER BY [ID],[I2]"), *e9.connection());
    REIHEN_.clear();
    if (rs.isEOF())
        return;
    // The inner map is sorted by series number, which is what makes lastKey the highest one.
    QHash<int32_t, QMap<int, QString>> byId;
    for (; !rs.isEOF(); rs.MoveNext()) {
        const Variant i2 = rs.field(1);
        // Rows without a record or series number, and those with a negative number, are passed
        // over; a missing label still counts as a series, with empty text.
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
    // Follows ID_, so REIHEN_[n] belongs to record ID_[MILVANE][n]. Rows numbered 0 "A", 2 "C" and
    // 2 "D" give the labels "A", "" and "C".
    for (const int32_t id : ID_[MILVANE]) {
        const QMap<int, QString> m = byId.value(id);
        // lastKey may not be called on an empty map. With 0 instead, the loop below runs once and
        // gives a record without series its single empty label.
        const int hi = m.isEmpty() ? 0 : m.lastKey();
        QStringList labels;
        for (int v = 0; v <= hi; ++v)
            labels << m.value(v);
        REIHEN_ << labels;
    }
}

// A table of a sibling database that is not there, or not readable, fails
// here rather than in the middle of a completion.
void Eingabemodell::probe(const clsDATEN& acc, const QString& sql)
{
    db::Recordset rs;
    // An accessor without a connection raises an error as well, so geschwisterLesen handles it
    // like a missing table.
    if (!acc.connection())
        vb::raise(vb::errObjectNotSet);
    rs.open(sql, *acc.connection());
    // Only the success of opening counts; the result itself is never looked at.
    rs.close();
}

// Frees the engines before the accessors. The controls stay, as they belong to their pages, and
// the lists ID_, KEN_, REIHEN_ and ART_ and the flags in BOMDB_ keep their values, so BOMDB_ says
// nothing about MDB_ after this call. The grids need gitterEinrichten again before they can be
// used through an engine.
void Eingabemodell::modellFreigeben()
{
    for (auto& e : FLX_)
        e.reset();
    for (auto& a : MDB_)
        a.reset();
    ZEPE2_.reset();
    ZEPE3_.reset();
    MILE9_.reset();
}

} // namespace input
