/*
 * Draws and drives a scrollable grid of text cells with fixed rows and columns, a current cell and
 * a selected range. Texts lie row by row in one flat vector, cell (r, c) at r * cols_ + c, and the
 * height and per-column vectors must stay in step with rows_ and cols_. Scroll bars count rows and
 * columns, not pixels; a change of their value reaches topRow_ and leftCol_ through
 * scrollContentsBy. With fitting on, text changes mark columns as they come, and settleWidths
 * later works out the widths in one pass and emits colWidthsChanged if they moved.
 */
#include "platform/ui/FlexGrid.h"

#include <QHash>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ui/Controls.h"

namespace ui {

// Stands in for a colW_ entry of -1. colPx and floorPx both use it and must agree, because floorPx
// decides which texts are worth measuring.
static constexpr int kDefaultColPx = 64;
// Pixels kept free on both sides of a text. textNeedPx adds them and paintEvent takes them off
// again, so a change here keeps the two in step.
static constexpr int kTextPad = 3;

FlexGrid::FlexGrid(QWidget* parent, const QString& name)
    : QAbstractScrollArea(parent), backColor_(vbWindowBackground), backColorFixed_(vbButtonFace),
      backColorSel_(vbHighlight), backColorBkg_(vbApplicationWorkspace), foreColor_(vbWindowText),
      foreColorFixed_(vbButtonText), foreColorSel_(vbHighlightText), gridColor_(rgbColor(192, 192, 192)),
      gridColorFixed_(rgbColor(0, 0, 0))
{
    setObjectName(name);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends move events only while a button is held, and MouseMove would stay
    // silent on plain hovering.
    viewport()->setMouseTracking(true);
    // paintEvent fills the whole viewport itself, so a background fill by Qt beforehand would be
    // wasted.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    // In these vectors -1 means "not set": rowH_ and colW_ fall back to the default size, userW_
    // to the set width, and fixedAlign_ to the column's own alignment.
    cells_.assign(size_t(rows_) * size_t(cols_), QString());
    rowH_.assign(size_t(rows_), -1);
    colW_.assign(size_t(cols_), -1);
    userW_.assign(size_t(cols_), -1);
    textNeed_.assign(size_t(cols_), 0);
    titleNeed_.assign(size_t(cols_), 0);
    remeasure_.assign(size_t(cols_), 0);
    colAlign_.assign(size_t(cols_), flexAlignGeneral);
    fixedAlign_.assign(size_t(cols_), -1);
    updateScrollBars();
}

// ---- size ------------------------------------------------------------------------------

void FlexGrid::setRows(int rows)
{
    // The code below uses the value unchecked, here and in the other setters, so it relies on
    // raiseControlError not returning.
    if (rows < 0)
        raiseControlError(errInvalidPropertyValue);
    if (rows == rows_)
        return;
    // Rows lie one after another, so resizing cuts off or adds whole rows at the end and leaves
    // the others in place. With 3 columns, going from 5 rows to 4 drops cells 12 to 14.
    cells_.resize(size_t(rows) * size_t(cols_));
    rowH_.resize(size_t(rows), -1);
    // A dropped row may have held the widest text of a column. Added rows are empty and cannot
    // widen anything.
    if (rows < rows_)
        remeasureAll();
    rows_ = rows;
    fixedRows_ = std::min(fixedRows_, rows_);
    // With no rows left the current row rests at 0, which is why Text and setText test for an
    // empty grid before they index.
    const int last = std::max(0, rows_ - 1);
    const int r = std::min(row_, last);
    rowSel_ = std::min(rowSel_, last);
    if (r != row_)
        setCurrent(r, col_);
    updateScrollBars();
    refresh();
}

void FlexGrid::setCols(int cols)
{
    if (cols < 0)
        raiseControlError(errInvalidPropertyValue);
    if (cols == cols_)
        return;
    // A new column count moves the start of every row but the first, so the cells are copied into
    // a fresh vector. Going from 3 to 4 columns, cell (2, 1) moves from index 7 to index 9.
    std::vector<QString> cells(size_t(rows_) * size_t(cols));
    const int keep = std::min(cols, cols_);
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < keep; ++c)
            cells[size_t(r) * size_t(cols) + size_t(c)] = std::move(cells_[size_t(r) * size_t(cols_) + size_t(c)]);
    cells_.swap(cells);
    // Every per-column vector has to follow cols_ here; one left short would be indexed past its
    // end by colPx or settleWidths.
    colW_.resize(size_t(cols), -1);
    userW_.resize(size_t(cols), -1);
    textNeed_.resize(size_t(cols), 0);
    titleNeed_.resize(size_t(cols), 0);
    remeasure_.resize(size_t(cols), 0);
    colAlign_.resize(size_t(cols), flexAlignGeneral);
    fixedAlign_.resize(size_t(cols), -1);
    cols_ = cols;
    fixedCols_ = std::min(fixedCols_, cols_);
    const int last = std::max(0, cols_ - 1);
    const int c = std::min(col_, last);
    colSel_ = std::min(colSel_, last);
    if (c != col_)
        setCurrent(row_, c);
    updateScrollBars();
    refresh();
}

void FlexGrid::setFixedRows(int n)
{
    if (n < 0 || n > rows_)
        raiseControlError(errInvalidPropertyValue);
    // the view keeps its scroll offset: with fewer fixed rows the first
    // scrolling row shows, not the one after it
    topRow_ = n + std::max(0, topRow_ - fixedRows_);
    // Texts in fixed rows do not count towards column widths, so moving the boundary changes which
    // rows are measured.
    if (n != fixedRows_)
        remeasureAll();
    fixedRows_ = n;
    // Moves the current cell out of the fixed rows. When all rows are fixed there is no scrolling
    // row to move to, and it stays where it is.
    if (row_ < n && n < rows_) {
        setCurrent(n, col_);
        rowSel_ = n;
    }
    updateScrollBars();
    refresh();
}

void FlexGrid::setFixedCols(int n)
{
    if (n < 0 || n > cols_)
        raiseControlError(errInvalidPropertyValue);
    // Keeps the scroll offset as setFixedRows does. No measuring is needed here, because fixed
    // columns are fitted to their texts like the others.
    leftCol_ = n + std::max(0, leftCol_ - fixedCols_);
    fixedCols_ = n;
    if (col_ < n && n < cols_) {
        setCurrent(row_, n);
        colSel_ = n;
    }
    updateScrollBars();
    refresh();
}

// ---- current cell and scrolling ---------------------------------------------------------

void FlexGrid::setRow(int row)
{
    if (row < 0 || row >= rows_)
        raiseControlError(errInvalidRow);
    setCurrent(row, col_);
    // Setting the current row collapses the selection to one cell. row_ and col_ are read after
    // setCurrent has emitted its signals, so if an EnterCell handler moves the cell again, the
    // selection follows to where it ended up.
    rowSel_ = row_;
    colSel_ = col_;
    refresh();
}

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= cols_)
        raiseControlError(errInvalidCol);
    setCurrent(row_, col);
    rowSel_ = row_;
    colSel_ = col_;
    refresh();
}

void FlexGrid::setRowSel(int row)
{
    if (row < 0 || row >= rows_)
        raiseControlError(errInvalidRow);
    // Moves only the far end of the selection. The current cell is the anchor, and no LeaveCell or
    // EnterCell is emitted.
    rowSel_ = row;
    refresh();
}

void FlexGrid::setColSel(int col)
{
    if (col < 0 || col >= cols_)
        raiseControlError(errInvalidCol);
    colSel_ = col;
    refresh();
}

// Changes the current cell and reports it, nothing more: callers check the range, set rowSel_ and
// colSel_, and repaint. LeaveCell goes out while row_ and col_ still name the old cell, EnterCell
// once they name the new one. Setting the same cell again emits nothing.
void FlexGrid::setCurrent(int r, int c)
{
    if (r == row_ && c == col_)
        return;
    emit LeaveCell();
    row_ = r;
    col_ = c;
    emit EnterCell();
}

void FlexGrid::setTopRow(int row)
{
    if (row < 0 || row >= rows_)
        raiseControlError(errInvalidRow);
    // A row inside the fixed area or past the last useful position is pulled into range rather
    // than refused. The inner max keeps the upper bound of clamp from falling below the lower one,
    // which would be undefined behaviour.
    const int t = std::clamp(row, fixedRows_, std::max(fixedRows_, maxTopRow()));
    // topRow_ is not set here: the bar's change of value leads to scrollContentsBy, which takes it
    // over, repaints and emits Scroll.
    verticalScrollBar()->setValue(t - fixedRows_);
}

void FlexGrid::setLeftCol(int col)
{
    if (col < 0 || col >= cols_)
        raiseControlError(errInvalidCol);
    const int l = std::clamp(col, fixedCols_, std::max(fixedCols_, maxLeftCol()));
    horizontalScrollBar()->setValue(l - fixedCols_);
}

// The pixel deltas are ignored, since the bars count rows and columns; the position is read from
// the bars afresh. While updateScrollBars is at work the values are half set, so the call returns
// at once.
void FlexGrid::scrollContentsBy(int, int)
{
    if (syncingBars_)
        return;
    const int top = fixedRows_ + verticalScrollBar()->value();
    const int left = fixedCols_ + horizontalScrollBar()->value();
    if (top == topRow_ && left == leftCol_)
        return;
    topRow_ = top;
    leftCol_ = left;
    refresh();
    emit Scroll();
}

int FlexGrid::fixedHeightPx() const
{
    int h = 0;
    for (int r = 0; r < fixedRows_; ++r)
        h += rowPx(r);
    return h;
}

int FlexGrid::fixedWidthPx() const
{
    int w = 0;
    for (int c = 0; c < fixedCols_; ++c)
        w += colPx(c);
    return w;
}

// The first scrolling row from which the remaining rows fill the view.
int FlexGrid::maxTopRow() const
{
    // Adds up heights from the last row upwards until they no longer fit. With 100 pixels free and
    // ten rows of 30, rows 9, 8 and 7 use 90, row 6 would make 120, and the result is 7. The min
    // matters when the last row alone is taller than the view: it is still a valid top row.
    const int avail = viewport()->height() - fixedHeightPx();
    int used = 0;
    for (int t = rows_ - 1; t >= fixedRows_; --t) {
        used += rowPx(t);
        if (used > avail)
            return std::min(rows_ - 1, t + 1);
    }
    return fixedRows_;
}

int FlexGrid::maxLeftCol() const
{
    // Same walk as maxTopRow, over column widths. Hidden columns add nothing and so never end the
    // loop by themselves.
    const int avail = viewport()->width() - fixedWidthPx();
    int used = 0;
    for (int l = cols_ - 1; l >= fixedCols_; --l) {
        used += colPx(l);
        if (used > avail)
            return std::min(cols_ - 1, l + 1);
    }
    return fixedCols_;
}

void FlexGrid::updateScrollBars()
{
    // Setting ranges can show or hide a bar, which resizes the viewport and
    // comes back here; the values are taken over once at the end.
    syncingBars_ = true;
    const int vmax = std::max(0, maxTopRow() - fixedRows_);
    const int hmax = std::max(0, maxLeftCol() - fixedCols_);
    // Bar value 0 stands for the first scrolling row, hence the range without the fixed rows. A
    // grid made up of fixed rows only gets an empty range.
    verticalScrollBar()->setRange(0, rows_ > fixedRows_ ? vmax : 0);
    horizontalScrollBar()->setRange(0, cols_ > fixedCols_ ? hmax : 0);
    verticalScrollBar()->setPageStep(std::max(1, (viewport()->height()) / std::max(1, defaultRowPx())));
    horizontalScrollBar()->setPageStep(1);
    verticalScrollBar()->setValue(std::clamp(topRow_ - fixedRows_, 0, verticalScrollBar()->maximum()));
    horizontalScrollBar()->setValue(std::clamp(leftCol_ - fixedCols_, 0, horizontalScrollBar()->maximum()));
    syncingBars_ = false;
    // Called directly, as the bars were muted above. If the new ranges pushed the position back,
    // this updates topRow_ and leftCol_ and emits Scroll.
    scrollContentsBy(0, 0);
}

void FlexGrid::ensureVisible(int r, int c)
{
    // A grid not on screen (a tab page not chosen yet) has no view to scroll
    // into: its viewport is not laid out, and scrolling by it would hide the
    // first columns once the grid is shown.
    if (!isVisible())
        return;
    if (r >= fixedRows_ && r < rows_) {
        int top = topRow_;
        if (r < top) {
            top = r;
        } else {
            // Walks up from the wanted row to find the smallest top that still shows it whole.
            // With 100 pixels free, rows of 30 and top 2, row 6 fits together with 5 and 4 (90)
            // but not with 3 (120), so top becomes 4. Reaching the present top first means the row
            // is already in view.
            const int avail = viewport()->height() - fixedHeightPx();
            int used = 0;
            for (int i = r; i >= fixedRows_; --i) {
                used += rowPx(i);
                if (used > avail) {
                    // min(r, i + 1) covers a row taller than the view: it is then put at the top
                    // itself, not the row after it.
                    top = std::max(top, std::min(r, i + 1));
                    break;
                }
                if (i == top)
                    break;
            }
        }
        if (top != topRow_)
            verticalScrollBar()->setValue(top - fixedRows_);
    }
    if (c >= fixedCols_ && c < cols_) {
        int left = leftCol_;
        if (c < left) {
            left = c;
        } else {
            // The same search for columns, from the wanted column leftwards.
            const int avail = viewport()->width() - fixedWidthPx();
            int used = 0;
            for (int i = c; i >= fixedCols_; --i) {
                used += colPx(i);
                if (used > avail) {
                    left = std::max(left, std::min(c, i + 1));
                    break;
                }
                if (i == left)
                    break;
            }
        }
        if (left != leftCol_)
            horizontalScrollBar()->setValue(left - fixedCols_);
    }
}

// ---- texts -------------------------------------------------------------------------------

void FlexGrid::checkCell(int r, int c) const
{
    if (r < 0 || r >= rows_ || c < 0 || c >= cols_)
        raiseControlError(errInvalidIndex);
}

QString FlexGrid::Text() const
{
    if (rows_ == 0 || cols_ == 0)
        return {};
    return cells_[size_t(row_) * size_t(cols_) + size_t(col_)];
}

void FlexGrid::setText(const QString& text)
{
    if (rows_ == 0 || cols_ == 0)
        raiseControlError(errInvalidIndex);
    QString& cell = cells_[size_t(row_) * size_t(cols_) + size_t(col_)];
    // Must come before the assignment: cell is passed by reference as the old text, and noteText
    // compares it with the new one to see whether the widest text went.
    noteText(row_, col_, cell, text);
    cell = text;
    refresh();
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    checkCell(row, col);
    return cells_[size_t(row) * size_t(cols_) + size_t(col)];
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    checkCell(row, col);
    QString& cell = cells_[size_t(row) * size_t(cols_) + size_t(col)];
    noteText(row, col, cell, text);
    cell = text;
    refresh();
}

QString FlexGrid::Clip() const
{
    // The selection can run up or left from the current cell, so both ends are put in order first.
    const int r0 = std::min(row_, rowSel_), r1 = std::max(row_, rowSel_);
    const int c0 = std::min(col_, colSel_), c1 = std::max(col_, colSel_);
    QString out;
    for (int r = r0; r <= r1 && r < rows_; ++r) {
        // Rows are joined by CR and cells by tab, without a break after the last row. setClip
        // reads the same form.
        if (r > r0)
            out += QLatin1Char('\r');
        for (int c = c0; c <= c1 && c < cols_; ++c) {
            if (c > c0)
                out += QLatin1Char('\t');
            out += cells_[size_t(r) * size_t(cols_) + size_t(c)];
        }
    }
    return out;
}

void FlexGrid::setClip(const QString& text)
{
    const int r0 = std::min(row_, rowSel_), r1 = std::max(row_, rowSel_);
    const int c0 = std::min(col_, colSel_), c1 = std::max(col_, colSel_);
    // Text from other programs ends its lines with CR LF or LF; one final line
    // break ends the last row rather than starting an empty one.
    QString t = text;
    // CR LF is replaced first; taking the lone LF first would turn each pair into two breaks and
    // add an empty row. "1\t2\r\n3\r\n" becomes "1\t2\r3\r", and after the chop it gives two rows.
    t.replace(QLatin1String("\r\n"), QLatin1String("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    if (t.endsWith(QLatin1Char('\r')))
        t.chop(1);
    const QStringList lines = t.split(QLatin1Char('\r'));
    // Lines and fields beyond the selection are dropped, and cells without a field keep their
    // text. An empty string still splits into one empty field, so it clears the first selected
    // cell.
    for (int i = 0; i < lines.size() && r0 + i <= r1 && r0 + i < rows_; ++i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < fields.size() && c0 + j <= c1 && c0 + j < cols_; ++j)
            cells_[size_t(r0 + i) * size_t(cols_) + size_t(c0 + j)] = fields[j];
    }
    // The cells were written without noteText, so the columns are marked for a full measuring
    // instead.
    for (int c = c0; c <= c1 && c < cols_; ++c)
        remeasure(c);
    refresh();
}

void FlexGrid::AddItem(const QString& item, int index)
{
    if (index < -1 || index > rows_)
        raiseControlError(errInvalidIndex);
    // An index of -1 appends, as does an index equal to rows_.
    const int at = index < 0 ? rows_ : index;
    const QStringList fields = item.split(QLatin1Char('\t'));
    // The new row has exactly cols_ cells, otherwise all later rows would shift. Missing fields
    // stay empty and surplus ones are dropped: with 3 columns, "a\tb" fills two cells and leaves
    // the third empty.
    std::vector<QString> row(static_cast<size_t>(cols_));
    for (int c = 0; c < cols_ && c < fields.size(); ++c)
        row[size_t(c)] = fields[c];
    cells_.insert(cells_.begin() + ptrdiff_t(at) * cols_, std::make_move_iterator(row.begin()),
                  std::make_move_iterator(row.end()));
    rowH_.insert(rowH_.begin() + at, -1);
    ++rows_;
    // Runs after the row is in place and counted. The old text is given as empty, so a new row can
    // widen a column but does not ask for a remeasuring.
    for (int c = 0; c < cols_; ++c)
        noteText(at, c, QString(), cells_[size_t(at) * size_t(cols_) + size_t(c)]);
    updateScrollBars();
    refresh();
}

void FlexGrid::RemoveItem(int index)
{
    if (index < 0 || index >= rows_)
        raiseControlError(errInvalidIndex);
    if (index < fixedRows_)
        raiseControlError(errInvalidRow);
    // At least one scrolling row has to remain; the last one cannot be removed.
    if (rows_ - fixedRows_ <= 1)
        raiseControlError(errLastRow);
    // Read before the erase, while the cells still exist. An empty cell needs no width, so its
    // column cannot get narrower by losing it.
    for (int c = 0; c < cols_; ++c)
        if (!cells_[size_t(index) * size_t(cols_) + size_t(c)].isEmpty())
            remeasure(c);
    cells_.erase(cells_.begin() + ptrdiff_t(index) * cols_, cells_.begin() + ptrdiff_t(index + 1) * cols_);
    rowH_.erase(rowH_.begin() + index);
    --rows_;
    rowSel_ = std::min(rowSel_, rows_ - 1);
    if (row_ >= rows_)
        setCurrent(rows_ - 1, col_);
    updateScrollBars();
    refresh();
}

void FlexGrid::RemoveItems(std::vector<int> rows)
{
    // Sorted and free of duplicates, the list can be walked alongside the rows below, and its size
    // is the true number of rows to go.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return;
    // Everything is checked before anything moves, so a bad index leaves the grid as it was.
    for (int index : rows) {
        if (index < 0 || index >= rows_)
            raiseControlError(errInvalidIndex);
        if (index < fixedRows_)
            raiseControlError(errInvalidRow);
    }
    if (rows_ - fixedRows_ - int(rows.size()) < 1)
        raiseControlError(errLastRow);
    // Compact the cells and heights of the rows that stay.
    size_t next = 0, out = size_t(rows.front());
    for (int r = rows.front(); r < rows_; ++r) {
        if (next < rows.size() && rows[next] == r) {
            ++next;
            continue;
        }
        for (int c = 0; c < cols_; ++c)
            cells_[out * size_t(cols_) + size_t(c)] = std::move(cells_[size_t(r) * size_t(cols_) + size_t(c)]);
        rowH_[out] = rowH_[size_t(r)];
        ++out;
    }
    remeasureAll();
    rows_ -= int(rows.size());
    cells_.resize(size_t(rows_) * size_t(cols_));
    rowH_.resize(size_t(rows_));
    rowSel_ = std::min(rowSel_, rows_ - 1);
    if (row_ >= rows_)
        setCurrent(rows_ - 1, col_);
    updateScrollBars();
    refresh();
}

void FlexGrid::Clear()
{
    for (QString& s : cells_)
        s.clear();
    std::fill(textNeed_.begin(), textNeed_.end(), 0);
    // Empty cells have a need of 0, so pending measurings are dropped too. Widths asked for by
    // titles stay, as do those set by code or by the user.
    std::fill(remeasure_.begin(), remeasure_.end(), 0);
    if (fit_)
        widthsMoved();
    refresh();
}

// ---- geometry ------------------------------------------------------------------------------

int FlexGrid::defaultRowPx() const { return fontMetrics().height() + 3; }
int FlexGrid::rowPx(int r) const { return rowH_[size_t(r)] < 0 ? defaultRowPx() : rowH_[size_t(r)]; }
int FlexGrid::colPx(int c) const
{
    // A width dragged by the user wins over everything. Otherwise the set width, the widest text
    // and the title compete: 64, 90 and 70 give 90. Without fitting, the set width stands alone.
    const size_t i = size_t(c);
    if (userW_[i] >= 0)
        return userW_[i];
    const int set = colW_[i] < 0 ? kDefaultColPx : colW_[i];
    // A column set to no width stays hidden.
    if (!fit_ || set == 0)
        return set;
    return std::max({set, textNeed_[i], titleNeed_[i]});
}

double FlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= cols_)
        raiseControlError(errInvalidIndex);
    return pixelsToTwips(colPx(col));
}

void FlexGrid::setColWidth(int col, double twips)
{
    if (col < 0 || col >= cols_)
        raiseControlError(errInvalidIndex);
    if (twips < -1)
        raiseControlError(errInvalidPropertyValue);
    // Any negative value that passed the check above restores the default width.
    colW_[size_t(col)] = twips < 0 ? -1 : twipsToPixels(twips);
    // A width set by code ends the user's own choice; otherwise colPx would go on returning
    // userW_.
    userW_[size_t(col)] = -1;
    // textNeed_ holds only needs above the set width, so with a lower width texts ignored until
    // now may count.
    remeasure(col);
    updateScrollBars();
    refresh();
}

void FlexGrid::setColWidthByUser(int col, double twips)
{
    if (col < 0 || col >= cols_)
        raiseControlError(errInvalidIndex);
    if (twips < 0)
        raiseControlError(errInvalidPropertyValue);
    // Takes effect through colPx at once. No measuring is needed: the set width and the text needs
    // stay as they were, and return when setColWidth clears this value.
    userW_[size_t(col)] = twipsToPixels(twips);
    updateScrollBars();
    refresh();
}

bool FlexGrid::colWidthByUser(int col) const
{
    if (col < 0 || col >= cols_)
        raiseControlError(errInvalidIndex);
    return userW_[size_t(col)] >= 0;
}

void FlexGrid::setColTitleWidth(int col, double twips)
{
    if (col < 0 || col >= cols_)
        raiseControlError(errInvalidIndex);
    // Whole pixels, rounded up: a title never gets less room than it needs.
    const int px = twips > 0 ? int(std::ceil(twips / TwipsPerPixel - 1e-9)) : 0;
    if (px == titleNeed_[size_t(col)])
        return;
    // The title's need may be hidden behind a wider text, a user width or fitting being off, so
    // the layout is touched only if the resulting width differs.
    const int before = colPx(col);
    titleNeed_[size_t(col)] = px;
    if (colPx(col) != before) {
        updateScrollBars();
        refresh();
    }
}

// ---- fitting columns to their texts --------------------------------------------------------

// The cell's text stands between paddings of kTextPad and its grid line.
int FlexGrid::textNeedPx(const QString& text) const
{
    // Measured on the viewport, which the cells are painted on.
    return text.isEmpty() ? 0 : QFontMetrics(font(), viewport()).horizontalAdvance(text) + 2 * kTextPad + 1;
}

// A quick estimate, not meant to fall below the exact need, so that texts which clearly fit are
// passed over without a real measuring. It adds up cached advances of the first 256 characters; a
// text with any other character is measured exactly.
int FlexGrid::roughNeedPx(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    // Filled on first use and emptied on a font change, so the table belongs to the present font.
    if (charAdvance_.empty()) {
        const QFontMetricsF fm(font(), viewport());
        charAdvance_.resize(256);
        for (int i = 0; i < 256; ++i)
            charAdvance_[size_t(i)] = fm.horizontalAdvance(QChar(char16_t(i)));
    }
    double sum = 0;
    for (const QChar ch : text) {
        if (ch.unicode() > 255)
            return textNeedPx(text);
        sum += charAdvance_[ch.unicode()];
    }
    // Kerning only draws letters closer than their advances add up to.
    return int(std::ceil(sum - 1e-6)) + 2 * kTextPad + 1;
}

int FlexGrid::floorPx(int col) const { return colW_[size_t(col)] < 0 ? kDefaultColPx : colW_[size_t(col)]; }

bool FlexGrid::cellTextCut(int row, int col) const
{
    checkCell(row, col);
    const QString& text = cells_[size_t(row) * size_t(cols_) + size_t(col)];
    // Uses the same measure as fitting, so a column fitted to this text does not count as cutting
    // it.
    return textNeedPx(text) > colPx(col);
}

void FlexGrid::setFitsColumns(bool on)
{
    if (on == fit_)
        return;
    // Set before remeasureAll, which does nothing while fit_ is off. Turning fitting on marks
    // every column, because texts set meanwhile were not tracked; turning it off needs no
    // measuring, as colPx then ignores the needs.
    fit_ = on;
    remeasureAll();
    updateScrollBars();
    refresh();
}

// Keeps textNeed_ up to date for one changed cell without reading the whole column. A wider text
// raises the need at once; the loss of the widest text only marks the column for settleWidths.
// Fixed rows do not take part.
void FlexGrid::noteText(int row, int col, const QString& before, const QString& after)
{
    const size_t c = size_t(col);
    if (!fit_ || row < fixedRows_ || before == after)
        return;
    // Only texts wider than the width set count; the widest of them is
    // kept exactly.
    const int floor = floorPx(col);
    // Exact measuring is costly, so it is done only if the estimate beats both the width and the
    // widest text. With width 64 and need 90, an estimate of 80 gives 0, and one of 100 is
    // measured and may raise the need.
    const int need = roughNeedPx(after) > std::max(floor, textNeed_[c]) ? textNeedPx(after) : 0;
    if (need > textNeed_[c]) {
        const int old = colPx(col);
        textNeed_[c] = need;
        if (colPx(col) != old)
            widthsMoved();
    } else if (!remeasure_[c] && textNeed_[c] > floor && !before.isEmpty() && roughNeedPx(before) >= textNeed_[c] &&
               textNeedPx(before) >= textNeed_[c] && textNeedPx(after) < textNeed_[c]) {
        // The widest text went: which one is widest now is worked out once,
        // after the changes of this turn.
        remeasure(col);
    }
}

void FlexGrid::remeasure(int col)
{
    if (!fit_)
        return;
    // The old need stays in use until settleWidths runs, so the width does not jump in between.
    remeasure_[size_t(col)] = 1;
    queueSettling();
}

void FlexGrid::remeasureAll()
{
    for (int c = 0; c < cols_; ++c)
        remeasure(c);
}

void FlexGrid::widthsMoved()
{
    // colPx already returns the new width; the scroll bars and colWidthsChanged wait for
    // settleWidths.
    moved_ = true;
    queueSettling();
}

void FlexGrid::queueSettling()
{
    if (settling_)
        return;
    // One flag for many requests: filling a thousand cells in a loop queues a single pass. With
    // this object as its context, the timer call is dropped if the grid is destroyed first.
    settling_ = true;
    QTimer::singleShot(0, this, &FlexGrid::settleWidths);
}

void FlexGrid::settleWidths()
{
    // Cleared first, so that a handler of colWidthsChanged which alters texts can queue another
    // pass.
    settling_ = false;
    for (int c = 0; c < cols_; ++c) {
        if (!remeasure_[size_t(c)])
            continue;
        remeasure_[size_t(c)] = 0;
        // Taken before textNeed_ changes, to tell whether the column really moves. A column with a
        // user width, for example, gets a new need but keeps its width.
        const int old = colPx(c);
        int need = 0;
        if (fit_) {
            const int floor = floorPx(c);
            QHash<QString, int> measured; // long columns repeat their texts
            for (int r = fixedRows_; r < rows_; ++r) {
                const QString& t = cells_[size_t(r) * size_t(cols_) + size_t(c)];
                // Texts that cannot beat the set width or the widest so far are skipped on the
                // estimate alone, so the bar rises as the loop goes on.
                if (roughNeedPx(t) <= std::max(floor, need))
                    continue;
                auto it = measured.constFind(t);
                if (it == measured.constEnd())
                    it = measured.insert(t, textNeedPx(t));
                need = std::max(need, *it);
            }
        }
        // Stays 0 if no text is wider than the set width; colPx then falls back to that width or
        // the title's.
        textNeed_[size_t(c)] = need;
        if (colPx(c) != old)
            moved_ = true;
    }
    if (!moved_)
        return;
    // Reset before the signal, so a change made by its handler is not lost.
    moved_ = false;
    updateScrollBars();
    refresh();
    emit colWidthsChanged();
}

double FlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= rows_)
        raiseControlError(errInvalidIndex);
    return pixelsToTwips(rowPx(row));
}

void FlexGrid::setRowHeight(int row, double twips)
{
    if (row < 0 || row >= rows_)
        raiseControlError(errInvalidIndex);
    if (twips < -1)
        raiseControlError(errInvalidPropertyValue);
    rowH_[size_t(row)] = twips < 0 ? -1 : twipsToPixels(twips);
    updateScrollBars();
    refresh();
}

int FlexGrid::ColAlignment(int col) const
{
    if (col < 0 || col >= cols_)
        raiseControlError(errInvalidIndex);
    return colAlign_[size_t(col)];
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    if (col < 0 || col >= cols_)
        raiseControlError(errInvalidIndex);
    if (!validAlignment(alignment))
        raiseControlError(errInvalidPropertyValue);
    colAlign_[size_t(col)] = alignment;
    refresh();
}

int FlexGrid::FixedAlignment(int col) const
{
    if (col < 0 || col >= cols_)
        raiseControlError(errInvalidIndex);
    // A column without an alignment of its own for fixed cells follows the one of its normal
    // cells, including later changes to it.
    return fixedAlign_[size_t(col)] < 0 ? colAlign_[size_t(col)] : fixedAlign_[size_t(col)];
}

void FlexGrid::setFixedAlignment(int col, int alignment)
{
    if (col < 0 || col >= cols_)
        raiseControlError(errInvalidIndex);
    if (!validAlignment(alignment))
        raiseControlError(errInvalidPropertyValue);
    fixedAlign_[size_t(col)] = alignment;
    refresh();
}

int FlexGrid::rowY(int r) const
{
    // Returns the row's top edge in the viewport, or -1 for a row scrolled away under the fixed
    // ones. Fixed rows are counted from the top; the others start below them at topRow_.
    int y = 0;
    if (r < fixedRows_) {
        for (int i = 0; i < r; ++i)
            y += rowPx(i);
        return y;
    }
    if (r < topRow_)
        return -1;
    y = fixedHeightPx();
    for (int i = topRow_; i < r; ++i) {
        y += rowPx(i);
        if (y > viewport()->height())
            return y; // below the view; callers compare with the height
    }
    return y;
}

int FlexGrid::colX(int c) const
{
    int x = 0;
    if (c < fixedCols_) {
        for (int i = 0; i < c; ++i)
            x += colPx(i);
        return x;
    }
    if (c < leftCol_)
        return -1;
    // Works as rowY does: the sum may stop early once it is past the right edge, so a larger
    // result means "not in view" and not an exact place.
    x = fixedWidthPx();
    for (int i = leftCol_; i < c; ++i) {
        x += colPx(i);
        if (x > viewport()->width())
            return x;
    }
    return x;
}

bool FlexGrid::ColIsVisible(int col) const
{
    if (col < 0 || col >= cols_)
        raiseControlError(errInvalidIndex);
    const int x = colX(col);
    // A column counts as visible if its left edge is in view, even when the rest is cut off.
    return x >= 0 && x < viewport()->width() && colPx(col) > 0;
}

bool FlexGrid::RowIsVisible(int row) const
{
    if (row < 0 || row >= rows_)
        raiseControlError(errInvalidIndex);
    const int y = rowY(row);
    return y >= 0 && y < viewport()->height() && rowPx(row) > 0;
}

int FlexGrid::borderCol(int x) const
{
    // Finds the column whose right edge lies within 3 pixels of x, or -1. With columns of 64, x =
    // 66 gives column 0. If several edges are in reach, the leftmost wins.
    constexpr int grip = 3;
    int edge = 0;
    for (int c = 0; c < cols_; ++c) {
        // After the fixed columns the walk jumps to the first column shown, since those between
        // are scrolled away and take no room.
        if (c == fixedCols_)
            c = std::max(c, leftCol_);
        if (c >= cols_ || edge > viewport()->width())
            break;
        edge += colPx(c);
        if (std::abs(x - edge) <= grip)
            return c;
    }
    return -1;
}

QRect FlexGrid::cellRect(int row, int col) const
{
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_)
        return {};
    const int x = colX(col), y = rowY(row);
    if (x < 0 || y < 0 || x >= viewport()->width() || y >= viewport()->height())
        return {};
    // May reach beyond the viewport if the cell is partly in view; a cell out of view gives an
    // empty rectangle.
    return QRect(x, y, colPx(col), rowPx(row));
}

bool FlexGrid::cellAt(const QPoint& p, int* row, int* col) const
{
    // Adds up sizes over the fixed part, then from the first scrolled one on. With rows of 20, one
    // fixed row and topRow_ 5, y = 45 passes the edges 20 and 40 and falls in row 6. A hidden row
    // or column does not move the edge and so cannot be hit.
    auto find = [](int pos, int fixed, int first, int count, auto size) {
        int edge = 0;
        for (int i = 0; i < fixed; ++i) {
            edge += size(i);
            if (pos < edge)
                return i;
        }
        for (int i = first; i < count; ++i) {
            edge += size(i);
            if (pos < edge)
                return i;
        }
        return -1;
    };
    if (p.x() < 0 || p.y() < 0)
        return false;
    const int r = find(p.y(), fixedRows_, topRow_, rows_, [this](int i) { return rowPx(i); });
    const int c = find(p.x(), fixedCols_, leftCol_, cols_, [this](int i) { return colPx(i); });
    // On failure row and col are left untouched, so callers must look at the result first.
    if (r < 0 || c < 0)
        return false;
    *row = r;
    *col = c;
    return true;
}

double FlexGrid::CellLeft()
{
    // Reading the position scrolls the cell into view first, so this can emit Scroll and is not
    // const. On a grid not yet shown nothing scrolls, and the max turns the -1 of a scrolled-away
    // column into 0.
    ensureVisible(row_, col_);
    // viewport()->x() adds the frame, as the result is relative to the whole control.
    return pixelsToTwips(viewport()->x() + std::max(0, colX(col_)));
}

double FlexGrid::CellTop()
{
    ensureVisible(row_, col_);
    return pixelsToTwips(viewport()->y() + std::max(0, rowY(row_)));
}

double FlexGrid::CellWidth()
{
    ensureVisible(row_, col_);
    return cols_ > 0 ? pixelsToTwips(colPx(col_)) : 0.0;
}

double FlexGrid::CellHeight()
{
    ensureVisible(row_, col_);
    return rows_ > 0 ? pixelsToTwips(rowPx(row_)) : 0.0;
}

// ---- colours and the rest -------------------------------------------------------------------

void FlexGrid::setBackColor(int32_t c)
{
    backColor_ = c;
    refresh();
}
void FlexGrid::setBackColorFixed(int32_t c)
{
    backColorFixed_ = c;
    refresh();
}
void FlexGrid::setBackColorSel(int32_t c)
{
    backColorSel_ = c;
    refresh();
}
void FlexGrid::setBackColorBkg(int32_t c)
{
    backColorBkg_ = c;
    refresh();
}
void FlexGrid::setForeColor(int32_t c)
{
    foreColor_ = c;
    refresh();
}
void FlexGrid::setForeColorFixed(int32_t c)
{
    foreColorFixed_ = c;
    refresh();
}
void FlexGrid::setForeColorSel(int32_t c)
{
    foreColorSel_ = c;
    refresh();
}
void FlexGrid::setGridColor(int32_t c)
{
    gridColor_ = c;
    refresh();
}
void FlexGrid::setGridColorFixed(int32_t c)
{
    gridColorFixed_ = c;
    refresh();
}

void FlexGrid::setRedraw(bool on)
{
    // While off, refresh asks for nothing and paintEvent draws nothing. Switching it on again
    // repaints once for the changes made in between.
    redraw_ = on;
    refresh();
}

void FlexGrid::setMousePointer(int code)
{
    if (code < 0)
        raiseControlError(errInvalidPropertyValue);
    mousePointer_ = code;
    // Codes not listed here show the arrow, but mousePointer_ keeps the code as given.
    switch (code) {
    case 0: viewport()->unsetCursor(); break;
    case 2: viewport()->setCursor(Qt::CrossCursor); break;
    case 3: viewport()->setCursor(Qt::IBeamCursor); break;
    case 11: viewport()->setCursor(Qt::WaitCursor); break;
    default: viewport()->setCursor(Qt::ArrowCursor); break;
    }
}

void FlexGrid::setToolTipText(const QString& text)
{
    setToolTip(text);
    // The mouse is over the viewport, not the frame, so its tooltip is the one viewportEvent falls
    // back on.
    viewport()->setToolTip(text);
}

int FlexGrid::Index() const
{
    const int i = arrayIndex(this);
    if (i < 0)
        raiseControlError(errObjectNotArray);
    return i;
}

void FlexGrid::refresh()
{
    if (redraw_)
        viewport()->update();
}

// ---- painting ---------------------------------------------------------------------------------

static Qt::Alignment qtAlignment(int code, const QString& text)
{
    if (code == FlexGrid::flexAlignGeneral) {
        // General alignment puts numbers right and other texts left. What counts as a number
        // follows the default locale, so its decimal sign and group separators matter.
        bool number = false;
        QLocale().toDouble(text.trimmed(), &number);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    static const Qt::Alignment h[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static const Qt::Alignment v[3] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // The code counts down the vertical places first, then across: 7 gives 7 / 3 = 2, right, and 7
    // % 3 = 1, centred in height. Only 0 to 8 may get here, as both tables have three entries.
    return h[code / 3] | v[code % 3];
}

void FlexGrid::paintEvent(QPaintEvent*)
{
    if (!redraw_)
        return;
    QPainter p(viewport());
    const int w = viewport()->width(), h = viewport()->height();
    p.fillRect(0, 0, w, h, toQColor(backColorBkg_));
    p.setFont(font());

    const QColor bg = toQColor(backColor_), bgFixed = toQColor(backColorFixed_), bgSel = toQColor(backColorSel_);
    const QColor fg = toQColor(foreColor_), fgFixed = toQColor(foreColorFixed_), fgSel = toQColor(foreColorSel_);
    const QColor grid = toQColor(gridColor_), gridFixed = toQColor(gridColorFixed_);
    const int r0 = std::min(row_, rowSel_), r1 = std::max(row_, rowSel_);
    const int c0 = std::min(col_, colSel_), c1 = std::max(col_, colSel_);
    // A selection of one cell is not highlighted; the current cell is marked by its focus frame
    // alone.
    const bool range = r0 != r1 || c0 != c1;

    std::vector<int> rowsInView, colsInView;
    // Collects the rows to draw, the last perhaps partly in view: the fixed ones, then a jump to
    // topRow_. The cost of painting thus depends on the view and not on the number of rows.
    for (int r = 0, y = 0; r < rows_ && y < h; ++r) {
        if (r == fixedRows_)
            r = std::max(r, topRow_);
        if (r >= rows_)
            break;
        rowsInView.push_back(r);
        y += rowPx(r);
    }
    for (int c = 0, x = 0; c < cols_ && x < w; ++c) {
        if (c == fixedCols_)
            c = std::max(c, leftCol_);
        if (c >= cols_)
            break;
        colsInView.push_back(c);
        x += colPx(c);
    }

    paintedCells_ = 0;
    int y = 0;
    for (int r : rowsInView) {
        const int rh = rowPx(r);
        int x = 0;
        for (int c : colsInView) {
            const int cw = colPx(c);
            if (cw > 0 && rh > 0) {
                ++paintedCells_;
                const QRect cell(x, y, cw, rh);
                const bool fixed = r < fixedRows_ || c < fixedCols_;
                // The current cell keeps its normal colours inside a highlighted range, which
                // shows where the selection is anchored.
                const bool sel =
                    !fixed && range && r >= r0 && r <= r1 && c >= c0 && c <= c1 && !(r == row_ && c == col_);
                p.fillRect(cell, fixed ? bgFixed : sel ? bgSel : bg);
                p.setPen(fixed ? gridFixed : grid);
                // A cell draws just its right and bottom line, inside its own area; its
                // neighbours' lines close the other two sides.
                p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
                p.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
                const QString& text = cells_[size_t(r) * size_t(cols_) + size_t(c)];
                if (!text.isEmpty()) {
                    const QRect inner = cell.adjusted(kTextPad, 0, -kTextPad - 1, -1);
                    // Keeps the text off the grid lines drawn before it.
                    p.setClipRect(cell.adjusted(0, 0, -1, -1));
                    p.setPen(fixed ? fgFixed : sel ? fgSel : fg);
                    int align = int(qtAlignment(fixed ? FixedAlignment(c) : colAlign_[size_t(c)], text));
                    // Text wider than its cell shows its beginning and an
                    // ellipsis where it is cut: digits cut off without a
                    // mark would read as another number.
                    if (p.fontMetrics().horizontalAdvance(text) > inner.width()) {
                        // A cut text is set to the left whatever its alignment, so that its
                        // beginning is what shows; the vertical part is kept.
                        align = (align & ~int(Qt::AlignHorizontal_Mask)) | int(Qt::AlignLeft);
                        QString cut = p.fontMetrics().elidedText(text, Qt::ElideRight, inner.width());
                        // elidedText can come back empty in a very narrow cell; the ellipsis is
                        // then drawn alone, so the cell does not look empty.
                        p.drawText(inner, align, cut.isEmpty() ? QStringLiteral("\u2026") : cut);
                    } else {
                        p.drawText(inner, align, text);
                    }
                    p.setClipping(false);
                }
                if (r == row_ && c == col_ && !fixed && hasFocus()) {
                    QPen pen(fg);
                    pen.setStyle(Qt::DotLine);
                    p.setPen(pen);
                    // Stays just inside the grid lines, as drawRect paints one pixel beyond the
                    // rectangle's size: in a cell 64 wide the line is at 63 and the frame runs
                    // from 1 to 62.
                    p.drawRect(cell.adjusted(1, 1, -2, -2));
                }
            }
            x += cw;
        }
        y += rh;
    }
}

void FlexGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The size of the viewport decides how many rows and columns fit, and with that the ranges of
    // the bars.
    updateScrollBars();
}

void FlexGrid::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // The cached advances belong to the old font. Text needs change as well, and so does the
        // default row height, which is why the bars are worked out again at once.
        charAdvance_.clear();
        remeasureAll();
        updateScrollBars();
        refresh();
    }
}

bool FlexGrid::viewportEvent(QEvent* e)
{
    // A cell drawn cut shows its whole text as its tooltip; elsewhere the
    // grid's own tooltip.
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        int r = 0, c = 0;
        if (cellAt(help->pos(), &r, &c) && cellTextCut(r, c)) {
            QToolTip::showText(help->globalPos(), TextMatrix(r, c), viewport(), cellRect(r, c));
            // Returning here keeps the base class from showing the grid's own tooltip in place of
            // the cell's text.
            return true;
        }
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// ---- mouse and keys -----------------------------------------------------------------------------

void FlexGrid::mouseSignal(void (FlexGrid::*sig)(int, int, double, double), QMouseEvent* e)
{
    // Event positions are relative to the viewport; the signals report them relative to the whole
    // control, as CellLeft and CellTop do.
    const QPointF pos = e->position() + QPointF(viewport()->pos());
    // A move event has no button of its own, so it reports those held down; press and release
    // report the one that changed.
    const int buttons = sig == &FlexGrid::MouseMove ? int(e->buttons()) : int(e->button());
    emit(this->*sig)(mouseButton(buttons), shiftState(e->modifiers()), pixelsToTwips(pos.x()), pixelsToTwips(pos.y()));
}

void FlexGrid::mousePressEvent(QMouseEvent* e)
{
    pressed_ = true;
    afterDouble_ = false;
    int r = 0, c = 0;
    // Presses on fixed cells or outside the cells leave the current cell alone, but MouseDown is
    // still reported.
    if (e->button() == Qt::LeftButton && cellAt(e->position().toPoint(), &r, &c) && r >= fixedRows_ &&
        c >= fixedCols_) {
        // The clicked cell is current before MouseDown is reported.
        setCurrent(r, c);
        rowSel_ = r;
        colSel_ = c;
        dragging_ = true;
        refresh();
    }
    setFocus(Qt::MouseFocusReason);
    mouseSignal(&FlexGrid::MouseDown, e);
}

void FlexGrid::mouseMoveEvent(QMouseEvent* e)
{
    int r = 0, c = 0;
    if (dragging_ && (e->buttons() & Qt::LeftButton) && cellAt(e->position().toPoint(), &r, &c)) {
        // Dragging over the fixed area selects up to the first scrolling row or column and does
        // not take fixed cells in. The current cell stays as the anchor.
        r = std::max(r, fixedRows_);
        c = std::max(c, fixedCols_);
        if (r != rowSel_ || c != colSel_) {
            rowSel_ = r;
            colSel_ = c;
            refresh();
        }
    }
    mouseSignal(&FlexGrid::MouseMove, e);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* e)
{
    dragging_ = false;
    mouseSignal(&FlexGrid::MouseUp, e);
    // Click follows MouseUp, and only for a release whose press was a plain one. A double click
    // therefore gives MouseDown, MouseUp, Click, DblClick, MouseUp.
    const bool click = pressed_ && !afterDouble_;
    pressed_ = false;
    afterDouble_ = false;
    if (click)
        emit Click();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second press of a double click: no MouseDown, and its release
    // brings no Click.
    pressed_ = true;
    afterDouble_ = true;
    emit DblClick();
}

void FlexGrid::keyPressEvent(QKeyEvent* e)
{
    // Emitted before row_ and col_ are read, so a handler that moves the current cell changes
    // where the key starts from.
    emit KeyDown(keyCode(e), shiftState(e->modifiers()));
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    int r = row_, c = col_;
    // Whole rows of default height below the fixed ones, at least one: 200 pixels with 20 fixed
    // and rows of 20 give 9.
    const int pageRows = std::max(1, (viewport()->height() - fixedHeightPx()) / std::max(1, defaultRowPx()));
    bool nav = true;
    switch (e->key()) {
    // With Shift the arrows start from the far end of the selection, so repeated presses go on
    // extending it.
    case Qt::Key_Up: r = std::max(fixedRows_, (extend ? rowSel_ : row_) - 1); break;
    case Qt::Key_Down: r = std::min(rows_ - 1, (extend ? rowSel_ : row_) + 1); break;
    case Qt::Key_Left: c = std::max(fixedCols_, (extend ? colSel_ : col_) - 1); break;
    case Qt::Key_Right: c = std::min(cols_ - 1, (extend ? colSel_ : col_) + 1); break;
    case Qt::Key_PageUp: r = std::max(fixedRows_, row_ - pageRows); break;
    case Qt::Key_PageDown: r = std::min(rows_ - 1, row_ + pageRows); break;
    case Qt::Key_Home:
        c = fixedCols_;
        if (e->modifiers() & Qt::ControlModifier)
            r = fixedRows_;
        break;
    case Qt::Key_End:
        c = cols_ - 1;
        if (e->modifiers() & Qt::ControlModifier)
            r = rows_ - 1;
        break;
    default: nav = false; break;
    }
    if (nav) {
        // Without a scrolling cell there is nowhere to go, but the key still counts as handled.
        // Only the four arrows, whose Qt codes run from Left to Down, extend the selection; the
        // other keys move the current cell even with Shift.
        if (rows_ > fixedRows_ && cols_ > fixedCols_)
            moveCurrent(r, c, extend && (e->key() >= Qt::Key_Left && e->key() <= Qt::Key_Down));
        e->accept();
        return;
    }
    const int ascii = keyAscii(e);
    // Tab is left to the base class and is not reported as KeyPress.
    if (ascii != 0 && e->key() != Qt::Key_Tab) {
        emit KeyPress(ascii);
        e->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void FlexGrid::moveCurrent(int r, int c, bool extend)
{
    // Extending moves just the far end and emits no cell signals; a plain move changes the current
    // cell and collapses the selection onto it. Both scroll to the cell reached.
    if (extend) {
        rowSel_ = r;
        colSel_ = c;
        ensureVisible(r, c);
    } else {
        setCurrent(r, c);
        rowSel_ = r;
        colSel_ = c;
        ensureVisible(r, c);
    }
    refresh();
}

void FlexGrid::wheelEvent(QWheelEvent* e)
{
    // One wheel notch is 120 units and scrolls three rows: 240 gives 2 steps and 6 rows up.
    // Smaller turns come out as 0 and do not scroll.
    const int steps = e->angleDelta().y() / 120;
    if (steps != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - 3 * steps);
    e->accept();
}

} // namespace ui
