// The page clear and its transitions, the iris fill, the palettes and tints, the page
// preparation and the vector shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "toolkit/flags.h"
#include "platform/dos.h"
#include "platform/mouse.h"
#include "screen_testutil.h"

namespace {

// Draws pages and shapes on the virtual screen and checks the result in video memory, the palette
// or the virtual clock. Most tests start an adapter, set the globals that steer drawing, such as
// SpeedIndex, PageScreenReady or the mouse state, make one toolkit call and then count pixels or
// compare the whole screen with a reference. The clear picks its transition by chance, so the
// tests on it repeat the call many times. The fixture stops the screen after each test; mouse
// state is undone by the tests that set it.
uint32_t Dac(int r, int g, int b)
{
    return uint32_t(r * 255 / 63) << 16 | uint32_t(g * 255 / 63) << 8 | uint32_t(b * 255 / 63);
}

class ScreenPage : public ::testing::Test {
protected:
    void TearDown() override { StopScreen(); }
};

// The page area is filled with the colour, the two bars are not.
void ExpectPageAreaFilled(int colour)
{
    const ScreenMetricsType& m = ScreenMetrics;
    // With MaxY 349 and bars of 16 the area is rows 16 to 333. With MaxY 199 and bars of 9 the
    // extra line makes it 9 to 191, which is 183 rows.
    const int top = m.BarHeight, bottom = m.MaxY - m.BarHeight + (m.MaxY < 200 ? 1 : 0);
    const int width = m.MaxX + 1;
    EXPECT_EQ(CountColour(0, top, m.MaxX, bottom, colour), width * (bottom - top + 1));
    // These zero counts only mean something if the colour was not in the bars before, so callers
    // start from a blank screen or one without that colour there.
    EXPECT_EQ(CountColour(0, 0, m.MaxX, top - 1, colour), 0);
    EXPECT_EQ(CountColour(0, bottom + 1, m.MaxX, m.MaxY, colour), 0);
}

TEST_F(ScreenPage, ClearFillsThePageAreaBetweenTheBarsOnEveryMode)
{
    for (AdapterKind a : {AdapterKind::Vga, AdapterKind::Ega, AdapterKind::Cga, AdapterKind::Hercules}) {
        StartScreen(a);
        SpeedIndex = 2000;
        // A two-colour screen has only colour 1 besides the background.
        const int colour = ScreenMetrics.MaxColour == 1 ? 1 : 5;
        // Different rounds may use different transitions, and each of them must end with the same
        // filled area.
        for (int round = 0; round < 12; ++round) {
            ClearDevice();
            ClearPage(3, static_cast<int16_t>(colour));
            ExpectPageAreaFilled(colour);
        }
        FillSettingsType fill;
        GetFillSettings(&fill);
        // Transitions change fill and colour while they run. Afterwards both must be back at the
        // scheme's values, since later drawing relies on them.
        EXPECT_EQ(fill.Pattern, SolidFill);
        EXPECT_EQ(fill.Color, ColourScheme.PanelFill);
        EXPECT_EQ(GetColor(), ColourScheme.Ink);
    }
}

TEST_F(ScreenPage, TwoHundredLineAreaIsOneLineTaller)
{
    StartScreen(AdapterKind::Cga);
    ClearPage(-1, 1);
    EXPECT_EQ(ScreenMetrics.BarHeight, 9);
    // Row 191 is the last one filled; row 192 still belongs to the lower bar.
    EXPECT_EQ(Pixel(0, 199 - 9 + 1), 1);
    EXPECT_EQ(Pixel(0, 199 - 9 + 2), 0);
}

// Virtual time spent by clearing a page: only the band transitions pace themselves.
double ClearTime(int16_t page)
{
    const double before = VirtualSeconds();
    ClearPage(page, 7);
    return VirtualSeconds() - before;
}

TEST_F(ScreenPage, SpecialPagesSlowMachinesAndInterruptedPagesGetNoTransition)
{
    StartScreen(AdapterKind::Vga);
    Randomize();
    SpeedIndex = 2000;
    int paced = 0;
    // One clear proves nothing, as it may get a transition that takes no time. Among forty, at
    // least one has to.
    for (int i = 0; i < 40; ++i)
        paced += ClearTime(4) > 0;
    EXPECT_GT(paced, 0);

    struct Case { int16_t Page; uint16_t Speed; bool Interrupted, Zoom; };
    // Each row has one reason for silence: a page number of 0 or below, a speed just under 1000,
    // an interrupted page, or the zoom view.
    const Case quiet[] = {{0, 2000, false, false}, {-1, 2000, false, false}, {-2, 2000, false, false},
                          {4, 999, false, false}, {4, 2000, true, false}, {4, 2000, false, true}};
    for (const Case& c : quiet) {
        SpeedIndex = c.Speed;
        ZoomView = c.Zoom;
        for (int i = 0; i < 40; ++i) {
            // ClearPage takes this flag back to false, so it must be set again for every round.
            PageInterrupted = c.Interrupted;
            EXPECT_EQ(ClearTime(c.Page), 0.0) << c.Page << " " << c.Speed;
            EXPECT_FALSE(PageInterrupted);
        }
    }
}

TEST_F(ScreenPage, BandTransitionsArePacedBySpeedIndex)
{
    StartScreen(AdapterKind::Vga);
    Randomize();
    // The slowest clear at two speeds: a band transition's pacing grows with SpeedIndex.
    double slowest[2] = {0, 0};
    const uint16_t speeds[2] = {1000, 4000};
    // The maximum is taken because only band transitions cost time; the other clears would pull an
    // average down.
    for (int s = 0; s < 2; ++s) {
        SpeedIndex = speeds[s];
        for (int i = 0; i < 60; ++i)
            slowest[s] = std::max(slowest[s], ClearTime(4));
    }
    // 317 / 8 is 39 in whole numbers, plus 1 gives 40 bands of eight rows, enough for the 318 rows
    // of the area. Each band waits four fifths of SpeedIndex in turns: 800 for 1000 and 3200 for
    // 4000.
    const double bands = (349 - 16 - 16) / 8 + 1;
    const double turnCost = ClockReadCost / 50;
    EXPECT_NEAR(slowest[0], bands * 800 * turnCost, 1e-9);
    EXPECT_NEAR(slowest[1], bands * 3200 * turnCost, 1e-9);
}

struct IrisCase {
    int16_t Fx, Fy, Divisor;
};

TEST_F(ScreenPage, IrisFillCoversTheRectangleAndStops)
{
    StartScreen(AdapterKind::Vga);
    const IrisCase cases[] = {
        {100, 50, 20}, {100, 150, 20}, {300, 50, 20}, {300, 150, 20},   // the four corners
        {200, 100, 20}, {123, 77, 11}, {299, 51, 32},
        {200, 100, 1000},                                                // larger than the area
        {150, 90, 0}, {150, 90, -5},
    };
    for (const IrisCase& c : cases) {
        ClearDevice();
        IrisFill(100, 50, 300, 150, c.Fx, c.Fy, c.Divisor, 9);
        // Both edges count, so the area is 201 by 101 pixels. The fill must be complete even for a
        // divisor of 0 or below, or one larger than the area.
        EXPECT_EQ(CountColour(100, 50, 300, 150, 9), 201 * 101) << c.Fx << "," << c.Fy << "/" << c.Divisor;
        // The same total over the whole screen shows that nothing spilled outside the rectangle.
        EXPECT_EQ(CountColour(0, 0, 639, 349, 9), 201 * 101) << c.Fx << "," << c.Fy << "/" << c.Divisor;
    }
}

TEST_F(ScreenPage, PagePaletteOnVgaLeavesTheTintRegisters)
{
    StartScreen(AdapterKind::Vga);
    ColourScheme.TintIndex = 3;
    ApplyPaperTint();
    ApplyDialogTint();
    // Two registers are spoiled on purpose, so that the clear has to restore them. Register 63 is
    // the one behind colour 15, which is why white is checked at index 15 below.
    SetRGBPalette(1, 63, 63, 63);
    SetRGBPalette(63, 0, 0, 0);
    ClearPage(-1, 7);
    EXPECT_EQ(Video.Colours[1], Dac(0, 0, 42));
    EXPECT_EQ(Video.Colours[5], Dac(42, 0, 42));
    EXPECT_EQ(Video.Colours[15], Dac(63, 63, 63));
    EXPECT_EQ(Video.Colours[9], Dac(21, 21, 63));
    // Colours 6, 7 and 8 hold the dialog and paper tints. The page palette must step around them,
    // or each clear would undo the reader's tint.
    EXPECT_EQ(Video.Colours[6], Dac(0, 0, 36));
    EXPECT_EQ(Video.Colours[7], Dac(34, 51, 52));
    EXPECT_EQ(Video.Colours[8], Dac(0, 0, 25));
}

TEST_F(ScreenPage, PaperTintsOfEveryIndex)
{
    StartScreen(AdapterKind::Vga);
    for (int16_t t = 0; t < 4; ++t) {
        ColourScheme.TintIndex = t;
        ApplyPaperTint();
        const TintType& tint = ColourScheme.TintTable[t];
        // The tint's ink goes to colour 8 and its paper to colour 7, the same pair the VGA starts
        // with.
        EXPECT_EQ(Video.Colours[8], Dac(tint.Ink[0], tint.Ink[1], tint.Ink[2]));
        EXPECT_EQ(Video.Colours[7], Dac(tint.Paper[0], tint.Paper[1], tint.Paper[2]));
    }
}

TEST_F(ScreenPage, EgaDialogTintAndBorder)
{
    StartScreen(AdapterKind::Ega);
    const uint32_t before7 = Video.Colours[7];
    ApplyDialogTint();
    EXPECT_EQ(Video.Colours[6], 0x0000AAu);   // blue, as VGA's dialog edges (EGA colour 48 was olive)
    ApplyPaperTint();
    EXPECT_EQ(Video.Colours[7], before7);      // tints are VGA only
    // The border is cleared first so that the 7 below can only come from ClearPage. It does not
    // follow the page colour, which is 0 here.
    Video.BorderColour = 0;
    ClearPage(-1, 0);
    EXPECT_EQ(Video.BorderColour, 7);
}

TEST_F(ScreenPage, PreparePageReturnsVgaToTheUsedMode)
{
    StartScreen(AdapterKind::Vga, 2);
    // The screen is now in mode 1 while UsedMode is still 2, and PreparePage has to notice the
    // difference.
    SetScreenMode(1);
    KeyBarShown = 91;
    PreparePage(-1, 7);
    EXPECT_EQ(GetGraphMode(), 2);
    EXPECT_EQ(ScreenMetrics.MaxY, 479);
    EXPECT_EQ(KeyBarShown, 0);
    EXPECT_TRUE(PageScreenReady);
    TextSettingsType t;
    GetTextSettings(&t);
    EXPECT_EQ(t.Horiz, LeftText);
    EXPECT_EQ(t.Vert, TopText);
    EXPECT_EQ(Pixel(10, 100), 7);
}

TEST_F(ScreenPage, PreparePageSetsTheModeAgainAfterTextMode)
{
    StartScreen(AdapterKind::Ega);
    SetColor(3);
    // This marks the upper bar, which ClearPage leaves alone. If the mark is gone afterwards, only
    // a mode set can have removed it.
    Bar(0, 0, 20, 5);
    PageScreenReady = false;
    PreparePage(-1, 2);
    EXPECT_EQ(Pixel(5, 2), 0);   // the bar area was cleared by the mode set
    EXPECT_EQ(Pixel(5, 100), 2);
    EXPECT_TRUE(PageScreenReady);
}

TEST_F(ScreenPage, PointerShownByTheModeSetKeepsThePageUnderIt)
{
    // After text mode the mode set shows the pointer again before the page is cleared;
    // taking the pointer away later must give back the page, not the screen of the mode set.
    StartScreen(AdapterKind::Vga);
    MouseInstalled = true;
    ASSERT_TRUE(StartMouse());
    HostMouseMove(300, 200);
    // The pointer is hidden before the page is prepared, so the Shown state asserted below comes
    // from the mode set.
    HideCursor();
    PageScreenReady = false;
    PreparePage(-1, 7);
    ASSERT_EQ(CursorState, CursorStates::Shown);
    HideCursor();
    // Hiding puts back the pixels saved under the pointer. Had they been saved before the clear
    // and kept, this box of 9 by 10 would hold the old screen instead of colour 7.
    EXPECT_EQ(CountColour(296, 191, 304, 200, 7), 9 * 10);   // the pointer's box
    // StopScreen does not call ResetInput, so the mouse is put back here.
    ResetInput();
    MouseInstalled = false;
}

// One drawing over the pointer's box at (300, 200).
void DrawOverThePointer(int which)
{
    switch (which) {
    // At scale 30 the unit square covers columns 290 to 320 and rows 185 to 215, which encloses
    // the pointer's box.
    case 0: DrawShape(290, 185, ShapeSquare, 30.0, 30.0, SolidFill, 12, 9, 0); break;
    case 1: DrawFittedText("H", 0, 1, 285, 320, 180, 215); break;
    default: FlagPictogram('1', 290, 192, 20); break;
    }
}

TEST_F(ScreenPage, DrawingUnderAShownPointerSurvivesItsRemoval)
{
    const char* names[] = {"DrawShape", "DrawFittedText", "FlagPictogram"};
    for (int which = 0; which < 3; ++which) {
        StartScreen(AdapterKind::Vga);
        SetColor(14);
        DrawOverThePointer(which);
        // The reference is drawn with no pointer on the screen, then the same drawing is repeated
        // with one.
        const std::vector<uint8_t> want(std::begin(Video.Pixels), std::end(Video.Pixels));
        ClearDevice();
        MouseInstalled = true;
        ASSERT_TRUE(StartMouse());
        HostMouseMove(300, 200);
        HideCursor();
        ShowCursor();
        SetColor(14);
        DrawOverThePointer(which);
        EXPECT_EQ(CursorState, CursorStates::Shown) << names[which];
        HideCursor();
        // Comparing the whole screen catches both a hole where the pointer stood and remains of
        // the pointer itself.
        EXPECT_TRUE(std::equal(want.begin(), want.end(), std::begin(Video.Pixels))) << names[which];
        ResetInput();
        MouseInstalled = false;
    }
}

// Reference outline of a shape, drawn from its vertices as listed.
void ReferencePoly(const std::vector<PointType>& design, int16_t x, int16_t y, double sx, double sy, bool filled)
{
    // The scaled offset is rounded before the origin is added. Vertex (4, 2) at origin (50, 40)
    // with scales 12 and 9 lands on (98, 58) on the VGA; on the CGA 18 * 0.570 rounds to 10,
    // giving (98, 50).
    std::vector<PointType> p;
    for (const PointType& v : design)
        p.push_back({static_cast<int16_t>(x + std::lround(v.X * sx)),
                     static_cast<int16_t>(y + std::lround(v.Y * sy * ScreenMetrics.YScale))});
    // Closes the outline. The list must not be empty, as front() needs an element.
    p.push_back(p.front());
    if (filled)
        FillPoly(static_cast<int16_t>(p.size()), p.data());
    else
        DrawPoly(static_cast<int16_t>(p.size()), p.data());
}

TEST_F(ScreenPage, ShapesMatchTheirVertexLists)
{
    // Listed in the order of shape numbers 6 to 10, because the loop takes row entry - 6.
    const std::vector<PointType> shapes[] = {
        {{2, 0}, {4, 2}, {2, 4}, {2, 3}, {0, 3}, {0, 1}, {2, 1}, {2, 0}},
        {{2, 0}, {0, 2}, {2, 4}, {2, 3}, {4, 3}, {4, 1}, {2, 1}, {2, 0}},
        {{1, 0}, {3, 0}, {3, 2}, {4, 2}, {2, 4}, {0, 2}, {1, 2}, {1, 0}},
        {{1, 4}, {3, 4}, {3, 2}, {4, 2}, {2, 0}, {0, 2}, {1, 2}, {1, 4}},
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
    };
    std::vector<uint8_t> drawn(sizeof Video.Pixels);
    for (AdapterKind a : {AdapterKind::Vga, AdapterKind::Cga}) {
        StartScreen(a);
        for (int16_t entry = 6; entry <= 10; ++entry)
            for (int16_t mode : {0, 1}) {
                ClearDevice();
                SetColor(2);
                // A hatch and colours that DrawShape is not given make it visible whether it
                // restores the caller's settings.
                SetFillStyle(HatchFill, 5);
                DrawShape(50, 40, entry, 12.0, 9.0, SolidFill, 12, 15, mode);
                FillSettingsType fill;
                GetFillSettings(&fill);
                EXPECT_EQ(GetColor(), 2);
                EXPECT_EQ(fill.Pattern, HatchFill);
                EXPECT_EQ(fill.Color, 5);
                std::copy(std::begin(Video.Pixels), std::end(Video.Pixels), drawn.begin());
                ClearDevice();
                SetFillStyle(SolidFill, 12);
                SetColor(15);
                ReferencePoly(shapes[entry - 6], 50, 40, 12.0, 9.0, mode == 0);
                EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), std::begin(Video.Pixels))) << entry;
                // Two blank screens would also be equal, so this makes sure that something was
                // drawn.
                EXPECT_GT(CountColour(50, 40, 100, 80, ScreenMetrics.MaxColour == 1 ? 1 : 15), 0);
            }
        ClearDevice();
        // Shape number 3 has no vertices to draw, so the screen must stay entirely 0.
        DrawShape(50, 40, 3, 12.0, 9.0, SolidFill, 12, 15, 0);
        EXPECT_EQ(CountColour(0, 0, ScreenMetrics.MaxX, ScreenMetrics.MaxY, 0),
                  (ScreenMetrics.MaxX + 1) * (ScreenMetrics.MaxY + 1));
    }
}

TEST_F(ScreenPage, ArrowPixelsAtUnitScale)
{
    StartScreen(AdapterKind::Vga);
    // At scale 1 on a 350-line screen a design unit is one pixel, so the rows below can be
    // compared directly.
    DrawShape(10, 10, ShapeArrowRight, 1.0, 1.0, SolidFill, 4, 4, 1);
    // The right arrow's outline in a 5 x 5 cell.
    const char* rows[5] = {"..#..", "####.", "#...#", "####.", "..#.."};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Pixel(10 + x, 10 + y) == 4, rows[y][x] == '#') << x << "," << y;
}

}  // namespace
