/*
 * Drives a grid widget through its properties, methods and synthetic Qt events, and checks cell
 * text, error codes, emitted signals, geometry and painted pixels. Most tests share a fixture that
 * builds a fresh grid inside a shown form, so no state passes from one test to the next. Geometry
 * is read in viewport pixels while the width and height properties speak twips, at 15 twips to the
 * pixel, and many expected values come from that ratio. Work the grid puts off, such as narrowing
 * a fitted column or reporting new widths, is seen after processEvents has run.
 */
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <ctime>
#include <gtest/gtest.h>

#include "common/ErrorOf.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FlexGrid.h"
#include "platform/vb/Errors.h"

namespace {

// Delivers the event synchronously, so its effects can be checked on the next line. A move carries
// no causing button, as Qt expects, while buttons is the state after the event: a release of the
// left button therefore passes Qt::NoButton.
void mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Sends the press without a release. Printable keys and Return need their text passed as well;
// arrow keys go without it.
void key(QWidget* w, int k, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
}

// A shown grid of rows × cols, cells "r,c".
struct GridFixture : ::testing::Test {
    // Declared before grid because the grid's constructor takes its address. As the parent, form
    // also deletes the grid, so the fixture has no delete of its own.
    QWidget form;
    ui::FlexGrid* grid = new ui::FlexGrid(&form, "msgFLX(0)");

    void SetUp() override
    {
        form.resize(600, 400);
        grid->setGeometry(10, 10, 400, 200);
        form.show();
    }
    // Sizes the grid first, since writing a cell needs a valid index. Title cells are filled too,
    // so (0,0) holds "0,0".
    void fill(int rows, int cols)
    {
        grid->setRows(rows);
        grid->setCols(cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                grid->setTextMatrix(r, c, QString("%1,%2").arg(r).arg(c));
    }
    // Samples two pixels in from the cell's top-left corner, ahead of the text, which starts three
    // pixels in. The cell must be in view, because the image covers just the viewport.
    QColor pixelIn(int row, int col)
    {
        const QRect r = grid->cellRect(row, col);
        const QImage img = grid->viewport()->grab().toImage();
        return img.pixelColor(r.left() + 2, r.top() + 2);
    }
};

} // namespace

TEST_F(GridFixture, RowsAndColsKeepTheCellsThatRemain)
{
    // A new grid has two rows and two columns, one of each fixed. Index comes from the "(0)" at
    // the end of the name given in the fixture.
    EXPECT_EQ(grid->Rows(), 2);
    EXPECT_EQ(grid->Cols(), 2);
    EXPECT_EQ(grid->FixedRows(), 1);
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_EQ(grid->Index(), 0);

    fill(5, 3);
    grid->setRows(3);
    // Growing back to six must not revive old text: rows 3 to 5 were cut by the line above and
    // return blank.
    grid->setRows(6);
    EXPECT_EQ(grid->TextMatrix(2, 2), "2,2");
    EXPECT_EQ(grid->TextMatrix(3, 0), ""); // cut, then added blank
    EXPECT_EQ(grid->TextMatrix(5, 2), "");
    grid->setCols(2);
    grid->setCols(4);
    EXPECT_EQ(grid->TextMatrix(1, 1), "1,1");
    EXPECT_EQ(grid->TextMatrix(1, 2), "");
    EXPECT_EQ(grid->TextMatrix(1, 3), "");

    // The current cell follows a shrinking grid.
    grid->setRow(5);
    // Row 5 no longer exists among rows 0 to 3, so the current row moves to the last one, 3.
    grid->setRows(4);
    EXPECT_EQ(grid->Row(), 3);
    grid->setRows(1); // only the title row left
    EXPECT_EQ(grid->FixedRows(), 1);
    // The fixed row is given up before the last row goes, which leaves a grid with neither.
    grid->setFixedRows(0);
    grid->setRows(0);
    EXPECT_EQ(grid->Rows(), 0);
    EXPECT_EQ(grid->FixedRows(), 0);

    EXPECT_EQ(errorOf([&] { grid->TextMatrix(0, 0); }), ui::errInvalidIndex);
    EXPECT_EQ(errorOf([&] { grid->setRows(-1); }), ui::errInvalidPropertyValue);
}

TEST_F(GridFixture, CurrentCellSelectionTextAndClip)
{
    fill(4, 3);
    // Rows run from 0 to 3, so 4 is the first bad value. Row, Col and TextMatrix each report a bad
    // index with a different code.
    EXPECT_EQ(errorOf([&] { grid->setRow(4); }), ui::errInvalidRow);
    EXPECT_EQ(errorOf([&] { grid->setCol(-1); }), ui::errInvalidCol);
    EXPECT_EQ(errorOf([&] { grid->TextMatrix(4, 0); }), ui::errInvalidIndex);

    grid->setRow(2);
    grid->setCol(1);
    EXPECT_EQ(grid->Text(), "2,1");
    grid->setText("x");
    EXPECT_EQ(grid->TextMatrix(2, 1), "x");

    grid->setRowSel(3);
    grid->setColSel(2);
    // The selection spans (2,1) to (3,2). Tabs part the columns and a single carriage return parts
    // the rows, with none after the last row.
    EXPECT_EQ(grid->Clip(), "x\t2,2\r3,1\t3,2");
    grid->setRow(1); // setting Row collapses the selection
    EXPECT_EQ(grid->RowSel(), 1);
    EXPECT_EQ(grid->ColSel(), 1);

    // Pasting fills the selection from its top-left cell and drops the rest.
    grid->setRowSel(2);
    grid->setColSel(2);
    // The target is two by two, from (1,1) to (2,2), so "c" and the whole third line find no
    // place. Line ends of CR and LF are taken as one break, though reading Clip gives CR alone.
    grid->setClip("a\tb\tc\r\nd\te\r\nf\tg\r\n");
    EXPECT_EQ(grid->TextMatrix(1, 1), "a");
    EXPECT_EQ(grid->TextMatrix(1, 2), "b");
    EXPECT_EQ(grid->TextMatrix(2, 1), "d");
    EXPECT_EQ(grid->TextMatrix(2, 2), "e");
    EXPECT_EQ(grid->TextMatrix(3, 1), "3,1"); // below the selection: untouched
    EXPECT_EQ(grid->TextMatrix(1, 0), "1,0");

    // Empties title cells as well but keeps the grid's dimensions.
    grid->Clear();
    EXPECT_EQ(grid->TextMatrix(0, 0), "");
    EXPECT_EQ(grid->Rows(), 4);
}

TEST_F(GridFixture, AddItemAndRemoveItem)
{
    fill(3, 3);
    // The leading tab makes the first field empty, so "n1" lands in column 1.
    grid->AddItem("\tn1\tn2", 1); // inserted, the rows below move down
    ASSERT_EQ(grid->Rows(), 4);
    EXPECT_EQ(grid->TextMatrix(1, 0), "");
    EXPECT_EQ(grid->TextMatrix(1, 1), "n1");
    EXPECT_EQ(grid->TextMatrix(1, 2), "n2");
    EXPECT_EQ(grid->TextMatrix(2, 1), "1,1");
    grid->AddItem("e0\te1\te2\tdropped"); // appended; surplus fields dropped
    EXPECT_EQ(grid->TextMatrix(4, 2), "e2");
    // The grid now has five rows, so inserting at 6 would leave a gap.
    EXPECT_EQ(errorOf([&] { grid->AddItem("", 6); }), ui::errInvalidIndex);

    // Takes out the old "1,1" row that the insertion had pushed to index 2; the "2,1" row moves up
    // into its place.
    grid->RemoveItem(2);
    EXPECT_EQ(grid->Rows(), 4);
    EXPECT_EQ(grid->TextMatrix(2, 1), "2,1");
    EXPECT_EQ(errorOf([&] { grid->RemoveItem(0); }), ui::errInvalidRow); // a title row
    EXPECT_EQ(errorOf([&] { grid->RemoveItem(4); }), ui::errInvalidIndex);
    // The higher index goes first, so that removing it does not shift row 2.
    grid->RemoveItem(3);
    grid->RemoveItem(2);
    EXPECT_EQ(grid->Rows(), 2);
    // Row 1 is the last row below the title. The refused call must leave its text as it was.
    EXPECT_EQ(errorOf([&] { grid->RemoveItem(1); }), ui::errLastRow);
    EXPECT_EQ(grid->TextMatrix(1, 1), "n1");
}

TEST_F(GridFixture, ColWidthInTwipsAndAlignment)
{
    grid->setCols(3);
    const double defaultWidth = grid->ColWidth(0);
    // 851 / 15 is 56.7, which becomes 57 pixels and reads back as 57 × 15 = 855 twips.
    grid->setColWidth(1, 851);                // 15 mm
    EXPECT_DOUBLE_EQ(grid->ColWidth(1), 855); // whole pixels: 57
    EXPECT_EQ(grid->cellRect(0, 1).width(), 57);
    EXPECT_EQ(grid->cellRect(0, 2).left(), int(defaultWidth / 15) + 57);
    // A width of -1 restores the default width.
    grid->setColWidth(1, -1);
    EXPECT_DOUBLE_EQ(grid->ColWidth(1), defaultWidth);
    EXPECT_EQ(errorOf([&] { grid->setColWidth(3, 100); }), ui::errInvalidIndex);

    grid->setRowHeight(0, 600);
    EXPECT_DOUBLE_EQ(grid->RowHeight(0), 600);
    // Row 1 starts where the title row ends: 600 / 15 = 40 pixels.
    EXPECT_EQ(grid->cellRect(1, 0).top(), 40);

    EXPECT_EQ(grid->ColAlignment(0), ui::FlexGrid::flexAlignGeneral);
    grid->setColAlignment(0, ui::FlexGrid::flexAlignRightCenter);
    EXPECT_EQ(grid->ColAlignment(0), 7);
    EXPECT_EQ(grid->FixedAlignment(0), 7); // follows the column until set
    grid->setFixedAlignment(0, 4);
    EXPECT_EQ(grid->FixedAlignment(0), 4);
    EXPECT_EQ(errorOf([&] { grid->setColAlignment(0, 10); }), ui::errInvalidPropertyValue);
}

TEST_F(GridFixture, FixedCellsShowTheFixedColour)
{
    grid->setRows(3);
    grid->setCols(3);
    // Without fixed columns, cell (0,1) owes its colour to the title row alone.
    grid->setFixedCols(0);
    EXPECT_EQ(pixelIn(0, 1), ui::toQColor(grid->BackColorFixed()));
    EXPECT_EQ(pixelIn(2, 1), ui::toQColor(grid->BackColor()));
    EXPECT_EQ(grid->BackColorFixed(), ui::vbButtonFace);
    EXPECT_EQ(grid->BackColor(), ui::vbWindowBackground);

    grid->setFixedCols(1);
    grid->setBackColorFixed(ui::rgbColor(200, 100, 50));
    grid->setBackColor(ui::rgbColor(250, 250, 210));
    // Row 2 is an ordinary row, so this cell is fixed through its column.
    EXPECT_EQ(pixelIn(2, 0), QColor(200, 100, 50));
    EXPECT_EQ(pixelIn(2, 2), QColor(250, 250, 210));

    // The empty grid takes the fixed colour as its background.
    grid->setBackColor(grid->BackColorFixed());
    EXPECT_EQ(pixelIn(2, 2), QColor(200, 100, 50));
}

TEST_F(GridFixture, ScrollingTopRowLeftColAndCellRectangle)
{
    fill(60, 12);
    grid->setFixedCols(1);
    int scrolls = 0;
    QObject::connect(grid, &ui::FlexGrid::Scroll, [&] { ++scrolls; });

    EXPECT_TRUE(grid->RowIsVisible(1));
    EXPECT_FALSE(grid->RowIsVisible(40));
    grid->setTopRow(30);
    EXPECT_EQ(grid->TopRow(), 30);
    // One change of the top row gives one signal.
    EXPECT_EQ(scrolls, 1);
    EXPECT_TRUE(grid->RowIsVisible(0)); // the title row stays
    EXPECT_FALSE(grid->RowIsVisible(1));
    EXPECT_TRUE(grid->RowIsVisible(30));
    // Row 59 is the last of 60. The view stops once the last row shows, so the top row settles at
    // a smaller number.
    grid->setTopRow(59); // no further than the last page
    EXPECT_LT(grid->TopRow(), 59);
    EXPECT_TRUE(grid->RowIsVisible(59));

    grid->setLeftCol(5);
    EXPECT_EQ(grid->LeftCol(), 5);
    EXPECT_TRUE(grid->ColIsVisible(0));
    EXPECT_FALSE(grid->ColIsVisible(2));
    EXPECT_TRUE(grid->ColIsVisible(5));

    // The cell rectangle is relative to the grid's outer edge and brings the
    // current cell into view.
    grid->setRow(2);
    grid->setCol(1);
    // Reading these scrolls the grid back from the last page, so they must come before cellRect
    // below, which describes the view as it then stands.
    const double left = grid->CellLeft(), top = grid->CellTop();
    EXPECT_EQ(grid->TopRow(), 2);
    EXPECT_EQ(grid->LeftCol(), 1);
    const QRect r = grid->cellRect(2, 1);
    // cellRect counts from the viewport, CellLeft from the grid's outer edge. The viewport's own
    // offset makes up the difference before the change to twips.
    EXPECT_DOUBLE_EQ(left, (r.left() + grid->viewport()->x()) * 15.0);
    EXPECT_DOUBLE_EQ(top, (r.top() + grid->viewport()->y()) * 15.0);
    EXPECT_DOUBLE_EQ(grid->CellWidth(), grid->ColWidth(1));
    EXPECT_DOUBLE_EQ(grid->CellHeight(), grid->RowHeight(2));

    // Fewer rows pull the view back; that too is a scroll.
    const int before = scrolls;
    grid->setTopRow(50);
    grid->setRows(10);
    EXPECT_LE(grid->TopRow(), 9);
    // setTopRow accounts for one signal, so more than before + 1 proves that setRows sent another.
    EXPECT_GT(scrolls, before + 1);
}

TEST_F(GridFixture, MouseAndKeys)
{
    fill(6, 4);
    std::vector<std::string> events;
    double downX = 0;
    // x arrives in twips from the grid's outer edge, the same measure as CellLeft, so the two can
    // be compared directly.
    QObject::connect(grid, &ui::FlexGrid::MouseDown, [&](int b, int, double x, double) {
        events.push_back("down" + std::to_string(b));
        downX = x;
    });
    QObject::connect(grid, &ui::FlexGrid::MouseUp, [&](int, int, double, double) { events.push_back("up"); });
    QObject::connect(grid, &ui::FlexGrid::Click, [&] { events.push_back("click"); });
    QObject::connect(grid, &ui::FlexGrid::DblClick, [&] { events.push_back("dbl"); });
    std::vector<int> keys;
    QObject::connect(grid, &ui::FlexGrid::KeyPress, [&](int k) { keys.push_back(k); });

    // Press in the right part of cell (3, 2): it is the current cell when
    // MouseDown comes, and x lies in its right 15 %.
    QRect cell = grid->cellRect(3, 2);
    // In a default column of 64 pixels this point lies 61 pixels in, about 95 % of the width and
    // so beyond the 85 % mark.
    const QPoint p(cell.right() - 2, cell.center().y());
    mouse(grid->viewport(), QEvent::MouseButtonPress, p, Qt::LeftButton);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_GT(downX, grid->CellLeft() + 0.85 * grid->CellWidth());
    EXPECT_LT(downX, grid->CellLeft() + grid->CellWidth());
    // Dragging extends the selection; the anchor stays current.
    mouse(grid->viewport(), QEvent::MouseMove, grid->cellRect(5, 3).center(), Qt::LeftButton);
    mouse(grid->viewport(), QEvent::MouseButtonRelease, grid->cellRect(5, 3).center(), Qt::NoButton);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->RowSel(), 5);
    EXPECT_EQ(grid->ColSel(), 3);
    // The click follows the release even though the drag ended in another cell.
    EXPECT_EQ(events, (std::vector<std::string>{"down1", "up", "click"}));

    // Double click: down, up, click, dblclick, up.
    events.clear();
    cell = grid->cellRect(1, 1);
    mouse(grid->viewport(), QEvent::MouseButtonPress, cell.center(), Qt::LeftButton);
    mouse(grid->viewport(), QEvent::MouseButtonRelease, cell.center(), Qt::NoButton);
    // Qt sends this event in place of a second press, which is why the expected list has no second
    // "down1".
    mouse(grid->viewport(), QEvent::MouseButtonDblClick, cell.center(), Qt::LeftButton);
    mouse(grid->viewport(), QEvent::MouseButtonRelease, cell.center(), Qt::NoButton);
    EXPECT_EQ(events, (std::vector<std::string>{"down1", "up", "click", "dbl", "up"}));

    // Keys go to the grid itself, mouse events to its viewport.
    key(grid, Qt::Key_A, "a");
    key(grid, Qt::Key_Return, "\r");
    key(grid, Qt::Key_Space, " ");
    EXPECT_EQ(keys, (std::vector<int>{'a', 13, 32}));
    key(grid, Qt::Key_Down);
    key(grid, Qt::Key_Right);
    // The double click left (1,1) current, so one step down and one right give (2,2).
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 2);
    key(grid, Qt::Key_Up);
    key(grid, Qt::Key_Up); // not into the title row
    EXPECT_EQ(grid->Row(), 1);

    // A disabled grid takes no clicks.
    events.clear();
    // Disabling the grid disables its viewport too, as a child widget, and the events below are
    // sent to that viewport.
    grid->setEnabled(false);
    mouse(grid->viewport(), QEvent::MouseButtonPress, cell.center(), Qt::LeftButton);
    mouse(grid->viewport(), QEvent::MouseButtonRelease, cell.center(), Qt::NoButton);
    EXPECT_TRUE(events.empty());
}

TEST(FlexGridEnabled, OwnFlagIgnoresADisabledParent)
{
    QWidget page;
    // Declared after page, so it is destroyed first and leaves its parent before page deletes its
    // children.
    ui::FlexGrid grid(&page, QStringLiteral("msgFLX"));
    page.setEnabled(false);
    EXPECT_TRUE(grid.Enabled()) << "a grid on a disabled tab page keeps its own flag";
    // Qt's isEnabled gives the effective state, which includes the parent's; Enabled reports the
    // grid's own flag.
    EXPECT_FALSE(grid.isEnabled());
    // Set while the parent is still disabled, the flag must survive the parent's return to
    // enabled.
    grid.setEnabled(false);
    page.setEnabled(true);
    EXPECT_FALSE(grid.Enabled());
}

namespace {

// Processor time used by the calling thread, in milliseconds. Its starting point has no meaning
// here; take the difference of two readings.
double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

TEST_F(GridFixture, PaintingVisitsOnlyTheCellsInView)
{
    grid->setRows(10001);
    grid->setCols(8);
    for (int r = 1; r <= 10000; ++r)
        for (int c = 0; c < 8; ++c)
            grid->setTextMatrix(r, c, QString::number(r * 10 + c));
    // Counts cells through the public visibility checks, title row included, as an upper bound
    // that does not depend on the painting code.
    auto inView = [&] {
        int n = 0;
        for (int r = 0; r < grid->Rows(); ++r)
            if (grid->RowIsVisible(r))
                for (int c = 0; c < grid->Cols(); ++c)
                    n += grid->ColIsVisible(c) ? 1 : 0;
        return n;
    };
    for (int top : {1, 5000, 9990}) {
        grid->setTopRow(top);
        // The thread's processor time: waiting for a busy machine is not painting.
        const double ms0 = threadMs();
        // Grabbing renders the viewport before it returns, so the cost falls between the two clock
        // readings and paintedCells describes this paint.
        grid->viewport()->grab();
        const double ms = threadMs() - ms0;
        EXPECT_GT(grid->paintedCells(), 0);
        EXPECT_LE(grid->paintedCells(), inView()) << "top row " << top;
        // The grid holds 10001 × 8 = 80008 cells. Fewer than 200 painted means at most 24 full
        // rows, wherever the view stands.
        EXPECT_LT(grid->paintedCells(), 200);
        EXPECT_LT(ms, 50.0);
    }
}

} // namespace

// Clearing the fixed columns (or rows) shows the first column (row) again,
// not the one after it.
TEST_F(GridFixture, FewerFixedColumnsKeepTheScrollOffset)
{
    fill(20, 6);
    grid->setFixedCols(1);
    grid->setFixedRows(1);
    EXPECT_EQ(grid->LeftCol(), 1);
    EXPECT_EQ(grid->TopRow(), 1);
    // The view is unscrolled, so the left column equals the number of fixed columns: 1 before, 0
    // now, and 2 after setFixedCols(2).
    grid->setFixedCols(0);
    grid->setFixedRows(0);
    EXPECT_EQ(grid->LeftCol(), 0);
    EXPECT_EQ(grid->TopRow(), 0);
    grid->setFixedCols(2);
    EXPECT_EQ(grid->LeftCol(), 2);
}

namespace {

// The grid's own measure of a value: its advance in the grid's font on the
// grid, 3 pixels on either side and the grid line.
int need(const ui::FlexGrid* g, const QString& text)
{
    // The cast is needed because QFontMetrics takes a non-const paint device. The 7 is 3 + 3
    // pixels of margin and 1 for the grid line.
    return QFontMetrics(g->font(), const_cast<ui::FlexGrid*>(g)).horizontalAdvance(text) + 7;
}

const QString kRechtswert = QStringLiteral("4512300,000");

} // namespace

TEST_F(GridFixture, FittedColumnsFollowTheWidestValue)
{
    grid->setRows(4);
    grid->setCols(3);
    // With fitting on, this width serves as the least the column shrinks to.
    grid->setColWidth(1, 851); // 15 mm: 57 pixels
    grid->setFitsColumns(true);
    // If the font made this value fit into 57 pixels, the widening checks below would prove
    // nothing.
    ASSERT_GT(need(grid, kRechtswert), 57);
    QSignalSpy moved(grid, &ui::FlexGrid::colWidthsChanged);

    grid->setTextMatrix(1, 1, QStringLiteral("12,5"));
    EXPECT_EQ(grid->ColWidth(1), 855);
    // Wider at once, and the owner hears of it once per turn of the event loop.
    grid->setTextMatrix(2, 1, kRechtswert);
    grid->setTextMatrix(3, 1, kRechtswert + QStringLiteral("0"));
    // Checked before the event loop runs: widening is immediate, and just the signal waits.
    EXPECT_EQ(grid->cellRect(2, 1).width(), need(grid, kRechtswert + QStringLiteral("0")));
    EXPECT_FALSE(grid->cellTextCut(3, 1));
    QApplication::processEvents();
    EXPECT_EQ(moved.count(), 1);
    // The widest value gone: narrower again once the event loop turns.
    grid->setTextMatrix(3, 1, QString());
    QApplication::processEvents();
    EXPECT_EQ(grid->cellRect(2, 1).width(), need(grid, kRechtswert));
    // Removes the remaining wide value. "12,5" is the widest left and needs no more than the set
    // width, so the column returns to 855.
    grid->RemoveItem(2);
    QApplication::processEvents();
    EXPECT_EQ(grid->ColWidth(1), 855);
    // One signal each for widening, narrowing to the row 2 value and returning to the set width.
    EXPECT_EQ(moved.count(), 3);

    // The title row counts only through the width its owner gives.
    grid->setTextMatrix(0, 2, QStringLiteral("Kennzeichnung der Ganglinie"));
    QApplication::processEvents();
    // The long title leaves the default of 64 pixels unchanged.
    EXPECT_EQ(grid->ColWidth(2), 64 * 15);
    grid->setColTitleWidth(2, 1501);
    // 1501 / 15 is just over 100 and is rounded up to 101 pixels, or 1515 twips, so the title
    // keeps all the room it asked for.
    EXPECT_EQ(grid->ColWidth(2), 1515);
    // A larger font widens what it widens; a column set to no width stays hidden.
    grid->setColWidth(0, 0);
    grid->setTextMatrix(1, 0, kRechtswert);
    QFont big = grid->font();
    big.setPointSize(big.pointSize() * 2);
    grid->setFont(big);
    QApplication::processEvents();
    EXPECT_EQ(grid->ColWidth(0), 0);
    // Whether "12,5" outgrows 57 pixels in the doubled font depends on the machine's font, so the
    // expected width is the larger of the two.
    EXPECT_EQ(grid->ColWidth(1), need(grid, QStringLiteral("12,5")) > 57 ? need(grid, "12,5") * 15.0 : 855.0);
    // Clear empties every column at once.
    grid->setTextMatrix(1, 1, kRechtswert);
    EXPECT_GT(grid->ColWidth(1), 855);
    grid->Clear();
    // No processEvents stands before this check: Clear narrows at once, unlike emptying a single
    // cell.
    EXPECT_EQ(grid->ColWidth(1), 855);
}

TEST_F(GridFixture, AWidthTheUserGaveStaysWhateverTheValues)
{
    grid->setRows(3);
    grid->setCols(3);
    grid->setColWidth(1, 851);
    grid->setFitsColumns(true);
    grid->setTextMatrix(1, 1, kRechtswert);
    EXPECT_TRUE(grid->ColWidth(1) > 855);
    // 600 twips are 40 pixels. From here the wider value in row 2 no longer moves the column, and
    // the text is cut instead.
    grid->setColWidthByUser(1, 600);
    grid->setTextMatrix(2, 1, kRechtswert + QStringLiteral("00"));
    QApplication::processEvents();
    EXPECT_EQ(grid->ColWidth(1), 600);
    EXPECT_TRUE(grid->colWidthByUser(1));
    EXPECT_TRUE(grid->cellTextCut(1, 1));
    // A width code sets is a new start.
    grid->setColWidth(1, 851);
    EXPECT_FALSE(grid->colWidthByUser(1));
    // Fitting resumes inside setColWidth itself, so the widest value counts without a turn of the
    // event loop.
    EXPECT_EQ(grid->cellRect(2, 1).width(), need(grid, kRechtswert + QStringLiteral("00")));
}

TEST_F(GridFixture, AValueWiderThanItsCellShowsItIsCutAndItsTooltipShowsItWhole)
{
    grid->setRows(3);
    grid->setCols(3);
    // Fitting is not switched on in this test, so the column stays narrower than the value.
    grid->setColWidth(1, 600); // 40 pixels
    grid->setToolTipText(QStringLiteral("Rechtswert des Punktes"));
    grid->setTextMatrix(1, 1, kRechtswert);
    grid->setTextMatrix(2, 1, QStringLiteral("12"));
    EXPECT_TRUE(grid->cellTextCut(1, 1));
    EXPECT_FALSE(grid->cellTextCut(2, 1));

    // Drawn as its beginning and an ellipsis, never as the digits that fit.
    auto cellImage = [&] { return grid->viewport()->grab(grid->cellRect(1, 1)).toImage(); };
    const QImage cut = cellImage();
    const QFontMetrics fm(grid->font(), grid);
    // 40 pixels less the 7 for margins and grid line leave 33 for text.
    const QString shown = fm.elidedText(kRechtswert, Qt::ElideRight, 40 - 7);
    ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
    // The shortened text is now stored as the value itself. An identical image proves that the
    // grid had drawn exactly this string for the longer value.
    grid->setTextMatrix(1, 1, shown);
    EXPECT_EQ(cellImage(), cut);
    // The full value must be back before the tooltips are checked, as the shortened one fits its
    // cell.
    grid->setTextMatrix(1, 1, kRechtswert);

    // Sends the help event straight to the viewport, without waiting for a hover; the position in
    // it picks the cell.
    auto tipAt = [&](int row) {
        QToolTip::hideText();
        const QPoint p = grid->cellRect(row, 1).center();
        QHelpEvent e(QEvent::ToolTip, p, grid->viewport()->mapToGlobal(p));
        QApplication::sendEvent(grid->viewport(), &e);
        return QToolTip::text();
    };
    EXPECT_EQ(tipAt(1), kRechtswert);
    // "12" fits its cell, so the grid's general tooltip appears.
    EXPECT_EQ(tipAt(2), QStringLiteral("Rechtswert des Punktes"));
}
