/*
 * Checks the column settings of a clsFLX engine by calling its setters and reading the result back
 * from the grid they drive or from the getters. The first test binds grid, text box and picture by
 * hand, and the later ones mostly take a bound engine from BoundGrid. Where a test needs several
 * settings, setELSB comes first because it puts types, formats, limits and start values back, and
 * the end values come last because they size the rows. Expected error boxes are queued in
 * Responder before the call that raises them.
 */
#include "GridFixture.h"

#include <QFont>

namespace {

TEST(ClsFlxModel, BindingAGridOfFourColumnsGivesTheDefaults)
{
    Overlay o(0, 4);
    // Seven rows are set before binding so that the cut to a single data row shows.
    o.msgFLX->setRows(7);
    clsFLX e;
    // Values of an engine without a grid; after binding, the same two getters give true and -1.
    EXPECT_EQ(e.EBOH(), false);
    EXPECT_EQ(e.EDET(), 0);
    e.setEFLX(o.msgFLX);
    e.setETXT(o.txtFLX);
    e.setEPIC(o.picFLX);

    ASSERT_EQ(o.msgFLX->Cols(), 4);
    EXPECT_EQ(o.msgFLX->Rows(), o.msgFLX->FixedRows() + 1);
    EXPECT_EQ(o.msgFLX->FixedCols(), 0);
    // At 15 twips a pixel, 850 twips are 56.7 pixels, so a tolerance of half a pixel accepts the
    // nearest whole width, 855. The column index starts at 0 but the default texts count from 1:
    // column 0 is "I1" and "SpaltenNr.1".
    for (int c = 0; c < 4; ++c) {
        // 15 mm = 850.5 twips, rounded to 850 and then to whole pixels.
        EXPECT_NEAR(o.msgFLX->ColWidth(c), 850, 7.5);
        EXPECT_EQ(o.msgFLX->TextMatrix(0, c), QStringLiteral("I%1").arg(c + 1));
        EXPECT_EQ(o.msgFLX->ColAlignment(c), ui::FlexGrid::flexAlignRightCenter);
        EXPECT_EQ(o.msgFLX->FixedAlignment(c), ui::FlexGrid::flexAlignCenterCenter);
        EXPECT_EQ(e.ELSTTT().list()[c].toString(), QStringLiteral("SpaltenNr.%1").arg(c + 1));
    }
    EXPECT_TRUE(e.EBOH());
    EXPECT_EQ(e.EDET(), -1);
    EXPECT_EQ(o.msgFLX->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(o.msgFLX->font().pointSize(), 11);
    // The text editor: emptied and hidden, with a border; the header picture
    // half a millimetre inside the grid's corner, in twips.
    EXPECT_TRUE(o.txtFLX->isHidden());
    EXPECT_TRUE(o.txtFLX->text().isEmpty());
    EXPECT_TRUE(o.txtFLX->hasFrame());
    EXPECT_EQ(o.picFLX->ScaleMode(), ui::vbTwips);
    // A millimetre is 56.7 twips, so half of one is 28.35; 60 and 150 are the grid's own left and
    // top.
    EXPECT_NEAR(o.picFLX->Left(), 60 + 28.35, 15);
    EXPECT_NEAR(o.picFLX->Top(), 150 + 28.35, 15);
}

// Gives a five-column engine settings that differ from the defaults, then sets three widths, so
// that what is reset can be told from what survives.
TEST(ClsFlxModel, ElsbResetsTheColumnModelButNotTitleTwoKeysOrIndexEnds)
{
    BoundGrid b(0, 5);
    clsFLX& e = b.engine;
    e.setELST1(L({"A", "B", "C", "D", "E"}));
    e.setELST2(L({"a", "b", "c", "d", "e"}));
    e.setELSTTT(L({"t", "t", "t", "t", "t"}));
    e.setELSTYP(L({I(1), I(2), I(0), I(7), I(0)}));
    e.setELCBO(3, L({"Ton", "Sand"}));
    e.setELFORMAT(L({"0", "0", "0.000", "", "#0"}));
    e.setELA(L({I(0), I(1), I(0), I(0), I(0)}));
    e.setELMIN(L({I(0), I(0), I(1), I(0), I(0)}));
    e.setELMAX(L({I(9), I(9), I(9), I(9), I(9)}));
    e.setELSELEK(L({"Nr", "", "T", "", ""}));
    e.setELINDEXMIN(L({I(3), I(1)}));
    e.setELINDEXMAX(I(4));
    e.setEBOH(false);
    // A single number as end value applies to level 2: from its start 1 to 4 makes four data rows.
    // The level-1 and level-2 columns are the two fixed ones.
    ASSERT_EQ(b.msgFLX->Rows(), b.msgFLX->FixedRows() + 4);
    ASSERT_EQ(b.msgFLX->FixedCols(), 2);

    // Three widths on a five-column grid also cut the column count to three. Widths are in
    // millimetres: 20 mm are 1134 twips.
    e.setELSB(L({10, 20, 30}));

    ASSERT_EQ(b.msgFLX->Cols(), 3);
    EXPECT_NEAR(b.msgFLX->ColWidth(1), 1134, 7.5);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(e.ELST1().list()[c].toString(), QStringLiteral("I%1").arg(c + 1));
        EXPECT_EQ(b.msgFLX->TextMatrix(0, c), QStringLiteral("I%1").arg(c + 1));
        EXPECT_EQ(e.ELSTTT().list()[c].toString(), QStringLiteral("SpaltenNr.%1").arg(c + 1));
        EXPECT_EQ(e.ELSTYP().list()[c], I(0));
        EXPECT_TRUE(e.ELFORMAT().list()[c].isEmpty());
        EXPECT_TRUE(e.ELMIN().list()[c].isEmpty());
        EXPECT_TRUE(e.ELMAX().list()[c].isEmpty());
        EXPECT_TRUE(e.ELCBO(c).isEmpty());
        EXPECT_EQ(b.msgFLX->ColAlignment(c), ui::FlexGrid::flexAlignRightCenter);
    }
    EXPECT_EQ(e.ELSTYP().list().size(), 3);
    EXPECT_EQ(b.msgFLX->FixedCols(), 0);
    EXPECT_TRUE(e.EBOH());
    // The getter reads a Long 0 after the reset, although the level-2 end value 4 is still in
    // force, as the numbering at the end of this test shows.
    EXPECT_EQ(e.ELINDEXMAX(), vb::Variant(int32_t(0)));
    // Kept as they were.
    EXPECT_EQ(e.ELST2().list().size(), 5);
    EXPECT_EQ(e.ELSELEK().list()[2].toString(), QStringLiteral("T"));
    EXPECT_EQ(b.msgFLX->Rows(), b.msgFLX->FixedRows() + 4);
    // The start values went back to 0: a level-1 column numbers from 0 again,
    // and the level-2 end value 4 still stands.
    e.setELSTYP(L({I(1), I(2), I(0)}));
    // Level 2 now runs from 0 to 4, five values, so four rows end before level 1 moves on to 1.
    EXPECT_EQ(b.column(0), QStringList({"0", "0", "0", "0"}));
    EXPECT_EQ(b.column(1), QStringList({"0", "1", "2", "3"}));
}

// Both lists need exactly three entries, since the test sets three widths and compares three
// columns.
struct TypCase {
    const char* name;
    std::vector<int> types;
    int fixedCols;
    std::vector<QStringList> numbered; // per column, the data rows' texts
};

class ColumnTypes : public ::testing::TestWithParam<TypCase> {};

TEST_P(ColumnTypes, FixColumnsAndNumber)
{
    const TypCase& tc = GetParam();
    BoundGrid b(0, int(tc.types.size()));
    b.engine.setELSB(L({15, 15, 15}));
    b.msgFLX->setRows(4);
    // The cells are filled before the types are set, so a column that is not numbered still shows
    // its "x" afterwards.
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            b.msgFLX->setTextMatrix(r, c, "x");
    vb::VariantList t;
    for (int k : tc.types)
        t.append(I(k));
    b.engine.setELSTYP(vb::Variant(t));
    EXPECT_EQ(b.msgFLX->FixedCols(), tc.fixedCols);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(b.column(c), tc.numbered[size_t(c)]) << "column " << c;
}

const QStringList xs{"x", "x", "x"};
// The fixed count follows the number of levels in use, not the position of the column: a level-1
// type in the second column still gives 1. Level 2 without level 1, and level 3 without level 2,
// are neither fixed nor numbered. In Levels1And2EndZero the level-2 range is 0 to 0, a single
// value, so level 1 advances on each row.
INSTANTIATE_TEST_SUITE_P(
    Table, ColumnTypes,
    ::testing::Values(TypCase{"Level1First", {1, 0, 0}, 1, {{"0", "1", "2"}, xs, xs}},
                      TypCase{"Level1Second", {0, 1, 0}, 1, {xs, {"0", "1", "2"}, xs}},
                      TypCase{"Level2Alone", {2, 0, 0}, 0, {xs, xs, xs}},
                      TypCase{"TwoLevel1RightmostWins", {1, 1, 0}, 1, {xs, {"0", "1", "2"}, xs}},
                      TypCase{"Levels1And2EndZero", {1, 2, 0}, 2, {{"0", "1", "2"}, {"0", "0", "0"}, xs}},
                      TypCase{"Level3WithoutLevel2", {1, 0, 3}, 1, {{"0", "1", "2"}, xs, xs}},
                      TypCase{"ListAndDateNotFixed", {7, 4, 5}, 0, {xs, xs, xs}}),
    [](const auto& info) { return std::string(info.param.name); });

// With rows at 0, the row count that setELINDEXMAX worked out is kept. The columns list may be
// shorter than the grid; only the columns it names are compared.
struct NumberCase {
    const char* name;
    std::vector<int> types;
    vb::Variant indexMin;
    vb::Variant indexMax;
    int rows; // data rows, set after the index values when > 0
    std::vector<QStringList> columns;
};

class Numbering : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Numbering, CountsTheLevels)
{
    const NumberCase& nc = GetParam();
    // The extra column is a plain one to the right of the levels, which is why one more width and
    // a type 0 are appended below.
    BoundGrid b(0, int(nc.types.size()) + 1);
    vb::VariantList w, t;
    for (int k : nc.types) {
        w.append(15);
        t.append(I(k));
    }
    w.append(15);
    t.append(I(0));
    // Order matters: widths reset the types and start values, and the end values use both to work
    // out the rows.
    b.engine.setELSB(vb::Variant(w));
    b.engine.setELSTYP(vb::Variant(t));
    b.engine.setELINDEXMIN(nc.indexMin);
    b.engine.setELINDEXMAX(nc.indexMax);
    if (nc.rows > 0) {
        // This replaces the row count taken from the end values, so the numbers have to be written
        // again.
        b.msgFLX->setRows(b.msgFLX->FixedRows() + nc.rows);
        b.engine.NUMMERIEREN();
    }
    for (size_t c = 0; c < nc.columns.size(); ++c)
        EXPECT_EQ(b.column(int(c)), nc.columns[c]) << "column " << c;
}

// The deepest level counts fastest, and a level that passes its end returns to its start and moves
// the next one up. With starts 1 and 1 and end 3, the rows read 1/1, 1/2, 1/3, 2/1, 2/2. An end
// list starts at level 2: ends 1 and 2 from 0 give 2 * 3 = 6 rows, and a seventh row reads 1/0/0.
// A start value counts only in the variant type I() makes; the Long 5 leaves the numbering at 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Numbering,
    ::testing::Values(
        NumberCase{"OneLevelFromZero", {1}, {}, vb::Variant(int32_t(0)), 4, {{"0", "1", "2", "3"}}},
        NumberCase{"OneLevelFromFive", {1}, I(5), vb::Variant(int32_t(0)), 3, {{"5", "6", "7"}}},
        NumberCase{
            "LongStartChangesNothing", {1}, vb::Variant(int32_t(5)), vb::Variant(int32_t(0)), 3, {{"0", "1", "2"}}},
        NumberCase{"NegativeStart", {1}, I(-2), vb::Variant(int32_t(0)), 3, {{"-2", "-1", "0"}}},
        NumberCase{"TwoLevelsEndThree",
                   {1, 2},
                   L({I(1), I(1)}),
                   I(3),
                   5,
                   {{"1", "1", "1", "2", "2"}, {"1", "2", "3", "1", "2"}}},
        NumberCase{
            "TwoLevelsRowsFromEnd", {1, 2}, L({I(7), I(1)}), I(4), 0, {{"7", "7", "7", "7"}, {"1", "2", "3", "4"}}},
        NumberCase{"ThreeLevels",
                   {1, 2, 3},
                   L({I(0), I(0), I(0)}),
                   L({I(1), I(2)}),
                   0,
                   {{"0", "0", "0", "0", "0", "0"}, {"0", "0", "0", "1", "1", "1"}, {"0", "1", "2", "0", "1", "2"}}},
        NumberCase{"ThreeLevelsWrapLevel1",
                   {1, 2, 3},
                   L({I(0), I(0), I(0)}),
                   L({I(1), I(2)}),
                   7,
                   {{"0", "0", "0", "0", "0", "0", "1"},
                    {"0", "0", "0", "1", "1", "1", "0"},
                    {"0", "1", "2", "0", "1", "2", "0"}}},
        NumberCase{"EmptyEndCutsToOneRow", {1, 2}, L({I(4), I(1)}), {}, 0, {{"5"}, {"1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClsFlxModel, AlignmentCodesAndUnknownCodeKeepsTheColumn)
{
    BoundGrid b(0, 4);
    // Codes 0, 1 and 2 mean left, centre and right; 3 is no known code, so the last column keeps
    // what it had.
    b.engine.setELA(L({I(0), I(1), I(2), I(3)}));
    EXPECT_EQ(b.msgFLX->ColAlignment(0), ui::FlexGrid::flexAlignLeftCenter);
    EXPECT_EQ(b.msgFLX->ColAlignment(1), ui::FlexGrid::flexAlignCenterCenter);
    EXPECT_EQ(b.msgFLX->ColAlignment(2), ui::FlexGrid::flexAlignRightCenter);
    EXPECT_EQ(b.msgFLX->ColAlignment(3), ui::FlexGrid::flexAlignRightCenter); // from ELSB
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(b.msgFLX->FixedAlignment(c), ui::FlexGrid::flexAlignCenterCenter);
}

TEST(ClsFlxModel, EmatrixAddressesRowThenColumn)
{
    BoundGrid b(0, 3);
    b.msgFLX->setRows(4);
    b.msgFLX->setTextMatrix(2, 1, "r2c1");
    EXPECT_EQ(b.engine.EMATRIX(2, 1), QStringLiteral("r2c1"));
    // The list stands for the whole grid and is read at the same row and column as the cell, so
    // two empty rows have to precede the one used: entry [2][0] is "a".
    const vb::Variant m = L({L({}), L({}), L({"a", "b", "c"})});
    b.engine.setEMATRIX(2, 0, m);
    EXPECT_EQ(b.msgFLX->TextMatrix(2, 0), QStringLiteral("a"));
    // Not a two-dimensional list: the member's box, and the cell unchanged.
    Responder::get().errorBox("MSFlexGrid / EMATRIX", "Run-time error: 9");
    b.engine.setEMATRIX(2, 1, L({"x"}));
    EXPECT_EQ(b.msgFLX->TextMatrix(2, 1), QStringLiteral("r2c1"));
    Responder::get().errorBox("MSFlexGrid / EMATRIX", "Run-time error: 381");
    // Reading a row the grid does not have shows the box and then returns an empty string.
    EXPECT_EQ(b.engine.EMATRIX(9, 1), QString());
}

TEST(ClsFlxModel, ShortListsShowTheMembersBoxAndOkGoesOn)
{
    BoundGrid b(0, 3);
    // The second title is missing: OK writes the first and goes on.
    Responder::get().errorBox("MSFlexGrid / LST1", "Index außerhalb des gültigen Bereichs", true);
    // Columns 1 and 2 both lack a title, so OK on the first box leads to a second one.
    Responder::get().errorBox("MSFlexGrid / LST1", "Index außerhalb des gültigen Bereichs", true);
    b.engine.setELST1(L({"A"}));
    EXPECT_EQ(b.msgFLX->TextMatrix(0, 0), QStringLiteral("A"));
    // Cancel leaves the member at once.
    Responder::get().errorBox("LSTYP - FlexGrid", "Run-time error: 9", false);
    // The single entry asks for a level-1 column, yet after Cancel no column is fixed.
    b.engine.setELSTYP(L({I(1)}));
    EXPECT_EQ(b.msgFLX->FixedCols(), 0);
    // A list too short for ELINDEXMAX.
    b.engine.setELSTYP(L({I(1), I(2), I(0)}));
    Responder::get().errorBox("MSFlexGrid / ELINDEXMAX", "Index außerhalb des gültigen Bereichs");
    // With two levels, a list of two end values is accepted, as is a plain number, but not a list
    // of one.
    b.engine.setELINDEXMAX(L({I(2)}));
    // The alignment box keeps its blank at the end of the title.
    Responder::get().errorBox("MSFlexGrid / LA ", "Run-time error: 9", false);
    b.engine.setELA(L({}));
}

TEST(ClsFlxModel, LinkedEngineReadWhileUnsetIsANewEmptyEngine)
{
    BoundGrid b(0, 3);
    // The first read creates the linked engine and later reads return the same one, so reading
    // this getter changes state.
    clsFLX* k = b.engine.EFLXK();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->EFLX(), nullptr);
    EXPECT_EQ(b.engine.EFLXK(), k);
    // Rows still work: an engine without a grid counts as none.
    b.engine.ZEILEEINFUEGEN();
    EXPECT_EQ(b.msgFLX->Rows(), 3);
    // A link back to itself is refused.
    Responder::get().errorBox("MSFlexGrid / FLXK", "cycle");
    b.engine.setEFLXK(&b.engine);
}

TEST(ClsFlxModel, LongGridsAreNumberedPast32767)
{
    BoundGrid b(0, 2);
    b.engine.setELSTYP(L({I(1), I(0)}));
    // Row 40000 is the 40,000th data row: 32000 + 39999 = 71999, so row and number both exceed 16
    // bits.
    b.engine.setELINDEXMIN(I(32000));
    b.msgFLX->setRows(40001);
    b.engine.NUMMERIEREN();
    EXPECT_EQ(b.msgFLX->TextMatrix(40000, 0), QStringLiteral("71999"));
    // Two levels whose product of ranges passes 32,767 rows.
    b.engine.setELSTYP(L({I(1), I(2)}));
    b.engine.setELINDEXMIN(L({I(0), I(1)}));
    // Level 2 runs from 1 to 200, which gives 200 rows; the second entry belongs to a level 3 that
    // is not in use.
    b.engine.setELINDEXMAX(L({I(200), I(0)}));
    EXPECT_EQ(b.msgFLX->Rows(), 1 + 200);
    b.engine.setELINDEXMAX(I(32000));
    // Exactly two full runs of 1 to 32000, so the last row must show level 1 at 1 and level 2 at
    // its end value.
    b.msgFLX->setRows(1 + 64000);
    b.engine.NUMMERIEREN();
    EXPECT_EQ(b.msgFLX->TextMatrix(64000, 0), QStringLiteral("1"));
    EXPECT_EQ(b.msgFLX->TextMatrix(64000, 1), QStringLiteral("32000"));
    // Ranges whose product no grid holds fail with the overflow box and
    // leave the rows as they were.
    b.engine.setELINDEXMIN(L({I(-32000), I(-32000)}));
    Responder::get().errorBox("MSFlexGrid / ELINDEXMAX", "Run-time error: 6\nÜberlauf");
    b.engine.setELINDEXMAX(L({I(32000), I(32000)}));
    EXPECT_EQ(b.msgFLX->Rows(), 1 + 64000);
}

} // namespace

namespace {

TEST(ClsFlxModel, MembersWithoutABoundGridReportObjectNotSet)
{
    clsFLX e;
    Responder::get().errorBox("MSFlexGrid / LSB", "Run-time error: 91", false);
    e.setELSB(L({15}));
    Responder::get().errorBox("MSFlexGrid / Bearbeiten", "Run-time error: 91", false);
    e.BEARBEITEN(0);
    Responder::get().errorBox("MSFlexGrid / Zeile einfügen", "Run-time error: 91", false);
    e.ZEILEEINFUEGEN();
    Responder::get().errorBox("MSFlexGrid / PIC", "Run-time error: 91", false);
    e.setEPIC(nullptr);
    // No box is queued for these three: without a grid they are expected to return quietly, unlike
    // the members above.
    e.NUMMERIEREN();
    e.AKTUALISIEREN();
    e.BESCHRIFTEN();
    EXPECT_FALSE(e.enabled());
}

} // namespace
