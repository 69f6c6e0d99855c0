// Saving and opening a record through the real window on the sample project.

#include "InputFixture.h"

#include "common/ProcessorTime.h"

#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>

namespace {

class OkTest : public InputTest {
protected:
    // A record with something in every grid, as a user enters it.
    void enterRecord(mdiEINGABE& w)
    {
        w.txtKEN->setText(QStringLiteral("O'B"));
        w.txtKOM->setText(QStringLiteral("Rundgang mit allem"));
        w.txtRWMIN->setText(QStringLiteral("4512290"));
        w.txtRWMAX->setText(QStringLiteral("4512440"));
        w.txtHWMIN->setText(QStringLiteral("5345740"));
        w.txtHWMAX->setText(QStringLiteral("5345860"));
        w.cboBOS->setListIndex(1);
        fill(w, 0,
             {"0\tA-A\t\t4512300\t5345850\t312,5", "\t\t\t4512375\t5345835\t311,5",
              "1\tB-B\t\t4512300\t5345772\t310,75", "\t\t\t4512440\t5345760\t309,5"});
        // Coordinates of seven significant digits: the columns are single
        // precision and come back as such.
        fill(w, 1, {"\tB1\tKernbohrung\t4512310\t5345842\t312,25", "\tB3\t\t4512398\t5345829\t311"});
        fill(w, 2, {"\tDPH1\t\t4512331\t5345840\t311,5", "\tDPH2\tam Hang\t4512412\t5345820\t310,25"});
        fill(w, 3, {"\tINK1\t1\tHangbewegung\t4512362\t5345833\t311,5"});
        fill(w, 5,
             {"\tGWM1\tWasserstand\t0\tPegel DN 50\t4512300\t5345800\t305,5\t304\t300",
              "\tGWM2\tPorenwasserdruck\t1\t\t4512350\t5345790\t306\t302\t298"});
        fill(w, 6, {"\tPM1\tSchacht\t4512330\t5345810\t311", "\tO'B\t\t4512331\t5345811\t311,25"});
        fill(w, 4,
             {"A-A\t0\t\tTESKARO\tB3", "A-A\t1\t\tVUNO\tDPH2", "B-B\t0\t\tZEP\tINK1",
              "B-B\t0\t\tMILVANE\tGWM2, Porenwasserdruck", "A-A\t0\t\tPunktmarken\tO'B"});
        for (int i : {1, 2, 3, 5, 6})
            w.engine(i).NUMMERIEREN();
        w.ERGAENZEN();
    }

    static void expectSameWindow(mdiEINGABE& a, mdiEINGABE& b)
    {
        EXPECT_EQ(a.txtKEN->text(), b.txtKEN->text());
        EXPECT_EQ(a.txtKOM->text(), b.txtKOM->text());
        EXPECT_EQ(a.txtRWMIN->text(), b.txtRWMIN->text());
        EXPECT_EQ(a.txtRWMAX->text(), b.txtRWMAX->text());
        EXPECT_EQ(a.txtHWMIN->text(), b.txtHWMIN->text());
        EXPECT_EQ(a.txtHWMAX->text(), b.txtHWMAX->text());
        EXPECT_EQ(a.cboBOS->ListIndex(), b.cboBOS->ListIndex());
        for (int i = 0; i < mdiEINGABE::kGrids; ++i) {
            const ui::FlexGrid& ga = *a.msgFLX[i];
            const ui::FlexGrid& gb = *b.msgFLX[i];
            ASSERT_EQ(ga.Rows(), gb.Rows()) << "grid " << i;
            EXPECT_EQ(ga.Enabled(), gb.Enabled()) << "grid " << i;
            for (int r = 1; r < ga.Rows(); ++r)
                for (int c = 0; c < ga.Cols(); ++c)
                    EXPECT_EQ(ga.TextMatrix(r, c), gb.TextMatrix(r, c)) << "grid " << i << " row " << r << " col " << c;
        }
    }
};

TEST_F(OkTest, ARecordInEveryGridSavesAndOpensCellByCell)
{
    mdiEINGABE& w = window();
    enterRecord(w);
    EXPECT_EQ(w.msgFLX[1]->TextMatrix(1, 3), QStringLiteral("4512310,000"));

    int32_t id = 4;
    ASSERT_TRUE(w.OK(id));
    EXPECT_EQ(id, 4);
    EXPECT_EQ(rows("SELECT [KEN],[KOM],[AKT] FROM [E1] WHERE [ID]=4"), QStringList{"O'B|Rundgang mit allem|True"});
    EXPECT_EQ(rows("SELECT [I1],[KEN],[I2] FROM [E3] WHERE [ID]=4 ORDER BY [I1],[I2]"),
              (QStringList{"0|A-A|0", "0|A-A|1", "1|B-B|0", "1|B-B|1"}));
    // Projections as codes: section number, side, running number, kind, row number.
    EXPECT_EQ(rows("SELECT [I1],[I2],[I3],[KEN],[NR] FROM [E8] WHERE [ID]=4 ORDER BY [I3]"),
              (QStringList{"0|0|0|0|1", "0|1|1|1|1", "1|0|2|2|0", "1|0|3|3|1", "0|0|4|4|1"}));
    // The window still shows names, not codes.
    EXPECT_EQ(column(*w.msgFLX[4], 3), (QStringList{"TESKARO", "VUNO", "ZEP", "MILVANE", "Punktmarken"}));

    mdiEINGABE& w2 = window();
    w2.OEFFNEN(4);
    expectSameWindow(w, w2);
}

TEST_F(OkTest, ASecondSaveOfTheSameWindowStoresTheSame)
{
    mdiEINGABE& w = window();
    enterRecord(w);
    int32_t id = 4;
    ASSERT_TRUE(w.OK(id));
    const QStringList first = snapshot();
    ASSERT_TRUE(w.OK(id));
    EXPECT_EQ(snapshot(), first);
}

TEST_F(OkTest, ProjectionsConvertBothWaysAndWhatMatchesNothingIsNull)
{
    mdiEINGABE& w = window();
    w.txtKEN->setText(QStringLiteral("PROJ"));
    w.cboBOS->setListIndex(1);
    // Two sections with the same label: the upper one's number counts.
    fill(w, 0, {"0\tA-A\t\t1\t1\t1", "\t\t\t2\t2\t2", "3\tA-A\t\t5\t5\t5", "\t\t\t6\t6\t6"});
    fill(w, 1, {"\tB1\t\t1\t1\t1", "\tB2\t\t2\t2\t2"});
    fill(w, 5, {"\tGWM1\tWasserstand\t0\t\t1\t1\t1\t1\t1"});
    w.engine(1).NUMMERIEREN();
    w.engine(5).NUMMERIEREN();
    fill(w, 4,
         {"A-A\t0\t\tTESKARO\tB2", "A-A\t0\t\tKeine\tB1", "X-X\t0\t\tTESKARO\tB9", "A-A\t1\t\t\t",
          "A-A\t0\t\tMILVANE\tGWM1", "A-A\t0\t\tMILVANE\tGWM1, Wasserstand"});
    w.ERGAENZEN();
    int32_t id = 4;
    ASSERT_TRUE(w.OK(id));
    EXPECT_EQ(
        rows("SELECT [I1],[I2],[I3],[KEN],[NR] FROM [E8] WHERE [ID]=4 ORDER BY [I3]"),
        (QStringList{"0|0|0|0|1", "0|0|1|<N>|<N>", "<N>|0|2|0|<N>", "0|1|3|<N>|<N>", "0|0|4|3|<N>", "0|0|5|3|0"}));

    // Stored codes come back as names and labels; a kind stored without a
    // match keeps its name, the unmatched row stays empty.
    mdiEINGABE& w2 = window();
    w2.OEFFNEN(4);
    EXPECT_EQ(column(*w2.msgFLX[4], 0), (QStringList{"A-A", "A-A", "", "A-A", "A-A", "A-A"}));
    EXPECT_EQ(column(*w2.msgFLX[4], 3), (QStringList{"TESKARO", "", "TESKARO", "", "MILVANE", "MILVANE"}));
    EXPECT_EQ(column(*w2.msgFLX[4], 4), (QStringList{"B2", "", "", "", "", "GWM1, Wasserstand"}));
}

TEST_F(OkTest, OpeningTurnsStoredCodesIntoNamesAlsoForAMissingSiblingTab)
{
    build(ohneZep());
    mdiEINGABE& w = window();
    w.OEFFNEN(1);
    EXPECT_EQ(w.txtKEN->text(), QStringLiteral("GESAMT"));
    // The output kind "Grundriß und Schnitt" switches the ZEP tab on again.
    EXPECT_TRUE(w.SSTab->TabEnabled(4));
    const QStringList kinds = column(*w.msgFLX[4], 3);
    EXPECT_TRUE(kinds.contains(QStringLiteral("ZEP")));
    for (const QString& k : kinds)
        EXPECT_TRUE(QStringList({"TESKARO", "VUNO", "ZEP", "MILVANE", "Punktmarken"}).contains(k)) << k.toStdString();
    // Section labels in column 0, not numbers.
    for (const QString& s : column(*w.msgFLX[4], 0))
        EXPECT_TRUE(s == QStringLiteral("A-A") || s == QStringLiteral("B-B")) << s.toStdString();
}

TEST_F(OkTest, ARefusedWriteRollsBackEverythingAndKeepsTheInput)
{
    mdiEINGABE& w = window();
    w.OEFFNEN(1);
    w.txtKOM->setText(QStringLiteral("geändert"));
    // Point marks are written late: earlier tables have been written by then.
    w.msgFLX[6]->setTextMatrix(1, 3, QStringLiteral("kein Rechtswert"));
    const QStringList before = snapshot();
    const QStringList kinds = column(*w.msgFLX[4], 3);

    // The column's box answered with OK is still a failure.
    Responder::get()
        .message("Datenfehler", "Werte der Spalte RW der Tabelle E10", ui::vbOK)
        .message("OK", "nicht gespeichert", ui::vbOK);
    int32_t id = 1;
    EXPECT_FALSE(w.OK(id));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(w.txtKOM->text(), QStringLiteral("geändert"));
    EXPECT_EQ(w.msgFLX[6]->TextMatrix(1, 3), QStringLiteral("kein Rechtswert"));
    EXPECT_EQ(column(*w.msgFLX[4], 3), kinds);

    // The database itself refuses a row; Cancel in the box.
    cnn->execute("CREATE TRIGGER [NEIN] BEFORE UPDATE ON [E7] BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    w.msgFLX[6]->setTextMatrix(1, 3, QStringLiteral("4512330"));
    Responder::get()
        .message("Datenfehler", "Werte der Spalte I1 der Tabelle E7", ui::vbCancel)
        .message("OK", "nicht gespeichert", ui::vbOK);
    EXPECT_FALSE(w.OK(id));
    EXPECT_EQ(snapshot(), before);

    // Once the obstacle is gone the same window saves.
    cnn->execute("DROP TRIGGER [NEIN]");
    EXPECT_TRUE(w.OK(id));
    EXPECT_EQ(rows("SELECT [KOM] FROM [E1] WHERE [ID]=1"), QStringList{"geändert"});
}

TEST_F(OkTest, TheSaveRunsInsideTheCallersTransaction)
{
    mdiEINGABE& w = window();
    enterRecord(w);
    const QStringList before = snapshot();
    {
        db::Transaction outer(*cnn);
        int32_t id = 4;
        ASSERT_TRUE(w.OK(id));
        // The caller gives up: nothing of the save remains.
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(OkTest, DisplayOptionsGetDefaultsOnlyWhenTheRecordHasNone)
{
    cnn->execute("INSERT INTO [E9_1] ([ID],[BOKEN],[VV],[SYMBOLE]) VALUES (4,0,0,1)");
    mdiEINGABE& w = window();
    enterRecord(w);
    int32_t id = 4;
    ASSERT_TRUE(w.OK(id));
    EXPECT_EQ(rows("SELECT [BOKEN],[VV],[GWV],[SYMBOLE] FROM [E9_1] WHERE [ID]=4"), QStringList{"0|0|<N>|1"});
    EXPECT_EQ(rows("SELECT [BOKEN],[SM] FROM [E9_2] WHERE [ID]=4"), QStringList{"1|1"});
    EXPECT_EQ(rows("SELECT [BOKEN],[VMH],[VMV] FROM [E9_3] WHERE [ID]=4"), QStringList{"1|10|10"});
    EXPECT_EQ(rows("SELECT [BOKEN] FROM [E9_4] WHERE [ID]=4"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT [BODAT],[BOMG],[BOMS] FROM [E9_5] WHERE [ID]=4"), QStringList{"1|1|0"});
    // A later change by a settings dialog survives the next save.
    cnn->execute("UPDATE [E9_3] SET [VMH]=25 WHERE [ID]=4");
    ASSERT_TRUE(w.OK(id));
    EXPECT_EQ(rows("SELECT [VMH] FROM [E9_3] WHERE [ID]=4"), QStringList{"25"});
}

TEST_F(OkTest, AValueStillInTheEditorIsSavedWithItsRowCompleted)
{
    mdiEINGABE& w = window();
    w.txtKEN->setText(QStringLiteral("OFFEN"));
    ui::FlexGrid& g = *w.msgFLX[1];
    g.setRow(1);
    g.setCol(1);
    w.msgFLX_DblClick(1);
    ASSERT_FALSE(w.cboFLX[1]->isHidden());
    w.cboFLX[1]->setEditText(QStringLiteral("B2"));
    int32_t id = 4;
    ASSERT_TRUE(w.OK(id));
    EXPECT_TRUE(w.cboFLX[1]->isHidden());
    EXPECT_EQ(rows("SELECT [KEN],[RW]-4512352,[HW]-5345836,[H] FROM [E4] WHERE [ID]=4"),
              QStringList{"B2|0|0,5|311,75"});
}

TEST_F(OkTest, AnEmptyLabelIsRefusedAndNothingIsWritten)
{
    mdiEINGABE& w = window();
    w.txtKEN->setText(QStringLiteral("   "));
    const QStringList before = snapshot();
    Responder::get().message("Datenfehler", "Datensatzkennzeichnung fehlt!", ui::vbOK);
    int32_t id = 4;
    EXPECT_FALSE(w.OK(id));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(OkTest, NoInputReachesTheWindowWhileASaveRuns)
{
    mdiEINGABE& w = window();
    w.OEFFNEN(1);
    w.msgFLX[6]->setTextMatrix(1, 3, QStringLiteral("kein Rechtswert"));
    int panelClicks = 0;
    befehle.panel = [&](int) { ++panelClicks; };
    bool again = true;
    int boxes = 0;
    // While the save's box is up, the user presses Ctrl+S in the grid and
    // the save is called once more.
    ui::setDialogHandler([&](const ui::DialogRequest&) {
        ++boxes;
        QKeyEvent ctrlS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
        QCoreApplication::sendEvent(w.msgFLX[0], &ctrlS);
        int32_t other = 7;
        again = w.OK(other);
        ui::DialogAnswer a;
        a.button = ui::vbOK;
        return a;
    });
    int32_t id = 1;
    EXPECT_FALSE(w.OK(id));
    Responder::get().hook();
    QApplication::processEvents();
    EXPECT_EQ(boxes, 2);
    EXPECT_FALSE(again);
    EXPECT_EQ(panelClicks, 0);
    EXPECT_TRUE(rows("SELECT [ID] FROM [E1] WHERE [ID]=7").isEmpty());
    EXPECT_FALSE(w.saving());
    // Afterwards keys work again.
    QKeyEvent ctrlS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    QCoreApplication::sendEvent(w.msgFLX[0], &ctrlS);
    QApplication::processEvents();
    EXPECT_EQ(panelClicks, 1);
}

TEST_F(OkTest, ALabelWithAnApostropheSavesAndOpens)
{
    mdiEINGABE& w = window();
    w.txtKEN->setText(QStringLiteral("O'B"));
    w.txtKOM->setText(QStringLiteral("it's"));
    int32_t id = 4;
    ASSERT_TRUE(w.OK(id));
    mdiEINGABE& w2 = window();
    w2.OEFFNEN(4);
    EXPECT_EQ(w2.txtKEN->text(), QStringLiteral("O'B"));
    EXPECT_EQ(w2.txtKOM->text(), QStringLiteral("it's"));
}

TEST_F(OkTest, SectionsTypedOutOfOrderAreStoredInOrder)
{
    mdiEINGABE& w = window();
    w.txtKEN->setText(QStringLiteral("REIHE"));
    fill(w, 0, {"0\tA\t\t1\t1\t1", "2\tC\t\t3\t3\t3", "\t\t\t4\t4\t4", "1\tB\t\t2\t2\t2"});
    w.ERGAENZEN();
    int32_t id = 4;
    ASSERT_TRUE(w.OK(id));
    EXPECT_EQ(rows("SELECT [I1],[KEN],[I2],[RW] FROM [E3] WHERE [ID]=4 ORDER BY [I1],[I2]"),
              (QStringList{"0|A|0|1", "1|B|0|2", "2|C|0|3", "2|C|1|4"}));
    // The window keeps the user's order.
    EXPECT_EQ(column(*w.msgFLX[0], 1), (QStringList{"A", "C", "C", "B"}));
}

// A section row without coordinates is no point: its number and label are
// what the completion puts on every row of its section. The points left
// are stored numbered from 0 without a gap; a row with some coordinates
// is the user's and stored as it stands.
TEST_F(OkTest, SectionRowsWithoutCoordinatesAreNoPoints)
{
    struct Case {
        const char* what;
        QStringList grid; // the rows as the window shows them
        QStringList stored;
    };
    const Case cases[] = {
        {"empty rows first, in the middle and last",
         {"0\t\t0\t\t\t", "0\tA\t1\t1\t1\t1", "0\tA\t2\t\t\t", "0\tA\t3\t2\t2\t2", "0\tA\t4\t \t\t", "1\tB\t0\t3\t3\t3",
          "1\tB\t1\t\t\t"},
         {"0|A|0|1|1|1", "0|A|1|2|2|2", "1|B|0|3|3|3"}},
        {"the label typed into a row without coordinates lives on in its section",
         {"0\tA\t0\t\t\t", "\t\t\t1\t1\t1", "\t\t\t2\t2\t2"},
         {"0|A|0|1|1|1", "0|A|1|2|2|2"}},
        {"some coordinates typed",
         {"0\tA\t0\t1\t\t", "0\tA\t1\t\t\t", "0\tA\t2\t\t2\t", "0\tA\t3\t\t\t3"},
         {"0|A|0|1|<N>|<N>", "0|A|1|<N>|2|<N>", "0|A|2|<N>|<N>|3"}},
        {"a section of a label only keeps one row",
         {"0\tA\t0\t1\t1\t1", "1\tC\t0\t\t\t", "1\tC\t1\t\t\t", "2\t\t0\t\t\t"},
         {"0|A|0|1|1|1", "1|C|0|<N>|<N>|<N>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mdiEINGABE& w = window();
        w.txtKEN->setText(QStringLiteral("NEU"));
        fill(w, 0, c.grid);
        w.ERGAENZEN();
        const QStringList shown = column(*w.msgFLX[0], 2);
        int32_t id = 4;
        ASSERT_TRUE(w.OK(id));
        EXPECT_EQ(rows("SELECT [I1],[KEN],[I2],[RW],[HW],[H] FROM [E3] WHERE [ID]=4 ORDER BY [I1],[I2]"), c.stored);
        // The window keeps its rows as they are.
        EXPECT_EQ(column(*w.msgFLX[0], 2), shown);
        // Opened again, the grid shows the points stored.
        mdiEINGABE& w2 = window();
        w2.OEFFNEN(4);
        QStringList gezeigt;
        for (int r = 1; r < w2.msgFLX[0]->Rows(); ++r)
            gezeigt << w2.msgFLX[0]->TextMatrix(r, 0) + u'|' + w2.msgFLX[0]->TextMatrix(r, 1) + u'|' +
                           w2.msgFLX[0]->TextMatrix(r, 2);
        QStringList erwartet;
        for (const QString& s : c.stored)
            erwartet << s.section(u'|', 0, 2);
        EXPECT_EQ(gezeigt, erwartet);
    }
}

// A record stored while section rows without coordinates were points
// numbered its sides by row. Opened, its sides go with the points: one
// between two points stays between them, one that touches the empty row
// goes to the side that takes its place; saved, it is stored so.
TEST_F(OkTest, SidesOfARecordStoredWithEmptySectionRowsGoWithThePoints)
{
    for (const QString& sql :
         {QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (4,'ALT',false)"),
          QStringLiteral("INSERT INTO [E3] ([ID],[I1],[I2],[KEN],[RW],[HW],[H]) VALUES (4,0,0,'A',1,1,1),"
                         "(4,0,1,'A',NULL,NULL,NULL),(4,0,2,'A',2,2,2),(4,0,3,'A',3,3,3)"),
          QStringLiteral("INSERT INTO [E4] ([ID],[I1],[KEN],[RW],[HW],[H]) VALUES (4,0,'B1',1,1,1),(4,1,'B3',2,2,2)"),
          QStringLiteral("INSERT INTO [E8] ([ID],[I3],[I1],[I2],[KEN],[NR]) VALUES (4,0,0,2,0,1),(4,1,0,1,0,0),"
                         "(4,2,0,0,0,0),(4,3,0,5,0,0)")})
        cnn->execute(sql);
    mdiEINGABE& w = window();
    w.OEFFNEN(4);
    EXPECT_EQ(column(*w.msgFLX[0], 2), (QStringList{"0", "", "1", "2"}));
    // B3 from the second point to the third; B1 next to the empty row, and
    // on a side A never had, which stays as it was.
    EXPECT_EQ(column(*w.msgFLX[4], 1), (QStringList{"1", "0", "0", "5"}));
    EXPECT_EQ(column(*w.msgFLX[4], 4), (QStringList{"B3", "B1", "B1", "B1"}));
    int32_t id = 4;
    ASSERT_TRUE(w.OK(id));
    EXPECT_EQ(rows("SELECT [I2],[RW] FROM [E3] WHERE [ID]=4 ORDER BY [I1],[I2]"), (QStringList{"0|1", "1|2", "2|3"}));
    EXPECT_EQ(rows("SELECT [I3],[I1],[I2],[NR] FROM [E8] WHERE [ID]=4 ORDER BY [I3]"),
              (QStringList{"0|0|1|1", "1|0|0|0", "2|0|0|0", "3|0|5|0"}));
}

// Eight times the rows may take eight times as long to save or to open,
// with room for a busy machine, but not the sixty-four times it takes when
// every projection's section is looked for in the whole section grid.
// Processor time, the best of three runs.
TEST_F(OkTest, SavingAndOpeningTakeTimeInProportionToTheRows)
{
    auto bestOf3 = [](const std::function<double()>& run) { return std::min({run(), run(), run()}); };
    int32_t naechste = 10;

    // A new record: n section rows in sections of 10 points, n projections
    // naming the sections out of order.
    auto speichern = [&](int n) {
        const int32_t id = naechste++;
        mdiEINGABE& w = window();
        w.txtKEN->setText(QStringLiteral("GROSS%1").arg(id));
        const int m = n / 10;
        QStringList schnitte, projektionen, nummern;
        for (int r = 0; r < n; ++r) {
            schnitte << (r % 10 == 0 ? QStringLiteral("%1\tS%1\t\t%2\t%2\t1").arg(r / 10).arg(r + 1)
                                     : QStringLiteral("\t\t\t%1\t%1\t1").arg(r + 1));
            projektionen << QStringLiteral("S%1\t%2\t\t\t").arg(r * 7 % m).arg(r % 9);
            nummern << QString::number(r * 7 % m);
        }
        fill(w, 0, schnitte);
        fill(w, 4, projektionen);
        w.ERGAENZEN();
        // The new window's first painting is no part of the save.
        QApplication::processEvents();
        int32_t gespeichert = id;
        const ProcessorTimer t;
        EXPECT_TRUE(w.OK(gespeichert));
        const double ms = t.elapsedMs();
        EXPECT_EQ(rows(QStringLiteral("SELECT [I1] FROM [E8] WHERE [ID]=%1 ORDER BY [I3]").arg(id)), nummern);
        return ms;
    };

    // A record stored while section rows without coordinates were points:
    // four sections of n / 4 rows, every other one without coordinates, and
    // n projections on their sides, which the opening moves to the points.
    auto oeffnen = [&](int n) {
        const int32_t id = naechste++;
        const int zeilen = n / 4;
        QStringList e3, e8, seiten;
        for (int r = 0; r < n; ++r) {
            const int i = r % zeilen;
            e3 << (i % 2 == 0 ? QStringLiteral("(%1,%2,%3,'A%2',%4,%4,1)").arg(id).arg(r / zeilen).arg(i).arg(r + 1)
                              : QStringLiteral("(%1,%2,%3,'A%2',NULL,NULL,NULL)").arg(id).arg(r / zeilen).arg(i));
            // Side k started at row k, which is point k / 2 or the row
            // without coordinates after it.
            const int k = r % (zeilen - 2);
            e8 << QStringLiteral("(%1,%2,%3,%4,NULL,NULL)").arg(id).arg(r).arg(r % 4).arg(k);
            seiten << QString::number(k / 2);
        }
        cnn->execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (%1,'ALT%1',false)").arg(id));
        cnn->execute(QStringLiteral("INSERT INTO [E3] ([ID],[I1],[I2],[KEN],[RW],[HW],[H]) VALUES ") + e3.join(u','));
        cnn->execute(QStringLiteral("INSERT INTO [E8] ([ID],[I3],[I1],[I2],[KEN],[NR]) VALUES ") + e8.join(u','));
        return bestOf3([&] {
            mdiEINGABE& w = window();
            QApplication::processEvents();
            const ProcessorTimer t;
            w.OEFFNEN(id);
            const double ms = t.elapsedMs();
            EXPECT_EQ(column(*w.msgFLX[4], 1), seiten);
            return ms;
        });
    };

    const double speichernKlein = bestOf3([&] { return speichern(1000); });
    const double speichernGross = bestOf3([&] { return speichern(8000); });
    EXPECT_LT(speichernGross, 20 * speichernKlein) << speichernKlein << " ms, " << speichernGross << " ms";
    const double oeffnenKlein = oeffnen(1000);
    const double oeffnenGross = oeffnen(8000);
    EXPECT_LT(oeffnenGross, 20 * oeffnenKlein) << oeffnenKlein << " ms, " << oeffnenGross << " ms";
}

} // namespace
