// The rich-text renderer over whole runs: justification and line ends, measuring, links,
// the font and position codes, and the codes that act on one resolution only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_testutil.h"

namespace {

using Bytes = std::string;

std::vector<uint8_t> Snapshot()
{
    return std::vector<uint8_t>(std::begin(Video.Pixels), std::end(Video.Pixels));
}

std::string DumpRows(int x1, int y1, int x2, int y2)
{
    std::string out;
    for (int y = y1; y <= y2; ++y) {
        out += '\n';
        for (int x = x1; x <= x2; ++x)
            out += "0123456789ABCDEF"[Pixel(x, y) & 15];
    }
    return out;
}

class RichText : public ::testing::Test {
protected:
    void SetUp() override { StartScreen(AdapterKind::Vga); }
    void TearDown() override { StopScreen(); }
};

// Draws the words in font 5 at exact positions: word i starts after the gaps before it.
void DrawWordsAt(int16_t x, int16_t y, const std::vector<std::string>& words, const std::vector<int>& gaps)
{
    const int16_t offset = FontMetrics(5).Offset;
    int16_t pen = x;
    for (size_t i = 0; i < words.size(); ++i) {
        for (char c : words[i]) {
            DrawGlyph(pen, y + offset, static_cast<uint8_t>(c), 5, 0);
            pen += 6;
        }
        if (i < gaps.size())
            pen += gaps[i];
    }
}

TEST_F(RichText, JustificationSpreadsTheLeftoverFromBothEnds)
{
    // Measured in font 5 (6 per byte) against a font-0 target (8 per cell): 26 bytes
    // measure 156, 22 cells are 176, so the line is 20 pixels short over 7 spaces.
    const std::vector<std::string> words = {"abcd", "efg", "hi", "jk", "lm", "no", "pq", "rs"};
    Bytes text = "\x1c" "5";
    for (size_t i = 0; i < words.size(); ++i)
        text += (i ? " " : "") + words[i];
    SetColor(15);
    SelectFont(0, 0, 0);
    DrawRichText(40, 100, text, 0, 22, 0);
    EXPECT_EQ(GetX(), 40 + 176);
    const std::vector<uint8_t> drawn = Snapshot();

    ClearDevice();
    // Extra 2 at every space (6 + 2) and one pixel more at spaces 1, 7, 2, 6, 3, 5.
    DrawWordsAt(40, 100, words, {9, 9, 9, 8, 9, 9, 9});
    EXPECT_EQ(drawn, Snapshot());
}

TEST_F(RichText, LineEndingIn249IsNeverStretched)
{
    SetColor(15);
    SelectFont(0, 0, 0);
    for (const Bytes& text : {Bytes("ab cd ef\xf9"), Bytes("ab cd e\xf9" "f")}) {
        ClearDevice();
        DrawRichText(10, 50, text, 0, 40, 0);
        const int16_t end = GetX();
        const std::vector<uint8_t> drawn = Snapshot();
        ClearDevice();
        Bytes plain = text;
        for (char& c : plain)
            if (uint8_t(c) == 249)
                c = '.';
        DrawRichText(10, 50, plain, 0, 0, 0);
        EXPECT_EQ(end, GetX());
        EXPECT_EQ(drawn, Snapshot());
    }
}

TEST_F(RichText, LineEndingIn255GetsOnlyTheLeftoverPixels)
{
    // 12 visible bytes in font 5 measure 72; 10 cells of font 0 are 80: 8 short over 3
    // spaces, which would be extra 2 with 2 left over.
    SetColor(15);
    SelectFont(0, 0, 0);
    DrawRichText(10, 50, "\x1c" "5ab cd ef gh\xff", 0, 10, 0);
    EXPECT_EQ(GetX(), 10 + 8 * 6 + 3 * 6 + 2 + 6);
    const std::vector<uint8_t> drawn = Snapshot();
    ClearDevice();
    DrawWordsAt(10, 50, {"ab", "cd", "ef", "gh"}, {7, 6, 7});
    EXPECT_EQ(drawn, Snapshot());
}

TEST_F(RichText, WidthsAboveFiveHundredAreNotJustified)
{
    SetColor(15);
    SelectFont(0, 0, 0);
    DrawRichText(10, 50, "ab cd ef", 0, 505, 0);
    EXPECT_EQ(GetX(), 10 + 8 * 8);
    DrawRichText(10, 80, "ab cd ef", 0, 0, 0);
    EXPECT_EQ(GetX(), 10 + 8 * 8);
    DrawRichText(10, 110, "ab cd ef", 0, 12, 0);
    EXPECT_EQ(GetX(), 10 + 12 * 8);
}

TEST_F(RichText, WidthOfBitmapRunsAndSkippedCodes)
{
    struct Case { int16_t Font; Bytes Text; int16_t Width; };
    const Case cases[] = {
        {5, "abc", 18},
        {8, "abc", 48},
        {13, "abc", 18},
        {0, "\x1b" "7ab", 16},
        {0, "\x0e" "12ab\x11", 32},
        {0, "\x02" "12.ab", 16},
        {0, "\xe0" "4ab\xe1", 16},
        {0, "\xe2" "4ab\xe1", 16},
        {0, "\xe4" "4ab\xe1", 16},
        {0, "\xe8" "4ab\xe1", 16},
        {0, "\xda" "La12345ab", 64},
        {0, "\x9e" "3x\xcc\xce" "y\xcf", 16},
        {7, "abc", 24},
    };
    for (const Case& c : cases) {
        SelectFont(c.Font, 0, 0);
        EXPECT_EQ(RichTextWidth(c.Text), c.Width) << c.Font << " " << c.Text;
    }
}

TEST_F(RichText, SmallStrokedFontIsMeasuredAtNinetyFivePercent)
{
    SelectFont(2, 0, 0);
    const int16_t full = TextWidth("Hola mundo");
    EXPECT_EQ(RichTextWidth("Hola\x10 mundo\x11"), full * 95 / 100);
    SelectFont(4, 0, 0);
    EXPECT_EQ(RichTextWidth("Hola mundo"), TextWidth("Hola mundo"));
}

TEST_F(RichText, JustifiedSmallFontLinesEndAtTheirTarget)
{
    // Body text lines of 32 characters stretched over 32 cells of 8 pixels: the 95 % measure
    // has to match what the small font draws at the body size.
    const char* lines[] = {
        "muestras muy deprisa y enviar al", "Sound Blaster o una Sound Source",
        "En el directorio del programa, o", "para escribir cartas, llevar las",
        "que se ve: la CGA da dos colores", "bit a bit, si lo que sigue es un",
        "las naves no existen, las dibuja", "estrella, el escudo y la cruz se",
    };
    SetColor(15);
    for (const char* line : lines) {
        SelectFont(2, 0, 0);
        DrawRichText(40, 100, line, 2, 32, 0);
        EXPECT_NEAR(GetX(), 40 + 32 * 8, 2) << line;
    }
}

// A link to a negative page draws its sign and first digit as blanks that justification
// does not widen: the line still ends at its target.
TEST_F(RichText, JustifiedLineWithANegativeLinkEndsAtItsTarget)
{
    SetColor(15);
    for (int16_t font : {0, 2}) {
        SelectFont(font, 0, 0);
        const int16_t cell = FontMetrics(font).Advance;
        DrawRichText(40, 100, "en la \x0e-12 lista\x11 de las cosas", font, 32, 0);
        EXPECT_NEAR(GetX(), 40 + 32 * cell, 2) << font;
    }
}

struct WideLineCase {
    int16_t Width;   // cells of 8 pixels
    int16_t Space;   // the step of each of the 3 spaces
};

TEST_F(RichText, LinesWiderThanTheirTargetKeepHalfOfEachSpace)
{
    // "ab cd ef gh" in font 0 measures 88 pixels.
    const WideLineCase cases[] = {
        {11, 8},   // fits: no extra
        {10, 6},   // 8 too wide: extra -8 div 3 = -2, the leftover is not taken back
        {7, 4},    // 32 too wide would be -10 a space: held at half the advance
        {1, 4},
    };
    SetColor(15);
    SelectFont(0, 0, 0);
    for (const WideLineCase& c : cases) {
        DrawRichText(10, 50, "ab cd ef gh", 0, c.Width, 0);
        EXPECT_EQ(GetX(), 10 + 8 * 8 + 3 * c.Space) << c.Width;
    }
}

TEST_F(RichText, EnlargedLinesEndAtTheirTarget)
{
    // The enlarged view fits a run to 32 letters "a" of the triplex and stretches it over
    // 32 steps of 17 pixels: the two agree, so a run that needs no narrowing ends exactly
    // there. A narrowed run is drawn up to a pixel a character short of what it measures.
    struct Case { Bytes Line; bool Narrowed; };
    const Case cases[] = {
        {"\xdb\xdb\xdb" "Hace diez a\xa4os un ordenador", false},
        {"dos columnas de texto justificado", false},
        {"\xdb\xdb\xdb" "Algunas banderas caben en una", true},
        {"siempre apunta en direcci\xa2n contraria", true},
    };
    const int target = 70 + 32 * 17;
    SetColor(15);
    for (const Case& c : cases) {
        DrawRichText(70, 60, c.Line, FittedTriplex, 0, 0);
        const int16_t natural = GetX();
        DrawRichText(70, 60, c.Line, FittedTriplex, 32, 0);
        EXPECT_EQ(natural > target, c.Narrowed) << c.Line;
        if (c.Narrowed) {
            EXPECT_LE(GetX(), target) << c.Line;
            EXPECT_GE(GetX(), target - int(c.Line.size())) << c.Line;
        } else {
            EXPECT_EQ(GetX(), target) << c.Line;
        }
    }
}

TEST_F(RichText, NegativeLinkHidesItsSignAndFirstDigit)
{
    SetColor(15);
    SelectFont(0, 0, 0);
    DrawRichText(100, 60, "\x0e-1abc\x11", 0, 0, 0);
    EXPECT_EQ(NextLinkRow(), 2);
    EXPECT_EQ(LinkRow(1).Target, -1);
    EXPECT_EQ(LinkRow(1).Left, 100);
    EXPECT_EQ(LinkRow(1).Right, 100 + 5 * 8);
    EXPECT_EQ(LinkRow(1).Top, 60 + 9);
    EXPECT_EQ(LinkRow(1).Bottom, 60 + 9 + 8 + 1);   // the 8 rows of the font, one below
    const std::vector<uint8_t> drawn = Snapshot();
    ClearDevice();
    SetColor(15);
    DrawRichText(100, 60, "  abc", 0, 0, 0);
    EXPECT_EQ(drawn, Snapshot());
}

TEST_F(RichText, PositiveLinkKeepsItsDigitsAsText)
{
    SelectFont(2, 0, 0);
    DrawRichText(10, 60, "\x0e" "123 x\x11", 2, 0, 0);
    EXPECT_EQ(LinkRow(1).Target, 123);
    EXPECT_EQ(LinkRow(1).Top, 60 + FontMetrics(2).Offset + 2);
    EXPECT_GT(LinkRow(1).Right, LinkRow(1).Left);
    SelectFont(0, 0, 0);
    DrawRichText(10, 90, "\x0e" "0ab\x11", 0, 0, 0);
    EXPECT_EQ(LinkRow(2).Target, 0);   // no target without a leading digit 1..9
}

TEST_F(RichText, LinkTableStopsAtItsLastRow)
{
    SelectFont(0, 0, 0);
    for (int i = 1; i <= 50; ++i)
        DrawRichText(static_cast<int16_t>(i), 60, "\x0e" + std::to_string(i) + "\x11", 0, 0, 0);
    EXPECT_EQ(NextLinkRow(), LinkRows);
    EXPECT_EQ(LinkRow(44).Target, 44);
    EXPECT_EQ(LinkRow(45).Target, 50);
    EXPECT_EQ(LinkRow(45).Left, 50);
    const ItemSelection items = StartLinkSelection(50, 1);
    EXPECT_EQ(items.Total(), 44);
    EXPECT_EQ(items.Selected, 1);
    EXPECT_EQ(items.Kind, 1);
}

TEST_F(RichText, TallFontCodeDrawsTheSmallFontOnTwoHundredLines)
{
    StartScreen(AdapterKind::Cga);
    SetColor(1);
    SelectFont(2, 0, 0);
    DrawRichText(10, 50, "\x1c" "7AB", 2, 0, 0);
    EXPECT_EQ(CurrentFont, 0);
    const std::vector<uint8_t> drawn = Snapshot();
    ClearDevice();
    SelectFont(0, 0, 0);
    DrawRichText(10, 50, "AB", 0, 0, 0);
    EXPECT_EQ(drawn, Snapshot());
}

struct MoveCase {
    uint8_t Code;
    int16_t OnTwoHundred, OnThreeFifty;
};

TEST_F(RichText, VerticalNudgesBelongToOneResolution)
{
    const MoveCase cases[] = {{202, 0, -3}, {203, 0, 3}, {242, -2, 0}, {243, 2, 0}, {7, -1, -1}, {8, 1, 1}};
    for (AdapterKind a : {AdapterKind::Cga, AdapterKind::Ega}) {
        StartScreen(a);
        for (const MoveCase& c : cases) {
            DrawRichText(30, 60, Bytes(1, static_cast<char>(c.Code)), 0, 0, 0);
            EXPECT_EQ(GetY(), 60 + (a == AdapterKind::Cga ? c.OnTwoHundred : c.OnThreeFifty)) << int(c.Code);
            EXPECT_EQ(GetX(), 30);
        }
    }
}

TEST_F(RichText, Code158AloneIsACharacter)
{
    SetColor(15);
    ColourScheme.HighlightFill = 16;
    DrawRichText(10, 40, "\x9e", 0, 0, 0);
    EXPECT_EQ(ColourScheme.HighlightFill, 16);
    EXPECT_EQ(GetX(), 18);
    const std::vector<uint8_t> drawn = Snapshot();
    ClearDevice();
    DrawGlyph(10, 40 + FontMetrics(0).Offset, 158, 0, 0);
    EXPECT_EQ(drawn, Snapshot());

    ClearDevice();
    DrawRichText(10, 40, "\x9e" "5", 0, 0, 0);
    EXPECT_EQ(ColourScheme.HighlightFill, 5);
    EXPECT_EQ(GetX(), 10);
    EXPECT_EQ(CountColour(0, 0, 639, 349, 15), 0);
}

TEST_F(RichText, ColourCodesUseTheSetInForceAndEmphasisEndResetsToInk)
{
    for (int code = 18; code <= 25; ++code) {
        DrawRichText(0, 40, Bytes(1, static_cast<char>(code)), 0, 0, 0);
        EXPECT_EQ(GetColor(), ColourCodeTable[0][code - 18]);
        DrawRichText(0, 40, Bytes("\x1e") + static_cast<char>(code), 0, 0, 0);
        EXPECT_EQ(GetColor(), ColourCodeTable[1][code - 18]);
    }
    DrawRichText(0, 40, "\x14" "a\x11", 0, 0, 0);
    EXPECT_EQ(GetColor(), ColourScheme.Ink);
    StartScreen(AdapterKind::Hercules);
    SetColor(1);
    DrawRichText(0, 40, "\x14", 0, 0, 0);
    EXPECT_EQ(GetColor(), 1);
}

// A search hit (204, 206 .. 207) in the body font on light paper: yellow on the panel fill,
// underlined under its own letters and inside its own line; the text after it is plain.
TEST_F(RichText, SearchHitStandsOnThePanelFillUnderlinedInItsLine)
{
    SetFillStyle(SolidFill, 7);
    Bar(0, 0, ScreenMetrics.MaxX, ScreenMetrics.MaxY);
    SetColor(ColourScheme.Ink);
    SelectFont(2, 0, 0);
    const int16_t y = 100, lh = ScreenMetrics.LineHeight;
    DrawRichText(40, y, "\xcc\xce" "disco\xcf" " duro", 2, 0, 0);
    SelectFont(2, 0, 0);
    const int16_t hitEnd = int16_t(40 + TextWidth("disco"));
    EXPECT_GT(CountColour(40, y, hitEnd - 1, y + lh - 1, ColourScheme.PanelFill), 0);
    EXPECT_GT(CountColour(40, y, hitEnd - 1, y + lh - 1, 14), 0);
    EXPECT_EQ(CountColour(hitEnd + 8, y, hitEnd + 60, y + lh, ColourScheme.PanelFill), 0);
    EXPECT_EQ(CountColour(0, y + lh + 1, ScreenMetrics.MaxX, y + 2 * lh, 14), 0);
    EXPECT_EQ(CountColour(0, y + lh + 1, ScreenMetrics.MaxX, y + 2 * lh, ColourScheme.PanelFill), 0);
    // The underline: a row of yellow as wide as the word, not beyond it.
    int underline = -1;
    for (int row = y; row < y + lh + 1; ++row)
        if (CountColour(40, row, hitEnd, row, 14) >= TextWidth("disco") - 2)
            underline = row;
    EXPECT_GE(underline, 0);
    EXPECT_EQ(CountColour(hitEnd + 2, underline, hitEnd + 60, underline, 14), 0);
}

TEST_F(RichText, MarkedTextRemembersTheColourForUnderlineOff)
{
    SetColor(3);
    DrawRichText(0, 40, "\xcc" "a", 0, 0, 0);
    EXPECT_EQ(GetColor(), 14);
    SetColor(3);
    DrawRichText(0, 40, "\x15\xcc" "a\xce" "b\xcf", 0, 0, 0);
    EXPECT_EQ(GetColor(), ColourCodeTable[0][21 - 18]);   // the colour noted by 204
    SetColor(3);
    DrawRichText(0, 40, "\x15" "a\xcf", 0, 0, 0);
    EXPECT_EQ(GetColor(), 3);    // back to the colour at the start of the run
}

TEST_F(RichText, UnderlineOfABitmapFont)
{
    SetColor(15);
    DrawRichText(100, 50, "\xce" "ab\xcf" "c", 0, 0, 0);
    const int uy = 50 + ScreenMetrics.LineHeight + 2;
    EXPECT_EQ(CountColour(100, uy, 116, uy, 15), 17);
    EXPECT_EQ(CountColour(117, uy, 130, uy, 15), 0);
}

// Fonts 4 and 5 in page text: the underline lies just under the letters, neither above
// them nor down in the next line.
TEST_F(RichText, UnderlineOfTheSmallFontsInPageText)
{
    for (int16_t font : {4, 5}) {
        ClearDevice();
        SetColor(15);
        SelectFont(font, 0, 0);
        DrawRichText(100, 50, "\xce" "ABE\xcf", font, 0, 0);
        int lowestLetter = -1, underline = -1;
        for (int y = 40; y < 50 + 2 * ScreenMetrics.LineHeight; ++y) {
            const int lit = CountColour(100, y, 140, y, 15);
            if (lit > 15)
                underline = y;
            else if (lit > 0)
                lowestLetter = y;
        }
        ASSERT_GE(underline, 0) << font;
        EXPECT_GT(underline, lowestLetter) << font;
        EXPECT_LE(underline, lowestLetter + 2) << font;
    }
}

TEST_F(RichText, FontCodesSwitchAndReturn)
{
    BodyFont = 10;
    SelectFont(0, 0, 0);
    DrawRichText(0, 40, "\x1b" "5a", 0, 0, 0);
    EXPECT_EQ(CurrentFont, 5);
    EXPECT_EQ(GetX(), 6);
    DrawRichText(0, 40, "\x1b" "3a\x1bxa\x1bnb", 0, 0, 0);
    EXPECT_EQ(CurrentFont, 10);
    DrawRichText(0, 40, "\x1b" "Ea", 0, 0, 0);
    EXPECT_EQ(CurrentFont, 11);
    DrawRichText(0, 40, "\x1b" "9a", 0, 0, 0);
    EXPECT_EQ(CurrentFont, 7);
    ZoomView = true;
    PageZoomable = true;
    DrawRichText(0, 40, "\x1b" "5a", 0, 0, 0);
    EXPECT_EQ(CurrentFont, 7);
}

TEST_F(RichText, CentredTextSelectsItsLeadingFontAndRestoresTheOldOne)
{
    SetColor(15);
    SelectFont(2, 0, 0);
    DrawCentredText("\x1b" "aabcd", 1, 40, 320);
    EXPECT_EQ(CurrentFont, 2);
    TextSettingsType t;
    GetTextSettings(&t);
    EXPECT_EQ(t.Font, SmallFont);
    // Four font-10 glyphs centred on 320: 304 .. 335, one line below y 40.
    const int y = 40 + ScreenMetrics.LineHeight + FontMetrics(10).Offset;
    EXPECT_GT(CountColour(304, y, 335, y + 9, 15), 0);
    EXPECT_EQ(CountColour(0, 0, 303, 349, 15), 0);
    EXPECT_EQ(CountColour(337, 0, 639, 349, 15), 0);
}

TEST_F(RichText, BoxedRunFillsBehindItsText)
{
    SetColor(15);
    SelectFont(0, 0, 0);
    DrawRichText(50, 100, "\xe0" "4ab\xe1" "c", 0, 0, 0);
    const int16_t offset = FontMetrics(0).Offset;
    const int top = 100 + offset - 2, bottom = 100 + offset + 8 + 2;
    EXPECT_EQ(CountColour(50, top, 66, bottom, 4) + CountColour(50, top, 66, bottom, 15), 17 * (bottom - top + 1))
        << DumpRows(50, top, 66, bottom);
    EXPECT_EQ(CountColour(67, 0, 639, 349, 4), 0);
    EXPECT_EQ(GetX(), 50 + 3 * 8);
    FillSettingsType fill;
    GetFillSettings(&fill);
    EXPECT_EQ(fill.Color, ColourScheme.PanelFill);
}

TEST_F(RichText, MonochromeFlagCodeLeavesABlank)
{
    StartScreen(AdapterKind::Hercules);
    SetColor(1);
    DrawRichText(10, 50, "\x03" "1a", 0, 0, 0);
    EXPECT_EQ(GetX(), 10 + 16);
    StartScreen(AdapterKind::Vga);
    DrawRichText(10, 50, "\x03" "1a", 0, 0, 0);
    EXPECT_EQ(GetX(), 10 + 20 + 8);
    EXPECT_EQ(Pixel(10, 50 + 9 + 1), 11);
    EXPECT_EQ(Pixel(10, 50 + 9 + 4), 15);
    EXPECT_EQ(GetColor(), ColourScheme.Ink);
}

TEST_F(RichText, FittedTriplexNarrowsToTheWidth)
{
    SetColor(15);
    DrawRichText(10, 100, "Titular largo", FittedTriplex, 10, 0);
    TextSettingsType t;
    GetTextSettings(&t);
    EXPECT_EQ(t.Font, TriplexFont);
    // The size is back to the user size of the body text afterwards.
    SetTextStyle(SmallFont, 0, 0);
    const int16_t after = TextHeight("T");
    SetUserCharSize(ScreenMetrics.FontMultX, 10, ScreenMetrics.FontMultY, 10);
    EXPECT_EQ(after, TextHeight("T"));
}

}  // namespace
