#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/navigation.h"
#include "layout/charts.h"
#include "layout/placement.h"
#include "toolkit/flags.h"
#include "page_fixture.h"
#include "picture_files.h"
#include "platform/dos.h"
#include "store/sections.h"
#include "store/issue.h"

namespace {

class ChartsTest : public ::testing::Test {
protected:
    void SetUp() override { Start(AdapterKind::Vga); }
    void TearDown() override
    {
        DropPictureFiles();
        StopScreen();
    }

    void Start(AdapterKind adapter, int mode = -1)
    {
        StartScreen(adapter, mode);
        UsePictureFiles({"20"});   // the board's and the diagram's pictures are found, empty
        // Messages 1..41 fixed (41, the archive's name after the issue code, is empty: the
        // pictures come from the file "20"); the section's strings follow.
        std::vector<std::string> fixed(41);
        fixed[0] = "uno", fixed[1] = "dos", fixed[2] = "tres";
        UseMessages(fixed);
        PageTop = int16_t(ScreenMetrics.BarHeight + ScreenMetrics.LineHeight);
        ClearDevice();
    }

    // Extent of the pixels of colour c in the rectangle; false when there are none.
    static bool Extent(int x1, int y1, int x2, int y2, int c, int& left, int& top, int& right, int& bottom)
    {
        left = x2 + 1, top = y2 + 1, right = x1 - 1, bottom = y1 - 1;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (Pixel(x, y) == c) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        return right >= left;
    }

    // Polygon text filled 9 and outlined 15 in the box (100, 100) - (300, 150); the extent of
    // the outline on the whole screen, false when nothing was outlined.
    static bool BoxedPolygonText(const char* text, int& l, int& t, int& r, int& b)
    {
        SetFillStyle(SolidFill, 9);
        SetColor(15);
        PolygonText(text, 100, 100, 300, 150, 2, 0, 0);
        return Extent(0, 0, 639, 349, 15, l, t, r, b);
    }
};

TEST_F(ChartsTest, AlphabetHasItsGlyphsInOrder)
{
    struct Case {
        uint8_t Letter;
        int16_t Count;
        int8_t FirstX, FirstY, LastX, LastY;
    };
    const Case cases[] = {
        {'A', 18, 0, 53, 0, 53},  {'B', 44, 0, 53, 0, 53}, {'G', 40, 37, 0, 37, 0}, {'K', 1, 0, 0, 0, 0},
        {'M', 28, 0, 0, 0, 0},    {'N', 16, 42, 25, 42, 25}, {'Q', 1, 0, 0, 0, 0},  {'R', 47, 0, 53, 0, 53},
        {'U', 31, 0, 0, 0, 0},    {'Z', 1, 0, 0, 0, 0},    {165, 25, 42, 22, 42, 22},
    };
    for (const Case& c : cases) {
        const int16_t g = PolygonGlyph(c.Letter);
        ASSERT_GE(g, 0) << c.Letter;
        const int8_t* p;
        ASSERT_EQ(PolygonGlyphPoints(g, &p), c.Count) << c.Letter;
        EXPECT_EQ(p[0], c.FirstX) << c.Letter;
        EXPECT_EQ(p[1], c.FirstY) << c.Letter;
        EXPECT_EQ(p[2 * c.Count - 2], c.LastX) << c.Letter;
        EXPECT_EQ(p[2 * c.Count - 1], c.LastY) << c.Letter;
    }
    // The tilde of the N rises above the cell.
    const int8_t* p;
    PolygonGlyphPoints(26, &p);
    EXPECT_EQ(p[5 * 2 + 1], -8);
    EXPECT_EQ(PolygonGlyph('a'), -1);
    EXPECT_EQ(PolygonGlyph(' '), -1);
    EXPECT_EQ(PolygonGlyph(164), -1);
}

TEST_F(ChartsTest, CharactersAreMeasuredByTheirTables)
{
    struct Case {
        uint8_t C;
        int16_t Width, Height;
    };
    const Case cases[] = {{'A', 45, 53}, {'I', 20, 53}, {'K', 40, 53}, {'M', 50, 56}, {'N', 50, 56},
                          {'W', 40, 53}, {165, 50, 61}, {' ', 40, 0},  {'1', 40, 0},  {'a', 40, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(PolygonMeasureWidth(c.C), c.Width) << int(c.C);
        EXPECT_EQ(PolygonMeasureHeight(c.C), c.Height) << int(c.C);
    }
    EXPECT_EQ(PolygonAdvance[7], 50);    // H steps further than it measures
    EXPECT_EQ(PolygonAdvance[12], 60);   // and M
    EXPECT_EQ(PolygonAdvance[10], 0);    // K has no advance
    EXPECT_EQ(PolygonBaseline[13], 56);
}

TEST_F(ChartsTest, PolygonTextFillsItsBox)
{
    // Letters whose advance equals their measured width fill the box to its right edge.
    int l, t, r, b;
    ASSERT_TRUE(BoxedPolygonText("SOLO", l, t, r, b));
    EXPECT_EQ(l, 100);
    EXPECT_EQ(b, 150);
    EXPECT_GE(t, 100);
    EXPECT_EQ(r, 299);
    EXPECT_GT(CountColour(100, 100, 300, 150, 9), 500);   // the faces are filled
}

TEST_F(ChartsTest, LettersWithoutGlyphsLeaveTheBoxShort)
{
    // "AK" is measured 85 wide but K neither shows nor advances: the text stops after A.
    int l, t, r, b;
    ASSERT_TRUE(BoxedPolygonText("AK", l, t, r, b));
    const double sx = (300 - 100 - 2 - 1) / 85.0;
    EXPECT_EQ(r, 100 + std::lround(45 * sx));
    EXPECT_LT(r, 250);
}

TEST_F(ChartsTest, ExtrusionDrawsTowardsTheVanishingPoint)
{
    SetFillStyle(SolidFill, 9);
    SetColor(0);
    ClearDevice();
    SetFillStyle(SolidFill, 9);
    SetColor(12);
    PolygonText("T", 100, 100, 140, 150, 2, 0, 0);
    EXPECT_EQ(CountColour(0, 151, 639, 349, 12), 0);
    PolygonText("T", 100, 100, 140, 150, 2, 20, 150);   // vanishing point (120, 250)
    EXPECT_GT(CountColour(0, 151, 639, 349, 12), 50);
    EXPECT_EQ(Pixel(120, 250), 12);
}

TEST_F(ChartsTest, BoardFlagsFollowTheRightHandMessage)
{
    const std::pair<int16_t, uint8_t> cases[] = {{69, '1'}, {72, '2'}, {73, 'i'}, {75, '5'},
                                                 {176, 'B'}, {70, 0},   {0, 0}};
    for (auto [r, flag] : cases)
        EXPECT_EQ(BoardFlag(r), flag) << r;
}

TEST_F(ChartsTest, FlagsWithATriangleAndWithACanton)
{
    // Pixels (dx, dy) from the flag's top-left corner at (100, 50), width 20.
    struct Case {
        uint8_t Selector;
        int Dx, Dy, Colour;
    };
    const Case cases[] = {
        {'3', 0, 0, 4},  {'3', 1, 0, 9},   {'3', 4, 2, 4},   {'3', 5, 2, 15},  {'3', 20, 2, 15},
        {'3', 2, 4, 4},  {'3', 3, 4, 15},  {'3', 5, 4, 15},  {'3', 8, 4, 4},   {'3', 9, 4, 9},
        {'3', 8, 5, 4},  {'3', 9, 5, 9},   {'3', 6, 6, 4},   {'3', 7, 6, 15},  {'3', 0, 9, 4},
        {'3', 1, 9, 9},  {'3', 0, 10, 0},
        {'2', 0, 0, 1},  {'2', 7, 0, 1},   {'2', 8, 0, 4},   {'2', 20, 0, 4},  {'2', 1, 1, 15},
        {'2', 2, 1, 1},  {'2', 5, 3, 15},  {'2', 6, 3, 1},   {'2', 8, 1, 15},  {'2', 0, 4, 1},
        {'2', 0, 5, 15}, {'2', 0, 8, 4},   {'2', 0, 9, 0},
    };
    for (uint8_t flag : {'3', '2'}) {
        ClearDevice();
        FlagPictogram(flag, 100, 50, 20);
        for (const Case& c : cases)
            if (c.Selector == flag) {
                EXPECT_EQ(Pixel(100 + c.Dx, 50 + c.Dy), c.Colour) << flag << " " << c.Dx << "," << c.Dy;
            }
    }
}

TEST_F(ChartsTest, BoardDrawsBoxesTitleAndFlags)
{
    std::vector<std::string> texts(176, "x");
    texts[9] = "TITULO";
    texts[40] = "";   // the board's picture from the file "20"
    texts[175] = "Bulgaria";
    UseMessages(texts);
    ColourSchemeType& c = ColourScheme;
    c.PanelFill = 1;   // the page colours: white title on blue boxes
    SetFillStyle(SolidFill, c.PanelFill);
    const int16_t d = 20, w = 288;
    SelectFont(2, 0, 0);
    CompareBoard(10, 176, 10, w, 3, d, 0, 0, 0, 40, 0);
    EXPECT_EQ(c.HighlightFill, 6);
    EXPECT_EQ(CurrentFont, 2);
    EXPECT_EQ(GetColor(), c.Ink);
    TextSettingsType ts;
    GetTextSettings(&ts);
    EXPECT_EQ(ts.Horiz, LeftText);
    EXPECT_EQ(ts.Vert, TopText);

    const ScreenMetricsType& s = ScreenMetrics;
    const int16_t bottom = int16_t(6 * s.LineHeight + PageTop);
    // The title in white inside the left box.
    int l, t, r, b;
    ASSERT_TRUE(Extent(d + 25, PageTop + ScaleY(34), d + w - 80, PageTop + ScaleY(68), 15, l, t, r, b));
    EXPECT_GE(l, d + 28);
    EXPECT_LE(r, d + w - 90);
    EXPECT_EQ(b, PageTop + ScaleY(66));
    // Bulgarian flags either side of the right-hand label: white, green, red bands.
    SelectFont(0, 0, 0);
    const int16_t cx = int16_t(s.MaxX - d - w / 2), hw = int16_t(RichTextWidth("Bulgaria") / 2);
    for (int16_t fx : {int16_t(cx - hw - 55), int16_t(cx + hw + 35)}) {
        EXPECT_EQ(Pixel(fx + 10, bottom + 3), 15) << fx;
        EXPECT_EQ(Pixel(fx + 10, bottom + 6), 2) << fx;
        EXPECT_EQ(Pixel(fx + 10, bottom + 9), 4) << fx;
    }
    // The mirror box on the right is framed like the left one.
    EXPECT_EQ(Pixel(s.MaxX - d, PageTop + 40), Pixel(d + w, PageTop + 40));
}

TEST_F(ChartsTest, PageStartingWithABoardDrawsItOverTheColumns)
{
    UsePages({PageText(""), PageText(""), PageText(""), PageText("\xF0" "2,3,1,3,0,0,0,40,0.\r\nTexto\r\n")});
    NavigationToWrite().CurrentPage = 1;
    SelectFont(2, 0, 0);
    InterpretPage(1, 32, 2);
    EXPECT_TRUE(Page.Special);
    EXPECT_EQ(ColourScheme.HighlightFill, 6);
    // The left box starts at the first column, the mirror box ends as far from the right.
    const int16_t d = ColumnLeft(ColumnPixels, 2, 1);
    EXPECT_EQ(Pixel(d, PageTop + 40), Pixel(ScreenMetrics.MaxX - d - ColumnPixels, PageTop + 40));
    EXPECT_NE(Pixel(d, PageTop + 40), Pixel(d - 1, PageTop + 40));
}

// The board puts back the current position, so the lines after it count from the board's
// own line on every screen (what its drawing leaves depends on the screen's scale).
TEST_F(ChartsTest, BoardPutsBackTheCurrentPosition)
{
    for (AdapterKind adapter : {AdapterKind::Vga, AdapterKind::Cga, AdapterKind::Hercules}) {
        StopScreen();
        Start(adapter);
        UsePages({PageText(""), PageText(""), PageText(""), PageText("\xF0" "2,3,1,3,0,0,0,40,0.\r\nTexto\r\n")});
        const PageRange r = LoadPage(1);
        const PageBytes bytes = SectionBytes();
        TokenCursor walk = PageWalk(r.Start, r.End, Walker::Test);
        PageToken board;
        ASSERT_TRUE(NextToken(bytes, walk, board));
        ASSERT_EQ(board.Code, PageCode::Board);
        MoveTo(13, 77);
        BoardCode(bytes, board);
        EXPECT_EQ(GetX(), 13) << int(adapter);
        EXPECT_EQ(GetY(), 77) << int(adapter);
        EXPECT_EQ(bytes[board.End - 1u], '.') << int(adapter);
    }
}

TEST_F(ChartsTest, ElementCodesDispatchTheDiagramAndThePanel)
{
    UsePages({PageText(""), PageText(""), PageText(""), PageText("\x91m0.\r\n"), PageText("\x91" "e1.\r\n")});
    NavigationToWrite().CurrentPage = 1;
    InterpretPage(1, 32, 2);
    EXPECT_EQ(Page.Selection.Kind, GridKind);
    TypeKeys("x");   // a key that does not abandon the page
    NavigationToWrite().CurrentPage = 2;
    InterpretPage(2, 36, 1);
    EXPECT_EQ(KeysInBuffer(), 0);   // the panel took its key
    EXPECT_GT(CountColour(ColumnX + 16, PageTop + 10, ColumnX + 16 + ColumnPixels, PageTop + 100, 3), 1000);
}

TEST_F(ChartsTest, BoardShowsNoTitleDepthNorFlagsOnMonochrome)
{
    Start(AdapterKind::Cga);
    std::vector<std::string> texts(176, "x");
    texts[9] = "TITULO";
    texts[40] = "";   // the board's picture from the file "20"
    UseMessages(texts);
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, ScreenMetrics.MaxX, ScreenMetrics.MaxY);
    const int before = CountColour(0, 0, ScreenMetrics.MaxX, ScreenMetrics.MaxY, 1);
    CompareBoard(10, 176, 1, 288, 3, 20, 40, 40, 0, 40, 0);
    EXPECT_GT(CountColour(0, 0, ScreenMetrics.MaxX, ScreenMetrics.MaxY, 1), before);
    // The title is drawn in colour 0 over the white frame fill: inside its box no light
    // pixel is left where a letter stands.
    const int16_t top = int16_t(PageTop + ScaleY(36)), bottom = int16_t(PageTop + ScaleY(66));
    EXPECT_GT(CountColour(48, top, 190, bottom, 0), 0);
}

class DiagramTest : public ChartsTest {
protected:
    // Section strings 20..63 of the diagram: links that carry the label texts, all alike or
    // of unequal lengths as the sample's.
    void UseDiagramStrings(bool unequal = false)
    {
        std::vector<std::string> table;
        for (int i = 1; i <= 63; ++i)
            table.push_back(i < 20 || i >= 59 ? "Texto"
                            : unequal         ? "\x0E" + std::string(i % 3 == 0 ? 18 : 5, 'x') + "\x11"
                                              : "\x0E" "Parte\x11");
        std::string section = "\xC9\r\n";
        for (const std::string& t : table)
            section += t + "\r\n";
        section += '\x0B';
        UsePages({PageText(""), PageText(""), PageText(""), PageText("")});
        for (size_t i = 0; i < section.size(); ++i)
            CurrentIssue().Sections.SectionBuffer[CurrentIssue().Sections.SectionLength - 1 + i] = uint8_t(section[i]);
        CurrentIssue().Sections.SectionLength = uint16_t(CurrentIssue().Sections.SectionLength - 1 + section.size());
        IndexStringTable(CurrentIssue(), 1);
    }
};

TEST_F(DiagramTest, LabelsBecomeAGridOfThirtyNineItems)
{
    UseDiagramStrings();
    ASSERT_EQ(GetMessage(int16_t(CurrentIssue().Messages.FixedMessageCount + 20)), "\x0E" "Parte\x11");
    StartLinkRows();
    LabelledDiagram();
    EXPECT_EQ(Page.Selection.Kind, GridKind);
    EXPECT_EQ(Page.Selection.Total(), 39);
    EXPECT_EQ(Page.Selection.Selected, 1);
    EXPECT_EQ(KeyBarShown, 0);
    // Left labels end at the left, right labels at the right of the screen.
    EXPECT_LT(LinkRow(1).Left, 20);
    EXPECT_GT(LinkRow(21).Right, 600);
    // Each label's line ends on its target point.
    const DiagramTargets& p = DiagramPoints;
    EXPECT_EQ(Pixel(p.LX[0], p.LY[0]), 12);
    EXPECT_EQ(Pixel(p.RX[18], p.RY[18]), 12);
}

// Labels of unequal lengths, as the sample's: no leader crosses another label's text, the
// rows of labels keep apart, and the lowest label stays above the key bar, on every screen.
TEST_F(DiagramTest, LabelsAndLeadersNeverOverlap)
{
    struct Case { AdapterKind Adapter; int Mode; };
    for (const Case& c : {Case{AdapterKind::Vga, VgaLo}, Case{AdapterKind::Vga, VgaHi}, Case{AdapterKind::Ega, 1},
                          Case{AdapterKind::Cga, 0}}) {
        Start(c.Adapter, c.Mode);
        SCOPED_TRACE(ScreenMetrics.MaxY);
        UseDiagramStrings(true);
        StartLinkRows();
        LabelledDiagram();
        ASSERT_EQ(Page.Selection.Total(), 39);
        const int glyphRows = IsShortScreen() ? 6 : 8;
        for (int i = 1; i <= Page.Selection.Total(); ++i) {
            const int top = LinkRow(i).Top;
            if (!IsTwoColour()) {
                EXPECT_EQ(CountColour(LinkRow(i).Left + 1, top, LinkRow(i).Right - 1, top + glyphRows - 1, 12), 0)
                    << "a leader crosses label " << i;
            }
            if (i != 1 && i != 21) {
                EXPECT_GE(top, LinkRow(i - 1).Top + glyphRows + 1) << "label " << i << " touches the one above";
            }
            EXPECT_LT(top + glyphRows, ScreenMetrics.MaxY - ScreenMetrics.BarHeight) << "label " << i;
        }
    }
}

TEST_F(DiagramTest, OnA480LineScreenTheDiagramMovesDownUnscaled)
{
    Start(AdapterKind::Vga, VgaHi);
    UseDiagramStrings();
    StartLinkRows();
    LabelledDiagram();
    const DiagramTargets& p = DiagramPoints;
    EXPECT_EQ(Pixel(p.LX[0], p.LY[0] + 65), 12);
    EXPECT_EQ(Pixel(p.RX[5], p.RY[5] + 65), 12);
    EXPECT_GE(LinkRow(1).Top, PageTop + 65);
}

TEST_F(DiagramTest, OnCgaTheTargetsAreScaled)
{
    Start(AdapterKind::Cga);
    UseDiagramStrings();
    StartLinkRows();
    SetColor(1);
    LabelledDiagram();
    const DiagramTargets& p = DiagramPoints;
    const double ratio = ScreenMetrics.MaxY / 349.0;
    // Lines are drawn in colour 0 on the two-colour screen, over the bar cleared below.
    EXPECT_EQ(Pixel(p.LX[3], int(std::lround(p.LY[3] * ratio))), 0);
}

TEST_F(ChartsTest, KaleidoscopeStaysInsideItsRadius)
{
    const int16_t x0 = 320, y0 = 175, R = 60;
    Kaleidoscope(x0, y0, 6, R, 0.3, 1.0);
    int changed = 0, outside = 0;
    for (int y = 0; y <= ScreenMetrics.MaxY; ++y)
        for (int x = 0; x <= ScreenMetrics.MaxX; ++x)
            if (Pixel(x, y) != 0) {
                ++changed;
                outside += std::hypot(x - x0, y - y0) > R + 2;
            }
    EXPECT_GT(changed, 1000);
    EXPECT_EQ(outside, 0);
}

TEST_F(ChartsTest, KaleidoscopeStopsForAWaitingKey)
{
    TypeKeys("x");
    Kaleidoscope(320, 175, 6, 60, 0.3, 1.0);
    EXPECT_EQ(CountColour(0, 0, ScreenMetrics.MaxX, ScreenMetrics.MaxY, 0),
              (ScreenMetrics.MaxX + 1) * (ScreenMetrics.MaxY + 1));
    EXPECT_EQ(KeysInBuffer(), 1);   // looked at, not taken
}

TEST_F(ChartsTest, IndexPanelWithAKeyWaitingDrawsAtOnceAndTakesTheKey)
{
    std::vector<std::string> texts;
    for (int i = 1; i <= 30; ++i)
        texts.push_back("Entrada " + std::to_string(i));
    UseMessages(texts);
    ColumnX = 176;
    TypeKeys(" ");
    const uint32_t before = Video.Colours[5];
    SelectFont(2, 0, 0);
    IndexPanel(0, 192, PageTop, 288, 1);
    EXPECT_EQ(KeysInBuffer(), 0);
    EXPECT_NE(Video.Colours[5], before);
    EXPECT_EQ(Video.Colours[5] >> 16, 0u);   // no red: a dark cyan
    // The panel: black surround, frame filled in colour 3, white and light cyan texts.
    EXPECT_EQ(Pixel(192 - 24, PageTop + 100), 0);
    EXPECT_GT(CountColour(192, PageTop + 10, 480, ScreenMetrics.MaxY - PageTop - 10, 3), 20000);
    EXPECT_GT(CountColour(192, PageTop, 480, ScreenMetrics.MaxY - PageTop, 15), 50);
    EXPECT_GT(CountColour(192, PageTop, 480, ScreenMetrics.MaxY - PageTop, 11), 200);
    // The pointer at the left of the panel, in red.
    EXPECT_GT(CountColour(192 - 45, PageTop + 237, 192 - 20, PageTop + 237 + 48, 12), 50);
    EXPECT_EQ(CurrentFont, 2);
    EXPECT_EQ(GetColor(), ColourScheme.Ink);
}

TEST_F(ChartsTest, IndexPanelOutsideTheShownQuarterDrawsNothing)
{
    ZoomView = true;
    PageZoomable = true;
    ZoomColumn = 1;
    TypeKeys(" ");
    IndexPanel(0, 192, PageTop, 288, 1);
    EXPECT_EQ(KeysInBuffer(), 1);
    EXPECT_EQ(CountColour(0, 0, ScreenMetrics.MaxX, ScreenMetrics.MaxY, 0),
              (ScreenMetrics.MaxX + 1) * (ScreenMetrics.MaxY + 1));
}

}  // namespace
