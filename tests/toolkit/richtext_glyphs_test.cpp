// Bitmap glyphs in every style and design, box-drawing characters, the line-drawn
// symbols and the flag pictograms, pixel by pixel.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "toolkit/flags.h"
#include "screen_testutil.h"
#include "toolkit/glyphdata.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Both corners are inclusive, and the defaults cover 640 x 350 pixels. A set comparison on the
// result therefore catches stray pixels as well as missing ones. Tests on the 200-line screen pass
// their own lower bound.
PixelSet PixelsOf(int colour, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 349)
{
    PixelSet out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (Pixel(x, y) == colour)
                out.insert({x, y});
    return out;
}

// The set bits of a row-wise glyph placed at (x, y).
PixelSet RowGlyph(const uint8_t* table, int rows, uint8_t ch, int x, int y)
{
    PixelSet out;
    // The tables begin at character 32 and hold `rows` bytes per glyph, so 'A' (65) in an 8-row
    // table starts at byte 33 * 8 = 264. A character below 32 would index before the table. Bit
    // 0x80 is the leftmost column.
    const uint8_t* g = table + (ch - 32) * rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 8; ++c)
            if (g[r] & (0x80 >> c))
                out.insert({x + c, y + r});
    return out;
}

// Both ends are inclusive: 100 to 108 gives nine pixels. Pixels already in the set are absorbed,
// so crossing lines need no special care.
void AddRow(PixelSet& s, int x1, int x2, int y)
{
    for (int x = x1; x <= x2; ++x)
        s.insert({x, y});
}
void AddColumn(PixelSet& s, int x, int y1, int y2)
{
    for (int y = y1; y <= y2; ++y)
        s.insert({x, y});
}

// Each test begins on a VGA screen with colour 15. Tests that switch adapter call StartScreen
// again and set the drawing colour anew.
class Glyphs : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga);
        SetColor(15);
    }
    void TearDown() override { StopScreen(); }
};

// Rows is both the glyph height and the bytes per glyph in Table, so a wrong value makes RowGlyph
// pick the wrong character's bytes.
struct DesignCase {
    int16_t Font;
    const uint8_t* Table;
    int Rows;
};

TEST_F(Glyphs, PlainGlyphsComeFromTheirDesign)
{
    const DesignCase cases[] = {
        {0, Glyphs8x8, 8}, {3, Glyphs8x8Second, 8}, {7, Glyphs8x14, 14},
        {10, Glyphs8x10, 10}, {11, Glyphs8x13, 13}, {12, Glyphs8x18, 18},
    };
    for (const DesignCase& c : cases)
        for (uint8_t ch : {uint8_t('A'), uint8_t('g'), uint8_t('5'), uint8_t(164)}) {
            // PixelsOf scans the whole screen, so the previous glyph has to go before the next
            // comparison.
            ClearDevice();
            DrawGlyph(100, 50, ch, c.Font, 0);
            EXPECT_EQ(PixelsOf(15), RowGlyph(c.Table, c.Rows, ch, 100, 50)) << c.Font << " " << int(ch);
        }
}

TEST_F(Glyphs, SlantedStyleShiftsRowsLeftGoingDown)
{
    DrawGlyph(100, 50, 'H', 0, 1);
    PixelSet want;
    // The glyph is taken at the origin so that y is the row number. Integer division moves two
    // rows at a time: rows 0 and 1 shift right by 4, rows 2 and 3 by 3, and rows 6 and 7 by 1.
    for (const auto& [x, y] : RowGlyph(Glyphs8x8, 8, 'H', 0, 0))
        want.insert({100 + x - y / 2 + 4, 50 + y});
    EXPECT_EQ(PixelsOf(15), want);
}

TEST_F(Glyphs, ShadowStylesOnColourAndMonochrome)
{
    ColourScheme.HighlightFill = 6;
    const PixelSet glyph = RowGlyph(Glyphs8x14, 14, 'W', 100, 50);
    // Dx and Dy give the shadow's direction. Each direction has an even style with one shadow copy
    // and an odd style with a second copy at twice the distance: under style 23 a glyph pixel at
    // (100, 50) casts on (101, 51) and (102, 52).
    struct Direction { int Style, Dx, Dy; };
    for (const Direction& d : {Direction{16, -1, -1}, Direction{17, -1, -1}, Direction{18, 1, -1},
                               Direction{19, 1, -1}, Direction{20, -1, 1}, Direction{21, -1, 1},
                               Direction{22, 1, 1}, Direction{23, 1, 1}}) {
        ClearDevice();
        DrawGlyph(100, 50, 'W', 7, static_cast<int16_t>(d.Style));
        PixelSet shadow;
        for (const auto& [x, y] : glyph) {
            shadow.insert({x + d.Dx, y + d.Dy});
            if (d.Style & 1)
                shadow.insert({x + 2 * d.Dx, y + 2 * d.Dy});
        }
        // The glyph lies on top of its shadow, so shared pixels are expected in colour 15 and not
        // in colour 6.
        for (const auto& p : glyph)
            shadow.erase(p);
        EXPECT_EQ(PixelsOf(15), glyph) << d.Style;
        EXPECT_EQ(PixelsOf(6), shadow) << d.Style;
    }
    StartScreen(AdapterKind::Hercules);
    // On the monochrome adapter style 23 must add no shadow pixels in the drawing colour, so the
    // plain glyph is the whole expectation.
    SetColor(1);
    DrawGlyph(100, 50, 'W', 7, 23);
    EXPECT_EQ(PixelsOf(1), RowGlyph(Glyphs8x14, 14, 'W', 100, 50));
}

TEST_F(Glyphs, OtherStylesAndBlanksDrawNothing)
{
    DrawGlyph(100, 50, 'A', 0, 5);
    DrawGlyph(100, 50, 'A', 0, 24);
    DrawGlyph(120, 50, 219, 0, 0);
    DrawGlyph(140, 50, 255, 0, 0);
    DrawGlyph(160, 50, 200, 3, 0);     // beyond the second 8 x 8 design
    DrawGlyph(180, 50, 'A', 14, 0);    // no such font
    EXPECT_TRUE(PixelsOf(15).empty());
}

TEST_F(Glyphs, HorizontalRuleCharacterJoinsAcrossCells)
{
    // Row counts down from the y passed to DrawGlyph. A length of 9 runs one pixel past the eight
    // glyph columns, here to x = 108, where a neighbour 8 pixels on would start; font 6 stops at
    // 107.
    struct Case { int16_t Font; int Row; int Length; };
    for (const Case& c : {Case{3, 3, 9}, Case{10, 4, 9}, Case{11, 7, 9}, Case{12, 10, 9}, Case{6, 3, 8}}) {
        ClearDevice();
        DrawGlyph(100, 50, 196, c.Font, 0);
        PixelSet want;
        AddRow(want, 100, 100 + c.Length - 1, 50 + c.Row);
        EXPECT_EQ(PixelsOf(15), want) << c.Font;
    }
}

TEST_F(Glyphs, ColumnDesignsAndTheirSqueezedForm)
{
    PixelSet plain, squeezed;
    // This design is stored by column: five bytes per glyph, with bit 0x80 as the top row.
    const uint8_t* g = Glyphs5x8 + ('K' - 32) * 5;
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 8; ++r)
            if (g[c] & (0x80 >> r)) {
                plain.insert({100 + c, 50 + r});
                // Eight rows fold into six: rows 0 and 1 both land on 0, rows 3 and 4 both on 2,
                // and row 7 on 5. The set merges pixels that meet.
                squeezed.insert({100 + c, 50 + r - (r == 0 ? 0 : r <= 3 ? 1 : 2)});
            }
    for (int16_t font : {5, 6}) {
        ClearDevice();
        DrawGlyph(100, 50, 'K', font, 0);
        EXPECT_EQ(PixelsOf(15), plain) << font;
    }
    ClearDevice();
    DrawGlyph(100, 50, 'K', 13, 1);   // no styles in the squeezed form
    EXPECT_EQ(PixelsOf(15), squeezed);
}

TEST_F(Glyphs, DoubleWidthFontOnBothResolutions)
{
    PixelSet want;
    for (const auto& [x, y] : RowGlyph(Glyphs8x14, 14, 'M', 0, 0))
        if (y >= 1 && y <= 13) {
            want.insert({100 + 2 * x, 50 + y - 1});
            want.insert({100 + 2 * x + 1, 50 + y - 1});
        }
    DrawGlyph(100, 50, 'M', 8, 0);
    EXPECT_EQ(PixelsOf(15), want);

    StartScreen(AdapterKind::Cga);
    SetColor(1);
    want.clear();
    for (const auto& [x, y] : RowGlyph(Glyphs8x8, 8, 'M', 0, 0)) {
        // The low-resolution form doubles the 8 x 8 design and slants it after doubling: the
        // starting shift is 8, but the step is still one pixel per two rows, so row 7 shifts by 5.
        want.insert({100 + 2 * x + 8 - y / 2, 50 + y});
        want.insert({100 + 2 * x + 9 - y / 2, 50 + y});
    }
    DrawGlyph(100, 50, 'M', 8, 1);
    EXPECT_EQ(PixelsOf(1, 0, 0, 639, 199), want);
}

TEST_F(Glyphs, TelephoneIsGlyph195OfTheSmallDesign)
{
    SelectFont(2, 0, 0);
    DrawRichText(100, 50, "\xc3", 2, 0, 0);
    // DrawRichText adds the font's vertical offset to y, which DrawGlyph does not.
    EXPECT_EQ(PixelsOf(15), RowGlyph(Glyphs8x8, 8, 195, 100, 50 + FontMetrics(2).Offset));
    // Without this check a blank glyph 195 would let the comparison above pass with two empty
    // sets.
    EXPECT_FALSE(PixelsOf(15).empty());
}

TEST_F(Glyphs, BoxCharactersAreLines)
{
    // Lines run to r and y + H inclusive, one pixel beyond an 8 by H cell, so they meet the lines
    // of a cell placed 8 to the right or H below. m is the column of the vertical strokes and h
    // the row offset of the horizontal ones.
    const int x = 100, y = 50, m = x + 3, r = x + 8, H = ScreenMetrics.LineHeight, h = H / 2;
    struct Case { uint8_t Ch; PixelSet Want; };
    std::vector<Case> cases;
    auto add = [&](uint8_t ch, auto build) {
        PixelSet s;
        build(s);
        cases.push_back({ch, s});
    };
    add(179, [&](PixelSet& s) { AddColumn(s, m, y, y + H); });
    add(180, [&](PixelSet& s) { AddColumn(s, m, y, y + H); AddRow(s, x, m, y + h); });
    add(190, [&](PixelSet& s) { for (int i = 0; i <= H; ++i) AddRow(s, x, r, y + i); });
    add(191, [&](PixelSet& s) { AddRow(s, x, m, y + h); AddColumn(s, m, y + h, y + H); });
    add(192, [&](PixelSet& s) { AddRow(s, m, r, y + h); AddColumn(s, m, y, y + h); });
    add(193, [&](PixelSet& s) { AddRow(s, x, r, y + h); AddColumn(s, m, y, y + h); });
    add(194, [&](PixelSet& s) { AddRow(s, x, r, y + h); AddColumn(s, m, y + h, y + H); });
    add(195, [&](PixelSet& s) { AddColumn(s, m, y, y + H); AddRow(s, m, r, y + h); });
    add(196, [&](PixelSet& s) { AddRow(s, x, r, y + h); });
    add(197, [&](PixelSet& s) { AddColumn(s, m, y, y + H); AddRow(s, x, r, y + h); });
    add(217, [&](PixelSet& s) { AddRow(s, x, m, y + h); AddColumn(s, m, y, y + h); });
    add(218, [&](PixelSet& s) { AddRow(s, m, r, y + h); AddColumn(s, m, y + h, y + H); });
    // The half blocks are eight rows high whatever the line height; 220 starts at the middle row
    // and 223 at the top.
    add(220, [&](PixelSet& s) { for (int i = 0; i <= 7; ++i) AddRow(s, x, r, y + h + i); });
    add(223, [&](PixelSet& s) { for (int i = 0; i <= 7; ++i) AddRow(s, x, r, y + i); });
    add(200, [](PixelSet&) {});
    for (const Case& c : cases) {
        ClearDevice();
        // The current position is set away from (x, y) to show that the two are independent:
        // drawing happens at the arguments, while the position advances from 20 to 28, even for
        // 200, which draws nothing.
        MoveTo(20, 30);
        DrawBoxChar(x, y, c.Ch);
        EXPECT_EQ(PixelsOf(15), c.Want) << int(c.Ch);
        EXPECT_EQ(GetX(), 28) << int(c.Ch);
    }
    // 178 is the dotted form of the block: every row, fewer pixels.
    ClearDevice();
    DrawBoxChar(x, y, 178);
    const PixelSet dotted = PixelsOf(15);
    EXPECT_GT(dotted.size(), 0u);
    EXPECT_LT(dotted.size(), 9u * (H + 1));
    // The line style must be solid again after the dotted block, or later lines would come out
    // dotted.
    LineSettingsType line;
    GetLineSettings(&line);
    EXPECT_EQ(line.LineStyle, SolidLine);
    ClearDevice();
    DrawBoxChar(x, y, 248);
    EXPECT_EQ(Pixel(x, y + 4), 15);
    EXPECT_EQ(Pixel(x, y + 2), 0);
}

TEST_F(Glyphs, BoxCharacterThroughTheFontCode)
{
    // The literal is split because "\xc4a" would be read as one hex escape. The rule itself
    // reaches x = 108, which the "a" shares, so the comparison stops at 107.
    DrawRichText(100, 50, "\x1b\xc4" "a", 0, 0, 0);
    PixelSet want;
    AddRow(want, 100, 107, 50 + FontMetrics(0).Offset + ScreenMetrics.LineHeight / 2);
    EXPECT_EQ(PixelsOf(15, 0, 0, 107, 349), want);   // the "a" follows at 108
}

TEST_F(Glyphs, LineDrawnSymbolsOnBothResolutions)
{
    const int x = 100, y = 60, cx = x + 2;
    for (AdapterKind a : {AdapterKind::Vga, AdapterKind::Cga}) {
        StartScreen(a);
        const int colour = a == AdapterKind::Vga ? 15 : 1;
        SetColor(colour);
        const bool high = a == AdapterKind::Vga;
        // These depend on the adapter, so the expected shapes are rebuilt after each StartScreen.
        const int lh = ScreenMetrics.LineHeight, off = FontMetrics(0).Offset;
        struct Case { uint8_t Code; PixelSet Want; };
        Case cases[3];
        cases[0].Code = 254;
        for (int i = high ? 1 : 0; i <= (high ? 7 : 3); ++i)
            AddRow(cases[0].Want, cx - 3, cx + 3, y + lh - 7 + i);
        cases[1].Code = 127;
        if (high) {
            // Bars 7, 9 and 11 pixels wide sit on rows 0, 3 and 6 of a one-pixel stem, which the
            // extra pixel at row 9 lengthens. The widest bar starts at x - 3, left of the text
            // position.
            const int half[9] = {3, 0, 0, 4, 0, 0, 5, 0, 0};
            for (int i = 0; i <= 8; ++i)
                AddRow(cases[1].Want, cx - half[i], cx + half[i], y + lh - 8 + i);
            cases[1].Want.insert({cx, y + lh - 8 + 9});
        } else {
            const int half[5] = {0, 1, 2, 1, 0};
            for (int i = 0; i <= 4; ++i)
                AddRow(cases[1].Want, cx - half[i], cx + half[i], y + lh - 8 + i);
        }
        cases[2].Code = 157;
        if (high) {
            // Two triangles face each other across empty rows 3 and 4, with widths 1, 3, 5, then
            // 5, 3, 1. They hang from the font's offset, whereas the other two symbols are placed
            // from the line height.
            const int rows[6] = {0, 1, 2, 5, 6, 7}, half[6] = {0, 1, 2, 2, 1, 0};
            for (int i = 0; i < 6; ++i)
                AddRow(cases[2].Want, cx - half[i], cx + half[i], y + off + rows[i]);
        } else {
            const int rows[4] = {0, 1, 3, 4}, half[4] = {1, 0, 1, 0};
            for (int i = 0; i < 4; ++i)
                AddRow(cases[2].Want, cx - half[i], cx + half[i], y + off + rows[i]);
        }
        for (const Case& c : cases) {
            ClearDevice();
            DrawRichText(x, y, std::string(1, static_cast<char>(c.Code)), 0, 0, 0);
            EXPECT_EQ(PixelsOf(colour, 0, 0, 639, ScreenMetrics.MaxY), c.Want) << int(c.Code) << " " << high;
            EXPECT_EQ(GetX(), x + 8);   // then a space
        }
    }
}

TEST_F(Glyphs, RulesAcrossTheColumn)
{
    ColumnPixels = 200;
    DrawRichText(50, 100, "_", 0, 0, 0);
    PixelSet want;
    // The rule is ColumnPixels long from the starting x, both ends included: 201 pixels from 50 to
    // 250.
    AddRow(want, 50, 250, 100 + FontMetrics(0).Offset + ScreenMetrics.LineHeight / 2);
    EXPECT_EQ(PixelsOf(15), want);
    ClearDevice();
    DrawRichText(50, 100, "\xcd", 0, 0, 0);
    want.clear();
    const int lh = ScreenMetrics.LineHeight;
    // The double rule is placed from the line height without the font offset. Each division
    // truncates: a line height of 14 would give rows 109 and 111.
    AddRow(want, 50, 250, 100 + lh / 2 + lh / 8 + 1);
    AddRow(want, 50, 250, 100 + lh / 2 + lh / 4 + 1);
    EXPECT_EQ(PixelsOf(15), want);
}

TEST_F(Glyphs, StripedFlags)
{
    struct Case { uint8_t Selector; int Top, Middle, Bottom; };
    for (const Case& c : {Case{'1', 11, 15, 11}, Case{'B', 15, 2, 4}, Case{165, 4, 14, 4}, Case{'A', 5, 4, 14}}) {
        ClearDevice();
        // No stripe uses colour 3, so finding it still set afterwards shows that the flag restores
        // the drawing colour.
        SetColor(3);
        FlagPictogram(c.Selector, 100, 50, 20);
        for (int y = 50; y <= 58; ++y) {
            // Three stripes of three rows each; a width of 20 covers 21 columns because both ends
            // are drawn.
            const int want = y <= 52 ? c.Top : y <= 55 ? c.Middle : c.Bottom;
            EXPECT_EQ(CountColour(100, y, 120, y, want), 21) << int(c.Selector) << " row " << y;
        }
        // No stripe is colour 0, so this count proves that nothing was drawn outside the 21 x 9
        // rectangle.
        EXPECT_EQ(CountColour(0, 0, 639, 349, 0), 640 * 350 - 21 * 9);
        EXPECT_EQ(GetColor(), 3);
    }
    // Colour 5, used by the last case alone, must hold 32 of 63 in the upper two channels: 32 *
    // 255 / 63 truncates to 129, giving 0x818100.
    EXPECT_EQ(Video.Colours[5], uint32_t(32 * 255 / 63) << 16 | uint32_t(32 * 255 / 63) << 8);
}

TEST_F(Glyphs, ItalianFlagWithEmblem)
{
    // Width 21 covers 22 columns, split 8, 7 and 7; the checks sit on both sides of each stripe
    // boundary.
    FlagPictogram('4', 100, 50, 21);
    EXPECT_EQ(Pixel(100, 50), 2);
    EXPECT_EQ(Pixel(107, 50), 2);
    EXPECT_EQ(Pixel(108, 50), 15);
    EXPECT_EQ(Pixel(114, 50), 15);
    EXPECT_EQ(Pixel(115, 50), 4);
    EXPECT_EQ(Pixel(121, 58), 4);
    EXPECT_EQ(Pixel(110, 54) , 4);   // the emblem's middle row
    EXPECT_EQ(Pixel(108, 54), 4);
    EXPECT_EQ(Pixel(110, 52), 15);
    FlagPictogram('z', 200, 50, 20);
    // An unknown selector draws nothing: the 51 x 31 area around its position stays background,
    // and it begins well right of the first flag's last column, 121.
    EXPECT_EQ(CountColour(190, 40, 240, 70, 0), 51 * 31);
}

}  // namespace
