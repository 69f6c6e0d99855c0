// parseNumber has a quick path for plain ASCII texts beside the general one;
// both must read every text alike. The general rule is restated here and the
// two are compared on many generated texts, valid and broken, for both
// decimal separators.

#include "platform/vb/Variant.h"

#include <QString>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace {

// Sets the separator for one block and puts the former one back when the block ends, also when a
// failed assertion leaves it early. The old value is read in the initialiser, before the body
// overwrites it.
struct DecimalScope {
    explicit DecimalScope(QChar c) : old(vb::decimalSeparator()) { vb::setDecimalSeparator(c); }
    ~DecimalScope() { vb::setDecimalSeparator(old); }
    QChar old;
};

// The rule: blanks trimmed; with a locale separator other than '.' present,
// '.' are group separators and dropped and the separator becomes '.'; then
// only [0-9+-.eE], read as a finite number.
bool reference(const QString& text, QChar decimal, double* out)
{
    // Trimming takes Unicode blanks too, so a no-break space around a number does no harm, while
    // one inside it is refused below.
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    // With a comma as separator, 1.234,5 loses its point and then becomes 1234.5. The points must
    // go first, or the new decimal point would be removed as well. Without a comma in the text
    // nothing changes, so 2.5 stays 2.5.
    if (decimal != QLatin1Char('.') && s.contains(decimal)) {
        s.remove(QLatin1Char('.'));
        s.replace(decimal, QLatin1Char('.'));
    }
    for (QChar c : s) {
        const char ch = c.toLatin1();
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+' || ch == 'e' || ch == 'E'))
            return false;
    }
    bool ok = false;
    const double d = s.toDouble(&ok);
    // A number too large for a double, such as 1e400, counts as unreadable, and out is left
    // untouched.
    if (!ok || !std::isfinite(d))
        return false;
    *out = d;
    return true;
}

// Compares the bytes because == holds -0 and 0 equal, and the sign of zero must agree as well.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A failed ASSERT leaves only this function, so the caller goes on with its next text.
void expectAlike(const QString& text, QChar decimal)
{
    double want = 0;
    double got = 0;
    const bool ok = reference(text, decimal, &want);
    ASSERT_EQ(vb::parseNumber(text, &got), ok) << '"' << text.toStdString() << "\" with " << char(decimal.unicode());
    if (ok) {
        ASSERT_TRUE(sameBits(got, want)) << '"' << text.toStdString() << "\": " << got << " vs " << want;
    }
}

// A number in the usual forms, sometimes slightly broken.
QString numberText(std::mt19937& rng)
{
    // Gives 0 to n - 1; digits below gives none up to max digits, so parts of a number may be
    // missing altogether.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto digits = [&](int max) {
        QString s;
        for (int i = pick(max + 1); i > 0; --i)
            s += QChar(u'0' + pick(10));
        return s;
    };
    // Repeated entries make the common forms likelier. The pick calls below carry the lengths of
    // these tables as plain numbers (6, 6, 11 and 6), so a changed table needs its call changed
    // too.
    static const char* const kSigns[] = {"", "", "-", "+", "--", "+-"};
    static const char* const kPoints[] = {"", ".", ",", ".", ",", ".."};
    static const char* const kExponents[] = {"", "", "", "e", "E", "e+", "E-", "e-3", "e400", "e-330", "E308"};
    static const char* const kBlanks[] = {"", "", " ", "\t", "\u00a0", "  "};
    // One text in four may have up to 24 leading digits, more than a double can hold exactly.
    QString s = QString::fromUtf8(kBlanks[pick(6)]) + QLatin1String(kSigns[pick(6)]) + digits(pick(4) == 0 ? 24 : 6);
    if (pick(4) == 0)
        s += QLatin1Char(pick(2) ? '.' : ',') + digits(3); // group separator or a second point
    s += QLatin1String(kPoints[pick(6)]) + digits(8) + QLatin1String(kExponents[pick(11)]);
    // These digits extend whatever came last: after "e-3" a further "12" makes the exponent -312,
    // without an exponent they lengthen the fraction.
    if (pick(3) == 0)
        s += digits(3);
    // The position may equal the length, so the stray character can also land at the end.
    if (pick(12) == 0)
        s.insert(pick(int(s.size()) + 1), QChar(u"x 1\u00e9-"[pick(5)]));
    return s + QString::fromUtf8(kBlanks[pick(6)]);
}

// Any text of the characters that matter.
QString junkText(std::mt19937& rng)
{
    static const char16_t kChars[] = u"0123456789.,+-eE \t\u00a0x";
    QString s;
    // Up to nine characters; the - 1 leaves out the literal's closing zero.
    for (int i = int(rng() % 10u); i > 0; --i)
        s += QChar(kChars[rng() % (std::size(kChars) - 1)]);
    return s;
}

} // namespace

TEST(ParseNumber, QuickPathReadsLikeTheGeneralRule)
{
    // Edge cases that random texts would seldom hit: 9007199254740993 is 2^53 + 1 and falls
    // halfway between two doubles, 4.9e-324 is the smallest one above zero, and 1.8e308 lies just
    // past the largest.
    const QString fixed[] = {
        "",
        " ",
        "0",
        "-0",
        "+0",
        "1.",
        ".5",
        "+.5",
        "-.5",
        "1.e5",
        ".e5",
        "1e",
        "1e+",
        "+",
        "-",
        ".",
        "e5",
        "1..2",
        "1e5.5",
        "1-",
        "--1",
        "007",
        "1E+05",
        " 12 ",
        "\t-3.25\r\n",
        "1e400",
        "1e-400",
        "4.9e-324",
        "2.2250738585072011e-308",
        "1.7976931348623157e308",
        "1.8e308",
        "9007199254740993",
        "123456789012345678901234567890123456789012345678901234567890.5",
        "1,5",
        "1.234,5",
        "1,234.5",
        ",5",
        "1,",
        "1,,5",
        "1.2.3",
        "\u00a07\u00a0",
        "1 \u00a0",
        "\u0661",
        "1\u066b5",
        "4512300.5",
        "300.125",
    };
    for (QChar decimal : {QChar(u'.'), QChar(u',')}) {
        DecimalScope scope(decimal);
        for (const QString& t : fixed)
            expectAlike(t, decimal);
        // Seeded afresh for each separator, so both see the same texts and a failure comes back on
        // the next run.
        std::mt19937 rng(20240601u);
        for (int i = 0; i < 60000; ++i) {
            expectAlike(numberText(rng), decimal);
            expectAlike(junkText(rng), decimal);
        }
    }
}

TEST(ParseNumber, LocaleSeparatorGroupsAndBlanks)
{
    // These results are written out by hand, so they hold parseNumber to fixed values and not just
    // to the restated rule.
    struct Case {
        const char* in;
        char16_t decimal;
        bool ok;
        double out;
    };
    const Case cases[] = {
        {" 1,5 ", u',', true, 1.5}, {"1.234,5", u',', true, 1234.5}, {"2.5", u',', true, 2.5},
        {"1,5", u'.', false, 0},    {"-7", u'.', true, -7},          {"+1e3", u'.', true, 1000},
        {"1 5", u'.', false, 0},    {"0x10", u'.', false, 0},        {"  ", u'.', false, 0},
    };
    for (const Case& c : cases) {
        DecimalScope scope{QChar(c.decimal)};
        double d = -1;
        EXPECT_EQ(vb::parseNumber(QString::fromLatin1(c.in), &d), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(d, c.out) << c.in;
        }
    }
}
