#include "GridFixture.h"

#include "common/GridFit.h"

#include <QFont>
#include <QTest>

namespace {

using Kind = ui::Primitive::Kind;

std::vector<ui::Primitive> texts(const ui::PictureBox* pic)
{
    std::vector<ui::Primitive> out;
    for (const ui::Primitive& p : pic->primitives())
        if (p.kind == Kind::Text)
            out.push_back(p);
    return out;
}

TEST(ClsFlxTitles, DefaultFontsAndTheHeaderFontSet)
{
    BoundGrid b(0, 3);
    b.engine.SCHRIFTEINSTELLUNGEN();
    const QFont f = b.msgFLX->font();
    EXPECT_EQ(f.family(), QStringLiteral("Arial"));
    EXPECT_EQ(f.pointSize(), 11);
    EXPECT_FALSE(f.bold() || f.italic() || f.underline());
    EXPECT_EQ(b.msgFLX->ForeColor(), 0);
    EXPECT_EQ(b.txtFLX->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(b.txtFLX->font().pointSize(), 11);
    EXPECT_EQ(b.cboFLX->font().pointSize(), 11);
    const auto& s = b.engine.schriften();
    EXPECT_EQ(s.normal->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(s.symbol->Name(), QStringLiteral("Symbol"));
    EXPECT_EQ(s.symbol->Size(), 11);
    EXPECT_EQ(s.klein->Size(), 9);
    EXPECT_EQ(s.kleinSymbol->Size(), 9);

    b.engine.SCHRIFTEINSTELLUNGEN("Arial", 8, true, true, false, ui::rgbColor(0, 0, 255));
    EXPECT_TRUE(b.msgFLX->font().bold());
    EXPECT_TRUE(b.msgFLX->font().underline());
    EXPECT_EQ(b.msgFLX->ForeColor(), ui::rgbColor(0, 0, 255));
    EXPECT_TRUE(b.txtFLX->font().bold());
    EXPECT_EQ(s.klein->Size(), 7);
    EXPECT_TRUE(s.klein->Bold());
    EXPECT_TRUE(s.kleinSymbol->Underline());
}

TEST(ClsFlxTitles, SecondTitleLineDoublesTheHeaderRow)
{
    BoundGrid b(0, 3);
    b.engine.SCHRIFTEINSTELLUNGEN("", 8);
    const double one = b.msgFLX->RowHeight(0);
    EXPECT_EQ(one, b.msgFLX->RowHeight(1));
    b.engine.setELST2(L({"[m]", "[m]", ""}));
    b.engine.SCHRIFTEINSTELLUNGEN("", 8);
    EXPECT_EQ(b.msgFLX->RowHeight(0), 2 * one);
    // Something that is no list leaves the height alone.
    b.engine.setELST2("x");
    b.engine.SCHRIFTEINSTELLUNGEN("", 8);
    EXPECT_EQ(b.msgFLX->RowHeight(0), 2 * one);
}

TEST(ClsFlxTitles, HeaderPictureCoversTheVisibleColumns)
{
    BoundGrid b(0, 3);
    b.engine.setELSB(L({12.5, 15, 15}));
    b.engine.setELST1(L({"Nr", "X", "Y"}));
    b.engine.SCHRIFTEINSTELLUNGEN("", 8);
    b.engine.BESCHRIFTEN();
    const double sum = b.msgFLX->ColWidth(0) + b.msgFLX->ColWidth(1) + b.msgFLX->ColWidth(2);
    EXPECT_NEAR(b.picFLX->Width(), sum, 15);
    EXPECT_EQ(b.picFLX->Height(), b.msgFLX->RowHeight(0));

    // Wider than the grid: capped, less the scroll bar's room while not
    // every row is in view.
    b.engine.setELSB(L({40, 40, 40}));
    b.engine.SCHRIFTEINSTELLUNGEN("", 8);
    b.engine.BESCHRIFTEN();
    const double gridWidth = ui::widthTwips(b.msgFLX);
    EXPECT_NEAR(b.picFLX->Width(), gridWidth - 56.7, 15);
    b.msgFLX->setRows(200);
    b.engine.BESCHRIFTEN();
    EXPECT_NEAR(b.picFLX->Width(), gridWidth - 311.85, 15);
    // Titles over the columns in view, each centred on its column; the
    // third column, a few pixels of it in view, has no room for its title.
    const auto t = texts(b.picFLX);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(gridfit::titlesOutside(*b.msgFLX, *b.picFLX), QStringList{});
    EXPECT_EQ(t[0].text, QStringLiteral("I1"));
    const double centre = 56.7 + b.msgFLX->ColWidth(0) / 2;
    EXPECT_NEAR(t[0].ux1 + b.picFLX->TextWidth("I1") / 2, centre, 1);
}

TEST(ClsFlxTitles, MarkupPiecesFontsAndShifts)
{
    BoundGrid b(0, 4);
    b.engine.setELST1(L({"m{h,1}2", "{g,1}a", "{c,176}C", "ab{t,1}c"}));
    b.engine.setELST2(L({"", vb::Variant::null(), "x{h}y", "[m]"}));
    b.engine.SCHRIFTEINSTELLUNGEN();
    b.engine.BESCHRIFTEN();
    const auto t = texts(b.picFLX);
    auto fontOf = [&](const ui::Primitive& p) { return b.picFLX->textFont(p.font); };
    // Title 1: m plain, 2 small and raised by a quarter of its height.
    ASSERT_GE(t.size(), 8u);
    EXPECT_EQ(t[0].text, QStringLiteral("m"));
    EXPECT_EQ(fontOf(t[0]).size, 11);
    EXPECT_EQ(t[1].text, QStringLiteral("2"));
    EXPECT_EQ(fontOf(t[1]).size, 9);
    ui::PictureBox probe;
    probe.setFont(b.engine.schriften().klein);
    EXPECT_NEAR(t[1].uy1, -0.25 * probe.TextHeight("2"), 1);
    EXPECT_NEAR(
        t[1].ux1,
        t[0].ux1 +
            [&] {
                probe.setFont(b.engine.schriften().normal);
                return probe.TextWidth("m");
            }(),
        1);
    // Centred by the text without the group: "m2" in the picture's font.
    const double w0 = b.msgFLX->ColWidth(0);
    EXPECT_NEAR(t[0].ux1, 56.7 + w0 / 2 - b.picFLX->TextWidth("m2") / 2, 1);
    // Title 2: a in Symbol.
    EXPECT_EQ(fontOf(t[2]).name, QStringLiteral("Symbol"));
    EXPECT_EQ(t[2].text, QString(QChar(0x3B1)));
    // Title 3: the character 176, then C, both plain.
    EXPECT_EQ(t[3].text, QString(QChar(0xB0)));
    EXPECT_EQ(t[4].text, QStringLiteral("C"));
    EXPECT_EQ(fontOf(t[3]).name, fontOf(t[4]).name);
    // Second line of title 3: x, then the group without a comma ends it.
    EXPECT_EQ(t[5].text, QStringLiteral("x"));
    EXPECT_NEAR(t[5].uy1, b.msgFLX->RowHeight(0) / 2, 1);
    // Title 4: ab plain, c small and lowered; then the second line "[m]".
    EXPECT_EQ(t[6].text, QStringLiteral("ab"));
    EXPECT_EQ(t[7].text, QStringLiteral("c"));
    probe.setFont(b.engine.schriften().klein);
    EXPECT_NEAR(t[7].uy1, 0.35 * probe.TextHeight("c"), 1);
    ASSERT_EQ(t.size(), 9u);
    EXPECT_EQ(t[8].text, QStringLiteral("[m]"));
}

TEST(ClsFlxTitles, CountThatIsNoNumberShowsTheTextBoxAndCancelSkipsOnlyThatTitle)
{
    BoundGrid b(0, 2);
    b.engine.setELST1(L({"a{h,x}b", "ok"}));
    b.engine.SCHRIFTEINSTELLUNGEN();
    Responder::get().errorBox("MSFlexGrid / Text", "Run-time error: 13", false);
    b.engine.BESCHRIFTEN();
    const auto t = texts(b.picFLX);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].text, QStringLiteral("a"));
    EXPECT_EQ(t[1].text, QStringLiteral("ok"));
}

TEST(ClsFlxTitles, ScrolledGridTitlesTheColumnsInView)
{
    BoundGrid b(0, 8);
    b.engine.setELSB(L({15, 15, 15, 15, 15, 15, 15, 15}));
    b.engine.setELST1(L({"Nr", "A", "B", "C", "D", "E", "F", "G"}));
    b.engine.setELSTYP(L({I(1), I(0), I(0), I(0), I(0), I(0), I(0), I(0)}));
    b.engine.SCHRIFTEINSTELLUNGEN("", 8);
    b.msgFLX->setLeftCol(4);
    b.engine.BESCHRIFTEN();
    const auto t = texts(b.picFLX);
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0].text, QStringLiteral("Nr"));
    EXPECT_EQ(t[1].text, QStringLiteral("D"));
}

} // namespace

namespace {

// Drags the border right of a column in the header, as the user does.
void dragBorder(BoundGrid& b, int col, int dx)
{
    const QRect cell = b.msgFLX->cellRect(1, col);
    const QPoint border = b.picFLX->mapFromGlobal(b.msgFLX->viewport()->mapToGlobal(QPoint(cell.right() + 1, 0)));
    const QPoint at(border.x(), b.picFLX->height() / 2);
    QTest::mouseMove(b.picFLX, at);
    QTest::mousePress(b.picFLX, Qt::LeftButton, {}, at);
    QTest::mouseMove(b.picFLX, at + QPoint(dx / 2, 0));
    QTest::mouseMove(b.picFLX, at + QPoint(dx, 0));
    QTest::mouseRelease(b.picFLX, Qt::LeftButton, {}, at + QPoint(dx, 0));
}

QStringList drawn(const ui::PictureBox* pic)
{
    QStringList out;
    for (const ui::Primitive& p : texts(pic))
        out << p.text;
    return out;
}

} // namespace

TEST(ClsFlxTitles, ColumnsAreWideEnoughForTheirTitlesAndANarrowedOneCutsThemVisibly)
{
    BoundGrid b(0, 4);
    ui::placeTwips(b.msgFLX, 60, 150, 8000, 2400);
    b.engine.setELSB(L({10, 15, 10, 10}));
    b.engine.setELST1(L({"Kommentar", "RW", "KOTEFO", "m{h,1}2 Fläche"}));
    b.engine.setELST2(L({"", "[m]", "Meßgröße", ""}));
    b.engine.SCHRIFTEINSTELLUNGEN("", 11);
    b.engine.BESCHRIFTEN();
    EXPECT_EQ(gridfit::titlesOutside(*b.msgFLX, *b.picFLX), QStringList{});
    EXPECT_EQ(drawn(b.picFLX), (QStringList{"Kommentar", "RW", "[m]", "KOTEFO", "Meßgröße", "m", "2", " Fläche"}));
    // A column whose titles fit keeps its width.
    EXPECT_EQ(b.msgFLX->ColWidth(1), 855);
    EXPECT_GT(b.msgFLX->ColWidth(0), 570);

    // The user narrows the first column: its title is cut with a mark, the
    // neighbour's stays whole, and the width stays as the user left it
    // when titles are written again.
    dragBorder(b, 0, -30);
    const double narrowed = b.msgFLX->ColWidth(0);
    EXPECT_TRUE(b.msgFLX->colWidthByUser(0));
    b.engine.BESCHRIFTEN();
    QApplication::processEvents();
    EXPECT_EQ(b.msgFLX->ColWidth(0), narrowed);
    const QStringList t = drawn(b.picFLX);
    ASSERT_FALSE(t.isEmpty());
    EXPECT_TRUE(t[0].startsWith(QStringLiteral("Komm")) && t[0].endsWith(QChar(0x2026))) << t[0].toStdString();
    EXPECT_EQ(t[1], QStringLiteral("RW"));
    QStringList outside = gridfit::titlesOutside(*b.msgFLX, *b.picFLX);
    EXPECT_EQ(outside.size(), 1);
    EXPECT_TRUE(!outside.isEmpty() && outside[0].endsWith(QStringLiteral(": cut"))) << outside.join('\n').toStdString();
}
