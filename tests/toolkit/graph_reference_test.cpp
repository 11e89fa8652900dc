// The line and polygon primitives against plain reference drawings made with PutPixel,
// GetPixel and one-row bars: the error-term line loop a pixel at a time with every pixel
// clipped, and polygons filled between crossings computed in floating point for every scan
// line. Random lines, polylines and polygons, far off the screen too, in every line style,
// thickness, write mode and fill pattern, over random viewports with clipping on and off,
// on a noisy screen, must give the same framebuffer, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "graph_testutil.h"

namespace {


// The table has entries for styles 0 to 3, so UserBitLine must be tested before the lookup; its
// bits come from the pattern given to SetLineStyle.
uint16_t LineBits()
{
    LineSettingsType s;
    GetLineSettings(&s);
    static const uint16_t table[4] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};
    return s.LineStyle == UserBitLine ? s.Pattern : table[s.LineStyle];
}

bool ThickLines()
{
    LineSettingsType s;
    GetLineSettings(&s);
    return s.Thickness == ThickWidth;
}

// One line in viewport coordinates, a pixel at a time.
void ReferenceRawLine(int x1, int y1, int x2, int y2, uint16_t bits, bool xorMode, bool skipFirst, bool skipLast)
{
    // Masked as the pixels are: the tests set colours up to 15 on adapters with fewer, so with a
    // maximum of 3, colour 6 draws as 2.
    const int16_t colour = int16_t(GetColor() & GetMaxColor());
    // dy is kept negative, so err holds the sum of both error terms. From (0,0) to (3,1): dx 3, dy
    // -1, err 2, and the pixels are (0,0), (1,0), (2,1), (3,1).
    const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    // i counts skipped, clipped and gap pixels too, so the dash pattern keeps its phase along the
    // full line, wherever it enters the viewport.
    for (int i = 0;; ++i) {
        // Tested before stepping, so a line whose ends coincide still gets its one pixel, unless
        // skipFirst or skipLast drops it.
        const bool last = x1 == x2 && y1 == y2;
        const bool skip = (i == 0 && skipFirst) || (last && skipLast);
        // The pattern is read from its top bit and repeats after 16 pixels: 0xCCCC gives two on,
        // two off.
        if (!skip && (bits & (0x8000u >> (i & 15)))) {
            const int16_t x = int16_t(x1), y = int16_t(y1);
            PutPixel(x, y, xorMode ? int16_t(GetPixel(x, y) ^ colour) : colour);
        }
        if (last)
            break;
        // Taken once, before err changes: both tests must see the same old error, and when both
        // pass the step is diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// A thick line is three thin ones side by side, moved across the longer direction; a 45-degree
// line counts as flat. A flat line has one pixel per column in each pass, so the passes share none
// and cannot cancel in xor mode.
void ReferenceLine(int x1, int y1, int x2, int y2, bool xorMode, bool skipFirst = false, bool skipLast = false)
{
    if (!ThickLines()) {
        ReferenceRawLine(x1, y1, x2, y2, LineBits(), xorMode, skipFirst, skipLast);
        return;
    }
    const bool flat = std::abs(x2 - x1) >= std::abs(y2 - y1);
    for (int o = -1; o <= 1; ++o) {
        if (flat)
            ReferenceRawLine(x1, y1 + o, x2, y2 + o, LineBits(), xorMode, skipFirst, skipLast);
        else
            ReferenceRawLine(x1 + o, y1, x2 + o, y2, LineBits(), xorMode, skipFirst, skipLast);
    }
}

// In xor mode a joint drawn twice would vanish, so segments after the first skip their start, and
// the last one of a closed figure also skips its end. For A, B, C, A: AB is drawn whole, BC
// without B, CA without C and A. Copy mode skips nothing.
void ReferenceDrawPoly(int count, const PointType* p, bool xorMode)
{
    // Two equal points alone are not a closed figure: they make one dot, which must stay.
    const bool closed = count > 2 && p[0].X == p[count - 1].X && p[0].Y == p[count - 1].Y;
    for (int i = 0; i + 1 < count; ++i)
        ReferenceLine(p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y, xorMode, xorMode && i > 0,
                      xorMode && closed && i + 2 == count);
}

// Even-odd filling: each scan line's crossings are sorted and the spans between pairs filled, then
// the outline goes on top so that it covers the fill's edges.
void ReferenceFillPoly(int count, const PointType* points)
{
    int top = points[0].Y, bottom = points[0].Y;
    for (int i = 1; i < count; ++i) {
        top = std::min<int>(top, points[i].Y);
        bottom = std::max<int>(bottom, points[i].Y);
    }
    std::vector<double> crossings;
    for (int y = top; y <= bottom; ++y) {
        crossings.clear();
        for (int i = 0; i < count; ++i) {
            const PointType& a = points[i];
            const PointType& b = points[(i + 1) % count];
            // An edge owns its upper end but not its lower one, so a corner where one edge ends
            // and the next goes on down counts once, and the crossings stay even in number.
            // Horizontal edges are left to the outline, and this test also keeps the division
            // below from dividing by zero.
            if (a.Y == b.Y || y < std::min(a.Y, b.Y) || y >= std::max(a.Y, b.Y))
                continue;
            // The cast makes the whole expression floating point: on the edge (0,0) to (5,2), row
            // 1 crosses at 2.5, not 2.
            crossings.push_back(a.X + double(y - a.Y) * (b.X - a.X) / (b.Y - a.Y));
        }
        std::sort(crossings.begin(), crossings.end());
        // Halves round towards the right on both sides of zero: 2.5 gives 3 and -2.5 gives -2,
        // where std::round would give -3. Both ends of the bar are filled.
        for (size_t k = 0; k + 1 < crossings.size(); k += 2)
            Bar(int16_t(std::floor(crossings[k] + 0.5)), int16_t(y), int16_t(std::floor(crossings[k + 1] + 0.5)),
                int16_t(y));
    }
    for (int i = 0; i < count; ++i) {
        const PointType& a = points[i];
        const PointType& b = points[(i + 1) % count];
        // The last point repeats the first, so the figure is closed already. A zero-length closing
        // edge counts as flat and, when thick, would add a dot three pixels tall.
        if (i + 1 == count && a.X == b.X && a.Y == b.Y)
            break;
        // The outline is drawn in copy mode whatever the write mode, unlike lines and polylines.
        ReferenceLine(a.X, a.Y, b.X, b.Y, false);
    }
}

struct Adapter {
    // Mode is passed to StartGraphics, where a negative value keeps the mode that detection chose.
    AdapterKind Kind;
    int Mode;
};

class GraphReference : public ::testing::TestWithParam<Adapter> {
protected:
    void SetUp() override { StartGraphics(GetParam().Kind, GetParam().Mode); }
    void TearDown() override { StopGraphics(); }
};

// A coordinate: mostly on the screen, now and then far off it.
int16_t Coordinate(std::mt19937& random, int extent)
{
    // One call in six spans -4000 to 3999, one in six stays within 20 of the origin, and the rest
    // reach 20 beyond both ends of the extent.
    switch (random() % 6) {
    case 0: return int16_t(int(random() % 8000) - 4000);
    case 1: return int16_t(int(random() % 40) - 20);
    default: return int16_t(int(random() % (extent + 40)) - 20);
    }
}

TEST_P(GraphReference, LinesAndPolygonsGiveTheReferencePixels)
{
    // The seed depends on the adapter and mode alone, so a failing round comes back on the next
    // run.
    std::mt19937 random(uint32_t(GetParam().Kind) * 7 + uint32_t(GetParam().Mode + 1));
    const int w = GetMaxX() + 1, h = GetMaxY() + 1;
    std::vector<uint8_t> noise(size_t(w) * size_t(h));
    for (uint8_t& p : noise)
        p = uint8_t(random() & GetMaxColor());
    std::vector<uint8_t> drawn;
    for (int round = 0; round < 3000; ++round) {
        // The state both drawings start from.
        const int16_t vx1 = int16_t(random() % w), vy1 = int16_t(random() % h);
        // The second corner lies between the first and the screen's edge: with w 640 and vx1 600
        // it falls in 600 to 639, so the viewport holds at least one pixel.
        const int16_t vx2 = int16_t(vx1 + random() % (w - vx1)), vy2 = int16_t(vy1 + random() % (h - vy1));
        const bool whole = random() % 4 == 0;
        SetViewPort(whole ? 0 : vx1, whole ? 0 : vy1, whole ? int16_t(w - 1) : vx2, whole ? int16_t(h - 1) : vy2,
                    random() % 3 != 0);
        SetColor(int16_t(random() % 16));
        const int16_t style = int16_t(random() % 5);
        SetLineStyle(style, uint16_t(random()), random() % 3 == 0 ? ThickWidth : NormWidth);
        const int16_t fill = int16_t(random() % 13);
        // The user fill needs its eight pattern bytes, so it goes through SetFillPattern instead
        // of SetFillStyle.
        if (fill == UserFill) {
            uint8_t pattern[8];
            for (uint8_t& b : pattern)
                b = uint8_t(random());
            SetFillPattern(pattern, int16_t(random() % 16));
        } else {
            SetFillStyle(fill, int16_t(random() % 16));
        }
        const bool xorMode = random() % 3 == 0;
        SetWriteMode(xorMode ? XorPut : CopyPut);
        PointType points[12];
        const int count = 2 + int(random() % 10);
        for (int i = 0; i < count; ++i)
            points[i] = {Coordinate(random, w), Coordinate(random, h)};
        // Half the rounds repeat the first point at the end, which exercises the closed-figure
        // rules; with two points the line shrinks to a dot.
        if (random() % 2)
            points[count - 1] = points[0];
        const int what = int(random() % 3);

        // Both drawings start from the same noise and the same settings. On a blank screen a wrong
        // xor or a stray background pixel could go unseen.
        std::memcpy(Video.Pixels, noise.data(), noise.size());
        switch (what) {
        case 0: Line(points[0].X, points[0].Y, points[1].X, points[1].Y); break;
        case 1: DrawPoly(int16_t(count), points); break;
        default: FillPoly(int16_t(count), points); break;
        }
        // The result must be copied out before the noise is put back, since both drawings use the
        // one framebuffer.
        drawn.assign(Video.Pixels, Video.Pixels + noise.size());

        std::memcpy(Video.Pixels, noise.data(), noise.size());
        switch (what) {
        case 0: ReferenceLine(points[0].X, points[0].Y, points[1].X, points[1].Y, xorMode); break;
        case 1: ReferenceDrawPoly(count, points, xorMode); break;
        default: ReferenceFillPoly(count, points); break;
        }
        if (std::memcmp(drawn.data(), Video.Pixels, noise.size()) != 0) {
            size_t at = 0;
            // No bound is needed: memcmp has just found a difference. The offset becomes screen
            // coordinates, not viewport ones: 1000 on a screen 640 wide is x 360, y 1.
            while (drawn[at] == Video.Pixels[at])
                ++at;
            ADD_FAILURE() << "round " << round << ": " << (what == 0 ? "line" : what == 1 ? "polyline" : "polygon")
                          << " of " << count << " points, style " << style << ", fill " << fill
                          << (xorMode ? ", xor" : "") << ": first difference at x " << at % size_t(w) << ", y "
                          << at / size_t(w);
            return;
        }
    }
}

// A text drawn at several offsets in one call gives the pixels of the calls one after another,
// in both stroked fonts, both directions, every justification, at random sizes and places (off
// the screen too), over random viewports with clipping on and off.
TEST_P(GraphReference, SpreadTextGivesTheTextAtEveryOffset)
{
    ASSERT_TRUE(RegisterStrokedFonts());
    std::mt19937 random(uint32_t(GetParam().Kind) * 13 + uint32_t(GetParam().Mode + 3));
    const int w = GetMaxX() + 1, h = GetMaxY() + 1;
    std::vector<uint8_t> noise(size_t(w) * size_t(h));
    for (uint8_t& p : noise)
        p = uint8_t(random() & GetMaxColor());
    const char* const texts[] = {"PANTALLA", "Mi", "l", "Revista 20", "\x82xito ~{}", ""};
    std::vector<uint8_t> drawn;
    for (int round = 0; round < 400; ++round) {
        const int16_t vx1 = int16_t(random() % w), vy1 = int16_t(random() % h);
        const int16_t vx2 = int16_t(vx1 + random() % (w - vx1)), vy2 = int16_t(vy1 + random() % (h - vy1));
        const bool whole = random() % 3 == 0;
        SetViewPort(whole ? 0 : vx1, whole ? 0 : vy1, whole ? int16_t(w - 1) : vx2, whole ? int16_t(h - 1) : vy2,
                    random() % 3 != 0);
        SetColor(int16_t(random() % 16));
        // Size 0 leaves the scaling to SetUserCharSize, whose ratios over 100 run from 0.01 to 4
        // in each direction.
        SetTextStyle(int16_t(TriplexFont + random() % 2), int16_t(random() % 4 == 0 ? VertDir : HorizDir), 0);
        SetUserCharSize(int16_t(1 + random() % 400), 100, int16_t(1 + random() % 400), 100);
        SetTextJustify(int16_t(random() % 3), int16_t(random() % 3));
        const std::string text = texts[random() % 6];
        const int16_t x = Coordinate(random, w), y = Coordinate(random, h);
        // The ranges include both ends and are not empty: dx1 is -3 to 1 with up to five columns,
        // dy1 is -2 to 1 with up to four rows, so one call stands for 1 to 20 texts.
        const int16_t dx1 = int16_t(int(random() % 5) - 3), dx2 = int16_t(dx1 + random() % 5);
        const int16_t dy1 = int16_t(int(random() % 4) - 2), dy2 = int16_t(dy1 + random() % 4);

        std::memcpy(Video.Pixels, noise.data(), noise.size());
        OutTextXYSpread(x, y, text, dx1, dx2, dy1, dy2);
        drawn.assign(Video.Pixels, Video.Pixels + noise.size());
        std::memcpy(Video.Pixels, noise.data(), noise.size());
        // The reference makes a separate OutTextXY call for each offset in the same ranges, ends
        // included.
        for (int dx = dx1; dx <= dx2; ++dx)
            for (int dy = dy1; dy <= dy2; ++dy)
                OutTextXY(int16_t(x + dx), int16_t(y + dy), text);
        if (std::memcmp(drawn.data(), Video.Pixels, noise.size()) != 0) {
            size_t at = 0;
            while (drawn[at] == Video.Pixels[at])
                ++at;
            ADD_FAILURE() << "round " << round << ": \"" << text << "\" at " << x << ", " << y << " moved "
                          << dx1 << ".." << dx2 << ", " << dy1 << ".." << dy2 << ": first difference at x "
                          << at % size_t(w) << ", y " << at / size_t(w);
            return;
        }
    }
}

std::string AdapterName(const ::testing::TestParamInfo<Adapter>& info)
{
    // Indexed by the numeric value of AdapterKind, so the names must keep the order of the enum.
    // They become part of the test names, where gtest accepts letters, digits and underscores.
    static const char* const names[] = {"vga", "ega", "cga", "hercules", "pc3270"};
    return names[int(info.param.Kind)];
}

INSTANTIATE_TEST_SUITE_P(Adapters, GraphReference,
                         ::testing::Values(Adapter{AdapterKind::Vga, VgaHi}, Adapter{AdapterKind::Ega, -1},
                                           Adapter{AdapterKind::Cga, -1}, Adapter{AdapterKind::Hercules, -1}),
                         AdapterName);

} // namespace
