// Text: stroked-font registration and validation, metrics at the standard and user
// sizes, justification in both directions, the current position, the default font.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graph_testutil.h"

namespace {

// One pen step in font units, with y counted up from the baseline. The glyph lists hold just ops 1
// and 2, because MakeTestFont writes the end mark itself.
struct Stroke {
    int Op;  // 0 end, 1 move, 2 draw
    int X, Y;
};

struct TestGlyph {
    char Ch;
    int Width;
    std::vector<Stroke> Strokes;
};

// Stores v low byte first, so 0x80 becomes 80 00. Both bytes must already exist in out, as nothing
// is appended here.
void PutWord(std::vector<uint8_t>& out, size_t at, int v)
{
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A small font in the stroked-font file layout: characters 32..90, capitals 10 high,
// descender 3; T, I and L have strokes, the others are empty 5 wide, space 6 wide.
std::vector<uint8_t> MakeTestFont()
{
    const std::vector<TestGlyph> glyphs = {
        {' ', 6, {}},
        {'T', 10, {{1, 0, 10}, {2, 10, 10}, {1, 5, 10}, {2, 5, 0}}},
        {'I', 4, {{1, 2, 0}, {2, 2, 10}}},
        {'L', 8, {{1, 1, 10}, {2, 1, 0}, {2, 7, 0}}},
    };
    // 59 characters from 32 end at 90, the letter Z.
    const int first = 32, count = 59;
    // The literal is split after the second \x08 because the B of BGI is itself a hex digit and
    // would be read as part of the escape. The closing 0x1A ends the text, and the header fields
    // follow directly behind it.
    std::string text = "PK\x08\x08" "BGI Stroked Font V1.1 - test font\x1A";
    std::vector<uint8_t> out(text.begin(), text.end());
    const size_t headerAt = out.size();
    // Behind the text area come 16 header bytes, then 2 offset bytes and 1 width byte per
    // character: 128 + 16 + 177 = 321. The zero fill also supplies the high bytes of header words
    // whose low byte alone is set below.
    out.resize(0x80 + 16 + 3 * count, 0);
    PutWord(out, headerAt, 0x80);
    std::memcpy(&out[headerAt + 2], "LITT", 4);
    out[headerAt + 8] = 1;
    out[headerAt + 10] = 1;
    // Valid until out grows again. The insert at the end may move the storage, so header bytes
    // must be written through h before it.
    uint8_t* h = &out[0x80];
    h[0] = '+';
    h[1] = count;
    h[4] = first;
    // Start of the strokes counted from 0x80: 16 + 177 = 193, which still fits one byte.
    h[5] = 16 + 3 * count;
    h[8] = 10;
    h[9] = 0;
    // The descender is a signed byte, so -3 is stored as 0xFD.
    h[10] = static_cast<uint8_t>(-3);
    std::vector<uint8_t> strokes;
    for (int i = 0; i < count; ++i) {
        const TestGlyph* glyph = nullptr;
        for (const TestGlyph& g : glyphs)
            if (g.Ch == first + i)
                glyph = &g;
        // Taken before this character's strokes are appended, so it is the offset from the start
        // of the stroke data. The space has offset 0 and the character after it offset 2, past the
        // space's end mark.
        PutWord(out, 0x80 + 16 + 2 * i, static_cast<int>(strokes.size()));
        out[0x80 + 16 + 2 * count + i] = static_cast<uint8_t>(glyph ? glyph->Width : 5);
        if (glyph)
            for (const Stroke& s : glyph->Strokes) {
                // Coordinates take 7 bits each, and the two high bits carry the op: both set for a
                // draw, the first alone for a move. For T the move to (0,10) gives 80 0A and the
                // draw to (10,10) gives 8A 8A.
                strokes.push_back(static_cast<uint8_t>(0x80 | (s.X & 0x7F)));
                strokes.push_back(static_cast<uint8_t>((s.Op == 2 ? 0x80 : 0) | (s.Y & 0x7F)));
            }
        // Two zero bytes end each character, including the empty ones.
        strokes.push_back(0);
        strokes.push_back(0);
    }
    out.insert(out.end(), strokes.begin(), strokes.end());
    // Can be filled in only now, since the size covers everything from 0x80 on, strokes included:
    // 193 + 136 = 329.
    PutWord(out, headerAt + 6, static_cast<int>(out.size() - 0x80));
    return out;
}

// Runs each test on VGA with the test font registered as SmallFont and white as the drawing
// colour. The font bytes are a member, so they outlive the test body and TearDown.
class GraphText : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first, because it resets the library before entering the mode.
        StartGraphics(AdapterKind::Vga);
        Font = MakeTestFont();
        ASSERT_TRUE(RegisterStrokedFontData(SmallFont, Font.data(), static_cast<uint32_t>(Font.size())));
        SetColor(15);
    }
    void TearDown() override { StopGraphics(); }

    // The box of all lit pixels.
    static void LitBox(int* x1, int* y1, int* x2, int* y2)
    {
        *x1 = *y1 = 100000;
        *x2 = *y2 = -1;
        // Reads the framebuffer directly, so a viewport does not shift the result. With no lit
        // pixel the box stays inverted, from 100000 to -1, and cannot match an expected one.
        for (int y = 0; y < Video.Height; ++y)
            for (int x = 0; x < Video.Width; ++x)
                if (Video.Pixels[y * Video.Width + x]) {
                    *x1 = std::min(*x1, x);
                    *y1 = std::min(*y1, y);
                    *x2 = std::max(*x2, x);
                    *y2 = std::max(*y2, y);
                }
    }

    std::vector<uint8_t> Font;
};

TEST_F(GraphText, StandardSizesScaleByTheFixedFactors)
{
    // Index 0 is a filler so that the size itself is the index. Size 4 gives the font's own units,
    // 10 and 14, which is why the drawing tests use it. Size 3 fits a factor of three quarters:
    // 7.5 and 10.5 round up to 8 and 11.
    const int heights[11] = {0, 6, 7, 8, 10, 13, 17, 20, 25, 30, 40};
    // "TI" is 14 units: the sum scaled once and rounded.
    const int widths[11] = {0, 8, 9, 11, 14, 19, 23, 28, 35, 42, 56};
    for (int16_t size = 1; size <= 10; ++size) {
        SetTextStyle(SmallFont, HorizDir, size);
        EXPECT_EQ(TextHeight("T"), heights[size]) << "size " << size;
        EXPECT_EQ(TextWidth("TI"), widths[size]) << "size " << size;
    }
}

// Width and Advance differ because they round differently. At 14/10 the 14 units of "TI" measure
// 19.6, so 20, while the pen moves 14 for T and 5 for I (5.6 cut), so 19.
struct UserSizeCase {
    int16_t MultX, DivX, MultY, DivY;
    int Height, Width;  // of "T" and of "TI"
    int Advance;        // of the pen over "TI": each width scaled, the fraction dropped
};

TEST_F(GraphText, UserSizesScaleCapitalHeightAndEachWidth)
{
    // At 3/4 the height 7.5 becomes 8 and the width 10.5 becomes 11, but the pen moves 7 + 3 = 10.
    // The 14/10 rows vary the vertical factor alone, and width and advance stay at 20 and 19.
    const UserSizeCase cases[] = {
        {1, 1, 1, 1, 10, 14, 14},     {14, 10, 10, 10, 10, 20, 19}, {14, 10, 16, 10, 16, 20, 19},
        {14, 10, 18, 10, 18, 20, 19}, {3, 4, 3, 4, 8, 11, 10},      {50, 100, 100, 100, 10, 7, 7},
        {1300, 100, 1300, 100, 130, 182, 182}, {2, 3, 2, 3, 7, 9, 8},
    };
    SetTextStyle(SmallFont, HorizDir, 4);
    for (const UserSizeCase& c : cases) {
        // The user size applies at once to a stroked font.
        SetUserCharSize(c.MultX, c.DivX, c.MultY, c.DivY);
        EXPECT_EQ(TextHeight("T"), c.Height) << c.MultX << "/" << c.DivX;
        EXPECT_EQ(TextWidth("TI"), c.Width) << c.MultX << "/" << c.DivX;
        // Starting at x 0 makes GetX the advance itself.
        MoveTo(0, 0);
        OutText("TI");
        EXPECT_EQ(GetX(), c.Advance) << c.MultX << "/" << c.DivX;
        // Size 0 selects the user size, so the height must stay the same. From the second case on
        // the style is already at size 0; the first one shows the change from a standard size.
        SetTextStyle(SmallFont, HorizDir, 0);
        EXPECT_EQ(TextHeight("T"), c.Height);
    }
    TextSettingsType settings;
    GetTextSettings(&settings);
    EXPECT_EQ(settings.Font, SmallFont);
    EXPECT_EQ(settings.CharSize, 0);
}

TEST_F(GraphText, StrokesAreDrawnFromTheBaselineUp)
{
    SetTextStyle(SmallFont, HorizDir, 4);
    // Font y 10 lands on row 20 and the baseline on row 30. The stem at font x 5 is column 25, and
    // the dump adds a margin of one pixel on each side.
    OutTextXY(20, 20, "T");
    EXPECT_EQ(DumpRegion(19, 19, 31, 31), "0000000000000 "
                                          "0FFFFFFFFFFF0 "
                                          "000000F000000 "
                                          "000000F000000 "
                                          "000000F000000 "
                                          "000000F000000 "
                                          "000000F000000 "
                                          "000000F000000 "
                                          "000000F000000 "
                                          "000000F000000 "
                                          "000000F000000 "
                                          "000000F000000 "
                                          "0000000000000");
}

// The box corners are inclusive, so 10 units cover 11 pixels, such as 100 to 110.
struct JustifyCase {
    int16_t Direction, Horiz, Vert;
    int X1, Y1, X2, Y2;  // lit box of "T" (10 x 10) drawn at (100, 100)
};

TEST_F(GraphText, JustificationPlacesTheCapitalBox)
{
    // Centring leaves 5 pixels on either side of 100. T's box is square, so turning it does not
    // change the box's size; the direction of the turn is checked with L in the next test.
    const JustifyCase cases[] = {
        {HorizDir, LeftText, TopText, 100, 100, 110, 110},
        {HorizDir, CenterText, CenterText, 95, 95, 105, 105},
        {HorizDir, RightText, BottomText, 90, 90, 100, 100},
        {HorizDir, LeftText, BottomText, 100, 90, 110, 100},
        {VertDir, LeftText, BottomText, 100, 90, 110, 100},
        {VertDir, CenterText, CenterText, 95, 95, 105, 105},
        {VertDir, RightText, TopText, 90, 100, 100, 110},
    };
    for (const JustifyCase& c : cases) {
        // LitBox scans the whole screen, so the letter of the previous case has to go first.
        ClearDevice();
        SetTextStyle(SmallFont, c.Direction, 4);
        SetTextJustify(c.Horiz, c.Vert);
        OutTextXY(100, 100, "T");
        int x1, y1, x2, y2;
        LitBox(&x1, &y1, &x2, &y2);
        EXPECT_EQ(x1, c.X1) << c.Direction << c.Horiz << c.Vert;
        EXPECT_EQ(y1, c.Y1) << c.Direction << c.Horiz << c.Vert;
        EXPECT_EQ(x2, c.X2) << c.Direction << c.Horiz << c.Vert;
        EXPECT_EQ(y2, c.Y2) << c.Direction << c.Horiz << c.Vert;
    }
}

TEST_F(GraphText, VerticalTextTurnsCounterClockwise)
{
    SetTextStyle(SmallFont, VertDir, 4);
    SetTextJustify(LeftText, BottomText);
    // A font point (gx, gy) lands at x 100 + 10 - gy and y 100 - gx.
    OutTextXY(100, 100, "L");
    // The stem (1,0)-(1,10) lies along y 99 from x 110 leftwards; the foot
    // (1,0)-(7,0) runs upward from there at x 110.
    for (int x = 100; x <= 110; ++x)
        EXPECT_EQ(GetPixel(static_cast<int16_t>(x), 99), 15) << x;
    for (int y = 93; y <= 99; ++y)
        EXPECT_EQ(GetPixel(110, static_cast<int16_t>(y)), 15) << y;
    // The foot ends at font x 7, which is y 93, so the next pixel up is dark.
    EXPECT_EQ(GetPixel(110, 92), 0);
}

TEST_F(GraphText, OutTextMovesThePenOnlyForLeftHorizontalText)
{
    SetTextStyle(SmallFont, HorizDir, 4);
    MoveTo(10, 10);
    OutText("TI");
    // The pen moves by both widths: 10 + 10 + 4.
    EXPECT_EQ(GetX(), 24);
    EXPECT_EQ(GetY(), 10);
    SetTextJustify(CenterText, TopText);
    OutText("TI");
    EXPECT_EQ(GetX(), 24);
    // Back to left justification first, so that the vertical direction is the one thing that can
    // hold the pen still.
    SetTextJustify(LeftText, TopText);
    SetTextStyle(SmallFont, VertDir, 4);
    OutText("TI");
    EXPECT_EQ(GetX(), 24);
    SetTextStyle(DefaultFont, HorizDir, 2);
    OutText("abc");
    // Three characters of 8 pixels at size 2 make 48.
    EXPECT_EQ(GetX(), 24 + 48);
}

TEST_F(GraphText, OutTextLeavesThePenWhereTheDrawnTextEnds)
{
    // At 14/10 T steps 14 and I 5 (5.6), L 11 (11.2), a space 8 (8.4): drawing the text
    // piece by piece from the pen gives the same pixels as drawing it at once.
    SetUserCharSize(14, 10, 10, 10);
    SetTextStyle(SmallFont, HorizDir, 0);
    MoveTo(10, 40);
    OutText("TIL IT");
    EXPECT_EQ(GetX(), 10 + 14 + 5 + 11 + 8 + 5 + 14);
    EXPECT_EQ(TextWidth("TIL IT"), 59);  // 42 units x 1.4 = 58.8
    // Kept before the screen is cleared, for comparison with the text drawn in pieces.
    const std::string whole = DumpRegion(0, 20, 120, 45);
    ClearDevice();
    MoveTo(10, 40);
    // The pieces start at x 10, 24, 40, 48 and 53. Rounding a whole piece instead of each
    // character would shift the later ones.
    for (const char* piece : {"T", "IL", " ", "I", "T"})
        OutText(piece);
    EXPECT_EQ(GetX(), 10 + 57);
    EXPECT_EQ(DumpRegion(0, 20, 120, 45), whole);
}

TEST_F(GraphText, TextIsClippedPerPixel)
{
    SetViewPort(0, 0, 24, 100, true);
    SetTextStyle(SmallFont, HorizDir, 4);
    OutTextXY(20, 20, "T");
    // The viewport ends at x 24, so five pixels of the bar remain. The stem at x 25 is cut away
    // completely, which leaves the second row empty.
    EXPECT_EQ(DumpRegion(19, 20, 26, 21), "0FFFFF00 00000000");
    // Starting again drops the narrow viewport, and the colour has to be chosen anew.
    StartGraphics(AdapterKind::Vga);
    SetColor(15);
    SetViewPort(0, 0, 20, 100, true);
    SetTextStyle(DefaultFont, HorizDir, 1);
    OutTextXY(16, 0, "\xDB\xDB");  // a full block in any code page 437 font
    // The blocks would cover x 16 to 31. The first is cut inside the character at x 20 and the
    // second lies wholly outside.
    for (int x = 0; x <= 30; ++x)
        EXPECT_EQ(GetPixel(static_cast<int16_t>(x), 3) != 0, x >= 16 && x <= 20) << x;
}

TEST_F(GraphText, DefaultFontDrawsItsBitmapsAtEachSize)
{
    for (int16_t size : {1, 2, 3}) {
        ClearDevice();
        SetTextStyle(DefaultFont, HorizDir, size);
        EXPECT_EQ(TextHeight("A"), 8 * size);
        EXPECT_EQ(TextWidth("AB"), 16 * size);
        OutTextXY(10, 10, "AB");
        for (int k = 0; k < 2; ++k)
            for (int y = 0; y < 8 * size; ++y)
                for (int x = 0; x < 8 * size; ++x) {
                    // Each character has 8 bytes, one per row from the top, with bit 7 as the
                    // leftmost pixel. At size 2, x 5 falls in column 2 and so tests bit 5.
                    const uint8_t row = DefaultFont8x8[("AB"[k] & 0xFF) * 8 + y / size];
                    const bool lit = (row >> (7 - x / size)) & 1;
                    // An assertion here stops at the first wrong pixel instead of reporting
                    // hundreds. The second letter starts 8 * size further right, at x 26 for size
                    // 2.
                    ASSERT_EQ(GetPixel(static_cast<int16_t>(10 + 8 * size * k + x), static_cast<int16_t>(10 + y)),
                              lit ? 15 : 0)
                        << "size " << size << " at " << x << "," << y;
                }
    }
}

TEST_F(GraphText, DefaultFontVerticalIsTheBitmapTurned)
{
    SetTextStyle(DefaultFont, VertDir, 1);
    SetTextJustify(LeftText, BottomText);
    OutTextXY(50, 50, "A");
    for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 8; ++gx) {
            const bool lit = (DefaultFont8x8['A' * 8 + gy] >> (7 - gx)) & 1;
            // Bitmap rows run to the right and bitmap columns upward from (50, 50), so the
            // letter's top faces left.
            ASSERT_EQ(GetPixel(static_cast<int16_t>(50 + gy), static_cast<int16_t>(50 - gx)), lit ? 15 : 0);
        }
}

struct CorruptCase {
    const char* What;
    void (*Spoil)(std::vector<uint8_t>& font);
};

TEST_F(GraphText, InvalidFontDataIsRefused)
{
    // The whole font has 457 bytes. Cutting it to 0x90 leaves the header without its tables, and
    // dropping 2 bytes removes the end mark of Z. The offset 0x7FFF lies far beyond the 136 stroke
    // bytes, and a stroke offset of 16 would point into the tables.
    const CorruptCase cases[] = {
        {"signature", [](std::vector<uint8_t>& f) { f[0] = 'X'; }},
        {"font header sign", [](std::vector<uint8_t>& f) { f[0x80] = '*'; }},
        {"truncated", [](std::vector<uint8_t>& f) { f.resize(0x90); }},
        {"last character unended", [](std::vector<uint8_t>& f) { f.resize(f.size() - 2); }},
        {"offset past the end", [](std::vector<uint8_t>& f) { f[0x80 + 16] = 0xFF; f[0x80 + 17] = 0x7F; }},
        {"stroke offset too small", [](std::vector<uint8_t>& f) { f[0x80 + 5] = 16; }},
        {"no end of text", [](std::vector<uint8_t>& f) { f.assign(200, 'P'); }},
    };
    for (const CorruptCase& c : cases) {
        // A fresh copy for each case, so that the damage does not add up.
        std::vector<uint8_t> font = MakeTestFont();
        c.Spoil(font);
        EXPECT_FALSE(RegisterStrokedFontData(SmallFont, font.data(), static_cast<uint32_t>(font.size()))) << c.What;
        SetTextStyle(SmallFont, HorizDir, 4);
        // SetUp had registered a good font in this slot. A refused registration is expected to
        // leave the slot without a font, not with the earlier one.
        EXPECT_EQ(GraphResult(), GrFontNotFound) << c.What;
        TextSettingsType settings;
        GetTextSettings(&settings);
        EXPECT_EQ(settings.Font, DefaultFont) << c.What;
    }
}

TEST(GraphFonts, TheProgramsFontsRegisterWithTheirRanges)
{
    StartGraphics(AdapterKind::Cga);
    ASSERT_TRUE(RegisterStrokedFonts());
    for (int16_t font : {TriplexFont, SmallFont}) {
        SetTextStyle(font, HorizDir, 4);
        EXPECT_EQ(GraphResult(), GrOk);
        EXPECT_GT(TextHeight("T"), 0);
        // Character 219 is a blank of a space's width.
        EXPECT_EQ(TextWidth("\xDB"), TextWidth(" ")) << font;
        // Without this the comparison above would also hold for two widths of zero.
        EXPECT_GT(TextWidth(" "), 0);
        for (int c = 33; c <= 254; ++c) {
            if (c == 219)
                continue;
            EXPECT_GT(TextWidth(std::string(1, static_cast<char>(c))), 0) << "font " << font << " char " << c;
        }
        ClearDevice();
        OutTextXY(0, 0, "\xDB");
        int lit = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                lit += GetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) != 0;
        EXPECT_EQ(lit, 0);
    }
    // The small font covers 27..255.
    SetTextStyle(SmallFont, HorizDir, 4);
    // 0x1B is 27, the lowest character of that range.
    EXPECT_GT(TextWidth("\x1B"), 0);
    // The line height the reader takes on 200-line screens: capital height at 14/10 x 10/10.
    SetUserCharSize(14, 10, 10, 10);
    SetTextStyle(SmallFont, HorizDir, 0);
    const int natural = TextHeight("T");
    SetUserCharSize(14, 10, 16, 10);
    // Adding 5 before the division rounds to nearest: a natural height of 9 gives 149 / 10 = 14.
    EXPECT_EQ(TextHeight("T"), (natural * 16 + 5) / 10);
    // No fixture cleans up here. This also sets the adapter back to VGA for the tests that follow.
    StopGraphics();
}

}  // namespace
