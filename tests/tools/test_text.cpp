// The text tool: the G1 row, the numbering, the checks, undo and the drawing.

#include "WerkzeugFixture.h"

#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/TextBox.h"
#include "tools/frmTEXT.h"

#include <QPushButton>
#include <QTest>

namespace {

class Text : public WerkzeugTest {
protected:
    frmTEXT& oeffnen(int bild = 11, int32_t id = 1)
    {
        seiteZeigen(bild, id);
        frmTEXT* w = frmTEXT::zeigen(werkzeuge, werkzeugdienste);
        EXPECT_NE(w, nullptr);
        return *w;
    }
    void fuellen(frmTEXT& w, const QString& x, const QString& y, const QString& text)
    {
        w.txtXP->setText(x);
        w.txtYP->setText(y);
        w.txtTXT->setText(text);
    }
};

// The page shows record 2 while record 1 is the active one: the tool stores
// and draws for the page's record. Record 2 has no annotations: the first
// store is number 1, the next 2, with every column as the fields give it;
// the text is drawn on the picture.
TEST_F(Text, StoresTheRowWithEveryColumnForThePagesRecord)
{
    werkzeugdienste.antwort.datensatz = [this](QWidget* w) { return w == seite.get() ? 2 : -1; };
    frmTEXT& v = oeffnen(11, 2);
    ASSERT_EQ(v.ID(), 2);
    fuellen(v, QStringLiteral("4512350,5"), QStringLiteral("5345800"), QStringLiteral("Baugrube"));
    v.cboARX->setListIndex(1);
    v.cboARY->setListIndex(2);
    v.cboSA->setListIndex(1);
    v.cboFB->setListIndex(4);
    v.txtSG->setText(QStringLiteral("12"));
    v.txtWI->setText(QStringLiteral("30"));
    v.chkSF->setValue(1);
    v.chkSU->setValue(1);
    const size_t vorher = prims(ui::Primitive::Kind::Text).size();
    v.cmdUEBERNEHMEN->click();

    EXPECT_EQ(v.LFDNR(), 1);
    EXPECT_EQ(anzahl("G1", 2, 11), 1);
    EXPECT_FLOAT_EQ(spalte("G1", "XP", 2, 11, 1).toSingle(), 4512350.5f);
    EXPECT_FLOAT_EQ(spalte("G1", "YP", 2, 11, 1).toSingle(), 5345800.0f);
    EXPECT_EQ(spalte("G1", "TXT", 2, 11, 1).toString(), QStringLiteral("Baugrube"));
    EXPECT_EQ(spalte("G1", "SA", 2, 11, 1).toString(), QStringLiteral("Symbol"));
    EXPECT_EQ(spalte("G1", "SG", 2, 11, 1).toLong(), 12);
    EXPECT_EQ(spalte("G1", "WI", 2, 11, 1).toLong(), 30);
    EXPECT_TRUE(spalte("G1", "SF", 2, 11, 1).toBool());
    EXPECT_TRUE(spalte("G1", "SU", 2, 11, 1).toBool());
    EXPECT_FALSE(spalte("G1", "SK", 2, 11, 1).toBool());
    EXPECT_EQ(spalte("G1", "FB", 2, 11, 1).toLong(), 4);
    EXPECT_EQ(spalte("G1", "ARX", 2, 11, 1).toLong(), 1);
    EXPECT_EQ(spalte("G1", "ARY", 2, 11, 1).toLong(), 2);
    // drawn over the picture by the tool's own surface (in the symbol font)
    EXPECT_EQ(prims(ui::Primitive::Kind::Text).size(), vorher + 1);

    // the fields keep their contents: the same text again is number 2
    v.cmdUEBERNEHMEN_Click();
    EXPECT_EQ(v.LFDNR(), 2);
    EXPECT_EQ(anzahl("G1", 2, 11), 2);
    for (const char* sp : {"XP", "YP", "TXT", "SA", "SG", "WI", "SF", "SU", "SK", "FB", "ARX", "ARY"})
        EXPECT_EQ(spalte("G1", sp, 2, 11, 1), spalte("G1", sp, 2, 11, 2)) << sp;
    EXPECT_EQ(v.txtTXT->Text(), QStringLiteral("Baugrube"));
}

// Record 1 holds text 1 on both pictures: stores go on from 2, per picture.
TEST_F(Text, NumbersFollowTheHighestStoredPerPicture)
{
    frmTEXT& w = oeffnen(21);
    EXPECT_EQ(w.BILDNUMMER(), 21);
    EXPECT_EQ(w.LFDNR(), 0);
    fuellen(w, QStringLiteral("50"), QStringLiteral("300"), QStringLiteral("Quelle"));
    w.cmdUEBERNEHMEN_Click();
    EXPECT_EQ(w.LFDNR(), 2);
    EXPECT_EQ(anzahl("G1", 1, 21), 2);
    EXPECT_EQ(anzahl("G1", 1, 11), 1);
    EXPECT_TRUE(spalte("G1", "SA", 1, 21, 2).toString() == QStringLiteral("Arial"));
}

// A size of eight and a half is stored as 8, nine and a half as 10.
TEST_F(Text, SizeRoundsHalvesToEven)
{
    frmTEXT& w = oeffnen();
    fuellen(w, QStringLiteral("4512350"), QStringLiteral("5345800"), QStringLiteral("a"));
    const std::pair<const char*, int> faelle[] = {{"8,5", 8}, {"9,5", 10}, {"7,4", 7}};
    int nr = 1;
    for (auto [groesse, erwartet] : faelle) {
        w.txtSG->setText(QString::fromUtf8(groesse));
        w.cmdUEBERNEHMEN_Click();
        EXPECT_EQ(spalte("G1", "SG", 1, 11, ++nr).toLong(), erwartet) << groesse;
    }
}

// Bad fields: the message, no row, the number unchanged. Sizes and angles
// that the 16-bit columns cannot hold and coordinates beyond a Single are
// refused before anything is written.
TEST_F(Text, BadFieldsAreRefusedBeforeAnythingIsWritten)
{
    frmTEXT& w = oeffnen();
    struct Fall {
        const char *x, *y, *sg, *wi;
    };
    const Fall faelle[] = {
        {"", "5345800", "8", "0"},        {"4512350", "abc", "8", "0"},         {"4512350", "5345800", "", "0"},
        {"4512350", "5345800", "8", "x"}, {"4512350", "5345800", "40000", "0"}, {"4512350", "5345800", "8", "99999"},
        {"1E+39", "5345800", "8", "0"},
    };
    for (const Fall& f : faelle) {
        fuellen(w, QString::fromUtf8(f.x), QString::fromUtf8(f.y), QStringLiteral("t"));
        w.txtSG->setText(QString::fromUtf8(f.sg));
        w.txtWI->setText(QString::fromUtf8(f.wi));
        Responder::get().message(QStringLiteral("VELDRANO"), QStringLiteral("Eingegebene Daten überprüfen!"), ui::vbOK,
                                 ui::vbOKOnly);
        w.cmdUEBERNEHMEN_Click();
        Responder::get().verify();
        EXPECT_EQ(anzahl("G1", 1, 11), 1) << f.x << " " << f.y << " " << f.sg << " " << f.wi;
        EXPECT_EQ(w.LFDNR(), 0);
        EXPECT_EQ(w.txtSG->Text(), QString::fromUtf8(f.sg)); // fields keep their contents
    }
}

// At the highest number a 16-bit column holds there is no next one: the
// click on "Übernehmen" shows the overflow error and stores nothing.
TEST_F(Text, AStoreAboveTheHighestNumberShowsTheOverflow)
{
    cnn->execute(QStringLiteral("INSERT INTO [G1] ([ID],[IDOBJEKT],[KEN],[LFDNR],[XP],[YP],[TXT]) "
                                "VALUES (1,11,0,32767,4512300,5345700,'oben')"));
    frmTEXT& w = oeffnen();
    fuellen(w, QStringLiteral("4512350"), QStringLiteral("5345800"), QStringLiteral("zu viel"));
    Responder::get().errorBox(QStringLiteral("frmTEXT"), QStringLiteral("Laufzeitfehler: 6\n"));
    QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {},
                      w.cmdUEBERNEHMEN->mapTo(&w, w.cmdUEBERNEHMEN->rect().center()));
    Responder::get().verify();
    EXPECT_EQ(anzahl("G1", 1, 11), 2);
    EXPECT_EQ(w.LFDNR(), 0);
    EXPECT_TRUE(w.isEnabled());
}

// A text that the column cannot hold: the accessor says so and the whole
// row is left out (not a row without its text); the number stays.
TEST_F(Text, AFailedColumnLeavesNoHalfRow)
{
    frmTEXT& w = oeffnen();
    fuellen(w, QStringLiteral("4512350"), QStringLiteral("5345800"), QString(300, u'x'));
    Responder::get().message(QStringLiteral("Datenfehler"), QStringLiteral("Spalte TXT"), ui::vbOK);
    w.cmdUEBERNEHMEN_Click();
    Responder::get().verify();
    EXPECT_EQ(anzahl("G1", 1, 11), 1);
    EXPECT_EQ(w.LFDNR(), 0);
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(w.speichertGerade());
}

// While the row is written the window takes no input: a box shown during the
// store cannot start another store nor change the fields by a page position.
TEST_F(Text, InputIsBlockedWhileStoring)
{
    frmTEXT& w = oeffnen();
    fuellen(w, QStringLiteral("4512350"), QStringLiteral("5345800"), QString(300, u'x'));
    bool gesperrt = false, aktiv = true;
    QString xWaehrend;
    ui::setDialogHandler([&](const ui::DialogRequest&) {
        gesperrt = w.speichertGerade();
        aktiv = w.isEnabled();
        werkzeuge.MAUSKOORD(11, tools::Art::TEXT, 100, 100);
        xWaehrend = w.txtXP->Text();
        w.txtTXT->setText(QStringLiteral("kurz")); // would store if a second store ran
        w.cmdUEBERNEHMEN_Click();
        ui::DialogAnswer a;
        a.button = ui::vbOK;
        return a;
    });
    w.cmdUEBERNEHMEN_Click();
    Responder::get().reset();
    EXPECT_TRUE(gesperrt);
    EXPECT_FALSE(aktiv);
    EXPECT_EQ(xWaehrend, QStringLiteral("4512350"));
    EXPECT_EQ(anzahl("G1", 1, 11), 1);
    EXPECT_EQ(w.LFDNR(), 0);
}

// Two stores (2 and 3 over the stored 1), three undos delete 3, 2 and 1 and
// have the page redraw each time; the deleted text is gone from the page.
TEST_F(Text, UndoDeletesFromTheTopAndRedrawsThePage)
{
    frmTEXT& w = oeffnen();
    EXPECT_EQ(texte(QStringLiteral("Baufeld Nord")), 1);
    fuellen(w, QStringLiteral("4512350"), QStringLiteral("5345800"), QStringLiteral("Neu A"));
    w.cmdUEBERNEHMEN_Click();
    w.txtTXT->setText(QStringLiteral("Neu B"));
    w.cmdUEBERNEHMEN_Click();
    ASSERT_EQ(w.LFDNR(), 3);
    seite->BILD();
    EXPECT_EQ(texte(QStringLiteral("Neu B")), 1);

    w.cmdRUECKGAENGIG->click();
    EXPECT_EQ(w.LFDNR(), 2);
    EXPECT_EQ(seite->werkzeugAufrufe, 1);
    EXPECT_EQ(texte(QStringLiteral("Neu B")), 0);
    EXPECT_EQ(texte(QStringLiteral("Neu A")), 1);
    w.cmdRUECKGAENGIG_Click();
    w.cmdRUECKGAENGIG_Click();
    EXPECT_EQ(w.LFDNR(), 0);
    EXPECT_EQ(seite->werkzeugAufrufe, 3);
    EXPECT_EQ(anzahl("G1", 1, 11), 0);
    EXPECT_EQ(texte(QStringLiteral("Baufeld Nord")), 0);
    EXPECT_EQ(anzahl("G1", 1, 21), 1); // the other picture keeps its text
    // the fields still hold the last text's settings
    EXPECT_EQ(w.txtTXT->Text(), QStringLiteral("Neu B"));
}

// Undo right after opening deletes nothing, drops the number to -1 and still
// asks the page to redraw; the next store numbers above the highest stored.
TEST_F(Text, UndoRightAfterOpening)
{
    frmTEXT& w = oeffnen();
    w.cmdRUECKGAENGIG_Click();
    EXPECT_EQ(w.LFDNR(), -1);
    EXPECT_EQ(anzahl("G1", 1, 11), 1);
    EXPECT_EQ(seite->werkzeugAufrufe, 1);
    fuellen(w, QStringLiteral("4512350"), QStringLiteral("5345800"), QStringLiteral("n"));
    w.cmdUEBERNEHMEN_Click();
    EXPECT_EQ(w.LFDNR(), 2);

    // an active child that is no page: the undo stands, nothing is redrawn
    QWidget anderes;
    kind = &anderes;
    w.cmdRUECKGAENGIG_Click();
    EXPECT_EQ(anzahl("G1", 1, 11), 1);
    EXPECT_EQ(seite->werkzeugAufrufe, 1);
    kind = nullptr;
}

// The fields start as the window's defaults at every load.
TEST_F(Text, LoadSetsTheDefaults)
{
    frmTEXT& w = oeffnen();
    fuellen(w, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("x"));
    w.txtSG->setText(QStringLiteral("20"));
    w.cboFB->setListIndex(3);
    w.cmdSCHLIESSEN->click();
    frmTEXT::zeigen(werkzeuge, werkzeugdienste);
    EXPECT_EQ(w.txtXP->Text(), QString());
    EXPECT_EQ(w.txtTXT->Text(), QString());
    EXPECT_EQ(w.txtSG->Text(), QStringLiteral("8"));
    EXPECT_EQ(w.txtWI->Text(), QStringLiteral("0"));
    EXPECT_EQ(w.cboSA->Text(), QStringLiteral("Arial"));
    EXPECT_EQ(w.cboFB->ListCount(), 16);
    EXPECT_EQ(w.cboFB->Text(), QStringLiteral("Schwarz"));
    EXPECT_EQ(w.cboARX->Text(), QStringLiteral("rechts"));
    EXPECT_EQ(w.cboARY->Text(), QStringLiteral("unten"));
    EXPECT_EQ(w.chkSF->Value(), 0);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Text"));
}

} // namespace

namespace {

// An undo whose delete fails is reported by the accessor and keeps its
// number, so that the next undo deletes that annotation after all.
TEST_F(Text, AFailedUndoKeepsItsNumber)
{
    frmTEXT& w = oeffnen();
    fuellen(w, QStringLiteral("4512350"), QStringLiteral("5345800"), QStringLiteral("bleibt"));
    w.cmdUEBERNEHMEN_Click();
    ASSERT_EQ(w.LFDNR(), 2);
    cnn->execute(QStringLiteral("CREATE TRIGGER [nein] BEFORE DELETE ON [G1] BEGIN SELECT RAISE(ABORT, 'nein'); END"));
    Responder::get().errorBox(QStringLiteral("Datenfehler"), QString());
    w.cmdRUECKGAENGIG_Click();
    Responder::get().verify();
    EXPECT_EQ(w.LFDNR(), 2);
    EXPECT_EQ(anzahl("G1", 1, 11), 2);
    cnn->execute(QStringLiteral("DROP TRIGGER [nein]"));
    w.cmdRUECKGAENGIG_Click();
    EXPECT_EQ(w.LFDNR(), 1);
    EXPECT_EQ(anzahl("G1", 1, 11), 1);
    EXPECT_EQ(spalte("G1", "TXT", 1, 11, 1).toString(), QStringLiteral("Baufeld Nord"));
}

} // namespace
