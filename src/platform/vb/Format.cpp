#include "platform/vb/Format.h"

#include "platform/vb/Variant.h"

#include <QDate>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vb {
namespace {

// The formats follow the locale of the value conversions. Only the decimal
// separator is known here: a decimal comma stands for the German forms
// (dates 01.03.2004, group separator "."), a point for the English ones.
bool germanForms() { return decimalSeparator() == QLatin1Char(','); }

// ---- numbers ----------------------------------------------------------------------

struct NumberPattern {
    QString prefix, suffix;
    int intZeros = 0; // digits always shown before the point
    int minDec = 0;   // decimals always shown
    int maxDec = 0;   // decimals shown at most
    bool point = false;
    bool group = false;
    bool percent = false;
};

NumberPattern parseNumberPattern(const QString& pattern)
{
    NumberPattern p;
    const QString section = pattern.section(QLatin1Char(';'), 0, 0);
    bool inBody = false, afterBody = false, inDecimals = false;
    for (int i = 0; i < section.size(); ++i) {
        QChar c = section[i];
        QString literal;
        if (c == QLatin1Char('\\') && i + 1 < section.size()) {
            literal = section[++i];
        } else if (c == QLatin1Char('"')) {
            const int close = section.indexOf(QLatin1Char('"'), i + 1);
            const int end = close < 0 ? section.size() : close;
            literal = section.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            inBody = true;
            if (inDecimals) {
                ++p.maxDec;
                if (c == QLatin1Char('0'))
                    p.minDec = p.maxDec;
            } else if (c == QLatin1Char('0')) {
                ++p.intZeros;
            }
            continue;
        } else if (c == QLatin1Char('.') && !afterBody && !inDecimals) {
            inBody = true;
            inDecimals = true;
            p.point = true;
            continue;
        } else if (c == QLatin1Char(',') && inBody && !inDecimals) {
            p.group = true;
            continue;
        } else {
            if (c == QLatin1Char('%'))
                p.percent = true;
            literal = c;
        }
        if (inBody)
            afterBody = true;
        (afterBody ? p.suffix : p.prefix) += literal;
    }
    return p;
}

// The digits of |value| to 15 significant places, rounded to `decimals`
// places with halves away from zero: whole part and decimals as texts.
void decimalDigits(double value, int decimals, QString* whole, QString* fraction)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]xx
    QByteArray digits;
    digits.append(buf[0]);
    digits.append(buf + 2, 14);
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    int pointPos = exponent + 1; // digits before the point
    if (pointPos < 0) {
        digits.prepend(QByteArray(-pointPos, '0'));
        pointPos = 0;
    }
    const int keep = pointPos + decimals;
    if (keep < digits.size()) {
        const bool up = keep >= 0 && digits[keep] >= '5';
        digits.truncate(std::max(0, keep));
        if (up) {
            int i = digits.size() - 1;
            for (; i >= 0; --i) {
                if (digits[i] == '9') {
                    digits[i] = '0';
                } else {
                    ++digits[i];
                    break;
                }
            }
            if (i < 0) {
                digits.prepend('1');
                ++pointPos;
            }
        }
    }
    while (digits.size() < pointPos + decimals)
        digits.append('0');
    QString w = QString::fromLatin1(digits.left(pointPos));
    int lead = 0;
    while (lead < w.size() && w[lead] == QLatin1Char('0'))
        ++lead;
    *whole = w.mid(lead);
    *fraction = QString::fromLatin1(digits.mid(pointPos, decimals));
}

QString formatNumber(double value, const NumberPattern& p)
{
    if (p.percent)
        value *= 100.0;
    QString whole, fraction;
    decimalDigits(value, p.maxDec, &whole, &fraction);
    while (fraction.size() > p.minDec && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (whole.size() < p.intZeros)
        whole = QString(p.intZeros - whole.size(), QLatin1Char('0')) + whole;
    if (p.group && whole.size() > 3) {
        const QChar sep = germanForms() ? QLatin1Char('.') : QLatin1Char(',');
        for (int i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, sep);
    }
    bool nonZero = false;
    for (QChar c : whole + fraction)
        nonZero = nonZero || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
    QString out = p.prefix;
    if (value < 0 && nonZero)
        out += QLatin1Char('-');
    out += whole;
    if (p.point)
        out += decimalSeparator() + fraction;
    out += p.suffix;
    return out;
}

// The common forms without the general reader: d.M.yyyy or d/M/yyyy
// (four-digit year), d.M.yy (device files), H:mm or H:mm:ss. No: not one of them (the general
// reader decides).
enum class Quick { Yes, No };

Quick quickDate(const QString& text, double* out)
{
    const QChar* p = text.constData();
    const int n = int(text.size());
    int i = 0;
    auto number = [&](int maxDigits, int* v) {
        int digits = 0;
        *v = 0;
        while (i < n && digits < maxDigits && p[i] >= QLatin1Char('0') && p[i] <= QLatin1Char('9')) {
            *v = *v * 10 + (p[i].unicode() - u'0');
            ++i;
            ++digits;
        }
        return digits;
    };
    int a = 0, b = 0, c = 0;
    if (number(2, &a) && i < n && (p[i] == QLatin1Char('.') || p[i] == QLatin1Char('/'))) {
        const QChar sep = p[i++];
        int yearDigits = 0;
        if (number(2, &b) && i < n && p[i] == sep &&
            (++i, yearDigits = number(4, &c), yearDigits == 4 || (yearDigits == 2 && sep == QLatin1Char('.'))) &&
            i == n) {
            // d.M.yy as the general reader takes it: 30..99 the 1900s, 00..29 the 2000s
            if (yearDigits == 2)
                c += c < 30 ? 2000 : 1900;
            if (b < 1 || b > 12 || a < 1 || a > QDate(c, b, 1).daysInMonth())
                return Quick::No;
            *out = dateSerial(c, b, a);
            return Quick::Yes;
        }
        return Quick::No;
    }
    i = 0;
    int s = 0;
    if (number(2, &a) && i < n && p[i] == QLatin1Char(':') && (++i, number(2, &b) == 2)) {
        if (i < n && p[i] == QLatin1Char(':') && (++i, number(2, &s) != 2))
            return Quick::No;
        if (i == n && a < 24 && b < 60 && s < 60) {
            *out = timeSerial(a, b, s);
            return Quick::Yes;
        }
    }
    return Quick::No;
}

} // namespace

bool readDate(const QString& text, double* out)
{
    if (quickDate(text, out) == Quick::Yes)
        return true;
    return parseDate(text, out);
}

namespace {

// ---- dates --------------------------------------------------------------------------

const char* const kMonthsDe[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                 "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
const char* const kMonthsEn[] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
const char* const kDaysDe[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
const char* const kDaysEn[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

QString namedDatePattern(const QString& pattern, double value)
{
    const bool de = germanForms();
    const QString n = pattern.toLower();
    const QString shortDate = QStringLiteral("dd/mm/yyyy"); // "/": the locale's separator
    if (n == QLatin1String("short date"))
        return shortDate;
    if (n == QLatin1String("long date"))
        return de ? QStringLiteral("dddd, d. mmmm yyyy") : QStringLiteral("dddd, d mmmm yyyy");
    if (n == QLatin1String("short time"))
        return QStringLiteral("hh:nn");
    if (n == QLatin1String("long time") || n == QLatin1String("medium time"))
        return QStringLiteral("hh:nn:ss");
    if (n == QLatin1String("general date")) {
        const double whole = std::trunc(value);
        const bool hasTime = std::fabs(value - whole) > 1e-9;
        if (whole == 0 && hasTime)
            return QStringLiteral("hh:nn:ss");
        return hasTime ? shortDate + QStringLiteral(" hh:nn:ss") : shortDate;
    }
    return {};
}

bool isNamedDatePattern(const QString& pattern)
{
    const QString n = pattern.toLower();
    return n == QLatin1String("short date") || n == QLatin1String("long date") || n == QLatin1String("short time") ||
           n == QLatin1String("long time") || n == QLatin1String("medium time") || n == QLatin1String("general date");
}

QString formatDate(double value, const QString& pattern)
{
    const QString named = namedDatePattern(pattern, value);
    const QString pat = named.isEmpty() ? pattern : named;
    int y, mo, d, h, mi, s;
    dateParts(value, &y, &mo, &d, &h, &mi, &s);
    const bool de = germanForms();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString out;
    bool afterHour = false;
    for (int i = 0; i < pat.size();) {
        const QChar c = pat[i];
        const QChar lc = c.toLower();
        int run = 1;
        while (i + run < pat.size() && pat[i + run].toLower() == lc)
            ++run;
        if (c == QLatin1Char('\\') && i + 1 < pat.size()) {
            out += pat[i + 1];
            i += 2;
            continue;
        }
        if (c == QLatin1Char('"')) {
            const int close = pat.indexOf(QLatin1Char('"'), i + 1);
            const int end = close < 0 ? pat.size() : close;
            out += pat.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (lc == QLatin1Char('d')) {
            const int dow = QDate(y, mo, d).dayOfWeek() % 7; // 0 Sunday
            if (run == 1)
                out += QString::number(d);
            else if (run == 2)
                out += two(d);
            else if (run == 3)
                out += QString::fromUtf8(de ? kDaysDe[dow] : kDaysEn[dow]).left(de ? 2 : 3);
            else
                out += QString::fromUtf8(de ? kDaysDe[dow] : kDaysEn[dow]);
        } else if (lc == QLatin1Char('m')) {
            // Minutes right after an hour or before seconds.
            int j = i + run;
            while (j < pat.size() && !pat[j].isLetter())
                ++j;
            const bool minutes = run <= 2 && (afterHour || (j < pat.size() && pat[j].toLower() == QLatin1Char('s')));
            if (minutes)
                out += run == 1 ? QString::number(mi) : two(mi);
            else if (run == 1)
                out += QString::number(mo);
            else if (run == 2)
                out += two(mo);
            else if (run == 3)
                out += QString::fromUtf8(de ? kMonthsDe[mo - 1] : kMonthsEn[mo - 1]).left(3);
            else
                out += QString::fromUtf8(de ? kMonthsDe[mo - 1] : kMonthsEn[mo - 1]);
        } else if (lc == QLatin1Char('y')) {
            if (run >= 3)
                out += QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'));
            else if (run == 2)
                out += two(y % 100);
            else
                out += QString::number(QDate(y, 1, 1).daysTo(QDate(y, mo, d)) + 1);
        } else if (lc == QLatin1Char('h')) {
            out += run == 1 ? QString::number(h) : two(h);
        } else if (lc == QLatin1Char('n')) {
            out += run == 1 ? QString::number(mi) : two(mi);
        } else if (lc == QLatin1Char('s')) {
            out += run == 1 ? QString::number(s) : two(s);
        } else if (c == QLatin1Char('/')) {
            out += QString(run, de ? QLatin1Char('.') : QLatin1Char('/'));
        } else {
            out += pat.mid(i, run);
        }
        if (lc.isLetter())
            afterHour = lc == QLatin1Char('h');
        i += run;
    }
    return out;
}

} // namespace

bool isDatePattern(const QString& pattern)
{
    if (isNamedDatePattern(pattern))
        return true;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"')) {
            const int close = pattern.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                return false;
            i = close;
            continue;
        }
        switch (c.toLower().unicode()) {
        case u'd':
        case u'm':
        case u'y':
        case u'h':
        case u'n':
        case u's': return true;
        default: break;
        }
    }
    return false;
}

QString Format(double value, const QString& pattern)
{
    if (pattern.isEmpty())
        return numberToText(value, 15);
    const QString n = pattern.toLower();
    if (n == QLatin1String("general number"))
        return numberToText(value, 15);
    if (n == QLatin1String("fixed"))
        return Format(value, QStringLiteral("0.00"));
    if (n == QLatin1String("standard"))
        return Format(value, QStringLiteral("#,##0.00"));
    if (isDatePattern(pattern))
        return formatDate(value, pattern);
    // Grids format thousands of cells with one pattern: keep the last one read.
    thread_local QString lastPattern;
    thread_local NumberPattern lastParsed;
    if (pattern != lastPattern) {
        lastParsed = parseNumberPattern(pattern);
        lastPattern = pattern;
    }
    return formatNumber(value, lastParsed);
}

QString Format(const QString& text, const QString& pattern)
{
    if (pattern.isEmpty() || text.isEmpty())
        return text;
    double v = 0;
    if (isDatePattern(pattern)) {
        if (readDate(text, &v) || parseNumber(text, &v))
            return formatDate(v, pattern);
        return text;
    }
    if (parseNumber(text, &v))
        return Format(v, pattern);
    return text;
}

} // namespace vb
