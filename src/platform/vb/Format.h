#pragma once

#include <QString>

namespace vb {

// The run time's Format of a value given as text, with a pattern:
// - number patterns ("0", "0.000", "#0", "#0.00#", "#,##0.0"): 0 a digit
//   always shown, # a digit shown when significant, the point the locale's
//   decimal separator, a comma in the whole part groups thousands; halves
//   round away from zero;
// - date and time patterns (d, dd, ddd, dddd, m, mm, mmm, mmmm, yy, yyyy,
//   h, hh, n, nn, s, ss; m after h or before s means minutes; "/" the
//   locale's date separator, ":" the time separator) and the named patterns
//   "General Date", "Short Date", "Long Date", "Short Time", "Long Time";
// - characters after a backslash and text in double quotes stand as they are.
// A text that is neither a number nor a date for the pattern, and an empty
// pattern, give the text unchanged.
QString Format(const QString& text, const QString& pattern);
// The same for a number.
QString Format(double value, const QString& pattern);

// Reads a date or a time as parseDate does; the common forms d.M.yyyy,
// d/M/yyyy and H:mm[:ss] are read directly (grids read thousands of them).
bool readDate(const QString& text, double* out);

// Whether a pattern formats dates and times rather than numbers.
bool isDatePattern(const QString& pattern);

} // namespace vb
