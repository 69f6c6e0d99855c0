/*
 * Checks how a Variant converts to integers, floating numbers, text, dates and booleans, how it
 * compares, and how raised errors reach the user through Guard and their descriptions. Conversions
 * that must fail run inside errorOf, which gives the raised error's number, or 0 when nothing was
 * raised. Decimal separator, language and error box hook are shared by the whole run, so a test
 * that changes one puts it back before it ends.
 */
#include "common/ErrorOf.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "platform/vb/Variant.h"

#include <gtest/gtest.h>

using vb::Variant;

namespace {

// Holds a separator for the rest of the enclosing block and then restores the former one, so
// scopes may follow or enclose each other.
struct DecimalScope {
    explicit DecimalScope(QChar c) : old(vb::decimalSeparator()) { vb::setDecimalSeparator(c); }
    ~DecimalScope() { vb::setDecimalSeparator(old); }
    QChar old;
};

} // namespace

TEST(Variant, IntegerConversionRoundsHalvesToEvenAndOverflows)
{
    // An err of 0 means the conversion must succeed; only then is out compared.
    struct Case {
        Variant in;
        int16_t out;
        int err;
    };
    // The range is checked after rounding: 32767.5 goes to the even 32768 and overflows, while
    // -32768.5 goes to the even -32768 and still fits. True is -1, an empty Variant gives 0, and
    // Null raises an error of its own.
    const Case cases[] = {
        {2.5, 2, 0},
        {3.5, 4, 0},
        {-0.5, 0, 0},
        {-1.5, -2, 0},
        {1.4999, 1, 0},
        {0.5000001, 1, 0},
        {32767.4, 32767, 0},
        {32767.5, 0, vb::errOverflow},
        {-32768.5, -32768, 0},
        {-32768.6, 0, vb::errOverflow},
        {Variant(), 0, 0},
        {QString(), 0, 0},
        {"12", 12, 0},
        {" 7 ", 7, 0},
        {"abc", 0, vb::errTypeMismatch},
        {true, -1, 0},
        {Variant::null(), 0, vb::errInvalidNull},
        {int32_t(40000), 0, vb::errOverflow},
    };
    for (const Case& c : cases) {
        int16_t got = 0;
        const int err = errorOf([&] { got = c.in.toInteger(); });
        EXPECT_EQ(err, c.err) << c.in.debugString().toStdString();
        if (!c.err) {
            EXPECT_EQ(got, c.out) << c.in.debugString().toStdString();
        }
    }
}

TEST(Variant, LongConversion)
{
    EXPECT_EQ(Variant(2147483647.4).toLong(), 2147483647);
    // The tie lies between 2147483647 and the even 2147483648, which no longer fits a Long; .4
    // above still rounds down to the limit.
    EXPECT_EQ(errorOf([] { Variant(2147483647.5).toLong(); }), vb::errOverflow);
    EXPECT_EQ(Variant(-2.5).toLong(), -2);
    EXPECT_EQ(Variant(100000.5).toLong(), 100000);
}

TEST(Variant, EmptyValuesConvert)
{
    // An empty Variant and an empty text convert alike: to zero, to no text, to False, and as a
    // date to day 0.
    for (const Variant& v : {Variant(), Variant(QString())}) {
        EXPECT_EQ(v.toInteger(), 0);
        EXPECT_EQ(v.toDouble(), 0.0);
        EXPECT_EQ(v.toString(), QString());
        EXPECT_FALSE(v.toBool());
        EXPECT_EQ(v.toDate(), 0.0);
        EXPECT_EQ(vb::dateToText(v.toDate()), QStringLiteral("30.12.1899"));
    }
}

TEST(Variant, LocaleDecimalSeparator)
{
    {
        // The inner block ends the comma's scope before the point is set below.
        DecimalScope de(QLatin1Char(','));
        EXPECT_DOUBLE_EQ(Variant("1,5").toDouble(), 1.5);
        EXPECT_DOUBLE_EQ(Variant("1.234,5").toDouble(), 1234.5);
        EXPECT_DOUBLE_EQ(Variant("2.5").toDouble(), 2.5);
        EXPECT_EQ(Variant(1.5).toString(), QStringLiteral("1,5"));
        EXPECT_EQ(Variant(-0.25f).toString(), QStringLiteral("-0,25"));
        // The text is read as 2.5 first and then rounded to even, as a number would be.
        EXPECT_EQ(Variant("2,5").toInteger(), 2);
    }
    DecimalScope en(QLatin1Char('.'));
    EXPECT_EQ(Variant(1.5).toString(), QStringLiteral("1.5"));
    // With the point as separator a comma is not taken for a group separator; the text is no
    // number at all.
    EXPECT_EQ(errorOf([] { Variant("1,5").toDouble(); }), vb::errTypeMismatch);
}

TEST(Variant, NumberText)
{
    DecimalScope en(QLatin1Char('.'));
    struct Case {
        Variant in;
        const char* out;
    };
    // A Double shows at most 15 significant digits and a Single 7, so 123456.78f becomes 123456.8.
    // Exponents have a sign and at least two digits.
    const Case cases[] = {
        {0.1f, "0.1"},       {1.0 / 3.0, "0.333333333333333"},
        {1e16, "1E+16"},     {1e-5, "1E-05"},
        {int16_t(-7), "-7"}, {true, "True"},
        {0.0, "0"},          {123456.78f, "123456.8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.in.toString(), QString::fromLatin1(c.out));
}

// What an edit field shows reads back as the stored value: a Single that
// needs more than the usual 7 digits gets them, and no more than it needs.
TEST(Variant, EditTextReadsBackAsTheStoredValue)
{
    DecimalScope de(QLatin1Char(','));
    struct Case {
        Variant in;
        const char* out;
    };
    // Digits are added only until the text reads back: 4512398.5f needs 8, and 0.1 + 0.2 needs 17
    // to stay apart from 0.3, while 0.1 stays short.
    const Case cases[] = {
        {4512398.5f, "4512398,5"},
        {4512310.0f, "4512310"},
        {0.1f, "0,1"},
        {123456.78f, "123456,78"},
        {-311.25f, "-311,25"},
        {1.0e10f, "1E+10"},
        {16777215.0f, "16777215"},
        {0.1, "0,1"},
        {0.1 + 0.2, "0,30000000000000004"},
        {4512398.123456789, "4512398,123456789"},
        {int16_t(-7), "-7"},
        {Variant(QStringLiteral("B3")), "B3"},
        {Variant(), ""},
    };
    for (const Case& c : cases) {
        const QString text = vb::editText(c.in);
        EXPECT_EQ(text, QString::fromLatin1(c.out));
        // Each value is read back in its own type, since a Single's short text, such as 0,1, names
        // a different number as a Double.
        if (c.in.type() == vb::VType::Single) {
            EXPECT_EQ(Variant(text).toSingle(), c.in.toSingle()) << c.out;
        } else if (c.in.type() == vb::VType::Double) {
            EXPECT_EQ(Variant(text).toDouble(), c.in.toDouble()) << c.out;
        }
    }
}

TEST(Variant, Dates)
{
    // Days count from 30 December 1899, so the 31st is 1 and 1 January 1900 is 2.
    EXPECT_EQ(vb::dateSerial(1899, 12, 30), 0.0);
    EXPECT_EQ(vb::dateSerial(1900, 1, 1), 2.0);
    EXPECT_EQ(vb::dateSerial(2024, 3, 1), 45352.0);
    double d = 0;
    ASSERT_TRUE(vb::parseDate(QStringLiteral("01.03.2024 12:00:00"), &d));
    EXPECT_DOUBLE_EQ(d, 45352.5);
    // The half day shows as 12:00:00; a whole day number, as in EmptyValuesConvert, shows the date
    // alone.
    EXPECT_EQ(vb::dateToText(45352.5), QStringLiteral("01.03.2024 12:00:00"));
    EXPECT_DOUBLE_EQ(Variant("2024-03-01").toDate(), 45352.0);
    int y, m, dd;
    // The fraction .75 is 18:00 and must not push the date on to the next day.
    vb::dateParts(45352.75, &y, &m, &dd);
    // Packs the three parts into one number, 2024 * 10000 + 3 * 100 + 1, so one comparison covers
    // them all.
    EXPECT_EQ(y * 10000 + m * 100 + dd, 20240301);
    EXPECT_EQ(errorOf([] { Variant("kein Datum").toDate(); }), vb::errTypeMismatch);
}

TEST(Variant, BooleansAndEquality)
{
    EXPECT_TRUE(Variant("Wahr").toBool());
    EXPECT_FALSE(Variant("false").toBool());
    EXPECT_TRUE(Variant(int16_t(2)).toBool());
    // Numbers compare by value across their types, but a text never equals a number here, even
    // when it would convert to it.
    EXPECT_EQ(Variant(int16_t(3)), Variant(3.0));
    EXPECT_NE(Variant("3"), Variant(3.0));
    EXPECT_EQ(Variant::null(), Variant::null());
    EXPECT_NE(Variant(), Variant::null());
    Variant list(vb::VariantList{Variant(1.0), Variant("a")});
    Variant copy = list;
    // Writing through the copy must leave the original's first element at 1.
    copy.list()[0] = Variant(2.0);
    EXPECT_EQ(list.list()[0], Variant(1.0)) << "lists are values";
}

TEST(Variant, RoundTo)
{
    // 2.675 is stored slightly below the half and still gives 2.68, so the rounding follows the
    // decimal digits. True halves go to even: 0.125 gives 0.12, where Format would round away from
    // zero.
    EXPECT_DOUBLE_EQ(vb::roundTo(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(vb::roundTo(0.125, 2), 0.12);
    EXPECT_DOUBLE_EQ(vb::roundTo(-1.5, 0), -2.0);
}

TEST(Guard, OkContinuesCancelSkips)
{
    QStringList boxes;
    // The answers to the boxes in turn: true goes on with the next step, false cancels the rest.
    // takeFirst needs an entry, so there must be one for each box.
    QList<bool> answers{true, false};
    vb::setErrorBoxHook([&](const QString& title, const QString& text) {
        boxes << title + QLatin1Char('|') + text;
        return answers.takeFirst();
    });
    int steps = 0;
    vb::Guard g(QStringLiteral("Skalen"), QStringLiteral("Fehler: "));
    // The first step raises 6 and is answered with true, so the second runs; the third raises 11
    // and is answered with false, so the fourth is skipped. Each step counts before it raises,
    // which makes 3.
    g([&] {
        ++steps;
        vb::raise(vb::errOverflow);
    })([&] { ++steps; })([&] {
        ++steps;
        vb::raise(vb::errDivisionByZero);
    })([&] { ++steps; });
    // The hook refers to this test's locals, so it must go before they do, and before the ASSERT
    // below can return early.
    vb::setErrorBoxHook({});
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(g.cancelled());
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], QStringLiteral("Skalen|Fehler: 6\nÜberlauf"));
    EXPECT_EQ(boxes[1], QStringLiteral("Skalen|Fehler: 11\nDivision durch Null"));
}

// The descriptions the error boxes show speak the run's language.
TEST(Errors, StandardDescriptionsInTheRunsLanguage)
{
    struct Case {
        int number;
        const char* german;
        const char* english;
    };
    // 1234 has no description of its own and gets the general one.
    const Case cases[] = {
        {vb::errOverflow, "Überlauf", "Overflow"},
        {vb::errTypeMismatch, "Typen unverträglich", "Type mismatch"},
        {vb::errSubscript, "Index außerhalb des gültigen Bereichs", "Subscript out of range"},
        {vb::errObjectNotSet, "Objektvariable oder With-Blockvariable nicht festgelegt",
         "Object variable or With block variable not set"},
        {1234, "Anwendungs- oder objektdefinierter Fehler", "Application-defined or object-defined error"},
    };
    for (bool english : {false, true}) {
        vb::setEnglish(english);
        for (const Case& c : cases) {
            // Stays empty if raise throws nothing, and the comparison below then fails.
            QString text;
            try {
                vb::raise(c.number);
            } catch (const vb::RuntimeError& e) {
                text = e.description();
            }
            EXPECT_EQ(text, QString::fromUtf8(english ? c.english : c.german)) << c.number;
        }
    }
    // Back to German, which the box texts expected in the Guard test need.
    vb::setEnglish(false);
}

TEST(Variant, IsNumeric)
{
    DecimalScope de(QLatin1Char(','));
    EXPECT_TRUE(vb::isNumeric(Variant("1,5")));
    EXPECT_TRUE(vb::isNumeric(Variant(int16_t(3))));
    // An empty Variant counts as numeric, an empty text does not, although conversion turns an
    // empty text into 0.
    EXPECT_TRUE(vb::isNumeric(Variant()));
    EXPECT_FALSE(vb::isNumeric(Variant("")));
    EXPECT_FALSE(vb::isNumeric(Variant("B1")));
    EXPECT_FALSE(vb::isNumeric(Variant::null()));
}

TEST(Guard, PrefixForms)
{
    // The flag picks the language, and the form decides what follows the words: colon and blank by
    // default, the colon alone, or the blank alone.
    EXPECT_EQ(vb::errorPrefix(), QStringLiteral("Laufzeitfehler: "));
    EXPECT_EQ(vb::errorPrefix(true), QStringLiteral("Run-time error: "));
    EXPECT_EQ(vb::errorPrefix(false, vb::PrefixForm::Colon), QStringLiteral("Laufzeitfehler:"));
    EXPECT_EQ(vb::errorPrefix(true, vb::PrefixForm::Blank), QStringLiteral("Run-time error "));
}
