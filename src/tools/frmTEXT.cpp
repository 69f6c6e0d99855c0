/*
 * Builds the window for entering a text, fills it when loaded, takes positions from the page
 * picture and writes the entries to G1. The constructor creates the controls and the entries that
 * stay fixed, and felderLaden() sets the starting values, so it relies on the constructor having
 * run. A mouse position arrives through mausPosition() and ends up as text in the two coordinate
 * fields, where it can still be edited. cmdUEBERNEHMEN_Click() reads the fields back, checks the
 * numbers and hands speichern() a function that writes one row column by column.
 */
#include "tools/frmTEXT.h"

#include "data/clsDATEN.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextBox.h"
#include "platform/vb/Variant.h"

#include <QGroupBox>

namespace {

// Window width in pixels. The frames start at x 6 and are kBreite - 12 = 248 wide, which leaves a
// margin of 6 on both sides; the inner fields have fixed positions and do not follow a change of
// this value, apart from txtTXT.
const int kBreite = 260;

} // namespace

frmTEXT::frmTEXT(Werkzeugdienste& dienste, QWidget* parent) : Werkzeug(QStringLiteral("G1"), dienste, parent)
{
    setObjectName(QStringLiteral("frmTEXT"));
    setWindowTitle(QStringLiteral("Text"));
    // The font list is built once, with the window.
    schriften_ = {QStringLiteral("Arial"), QStringLiteral("Symbol")};

    // The frames are stacked by hand: this one ends at 4 + 120 = 124, the next starts at 128 and
    // ends at 180, the third runs from 184 to 356, and the buttons follow at 364. A taller frame
    // therefore means moving everything below it.
    fraPOSITION = rahmen(this, QStringLiteral("Textposition"), QStringLiteral("fraPOSITION"), 6, 4, kBreite - 12, 120);
    beschriftung(fraPOSITION, QStringLiteral("X"), 10, 20);
    txtXP =
        textfeld(fraPOSITION, QStringLiteral("txtXP"), 110, 20, 124, QStringLiteral("X-Koordinate des Einfügepunktes"));
    beschriftung(fraPOSITION, QStringLiteral("Y"), 10, 44);
    txtYP =
        textfeld(fraPOSITION, QStringLiteral("txtYP"), 110, 44, 124, QStringLiteral("Y-Koordinate des Einfügepunktes"));
    beschriftung(fraPOSITION, QStringLiteral("Ausrichtung X"), 10, 68);
    cboARX = liste(fraPOSITION, QStringLiteral("cboARX"), 110, 68, 124,
                   QStringLiteral("Horizontale Ausrichtung in bezug auf X"));
    beschriftung(fraPOSITION, QStringLiteral("Ausrichtung Y"), 10, 92);
    cboARY = liste(fraPOSITION, QStringLiteral("cboARY"), 110, 92, 124,
                   QStringLiteral("Horizontale Ausrichtung in bezug auf Y"));
    // Fixed entries of the window.
    listeFuellen(cboARX, {QStringLiteral("rechts"), QStringLiteral("mittig"), QStringLiteral("links")}, 0);
    // These two lists are filled here only; felderLaden() merely selects entry 0 again, which is
    // "rechts" and "unten".
    listeFuellen(cboARY, {QStringLiteral("unten"), QStringLiteral("mittig"), QStringLiteral("oben")}, 0);

    fraTEXT = rahmen(this, QStringLiteral("Text"), QStringLiteral("fraTEXT"), 6, 128, kBreite - 12, 52);
    txtTXT = textfeld(fraTEXT, QStringLiteral("txtTXT"), 10, 20, kBreite - 34,
                      QStringLiteral("Der Text darf maximal 100 Zeichen lang sein"));

    fraSCHRIFT =
        rahmen(this, QStringLiteral("Schrifteinstellungen"), QStringLiteral("fraSCHRIFT"), 6, 184, kBreite - 12, 172);
    beschriftung(fraSCHRIFT, QStringLiteral("Art"), 10, 20);
    cboSA =
        liste(fraSCHRIFT, QStringLiteral("cboSA"), 110, 20, 124, QStringLiteral("Schriftart aus der Liste auswählen"));
    beschriftung(fraSCHRIFT, QStringLiteral("Farbe"), 10, 44);
    cboFB = liste(fraSCHRIFT, QStringLiteral("cboFB"), 110, 44, 124,
                  QStringLiteral("Schriftfarbe aus der Liste auswählen"));
    beschriftung(fraSCHRIFT, QStringLiteral("Größe"), 10, 68);
    txtSG = textfeld(fraSCHRIFT, QStringLiteral("txtSG"), 110, 68, 124, QStringLiteral("Schriftgröße in [pt]"));
    beschriftung(fraSCHRIFT, QStringLiteral("Winkel"), 10, 92);
    txtWI = textfeld(fraSCHRIFT, QStringLiteral("txtWI"), 110, 92, 124,
                     QStringLiteral("Winkel in [°]; positiv gegen den UZS von der Horizontalen weg"));
    chkSF = new ui::CheckBox(fraSCHRIFT, QStringLiteral("chkSF"));
    chkSF->setCaption(QStringLiteral("Fett"));
    chkSF->setToolTip(QStringLiteral("Text wird fett dargestellt"));
    chkSF->setGeometry(10, 120, 70, 21);
    chkSK = new ui::CheckBox(fraSCHRIFT, QStringLiteral("chkSK"));
    chkSK->setCaption(QStringLiteral("Kursiv"));
    chkSK->setToolTip(QStringLiteral("Text wird kursiv dargestellt"));
    // Starts at x 80, exactly where chkSF ends (10 + 70), so a longer caption there needs both
    // rectangles changed.
    chkSK->setGeometry(80, 120, 70, 21);
    chkSU = new ui::CheckBox(fraSCHRIFT, QStringLiteral("chkSU"));
    chkSU->setCaption(QStringLiteral("Unterstrichen"));
    chkSU->setToolTip(QStringLiteral("Text wird unterstrichen"));
    chkSU->setGeometry(10, 144, 120, 21);

    const int hoehe =
        knoepfeSetzen(364, kBreite, QStringLiteral("Der Text wird geschrieben und in der Datenbank gespeichert"),
                      QStringLiteral("Grafikwerkzeug Text wird geschlossen"));
    // The height comes from knoepfeSetzen(), so the window follows the button row if that moves.
    setFixedSize(kBreite, hoehe);
}

frmTEXT::~frmTEXT() = default;

frmTEXT* frmTEXT::zeigen(tools::Werkzeugkasten& kasten, Werkzeugdienste& dienste)
{
    // The cast is unchecked. It holds because the function passed for Art::TEXT creates a frmTEXT;
    // the two must stay paired.
    return static_cast<frmTEXT*>(kasten.zeigen(tools::Art::TEXT, dienste, [](Werkzeugdienste& d, QWidget* eigentuemer) {
        return new frmTEXT(d, eigentuemer);
    }));
}

void frmTEXT::felderLaden()
{
    // The font and colour lists are filled again at each load, unlike the alignment lists, and
    // farbliste() is asked anew each time.
    listeFuellen(cboSA, schriften_, 0);
    listeFuellen(cboFB, farbliste(), 0);
    txtXP->setText(QString());
    txtYP->setText(QString());
    cboARX->setListIndex(0);
    cboARY->setListIndex(0);
    txtTXT->setText(QString());
    txtSG->setText(QStringLiteral("8"));
    txtWI->setText(QStringLiteral("0"));
    chkSF->setValue(0);
    chkSK->setValue(0);
    chkSU->setValue(0);
}

void frmTEXT::MAUSKOORD(float X, float Y, int16_t SKTX, int16_t SKTY)
{
    QString x, y;
    // Without a world point both fields keep their previous contents, so X and Y change together
    // or not at all.
    if (!weltpunkt(X, Y, SKTX, SKTY, x, y))
        return;
    txtXP->setText(x);
    txtYP->setText(y);
}

// Forwards to MAUSKOORD(), so a position reported through the base class and a direct call fill
// the fields in the same way.
void frmTEXT::mausPosition(float X, float Y, int16_t SKTX, int16_t SKTY) { MAUSKOORD(X, Y, SKTX, SKTY); }

void frmTEXT::cmdUEBERNEHMEN_Click()
{
    // Leaves without a message while the tool is not loaded, before HAUPT() is dereferenced
    // further down.
    if (!istGeladen())
        return;
    // Every field is checked before anything is written: a size or an angle
    // that its 16-bit column cannot hold, or a coordinate beyond a Single,
    // is refused like a text that is no number.
    if (!alsSingle(txtXP->Text()) || !alsSingle(txtYP->Text()) || !alsInteger(txtSG->Text()) ||
        !alsInteger(txtWI->Text())) {
        hinweis(QStringLiteral("Eingegebene Daten überprüfen!"));
        return;
    }
    // v is reused for all three numbers, so each value must be taken out before the next zahl()
    // call. The results of zahl() are not tested because the same texts have just passed the
    // checks above.
    double v = 0;
    zahl(txtSG->Text(), &v);
    // The size is stored as a whole number with halves going to the even neighbour: 10.5 becomes
    // 10 and 11.5 becomes 12.
    const int16_t SG = int16_t(vb::roundHalfEven(v));
    zahl(txtXP->Text(), &v);
    const float XP = float(v);
    zahl(txtYP->Text(), &v);
    const float YP = float(v);

    // All twelve writes use the same key (picture number, nr, KEN 0) and so address one row; a
    // column written with a different key would miss it. The function captures locals by
    // reference, so it has to run before this method returns. Its result tells speichern() whether
    // every column was written.
    speichern([&](int16_t nr) {
        clsDATEN& d = *HAUPT();
        const QString IDO = QStringLiteral("IDOBJEKT"), LFD = QStringLiteral("LFDNR"), KEN = QStringLiteral("KEN");
        // null16 gives the KEN value the same 16-bit type as ido and nr, which a literal 0 would
        // not have.
        const int16_t ido = BILDNUMMER(), null16 = 0;
        // The first write makes the row; each step stops the rest once one failed.
        return d.DVTS(QStringLiteral("XP"), XP, IDO, ido, LFD, nr, KEN, null16) &&
               d.DVTS(QStringLiteral("YP"), YP, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTT(QStringLiteral("TXT"), *txtTXT, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTT(QStringLiteral("WI"), *txtWI, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTM(QStringLiteral("SA"), *cboSA, IDO, ido, LFD, nr, KEN, null16) &&
               d.DVTI(QStringLiteral("SG"), SG, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTC(QStringLiteral("SF"), *chkSF, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTC(QStringLiteral("SU"), *chkSU, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTC(QStringLiteral("SK"), *chkSK, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTML(QStringLiteral("FB"), *cboFB, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTML(QStringLiteral("ARX"), *cboARX, IDO, ido, LFD, nr, KEN, null16) &&
               d.DFTML(QStringLiteral("ARY"), *cboARY, IDO, ido, LFD, nr, KEN, null16);
    });
}
