// Refresh (numbering, formats, elapsed time) and the row filter.

#include "grid/clsFLX.h"

#include "grid/clsFLX_p.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/vb/Format.h"

#include <cmath>
#include <vector>

namespace {

using vb::readDate;

// Takes the time of day from the fraction alone and drops its sign, so -1.25 and 1.25 both give
// 0.25 * 86400 = 21600 seconds. Rounding to a whole second absorbs the binary error of the
// fraction.
long long secondsOfDay(double value)
{
    const double frac = std::fabs(value - std::trunc(value));
    return std::llround(frac * 86400.0);
}

// The small allowance lifts a value that landed just under a whole day: 44999.9999999999 counts as
// day 45000, not 44999.
long long dayOf(double value) { return (long long)std::floor(value + 1e-9); }

} // namespace

// A pair counts only if both of its texts can be read; one unreadable date drops both dates and
// leaves the times to decide. With both pairs, the day count bridges midnight: 23:00 to 01:00 on
// the next day is 86400 + 3600 - 82800 = 7200. With times alone the same pair gives -79200. With
// neither pair the result is 0.
float clsFLX::ZEITDIFFERENZ(const QString& DATUM1, const QString& ZEIT1, const QString& DATUM2, const QString& ZEIT2)
{
    double d1 = 0, d2 = 0, t1 = 0, t2 = 0;
    const bool dates = readDate(DATUM1, &d1) && readDate(DATUM2, &d2);
    const bool times = readDate(ZEIT1, &t1) && readDate(ZEIT2, &t2);
    if (dates) {
        const long long days = dayOf(d2) - dayOf(d1);
        if (times)
            return float(86400.0 * double(days) + double(secondsOfDay(t2)) - double(secondsOfDay(t1)));
        return float(days);
    }
    if (times)
        return float(std::llround((t2 - t1) * 86400.0));
    return 0.0f;
}

// Works in a fixed order: numbering, then the column formats, then the elapsed times, which are
// read back from the texts just formatted. A date or time pattern must therefore yield text that
// readDate still understands. Drawing is off meanwhile and returns to the caller's setting at the
// end.
void clsFLX::AKTUALISIEREN()
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / Aktulisieren"));
    if (!flx_)
        return;
    const bool redraw = grid()->Redraw();
    grid()->setRedraw(false);
    g([&] { NUMMERIEREN(); });
    const int rows = grid()->Rows(), fixed = grid()->FixedRows();
    for (int c = 0; c < grid()->Cols() && !g.cancelled(); ++c)
        g([&] {
            const QString pattern = grid::elementText(lformat_, c);
            if (pattern.isEmpty())
                return;
            for (int r = fixed; r < rows; ++r) {
                const QString t = grid()->TextMatrix(r, c);
                if (!t.isEmpty())
                    grid()->setTextMatrix(r, c, vb::Format(t, pattern));
            }
        });
    const int dateCol = typCol_[4], timeCol = typCol_[5], elapsedCol = typCol_[6];
    if (elapsedCol >= 0 && rows > fixed && !g.cancelled()) {
        // The first data row is the zero point, so the loop below starts one row later.
        g([&] { grid()->setTextMatrix(fixed, elapsedCol, QStringLiteral("0")); });
        QString pattern;
        g([&] { pattern = grid::elementText(lformat_, elapsedCol); });
        auto text = [&](int r, int c) { return c >= 0 ? grid()->TextMatrix(r, c) : QString(); };
        for (int z = fixed + 1; z < rows && !g.cancelled(); ++z)
            g([&] {
                // Picks the row to measure from. A negative det_ keeps the row directly above, and
                // 0 takes row 1. A positive det_ names a grouping column: the search goes up to
                // the nearest row with a different text there. With "A" in rows 1 to 3 and "B" in
                // rows 4 to 6, row 6 is measured from row 3. Row 2 meets only the heading in row
                // 0, which is replaced by row 1.
                int r = z - 1;
                if (det_ == 0) {
                    r = 1;
                } else if (det_ > 0) {
                    const QString own = grid()->TextMatrix(z, det_);
                    r = 1;
                    for (int i = z - 1; i >= 0; --i)
                        if (grid()->TextMatrix(i, det_) != own) {
                            r = i == 0 ? 1 : i;
                            break;
                        }
                }
                const QString dz = text(z, dateCol), tz = text(z, timeCol);
                // A row with neither date nor time keeps whatever its elapsed cell already holds.
                if (dz.isEmpty() && tz.isEmpty())
                    return;
                const QString dr = text(r, dateCol), tr = text(r, timeCol);
                float t = 0;
                if (dateCol >= 0 && timeCol >= 0) {
                    // Two dates with a time missing on either row: the
                    // missing time counts as midnight, so the value stays
                    // in minutes like every other row of the column.
                    double a = 0, b = 0;
                    // Example: from 22:00 on one day to the next day without a time gives 86400 +
                    // 0 - 79200 = 7200 seconds, shown as 120. If either date is unreadable, the
                    // times stay as they are.
                    QString t1 = tr, t2 = tz;
                    if (readDate(dr, &a) && readDate(dz, &b)) {
                        if (!readDate(t1, &a))
                            t1 = QStringLiteral("00:00:00");
                        if (!readDate(t2, &b))
                            t2 = QStringLiteral("00:00:00");
                    }
                    t = ZEITDIFFERENZ(dr, t1, dz, t2) / 60.0f;
                } else if (timeCol >= 0) {
                    t = ZEITDIFFERENZ(QString(), tr, QString(), tz) / 60.0f;
                } else {
                    // Dates alone give whole days, so this branch does not divide by 60.
                    t = ZEITDIFFERENZ(dr, QString(), dz, QString());
                }
                grid()->setTextMatrix(z, elapsedCol,
                                      pattern.isEmpty() ? vb::numberToText(t, 7) : vb::Format(t, pattern));
            });
    }
    grid()->setRedraw(redraw);
}

void clsFLX::ZEILENFILTER()
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / Zeilenfilter"));
    if (!flx_ || !grid()->Enabled())
        return;
    const QString title = QStringLiteral("Zeilenfilter");
    const QString msgTitle = QStringLiteral("MSFlexGrid / Zeilenfilter");
    const int style = ui::vbOKCancel | ui::vbExclamation;
    // Asks until the answer is a whole row number in range (min..), or the
    // user cancels the message.
    auto ask = [&](const QString& prompt, long long preset, const QString& message, long long* out) {
        for (;;) {
            const QString answer = ui::InputBox(prompt, title, QString::number(preset));
            double d = 0;
            // The limit keeps the later casts to int in range. Fractions are rounded down, so 2.7
            // becomes 2; whether the row exists in the grid is not checked here.
            if (vb::parseNumber(answer, &d) && std::fabs(d) < 2147483647.0) {
                *out = (long long)std::floor(d);
                return true;
            }
            if (ui::MsgBox(message, style, msgTitle) != ui::vbOK)
                return false;
        }
    };
    long long first = 0, last = 0, count = 0, step = 0;
    if (!ask(QStringLiteral("Erste Zeile: "), 1, QStringLiteral("Ungültige Angabe für die Nummer der ersten Zeile!"),
             &first))
        return;
    if (!ask(QStringLiteral("Letzte Zeile: "), grid()->Rows() - 1,
             QStringLiteral("Ungültige Angabe für die Nummer der letzten Zeile!"), &last))
        return;
    const QString countMessage = QStringLiteral("Ungültige Angabe für die reduzierte Zeilenanzahl!");
    for (;;) {
        if (!ask(QStringLiteral("Reduzierte Zeilenanzahl: "), last - first + 1, countMessage, &count))
            return;
        if (count >= 1) {
            // The count is a target, not a promise: rows 1 to 100 with 40 wanted give 99 / 40 =
            // 2.475, so step 2 and 50 rows stay. A step of 0 comes from a count far above the span
            // and is asked again, since the loop below divides by it.
            step = (long long)vb::roundHalfEven(double(last - first) / double(count));
            if (step != 0)
                break;
        }
        if (ui::MsgBox(countMessage, style, msgTitle) != ui::vbOK)
            return;
    }
    // From the last row up, so that the rows still to visit keep their
    // numbers; the first row and every step-th row after it stay.
    const bool redraw = grid()->Redraw();
    grid()->setRedraw(false);
    // Rows inside the grid go in one pass; a row outside it is refused by
    // the grid, reported and skipped.
    std::vector<int> drop;
    auto flush = [&] {
        g([&] { grid()->RemoveItems(drop); });
        drop.clear();
    };
    for (long long z = last; z >= first && !g.cancelled(); --z) {
        if ((z - first) % step == 0)
            continue;
        if (z >= grid()->FixedRows() && z < grid()->Rows()) {
            drop.push_back(int(z));
            continue;
        }
        // The collected rows have higher numbers and must go first, before a single removal could
        // shift them. Rows past the end need no flush, because they are visited before any row is
        // collected.
        if (z < grid()->FixedRows())
            flush();
        g([&] { grid()->RemoveItem(int(z)); });
    }
    // After a cancel the rows still collected stay in the grid.
    if (!g.cancelled())
        flush();
    grid()->setRedraw(redraw);
    if (g.cancelled())
        return;
    // Elapsed times depend on neighbouring rows, so they are worked out again once rows are gone.
    g([&] { AKTUALISIEREN(); });
    g([&] { NUMMERIEREN(); });
}
