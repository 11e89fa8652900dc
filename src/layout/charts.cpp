/*
 * Draws the larger figures of a page: lettering made of polygons, a comparison board, a labelled
 * diagram, a kaleidoscope and an index panel. The glyph table is indexed at compile time, and
 * PolygonText scales its outlines into a box, which CompareBoard uses for its title. IndexPanel
 * waits for a key and runs Kaleidoscope inside a narrowed viewport before it draws its list. The
 * figures share the current font, colours, viewport and ElementX/ElementY with the rest of the
 * drawing code, so the order of calls matters and changed settings are put back before returning.
 */
#include "layout/charts.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/state.h"
#include "layout/elements.h"
#include "layout/interpreter.h"
#include "layout/placement.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/issue.h"
#include "toolkit/flags.h"
#include "toolkit/drawntext.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

namespace {

// The glyphs one after another: a vertex count n, then n points (x, y). K, Q and V..Z
// are a single point and show nothing.
constexpr int8_t PolygonGlyphData[] = {
    // A
    18, 0, 53, 2, 52, 5, 50, 22, 0, 39, 49, 42, 52, 45, 53, 27, 53, 30, 52, 34, 50, 30, 38, 10, 38,
    30, 38, 20, 8, 5, 50, 10, 52, 15, 53, 0, 53,
    // B
    44, 0, 53, 3, 52, 5, 51, 7, 48, 7, 5, 5, 2, 3, 1, 0, 0, 30, 0, 37, 3, 40, 5, 42, 10, 42, 16, 40,
    20, 37, 23, 30, 25, 38, 28, 40, 30, 42, 35, 42, 43, 40, 48, 37, 51, 30, 53, 35, 50, 37, 46, 37,
    33, 35, 28, 30, 25, 12, 25, 30, 25, 34, 23, 37, 18, 37, 5, 35, 3, 30, 0, 17, 0, 14, 2, 12, 5,
    12, 48, 14, 51, 17, 53, 30, 53, 17, 53, 0, 53,
    // C
    33, 37, 0, 37, 16, 35, 8, 30, 3, 25, 0, 17, 0, 10, 3, 5, 8, 2, 13, 0, 20, 0, 33, 2, 40, 5, 45,
    10, 51, 17, 53, 25, 53, 30, 51, 35, 45, 37, 40, 35, 45, 30, 51, 25, 53, 17, 53, 12, 50, 7, 43,
    5, 33, 5, 20, 7, 10, 12, 3, 17, 0, 25, 0, 30, 3, 37, 0,
    // D
    35, 0, 53, 2, 52, 5, 50, 7, 48, 7, 5, 5, 3, 2, 1, 0, 0, 25, 0, 32, 3, 37, 8, 40, 13, 42, 20, 42,
    37, 40, 44, 37, 48, 31, 51, 25, 53, 17, 53, 25, 53, 30, 50, 33, 47, 36, 42, 37, 38, 37, 20, 35,
    11, 30, 3, 25, 0, 17, 0, 14, 2, 12, 5, 12, 48, 14, 51, 17, 53, 0, 53,
    // E
    35, 0, 53, 2, 53, 5, 51, 7, 48, 7, 5, 5, 2, 2, 0, 0, 0, 40, 0, 40, 15, 38, 5, 37, 3, 34, 2, 27,
    0, 17, 0, 14, 2, 12, 5, 12, 24, 23, 27, 26, 29, 27, 35, 27, 15, 26, 22, 23, 24, 12, 27, 12, 48,
    14, 51, 17, 53, 27, 53, 35, 51, 37, 50, 38, 48, 40, 38, 40, 53, 0, 53,
    // F
    30, 0, 53, 2, 53, 5, 51, 7, 48, 7, 5, 5, 2, 2, 0, 0, 0, 40, 0, 40, 15, 38, 5, 37, 3, 34, 2, 27,
    0, 17, 0, 14, 2, 12, 5, 12, 24, 23, 27, 26, 29, 27, 35, 27, 15, 26, 22, 23, 24, 12, 27, 12, 48,
    14, 51, 17, 53, 20, 53, 0, 53,
    // G
    40, 37, 0, 37, 16, 35, 8, 30, 3, 25, 0, 17, 0, 10, 3, 5, 8, 2, 13, 0, 20, 0, 33, 2, 40, 5, 45,
    10, 51, 17, 53, 25, 53, 30, 51, 37, 53, 37, 38, 39, 35, 42, 33, 45, 32, 23, 32, 28, 33, 31, 35,
    32, 37, 32, 47, 30, 51, 25, 53, 17, 53, 12, 50, 7, 43, 5, 33, 5, 20, 7, 10, 12, 3, 17, 0, 25, 0,
    30, 3, 37, 0,
    // H
    37, 0, 0, 3, 1, 5, 2, 7, 5, 7, 48, 6, 51, 4, 52, 0, 53, 20, 53, 16, 52, 14, 51, 13, 48, 13, 25,
    37, 25, 37, 48, 36, 51, 34, 52, 30, 53, 50, 53, 47, 52, 45, 51, 44, 48, 44, 5, 45, 2, 47, 1, 50,
    0, 30, 0, 34, 1, 36, 2, 37, 5, 37, 25, 13, 25, 13, 5, 15, 2, 17, 1, 20, 0, 0, 0,
    // I
    13, 0, 53, 5, 51, 7, 48, 7, 5, 5, 2, 0, 0, 20, 0, 15, 2, 13, 5, 13, 48, 15, 51, 20, 53, 0, 53,
    // J
    27, 10, 0, 13, 1, 15, 2, 17, 5, 17, 43, 15, 50, 12, 53, 7, 53, 3, 50, 2, 46, 5, 45, 7, 43, 7,
    40, 5, 38, 2, 38, 0, 40, 0, 46, 2, 50, 7, 53, 12, 53, 20, 50, 22, 43, 22, 5, 24, 2, 26, 1, 30,
    0, 10, 0,
    // K
    1, 0, 0,
    // L
    19, 0, 53, 5, 51, 7, 48, 7, 5, 5, 2, 0, 0, 20, 0, 15, 2, 13, 5, 13, 48, 15, 51, 20, 53, 25, 53,
    32, 51, 34, 50, 36, 48, 37, 38, 37, 53, 0, 53,
    // M
    28, 0, 0, 3, 1, 7, 3, 7, 50, 3, 52, 0, 53, 15, 53, 12, 52, 7, 50, 7, 0, 25, 53, 42, 0, 42, 48,
    40, 51, 38, 52, 35, 53, 55, 53, 52, 52, 49, 51, 47, 48, 47, 5, 49, 2, 52, 1, 55, 0, 42, 0, 27,
    46, 12, 0, 0, 0,
    // N
    16, 42, 25, 42, 6, 50, 0, 35, 2, 42, 6, 42, 47, 13, 3, 0, 3, 7, 5, 7, 53, 0, 56, 15, 56, 7, 53,
    7, 5, 42, 56, 42, 25,
    // O
    37, 17, 0, 9, 3, 5, 8, 2, 13, 0, 22, 0, 31, 2, 40, 5, 45, 9, 50, 17, 53, 22, 53, 30, 50, 35, 45,
    38, 40, 40, 31, 40, 22, 38, 13, 35, 8, 30, 3, 22, 0, 17, 0, 22, 0, 27, 3, 32, 11, 34, 20, 34,
    33, 32, 42, 27, 50, 22, 53, 17, 53, 12, 50, 7, 42, 5, 33, 5, 20, 7, 11, 12, 3, 17, 0,
    // P
    32, 0, 53, 3, 52, 5, 51, 7, 48, 7, 5, 5, 2, 2, 1, 0, 0, 30, 0, 37, 3, 40, 5, 42, 10, 42, 18, 40,
    23, 37, 26, 30, 28, 12, 28, 30, 28, 34, 26, 37, 21, 37, 8, 35, 3, 30, 0, 17, 0, 14, 2, 12, 5,
    12, 48, 14, 51, 17, 52, 20, 53, 17, 53, 0, 53,
    // Q
    1, 0, 0,
    // R
    47, 0, 53, 3, 52, 5, 51, 7, 48, 7, 5, 5, 2, 2, 1, 0, 0, 30, 0, 37, 3, 40, 5, 42, 10, 42, 16, 40,
    20, 37, 23, 30, 25, 23, 25, 27, 28, 30, 31, 38, 46, 40, 48, 42, 48, 44, 46, 45, 43, 45, 48, 42,
    53, 38, 53, 35, 49, 30, 33, 27, 28, 23, 25, 12, 25, 30, 25, 34, 23, 37, 18, 37, 8, 35, 3, 30, 0,
    17, 0, 14, 2, 12, 5, 12, 48, 14, 51, 17, 52, 20, 53, 17, 53, 0, 53,
    // S
    41, 0, 38, 2, 45, 7, 50, 15, 53, 22, 53, 30, 50, 32, 46, 32, 38, 30, 33, 26, 31, 11, 26, 3, 21,
    0, 16, 0, 8, 5, 3, 12, 0, 20, 0, 27, 3, 30, 5, 35, 0, 35, 16, 32, 8, 27, 3, 20, 0, 12, 0, 5, 3,
    2, 8, 2, 13, 5, 18, 11, 21, 24, 25, 32, 30, 35, 36, 35, 43, 32, 48, 30, 50, 22, 53, 15, 53, 6,
    52, 0, 49, 0, 38,
    // T
    21, 0, 0, 40, 0, 40, 16, 38, 5, 37, 3, 34, 1, 28, 0, 22, 0, 22, 48, 24, 51, 30, 53, 9, 53, 15,
    51, 17, 48, 17, 0, 11, 0, 6, 1, 3, 3, 2, 5, 0, 16, 0, 0,
    // U
    31, 0, 0, 3, 1, 5, 2, 7, 5, 7, 38, 10, 46, 14, 50, 22, 53, 27, 53, 35, 50, 40, 46, 42, 38, 42,
    3, 47, 1, 50, 0, 35, 0, 38, 1, 42, 3, 42, 38, 40, 46, 35, 50, 27, 53, 22, 53, 17, 50, 15, 48,
    12, 41, 12, 5, 14, 2, 16, 1, 20, 0, 0, 0,
    // V
    1, 0, 0,
    // W
    1, 0, 0,
    // X
    1, 0, 0,
    // Y
    1, 0, 0,
    // Z
    1, 0, 0,
    // N tilde
    25, 42, 22, 42, 3, 50, -3, 35, -1, 34, -1, 44, -8, 31, -3, 19, -8, 6, -3, 19, -5, 31, 1, 34, -1,
    35, -1, 42, 3, 42, 44, 13, 0, 0, 0, 7, 2, 7, 50, 0, 53, 15, 53, 7, 50, 7, 2, 42, 53, 42, 22,
};

// Widths in glyph units, used only to work out the horizontal scale of a text. They are not the
// pen's steps: PolygonAdvance has 50 for H and 60 for M where this table has 40 and 50, and 0 for
// the letters without a shape.
const int16_t MeasureWidth[26] = {45, 42, 37, 42, 40, 40, 45, 40, 20, 30, 40, 37, 50,
                                  50, 40, 42, 40, 45, 35, 40, 50, 40, 40, 40, 40, 40};

}  // namespace

// Indexed by the result of PolygonGlyph: 0..25 for A to Z and 26 for the N tilde. The values are
// glyph units, scaled when the pen moves.
const int16_t PolygonAdvance[PolygonGlyphCount] = {45, 42, 37, 42, 40, 40, 45, 50, 20, 30, 0, 37, 60, 50,
                                                   40, 42, 0,  45, 35, 40, 50, 0,  0,  0,  0, 0,  50};
// The glyph row that lands on the bottom edge of the text box. N has 56 because its outline
// reaches down to row 56; with 53 it would hang below the other letters.
const int16_t PolygonBaseline[PolygonGlyphCount] = {53, 53, 53, 53, 53, 53, 53, 53, 53, 53, 53, 53, 53, 56,
                                                    53, 53, 53, 53, 53, 53, 53, 53, 53, 53, 53, 53, 53};

namespace {

// Start of each glyph in PolygonGlyphData, found once from the vertex counts.
struct GlyphIndexType {
    int16_t Start[PolygonGlyphCount];
};
// Walks the table from count to count: a glyph with n points takes 1 + 2n entries. A has 18
// points, so B starts at 37; B has 44, so C starts at 37 + 89 = 126.
constexpr GlyphIndexType BuildGlyphIndex()
{
    GlyphIndexType index{};
    int16_t at = 0;
    for (int k = 0; k < PolygonGlyphCount; ++k) {
        index.Start[k] = at;
        at = int16_t(at + 1 + 2 * PolygonGlyphData[at]);
    }
    return index;
}
constexpr GlyphIndexType GlyphIndex = BuildGlyphIndex();
// The last start plus one count and 25 pairs must land exactly on the end of the table. The size
// in bytes equals the number of entries because they are int8_t. Adding a glyph or a point means
// updating the vertex count in front of it.
static_assert(GlyphIndex.Start[PolygonGlyphCount - 1] + 1 + 2 * 25 == int(sizeof PolygonGlyphData),
              "the polygon alphabet ends with the 25 points of the N tilde");

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. The result must fit 16 bits.
int16_t Round(double v)
{
    return int16_t(std::lround(v));
}


}  // namespace

// Code 165 is the N tilde of the DOS code page. Any other character, lower case included, gives
// -1, which must not be passed on to PolygonGlyphPoints.
int16_t PolygonGlyph(uint8_t c)
{
    if (c >= 'A' && c <= 'Z')
        return int16_t(c - 'A');
    return c == 165 ? 26 : -1;
}

// Returns the number of vertices and points the caller at the x, y pairs behind the count. The
// glyph must be 0..26, as it indexes the table unchecked; the pointer refers to static data, so it
// stays valid and nothing has to be freed.
int16_t PolygonGlyphPoints(int16_t glyph, const int8_t** points)
{
    const int8_t* g = PolygonGlyphData + GlyphIndex.Start[glyph];
    *points = g + 1;
    return g[0];
}

// Characters without an entry count 40 units, the space among them, so the total for a text that
// is not empty is never zero.
int16_t PolygonMeasureWidth(uint8_t c)
{
    if (c >= 'A' && c <= 'Z')
        return MeasureWidth[c - 'A'];
    return c == 165 ? 50 : 40;
}

// The N tilde needs 61 units because its outline runs from row -8 to row 53. Characters outside
// the alphabet give 0 and leave the height to the others.
int16_t PolygonMeasureHeight(uint8_t c)
{
    if (c == 'M' || c == 'N')
        return 56;
    if (c >= 'A' && c <= 'Z')
        return 53;
    return c == 165 ? 61 : 0;
}

// Fits the text into the box from (x1, y1) to (x2, y2), stretching width and height independently.
// The colours and fill style are the caller's. dx and dy place the point, counted from the box's
// top left corner, towards which the depth lines run.
void PolygonText(std::string_view text, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t spacing,
                 int16_t dx, int16_t dy)
{
    if (text.empty())
        return;
    // The height starts at 1 so that a text of spaces alone does not divide by zero below.
    int total = 0, high = 1;
    for (char ch : text) {
        total += PolygonMeasureWidth(uint8_t(ch));
        high = std::max<int>(high, PolygonMeasureHeight(uint8_t(ch)));
    }
    // The gaps between letters and one closing pixel come off before scaling, as spacing is in
    // pixels and not in glyph units. For "AB" in a box 177 wide with spacing 2, (177 - 2 - 1) /
    // (45 + 42) gives a scale of 2.
    const double sx = double(x2 - x1 - spacing * (int(text.size()) - 1) - 1) / total;
    const double sy = double(y2 - y1) / high;
    // Both offsets must be non-zero for depth; a shift along one axis alone draws the flat
    // letters.
    const bool depth = int(dx) * int(dy) != 0;
    const PointType vanish = {int16_t(x1 + dx), int16_t(y1 + dy)};
    // Must hold the largest glyph, which is R with 47 points. A new outline of more than 64 would
    // write past the end.
    PointType points[64];
    int x = x1;
    for (char ch : text) {
        const uint8_t c = uint8_t(ch);
        const int16_t k = PolygonGlyph(c);
        if (k >= 0) {
            const int8_t* p;
            const int16_t n = PolygonGlyphPoints(k, &p);
            const int base = y2 - Round(PolygonBaseline[k] * sy);
            for (int i = 0; i < n; ++i)
                points[i] = {int16_t(x + Round(p[2 * i] * sx)), int16_t(base + Round(p[2 * i + 1] * sy))};
            // Joins both ends of each edge to the vanishing point, repeating that point to close
            // the triangle. This comes before the fill, so that the letter's face covers the lines
            // running behind it.
            if (depth) {
                for (int i = n - 1; i >= 1; --i) {
                    const PointType side[4] = {vanish, points[i - 1], points[i], vanish};
                    DrawPoly(4, side);
                }
            }
            FillPoly(n, points);
            DrawPoly(n, points);
            // A letter without a shape has advance 0 and moves the pen by the spacing only. A
            // character that is neither a glyph nor a space does not move it at all.
            x += spacing + Round(PolygonAdvance[k] * sx);
        } else if (c == ' ') {
            x += spacing + Round(40 * sx);
        }
    }
}

// Maps the message number of the board's right caption to the sign FlagPictogram takes. 0 means
// that the caption gets no flags, so a new message number needs its own case here.
uint8_t BoardFlag(int16_t r)
{
    switch (r) {
    case 69: return '1';
    case 72: return '2';
    case 73: return 'i';
    case 75: return '5';
    case 176: return 'B';
    default: return 0;
    }
}

// Draws two equal panels at the left and right margins with a caption button under each, then the
// frame below, the middle frame, the title and the picture. t, l and r are message numbers, w is
// the panel width and d the margin; px and py place the picture.
void CompareBoard(int16_t t, int16_t r, int16_t k, int16_t w, int16_t l, int16_t d, int16_t dx, int16_t dy,
                  int16_t px, int16_t py, int16_t m)
{
    const ScreenMetricsType& s = ScreenMetrics;
    ColourSchemeType& c = ColourScheme;
    // Kind 10 is drawn as kind 1. This has to precede the later uses of k, because k is also
    // handed on to ElementPicture.
    if (k == 10)
        k = 1;
    c.HighlightFill = 6;
    const int16_t savedFont = CurrentFont;
    const int16_t bottom = int16_t(6 * s.LineHeight + PageTop);
    // The panels mirror each other about the screen's middle. With MaxX 639, d 10 and w 200 the
    // left one spans 10..210 and the right one 429..629.
    const int16_t right = int16_t(d + w);
    const int16_t mirror = int16_t(s.MaxX - d - w);

    Frame(d, int16_t(PageTop + 7), right, int16_t(bottom - 3), c.FrameLight, c.FrameDark, 1);
    Frame(mirror, int16_t(PageTop + 7), int16_t(s.MaxX - d), int16_t(bottom - 3), c.FrameLight, c.FrameDark, 1);
    auto caption = [](int16_t message) {
        std::string text = "\x1B\x17";
        text += GetMessage(message);
        text += "\x11\x14\xDB";
        return text;
    };
    Button(caption(l), d, int16_t(bottom - 2), right, c.FrameLight, c.FrameDark, 11, 0, 0, 0);
    Button(caption(r), mirror, int16_t(bottom - 2), int16_t(s.MaxX - d), c.FrameLight, c.FrameDark, 11, 0, 0, 0);
    // The buttons leave ElementY below themselves: the lower frame starts there.
    Frame(d, int16_t(ElementY - 1), int16_t(s.MaxX - d), int16_t(s.MaxY - PageTop), c.FrameLight, c.FrameDark, 1);
    Frame(int16_t(right + 1), int16_t(PageTop + 7), int16_t(mirror - 1), int16_t(ElementY - 2), c.FrameLight,
          c.FrameDark, 1);

    SetTextJustify(LeftText, CenterText);
    // Kind 7 moves the title box 10 pixels left; both edges take the offset, so its width stays w
    // - 118.
    const int16_t o = k == 7 ? 10 : 0;
    const std::string title = GetMessage(t);
    const int16_t tx1 = int16_t(d - o + 28), ty1 = int16_t(PageTop + ScaleY(36));
    const int16_t tx2 = int16_t(right - o - 90), ty2 = int16_t(PageTop + ScaleY(66));
    // The title is drawn twice where there are colours enough: first with depth lines, then flat
    // in colour 15. The second pass must follow, since the depth lines of one letter can cross the
    // face of the letter before it.
    if (!IsTwoColour()) {
        SetColor(0);
        SetFillStyle(SolidFill, 9);
        PolygonText(title, tx1, ty1, tx2, ty2, 2, dx, dy);
    }
    SetColor(IsTwoColour() ? 0 : 15);
    PolygonText(title, tx1, ty1, tx2, ty2, 2, 0, 0);

    SetFillStyle(SolidFill, c.PanelFill);
    SetColor(c.Ink);
    // The flags stand either side of the right caption, measured from its middle. With MaxX 639, d
    // 10 and w 200 that middle is 529, halfway between 429 and 629.
    const int16_t cx = int16_t(s.MaxX - d - w / 2);
    const int16_t hw = int16_t(RichTextWidth(GetMessage(r)) / 2);
    const uint8_t flag = BoardFlag(r);
    if (!IsTwoColour() && flag != 0) {
        const int16_t fy = int16_t(bottom + (flag == 'i' ? 1 : 2));
        FlagPictogram(flag, int16_t(cx - hw - 55), fy, 20);
        FlagPictogram(flag, int16_t(cx + hw + 35), fy, 20);
    }

    SetFillStyle(SolidFill, c.PanelFill);
    // ElementPicture is given no coordinates, so ElementX and ElementY have to be set, with the
    // corrections for kind 11, before the call. They replace the values the buttons left.
    ElementX = int16_t(d + px + 215);
    ElementY = int16_t(PageTop + ScaleY(py));
    if (k == 11 && IsBelowDesignHeight())
        ElementY++;
    if (k == 11 && IsTallScreen())
        ElementY -= 4;
    ElementPicture({0, 0, 1, 0, 0, 0, 0, 0, int16_t(m + 110), 0, 0, 0, 0, k, 0});
    // These lines go over the picture and so must follow it. Their coordinates are fixed for this
    // one layout and do not follow d, w or px.
    if (k == 11 && IsTallScreen()) {
        SetColor(c.FrameLight);
        Line(298, 90, 298, 130);
        SetColor(c.FrameDark);
        Line(297, 90, 297, 130);
        SetColor(c.PanelFill);
        Line(230, 116, 296, 116);
        Line(230, 115, 296, 115);
    }
    SetTextJustify(LeftText, TopText);
    SetColor(c.Ink);
    SelectFont(savedFont, 0, 0);
}

// Where the leader lines end in the picture, in the coordinates of a 640 by 350 design.
// LabelledDiagram shifts x and scales or moves y, so the numbers change only if the picture itself
// does.
const DiagramTargets DiagramPoints = {
    {286, 278, 246, 266, 275, 280, 290, 318, 305, 308, 307, 302, 313, 306, 303, 296, 301, 307, 313, 311},
    {97, 112, 112, 119, 122, 136, 144, 153, 154, 163, 166, 171, 174, 177, 179, 183, 188, 191, 195, 216},
    {306, 397, 419, 415, 413, 413, 410, 345, 323, 335, 325, 338, 317, 323, 326, 319, 324, 315, 308},
    {123, 110, 112, 117, 120, 122, 131, 156, 163, 166, 171, 175, 172, 175, 178, 177, 182, 181, 291},
};

// Draws the picture first, then the captions, then the two columns of labels with their leader
// lines, and at last makes the labels' links selectable. All labels are measured before the first
// one is drawn, because the common edge of a column depends on its longest text.
void LabelledDiagram()
{
    const ScreenMetricsType& s = ScreenMetrics;
    const DiagramTargets& p = DiagramPoints;
    HideCursor();
    SetColor(0);
    const int16_t savedFont = CurrentFont;
    // From 400 lines on the diagram keeps its design size and moves down instead.
    const double ratio = IsTallScreen() ? 1.0 : s.MaxY / 349.0;
    const int16_t yoff = IsTallScreen() ? 65 : 0;
    // The labels' columns keep to the page area: at design size where the picture keeps it,
    // and moved up where the last label would reach the key bar.
    const int16_t areaBottom = PageAreaBottom();
    const auto designY = [&](int16_t v) { return IsTallScreen() ? v : ScaleY(v); };
    // On 200-line screens the labels take the 5 x 8 design squeezed to six rows: rows of
    // labels keep a gap between them, and the texts are shorter.
    const int16_t labelFont = IsShortScreen() ? 13 : 0;
    // Finds the top of a column: the usual page position, or higher if the last label would come
    // within 2 rows of the bottom. With bottom 330, 20 labels at pitch 15, offset 0 and height 8,
    // the limit is 330 - 2 - 285 - 8 = 35. The header bar wins if both limits cannot be met.
    const auto columnTop = [&](int16_t labels, int16_t pitch) {
        SelectFont(labelFont, 0, 0);
        const FontMetricsType f = FontMetrics(labelFont);
        const int16_t lowest = int16_t(areaBottom - 2 - (labels - 1) * pitch - f.Offset - f.Height);
        return std::max<int16_t>(int16_t(s.BarHeight + 1 - f.Offset), std::min<int16_t>(int16_t(PageTop + yoff), lowest));
    };
    if (IsShortScreen())
        Bar(0, int16_t(s.MaxY - s.BarHeight - 2), s.MaxX, areaBottom);
    ElementPicture({1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 14, 0});

    SelectFont(4, 0, 0);
    // The upper caption line stands 10 rows above the lower one, below the header bar.
    const int16_t ty = int16_t(s.BarHeight + std::max<int16_t>(ScaleY(8), 12));
    // The diagram's texts follow the fixed messages: left labels from offset 20, right labels from
    // 40, captions at 59 to 63. The left column therefore has room for 20 labels and the right one
    // for 19 before the numbers run into the next group.
    const int16_t fixed = CurrentIssue().Messages.FixedMessageCount;
    DrawCentredText(GetMessage(int16_t(fixed + 59)), 0, int16_t(s.MaxY - ScaleY(35)), s.CentreX);
    DrawCentredText(GetMessage(int16_t(fixed + 60)), 0, int16_t(ty - 10), int16_t(s.CentreX - 106));
    DrawCentredText(GetMessage(int16_t(fixed + 61)), 0, ty, int16_t(s.CentreX - 106));
    DrawCentredText(GetMessage(int16_t(fixed + 62)), 0, int16_t(ty - 10), int16_t(s.CentreX + 106));
    DrawCentredText(GetMessage(int16_t(fixed + 63)), 0, ty, int16_t(s.CentreX + 106));

    // RichTextWidth is given no font, so the label font must replace the caption font before the
    // labels are measured.
    SelectFont(labelFont, 0, 0);
    const int16_t leftTop = columnTop(LeftLabels, designY(15)), rightTop = columnTop(RightLabels, designY(16));
    const int16_t lineColour = IsTwoColour() ? 0 : 12;
    // Centres the 640-column design on wider screens: MaxX 719 gives a shift of 40.
    const int16_t shift = int16_t((s.MaxX - 639) / 2);
    // Halving drops an odd pixel, and the drawing loops halve in the same way, so the edges found
    // here agree with the lines drawn later.
    const auto halfWidth = [&](int16_t message) { return int16_t(RichTextWidth(GetMessage(message)) / 2); };
    // The leaders leave each column at one edge beyond its longest label, after a level run
    // from their own label, so that no leader crosses a neighbouring label's text.
    int16_t leftEdge = 0, rightEdge = s.MaxX;
    // Left labels start at CentreX - 310. With CentreX 320 and a half width of 40 the text spans
    // 10..90, its level line starts at 91 and the edge is at least 95, so even the longest label
    // keeps a level run of 4 pixels.
    for (int16_t i = 0; i < LeftLabels; ++i)
        leftEdge = std::max<int16_t>(leftEdge, int16_t(s.CentreX + 2 * halfWidth(int16_t(fixed + 20 + i)) - 305));
    // The mirror image for labels that end at CentreX + 310: the same half width gives a text over
    // 550..630, a line from 547 and an edge of 543 or less.
    for (int16_t i = 0; i < RightLabels; ++i)
        rightEdge = std::min<int16_t>(rightEdge, int16_t(s.CentreX - 2 * halfWidth(int16_t(fixed + 40 + i)) + 303));
    for (int16_t i = 0; i < LeftLabels; ++i) {
        const std::string text = GetMessage(int16_t(fixed + 20 + i));
        const int16_t hw = int16_t(RichTextWidth(text) / 2);
        const int16_t y = int16_t(leftTop + i * designY(15)), ly = int16_t(y + designY(13));
        SetColor(lineColour);
        Line(int16_t(s.CentreX + 2 * hw - 309), ly, leftEdge, ly);
        // The target's row follows the picture: on a screen with MaxY 199, row 97 becomes 97 * 199
        // / 349, rounded to 55; on a tall screen it becomes 97 + 65 = 162.
        Line(leftEdge, ly, int16_t(shift + p.LX[i]), int16_t(Round(p.LY[i] * ratio) + yoff));
        SetColor(0);
        DrawCentredText(text, 0, y, int16_t(s.CentreX + hw - 310));
    }
    for (int16_t i = 0; i < RightLabels; ++i) {
        const std::string text = GetMessage(int16_t(fixed + 40 + i));
        const int16_t hw = int16_t(RichTextWidth(text) / 2);
        const int16_t y = int16_t(rightTop + i * designY(16)), ly = int16_t(y + designY(13));
        SetColor(0);
        DrawCentredText(text, 0, y, int16_t(s.CentreX - hw + 310));
        SetColor(lineColour);
        Line(int16_t(s.CentreX - 2 * hw + 307), ly, rightEdge, ly);
        Line(rightEdge, ly, int16_t(shift + p.RX[i]), int16_t(Round(p.RY[i] * ratio) + yoff));
    }

    // The labels' links become the grid's items, the first one highlighted (row 0 is the
    // lowest the next link may use).
    Page.Selection.Kind = GridKind;
    Page.Selection.Items = LinkRowsUpTo(EndLinkRows());
    Page.Selection.Selected = 1;
    SetColor(IsTwoColour() ? 1 : ColourScheme.Paper);
    ChooseLinkMarkColour(Page.Selection);
    // The highlight is drawn in XOR mode, so toggling it again restores what was under it. Copy
    // mode must come back straight after, or later drawing would mix with the pixels on the
    // screen.
    SetWriteMode(XorPut);
    ToggleLinkHighlight(Page.Selection);
    SetWriteMode(CopyPut);
    SelectFont(savedFont, 0, 0);
    KeyBarShown = 0;
    ShowCursor();
}

// Paints layers of random pentagons around (x0, y0), from the largest to the smallest so that the
// inner ones stay visible. A layer repeats its pentagon n times around the circle and then does
// the same with the mirror image. R is the reach of the outermost layer, phi turns the figure and
// aspect scales its height.
void Kaleidoscope(int16_t x0, int16_t y0, int16_t n, int16_t R, double phi, double aspect)
{
    const int16_t maxColour = ScreenMetrics.MaxColour;
    const double step = std::numbers::pi / n;
    // Fewer repeats get more layers: n = 6 gives 16 plus the constant 5 and the random part, n =
    // 16 gives 6 plus the same. n must not be 0.
    const int layers = 100 / n + Random(5) + 5;
    int16_t fill = 0;
    double angle[5], radius[5];
    PointType points[5];
    for (int L = layers; L >= 1; --L) {
        KeyStroke key;
        // A waiting key skips the remaining layers. It is only peeked at, so it stays in the
        // buffer for whoever reads the keyboard next.
        if (BiosPeekKey(key))
            continue;
        // With two colours a pattern adds variety: the product is 0 in three cases out of four,
        // which gives pattern 1, and otherwise the result is 9, 10 or 11.
        if (IsTwoColour())
            SetFillStyle(int16_t((Random(3) + 8) * Random(2) * Random(2) + 1), fill);
        else
            SetFillStyle(SolidFill, fill);
        // The outline must differ from the fill to be seen. The loop ends only if there are at
        // least two colours, so MaxColour must be 1 or more.
        int16_t pen;
        do
            pen = int16_t(Random(uint16_t(maxColour + 1)));
        while (pen == fill);
        SetColor(pen);
        for (int i = 0; i < 5; ++i) {
            // The corner lies within 45 degrees either side of the repeat's axis.
            angle[i] = (0.5 - RandomReal()) * std::numbers::pi * 0.5;
            // The factor runs from -0.25 to 1, and the square root favours the outer part. With R
            // 500 and L at half the layers a corner reaches up to 250 pixels; a negative radius
            // puts it across the centre.
            radius[i] = (std::sqrt(RandomReal()) - 0.2) * 1.25 * R * L / layers;
        }
        // The pentagon around the circle, then its mirror image.
        for (int side = 0; side < 2; ++side) {
            for (int j = 1; j <= n; ++j) {
                for (int i = 0; i < 5; ++i) {
                    const double theta = 2 * j * step + phi + angle[i];
                    points[i] = {int16_t(x0 + Round(std::sin(theta) * radius[i])),
                                 int16_t(y0 + Round(std::cos(theta) * radius[i] * aspect))};
                }
                // FillPoly outlines it in the pen's colour too (in copy mode, as here).
                FillPoly(5, points);
            }
            // Changing the sign of the angles reflects the pentagon about the axis of each repeat.
            // The radii stay, so the second round matches the first.
            for (double& a : angle)
                a = -a;
        }
        // The next layer's fill is chosen here so that it is known when that layer picks its pen.
        // The first layer uses colour 0.
        fill = int16_t(Random(uint16_t(maxColour + 1)));
    }
}

// Shows a prompt, waits for a key, fills the page area with a kaleidoscope and lays a framed list
// of 18 messages, a + 1 to a + 18, over it. x, y and width give the list's place; its bottom
// margin equals y.
void IndexPanel(int16_t a, int16_t x, int16_t y, int16_t width, int16_t mark)
{
    const ScreenMetricsType& s = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    if (HiddenByZoom(2, 1))
        return;
    // The panel waits for the reader: any key draws it and is used up. The page says so.
    SetColor(c.Ink);
    HoldTextCapture(true);   // the panel is drawn over the prompt: it is not the page's text
    DrawCentredText(GetMessage(PressAKeyMessage), 0, s.CentreY, s.CentreX);
    HoldTextCapture(false);
    while (!KeyWaiting()) {
    }
    // The key must be taken out of the buffer here: Kaleidoscope peeks for one before each layer
    // and would otherwise skip them all.
    FlushKeys();
    uint16_t xa = 1, ya = 1;
    GetAspectRatio(&xa, &ya);
    if (HasDacPalette())
        SetRGBPalette(5, 0, 35, 35);
    else if (HasPaletteRegisters())
        SetPalette(5, 48);
    const int16_t petals = int16_t(Random(11) + 6);
    // The figure is far larger than the screen: it is kept to the page area, off the bars.
    ViewPortType view;
    // The old viewport is kept because the panel below is drawn in its coordinates. Inside the new
    // one rows count from areaTop, which is why the centre is passed as PageTop - areaTop.
    GetViewSettings(&view);
    const int16_t areaTop = s.BarHeight, areaBottom = PageAreaBottom();
    SetViewPort(0, areaTop, s.MaxX, areaBottom, true);
    Kaleidoscope(int16_t(ColumnX - 20), int16_t(PageTop - areaTop), petals, 500, RandomReal() * std::numbers::pi,
                 double(ya) / xa);
    SetViewPort(view.X1, view.Y1, view.X2, view.Y2, view.Clip);
    CoverCapturedText(0, areaTop, s.MaxX, areaBottom);   // the figure hides the page's text

    HideCursor();
    SetFillStyle(SolidFill, 0);
    // The box reaches 6 pixels beyond the frame at the sides and 5 above and below, which leaves a
    // border of colour 0 between the frame and the figure.
    Bar(int16_t(x - 26), int16_t(y - 5), int16_t(x + width + 26), int16_t(s.MaxY - y + 5));
    SetFillStyle(SolidFill, 3);
    if (IsTwoColour())
        Frame(int16_t(x - 20), y, int16_t(x + width + 20), int16_t(s.MaxY - y), 0, 0, 0);
    else
        Frame(int16_t(x - 20), y, int16_t(x + width + 20), int16_t(s.MaxY - y), 11, 5, 1);

    const int16_t xc = int16_t(x + width / 2);
    SetFillStyle(SolidFill, c.PanelFill);
    const int16_t savedFont = CurrentFont;
    // With a line height of 14 on a screen that is not short, the pitch is 12 and top is 28. Entry
    // 1 is then drawn at 12 + 28 - 4 = 36 and entry 5 at 84.
    int16_t pitch = s.LineHeight, top = int16_t(2 * s.LineHeight);
    if (IsShortScreen())
        top += 4;
    else
        pitch -= 2;
    SelectFont(0, 0, 0);
    SetColor(0);
    // top keeps growing, so a gap also moves the entries after it. With line height 14, entry 6
    // comes at 72 + 34 - 4 = 102, 18 rows below entry 5 instead of 12.
    for (int16_t i = 1; i <= 18; ++i) {
        // Small gaps group the entries on screens with room for them.
        if ((i == 6 || i == 8 || i == 11 || i == 13 || i == 18) && !IsShortScreen())
            top += 6;
        // With two colours this is skipped and the colour 0 set before the loop holds for the
        // whole list.
        if (!IsTwoColour())
            SetColor(i == 1 || i == 2 || i == 5 || i == 17 ? 15 : 11);
        if (i == 17 && !IsShortScreen())
            top += 4;
        DrawCentredText(GetMessage(int16_t(a + i)), 0, int16_t(pitch * i + top - 4), xc);
    }

    // The pointer at the entry of this page; mark 1 is the only one the pages use.
    if (mark == 1) {
        // The row counts from the panel's top edge y. On two-colour screens it is scaled by
        // YScale; the others use it as it stands.
        const int16_t q = 237;
        if (IsTwoColour())
            DrawShape(int16_t(x - 38), int16_t(y + Round(q * s.YScale)), ShapeArrowRight, 12.0, 12.0, SolidFill, 0,
                      1, 0);
        else
            DrawShape(int16_t(x - 45), int16_t(y + q), ShapeArrowRight, 12.0, 12.0, SolidFill, 12, 15, 0);
    }
    SelectFont(savedFont, 0, 0);
    SetColor(c.Ink);
    SetFillStyle(SolidFill, 3);
    ShowCursor();
    KeyBarShown = 0;
}
