// The record panel of the input graphics window on the sample project:
// loading and saving against the record input window, completion, choice
// lists, the current grid.

#include "test_egrafik_panel_fixture.h"

#include "common/TableRows.h"

#include "graphics/clsGRAFIK.h"
#include "platform/db/Connection.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TabControl.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <functional>

namespace {

// The same edits in either window: wider extents, a borehole to be
// completed, a new point mark and a projection onto it.
void bearbeiten(const std::array<ui::FlexGrid*, 7>& g, ui::TextBox& rwmin)
{
    rwmin.setText(QStringLiteral("4512280"));
    ui::FlexGrid& b = *g[1];
    b.setRows(b.Rows() + 1);
    b.setTextMatrix(b.Rows() - 1, 1, QStringLiteral("B4"));
    ui::FlexGrid& m = *g[6];
    m.setRows(m.Rows() + 1);
    const int r = m.Rows() - 1;
    m.setTextMatrix(r, 0, QString::number(r - 1));
    m.setTextMatrix(r, 1, QStringLiteral("PM9"));
    m.setTextMatrix(r, 3, QStringLiteral("4512333"));
    m.setTextMatrix(r, 4, QStringLiteral("5345801"));
    ui::FlexGrid& p = *g[4];
    p.setRows(p.Rows() + 1);
    p.setTextMatrix(p.Rows() - 1, 0, QStringLiteral("B-B"));
    p.setTextMatrix(p.Rows() - 1, 1, QStringLiteral("0"));
    p.setTextMatrix(p.Rows() - 1, 3, QStringLiteral("Punktmarken"));
    p.setTextMatrix(p.Rows() - 1, 4, QStringLiteral("PM9"));
}

TEST_F(PanelTest, LoadShowsTheRecordAsTheRecordInputWindowDoes)
{
    mdiEGRAFIK& g = grafik();
    mdiEINGABE& e = window();
    e.OEFFNEN(1);

    EXPECT_EQ(g.AKTFLX, -1);
    EXPECT_EQ(g.txtXMIN->text(), e.txtRWMIN->text());
    EXPECT_EQ(g.txtXMAX->text(), e.txtRWMAX->text());
    EXPECT_EQ(g.txtYMIN->text(), e.txtHWMIN->text());
    EXPECT_EQ(g.txtYMAX->text(), e.txtHWMAX->text());
    EXPECT_FALSE(g.txtXMIN->text().isEmpty());
    EXPECT_EQ(g.cboBOS->ListIndex(), e.cboBOS->ListIndex());
    for (int i = 0; i < 7; ++i) {
        const ui::FlexGrid& a = *g.msgFLX[i];
        const ui::FlexGrid& b = *e.msgFLX[i];
        ASSERT_EQ(a.Rows(), b.Rows()) << "grid " << i;
        EXPECT_EQ(a.Enabled(), b.Enabled()) << "grid " << i;
        for (int r = 1; r < a.Rows(); ++r)
            for (int c = 0; c < a.Cols(); ++c)
                EXPECT_EQ(a.TextMatrix(r, c), b.TextMatrix(r, c)) << "grid " << i << " row " << r << " col " << c;
    }
    // Projections show names and labels, not codes.
    EXPECT_TRUE(column(*g.msgFLX[4], 3).contains(QStringLiteral("MILVANE")));
    EXPECT_TRUE(column(*g.msgFLX[4], 4).contains(QStringLiteral("GWM2, Porenwasserdruck")));

    // The display flags: E2 into boxes 0 to 12, E9_5 into 13 and 14.
    cnn->execute("UPDATE [E2] SET [BOKENR]=0, [BOG]=0 WHERE [ID]=1");
    cnn->execute("DELETE FROM [E9_5] WHERE [ID]=1");
    cnn->execute("INSERT INTO [E9_5] ([ID],[BODAT],[BOMG],[BOMS]) VALUES (1,1,1,0)");
    mdiEGRAFIK& g2 = grafik();
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(g2.chkELEMENTE[i]->Value(), (i == 3 || i == 11) ? 0 : 1) << "box " << i;
    EXPECT_EQ(g2.chkELEMENTE[13]->Value(), 1);
    EXPECT_EQ(g2.chkELEMENTE[14]->Value(), 0);
}

TEST_F(PanelTest, LoadWithoutGeneralDataAndWithProjectionsThatMatchNothing)
{
    cnn->execute("DELETE FROM [E2] WHERE [ID]=1");
    cnn->execute("DELETE FROM [E8] WHERE [ID]=1");
    // Section 7 and kind 9 do not exist, nor running number 99 of TESKARO.
    cnn->execute("INSERT INTO [E8] ([ID],[I3],[I1],[I2],[KEN],[NR]) VALUES "
                 "(1,0,7,0,0,1),(1,1,0,0,9,1),(1,2,1,1,0,99),(1,3,1,0,3,1)");
    mdiEGRAFIK& g = grafik();
    for (ui::TextBox* t : {g.txtXMIN, g.txtXMAX, g.txtYMIN, g.txtYMAX})
        EXPECT_TRUE(t->text().isEmpty());
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(g.chkELEMENTE[i]->Value(), 0) << "box " << i;
    EXPECT_EQ(g.cboBOS->ListIndex(), 0);

    const ui::FlexGrid& p = *g.msgFLX[4];
    EXPECT_EQ(column(p, 0), (QStringList{"7", "A-A", "B-B", "B-B"}));
    EXPECT_EQ(column(p, 3), (QStringList{"TESKARO", "9", "TESKARO", "MILVANE"}));
    EXPECT_EQ(column(p, 4), (QStringList{"B2", "1", "99", "GWM2, Porenwasserdruck"}));
}

TEST_F(PanelTest, SavingThroughEitherWindowLeavesTheSameTables)
{
    mdiEINGABE& e = window();
    e.OEFFNEN(1);
    bearbeiten(e.msgFLX, *e.txtRWMIN);
    e.ERGAENZEN();
    int32_t id = 1;
    ASSERT_TRUE(e.OK(id));
    const QStringList viaEingabe = gridTables(1);

    grafiken.clear();
    build();
    mdiEGRAFIK& g = grafik();
    cnn->execute("UPDATE [A1] SET [BONEU]=false WHERE [ID]=1");
    bearbeiten(g.msgFLX, *g.txtXMIN);
    g.ERGAENZEN();
    g.cmdOK_Click();
    EXPECT_EQ(gridTables(1), viaEingabe);
    EXPECT_EQ(rows("SELECT [BONEU] FROM [A1] WHERE [ID]=1"), QStringList{"True"});
    // B4 was completed from TESKARO; the point mark is projection kind 4.
    EXPECT_EQ(rows("SELECT [RW],[H] FROM [E4] WHERE [ID]=1 AND [KEN]='B4'"),
              (QStringList{"4512322|310,5", "4512322|310,5"}));
    EXPECT_EQ(rows("SELECT [I1],[I2] FROM [E8] WHERE [ID]=1 AND [KEN]=4 AND [NR]=2"), QStringList{"1|0"});
    // The window still shows names; a second save stores the same again.
    EXPECT_EQ(g.msgFLX[4]->TextMatrix(g.msgFLX[4]->Rows() - 1, 3), QStringLiteral("Punktmarken"));
    EXPECT_EQ(g.msgFLX[4]->TextMatrix(g.msgFLX[4]->Rows() - 1, 4), QStringLiteral("PM9"));
    g.cmdOK_Click();
    EXPECT_EQ(gridTables(1), viaEingabe);
}

TEST_F(PanelTest, EachGridRowIsStoredAsOneRowWhateverTheOrderOfItsSections)
{
    mdiEGRAFIK& g = grafik();
    // Section 0 is taken up again after section 1: its rows are not in
    // the order of their numbers.
    fillGrid(*g.msgFLX[0], {"0\tA\t\t1\t1\t1", "\t\t\t2\t2\t2", "1\tB\t\t3\t3\t3", "0\tC\t\t4\t4\t4"});
    g.ERGAENZEN();
    g.cmdOK_Click();
    EXPECT_EQ(rows("SELECT [I1],[KEN],[I2],[RW] FROM [E3] WHERE [ID]=1 ORDER BY [RW]"),
              (QStringList{"0|A|0|1", "0|A|1|2", "1|B|0|3", "0|C|0|4"}));
}

TEST_F(PanelTest, TheSaveWritesOnlyTheFixedDisplayOptions)
{
    for (const char* t : {"E9_1", "E9_2", "E9_3", "E9_4", "E9_5"})
        cnn->execute(QStringLiteral("DELETE FROM [%1] WHERE [ID]=1").arg(QLatin1String(t)));
    mdiEGRAFIK& g = grafik();
    g.chkELEMENTE[13]->setValue(1);
    g.chkELEMENTE[14]->setValue(0);
    g.cmdOK_Click();
    EXPECT_EQ(rows("SELECT [BOKEN],[VV],[SYMBOLE] FROM [E9_1] WHERE [ID]=1"), QStringList{"1|<N>|<N>"});
    EXPECT_EQ(rows("SELECT [BOKEN],[SM] FROM [E9_2] WHERE [ID]=1"), QStringList{"1|1"});
    EXPECT_EQ(rows("SELECT [BOKEN],[VMH],[VMV] FROM [E9_3] WHERE [ID]=1"), QStringList{"1|10|10"});
    EXPECT_TRUE(rows("SELECT [ID] FROM [E9_4] WHERE [ID]=1").isEmpty());
    EXPECT_EQ(rows("SELECT [BODAT],[BOMG],[BOMS] FROM [E9_5] WHERE [ID]=1"), QStringList{"1|1|0"});
}

TEST_F(PanelTest, AFailingWriteRollsBackEverythingWithAMessage)
{
    mdiEGRAFIK& g = grafik();
    cnn->execute("UPDATE [A1] SET [BONEU]=false WHERE [ID]=1");
    g.txtXMIN->setText(QStringLiteral("1"));
    g.msgFLX[6]->setTextMatrix(1, 2, QStringLiteral("geändert"));
    const QStringList before = snapshot() << rows("SELECT * FROM [A1]");
    const QStringList kinds = column(*g.msgFLX[4], 3);
    const QStringList sections = column(*g.msgFLX[4], 0);

    // E7 comes after E2 to E8: they have been written when it refuses.
    cnn->execute("CREATE TRIGGER [NEIN] BEFORE UPDATE ON [E7] BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    Responder::get()
        .message("Datenfehler", "Werte der Spalte I1 der Tabelle E7", ui::vbCancel)
        .message("OK", "nicht gespeichert", ui::vbOK);
    g.cmdOK_Click();
    EXPECT_EQ(snapshot() << rows("SELECT * FROM [A1]"), before);
    // The window keeps what was typed, the projections their texts.
    EXPECT_EQ(g.txtXMIN->text(), QStringLiteral("1"));
    EXPECT_EQ(g.msgFLX[6]->TextMatrix(1, 2), QStringLiteral("geändert"));
    EXPECT_EQ(column(*g.msgFLX[4], 3), kinds);
    EXPECT_EQ(column(*g.msgFLX[4], 0), sections);

    cnn->execute("DROP TRIGGER [NEIN]");
    g.cmdOK_Click();
    EXPECT_EQ(rows("SELECT [KOM] FROM [E10] WHERE [ID]=1 AND [I1]=0"), QStringList{"geändert"});
    EXPECT_EQ(rows("SELECT [BONEU] FROM [A1] WHERE [ID]=1"), QStringList{"True"});
}

TEST_F(PanelTest, AValueStillInTheCellEditorIsSaved)
{
    mdiEGRAFIK& g = grafik();
    ui::FlexGrid& m = *g.msgFLX[6];
    m.setRow(1);
    m.setCol(2);
    g.msgFLX_DblClick(6);
    ASSERT_FALSE(g.txtFLX[6]->isHidden());
    g.txtFLX[6]->setText(QStringLiteral("noch offen"));
    g.cmdOK_Click();
    EXPECT_TRUE(g.txtFLX[6]->isHidden());
    EXPECT_EQ(m.TextMatrix(1, 2), QStringLiteral("noch offen"));
    EXPECT_EQ(rows("SELECT [KOM] FROM [E10] WHERE [ID]=1 AND [I1]=0"), QStringList{"noch offen"});
}

TEST_F(PanelTest, CompletionFillsOnlyRowsWithoutEastingAndNumbersSections)
{
    mdiEGRAFIK& g = grafik();
    ui::FlexGrid& b = *g.msgFLX[1];
    fillGrid(b, {"\tB2\t\t\t\t", "\tB1\tKernbohrung\t1\t2\t3", "\tB99\t\t\t\t"});
    g.ERGAENZEN();
    EXPECT_EQ(b.TextMatrix(1, 3), QStringLiteral("4512352,000"));
    EXPECT_EQ(b.TextMatrix(1, 5), QStringLiteral("311,750"));
    EXPECT_EQ(b.TextMatrix(2, 3), QStringLiteral("1,000")); // easting given: kept
    EXPECT_EQ(b.TextMatrix(3, 3), QString());               // no such record
    EXPECT_EQ(column(b, 0), (QStringList{"0", "1", "2"}));
    // Another label while the easting is filled changes nothing; clearing
    // the easting lets the next completion fill the row again.
    b.setTextMatrix(1, 1, QStringLiteral("B3"));
    g.ERGAENZEN();
    EXPECT_EQ(b.TextMatrix(1, 3), QStringLiteral("4512352,000"));
    b.setTextMatrix(1, 3, QString());
    g.ERGAENZEN();
    EXPECT_EQ(b.TextMatrix(1, 3), QStringLiteral("4512398,500"));

    // Inclinometers: type from ZEP E2, coordinates of measurement 0.
    ui::FlexGrid& i = *g.msgFLX[3];
    fillGrid(i, {"\tINK2\t\t\t\t\t"});
    g.ERGAENZEN();
    EXPECT_EQ(i.TextMatrix(1, 2), QStringLiteral("0"));
    EXPECT_EQ(i.TextMatrix(1, 4), QStringLiteral("4512380,500"));

    // Sections are numbered from two data rows on.
    ui::FlexGrid& s = *g.msgFLX[0];
    fillGrid(s, {"5\tA\t7\t1\t1\t1", "\t\t\t2\t2\t2"});
    g.ERGAENZEN();
    EXPECT_EQ(column(s, 0), (QStringList{"0", "0"}));
    EXPECT_EQ(column(s, 1), (QStringList{"A", "A"}));
    EXPECT_EQ(column(s, 2), (QStringList{"0", "1"}));
    fillGrid(s, {"0\tA\t\t1\t1\t1", "0\tX\t\t2\t2\t2", "1\tB\t\t3\t3\t3", "1\t\t\t4\t4\t4"});
    g.ERGAENZEN();
    EXPECT_EQ(column(s, 1), (QStringList{"A", "A", "B", "B"}));
    EXPECT_EQ(column(s, 2), (QStringList{"0", "1", "0", "1"}));

    // Projections are numbered in row order, also after a row is removed.
    ui::FlexGrid& p = *g.msgFLX[4];
    const int n = p.Rows() - 1;
    ASSERT_GE(n, 3);
    p.setRow(2);
    g.cmdW_Click(4);
    EXPECT_EQ(p.Rows() - 1, n - 1);
    for (int r = 1; r < p.Rows(); ++r)
        EXPECT_EQ(p.TextMatrix(r, 2), QString::number(r - 1));
}

// A point taken for a borehole row with a label is the row's position:
// the completion afterwards leaves it (and the height) alone.
TEST_F(PanelTest, APointTakenForALabelledRowIsNotOverwrittenByTheSibling)
{
    mdiEGRAFIK& g = grafik();
    ASSERT_NE(g.BILDPLAN, nullptr);
    ui::FlexGrid& b = *g.msgFLX[1];
    fillGrid(b, {"\tB5\t\t\t\t"});
    b.setRow(1);
    g.msgFLX_MouseMove(1, 0, 0, 10, 10);
    float xp = 0, yp = 0;
    g.BILDPLAN->KOORDTRANS(4512300.0f, 5345800.0f, xp, yp);
    g.picEGRAFIK_MouseUp(1, 0, xp, yp);
    EXPECT_NEAR(b.TextMatrix(1, 3).replace(',', '.').toDouble(), 4512300.0, 0.6);
    EXPECT_EQ(b.TextMatrix(1, 5), QString());
    // The appended row waits for its label; once chosen it is completed.
    ASSERT_EQ(b.Rows(), 3);
    b.setTextMatrix(2, 1, QStringLiteral("B5"));
    g.msgFLX_Click(1);
    EXPECT_EQ(b.TextMatrix(2, 3), QStringLiteral("4512371,500"));
    EXPECT_EQ(b.TextMatrix(2, 5), QStringLiteral("310,250"));
}

TEST_F(PanelTest, WithoutZepInclinometersAreNotCompletedFromAnotherDatabase)
{
    build(ohneZep());
    mdiEGRAFIK& g = grafik();
    EXPECT_FALSE(g.BOZEP());
    EXPECT_EQ(g.DATEN_ZEP_E2(), nullptr);
    EXPECT_EQ(g.DATEN_ZEP_E3(), nullptr);
    ui::FlexGrid& i = *g.msgFLX[3];
    fillGrid(i, {"\tINK1\t\t\t\t\t"});
    // No box: nothing is read from the project's own tables of these names.
    g.ERGAENZEN();
    EXPECT_EQ(i.TextMatrix(1, 2), QString());
    EXPECT_EQ(i.TextMatrix(1, 4), QString());
}

// Double clicks in the projection and gauge grids build the clicked
// column's list before the editor opens.
class ListTest : public PanelTest {
protected:
    void dbl(mdiEGRAFIK& g, int grid, int row, int col)
    {
        g.msgFLX[grid]->setRow(row);
        g.msgFLX[grid]->setCol(col);
        g.msgFLX_DblClick(grid);
        EXPECT_EQ(g.AKTFLX, grid);
        g.msgFLX_Click(grid); // closes the editor again
    }
};

TEST_F(ListTest, ProjectionGrid)
{
    mdiEGRAFIK& g = grafik();
    fillGrid(*g.msgFLX[0],
             {"0\tA-A\t\t1\t1\t1", "\t\t\t2\t2\t2", "\t\t\t3\t3\t3", "1\tB-B\t\t4\t4\t4", "\t\t\t5\t5\t5"});
    fillGrid(*g.msgFLX[4], {"A-A\t\t\tMILVANE\t", "B-B\t\t\t\t", "X-X\t\t\tTESKARO\t", "\t\t\t\t"});
    g.ERGAENZEN();
    clsFLX& f = g.FLX(4);

    dbl(g, 4, 1, 4);
    EXPECT_EQ(liste(f.ELCBO(4)), (QStringList{"GWM1, Wasserstand", "GWM2, Porenwasserdruck"}));
    dbl(g, 4, 3, 4);
    EXPECT_EQ(liste(f.ELCBO(4)), column(*g.msgFLX[1], 1));
    EXPECT_EQ(liste(f.ELCBO(4)).size(), 6);
    // Sides: every point of the section but its last; a section that is
    // the grid's last too; an unknown section offers 0.
    const struct {
        int row;
        QStringList sides;
    } sides[] = {{1, {"0", "1"}}, {2, {"0"}}, {3, {"0"}}};
    for (const auto& c : sides) {
        dbl(g, 4, c.row, 1);
        EXPECT_EQ(liste(f.ELCBO(1)), c.sides) << "row " << c.row;
    }
    // Any other column: the section labels.
    dbl(g, 4, 1, 3);
    EXPECT_EQ(liste(f.ELCBO(0)), (QStringList{"A-A", "B-B"}));

    // Without a kind, or without a section, a notice; the lists stay.
    const QStringList records = liste(f.ELCBO(4));
    const QStringList sideList = liste(f.ELCBO(1));
    Responder::get()
        .message("HINWEIS",
                 "Treffen Sie zuerst in der Spalte KEN eine Auswahl,\nerst dann können Sie einen Datensatz wählen!",
                 ui::vbOK, ui::vbOKOnly)
        .message("HINWEIS", "Wählen Sie zuerst eine Schnittnummer,\nerst dann können Sie eine Seitennummer wählen!",
                 ui::vbOK, ui::vbOKOnly);
    dbl(g, 4, 2, 4);
    dbl(g, 4, 4, 1);
    EXPECT_EQ(liste(f.ELCBO(4)), records);
    EXPECT_EQ(liste(f.ELCBO(1)), sideList);
}

TEST_F(ListTest, GaugeGridTakesTheSeriesOfTheChosenRecord)
{
    mdiEGRAFIK& g = grafik();
    ui::FlexGrid& m = *g.msgFLX[5];
    fillGrid(m, {"1\tGWM2\t\t\t\t\t\t\t\t", "2\tNIRGENDS\t\t\t\t\t\t\t\t", "3\t\t\t\t\t\t\t\t\t"});
    clsFLX& f = g.FLX(5);
    dbl(g, 5, 1, 2);
    EXPECT_EQ(liste(f.ELCBO(2)), (QStringList{"Porenwasserdruck", "Wassermenge"}));
    dbl(g, 5, 2, 2);
    EXPECT_EQ(liste(f.ELCBO(2)), (QStringList{"Porenwasserdruck", "Wassermenge"}));
    Responder::get().message("HINWEIS", "Wählen Sie zuerst einen Datensatz in der Spalte Kennzeichnung,\nerst dann",
                             ui::vbOK, ui::vbOKOnly);
    dbl(g, 5, 3, 2);
}

// MILVANE with series but without records, and with records but no
// series: the gauge grid's list stays as it is, nothing fails.
TEST_F(ListTest, MilvaneWithoutRecordsOrWithoutSeries)
{
    const struct {
        const char* sql;
        bool records;
    } cases[] = {{"DELETE FROM [E1] WHERE [ID]<>0", false}, {"DELETE FROM [E9]", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        grafiken.clear();
        build();
        {
            db::Connection m;
            m.open(L.sibling(QStringLiteral("MILVANE")));
            m.execute(QString::fromLatin1(c.sql));
        }
        mdiEGRAFIK& g = grafik();
        EXPECT_TRUE(g.BOMILVANE());
        EXPECT_EQ(g.KENMILVANE().isEmpty(), !c.records);
        EXPECT_FALSE(g.reihenGesetzt());
        EXPECT_EQ(g.MGMAX(0), -1);
        EXPECT_EQ(g.KENMGLISTE(0, 0), QString());
        const QStringList before = liste(g.FLX(5).ELCBO(2));
        fillGrid(*g.msgFLX[5], {"1\tGWM1\t\t\t\t\t\t\t\t"});
        dbl(g, 5, 1, 2);
        EXPECT_EQ(liste(g.FLX(5).ELCBO(2)), before);
    }
}

TEST_F(PanelTest, TouchingAGridMakesItCurrentAndATabChangeClearsIt)
{
    mdiEGRAFIK& g = grafik();
    EXPECT_EQ(g.AKTFLX, -1);
    // Moving the mouse over a grid is enough, also through the real event.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), QPointF(30, 30), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g.msgFLX[2]->viewport(), &move);
    EXPECT_EQ(g.AKTFLX, 2);
    g.SSTab->setTab(3);
    EXPECT_EQ(g.AKTFLX, -1);

    const struct {
        const char* what;
        std::function<void()> act;
        int grid;
    } events[] = {
        {"picFLX_MouseMove", [&] { g.picFLX_MouseMove(5, 0, 0, 100, 50); }, 5},
        {"msgFLX_Click", [&] { g.msgFLX_Click(1); }, 1},
        {"msgFLX_Scroll", [&] { g.msgFLX_Scroll(6); }, 6},
        {"cmdH_Click", [&] { g.cmdH_Click(0); }, 0},
        {"msgFLX_KeyPress", [&] { g.msgFLX_KeyPress(3, 27); }, 3},
    };
    for (const auto& e : events) {
        g.SSTab_Click();
        ASSERT_EQ(g.AKTFLX, -1);
        e.act();
        EXPECT_EQ(g.AKTFLX, e.grid) << e.what;
    }
}

} // namespace

// The record saved without touching anything changes no stored value, also
// one that seven digits cannot show (B3 lies at 4512398.5).
TEST_F(PanelTest, SavingTheRecordUntouchedLeavesEveryTableAsItWas)
{
    // a saved record is marked for a new evaluation: the sample's mark is set already
    cnn->execute("UPDATE [A1] SET [BONEU]=true");
    mdiEGRAFIK& g = grafik();
    const QStringList before = tablerows::everyRow(*cnn);
    ASSERT_TRUE(before.contains(QStringLiteral("1|2|B3|<N>|4512398,5|5345829|311")));
    EXPECT_EQ(g.msgFLX[1]->TextMatrix(3, 3).left(9), QStringLiteral("4512398,5"));
    QTest::keyClick(g.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(tablerows::lines(tablerows::everyRow(*cnn)), tablerows::lines(before));
}
