/*
 * Drives the mouse pointer, key bar zones, list hit testing and key buffer through their global
 * state and checks the results in the framebuffer or in those globals. Pointer tests paint a plain
 * background, place the host mouse, set CursorState to Hidden and call ShowCursor, then count
 * pixels of a colour to see what was drawn or put back. The host mouse position reaches MouseX and
 * MouseY through PollMouse, while zone and hit tests write those variables directly. The fixture
 * starts a 640 by 350 screen with a parked mouse, and a separate test runs without a mouse.
 */
#include <gtest/gtest.h>

#include "screen_testutil.h"
#include "platform/mouse.h"

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen comes first, then MouseInstalled, since StartMouse returns false when that
        // flag is off.
        StartScreen(AdapterKind::Vga, VgaMed);
        MouseInstalled = true;
        ASSERT_TRUE(StartMouse());
        ParkMouse();
    }
    void TearDown() override
    {
        ResetInput();
        StopScreen();
    }
};

// The parked pointer stands in the page area's bottom-right corner, in the margin: it
// covers neither the key bar nor the text of a two-column page.
TEST_F(InputTest, ParkedPointerKeepsToTheCorner)
{
    SetFillStyle(SolidFill, 7);
    Bar(0, 0, 639, 349);
    CursorState = CursorStates::Hidden;
    ShowCursor();
    ASSERT_EQ(CursorState, CursorStates::Shown);
    // Colour 0 on a ground of colour 7 can come from the pointer alone. The four counts together
    // confine its black pixels to x 608 and beyond, in the 19 rows just above the key bar.
    EXPECT_GT(CountColour(0, 0, 639, 349, 0), 0);
    const int16_t keyBar = int16_t(349 - ScreenMetrics.BarHeight);
    EXPECT_EQ(CountColour(0, keyBar, 639, 349, 0), 0);
    EXPECT_EQ(CountColour(0, 0, 639 - 40 + 8, 349, 0), 0);
    EXPECT_EQ(CountColour(0, 0, 639, keyBar - 20, 0), 0);
}

TEST_F(InputTest, CursorDrawsItsShapeAndRestoresTheBackground)
{
    SetFillStyle(SolidFill, 7);
    Bar(0, 0, 639, 349);
    HostMouseMove(100, 100);
    CursorState = CursorStates::Hidden;
    ShowCursor();
    EXPECT_EQ(CursorState, CursorStates::Shown);
    EXPECT_EQ(CursorX, 100);
    EXPECT_EQ(CursorY, 100);
    // Shape 0, row 6 (y - 4): black byte E0 sets the three outer columns on both sides;
    // light byte 1C the three middle ones.
    EXPECT_EQ(Pixel(96, 96), 0);
    EXPECT_EQ(Pixel(104, 96), 0);
    EXPECT_EQ(Pixel(100, 96), ScreenMetrics.MaxColour);
    // The box spans x - 4 to x + 4 and y - 9 to y around the pointer, 9 by 10 or 90 pixels; all 90
    // must have the background colour again after hiding.
    int before = CountColour(96, 91, 104, 100, 7);
    ShowCursor();   // a second show draws nothing more
    EXPECT_EQ(CountColour(96, 91, 104, 100, 7), before);
    HideCursor();
    EXPECT_EQ(CountColour(96, 91, 104, 100, 7), 90);
    // If a second HideCursor put the saved background back again, it would overwrite colour 4 and
    // the count would drop below 90.
    Bar(96, 91, 104, 100);
    SetFillStyle(SolidFill, 4);
    Bar(96, 91, 104, 100);
    HideCursor();   // hidden already: the new drawing stays
    EXPECT_EQ(CountColour(96, 91, 104, 100, 4), 90);
}

TEST_F(InputTest, CursorKeepsTheViewportAndThePen)
{
    // A page being drawn with the cursor shown: every line hides and shows the cursor,
    // and the next line must still start where the pen was.
    struct Case {
        int16_t ViewRight, PenX, PenY;
        int FromX, FromY, ToX, ToY;
    } cases[] = {{500, 40, 75, 200, 200, 250, 210}, {400, 70, 45, 300, 150, 310, 160}};
    for (const Case& c : cases) {
        HostMouseMove(c.FromX, c.FromY);
        SetViewPort(10, 20, c.ViewRight, 300, true);
        MoveTo(c.PenX, c.PenY);
        CursorState = CursorStates::Hidden;
        ShowCursor();
        // The pointer moves while shown, so PollMouse has to erase and redraw it; the pen,
        // viewport corners and clip flag must come through that and the hide unchanged.
        HostMouseMove(c.ToX, c.ToY);
        PollMouse();
        HideCursor();
        EXPECT_EQ(GetX(), c.PenX) << c.ViewRight;
        EXPECT_EQ(GetY(), c.PenY) << c.ViewRight;
        ViewPortType v;
        GetViewSettings(&v);
        EXPECT_EQ(v.X1, 10) << c.ViewRight;
        EXPECT_EQ(v.Y2, 300) << c.ViewRight;
        EXPECT_TRUE(v.Clip) << c.ViewRight;
    }
}

TEST_F(InputTest, MovingTheCursorPutsBackWhatWasUnderIt)
{
    SetFillStyle(SolidFill, 2);
    Bar(0, 0, 639, 349);
    HostMouseMove(200, 200);
    CursorState = CursorStates::Hidden;
    ShowCursor();
    HostMouseMove(300, 150);
    PollMouse();
    // PollMouse alone moves the image: the old box is whole again, and the new one has lost some
    // background.
    EXPECT_EQ(CountColour(196, 191, 204, 200, 2), 90);
    EXPECT_LT(CountColour(296, 141, 304, 150, 2), 90);
}

TEST_F(InputTest, EveryShapeIsMirrorSymmetricAndShape22HasNoLight)
{
    for (int s = 0; s < CursorShapeCount; ++s) {
        SetFillStyle(SolidFill, 0);
        Bar(0, 0, 639, 349);
        CursorShape = int16_t(s);
        DrawCursor(50, 50, false);
        for (int y = 41; y <= 50; ++y)
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(Pixel(46 + i, y), Pixel(54 - i, y)) << s;
    }
    CursorShape = 22;
    DrawCursor(50, 50, false);
    EXPECT_EQ(CountColour(46, 41, 54, 50, ScreenMetrics.MaxColour), 0);
}

TEST_F(InputTest, PointerIsKeptOnScreen)
{
    struct Case {
        int x, y, ex, ey;
    } cases[] = {{0, 0, 8, 10}, {639, 349, 631, 349}, {5, 200, 8, 200}, {320, 3, 320, 10}};
    for (const Case& c : cases) {
        HostMouseMove(c.x, c.y);
        PollMouse();
        EXPECT_EQ(MouseX, c.ex);
        EXPECT_EQ(MouseY, c.ey);
    }
}

// Stands outside the fixture, whose SetUp requires StartMouse to succeed. A button pressed on the
// host must not reach MouseButtons, and ShowCursor must leave the state at Reset. The flag and the
// button are put back at the end because later tests share them.
TEST(InputWithoutMouseTest, EveryOperationDoesNothing)
{
    StartScreen(AdapterKind::Vga, VgaMed);
    MouseInstalled = false;
    EXPECT_FALSE(StartMouse());
    HostMouseButtons(1);
    PollMouse();
    ShowCursor();
    EXPECT_EQ(MouseButtons, 0);
    EXPECT_EQ(CursorState, CursorStates::Reset);
    MouseInstalled = true;
    HostMouseButtons(0);
    ResetInput();
    StopScreen();
}

TEST_F(InputTest, KeyBarZoneLiesBetweenEdges)
{
    // Edges run from KeyZones[1] = 0 to KeyZones[16] = 600 in steps of 40. Zone z lies strictly
    // between KeyZones[z + 1] and KeyZones[z + 2]: 599 is between 560 and 600, so zone 14. On an
    // edge, or past the last one, the answer is -1.
    for (int k = 1; k <= 16; ++k)
        KeyZones[k] = int16_t(k == 1 ? 0 : 40 * (k - 1));
    struct Case {
        int x;
        int16_t zone;
    } cases[] = {{10, 0}, {40, -1}, {41, 1}, {599, 14}, {600, -1}, {620, -1}};
    for (const Case& c : cases) {
        MouseX = uint16_t(c.x);
        EXPECT_EQ(KeyBarZone(), c.zone) << c.x;
    }
}

// Items of a two-column list: 1..3 on the left, 4..5 on the right.
std::vector<DrawnLink> ListRows()
{
    const int16_t lh = ScreenMetrics.LineHeight;
    struct Row {
        int l, r, t;
    } rows[] = {{40, 200, 30}, {40, 200, 30 + lh}, {40, 200, 30 + 2 * lh}, {344, 500, 30}, {344, 500, 30 + lh}};
    std::vector<DrawnLink> items;
    // Each row's bottom is the next row's top, so the rows of a column leave no gap.
    for (const Row& r : rows)
        items.push_back({int16_t(r.l), int16_t(r.t), int16_t(r.r), int16_t(r.t + lh), 0});
    return items;
}

TEST_F(InputTest, HitTestInBothModes)
{
    // Items count from 1, and a miss still sets the item: in List mode x 215 passes the left
    // column and stops at 4, and a point below everything gives 6, one past the five items. The
    // result must be checked before the item is used as an index.
    const std::vector<DrawnLink> items = ListRows();
    const int16_t lh = ScreenMetrics.LineHeight;
    struct Case {
        HitModes mode;
        int x, y;
        int16_t item;
        bool on;
    } cases[] = {
        {HitModes::List, 100, 32, 1, true},
        {HitModes::List, 100, 32 + 2 * lh, 3, true},
        {HitModes::List, 400, 32, 4, true},
        {HitModes::List, 215, 32, 4, false},   // right of the row: the scan moves on to the next column
        {HitModes::List, 100, 310, 6, false},   // below every row: stops after the last item
        {HitModes::Grid, 400, 32 + lh, 5, true},
        {HitModes::Grid, 100, 32 + lh, 2, true},
        {HitModes::Grid, 100, 20, 1, false},
    };
    for (const Case& c : cases) {
        MouseX = uint16_t(c.x);
        MouseY = uint16_t(c.y);
        int16_t item = 0;
        EXPECT_EQ(HitTest(c.mode, items, item), c.on) << c.x << "," << c.y;
        EXPECT_EQ(item, c.item) << c.x << "," << c.y;
    }
}

TEST_F(InputTest, PeeksLeaveTheKeyAndWaitKeyDropsExtendedKeys)
{
    ClearKeyBuffer();
    // A plain key is read as one byte, its character; an extended key has character 0 and takes
    // two reads, 0 and then the scan code. Peeking leaves the count at 1, and FlushKeys removes
    // both kinds.
    PushKey({'a', 0x1E});
    EXPECT_EQ(PeekKeyChar(), 'a');
    EXPECT_EQ(PeekKeyScan(), 0x1E);
    EXPECT_EQ(KeysInBuffer(), 1);
    PushKey({0, ScanF2});
    EXPECT_EQ(ReadKeyByte(), 'a');
    EXPECT_EQ(ReadKeyByte(), 0);
    EXPECT_EQ(ReadKeyByte(), ScanF2);
    PushKey({'x', 0x2D});
    PushKey({0, ScanHome});
    FlushKeys();
    EXPECT_EQ(KeysInBuffer(), 0);
}

}  // namespace
