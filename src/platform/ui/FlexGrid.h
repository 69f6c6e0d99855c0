#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <cstdint>
#include <vector>

namespace ui {

// The flex grid: a table of texts with fixed (title) rows at the top and fixed
// columns at the left that stay in place while the other cells scroll by whole
// rows and columns. Rows and columns count from 0, fixed ones included;
// sizes and positions are in twips; colours are 32-bit values (Twips.h).
//
// The grid draws its cells itself: setting a cell stores its text and asks
// for one repaint, so filling thousands of cells one by one stays cheap.
class FlexGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Alignment codes (ColAlignment, FixedAlignment).
    enum Alignment {
        flexAlignLeftTop = 0,
        flexAlignLeftCenter = 1,
        flexAlignLeftBottom = 2,
        flexAlignCenterTop = 3,
        flexAlignCenterCenter = 4,
        flexAlignCenterBottom = 5,
        flexAlignRightTop = 6,
        flexAlignRightCenter = 7,
        flexAlignRightBottom = 8,
        flexAlignGeneral = 9, // numbers right, other text left; centred vertically
    };

    explicit FlexGrid(QWidget* parent = nullptr, const QString& name = {});

    // The grid's own Enabled flag: a grid on a disabled tab page or frame is
    // still "enabled" (Qt's isEnabled() would say no).
    bool Enabled() const { return !testAttribute(Qt::WA_ForceDisabled); }
    void setEnabled(bool on) { QWidget::setEnabled(on); }

    // Size. Changing Rows or Cols keeps the cells that remain and adds blank
    // ones; fewer Rows than FixedRows reduces FixedRows (likewise Cols).
    int Rows() const { return rows_; }
    void setRows(int rows);
    int Cols() const { return cols_; }
    void setCols(int cols);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int n); // 0 .. Rows, else 380
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int n); // 0 .. Cols, else 380

    // The current cell and the other corner of the selection. Setting Row or
    // Col makes the selection the current cell; code does not scroll.
    int Row() const { return row_; }
    void setRow(int row); // 0 .. Rows - 1, else 30009
    int Col() const { return col_; }
    void setCol(int col); // 0 .. Cols - 1, else 30010
    int RowSel() const { return rowSel_; }
    void setRowSel(int row);
    int ColSel() const { return colSel_; }
    void setColSel(int col);
    // The first scrolling row and column in view.
    int TopRow() const { return topRow_; }
    void setTopRow(int row);
    int LeftCol() const { return leftCol_; }
    void setLeftCol(int col);

    // Texts.
    QString Text() const; // of the current cell
    void setText(const QString& text);
    QString TextMatrix(int row, int col) const; // indices out of range raise 381
    void setTextMatrix(int row, int col, const QString& text);
    // The selection as text: a tab between the cells of a row, a carriage
    // return between rows. Assigning writes such text into the selection from
    // its top-left cell; what lies outside the selection is dropped.
    QString Clip() const;
    void setClip(const QString& text);
    // Inserts a row at index (-1 appends), its cells from the tab-separated
    // text; the rows from index on move down.
    void AddItem(const QString& item, int index = -1);
    // Removes a row; the last scrolling row cannot be removed (30015).
    void RemoveItem(int index);
    // Removes several rows in one pass (any order, no repeats), with the
    // checks of RemoveItem; on an error no row is removed.
    void RemoveItems(std::vector<int> rows);
    void Clear(); // every text, fixed cells too

    // Geometry in twips. Widths and heights are whole pixels: a width set is
    // read back rounded to 15 twips. -1 restores the default.
    double ColWidth(int col) const;
    void setColWidth(int col, double twips); // drops a width the user gave
    double RowHeight(int row) const;
    void setRowHeight(int row, double twips);
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    int FixedAlignment(int col) const; // follows ColAlignment until set
    void setFixedAlignment(int col, int alignment);
    bool ColIsVisible(int col) const; // any part of it in view
    bool RowIsVisible(int row) const;
    // The current cell's rectangle relative to the grid's outer edge (so that
    // grid Left + CellLeft places an editor over the cell). Reading them
    // scrolls the current cell into view.
    double CellLeft();
    double CellTop();
    double CellWidth();
    double CellHeight();

    // Colours.
    int32_t BackColor() const { return backColor_; }
    void setBackColor(int32_t c);
    int32_t BackColorFixed() const { return backColorFixed_; }
    void setBackColorFixed(int32_t c);
    int32_t BackColorSel() const { return backColorSel_; }
    void setBackColorSel(int32_t c);
    int32_t BackColorBkg() const { return backColorBkg_; }
    void setBackColorBkg(int32_t c);
    int32_t ForeColor() const { return foreColor_; }
    void setForeColor(int32_t c);
    int32_t ForeColorFixed() const { return foreColorFixed_; }
    void setForeColorFixed(int32_t c);
    int32_t ForeColorSel() const { return foreColorSel_; }
    void setForeColorSel(int32_t c);
    int32_t GridColor() const { return gridColor_; }
    void setGridColor(int32_t c);
    int32_t GridColorFixed() const { return gridColorFixed_; }
    void setGridColorFixed(int32_t c);

    bool Redraw() const { return redraw_; }
    void setRedraw(bool on); // False holds painting until set True again
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int code); // 0 default, 1 arrow, 2 cross, 3 I-beam, 11 hourglass
    // Columns that fit their texts: a column is as wide as set, and wider
    // where a text of its scrolling rows (in the grid's font) or its titles
    // need more. Widening follows each text at once; narrowing again comes
    // with the next turn of the event loop. Off by default.
    bool fitsColumns() const { return fit_; }
    void setFitsColumns(bool on);
    // The width the column's titles need, laid over its fixed rows by the
    // grid's owner (twips, 0: none).
    void setColTitleWidth(int col, double twips);
    // A width the user gave by dragging the column's border: it stays as
    // given, whatever the texts need, until code sets the width again.
    void setColWidthByUser(int col, double twips);
    bool colWidthByUser(int col) const;
    // Whether the cell's text is wider than its cell: it is drawn cut, with
    // an ellipsis, and its tooltip shows it whole.
    bool cellTextCut(int row, int col) const;

    QString ToolTipText() const { return toolTip(); }
    void setToolTipText(const QString& text);
    int Index() const; // its number in a control array, else 343

    // Layout helpers (pixels inside the viewport), also used by tests.
    QRect cellRect(int row, int col) const; // empty when not in view
    // Cells drawn by the last paint: painting visits only the cells in view.
    int paintedCells() const { return paintedCells_; }
    bool cellAt(const QPoint& viewportPos, int* row, int* col) const;
    // The column in view whose right edge lies within a few pixels of x
    // (viewport pixels), -1 when none: where dragging widens a column.
    int borderCol(int x) const;

signals:
    void Click();
    void DblClick();
    void KeyPress(int keyAscii);
    void KeyDown(int keyCode, int shift);
    void Scroll();
    void EnterCell();
    void LeaveCell();
    // x, y in twips relative to the grid's outer edge.
    void MouseDown(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    // Fitting changed column widths (queued: once per turn of the event loop).
    void colWidthsChanged();

protected:
    bool viewportEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    int rowPx(int r) const;
    int colPx(int c) const;
    int defaultRowPx() const;
    int rowY(int r) const; // top in the viewport, -1 when scrolled away
    int colX(int c) const;
    int fixedHeightPx() const;
    int fixedWidthPx() const;
    int maxTopRow() const;
    int maxLeftCol() const;
    void updateScrollBars();
    void ensureVisible(int r, int c);
    void moveCurrent(int r, int c, bool extend);
    void setCurrent(int r, int c); // fires LeaveCell / EnterCell
    void checkCell(int r, int c) const;
    void refresh();
    void mouseSignal(void (FlexGrid::*sig)(int, int, double, double), QMouseEvent* e);
    static bool validAlignment(int a) { return a >= 0 && a <= 9; }
    // Fitting: the pixels a text needs in its cell, a changed text of a
    // scrolling row, columns to measure again, and the queued settling.
    int textNeedPx(const QString& text) const;
    // At least what textNeedPx gives, from a table of character advances:
    // cheap enough for every cell of a long grid.
    int roughNeedPx(const QString& text) const;
    int floorPx(int col) const; // the width set, below which texts change nothing
    void noteText(int row, int col, const QString& before, const QString& after);
    void remeasure(int col);
    void remeasureAll();
    void widthsMoved();
    void queueSettling();
    void settleWidths();

    int rows_ = 2, cols_ = 2, fixedRows_ = 1, fixedCols_ = 1;
    int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1, topRow_ = 1, leftCol_ = 1;
    std::vector<QString> cells_;            // row-major, rows_ × cols_
    std::vector<int> rowH_, colW_;          // pixels, -1 default
    std::vector<int> userW_;                // pixels the user dragged, -1 none
    std::vector<int> textNeed_, titleNeed_; // pixels the texts and titles need
    std::vector<char> remeasure_;           // textNeed_ to be worked out again
    bool fit_ = false;
    bool settling_ = false;                   // a settling is queued
    bool moved_ = false;                      // widths changed since the last settling
    mutable std::vector<double> charAdvance_; // Latin-1 advances in the font; empty: to be taken
    std::vector<int> colAlign_, fixedAlign_;  // fixedAlign_ -1: as the column
    int32_t backColor_, backColorFixed_, backColorSel_, backColorBkg_;
    int32_t foreColor_, foreColorFixed_, foreColorSel_, gridColor_, gridColorFixed_;
    bool redraw_ = true;
    int mousePointer_ = 0;
    bool dragging_ = false;
    bool pressed_ = false;
    bool afterDouble_ = false;
    bool syncingBars_ = false;
    int paintedCells_ = 0;
};

} // namespace ui
