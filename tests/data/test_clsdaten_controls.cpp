// Control transfers, grid columns and combo lists.

#include "data/clsDATEN.h"
#include "test_clsdaten_fixture.h"
#include "shell/AdminShell.h"

#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"

using daten_test::DatenTest;

namespace {

constexpr int kOkBox = ui::vbOKOnly | ui::vbExclamation;

// A grid as the input windows make them: one title row, element 0 of its array.
std::unique_ptr<ui::FlexGrid> grid(const QStringList& column0, int cols = 3)
{
    auto g = std::make_unique<ui::FlexGrid>(nullptr, QStringLiteral("msgFLX(0)"));
    g->setCols(cols);
    g->setRows(int(column0.size()) + 1);
    g->setFixedRows(1);
    g->setTextMatrix(0, 0, "Titel");
    for (int r = 0; r < column0.size(); ++r)
        g->setTextMatrix(r + 1, 0, column0.at(r));
    return g;
}

QStringList column(const ui::FlexGrid& g, int col)
{
    QStringList out;
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
        out << g.TextMatrix(r, col);
    return out;
}

} // namespace

// ---- single controls --------------------------------------------------------------------

TEST_F(DatenTest, ReadersOnARecordWithoutRowsGiveTheEmptyState)
{
    clsDATEN d;
    d.ETABELLE("E9_5");
    d.ESPIDW(9);
    ui::CheckBox chk(nullptr, "chkX");
    chk.setValue(1);
    ui::TextBox txt(nullptr, "txtX");
    txt.setText("alt");
    ui::ComboBox cbo(nullptr, "cboX", 2);
    cbo.AddItem("a");
    cbo.AddItem("b");
    cbo.AddItem("c");
    cbo.setListIndex(2);
    ui::OptionButton opt(nullptr, "optX");
    opt.setValue(true);
    ui::ListBox lst(nullptr, "lstX");
    lst.AddItem("eins");
    ui::ComboBox entries(nullptr, "cboY");
    ui::Label lbl(nullptr, "lblX");
    lbl.setCaption("alt");

    EXPECT_TRUE(d.DTFC("BODAT", chk));
    EXPECT_TRUE(d.DTFT("BODAT", txt));
    EXPECT_TRUE(d.DTFML("BODAT", cbo));
    EXPECT_TRUE(d.DTFO("BODAT", opt));
    EXPECT_TRUE(d.DTFI("BODAT", lst));
    EXPECT_TRUE(d.DTFMS("BODAT", entries));
    EXPECT_TRUE(d.DTFL("BODAT", lbl));
    EXPECT_EQ(chk.Value(), 0);
    EXPECT_EQ(txt.Text(), "");
    EXPECT_EQ(cbo.ListIndex(), 0);
    EXPECT_FALSE(opt.Value());
    EXPECT_EQ(lst.ListCount(), 2);
    EXPECT_EQ(lst.List(1), "");
    EXPECT_EQ(entries.ListCount(), 1);
    EXPECT_EQ(lbl.Caption(), "");

    // The other readers of an empty value: empty captions and texts, the first
    // list entry, and for a drop-down list its first empty entry (or no change).
    chk.setCaption("alt");
    opt.setCaption("alt");
    lbl.setCaption("alt");
    lst.setListIndex(1);
    ui::ComboBox free(nullptr, "cboF", 0);
    free.setText("alt");
    ui::ComboBox withBlank(nullptr, "cboB", 2);
    withBlank.AddItem("a");
    withBlank.AddItem("");
    withBlank.AddItem("");
    withBlank.setListIndex(0);
    cbo.setListIndex(2);
    EXPECT_TRUE(d.DTFCC("BODAT", chk));
    EXPECT_TRUE(d.DTFOC("BODAT", opt));
    EXPECT_TRUE(d.DTFLC("BODAT", lbl));
    EXPECT_TRUE(d.DTFIL("BODAT", lst));
    EXPECT_TRUE(d.DTFMT("BODAT", free));
    EXPECT_TRUE(d.DTFMT("BODAT", withBlank));
    EXPECT_TRUE(d.DTFMT("BODAT", cbo));
    EXPECT_EQ(chk.Caption(), "");
    EXPECT_EQ(opt.Caption(), "");
    EXPECT_EQ(lbl.Caption(), "");
    EXPECT_EQ(lst.ListIndex(), 0);
    EXPECT_EQ(free.Text(), "");
    EXPECT_EQ(withBlank.ListIndex(), 1);
    EXPECT_EQ(cbo.ListIndex(), 2);
}

TEST_F(DatenTest, WritersAndReadersRoundTripTheirProperty)
{
    clsDATEN d;
    d.ETABELLE("G1");
    d.ESPIDW(9);

    // A grayed check box stays grayed.
    ui::CheckBox chk(nullptr, "chkX");
    chk.setValue(2);
    EXPECT_TRUE(d.DFTC("SG", chk, "LFDNR", int16_t(1)));
    chk.setValue(0);
    EXPECT_TRUE(d.DTFCV("SG", chk, "LFDNR", int16_t(1)));
    EXPECT_EQ(chk.Value(), 2);

    // A check box into a Boolean column, as the text tool stores bold.
    chk.setValue(1);
    EXPECT_TRUE(d.DFTCV("SF", chk, "LFDNR", int16_t(1)));
    EXPECT_EQ(q("SELECT [SF] FROM [G1] WHERE [ID]=9"), "1");

    // An empty text box stores Null and reads back empty.
    ui::TextBox txt(nullptr, "txtX");
    EXPECT_TRUE(d.DFTT("TXT", txt, "LFDNR", int16_t(1)));
    EXPECT_EQ(q("SELECT [TXT] FROM [G1] WHERE [ID]=9"), "NULL");
    txt.setText("voll");
    EXPECT_TRUE(d.DTFTT("TXT", txt, "LFDNR", int16_t(1)));
    EXPECT_EQ(txt.Text(), "");
    txt.setText("  Text mit Rand ");
    EXPECT_TRUE(d.DFTTT("TXT", txt, "LFDNR", int16_t(1)));
    EXPECT_EQ(q("SELECT [TXT] FROM [G1] WHERE [ID]=9"), "  Text mit Rand ");

    // Combo list index, -1 for none.
    ui::ComboBox cbo(nullptr, "cboX", 2);
    cbo.AddItem("rechts");
    cbo.AddItem("mittig");
    EXPECT_TRUE(d.DFTML("ARX", cbo, "LFDNR", int16_t(1)));
    EXPECT_EQ(q("SELECT [ARX] FROM [G1] WHERE [ID]=9"), "-1");
    cbo.setListIndex(1);
    EXPECT_TRUE(d.DTFML("ARX", cbo, "LFDNR", int16_t(1)));
    EXPECT_EQ(cbo.ListIndex(), -1);
    cbo.setListIndex(1);
    EXPECT_TRUE(d.DFTML("ARX", cbo, "LFDNR", int16_t(1)));
    cbo.setListIndex(0);
    EXPECT_TRUE(d.DTFML("ARX", cbo, "LFDNR", int16_t(1)));
    EXPECT_EQ(cbo.ListIndex(), 1);

    // Option button and captions.
    ui::OptionButton opt(nullptr, "optX");
    opt.setValue(true);
    opt.setCaption("links");
    EXPECT_TRUE(d.DFTOV("SK", opt, "LFDNR", int16_t(1)));
    EXPECT_TRUE(d.DFTOC("SA", opt, "LFDNR", int16_t(1)));
    EXPECT_EQ(q("SELECT [SK],[SA] FROM [G1] WHERE [ID]=9"), "1|links");
    opt.setValue(false);
    opt.setCaption("");
    EXPECT_TRUE(d.DTFO("SK", opt, "LFDNR", int16_t(1)));
    EXPECT_TRUE(d.DTFOC("SA", opt, "LFDNR", int16_t(1)));
    EXPECT_TRUE(opt.Value());
    EXPECT_EQ(opt.Caption(), "links");

    ui::Label lbl(nullptr, "lblX(3)");
    EXPECT_TRUE(d.DFTLI("WI", lbl, "LFDNR", int16_t(1)));
    lbl.setCaption("Arial");
    EXPECT_TRUE(d.DFTLC("SA", lbl, "LFDNR", int16_t(1)));
    EXPECT_EQ(q("SELECT [WI],[SA] FROM [G1] WHERE [ID]=9"), "3|Arial");
    ui::CheckBox cap(nullptr, "chkY");
    EXPECT_TRUE(d.DTFCC("SA", cap, "LFDNR", int16_t(1)));
    EXPECT_EQ(cap.Caption(), "Arial");
    EXPECT_TRUE(d.DFTCC("TXT", cap, "LFDNR", int16_t(1)));
    EXPECT_EQ(q("SELECT [TXT] FROM [G1] WHERE [ID]=9"), "Arial");

    // List box entry and index.
    ui::ListBox lst(nullptr, "lstX");
    lst.AddItem("Courier");
    lst.AddItem("Symbol");
    lst.setListIndex(1);
    EXPECT_TRUE(d.DFTIS("SA", lst, "LFDNR", int16_t(1)));
    EXPECT_TRUE(d.DFTIL("ARY", lst, "LFDNR", int16_t(1)));
    EXPECT_EQ(q("SELECT [SA],[ARY] FROM [G1] WHERE [ID]=9"), "Symbol|1");
    lst.setListIndex(0);
    EXPECT_TRUE(d.DTFIL("ARY", lst, "LFDNR", int16_t(1)));
    EXPECT_EQ(lst.ListIndex(), 1);
    EXPECT_TRUE(d.DTFIS("SA", lst, "LFDNR", int16_t(1)));
    EXPECT_EQ(lst.List(2), "Symbol");
    lst.setListIndex(-1);
    EXPECT_TRUE(d.DFTI("SA", lst, "LFDNR", int16_t(1))); // nothing chosen: the list's "" for -1
    EXPECT_EQ(q("SELECT [SA] FROM [G1] WHERE [ID]=9"), "NULL");
}

TEST_F(DatenTest, ComboTransfersOfTextEntryAndList)
{
    clsDATEN d;
    d.ETABELLE("G1");
    d.ESPIDW(9);
    ui::ComboBox cbo(nullptr, "cboX", 0);
    cbo.AddItem("Arial");
    cbo.AddItem("Symbol");
    cbo.setText("frei");

    // Nothing chosen: the entry writer stores the empty value, the text writer the edit field.
    EXPECT_TRUE(d.DFTMS("SA", cbo, "LFDNR", int16_t(1)));
    EXPECT_EQ(q("SELECT [SA] FROM [G1] WHERE [ID]=9"), "NULL");
    EXPECT_TRUE(d.DFTMT("SA", cbo, "LFDNR", int16_t(1)));
    EXPECT_EQ(q("SELECT [SA] FROM [G1] WHERE [ID]=9"), "frei");
    cbo.setListIndex(1);
    EXPECT_TRUE(d.DFTMS("SA", cbo, "LFDNR", int16_t(1)));
    EXPECT_EQ(q("SELECT [SA] FROM [G1] WHERE [ID]=9"), "Symbol");
    cbo.setText("Helvetica");
    EXPECT_TRUE(d.DFTM("SA", cbo, "LFDNR", int16_t(1)));

    // Reading the text: free combos take it, drop-down lists choose the entry.
    cbo.setText("");
    EXPECT_TRUE(d.DTFMT("SA", cbo, "LFDNR", int16_t(1)));
    EXPECT_EQ(cbo.Text(), "Helvetica");
    EXPECT_TRUE(d.DTFM("SA", cbo, "LFDNR", int16_t(1)));
    EXPECT_EQ(cbo.Text(), "Helvetica");

    ui::ComboBox list(nullptr, "cboY", 2);
    list.AddItem("Arial");
    list.AddItem("Symbol");
    list.setListIndex(1);
    EXPECT_TRUE(d.DTFMT("SA", list, "LFDNR", int16_t(1))); // not an entry: unchanged
    EXPECT_EQ(list.ListIndex(), 1);
    list.AddItem("Helvetica");
    EXPECT_TRUE(d.DTFMT("SA", list, "LFDNR", int16_t(1)));
    EXPECT_EQ(list.ListIndex(), 2);
    // A number compares in its text form.
    EXPECT_TRUE(d.DVTI("SG", 12, "LFDNR", int16_t(1)));
    list.AddItem("12");
    EXPECT_TRUE(d.DTFMT("SG", list, "LFDNR", int16_t(1)));
    EXPECT_EQ(list.ListIndex(), 3);
    // Setting a drop-down list's text to no entry is the control's error.
    EXPECT_TRUE(d.DVTT("SA", "Courier", "LFDNR", int16_t(1)));
    EXPECT_THROW(d.DTFM("SA", list, "LFDNR", int16_t(1)), vb::RuntimeError);
    EXPECT_EQ(list.ListIndex(), 3);

    // Index readers on empty lists change nothing.
    ui::ComboBox empty(nullptr, "cboZ", 2);
    ui::ListBox emptyList(nullptr, "lstZ");
    EXPECT_TRUE(d.DTFML("SG", empty, "LFDNR", int16_t(1)));
    EXPECT_TRUE(d.DTFIL("SG", emptyList, "LFDNR", int16_t(1)));
    EXPECT_EQ(empty.ListIndex(), -1);
    EXPECT_EQ(emptyList.ListIndex(), -1);
}

TEST_F(DatenTest, ControlTransferFailuresShowTheDataBox)
{
    clsDATEN d;
    d.ETABELLE("E9_5");
    ui::TextBox txt(nullptr, "txtX");
    txt.setText("viel");
    boxes.message("Datenfehler", "Wert viel kann nicht in die Spalte BODAT der Tabelle E9_5 gespeichert werden!",
                  ui::vbOK, kOkBox);
    EXPECT_FALSE(d.DFTT("BODAT", txt));
    boxes.message("Datenfehler", "Wert  kann nicht aus der Spalte NIX der Tabelle E9_5 eingelesen werden!", ui::vbOK,
                  kOkBox);
    EXPECT_FALSE(d.DTFT("NIX", txt));
    EXPECT_EQ(txt.Text(), "viel");

    // A value the control refuses is the caller's error; the box keeps its state.
    exec("UPDATE [E9_5] SET [BODAT]=5 WHERE [ID]=1");
    ui::CheckBox chk(nullptr, "chkX");
    chk.setValue(1);
    EXPECT_THROW(d.DTFC("BODAT", chk), vb::RuntimeError);
    EXPECT_EQ(chk.Value(), 1);
}

// ---- grid columns -------------------------------------------------------------------------

TEST_F(DatenTest, StoringAGridColumnRewritesTheSelection)
{
    struct Case {
        const char* name;
        QString setup;     // E3 rows of record 9: (I1, I2, KEN)
        QStringList cells; // grid column 0
        bool enabled;
        QString after; // I2|KEN of record 9, section 1
        bool pageEnabled = true;
    };
    const Case cases[] = {
        {"three rows into five: updated and the rest deleted",
         "(1,0,'a'),(1,1,'b'),(1,2,'c'),(1,3,'d'),(1,4,'e')",
         {"x", "y", "z"},
         true,
         "0|x;1|y;2|z"},
        {"three rows into one: updated and two added", "(1,0,'a')", {"x", "y", "z"}, true, "0|x;NULL|y;NULL|z"},
        {"blank cells are stored as Null", "(1,0,'a'),(1,1,'b')", {"   ", " q "}, true, "0|NULL;1|q"},
        {"a disabled grid deletes the selection", "(1,0,'a'),(1,1,'b')", {"x", "y"}, false, ""},
        // An output kind or a missing sibling database disables whole tabs.
        {"a grid on a disabled tab page is stored", "(1,0,'a'),(1,1,'b')", {"x", "y"}, true, "0|x;1|y", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM [E3] WHERE [ID]=9");
        exec("INSERT INTO [E3] ([ID],[I1],[I2],[KEN]) VALUES " + QString(c.setup).replace("(1,", "(9,1,"));
        exec("INSERT INTO [E3] ([ID],[I1],[I2],[KEN]) VALUES (9,2,0,'andere')");
        clsDATEN d;
        d.ETABELLE("E3");
        d.ESPIDW(9);
        QWidget page;
        page.setEnabled(c.pageEnabled);
        auto g = grid(c.cells);
        g->setParent(&page);
        g->setEnabled(c.enabled);
        EXPECT_TRUE(d.DFTF("KEN", *g, "0", "I1", int16_t(1), "I2"));
        EXPECT_EQ(q("SELECT [I2],[KEN] FROM [E3] WHERE [ID]=9 AND [I1]=1 ORDER BY rowid"), c.after);
        EXPECT_EQ(q("SELECT [KEN] FROM [E3] WHERE [ID]=9 AND [I1]<>1"), "andere");
    }
}

TEST_F(DatenTest, AGridIsStoredNumberingColumnFirst)
{
    // The input window's section grid after the user inserted a row: the
    // numbering column is written first, then every column ordered by it.
    exec("DELETE FROM [E3] WHERE [ID]=1");
    exec("INSERT INTO [E3] ([ID],[I1],[I2],[KEN],[RW]) VALUES (1,0,0,'A',1),(1,0,1,'A',2)");
    auto g = grid({"0", "1", "2"}, 3);
    const QStringList ken = {"A", "A", "A"};
    const QStringList rw = {"1", "1,5", "2"};
    for (int r = 0; r < 3; ++r) {
        g->setTextMatrix(r + 1, 1, ken[r]);
        g->setTextMatrix(r + 1, 2, rw[r]);
    }
    const QChar old = vb::decimalSeparator();
    vb::setDecimalSeparator(u',');
    clsDATEN d;
    d.ETABELLE("E3");
    EXPECT_TRUE(d.DFTFM("I2", *g, "0", "I1", int16_t(0)));
    EXPECT_TRUE(d.DFTFM("KEN", *g, "1", "I1", int16_t(0), "I2"));
    EXPECT_TRUE(d.DFTFM("RW", *g, "2", "I1", int16_t(0), "I2"));
    // Loaded back, numbers show the locale's decimal separator.
    auto back = grid({"", "", ""}, 3);
    EXPECT_TRUE(d.DTFFM("RW", *back, "2", "I1", int16_t(0), "I2"));
    EXPECT_EQ(column(*back, 2), (QStringList{"1", "1,5", "2"}));
    vb::setDecimalSeparator(old);
    EXPECT_EQ(q("SELECT [I1],[I2],[KEN],[RW] FROM [E3] WHERE [ID]=1 ORDER BY [I2]"), "0|0|A|1.0;0|1|A|1.5;0|2|A|2.0");
}

TEST_F(DatenTest, LoadingAGridColumn)
{
    exec("INSERT INTO [E3] ([ID],[I1],[I2],[KEN]) VALUES (9,0,3,'d'),(9,0,0,'a'),(9,0,1,NULL),(9,0,2,'c')");
    clsDATEN d;
    d.ETABELLE("E3");
    d.ESPIDW(9);

    // Fewer grid rows than selected rows: the grid grows; a Null keeps its cell.
    auto g = grid({"-", "-"});
    g->setEnabled(false);
    EXPECT_TRUE(d.DTFFM("KEN", *g, "0", "I2"));
    EXPECT_EQ(column(*g, 0), (QStringList{"a", "-", "c", "d"}));
    EXPECT_TRUE(g->isEnabled());
    EXPECT_EQ(g->BackColor(), ui::vbWindowBackground);

    // More grid rows than selected rows: Rows is never reduced.
    auto big = grid({"1", "2", "3", "4", "5", "6"});
    EXPECT_TRUE(d.DTFF("KEN", *big, "0", "I2", {}, {}, {}, {}, {}, {}, 0));
    EXPECT_EQ(column(*big, 0), (QStringList{"a", "2", "c", "d", "5", "6"}));

    // ZNR moves the first row down: 0 and 1 start at row 1, 2 at row 3.
    for (const int znr : {0, 1, 2}) {
        auto z = grid({"", ""});
        EXPECT_TRUE(d.DTFF("KEN", *z, "0", "I2", {}, {}, {}, {}, {}, {}, int16_t(znr)));
        const int first = znr <= 1 ? 1 : 3;
        EXPECT_EQ(z->TextMatrix(first, 0), "a") << znr;
        EXPECT_EQ(z->Rows(), first + 4) << znr;
    }
}

TEST_F(DatenTest, LoadingAnEmptySelectionMakesTheEmptyGrid)
{
    clsDATEN d;
    d.ETABELLE("E3");
    d.ESPIDW(9);
    auto g = grid({"blank", "rest"});
    g->setBackColorFixed(ui::rgbColor(200, 200, 200));
    EXPECT_TRUE(d.DTFF("KEN", *g, "0", "I1", {}, "I2"));
    EXPECT_FALSE(g->isEnabled());
    EXPECT_EQ(g->BackColor(), ui::rgbColor(200, 200, 200));
    EXPECT_EQ(g->Rows(), 3);
    EXPECT_EQ(column(*g, 0), (QStringList{"blank", "rest"}));

    // Storing it back deletes nothing that is not there and adds nothing.
    EXPECT_TRUE(d.DFTF("KEN", *g, "0", "I1", {}, "I2"));
    EXPECT_EQ(q("SELECT COUNT(*) FROM [E3] WHERE [ID]=9"), "0");
}

TEST_F(DatenTest, AGridCellThatDoesNotFitIsReportedAndTheRestStored)
{
    exec("INSERT INTO [E3] ([ID],[I1],[I2],[RW]) VALUES (9,0,0,1),(9,0,1,2),(9,0,2,3),(9,0,3,4)");
    clsDATEN d;
    d.ETABELLE("E3");
    d.ESPIDW(9);
    auto g = grid({"10", "abc", "30"});
    const QString text = "Werte der Spalte RW der Tabelle E3 können nicht in die Spalte 0\n"
                         "der FlexGrid-Tabelle 0 geschrieben werden!\nRun-time error: ";
    // OK goes on with the row; the surplus row is deleted, but the caller
    // learns that one value was not stored.
    boxes.errorBox("Datenfehler", text);
    EXPECT_FALSE(d.DFTF("RW", *g, "0", "I2"));
    EXPECT_EQ(q("SELECT [I2],[RW] FROM [E3] WHERE [ID]=9 ORDER BY [I2]"), "0|10.0;1|2.0;2|30.0");

    // Cancel: saved rows stay, rows not reached keep their values, nothing is deleted.
    exec("INSERT INTO [E3] ([ID],[I1],[I2],[RW]) VALUES (9,0,3,4)");
    auto h = grid({"11", "abc", "33"});
    boxes.errorBox("Datenfehler", text, false);
    EXPECT_FALSE(d.DFTF("RW", *h, "0", "I2"));
    EXPECT_EQ(q("SELECT [I2],[RW] FROM [E3] WHERE [ID]=9 ORDER BY [I2]"), "0|11.0;1|2.0;2|30.0;3|4.0");

    // A selection that does not open: one box, nothing done.
    boxes.errorBox("Datenfehler", "der FlexGrid-Tabelle 0 eingelesen werden!\nRun-time error: ");
    EXPECT_FALSE(d.DTFF("NIX", *h, "0", "I2"));
    EXPECT_EQ(boxes.shown().size(), 3);
}

TEST_F(DatenTest, ComboEntriesFromAColumn)
{
    exec("INSERT INTO [E10] ([ID],[I1],[KEN]) VALUES (9,1,'P2'),(9,0,'P1'),(9,2,NULL)");
    clsDATEN d;
    d.ETABELLE("E10");
    d.ESPIDW(9);
    ui::ComboBox cbo(nullptr, "cboX", 2);
    cbo.AddItem("x");
    cbo.AddItem("y");
    EXPECT_TRUE(d.DTFMM("KEN", cbo, "I1"));
    ASSERT_EQ(cbo.ListCount(), 4);
    EXPECT_EQ(cbo.List(2), "P1");
    EXPECT_EQ(cbo.List(3), "P2");

    boxes.errorBox("Datenfehler", "Werte der Spalte NIX der Tabelle E10 eingelesen werden!");
    EXPECT_FALSE(d.DTFMM("NIX", cbo, "I1"));
    EXPECT_EQ(boxes.shown().back().text, "Werte der Spalte NIX der Tabelle E10 eingelesen werden!");
}

// A transfer of many rows commits them at once. Where the commit cannot get
// the file (another program reads it for the whole wait), the rows are not
// saved, and the transfer says so as every failed write does.
TEST_F(DatenTest, ATransferWhoseCommitFailsIsToldAsAFailedWrite)
{
    exec("INSERT INTO [E3] ([ID],[I1],[I2],[KEN]) VALUES (9,0,0,'a'),(9,0,1,'b'),(9,0,2,'c')");
    exec("INSERT INTO [G3] ([ID],[IDOBJEKT],[KEN],[LFDNR]) VALUES (9,11,0,2),(9,11,0,3)");
    const auto tabellen = [&] {
        return q("SELECT [I2],[KEN] FROM [E3] WHERE [ID]=9 ORDER BY [I2]") + " / " +
               q("SELECT [LFDNR] FROM [G3] WHERE [ID]=9 ORDER BY [LFDNR]");
    };
    const QString vorher = tabellen();
    cnn->setBusyTimeout(300);
    AdminShell leser(QString::fromUtf8(sqlite3_db_filename(cnn->handle(), "main")));
    ASSERT_TRUE(leser.run("BEGIN; SELECT count(*) FROM sqlite_master;"));
    clsDATEN d;
    d.ETABELLE("E3");
    d.ESPIDW(9);

    boxes.message("Datenfehler", "Werte können nicht in Spalte KEN der Tabelle E3 gespeichert werden!", ui::vbOK,
                  kOkBox);
    EXPECT_FALSE(d.DVTTF("KEN", {"x", "y", "z"}, "I2"));
    EXPECT_EQ(tabellen(), vorher);

    auto g = grid({"x", "y", "z"});
    boxes.errorBox("Datenfehler", "in die Spalte 0");
    EXPECT_FALSE(d.DFTF("KEN", *g, "0", "I2"));
    EXPECT_EQ(tabellen(), vorher);

    d.ETABELLE("G3");
    boxes.errorBox("Datenfehler", "Laufzeitfehler");
    EXPECT_FALSE(d.LOESCHEN("IDOBJEKT", 11));
    EXPECT_EQ(tabellen(), vorher);

    EXPECT_TRUE(leser.run("COMMIT;"));
    boxes.verify();
}
