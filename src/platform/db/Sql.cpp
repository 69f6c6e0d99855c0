/*
 * Turns a Jet statement into one SQLite accepts, and formats strings and numbers as SQL literals.
 * translateJet has the text cut into tokens, and a Statement indexes the ones that are not blank,
 * with their bracket depth. The rules for TOP, one-table selections and & are settled over that
 * index before anything is written, because an & changes the output ahead of itself. One pass then
 * copies the tokens in order, adding, replacing or dropping text where a rule says so. What no
 * rule touches reaches SQLite as it was written; the one error raised here directly is for a
 * malformed date literal.
 */
#include "platform/db/Sql.h"

#include "platform/db/Collation.h"
#include "platform/db/DbErrors.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Variant.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <vector>

namespace db {

// Doubles each single quote inside the text, so it cannot end the literal early: it's becomes
// 'it''s'. An empty text gives ''.
QString quote(const QString& text)
{
    QString out;
    // Room for the two outer quotes; the string still grows if quotes inside have to be doubled.
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : text) {
        if (c == QLatin1Char('\''))
            out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString sqlNumber(double v)
{
    // SQLite has no literal for NaN, so it is written as NULL.
    if (std::isnan(v))
        return QStringLiteral("NULL");
    // There is no literal for infinity either; 9e999 is beyond the range of a double, and SQLite
    // reads it as infinity.
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("9e999") : QStringLiteral("-9e999");
    char buf[64];
    // Gives the shortest digits that read back as the same double, with a point as decimal
    // separator whatever the locale. The longest such text has 24 characters, so the buffer always
    // suffices and the error code needs no check.
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

namespace {

enum class Tok { Space, Word, Name, String, Date, Number, Punct };

struct Token {
    Tok kind;
    int begin;
    int end; // exclusive
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Cuts the text into tokens that cover it without gaps, blanks included, so writing them back in
// order reproduces the statement. Each branch moves i forward by at least one character, which
// ends the loop. A string, bracketed name or date that is not closed runs to the end of the text.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            out.push_back({Tok::Space, start, i});
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted string; the quote doubled stands for itself.
            ++i;
            while (i < n) {
                if (s[i] == c) {
                    // Without this look ahead, 'it''s' would split into two strings, and a keyword
                    // or & in the second half could be taken for part of the statement.
                    if (i + 1 < n && s[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            out.push_back({Tok::String, start, i});
        } else if (c == QLatin1Char('[')) {
            while (i < n && s[i] != QLatin1Char(']'))
                ++i;
            if (i < n)
                ++i;
            out.push_back({Tok::Name, start, i});
        } else if (c == QLatin1Char('#')) {
            ++i;
            while (i < n && s[i] != QLatin1Char('#'))
                ++i;
            if (i < n)
                ++i;
            // Takes both # signs into the token; dateLiteral relies on them to tell a closed
            // literal from an open one.
            out.push_back({Tok::Date, start, i});
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            // Has to be tested before isWordChar, which accepts digits as well. A sign is never
            // part of the number; it becomes a Punct token, and the operand rules decide whether
            // it is a sign or an operator.
            while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.')))
                ++i;
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
                    ++j;
                // The e belongs to the number only if digits follow: 1e5 is one token, while 1e
                // becomes the number 1 and the word e.
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            out.push_back({Tok::Number, start, i});
        } else if (isWordChar(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            out.push_back({Tok::Word, start, i});
        } else {
            // One character per token, so <= becomes two tokens; written back side by side they
            // form the same operator.
            ++i;
            out.push_back({Tok::Punct, start, i});
        }
    }
    return out;
}

// Never returns, so dateLiteral can call it in the middle of its checks and go on as if the value
// were good.
[[noreturn]] void badDate(const QString& literal)
{
    vb::raise(errDbSql, QStringLiteral("Syntax error in date %1 of the statement.").arg(literal));
}

// #m/d/yyyy[ h:mm[:ss][ AM|PM]]# or #yyyy-mm-dd[ hh:mm[:ss]]# as a day number.
QString dateLiteral(const QString& literal)
{
    QString body = literal.mid(1, literal.size() - 2).trimmed();
    // A lone # ends with # too, hence the test of the length.
    if (!literal.endsWith(QLatin1Char('#')) || literal.size() < 2 || body.isEmpty())
        badDate(literal);
    QString datePart = body, timePart;
    const int sp = body.indexOf(QLatin1Char(' '));
    if (sp > 0) {
        datePart = body.left(sp);
        timePart = body.mid(sp + 1).trimmed();
    } else if (body.contains(QLatin1Char(':'))) {
        datePart.clear();
        timePart = body;
    }
    double days = 0;
    if (!datePart.isEmpty()) {
        int y = 0, m = 0, d = 0;
        bool ok1 = false, ok2 = false, ok3 = false;
        // Slashes mean month first, dashes year first: #3/4/2024# and #2024-03-04# are the same
        // day.
        if (datePart.contains(QLatin1Char('/'))) {
            const QStringList p = datePart.split(QLatin1Char('/'));
            if (p.size() != 3)
                badDate(literal);
            m = p[0].toInt(&ok1);
            d = p[1].toInt(&ok2);
            y = p[2].toInt(&ok3);
            // A year of one or two digits falls in 1930 to 2029: 29 becomes 2029, 30 becomes 1930.
            // The length is tested, not the value, so 0029 is not expanded and fails the range
            // check below.
            if (ok3 && p[2].size() <= 2)
                y += y < 30 ? 2000 : 1900;
        } else {
            const QStringList p = datePart.split(QLatin1Char('-'));
            if (p.size() != 3)
                badDate(literal);
            y = p[0].toInt(&ok1);
            m = p[1].toInt(&ok2);
            d = p[2].toInt(&ok3);
        }
        if (!ok1 || !ok2 || !ok3 || m < 1 || m > 12 || d < 1 || d > 31 || y < 100 || y > 9999)
            badDate(literal);
        days = vb::dateSerial(y, m, d);
        // The range check lets through days a month does not have, such as 2/30. Converting the
        // day number back gives another date for these, and the comparison rejects them.
        int yy = 0, mm = 0, dd = 0;
        vb::dateParts(days, &yy, &mm, &dd);
        if (yy != y || mm != m || dd != d)
            badDate(literal);
    }
    if (!timePart.isEmpty()) {
        bool pm = false, am = false;
        QString t = timePart.toUpper();
        if (t.endsWith(QLatin1String("PM"))) {
            pm = true;
            t.chop(2);
        } else if (t.endsWith(QLatin1String("AM"))) {
            am = true;
            t.chop(2);
        }
        const QStringList p = t.trimmed().split(QLatin1Char(':'));
        if (p.size() < 2 || p.size() > 3)
            badDate(literal);
        // ok3 starts as true because the seconds may be left out; the other two parts must be
        // there and must parse.
        bool ok1 = false, ok2 = false, ok3 = true;
        int h = p[0].toInt(&ok1);
        const int mi = p[1].toInt(&ok2);
        const int se = p.size() == 3 ? p[2].toInt(&ok3) : 0;
        if (!ok1 || !ok2 || !ok3 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59)
            badDate(literal);
        // With AM or PM the hour runs from 1 to 12, without them from 0 to 23; 13:00 PM is an
        // error.
        if ((am || pm) && (h < 1 || h > 12))
            badDate(literal);
        // 12 is the exception on both sides: 12 PM stays 12, 12 AM becomes 0.
        if (pm && h < 12)
            h += 12;
        if (am && h == 12)
            h = 0;
        // The fraction is a part of a day. 29.12.1899 is day -1, so 18:00 on it gives -1.75, not
        // -0.25.
        const double frac = vb::timeSerial(h, mi, se);
        // Before 30.12.1899 the time counts away from the day, as the run time stores it.
        days = days < 0 ? days - frac : days + frac;
    }
    return sqlNumber(days);
}

// Jet's LIKE pattern (* any text, ? one character, [c] the character c itself)
// as SQLite's (% and _); a literal % or _ is escaped. Returns the literal and
// whether an ESCAPE clause is needed.
QString likePattern(const QString& literal, bool* escaped)
{
    // The literal comes with its quotes. The body is copied without undoubling quotes inside it,
    // so the result is again a valid literal in the same quotes.
    const QChar q = literal[0];
    const QString body = literal.mid(1, literal.size() - 2);
    QString out;
    *escaped = false;
    // The backslash is escaped along with % and _, since it becomes the escape character once the
    // ESCAPE clause is written. '50%*' turns into '50\%%': a literal percent sign, then any text.
    auto literalChar = [&](QChar c) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            *escaped = true;
        }
        out += c;
    };
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == QLatin1Char('*'))
            out += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            out += QLatin1Char('_');
        else if (c == QLatin1Char('[') && i + 2 < body.size() && body[i + 2] == QLatin1Char(']')) {
            // The bracketed character goes through the same escaping, so [%] becomes \% and [*] a
            // plain *, which has no special meaning in SQLite's LIKE.
            literalChar(body[i + 1]);
            i += 2;
        } else
            literalChar(c);
    }
    return q + out + q;
}

// Bracketed names and strings have other token kinds and never match, so [Order] stays a name.
// Case is ignored.
bool isKeyword(const QString& s, const Token& t, const char* kw)
{
    return t.kind == Tok::Word &&
           QStringView(s).mid(t.begin, t.end - t.begin).compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
}

// Words that end an operand of &: the statement's own, not names or values.
bool isStructuralKeyword(const QString& s, const Token& t)
{
    // A word that is not listed counts as a name or value for the operand search; Null is such a
    // word, so it can stand beside an &. MOD is listed because isArith treats it as an operator.
    static const char* words[] = {"SELECT", "FROM",     "WHERE",       "AND",    "OR",      "NOT",     "XOR",   "EQV",
                                  "IMP",    "AS",       "LIKE",        "IN",     "BETWEEN", "IS",      "ORDER", "BY",
                                  "GROUP",  "HAVING",   "ON",          "SET",    "VALUES",  "INTO",    "DESC",  "ASC",
                                  "MOD",    "DISTINCT", "DISTINCTROW", "TOP",    "UNION",   "ALL",     "JOIN",  "INNER",
                                  "LEFT",   "RIGHT",    "OUTER",       "UPDATE", "DELETE",  "INSERT",  "CASE",  "WHEN",
                                  "THEN",   "ELSE",     "END",         "ESCAPE", "EXISTS",  "COLLATE", "LIMIT"};
    for (const char* w : words)
        if (isKeyword(s, t, w))
            return true;
    return false;
}

bool isAggregate(const QString& s, const Token& t)
{
    static const char* names[] = {"COUNT", "SUM", "MIN", "MAX", "AVG", "FIRST", "LAST", "STDEV", "VAR"};
    for (const char* n : names)
        if (isKeyword(s, t, n))
            return true;
    return false;
}

// A statement's tokens, the significant ones (blanks left out) with the
// bracket depth of each, and the questions the rules ask of them. Indices k
// count significant tokens; out of range they answer false or -1.
struct Statement {
    explicit Statement(const QString& text) : s(text), toks(tokenize(text))
    {
        int d = 0;
        for (int i = 0; i < int(toks.size()); ++i) {
            if (toks[i].kind == Tok::Space)
                continue;
            // A closing bracket is counted before its depth is stored, an opening one after, so
            // both carry the depth outside them. In f(a) the depths are 0 0 1 0. matchingClose and
            // matchingOpen depend on this.
            if (toks[i].kind == Tok::Punct && s[toks[i].begin] == QLatin1Char(')'))
                --d;
            sig.push_back(i);
            depth.push_back(d);
            if (toks[i].kind == Tok::Punct && s[toks[i].begin] == QLatin1Char('('))
                ++d;
        }
        nSig = int(sig.size());
    }

    // Refers to the caller's text, which must outlive the Statement; the tokens hold only offsets
    // into it.
    const QString& s;
    const std::vector<Token> toks;
    std::vector<int> sig;
    std::vector<int> depth;
    int nSig = 0;

    // Takes an index into toks, not a k; callers holding a k pass sig[k].
    QString text(int tokIndex) const { return s.mid(toks[tokIndex].begin, toks[tokIndex].end - toks[tokIndex].begin); }
    bool kw(int k, const char* keyword) const { return k >= 0 && k < nSig && isKeyword(s, toks[sig[k]], keyword); }
    bool punct(int k, char c) const
    {
        return k >= 0 && k < nSig && toks[sig[k]].kind == Tok::Punct && s[toks[sig[k]].begin] == QLatin1Char(c);
    }
    // The one question without a range check: k must be a valid index, which callers test first.
    Tok kindAt(int k) const { return toks[sig[k]].kind; }
    bool isNameLike(int k) const
    {
        return k >= 0 && k < nSig &&
               (kindAt(k) == Tok::Name || (kindAt(k) == Tok::Word && !isStructuralKeyword(s, toks[sig[k]])));
    }
    bool isArith(int k) const
    {
        return punct(k, '+') || punct(k, '-') || punct(k, '*') || punct(k, '/') || punct(k, '\\') || punct(k, '^') ||
               kw(k, "MOD");
    }
    // Whether a value can end at k. operandStart uses it to tell a sign from an operator: + or -
    // after such a token is an operator.
    bool endsPrimary(int k) const
    {
        return k >= 0 && k < nSig &&
               (isNameLike(k) || kindAt(k) == Tok::String || kindAt(k) == Tok::Number || kindAt(k) == Tok::Date ||
                punct(k, ')'));
    }
    int matchingClose(int open) const
    {
        for (int m = open + 1; m < nSig; ++m)
            if (depth[m] == depth[open] && punct(m, ')'))
                return m;
        return -1;
    }
    int matchingOpen(int close) const
    {
        for (int m = close - 1; m >= 0; --m)
            if (depth[m] == depth[close] && punct(m, '('))
                return m;
        return -1;
    }
    // The last token of the primary that begins at k, or -1.
    int primaryEnd(int k) const
    {
        if (k < 0 || k >= nSig)
            return -1;
        if (kindAt(k) == Tok::String || kindAt(k) == Tok::Number || kindAt(k) == Tok::Date)
            return k;
        if (punct(k, '('))
            return matchingClose(k);
        if (!isNameLike(k))
            return -1;
        // Only a plain word followed by a bracket is a call; it reaches to its closing bracket, or
        // gives -1 if that is absent.
        if (kindAt(k) == Tok::Word && punct(k + 1, '('))
            return matchingClose(k + 1);
        // Takes a qualified name such as t.[a b] as one primary, two tokens at a time.
        while (punct(k + 1, '.') && isNameLike(k + 2))
            k += 2;
        return k;
    }
    // The first token of the primary that ends at k, or -1.
    int primaryStart(int k) const
    {
        if (k < 0 || k >= nSig)
            return -1;
        if (kindAt(k) == Tok::String || kindAt(k) == Tok::Number || kindAt(k) == Tok::Date)
            return k;
        if (punct(k, ')')) {
            const int open = matchingOpen(k);
            // Includes the function name before the bracket, so a call opened here lands before f
            // in f(a) and not between f and its arguments. A structural keyword before the
            // bracket, as in WHERE (a), is left out.
            return open > 0 && kindAt(open - 1) == Tok::Word && isNameLike(open - 1) ? open - 1 : open;
        }
        if (!isNameLike(k))
            return -1;
        while (punct(k - 1, '.') && isNameLike(k - 2))
            k -= 2;
        return k;
    }
    // The last token of the operand (a sum or product of primaries) that begins at k, or -1.
    int operandEnd(int k) const
    {
        // Signs before the first primary belong to the operand.
        while (punct(k, '+') || punct(k, '-'))
            ++k;
        int end = primaryEnd(k);
        while (end >= 0 && isArith(end + 1)) {
            int next = end + 2;
            while (punct(next, '+') || punct(next, '-'))
                ++next;
            // If no primary follows the operator, the operand ends before it, at the last complete
            // primary.
            const int e = primaryEnd(next);
            if (e < 0)
                break;
            end = e;
        }
        return end;
    }
    // The first token of the operand that ends at k, or -1.
    int operandStart(int k) const
    {
        int start = primaryStart(k);
        while (start >= 0) {
            // In a - -b, going back from b, the second minus follows another operator and is a
            // sign, while the first follows a and is an operator. At the start of the statement
            // start - 2 is out of range, which also makes it a sign.
            while ((punct(start - 1, '+') || punct(start - 1, '-')) && !endsPrimary(start - 2))
                --start; // a sign
            if (!isArith(start - 1) || !endsPrimary(start - 2))
                break;
            const int st = primaryStart(start - 2);
            if (st < 0)
                break;
            start = st;
        }
        return start;
    }
};

// Where the statement ends (a trailing ';' is not part of it), as a
// significant index; more than one statement sets multi.
int statementEnd(const Statement& st, bool& multi)
{
    multi = false;
    for (int k = 0; k < st.nSig; ++k) {
        // A ; inside brackets does not count, and blanks after the ; do not make a second
        // statement because they are not in sig.
        if (st.depth[k] == 0 && st.punct(k, ';')) {
            if (k + 1 < st.nSig)
                multi = true;
            return k;
        }
    }
    return st.nSig;
}

// TOP n right after SELECT [DISTINCT]: the index of TOP (or -1) and n.
int topClause(const Statement& st, int endSig, QString& count)
{
    if (!st.kw(0, "SELECT"))
        return -1;
    int k = 1;
    if (st.kw(k, "DISTINCT") || st.kw(k, "DISTINCTROW") || st.kw(k, "ALL"))
        ++k;
    // TOP n PERCENT is not a number of rows, so it is not turned into a LIMIT.
    if (st.kw(k, "TOP") && k + 1 < endSig && st.kindAt(k + 1) == Tok::Number && !st.kw(k + 2, "PERCENT")) {
        count = st.text(st.sig[k + 1]);
        return k;
    }
    return -1;
}

// A selection from one table: SELECT cols FROM t [alias] [WHERE ...] [ORDER
// BY ...]. Sets the result's table and simpleSelect, and the indices of FROM
// and ORDER (-1 where there is none).
void simpleSelection(const Statement& st, int endSig, SqlTranslation& result, int& fromSig, int& orderSig)
{
    // With the rowid added to the columns no two rows would be equal, and DISTINCT would lose its
    // effect.
    if (!st.kw(0, "SELECT") || st.kw(1, "DISTINCT") || st.kw(1, "DISTINCTROW"))
        return;
    bool simple = true;
    for (int k = 1; k < endSig; ++k) {
        // Skips subqueries and function arguments, so a FROM inside brackets is not taken for the
        // statement's own.
        if (st.depth[k] != 0)
            continue;
        if (st.kw(k, "FROM")) {
            fromSig = k;
            break;
        }
        // An aggregate yields rows that stand for no single table row, so no rowid belongs to
        // them. The bracket is required, so a column named Count does not disqualify the
        // selection.
        if (isAggregate(st.s, st.toks[st.sig[k]]) && st.punct(k + 1, '('))
            simple = false;
    }
    if (fromSig < 0 || fromSig + 1 >= endSig)
        simple = false;
    if (simple) {
        const Token& t = st.toks[st.sig[fromSig + 1]];
        if (t.kind != Tok::Name && t.kind != Tok::Word)
            simple = false;
        int k = fromSig + 2;
        if (simple && st.kw(k, "AS"))
            k += 2;
        else if (simple && k < endSig && st.kindAt(k) == Tok::Word && !st.kw(k, "WHERE") && !st.kw(k, "ORDER"))
            ++k; // alias
        // Anything else after the table and its alias means more than one table or another kind of
        // source. In FROM a, b the comma stops here; in FROM a INNER JOIN b, INNER passes as an
        // alias and JOIN stops here.
        if (simple && k < endSig && !st.kw(k, "WHERE") && !st.kw(k, "ORDER"))
            simple = false;
        for (; simple && k < endSig; ++k) {
            if (st.depth[k] != 0)
                continue;
            static const char* breakers[] = {"GROUP",     "HAVING", "UNION", "JOIN",
                                             "INTERSECT", "EXCEPT", "LIMIT", "WITH"};
            for (const char* b : breakers)
                if (st.kw(k, b))
                    simple = false;
            if (st.kw(k, "ORDER") && st.kw(k + 1, "BY"))
                orderSig = k;
        }
        if (simple) {
            QString name = st.text(st.sig[fromSig + 1]);
            // The table is reported without its brackets.
            if (t.kind == Tok::Name)
                name = name.mid(1, name.size() - 2);
            result.table = name;
        }
    }
    result.simpleSelect = simple;
}

// a & b & c -> VBCONCAT(VBCONCAT(a, b), c) COLLATE VBTEXT: & takes a single
// Null as empty text, and its result compares as text does. An operand is a
// sum or product of primaries, since & binds weaker than + - * / but
// stronger than comparisons. An & without operands is left to SQLite. What
// each token gets, by token index: calls opened before it, brackets closed
// after it, written as a comma, followed by the collation.
struct Concatenation {
    std::vector<int> callsBefore, closesAfter;
    std::vector<bool> comma, collateAfter;
};

Concatenation concatenation(const Statement& st)
{
    // Sized by all tokens, blanks included, since the writing pass looks things up by token index.
    const std::size_t n = st.toks.size();
    Concatenation c{std::vector<int>(n, 0), std::vector<int>(n, 0), std::vector<bool>(n, false),
                    std::vector<bool>(n, false)};
    for (int k = 0; k < st.nSig; ++k) {
        // An & already marked as a comma was taken into the chain of an earlier one; starting
        // again from it would wrap the same operands twice.
        if (!st.punct(k, '&') || c.comma[st.sig[k]])
            continue;
        const int start = st.operandStart(k - 1);
        int end = st.operandEnd(k + 1);
        if (start < 0 || end < 0)
            continue;
        std::vector<int> ands{k}, ends{end};
        // Collects the whole chain at once. An & whose right side is no operand ends the chain and
        // stays unmarked, so writeToken gives it as ||.
        while (st.punct(end + 1, '&') && (end = st.operandEnd(end + 2)) >= 0) {
            // end has already moved to the next operand in the loop condition; the & itself sits
            // right after the previous operand's end.
            ands.push_back(ends.back() + 1);
            ends.push_back(end);
        }
        // Every call of the chain opens before its first operand, and one closes after each
        // further operand, which nests them to the left: for a & b & c two calls open before a,
        // one closes after b and one after c.
        c.callsBefore[st.sig[start]] += int(ands.size());
        for (int a : ands)
            c.comma[st.sig[a]] = true;
        for (int e : ends)
            ++c.closesAfter[st.sig[e]];
        // Set once, on the last operand, so the collation follows the outermost call and governs a
        // comparison with the whole result.
        c.collateAfter[st.sig[ends.back()]] = true;
    }
    return c;
}

// One token as SQLite takes it: date literals, LIKE patterns after LIKE,
// & as concatenation.
void writeToken(QString& out, const Statement& st, int i, const Concatenation& c, bool afterLike)
{
    const Token& t = st.toks[i];
    const QString& s = st.s;
    switch (t.kind) {
    case Tok::Date: out += dateLiteral(st.text(i)); break;
    case Tok::String:
        if (afterLike && s[t.begin] == QLatin1Char('\'')) {
            bool escaped = false;
            out += likePattern(st.text(i), &escaped);
            // The clause has to follow its pattern directly, and is written only if likePattern
            // escaped something.
            if (escaped)
                out += QStringLiteral(" ESCAPE '\\'");
        } else {
            out += st.text(i);
        }
        break;
    case Tok::Punct:
        if (c.comma[i])
            out += QLatin1Char(',');
        else if (s[t.begin] == QLatin1Char('&'))
            out += QStringLiteral("||");
        else
            out += s[t.begin];
        break;
    default: out += QStringView(s).mid(t.begin, t.end - t.begin);
    }
}

} // namespace

// SELECT TOP 5 a FROM t; becomes SELECT a ,rowid FROM t ORDER BY rowid LIMIT 5; with table set to
// t. More than one statement gets neither rowid nor LIMIT, but dates, LIKE patterns and & are
// still translated.
SqlTranslation translateJet(const QString& jetSql)
{
    const Statement st(jetSql);
    const std::vector<Token>& toks = st.toks;
    const std::vector<int>& sig = st.sig;

    bool multi = false;
    const int endSig = statementEnd(st, multi);
    QString topCount;
    const int topSig = multi ? -1 : topClause(st, endSig, topCount);
    SqlTranslation result;
    int fromSig = -1, orderSig = -1;
    if (!multi)
        simpleSelection(st, endSig, result, fromSig, orderSig);
    const Concatenation concat = concatenation(st);

    // Rebuild the statement token by token.
    QString out;
    out.reserve(jetSql.size() + 32);
    int sigPos = 0;
    bool afterLike = false;
    // The token index of the closing ;, or one past the last token. Additions at the end go before
    // the ; in the loop, or after the loop if there is none.
    const int endTok = endSig < int(sig.size()) ? sig[endSig] : int(toks.size());
    for (int i = 0; i < int(toks.size()); ++i) {
        const Token& t = toks[i];
        const bool significant = sigPos < int(sig.size()) && sig[sigPos] == i;
        // Blanks get -1; the tests below must not mistake that for a clause index of -1, hence the
        // checks of topSig and simpleSelect.
        const int k = significant ? sigPos : -1;
        if (significant)
            ++sigPos;

        // The rowid ends the sort order, as the only key or after the statement's own, so rows
        // with equal keys come in a fixed order. This must be written before LIMIT, as SQLite's
        // syntax demands.
        if (result.simpleSelect && i == endTok) {
            out += orderSig >= 0 ? QStringLiteral(",rowid") : QStringLiteral(" ORDER BY rowid");
        }
        if (!topCount.isEmpty() && i == endTok)
            out += QStringLiteral(" LIMIT ") + topCount;

        // The blank skipped along is not in sig, so sigPos still points to the next significant
        // token.
        if (k >= 0 && topSig >= 0 && (k == topSig || k == topSig + 1)) {
            // drop "TOP n" and the blanks after each
            if (i + 1 < int(toks.size()) && toks[i + 1].kind == Tok::Space)
                ++i;
            continue;
        }
        // Makes the rowid the last column, after all the statement selects itself.
        if (result.simpleSelect && k == fromSig) {
            // the blank before FROM is already written
            out += QStringLiteral(",rowid ");
        }

        // The order around a token matters: calls open before it, then come its text, the closing
        // brackets and last the collation, which would otherwise apply to the last argument only.
        for (int c = 0; c < concat.callsBefore[i]; ++c)
            out += QLatin1String(kConcatFunction) + QLatin1Char('(');
        writeToken(out, st, i, concat, afterLike);
        out += QString(concat.closesAfter[i], QLatin1Char(')'));
        if (concat.collateAfter[i])
            out += QStringLiteral(" COLLATE ") + QLatin1String(kTextCollation);
        // Blanks leave the flag alone, so a pattern is recognised however many blanks separate it
        // from LIKE.
        if (significant)
            afterLike = isKeyword(jetSql, t, "LIKE");
    }
    // The same two additions for a statement without a closing ;, where the loop never reaches
    // endTok.
    if (result.simpleSelect && endTok == int(toks.size()))
        out += orderSig >= 0 ? QStringLiteral(",rowid") : QStringLiteral(" ORDER BY rowid");
    if (!topCount.isEmpty() && endTok == int(toks.size()))
        out += QStringLiteral(" LIMIT ") + topCount;
    result.sql = out;
    return result;
}

} // namespace db
