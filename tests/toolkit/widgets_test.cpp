// The widgets: frames and buttons pixel by pixel, key bars and their zones, the header
// bar, bookmark flash, hot-spot selection, list menu, font dialog and the two prompts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/navigation.h"
#include "screen_testutil.h"
#include "store/issue.h"

namespace {

// Reads back the rectangle with both corners included, one hex digit per pixel and a space between
// rows, so Rows(0, 0, 9, 7) gives 8 groups of 10 digits and an expectation can be read as a small
// picture.
std::string Rows(int x1, int y1, int x2, int y2)
{
    std::string out;
    for (int y = y1; y <= y2; ++y) {
        if (y > y1)
            out += ' ';
        for (int x = x1; x <= x2; ++x)
            out += "0123456789ABCDEF"[Pixel(x, y) & 15];
    }
    return out;
}

// Messages 1..111: "M<k>", with links in the list lines and the font sample.
std::vector<std::string> Catalogue()
{
    std::vector<std::string> m;
    // Message k sits at index k - 1, so the assignments below subtract 1 from the message number.
    for (int k = 1; k <= 111; ++k)
        m.push_back("M" + std::to_string(k));
    // The digits after the opening byte are the link's target: message 40 becomes a link to 10 and
    // message 44 one to 14, which ListMenuMakesEachLineAHotSpot relies on.
    for (int k = 40; k <= 44; ++k)
        m[k - 1] = "\x0e" + std::to_string(k - 30) + "Entry " + std::to_string(k) + "\x11";
    // The literal is split because a hex escape takes as many hex digits as follow it. Joined, the
    // "1" would become part of the escape instead of the target. The "F1" of message 91 is kept
    // apart for the same reason.
    m[84 - 1] = "\x0e" "1Texto de muestra\x11";
    m[91 - 1] = "\xce" "F1\xcf Ayuda";
    return m;
}

class Widgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga);
        UseMessages(Catalogue());
        // Page 11 is therefore the first one past the issue, which the header bar, bookmark and
        // font dialog tests count on.
        CurrentIssue().Directory.LastPage = 10;
    }
    void TearDown() override
    {
        CurrentIssue().Directory.LastPage = 0;
        StopScreen();
    }
};

TEST_F(Widgets, FrameOnColour)
{
    SetFillStyle(SolidFill, 1);
    SetColor(12);
    // The bevel is two pixels thick, light (9) at the left and top and dark (6) at the right and
    // bottom. The corners are cut diagonally: the light part loses one pixel in the second row.
    Frame(0, 0, 9, 7, 9, 6, 0);
    EXPECT_EQ(Rows(0, 0, 9, 7), "9999999996 9999999966 9911111166 9911111166 9911111166 9911111166 "
                                "9666666666 6666666666");
    EXPECT_EQ(GetColor(), 12);
}

TEST_F(Widgets, FrameOutlineAndDoubleBevel)
{
    SetFillStyle(SolidFill, 1);
    Frame(2, 2, 13, 11, 9, 6, 6);
    // Black outline one pixel out; the second bevel inside the first.
    EXPECT_EQ(Rows(1, 1, 14, 1), "00000000000000");
    // At row 6 the outline is at x = 1 and the light side covers x = 2 to 5, twice the two pixels
    // of a single bevel, before the fill starts.
    EXPECT_EQ(Rows(1, 6, 8, 6), "09999111");
    EXPECT_EQ(Rows(10, 6, 14, 6), "66660");
}

TEST_F(Widgets, EngravedFrameOnHighResolution)
{
    SetFillStyle(SolidFill, 1);
    Frame(0, 0, 40, 40, 9, 6, 1);
    EXPECT_EQ(Pixel(10, 10), 9);      // light rectangle at +10
    EXPECT_EQ(Pixel(9, 9), 6);        // dark one at +9, -11
    EXPECT_EQ(Pixel(29, 29), 6);
    EXPECT_EQ(Pixel(30, 30), 9);
    // Only the light rectangle's corner is read again: (30, 30) was 9 on the taller screen and
    // must now show the plain fill.
    StartScreen(AdapterKind::Cga);
    SetFillStyle(SolidFill, 0);
    Frame(0, 0, 40, 40, 9, 6, 1);
    EXPECT_EQ(Pixel(30, 30), 0);      // no light rectangle on 200 lines
}

TEST_F(Widgets, MonochromeFrameIsBlackWithALargerWhiteRectangle)
{
    StartScreen(AdapterKind::Hercules);
    MenuColours();
    // The white rectangle reaches x = 10 and y = 8, one pixel past the corner passed in, so the
    // picture below is read one column and one row larger than the frame.
    Frame(0, 0, 9, 7, 9, 6, 7);
    EXPECT_EQ(Rows(0, 0, 10, 8), "11111111111 10000000001 10111111001 10111111001 10111111001 10111111001 "
                                 "10000000001 10000000001 11111111111");
}

TEST_F(Widgets, MonochromeCaptionTakesTheColourOppositeTheFill)
{
    StartScreen(AdapterKind::Hercules);
    UseMessages(Catalogue());
    for (int16_t fill : {0, 1}) {
        ClearDevice();
        SetFillStyle(SolidFill, fill);
        Button("HH", 100, 100, 0, 9, 6, 15, 0, 0, 0);
        // Inside the frame only the fill and the caption's colour appear.
        EXPECT_GT(CountColour(104, 104, 128, 112, 1 - fill), 0) << fill;
        // Columns 104 to 128 and rows 104 to 112 make 25 * 9 = 225 pixels. The two counts reach
        // that sum only if no third value occurs inside.
        EXPECT_EQ(CountColour(104, 104, 128, 112, fill) + CountColour(104, 104, 128, 112, 1 - fill), 25 * 9);
    }
}

// Expected corners of a button, and the position it leaves in ElementX and ElementY for what comes
// next. With alignment 0 that is 2 past the right edge (132 gives 134); with alignment 2 it is 1
// before the left or top edge (68 gives 67). Font 13 differs vertically: bottom 58, ElementY 62.
struct ButtonCase {
    int16_t Font, HAlign, VAlign;
    int16_t Left, Top, Right, Bottom, ElementX, ElementY;
};

TEST_F(Widgets, ButtonGeometryOfEachCell)
{
    // " ab " is 4 cells: 32 pixels in 8-wide fonts, 24 in fonts 5 and 13.
    const ButtonCase cases[] = {
        {0, 0, 0, 100, 50, 132, 66, 134, 68},
        {0, 2, 2, 68, 34, 100, 50, 67, 33},
        {5, 0, 0, 100, 50, 123, 65, 125, 67},
        {13, 0, 0, 100, 49, 123, 58, 125, 62},   // its bottom edge is under the paper line
        {11, 0, 0, 100, 50, 132, 70, 134, 72},
        {7, 0, 0, 100, 50, 132, 72, 134, 74},
        {12, 0, 2, 100, 28, 132, 50, 134, 27},
        {10, 0, 0, 100, 50, 132, 66, 134, 68},
    };
    for (const ButtonCase& c : cases) {
        ClearDevice();
        SetFillStyle(SolidFill, 1);
        Button("ab", 100, 50, 0, 9, 6, 15, c.Font, c.HAlign, c.VAlign);
        EXPECT_EQ(Pixel(c.Left, c.Top), 9) << c.Font;
        EXPECT_EQ(Pixel(c.Right, c.Bottom), 6) << c.Font;
        // Together with the check on the left, this pins the edges exactly; a button one pixel too
        // wide would still pass the two corner checks above.
        EXPECT_EQ(Pixel(c.Right + 1, c.Bottom), 0) << c.Font;
        EXPECT_EQ(Pixel(c.Left - 1, c.Top), 0) << c.Font;
        EXPECT_EQ(ElementX, c.ElementX) << c.Font;
        EXPECT_EQ(ElementY, c.ElementY) << c.Font;
    }
    // A fixed right edge, and the state left as found.
    SetColor(4);
    SelectFont(10, 0, 0);
    // The right edge is given as 300, so the caption's width no longer decides it and ElementX
    // becomes 300 + 2. Colour 4 and font 10 were set just before so that a button drawn in font 0
    // and colour 15 has something to restore.
    Button("ab", 10, 200, 300, 9, 6, 15, 0, 0, 0);
    EXPECT_EQ(Pixel(300, 216), 6);
    EXPECT_EQ(ElementX, 302);
    EXPECT_EQ(GetColor(), 4);
    EXPECT_EQ(CurrentFont, 10);
    TextSettingsType t;
    GetTextSettings(&t);
    EXPECT_EQ(t.Vert, TopText);
}

TEST_F(Widgets, KeyBarZonesAndToggleCaptions)
{
    struct Case { AdapterKind Adapter; int16_t Bar; int16_t Toggle; };
    const Case cases[] = {
        {AdapterKind::Vga, 1, 9 * 6 - 1 + 2}, {AdapterKind::Vga, 2, 7 * 6 - 1 + 2},
        {AdapterKind::Hercules, 1, 9 * 6 - 1 + 2}, {AdapterKind::Pc3270, 2, 7 * 6 - 1 + 2},
        {AdapterKind::Cga, 1, 9 * 6 - 1 + 2},
    };
    for (const Case& c : cases) {
        StartScreen(c.Adapter);
        UseMessages(Catalogue());
        KeyBar(c.Bar);
        // Bar 1 has 12 keys and bar 2 has 7. Their zone bounds rise strictly up to index n + 2,
        // which is 14 or 9, and the entries after that up to 16 rest at the right edge of the
        // screen.
        const int16_t n = c.Bar == 1 ? 12 : 7;
        EXPECT_EQ(KeyBarShown, c.Bar == 1 ? 91 : 104);
        EXPECT_EQ(KeyZones[1], 0);
        EXPECT_EQ(KeyZones[2], c.Toggle) << int(c.Adapter);
        for (int k = 3; k < n + 3; ++k)
            EXPECT_GT(KeyZones[k], KeyZones[k - 1]) << k;
        for (int k = n + 3; k <= 16; ++k)
            EXPECT_EQ(KeyZones[k], ScreenMetrics.MaxX);
        // Drawn once: a second call leaves the screen alone.
        ClearDevice();
        KeyBar(c.Bar);
        EXPECT_EQ(CountColour(0, 0, ScreenMetrics.MaxX, ScreenMetrics.MaxY, 0),
                  (ScreenMetrics.MaxX + 1) * (ScreenMetrics.MaxY + 1));
    }
}

TEST_F(Widgets, ZoomKeyLooksPressed)
{
    KeyBar(1);
    const int16_t left = KeyZones[3 + 3] - 1, top = ScreenMetrics.MaxY + 1 - 8 - 8 + 1;
    EXPECT_EQ(Pixel(left, top), ColourScheme.FrameLight);
    ZoomView = true;
    // KeyBar draws nothing when the wanted bar is already recorded as shown, so the record is
    // cleared to make the new ZoomView state visible.
    KeyBarShown = 0;
    KeyBar(1);
    EXPECT_EQ(Pixel(left, top), ColourScheme.FrameDark);
    EXPECT_EQ(Pixel(KeyZones[4 + 3] - 2, top + 5), 11);
}

TEST_F(Widgets, HeaderBarForEachKindOfPage)
{
    struct Case { int16_t Page; int16_t Bar; };
    for (const Case& c : {Case{-2, 0}, Case{-1, 91}, Case{0, 91}, Case{5, 91}, Case{11, 0}}) {
        ClearDevice();
        KeyBarShown = 0;
        HeaderBar(c.Page, "Titulo");
        EXPECT_EQ(KeyBarShown, c.Bar) << c.Page;
        // Integer division gives (349 - 300) / 2 = 24, the same PageTop the list menu test sets by
        // hand.
        EXPECT_EQ(PageTop, (349 - 20 * 15) / 2);
        EXPECT_EQ(GetColor(), ColourScheme.Ink);
        EXPECT_EQ(Pixel(639 - 80, 0), ColourScheme.FrameLight);   // the button of message 1
        // Compares two truth values: the left corner is light for each listed page except 11,
        // which still gets the button at the right.
        EXPECT_EQ(Pixel(0, 0) == ColourScheme.FrameLight, c.Page != 11) << c.Page;
    }
}

TEST_F(Widgets, HeaderBarMarksTheBookmarkedPage)
{
    HeaderBar(5, "Titulo");
    const std::vector<uint8_t> plain(std::begin(Video.Pixels), std::end(Video.Pixels));
    NavigationToWrite().Bookmark = 5;
    ClearDevice();
    HeaderBar(5, "Titulo");
    // Only the top 16 rows of 640 pixels are compared. The key bar may not be redrawn after
    // ClearDevice, since it is already recorded as shown, and a difference there would prove
    // nothing about the bookmark.
    EXPECT_FALSE(std::equal(plain.begin(), plain.begin() + 640 * 16, std::begin(Video.Pixels)));
}

TEST_F(Widgets, BookmarkFlashLeavesThePageAndRefusesPagesOutsideTheIssue)
{
    SetColor(5);
    Bar(200, 140, 440, 210);
    // The copy starts at row 30 because the flash may change the header above it; the page below
    // must come back pixel for pixel.
    const std::vector<uint8_t> before(std::begin(Video.Pixels) + 640 * 30, std::end(Video.Pixels));
    EXPECT_TRUE(FlashBookmark(3, 3));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(Video.Pixels) + 640 * 30));
    EXPECT_EQ(Pixel(0, 0), ColourScheme.FrameLight);
    // Page 11 lies past LastPage and 0 before the first page that can be marked, yet NoBookmark is
    // accepted.
    EXPECT_FALSE(FlashBookmark(3, 11));
    EXPECT_FALSE(FlashBookmark(3, 0));
    EXPECT_TRUE(FlashBookmark(3, NoBookmark));
}

// The selected link is marked so that it reads on what lies under it: light paper turns
// white with black ink, a dark panel turns white with dark captions; a second toggle
// takes the mark away.
TEST_F(Widgets, HighlightToggleUndoesItself)
{
    // Mark is the value XORed into the background: 7 ^ 8 = 15, 1 ^ 14 = 15 and 0 ^ 14 = 14.
    struct Case {
        int16_t Background, Mark;
    } cases[] = {{7, 8}, {1, 14}, {0, 14}};
    for (const Case& c : cases) {
        SetFillStyle(SolidFill, c.Background);
        Bar(0, 0, ScreenMetrics.MaxX, ScreenMetrics.MaxY);
        SetColor(15);
        SelectFont(0, 0, 0);
        StartLinkRows();
        DrawRichText(100, 100, "\x0e" "7abc\x11", 0, 0, 0);
        const std::vector<uint8_t> before(std::begin(Video.Pixels), std::end(Video.Pixels));
        const ItemSelection items = StartLinkSelection(1, 3);
        EXPECT_EQ(items.Total(), 1);
        EXPECT_EQ(items.Kind, 3);
        EXPECT_EQ(Pixel(98, 112), c.Background ^ c.Mark) << c.Background;
        // The mark keeps to the link's own rows.
        EXPECT_EQ(Pixel(98, 100 + 9 + 8 + 3), c.Background) << c.Background;
        // The highlight is undone by applying the same XOR again (7 ^ 8 ^ 8 = 7), so the toggle
        // needs XorPut. CopyPut is put back afterwards so that the next case paints its background
        // plainly.
        SetWriteMode(XorPut);
        ToggleLinkHighlight(items);
        SetWriteMode(CopyPut);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), std::begin(Video.Pixels))) << c.Background;
    }
}

TEST_F(Widgets, ListMenuMakesEachLineAHotSpot)
{
    PageTop = 24;
    // The menu opens on the line remembered for its kind, here the third of kind 4.
    KindSelection[4] = 3;
    const ItemSelection menu = ListMenu(40, 44);
    EXPECT_EQ(menu.Kind, 4);
    ASSERT_EQ(menu.Total(), 5);
    EXPECT_EQ(menu.Selected, 3);
    for (int16_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(menu.Item(i)->Target, i + 9);
        // Rows are 10 pixels apart and start 9 below PageTop, so the five tops run from 33 to 73.
        EXPECT_EQ(menu.Item(i)->Top, 24 + 10 * (i - 1) + 9);
    }
    // The widest line is "Entry 40" plus the target digits: all rows are padded alike.
    EXPECT_EQ(menu.Item(1)->Right - menu.Item(1)->Left, menu.Item(5)->Right - menu.Item(5)->Left);
}

TEST_F(Widgets, FontDialogRowsLeadPastTheLastPage)
{
    // The current font decides the preselected row: font 7 is the third. The dialog must leave
    // that font selected when it returns.
    SelectFont(7, 0, 0);
    const ItemSelection fonts = FontDialog();
    EXPECT_EQ(fonts.Kind, 20);
    ASSERT_EQ(fonts.Total(), 8);
    EXPECT_EQ(fonts.Selected, 3);
    for (int16_t i = 1; i <= 8; ++i)
        EXPECT_EQ(fonts.Item(i)->Target, 10 + i);
    EXPECT_EQ(KeyBarShown, 0);
    EXPECT_EQ(CurrentFont, 7);
}

TEST_F(Widgets, NumberInputTakesItsDigits)
{
    // First is a key already read by the caller: a digit starts the number, while 'P' starts it
    // empty. Most limits the digits, so '1' then "234" with 3 gives 123. Backspace on an empty
    // number does nothing, other characters are ignored, Escape gives 0, and 99999 is held at
    // 32767, the largest int16_t.
    struct Case { uint8_t First; std::string Keys; int Most; int16_t Value; };
    const Case cases[] = {
        {'P', "\r", 3, 0}, {'1', "234\r", 3, 123}, {'P', "1234\r", 3, 123}, {'4', "\b7\r", 3, 7},
        {'P', "9\b\b5x\r", 3, 5}, {'2', "5\x1b", 3, 0}, {'P', "08\r", 3, 8},
        {'P', "22525\r", 4, 2252}, {'1', "0\b\b2345\r", 4, 2345}, {'P', "99999\r", 5, 32767},
        {'P', "1234567890\r", 10, 32767},
    };
    for (const Case& c : cases) {
        // Keys left unread by one case would otherwise be taken as input by the next.
        ClearKeyBuffer();
        TypeKeys(c.Keys);
        MoveTo(300, 100);
        EXPECT_EQ(NumberInput(c.First, c.Most), c.Value) << c.First << c.Keys;
    }
}

TEST_F(Widgets, NumberInputBackspaceErasesTheDigit)
{
    SetFillStyle(SolidFill, 0);
    SetColor(15);
    SelectFont(2, 0, 0);
    MoveTo(300, 100);
    TypeKeys("\b\r");
    // The 7 arrives as the first key and the buffered backspace removes it, so both the pen
    // position and the pixels must return to what they were.
    NumberInput('7', 3);
    EXPECT_EQ(GetX(), 300);
    EXPECT_EQ(CountColour(300, 100, 320, 130, 15), 0);
}

TEST_F(Widgets, MessageBoxReturnsTheKey)
{
    TypeKeys("s");
    EXPECT_EQ(MessageBox("Reintentar?"), 's');
    // A function key has character 0 and a scan code. The box returns the 0 and must also consume
    // the scan code, which the empty buffer confirms.
    PushKey({0, ScanF1});
    EXPECT_EQ(MessageBox("Reintentar?"), 0);
    EXPECT_EQ(KeysInBuffer(), 0);
    EXPECT_EQ(Pixel(0, 0), ColourScheme.FrameLight);
    EXPECT_EQ(Pixel(639, 16), ColourScheme.FrameDark);
    // A colour level of 0 to 63 is scaled to 0 to 255: 36 * 255 / 63 gives 145 in integer
    // division.
    EXPECT_EQ(Video.Colours[6], 36u * 255 / 63);   // the dialog tint: blue 36
}

// The frames of a box stand outside its text, stepping outwards, all on the box's top and
// bottom rows: nothing is drawn over the text between.
TEST_F(Widgets, NestedFrameStepsOutwardAroundTheText)
{
    SetColor(3);
    NestedFrame(2, 100, 50, 160, 80);
    // Two frames stand 3 and 5 pixels outside the left edge 100 and the right edge 160, so columns
    // 96 and 94 stay empty.
    for (int16_t x : {97, 95, 163, 165}) {
        EXPECT_EQ(Pixel(x, 50), 3) << x;
        EXPECT_EQ(Pixel(x, 65), 3) << x;
        EXPECT_EQ(Pixel(x, 80), 3) << x;
    }
    EXPECT_EQ(CountColour(98, 51, 162, 79, 3), 0);
    EXPECT_EQ(Pixel(96, 65), 0);
    EXPECT_EQ(Pixel(94, 65), 0);
}

}  // namespace
