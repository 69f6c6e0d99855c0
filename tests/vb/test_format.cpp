/*
 * Checks the text vb::Format makes of a value and a pattern, and that the two date readers agree.
 * A table of cases drives one parameterised test, and each row sets the shared decimal separator
 * before it formats, since that choice settles how the input is read, how the output is written
 * and which language month and day names take. The fixture puts the point back after each row,
 * because the plain number test sets no separator and expects one.
 */
#include "platform/vb/Format.h"
#include "platform/vb/Variant.h"

#include <gtest/gtest.h>

namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The texts are UTF-8, which the month name with an umlaut needs.
struct FormatCase {
    const char* name;
    char sep; // decimal separator of the locale
    const char* text;
    const char* pattern;
    const char* expected;
};

class Format : public ::testing::TestWithParam<FormatCase> {
protected:
    // Runs after a failed row too, so a row with a comma can't leak its separator into later
    // tests.
    void TearDown() override { vb::setDecimalSeparator(QLatin1Char('.')); }
};

TEST_P(Format, Pattern)
{
    const FormatCase& fc = GetParam();
    // Must come before the call below, which takes no separator of its own and relies on the one
    // set here.
    vb::setDecimalSeparator(QLatin1Char(fc.sep));
    EXPECT_EQ(vb::Format(QString::fromUtf8(fc.text), QString::fromUtf8(fc.pattern)).toStdString(),
              std::string(fc.expected));
}

// Halves round away from zero here: 2.5 gives 3 and -2.5 gives -3. Rounding goes by the decimal
// digits, so 1.005 gives 1.01 although its double lies slightly below. Slashed dates are read day
// first under both separators: 1/3/2004 is 1 March. As a date, 38047,5 is day 38047, 1 March 2004,
// and half a day, hence 12:00.
INSTANTIATE_TEST_SUITE_P(
    Table, Format,
    ::testing::Values(FormatCase{"WholeRoundsHalfUp", '.', "2.5", "0", "3"},
                      FormatCase{"WholeNegative", '.', "-2.5", "0", "-3"},
                      FormatCase{"WholeSmallNegativeIsZero", '.', "-0.2", "0", "0"},
                      FormatCase{"ThreeDecimalsEn", '.', "2.5", "0.000", "2.500"},
                      FormatCase{"ThreeDecimalsDe", ',', "2,5", "0.000", "2,500"},
                      FormatCase{"ThreeDecimalsRounding", '.', "1.0005", "0.000", "1.001"},
                      FormatCase{"DecimalRoundingNotBinary", '.', "1.005", "0.00", "1.01"},
                      FormatCase{"CarryIntoWhole", '.', "9.9996", "0.000", "10.000"},
                      FormatCase{"HashZero", '.', "0", "#0", "0"},
                      FormatCase{"HashZeroRounds", '.', "12.5", "#0", "13"},
                      FormatCase{"OptionalThirdDecimal", '.', "2.5", "#0.00#", "2.50"},
                      FormatCase{"OptionalThirdDecimalShown", '.', "2.1234", "#0.00#", "2.123"},
                      FormatCase{"OptionalDecimalsDe", ',', "1234,5678", "#0.00#", "1234,568"},
                      FormatCase{"BlanksAroundANumber", ',', " 2,5 ", "0.000", "2,500"},
                      FormatCase{"HashOnlyDropsLeadingZero", '.', "0.5", "#.00", ".50"},
                      FormatCase{"Grouping", '.', "1234567.891", "#,##0.00", "1,234,567.89"},
                      FormatCase{"GroupingDe", ',', "1234567,891", "#,##0.00", "1.234.567,89"},
                      FormatCase{"LiteralSuffix", '.', "3", "0.0 \"m\"", "3.0 m"},
                      FormatCase{"LargeNumber", '.', "123456789012", "0", "123456789012"},
                      FormatCase{"TinyNumber", '.', "0.0000004", "0.000", "0.000"},
                      FormatCase{"TextStaysWithNumberPattern", '.', "Ton", "0.000", "Ton"},
                      FormatCase{"EmptyPatternLeavesText", '.', " 2.50 ", "", " 2.50 "},
                      FormatCase{"DateDe", ',', "1.3.2004", "dd.mm.yyyy", "01.03.2004"},
                      FormatCase{"DateSlashIsLocaleSeparatorDe", ',', "1.3.2004", "dd/mm/yy", "01.03.04"},
                      FormatCase{"DateSlashEn", '.', "1/3/2004", "d/m/yyyy", "1/3/2004"},
                      FormatCase{"TimeMinutesAfterHour", ',', "9:05:30", "hh:mm", "09:05"},
                      FormatCase{"TimeNn", ',', "9:05:30", "h:nn:ss", "9:05:30"},
                      FormatCase{"MonthNameDe", ',', "01.03.2004", "d. mmmm yyyy", "1. März 2004"},
                      FormatCase{"MonthNameEn", '.', "1/3/2004", "mmm d, yyyy", "Mar 1, 2004"},
                      FormatCase{"DayNameSundayFirst", ',', "07.03.2004", "dddd", "Sonntag"},
                      FormatCase{"ShortDateDe", ',', "01.03.2004 10:00", "Short Date", "01.03.2004"},
                      FormatCase{"LongTime", ',', "01.03.2004 10:00", "Long Time", "10:00:00"},
                      FormatCase{"GeneralDateDe", ',', "01.03.2004 10:00", "General Date", "01.03.2004 10:00:00"},
                      FormatCase{"NumberAsDate", ',', "38047,5", "dd.mm.yyyy hh:nn", "01.03.2004 12:00"},
                      FormatCase{"NotADate", ',', "gestern", "dd.mm.yyyy", "gestern"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormatNumber, SingleValuesAndDatePatternTest)
{
    EXPECT_EQ(vb::Format(120.0, "0.0"), QStringLiteral("120.0"));
    // 1.5 is exact in a float, so widening it to double adds no stray digits to the text.
    EXPECT_EQ(vb::Format(double(1.5f), ""), QStringLiteral("1.5"));
    EXPECT_TRUE(vb::isDatePattern("dd.mm.yyyy"));
    EXPECT_TRUE(vb::isDatePattern("Short Time"));
    EXPECT_FALSE(vb::isDatePattern("#0.00#"));
    // The m stands in quotes and is literal text, so it must not turn a number pattern into a date
    // pattern.
    EXPECT_FALSE(vb::isDatePattern("0.0 \"m\""));
}

} // namespace

// The quick date reader gives what the general reader gives, for every form
// it takes itself (device files write two-digit years).
TEST(ReadDate, QuickFormsAgreeWithTheGeneralReader)
{
    // Besides plain dates and times the list holds years on both sides of 29/30, a one-digit year
    // and impossible days such as 31.02.04. The loop asks only that both readers agree, whether
    // they take a text or refuse it.
    const char* cases[] = {"12.03.04", "1.1.30",   "31.12.29", "28.02.00", "12.03.2004", "3/4/2010", "7:05",
                           "23:59:59", "31.02.04", "12.13.04", "1.1.2",    "12/03/04",   "24:00"};
    for (const char* c : cases) {
        const QString text = QString::fromLatin1(c);
        // The values are compared only when both readers accept the text, so these starting values
        // never count as results.
        double quick = -1, general = -1;
        const bool q = vb::readDate(text, &quick);
        const bool g = vb::parseDate(text, &general);
        EXPECT_EQ(q, g) << c;
        if (q && g) {
            EXPECT_DOUBLE_EQ(quick, general) << c;
        }
    }
    double v = 0;
    // Two readers wrong in the same way would pass the loop above, so fixed day numbers anchor the
    // result.
    ASSERT_TRUE(vb::readDate(QStringLiteral("12.03.04"), &v));
    EXPECT_DOUBLE_EQ(v, 38058); // 12 March 2004
    // 2000 was a leap year, whatever century a two-digit year is first read in
    ASSERT_TRUE(vb::readDate(QStringLiteral("29.02.00"), &v));
    // 1 January 2000 is day 36526; 31 days of January and 28 more give 36585. 1900 had no 29
    // February, so a check made in that century would refuse the text.
    EXPECT_DOUBLE_EQ(v, 36585);
}
