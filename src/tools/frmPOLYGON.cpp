/*
 * Collects the points of a polyline in a grid, by mouse or by typing, with its text, symbol and
 * line settings, and stores them as one row of G2_1 plus one row of G2_2 per point. The base class
 * drives load, store and undo; the grid engine flx_ and the point accessor G2_2_ exist only while
 * the window is loaded, and a null pointer tells the methods that there is nothing to work on.
 * Mouse moves rewrite the last grid row, a click appends one. At the store the open cell editor is
 * emptied into the grid first, then punkte reads the rows and schreiben writes them.
 */
#include "tools/frmPOLYGON.h"

#include "data/clsDATEN.h"
#include "grid/clsFLX.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Variant.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>

#include <limits>

namespace {

// Window width in pixels; the controls inside the frames have kBreite - 34 = 246 at their
// disposal.
const int kBreite = 280;

using vb::Variant;
using vb::VariantList;

// The list position is stored as LAGETEXT, so the order must stay as it is for existing rows.
const char* const kLagetext[] = {
    "parallel über d. letzten Seite", "oberhalb d. letzten Punktes", "unterhalb d. letzten Punktes",
    "rechts d. letzten Punktes",      "links d. letzten Punktes",    "parallel über d. ersten Seite",
    "oberhalb d. ersten Punktes",     "unterhalb d. ersten Punktes", "rechts d. ersten Punktes",
    "links d. ersten Punktes",
};
// The texts of two boxes, point numbering and symbol count. Their list position is not what gets
// stored: kAnzahlCode holds the value for the same position, so both arrays must keep equal length
// and order.
const char* const kAnzahl[] = {"Keine", "Anfang", "Ende", "Anfang und Ende", "5", "10", "15", "20", "25",
                               "30",    "40",     "50"};
// Position 1 ("Anfang") gives -1, position 3 ("Anfang und Ende") gives 2, and from position 4 on
// the code is the number shown, such as 10 at position 5.
const int16_t kAnzahlCode[] = {0, -1, 1, 2, 5, 10, 15, 20, 25, 30, 40, 50};
// The last entry, "kein Symbol", has index 7, which felderLaden chooses by that number; an entry
// put in before it would shift the default.
const char* const kPstyp[] = {"schräges Kreuz", "ausgefülltes Quadrat", "leeres Quadrat", "ausgefüllter Kreis",
                              "leerer Kreis",   "leeres Dreieck",       "Stern",          "kein Symbol"};
const char* const kPfeil[] = {"keine Pfeile",
                              "am Ende d. Polygons",
                              "am Anfang d. Polygons",
                              "an beiden Enden d. Polygons",
                              "am Ende jeder Seite d. Polygons",
                              "am Anfang jeder Seite d. Polygons",
                              "am Anfang und am Ende jeder Seite d. Polygons"};
const char* const kPtyp[] = {"Linie", "Treppenlinien in X-Richtung", "Treppenlinien in Y-Richtung", "Punkte"};

// The array's length is deduced from the argument, so a new entry needs no count to be adjusted.
// The texts hold umlauts, hence the explicit reading as UTF-8.
template <size_t N>
void fuellen(ui::ComboBox* cbo, const char* const (&eintraege)[N])
{
    cbo->Clear();
    for (const char* e : eintraege)
        cbo->AddItem(QString::fromUtf8(e));
}

Variant spalten(std::initializer_list<Variant> v) { return Variant(VariantList(v)); }
// The cast makes the Variant hold a 16-bit integer; without it the overload for int would be
// chosen.
Variant i16(int v) { return Variant(int16_t(v)); }

} // namespace

// The four frames and the buttons are stacked by fixed pixels: the frames end at 196, 324, 428 and
// 556, and the next one starts 4 further down, the buttons 8. Changing a height shifts everything
// below it.
frmPOLYGON::frmPOLYGON(Werkzeugdienste& dienste, QWidget* parent) : Werkzeug(QStringLiteral("G2_1"), dienste, parent)
{
    setObjectName(QStringLiteral("frmPOLYGON"));
    setWindowTitle(QStringLiteral("Polygon"));
    // Keys act whatever control has the focus.
    setKeyPreview(true);
    const int innen = kBreite - 34;

    fraKOORDINATEN =
        rahmen(this, QStringLiteral("Koordinaten"), QStringLiteral("fraKOORDINATEN"), 6, 4, kBreite - 12, 192);
    msgFLX = new ui::FlexGrid(fraKOORDINATEN, QStringLiteral("msgFLX"));
    msgFLX->setGeometry(10, 20, innen, 132);
    // The cell editor gets no place in the layout. It starts hidden and is handed to the grid
    // engine in gitterEinrichten.
    txtFLX = new ui::TextBox(fraKOORDINATEN, QStringLiteral("txtFLX"));
    txtFLX->hide();
    picFLX = new ui::PictureBox(fraKOORDINATEN);
    picFLX->setObjectName(QStringLiteral("picFLX"));
    cmdH = new QPushButton(QStringLiteral("Zeile einfügen"), fraKOORDINATEN);
    cmdH->setObjectName(QStringLiteral("cmdH"));
    // Each button is 246 / 2 - 4 = 119 wide. The first covers 10 to 129, the second 137 to 256,
    // flush with the grid's right edge.
    cmdH->setGeometry(10, 158, innen / 2 - 4, 25);
    cmdW = new QPushButton(QStringLiteral("Zeile entfernen"), fraKOORDINATEN);
    cmdW->setObjectName(QStringLiteral("cmdW"));
    cmdW->setGeometry(10 + innen / 2 + 4, 158, innen / 2 - 4, 25);
    for (QPushButton* b : {cmdH, cmdW})
        b->setAutoDefault(false);

    fraBESCHRIFTUNG =
        rahmen(this, QStringLiteral("Beschriftung"), QStringLiteral("fraBESCHRIFTUNG"), 6, 200, kBreite - 12, 124);
    txtTXT = textfeld(fraBESCHRIFTUNG, QStringLiteral("txtTXT"), 10, 20, innen,
                      QStringLiteral("Die Beschriftung darf maximal 15 Zeichen lang sein"));
    beschriftung(fraBESCHRIFTUNG, QStringLiteral("Lage d. Beschriftung"), 10, 46);
    cboLAGETEXT = liste(fraBESCHRIFTUNG, QStringLiteral("cboLAGETEXT"), 10, 68, innen);
    beschriftung(fraBESCHRIFTUNG, QStringLiteral("Punktnummerierung"), 10, 96);
    cboPNR = liste(fraBESCHRIFTUNG, QStringLiteral("cboPNR"), 140, 96, innen - 130);

    fraSYMBOLE = rahmen(this, QStringLiteral("Symbole"), QStringLiteral("fraSYMBOLE"), 6, 328, kBreite - 12, 100);
    beschriftung(fraSYMBOLE, QStringLiteral("Art"), 10, 20);
    cboPSTYP = liste(fraSYMBOLE, QStringLiteral("cboPSTYP"), 90, 20, innen - 80);
    beschriftung(fraSYMBOLE, QStringLiteral("Anzahl"), 10, 44);
    cboPSIT = liste(fraSYMBOLE, QStringLiteral("cboPSIT"), 90, 44, innen - 80);
    beschriftung(fraSYMBOLE, QStringLiteral("Pfeil"), 10, 68);
    cboLAGEPFEIL = liste(fraSYMBOLE, QStringLiteral("cboLAGEPFEIL"), 90, 68, innen - 80);

    fraLINIE =
        rahmen(this, QStringLiteral("Linieneinstellungen"), QStringLiteral("fraLINIE"), 6, 432, kBreite - 12, 124);
    beschriftung(fraLINIE, QStringLiteral("Polygontyp"), 10, 20);
    cboPTYP = liste(fraLINIE, QStringLiteral("cboPTYP"), 90, 20, innen - 80);
    beschriftung(fraLINIE, QStringLiteral("Art"), 10, 44);
    cboLA = liste(fraLINIE, QStringLiteral("cboLA"), 90, 44, innen - 80,
                  QStringLiteral("Eine Linienartaus der Liste wählen"));
    beschriftung(fraLINIE, QStringLiteral("Farbe"), 10, 68);
    cboFB = liste(fraLINIE, QStringLiteral("cboFB"), 90, 68, innen - 80,
                  QStringLiteral("Die Linienfarbe aus der Liste wählen"));
    beschriftung(fraLINIE, QStringLiteral("Breite"), 10, 92);
    txtLB = textfeld(fraLINIE, QStringLiteral("txtLB"), 90, 92, 80,
                     QStringLiteral("Angabe in [mm] Standarteinstellung ist 0 (dünnste mögliche Linie)"));

    // The fixed entries of the window.
    fuellen(cboLAGETEXT, kLagetext);
    // Shares its entries with cboPSIT below, which is why anzahlCode serves both. These lists are
    // filled once here, while line style and colour are filled again at every load.
    fuellen(cboPNR, kAnzahl);
    fuellen(cboPSTYP, kPstyp);
    fuellen(cboPSIT, kAnzahl);
    fuellen(cboLAGEPFEIL, kPfeil);
    fuellen(cboPTYP, kPtyp);

    const int hoehe =
        knoepfeSetzen(564, kBreite, QStringLiteral("Das Polygon wird gezeichnet und in der Datenbank gespeichert"),
                      QStringLiteral("Grafikwerkzeug Polygon wird geschlossen"));
    setFixedSize(kBreite, hoehe);

    const QString t = objectName();
    // Wraps a handler so that a fault ends in the message box. The title and the handler are
    // copied into the returned function, because it outlives this constructor; the inner one may
    // refer to the arguments, as it runs during the call.
    auto an = [t](auto f) { return [t, f](auto... a) { tools::geschuetzt(t, [&] { f(a...); }); }; };
    connect(msgFLX, &ui::FlexGrid::DblClick, this, an([this] { msgFLX_DblClick(); }));
    connect(msgFLX, &ui::FlexGrid::KeyPress, this, an([this](int k) { msgFLX_KeyPress(k); }));
    connect(msgFLX, &ui::FlexGrid::Click, this, an([this] { msgFLX_Click(); }));
    connect(msgFLX, &ui::FlexGrid::Scroll, this, an([this] { msgFLX_Scroll(); }));
    connect(msgFLX, &ui::FlexGrid::MouseMove, this,
            an([this](int, int, double x, double y) { msgFLX_MouseMove(float(x), float(y)); }));
    connect(picFLX, &ui::PictureBox::MouseMove, this,
            an([this](int, int, double x, double y) { picFLX_MouseMove(float(x), float(y)); }));
    connect(txtFLX, &ui::TextBox::KeyPress, this, an([this](int k) { txtFLX_KeyPress(k); }));
    // The wrapper passes on whatever the signal delivers, so the handler has to accept the checked
    // flag of clicked although it has no use for it.
    connect(cmdH, &QPushButton::clicked, this, an([this](bool) { cmdH_Click(); }));
    connect(cmdW, &QPushButton::clicked, this, an([this](bool) { cmdW_Click(); }));
}

frmPOLYGON::~frmPOLYGON() = default;

frmPOLYGON* frmPOLYGON::zeigen(tools::Werkzeugkasten& kasten, Werkzeugdienste& dienste)
{
    // The factory here is what makes the POLYGON window, so the downcast holds; null passes
    // through unchanged.
    return static_cast<frmPOLYGON*>(
        kasten.zeigen(tools::Art::POLYGON, dienste,
                      [](Werkzeugdienste& d, QWidget* eigentuemer) { return new frmPOLYGON(d, eigentuemer); }));
}

int16_t frmPOLYGON::anzahlCode(int listIndex)
{
    // No choice (-1) or an index past the table counts as "Keine", code 0.
    if (listIndex < 0 || listIndex >= int(std::size(kAnzahlCode)))
        return 0;
    return kAnzahlCode[listIndex];
}

// ---- load and unload -------------------------------------------------------------

void frmPOLYGON::zugriffeAnlegen(int32_t id)
{
    // The accessor for the points, tied to the bound record. KEN and its value are given once
    // here, so the point writes in schreiben pass only picture, annotation and point number as
    // keys.
    G2_2_ = std::make_unique<clsDATEN>();
    G2_2_->ETABELLE(QStringLiteral("G2_2"));
    G2_2_->ESPIDW(id);
    G2_2_->ESPK1(QStringLiteral("KEN"));
    G2_2_->ESPK1W(QStringLiteral("W"));
}

// After this, late mouse positions and clicks return at once, since MAUSKOORD and KLICK test flx_
// first. The controls stay with the window; only the engine working on them goes.
void frmPOLYGON::zugriffeFreigeben()
{
    G2_2_.reset();
    flx_.reset();
}

void frmPOLYGON::felderLaden()
{
    // The engine has to be set up before the page can deliver positions, because MAUSKOORD writes
    // into the grid as soon as flx_ is there.
    gitterEinrichten();
    listeFuellen(cboLA, linienartliste(), 0);
    listeFuellen(cboFB, farbliste(), 0);
    txtTXT->setText(QString());
    // The text position starts without a choice, unlike the other boxes, which start on an entry.
    cboLAGETEXT->setListIndex(-1);
    cboPNR->setListIndex(0);
    cboPSTYP->setListIndex(7);
    cboPSIT->setListIndex(0);
    cboLAGEPFEIL->setListIndex(0);
    cboPTYP->setListIndex(0);
    txtLB->setText(QStringLiteral("0"));
}

// Makes a fresh engine for each load, as zugriffeFreigeben drops the old one. Grid, editor and
// picture are attached first, then come the column descriptions, and BESCHRIFTEN puts the titles
// in last. The lists run in parallel, one entry for each of the columns Nr, X and Y, matching the
// grid columns 0, 1 and 2 that MAUSKOORD and punkte address.
void frmPOLYGON::gitterEinrichten()
{
    flx_ = std::make_unique<clsFLX>();
    clsFLX& e = *flx_;
    e.setEFLX(msgFLX);
    e.setETXT(txtFLX);
    e.setEPIC(picFLX);
    e.setELSB(spalten({12.5, 15.0, 15.0}));
    e.setELST1(spalten({QStringLiteral("Nr"), QStringLiteral("X"), QStringLiteral("Y")}));
    e.setELST2(spalten({QString(), QStringLiteral("[m]"), QStringLiteral("[m]")}));
    e.setELSTTT(
        spalten({QStringLiteral("Punktnummer"), QStringLiteral("X-Koordinate"), QStringLiteral("Y-Koordinate")}));
    e.setELSTYP(spalten({i16(1), i16(0), i16(0)}));
    e.setELFORMAT(spalten({QStringLiteral("#0"), QStringLiteral("#0.00#"), QStringLiteral("#0.00#")}));
    e.setELA(spalten({i16(1), i16(2), i16(2)}));
    e.SCHRIFTEINSTELLUNGEN(QString(), 8, false, false, false, 0);
    e.BESCHRIFTEN();
    // Every load starts with one blank row, taking input, whatever the grid
    // held when the window was last closed.
    for (int c = 1; c < msgFLX->Cols(); ++c)
        msgFLX->setTextMatrix(msgFLX->FixedRows(), c, QString());
    msgFLX->setBackColor(ui::vbWindowBackground);
    // Needed after an undo, which leaves the grid disabled.
    msgFLX->setEnabled(true);
    e.NUMMERIEREN();
}

void frmPOLYGON::showEvent(QShowEvent* e)
{
    Werkzeug::showEvent(e);
    // The titles cover the columns in view, which a hidden grid has none of.
    if (flx_)
        tools::geschuetzt(objectName(), [this] { flx_->BESCHRIFTEN(); });
}

// ---- grid events ---------------------------------------------------------------

void frmPOLYGON::msgFLX_DblClick() { flx_->BEARBEITEN(0); }
void frmPOLYGON::msgFLX_KeyPress(int KeyAscii) { flx_->BEARBEITEN(KeyAscii); }
void frmPOLYGON::msgFLX_Click() { flx_->EINFUEGEN(0); }

void frmPOLYGON::msgFLX_Scroll()
{
    // An edit under way is taken into its cell before the titles are renewed, since scrolling
    // moves the cell away from under the editor and changes the columns in view.
    flx_->EINFUEGEN(0);
    flx_->BESCHRIFTEN();
}

void frmPOLYGON::msgFLX_MouseMove(float X, float Y) { flx_->TOOLTIP(X, Y); }
void frmPOLYGON::picFLX_MouseMove(float X, float Y) { flx_->TOOLTIP(X, Y); }
void frmPOLYGON::txtFLX_KeyPress(int KeyAscii) { flx_->EINFUEGEN(KeyAscii); }

void frmPOLYGON::cmdH_Click()
{
    // Takes over the editor's value while the row it belongs to is still in its old place; the new
    // row would otherwise move the cells below the open editor.
    flx_->EINFUEGEN(0);
    flx_->ZEILEEINFUEGEN();
}

void frmPOLYGON::cmdW_Click()
{
    // As in cmdH_Click, the open edit is finished before rows shift.
    flx_->EINFUEGEN(0);
    flx_->ZEILEENTFERNEN();
}

// ---- positions from the page ----------------------------------------------------

void frmPOLYGON::MAUSKOORD(float X, float Y, int16_t SKTX, int16_t SKTY)
{
    if (!flx_)
        return;
    QString x, y;
    // Nothing to write once the page picture has gone.
    if (!weltpunkt(X, Y, SKTX, SKTY, x, y))
        return;
    // Always the last row: moves overwrite it again and again, so it follows the pointer until
    // KLICK appends another. Points typed further up are not touched.
    const int r = msgFLX->Rows() - 1;
    msgFLX->setTextMatrix(r, 1, x);
    msgFLX->setTextMatrix(r, 2, y);
}

void frmPOLYGON::KLICK(float X, float Y, int16_t SKTX, int16_t SKTY)
{
    if (!flx_)
        return;
    // Enter on the last cell: the engine appends a row, which takes the
    // release position and then follows the pointer on the next move.
    msgFLX->setRow(msgFLX->Rows() - 1);
    msgFLX->setCol(msgFLX->Cols() - 1);
    // 13 is the key code of Enter. From one blank row, three clicks lead to four rows: each click
    // leaves the row before it at its last position and puts the release position into the new
    // one.
    flx_->BEARBEITEN(13);
    MAUSKOORD(X, Y, SKTX, SKTY);
}

// Unlike the circle tool, this one passes the logarithm flags on to weltpunkt.
void frmPOLYGON::mausPosition(float X, float Y, int16_t SKTX, int16_t SKTY) { MAUSKOORD(X, Y, SKTX, SKTY); }
void frmPOLYGON::mausKlick(float X, float Y, int16_t SKTX, int16_t SKTY) { KLICK(X, Y, SKTX, SKTY); }

// ---- points and rows ------------------------------------------------------------

bool frmPOLYGON::punkte(QList<float>& px, QList<float>& py) const
{
    // Reads the data rows into two lists of equal length and gives false at the first unusable
    // cell; the lists may then be partly filled and must not be used. Up to 32768 rows are taken,
    // because the point numbers run from 0 to 32767.
    px.clear();
    py.clear();
    // Point numbers are 16-bit.
    if (msgFLX->Rows() - msgFLX->FixedRows() > std::numeric_limits<int16_t>::max() + 1)
        return false;
    for (int r = msgFLX->FixedRows(); r < msgFLX->Rows(); ++r) {
        const QString x = msgFLX->TextMatrix(r, 1), y = msgFLX->TextMatrix(r, 2);
        double vx = 0, vy = 0;
        if (!alsSingle(x) || !alsSingle(y) || !zahl(x, &vx) || !zahl(y, &vy))
            return false;
        // Narrowing to float is allowed here, as alsSingle has already confirmed that the text
        // fits a Single.
        px << float(vx);
        py << float(vy);
    }
    return !px.isEmpty();
}

// Writes the main row first and the points after it, all under the number nr. It runs inside the
// transaction of speichern, so returning false at any point removes the main row and the points
// already written along with it.
bool frmPOLYGON::schreiben(int16_t nr, const QList<float>& px, const QList<float>& py)
{
    const QString IDO = QStringLiteral("IDOBJEKT"), LFD = QStringLiteral("LFDNR"), KEN = QStringLiteral("KEN");
    const int16_t bild = BILDNUMMER(), null16 = 0;
    // These two boxes store a code, not the list index, and therefore go through anzahlCode and a
    // value write in place of the box write used for the other lists.
    const int16_t PSIT = anzahlCode(cboPSIT->ListIndex());
    const int16_t PNR = anzahlCode(cboPNR->ListIndex());
    clsDATEN& d = *HAUPT();
    // The first write makes the row; each step stops the rest once one failed.
    const bool zeile = d.DFTTT(QStringLiteral("TXT"), *txtTXT, IDO, bild, LFD, nr, KEN, null16) &&
                       d.DFTML(QStringLiteral("LA"), *cboLA, IDO, bild, LFD, nr, KEN, null16) &&
                       d.DFTML(QStringLiteral("FB"), *cboFB, IDO, bild, LFD, nr, KEN, null16) &&
                       d.DFTTT(QStringLiteral("LB"), *txtLB, IDO, bild, LFD, nr, KEN, null16) &&
                       d.DFTML(QStringLiteral("PTYP"), *cboPTYP, IDO, bild, LFD, nr, KEN, null16) &&
                       d.DVTI(QStringLiteral("PSIT"), PSIT, IDO, bild, LFD, nr, KEN, null16) &&
                       d.DFTML(QStringLiteral("PSTYP"), *cboPSTYP, IDO, bild, LFD, nr, KEN, null16) &&
                       d.DVTI(QStringLiteral("PNR"), PNR, IDO, bild, LFD, nr, KEN, null16) &&
                       d.DFTML(QStringLiteral("LAGETEXT"), *cboLAGETEXT, IDO, bild, LFD, nr, KEN, null16) &&
                       d.DFTML(QStringLiteral("LAGEPFEIL"), *cboLAGEPFEIL, IDO, bild, LFD, nr, KEN, null16);
    if (!zeile || !G2_2_)
        return false;
    clsDATEN& p = *G2_2_;
    const QString PKT = QStringLiteral("PKTNR");
    // Points are numbered from 0 in grid order. The cast to 16 bits cannot overflow because punkte
    // refused longer lists, and PX and PY of a point share one key, so they land in the same row.
    for (int k = 0; k < px.size(); ++k) {
        if (!p.DVTS(QStringLiteral("PX"), px[k], IDO, bild, LFD, nr, PKT, int16_t(k)) ||
            !p.DVTS(QStringLiteral("PY"), py[k], IDO, bild, LFD, nr, PKT, int16_t(k)))
            return false;
    }
    return true;
}

// ---- store and undo -------------------------------------------------------------

void frmPOLYGON::cmdUEBERNEHMEN_Click()
{
    if (!istGeladen() || !flx_)
        return;
    // A value still in the cell editor belongs to the polyline.
    flx_->EINFUEGEN(0);
    // Every field is checked before anything is written.
    if (!alsSingle(txtLB->Text())) {
        hinweis(QStringLiteral("Eingegebene Linienbreite überprüfen!"));
        return;
    }
    // A row without a number in both its X and its Y cell (the blank row
    // above a first plain click, an inserted row not filled, the cleared row
    // of an empty grid) gives no point: such a polyline is not stored.
    QList<float> px, py;
    // The points are read completely before the transaction starts, so a bad cell in the last row
    // is reported with nothing written.
    if (!punkte(px, py)) {
        hinweis(QStringLiteral("Eingegebene Koordinaten überprüfen!"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor in its destructor, so it also happens when speichern raises its overflow
    // error; a plain call after the store would be skipped then and the wait cursor would stay.
    struct Zeiger {
        ~Zeiger() { QApplication::restoreOverrideCursor(); }
    } zeiger;
    speichern([&](int16_t nr) { return schreiben(nr, px, py); });
}

bool frmPOLYGON::weitereLoeschen(int16_t nr)
{
    // Names no point number, so the delete covers all points of the annotation. A missing accessor
    // counts as a failed delete.
    return G2_2_ && G2_2_->LOESCHEN(QStringLiteral("IDOBJEKT"), BILDNUMMER(), QStringLiteral("LFDNR"), nr);
}

void frmPOLYGON::cmdRUECKGAENGIG_Click()
{
    // The base undoes the stored annotation first; the grid is emptied afterwards, whatever came
    // of that, as long as the engine still exists.
    Werkzeug::cmdRUECKGAENGIG_Click();
    if (!flx_)
        return;
    // The grid ends as an empty grid: one cleared row, disabled.
    const int n = msgFLX->Rows() - msgFLX->FixedRows();
    // The row count is taken before the loop because removing rows changes it. With three points
    // there are three calls: two take rows away, the last one clears the row that remains.
    for (int i = 0; i < n; ++i)
        flx_->ZEILEENTFERNEN();
}
