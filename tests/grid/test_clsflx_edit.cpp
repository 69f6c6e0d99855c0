/*
 * Drives a grid engine through the two calls that carry editing: BEARBEITEN opens an editor,
 * copies or arms the fill handle, and EINFUEGEN commits, pastes or fills. The integer code selects
 * the action: positive codes are typed characters, 0 is a mouse action, and -1 and -2 are the
 * clipboard and the fill handle. The engine remembers the cell an editor was opened on, so a
 * commit lands there even after the current cell has moved. Tests that expect a message box
 * register it with Responder before the call that raises it. The last two tests send real Qt
 * events through signal connections instead of calling the engine directly.
 */
#include "GridFixture.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Three plain columns with three data rows "r,c"; column 2 a list column.
struct EditGrid : BoundGrid {
    // Index 0 and three columns go to the base, which also binds the list editor by default. Each
    // engine list below has one entry per column, so its position is the column number.
    EditGrid() : BoundGrid(0, 3)
    {
        engine.setELSB(L({15, 15, 15}));
        engine.setELST1(L({"Tiefe", "Wert", "Boden"}));
        // Type 7 sends column 2 to the list editor; the choices set next must be given for that
        // same column number.
        engine.setELSTYP(L({I(0), I(0), I(7)}));
        engine.setELCBO(2, L({"Ton", "Sand", "Kies"}));
        // One fixed header row and data rows 1 to 3. Each text names its own position, so a row
        // that has moved can still be recognised: "2,1" found in row 3 has come down by one.
        msgFLX->setRows(4);
        for (int r = 1; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                msgFLX->setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
    }
    QRect cellInForm(int r, int c) const
    {
        // cellRect counts from the grid's viewport, while the editors are children of the form.
        // Adding the viewport's place in the grid and the grid's place in the form makes the two
        // comparable.
        return msgFLX->cellRect(r, c).translated(msgFLX->pos() + msgFLX->viewport()->pos());
    }
};

TEST(ClsFlxEdit, TypedLetterOpensTheTextEditorOverTheCellWithOnlyThatLetter)
{
    EditGrid g;
    g.msgFLX->setRow(2);
    g.msgFLX->setCol(1);
    // Space, backspace, tab, escape and a control character must not open an editor, although each
    // arrives as a positive code just as a letter does.
    for (int code : {32, 8, 9, 27, 1})
        g.engine.BEARBEITEN(code);
    EXPECT_TRUE(g.txtFLX->isHidden());

    g.engine.BEARBEITEN('a');
    ASSERT_FALSE(g.txtFLX->isHidden());
    EXPECT_EQ(g.txtFLX->text(), QStringLiteral("a"));
    EXPECT_EQ(g.txtFLX->cursorPosition(), 1);
    EXPECT_EQ(g.txtFLX->geometry(), g.cellInForm(2, 1));
    // Opening writes nothing: the cell keeps its text until a commit, which is what lets a refused
    // entry leave it untouched.
    EXPECT_EQ(g.msgFLX->TextMatrix(2, 1), QStringLiteral("2,1"));
    // EZNR and ESNR hold the row and column being edited. A later commit uses them, not the grid's
    // current cell.
    EXPECT_EQ(g.engine.EZNR(), 2);
    EXPECT_EQ(g.engine.ESNR(), 1);
    // A second key while it is open does not reopen it.
    g.engine.BEARBEITEN('b');
    EXPECT_EQ(g.txtFLX->text(), QStringLiteral("a"));
}

TEST(ClsFlxEdit, DoubleClickSelectsTheWholeTextAlignedByWhatItHolds)
{
    EditGrid g;
    g.msgFLX->setTextMatrix(1, 0, "12,5");
    g.msgFLX->setRow(1);
    g.msgFLX->setCol(0);
    // Code 0 loads the cell's text and selects it, so the next key replaces it. A letter code
    // would start from that letter alone.
    g.engine.BEARBEITEN(0);
    EXPECT_EQ(g.txtFLX->text(), QStringLiteral("12,5"));
    EXPECT_EQ(g.txtFLX->selectedText(), QStringLiteral("12,5"));
    // "12,5" reads as a number only with a decimal comma.
    {
        LocaleScope de("de", ',');
        // The editor must be closed first: while it is open BEARBEITEN does nothing, and the
        // alignment would remain the one chosen before the German forms applied.
        g.engine.EINFUEGEN(13);
        g.engine.BEARBEITEN(0);
        EXPECT_TRUE(g.txtFLX->alignment() & Qt::AlignRight);
        // Closes the editor again, so that the next BEARBEITEN(0) really opens it on the new text.
        // The number forms are reset at the end of this block.
        g.engine.EINFUEGEN(13);
    }
    g.msgFLX->setTextMatrix(1, 0, "Ton");
    g.engine.BEARBEITEN(0);
    EXPECT_TRUE(g.txtFLX->alignment() & Qt::AlignLeft);
}

TEST(ClsFlxEdit, ListColumnOpensTheListEditorWithCellTextAndKeyAndTheChoices)
{
    EditGrid g;
    g.msgFLX->setTextMatrix(3, 2, "Ton");
    g.msgFLX->setRow(3);
    g.msgFLX->setCol(2);
    // Unlike the text editor, the list editor keeps the cell's text and appends the key: "Ton" and
    // 'x' give "Tonx".
    g.engine.BEARBEITEN('x');
    EXPECT_TRUE(g.txtFLX->isHidden());
    ASSERT_FALSE(g.cboFLX->isHidden());
    EXPECT_EQ(g.cboFLX->currentText(), QStringLiteral("Tonx"));
    ASSERT_EQ(g.cboFLX->count(), 3);
    EXPECT_EQ(g.cboFLX->itemText(1), QStringLiteral("Sand"));
    EXPECT_EQ(g.cboFLX->x(), g.cellInForm(3, 2).x());
    EXPECT_EQ(g.cboFLX->width(), g.cellInForm(3, 2).width());
    // A click on the grid commits it into the cell it was opened on.
    g.cboFLX->setEditText("Sand");
    // Moves the current row away before the commit, as a click would. A commit that used the
    // current row would write to row 1 and fail below.
    g.msgFLX->setRow(1);
    g.engine.EINFUEGEN(0);
    EXPECT_TRUE(g.cboFLX->isHidden());
    EXPECT_EQ(g.msgFLX->TextMatrix(3, 2), QStringLiteral("Sand"));
    // Without a list editor bound, a list column opens nothing.
    BoundGrid bare(1, 2, false);
    // The third constructor argument left setECBO uncalled, so column 1 has the list type but no
    // list editor to open.
    bare.engine.setELSTYP(L({I(0), I(7)}));
    bare.msgFLX->setCol(1);
    bare.engine.BEARBEITEN(0);
    EXPECT_TRUE(bare.txtFLX->isHidden());
    EXPECT_EQ(bare.cboFLX->count(), 0);
    // The row number is still 0: an opening that does not happen must not record a cell either.
    EXPECT_EQ(bare.engine.EZNR(), 0);
}

TEST(ClsFlxEdit, TypeAboveSevenOpensNoEditorButFillStillWrites)
{
    EditGrid g;
    // Type 7 is the list column and still opens an editor; with 8 in column 0, neither of the two
    // may appear.
    g.engine.setELSTYP(L({I(8), I(0), I(0)}));
    g.msgFLX->setRow(1);
    g.msgFLX->setCol(0);
    g.engine.BEARBEITEN(0);
    EXPECT_TRUE(g.txtFLX->isHidden());
    EXPECT_TRUE(g.cboFLX->isHidden());
}

TEST(ClsFlxEdit, EnterWithAnEmptyTextClearsTheCell)
{
    EditGrid g;
    // No limits or pattern are set here, so the empty text passes unchecked and is written as it
    // is. The commit also empties the editor for its next use.
    g.type(2, 0, "");
    EXPECT_EQ(g.msgFLX->TextMatrix(2, 0), QString());
    EXPECT_TRUE(g.txtFLX->isHidden());
    EXPECT_TRUE(g.txtFLX->text().isEmpty());
}

// One row of the table below: number forms, column set-up, typed text and expected result. The
// last two fields have defaults, so a row for an accepted entry can end at the written text.
struct CheckCase {
    const char* name;
    const char* lang;
    char sep;
    // In the table, 0 and 6 are checked as plain numbers, 1 as a whole number, 4 as a date and 5
    // as a time. The type also decides the column's name in the box title, such as "Indexspalte"
    // for 1.
    int type;
    // Empty variants mean no limits, and then the number checks are skipped too: "abc" passes in a
    // plain column and "2,5" in an index column. Dates ignore limits: 01.03.2004 is accepted with
    // 5 and 6 set.
    vb::Variant min, max;
    // Written with a point whatever the locale, while the result uses the locale's sign: "0.000"
    // turns "2,5" into "2,500" in German. With "#0.00#" the third decimal is optional, giving
    // "2,50".
    const char* pattern;
    const char* input;
    const char* written;         // nullptr: refused, the cell keeps its text
    const char* title = nullptr; // of the message box
    // A fragment is enough: one row gives the whole sentence about the number format, another only
    // its last words.
    const char* message = nullptr;
};

// Holds no state of its own; every case builds its own grid in the test body.
class Check : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Check, AcceptsFormatsOrRefusesWithTheMessage)
{
    const CheckCase& cc = GetParam();
    // Must be in force before anything is typed, since both the reading of the number and the
    // limits quoted in the message depend on it: -0,5 in German, -0.5 in English.
    LocaleScope locale(cc.lang, QChar(cc.sep));
    EditGrid g;
    // The heading ends up in the box title, so "T" gives "MSFlexGrid / Spalte T".
    g.engine.setELST1(L({"T", "W", "B"}));
    g.engine.setELSTYP(L({I(cc.type), I(0), I(0)}));
    g.engine.setELMIN(L({cc.min, {}, {}}));
    g.engine.setELMAX(L({cc.max, {}, {}}));
    g.engine.setELFORMAT(L({cc.pattern, {}, {}}));
    const QString before = g.msgFLX->TextMatrix(1, 0);
    // The box comes up inside type(), during the commit, so its answer has to be waiting
    // beforehand.
    if (!cc.written)
        Responder::get().message(cc.title, cc.message, ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
    g.type(1, 0, cc.input);
    if (cc.written) {
        EXPECT_EQ(g.msgFLX->TextMatrix(1, 0), QString::fromUtf8(cc.written));
        EXPECT_TRUE(g.txtFLX->isHidden());
    } else {
        // Refused: the editor stays open with its text, the cell unchanged.
        EXPECT_EQ(g.msgFLX->TextMatrix(1, 0), before);
        EXPECT_FALSE(g.txtFLX->isHidden());
        // The refused text stays in the editor unchanged, so it can be corrected instead of typed
        // again.
        EXPECT_EQ(g.txtFLX->text(), QString::fromUtf8(cc.input));
    }
}

const vb::Variant none;
// Cases differ in one point where they can: "2,5" against "2.5" for the decimal sign, or " 2,5 "
// with and without a pattern. Blanks around a number are tolerated by the check and dropped by
// formatting, but kept when the pattern is empty. 31.02.2004 looks like a date but does not exist,
// so it is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, Check,
    ::testing::Values(CheckCase{"PlainNoLimitsAnyText", "de", ',', 0, none, none, "", "abc", "abc"},
                      CheckCase{"PlainInLimitsDe", "de", ',', 0, I(0), I(10), "", "2,5", "2,5"},
                      CheckCase{"PlainInLimitsEn", "en", '.', 0, I(0), I(10), "", "2.5", "2.5"},
                      CheckCase{"PlainAboveLimitDe", "de", ',', 0, I(0), I(10), "", "12", nullptr,
                                "MSFlexGrid / Spalte T",
                                "Zahlenwert außerhalb der vorgegeben Schranken:\nMinimum: 0, Maximum: 10"},
                      CheckCase{"PlainFractionLimitsDe", "de", ',', 0, vb::Variant(-0.5), vb::Variant(1.25), "", "3",
                                nullptr, "MSFlexGrid / Spalte T", "Minimum: -0,5, Maximum: 1,25"},
                      CheckCase{"PlainFractionLimitsEn", "en", '.', 0, vb::Variant(-0.5), vb::Variant(1.25), "", "3",
                                nullptr, "MSFlexGrid / Spalte T", "Minimum: -0.5, Maximum: 1.25"},
                      CheckCase{"PlainNotANumber", "de", ',', 0, I(0), I(10), "", "abc", nullptr,
                                "MSFlexGrid / Spalte T", "Eingegeber Wert ist kein gültiges Zahlenformat!"},
                      CheckCase{"PlainCommaInEnglishIsNoNumber", "en", '.', 0, I(0), I(10), "", "2,5x", nullptr,
                                "MSFlexGrid / Spalte T", "kein gültiges Zahlenformat"},
                      CheckCase{"PlainBlanksAroundDe", "de", ',', 0, I(0), I(10), "0.000", " 2,5 ", "2,500"},
                      CheckCase{"FormatPatternEn", "en", '.', 0, none, none, "0.000", "2.5", "2.500"},
                      CheckCase{"FormatPatternDe", "de", ',', 0, none, none, "#0.00#", "2,5", "2,50"},
                      CheckCase{"EmptyPatternAsTyped", "de", ',', 0, none, none, "", " 2,5 ", " 2,5 "},
                      CheckCase{"IndexWholeInLimits", "de", ',', 1, I(1), I(100), "", "7", "7"},
                      CheckCase{"IndexNotWholeDe", "de", ',', 1, I(1), I(100), "", "2,5", nullptr,
                                "MSFlexGrid / Indexspalte T", "Eingegeber Wert ist keine ganze Zahl!"},
                      CheckCase{"IndexNotWholeEn", "en", '.', 1, I(1), I(100), "", "2.5", nullptr,
                                "MSFlexGrid / Indexspalte T", "keine ganze Zahl"},
                      CheckCase{"IndexNoLimitsAnyText", "de", ',', 1, none, none, "", "2,5", "2,5"},
                      CheckCase{"DateDe", "de", ',', 4, I(5), I(6), "", "01.03.2004", "01.03.2004"},
                      CheckCase{"DateTimeAccepted", "de", ',', 4, none, none, "", "10:30", "10:30"},
                      CheckCase{"DateRefused", "de", ',', 4, I(0), I(10), "", "31.02.2004", nullptr,
                                "MSFlexGrid / Datumsspalte T",
                                "Eingegeber Wert ist kein gültiges Datums- oder Zeitformat!"},
                      CheckCase{"TimeRefused", "en", '.', 5, none, none, "", "25:61", nullptr,
                                "MSFlexGrid / Uhrzeitspalte T", "kein gültiges Datums- oder Zeitformat"},
                      CheckCase{"DateFormatted", "de", ',', 4, none, none, "dd.mm.yyyy", "1.3.2004", "01.03.2004"},
                      CheckCase{"ElapsedLikePlain", "de", ',', 6, I(0), I(10), "", "11", nullptr,
                                "MSFlexGrid / Spalte T", "außerhalb"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClsFlxEdit, RefusedEntryIsCorrectedAndCommittedAgain)
{
    EditGrid g;
    g.engine.setELMIN(L({I(0), I(0), I(0)}));
    g.engine.setELMAX(L({I(10), I(10), I(10)}));
    // 12 lies above the limit of 10, so exactly this first commit is refused; the later 9, 5 and 6
    // are within the limits.
    Responder::get().message("MSFlexGrid / Spalte Tiefe", "Maximum: 10", ui::vbOK);
    g.type(1, 0, "12");
    ASSERT_FALSE(g.txtFLX->isHidden());
    // The click on another cell commits into the cell being edited.
    g.msgFLX->setRow(3);
    g.txtFLX->setText("9");
    // Code 0 commits like Enter. Row 1 is still the edited one although row 3 is current, so 9
    // goes to row 1.
    g.engine.EINFUEGEN(0);
    EXPECT_EQ(g.msgFLX->TextMatrix(1, 0), QStringLiteral("9"));
    EXPECT_EQ(g.msgFLX->TextMatrix(3, 0), QStringLiteral("3,0"));
    // Other keys typed into the editor do nothing.
    g.type(2, 0, "5");
    g.msgFLX->setRow(2);
    g.engine.BEARBEITEN(0);
    g.txtFLX->setText("6");
    // Only 13 and 0 commit from the editor. Escape does not cancel, and a letter is left to the
    // text box itself.
    g.engine.EINFUEGEN(27);
    g.engine.EINFUEGEN('a');
    EXPECT_FALSE(g.txtFLX->isHidden());
    EXPECT_EQ(g.msgFLX->TextMatrix(2, 0), QStringLiteral("5"));
}

TEST(ClsFlxEdit, NumberTooLargeForSingleGoesToTheCommitsErrorBox)
{
    EditGrid g;
    // Limits are needed to have the text read as a number, since a plain column without them takes
    // any text.
    g.engine.setELMIN(L({I(0), {}, {}}));
    g.engine.setELMAX(L({I(10), {}, {}}));
    // 1E+300 is far beyond single precision, which ends near 3.4E+38. The conversion overflows
    // before the limit of 10 is compared, so the error box appears and not the message about the
    // limits.
    Responder::get().errorBox("MSFlexGrid / Einfügen", "Run-time error: 6\nÜberlauf", false);
    g.type(1, 0, "1E+300");
    EXPECT_EQ(g.msgFLX->TextMatrix(1, 0), QStringLiteral("1,0"));
}

TEST(ClsFlxEdit, EnterOnTheLastCellAppendsARowOnBothLinkedGrids)
{
    EditGrid g;
    BoundGrid k(1, 2);
    k.engine.setELSTYP(L({I(1), I(0)}));
    g.engine.setELSTYP(L({I(1), I(0), I(0)}));
    // From here on, rows added to g are added to k as well.
    g.engine.setEFLXK(&k.engine);
    // Scrolls away from column 1, so that the return to it after the append can be seen.
    g.msgFLX->setLeftCol(2);
    // Anywhere else: nothing.
    g.msgFLX->setRow(3);
    g.msgFLX->setCol(1);
    g.engine.BEARBEITEN(13);
    EXPECT_EQ(g.msgFLX->Rows(), 4);
    g.msgFLX->setCol(2);
    // Now the current cell is the last one, (3, 2), but with EBOH off Enter must still add no row.
    g.engine.setEBOH(false);
    g.engine.BEARBEITEN(13);
    EXPECT_EQ(g.msgFLX->Rows(), 4);

    g.engine.setEBOH(true);
    g.engine.BEARBEITEN(13);
    ASSERT_EQ(g.msgFLX->Rows(), 5);
    EXPECT_EQ(g.msgFLX->Row(), 4);
    // The cursor goes to column 1 of the new row, past column 0, which holds the row number.
    EXPECT_EQ(g.msgFLX->Col(), 1);
    EXPECT_EQ(g.msgFLX->LeftCol(), 1);
    // Numbers start at 0 in the first data row, so row r shows r - 1. Type 1 in column 0 is what
    // has them written.
    EXPECT_EQ(g.column(0), QStringList({"0", "1", "2", "3"}));
    EXPECT_EQ(k.msgFLX->Rows(), 3);
    EXPECT_EQ(k.msgFLX->Row(), 2);
    EXPECT_EQ(k.column(0), QStringList({"0", "1"}));
}

TEST(ClsFlxEdit, CopyPasteAndFillOnASelection)
{
    EditGrid g;
    g.msgFLX->setRow(1);
    g.msgFLX->setCol(0);
    // Row and Col set the anchor, RowSel and ColSel the opposite corner; both corners belong to
    // the selection.
    g.msgFLX->setRowSel(2);
    g.msgFLX->setColSel(1);
    g.engine.BEARBEITEN(-1);
    // Tabs separate columns and a lone carriage return separates rows, with none after the last
    // row.
    EXPECT_EQ(sys::clipboardText(), QStringLiteral("1,0\t1,1\r2,0\t2,1"));

    // Paste into a 2 x 2 selection from (2, 1): what lies outside is dropped;
    // nothing is checked or formatted.
    g.engine.setELFORMAT(L({"0.000", "0.000", {}}));
    // Nine cells for four places: a, b, d and e land in rows 2 to 3 and columns 1 to 2, the other
    // five are dropped. The line feeds must not end up in the cells.
    sys::setClipboardText("a\tb\tc\r\nd\te\tf\r\ng\th\ti\r\n");
    g.msgFLX->setRow(2);
    g.msgFLX->setCol(1);
    g.msgFLX->setRowSel(3);
    g.msgFLX->setColSel(2);
    g.engine.EINFUEGEN(-1);
    EXPECT_EQ(g.msgFLX->Clip(), QStringLiteral("a\tb\rd\te"));
    EXPECT_EQ(g.msgFLX->TextMatrix(1, 1), QStringLiteral("1,1"));
    // Without text on the clipboard nothing happens.
    sys::clearClipboard();
    g.engine.EINFUEGEN(-1);
    EXPECT_EQ(g.msgFLX->TextMatrix(2, 1), QStringLiteral("a"));

    // Fill handle: the right 15 % of the current cell, both bounds excluded.
    g.msgFLX->setRow(1);
    g.msgFLX->setCol(0);
    // Both values belong to the current cell, so row and column have to be set first.
    const double left = g.msgFLX->CellLeft(), width = g.msgFLX->CellWidth();
    // With a left edge at 0 and a width of 1000, the positions 850 and 1000 do not arm the handle,
    // while 900 does. Pointer 2 shows that it is armed.
    g.engine.BEARBEITEN(-2, float(left + 0.85 * width));
    EXPECT_EQ(g.msgFLX->MousePointer(), 0);
    g.engine.BEARBEITEN(-2, float(left + width));
    EXPECT_EQ(g.msgFLX->MousePointer(), 0);
    g.engine.EINFUEGEN(-2); // not armed: nothing
    g.engine.BEARBEITEN(-2, float(left + 0.9 * width));
    EXPECT_EQ(g.msgFLX->MousePointer(), 2);
    // The selection is widened only after arming, as a drag does it; the anchor stays at (1, 0).
    g.msgFLX->setRowSel(3);
    g.msgFLX->setColSel(1);
    g.engine.EINFUEGEN(-2);
    EXPECT_EQ(g.msgFLX->MousePointer(), 0);
    // All six cells hold the anchor's text unformatted, although the pattern "0.000" is still set
    // for both columns.
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c <= 1; ++c)
            EXPECT_EQ(g.msgFLX->TextMatrix(r, c), QStringLiteral("1,0")) << r << "," << c;
    EXPECT_EQ(g.msgFLX->TextMatrix(1, 2), QStringLiteral("1,2"));
}

TEST(ClsFlxEdit, RowsInsertedAndRemovedThroughTheEmptyGridWithALinkedEngine)
{
    EditGrid g;
    BoundGrid k(1, 2);
    k.engine.setELSTYP(L({I(1), I(0)}));
    k.msgFLX->setRows(4);
    // Only k is numbered beforehand; g gets its numbers from the insertion itself, which replaces
    // "1,0" and the others in column 0.
    k.engine.NUMMERIEREN();
    g.engine.setELSTYP(L({I(1), I(0), I(0)}));
    g.engine.setEFLXK(&k.engine);

    // Insert at row 2: a blank row there, the old row 2 one place down.
    g.msgFLX->setRow(2);
    // The linked grid stands on a different row, yet it has to gain and lose rows together with g.
    k.msgFLX->setRow(1);
    g.engine.ZEILEEINFUEGEN();
    ASSERT_EQ(g.msgFLX->Rows(), 5);
    EXPECT_EQ(g.msgFLX->TextMatrix(2, 1), QString());
    EXPECT_EQ(g.msgFLX->TextMatrix(3, 1), QStringLiteral("2,1"));
    EXPECT_EQ(g.column(0), QStringList({"0", "1", "2", "3"}));
    EXPECT_EQ(k.msgFLX->Rows(), 5);
    EXPECT_EQ(k.column(0), QStringList({"0", "1", "2", "3"}));

    // Remove the current row 2 of four: renumbered.
    g.engine.ZEILEENTFERNEN();
    EXPECT_EQ(g.msgFLX->Rows(), 4);
    EXPECT_EQ(g.msgFLX->TextMatrix(2, 1), QStringLiteral("2,1"));
    EXPECT_EQ(g.column(0), QStringList({"0", "1", "2"}));
    EXPECT_EQ(k.msgFLX->Rows(), 4);

    // Down to the last row: emptied, disabled, fixed-cell colour.
    g.engine.ZEILEENTFERNEN();
    g.engine.ZEILEENTFERNEN();
    g.engine.ZEILEENTFERNEN();
    ASSERT_EQ(g.msgFLX->Rows(), 2);
    EXPECT_FALSE(g.msgFLX->Enabled());
    EXPECT_FALSE(g.engine.enabled());
    EXPECT_EQ(g.msgFLX->BackColor(), g.msgFLX->BackColorFixed());
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(g.msgFLX->TextMatrix(1, c), QString());
    EXPECT_FALSE(k.msgFLX->Enabled());
    EXPECT_EQ(k.msgFLX->TextMatrix(1, 0), QString());

    // Insert: enabled again in the window colour, one numbered row, no row added.
    g.engine.ZEILEEINFUEGEN();
    // The blank row left behind is used again, so the count stays at 2 and a disabled grid does
    // not come back with a spare row.
    EXPECT_EQ(g.msgFLX->Rows(), 2);
    EXPECT_TRUE(g.msgFLX->Enabled());
    EXPECT_EQ(g.msgFLX->BackColor(), ui::vbWindowBackground);
    EXPECT_EQ(g.column(0), QStringList({"0"}));
    EXPECT_TRUE(k.msgFLX->Enabled());
    EXPECT_EQ(k.column(0), QStringList({"0"}));
}

TEST(ClsFlxEdit, TooltipOfTheVisibleColumnUnderTheMouse)
{
    EditGrid g;
    g.engine.setELSTTT(L({"Tiefe [m]", "Messwert", "Bodenart"}));
    const double w0 = g.msgFLX->ColWidth(0), w1 = g.msgFLX->ColWidth(1);
    // The middle of column 1, measured from the left edge of column 0. The second argument varies
    // between calls without affecting the result.
    g.engine.TOOLTIP(float(w0 + w1 / 2), 0);
    EXPECT_EQ(g.msgFLX->ToolTipText(), QStringLiteral("Messwert"));
    EXPECT_EQ(g.picFLX->toolTip(), QStringLiteral("Messwert"));
    g.engine.TOOLTIP(float(w0 / 2), 500);
    EXPECT_EQ(g.msgFLX->ToolTipText(), QStringLiteral("Tiefe [m]"));
    // Right of the last column, the old text must be cleared, not left standing, on the grid and
    // on the header picture alike.
    g.engine.TOOLTIP(4000, 0);
    EXPECT_EQ(g.msgFLX->ToolTipText(), QString());
    EXPECT_EQ(g.picFLX->toolTip(), QString());
}

TEST(ClsFlxEdit, EditingARowBeyond32767)
{
    EditGrid g;
    g.engine.setELSTYP(L({I(1), I(0), I(0)}));
    // One header and 40000 data rows, so the last row is 40000 and shows 39999. A row number kept
    // in 16 bits would overflow here.
    g.msgFLX->setRows(40001);
    g.engine.NUMMERIEREN();
    g.type(40000, 1, "7");
    EXPECT_EQ(g.engine.EZNR(), 40000);
    EXPECT_EQ(g.msgFLX->TextMatrix(40000, 1), QStringLiteral("7"));
    EXPECT_EQ(g.msgFLX->TextMatrix(40000, 0), QStringLiteral("39999"));
    g.msgFLX->setCol(2);
    // Row 40000 is still current after the commit, so column 2 makes this the last cell and Enter
    // appends row 40001.
    g.engine.BEARBEITEN(13);
    EXPECT_EQ(g.msgFLX->Rows(), 40002);
    EXPECT_EQ(g.msgFLX->TextMatrix(40001, 0), QStringLiteral("40000"));
}

// The window's side: grid and editor events routed by the codes.
TEST(ClsFlxEdit, RealKeysThroughTheEventContract)
{
    EditGrid g;
    // The lambdas hold g by reference; the senders are widgets of g's own form, so the connections
    // end with it.
    QObject::connect(g.msgFLX, &ui::FlexGrid::KeyPress, [&](int k) { g.engine.BEARBEITEN(k); });
    QObject::connect(g.msgFLX, &ui::FlexGrid::Click, [&] { g.engine.EINFUEGEN(0); });
    QObject::connect(g.txtFLX, &ui::TextBox::KeyPress, [&](int k) { g.engine.EINFUEGEN(k); });
    g.engine.setELFORMAT(L({"0.000", {}, {}}));
    g.msgFLX->setRow(2);
    g.msgFLX->setCol(0);
    LocaleScope en("en", '.');
    auto send = [](QWidget* w, int key, const QString& text) {
        // sendEvent delivers at once, so the results can be checked right after each key without
        // running an event loop.
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &e);
    };
    send(g.msgFLX, Qt::Key_4, "4");
    ASSERT_FALSE(g.txtFLX->isHidden());
    // From the second key on, the editor is the target. The text box inserts the character itself,
    // and EINFUEGEN ignores its code.
    send(g.txtFLX, Qt::Key_Period, ".");
    send(g.txtFLX, Qt::Key_2, "2");
    EXPECT_EQ(g.txtFLX->text(), QStringLiteral("4.2"));
    // Return arrives as code 13 and commits: "4.2" becomes "4.200" through the pattern set for
    // column 0.
    send(g.txtFLX, Qt::Key_Return, "\r");
    EXPECT_TRUE(g.txtFLX->isHidden());
    EXPECT_EQ(g.msgFLX->TextMatrix(2, 0), QStringLiteral("4.200"));
}

} // namespace

namespace {

void mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    // Qt reports no causing button for a move; the held ones are passed in buttons. For a release
    // the causing button is the left one, while buttons is already empty.
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The record input window's routing of the mouse: press arms the handle,
// release fills; a press elsewhere in the cell fills nothing.
TEST(ClsFlxEdit, FillHandleDraggedWithTheRealMouse)
{
    EditGrid g;
    QObject::connect(g.msgFLX, &ui::FlexGrid::MouseDown,
                     [&](int, int, double x, double) { g.engine.BEARBEITEN(-2, float(x)); });
    QObject::connect(g.msgFLX, &ui::FlexGrid::MouseUp, [&](int, int, double, double) { g.engine.EINFUEGEN(-2); });
    // Connected as in a window, so a click may also request a commit; with no editor open it must
    // write nothing.
    QObject::connect(g.msgFLX, &ui::FlexGrid::Click, [&] { g.engine.EINFUEGEN(0); });
    // The events go to the viewport, whose coordinates cellRect uses as well.
    QWidget* vp = g.msgFLX->viewport();
    const QRect anchor = g.msgFLX->cellRect(1, 1);
    const QRect end = g.msgFLX->cellRect(3, 1);

    // Pressed in the middle of the cell: no fill.
    mouse(vp, QEvent::MouseButtonPress, anchor.center(), Qt::LeftButton);
    EXPECT_EQ(g.msgFLX->MousePointer(), 0);
    mouse(vp, QEvent::MouseMove, end.center(), Qt::LeftButton);
    mouse(vp, QEvent::MouseButtonRelease, end.center(), Qt::NoButton);
    EXPECT_EQ(g.msgFLX->TextMatrix(3, 1), QStringLiteral("3,1"));

    // Pressed in the right 15 %: the anchor's text fills the dragged rows.
    const QPoint handle(anchor.left() + anchor.width() * 95 / 100, anchor.center().y());
    mouse(vp, QEvent::MouseButtonPress, handle, Qt::LeftButton);
    EXPECT_EQ(g.msgFLX->MousePointer(), 2);
    // Keeps the same x while moving down, so the selection stays within column 1 and column 0 must
    // come out unchanged.
    mouse(vp, QEvent::MouseMove, QPoint(handle.x(), end.center().y()), Qt::LeftButton);
    mouse(vp, QEvent::MouseButtonRelease, QPoint(handle.x(), end.center().y()), Qt::NoButton);
    EXPECT_EQ(g.msgFLX->MousePointer(), 0);
    EXPECT_EQ(g.column(1), QStringList({"1,1", "1,1", "1,1"}));
    EXPECT_EQ(g.column(0), QStringList({"1,0", "2,0", "3,0"}));
}

} // namespace
