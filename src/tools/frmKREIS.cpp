/*
 * Builds the window that collects a centre, a radius, two angles, an arrow choice and line
 * settings, and stores them as one row of G3. Mouse positions of the bound picture arrive through
 * mausPosition and overwrite the centre fields, which can also be typed by hand. Leaving an angle
 * field or the width field checks it at once; cmdUEBERNEHMEN_Click checks all text fields together
 * and hands speichern a function that writes the row. The tool keeps no values beside its
 * controls, so what stands in the fields is what gets stored.
 */
#include "tools/frmKREIS.h"

#include "data/clsDATEN.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextBox.h"

#include <QFont>
#include <QGroupBox>

namespace {

// Window width in pixels. The frames start at x = 6 and are kBreite - 12 = 268 wide, which leaves
// 6 pixels free on either side.
const int kBreite = 280;

// The Greek alpha in the symbol font with a small index beside it.
ui::Label* alpha(QWidget* parent, const QString& name, const QString& index, int x, int y)
{
    auto* a = new ui::Label(parent, name);
    // Must be rich text, otherwise the font span and the sub tag would show as plain characters.
    a->setTextFormat(Qt::RichText);
    a->setText(QStringLiteral("<span style=\"font-family:Symbol\">a</span><sub>%1</sub>").arg(index));
    a->setGeometry(x, y, 24, 21);
    return a;
}

} // namespace

// The position in the list is the stored code, so reordering entries would change the meaning of
// rows already in the table; "Pfeil am Anfang", for instance, is 2.
const QStringList& frmKREIS::pfeilliste()
{
    static const QStringList l = {QStringLiteral("kein Pfeil"),
                                  QStringLiteral("Pfeil am Ende"),
                                  QStringLiteral("Pfeil am Anfang"),
                                  QStringLiteral("Pfeil am Ende und Anfang"),
                                  QStringLiteral("Pkt. am Anfang und Pfeil am Ende"),
                                  QStringLiteral("Pkt. am Ende und Pfeil am Anfang")};
    return l;
}

// The positions are fixed pixels that depend on each other: the first frame ends at 4 + 220 = 224
// and the second starts at 228, ends at 328, and the buttons follow at 336. A taller frame means
// moving everything below it.
frmKREIS::frmKREIS(Werkzeugdienste& dienste, QWidget* parent) : Werkzeug(QStringLiteral("G3"), dienste, parent)
{
    setObjectName(QStringLiteral("frmKREIS"));
    setWindowTitle(QStringLiteral("Kreis"));

    fraKOORDINATEN =
        rahmen(this, QStringLiteral("Koordinaten / Winkel"), QStringLiteral("fraKOORDINATEN"), 6, 4, kBreite - 12, 220);
    beschriftung(fraKOORDINATEN, QStringLiteral("Mittelpunkt"), 10, 20);
    beschriftung(fraKOORDINATEN, QStringLiteral("X"), 96, 20);
    txtMPX = textfeld(fraKOORDINATEN, QStringLiteral("txtMPX"), 130, 20, 124,
                      QStringLiteral("X-Koordinate des Mittelpunktes"));
    beschriftung(fraKOORDINATEN, QStringLiteral("Y"), 96, 44);
    txtMPY = textfeld(fraKOORDINATEN, QStringLiteral("txtMPY"), 130, 44, 124,
                      QStringLiteral("Y-Koordinate des Mittelpunktes"));
    beschriftung(fraKOORDINATEN, QStringLiteral("Radius"), 10, 68);
    txtR = textfeld(fraKOORDINATEN, QStringLiteral("txtR"), 130, 68, 124);
    beschriftung(fraKOORDINATEN, QStringLiteral("Richtungswinkel zum Bogenanfang [°]"), 10, 94);
    lblALPHA1 = alpha(fraKOORDINATEN, QStringLiteral("lblALPHA(1)"), QStringLiteral("1"), 96, 114);
    txtAL1 = textfeld(fraKOORDINATEN, QStringLiteral("txtAL1"), 130, 114, 124);
    beschriftung(fraKOORDINATEN, QStringLiteral("Richtungswinkel zum Bogenende [°]"), 10, 140);
    lblALPHA2 = alpha(fraKOORDINATEN, QStringLiteral("lblALPHA(2)"), QStringLiteral("2"), 96, 160);
    txtAL2 = textfeld(fraKOORDINATEN, QStringLiteral("txtAL2"), 130, 160, 124);
    // The list stands in the column of the fields above: its label is wider
    // than the labels of the lists below.
    beschriftung(fraKOORDINATEN, QStringLiteral("Pfeile und Punkte"), 10, 188);
    cboLAGEPFEIL = liste(fraKOORDINATEN, QStringLiteral("cboLAGEPFEIL"), 130, 188, 124);

    fraLINIE =
        rahmen(this, QStringLiteral("Linieneinstellungen"), QStringLiteral("fraLINIE"), 6, 228, kBreite - 12, 100);
    beschriftung(fraLINIE, QStringLiteral("Art"), 10, 20);
    cboLA = liste(fraLINIE, QStringLiteral("cboLA"), 110, 20, 144, QStringLiteral("Linienart aus der Liste auswählen"));
    beschriftung(fraLINIE, QStringLiteral("Farbe"), 10, 44);
    cboFB =
        liste(fraLINIE, QStringLiteral("cboFB"), 110, 44, 144, QStringLiteral("Linienfarbe aus der Liste auswählen"));
    beschriftung(fraLINIE, QStringLiteral("Breite"), 10, 68);
    txtLB = textfeld(fraLINIE, QStringLiteral("txtLB"), 110, 68, 144, QStringLiteral("Linienbreite in [mm]"));

    // The checks run inside geschuetzt, so that a fault in a handler ends in a message box and
    // does not travel on into Qt's event handling.
    connect(txtAL1, &ui::TextBox::LostFocus, this,
            [this] { tools::geschuetzt(objectName(), [this] { txtAL1_LostFocus(); }); });
    connect(txtAL2, &ui::TextBox::LostFocus, this,
            [this] { tools::geschuetzt(objectName(), [this] { txtAL2_LostFocus(); }); });
    connect(txtLB, &ui::TextBox::LostFocus, this,
            [this] { tools::geschuetzt(objectName(), [this] { txtLB_LostFocus(); }); });

    const int hoehe =
        knoepfeSetzen(336, kBreite, QStringLiteral("Der Kreis wird gezeichnet und in der Datenbank gespeichert"),
                      QStringLiteral("Grafikwerkzeug Kreis wird geschlossen"));
    setFixedSize(kBreite, hoehe);
}

frmKREIS::~frmKREIS() = default;

frmKREIS* frmKREIS::zeigen(tools::Werkzeugkasten& kasten, Werkzeugdienste& dienste)
{
    // The downcast holds because the KREIS window is made by this factory. A null result, when the
    // load refused the picture, stays null through the cast.
    return static_cast<frmKREIS*>(
        kasten.zeigen(tools::Art::KREIS, dienste,
                      [](Werkzeugdienste& d, QWidget* eigentuemer) { return new frmKREIS(d, eigentuemer); }));
}

// Centre and radius start empty. An empty centre fails the check in cmdUEBERNEHMEN_Click, so
// nothing can be stored until it is filled, while an empty radius is accepted. The angles start at
// 360 and 0, a full turn apart.
void frmKREIS::felderLaden()
{
    listeFuellen(cboLAGEPFEIL, pfeilliste(), 0);
    listeFuellen(cboLA, linienartliste(), 0);
    listeFuellen(cboFB, farbliste(), 0);
    txtMPX->setText(QString());
    txtMPY->setText(QString());
    txtR->setText(QString());
    txtAL1->setText(QStringLiteral("360"));
    txtAL2->setText(QStringLiteral("0"));
    txtLB->setText(QStringLiteral("0"));
}

// Hides the base class's five-argument MAUSKOORD for callers holding a frmKREIS; the tool set
// calls through Werkzeug pointers and still reaches the base one.
void frmKREIS::MAUSKOORD(float X, float Y)
{
    QString x, y;
    // On a logarithmic axis the centre stays in the axis's logarithmic units.
    if (!weltpunkt(X, Y, 0, 0, x, y))
        return;
    txtMPX->setText(x);
    txtMPY->setText(y);
}

// Drops the logarithm flags that the base passes on; MAUSKOORD hands zeros to weltpunkt instead.
void frmKREIS::mausPosition(float X, float Y, int16_t, int16_t) { MAUSKOORD(X, Y); }

// Both limits are allowed: -360 and 360 stay, 360.5 is replaced. Empty or unreadable text fails in
// zahl, and the comparisons are then skipped, so w is compared only after it was read.
void frmKREIS::winkelPruefen(ui::TextBox* feld)
{
    double w = 0;
    if (!zahl(feld->Text(), &w) || w > 360 || w < -360) {
        hinweis(QStringLiteral("BItte einen Winkel zwischen -360° und 360° eingeben!"));
        // Both angle fields fall back to 360, also the end angle, whose value at load is 0.
        feld->setText(QStringLiteral("360"));
    }
}

void frmKREIS::txtAL1_LostFocus() { winkelPruefen(txtAL1); }
void frmKREIS::txtAL2_LostFocus() { winkelPruefen(txtAL2); }

// Checks only that the width reads as a number; whether it fits a Single column is tested at the
// store.
void frmKREIS::txtLB_LostFocus()
{
    if (!zahl(txtLB->Text())) {
        hinweis(QStringLiteral("Eingegebene Daten überprüfen!"));
        txtLB->setText(QStringLiteral("0"));
    }
}

void frmKREIS::cmdUEBERNEHMEN_Click()
{
    if (!istGeladen())
        return;
    // Every field is checked before anything is written: also the radius
    // (empty or a number) and the width, which the columns would refuse
    // half-way through the row.
    const bool radiusOk = txtR->Text().trimmed().isEmpty() || alsSingle(txtR->Text());
    if (!alsSingle(txtMPX->Text()) || !alsSingle(txtMPY->Text()) || !alsSingle(txtAL1->Text()) ||
        !alsSingle(txtAL2->Text()) || !radiusOk || !alsSingle(txtLB->Text())) {
        hinweis(QStringLiteral("Eingegebene Daten überprüfen!"));
        return;
    }
    // Runs inside the transaction of speichern, which supplies the number nr. The calls share one
    // key (picture number, nr and KEN = 0), so they fill the same row. The && chain stops at the
    // first failed write, and the false it returns makes speichern roll the row back.
    speichern([&](int16_t nr) {
        clsDATEN& d = *HAUPT();
        const QString IDO = QStringLiteral("IDOBJEKT"), LFD = QStringLiteral("LFDNR"), KEN = QStringLiteral("KEN");
        const int16_t ido = BILDNUMMER(), null16 = 0;
        return d.DFTT(QStringLiteral("MPX"), *txtMPX, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTT(QStringLiteral("MPY"), *txtMPY, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTT(QStringLiteral("AL1"), *txtAL1, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTT(QStringLiteral("AL2"), *txtAL2, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTT(QStringLiteral("R"), *txtR, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTML(QStringLiteral("LAGEPFEIL"), *cboLAGEPFEIL, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTML(QStringLiteral("LA"), *cboLA, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTT(QStringLiteral("LB"), *txtLB, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTML(QStringLiteral("FB"), *cboFB, IDO, ido, LFD, nr, KEN, null16);
    });
}
