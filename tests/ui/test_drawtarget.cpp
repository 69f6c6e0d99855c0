/*
 * Tests the drawing surface of a PictureBox at three levels: the scale that converts between units
 * and pixels, the list of primitives the drawing calls record, and the image rendered from that
 * list. A drawing call takes coordinates in the current scale, stores them with their rounded
 * pixel positions and moves the current point, from which the next relative call starts. The order
 * of calls within a test therefore matters. Most expected numbers rest on two factors: 15 twips to
 * a pixel and 56.7 twips to a millimetre, so one millimetre is 3.78 pixels. Errors are compared by
 * number through errorOf.
 */
#include "common/ErrorOf.h"
#include "platform/ui/PictureBox.h"
#include "platform/vb/Errors.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

using namespace ui;

namespace {

constexpr double kPi = std::numbers::pi;

// The masks drop the alpha byte, so images with and without an alpha channel compare alike.
bool isColor(const QImage& img, int x, int y, QRgb c) { return (img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF); }
bool isWhite(const QImage& img, int x, int y) { return isColor(img, x, y, qRgb(255, 255, 255)); }
// Pale pixels at smoothed edges do not count as ink. Something can therefore be neither white nor
// ink, and the two tests are not opposites.
bool isInk(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 160; }

// The bounding box of the non-white pixels.
QRect inkBox(const QImage& img)
{
    // Uniting a null rectangle with another gives the other, so the first inked pixel starts the
    // box. An image without ink returns an empty rectangle, which callers check before using its
    // edges.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (isInk(img, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Gives each test a fresh box of 400 × 300 pixels, which is 6000 × 4500 twips or about 105.8 ×
// 79.4 mm.
class DrawTargetTest : public ::testing::Test {
protected:
    void SetUp() override { pic.resize(400, 300); }
    PictureBox pic;
};

// ---- scale -------------------------------------------------------------------

TEST_F(DrawTargetTest, ScaleModesGiveTheBoxSizeInTheirUnits)
{
    struct Case {
        int mode;
        double width, height;
    };
    // 400 px × 15 = 6000 twips, and 6000 / 56.7 gives the millimetres.
    const Case cases[] = {
        {vbTwips, 6000, 4500},
        {vbPixels, 400, 300},
        {vbMillimeters, 400 * 15 / 56.7, 300 * 15 / 56.7},
    };
    for (const auto& c : cases) {
        pic.setScaleMode(c.mode);
        EXPECT_EQ(pic.ScaleMode(), c.mode);
        EXPECT_NEAR(pic.ScaleWidth(), c.width, 1e-9) << c.mode;
        EXPECT_NEAR(pic.ScaleHeight(), c.height, 1e-9) << c.mode;
        EXPECT_EQ(pic.ScaleLeft(), 0);
        EXPECT_EQ(pic.ScaleTop(), 0);
    }
    // The outer size is in twips whatever the scale.
    EXPECT_EQ(pic.Width(), 6000);
    // Width and Height measure the box itself. The loop left the scale in millimetres, yet they
    // stay in twips; dividing by 56.7 must give ScaleWidth.
    EXPECT_EQ(pic.Height(), 4500);
    EXPECT_NEAR(pic.Width() / 56.7, pic.ScaleWidth(), 1e-9);
}

TEST_F(DrawTargetTest, ConversionsBetweenModesIncludingAFlippedUserScale)
{
    // The arguments are two corners, top left and bottom right. Top 100 and bottom 0 give a height
    // of -100, and this negative sign is what turns the axis.
    pic.Scale(0, 100, 200, 0); // y upwards
    EXPECT_EQ(pic.ScaleMode(), vbUser);
    EXPECT_EQ(pic.ScaleLeft(), 0);
    EXPECT_EQ(pic.ScaleTop(), 100);
    EXPECT_EQ(pic.ScaleWidth(), 200);
    EXPECT_EQ(pic.ScaleHeight(), -100);

    struct Case {
        bool vertical;
        double value;
        int from, to;
        double expected;
    };
    // ScaleX and ScaleY convert lengths, not positions, so the origin plays no part but the sign
    // of a flipped axis does. 30 px at -3 px per unit is -10 units, and 10 mm is 37.8 px and thus
    // -12.6 units.
    const Case cases[] = {
        {false, 15, vbTwips, vbPixels, 1},
        {false, 56.7, vbTwips, vbMillimeters, 1},
        {false, 10, vbMillimeters, vbPixels, 10 * 56.7 / 15},
        {false, 1, vbUser, vbPixels, 2}, // 400 px over 200 units
        {true, 1, vbUser, vbPixels, -3}, // 300 px over -100 units
        {true, 30, vbPixels, vbUser, -10},
        {false, 100, vbUser, vbTwips, 3000},
        {true, 10, vbMillimeters, vbUser, -10 * 56.7 / 15 / 3},
    };
    for (const auto& c : cases) {
        const double got = c.vertical ? pic.ScaleY(c.value, c.from, c.to) : pic.ScaleX(c.value, c.from, c.to);
        EXPECT_NEAR(got, c.expected, 1e-9) << c.value << " " << c.from << "->" << c.to;
    }
    // pixelY and unitY do convert positions: unit 100 lies on the top edge, unit 0 at 300 px, and
    // 150 px halfway down is unit 50.
    EXPECT_NEAR(pic.pixelY(100), 0, 1e-9);
    EXPECT_NEAR(pic.pixelY(0), 300, 1e-9);
    EXPECT_NEAR(pic.unitY(150), 50, 1e-9);
    // 4 is not accepted as a unit, neither here nor as a scale mode in the next test.
    EXPECT_EQ(errorOf([&] { pic.ScaleX(1, 4, vbPixels); }), vb::errInvalidCall);
}

TEST_F(DrawTargetTest, ScalePropertiesSwitchToAUserScaleAndModesResetIt)
{
    pic.setScaleMode(vbMillimeters);
    // Moving the origin turns a unit mode into a user scale that keeps its present width.
    pic.setScaleLeft(-5);
    EXPECT_EQ(pic.ScaleMode(), vbUser);
    EXPECT_EQ(pic.ScaleLeft(), -5);
    EXPECT_NEAR(pic.ScaleWidth(), 400 * 15 / 56.7, 1e-9); // the size stays in millimetres
    pic.setScaleHeight(-50);
    EXPECT_EQ(pic.ScaleHeight(), -50);
    // The top is still 0, so -10 units at 300 / -50 = -6 px per unit lie at 60 px.
    EXPECT_NEAR(pic.pixelY(-10), 60, 1e-9);

    // Mode 0 keeps the user scale; a unit mode puts the origin back at 0, 0.
    pic.setScaleMode(vbUser);
    EXPECT_EQ(pic.ScaleLeft(), -5);
    pic.setScaleMode(vbPixels);
    EXPECT_EQ(pic.ScaleLeft(), 0);
    EXPECT_EQ(pic.ScaleWidth(), 400);
    // Scale without arguments drops the user scale and returns to twips.
    pic.Scale();
    EXPECT_EQ(pic.ScaleMode(), vbTwips);

    // An extent of zero would mean dividing by zero in each conversion. The second call gets there
    // through equal x corners, 1 and 1.
    EXPECT_EQ(errorOf([&] { pic.setScaleWidth(0); }), 380);
    EXPECT_EQ(errorOf([&] { pic.Scale(1, 2, 1, 5); }), 380);
    EXPECT_EQ(errorOf([&] { pic.setScaleMode(4); }), 380);
    // The refused calls must leave the scale as it was, in mode as well as size.
    EXPECT_EQ(pic.ScaleMode(), vbTwips);
}

TEST_F(DrawTargetTest, UserScaleFollowsAResizeUnitScalesKeepTheirUnit)
{
    // A user scale fixes the number of units across the box. Halving the width to 200 px leaves
    // 100 units, now of 2 px each, so unit 50 moves to 100 px.
    pic.Scale(0, 0, 100, 100);
    pic.resize(200, 300);
    EXPECT_EQ(pic.ScaleWidth(), 100);
    EXPECT_NEAR(pic.pixelX(50), 100, 1e-9);
    pic.setScaleMode(vbPixels);
    // A unit mode fixes the size of the unit instead, and the extent grows with the box.
    pic.resize(250, 300);
    EXPECT_EQ(pic.ScaleWidth(), 250);
}

TEST_F(DrawTargetTest, CurrentPointStaysOnItsDevicePointAcrossScaleChanges)
{
    pic.setScaleMode(vbMillimeters);
    pic.setCurrentX(10);
    pic.setCurrentY(20);
    // The mode change rewrites CurrentX and CurrentY in the new unit: 10 mm reads as 37.8 px. Kept
    // as bare numbers, the point would jump on the surface.
    pic.setScaleMode(vbPixels);
    EXPECT_NEAR(pic.CurrentX(), 10 * 56.7 / 15, 1e-9);
    EXPECT_NEAR(pic.CurrentY(), 20 * 56.7 / 15, 1e-9);
    // The rotated-text writer's round trip: measure in pixels, restore the user scale.
    pic.Scale(0, 100, 200, 0);
    // Noted in user units; going to pixels and back to the same scale must return these values
    // without drift.
    const double x = pic.CurrentX(), y = pic.CurrentY();
    pic.setScaleMode(vbPixels);
    pic.Scale(0, 100, 200, 0);
    EXPECT_NEAR(pic.CurrentX(), x, 1e-9);
    EXPECT_NEAR(pic.CurrentY(), y, 1e-9);
}

// ---- lines, boxes, points -------------------------------------------------------

TEST_F(DrawTargetTest, LineFormsAndTheCurrentPoint)
{
    pic.setScaleMode(vbMillimeters);
    pic.setForeColor(rgbColor(255, 0, 0));
    // This local Step hides ui::Step inside the test, which is why the relative points below are
    // written with their namespace.
    struct Step {
        std::function<void()> draw;
        float ux1, uy1, ux2, uy2;
    };
    // The entries build on each other. The first ends at (30, 40), where the second starts; the
    // fourth starts at (50, 60) + (1, 1) and takes its end relative to that new start, giving (53,
    // 64). Reordering them changes the expected numbers.
    const Step steps[] = {
        {[&] { pic.Line(10, 20, 30, 40); }, 10, 20, 30, 40},
        {[&] { pic.Line(ui::Step(5, 5)); }, 30, 40, 35, 45}, // Line -Step(5, 5)
        {[&] {
             pic.Line(Pt{50, 60});
         },
         35, 45, 50, 60},                                                    // Line -(50, 60)
        {[&] { pic.Line(ui::Step(1, 1), ui::Step(2, 3)); }, 51, 61, 53, 64}, // Line Step(1, 1)-Step(2, 3)
        {[&] {
             pic.Line(Pt{0, 0}, ui::Step(4, -2));
         },
         0, 0, 4, -2}, // Line (0, 0)-Step(4, -2)
    };
    for (const auto& s : steps) {
        s.draw();
        // Looked up after the draw, so that back() is the line just added.
        const Primitive& p = pic.primitives().back();
        EXPECT_EQ(p.kind, Primitive::Kind::Line);
        // The primitive holds its coordinates in single precision, hence the float comparison here
        // and the double one for the current point.
        EXPECT_FLOAT_EQ(p.ux1, s.ux1);
        EXPECT_FLOAT_EQ(p.uy1, s.uy1);
        EXPECT_FLOAT_EQ(p.ux2, s.ux2);
        EXPECT_FLOAT_EQ(p.uy2, s.uy2);
        EXPECT_DOUBLE_EQ(pic.CurrentX(), s.ux2);
        EXPECT_DOUBLE_EQ(pic.CurrentY(), s.uy2);
        // Pixel positions are rounded to the nearest whole number when the line is recorded, not
        // when it is rendered.
        EXPECT_EQ(p.x2, std::nearbyint(s.ux2 * 56.7 / 15));
        EXPECT_EQ(p.y2, std::nearbyint(s.uy2 * 56.7 / 15));
        EXPECT_EQ(p.color, rgbColor(255, 0, 0));
    }
    EXPECT_EQ(pic.primitives().size(), 5u);
    // First line: 10 mm = 37.8 px, 20 mm = 75.6 px, 30 mm = 113.4 px.
    const Primitive& first = pic.primitives().front();
    EXPECT_EQ(first.x1, 38);
    EXPECT_EQ(first.y1, 76);
    EXPECT_EQ(first.x2, 113);
}

TEST_F(DrawTargetTest, BoxesTakeTheirFillFromTheKind)
{
    pic.setScaleMode(vbPixels);
    pic.setFillStyle(0);
    pic.setFillColor(rgbColor(0, 0, 255));
    // Box draws an outline in the given colour and fills it by FillStyle and FillColor; FilledBox
    // ignores both and fills with the line colour.
    pic.Line(10, 10, 50, 30, rgbColor(0, 255, 0), LineKind::Box);
    pic.Line(60, 10, 90, 30, rgbColor(255, 0, 0), LineKind::FilledBox);
    pic.setFillStyle(1);
    // An empty colour means the ForeColor. Fill style 1 leaves the inside clear.
    pic.Line(100, 10, 140, 30, {}, LineKind::Box);

    const auto& l = pic.primitives();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].kind, Primitive::Kind::Box);
    EXPECT_FALSE(l[0].filledBox);
    EXPECT_EQ(l[0].fillStyle, 0);
    EXPECT_EQ(l[0].fillColor, rgbColor(0, 0, 255));
    EXPECT_TRUE(l[1].filledBox);
    EXPECT_EQ(l[1].fillColor, rgbColor(255, 0, 0));
    EXPECT_EQ(l[2].fillStyle, 1);
    // A box moves the current point to its second corner, just as a line does.
    EXPECT_EQ(pic.CurrentX(), 140);
    EXPECT_EQ(pic.CurrentY(), 30);

    const QImage img = pic.renderToImage();
    EXPECT_TRUE(isColor(img, 30, 20, qRgb(0, 0, 255))); // solid fill
    EXPECT_TRUE(isColor(img, 10, 20, qRgb(0, 255, 0))); // outline in the line colour
    EXPECT_TRUE(isColor(img, 75, 20, qRgb(255, 0, 0))); // BF: the line colour
    // The second corner belongs to the box. Qt's own rectangle drawing treats far edges
    // differently for fills and outlines, so this pixel guards against a box one pixel short.
    EXPECT_TRUE(isColor(img, 90, 30, qRgb(255, 0, 0))); // corner pixel included
    EXPECT_TRUE(isWhite(img, 120, 20));                 // transparent fill
    EXPECT_FALSE(isWhite(img, 100, 20));
}

TEST_F(DrawTargetTest, PSetMovesTheCurrentPointAndSetsThePixel)
{
    pic.setScaleMode(vbPixels);
    pic.PSet(20, 30, rgbColor(255, 0, 0));
    // Relative to the first point, this lands on (25, 30). No colour is given, so the black
    // ForeColor is used.
    pic.PSet(ui::Step(5, 0));
    EXPECT_EQ(pic.CurrentX(), 25);
    const QImage img = pic.renderToImage();
    EXPECT_TRUE(isColor(img, 20, 30, qRgb(255, 0, 0)));
    EXPECT_TRUE(isColor(img, 25, 30, qRgb(0, 0, 0)));
    EXPECT_TRUE(isWhite(img, 21, 30));
}

// ---- circles -------------------------------------------------------------------

TEST_F(DrawTargetTest, CircleArcsAnglesAndAspect)
{
    pic.setScaleMode(vbPixels);
    pic.Circle(100, 100, 40);
    // A copy, because the checks below should not depend on what the list does later. For a circle
    // x1 and y1 hold the centre, x2 and y2 the two radii.
    const Primitive full = pic.primitives().back();
    EXPECT_EQ(full.kind, Primitive::Kind::Ellipse);
    EXPECT_TRUE(full.whole);
    EXPECT_EQ(full.x2, 40);
    EXPECT_EQ(full.y2, 40);
    // A circle leaves the current point at its centre, which the relative circle further down
    // relies on.
    EXPECT_EQ(pic.CurrentX(), 100);
    EXPECT_EQ(pic.CurrentY(), 100);

    struct Case {
        double start, end;
        bool whole, startRadius, endRadius;
        float s, e;
    };
    const float twoPi = float(2 * kPi);
    // A minus sign on an angle does not change the angle but asks for a line from the centre to
    // that end of the arc. So -π/2 is stored as π/2 with startRadius set, and two such ends make a
    // pie.
    const Case cases[] = {
        {0, kPi / 2, false, false, false, 0, float(kPi / 2)},
        {-kPi / 2, -kPi, false, true, true, float(kPi / 2), float(kPi)}, // a pie
        {kPi, -kPi / 4, false, false, true, float(kPi), float(kPi / 4)},
        {1, 1, true, false, false, 1, 1},                      // equal ends: whole circle
        {0, double(6.2831855f), true, false, false, 0, twoPi}, // single-precision 2π
    };
    for (const auto& c : cases) {
        pic.Circle(50, 50, 10, {}, c.start, c.end);
        const Primitive& p = pic.primitives().back();
        EXPECT_EQ(p.whole, c.whole) << c.start << " " << c.end;
        EXPECT_EQ(p.startRadius, c.startRadius) << c.start;
        EXPECT_EQ(p.endRadius, c.endRadius) << c.end;
        EXPECT_FLOAT_EQ(p.start, c.s);
        EXPECT_FLOAT_EQ(p.end, c.e);
    }
    // 7 is more than 2π and refused, while the single-precision 2π above, slightly larger than the
    // exact value, has to pass.
    EXPECT_EQ(errorOf([&] { pic.Circle(50, 50, 10, {}, 0, 7); }), vb::errInvalidCall);

    // The centre is 10 to the right of the last one at (50, 50). The radius given is the longer
    // one: aspect 0.5 keeps 20 across and makes 10 down, aspect 2 the reverse.
    pic.Circle(ui::Step(10, 0), 20, {}, {}, {}, 0.5);
    const Primitive& flat = pic.primitives().back();
    EXPECT_EQ(flat.x1, 60);
    EXPECT_EQ(flat.x2, 20);
    EXPECT_EQ(flat.y2, 10);
    pic.Circle(60, 60, 20, {}, {}, {}, 2.0);
    EXPECT_EQ(pic.primitives().back().x2, 10);
    EXPECT_EQ(pic.primitives().back().y2, 20);
}

TEST_F(DrawTargetTest, ArcsAreDrawnCounterClockwiseOnTheDisplay)
{
    pic.setScaleMode(vbPixels);
    pic.setForeColor(rgbColor(0, 0, 0));
    pic.Circle(100, 100, 40, {}, 0, kPi / 2); // right to top
    pic.Circle(250, 100, 40, {}, {}, {});
    pic.setFillStyle(0);
    pic.setFillColor(rgbColor(0, 0, 255));
    // Zero cannot carry a minus sign, so a tiny negative angle asks for the radius at the start.
    // The pie runs from the right over the top to the left.
    pic.Circle(100, 220, 30, {}, -0.0001, -kPi); // upper half as a pie, filled
    pic.Circle(250, 220, 30, {}, 1, 1);          // a whole outline drawn as an arc: no fill
    pic.Circle(340, 220, 20);                    // a circle: filled
    const QImage img = pic.renderToImage();
    // The outline may fall on either of two neighbouring pixels, so ink on one is enough; where
    // nothing may be drawn, both are checked.
    EXPECT_TRUE(isInk(img, 100, 60) || isInk(img, 100, 61));       // top of the arc
    EXPECT_TRUE(isInk(img, 140, 100) || isInk(img, 141, 100));     // its start
    EXPECT_TRUE(isWhite(img, 100, 140) && isWhite(img, 100, 141)); // no bottom
    EXPECT_TRUE(isWhite(img, 60, 100) && isWhite(img, 61, 100));   // no left
    EXPECT_TRUE(isWhite(img, 250, 100));                           // an outline, not filled
    // 15 px above the centre at y 220 is well inside the pie, 15 px below is outside. Angles thus
    // grow counter-clockwise although y grows downwards.
    EXPECT_TRUE(isColor(img, 100, 205, qRgb(0, 0, 255)));          // pie fill above the centre
    EXPECT_TRUE(isWhite(img, 100, 235));                           // nothing below
    EXPECT_TRUE(isInk(img, 280, 220) || isInk(img, 281, 220));
    // Equal ends draw the complete outline but remain an arc, which is not filled even with fill
    // style 0.
    EXPECT_TRUE(isWhite(img, 250, 220));
    EXPECT_TRUE(isColor(img, 340, 220, qRgb(0, 0, 255)));
}

// ---- pen rules -------------------------------------------------------------------

TEST_F(DrawTargetTest, DrawWidthAndDrawStyleRules)
{
    pic.setDrawWidth(0.4); // thinner than a pixel: the thinnest line
    EXPECT_EQ(pic.DrawWidth(), 1);
    // Halves go to the even number: 2.5 becomes 2 and 3.5 becomes 4. Plain rounding up would give
    // 3 for the first.
    pic.setDrawWidth(2.5);
    EXPECT_EQ(pic.DrawWidth(), 2);
    pic.setDrawWidth(3.5);
    EXPECT_EQ(pic.DrawWidth(), 4);
    EXPECT_EQ(errorOf([&] { pic.setDrawStyle(7); }), 380);
    EXPECT_EQ(errorOf([&] { pic.setFillStyle(8); }), 380);
    EXPECT_EQ(errorOf([&] { pic.setDrawMode(0); }), 380);
    // 13 is the mode the box started with; the refused 0 did not replace it.
    EXPECT_EQ(pic.DrawMode(), 13);

    pic.setScaleMode(vbPixels);
    // Draws a horizontal line with its own style and width, far enough from the others for its row
    // of pixels to be read alone.
    auto row = [&](int y, int style, int width) {
        pic.setDrawStyle(style);
        pic.setDrawWidth(width);
        pic.Line(10, y, 390, y);
    };
    row(20, 1, 1);  // dashed
    row(40, 1, 3);  // wide: still dashed
    row(60, 5, 1);  // transparent
    row(80, 2, 1);  // dotted
    row(100, 2, 9); // a thick dotted line: the dots grow with the pen
    const QImage img = pic.renderToImage();
    // Counts the white pixels from x 12 to 387, leaving out the line's ends. That makes 376
    // columns, the result for a line that is not drawn at all.
    auto gaps = [&](int y) {
        int n = 0;
        for (int x = 12; x < 388; ++x)
            n += isWhite(img, x, y) ? 1 : 0;
        return n;
    };
    EXPECT_GT(gaps(20), 50);
    EXPECT_GT(gaps(40), 50);
    EXPECT_EQ(gaps(60), 376);
    EXPECT_GT(gaps(80), gaps(20)); // dots leave more white than dashes
    EXPECT_LT(gaps(80), 376);
    // about as much white as ink, in gaps as wide as the pen
    EXPECT_GT(gaps(100), 120);
    EXPECT_LT(gaps(100), 250);
    // The total alone could also come from many gaps of one pixel. The longest white run shows
    // that the gaps are about as wide as the pen of 9, with two pixels allowed for smoothed edges.
    int longest = 0;
    for (int x = 12, run = 0; x < 388; ++x) {
        run = isWhite(img, x, 100) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_GE(longest, 7);
}

// ---- fonts and text ---------------------------------------------------------------

TEST_F(DrawTargetTest, TextSizesFollowTheFontInScaleUnits)
{
    pic.setScaleMode(vbMillimeters);
    pic.setFontName("Arial");
    pic.setFontSize(10);
    const double h10 = pic.TextHeight("Ag");
    const double w10 = pic.TextWidth("Bohrung");
    // 10 pt is 13 px of character height; Arial's cell is about 1.12 of that.
    EXPECT_NEAR(h10, 13 * 1.117 * 15 / 56.7, 0.15);
    EXPECT_GT(w10, 3 * h10);
    pic.setFontSize(20);
    EXPECT_NEAR(pic.TextHeight("Ag") / h10, 2.0, 0.1);
    EXPECT_NEAR(pic.TextWidth("Bohrung") / w10, 2.0, 0.1);
    EXPECT_EQ(pic.TextWidth(""), 0);
    // Widths add up exactly, character by character, with no kerning between them.
    EXPECT_NEAR(pic.TextWidth("WW"), 2 * pic.TextWidth("W"), 1e-9);
    // The pair \r\n is one line break. Counted as two, it would make the text three lines high.
    EXPECT_NEAR(pic.TextHeight("a\r\nb"), 2 * pic.TextHeight("a"), 1e-9);

    // The same text is the same size on any scale.
    const double twips = pic.ScaleX(pic.TextWidth("Bohrung"), vbMillimeters, vbTwips);
    pic.setScaleMode(vbTwips);
    EXPECT_NEAR(pic.TextWidth("Bohrung"), twips, 1e-6);
    pic.Scale(0, 100, 200, 0);
    EXPECT_LT(pic.TextHeight("A"), 0); // measured along the reversed axis
}

TEST_F(DrawTargetTest, PrintWritesAtTheCurrentPointAndMovesIt)
{
    pic.setScaleMode(vbMillimeters);
    pic.setCurrentX(10);
    pic.setCurrentY(20);
    pic.setFontBold(true);
    // Measured after the font was made bold, since these values are the distances by which Print
    // must move.
    const double h = pic.TextHeight("Kopf");
    const double w = pic.TextWidth("Kopf");
    // With false the point stays on the line and moves right by the width of the text; the next
    // Print joins on and then goes to x 0 one line lower.
    pic.Print("Kopf", false); // Print "Kopf";
    EXPECT_NEAR(pic.CurrentX(), 10 + w, 1e-9);
    EXPECT_EQ(pic.CurrentY(), 20);
    pic.Print("zeile");
    EXPECT_EQ(pic.CurrentX(), 0);
    EXPECT_NEAR(pic.CurrentY(), 20 + h, 1e-9);

    ASSERT_EQ(pic.primitives().size(), 2u);
    const Primitive& p = pic.primitives().front();
    EXPECT_EQ(p.kind, Primitive::Kind::Text);
    EXPECT_EQ(p.text, "Kopf");
    EXPECT_EQ(p.x1, std::nearbyint(10 * 56.7 / 15));
    EXPECT_EQ(p.y1, std::nearbyint(20 * 56.7 / 15));
    // The primitive stores a key to its font, not the font itself; the target resolves it. 8 pt at
    // 96 dpi is 10.67 px, rounded to 11.
    const TextFont& f = pic.textFont(p.font);
    EXPECT_EQ(f.name, "Arial");
    EXPECT_EQ(f.size, 8);
    EXPECT_EQ(f.pixelSize, 11);
    EXPECT_TRUE(f.bold);
    EXPECT_EQ(f.weight, 700);

    const QImage img = pic.renderToImage();
    const QRect ink = inkBox(img);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), int(p.x1));
    EXPECT_GE(ink.top(), int(p.y1));
    // Two line heights, converted from millimetres to pixels, bound the ink, with one pixel added
    // for rounding.
    EXPECT_LE(ink.bottom(), int(p.y1 + 2 * h * 56.7 / 15) + 1);
}

TEST_F(DrawTargetTest, FontObjectsAreSharedReferences)
{
    FontRef f = newFont();
    f->setName("Arial");
    f->setSize(12);
    // setFont keeps the reference and does not copy, so the target and f are the same font from
    // here on.
    pic.setFont(f);
    const double h12 = pic.TextHeight("A");
    f->setSize(24); // a change through another holder reaches the target
    EXPECT_NEAR(pic.TextHeight("A") / h12, 2.0, 0.1);
    pic.setFontSize(12); // and the shortcut changes the shared object
    EXPECT_EQ(f->Size(), 12);

    // Bold and weight are one property seen from two sides: 700 reads as bold, and switching bold
    // off sets 400.
    f->setWeight(700);
    EXPECT_TRUE(pic.FontBold());
    f->setBold(false);
    EXPECT_EQ(f->Weight(), 400);

    // The copy is a font of its own, so renaming it leaves the target's font alone.
    FontRef copy = copyFont(*f);
    copy->setName("Symbol");
    EXPECT_EQ(pic.FontName(), "Arial");
    // A target must have a font; null is refused with an error and never stored.
    EXPECT_EQ(errorOf([&] { pic.setFont(nullptr); }), 91);
}

// Measurements are kept per font state: whatever the order of fonts and
// changes, a target measures as a fresh target with the same font does.
TEST_F(DrawTargetTest, MeasurementsFollowEveryFontChangeInAnyOrder)
{
    // Measures on a box that has no earlier measurements to fall back on. The font is copied so
    // that the new box and pic do not share it.
    auto frisch = [&](const Font& f, const QString& text) {
        PictureBox neu;
        neu.resize(400, 300);
        neu.setScaleMode(pic.ScaleMode());
        neu.setFont(copyFont(f));
        return std::pair{neu.TextWidth(text), neu.TextHeight(text)};
    };
    // Compares exactly and not within a tolerance: a stored measurement has to be the very number
    // a new one would give. The second argument names the step in a failure.
    auto gleich = [&](const QString& text, const char* schritt) {
        const auto [w, h] = frisch(*pic.Font(), text);
        EXPECT_EQ(pic.TextWidth(text), w) << schritt;
        EXPECT_EQ(pic.TextHeight(text), h) << schritt;
    };
    pic.setScaleMode(vbMillimeters);
    FontRef a = newFont(), b = newFont();
    a->setSize(10);
    b->setSize(20);
    pic.setFont(a);
    const double wa = pic.TextWidth("Bohrung");
    pic.setFont(b);
    EXPECT_NEAR(pic.TextWidth("Bohrung") / wa, 2.0, 0.1);
    // Back to a font measured earlier; the width must be that font's and not the one measured
    // last.
    pic.setFont(a);
    EXPECT_EQ(pic.TextWidth("Bohrung"), wa);
    // The target is not told through setFont, so measurements remembered by font object alone
    // would still return the narrower width.
    a->setBold(true); // changed in place while current
    gleich("Bohrung", "bold");
    EXPECT_GT(pic.TextWidth("Bohrung"), wa);
    a->setBold(false);
    EXPECT_EQ(pic.TextWidth("Bohrung"), wa);
    // The text alone cannot identify a measurement: the same letters give other glyphs under this
    // name.
    a->setName("Symbol"); // the same characters, other glyphs
    gleich("abc", "symbol");
    a->setName("Arial");
    gleich("abc", "back to Arial");
    gleich("x\r\nlonger line\ry", "line breaks");
    // Changed while a is current. The new size has to count as soon as b is set again.
    b->setSize(12); // a change to a font that is not current
    pic.setFont(b);
    gleich("Bohrung", "other font changed meanwhile");

    // Print moves by the measured width; the same text then measures the same.
    pic.setCurrentX(10);
    pic.Print("Bohrung", false);
    EXPECT_NEAR(pic.CurrentX(), 10 + pic.TextWidth("Bohrung"), 1e-9);
    // Stored widths must not be tied to millimetres; the same text is now compared in twips.
    pic.setScaleMode(vbTwips);
    gleich("Bohrung", "other scale");
}

TEST(TextEncoding, SymbolFontTextIsShownAsUnicode)
{
    EXPECT_EQ(symbolToUnicode("a"), QString::fromUtf8("α"));
    // The font places Greek letters on Latin ones, so the text has to be translated letter by
    // letter. Both f and j give a phi, in two forms.
    EXPECT_EQ(symbolToUnicode("abgdpWfj"), QString::fromUtf8("αβγδπΩφϕ"));
    // Digits, point and space stay as they are, while the tilde becomes another character.
    EXPECT_EQ(symbolToUnicode("1.5 ~"), QString::fromUtf8("1.5 ∼"));
    struct Case {
        int code;
        const char* shown;
    };
    const Case cases[] = {{163, "≤"}, {165, "∞"}, {176, "°"}, {177, "±"}, {179, "≥"},
                          {183, "•"}, {214, "√"}, {126, "∼"}, {254, "⎭"}, {160, "€"}};
    for (const auto& c : cases)
        EXPECT_EQ(symbolToUnicode(QString(QChar(c.code))), QString::fromUtf8(c.shown)) << c.code;
    // A character given through code page 1252 (Chr(183)) maps by its byte.
    EXPECT_EQ(symbolToUnicode(QString(cp1252Char(183))), QString::fromUtf8("•"));
}

TEST(TextEncoding, CodePage1252AndWingdings)
{
    struct Case {
        int code;
        const char* shown;
    };
    // From 128 to 159 the code page departs from Unicode: 128 is the euro sign and 150 a dash. 65
    // and 252 keep their number.
    const Case cases[] = {{176, "°"}, {178, "²"}, {181, "µ"}, {128, "€"}, {150, "–"}, {65, "A"}, {252, "ü"}};
    for (const auto& c : cases)
        EXPECT_EQ(QString(cp1252Char(c.code)), QString::fromUtf8(c.shown)) << c.code;
    // One byte is the whole range; 256 and -1 are the nearest values outside it.
    EXPECT_EQ(errorOf([] { cp1252Char(256); }), vb::errInvalidCall);
    EXPECT_EQ(errorOf([] { cp1252Char(-1); }), vb::errInvalidCall);
    // fontText picks the translation by font name. An ordinary font still has raw codes such as
    // 0x80 turned into their code page characters.
    EXPECT_EQ(fontText("Arial", QString(QChar(0x80)) + "5"), QString::fromUtf8("€5"));
    EXPECT_EQ(fontText("Arial", "abc"), "abc");
    // The font name is matched without regard to case.
    EXPECT_EQ(fontText("symbol", "m"), QString::fromUtf8("μ"));
    EXPECT_EQ(fontText("Wingdings 3", "tu"), QString::fromUtf8("◀▶"));
}

TEST_F(DrawTargetTest, SymbolFontTextIsDrawnAndMeasuredAsGreek)
{
    pic.setScaleMode(vbPixels);
    pic.setFontName("Symbol");
    pic.setFontSize(24);
    pic.setCurrentX(20);
    pic.setCurrentY(20);
    pic.Print("a");
    // The translated character is stored and the font keeps the name the program gave it, so
    // rendering need not translate again.
    EXPECT_EQ(pic.primitives().back().text, QString::fromUtf8("α"));
    EXPECT_EQ(pic.textFont(pic.primitives().back().font).name, "Symbol");
    EXPECT_GT(pic.TextWidth("a"), 0);
    const QRect ink = inkBox(pic.renderToImage());
    EXPECT_FALSE(ink.isEmpty()); // a glyph, not an empty box
    EXPECT_GT(ink.width(), 5);
}

TEST_F(DrawTargetTest, OpaqueTextFillsItsCellWithTheBackColour)
{
    pic.setScaleMode(vbPixels);
    pic.setBackColor(rgbColor(255, 255, 0));
    pic.setFontTransparent(false);
    pic.setFontSize(20);
    pic.setCurrentX(10);
    pic.setCurrentY(10);
    pic.Print(".");
    QImage img = pic.renderToImage();
    EXPECT_TRUE(isColor(img, 11, 11, qRgb(255, 255, 0)));
    // Cls also returns the current point to 0, which is why the position is set again before the
    // second text.
    pic.Cls();
    pic.setBackColor(rgbColor(255, 255, 255));
    pic.setFontTransparent(true);
    pic.setCurrentX(10);
    pic.setCurrentY(10);
    pic.Print(".");
    img = pic.renderToImage();
    EXPECT_TRUE(isWhite(img, 11, 11));
}

// ---- rotated text through the device position ---------------------------------------

TEST_F(DrawTargetTest, TextOutWritesARotatedRunAtADevicePixel)
{
    pic.setScaleMode(vbMillimeters);
    pic.setFontName("Arial");
    pic.setFontSize(8);
    pic.setCurrentX(5);
    pic.setCurrentY(6);
    // 96 pixels to an inch of 1440 twips is where the 15 twips per pixel come from.
    EXPECT_EQ(pic.logPixelsY(), 96);

    LogFont lf;
    lf.lfFaceName = "Arial";
    lf.lfHeight = 60; // character cell height, pixels
    // Angles are given in tenths of a degree, counter-clockwise: 900 is 90 degrees, text reading
    // upwards.
    lf.lfEscapement = lf.lfOrientation = 900;
    lf.lfWeight = 700;
    // The position is in device pixels although the scale is in millimetres; the primitive still
    // records the unit position, here about 52.9 mm.
    pic.textOut(200, 250, "Hoehe", lf);

    const Primitive& p = pic.primitives().back();
    EXPECT_EQ(p.x1, 200);
    EXPECT_EQ(p.y1, 250);
    EXPECT_FLOAT_EQ(p.angle, 90);
    EXPECT_NEAR(p.ux1, 200 * 15 / 56.7, 1e-4);
    const TextFont& f = pic.textFont(p.font);
    // 60 / 1.117 is about 53.7 px of character height. Using 60 directly would make the text about
    // a tenth too large.
    EXPECT_NEAR(f.pixelSize, 60 / 1.117, 1.0); // the cell height holds ascent and descent
    EXPECT_TRUE(f.bold);
    // The target's font and current point are untouched.
    EXPECT_EQ(pic.FontSize(), 8);
    EXPECT_FALSE(pic.FontBold());
    EXPECT_EQ(pic.CurrentX(), 5);
    EXPECT_EQ(pic.CurrentY(), 6);

    // Read upwards from the anchor: the ink lies above it and to its right
    // by no more than a line height.
    const QRect ink = inkBox(pic.renderToImage());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), ink.width());
    // The anchor is at (200, 250), and one pixel is allowed for smoothing at the bottom and left.
    EXPECT_LE(ink.bottom(), 251);
    EXPECT_GE(ink.left(), 199);
    EXPECT_LE(ink.right(), 200 + 60);
}

TEST_F(DrawTargetTest, TextOutFontHeightAsTheRotatorComputesIt)
{
    // 8 pt on 96 dpi: (96 * 8) \ 72 = 10, x 1.175 = 12 pixels of cell height,
    // which gives the character height the plain 8 pt text has.
    pic.setFontSize(8);
    LogFont lf;
    lf.lfFaceName = "Arial";
    lf.lfHeight = 12;
    pic.textOut(0, 0, "x", lf);
    pic.setCurrentX(0);
    pic.Print("x");
    const auto& l = pic.primitives();
    // Entry 0 is the textOut call and entry 1 the Print. 12 / 1.117 is 10.7 and 8 pt is 10.67, so
    // both round to 11 px.
    EXPECT_EQ(pic.textFont(l[0].font).pixelSize, pic.textFont(l[1].font).pixelSize);
}

// ---- picture, Cls, rendering ------------------------------------------------------------

TEST_F(DrawTargetTest, RendersToAPngFileWithTheLineOnIt)
{
    QTemporaryDir dir;
    pic.setScaleMode(vbMillimeters);
    pic.setDrawWidth(3);
    pic.Line(10, 10, 90, 10, rgbColor(255, 0, 0));
    const QString path = dir.filePath("bild.png");
    ASSERT_TRUE(pic.saveImage(path));
    QImage read(path, "PNG");
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(400, 300));
    const int y = int(std::nearbyint(10 * 56.7 / 15));
    EXPECT_TRUE(isColor(read, 200, y, qRgb(255, 0, 0)));
    // The pen is 3 px wide, so five pixels lower nothing of the line may be left.
    EXPECT_TRUE(isWhite(read, 200, y + 5));
    EXPECT_TRUE(isWhite(read, 20, y)); // left of the line's start at 37.8 px
}

TEST_F(DrawTargetTest, BackgroundPictureStaysThroughCls)
{
    QTemporaryDir dir;
    QImage scan(50, 40, QImage::Format_RGB32);
    scan.fill(qRgb(0, 128, 0));
    const QString path = dir.filePath("plan.png");
    ASSERT_TRUE(scan.save(path));

    pic.LoadPicture(path);
    pic.setScaleMode(vbPixels);
    pic.Line(0, 100, 100, 100);
    // Set away from 0 so that the check below can see Cls reset it.
    pic.setCurrentX(7);
    // Cls empties the list of primitives, but the loaded picture belongs to the background and is
    // still painted.
    pic.Cls();
    EXPECT_TRUE(pic.primitives().empty());
    EXPECT_EQ(pic.CurrentX(), 0);
    QImage img = pic.renderToImage();
    EXPECT_TRUE(isColor(img, 10, 10, qRgb(0, 128, 0)));
    // The picture is 50 px wide; at x 60 the box is white, so it has not been stretched.
    EXPECT_TRUE(isWhite(img, 60, 10)); // at its own size
    EXPECT_TRUE(isWhite(img, 50, 100));

    // An empty path takes the picture away and is no error, unlike a path to a file that does not
    // exist.
    pic.LoadPicture(QString());
    EXPECT_TRUE(pic.Picture().isNull());
    EXPECT_EQ(errorOf([&] { pic.LoadPicture(dir.filePath("fehlt.png")); }), vb::errFileNotFound);
    // A file that exists but holds no image must give another error than a missing one.
    QFile text(dir.filePath("kein.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();
    EXPECT_EQ(errorOf([&] { pic.LoadPicture(text.fileName()); }), 481);
}

TEST_F(DrawTargetTest, SettingTheBackColourClearsTheDrawing)
{
    pic.Line(0, 0, 100, 100);
    pic.setBackColor(rgbColor(200, 200, 200));
    // A new background colour acts like Cls on what was drawn, so it has to be set before drawing.
    EXPECT_TRUE(pic.primitives().empty());
    EXPECT_TRUE(isColor(pic.renderToImage(), 5, 5, qRgb(200, 200, 200)));
}

TEST_F(DrawTargetTest, MouseEventsArriveInScaleUnits)
{
    pic.setTag("11");
    EXPECT_EQ(pic.Tag(), "11");
    pic.setScaleMode(vbMillimeters);
    double gotX = 0, gotY = 0;
    int gotButton = 0, clicks = 0;
    QObject::connect(&pic, &PictureBox::MouseDown, [&](int b, int, double x, double y) {
        gotButton = b;
        gotX = x;
        gotY = y;
    });
    QObject::connect(&pic, &PictureBox::Click, [&] { ++clicks; });
    // 56.7 px × 15 / 56.7 = 15 mm, and twice that is 30 mm. The fractional position must reach the
    // handler unrounded.
    const QPointF at(56.7, 113.4); // 15 and 30 mm
    QMouseEvent press(QEvent::MouseButtonPress, at, pic.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, pic.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&pic, &press);
    QApplication::sendEvent(&pic, &release);
    EXPECT_EQ(gotButton, 1);
    EXPECT_NEAR(gotX, 15, 1e-9);
    EXPECT_NEAR(gotY, 30, 1e-9);
    EXPECT_EQ(clicks, 1);
}

// A drawing asks once for a repaint however many primitives it adds, and
// a drawing after that repaint asks again: the screen never misses one.
TEST_F(DrawTargetTest, ADrawingAsksForOneRepaintAndTheNextAsksAgain)
{
    // Counts paint events by watching the box. Returning false lets them go on to it, so it still
    // paints itself.
    struct Zaehler : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } zaehler;
    pic.installEventFilter(&zaehler);
    pic.setScaleMode(vbPixels);
    pic.setDrawWidth(3);
    pic.show();
    // Lets the first painting after show happen, so that the number taken next is a settled start.
    QApplication::processEvents();
    int vorher = zaehler.paints;
    // A thousand lines without a return to the event loop have to end in a single paint event.
    for (int i = 0; i < 1000; ++i)
        pic.Line(Pt{double(i % 50), 0}, Pt{double(i % 50), 100});
    QApplication::processEvents();
    EXPECT_EQ(zaehler.paints, vorher + 1);

    // If the note that a repaint is pending were not cleared by painting, this second drawing
    // would never reach the screen.
    vorher = zaehler.paints;
    pic.Cls();
    pic.Line(Pt{0, 0}, Pt{200, 200});
    QApplication::processEvents();
    EXPECT_EQ(zaehler.paints, vorher + 1);
    EXPECT_TRUE(isInk(pic.grab().toImage(), 100, 100));

    // Drawn while hidden: shown again, the box paints what was drawn.
    pic.hide();
    pic.Cls();
    pic.Line(Pt{0, 200}, Pt{200, 0});
    // Taken anew because grab paints the box as well and may have added to the count.
    vorher = zaehler.paints;
    pic.show();
    QApplication::processEvents();
    // Showing a window can cause more than one paint event, so a lower bound is all that can be
    // asked here.
    EXPECT_GE(zaehler.paints, vorher + 1);
    const QImage bild = pic.grab().toImage();
    EXPECT_TRUE(isInk(bild, 100, 100));
    // (20, 20) lay on the diagonal drawn before; Cls must have removed that one while the box was
    // hidden.
    EXPECT_FALSE(isInk(bild, 20, 20));
}

// A layer drawn again replaces its earlier drawing in that drawing's place:
// what was drawn above it stays above, what is not in it stays as it was.
TEST_F(DrawTargetTest, ALayerDrawnAgainReplacesItsEarlierDrawingInPlace)
{
    pic.setScaleMode(vbPixels);
    // Shows the recorded order as a list of words, with a dash for what is not text, so that a
    // misplaced primitive is easy to see.
    const auto texts = [this] {
        QStringList r;
        for (const Primitive& p : pic.primitives())
            r << (p.kind == Primitive::Kind::Text ? p.text : QStringLiteral("-"));
        return r;
    };
    // Draws the given words as layer 1. The current point is set inside the layer because the
    // earlier drawing has moved it; without this a second run would print elsewhere.
    const auto layer = [this](const QStringList& items) {
        pic.beginLayer(1);
        pic.setCurrentX(0);
        pic.setCurrentY(50);
        for (const QString& t : items)
            pic.Print(t);
        pic.endLayer();
    };
    pic.Print(QStringLiteral("below"));
    layer({QStringLiteral("a"), QStringLiteral("b")});
    pic.Line(Pt{0, 0}, Pt{10, 10});
    EXPECT_EQ(texts(), QStringList({"below", "a", "b", "-"}));
    // Drawn again, with one item more: the earlier two go, the three sit where they were.
    layer({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(texts(), QStringList({"below", "a", "b", "c", "-"}));
    const QImage einmal = pic.renderToImage();
    // Drawing the same layer again must not change a pixel, which would happen if the old drawing
    // stayed underneath and smoothed edges were painted twice.
    layer({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_TRUE(pic.renderToImage() == einmal);
    // Drawn with nothing in it, it is gone; after a clear it starts anew.
    layer({});
    EXPECT_EQ(texts(), QStringList({"below", "-"}));
    // Cls forgets the layer's place along with its primitives, so the next drawing of layer 1
    // starts at the head of an empty list.
    pic.Cls();
    layer({QStringLiteral("x")});
    EXPECT_EQ(texts(), QStringList({"x"}));
}

} // namespace
