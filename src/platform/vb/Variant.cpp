#include "platform/vb/Variant.h"

#include "platform/vb/Errors.h"

#include <QDate>
#include <QDateTime>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>

namespace vb {
namespace {

QChar g_decimal = QLatin1Char('.');

// Accepts the English and the German words whatever the run's language is; on failure *out stays
// untouched.
bool parseBoolText(const QString& t, bool* out)
{
    const QString s = t.trimmed();
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
        s.compare(QLatin1String("Wahr"), Qt::CaseInsensitive) == 0) {
        *out = true;
        return true;
    }
    if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
        s.compare(QLatin1String("Falsch"), Qt::CaseInsensitive) == 0) {
        *out = false;
        return true;
    }
    return false;
}

// The numeric value of any scalar, for the conversions.
double scalarValue(const Variant& v)
{
    switch (v.type()) {
    case VType::Empty: return 0.0;
    case VType::Null: raise(errInvalidNull);
    case VType::Array: raise(errTypeMismatch);
    case VType::String: {
        const QString& s = v.stringRef();
        if (s.isEmpty())
            return 0.0;
        double d = 0;
        // Number comes first, then Boolean word, then date: "1.5" is the number 1.5, "Wahr" gives
        // -1, and "12:00" fails both earlier tests and gives 0.5.
        if (parseNumber(s, &d))
            return d;
        bool b = false;
        if (parseBoolText(s, &b))
            return b ? -1.0 : 0.0;
        double dt = 0;
        if (parseDate(s, &dt))
            return dt;
        raise(errTypeMismatch);
    }
    default: return v.toDouble();
    }
}

const QDate kEpoch(1899, 12, 30);

} // namespace

// Copies of a Variant share this list through the pointer until the non-const list() separates
// them.
Variant::Variant(const VariantList& list) : type_(VType::Array), list_(std::make_shared<VariantList>(list)) {}

bool Variant::isNumber() const
{
    switch (type_) {
    case VType::Boolean:
    case VType::Integer:
    case VType::Long:
    case VType::Single:
    case VType::Double:
    case VType::Date: return true;
    default: return false;
    }
}

const VariantList& Variant::list() const
{
    // Static, because the function returns a reference that must outlive the call even when there
    // is no list.
    static const VariantList empty;
    return list_ ? *list_ : empty;
}

VariantList& Variant::list()
{
    // Asking for a writable list turns any other type into an empty Array and drops its old value.
    if (type_ != VType::Array) {
        *this = Variant(VariantList{});
    } else if (list_.use_count() > 1) {
        // Copy on write: without this copy, a change here would show in every Variant sharing the
        // list. Fetch the reference anew after copying the Variant, since an old one still points
        // into the shared list.
        list_ = std::make_shared<VariantList>(*list_);
    }
    return *list_;
}

double Variant::toDouble() const
{
    switch (type_) {
    // True counts as -1, so it equals the number -1 and not 1.
    case VType::Boolean: return n_.b ? -1.0 : 0.0;
    case VType::Integer: return n_.i;
    case VType::Long: return n_.l;
    case VType::Single: return n_.f;
    case VType::Double:
    case VType::Date: return n_.d;
    default: return scalarValue(*this);
    }
}

int16_t Variant::toInteger() const
{
    if (type_ == VType::Integer)
        return n_.i;
    const double r = roundHalfEven(toDouble());
    // Tests the rounded value: 32767.4 passes as 32767, 32767.5 becomes 32768 and overflows. The
    // negated form also catches NaN, for which both comparisons are false.
    if (!(r >= -32768.0 && r <= 32767.0))
        raise(errOverflow);
    return static_cast<int16_t>(r);
}

int32_t Variant::toLong() const
{
    if (type_ == VType::Long)
        return n_.l;
    const double r = roundHalfEven(toDouble());
    // Both limits are exact as doubles, and the check must precede the cast, which is undefined
    // for values outside the range.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        raise(errOverflow);
    return static_cast<int32_t>(r);
}

float Variant::toSingle() const
{
    if (type_ == VType::Single)
        return n_.f;
    const double d = toDouble();
    // Infinity exceeds FLT_MAX and raises as well; NaN needs its own test because it compares
    // false.
    if (std::isnan(d) || std::fabs(d) > FLT_MAX)
        raise(errOverflow);
    return static_cast<float>(d);
}

bool Variant::toBool() const
{
    switch (type_) {
    case VType::Boolean: return n_.b;
    case VType::String: {
        bool b = false;
        if (parseBoolText(s_, &b))
            return b;
        double d = 0;
        if (s_.isEmpty())
            return false;
        if (parseNumber(s_, &d))
            return d != 0.0;
        raise(errTypeMismatch);
    }
    default: return toDouble() != 0.0;
    }
}

QString Variant::toString() const
{
    switch (type_) {
    case VType::Empty: return QString();
    case VType::Null: raise(errInvalidNull);
    case VType::Boolean: return n_.b ? QStringLiteral("True") : QStringLiteral("False");
    case VType::Integer: return QString::number(n_.i);
    case VType::Long: return QString::number(n_.l);
    case VType::Single: return numberToText(n_.f, 7);
    case VType::Double: return numberToText(n_.d, 15);
    case VType::Date: return dateToText(n_.d);
    case VType::String: return s_;
    case VType::Array: raise(errTypeMismatch);
    }
    return QString();
}

double Variant::toDate() const
{
    if (type_ == VType::String) {
        if (s_.isEmpty())
            return 0.0;
        double d = 0;
        if (parseDate(s_, &d))
            return d;
        if (parseNumber(s_, &d))
            return d;
        raise(errTypeMismatch);
    }
    if (type_ == VType::Boolean)
        raise(errTypeMismatch);
    return toDouble();
}

bool Variant::operator==(const Variant& o) const
{
    if (type_ == VType::Array || o.type_ == VType::Array)
        return type_ == o.type_ && list() == o.list();
    // Numeric types compare by value across types, so Integer 1 equals Double 1.0. Text never
    // equals a number, and Empty equals neither 0 nor an empty text.
    if (isNumber() && o.isNumber())
        return toDouble() == o.toDouble();
    if (type_ != o.type_)
        return false;
    if (type_ == VType::String)
        return s_ == o.s_;
    return true; // Empty == Empty, Null == Null
}

QString Variant::debugString() const
{
    // Indexed by the VType value, so the order must follow the enum. A list of Integer 1 and text
    // a prints as Array {Integer "1", String "a"}.
    static const char* names[] = {"Empty",  "Null",   "Boolean", "Integer", "Long",
                                  "Single", "Double", "Date",    "String",  "Array"};
    QString v;
    if (type_ == VType::Array) {
        QStringList parts;
        for (const Variant& e : list())
            parts << e.debugString();
        v = QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    } else if (type_ != VType::Empty && type_ != VType::Null) {
        v = QLatin1Char('"') + toString() + QLatin1Char('"');
    }
    return QString::fromLatin1(names[static_cast<int>(type_)]) + (v.isEmpty() ? QString() : QLatin1Char(' ') + v);
}

double roundHalfEven(double x)
{
    if (!std::isfinite(x))
        return x;
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff > 0.5)
        return f + 1.0;
    if (diff < 0.5)
        return f == 0.0 ? 0.0 : f; // no negative zero
    // An exact half goes to whichever neighbour is even: 2.5 has floor 2 and stays 2, 3.5 has
    // floor 3 and becomes 4, -2.5 has floor -3 and becomes -2.
    const double r = std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
    return r == 0.0 ? 0.0 : r;
}

double roundTo(double x, int decimals)
{
    const double p = std::pow(10.0, decimals);
    // Work on the decimal text of the value so that 2.675 (stored as 2.67499..)
    // rounds as the figure the user sees.
    const double scaled = QString::number(x * p, 'g', 15).toDouble();
    // For 2.675 and two decimals the scaled text is 267.5, which goes to the even 268 and gives
    // 2.68; 2.665 gives 266.5 and so 2.66.
    return roundHalfEven(scaled) / p;
}

bool isNumeric(const Variant& v)
{
    switch (v.type()) {
    case VType::Empty: return true;
    case VType::Null:
    case VType::Array: return false;
    case VType::String: {
        double d = 0;
        return parseNumber(v.stringRef(), &d);
    }
    default: return true;
    }
}

void setDecimalSeparator(QChar sep) { g_decimal = sep; }
QChar decimalSeparator() { return g_decimal; }

namespace {

// Yes and No are final; Unsure sends parseNumber on to its general path.
enum class Parsed { Yes, No, Unsure };

bool isAsciiBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Texts of ASCII characters, the usual case (grid cells, key values), without
// allocating: the same trimming, separator handling and character check as
// the general path, and for the plain form [+-]digits[.digits][e[+-]digits]
// the correctly rounded value, as the general path gives it. Anything else
// (other characters, unusual forms, huge or tiny values) is left Unsure.
Parsed parseAsciiNumber(const QString& text, double* out)
{
    const QChar* b = text.constData();
    const QChar* e = b + text.size();
    while (b < e && isAsciiBlank(b->unicode()))
        ++b;
    while (e > b && isAsciiBlank(e[-1].unicode()))
        --e;
    if (b == e)
        return Parsed::No;
    // Also the size of buf: the copy below drops or replaces characters but adds none, so this
    // check keeps it in bounds.
    constexpr qsizetype kMax = 64;
    if (e - b > kMax)
        return Parsed::Unsure;
    const char16_t dec = g_decimal.unicode();
    // Points count as group separators only if the locale's separator occurs somewhere, hence a
    // full scan before copying. With a comma as separator "1.234,5" is 1234.5, but "1.234" stays
    // 1.234.
    bool localeSeparator = false;
    for (const QChar* p = b; p < e; ++p) {
        if (p->unicode() >= 0x80)
            return Parsed::Unsure; // other blanks to trim, another separator, or no number
        if (p->unicode() == dec && dec != u'.')
            localeSeparator = true;
    }
    char buf[kMax];
    int n = 0;
    for (const QChar* p = b; p < e; ++p) {
        char16_t c = p->unicode();
        if (localeSeparator) {
            if (c == u'.')
                continue; // group separator
            if (c == dec)
                c = u'.';
        }
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return Parsed::No;
        buf[n++] = char(c);
    }
    auto digit = [&](int i) { return i < n && buf[i] >= '0' && buf[i] <= '9'; };
    int i = 0;
    if (i < n && (buf[i] == '+' || buf[i] == '-'))
        ++i;
    int digits = 0;
    // Remembers a non-zero digit, so that a zero result can be told from a value too small to
    // represent.
    bool nonZero = false;
    for (; digit(i); ++i, ++digits)
        nonZero = nonZero || buf[i] != '0';
    if (i < n && buf[i] == '.')
        for (++i; digit(i); ++i, ++digits)
            nonZero = nonZero || buf[i] != '0';
    if (digits == 0)
        return Parsed::Unsure;
    if (i < n && (buf[i] == 'e' || buf[i] == 'E')) {
        ++i;
        if (i < n && (buf[i] == '+' || buf[i] == '-'))
            ++i;
        int exponentDigits = 0;
        for (; digit(i); ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return Parsed::Unsure;
    }
    // Leftover characters, as in "1.2.3" or "1-2", are left to the general path to judge.
    if (i != n)
        return Parsed::Unsure;
    // from_chars accepts a leading minus but no plus.
    const char* first = buf[0] == '+' ? buf + 1 : buf;
    double d = 0;
    const auto r = std::from_chars(first, buf + n, d);
    if (r.ec != std::errc() || r.ptr != buf + n)
        return Parsed::Unsure;
    if (d == 0 ? nonZero : !std::isnormal(d))
        return Parsed::Unsure; // underflow, subnormal or overflow
    *out = d;
    return Parsed::Yes;
}

} // namespace

bool parseNumber(const QString& text, double* out)
{
    switch (parseAsciiNumber(text, out)) {
    case Parsed::Yes: return true;
    case Parsed::No: return false;
    case Parsed::Unsure: break;
    }
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    if (g_decimal != QLatin1Char('.')) {
        if (s.contains(g_decimal)) {
            // Must come before the replacement, which would otherwise have its new decimal point
            // removed too: "1.234,5" becomes "1234,5", then "1234.5".
            s.remove(QLatin1Char('.')); // group separators of the locale
            s.replace(g_decimal, QLatin1Char('.'));
        }
    }
    for (QChar c : s) {
        const char ch = c.toLatin1();
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+' || ch == 'e' || ch == 'E'))
            return false;
    }
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    *out = d;
    return true;
}

QString numberToText(double value, int significantDigits)
{
    // Catches negative zero as well, which would otherwise print with a sign.
    if (value == 0.0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', significantDigits);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    if (g_decimal != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), g_decimal);
    return s;
}

QString editText(const Variant& v)
{
    const bool single = v.type() == VType::Single;
    if (!single && v.type() != VType::Double)
        return v.toString();
    const double value = single ? double(v.toSingle()) : v.toDouble();
    if (!std::isfinite(value))
        return v.toString();
    // Text goes back into a column as a double first, a Single column then
    // rounding it: the check takes the same way.
    const auto readsBack = [&](int digits) {
        const double d = QString::number(value, 'g', digits).toDouble();
        return single ? float(d) == float(value) : d == value;
    };
    int digits = single ? 7 : 15;
    // 0.1 + 0.2 prints as 0.3 with 15 and 16 digits, which reads back as another double, so 17 are
    // used. 9 digits for a float and 17 for a double always suffice, so the last count needs no
    // check.
    while (digits < (single ? 9 : 17) && !readsBack(digits))
        ++digits;
    return numberToText(value, digits);
}

double dateSerial(int year, int month, int day)
{
    // Months and days outside their range roll over, as DateSerial does.
    QDate d(year, 1, 1);
    // Starting from the first of January keeps addMonths from clipping the day to a shorter month.
    // Month 14 of 2024 gives February 2025; day 0 of March 2023 gives 28 February.
    d = d.addMonths(month - 1).addDays(day - 1);
    return static_cast<double>(kEpoch.daysTo(d));
}

// Nothing wraps at midnight: 6:00:00 gives 0.25, while 25 hours give more than one day.
double timeSerial(int hour, int minute, int second) { return (hour * 3600.0 + minute * 60.0 + second) / 86400.0; }

void dateParts(double date, int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    const double whole = std::trunc(date);
    // The fraction counts forward from midnight even for negative dates: -1.25 is 29 December
    // 1899, 6:00.
    double frac = std::fabs(date - whole);
    long secs = std::lround(frac * 86400.0);
    long days = static_cast<long>(whole);
    // Rounding to whole seconds can reach a full day: 0.999999 gives 86400 seconds, so the time
    // becomes 0:00 and the date moves one day on, away from zero.
    if (secs >= 86400) {
        secs -= 86400;
        days += date < 0 ? -1 : 1;
    }
    const QDate d = kEpoch.addDays(days);
    if (year)
        *year = d.year();
    if (month)
        *month = d.month();
    if (day)
        *day = d.day();
    if (hour)
        *hour = static_cast<int>(secs / 3600);
    if (minute)
        *minute = static_cast<int>((secs / 60) % 60);
    if (second)
        *second = static_cast<int>(secs % 60);
}

bool parseDate(const QString& text, double* out)
{
    const QString s = text.trimmed();
    // The day comes before the month in the slash forms too, so "3/4/2024 8:00" is 3 April.
    static const char* dateTimeFormats[] = {"d.M.yyyy H:mm:ss",    "d.M.yyyy H:mm",    "yyyy-MM-dd HH:mm:ss",
                                            "yyyy-MM-ddTHH:mm:ss", "d/M/yyyy H:mm:ss", "d/M/yyyy H:mm"};
    for (const char* f : dateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid()) {
            const QTime t = dt.time();
            *out = kEpoch.daysTo(dt.date()) + timeSerial(t.hour(), t.minute(), t.second());
            return true;
        }
    }
    static const char* dateFormats[] = {"d.M.yyyy", "yyyy-MM-dd", "d/M/yyyy", "d.M.yy"};
    for (const char* f : dateFormats) {
        QDate d = QDate::fromString(s, QLatin1String(f));
        if (d.isValid()) {
            // Qt reads a two-digit year as 19xx; years below 30 move to the next century, so
            // "1.5.24" is 2024 and "1.5.30" stays 1930.
            if (QLatin1String(f) == QLatin1String("d.M.yy") && d.year() < 1930)
                d = d.addYears(100);
            *out = kEpoch.daysTo(d);
            return true;
        }
    }
    // A time alone gives just the fraction, on day zero: "12:00" is 0.5.
    static const char* timeFormats[] = {"H:mm:ss", "H:mm"};
    for (const char* f : timeFormats) {
        const QTime t = QTime::fromString(s, QLatin1String(f));
        if (t.isValid()) {
            *out = timeSerial(t.hour(), t.minute(), t.second());
            return true;
        }
    }
    return false;
}

QString dateToText(double date)
{
    int y, m, d, h, mi, se;
    dateParts(date, &y, &m, &d, &h, &mi, &se);
    QString s = QStringLiteral("%1.%2.%3")
                    .arg(d, 2, 10, QLatin1Char('0'))
                    .arg(m, 2, 10, QLatin1Char('0'))
                    .arg(y, 4, 10, QLatin1Char('0'));
    // Midnight prints the date alone. The test uses the rounded parts, so less than half a second
    // past midnight leaves no time either; 0.5 prints as 30.12.1899 12:00:00.
    if (h || mi || se)
        s += QStringLiteral(" %1:%2:%3")
                 .arg(h, 2, 10, QLatin1Char('0'))
                 .arg(mi, 2, 10, QLatin1Char('0'))
                 .arg(se, 2, 10, QLatin1Char('0'));
    return s;
}

} // namespace vb
