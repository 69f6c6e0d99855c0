/*
 * Drives the polyline tool's window through its widgets and through positions reported for a page
 * picture, and checks the grid, the drawn lines and the two tables behind them. Pointer positions
 * overwrite the last grid row and releases append one; the store button turns the grid into one
 * G2_1 row and one G2_2 row per point, and the undo button deletes the highest number again.
 * Picture 11 starts without polylines, while picture 21 already holds number 1, so the first store
 * gives 1 on the former and 2 on the latter. A message box has to be announced to the Responder
 * before the click that raises it.
 */
#include "test_polygon_fixture.h"

#include "common/GridFit.h"
#include "grid/clsFLX.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// The row index r counts the fixed title row, so the first point of the grid is row 1 although its
// number cell reads 0.
QStringList zeile(const ui::FlexGrid* g, int r)
{
    return {g->TextMatrix(r, 0), g->TextMatrix(r, 1), g->TextMatrix(r, 2)};
}

// The boxes of a failed check carry the program's title.
const QString kTitel = QStringLiteral("VELDRANO");

// Text that is no number fails the test without ending it, so the caller still goes on to its own
// comparison.
double zahl(const QString& t)
{
    double v = 0;
    EXPECT_TRUE(vb::parseNumber(t, &v)) << t.toStdString();
    return v;
}

// A line of the picture between page points a and b (either way round).
bool linie(const std::vector<ui::Primitive>& bild, QPointF a, QPointF b)
{
    // The tolerance is per axis and in page units; it is needed because a stored polyline is drawn
    // from world coordinates that were rounded on the way into the table.
    const auto bei = [](float x, float y, QPointF p) { return std::abs(x - p.x()) < 0.6 && std::abs(y - p.y()) < 0.6; };
    for (const ui::Primitive& q : bild) {
        if (q.kind == ui::Primitive::Kind::Line &&
            ((bei(q.ux1, q.uy1, a) && bei(q.ux2, q.uy2, b)) || (bei(q.ux1, q.uy1, b) && bei(q.ux2, q.uy2, a))))
            return true;
    }
    return false;
}

} // namespace

// Covers the three ways the window comes up: freshly loaded, called again while open, and called
// again after closing. Only the last one resets the grid.
TEST_F(PolygonTest, LoadSetsTheWindowTheListsAndAPointGridOfOneBlankRow)
{
    frmPOLYGON& w = oeffnen(11);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Polygon"));
    EXPECT_TRUE(w.istGeladen());
    EXPECT_EQ(w.BILDNUMMER(), 11);
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);

    EXPECT_EQ(w.cboLAGETEXT->ListCount(), 10);
    // An index of -1 means that no entry is chosen; a store with the list untouched writes this -1
    // as it is.
    EXPECT_EQ(w.cboLAGETEXT->ListIndex(), -1);
    EXPECT_EQ(w.cboPNR->ListCount(), 12);
    EXPECT_EQ(w.cboPNR->Text(), QStringLiteral("Keine"));
    EXPECT_EQ(w.cboPSTYP->ListCount(), 8);
    EXPECT_EQ(w.cboPSTYP->Text(), QStringLiteral("kein Symbol"));
    EXPECT_EQ(w.cboPSIT->Text(), QStringLiteral("Keine"));
    EXPECT_EQ(w.cboLAGEPFEIL->ListCount(), 7);
    EXPECT_EQ(w.cboLAGEPFEIL->Text(), QStringLiteral("keine Pfeile"));
    EXPECT_EQ(w.cboPTYP->ListCount(), 4);
    EXPECT_EQ(w.cboPTYP->Text(), QStringLiteral("Linie"));
    EXPECT_EQ(w.cboLA->ListCount(), 7);
    EXPECT_EQ(w.cboLA->Text(), QStringLiteral("Ausgefüllt"));
    EXPECT_EQ(w.cboFB->ListCount(), 16);
    EXPECT_EQ(w.cboFB->Text(), QStringLiteral("Schwarz"));
    EXPECT_EQ(w.txtLB->Text(), QStringLiteral("0"));
    EXPECT_EQ(w.txtTXT->Text(), QString());

    const ui::FlexGrid* g = w.msgFLX;
    ASSERT_EQ(g->Cols(), 3);
    EXPECT_EQ(g->FixedCols(), 1);
    EXPECT_EQ(g->Rows() - g->FixedRows(), 1);
    EXPECT_EQ(zeile(g, 1), (QStringList{"0", "", ""}));
    // Column widths are in twips: 12.5 * 56.7 is 708.75, so anything between 688.75 and 728.75
    // passes.
    EXPECT_NEAR(g->ColWidth(0), 12.5 * 56.7, 20);
    EXPECT_NEAR(g->ColWidth(1), 15 * 56.7, 20);
    EXPECT_EQ(w.FLX()->ELST1().list().at(1).toString(), QStringLiteral("X"));
    EXPECT_EQ(w.FLX()->ELST2().list().at(2).toString(), QStringLiteral("[m]"));
    EXPECT_TRUE(w.FLX()->EBOH());
    // Once shown, the title picture spans the three columns.
    EXPECT_NEAR(ui::widthTwips(w.picFLX), g->ColWidth(0) + g->ColWidth(1) + g->ColWidth(2), 30);

    // A second opening of the loaded tool only brings it forward: the grid stays.
    geste(50, 50);
    // The same window object has to come back. Its grid has two rows, because the gesture filled
    // the blank row and its release appended another.
    EXPECT_EQ(frmPOLYGON::zeigen(werkzeuge, werkzeugdienste), &w);
    EXPECT_EQ(g->Rows() - g->FixedRows(), 2);
    // Closed with an empty grid and opened again: one blank row, taking input.
    w.cmdRUECKGAENGIG->click();
    // The undo is here only to leave the grid disabled; without that state the check for an
    // enabled grid after reopening would prove nothing.
    ASSERT_FALSE(g->Enabled());
    // Puts a point into the disabled grid, so that the reopening has both content and state to
    // reset.
    geste(60, 60);
    w.cmdSCHLIESSEN->click();
    EXPECT_EQ(frmPOLYGON::zeigen(werkzeuge, werkzeugdienste), &w);
    ASSERT_EQ(g->Rows() - g->FixedRows(), 1);
    EXPECT_EQ(zeile(g, 1), (QStringList{"0", "", ""}));
    EXPECT_TRUE(g->Enabled());
    EXPECT_EQ(g->BackColor(), ui::vbWindowBackground);
}

// Three gestures give four rows: each move fills the last row and each release appends a row with
// the same point, which the next move then overwrites.
TEST_F(PolygonTest, GesturesAppendARowPerReleaseAndTheLastRowFollowsThePointer)
{
    frmPOLYGON& w = oeffnen(21);
    const QPointF p[3] = {{40, 30}, {80.5, 60.25}, {120, 45}};
    for (const QPointF& q : p)
        geste(float(q.x()), float(q.y()));
    const ui::FlexGrid* g = w.msgFLX;
    ASSERT_EQ(g->Rows() - g->FixedRows(), 4);
    for (int i = 0; i < 4; ++i) {
        // Rows 0 to 2 hold the three released points; min(3, 2) makes row 3 expect the third point
        // again, since no move has overwritten it yet.
        const QPointF erwartet = welt(float(p[std::min(i, 2)].x()), float(p[std::min(i, 2)].y()));
        EXPECT_EQ(g->TextMatrix(1 + i, 0), QString::number(i));
        // Rounding to three decimals is off by at most 0.0005; the rest of the 0.0015 is room for
        // float arithmetic.
        EXPECT_NEAR(zahl(g->TextMatrix(1 + i, 1)), erwartet.x(), 0.0015) << i;
        EXPECT_NEAR(zahl(g->TextMatrix(1 + i, 2)), erwartet.y(), 0.0015) << i;
    }
    // Three decimals at most, and whole in their columns under whole titles.
    EXPECT_LE(g->TextMatrix(2, 1).section(vb::decimalSeparator(), 1).size(), 3);
    // Lets pending layout and paint events run before the column widths are measured against the
    // texts.
    QApplication::processEvents();
    EXPECT_EQ(gridfit::valuesCut(*g), QStringList{});
    EXPECT_EQ(gridfit::titlesOutside(*g, *w.picFLX), QStringList{});

    // A move keeps writing the last row; positions of the other picture are ignored.
    werkzeuge.MAUSKOORD(21, tools::Art::POLYGON, 50, 50);
    EXPECT_NEAR(zahl(g->TextMatrix(4, 1)), welt(50, 50).x(), 0.0015);
    werkzeuge.MAUSKOORD(11, tools::Art::POLYGON, 90, 90);
    werkzeuge.KLICK(11, 90, 90);
    EXPECT_EQ(g->Rows() - g->FixedRows(), 4);
    EXPECT_NEAR(zahl(g->TextMatrix(4, 1)), welt(50, 50).x(), 0.0015);
}

TEST_F(PolygonTest, APlainFirstClickLeavesTheBlankRowAboveAndTheStoreIsRefused)
{
    frmPOLYGON& w = oeffnen(11);
    // A release without a move before it: nothing fills the blank row 1, and the point lands in
    // the appended row 2.
    werkzeuge.KLICK(11, 60, 60);
    ASSERT_EQ(w.msgFLX->Rows() - w.msgFLX->FixedRows(), 2);
    EXPECT_EQ(w.msgFLX->TextMatrix(1, 1), QString());
    // Between 2^22 and 2^23 a float moves in steps of 0.5, so a coordinate of this size can be off
    // by 0.25 before any other rounding.
    EXPECT_NEAR(zahl(w.msgFLX->TextMatrix(2, 2)), welt(60, 60).y(), 0.6); // Single at 5e6

    Responder::get().message(kTitel, QStringLiteral("Eingegebene Koordinaten überprüfen!"), ui::vbOK, ui::vbOKOnly);
    w.cmdUEBERNEHMEN->click();
    EXPECT_EQ(zaehle("G2_1", "[IDOBJEKT]=11"), 0);
    EXPECT_EQ(zaehle("G2_2", "[IDOBJEKT]=11"), 0);
    // LFDNR stays 0 until a store has succeeded, so a refused one must not take a number.
    EXPECT_EQ(w.LFDNR(), 0);

    // Without the blank row the same point is stored.
    w.msgFLX->setRow(1);
    // Removes the current row, which is why row 1 is selected first. The remaining point moves up
    // and is renumbered, hence PKTNR 0 below.
    w.cmdW->click();
    w.cmdUEBERNEHMEN->click();
    EXPECT_EQ(zaehle("G2_1", "[ID]=1 AND [IDOBJEKT]=11 AND [LFDNR]=1"), 1);
    EXPECT_EQ(zaehle("G2_2", "[ID]=1 AND [IDOBJEKT]=11 AND [LFDNR]=1 AND [PKTNR]=0"), 1);
}

TEST_F(PolygonTest, BadWidthOrPointsAreRefusedBeforeAnythingIsWritten)
{
    frmPOLYGON& w = oeffnen(11);
    geste(40, 30);
    geste(80, 60);
    struct Fall {
        const char* breite;
        const char* x;
        const char* meldung;
    };
    // Each case spoils only one of the two inputs, so the message shows which check refused it.
    // 1E+40 parses as a number but exceeds the range of a Single, which ends near 3.4E+38.
    const Fall faelle[] = {
        {"", "1", "Eingegebene Linienbreite überprüfen!"},      {"dick", "1", "Eingegebene Linienbreite überprüfen!"},
        {"1E+40", "1", "Eingegebene Linienbreite überprüfen!"}, {"0", "", "Eingegebene Koordinaten überprüfen!"},
        {"0", "Nord", "Eingegebene Koordinaten überprüfen!"},   {"0", "1E+40", "Eingegebene Koordinaten überprüfen!"},
    };
    for (const Fall& f : faelle) {
        w.txtLB->setText(QString::fromUtf8(f.breite));
        // Row 2 is the second point; the first one stays valid, so a check that looked only at the
        // first row would be noticed.
        w.msgFLX->setTextMatrix(2, 1, QString::fromUtf8(f.x));
        Responder::get().message(kTitel, QString::fromUtf8(f.meldung), ui::vbOK, ui::vbOKOnly);
        w.cmdUEBERNEHMEN->click();
        EXPECT_EQ(zaehle("G2_1", "[IDOBJEKT]=11"), 0) << f.breite << "/" << f.x;
        EXPECT_EQ(zaehle("G2_2", "[IDOBJEKT]=11"), 0);
        EXPECT_EQ(w.LFDNR(), 0);
        // The refused entry stays in the box for the user to correct; it is neither cleared nor
        // replaced by a default.
        EXPECT_EQ(w.txtLB->Text(), QString::fromUtf8(f.breite));
    }
    // An inserted row not filled is refused too.
    w.msgFLX->setTextMatrix(2, 1, QStringLiteral("5"));
    // Width and point are made valid again, so that the unfilled row is the only reason left for
    // the refusal.
    w.txtLB->setText(QStringLiteral("0.5"));
    w.msgFLX->setRow(2);
    w.cmdH->click();
    // Two gestures gave three rows, and the inserted one makes four.
    ASSERT_EQ(w.msgFLX->Rows() - w.msgFLX->FixedRows(), 4);
    Responder::get().message(kTitel, QStringLiteral("Eingegebene Koordinaten überprüfen!"), ui::vbOK);
    w.cmdUEBERNEHMEN->click();
    EXPECT_EQ(zaehle("G2_1", "[IDOBJEKT]=11"), 0);
}

// Every input gets a value other than its preset, except the text position, whose -1 must arrive
// unchanged. This way a column filled from the wrong control shows up.
TEST_F(PolygonTest, StoreWritesOnePolylineRowAndOnePointRowPerGridRowAndDrawsIt)
{
    frmPOLYGON& w = oeffnen(11);
    geste(40, 30);
    geste(80, 60);
    geste(120, 45);
    w.txtTXT->setText(QStringLiteral("Baugrube"));
    w.cboPSIT->setText(QStringLiteral("Anfang"));
    w.cboPNR->setText(QStringLiteral("50"));
    w.cboPSTYP->setListIndex(3);
    w.cboLAGEPFEIL->setListIndex(6);
    w.cboPTYP->setListIndex(1);
    w.cboLA->setListIndex(2);
    w.cboFB->setListIndex(12);
    w.txtLB->setText(QStringLiteral("0,35"));
    const size_t vorher = seite->picBILD->primitives().size();
    // The side must not be in the picture yet, or finding it after the store would say nothing
    // about the store.
    ASSERT_FALSE(linie(seite->picBILD->primitives(), {40, 30}, {80, 60}));
    w.cmdUEBERNEHMEN->click();

    EXPECT_EQ(w.LFDNR(), 1);
    db::Recordset rs;
    // The query leaves out LFDNR on purpose: a second row written by mistake would then appear
    // after MoveNext.
    rs.open(QStringLiteral("SELECT * FROM [G2_1] WHERE [ID]=1 AND [IDOBJEKT]=11"), *cnn);
    ASSERT_FALSE(rs.isEOF());
    EXPECT_EQ(rs.field("LFDNR").toLong(), 1);
    EXPECT_EQ(rs.field("KEN").toLong(), 0);
    EXPECT_EQ(rs.field("TXT").toString(), QStringLiteral("Baugrube"));
    // The line, colour, type, symbol and arrow columns hold the list index chosen above, whereas
    // PSIT and PNR are derived from the entry's text.
    EXPECT_EQ(rs.field("LA").toLong(), 2);
    EXPECT_EQ(rs.field("FB").toLong(), 12);
    EXPECT_NEAR(rs.field("LB").toDouble(), 0.35, 1e-6);
    EXPECT_EQ(rs.field("PTYP").toLong(), 1);
    EXPECT_EQ(rs.field("PSIT").toLong(), -1);
    EXPECT_EQ(rs.field("PSTYP").toLong(), 3);
    EXPECT_EQ(rs.field("PNR").toLong(), 50);
    EXPECT_EQ(rs.field("LAGETEXT").toLong(), -1);
    EXPECT_EQ(rs.field("LAGEPFEIL").toLong(), 6);
    rs.MoveNext();
    EXPECT_TRUE(rs.isEOF());

    db::Recordset pk;
    pk.open(QStringLiteral("SELECT [PKTNR],[KEN],[PX],[PY] FROM [G2_2] WHERE [ID]=1 AND [IDOBJEKT]=11 AND "
                           "[LFDNR]=1 ORDER BY [PKTNR]"),
            *cnn);
    // Three gestures leave four grid rows, the last repeating the third point, and all four are
    // stored. The ASSERT on the end of the set keeps the loop from reading fields of a missing
    // record.
    for (int k = 0; k < 4; ++k, pk.MoveNext()) {
        ASSERT_FALSE(pk.isEOF()) << k;
        EXPECT_EQ(pk.field(0).toLong(), k);
        EXPECT_EQ(w.msgFLX->TextMatrix(1 + k, 0), QString::number(k));
        EXPECT_EQ(pk.field(1).toString(), QStringLiteral("W"));
        EXPECT_NEAR(pk.field(2).toDouble(), zahl(w.msgFLX->TextMatrix(1 + k, 1)), 0.6); // Single at 4.5e6
        EXPECT_NEAR(pk.field(3).toDouble(), zahl(w.msgFLX->TextMatrix(1 + k, 2)), 0.6);
    }
    EXPECT_TRUE(pk.isEOF());

    // The tool's surface drew the stored annotations again, the new one
    // among them: its first side runs between the first two release points.
    const auto& bild = seite->picBILD->primitives();
    ASSERT_GT(bild.size(), vorher);
    EXPECT_TRUE(linie(bild, {40, 30}, {80, 60}));

    // The grid keeps its rows; the unchanged grid stored again is polyline 2.
    EXPECT_EQ(w.msgFLX->Rows() - w.msgFLX->FixedRows(), 4);
    w.cmdUEBERNEHMEN->click();
    EXPECT_EQ(w.LFDNR(), 2);
    EXPECT_EQ(zaehle("G2_2", "[ID]=1 AND [IDOBJEKT]=11 AND [LFDNR]=2"), 4);
}

TEST_F(PolygonTest, SymbolAndNumberingEntriesAreStoredAsTheirCodes)
{
    frmPOLYGON& w = oeffnen(21);
    geste(50, 50);
    // Both lists are given the same texts: the words map to 0, -1, 1 and 2, and a figure stands
    // for itself. An entry of one list that used another code would fail on its own column.
    const std::pair<const char*, int> faelle[] = {{"Keine", 0}, {"Anfang", -1}, {"Ende", 1}, {"Anfang und Ende", 2},
                                                  {"5", 5},     {"40", 40},     {"50", 50}};
    int nr = 1; // the sample holds polyline 1 of picture 21
    for (const auto& [eintrag, code] : faelle) {
        w.cboPSIT->setText(QString::fromUtf8(eintrag));
        w.cboPNR->setText(QString::fromUtf8(eintrag));
        w.cmdUEBERNEHMEN->click();
        ++nr;
        // The queries below look the row up by nr, so a failed store has to end the test here
        // instead of reading some other polyline.
        ASSERT_EQ(w.LFDNR(), nr);
        const QString wo = QStringLiteral("WHERE [ID]=1 AND [IDOBJEKT]=21 AND [LFDNR]=%1").arg(nr);
        EXPECT_EQ(wert("SELECT [PSIT] FROM [G2_1] " + wo).toLong(), code) << eintrag;
        EXPECT_EQ(wert("SELECT [PNR] FROM [G2_1] " + wo).toLong(), code) << eintrag;
    }
}

TEST_F(PolygonTest, TypedInsertedAndRemovedRowsGiveThePointsInGridOrder)
{
    frmPOLYGON& w = oeffnen(21);
    // Types one cell the way a user does: select it, open the editor, replace its text and commit
    // with key code 13, which is Enter. The value therefore passes through the engine's own
    // formatting.
    auto tippen = [&](int r, int c, const QString& t) {
        w.msgFLX->setRow(r);
        w.msgFLX->setCol(c);
        w.FLX()->BEARBEITEN(0);
        w.txtFLX->setText(t);
        w.FLX()->EINFUEGEN(13);
    };
    tippen(1, 1, "10");
    tippen(1, 2, "300");
    // Enter on the last cell appends a row.
    w.msgFLX->setRow(1);
    w.msgFLX->setCol(2);
    w.msgFLX_KeyPress(13);
    tippen(2, 1, "30");
    tippen(2, 2, "310");
    // A row inserted before the second, filled, then the first removed.
    w.msgFLX->setRow(2);
    // The rows go from (10, 300), (30, 310) to (10, 300), (20, 305.5), (30, 310); with the first
    // removed, (20, 305.5) and (30, 310) remain.
    w.cmdH->click();
    tippen(2, 1, "20");
    tippen(2, 2, "305.5");
    w.msgFLX->setRow(1);
    w.cmdW->click();
    ASSERT_EQ(w.msgFLX->Rows() - w.msgFLX->FixedRows(), 2);
    // The numbering restarts at 0 after the removal, and the entries 20 and 305.5 come out with a
    // decimal comma and two decimals.
    EXPECT_EQ(zeile(w.msgFLX, 1), (QStringList{"0", "20,00", "305,50"}));
    // A value still in the cell editor is part of the polyline.
    w.msgFLX->setRow(2);
    w.msgFLX->setCol(1);
    // The digit opens the editor over the x value 30. The editor is left open, so the store itself
    // has to commit the 40 before it reads the grid.
    w.msgFLX_KeyPress('4');
    ASSERT_FALSE(w.txtFLX->isHidden());
    w.txtFLX->setText(QStringLiteral("40"));
    w.cmdUEBERNEHMEN->click();
    ASSERT_EQ(w.LFDNR(), 2);
    EXPECT_TRUE(w.txtFLX->isHidden());
    const QString wo = QStringLiteral("[ID]=1 AND [IDOBJEKT]=21 AND [LFDNR]=2");
    EXPECT_EQ(zaehle("G2_2", wo), 2);
    EXPECT_FLOAT_EQ(wert("SELECT [PX] FROM [G2_2] WHERE " + wo + " AND [PKTNR]=0").toSingle(), 20.0f);
    EXPECT_FLOAT_EQ(wert("SELECT [PY] FROM [G2_2] WHERE " + wo + " AND [PKTNR]=0").toSingle(), 305.5f);
    EXPECT_FLOAT_EQ(wert("SELECT [PX] FROM [G2_2] WHERE " + wo + " AND [PKTNR]=1").toSingle(), 40.0f);
    EXPECT_FLOAT_EQ(wert("SELECT [PY] FROM [G2_2] WHERE " + wo + " AND [PKTNR]=1").toSingle(), 310.0f);
}

TEST_F(PolygonTest, AWriteThatFailsMidwayLeavesNoPartOfThePolyline)
{
    frmPOLYGON& w = oeffnen(21);
    geste(40, 40);
    geste(60, 50);
    // Two gestures give the points 0 to 2, and the trigger refuses only the last number. The
    // polyline row and the other two points are acceptable to the database, so finding none of
    // them shows that the store is all or nothing.
    sql(QStringLiteral("CREATE TRIGGER [nein] BEFORE INSERT ON [G2_2] WHEN NEW.[PKTNR]=2 "
                       "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
    Responder::get().message(QStringLiteral("Datenfehler"), QStringLiteral("PX"), ui::vbOK);
    w.cmdUEBERNEHMEN->click();
    EXPECT_EQ(w.LFDNR(), 0);
    // The one remaining row is the sample's polyline 1.
    EXPECT_EQ(zaehle("G2_1", "[IDOBJEKT]=21"), 1);
    EXPECT_EQ(zaehle("G2_2", "[IDOBJEKT]=21 AND [LFDNR]=2"), 0);
    // After the failure the window has to be usable again: enabled, and no longer marked as
    // saving.
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(w.speichertGerade());

    sql(QStringLiteral("DROP TRIGGER [nein]"));
    // The grid has kept its points, so the same click now succeeds. It gets number 2, which the
    // failed attempt has not used up.
    w.cmdUEBERNEHMEN->click();
    EXPECT_EQ(w.LFDNR(), 2);
    EXPECT_EQ(zaehle("G2_2", "[IDOBJEKT]=21 AND [LFDNR]=2"), 3);
}

TEST_F(PolygonTest, UndoDeletesFromTheTopWithThePointsEmptiesTheGridAndRedrawsThePage)
{
    frmPOLYGON& w = oeffnen(21);
    geste(40, 40);
    geste(90, 60);
    w.cmdUEBERNEHMEN->click();
    w.cmdUEBERNEHMEN->click();
    // Two stores of the same grid on top of the sample give the numbers 2 and 3, so the undo steps
    // below have something to count down.
    ASSERT_EQ(w.LFDNR(), 3);
    EXPECT_TRUE(linie(seite->picBILD->primitives(), {40, 40}, {90, 60}));
    ASSERT_EQ(zaehle("G2_1", "[ID]=1 AND [IDOBJEKT]=21"), 3);

    w.cmdRUECKGAENGIG->click();
    EXPECT_EQ(zaehle("G2_1", "[IDOBJEKT]=21 AND [LFDNR]=3"), 0);
    EXPECT_EQ(zaehle("G2_2", "[IDOBJEKT]=21 AND [LFDNR]=3"), 0);
    EXPECT_EQ(zaehle("G2_2", "[IDOBJEKT]=21 AND [LFDNR]=3"), 0);
    EXPECT_EQ(zaehle("G2_2", "[IDOBJEKT]=21 AND [LFDNR]=2"), 3);
    // Each undo calls the page once; the counter stands at 3 after the third one.
    EXPECT_EQ(seite->werkzeugAufrufe, 1);
    // The page redrew with what is stored: the sample's three sides and polyline 2's one.
    EXPECT_EQ(prims(ui::Primitive::Kind::Line).size(), 4u);
    // The grid is an empty grid: one cleared row, disabled.
    ASSERT_EQ(w.msgFLX->Rows() - w.msgFLX->FixedRows(), 1);
    // Unlike the blank row after loading, the cleared row has no number either.
    EXPECT_EQ(zeile(w.msgFLX, 1), (QStringList{"", "", ""}));
    EXPECT_FALSE(w.msgFLX->Enabled());

    w.cmdRUECKGAENGIG->click();
    w.cmdRUECKGAENGIG->click(); // the sample's own polyline goes too
    EXPECT_EQ(zaehle("G2_1", "[IDOBJEKT]=21"), 0);
    EXPECT_EQ(zaehle("G2_2", "[IDOBJEKT]=21"), 0);
    EXPECT_EQ(w.LFDNR(), 0);
    EXPECT_EQ(seite->werkzeugAufrufe, 3);
    EXPECT_TRUE(prims(ui::Primitive::Kind::Line).empty());

    // A release now appends below the cleared row; the grid stays disabled.
    werkzeuge.KLICK(21, 70, 70);
    ASSERT_EQ(w.msgFLX->Rows() - w.msgFLX->FixedRows(), 2);
    EXPECT_EQ(w.msgFLX->TextMatrix(1, 1), QString());
    EXPECT_NEAR(zahl(w.msgFLX->TextMatrix(2, 1)), welt(70, 70).x(), 0.0015);
    EXPECT_FALSE(w.msgFLX->Enabled());
    // "Zeile einfügen" enables it again.
    w.cmdH->click();
    EXPECT_TRUE(w.msgFLX->Enabled());
}

TEST_F(PolygonTest, RowsGoToThePagesRecordNotTheFirstSelectedOne)
{
    // Answers record 2 for whatever window is asked about, and is set before the tool opens.
    werkzeugdienste.antwort.datensatz = [](QWidget*) { return int32_t(2); };
    frmPOLYGON& w = oeffnen(11, 2);
    geste(40, 40);
    w.cmdUEBERNEHMEN->click();
    EXPECT_EQ(w.ID(), 2);
    EXPECT_EQ(zaehle("G2_1", "[ID]=2 AND [IDOBJEKT]=11 AND [LFDNR]=1"), 1);
    EXPECT_EQ(zaehle("G2_2", "[ID]=2 AND [IDOBJEKT]=11 AND [LFDNR]=1"), 2);
    EXPECT_EQ(zaehle("G2_1", "[ID]=1 AND [IDOBJEKT]=11"), 0);
    w.cmdRUECKGAENGIG->click();
    EXPECT_EQ(zaehle("G2_2", "[ID]=2"), 0);
    // Record 1 has the sample's polyline under the same picture numbering; its four points must
    // survive an undo made for record 2.
    EXPECT_EQ(zaehle("G2_2", "[ID]=1 AND [IDOBJEKT]=21"), 4);
}

TEST_F(PolygonTest, KeysActWhateverControlHasTheFocus)
{
    frmPOLYGON& w = oeffnen(11);
    w.msgFLX->setRow(1);
    w.msgFLX->setCol(1);
    // Opens the cell editor, because Escape is to be sent to it rather than to the grid.
    w.msgFLX_KeyPress('3');
    ASSERT_FALSE(w.txtFLX->isHidden());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.txtFLX, &esc);
    // Ctrl+S carries the control character 0x13, that is 19, S being the nineteenth letter.
    QKeyEvent strgS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    QApplication::sendEvent(w.msgFLX, &strgS);
    // One entry per key in the order sent: 13 from Escape in the editor, 10 from Ctrl+S in the
    // grid.
    EXPECT_EQ(panels, (std::vector<int>{13, 10}));

    // Schließen unloads the tool and empties the Tag; positions reach it no more.
    w.cmdSCHLIESSEN->click();
    EXPECT_FALSE(w.istGeladen());
    EXPECT_GE(tagGeleert, 1);
    werkzeuge.KLICK(11, 50, 50);
    // The engine is gone after closing, and the late release has not brought it back.
    EXPECT_EQ(w.FLX(), nullptr);
}

// The grid's own events reach the engine: a double click opens the editor
// on the cell, Enter in the editor commits, a typed digit opens it holding
// that digit, and a click commits an open editor.
TEST_F(PolygonTest, GridEventsOfTheWindowDriveTheEngine)
{
    frmPOLYGON& w = oeffnen(21);
    ui::FlexGrid* g = w.msgFLX;
    g->setRow(1);
    g->setCol(1);
    // cellRect gives viewport coordinates, so the mouse event goes to the viewport, while the key
    // events further down go to the grid itself.
    const QPoint mitte = g->cellRect(1, 1).center();
    QMouseEvent doppel(QEvent::MouseButtonDblClick, QPointF(mitte), g->viewport()->mapToGlobal(QPointF(mitte)),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g->viewport(), &doppel);
    ASSERT_FALSE(w.txtFLX->isHidden());
    w.txtFLX->setText(QStringLiteral("12,5"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(w.txtFLX, &enter);
    EXPECT_TRUE(w.txtFLX->isHidden());
    // The commit formats to two decimals, which turns 12,5 into 12,50.
    EXPECT_EQ(g->TextMatrix(1, 1), QStringLiteral("12,50"));

    g->setCol(2);
    QKeyEvent sieben(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QApplication::sendEvent(g, &sieben);
    ASSERT_FALSE(w.txtFLX->isHidden());
    EXPECT_EQ(w.txtFLX->text(), QStringLiteral("7"));
    // Calls the click handler directly; the open editor must be committed by it, not dropped.
    w.msgFLX_Click();
    EXPECT_TRUE(w.txtFLX->isHidden());
    EXPECT_EQ(g->TextMatrix(1, 2), QStringLiteral("7,00"));

    // A mouse move over the grid shows the tooltip of the column under the pointer.
    emit g->MouseMove(0, 0, g->ColWidth(0) + g->ColWidth(1) + 100, 400);
    // The reported x lies 100 twips past the first two columns and so inside the third.
    EXPECT_EQ(g->ToolTipText(), QStringLiteral("Y-Koordinate"));
}
