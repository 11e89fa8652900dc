// Edge cases of the page stream and its placement codes on the four kinds of screen:
// conditions, headings, line-count headers, palette codes, the look-ahead at paragraph
// ends, comments and hidden blocks at the page end, boxes, labels and rectangles.
#include <gtest/gtest.h>

#include "base/navigation.h"
#include "page_fixture.h"
#include "platform/mouse.h"
#include "store/issue.h"

namespace {

// Draws page 1 (two columns of 32 unless asked otherwise) on the given adapter.
struct PageRun {
    explicit PageRun(AdapterKind adapter)
    {
        StartScreen(adapter);
        UseMessages({"Revista", "Mensaje dos", "\x0E" "7 enlace\x11"});
    }
    ~PageRun() { StopScreen(); }
    void Draw(const std::string& body, uint16_t columnChars = 32, int16_t columns = 2)
    {
        UsePages({PageText(""), PageText(""), PageText(""), PageText(body), PageText("\x0E" "99\x11\r\n")});
        NavigationToWrite().CurrentPage = 1;
        InterpretPage(1, columnChars, columns);
    }
};

std::string LinkLine(int target)
{
    return "\x0E" + std::to_string(target) + "\x11\r\n";
}

const char* AdapterName(AdapterKind a)
{
    switch (a) {
    case AdapterKind::Vga: return "vga";
    case AdapterKind::Ega: return "ega";
    case AdapterKind::Cga: return "cga";
    case AdapterKind::Hercules: return "hercules";
    default: return "pc3270";
    }
}

TEST(PageConditionTest, EachConditionOnEachScreen)
{
    // Condition c holds: the message after it is skipped and the link starts the line.
    struct Case {
        AdapterKind adapter;
        bool zoom;
        int condition;
        bool holds;
    } cases[] = {
        {AdapterKind::Vga, false, 0, false},      {AdapterKind::Vga, false, 1, true},
        {AdapterKind::Vga, false, 2, false},      {AdapterKind::Vga, false, 3, true},
        {AdapterKind::Vga, false, 4, true},       {AdapterKind::Vga, false, 5, false},
        {AdapterKind::Vga, false, 6, false},      {AdapterKind::Vga, true, 6, true},
        {AdapterKind::Vga, false, 7, true},       {AdapterKind::Vga, false, 8, false},
        {AdapterKind::Vga, false, 9, false},      {AdapterKind::Vga, false, -1, false},
        {AdapterKind::Ega, false, 7, false},      {AdapterKind::Ega, false, 8, true},
        {AdapterKind::Ega, false, 1, true},       {AdapterKind::Cga, false, 0, true},
        {AdapterKind::Cga, false, 1, false},      {AdapterKind::Cga, false, 2, true},
        {AdapterKind::Cga, false, 3, false},      {AdapterKind::Cga, false, 8, true},
        {AdapterKind::Hercules, false, 0, true},  {AdapterKind::Hercules, false, 3, true},
        {AdapterKind::Hercules, false, 5, true},  {AdapterKind::Hercules, false, 4, false},
    };
    for (const Case& c : cases) {
        PageRun run(c.adapter);
        ZoomView = c.zoom;
        run.Draw("\x1D" + std::to_string(c.condition) + ".\x02" "2.\x0E" "3\x11\r\n");
        ASSERT_EQ(NextLinkRow(), 2) << AdapterName(c.adapter) << " " << c.condition;
        // The enlarged view draws its lines at x 70.
        const int lineStart = c.zoom ? 70 : ColumnX;
        EXPECT_EQ(LinkRow(1).Left == lineStart, c.holds) << AdapterName(c.adapter) << " " << c.condition;
    }
}

TEST(PageHeadingTest, CentredInTheColumnOrOnTheScreen)
{
    PageRun run(AdapterKind::Vga);
    struct Case {
        std::string body;
        int column;   // 0: the screen's centre
    } cases[] = {
        {"\x96\x0E" "5 Cabecera\x11\r\n", 1},
        {"\x0C\x96\x0E" "5 Cabecera\x11\r\n", 2},
        {"\x98\x0E" "5 Cabecera\x11\r\n", 0},
        {"\x0C\x98\x0E" "5 Cabecera\x11\r\n", 0},
    };
    for (const Case& c : cases) {
        run.Draw(c.body);
        ASSERT_EQ(NextLinkRow(), 2) << c.column;
        int x0 = c.column == 0 ? ScreenMetrics.CentreX : ColumnLeft(ColumnPixels, 2, int16_t(c.column)) + ColumnPixels / 2;
        int middle = (LinkRow(1).Left + LinkRow(1).Right) / 2;
        EXPECT_NEAR(middle, x0, 8) << c.column;
    }
}

TEST(PageHeadingTest, AfterTextTheCodeIsACharacter)
{
    PageRun run(AdapterKind::Vga);
    run.Draw("ab\x96\x0E" "5x\x11\r\n");
    // Not centred: the link follows the two letters and the code byte.
    EXPECT_GT(LinkRow(1).Left, ColumnX);
    EXPECT_LT(LinkRow(1).Left, ColumnX + ColumnPixels / 4);
}

TEST(PageHeadingTest, MessagesAreTakenInAndAnOpenMarkIsClosed)
{
    PageRun run(AdapterKind::Vga);
    run.Draw("\x96" "Ver \x02" "3.\r\n");
    ASSERT_EQ(NextLinkRow(), 2);
    EXPECT_EQ(LinkRow(1).Target, 7);
    // A marked text left open at the end of a line keeps its colour; a heading closes it.
    run.Draw("\xCC" "abc\r\n");
    EXPECT_EQ(GetColor(), 14);
    SetColor(ColourScheme.Ink);
    run.Draw("\x96\xCC" "abc\r\n");
    EXPECT_NE(GetColor(), 14);
}

TEST(PageHeadingTest, SearchHitInsideAHeadingIsMarked)
{
    PageRun run(AdapterKind::Vga);
    UsePages({PageText(""), PageText(""), PageText(""), PageText("\x96" "abcdef\r\n"), PageText("")});
    // The hit runs past the heading's end.
    const SearchHit hit{uint16_t(CurrentIssue().Sections.PageStart[4] + 2), 10, CurrentIssue().Sections.LoadCount};
    NavigationToWrite().CurrentPage = 1;
    InterpretPage(1, 32, 2, hit);
    // The heading's own closing rule ends the marking.
    EXPECT_NE(GetColor(), 14);
}

TEST(LineCountHeaderTest, LineHeightAndTopByScreen)
{
    struct Case {
        AdapterKind adapter;
        uint8_t count;   // the byte after 198, 28 + lines
    } cases[] = {{AdapterKind::Vga, 28 + 10}, {AdapterKind::Cga, 28 + 10}, {AdapterKind::Hercules, 28 + 16},
                 {AdapterKind::Cga, 28}, {AdapterKind::Vga, 28}, {AdapterKind::Vga, 20}};
    for (const Case& c : cases) {
        PageRun run(c.adapter);
        run.Draw(std::string("\xC6") + char(c.count) + LinkLine(1));
        const ScreenMetricsType& s = ScreenMetrics;
        int lines = uint8_t(c.count - 28);
        EXPECT_EQ(Page.LinesPerColumn, lines) << AdapterName(c.adapter);
        if (s.MaxY > 200) {
            EXPECT_EQ(Page.LineHeight, (s.MaxY - 2 * s.BarHeight) / (lines + 2)) << AdapterName(c.adapter);
            EXPECT_EQ(PageTop, s.BarHeight + Page.LineHeight);
        } else {
            EXPECT_EQ(Page.LineHeight, (s.MaxY - s.BarHeight) / (lines > 0 ? lines : 1));
            EXPECT_EQ(PageTop, s.BarHeight);
        }
        // The two header bytes are not text.
        EXPECT_EQ(LinkRow(1).Left, ColumnX) << AdapterName(c.adapter);
    }
}

TEST(LineCountHeaderTest, OnlyAsTheFirstByte)
{
    PageRun run(AdapterKind::Vga);
    run.Draw("a\xC6&" + LinkLine(1));
    EXPECT_EQ(Page.LinesPerColumn, 20);
    EXPECT_GT(LinkRow(1).Left, ColumnX);
    EXPECT_LT(LinkRow(1).Left, ColumnX + ColumnPixels / 4);
}

TEST(PalettePageCodeTest, EachAdapterTakesItsOwnCode)
{
    struct Case {
        AdapterKind adapter;
        std::string code;
        bool changes;
    } cases[] = {
        {AdapterKind::Vga, "\xB0" "57,10,40,63.", true},  {AdapterKind::Vga, "\xB1" "9,25.", false},
        {AdapterKind::Ega, "\xB0" "57,10,40,63.", false}, {AdapterKind::Ega, "\xB1" "9,25.", true},
        {AdapterKind::Cga, "\xB0" "57,10,40,63.", false}, {AdapterKind::Cga, "\xB1" "9,25.", false},
    };
    for (const Case& c : cases) {
        PageRun run(c.adapter);
        run.Draw("");
        uint32_t before = Video.Colours[9];
        run.Draw(c.code + LinkLine(1));
        EXPECT_EQ(Video.Colours[9] != before, c.changes) << AdapterName(c.adapter) << " " << int(uint8_t(c.code[0]));
        // Skipped or taken, the fields are gone from the line.
        EXPECT_EQ(LinkRow(1).Left, ColumnX) << AdapterName(c.adapter);
    }
}

// Left edge of the link that ends a stretched line of words, given the next line.
int16_t LinkAfterWords(PageRun& run, const std::string& next)
{
    run.Draw("a b c d \x0E" "1\x11\r\n" + next);
    return LinkRow(1).Left;
}

TEST(ParagraphEndTest, TheNextLinesFirstTwoBytesDecide)
{
    PageRun run(AdapterKind::Vga);
    int16_t plain = LinkAfterWords(run, "\r\n");
    struct Case {
        const char* next;
        bool stretched;
    } cases[] = {
        {"\x0C texto\r\n", false}, {"\x0Ctexto\r\n", true},   {" texto\r\n", true},
        {"  texto\r\n", false},    {"\x91" "z1.\r\n", true},  {"\x97" "0,0,0,0,0,0,0,x\xB3.\r\n", true},
        {"\xD3" "0,7,0,0,0,0,0.\r\n", true}, {"\x96" "Cabecera\r\n", true}, {"\xCD" "x\r\n", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinkAfterWords(run, c.next) > plain, c.stretched) << int(uint8_t(c.next[0])) << int(uint8_t(c.next[1]));
}

TEST(PageEndTest, CommentsAndHiddenBlocksStopAtThePageEnd)
{
    PageRun run(AdapterKind::Vga);
    // A comment hides the rest of its line; its carriage return still ends the line.
    run.Draw("ab\xDD\x0E" "9\x11\r\n" + LinkLine(1));
    ASSERT_EQ(NextLinkRow(), 2);
    EXPECT_EQ(LinkRow(1).Target, 1);
    EXPECT_GT(LinkRow(1).Top, PageTop);
    // A comment and a hidden block on a last line without its line end: the next
    // page's link is never reached.
    for (const char* tail : {"\xDD" "abc", "\xC9" "abc", "\x97" "0,0,0,0,0,0,0,sin fin"}) {
        UsePages({"", "", "", LinkLine(1) + tail, LinkLine(99)});
        NavigationToWrite().CurrentPage = 1;
        InterpretPage(1, 32, 2);
        EXPECT_EQ(NextLinkRow(), 2) << int(uint8_t(tail[0]));
        EXPECT_EQ(ElementText.find('\x0E'), std::string::npos) << int(uint8_t(tail[0]));
    }
}

TEST(BoxCodeTest, OpenBoxTopWrapsPastTwentyLines)
{
    PageRun run(AdapterKind::Vga);
    std::string lines;
    for (int i = 0; i < 22; ++i)
        lines += "x\r\n";
    // One column: the 23rd line of the column counts as line 3 for the box.
    run.Draw(lines + "\x8D" "a", 64, 1);
    EXPECT_EQ(ElementY, PageTop + 2 * Page.LineHeight);
    run.Draw("x\r\nx\r\n\x8D" "a");
    EXPECT_EQ(ElementY, PageTop + 2 * Page.LineHeight);
}

TEST(BoxCodeTest, LowScreensDrawAtMostThreeFrames)
{
    for (AdapterKind a : {AdapterKind::Vga, AdapterKind::Cga}) {
        PageRun run(a);
        SetColor(ScreenMetrics.MaxColour);
        run.Draw("\x8D" "a\r\n\r\n\r\n\x8D" "5");
        // Frame i stands FrameClearance + FrameStep i pixels left of the column; the fifth
        // is number 4, and the column beyond it is background.
        const int16_t x5 = int16_t(ColumnX - FrameClearance - 4 * FrameStep), y = int16_t(ElementY + 3);
        int background = Pixel(x5 - 1, y);
        EXPECT_TRUE(Pixel(ColumnX - FrameClearance, y) != background) << AdapterName(a);
        EXPECT_EQ(Pixel(x5, y) != background, a == AdapterKind::Vga) << AdapterName(a);
    }
}

// A box's frames stand above the letters of its first line on every screen, the 200-line
// ones too, where the text font draws letters above the line's own top.
TEST(BoxCodeTest, FramesStandAboveTheFirstBoxedLine)
{
    const std::string line = "Con la tecla M se elige la";
    for (AdapterKind a : {AdapterKind::Vga, AdapterKind::Ega, AdapterKind::Cga, AdapterKind::Hercules,
                          AdapterKind::Pc3270}) {
        PageRun run(a);
        SetColor(ScreenMetrics.MaxColour);
        // The letters alone first: the topmost row they reach in the column.
        ClearDevice();
        run.Draw("\r\n" + line + "\r\n");
        const int16_t right = int16_t(ColumnX + ColumnPixels);
        int16_t letters = -1;
        for (int16_t y = 0; y < 3 * Page.LineHeight && letters < 0; ++y)
            for (int16_t x = ColumnX; x <= right; ++x)
                if (Pixel(x, y) != 0) {
                    letters = y;
                    break;
                }
        ASSERT_GE(letters, 0) << AdapterName(a);
        ClearDevice();
        run.Draw("\r\n\x8D" "a" + line + "\x8D" "1\r\n");
        EXPECT_LT(ElementY, letters) << AdapterName(a);
        EXPECT_NE(Pixel(ColumnX + 5, ElementY), 0) << AdapterName(a);   // the frame's top
    }
}

// A page with a line-count header has a line height of its own: the frame closes under the
// box's last line in it, as the box's top was measured in it.
TEST(BoxCodeTest, FramesCloseInThePageLineHeight)
{
    PageRun run(AdapterKind::Vga);
    SetColor(ScreenMetrics.MaxColour);
    // 10 lines a column: the line height is (349 - 32) / 12 = 26, not 15.
    run.Draw(std::string("\xC6") + char(28 + 10) + "x\r\n\x8D" "ax\r\nx\x8D" "1\r\n");
    ASSERT_EQ(Page.LineHeight, 26);
    const int16_t x = int16_t(ColumnX - FrameClearance);
    const int16_t bottom = int16_t(PageTop + 3 * Page.LineHeight);
    const int background = Pixel(x - 1, bottom);
    EXPECT_EQ(ElementY, PageTop + Page.LineHeight);
    EXPECT_NE(Pixel(x, bottom), background);
    EXPECT_NE(Pixel(x + 20, bottom), background);
    EXPECT_EQ(Pixel(x, bottom + 1), background);
}

// An inverted box whose code ends its last line is inverted after that line is drawn: the
// line's letters come out in the inverted ink like the lines above.
TEST(BoxCodeTest, InvertedBoxTakesItsLastLine)
{
    PageRun run(AdapterKind::Vga);
    ColourScheme.HighlightFill = 9;
    SetFillStyle(SolidFill, ColourScheme.Paper);
    Bar(0, 0, ScreenMetrics.MaxX, ScreenMetrics.MaxY);
    SetColor(ColourScheme.Ink);
    run.Draw("\x8D" "aIIII\r\nIIII\x8D" "s\r\n");
    const int16_t ink = int16_t(ColourScheme.Ink ^ 9), paper = int16_t(ColourScheme.Paper ^ 9);
    for (int16_t line = 0; line < 2; ++line) {
        const int16_t top = int16_t(PageTop + line * Page.LineHeight);
        EXPECT_GT(CountColour(ColumnX, top, int16_t(ColumnX + 40), int16_t(top + Page.LineHeight - 1), ink), 0) << line;
        EXPECT_EQ(CountColour(ColumnX, top, int16_t(ColumnX + 40), int16_t(top + Page.LineHeight - 1), ColourScheme.Ink), 0) << line;
        EXPECT_GT(CountColour(ColumnX, top, int16_t(ColumnX + 40), int16_t(top + Page.LineHeight - 1), paper), 0) << line;
    }
}

TEST(LabelCodeTest, HorizontalModesAndAlignment)
{
    PageRun run(AdapterKind::Vga);
    const std::string text = "\x0E" "5 rot\x11";
    struct Case {
        int align, xmode, x;
        int expected;   // by ColumnX, ColumnPixels and w
    } cases[] = {{0, 0, 100, 0}, {0, 1, 10, 1}, {0, 2, -20, 2}, {0, 3, 0, 3}, {1, 0, 300, 4}, {2, 0, 300, 5}};
    for (const Case& c : cases) {
        run.Draw("\x97" "0," + std::to_string(c.align) + "," + std::to_string(c.xmode) + "," + std::to_string(c.x) +
                 ",1,100,5," + text + "\xB3.");
        ASSERT_EQ(NextLinkRow(), 2) << c.expected;
        SelectFont(5, 0, 0);
        int w = RichTextWidth(text);
        int want[] = {100, ColumnX + 10, ColumnX + ColumnPixels - 20, ColumnX + ColumnPixels / 2, 300 - w / 2, 300 - w};
        EXPECT_EQ(LinkRow(1).Left, want[c.expected]) << c.expected;
    }
}

TEST(RectangleCodeTest, HiddenShapesStillTakeTheirFields)
{
    PageRun run(AdapterKind::Vga);
    ZoomView = true;   // the view shows quarter (1, 1); selector 2 is (1, 11)
    for (const char* code : {"\xD3" "2,0,0,0,9,9,14.", "\xD3" "2,1,0,0,9,9,1,14.", "\xD3" "2,2,0,0,9,9,1,14,0.",
                             "\xD3" "2,3,0,0,9,9,1,14,15,8,0.", "\xD3" "2,6,0,0,9,9,2.", "\xD3" "2,8,0,0,9,9,3."}) {
        run.Draw(std::string(code) + LinkLine(1));
        ASSERT_TRUE(PageZoomable);
        EXPECT_EQ(NextLinkRow(), 2) << int(uint8_t(code[3]));
        EXPECT_EQ(LinkRow(1).Left, 70) << code + 1;   // the enlarged line's start
        EXPECT_EQ(CountColour(ScreenMetrics.CentreX, ScreenMetrics.CentreY, ScreenMetrics.CentreX + 9,
                              ScreenMetrics.CentreY + 9, 14),
                  0)
            << code + 1;
    }
    // A kind outside the list reads no more fields: what follows is text.
    ZoomView = false;
    run.Draw("\xD3" "0,11,0,0,9,9,\x0E" "5\x11\r\n");
    ASSERT_EQ(NextLinkRow(), 2);
    EXPECT_EQ(LinkRow(1).Target, 5);
}

TEST(PageWithCursorTest, LinesGoDownWhileTheCursorIsShown)
{
    // The first page after the title screen is drawn with the mouse cursor shown, which
    // every line hides and shows again.
    PageRun run(AdapterKind::Vga);
    MouseInstalled = true;
    ASSERT_TRUE(StartMouse());
    ParkMouse();
    PageScreenReady = false;
    UsePages({PageText(""), PageText(""), PageText(""), PageText(LinkLine(1) + LinkLine(2)), PageText("")});
    DrawPage(1, CurrentIssue().Directory.PageLayout[3]);
    EXPECT_EQ(CursorState, CursorStates::Shown);
    ASSERT_EQ(NextLinkRow(), 3);
    EXPECT_EQ(LinkRow(2).Top, LinkRow(1).Top + Page.LineHeight);
    ResetInput();
    MouseInstalled = false;
}

}  // namespace
