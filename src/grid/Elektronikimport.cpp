/*
 * Imports the text file of a device into a grid. importiereElektronikdatei reads a preset from two
 * database tables, loads the file and runs Import over it: lesen chooses one of three layouts by
 * the separators the preset has and writes the trimmed text into cells, then nachbearbeiten
 * strips, reformats and scales the rows from startZeile on. The grid is reached through
 * ImportZiel, whose row count can run behind the grid's real size until fertig trims it. Faults
 * inside are raised as run-time errors and become a false result in the outer function.
 */
#include "grid/Elektronikimport.h"

#include "data/clsDATEN.h"
#include "platform/sys/Files.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/FontObject.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "platform/vb/Variant.h"

#include <QDir>
#include <QStringView>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace grid {

// ---- the flex grid as target --------------------------------------------------------------

FlexGridZiel::FlexGridZiel(ui::FlexGrid& grid, QStringList keys, int dateColumn, int timeColumn)
    : grid_(grid), keys_(std::move(keys)), date_(dateColumn), time_(timeColumn), rows_(grid.Rows())
{
}

int FlexGridZiel::rows() const { return rows_; }

void FlexGridZiel::addRow()
{
    // The grid grows in blocks, not row by row, while rows_ keeps the count really in use: 2 rows
    // grow to 66, 1000 to 2000, and beyond 65536 a block adds 65536.
    if (rows_ >= grid_.Rows())
        grid_.setRows(rows_ + std::clamp(rows_, 64, 65536));
    ++rows_;
}

void FlexGridZiel::fertig()
{
    // Cuts off the spare rows. It may be called in the middle of an import, since the next addRow
    // grows the grid again.
    if (grid_.Rows() > rows_)
        grid_.setRows(rows_);
}
QString FlexGridZiel::cell(int r, int c) const { return grid_.TextMatrix(r, c); }
void FlexGridZiel::setCell(int r, int c, const QString& text) { grid_.setTextMatrix(r, c, text); }

int FlexGridZiel::columnByKey(const QString& key) const
{
    // Searched from the end, so of two equal keys the last one wins. An unknown key gives column
    // 0, the same as a match on the first key.
    for (qsizetype i = keys_.size() - 1; i >= 0; --i)
        if (keys_.at(i) == key)
            return int(i);
    return 0;
}

// ---- numbers of the device ------------------------------------------------------------------

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Where the decimal mark of a device number stands (-1: none); false when the
// text is no device number.
bool parseDevice(QStringView text, double* value, qsizetype* markAt)
{
    // Accepts an optional sign, digits with at most one mark (dot or comma) and an optional
    // exponent, with blanks around. "5," and ",5" pass; "1.234,5" fails at its second mark and
    // "1e" for want of exponent digits.
    qsizetype i = 0;
    qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    while (n > i && text[n - 1].isSpace())
        --n;
    const qsizetype begin = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    qsizetype mark = -1;
    for (; i < n; ++i) {
        if (isDigit(text[i]))
            ++digits;
        else if ((text[i] == u'.' || text[i] == u',') && mark < 0)
            mark = i;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        qsizetype expDigits = 0;
        for (; i < n && isDigit(text[i]); ++i)
            ++expDigits;
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    if (value) {
        QByteArray ascii = text.mid(begin, n - begin).toLatin1();
        if (mark >= 0)
            ascii[mark - begin] = '.';
        bool ok = false;
        const double d = ascii.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return false;
        *value = d;
    }
    if (markAt)
        *markAt = mark;
    return true;
}

bool wholeNumber(QStringView s, int64_t* out)
{
    double d = 0;
    // Up to 9e15 a double holds whole numbers exactly, so the conversion loses nothing. "3,0"
    // counts as 3 and "1e3" as 1000.
    if (!parseDevice(s, &d, nullptr) || d != std::floor(d) || std::fabs(d) > 9e15)
        return false;
    *out = int64_t(d);
    return true;
}

} // namespace

bool geraetezahl(const QString& text, double* value) { return parseDevice(text, value, nullptr); }

// ---- the import -----------------------------------------------------------------------------

namespace {

const QString kTitel = QStringLiteral("MSFlexGrid / Importieren");

// The head of a preset. ZL is the number of lines in a cycle or of fields in a record; TZS
// separates fields, TZZ records. The header to skip is given by a count (KENZ1NR) or by a mark
// (KENZ1KZ), and the count wins if both are set. DATUM and UHRZEIT are templates for
// nachbearbeiten.
struct Vorgabe {
    int16_t ZL = 0;
    QString DATUM, UHRZEIT, KENZ1NR, KENZ1KZ, TZS, TZZ;
};

// One entry of a preset, tying a place in the file to a grid column. An entry without POSITION
// takes no value from the file, but its column is still post-processed.
struct Eintrag {
    QString SPALTE, PRAEFIX, SUFFIX, FORMAT;
    vb::Variant POSITION;
    float FAKTOR = 0;
    int spalte = 0;    // grid column
    bool wert = false; // takes a value
    // Counted from 0: the line within a cycle or the field within a record.
    int64_t position = 0;
};

// The device file as lines of text: code page 1252, a line ends at CR or CR LF.
// Lines are decoded one at a time, so memory stays at the file's size.
class Datei {
public:
    explicit Datei(QByteArray bytes) : bytes_(std::move(bytes)) {}

    bool amEnde() const { return at_ >= bytes_.size(); }
    // The next line; valid until the next call.
    QStringView zeile()
    {
        static const std::array<char16_t, 256> table = [] {
            std::array<char16_t, 256> t{};
            for (int i = 0; i < 256; ++i)
                t[i] = ui::cp1252Char(i).unicode();
            return t;
        }();
        const qsizetype ende = zeilenende();
        const qsizetype n = ende - at_;
        zeile_.resize(n);
        QChar* out = zeile_.data();
        const auto* in = reinterpret_cast<const unsigned char*>(bytes_.constData()) + at_;
        for (qsizetype i = 0; i < n; ++i)
            out[i] = QChar(table[in[i]]);
        weiter(ende);
        return QStringView(zeile_);
    }
    // The number in the file (from 1) of the line read last.
    qsizetype nummer() const { return nummer_; }
    void ueberspringen(int64_t n)
    {
        // Steps over lines without decoding them and stops at the end of the file, so a header
        // count that is too large leaves nothing to read.
        for (; n > 0 && !amEnde(); --n)
            weiter(zeilenende());
    }

private:
    qsizetype zeilenende() const
    {
        // The length would wrap around if at_ were past the end, so amEnde has to be asked before
        // each line.
        const void* cr = std::memchr(bytes_.constData() + at_, '\r', size_t(bytes_.size() - at_));
        return cr ? static_cast<const char*>(cr) - bytes_.constData() : bytes_.size();
    }
    void weiter(qsizetype ende)
    {
        // After a last line without CR at_ ends one past the size, which is why amEnde tests with
        // >=.
        at_ = ende + 1;
        if (at_ < bytes_.size() && bytes_.at(at_) == '\n')
            ++at_;
        ++nummer_;
    }

    QByteArray bytes_;
    QString zeile_;
    qsizetype at_ = 0;
    qsizetype nummer_ = 0;
};

// Text a device writes holds no control characters but the tab; anything else
// is binary or broken (a lone LF included, since lines end at CR).
bool unlesbar(QStringView s)
{
    // Judged after decoding: the euro sign, a byte above 0x7F in the file, is U+20AC by now and
    // passes.
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || (u >= 0x7F && u < 0xA0))
            return true;
    }
    return false;
}

QString ersetzeTrenner(QString s)
{
    // Lets a preset name a blank or a tab by placeholder, also inside a longer separator:
    // ";<BLANK>" becomes a semicolon and a blank.
    s.replace(QLatin1String("<BLANK>"), QLatin1String(" "));
    s.replace(QLatin1String("<TAB>"), QLatin1String("\t"));
    return s;
}

// KENZ1NR: a whole number of header units, or a run-time error.
int64_t kopfLaenge(const QString& KENZ1NR)
{
    // The unit depends on the layout: cycles in zyklen, lines in datensatzZeilen, record
    // separators in eineZeile. Capped at INT32_MAX, the product with a 16-bit ZL still fits into
    // 64 bits.
    int64_t n = 0;
    if (!wholeNumber(KENZ1NR, &n))
        vb::raise(vb::errTypeMismatch);
    if (n < 0)
        vb::raise(vb::errInvalidCall);
    // No readable file has a longer header; keeps the line count in range.
    return std::min<int64_t>(n, INT32_MAX);
}

// One run over one file. lesen comes before nachbearbeiten, because it sets startZeile, the first
// row that belongs to this import. The preset and the target are held by reference and must
// outlive the object.
class Import {
public:
    Import(const Vorgabe& v, std::vector<Eintrag> e, ImportZiel& z) : V(v), E(std::move(e)), Z(z) {}

    bool lesen(Datei& d);
    void nachbearbeiten();
    // The lines (or, in the single-line layout, records) skipped as unreadable.
    void unlesbareMelden() const;

    int startZeile = 1;

private:
    bool zyklen(Datei& d);
    bool datensatzZeilen(Datei& d);
    bool eineZeile(Datei& d);
    // One record of the record layouts into row; false: damaged (no fields).
    bool datensatz(QStringView s, int row);
    void schreiben(int row, int col, QStringView text)
    {
        // Rows come into being only when a value is written to them, so a cycle or record that
        // delivers no value adds none.
        while (row >= Z.rows())
            Z.addRow();
        Z.setCell(row, col, text.toString());
    }
    // The cycle and record checks ask once per file: OK goes on and passes
    // over every later fault without asking, Cancel ends the import.
    bool fragen(const QString& text);
    void vorlage(int col, const QString& tmpl, const char* a, const char* b, const char* c, const char* lang,
                 QChar join, const QString& meldung);

    const Vorgabe& V;
    std::vector<Eintrag> E;
    ImportZiel& Z;
    std::vector<qsizetype> unlesbar_;
    bool gefragt_ = false;
    qsizetype uebergangen_ = 0; // faults passed over after the question
    bool datensaetze_ = false;  // unreadable items are records, not lines
};

bool Import::fragen(const QString& text)
{
    // The first fault is the only one that asks; later ones are counted for unlesbareMelden and
    // answered as if OK had been chosen.
    if (gefragt_) {
        ++uebergangen_;
        return true;
    }
    gefragt_ = true;
    // The grid shows the rows read so far while the box asks.
    Z.fertig();
    const QString wahl =
        vb::text(QStringLiteral("OK: weiterlesen und weitere Fehler dieser Datei ohne Nachfrage übergehen; "
                                "Abbrechen: Import beenden."),
                 QStringLiteral("OK: read on and pass over any further fault of this file without asking; "
                                "Cancel: end the import."));
    return ui::MsgBox(text + QStringLiteral("\n\n") + wahl, ui::vbOKCancel | ui::vbExclamation, kTitel) != ui::vbCancel;
}

bool Import::lesen(Datei& d)
{
    // No field separator means one value per line; with TZS alone each line is a record, and with
    // TZZ as well the records share a single line. The cycle layout starts writing on the last row
    // there is.
    if (V.TZS.isEmpty()) {
        startZeile = Z.rows() - 1;
        return zyklen(d);
    }
    // With 2 rows writing starts in row 1, which exists already; with 10 rows it starts in a new
    // row 10.
    startZeile = Z.rows() == 2 ? 1 : Z.rows();
    return V.TZZ.isEmpty() ? datensatzZeilen(d) : eineZeile(d);
}

// One value per line in cycles of ZL lines: position 0 holds ZL - 1, position 1
// the cycle number.
bool Import::zyklen(Datei& d)
{
    const int64_t zl = V.ZL;
    if (zl < 1)
        vb::raise(vb::errDivisionByZero);
    // pos is the place of the next line in its cycle, erwartet the number that cycle should carry.
    // Both must agree with the header skipped below, or the first cycle would look damaged.
    int64_t pos = 0;
    int64_t erwartet = 0;
    if (!V.KENZ1NR.isEmpty()) {
        erwartet = kopfLaenge(V.KENZ1NR);
        d.ueberspringen(erwartet * zl);
    } else if (!V.KENZ1KZ.isEmpty()) {
        int64_t m = 0;
        bool gefunden = false;
        while (!d.amEnde()) {
            if (d.zeile().trimmed() == V.KENZ1KZ) {
                gefunden = true;
                break;
            }
            ++m;
        }
        // A mark that never comes is no error: the import ends with no rows and without a box.
        if (!gefunden)
            return true;
        erwartet = m / zl;
        pos = m % zl + 1;
        if (pos == zl) {
            pos = 0;
            ++erwartet;
        }
    }

    // SucheNull skips lines until one holds ZL - 1, the opening of a cycle. NachNull covers the
    // cycle number after it: a jump there stems from the damage already reported and does not ask
    // again. Then Normal returns.
    enum class Zustand { Normal, SucheNull, NachNull };
    Zustand zustand = Zustand::Normal;
    bool erster = true; // no cycle of this import complete yet
    int row = startZeile;
    while (!d.amEnde()) {
        const QStringView zeile = d.zeile();
        const bool kaputt = unlesbar(zeile);
        const QStringView t = zeile.trimmed();
        bool nehmen = !kaputt;
        int64_t n = 0;
        if (zustand == Zustand::SucheNull) {
            // Resynchronising: skip to the next line that opens a cycle.
            if (kaputt || !wholeNumber(t, &n) || n != zl - 1)
                continue;
            zustand = Zustand::NachNull;
            pos = 0;
        } else if (kaputt) {
            // The line is not written but still counts as a position, so the rest of the cycle
            // stays in step and only this value is missing.
            unlesbar_.push_back(d.nummer());
        } else if (pos == 0) {
            if (!wholeNumber(t, &n) || n != zl - 1) {
                // Before the first complete cycle the preset itself is suspected; later the
                // message names the cycle before the expected one.
                if (!fragen(erster ? QStringLiteral("Elektronikvorgaben passen nicht zur Struktur der Elektronikdatei!")
                                   : QStringLiteral("ZyklusNr. ") + QString::number(erwartet - 1) +
                                         QStringLiteral(" der Elektronikdatei ist beschädigt!")))
                    return false;
                ++erwartet;
                // The cycle before the damage is the broken one: the next whole
                // cycle takes its row, but never a row that was there before.
                if (row > startZeile)
                    --row;
                zustand = Zustand::SucheNull;
                continue;
            }
        } else if (pos == 1) {
            if (!wholeNumber(t, &n)) {
                // A garbled cycle number: taken as the expected one.
                unlesbar_.push_back(d.nummer());
                nehmen = false;
            } else if (n < erwartet) {
                // A number running backwards ends the whole import with a run-time error; the rows
                // written so far stay in the grid.
                vb::raise(vb::errInvalidCall);
            } else if (n > erwartet) {
                // If 7 is expected and 9 is read, the question names cycle 6 as the last one
                // present, and after OK counting goes on from 9. The missing cycles get no empty
                // rows.
                if (zustand == Zustand::Normal &&
                    !fragen(QStringLiteral("Es fehlen ein oder mehrere Zyklen nach ZyklusNr. ") +
                            QString::number(erwartet - 1) + QStringLiteral(" !")))
                    return false;
                erwartet = n;
            }
        }
        if (pos == 1)
            zustand = Zustand::Normal;
        // Several entries may name the same position; each gets the text in its own column.
        // Positions outside the cycle match no line.
        if (nehmen)
            for (const Eintrag& e : E)
                if (e.wert && e.position == pos)
                    schreiben(row, e.spalte, t);
        if (++pos >= zl) {
            pos = 0;
            ++row;
            ++erwartet;
            erster = false;
            // Needed for ZL 1, where position 1 never comes and the reset above would not happen.
            zustand = Zustand::Normal;
        }
    }
    return true;
}

bool Import::datensatz(QStringView s, int row)
{
    const int64_t zl = V.ZL;
    if (zl < 1)
        vb::raise(vb::errInvalidCall);
    // Fields 0 .. ZL - 2 end at a separator; the last runs to the end.
    std::vector<QStringView> felder;
    felder.reserve(size_t(std::min<int64_t>(zl, 64)));
    qsizetype start = 0;
    // ZL - 1 separators are required. With ZL 3 and ";" the text "12;7,5;3;x" gives "12", "7,5"
    // and "3;x". Too few separators return false before anything is written, so the caller can use
    // the row for the next record.
    for (int64_t k = 0; k + 1 < zl; ++k) {
        const qsizetype i = s.indexOf(V.TZS, start);
        if (i < 0)
            return false;
        felder.push_back(s.mid(start, i - start));
        start = i + V.TZS.size();
    }
    felder.push_back(s.mid(start));
    for (const Eintrag& e : E)
        if (e.wert && e.position >= 0 && e.position < int64_t(felder.size()))
            schreiben(row, e.spalte, felder[size_t(e.position)].trimmed());
    return true;
}

QString beschaedigt(int64_t nr)
{
    return QStringLiteral("ZyklusNr. ") + QString::number(nr) + QStringLiteral(" ist beschädigt!");
}

bool Import::datensatzZeilen(Datei& d)
{
    if (!V.KENZ1NR.isEmpty()) {
        d.ueberspringen(kopfLaenge(V.KENZ1NR));
    } else if (!V.KENZ1KZ.isEmpty()) {
        // The mark may stand anywhere in its line here, unlike in zyklen, and the whole line
        // belongs to the header. If it is missing, the search uses up the file and nothing is
        // imported.
        while (!d.amEnde())
            if (d.zeile().contains(V.KENZ1KZ))
                break;
    }
    // nr counts damaged and unreadable records too, so a message gives the place after the header;
    // row moves on for good records only, which leaves no gaps in the grid.
    int64_t nr = 0;
    int row = startZeile;
    for (; !d.amEnde(); ++nr) {
        const QStringView zeile = d.zeile();
        if (unlesbar(zeile)) {
            unlesbar_.push_back(d.nummer());
            continue;
        }
        if (!datensatz(zeile, row)) {
            if (!fragen(beschaedigt(nr)))
                return false;
            continue;
        }
        ++row;
    }
    return true;
}

bool Import::eineZeile(Datei& d)
{
    datensaetze_ = true;
    if (d.amEnde())
        return true;
    // Only the first line of the file is looked at; whatever follows its CR is ignored.
    const QStringView zeile = d.zeile();
    const QString& tzz = V.TZZ;
    qsizetype start = 0;
    int64_t nr = 0;
    if (!V.KENZ1NR.isEmpty()) {
        // With k = 2 and "#" in "a#b#c#d#" start lands behind the second separator, so c and d are
        // read and numbered 2 and 3. Fewer than k separators end the import with nothing read.
        const int64_t k = kopfLaenge(V.KENZ1NR);
        // Records start after the k-th separator; with k = 0 the line opens with one.
        start = tzz.size();
        qsizetype von = 0;
        for (int64_t i = 0; i < k; ++i) {
            const qsizetype at = zeile.indexOf(tzz, von);
            if (at < 0)
                return true;
            von = at + tzz.size();
            start = von;
        }
        nr = k;
    } else if (!V.KENZ1KZ.isEmpty()) {
        const qsizetype at = zeile.indexOf(V.KENZ1KZ);
        if (at < 0)
            return true;
        start = at + V.KENZ1KZ.size();
    } else {
        vb::raise(vb::errInvalidCall);
    }
    int row = startZeile;
    for (; start < zeile.size(); ++nr) {
        const qsizetype ende = zeile.indexOf(tzz, start + 1);
        // A record counts only when a separator closes it; text after the last separator is not
        // imported.
        if (ende < 0)
            break;
        const QStringView satz = zeile.mid(start, ende - start);
        start = ende + tzz.size();
        if (unlesbar(satz)) {
            unlesbar_.push_back(qsizetype(nr));
            continue;
        }
        if (!datensatz(satz, row)) {
            if (!fragen(beschaedigt(nr)))
                return false;
            continue;
        }
        ++row;
    }
    return true;
}

void Import::unlesbareMelden() const
{
    QStringList saetze;
    if (!unlesbar_.empty()) {
        QStringList nummern;
        // At most 20 numbers are listed, so that a badly damaged file does not blow up the box;
        // the total before them is complete.
        const size_t zeigen = std::min<size_t>(unlesbar_.size(), 20);
        for (size_t i = 0; i < zeigen; ++i)
            nummern << QString::number(unlesbar_[i]);
        QString liste = nummern.join(QStringLiteral(", "));
        if (unlesbar_.size() > zeigen)
            liste += QStringLiteral(", ...");
        const QString anzahl = QString::number(unlesbar_.size());
        saetze << anzahl +
                      (datensaetze_
                           ? vb::text(QStringLiteral(
                                          " unlesbare Datensätze der Elektronikdatei wurden übersprungen: Datensatz "),
                                      QStringLiteral(" unreadable records of the device file were skipped: record "))
                           : vb::text(
                                 QStringLiteral(" unlesbare Zeilen der Elektronikdatei wurden übersprungen: Zeile "),
                                 QStringLiteral(" unreadable lines of the device file were skipped: line "))) +
                      liste;
    }
    if (uebergangen_ > 0)
        saetze << QString::number(uebergangen_) +
                      vb::text(QStringLiteral(" weitere Fehler der Elektronikdatei wurden ohne Nachfrage übergangen."),
                               QStringLiteral(" further faults of the device file were passed over without asking."));
    if (!saetze.isEmpty())
        ui::MsgBox(saetze.join(QStringLiteral("\n\n")), ui::vbOKOnly | ui::vbExclamation, kTitel);
}

// Date or time: three two-character pieces taken where the template has them.
void Import::vorlage(int col, const QString& tmpl, const char* a, const char* b, const char* c, const char* lang,
                     QChar join, const QString& meldung)
{
    qsizetype p[3] = {tmpl.indexOf(QLatin1String(a)), tmpl.indexOf(QLatin1String(b)), -1};
    const qsizetype lang4 = lang ? tmpl.indexOf(QLatin1String(lang)) : -1;
    // Of a four-digit year the last two digits are taken. Template "JJJJ-MM-TT" gives the
    // positions 8, 5 and 0 + 2, which turns "2031-04-09" into "09.04.31".
    p[2] = lang4 >= 0 ? lang4 + 2 : tmpl.indexOf(QLatin1String(c));
    // A template that lacks a part leaves the column as it was read; the import itself goes on.
    if (p[0] < 0 || p[1] < 0 || p[2] < 0) {
        ui::MsgBox(meldung, ui::vbOKOnly | ui::vbExclamation, kTitel);
        return;
    }
    for (int r = startZeile; r < Z.rows(); ++r) {
        const QString s = Z.cell(r, col);
        Z.setCell(r, col, s.mid(p[0], 2) + join + s.mid(p[1], 2) + join + s.mid(p[2], 2));
    }
}

void Import::nachbearbeiten()
{
    // The order of the passes matters: prefixes and suffixes go first because the templates count
    // positions in the stripped text, then missing zeros and the decimal mark are put right, and
    // the factor comes last, on finished numbers.
    const int last = Z.rows();
    for (const Eintrag& e : E) {
        if (!e.PRAEFIX.isEmpty())
            for (int r = startZeile; r < last; ++r) {
                const QString s = Z.cell(r, e.spalte);
                // Only the length of the prefix is used, its text is not compared: "T=" cuts two
                // characters off any longer cell. A cell no longer than the prefix stays whole;
                // the suffix below works alike.
                if (s.size() > e.PRAEFIX.size())
                    Z.setCell(r, e.spalte, s.mid(e.PRAEFIX.size()));
            }
        if (!e.SUFFIX.isEmpty())
            for (int r = startZeile; r < last; ++r) {
                const QString s = Z.cell(r, e.spalte);
                if (s.size() > e.SUFFIX.size())
                    Z.setCell(r, e.spalte, s.chopped(e.SUFFIX.size()));
            }
    }
    if (!V.DATUM.isEmpty())
        vorlage(Z.dateColumn(), V.DATUM, "TT", "MM", "JJ", "JJJJ", u'.',
                QStringLiteral("Es wurde für diese Konfiguration ein ungültiges Datumsformat im Menü "
                               "Elektronikvorgaben eingegeben!"));
    if (!V.UHRZEIT.isEmpty())
        vorlage(Z.timeColumn(), V.UHRZEIT, "hh", "mm", "ss", nullptr, u':',
                QStringLiteral("Es wurde für diese Konfiguration ein ungültiges Zeitformat im Menü "
                               "Elektronikvorgaben eingegeben!"));
    for (const Eintrag& e : E)
        for (int r = startZeile; r < last; ++r) {
            const QString s = Z.cell(r, e.spalte);
            // "-,5" becomes "-0.5" and ".5" becomes "0.5"; the dot is provisional, the next pass
            // puts in the locale's mark.
            if (s.startsWith(QLatin1String("-.")) || s.startsWith(QLatin1String("-,")))
                Z.setCell(r, e.spalte, QStringLiteral("-0.") + s.mid(2));
            else if (s.startsWith(u'.') || s.startsWith(u','))
                Z.setCell(r, e.spalte, QStringLiteral("0.") + s.mid(1));
        }
    // Device numbers come with either mark; the grid shows the locale's.
    const QChar dez = vb::decimalSeparator();
    for (const Eintrag& e : E) {
        // A date or time cell such as "09.04" would pass for a number and have its dot replaced.
        if (e.spalte == Z.dateColumn() || e.spalte == Z.timeColumn())
            continue;
        for (int r = startZeile; r < last; ++r) {
            QString s = Z.cell(r, e.spalte);
            qsizetype mark = -1;
            if (parseDevice(s, nullptr, &mark) && mark >= 0 && s.at(mark) != dez) {
                s[mark] = dez;
                Z.setCell(r, e.spalte, s);
            }
        }
    }
    for (const Eintrag& e : E) {
        // A factor of 1 skips the pass altogether, so such values keep the digits of the file and
        // are not rounded.
        if (e.FAKTOR == 1.0f)
            continue;
        for (int r = startZeile; r < last; ++r) {
            const QString s = Z.cell(r, e.spalte);
            // A cell the file left empty (a cut-off last cycle) stays empty.
            if (s.trimmed().isEmpty())
                continue;
            double x = 0;
            // Other text in a column with a factor ends the import, although earlier columns and
            // rows have already been converted.
            if (!parseDevice(s, &x, nullptr))
                vb::raise(vb::errTypeMismatch);
            const float produkt = float(x) * e.FAKTOR;
            Z.setCell(r, e.spalte, vb::numberToText(double(float(vb::roundTo(produkt, 3))), 7));
        }
    }
}

// A device file is a text log of a few megabytes; this keeps memory and the
// grid's row count bounded whatever path is given.
constexpr qint64 kHoechstens = 32 * 1024 * 1024;

// The file's bytes; false (with a box) for what is no regular file or too
// large. A file that cannot be opened is a run-time error.
bool dateiLesen(const QString& DATEI, QByteArray& bytes)
{
    const QString name = QDir::toNativeSeparators(DATEI);
    switch (sys::readRegularFile(DATEI, kHoechstens, &bytes)) {
    case sys::ReadOutcome::Read: return true;
    case sys::ReadOutcome::Missing: vb::raise(vb::errFileNotFound);
    case sys::ReadOutcome::NotRegular:
        ui::MsgBox(
            vb::text(QStringLiteral("Die Elektronikdatei ") + name +
                         QStringLiteral(" ist keine gewöhnliche Datei (ein Gerät, eine Pipe oder ein Ordner) "
                                        "und wird nicht gelesen."),
                     QStringLiteral("The device file ") + name +
                         QStringLiteral(" is not a regular file (a device, a pipe or a folder) and is not read.")),
            ui::vbOKOnly | ui::vbExclamation, kTitel);
        return false;
    case sys::ReadOutcome::TooLarge:
        // Shifting by 20 bits turns bytes into megabytes: 33554432 becomes 32.
        ui::MsgBox(vb::text(QStringLiteral("Die Elektronikdatei ") + name +
                                QStringLiteral(" ist größer als %1 MB und wird nicht gelesen.").arg(kHoechstens >> 20),
                            QStringLiteral("The device file ") + name +
                                QStringLiteral(" is larger than %1 MB and is not read.").arg(kHoechstens >> 20)),
                   ui::vbOKOnly | ui::vbExclamation, kTitel);
        return false;
    }
    return false;
}

// The preset from the defaults database; false when the name is not there or
// an entry cannot be read.
bool vorgabeLesen(const QString& AKVK, Vorgabe& V, std::vector<Eintrag>& E)
{
    clsDATEN ve1;
    ve1.EBOV(true);
    ve1.ETABELLE(QStringLiteral("VELDRANO_VE1"));
    ve1.ESPID(QString());
    ve1.ESPK1(QStringLiteral("AKVK"));
    ve1.ESPK1W(AKVK);
    vb::Variant idk;
    ve1.DTVV(QStringLiteral("IDK"), idk);
    if (idk.isEmpty() || idk.isNull()) {
        ui::MsgBox(vb::text(QStringLiteral("Die Elektronikvorgabe \"") + AKVK +
                                QStringLiteral("\" gibt es nicht. Es wird nichts importiert."),
                            QStringLiteral("The device preset \"") + AKVK +
                                QStringLiteral("\" does not exist. Nothing is imported.")),
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("HINWEIS"));
        return false;
    }
    const int32_t IDK = idk.toLong();
    // The preset was found by its name; from here on the same object looks it up by IDK, so the
    // name key has to be cleared first.
    ve1.ESPK1(QString());
    ve1.ESPK1W(QString());
    ve1.ESPID(QStringLiteral("IDK"));
    ve1.ESPIDW(IDK);
    // A value that cannot be read gets the accessor's box and stays empty.
    ve1.DTVI(QStringLiteral("ZL"), V.ZL);
    ve1.DTVT(QStringLiteral("DATUM"), V.DATUM);
    ve1.DTVT(QStringLiteral("UHRZEIT"), V.UHRZEIT);
    ve1.DTVT(QStringLiteral("KENZ1NR"), V.KENZ1NR);
    ve1.DTVT(QStringLiteral("KENZ1KZ"), V.KENZ1KZ);
    ve1.DTVT(QStringLiteral("TZS"), V.TZS);
    ve1.DTVT(QStringLiteral("TZZ"), V.TZZ);
    // Done before lesen runs, which picks the layout by whether these two are empty and searches
    // for them literally.
    V.TZS = ersetzeTrenner(V.TZS);
    V.TZZ = ersetzeTrenner(V.TZZ);

    clsDATEN ve2;
    ve2.EBOV(true);
    ve2.ETABELLE(QStringLiteral("VELDRANO_VE2"));
    ve2.ESPID(QStringLiteral("IDK"));
    ve2.ESPIDW(IDK);
    int16_t mini = 0, maxi = 0, an = 0;
    ve2.INDEX(mini, maxi, an, QStringLiteral("MNR"));
    if (an <= 0)
        vb::raise(vb::errSubscript); // an empty preset
    E.assign(size_t(an), Eintrag{});
    // The numbers have to run within 0 to an - 1, because they index E directly: three entries
    // numbered 1 to 3 raise at 3. An entry with a field that cannot be read makes the whole preset
    // unusable.
    for (int mnr = mini; mnr <= maxi; ++mnr) {
        if (mnr < 0 || mnr >= an)
            vb::raise(vb::errSubscript);
        Eintrag& e = E[size_t(mnr)];
        const data::Opt key{int16_t(mnr)};
        const QString M = QStringLiteral("MNR");
        if (!ve2.DTVT(QStringLiteral("SPALTE"), e.SPALTE, M, key) ||
            !ve2.DTVV(QStringLiteral("POSITION"), e.POSITION, M, key) ||
            !ve2.DTVT(QStringLiteral("PRAEFIX"), e.PRAEFIX, M, key) ||
            !ve2.DTVT(QStringLiteral("SUFFIX"), e.SUFFIX, M, key) ||
            !ve2.DTVS(QStringLiteral("FAKTOR"), e.FAKTOR, M, key) ||
            !ve2.DTVT(QStringLiteral("FORMAT"), e.FORMAT, M, key))
            return false;
    }
    for (Eintrag& e : E) {
        e.wert = !e.POSITION.isEmpty() && !e.POSITION.isNull();
        if (e.wert) {
            // A text position is read like a device number, so "3,0" is 3; a fraction such as
            // "2.5" raises a type mismatch instead of being cut off.
            double p = 0;
            if (e.POSITION.isString()) {
                if (!parseDevice(e.POSITION.stringRef(), &p, nullptr))
                    vb::raise(vb::errTypeMismatch);
            } else {
                p = e.POSITION.toDouble();
            }
            if (p != std::floor(p) || std::fabs(p) > 9e15)
                vb::raise(vb::errTypeMismatch);
            e.position = int64_t(p);
        }
    }
    return true;
}

} // namespace

bool importiereElektronikdatei(const QString& AKVK, const QString& DATEI, ImportZiel& ziel)
{
    // Trims the grid on every way out, also after an error or a cancel, when spare rows from
    // addRow may be left.
    struct Ende {
        ImportZiel& z;
        ~Ende() { z.fertig(); }
    } ende{ziel};
    try {
        Vorgabe V;
        std::vector<Eintrag> E;
        if (!vorgabeLesen(AKVK, V, E))
            return false;
        for (Eintrag& e : E)
            e.spalte = ziel.columnByKey(e.SPALTE);
        QByteArray bytes;
        // Preset and file are both loaded before the first cell is written, so a failure up to
        // here leaves the cells as they were.
        if (!dateiLesen(DATEI, bytes))
            return false;
        Datei datei(std::move(bytes));
        Import imp(V, std::move(E), ziel);
        // After Cancel the rows read so far stay, without the post-processing.
        if (!imp.lesen(datei))
            return false;
        ziel.fertig();
        imp.unlesbareMelden();
        imp.nachbearbeiten();
        return true;
    } catch (const vb::RuntimeError&) {
        // The caller learns of a run-time error only through the false result; no box is shown
        // here and cells already written are not taken back.
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace grid
