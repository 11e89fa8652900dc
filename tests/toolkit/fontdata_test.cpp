// The generated font data read the way the graphics library and the text
// renderer read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graph_testutil.h"
#include "platform/video.h"
#include "toolkit/glyphdata.h"
#include "toolkit/graph.h"

namespace {

// The second 8 x 8 design is emboldened from a 5 x 8 one: the insides of round letters
// and digits stay open, so that "0" does not read as a bullet.
TEST(SecondBitmapDesign, CountersStayOpen)
{
    for (char ch : {'0', 'O', 'D'}) {
        const uint8_t* rows = Glyphs8x8Second + (ch - 32) * 8;
        for (int r = 2; r <= 4; ++r) {
            const uint8_t row = rows[r];
            bool gap = false;
            for (int b = 1; b < 7; ++b)
                gap = gap || (!(row & (1 << b)) && (row & (0xFF << (b + 1)) & 0xFF) && (row & ((1 << b) - 1)));
            EXPECT_TRUE(gap) << ch << " row " << r;
        }
    }
}

int Word(const uint8_t* p) { return p[0] | p[1] << 8; }
int Signed7(uint8_t b) { return (b & 0x40) ? int(b & 0x7F) - 128 : int(b & 0x7F); }

struct StrokedCase {
    const char* name;
    const uint8_t* data;
    uint32_t size;
    int first, last;
};

const StrokedCase StrokedCases[] = {
    {"TRIP", TriplexFontFile, TriplexFontFileSize, 32, 254},
    {"LITT", SmallFontFile, SmallFontFileSize, 27, 255},
};

struct Point { int x, y; };

// One character's strokes: the points drawn to (move targets included, flagged).
struct Glyph { int width; std::vector<Point> points; bool ended; };

class StrokedFontData : public ::testing::TestWithParam<StrokedCase> {
protected:
    const uint8_t* font = nullptr;  // the 16-byte font header
    int count = 0, first = 0, capital = 0, descender = 0;

    void SetUp() override
    {
        const StrokedCase& c = GetParam();
        const std::string signature = "PK\x08\x08" "BGI Stroked Font V1.1 - ";
        ASSERT_GT(c.size, 0x90u);
        ASSERT_EQ(0, std::memcmp(c.data, signature.data(), signature.size()));
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(c.data, 0x1A, 0x80));
        ASSERT_NE(end, nullptr);
        const int headerSize = Word(end + 1);
        ASSERT_EQ(headerSize, 0x80);
        EXPECT_EQ(0, std::memcmp(end + 3, c.name, 4));
        EXPECT_EQ(Word(end + 7), int(c.size) - headerSize);
        EXPECT_EQ(end[9], 1);
        font = c.data + headerSize;
        ASSERT_EQ(font[0], '+');
        count = Word(font + 1);
        first = font[4];
        capital = int8_t(font[8]);
        descender = int8_t(font[10]);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(count, c.last - c.first + 1);
        EXPECT_EQ(Word(font + 5), 16 + 3 * count);
        EXPECT_EQ(int8_t(font[9]), 0);
        EXPECT_GT(capital, 0);
        EXPECT_LT(descender, 0);
    }

    Glyph Read(int ch) const
    {
        const StrokedCase& c = GetParam();
        const int index = ch - first;
        const uint8_t* strokes = font + Word(font + 5);
        const uint8_t* fileEnd = c.data + c.size;
        Glyph g{font[16 + 2 * count + index], {}, false};
        for (const uint8_t* p = strokes + Word(font + 16 + 2 * index); p + 1 < fileEnd; p += 2) {
            const int op = (p[0] >> 7) << 1 | p[1] >> 7;
            if (op == 0) {
                g.ended = true;
                break;
            }
            EXPECT_NE(op, 1) << "character " << ch << ": unknown stroke op";
            g.points.push_back({Signed7(p[0]), Signed7(p[1])});
        }
        return g;
    }
};

TEST_P(StrokedFontData, EveryCharacterEndsAndStaysInItsBox)
{
    const StrokedCase& c = GetParam();
    for (int ch = c.first; ch <= c.last; ++ch) {
        const Glyph g = Read(ch);
        EXPECT_TRUE(g.ended) << "character " << ch;
        for (const Point& p : g.points) {
            EXPECT_GE(p.x, -2) << "character " << ch;
            EXPECT_LE(p.x, g.width + 2) << "character " << ch;
            EXPECT_GE(p.y, 2 * descender) << "character " << ch;
            EXPECT_LE(p.y, 2 * capital) << "character " << ch;
        }
    }
}

TEST_P(StrokedFontData, CapitalHeightIsTheTopOfH)
{
    int top = -100;
    for (const Point& p : Read('H').points)
        top = std::max(top, p.y);
    EXPECT_EQ(top, capital);
}

TEST_P(StrokedFontData, BlankIsEmptyWithTheWidthOfASpace)
{
    const Glyph blank = Read(219);
    EXPECT_TRUE(blank.points.empty());
    EXPECT_EQ(blank.width, Read(' ').width);
    EXPECT_GT(blank.width, 0);
}

TEST_P(StrokedFontData, SpanishLettersAreDrawn)
{
    // á é í ó ú ñ Ñ ü ¿ ¡, and the plain letters for comparison.
    for (int ch : {160, 130, 161, 162, 163, 164, 165, 129, 168, 173, int('a'), int('n'), int('N')}) {
        const Glyph g = Read(ch);
        EXPECT_GT(g.points.size(), 1u) << "character " << ch;
        EXPECT_GT(g.width, 0) << "character " << ch;
    }
    // The accent adds strokes above the base letter.
    EXPECT_GT(Read(160).points.size(), Read('a').points.size());
    EXPECT_GT(Read(165).points.size(), Read('N').points.size());
}

// Every drawing keeps a font unit clear of both edges of its advance, so that letters
// set side by side never touch ("VI" would read "M"). Shades, box-drawing and block
// characters (176..223) meet the cell edges on purpose.
TEST_P(StrokedFontData, CharactersKeepASideBearing)
{
    const StrokedCase& c = GetParam();
    for (int ch = c.first; ch <= c.last; ++ch) {
        if (ch >= 176 && ch <= 223)
            continue;
        const Glyph g = Read(ch);
        for (const Point& p : g.points) {
            EXPECT_GE(p.x, 1) << "character " << ch;
            EXPECT_LE(p.x, g.width - 1) << "character " << ch;
        }
    }
}

// A comma is told from a full stop by its tail: it reaches at least two font units
// further down, and the full stop is a dot of its own size (a unit each way), not a
// lone point, so that at the body size the two never look alike.
TEST_P(StrokedFontData, CommaHasATailTheFullStopLacks)
{
    auto lowest = [](const Glyph& g) {
        int y = 100;
        for (const Point& p : g.points)
            y = std::min(y, p.y);
        return y;
    };
    auto extent = [](const Glyph& g, int Point::*axis) {
        int lo = 100, hi = -100;
        for (const Point& p : g.points) {
            lo = std::min(lo, p.*axis);
            hi = std::max(hi, p.*axis);
        }
        return hi - lo;
    };
    const Glyph stop = Read('.'), comma = Read(',');
    ASSERT_FALSE(stop.points.empty());
    ASSERT_FALSE(comma.points.empty());
    EXPECT_LE(lowest(comma), lowest(stop) - 2);
    EXPECT_GE(lowest(stop), 0);   // the full stop sits on the baseline
    EXPECT_GE(extent(stop, &Point::x), 1);
    EXPECT_GE(extent(stop, &Point::y), 1);
}

INSTANTIATE_TEST_SUITE_P(Fonts, StrokedFontData, ::testing::ValuesIn(StrokedCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BitmapCase {
    const char* name;
    const uint8_t* data;
    int bytes;       // per glyph
    int first, last;
    bool columns;    // 5 column bytes instead of rows
};

const BitmapCase BitmapCases[] = {
    {"Glyphs8x8", Glyphs8x8, 8, 32, 255, false},
    {"Glyphs8x14", Glyphs8x14, 14, 32, 236, false},
    {"Glyphs5x8", Glyphs5x8, 5, 32, 201, true},
    {"Glyphs8x8Second", Glyphs8x8Second, 8, 32, 175, false},
    {"Glyphs8x10", Glyphs8x10, 10, 32, 175, false},
    {"Glyphs8x13", Glyphs8x13, 13, 32, 175, false},
    {"Glyphs8x18", Glyphs8x18, 18, 32, 174, false},
    {"DefaultFont8x8", DefaultFont8x8, 8, 0, 255, false},
    {"TextScreenFont", TextScreenFont, 16, 0, 255, false},
};

class BitmapFontData : public ::testing::TestWithParam<BitmapCase> {
protected:
    const uint8_t* Glyph(int ch) const
    {
        return GetParam().data + (ch - GetParam().first) * GetParam().bytes;
    }
};

TEST_P(BitmapFontData, EveryCharacterButTheBlanksHasPixels)
{
    const BitmapCase& c = GetParam();
    for (int ch = c.first; ch <= c.last; ++ch) {
        const uint8_t* g = Glyph(ch);
        bool any = false;
        for (int i = 0; i < c.bytes; ++i)
            any = any || g[i] != 0;
        if (ch == 0 || ch == 32 || ch == 255) {
            EXPECT_FALSE(any) << "character " << ch;
        } else if (ch != 219) {
            EXPECT_TRUE(any) << "character " << ch;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, BitmapFontData, ::testing::ValuesIn(BitmapCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The designs that hold the box-drawing characters.
class BoxLines : public BitmapFontData {};

TEST_P(BoxLines, ReachTheCellEdges)
{
    const BitmapCase& c = GetParam();
    // Horizontal (196) and vertical (179) lines fill a whole row / column of
    // the cell, and the cross (197) has both at the same places.
    auto fullRows = [&](int ch) {
        std::vector<int> rows;
        if (c.columns) {
            uint8_t common = 0xFF;
            for (int i = 0; i < c.bytes; ++i)
                common &= Glyph(ch)[i];
            for (int r = 0; r < 8; ++r)
                if (common & 0x80 >> r)
                    rows.push_back(r);
        } else {
            for (int r = 0; r < c.bytes; ++r)
                if (Glyph(ch)[r] == 0xFF)
                    rows.push_back(r);
        }
        return rows;
    };
    auto fullColumns = [&](int ch) {
        std::vector<int> cols;
        if (c.columns) {
            for (int i = 0; i < c.bytes; ++i)
                if (Glyph(ch)[i] == 0xFF)
                    cols.push_back(i);
        } else {
            uint8_t common = 0xFF;
            for (int r = 0; r < c.bytes; ++r)
                common &= Glyph(ch)[r];
            for (int b = 0; b < 8; ++b)
                if (common & 0x80 >> b)
                    cols.push_back(b);
        }
        return cols;
    };
    const std::vector<int> horizontal = fullRows(196);
    const std::vector<int> vertical = fullColumns(179);
    EXPECT_FALSE(horizontal.empty());
    EXPECT_FALSE(vertical.empty());
    for (int r : horizontal) {
        const std::vector<int> cross = fullRows(197);
        EXPECT_NE(std::find(cross.begin(), cross.end(), r), cross.end());
    }
    for (int col : vertical) {
        const std::vector<int> cross = fullColumns(197);
        EXPECT_NE(std::find(cross.begin(), cross.end(), col), cross.end());
    }
}

INSTANTIATE_TEST_SUITE_P(Designs, BoxLines,
                         ::testing::Values(BitmapCases[0], BitmapCases[1], BitmapCases[2],
                                           BitmapCases[7], BitmapCases[8]),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GlyphData, HandsetReplacesTheBoxCharacterIn8x8)
{
    const uint8_t* handset = Glyphs8x8 + (195 - 32) * 8;
    const uint8_t* source = DefaultFont8x8 + 195 * 8;
    EXPECT_NE(0, std::memcmp(handset, source, 8));
    int pixels = 0;
    for (int r = 0; r < 8; ++r)
        pixels += __builtin_popcount(handset[r]);
    EXPECT_GT(pixels, 12);
    // Elsewhere the rich-text 8 x 8 design is the default font's design.
    EXPECT_EQ(0, std::memcmp(Glyphs8x8 + ('A' - 32) * 8, DefaultFont8x8 + 'A' * 8, 8));
}

TEST(GlyphData, SecondDesignDiffersFromTheFirst)
{
    int same = 0;
    for (int ch = 33; ch <= 175; ++ch)
        same += std::memcmp(Glyphs8x8 + (ch - 32) * 8, Glyphs8x8Second + (ch - 32) * 8, 8) == 0;
    EXPECT_LT(same, 10);
}

struct DrawnSizeCase {
    const char* name;
    int16_t font, size;        // size 0: the user size below
    int16_t multX, divX, multY, divY;
};

// Sizes the reader draws at: the body text, the enlarged view, the triplex headings.
const DrawnSizeCase DrawnSizes[] = {
    {"SmallBody", SmallFont, 0, 14, 10, 16, 10},
    {"SmallOwnSize", SmallFont, 4, 1, 1, 1, 1},
    {"TriplexEnlarged", TriplexFont, 0, 100, 100, 100, 100},
    {"TriplexSmallest", TriplexFont, 1, 1, 1, 1, 1},
};

class StrokedGlyphCells : public ::testing::TestWithParam<DrawnSizeCase> {};

// Every code 0..255 drawn alone stays in its cell: from the pen to its width (one
// pixel of slack for the thickened strokes), from twice the capital height above the
// baseline to a capital height below it. Codes outside the font draw nothing.
TEST_P(StrokedGlyphCells, EveryCodeStaysInItsCell)
{
    const DrawnSizeCase& c = GetParam();
    StartGraphics(AdapterKind::Vga, VgaMed);
    ASSERT_TRUE(RegisterStrokedFonts());
    SetColor(15);
    SetUserCharSize(c.multX, c.divX, c.multY, c.divY);
    SetTextStyle(c.font, HorizDir, c.size);
    const int x0 = 200, y0 = 120;
    const int capital = TextHeight("H"), baseline = y0 + capital;
    const int slack = std::max(1, (c.multX + c.divX - 1) / c.divX);
    for (int code = 0; code < 256; ++code) {
        const std::string text(1, static_cast<char>(code));
        const int width = TextWidth(text);
        ClearDevice();
        MoveTo(x0, y0);
        OutText(text);
        EXPECT_LE(GetX() - x0, width) << "code " << code;
        int lit = 0;
        for (int y = 0; y < Video.Height; ++y)
            for (int x = 0; x < Video.Width; ++x) {
                if (!Video.Pixels[y * Video.Width + x])
                    continue;
                ++lit;
                EXPECT_TRUE(x >= x0 && x <= x0 + width + slack && y >= baseline - 2 * capital &&
                            y <= baseline + capital)
                    << "code " << code << " lights " << x << "," << y;
            }
        if (width == 0) {
            EXPECT_EQ(lit, 0) << "code " << code;
        }
    }
    StopGraphics();
}

struct ColumnGapCase {
    const char* text;
    bool gap;  // an unlit column between the first and the last lit one
};

const ColumnGapCase BodyTextGaps[] = {
    {"VI", true}, {"rn", true}, {"TA", true}, {"AV", true}, {"(a", true}, {"a)", true},
    {"m", false}, {"n", false},
};

// The small font at the body size: neighbouring letters stand apart, while the arches
// of "m" hold together, so that "rn" and "m" read differently.
TEST(StrokedBodyText, LettersStandApartAndMHoldsTogether)
{
    StartGraphics(AdapterKind::Vga, VgaMed);
    ASSERT_TRUE(RegisterStrokedFonts());
    SetColor(15);
    SetUserCharSize(14, 10, 16, 10);
    SetTextStyle(SmallFont, HorizDir, 0);
    for (const ColumnGapCase& c : BodyTextGaps) {
        ClearDevice();
        OutTextXY(100, 100, c.text);
        std::vector<bool> lit(Video.Width, false);
        for (int y = 0; y < Video.Height; ++y)
            for (int x = 0; x < Video.Width; ++x)
                lit[x] = lit[x] || Video.Pixels[y * Video.Width + x];
        const auto left = std::find(lit.begin(), lit.end(), true);
        const auto right = std::find(lit.rbegin(), lit.rend(), true).base();
        ASSERT_LT(left, right) << c.text;
        EXPECT_EQ(std::find(left, right, false) != right, c.gap) << c.text;
    }
    StopGraphics();
}

INSTANTIATE_TEST_SUITE_P(Sizes, StrokedGlyphCells, ::testing::ValuesIn(DrawnSizes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
