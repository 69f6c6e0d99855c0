#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

namespace vb {

enum class VType { Empty, Null, Boolean, Integer, Long, Single, Double, Date, String, Array };

class Variant;
using VariantList = QList<Variant>;

// The value type of the system: Empty, Null, the numeric types, dates
// (days since 30 Dec 1899), text and a one-dimensional list.
class Variant {
public:
    Variant() = default; // Empty
    Variant(bool b) : type_(VType::Boolean) { n_.b = b; }
    Variant(int16_t i) : type_(VType::Integer) { n_.i = i; }
    Variant(int32_t l) : type_(VType::Long) { n_.l = l; }
    Variant(float f) : type_(VType::Single) { n_.f = f; }
    Variant(double d) : type_(VType::Double) { n_.d = d; }
    Variant(const QString& s) : type_(VType::String), s_(s) {}
    Variant(const char* s) : type_(VType::String), s_(QString::fromUtf8(s)) {}
    Variant(const VariantList& list);

    static Variant null()
    {
        Variant v;
        v.type_ = VType::Null;
        return v;
    }
    static Variant date(double days)
    {
        Variant v;
        v.type_ = VType::Date;
        v.n_.d = days;
        return v;
    }

    VType type() const { return type_; }
    bool isEmpty() const { return type_ == VType::Empty; }
    bool isNull() const { return type_ == VType::Null; }
    bool isString() const { return type_ == VType::String; }
    bool isArray() const { return type_ == VType::Array; }
    bool isNumber() const; // a numeric, Boolean or date value (not text)

    // Conversions as the system's run time does them; they throw RuntimeError
    // (6 overflow, 13 type mismatch, 94 invalid use of Null).
    int16_t toInteger() const; // rounds halves to even
    int32_t toLong() const;    // rounds halves to even
    float toSingle() const;
    double toDouble() const;
    bool toBool() const;
    QString toString() const; // numbers with the locale's decimal separator
    double toDate() const;

    // Raw access without conversion (valid for the matching type only).
    const QString& stringRef() const { return s_; }
    const VariantList& list() const;
    VariantList& list();

    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }

    QString debugString() const; // type and value, for test messages

private:
    VType type_ = VType::Empty;
    union {
        bool b;
        int16_t i;
        int32_t l;
        float f;
        double d;
    } n_{};
    QString s_;
    std::shared_ptr<VariantList> list_;
};

// Free conversion functions in the system's style.
inline int16_t CInt(const Variant& v) { return v.toInteger(); }
inline int32_t CLng(const Variant& v) { return v.toLong(); }
inline float CSng(const Variant& v) { return v.toSingle(); }
inline double CDbl(const Variant& v) { return v.toDouble(); }
inline bool CBool(const Variant& v) { return v.toBool(); }
inline QString CStr(const Variant& v) { return v.toString(); }
inline double CDate(const Variant& v) { return v.toDate(); }

// Rounds to the nearest integer, halves to the even neighbour.
double roundHalfEven(double x);
// Rounds to n decimals, halves to even (as the run time's Round does).
double roundTo(double x, int decimals);

// A text that converts to a number in the current locale.
bool isNumeric(const Variant& v);

// Text to number with the locale's decimal separator ('.' is accepted too);
// leading/trailing blanks are ignored. Returns false on anything else.
bool parseNumber(const QString& text, double* out);
// Number to text: up to 15 significant digits (7 for Single), the locale's
// decimal separator, exponent form like "1E+16" as the run time writes it.
QString numberToText(double value, int significantDigits = 15);
// A stored value as an edit field or grid cell shows it: a Single or Double
// with as many digits beyond the usual 7 or 15 as it takes to read back as
// exactly that value, so that saving what is shown never changes what was
// stored; anything else as toString().
QString editText(const Variant& v);

// Decimal separator used by conversions; set from the locale at start-up.
void setDecimalSeparator(QChar sep);
QChar decimalSeparator();

// Dates: days since 30 December 1899; time of day as the fraction.
double dateSerial(int year, int month, int day);
double timeSerial(int hour, int minute, int second);
void dateParts(double date, int* year, int* month, int* day, int* hour = nullptr, int* minute = nullptr,
               int* second = nullptr);
bool parseDate(const QString& text, double* out);
QString dateToText(double date);

} // namespace vb
