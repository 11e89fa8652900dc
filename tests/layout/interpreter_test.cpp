/*
 * Draws small pages written in control codes on a VGA screen, then reads back what the interpreter
 * leaves in global state: link rows, the page cursor, the element text, the scale and single
 * pixels. Links serve as probes: each records where its line landed, so a wrong column, height or
 * operand count shows up as a moved or absent row. Rows count from 1 and NextLinkRow is one past
 * the last, so 21 links give 22. The last tests call the key, search mark and box colour functions
 * directly, without drawing a page. Flags such as ZoomView and PageInterrupted outlive a drawing,
 * so tests that set them put them back.
 */
#include <gtest/gtest.h>

#include "base/navigation.h"
#include "layout/placement.h"
#include "shell/commands.h"
#include "page_fixture.h"
#include "picture_files.h"
#include "store/issue.h"

namespace {

// Gives each test a fresh VGA screen, two messages and the picture files; TearDown drops the files
// before it stops the screen.
class InterpreterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga, VgaMed);
        UseMessages({"Revista", "Mensaje dos"});
        UsePictureFiles({"20", "FOTO"});
    }
    void TearDown() override
    {
        DropPictureFiles();
        StopScreen();
    }

    // Draws page 1 (pages[3]) with two columns of 32 characters.
    void Draw(const std::string& body, uint16_t columnChars = 32, int16_t columns = 2)
    {
        UsePages({PageText(""), PageText(""), PageText(""), PageText(body), PageText("fin")});
        NavigationToWrite().CurrentPage = 1;
        InterpretPage(1, columnChars, columns);
    }
};

// A line holding only a link: its hot spot tells where the line was drawn.
std::string LinkLine(int target)
{
    // The digits are joined at run time because a literal "\x0E1" would be read as one hex escape.
    // Target 12 gives byte 14, "12", byte 17 and the line end.
    return "\x0E" + std::to_string(target) + "\x11\r\n";
}

TEST_F(InterpreterTest, TwentyFirstLineStartsTheNextColumn)
{
    std::string body;
    for (int i = 1; i <= 21; ++i)
        body += LinkLine(i);
    Draw(body);
    // An assertion, since the rows read below exist only if all 21 links were recorded.
    ASSERT_EQ(NextLinkRow(), 22);
    int16_t second = ColumnLeft(ColumnPixels, 2, 2);
    EXPECT_LT(LinkRow(20).Left, ScreenMetrics.CentreX);
    EXPECT_EQ(LinkRow(21).Left, second);
    EXPECT_EQ(LinkRow(21).Top, LinkRow(1).Top);
    EXPECT_GT(LinkRow(20).Top, LinkRow(1).Top);
}

// With 20 lines to a column, links 1 to 20 fill the first and 21 to 40 the second. Links 41 and 42
// have no third column to go to, so they continue below link 40.
TEST_F(InterpreterTest, LastColumnGoesOnDownwards)
{
    std::string body;
    for (int i = 1; i <= 42; ++i)
        body += LinkLine(i);
    Draw(body);
    EXPECT_EQ(LinkRow(41).Left, LinkRow(22).Left);
    EXPECT_GT(LinkRow(41).Top, LinkRow(40).Top);
}

TEST_F(InterpreterTest, ColumnBreakOnTheLastColumnReturnsToItsTop)
{
    // The first byte 12 moves to column two, where links 2 and 3 go; the second finds no further
    // column, so link 4 lands exactly on link 2.
    std::string body = LinkLine(1) + "\x0C" + LinkLine(2) + LinkLine(3) + "\x0C" + LinkLine(4);
    Draw(body);
    EXPECT_EQ(LinkRow(2).Top, LinkRow(1).Top);
    EXPECT_GT(LinkRow(2).Left, ScreenMetrics.CentreX);
    EXPECT_EQ(LinkRow(4).Left, LinkRow(2).Left);
    EXPECT_EQ(LinkRow(4).Top, LinkRow(2).Top);
}

TEST_F(InterpreterTest, LeadingSpacesAreFixedBlanks)
{
    // The literal is split after \x0E so that the digit 1 does not become part of the hex escape.
    Draw("a\r\n  \x0E" "1\x11\r\n");
    int16_t spaces = LinkRow(1).Left;
    Draw("a\r\n\xDB\xDB\x0E" "1\x11\r\n");
    EXPECT_EQ(spaces, LinkRow(1).Left);
    EXPECT_GT(spaces, ColumnX);
}

// Where the link at the end of a stretched line ends up, for the line that follows.
int16_t LinkAfter(InterpreterTest*, const std::string& next, uint16_t width = 32)
{
    // Stretching widens the gaps between a, b, c, d and the link, so the link's left edge moves
    // right when the line is justified and stays put when it is not.
    UsePages({PageText(""), PageText(""), PageText(""), PageText("a b c d \x0E" "1\x11\r\n" + next), PageText("")});
    NavigationToWrite().CurrentPage = 1;
    InterpretPage(1, width, 2);
    return LinkRow(1).Left;
}

TEST_F(InterpreterTest, LastLineOfAParagraphIsNotStretched)
{
    int16_t stretched = LinkAfter(this, "texto\r\n");
    int16_t plain = LinkAfter(this, "\r\n");
    EXPECT_GT(stretched, plain);
    // Each of these openings of the next line makes the line above count as the last of its
    // paragraph: leading spaces or one of the codes 141, 146, 221, 4, 9 and 205.
    const char* breaks[] = {"  sangria\r\n", "\x8D" "a\r\n", "\x92", "\xDD\r\n", "\x04" "x\r\n", "\x09", "\xCD"};
    for (const char* next : breaks)
        EXPECT_EQ(LinkAfter(this, next), plain) << int(uint8_t(next[0]));
    // Width 532 turns stretching off, even though ordinary text follows.
    EXPECT_EQ(LinkAfter(this, "texto\r\n", 532), plain);
}

TEST_F(InterpreterTest, ConditionSkipsUpToTheNextPoint)
{
    // Condition 1 (colour screen) holds: the message code is skipped.
    Draw("\x1D" "1.\x02" "2.\x0E" "3\x11\r\n");
    EXPECT_EQ(NextLinkRow(), 2);
    // Condition 0 (monochrome) does not: the message is appended before the link.
    Draw("\x1D" "0.\x02" "2.\x0E" "3\x11\r\n");
    int16_t withMessage = LinkRow(1).Left;
    Draw("\x0E" "3\x11\r\n");
    // Message 2 stands before the link only in the first drawing and pushes it to the right.
    EXPECT_GT(withMessage, LinkRow(1).Left);
}

TEST_F(InterpreterTest, HiddenBlockAndCommentEndAtThePage)
{
    // A hidden block without its 11 hides the rest of the page and stops there.
    Draw("\xC9" + LinkLine(1) + LinkLine(2));
    EXPECT_EQ(NextLinkRow(), 1);
    Draw(LinkLine(1) + "\xC9" + LinkLine(2) + "\x0B" + LinkLine(3));
    EXPECT_EQ(NextLinkRow(), 3);
    EXPECT_EQ(LinkRow(2).Target, 3);
}

TEST_F(InterpreterTest, LineCountHeaderSetsTheLineHeight)
{
    // 198 and 28 + 10: ten lines per column.
    std::string body = "\xC6" "&";
    for (int i = 1; i <= 11; ++i)
        body += LinkLine(i);
    Draw(body);
    const ScreenMetricsType& s = ScreenMetrics;
    // Ten lines plus two spare heights share the space between the bars. One spare height lies
    // above the text, hence PageTop; the other, with the remainder of the integer division, lies
    // below it.
    int16_t lh = int16_t((s.MaxY - 2 * s.BarHeight) / 12);
    EXPECT_EQ(Page.LinesPerColumn, 10);
    EXPECT_EQ(Page.LineHeight, lh);
    EXPECT_EQ(PageTop, s.BarHeight + lh);
    EXPECT_GT(LinkRow(11).Left, s.CentreX);
}

TEST_F(InterpreterTest, SpecialPageHasTwoColumnsOfThirtySix)
{
    Draw("\xF0" "1,2,3,4,5,6,7,8,9." + LinkLine(1), 64, 1);
    EXPECT_TRUE(Page.Special);
    EXPECT_EQ(Page.Columns, 2);
    EXPECT_EQ(Page.ColumnChars, 36);
    EXPECT_FALSE(PageZoomable);
    EXPECT_EQ(NextLinkRow(), 2);
    // Zero columns also makes a special page, but one with a single column and without the code
    // 240.
    Draw(LinkLine(1), 64, 0);
    EXPECT_TRUE(Page.Special);
    EXPECT_EQ(Page.Columns, 1);
}

TEST_F(InterpreterTest, ZoomableOnlyWithColumnsOfThirtyTwo)
{
    Draw(LinkLine(1), 32, 2);
    EXPECT_TRUE(PageZoomable);
    Draw(LinkLine(1), 532, 2);
    EXPECT_TRUE(PageZoomable);
    Draw(LinkLine(1), 64, 1);
    EXPECT_FALSE(PageZoomable);
}

TEST_F(InterpreterTest, ColumnGeometryCode)
{
    Draw("\xC8" "1,20." + LinkLine(1));
    EXPECT_EQ(Page.ColumnChars, 20);
    EXPECT_EQ(ColumnPixels, 20 * Page.CharUnit);
    EXPECT_EQ(LinkRow(1).Left, ColumnLeft(int16_t(20 * Page.CharUnit), 2, 1));
    // Form 4 with 0 changes the justification width from 32 to 532, the value that leaves lines
    // unstretched.
    Draw("\xC8" "4,0." + LinkLine(1));
    EXPECT_EQ(Page.JustifyParam, 532);
    // Form 5 sets the left edge relative to the screen centre, here 100 pixels to its left.
    Draw("\xC8" "5,-100." + LinkLine(1));
    EXPECT_EQ(LinkRow(1).Left, ScreenMetrics.CentreX - 100);
}

TEST_F(InterpreterTest, LabelTakesTheByteAfterItsBar)
{
    // The byte after 179 is skipped: the "X" does not reach the line.
    Draw("\x97" "0,0,0,100,0,100,0,Hola\xB3X" + LinkLine(1));
    EXPECT_EQ(ElementText, "Hola");
    EXPECT_EQ(LinkRow(1).Left, ColumnX);
}

TEST_F(InterpreterTest, LabelWithoutItsBarStopsAtThePageEnd)
{
    // The text takes in the closing bytes 221 and 13, which are not in the body given here.
    Draw("\x97" "0,0,0,100,0,100,0,Hola sin fin");
    // The text runs up to the page's last byte and no further.
    EXPECT_EQ(ElementText, "Hola sin fin\xDD\r");
    EXPECT_GE(Page.Pos, Page.End - 1);
}

TEST_F(InterpreterTest, PlacementCodesReadAllTheirOperands)
{
    // Every code must consume its operands up to and including the point. One read too few would
    // leave digits to be set as text and shift the final link from ColumnX; one too many would eat
    // into the code that follows.
    std::string body =
        "\x91" "f3."                                          // element, drawn later
        "\x92" "l1,0,1,7,0,5."                                // picture with caption, number 5
        "\x93" "0,0,1,0,0,0,0,0,0,7,1,0,0,0,0,3,0."          // picture at a position
        "\xD3" "0,1,-10,-10,10,10,1,4."                       // bar
        "\xD3" "0,3,-10,-10,10,10,1,1,9,6,0."                 // frame
        "\xD3" "0,6,-10,-10,10,10,2."                         // picture border
        "\xD3" "0,7,0,0,0,0,0."
        "\xD3" "0,9,0,0,5,5,4,0."
        + LinkLine(7);
    Draw(body);
    ASSERT_EQ(NextLinkRow(), 2);
    EXPECT_EQ(LinkRow(1).Target, 7);
    EXPECT_EQ(LinkRow(1).Left, ColumnX);
}

TEST_F(InterpreterTest, PictureNamesAndPlaceholders)
{
    CurrentIssue().Directory.IssueCode = "20";
    NameIssueFiles(CurrentIssue());
    UseMessages({"Revista", "x"});
    // The named file is read: its caption becomes the element text.
    WriteCaptionedPicture("FOTO", "Pie de FOTO");
    Draw("\x92" "l0,2,1,7,0,FOTO." + LinkLine(1));
    EXPECT_EQ(ElementText, "Pie de FOTO");
    // Number 302 reads no caption, and the element text from the previous drawing must not survive
    // it.
    Draw("\x92" "l0,302,1,7,0,4." + LinkLine(1));
    EXPECT_EQ(ElementText, "");
    EXPECT_EQ(NextLinkRow(), 2);
}

TEST_F(InterpreterTest, RectangleOfKindNineShowsInEveryQuarter)
{
    ZoomView = true;
    // Two codes in one body, with corners given as offsets from the screen centre: the first
    // rectangle runs from (100, -50) to (120, -40) in colour 14.
    Draw("\xD3" "1,9,100,-50,120,-40,14,0." "\xD3" "5,0,100,0,120,10,13.");
    const ScreenMetricsType& s = ScreenMetrics;
    EXPECT_EQ(Pixel(s.CentreX + 100, s.CentreY - 50), 14);
    // Selector 5 hides the second rectangle in the enlarged view.
    EXPECT_NE(Pixel(s.CentreX + 100, s.CentreY + 5), 13);
    ZoomView = false;
    Draw("\xD3" "5,0,100,0,120,10,13.");
    EXPECT_EQ(Pixel(s.CentreX + 100, s.CentreY + 5), 13);
}

TEST_F(InterpreterTest, PaletteCodes)
{
    Draw("\xB0" "57,1,2,3." + LinkLine(1));
    EXPECT_EQ(NextLinkRow(), 2);
    Draw("\xEF");
    EXPECT_DOUBLE_EQ(ScreenMetrics.YScale, ScreenMetrics.MaxY / 349.0);
    Draw("\xEE");
    EXPECT_DOUBLE_EQ(ScreenMetrics.YScale, 1.0);
}

TEST_F(InterpreterTest, WaitingKeyThatLeavesThePageStopsIt)
{
    PageAbandonHook = WaitingKeyAbandonsPage;   // as the reader installs it
    PushKey({0, ScanPgDn});
    Draw(LinkLine(1) + LinkLine(2));
    EXPECT_TRUE(PageInterrupted);
    EXPECT_EQ(NextLinkRow(), 1);
    // The key is only looked at, not taken, so it is still there for whoever handles the page
    // change.
    EXPECT_EQ(KeysInBuffer(), 1);
    ClearKeyBuffer();
    // The flag and the key are cleared first, or the next drawing would start from the interrupted
    // state.
    PageInterrupted = false;
    PushKey({0, ScanPgUp});   // PgUp does not leave page 1
    Draw(LinkLine(1));
    EXPECT_FALSE(PageInterrupted);
    EXPECT_EQ(NextLinkRow(), 2);
    PageAbandonHook = nullptr;
    PushKey({0, ScanPgDn});   // without the hook (the tools) a page is drawn whole
    Draw(LinkLine(1));
    EXPECT_FALSE(PageInterrupted);
    EXPECT_EQ(NextLinkRow(), 2);
    ClearKeyBuffer();
}

// A character of 0 marks an extended key, told apart by its scan code. Whether a key leaves
// depends on the page: End leaves page 1 but not page 3, the last, and Backspace leaves page 2 but
// neither 1 nor 3.
TEST(AbandonKeysTest, ByPage)
{
    UsePages({"", "", "", "a", "b", "c"});   // LastPage 3
    struct Case {
        int16_t page;
        uint8_t ch, scan;
        bool leaves;
    } cases[] = {
        {-1, 27, 1, true},      {-1, 'p', 0x19, true},  {0, 0, ScanHome, true},  {0, 0, ScanPgUp, false},
        {0, 13, 0x1C, false},   {0, 'i', 0x17, false},  {1, 0, ScanHome, false}, {1, 0, ScanPgUp, false},
        {1, 0, ScanEnd, true},  {1, 0, ScanDown, true}, {1, 13, 0x1C, true},     {1, 's', 0x1F, true},
        {1, 8, 0x0E, false},    {2, 8, 0x0E, true},     {2, 0, ScanUp, true},    {2, '5', 6, true},
        {3, 0, ScanEnd, false}, {3, 0, ScanHome, true}, {3, 0, ScanPgDn, false}, {3, 8, 0x0E, false},
        {-2, 27, 1, false},     {1000, 27, 1, false},   {1, 'x', 0x2D, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyAbandonsPage(c.ch, c.scan, c.page), c.leaves) << c.page << " " << int(c.ch) << " " << int(c.scan);
    // There is no fixture here, so the test clears the loaded pages itself.
    ResetDirectory();
    ResetSections();
}

TEST_F(InterpreterTest, SearchHitIsMarkedAcrossASoftHyphen)
{
    // "ab" + soft hyphen + "cd": a hit of 3 at "b" covers b, the hyphen (not counted),
    // c and d.
    UsePages({"", "", "", PageText("ab\x1F" "cd\r\n"), "x"});
    Page = PageCursor();
    // PageStart counts from 1, so entry 4 is the start of the fourth text, page 1, and adding 1
    // points at "b".
    Page.Hit = {uint16_t(CurrentIssue().Sections.PageStart[4] + 1), 3, CurrentIssue().Sections.LoadCount};
    Page.End = CurrentIssue().Sections.PageStart[5];
    std::string marked;
    for (uint16_t p = CurrentIssue().Sections.PageStart[4]; p < CurrentIssue().Sections.PageStart[4] + 5; ++p) {
        // The mark is set before the byte is appended, so the opening codes 204 and 206 come just
        // ahead of "b".
        MarkSearchHit(p);
        Page.LineBuffer.push_back(char(SectionByte(p)));
        // Set after the append, so that the call for the next byte knows a soft hyphen came before
        // it and leaves it out of the count of 3.
        SoftHyphenSeen = SectionByte(p) == 31;
    }
    // The closing code 207 comes only with the position after "d", so one more call is needed once
    // the five bytes are in.
    MarkSearchHit(uint16_t(CurrentIssue().Sections.PageStart[4] + 5));
    EXPECT_EQ(Page.LineBuffer, std::string("a\xCC\xCE" "b\x1F" "cd\xCF"));
}

// The cases pair up as the two ends of a range of r: 0 to 8, 9 to 18, 19 to 30, 31 to 52, 53 to
// 64, 65 to 88 and 89 to 99. The low end is tried without contents and the high end with, so r = 8
// with contents gives 9 and r = 9 without gives 3.
TEST(InvertedBoxColourTest, WeightedChoices)
{
    struct Case {
        uint16_t r;
        bool contents;
        int16_t colour;
    } cases[] = {{0, false, 2},  {8, true, 9},    {9, false, 3},  {18, true, 4},  {19, false, 7},
                 {30, true, 8},  {31, false, 8},  {52, true, 11}, {53, false, 9}, {64, true, 10},
                 {65, false, 12}, {88, true, 13}, {89, false, 3}, {99, true, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(InvertedBoxColour(c.r, c.contents), c.colour) << c.r;
}

}  // namespace
