/*
 * Drives a flex grid as an editable table. Lists with one entry per column give widths, titles,
 * types, limits and formats, and up to three index columns are numbered automatically. BEARBEITEN
 * takes a key code and opens a text or list editor over the current cell; EINFUEGEN later checks,
 * formats and writes its text back to the cell remembered in znr_ and snr_. A grid has to be bound
 * first, then the widths, then types, starts and ends in that order, since the earlier setters
 * reset what the later ones store. Row insertions and removals are passed on to a linked engine,
 * so two grids can grow and shrink together.
 */
#include "grid/clsFLX.h"

#include "grid/clsFLX_p.h"
#include "platform/sys/Clipboard.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TextBox.h"
#include "platform/vb/Format.h"

#include <QLineEdit>
#include <algorithm>
#include <cfloat>
#include <cmath>

namespace grid {

// The result refers into the list itself, so it must not outlive the list or a change to it. A
// value that is no list raises the same subscript error as an index out of range, so a column list
// shorter than the grid fails at its first missing column.
const vb::Variant& element(const vb::Variant& list, int i)
{
    if (!list.isArray() || i < 0 || i >= list.list().size())
        vb::raise(vb::errSubscript);
    return list.list()[i];
}

// Empty and Null entries read as an empty text, while a missing entry still raises through
// element().
QString elementText(const vb::Variant& list, int i)
{
    const vb::Variant& v = element(list, i);
    return v.isEmpty() || v.isNull() ? QString() : v.toString();
}

// A negative n gives an empty list; the max() only keeps reserve() from seeing it.
vb::Variant filledList(int n, const vb::Variant& v)
{
    vb::VariantList l;
    l.reserve(std::max(0, n));
    for (int i = 0; i < n; ++i)
        l.append(v);
    return vb::Variant(l);
}

// Callers wrap each step in its own call of the guard and ask cancelled() before going on with
// work that depends on earlier steps.
vb::Guard guard(const QString& title) { return vb::Guard(title, vb::errorPrefix(true)); }

} // namespace grid

using grid::element;
using grid::elementText;

namespace {

// Types with a slot in typCol_. Types 1 to 3 are the index levels, 4 is checked as a date and 5 as
// a time; type 7, the column with a list editor, lies outside and is found through spaltenTyp()
// alone.
constexpr int kColumnTypes = 6;

// A list element as a column type or alignment code; texts and other values
// that are no whole number count as 0 (no type).
int code(const vb::Variant& v)
{
    if (v.isEmpty() || v.isNull() || v.isArray())
        return 0;
    double d = 0;
    if (v.isString()) {
        if (!vb::parseNumber(v.stringRef(), &d))
            return 0;
    } else {
        d = v.toDouble();
    }
    // The bound keeps the cast within int, and NaN fails the first comparison. So 3.0 gives 3,
    // while 2.5 and 1e12 give 0.
    return d == std::trunc(d) && std::fabs(d) < 1e9 ? int(d) : 0;
}

// The character of a key code: codes up to 255 in the ANSI code page.
QChar typedChar(int code) { return code < 256 ? ui::cp1252Char(code) : QChar(char16_t(code)); }

} // namespace

clsFLX::clsFLX() = default;

// The key connection has the combo box as its context, so Qt would keep it as long as that box
// lives. Its lambda holds this, so it has to be cut before the engine goes.
clsFLX::~clsFLX()
{
    QObject::disconnect(cboTasten_);
    beobachter_.reset();
    flx_ = nullptr;
    flxk_ = nullptr;
    txt_ = nullptr;
    cbo_ = nullptr;
}

// Gives 0 without a grid, so loops over the columns simply do not run.
int clsFLX::cols() const { return flx_ ? flx_->Cols() : 0; }

// For use inside guarded steps: a missing grid becomes a run-time error there instead of a null
// pointer.
ui::FlexGrid* clsFLX::grid() const
{
    if (!flx_)
        vb::raise(vb::errObjectNotSet);
    return flx_;
}

// An engine made by EFLXK() counts as linked only once it has a grid of its own.
bool clsFLX::linked() const { return flxk_ && flxk_->flx_; }

// False also for a grid whose last data row was removed, since ZEILEENTFERNEN disables it to mark
// it as empty.
bool clsFLX::enabled() const { return flx_ && flx_->Enabled(); }

// Gives -1 both for a type that no column has and for a type outside 1 to 6.
int clsFLX::typSpalte(int typ) const { return typ >= 1 && typ <= kColumnTypes ? typCol_[typ] : -1; }

// Unlike element(), a column outside the list gives type 0 here rather than an error, so it is
// treated as an ordinary text column.
int clsFLX::spaltenTyp(int col) const
{
    if (!lstyp_.isArray() || col < 0 || col >= lstyp_.list().size())
        return 0;
    return code(lstyp_.list()[col]);
}

// ---- bindings --------------------------------------------------------------------------

void clsFLX::setEFLX(ui::FlexGrid* flexGrid)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / FLX"));
    g([&] { flx_ = flexGrid; });
    g([&] { beobachten(); });
    g([&] {
        if (flx_)
            flx_->setFitsColumns(true);
    });
    // A default of 15 mm per column, about 850 twips; setELSB below does the conversion and builds
    // the remaining column lists from it.
    g([&] { lsb_ = grid::filledList(grid()->Cols(), vb::Variant(int16_t(15))); });
    g([&] { grid()->setRows(grid()->FixedRows() + 1); });
    g([&] { setELSB(lsb_); });
    g([&] { det_ = -1; });
}

// Makes an engine on first use and owns it, unless setEFLXK has already put one in its place.
clsFLX* clsFLX::EFLXK()
{
    if (!flxk_) {
        ownLinked_ = std::make_unique<clsFLX>();
        flxk_ = ownLinked_.get();
    }
    return flxk_;
}

void clsFLX::setEFLXK(clsFLX* engine)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / FLXK"));
    g([&] {
        // A link that leads back here would repeat every row change forever.
        for (clsFLX* e = engine; e; e = e->flxk_)
            if (e == this)
                vb::raise(vb::errInvalidCall, QStringLiteral("Linked grid engines form a cycle"));
        // An engine passed in stays the caller's and must live as long as it is linked. The
        // pointer moves before the owned engine is freed, and setting that owned engine again
        // keeps it alive.
        flxk_ = engine;
        if (engine != ownLinked_.get())
            ownLinked_.reset();
    });
}

void clsFLX::setETXT(ui::TextBox* editor)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / TXT"));
    g([&] { txt_ = editor; });
    g([&] {
        if (!txt_)
            vb::raise(vb::errObjectNotSet);
        txt_->setFrame(true);
        txt_->setText({});
        txt_->hide();
    });
}

void clsFLX::setECBO(ui::ComboBox* editor)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / CBO"));
    g([&] {
        // Without this, binding a second combo box would leave the first one still sending its
        // keys here.
        QObject::disconnect(cboTasten_);
        cbo_ = editor;
    });
    g([&] {
        if (!cbo_)
            vb::raise(vb::errObjectNotSet);
        cbo_->setFrame(true);
        cbo_->setEditText({});
        cbo_->hide();
    });
    // A key typed into the list editor reaches the window's editor key
    // handler as one typed into the text editor does, so Enter commits
    // either editor and the window completes its rows after it.
    g([&] {
        cboTasten_ = QObject::connect(cbo_, &ui::ComboBox::KeyPress, cbo_, [this](int k) {
            // txt_ is looked up at each key press, so the text editor may be bound before or after
            // the list editor.
            if (txt_)
                emit txt_->KeyPress(k);
            else
                EINFUEGEN(k);
        });
    });
}

void clsFLX::setEPIC(ui::PictureBox* picture)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / PIC"));
    g([&] { pic_ = picture; });
    g([&] { beobachten(); });
    g([&] {
        if (!pic_)
            vb::raise(vb::errObjectNotSet);
        pic_->setScaleMode(ui::vbTwips);
    });
    g([&] { pic_->setLeft(ui::leftTwips(flx_) + 28.35); });
    g([&] { pic_->setTop(ui::topTwips(flx_) + 28.35); });
}

// ---- column model ----------------------------------------------------------------------

void clsFLX::setELSB(const vb::Variant& widths)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / LSB"));
    g([&] { lsb_ = widths; });
    g([&] {
        if (!lsb_.isArray())
            vb::raise(vb::errTypeMismatch);
        grid()->setCols(int(lsb_.list().size()));
    });
    for (int i = 0; i < cols() && !g.cancelled(); ++i) {
        // Widths come in millimetres, the grid takes twips: 15 mm are 850.39 twips and become 850.
        g([&] { grid()->setColWidth(i, vb::roundHalfEven(element(lsb_, i).toDouble() * ui::TwipsPerMm)); });
        g([&] { grid()->setFixedAlignment(i, ui::FlexGrid::flexAlignCenterCenter); });
    }
    g([&] { resetColumns(); });
    g([&] { setELST1(lst1_); });
    g([&] { setELSTYP(lstyp_); });
    g([&] { setELA(la_); });
    // A new width list switches the appending of rows on again, so setEBOH(false) has to come
    // after it.
    g([&] { boh_ = true; });
    g([&] { SCHRIFTEINSTELLUNGEN(); });
}

// Gives each list exactly one entry per column, which element() relies on. Defaults are titles I1,
// I2 and so on, type 0 and alignment code 2, that is right-aligned.
void clsFLX::resetColumns()
{
    const int n = cols();
    vb::VariantList t1, tt, typ, al;
    for (int i = 0; i < n; ++i) {
        t1.append(vb::Variant(QStringLiteral("I%1").arg(i + 1)));
        tt.append(vb::Variant(QStringLiteral("SpaltenNr.%1").arg(i + 1)));
        typ.append(vb::Variant(int16_t(0)));
        al.append(vb::Variant(int16_t(2)));
    }
    lst1_ = vb::Variant(t1);
    lsttt_ = vb::Variant(tt);
    lstyp_ = vb::Variant(typ);
    la_ = vb::Variant(al);
    lformat_ = grid::filledList(n);
    lmin_ = grid::filledList(n);
    lmax_ = grid::filledList(n);
    lcbo_ = grid::filledList(n).list();
}

void clsFLX::setELST1(const vb::Variant& titles)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / LST1"));
    g([&] { lst1_ = titles; });
    // Titles go to grid row 0, so that row has to be a header row.
    for (int i = 0; i < cols() && !g.cancelled(); ++i)
        g([&] { grid()->setTextMatrix(0, i, elementText(lst1_, i)); });
}

void clsFLX::setELST2(const vb::Variant& titles)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / LST2"));
    g([&] { lst2_ = titles; });
}

void clsFLX::setELSTTT(const vb::Variant& tips)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / LSTTT"));
    g([&] { lsttt_ = tips; });
}

// Starts are reset to 0 here, so setELINDEXMIN has to follow the types. When two columns share a
// type, the rightmost one wins in typCol_.
void clsFLX::setELSTYP(const vb::Variant& types)
{
    auto g = grid::guard(QStringLiteral("LSTYP - FlexGrid"));
    g([&] {
        lstyp_ = types;
        std::fill(std::begin(typCol_), std::end(typCol_), -1);
    });
    for (int i = 0; i < cols() && !g.cancelled(); ++i)
        g([&] {
            const int k = code(element(lstyp_, i));
            if (k >= 1 && k <= kColumnTypes)
                typCol_[k] = i;
        });
    g([&] {
        // Counts the unbroken run of types 1, 2, 3 and fixes that many columns from the left, so
        // index columns belong at the left edge in this order. Types 1, 2, 4 fix two columns;
        // types 1, 3, 4 fix only one, as type 2 is missing.
        const int fixed = typCol_[1] < 0 ? 0 : typCol_[2] < 0 ? 1 : typCol_[3] < 0 ? 2 : 3;
        grid()->setFixedCols(fixed);
    });
    g([&] { start_[0] = start_[1] = start_[2] = 0; });
    g([&] { setELINDEXMAX(vb::Variant(int32_t(0))); });
}

vb::Variant clsFLX::ELCBO(int INDEX) const
{
    if (INDEX < 0 || INDEX >= lcbo_.size())
        vb::raise(vb::errSubscript);
    return lcbo_[INDEX];
}

void clsFLX::setELCBO(int INDEX, const vb::Variant& choices)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / LCBO"));
    g([&] {
        if (INDEX < 0 || INDEX >= lcbo_.size())
            vb::raise(vb::errSubscript);
        lcbo_[INDEX] = choices;
    });
}

// The patterns are only stored; commit() applies them, so texts already in the grid keep their
// form.
void clsFLX::setELFORMAT(const vb::Variant& patterns)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / LFORMAT"));
    g([&] { lformat_ = patterns; });
}

void clsFLX::setELA(const vb::Variant& alignments)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / LA "));
    g([&] { la_ = alignments; });
    for (int i = 0; i < cols() && !g.cancelled(); ++i) {
        g([&] { grid()->setFixedAlignment(i, ui::FlexGrid::flexAlignCenterCenter); });
        g([&] {
            // Codes 0, 1 and 2 are left, centred and right. An empty or non-numeric entry counts
            // as 0 and so aligns left; a different code leaves the column as it was.
            switch (code(element(la_, i))) {
            case 0: grid()->setColAlignment(i, ui::FlexGrid::flexAlignLeftCenter); break;
            case 1: grid()->setColAlignment(i, ui::FlexGrid::flexAlignCenterCenter); break;
            case 2: grid()->setColAlignment(i, ui::FlexGrid::flexAlignRightCenter); break;
            default: break;
            }
        });
    }
}

// Limits take effect at the next commit() and only where the minimum is below the maximum; equal
// limits switch the range check off for that column.
void clsFLX::setELMIN(const vb::Variant& limits)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / LMIN"));
    g([&] { lmin_ = limits; });
}

void clsFLX::setELMAX(const vb::Variant& limits)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / LMAX"));
    g([&] { lmax_ = limits; });
}

// Renumbers the rows but does not change their count. As setELINDEXMAX works out that count from
// the starts, the starts have to be set first.
void clsFLX::setELINDEXMIN(const vb::Variant& starts)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / LINDEXMIN"));
    g([&] { lindexmin_ = starts; });
    g([&] {
        if (starts.isEmpty()) {
            start_[0] = start_[1] = start_[2] = 0;
        } else if (starts.type() == vb::VType::Integer) {
            start_[0] = starts.toInteger();
            start_[1] = start_[2] = 0;
        } else if (starts.isArray() && (starts.list().size() == 2 || starts.list().size() == 3)) {
            const vb::VariantList& l = starts.list();
            // All entries are converted before one is stored, so an entry that cannot be converted
            // leaves the old starts whole.
            const int16_t s0 = l[0].toInteger(), s1 = l[1].toInteger();
            const int16_t s2 = l.size() == 3 ? l[2].toInteger() : int16_t(0);
            start_[0] = s0;
            start_[1] = s1;
            start_[2] = s2;
        }
    });
    g([&] { NUMMERIEREN(); });
}

// The ends bound the second and third index level; the first level has none and simply runs on.
// Starts 1, 1, 1 with ends 2, 3 give (2-1+1) * (3-1+1) = 6 data rows, one full round of the two
// inner levels.
void clsFLX::setELINDEXMAX(const vb::Variant& ends)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / ELINDEXMAX"));
    g([&] { lindexmax_ = ends; });
    g([&] {
        // Row counts are worked out in 64 bits: a product of two level
        // ranges beyond what a grid holds is refused with the overflow
        // error, never wrapped or allocated.
        auto setRows = [&](int64_t dataRows) {
            constexpr int64_t kMostRows = 2'000'000;
            const int64_t rows = int64_t(grid()->FixedRows()) + dataRows;
            if (rows < 0 || rows > kMostRows)
                vb::raise(vb::errOverflow);
            grid()->setRows(int(rows));
        };
        if (ends.isEmpty()) {
            end_[1] = end_[2] = 0;
            grid()->setRows(grid()->FixedRows() + 1);
        } else if (ends.type() == vb::VType::Integer) {
            end_[1] = ends.toInteger();
            end_[2] = 0;
            setRows(int64_t(end_[1]) - start_[1] + 1);
        } else if (ends.isArray()) {
            end_[1] = element(ends, 0).toInteger();
            end_[2] = element(ends, 1).toInteger();
            setRows((int64_t(end_[1]) - start_[1] + 1) * (int64_t(end_[2]) - start_[2] + 1));
        }
    });
    g([&] { NUMMERIEREN(); });
}

void clsFLX::setELSELEK(const vb::Variant& keys)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / LSELEK"));
    g([&] { lselek_ = keys; });
}

QString clsFLX::EMATRIX(int SPALTENR, int ZEILENR) const
{
    QString text;
    auto g = grid::guard(QStringLiteral("MSFlexGrid / EMATRIX"));
    g([&] { text = grid()->TextMatrix(SPALTENR, ZEILENR); });
    return text;
}

void clsFLX::setEMATRIX(int SPALTENR, int ZEILENR, const vb::Variant& matrix)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / EMATRIX"));
    // The matrix is a list of lists. The outer index is also the grid row and the inner one the
    // grid column, in the order the arguments come.
    g([&] { grid()->setTextMatrix(SPALTENR, ZEILENR, element(element(matrix, SPALTENR), ZEILENR).toString()); });
}

void clsFLX::setEBOH(bool on)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / EBOH"));
    g([&] { boh_ = on; });
}

void clsFLX::setEDET(int16_t rule)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / EDET"));
    g([&] { det_ = rule; });
}

// ---- numbering -------------------------------------------------------------------------

void clsFLX::NUMMERIEREN()
{
    if (!flx_ || typCol_[1] < 0)
        return;
    // 32-bit counters: long series number on past 32,767.
    int c1 = start_[0], c2 = start_[1], c3 = start_[2];
    const int last = grid()->Rows() - 1;
    // The caller may have switched redrawing off already, so the old state is put back at the end
    // rather than simply turned on.
    const bool redraw = grid()->Redraw();
    grid()->setRedraw(false);
    for (int r = grid()->FixedRows(); r <= last; ++r) {
        if (typCol_[2] < 0) {
            grid()->setTextMatrix(r, typCol_[1], QString::number(c1));
            ++c1;
        } else if (typCol_[3] < 0) {
            if (c2 > end_[1]) {
                c2 = start_[1];
                ++c1;
            }
            grid()->setTextMatrix(r, typCol_[1], QString::number(c1));
            grid()->setTextMatrix(r, typCol_[2], QString::number(c2));
            ++c2;
        } else {
            // Counts like an odometer, the carry being taken before the row is written. With
            // starts 1, 1, 1 and ends 2, 3, row three reads 1 1 3, row four 1 2 1 and row seven 2
            // 1 1.
            if (c3 > end_[2]) {
                c3 = start_[2];
                ++c2;
                if (c2 > end_[1]) {
                    c2 = start_[1];
                    ++c1;
                }
            }
            grid()->setTextMatrix(r, typCol_[1], QString::number(c1));
            grid()->setTextMatrix(r, typCol_[2], QString::number(c2));
            grid()->setTextMatrix(r, typCol_[3], QString::number(c3));
            ++c3;
        }
    }
    grid()->setRedraw(redraw);
}

// ---- editing ---------------------------------------------------------------------------

void clsFLX::BEARBEITEN(int BOB, float X)
{
    if (BOB == 0 || BOB > 32)
        openEditors(BOB);
    else if (BOB == 13)
        appendRow();
    else if (BOB == -1)
        copySelection();
    else if (BOB == -2)
        armFill(X);
}

void clsFLX::openEditors(int bob)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / Bearbeiten"));
    int col = 0;
    g([&] { col = grid()->Col(); });
    if (g.cancelled())
        return;
    // An editor that is already open is left alone, so its text and its remembered cell stay as
    // they are until commit(). isHidden() asks about the editor itself and not about a parent that
    // happens to be out of sight.
    if (txt_ && txt_->isHidden() && spaltenTyp(col) < 7) {
        g([&] {
            // Cell positions count from the grid's corner, so the position of the grid is added to
            // them.
            ui::placeTwips(txt_, ui::leftTwips(flx_) + grid()->CellLeft(), ui::topTwips(flx_) + grid()->CellTop(),
                           grid()->CellWidth(), grid()->CellHeight());
        });
        g([&] {
            txt_->show();
            txt_->raise();
            txt_->setFocus();
        });
        g([&] {
            const bool number = vb::isNumeric(vb::Variant(grid()->Text()));
            txt_->setAlignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        });
        g([&] {
            // Code 0 selects the whole text, so the next key replaces it. A typed character
            // replaces the cell's text at once, and the cursor goes behind it so that typing can
            // go on.
            if (bob == 0) {
                txt_->setText(grid()->Text());
                txt_->setCursorPosition(0);
                txt_->selectAll();
            } else {
                txt_->setText(QString(typedChar(bob)));
                txt_->setCursorPosition(int(txt_->text().size()));
            }
        });
        g([&] {
            // commit() writes to this cell, even if the grid's current cell has moved by then.
            znr_ = grid()->Row();
            snr_ = grid()->Col();
        });
    }
    if (g.cancelled())
        return;
    if (cbo_ && cbo_->isHidden() && spaltenTyp(col) == 7) {
        g([&] {
            // The choices are read anew at each opening, so a change made through setELCBO shows
            // the next time.
            cbo_->clear();
            const vb::Variant choices = ELCBO(grid()->Col());
            if (choices.isArray())
                for (const vb::Variant& c : choices.list())
                    cbo_->addItem(c.isEmpty() || c.isNull() ? QString() : c.toString());
        });
        g([&] {
            ui::placeTwips(cbo_, ui::leftTwips(flx_) + grid()->CellLeft(), ui::topTwips(flx_) + grid()->CellTop(),
                           grid()->CellWidth(), ui::heightTwips(cbo_));
        });
        g([&] {
            cbo_->show();
            cbo_->raise();
            cbo_->setFocus();
        });
        g([&] {
            if (bob == 0) {
                cbo_->setEditText(grid()->Text());
                if (cbo_->lineEdit())
                    cbo_->lineEdit()->selectAll();
            } else {
                // Here the typed character is added to the cell's text, unlike in the text editor,
                // where it replaces it.
                cbo_->setEditText(grid()->Text() + typedChar(bob));
                if (cbo_->lineEdit())
                    cbo_->lineEdit()->end(false);
            }
        });
        g([&] {
            znr_ = grid()->Row();
            snr_ = grid()->Col();
        });
    }
}

void clsFLX::appendRow()
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / Bearbeiten"));
    bool last = false;
    // A row is added only from the last cell of the last row, and only while boh_ allows it.
    g([&] { last = grid()->Col() == grid()->Cols() - 1 && grid()->Row() == grid()->Rows() - 1 && boh_; });
    if (!last)
        return;
    g([&] { grid()->setRows(grid()->Rows() + 1); });
    g([&] { grid()->setRow(grid()->Rows() - 1); });
    g([&] { grid()->setCol(grid()->FixedCols()); });
    g([&] { grid()->setLeftCol(grid()->FixedCols()); });
    if (linked()) {
        // Only the directly linked grid gets a row here, whereas ZEILEEINFUEGEN and ZEILEENTFERNEN
        // pass along the whole chain.
        ui::FlexGrid* k = flxk_->flx_;
        g([&] { k->setRows(k->Rows() + 1); });
        g([&] { k->setRow(k->Rows() - 1); });
        g([&] { k->setCol(k->FixedCols()); });
        g([&] { flxk_->NUMMERIEREN(); });
    }
    g([&] { NUMMERIEREN(); });
}

void clsFLX::copySelection()
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / Bearbeiten"));
    g([&] { sys::clearClipboard(); });
    g([&] { sys::setClipboardText(grid()->Clip()); });
}

// The fill handle is the right 15 percent of the current cell: with left edge 1000 and width 2000
// it lies between 2700 and 3000, both ends excluded. Mouse pointer 2 is also the mark by which
// fill() knows that a drag was armed.
void clsFLX::armFill(float x)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / Bearbeiten"));
    g([&] {
        const double left = grid()->CellLeft(), width = grid()->CellWidth();
        const float handle = float(left) + 0.85f * float(width);
        grid()->setMousePointer(handle < x && x < left + width ? 2 : 0);
    });
}

// Counterpart of BEARBEITEN: 0 and 13 commit the open editor, -1 pastes the clipboard and -2
// carries out an armed fill.
void clsFLX::EINFUEGEN(int BOE)
{
    if (BOE == 0 || BOE == 13)
        commit();
    else if (BOE == -1)
        paste();
    else if (BOE == -2)
        fill();
}

// A refused text returns before finish() runs, so the editor stays open with what was typed. An
// empty text skips both check and format and clears the cell.
void clsFLX::commit()
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / Einfügen"));
    float lower = 0, upper = 0;
    auto limits = [&] {
        g([&] {
            lower = element(lmin_, snr_).toSingle();
            upper = element(lmax_, snr_).toSingle();
        });
    };
    auto title = [&](const QString& kind) { return kind + elementText(lst1_, snr_); };
    // Formats, writes and closes; the editor's text goes through get/set.
    auto finish = [&](auto getText, auto setText, QWidget* editor) {
        g([&] {
            const QString t = getText();
            if (!t.isEmpty())
                setText(vb::Format(t, elementText(lformat_, snr_)));
        });
        g([&] { grid()->setTextMatrix(znr_, snr_, getText()); });
        g([&] { setText(QString()); });
        g([&] { editor->hide(); });
        g([&] { grid()->setFocus(); });
    };

    if (txt_ && !txt_->isHidden() && spaltenTyp(snr_) < 7) {
        QString t = txt_->text();
        if (!t.isEmpty()) {
            limits();
            bool accepted = true;
            g([&] {
                switch (spaltenTyp(snr_)) {
                case 1:
                case 2:
                case 3:
                    if (lower < upper)
                        accepted = PRUEFEN(t, lower, upper, true, false, title(QStringLiteral("Indexspalte ")));
                    break;
                // Date and time columns are checked even without limits, as only the format counts
                // for them and PRUEFEN ignores the range.
                case 4: accepted = PRUEFEN(t, lower, upper, false, true, title(QStringLiteral("Datumsspalte "))); break;
                case 5:
                    accepted = PRUEFEN(t, lower, upper, false, true, title(QStringLiteral("Uhrzeitspalte ")));
                    break;
                default:
                    if (lower < upper)
                        accepted = PRUEFEN(t, lower, upper, false, false, title(QStringLiteral("Spalte ")));
                    break;
                }
            });
            if (!accepted || g.cancelled())
                return;
        }
        finish([&] { return txt_->text(); }, [&](const QString& s) { txt_->setText(s); }, txt_);
        if (g.cancelled())
            return;
    }
    if (cbo_ && !cbo_->isHidden() && spaltenTyp(snr_) == 7) {
        QString t = cbo_->currentText();
        if (!t.isEmpty()) {
            limits();
            bool accepted = true;
            g([&] {
                if (lower < upper)
                    accepted = PRUEFEN(t, lower, upper, false, false, title(QStringLiteral("Spalte ")));
            });
            if (!accepted || g.cancelled())
                return;
        }
        finish([&] { return cbo_->currentText(); }, [&](const QString& s) { cbo_->setEditText(s); }, cbo_);
    }
}

// Tells whether a text may go into the cell and shows a box when it may not. Blank text passes,
// and the text itself is left unchanged. With date set, the limits and whole play no part.
bool clsFLX::PRUEFEN(QString& text, float lower, float upper, bool whole, bool date, const QString& suffix)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    const QString title = QStringLiteral("MSFlexGrid / ") + suffix;
    const int style = ui::vbOKOnly | ui::vbExclamation;
    if (date) {
        double d = 0;
        if (vb::parseDate(t, &d))
            return true;
        ui::MsgBox(QStringLiteral("Eingegeber Wert ist kein gültiges Datums- oder Zeitformat!"), style, title);
        return false;
    }
    double d = 0;
    if (!vb::parseNumber(t, &d)) {
        ui::MsgBox(QStringLiteral("Eingegeber Wert ist kein gültiges Zahlenformat!"), style, title);
        return false;
    }
    if (std::fabs(d) > FLT_MAX)
        vb::raise(vb::errOverflow);
    // Compared in single precision because the limits are singles. With a minimum of 0.1 a typed
    // 0.1 passes; as a double it would lie just below the rounded limit and be refused.
    const float x = float(d);
    if (x < lower || x > upper) {
        ui::MsgBox(QStringLiteral("Zahlenwert außerhalb der vorgegeben Schranken:\nMinimum: ") +
                       vb::numberToText(lower, 7) + QStringLiteral(", Maximum: ") + vb::numberToText(upper, 7),
                   style, title);
        return false;
    }
    if (whole && x != std::trunc(x)) {
        ui::MsgBox(QStringLiteral("Eingegeber Wert ist keine ganze Zahl!"), style, title);
        return false;
    }
    return true;
}

void clsFLX::paste()
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / Einfügen"));
    g([&] {
        if (sys::clipboardHasText())
            grid()->setClip(sys::clipboardText());
    });
}

void clsFLX::fill()
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / Einfügen"));
    g([&] {
        if (grid()->MousePointer() != 2)
            return;
        // A drag that ends above or left of its anchor fills the rectangle
        // it spans, as the selection shows it.
        const QString text = grid()->Text();
        const int r0 = std::min(grid()->Row(), grid()->RowSel()), r1 = std::max(grid()->Row(), grid()->RowSel());
        const int c0 = std::min(grid()->Col(), grid()->ColSel()), c1 = std::max(grid()->Col(), grid()->ColSel());
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                grid()->setTextMatrix(r, c, text);
        // Disarms the fill, so a second call without a new armFill() does nothing.
        grid()->setMousePointer(0);
    });
}

// A disabled grid stands for an empty table that still holds one blank row. Inserting then only
// enables it and numbers that row; otherwise a new row goes in at the current one.
void clsFLX::ZEILEEINFUEGEN()
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / Zeile einfügen"));
    bool on = true;
    g([&] { on = grid()->Enabled(); });
    if (g.cancelled())
        return;
    if (!on) {
        g([&] { grid()->setBackColor(ui::vbWindowBackground); });
        g([&] { grid()->setEnabled(true); });
        g([&] { NUMMERIEREN(); });
    } else {
        g([&] { grid()->AddItem(QString(), grid()->Row()); });
        g([&] { NUMMERIEREN(); });
    }
    // The linked engine inserts at the current row of its own grid and judges by its own enabled
    // state, so callers have to keep both current rows in step.
    if (!g.cancelled() && linked())
        g([&] { flxk_->ZEILEEINFUEGEN(); });
}

// The last data row is never removed. Its cells are cleared, index numbers included, and the grid
// is greyed and disabled, which ZEILEEINFUEGEN later undoes.
void clsFLX::ZEILEENTFERNEN()
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / Zeile eintfernen"));
    bool several = false;
    g([&] { several = grid()->Rows() > grid()->FixedRows() + 1; });
    if (g.cancelled())
        return;
    if (several) {
        g([&] { grid()->RemoveItem(grid()->Row()); });
        g([&] { NUMMERIEREN(); });
    } else {
        g([&] {
            const int r = grid()->FixedRows();
            for (int c = 0; c < grid()->Cols(); ++c)
                grid()->setTextMatrix(r, c, QString());
        });
        g([&] { grid()->setBackColor(grid()->BackColorFixed()); });
        g([&] { grid()->setEnabled(false); });
    }
    if (!g.cancelled() && linked())
        g([&] { flxk_->ZEILEENTFERNEN(); });
}

// Finds the column under X by adding up the visible widths from the left, so columns scrolled out
// of view do not count. With widths 800 and 900, X = 1000 falls in the second column, as 800 is
// not above it but 1700 is. Right of the last column the tip becomes empty, which clears the old
// one.
void clsFLX::TOOLTIP(float X, float)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / ToolTip"));
    g([&] {
        double width = 0;
        QString tip;
        for (int c = 0; c < grid()->Cols(); ++c) {
            if (!grid()->ColIsVisible(c))
                continue;
            width += grid()->ColWidth(c);
            if (width > X) {
                tip = elementText(lsttt_, c);
                break;
            }
        }
        grid()->setToolTipText(tip);
        if (pic_)
            pic_->setToolTip(tip);
    });
}
