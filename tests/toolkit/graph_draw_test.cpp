// Exact pixels of the drawing primitives: lines in both write modes and every style,
// rectangles, bars with every fill pattern, polygons, circles and ellipses, clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "graph_testutil.h"

namespace {

// Draws with one primitive at a time on an emulated screen and compares the resulting pixels with
// values worked out by hand or by a small formula. Small shapes are compared through DumpRegion,
// which takes inclusive screen corners and gives one hex digit per pixel with a space between
// rows; larger ones are scanned with GetPixel or straight from Video.Pixels. The fixture starts
// VGA before a test and stops graphics after it, so colour, style, write mode and viewport set in
// one test are not undone by hand. Tests that compare adapters start the adapter themselves.
class GraphDraw : public ::testing::Test {
protected:
    void SetUp() override { StartGraphics(AdapterKind::Vga); }
    void TearDown() override { StopGraphics(); }
};

struct LineStyleCase {
    int16_t Style;
    uint16_t Pattern;
    const char* Row;  // 20 pixels of a horizontal line in colour F
};

// A style is a 16-pixel pattern that repeats along the line. With 0x8001 pixels 0 and 15 are lit
// and the pattern starts again at 16, so 15 and 16 stand side by side. The colour is F without a
// SetColor call because a fresh start draws in 15.
TEST_F(GraphDraw, HorizontalLineFollowsEachStyleBitByBit)
{
    const LineStyleCase cases[] = {
        {SolidLine, 0, "FFFFFFFFFFFFFFFFFFFF"},
        {DottedLine, 0, "FF00FF00FF00FF00FF00"},
        {CenterLine, 0, "FFFFFF000FFFF000FFFF"},
        {DashedLine, 0, "FFFFF000FFFFF000FFFF"},
        {UserBitLine, 0x8001, "F00000000000000FF000"},
    };
    for (const LineStyleCase& c : cases) {
        ClearDevice();
        SetLineStyle(c.Style, c.Pattern, NormWidth);
        Line(0, 0, 19, 0);
        EXPECT_EQ(DumpRegion(0, 0, 19, 0), c.Row) << "style " << c.Style;
        // A line of NormWidth is one pixel thick, so the row below has to stay blank in the gaps
        // and under the dashes alike.
        EXPECT_EQ(DumpRegion(0, 1, 19, 1), std::string(20, '0'));
    }
}

// The ideal height is x * 3 / 7, rounded to the nearest row: x = 1 gives 0.43 and stays in row 0,
// x = 2 gives 0.86 and moves to row 1. That puts two pixels in each of the four rows.
TEST_F(GraphDraw, DiagonalLineIsBresenham)
{
    SetColor(3);
    Line(0, 0, 7, 3);
    EXPECT_EQ(DumpRegion(0, 0, 7, 3), "33000000 00330000 00003300 00000033");
}

// Colour 3 over 5 gives 5 ^ 3 = 6, and the same line again gives 6 ^ 3 = 5, the old picture. The
// bar is drawn before the write mode changes, so the field is plain 5.
TEST_F(GraphDraw, ExclusiveOrLineCombinesAndUndoes)
{
    SetFillStyle(SolidFill, 5);
    Bar(0, 0, 9, 2);
    SetColor(3);
    SetWriteMode(XorPut);
    Line(0, 1, 9, 1);
    EXPECT_EQ(DumpRegion(0, 0, 9, 2), "5555555555 6666666666 5555555555");
    Line(0, 1, 9, 1);
    EXPECT_EQ(DumpRegion(0, 0, 9, 2), "5555555555 5555555555 5555555555");
}

// The two extra lines lie one pixel to either side of the given one: y = 2 covers rows 1..3 and x
// = 9 covers columns 8..10. The ends are not lengthened, so the horizontal line still runs from 1
// to 5.
TEST_F(GraphDraw, ThickLinesAreThreeParallelLines)
{
    SetColor(1);
    SetLineStyle(SolidLine, 0, ThickWidth);
    Line(1, 2, 5, 2);
    Line(9, 1, 9, 4);
    EXPECT_EQ(DumpRegion(0, 0, 10, 5),
              "00000000000 01111100111 01111100111 01111100111 00000000111 00000000000");
    ClearDevice();
    SetLineStyle(DottedLine, 0, ThickWidth);
    Line(0, 1, 7, 1);
    // The three lines share one pattern phase. A phase carried on from one line to the next could
    // shift the dots between rows.
    EXPECT_EQ(DumpRegion(0, 0, 7, 2), "11001100 11001100 11001100");
}

// The corners are passed in reverse, lower right first, and still have to give the outline from
// (1,1) to (5,4).
TEST_F(GraphDraw, RectangleOutline)
{
    SetColor(2);
    Rectangle(5, 4, 1, 1);
    EXPECT_EQ(DumpRegion(0, 0, 6, 5), "0000000 0222220 0200020 0200020 0222220 0000000");
}

// A corner belongs to two sides. If both sides plotted it, 7 ^ 7 would turn it back to 0 and leave
// a hole, so it must be plotted an odd number of times. The second call then brings the whole
// outline back to 0.
TEST_F(GraphDraw, ExclusiveOrRectangleHasNoHolesAndErasesItself)
{
    SetColor(7);
    SetWriteMode(XorPut);
    Rectangle(0, 0, 4, 3);
    EXPECT_EQ(DumpRegion(0, 0, 4, 3), "77777 70007 70007 77777");
    Rectangle(0, 0, 4, 3);
    EXPECT_EQ(DumpRegion(0, 0, 4, 3), "00000 00000 00000 00000");
}

// Consecutive segments share an end point, and the last point repeats the first. Drawn as
// independent lines in exclusive-or mode, the four corners would be toggled twice and vanish; the
// expected rows have them lit, including the corner where the path closes.
TEST_F(GraphDraw, ExclusiveOrPolylineKeepsSharedCorners)
{
    SetColor(1);
    SetWriteMode(XorPut);
    const PointType square[] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}};
    DrawPoly(5, square);
    EXPECT_EQ(DumpRegion(0, 0, 3, 3), "1111 1001 1001 1111");
}

// One 8 x 8 pattern: Rows is indexed by the screen row modulo 8, and the top bit of a byte is the
// leftmost pixel.
struct FillCase {
    int16_t Pattern;
    uint8_t Rows[8];
};

TEST_F(GraphDraw, BarUsesEachStandardPatternAndBackground)
{
    const FillCase cases[] = {
        {EmptyFill, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {SolidFill, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {LineFill, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}},
        {LtSlashFill, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
        {SlashFill, {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70}},
        {BkSlashFill, {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1}},
        {LtBkSlashFill, {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B}},
        {HatchFill, {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},
        {XHatchFill, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
        {InterleaveFill, {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33}},
        {WideDotFill, {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}},
        {CloseDotFill, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
    };
    for (const FillCase& c : cases) {
        // The field of 9 tells a written background from an untouched pixel: where a pattern bit
        // is clear the bar must store 0, not let the 9 show through. The tested bar is one pixel
        // smaller on each side, so the 9 around it also shows any overrun.
        SetFillStyle(SolidFill, 9);
        Bar(0, 0, 17, 9);
        SetFillStyle(c.Pattern, 14);
        Bar(1, 1, 16, 8);
        for (int y = 0; y <= 9; ++y)
            for (int x = 0; x <= 17; ++x) {
                const bool inside = x >= 1 && x <= 16 && y >= 1 && y <= 8;
                // The pattern is looked up by screen position, not by distance from the bar's
                // corner at (1,1). For LtSlashFill in row 1 the byte is 0x02, so the lit pixels
                // are those with x & 7 equal to 6, which are x = 6 and x = 14.
                const int bit = (c.Rows[y & 7] >> (7 - (x & 7))) & 1;
                const int expected = !inside ? 9 : bit ? 14 : 0;
                ASSERT_EQ(GetPixel(x, y), expected) << "pattern " << c.Pattern << " at " << x << "," << y;
            }
    }
}

// The viewport origin (3,5) is not a multiple of 8 either way, so a pattern counted from the
// viewport would come out shifted and fail.
TEST_F(GraphDraw, BarPatternIsAlignedToTheScreenNotTheViewport)
{
    SetViewPort(3, 5, 40, 40, true);
    SetFillStyle(LtSlashFill, 4);
    Bar(0, 0, 7, 7);
    for (int y = 5; y <= 12; ++y)
        for (int x = 3; x <= 10; ++x) {
            // Row y of this pattern is the single bit 0x01 << (y & 7). At y = 5 that is 0x20,
            // which lies at x & 7 = 2, so within the bar only x = 10 is lit.
            const int bit = (0x01 << (y & 7)) >> (7 - (x & 7)) & 1;
            ASSERT_EQ(Video.Pixels[y * Video.Width + x], bit ? 4 : 0) << x << "," << y;
        }
}

// The saved settings are used here as a pattern number and a colour, and the eight pattern bytes
// are not passed again. Restoring UserFill therefore depends on the library keeping the last user
// pattern while another style is active.
TEST_F(GraphDraw, UserFillPatternAndSavedSettings)
{
    const uint8_t pattern[8] = {0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F};
    SetFillPattern(pattern, 6);
    FillSettingsType saved;
    GetFillSettings(&saved);
    EXPECT_EQ(saved.Pattern, UserFill);
    SetFillStyle(SolidFill, 1);
    SetFillStyle(saved.Pattern, saved.Color);
    Bar(0, 0, 7, 1);
    EXPECT_EQ(DumpRegion(0, 0, 7, 1), "66660000 00006666");
}

// Three points without a repeated first one still give a closed outline: the left column is 1 all
// the way down. The outline comes after the fill, so the border pixels end up 1 and not 2.
TEST_F(GraphDraw, FillPolyFillsThenOutlines)
{
    SetFillStyle(SolidFill, 2);
    SetColor(1);
    const PointType triangle[] = {{0, 0}, {6, 0}, {0, 6}};
    FillPoly(3, triangle);
    EXPECT_EQ(DumpRegion(0, 0, 6, 6), "1111111 1222210 1222100 1221000 1210000 1100000 1000000");
}

// With exclusive or, the fill would give 3 ^ 2 = 1 inside. The expected inside is plain 2 and the
// expected border plain 1, so neither is mixed with what was on the screen.
TEST_F(GraphDraw, FillPolyIgnoresExclusiveOrForTheFill)
{
    SetFillStyle(SolidFill, 3);
    Bar(0, 0, 9, 9);
    SetWriteMode(XorPut);
    SetColor(1);
    const PointType square[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}};
    SetFillStyle(SolidFill, 2);
    FillPoly(5, square);
    EXPECT_EQ(DumpRegion(0, 0, 6, 6), "3333333 3111113 3122213 3122213 3122213 3111113 3333333");
}

// Radius 3 spans 2 * 3 + 1 = 7 pixels, since the centre pixel counts as well.
TEST_F(GraphDraw, SmallCircleIsExact)
{
    SetColor(15);
    Circle(3, 3, 3);
    EXPECT_EQ(DumpRegion(0, 0, 6, 6), "00FFF00 0F000F0 F00000F F00000F F00000F 0F000F0 00FFF00");
}

// The centre has equal coordinates, so mirroring is 100 - x or 100 - y, and swapping x and y
// mirrors on the diagonal. Scanning two pixels beyond the radius also catches strays just outside
// the ring.
TEST_F(GraphDraw, CirclesAreRoundAndClosed)
{
    for (int r = 1; r <= 40; ++r) {
        ClearDevice();
        Circle(50, 50, static_cast<uint16_t>(r));
        int count = 0;
        for (int y = 50 - r - 2; y <= 50 + r + 2; ++y)
            for (int x = 50 - r - 2; x <= 50 + r + 2; ++x) {
                if (!GetPixel(x, y))
                    continue;
                ++count;
                const double d = std::hypot(x - 50, y - 50);
                ASSERT_LT(std::fabs(d - r), 0.75) << "r " << r << " at " << x << "," << y;
                // Symmetric under both mirrors and the diagonal.
                ASSERT_TRUE(GetPixel(100 - x, y) && GetPixel(x, 100 - y) && GetPixel(y, x)) << r;
            }
        // Closed: every column crosses the outline above and below the centre.
        for (int x = 50 - r; x <= 50 + r; ++x) {
            // The centre row counts for both halves. In the outermost columns the outline may
            // touch only that row, and it then satisfies both flags.
            bool above = false, below = false;
            for (int y = 50 - r; y <= 50 + r; ++y) {
                above |= y <= 50 && GetPixel(x, y);
                below |= y >= 50 && GetPixel(x, y);
            }
            ASSERT_TRUE(above && below) << "r " << r << " column " << x;
        }
        // A thin closed ring has about 5.7 pixels per unit of radius, so 4 * r is a loose lower
        // bound.
        EXPECT_GE(count, 4 * r);
    }
}

// The horizontal radius stays as given and the vertical one is scaled by XAspect / 10000, then
// rounded: 7750 gives 77.5 and so 78, and 4167 gives 41.67 and so 42.
struct AspectCase {
    AdapterKind Adapter;
    int Mode;
    uint16_t XAspect;
    int VerticalRadius;  // of a circle of radius 100
};

TEST(GraphAspect, CircleHeightFollowsTheModesAspectRatio)
{
    const AspectCase cases[] = {
        {AdapterKind::Vga, VgaHi, 10000, 100}, {AdapterKind::Vga, VgaMed, 7750, 78},
        {AdapterKind::Ega, EgaHi, 7750, 78},   {AdapterKind::Cga, CgaHi, 4167, 42},
        {AdapterKind::Hercules, -1, 7500, 75}, {AdapterKind::Pc3270, -1, 7500, 75},
    };
    for (const AspectCase& c : cases) {
        StartGraphics(c.Adapter, c.Mode);
        uint16_t xa, ya;
        GetAspectRatio(&xa, &ya);
        EXPECT_EQ(xa, c.XAspect);
        EXPECT_EQ(ya, 10000);
        SetColor(1);
        Circle(150, 100, 100);
        // These start values lie outside the scanned area, so a circle that draws nothing fails
        // the comparisons below.
        int top = 1000, bottom = -1, left = 1000, right = -1;
        for (int y = 0; y <= GetMaxY(); ++y)
            for (int x = 0; x < 300; ++x)
                if (GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y))) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_EQ(top, 100 - c.VerticalRadius);
        EXPECT_EQ(bottom, 100 + c.VerticalRadius);
        EXPECT_EQ(left, 50);
        EXPECT_EQ(right, 250);
    }
    StopGraphics();
}

// Angles run counter-clockwise from the right, while y grows downwards, so 0..90 is the quarter
// with dy <= 0. The pair 270, 90 has its start above its end and must pass through 0, giving the
// right half.
TEST_F(GraphDraw, EllipseArcsKeepToTheirAngles)
{
    struct ArcCase {
        int16_t Start, End;
        bool (*Allowed)(int dx, int dy);
    };
    const ArcCase cases[] = {
        {0, 90, [](int dx, int dy) { return dx >= 0 && dy <= 0; }},
        {90, 180, [](int dx, int dy) { return dx <= 0 && dy <= 0; }},
        {270, 90, [](int dx, int) { return dx >= 0; }},
        {180, 360, [](int, int dy) { return dy >= 0; }},
    };
    for (const ArcCase& c : cases) {
        ClearDevice();
        SetColor(5);
        Ellipse(40, 40, c.Start, c.End, 20, 10);
        int count = 0;
        for (int y = 25; y <= 55; ++y)
            for (int x = 15; x <= 65; ++x)
                if (GetPixel(x, y)) {
                    ++count;
                    ASSERT_TRUE(c.Allowed(x - 40, y - 40)) << c.Start << ".." << c.End << " at " << x << "," << y;
                }
        EXPECT_GT(count, 20);
        // Both ends of the arc are drawn.
        for (int16_t a : {c.Start, c.End}) {
            // The sine is subtracted because y points down. An angle of 90 gives (40,30), the top
            // of the ellipse.
            const double t = a * 3.14159265358979 / 180;
            EXPECT_EQ(GetPixel(static_cast<int16_t>(std::lround(40 + 20 * std::cos(t))),
                               static_cast<int16_t>(std::lround(40 - 10 * std::sin(t)))),
                      5)
                << "angle " << a;
        }
    }
    ClearDevice();
    Ellipse(40, 40, 0, 360, 20, 10);
    EXPECT_EQ(GetPixel(20, 40), 5);
    EXPECT_EQ(GetPixel(60, 40), 5);
    EXPECT_EQ(GetPixel(40, 30), 5);
    EXPECT_EQ(GetPixel(40, 50), 5);
}

// Vertical radius 8 around row 20 allows rows 12..28. In those rows the outermost pixels carry the
// outline colour, mirror each other about x = 30, hence the sum of 60, and leave no gap between
// them.
TEST_F(GraphDraw, FillEllipseFillsInsideAndOutlinesInTheCurrentColour)
{
    SetFillStyle(SolidFill, 2);
    SetColor(4);
    FillEllipse(30, 20, 15, 8);
    for (int y = 10; y <= 30; ++y) {
        int first = -1, last = -1;
        for (int x = 10; x <= 50; ++x)
            if (GetPixel(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (y < 12 || y > 28) {
            EXPECT_EQ(first, -1) << y;
            continue;
        }
        ASSERT_GE(first, 0) << y;
        EXPECT_EQ(GetPixel(first, y), 4);
        EXPECT_EQ(GetPixel(last, y), 4);
        EXPECT_EQ(first + last, 60) << y;
        for (int x = first; x <= last; ++x)
            ASSERT_NE(GetPixel(x, y), 0) << x << "," << y;
    }
    EXPECT_EQ(GetPixel(30, 20), 2);
    EXPECT_EQ(GetPixel(30, 12), 4);
    EXPECT_EQ(GetPixel(15, 20), 4);
}

// Screen columns and rows 10..19 are visible. The line at y = 5 lands on row 15 and keeps ten
// pixels, the bar keeps rows 17..19, and the circle around the viewport corner keeps only its
// lower right quarter. The two single pixels fall at columns 9 and 20 and disappear.
TEST_F(GraphDraw, ViewportClipsEveryPrimitive)
{
    SetViewPort(10, 10, 19, 19, true);
    SetColor(1);
    Line(-5, 5, 30, 5);
    SetFillStyle(SolidFill, 2);
    Bar(-5, 7, 50, 50);
    PutPixel(-1, 0, 3);
    PutPixel(10, 0, 3);
    Circle(0, 0, 5);
    EXPECT_EQ(DumpRegion(8, 8, 21, 21), "00000000000000 "
                                        "00000000000000 "
                                        "00000001000000 "
                                        "00000001000000 "
                                        "00000001000000 "
                                        "00000010000000 "
                                        "00000100000000 "
                                        "00111111111100 "
                                        "00000000000000 "
                                        "00222222222200 "
                                        "00222222222200 "
                                        "00222222222200 "
                                        "00000000000000 "
                                        "00000000000000");
}

// Without clipping the viewport still moves the origin: the line from -2 to 12 lands on screen
// columns 8..22, past both viewport edges. Only the screen limits it.
TEST_F(GraphDraw, CoordinatesAreRelativeWithClippingOff)
{
    SetViewPort(10, 10, 19, 19, false);
    SetColor(1);
    Line(-2, 0, 12, 0);
    PutPixel(-1, -1, 3);
    PutPixel(-100, -100, 3);  // off the screen: nothing, and no fault
    Bar(-50, -50, -40, -40);
    EXPECT_EQ(DumpRegion(7, 9, 23, 10), "00300000000000000 01111111111111110");
    // Line leaves the pen alone, whereas LineRel starts from the pen and moves it: 2 + 3 = 5.
    EXPECT_EQ(GetX(), 0);
    MoveTo(2, 3);
    LineRel(3, 0);
    EXPECT_EQ(GetX(), 5);
    EXPECT_EQ(DumpRegion(12, 13, 15, 13), "1111");
}

// These radii exceed the signed 16-bit range, so sums such as centre plus radius need wider
// arithmetic. No outline crosses the screen: the flattest ellipse passes near rows -60 and 540.
// Hence colour 4 must not appear, and the fills leave 3 everywhere.
TEST_F(GraphDraw, HugeShapesAreClippedToTheScreen)
{
    SetFillStyle(SolidFill, 3);
    SetColor(4);
    FillEllipse(320, 240, 60000, 50000);
    Circle(320, 240, 65535);
    Ellipse(320, 240, 0, 360, 40000, 300);
    const PointType wide[] = {{-30000, -30000}, {30000, -30000}, {30000, 30000}, {-30000, 30000}};
    FillPoly(4, wide);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(Video.Pixels[y * 640 + x], 3) << x << "," << y;
}

// The pen is moved off the origin first, so that its return to 0 is visible.
TEST_F(GraphDraw, ClearViewPortClearsOnlyTheViewport)
{
    SetFillStyle(SolidFill, 7);
    Bar(0, 0, 9, 4);
    SetViewPort(2, 1, 5, 3, true);
    MoveTo(1, 1);
    ClearViewPort();
    EXPECT_EQ(GetX(), 0);
    EXPECT_EQ(DumpRegion(0, 0, 9, 4), "7777777777 7700007777 7700007777 7700007777 7777777777");
}

// Extra bits are dropped, not clamped: 0x1F becomes 15, and in a two-colour mode 3 becomes 1 while
// 2 becomes 0.
TEST_F(GraphDraw, PutPixelMasksToTheModesColours)
{
    PutPixel(0, 0, 0x1F);
    EXPECT_EQ(GetPixel(0, 0), 15);
    StartGraphics(AdapterKind::Hercules);
    PutPixel(0, 0, 3);
    PutPixel(1, 0, 2);
    EXPECT_EQ(GetPixel(0, 0), 1);
    EXPECT_EQ(GetPixel(1, 0), 0);
    EXPECT_EQ(GetMaxX(), 719);
    EXPECT_EQ(GetMaxY(), 347);
}

}  // namespace
