/*
 * Checks the computed columns and the thinning of rows in a bound clsFLX grid. AKTUALISIEREN
 * numbers the rows, applies the column formats and, if a column has type 6, fills it with the time
 * elapsed since a reference row; ZEITDIFFERENZ is tested by itself as a difference of two date and
 * time pairs. ZEILENFILTER asks for first row, last row and wanted count, deletes the rows between
 * the steps and renumbers. Its answers must be queued in Responder beforehand, and tests that
 * depend on the decimal sign set a LocaleScope before filling cells.
 */
#include "GridFixture.h"

#include "common/ProcessorTime.h"
#include "common/TimeLimit.h"

namespace {

// Columns: index, date, time, elapsed, value.
struct SeriesGrid : BoundGrid {
    // Passing 0 for a type makes that column plain, which lets a test offer dates only or times
    // only. Widths go before types, because setELSB clears the types.
    SeriesGrid(int dateType = 4, int timeType = 5) : BoundGrid(0, 5)
    {
        engine.setELSB(L({10, 20, 15, 15, 15}));
        engine.setELSTYP(L({I(1), I(dateType), I(timeType), I(6), I(0)}));
    }
    // The texts start at column 1, as column 0 holds the index. A row with fewer texts leaves its
    // remaining cells as they are.
    void rows(const QList<QStringList>& data)
    {
        msgFLX->setRows(1 + int(data.size()));
        for (int r = 0; r < data.size(); ++r)
            for (int c = 0; c < data[r].size(); ++c)
                msgFLX->setTextMatrix(r + 1, c + 1, data[r][c]);
    }
};

TEST(ClsFlxRefresh, WithoutElapsedColumnOnlyNumbersAndFormats)
{
    LocaleScope de("de", ',');
    BoundGrid b(0, 3);
    b.engine.setELSTYP(L({I(1), I(0), I(0)}));
    b.engine.setELINDEXMIN(I(1));
    // "00" applies to the numbers in the index column, "0.000" turns 2,5 into 2,500 but leaves
    // "Ton" and the empty cell alone, and an empty format keeps 1,23456 as typed. The header row
    // is not formatted.
    b.engine.setELFORMAT(L({"00", "0.000", ""}));
    b.msgFLX->setRows(4);
    b.msgFLX->setTextMatrix(1, 1, "2,5");
    b.msgFLX->setTextMatrix(2, 1, "Ton");
    b.msgFLX->setTextMatrix(1, 2, "1,23456");
    b.engine.AKTUALISIEREN();
    EXPECT_EQ(b.column(0), QStringList({"01", "02", "03"}));
    EXPECT_EQ(b.column(1), QStringList({"2,500", "Ton", ""}));
    EXPECT_EQ(b.column(2), QStringList({"1,23456", "", ""}));
    EXPECT_EQ(b.msgFLX->TextMatrix(0, 1), QStringLiteral("I2"));
}

// det selects the reference row: -1 the row before, 0 the first data row, and a positive number
// the column whose runs of equal text decide it.
struct ElapsedCase {
    const char* name;
    int dateType, timeType; // 0: that column is plain
    int det;
    QList<QStringList> rows; // date, time, elapsed, value
    QStringList elapsed;
};

class Elapsed : public ::testing::TestWithParam<ElapsedCase> {};

TEST_P(Elapsed, FromTheReferenceRow)
{
    LocaleScope de("de", ',');
    const ElapsedCase& ec = GetParam();
    SeriesGrid s(ec.dateType, ec.timeType);
    s.engine.setEDET(int16_t(ec.det));
    s.rows(ec.rows);
    s.engine.AKTUALISIEREN();
    EXPECT_EQ(s.column(3), ec.elapsed);
}

// With a time column the result is in minutes; with dates only it is in days. Times without dates
// do not wrap at midnight: 23:00 to 01:00 is -22 hours, or -1320. An empty time beside a date
// counts as 00:00, so 23:00 to the next day is 60. A row with neither keeps its text, and the row
// after it gets 0, not the 5 minutes since the last filled row. In the run case, 11:00 is measured
// from the last A at 10:10, hence 50.
INSTANTIATE_TEST_SUITE_P(
    Table, Elapsed,
    ::testing::Values(
        ElapsedCase{"SingleRow", 4, 5, -1, {{"01.03.2004", "10:00", "x"}}, {"0"}},
        ElapsedCase{"TimesPreviousRow", 0, 5, -1, {{"", "10:00"}, {"", "10:30"}, {"", "11:15"}}, {"0", "30", "45"}},
        ElapsedCase{"TimesFromRowOne", 0, 5, 0, {{"", "10:00"}, {"", "10:30"}, {"", "11:15"}}, {"0", "30", "75"}},
        ElapsedCase{"TimesPastMidnightGoNegative", 0, 5, -1, {{"", "23:00"}, {"", "01:00"}}, {"0", "-1320"}},
        ElapsedCase{"DatesOnlyInDays", 4, 0, -1, {{"01.03.2004"}, {"05.03.2004"}}, {"0", "4"}},
        ElapsedCase{"DateAndTimeInMinutes", 4, 5, -1, {{"01.03.2004", "23:00"}, {"02.03.2004", "01:00"}}, {"0", "120"}},
        ElapsedCase{"DatesWithoutTimesInMinutes",
                    4,
                    5,
                    -1,
                    {{"01.03.2004", ""}, {"02.03.2004", ""}, {"02.03.2004", "06:30"}},
                    {"0", "1440", "390"}},
        ElapsedCase{
            "OneTimeMissingCountsAsMidnight", 4, 5, -1, {{"01.03.2004", "23:00"}, {"02.03.2004", ""}}, {"0", "60"}},
        ElapsedCase{"SecondsGiveFractions", 0, 5, -1, {{"", "10:00:00"}, {"", "10:01:30"}}, {"0", "1,5"}},
        ElapsedCase{"RowWithoutDateAndTimeKeepsItsText",
                    4,
                    5,
                    -1,
                    {{"01.03.2004", "10:00"}, {"", "", "alt"}, {"01.03.2004", "10:05"}},
                    {"0", "alt", "0"}},
        ElapsedCase{"UnreadableCellsGiveZero", 4, 5, -1, {{"01.03.2004", "10:00"}, {"kaputt", "nix"}}, {"0", "0"}},
        // Column 4 (the value column) holds the runs: A rows from row 1,
        // B rows from the last A row.
        ElapsedCase{"RunsOfColumnN",
                    0,
                    5,
                    4,
                    {{"", "10:00", "", "A"}, {"", "10:10", "", "A"}, {"", "10:30", "", "B"}, {"", "11:00", "", "B"}},
                    {"0", "10", "20", "50"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClsFlxRefresh, ElapsedTimeTakesItsColumnsFormat)
{
    LocaleScope en("en", '.');
    SeriesGrid s;
    // Formats are applied before the elapsed time is worked out, so 9:35:30 has already become
    // 09:35 and the result is 30.0, not 30.5. The date is read day first under the English locale
    // too, and nn stands for minutes because mm is the month.
    s.engine.setELFORMAT(L({{}, "dd.mm.yyyy", "hh:nn", "0.0", {}}));
    s.rows({{"1.3.2004", "9:05"}, {"1.3.2004", "9:35:30"}});
    s.engine.AKTUALISIEREN();
    EXPECT_EQ(s.column(1), QStringList({"01.03.2004", "01.03.2004"}));
    // Patterns show the parts of a time; they do not round it.
    EXPECT_EQ(s.column(2), QStringList({"09:05", "09:35"}));
    // Read back in their display format: 09:05 to 09:35. The first row's
    // "0" is written after the formats.
    EXPECT_EQ(s.column(3), QStringList({"0", "30.0"}));
}

// The second pair minus the first. As soon as times are given the result is in seconds, but with
// dates alone it is in days, so a caller has to know which cells were filled. An unreadable date
// drops out and the times alone count: 10:00 to 10:01 gives 60.
TEST(ClsFlxRefresh, ZeitdifferenzSteps)
{
    EXPECT_EQ(clsFLX::ZEITDIFFERENZ("01.03.2004", "23:00", "02.03.2004", "01:00"), 7200.0f);
    EXPECT_EQ(clsFLX::ZEITDIFFERENZ("05.03.2004", "", "01.03.2004", ""), -4.0f);
    EXPECT_EQ(clsFLX::ZEITDIFFERENZ("", "10:00", "", "09:59:30"), -30.0f);
    EXPECT_EQ(clsFLX::ZEITDIFFERENZ("", "", "", ""), 0.0f);
    EXPECT_EQ(clsFLX::ZEITDIFFERENZ("x", "10:00", "01.03.2004", "10:01"), 60.0f);
}

// Rows "1" .. "n" in the value column of a plain grid.
struct FilterGrid : BoundGrid {
    // Each value equals the original row number, so after filtering the value column tells which
    // rows survived, while the index column is renumbered.
    explicit FilterGrid(int n) : BoundGrid(0, 2)
    {
        engine.setELSTYP(L({I(1), I(0)}));
        engine.setELINDEXMIN(I(1));
        msgFLX->setRows(n + 1);
        for (int r = 1; r <= n; ++r)
            msgFLX->setTextMatrix(r, 1, QString::number(r));
    }
};

struct FilterCase {
    const char* name;
    int rows;
    const char *first, *last, *count; // the answers typed
    QStringList kept;                 // the value column afterwards
};

class Filter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(Filter, KeepsTheFirstRowAndEveryStepAfterIt)
{
    const FilterCase& fc = GetParam();
    LocaleScope de("de", ',');
    FilterGrid f(fc.rows);
    // The three questions come in this fixed order, and the answers are texts, as a user would
    // type them.
    Responder::get()
        .input("Zeilenfilter", "Erste Zeile: ", fc.first)
        .input("Zeilenfilter", "Letzte Zeile: ", fc.last)
        .input("Zeilenfilter", "Reduzierte Zeilenanzahl: ", fc.count);
    f.engine.ZEILENFILTER();
    EXPECT_EQ(f.column(1), fc.kept);
    // Renumbered; the defaults offered were row 1, the last row and all
    // rows of the range.
    ASSERT_EQ(f.column(0).size(), fc.kept.size());
    EXPECT_EQ(f.column(0).last(), QString::number(fc.kept.size()));
    const auto& shown = Responder::get().shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].defaultText, QStringLiteral("1"));
    EXPECT_EQ(shown[1].defaultText, QString::number(fc.rows));
}

// The step is Round((last - first) / count), and rows outside the range stay. The count is a
// target, not a promise: asking for 3 rows from 3 to 9 keeps 3, 5, 7 and 9, and asking for 2 of 6
// keeps three. With the default count the step is Round(5 / 6) = 1, so nothing goes.
INSTANTIATE_TEST_SUITE_P(
    Table, Filter,
    ::testing::Values(
        // Step Round(9 / 5) = 2.
        FilterCase{"WholeGridStepTwo", 10, "1", "10", "5", {"1", "3", "5", "7", "9"}},
        // E 3, L 9 (the integer part of 9,7), step Round(6 / 3) = 2.
        FilterCase{"RangeInsideKeepsRowsOutside", 10, "3", "9,7", "3", {"1", "2", "3", "5", "7", "9", "10"}},
        FilterCase{"DefaultCountKeepsEveryRow", 6, "1", "6", "6", {"1", "2", "3", "4", "5", "6"}},
        // Step Round(2.5) = 2, halves to even.
        FilterCase{"StepRoundsHalfToEven", 6, "1", "6", "2", {"1", "3", "5"}}),
    [](const auto& info) { return std::string(info.param.name); });

// OK on a message repeats only the field that failed, and earlier answers stand. A cancelled input
// is handled like an invalid one; only Cancel on the message ends the filter, here with all ten
// data rows still in place.
TEST(ClsFlxFilter, EachFieldHasItsOwnMessageAndOkAsksAgain)
{
    FilterGrid f(10);
    const int style = ui::vbOKCancel | ui::vbExclamation;
    Responder::get()
        .input("Zeilenfilter", "Erste", "abc")
        .message("MSFlexGrid / Zeilenfilter", "Ungültige Angabe für die Nummer der ersten Zeile!", ui::vbOK, style)
        .input("Zeilenfilter", "Erste", "1")
        .inputCancel("Zeilenfilter", "Letzte")
        .message("MSFlexGrid / Zeilenfilter", "Ungültige Angabe für die Nummer der letzten Zeile!", ui::vbOK, style)
        .input("Zeilenfilter", "Letzte", "10")
        .input("Zeilenfilter", "Reduzierte", "0")
        .message("MSFlexGrid / Zeilenfilter", "Ungültige Angabe für die reduzierte Zeilenanzahl!", ui::vbOK, style)
        .input("Zeilenfilter", "Reduzierte", "x")
        .message("MSFlexGrid / Zeilenfilter", "Ungültige Angabe für die reduzierte Zeilenanzahl!", ui::vbOK, style)
        .input("Zeilenfilter", "Reduzierte", "20") // step Round(0.45) = 0
        .message("MSFlexGrid / Zeilenfilter", "Ungültige Angabe für die reduzierte Zeilenanzahl!", ui::vbCancel, style);
    f.engine.ZEILENFILTER();
    EXPECT_EQ(f.msgFLX->Rows(), 11);
}

TEST(ClsFlxFilter, DisabledGridIsLeftAlone)
{
    FilterGrid f(1);
    // Removing the only data row disables the grid, and the filter then returns before its first
    // question.
    f.engine.ZEILEENTFERNEN();
    ASSERT_FALSE(f.msgFLX->Enabled());
    f.engine.ZEILENFILTER(); // no box expected
}

TEST(ClsFlxFilter, RowsOutsideTheGridAreReportedAndSkipped)
{
    // Last row 6 is accepted although the grid has four data rows. Deleting runs from the bottom
    // up, so a removed row does not shift those still to be deleted; OK on the box for row 6 goes
    // on to 4 and 2.
    FilterGrid f(4);
    // E 1, L 6, step Round(5 / 3) = 2: rows 6, 4 and 2 go; row 6 is not in
    // the grid.
    Responder::get()
        .input("Zeilenfilter", "Erste", "1")
        .input("Zeilenfilter", "Letzte", "6")
        .input("Zeilenfilter", "Reduzierte", "3")
        .errorBox("MSFlexGrid / Zeilenfilter", "Run-time error: 381", true);
    f.engine.ZEILENFILTER();
    EXPECT_EQ(f.column(1), QStringList({"1", "3"}));
}

TEST(ClsFlxFilter, LongSeriesBeyond32767Rows)
{
    FilterGrid f(52560);
    Responder::get()
        .input("Zeilenfilter", "Erste", "1")
        .input("Zeilenfilter", "Letzte", "52560")
        .input("Zeilenfilter", "Reduzierte", "8760");
    // Only the filter is timed: filling the grid comes before, and the clock is read before any
    // cell is checked.
    const ProcessorTimer t;
    f.engine.ZEILENFILTER();
    const double ms = t.elapsedMs();
    // Step Round(52559 / 8760) = 6: rows 1, 7, 13, ... stay.
    ASSERT_EQ(f.msgFLX->Rows(), 1 + 8760);
    // The last row kept is 1 + 6 * 8759 = 52555, and its new index is 8760.
    EXPECT_EQ(f.msgFLX->TextMatrix(8760, 1), QStringLiteral("52555"));
    EXPECT_EQ(f.msgFLX->TextMatrix(8760, 0), QStringLiteral("8760"));
    EXPECT_LT(ms, 2000.0 * timeLimitFactor());
}

} // namespace
