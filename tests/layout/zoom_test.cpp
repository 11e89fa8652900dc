#include <gtest/gtest.h>

#include <algorithm>

#include "base/navigation.h"
#include "layout/zoom.h"
#include "page_fixture.h"

namespace {

class ZoomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga, VgaMed);
        UseMessages({"Revista"});
    }
    void TearDown() override { StopScreen(); }

    // Page 1 in the enlarged view, showing quarter (column, first).
    void DrawZoomed(const std::string& body, int16_t column, int16_t first, uint16_t chars, int16_t columns)
    {
        UsePages({PageText(""), PageText(""), PageText(""), PageText(body), PageText("fin")});
        NavigationToWrite().CurrentPage = 1;
        ZoomView = true;
        ZoomColumn = column;
        ZoomFirstLine = first;
        ClearDevice();
        SelectFont(2, 0, 0);   // the body font, as DrawPage leaves it for every page
        InterpretPage(1, chars, columns);
    }
    // The targets of the links drawn, in order.
    static std::vector<int> DrawnTargets()
    {
        std::vector<int> t;
        for (int16_t i = 1; i < NextLinkRow(); ++i)
            t.push_back(LinkRow(i).Target);
        return t;
    }
    static std::vector<int> Range(int first, int last)
    {
        std::vector<int> v;
        for (int i = first; i <= last; ++i)
            v.push_back(i);
        return v;
    }
};

// One source line: a link to n, then words up to about `length` characters.
std::string NumberedLine(int n, size_t length)
{
    std::string line = "\x0E" + std::to_string(n) + "\x11";
    while (line.size() + 5 <= length)
        line += " palo";
    return line + "\r\n";
}

// Source lines 1 .. count.
std::string NumberedLines(int count, size_t length)
{
    std::string body;
    for (int i = 1; i <= count; ++i)
        body += NumberedLine(i, length);
    return body;
}

TEST_F(ZoomTest, SplitFindsTheCutNearestTheMiddle)
{
    struct Case {
        const char* Line;
        int16_t Param;
        const char* First;
        const char* Second;
    };
    const Case cases[] = {
        {"aaaa bbbb", 8, "aaaa", "bbbb"},              // a blank right at the middle
        {"aaa bbbbbb", 8, "aaa", "bbbbbb"},            // one to the left
        {"aaaaa bbbb", 8, "aaaaa", "bbbb"},            // one to the right
        {"aaa b cccc", 10, "aaa", "b cccc"},           // equal distance: the left wins
        {"aa\x1F" "bbbbbb", 8, "aa-", "bbbbbb"},       // a soft hyphen stays as "-"
        {"aaa\x1F" "bbbbb", 8, "aaa\x1F" "bbbbb", ""}, // but not one right at the middle
        {"abc", 8, "abc", ""},                         // short lines are not cut
        {"aaaaaaaaaa", 8, "aaaaaaaaaa", ""},           // nowhere to cut: kept whole
        {"aaaa bbbb", 508, "aaaa", "bbbb"},            // the 500 flag is not part of the width
    };
    for (const Case& c : cases) {
        ResetLayout();
        ResetEnlargedView();
        Page.LineBuffer = c.Line;
        Page.JustifyParam = c.Param;
        Page.CharUnit = 8;
        SplitLine();
        EXPECT_EQ(Page.LineBuffer, c.First) << c.Line;
        EXPECT_EQ(SplitState.Second, c.Second) << c.Line;
        EXPECT_EQ(SplitState.Pass, 2);
        EXPECT_EQ(SplitState.Justify, (c.Param % 500) / 2);
        EXPECT_TRUE(PageZoomable);
        EXPECT_EQ(Page.ColumnChars, 32);
        EXPECT_EQ(ColumnX, ColumnLeft(32 * 8, 2, 1));
    }
}

TEST_F(ZoomTest, RowsDependOnTheScreenHeight)
{
    struct Case {
        AdapterKind Adapter;
        int Mode;
        int16_t Pitch, Offset;
    };
    const Case cases[] = {{AdapterKind::Vga, VgaHi, 44, 10}, {AdapterKind::Vga, VgaMed, 31, -5},
                          {AdapterKind::Cga, -1, 16, 5}};
    for (const Case& c : cases) {
        StartScreen(c.Adapter, c.Mode);
        const EnlargedRowsType rows = EnlargedRows();
        EXPECT_EQ(rows.Pitch, c.Pitch);
        EXPECT_EQ(rows.Offset, c.Offset);
        const int16_t top = int16_t(ScreenMetrics.BarHeight + c.Offset);
        // The first row never starts above the header bar's lower edge.
        const int16_t first = std::max<int16_t>(top, int16_t(ScreenMetrics.BarHeight + 1));
        EXPECT_EQ(EnlargedLineY(1, false), first);
        EXPECT_EQ(EnlargedLineY(11, false), first);
        EXPECT_EQ(EnlargedLineY(1, true), top + c.Pitch);
        EXPECT_EQ(EnlargedLineY(10, true), first);   // row 10 wraps to the top
        EXPECT_EQ(EnlargedHeadingY(12), ScreenMetrics.MaxY / 12 + ScreenMetrics.BarHeight - 5);
    }
}

// The first row of every quarter starts below the header bar on every screen height (on the
// 350-line screens the bar's lower rows cut the letters of a lower quarter's first line).
TEST_F(ZoomTest, FirstRowOfEveryQuarterStartsBelowTheHeaderBar)
{
    struct Case {
        AdapterKind Adapter;
        int Mode;
    };
    const Case screens[] = {{AdapterKind::Vga, VgaHi}, {AdapterKind::Vga, VgaMed}, {AdapterKind::Ega, -1},
                            {AdapterKind::Cga, -1}, {AdapterKind::Hercules, -1}};
    const std::string body = NumberedLines(40, 20);
    for (const Case& c : screens)
        for (int16_t column = 1; column <= 2; ++column)
            for (int16_t first : {int16_t(1), int16_t(11)}) {
                StartScreen(c.Adapter, c.Mode);
                DrawZoomed(body, column, first, 32, 2);
                ASSERT_GT(NextLinkRow(), 1);
                EXPECT_GT(LinkRow(1).Top, ScreenMetrics.BarHeight)
                    << int(c.Adapter) << " " << c.Mode << " quarter " << column << "," << first;
            }
}

TEST_F(ZoomTest, TwoColumnPageShowsTenLinesOfOneColumn)
{
    std::string body = NumberedLines(40, 20);
    struct Case {
        int16_t Column, First;
        int FirstTarget;
    };
    const Case cases[] = {{1, 1, 1}, {1, 11, 11}, {2, 1, 21}, {2, 11, 31}};
    for (const Case& c : cases) {
        DrawZoomed(body, c.Column, c.First, 32, 2);
        EXPECT_EQ(DrawnTargets(), Range(c.FirstTarget, c.FirstTarget + 9)) << c.Column << "," << c.First;
        EXPECT_EQ(LinkRow(1).Left, 70);
        EXPECT_EQ(EnlargedDrawn.Rows, 10);
        EXPECT_EQ(EnlargedDrawn.FirstLine, c.First);
        EXPECT_EQ(EnlargedDrawn.LastLine, c.First + 9);
    }
}

TEST_F(ZoomTest, WideSingleColumnIsReflowedIntoFourQuarters)
{
    std::string body = NumberedLines(20, 64);
    struct Case {
        int16_t Column, First;
        int FirstSource;
    };
    const Case cases[] = {{1, 1, 1}, {1, 11, 6}, {2, 1, 11}, {2, 11, 16}};
    for (const Case& c : cases) {
        DrawZoomed(body, c.Column, c.First, 64, 1);
        EXPECT_EQ(DrawnTargets(), Range(c.FirstSource, c.FirstSource + 4)) << c.Column << "," << c.First;
        EXPECT_TRUE(PageZoomable);
    }
    // Each source line as two enlarged lines; source line 2's halves on rows 2 and 3, line 3's
    // on rows 4 and 5.
    DrawZoomed(body, 1, 1, 64, 1);
    EXPECT_EQ(EnlargedDrawn.Rows, 10);
    EXPECT_EQ(LinkRow(3).Top - LinkRow(2).Top, 2 * EnlargedRows().Pitch);
}

TEST_F(ZoomTest, ShortHalvesAreDrawnTogetherOnTheFirstRow)
{
    // 35 characters: cut in two, then joined again; the second row stays blank.
    const std::string line = "\x0E" "1\x11 aaaaaaaaaaaaa bbbbbbbbbbbbbbbbb\r\n";
    DrawZoomed(line, 1, 1, 64, 1);
    EXPECT_EQ(DrawnTargets(), Range(1, 1));
    const int16_t row1 = EnlargedLineY(1, true), pitch = EnlargedRows().Pitch;
    EXPECT_EQ(CountColour(70, row1 + 4, 630, row1 + pitch - 4, ColourScheme.Ink), 0);
    const int16_t row0 = EnlargedLineY(1, false);
    EXPECT_GT(CountColour(300, row0, 630, row0 + pitch, ColourScheme.Ink), 50);
}

TEST_F(ZoomTest, HeadingsOfTheShownColumnOnlyAndNeverCentredOnes)
{
    struct Case {
        uint8_t Code;
        int16_t Column;
        bool Drawn;
    };
    const Case cases[] = {{150, 1, true}, {150, 2, false}, {152, 1, false}};
    for (const Case& c : cases) {
        std::string body = std::string(1, char(c.Code)) + "\x0E" "7\x11 Titular\r\n" + NumberedLines(5, 20);
        DrawZoomed(body, c.Column, 1, 32, 2);
        const bool headingDrawn = NextLinkRow() > 1 && LinkRow(1).Target == 7;
        EXPECT_EQ(headingDrawn, c.Drawn) << int(c.Code) << " " << c.Column;
        if (headingDrawn) {
            EXPECT_EQ(LinkRow(1).Left, 70);
        }
    }
}

TEST_F(ZoomTest, SidePanelMarksTheShownQuarter)
{
    std::string body = NumberedLines(40, 20);
    const int16_t y0 = int16_t(ScreenMetrics.MaxY - ScreenMetrics.BarHeight - ScaleY(40));
    // Top-left corners of the four markers of a two-column page.
    struct Case {
        int16_t Column, First, X, Y;
    };
    const Case cases[] = {{1, 1, 7, int16_t(y0 + ScaleY(2))},
                          {1, 11, 7, int16_t(y0 + ScaleY(16))},
                          {2, 1, 25, int16_t(y0 + ScaleY(2))},
                          {2, 11, 25, int16_t(y0 + ScaleY(16))}};
    for (const Case& shown : cases) {
        DrawZoomed(body, shown.Column, shown.First, 32, 2);
        EXPECT_EQ(Pixel(50, ScreenMetrics.CentreY), ColourScheme.Ink);   // the panel's edge
        for (const Case& other : cases) {
            const bool marked = Pixel(other.X, other.Y) == 0 && Pixel(other.X + 9, other.Y) == 0;
            EXPECT_EQ(marked, &other == &shown) << shown.Column << "," << shown.First;
        }
    }
}

TEST_F(ZoomTest, SidePanelMarksTheBandOfAReflowedPage)
{
    std::string body;
    for (int i = 1; i <= 20; ++i)
        body += NumberedLine(i, 64);
    const int16_t y0 = int16_t(ScreenMetrics.MaxY - ScreenMetrics.BarHeight - ScaleY(40));
    // A page re-flowed from one wide column is marked by four bands, one under the
    // other, across the whole miniature: top-left corners in reading order.
    struct Case {
        int16_t Column, First, Y;
    };
    const Case cases[] = {{1, 1, int16_t(y0 + ScaleY(2))},
                          {1, 11, int16_t(y0 + ScaleY(9))},
                          {2, 1, int16_t(y0 + ScaleY(18))},
                          {2, 11, int16_t(y0 + ScaleY(25))}};
    for (const Case& shown : cases) {
        DrawZoomed(body, shown.Column, shown.First, 64, 1);
        for (const Case& other : cases) {
            const bool marked = Pixel(7, other.Y) == 0 && Pixel(30, other.Y) == 0 && Pixel(43, other.Y) == 0;
            EXPECT_EQ(marked, &other == &shown) << shown.Column << "," << shown.First << " at " << other.Y;
        }
    }
}

TEST_F(ZoomTest, CaptionedPictureDrawsTheSidePanelAgain)
{
    // Quarter (2, 1) of a page whose right column is empty: no line draws the panel.
    std::string body = NumberedLines(3, 20);
    DrawZoomed(body, 2, 1, 32, 2);
    EXPECT_NE(Pixel(50, ScreenMetrics.CentreY), ColourScheme.Ink);
    DrawZoomed(body + "\x92" "c0,0,0,0,0,1.\r\n", 2, 1, 32, 2);
    EXPECT_EQ(Pixel(50, ScreenMetrics.CentreY), ColourScheme.Ink);
}

TEST_F(ZoomTest, NormalViewDrawsNothingEnlarged)
{
    std::string body = NumberedLines(5, 64);
    UsePages({PageText(""), PageText(""), PageText(""), PageText(body), PageText("fin")});
    NavigationToWrite().CurrentPage = 1;
    InterpretPage(1, 64, 1);
    EXPECT_EQ(EnlargedDrawn.Rows, 0);
    EXPECT_FALSE(PageZoomable);
    EXPECT_EQ(DrawnTargets(), Range(1, 5));
    EXPECT_EQ(LinkRow(1).Left, ColumnX);
}

}  // namespace
