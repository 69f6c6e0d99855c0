// The record input window as a user meets it: clicks and keys go to the
// window, the way the desktop delivers them. The screens are kept under
// <build>/gallery/desktop/ to be looked at.

#include "InputFixture.h"

#include "common/GridFit.h"
#include "platform/ui/Controls.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Twips.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFontMetrics>
#include <QTabBar>
#include <QTest>
#include <QToolTip>

namespace {

class DesktopTest : public InputTest {
protected:
    // A new record's window, shown and active, as File/Neu leaves it; the
    // user gives the label first (the window keeps the focus in an empty one).
    mdiEINGABE& neu()
    {
        mdiEINGABE& w = window();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(win(w), Qt::LeftButton, {}, inWindow(w, w.txtKEN, w.txtKEN->rect().center()));
        keys(w, QStringLiteral("NEU"));
        return w;
    }

    static QWindow* win(mdiEINGABE& w) { return w.windowHandle(); }

    static void keys(mdiEINGABE& w, const QString& text)
    {
        for (QChar ch : text)
            QTest::keyClick(win(w), ch.toLatin1());
    }

    static QPoint inWindow(mdiEINGABE& w, QWidget* child, QPoint p) { return child->mapTo(&w, p); }

    static void tab(mdiEINGABE& w, int t)
    {
        QTabBar* bar = w.SSTab->tabBar();
        QTest::mouseClick(win(w), Qt::LeftButton, {}, inWindow(w, bar, bar->tabRect(t).center()));
        QApplication::processEvents();
        ASSERT_EQ(w.SSTab->Tab(), t);
    }

    static QPoint cell(mdiEINGABE& w, int grid, int row, int col)
    {
        ui::FlexGrid* g = w.msgFLX[grid];
        return inWindow(w, g->viewport(), g->cellRect(row, col).center());
    }

    // Double click on a cell, type, Enter.
    static void type(mdiEINGABE& w, int grid, int row, int col, const QString& text)
    {
        QTest::mouseDClick(win(w), Qt::LeftButton, {}, cell(w, grid, row, col));
        keys(w, text);
        QTest::keyClick(win(w), Qt::Key_Return);
    }

    static void click(mdiEINGABE& w, int grid, int row, int col)
    {
        QTest::mouseClick(win(w), Qt::LeftButton, {}, cell(w, grid, row, col));
    }

    // "Zeile einfügen" of a grid, clicked.
    static void zeileEinfuegen(mdiEINGABE& w, int grid)
    {
        QWidget* b = w.cmdH[grid];
        QTest::mouseClick(win(w), Qt::LeftButton, {}, inWindow(w, b, b->rect().center()));
    }

    // The sample's overview record, opened in a shown, active window.
    mdiEINGABE& gesamt(int32_t& id)
    {
        const QStringList ids = rows("SELECT [ID] FROM [E1] WHERE [KEN]='GESAMT'");
        EXPECT_EQ(ids.size(), 1);
        id = ids.value(0).toInt();
        mdiEINGABE& w = window();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        w.OEFFNEN(id);
        return w;
    }

    static QStringList titles(const ui::PictureBox* pic)
    {
        QStringList out;
        for (const ui::Primitive& p : pic->primitives())
            if (p.kind == ui::Primitive::Kind::Text)
                out << p.text;
        return out;
    }

    // The x of a title's centre on the header picture (twips).
    static double titleCentre(const ui::PictureBox* pic, const QString& title)
    {
        for (const ui::Primitive& p : pic->primitives())
            if (p.kind == ui::Primitive::Kind::Text && p.text == title)
                return p.ux1 + pic->TextWidth(title) / 2;
        ADD_FAILURE() << "no title " << title.toStdString();
        return 0;
    }

    // Drags the border right of a column in the header by dx pixels.
    static void dragBorder(mdiEINGABE& w, int grid, int col, int dx)
    {
        ui::FlexGrid& g = *w.msgFLX[grid];
        const QRect r = g.cellRect(1, col);
        const QPoint border = inWindow(w, g.viewport(), QPoint(r.right() + 1, g.RowHeight(0) / 30));
        QTest::mousePress(win(w), Qt::LeftButton, {}, border);
        QTest::mouseMove(win(w), border + QPoint(dx / 2, 0));
        QTest::mouseMove(win(w), border + QPoint(dx, 0));
        QTest::mouseRelease(win(w), Qt::LeftButton, {}, border + QPoint(dx, 0));
    }

    static QString gallery(const QString& name)
    {
        const QString dir = QDir(QStringLiteral(VELDRANO_BIN_DIR)).filePath(QStringLiteral("../gallery/desktop"));
        QDir().mkpath(dir);
        return dir + u'/' + name;
    }
};

TEST_F(DesktopTest, ANewRecordsGridsTakeInputAndOnlyWhatWasTypedIsStored)
{
    mdiEINGABE& w = neu();
    for (int i = 0; i < mdiEINGABE::kGrids; ++i) {
        EXPECT_TRUE(w.msgFLX[i]->Enabled()) << i;
        EXPECT_EQ(w.msgFLX[i]->BackColor(), ui::vbWindowBackground) << i;
        EXPECT_EQ(w.msgFLX[i]->Rows(), 2) << i;
    }
    tab(w, 1);
    type(w, 0, 1, 1, QStringLiteral("A-A"));
    type(w, 0, 1, 3, QStringLiteral("4512300"));
    type(w, 0, 1, 4, QStringLiteral("5345850"));
    EXPECT_EQ(w.msgFLX[0]->TextMatrix(1, 3), QStringLiteral("4512300,000"));
    EXPECT_TRUE(w.grab().save(gallery(QStringLiteral("new_record_sections.png"))));

    // Point marks: one typed, then Enter on the last cell appends a row
    // that stays blank.
    tab(w, 7);
    type(w, 6, 1, 1, QStringLiteral("PM1"));
    QTest::mouseClick(win(w), Qt::LeftButton, {}, cell(w, 6, 1, 5));
    QTest::keyClick(win(w), Qt::Key_Return);
    ASSERT_EQ(w.msgFLX[6]->Rows(), 3);
    EXPECT_TRUE(w.grab().save(gallery(QStringLiteral("new_record_point_marks.png"))));
    for (int t : {2, 6}) {
        tab(w, t);
        EXPECT_TRUE(w.grab().save(gallery(QStringLiteral("new_record_tab%1.png").arg(t))));
    }

    int32_t id = 4;
    ASSERT_TRUE(w.OK(id));
    EXPECT_EQ(rows("SELECT [I1],[KEN],[I2],[RW],[HW],[H] FROM [E3] WHERE [ID]=4"),
              QStringList{"0|A-A|0|4512300|5345850|<N>"});
    EXPECT_EQ(rows("SELECT [I1],[KEN],[RW] FROM [E10] WHERE [ID]=4"), QStringList{"0|PM1|<N>"});
    // The grids nothing was typed into store no row.
    for (const char* t : {"E4", "E5", "E6", "E7", "E8"})
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM [%1] WHERE [ID]=4").arg(QLatin1String(t))), QStringList{}) << t;

    // Opened again: a table without rows gives an empty grid, the others take input.
    mdiEINGABE& w2 = window();
    w2.OEFFNEN(4);
    for (int i = 0; i < mdiEINGABE::kGrids; ++i) {
        const bool daten = i == 0 || i == 6;
        EXPECT_EQ(w2.msgFLX[i]->Enabled(), daten) << i;
        EXPECT_EQ(w2.msgFLX[i]->BackColor(), daten ? ui::vbWindowBackground : w2.msgFLX[i]->BackColorFixed()) << i;
    }
}

TEST_F(DesktopTest, EveryColumnInViewGetsBothTitleLinesWhenItsTabIsShown)
{
    mdiEINGABE& w = neu();
    // Hidden tabs' grids are not scrolled by a view they do not have yet.
    for (int i : {0, 4})
        EXPECT_EQ(w.msgFLX[i]->LeftCol(), 0) << "grid " << i;
    for (int t : {1, 5, 6}) {
        tab(w, t);
        const int i = t - 1;
        ui::FlexGrid& g = *w.msgFLX[i];
        EXPECT_TRUE(g.ColIsVisible(0)) << "grid " << i;
        EXPECT_EQ(g.LeftCol(), g.FixedCols()) << "grid " << i;
        QStringList expected;
        double width = 0;
        for (int c = 0; c < g.Cols(); ++c) {
            if (!g.ColIsVisible(c))
                continue;
            width += g.ColWidth(c);
            for (const vb::Variant& l : {w.engine(i).ELST1(), w.engine(i).ELST2()})
                if (!l.list().at(c).toString().isEmpty())
                    expected << l.list().at(c).toString();
        }
        QStringList drawn = titles(w.picFLX[i]);
        expected.sort();
        drawn.sort();
        EXPECT_EQ(drawn, expected) << "grid " << i;
        // Columns wider than the grid: the header stops short of its edge.
        EXPECT_NEAR(w.picFLX[i]->Width(), std::min(width, ui::widthTwips(&g) - 56.7), 15) << "grid " << i;
    }
}

TEST_F(DesktopTest, TypedCoordinatesFitTheirColumnsAndADraggedWidthStays)
{
    mdiEINGABE& w = neu();
    tab(w, 1);
    type(w, 0, 1, 1, QStringLiteral("A-A"));
    type(w, 0, 1, 3, QStringLiteral("4512300"));
    type(w, 0, 1, 4, QStringLiteral("5345850"));
    type(w, 0, 1, 5, QStringLiteral("312,5"));
    ui::FlexGrid& g = *w.msgFLX[0];
    // The 11 pt grid font: a coordinate of the column's format is wider than
    // the 15 mm column, which widens for it.
    EXPECT_EQ(g.font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(g.font().pointSize(), 11);
    EXPECT_GT(gridfit::valueNeedPx(g, g.TextMatrix(1, 3)), 57);
    QApplication::processEvents();
    EXPECT_EQ(gridfit::valuesCut(g), QStringList{});
    EXPECT_EQ(gridfit::titlesOutside(g, *w.picFLX[0]), QStringList{});

    // Dragged wider, and the height column narrower than its value.
    for (int c : {3, 4}) {
        const int before = g.cellRect(1, c).width();
        dragBorder(w, 0, c, 20);
        EXPECT_NEAR(g.ColWidth(c), (before + 20) * 15.0, 15) << c;
    }
    dragBorder(w, 0, 5, -30);
    const double narrowed = g.ColWidth(5);
    // A longer value keeps the width the user gave: it shows that it is cut,
    // its tooltip shows it whole.
    type(w, 0, 1, 5, QStringLiteral("1312,25"));
    QApplication::processEvents();
    EXPECT_EQ(g.ColWidth(5), narrowed);
    EXPECT_EQ(gridfit::valuesCut(g).size(), 1);
    const QPoint p = g.cellRect(1, 5).center();
    QHelpEvent hover(QEvent::ToolTip, p, g.viewport()->mapToGlobal(p));
    QApplication::sendEvent(g.viewport(), &hover);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("1312,250"));
    // The titles stand over the widened columns.
    double left = 56.7;
    for (int c = 0; c < 3; ++c)
        left += g.ColWidth(c);
    EXPECT_NEAR(titleCentre(w.picFLX[0], QStringLiteral("RW")), left + g.ColWidth(3) / 2, 1);
    EXPECT_NEAR(titleCentre(w.picFLX[0], QStringLiteral("HW")), left + g.ColWidth(3) + g.ColWidth(4) / 2, 1);
    // The editor opens as wide as the column.
    QTest::mouseDClick(win(w), Qt::LeftButton, {}, cell(w, 0, 1, 3));
    ASSERT_FALSE(w.txtFLX[0]->isHidden());
    EXPECT_EQ(w.txtFLX[0]->width(), g.cellRect(1, 3).width());
    QTest::keyClick(win(w), Qt::Key_Return);
    EXPECT_TRUE(w.grab().save(gallery(QStringLiteral("section_grid_readable.png"))));
}

TEST_F(DesktopTest, AnOpenedListInACellIsAsWideAsItsLongestEntry)
{
    mdiEINGABE& w = neu();
    tab(w, 5);
    // Narrowed by the user below its longest entry.
    dragBorder(w, 4, 3, -40);
    QTest::mouseDClick(win(w), Qt::LeftButton, {}, cell(w, 4, 1, 3));
    ui::ComboBox* cbo = w.cboFLX[4];
    ASSERT_FALSE(cbo->isHidden());
    QTest::keyClick(win(w), Qt::Key_Down, Qt::AltModifier);
    QWidget* popup = cbo->view()->window();
    ASSERT_TRUE(popup->isVisible());
    int longest = 0;
    for (int k = 0; k < cbo->ListCount(); ++k)
        longest = std::max(longest, QFontMetrics(cbo->view()->font()).horizontalAdvance(cbo->List(k)));
    EXPECT_GT(longest, cbo->width());
    EXPECT_GE(cbo->view()->viewport()->width(), longest);
    QTest::keyClick(popup->windowHandle() ? popup->windowHandle() : win(w), Qt::Key_Escape);
}

// A row inserted above a section's first point becomes that section's new
// first point: the section keeps its label, on screen and in the database.
TEST_F(DesktopTest, ARowInsertedAboveTheFirstSectionPointJoinsThatSection)
{
    int32_t id = 0;
    mdiEINGABE& w = gesamt(id);
    tab(w, 1);
    ui::FlexGrid& g = *w.msgFLX[0];
    click(w, 0, 1, 1);
    zeileEinfuegen(w, 0);
    EXPECT_EQ(column(g, 0), (QStringList{"0", "0", "0", "0", "1", "1"}));
    EXPECT_EQ(column(g, 1), (QStringList{"A-A", "A-A", "A-A", "A-A", "B-B", "B-B"}));
    // Without coordinates it is no point yet: it has no number.
    EXPECT_EQ(column(g, 2), (QStringList{"", "0", "1", "2", "0", "1"}));
    type(w, 0, 1, 3, QStringLiteral("4512290"));
    type(w, 0, 1, 4, QStringLiteral("5345855"));
    EXPECT_EQ(column(g, 2), (QStringList{"0", "1", "2", "3", "0", "1"}));
    ASSERT_TRUE(w.OK(id));
    const QString sql =
        QStringLiteral("SELECT [I1],[KEN],[I2],[RW] FROM [E3] WHERE [ID]=%1 ORDER BY [I1],[I2]").arg(id);
    const QStringList stored{"0|A-A|0|4512290", "0|A-A|1|4512300", "0|A-A|2|4512375",
                             "0|A-A|3|4512430", "1|B-B|0|4512300", "1|B-B|1|4512440"};
    EXPECT_EQ(rows(sql), stored);
    // Read back, the grid shows what was stored.
    mdiEINGABE& w2 = window();
    w2.OEFFNEN(id);
    EXPECT_EQ(column(*w2.msgFLX[0], 1), (QStringList{"A-A", "A-A", "A-A", "A-A", "B-B", "B-B"}));
    EXPECT_EQ(column(*w2.msgFLX[0], 2), (QStringList{"0", "1", "2", "3", "0", "1"}));

    // A new record's only section: the row inserted above it takes its
    // label, and the label typed into the old row stays.
    mdiEINGABE& n = neu();
    tab(n, 1);
    type(n, 0, 1, 1, QStringLiteral("D-D"));
    type(n, 0, 1, 3, QStringLiteral("4512300"));
    click(n, 0, 1, 1);
    zeileEinfuegen(n, 0);
    EXPECT_EQ(column(*n.msgFLX[0], 1), (QStringList{"D-D", "D-D"}));
    EXPECT_EQ(column(*n.msgFLX[0], 2), (QStringList{"", "0"}));
    type(n, 0, 2, 1, QStringLiteral("D-D"));
    EXPECT_EQ(column(*n.msgFLX[0], 1), (QStringList{"D-D", "D-D"}));
    type(n, 0, 1, 3, QStringLiteral("4512290"));
    int32_t nid = 4;
    ASSERT_TRUE(n.OK(nid));
    EXPECT_EQ(rows(QStringLiteral("SELECT [I1],[KEN],[I2],[RW] FROM [E3] WHERE [ID]=%1 ORDER BY [I2]").arg(nid)),
              (QStringList{"0|D-D|0|4512290", "0|D-D|1|4512300"}));
}

// Enter commits a choice in a list editor as it commits a text, and the
// chosen record's place is filled in; Esc leaves the editor as it is.
TEST_F(DesktopTest, EnterCommitsTheListEditorsChoice)
{
    mdiEINGABE& w = neu();
    // TESKARO: the entry chosen in the open list, then Enter.
    tab(w, 2);
    QTest::mouseDClick(win(w), Qt::LeftButton, {}, cell(w, 1, 1, 1));
    ui::ComboBox* cbo = w.cboFLX[1];
    ASSERT_FALSE(cbo->isHidden());
    QTest::keyClick(win(w), Qt::Key_Down, Qt::AltModifier);
    QWidget* popup = cbo->view()->window();
    ASSERT_TRUE(popup->isVisible());
    const int b2 = cbo->findText(QStringLiteral("B2"));
    ASSERT_GT(b2, 0);
    for (int k = 0; k < cbo->count() && cbo->view()->currentIndex().row() != b2; ++k)
        QTest::keyClick(popup->windowHandle(), Qt::Key_Down);
    QTest::keyClick(popup->windowHandle(), Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(cbo->currentText(), QStringLiteral("B2"));
    EXPECT_EQ(w.msgFLX[1]->TextMatrix(1, 1), QString()) << "choosing alone does not commit";
    QTest::keyClick(win(w), Qt::Key_Return);
    EXPECT_TRUE(cbo->isHidden());
    EXPECT_EQ(w.msgFLX[1]->TextMatrix(1, 1), QStringLiteral("B2"));
    EXPECT_EQ(w.msgFLX[1]->TextMatrix(1, 3), QStringLiteral("4512352,000"));
    EXPECT_EQ(w.msgFLX[1]->TextMatrix(1, 4), QStringLiteral("5345836,500"));
    EXPECT_EQ(w.msgFLX[1]->TextMatrix(1, 5), QStringLiteral("311,750"));

    // ZEP: a label typed into the list editor; Esc first changes nothing.
    tab(w, 4);
    QTest::mouseDClick(win(w), Qt::LeftButton, {}, cell(w, 3, 1, 1));
    ASSERT_FALSE(w.cboFLX[3]->isHidden());
    keys(w, QStringLiteral("INK1"));
    QTest::keyClick(win(w), Qt::Key_Escape);
    EXPECT_FALSE(w.cboFLX[3]->isHidden());
    EXPECT_EQ(w.cboFLX[3]->currentText(), QStringLiteral("INK1"));
    EXPECT_EQ(w.msgFLX[3]->TextMatrix(1, 1), QString());
    QTest::keyClick(win(w), Qt::Key_Return);
    EXPECT_TRUE(w.cboFLX[3]->isHidden());
    EXPECT_EQ(w.msgFLX[3]->TextMatrix(1, 1), QStringLiteral("INK1"));
    EXPECT_FALSE(w.msgFLX[3]->TextMatrix(1, 4).isEmpty());
    EXPECT_FALSE(w.msgFLX[3]->TextMatrix(1, 2).isEmpty());

    // MILVANE: the gauge and then its series, each committed with Enter.
    tab(w, 6);
    type(w, 5, 1, 1, QStringLiteral("GWM1"));
    EXPECT_TRUE(w.cboFLX[5]->isHidden());
    EXPECT_EQ(w.msgFLX[5]->TextMatrix(1, 1), QStringLiteral("GWM1"));
    QTest::mouseDClick(win(w), Qt::LeftButton, {}, cell(w, 5, 1, 2));
    ASSERT_FALSE(w.cboFLX[5]->isHidden());
    ASSERT_GT(w.cboFLX[5]->count(), 0);
    const QString reihe = w.cboFLX[5]->itemText(0);
    ASSERT_FALSE(reihe.isEmpty());
    keys(w, reihe);
    QTest::keyClick(win(w), Qt::Key_Return);
    EXPECT_TRUE(w.cboFLX[5]->isHidden());
    EXPECT_EQ(w.msgFLX[5]->TextMatrix(1, 2), reihe);

    // Stored as committed.
    int32_t id = 4;
    ASSERT_TRUE(w.OK(id));
    EXPECT_EQ(rows("SELECT [KEN],[RW] FROM [E4] WHERE [ID]=4"), QStringList{"B2|4512352"});
    EXPECT_EQ(rows("SELECT [KEN] FROM [E6] WHERE [ID]=4"), QStringList{"INK1"});
    EXPECT_EQ(rows("SELECT [KEN],[KENMG] FROM [E7] WHERE [ID]=4"), QStringList{"GWM1|" + reihe});
}

// Every record of the sample opened, each tab shown as the user shows it:
// every value and every title line of every grid fits its column, in the
// number forms of either language.
class GridFitTest : public DesktopTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GridFitTest, EveryValueAndTitleOfEveryRecordFitsItsColumn)
{
    const bool englisch = GetParam();
    if (englisch) {
        sys::setLocaleOverride(QStringLiteral("en"), QLatin1Char('.'));
        data::runState().SPRACHE = 1;
        data::runState().DEZIMALPUNKT = QStringLiteral(".");
    }
    const QStringList ids = rows("SELECT [ID] FROM [E1] ORDER BY [ID]");
    ASSERT_GE(ids.size(), 3);
    int values = 0;
    for (const QString& id : ids) {
        mdiEINGABE& w = window();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.OEFFNEN(id.toInt());
        for (int i = 0; i < mdiEINGABE::kGrids; ++i) {
            SCOPED_TRACE("record " + id.toStdString());
            // Titles are written on the tabs the record lets the user open.
            const bool shown = w.SSTab->tabBar()->isTabEnabled(i + 1);
            if (shown)
                tab(w, i + 1);
            QApplication::processEvents();
            const ui::FlexGrid& g = *w.msgFLX[i];
            for (int r = g.FixedRows(); r < g.Rows(); ++r)
                for (int c = 0; c < g.Cols(); ++c)
                    values += g.TextMatrix(r, c).isEmpty() ? 0 : 1;
            EXPECT_EQ(gridfit::valuesCut(g), QStringList{});
            if (shown) {
                EXPECT_EQ(gridfit::titlesOutside(g, *w.picFLX[i]), QStringList{});
            }
        }
        windows.clear();
    }
    EXPECT_GT(values, 50);
}

INSTANTIATE_TEST_SUITE_P(Sprachen, GridFitTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "Englisch" : "Deutsch");
                         });

// The tabs of the sample's overview record, to be looked at.
TEST_F(DesktopTest, GalleryOfTheOverviewRecordsGrids)
{
    const QStringList id = rows("SELECT [ID] FROM [E1] WHERE [KEN]='GESAMT'");
    ASSERT_EQ(id.size(), 1);
    mdiEINGABE& w = window();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.OEFFNEN(id[0].toInt());
    const char* const names[] = {"schnitte", "teskaro", "vuno", "zep", "projektionen", "milvane", "punktmarkierungen"};
    for (int t = 1; t <= mdiEINGABE::kGrids; ++t) {
        tab(w, t);
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(gallery(QStringLiteral("gesamt_%1.png").arg(QLatin1String(names[t - 1])))));
    }
}

} // namespace
