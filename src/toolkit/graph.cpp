// The graphics library over the virtual PC's framebuffer. All drawing is done in
// screen coordinates after the viewport offset is added; every pixel write is clipped
// to the viewport (clipping on) or to the screen, so no call can write out of bounds.
//
// Choices where the BGI leaves room:
// - Aspect ratios (yasp 10000): 640 x 480 10000; 640 x 350 7750; 640 x 200 4167;
//   Hercules 720 x 348 and PC 3270 720 x 350 7500, as the BGI drivers report them.
// - Stroked text sizes 1..10 scale by 3/5, 2/3, 3/4, 1, 4/3, 5/3, 2, 5/2, 3, 4 (size 4 is the
//   font's own size); size 0 is the user size. Drawn text steps each character by its own
//   scaled width with the fraction dropped; TextWidth scales the sum of the unscaled widths
//   once and rounds it, so a drawn text is up to a pixel a character narrower than its
//   TextWidth (the text renderer's measures count on this).
// - TextHeight of a stroked font is its capital height scaled; vertical justification
//   places the capital box: top at y (TopText), centred on y, or baseline at y (BottomText).
// - Text is drawn in the current colour with thin solid lines in copy mode; clipping is
//   per pixel for both kinds of font. Vertical text is the horizontal text turned 90
//   degrees counter-clockwise; its bounding box is justified the same way.
// - Images are clipped per pixel to the viewport (clipping on) or the screen.
// - Monochrome modes: colour 0 black, 1 white; on CGA SetPalette(1, c) chooses the
//   foreground among the 16 CGA colours. SetBkColor(c) on 16-colour modes loads palette
//   register 0 with the default palette's entry c.
// - SetFillStyle(UserFill, c) selects the pattern last given to SetFillPattern.
// - Default-font text is placed by its cell box: x..x+w-1 (LeftText) or ending at x
//   (RightText), rows y..y+h-1 (TopText) or ending at y (BottomText).
// - Exclusive-or polylines leave out the start pixel of each later segment (and the end
//   of a closed one), so shared corners stay drawn; Rectangle draws no pixel twice.
// - The CGA driver has only its two-colour 640 x 200 mode (4); GetMaxMode still says 4.
// - ImageSize is the 4 header bytes plus the rows, nothing more.
#include "toolkit/graph.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/host.h"
#include "platform/video.h"
#include "toolkit/profiles.h"

namespace {

const int8_t DefaultEgaPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The CGA's 16 colours (foreground choices of the two-colour mode).
const uint32_t CgaRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

const uint8_t StandardFills[12][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // line
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slash
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // slash
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // backslash
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // light backslash
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross-hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dot
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dot
};

const uint16_t LineStyleBits[4] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};

const int16_t StrokeSizeMult[11] = {1, 3, 2, 3, 1, 4, 5, 2, 5, 3, 4};
const int16_t StrokeSizeDiv[11] = {1, 5, 3, 4, 1, 3, 3, 1, 2, 1, 1};

struct StrokedFont {
    bool Registered = false;
    const uint8_t* Offsets = nullptr;   // little-endian words, relative to Strokes
    const uint8_t* Widths = nullptr;
    const uint8_t* Strokes = nullptr;
    int FirstChar = 0, CharCount = 0;
    int Capital = 0, Baseline = 0, Descender = 0;
};

struct GraphState {
    bool Initialised = false;
    int16_t Result = GrOk;
    const AdapterProfile* Info = FindProfile(VgaDriver, VgaHi);
    int16_t Colour = 15, BkColour = 0;
    int16_t FillStyle = SolidFill, FillColour = 15;
    uint8_t UserPattern[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    int16_t LineStyleNow = SolidLine;
    uint16_t LinePattern = 0xFFFF;      // as given to SetLineStyle
    uint16_t LineBits = 0xFFFF;         // the pattern lines are drawn with
    int16_t Thickness = NormWidth;
    int16_t WriteModeNow = CopyPut;
    ViewPortType View = {0, 0, 639, 479, true};
    int CpX = 0, CpY = 0;
    int8_t Palette[16] = {};
    uint8_t Dac[256][3] = {};
    TextSettingsType Text = {DefaultFont, HorizDir, 1, LeftText, TopText};
    int16_t MultX = 1, DivX = 1, MultY = 1, DivY = 1;
    StrokedFont Fonts[3];
};

GraphState Graph;

constexpr double Pi = 3.14159265358979323846;

struct Box {
    int X1, Y1, X2, Y2;
};

bool IsMono()
{
    return Graph.Info->MaxColour == 1;
}

int Planes()
{
    return IsMono() ? 1 : 4;
}

uint8_t MaskColour(int colour)
{
    return static_cast<uint8_t>(colour & Graph.Info->MaxColour);
}

Box ScreenBox()
{
    return {0, 0, Graph.Info->Width - 1, Graph.Info->Height - 1};
}

Box ClipBox()
{
    Box box = ScreenBox();
    if (Graph.View.Clip) {
        box.X1 = std::max<int>(box.X1, Graph.View.X1);
        box.Y1 = std::max<int>(box.Y1, Graph.View.Y1);
        box.X2 = std::min<int>(box.X2, Graph.View.X2);
        box.Y2 = std::min<int>(box.Y2, Graph.View.Y2);
    }
    return box;
}

inline bool Inside(const Box& box, int x, int y)
{
    return x >= box.X1 && x <= box.X2 && y >= box.Y1 && y <= box.Y2;
}

inline uint8_t* PixelAt(int x, int y)
{
    return &Video.Pixels[y * Graph.Info->Width + x];
}

inline void Plot(const Box& clip, int x, int y, uint8_t colour, bool xorMode)
{
    if (!Inside(clip, x, y))
        return;
    uint8_t* p = PixelAt(x, y);
    *p = xorMode ? static_cast<uint8_t>(*p ^ colour) : colour;
}

// --- Palette ---------------------------------------------------------------------

uint32_t EgaColourRgb(int value)
{
    auto part = [value](int high, int low) {
        return static_cast<uint32_t>(((value >> high) & 1) * 170 + ((value >> low) & 1) * 85);
    };
    return part(2, 5) << 16 | part(1, 4) << 8 | part(0, 3);
}

uint32_t DacRgb(const uint8_t dac[3])
{
    auto part = [](uint8_t c) { return static_cast<uint32_t>((c & 63) * 255 / 63); };
    return part(dac[0]) << 16 | part(dac[1]) << 8 | part(dac[2]);
}

void RefreshColours()
{
    const PaletteKind kind = Graph.Info->Palette;
    for (int i = 0; i < 16; ++i) {
        const int value = Graph.Palette[i] & 63;
        uint32_t rgb;
        if (kind == PaletteKind::Dac)
            rgb = DacRgb(Graph.Dac[value]);
        else if (kind == PaletteKind::Registers)
            rgb = EgaColourRgb(value);
        else if ((i & 1) == 0)
            rgb = 0;
        else
            rgb = kind == PaletteKind::Foreground ? CgaRgb[Graph.Palette[1] & 15] : 0xFFFFFF;
        Video.Colours[i] = rgb;
    }
}

void LoadDefaultPalette()
{
    if (IsMono()) {
        std::memset(Graph.Palette, 0, sizeof Graph.Palette);
        Graph.Palette[1] = 15;
    } else {
        std::memcpy(Graph.Palette, DefaultEgaPalette, sizeof Graph.Palette);
    }
    std::memset(Graph.Dac, 0, sizeof Graph.Dac);
    for (int n = 0; n < 64; ++n) {
        Graph.Dac[n][0] = static_cast<uint8_t>(((n >> 2) & 1) * 42 + ((n >> 5) & 1) * 21);
        Graph.Dac[n][1] = static_cast<uint8_t>(((n >> 1) & 1) * 42 + ((n >> 4) & 1) * 21);
        Graph.Dac[n][2] = static_cast<uint8_t>((n & 1) * 42 + ((n >> 3) & 1) * 21);
    }
    RefreshColours();
}

// --- Strokes laid once, drawn at several offsets -------------------------------------

// While a text is drawn for OutTextXYSpread, its strokes only mark their pixels inside Reach
// (which may pass the screen's edges): one bit a pixel, bit k % 64 of word k / 64 of a row for
// the pixel k columns right of the reach's left edge.
struct StrokeMask {
    bool On = false;
    Box Reach = {0, 0, -1, -1};
    int Words = 0;   // a row's words
    std::vector<uint64_t> Bits;
    Box Marked = {0, 0, -1, -1};   // the pixels marked lie in this box
};
StrokeMask Strokes;

// --- Spans and fills ---------------------------------------------------------------

const uint8_t* CurrentFillPattern()
{
    if (Graph.FillStyle == UserFill)
        return Graph.UserPattern;
    return StandardFills[Graph.FillStyle];
}

// Fills x1..x2 of row y (screen coordinates, already ordered) with the fill pattern,
// aligned to the screen; pattern bits 0 give colour 0.
void FillSpan(const Box& clip, int y, int x1, int x2)
{
    if (y < clip.Y1 || y > clip.Y2)
        return;
    x1 = std::max(x1, clip.X1);
    x2 = std::min(x2, clip.X2);
    if (x1 > x2)
        return;
    uint8_t* row = PixelAt(0, y);
    const uint8_t bits = CurrentFillPattern()[y & 7];
    const uint8_t colour = MaskColour(Graph.FillColour);
    if (bits == 0xFF || bits == 0) {
        std::memset(row + x1, bits ? colour : 0, static_cast<size_t>(x2 - x1 + 1));
        return;
    }
    // Eight pixels of the pattern, starting at a multiple of 8, written a group at a time.
    uint8_t eight[8];
    for (int i = 0; i < 8; ++i)
        eight[i] = (bits >> (7 - i)) & 1 ? colour : 0;
    int x = x1;
    for (; x <= x2 && (x & 7); ++x)
        row[x] = eight[x & 7];
    for (; x + 7 <= x2; x += 8)
        std::memcpy(row + x, eight, 8);
    for (; x <= x2; ++x)
        row[x] = eight[x & 7];
}

void FillRect(const Box& clip, int x1, int y1, int x2, int y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    y1 = std::max(y1, clip.Y1);
    y2 = std::min(y2, clip.Y2);
    for (int y = y1; y <= y2; ++y)
        FillSpan(clip, y, x1, x2);
}

// --- Lines -------------------------------------------------------------------------

// One Bresenham line in screen coordinates; the pattern advances one bit per pixel,
// bit 15 first. skipFirst/skipLast leave out the end pixels (shared corners in
// exclusive-or mode) while the pattern still advances over them.
//
// Pixel k of the line (k = 0 .. L, L the longer of |dx| and |dy|) lies k steps along the
// major axis and, along the minor one, at the exact offset k * m / L rounded half up
// (m the shorter extent): the pixels of the classic error-term loop. So the steps that fall
// inside the clip box (a run of k, as both coordinates move monotonically) are found once,
// and the line is drawn from there in runs that share a row or a column.
void RawLine(const Box& clip, int x1, int y1, int x2, int y2, uint8_t colour, uint16_t bits,
             bool xorMode, bool skipFirst = false, bool skipLast = false)
{
    const int adx = std::abs(x2 - x1), ady = std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    const bool xMajor = adx >= ady;
    const int64_t L = xMajor ? adx : ady, m = xMajor ? ady : adx;
    // The minor offset of step k.
    auto minorAt = [&](int64_t k) { return L == 0 ? int64_t(0) : (2 * k * m + L) / (2 * L); };
    int64_t first = 0, last = L;
    if (!Inside(clip, x1, y1) || !Inside(clip, x2, y2)) {
        // The steps whose coordinate start + sign * offset lies in [lo, hi]: offsets in
        // [from, to]. Along the major axis the offset is k itself; along the minor one the
        // first k at an offset v is the least k with 2 k m + L >= 2 L v.
        auto keep = [&](int64_t start, int sign, int lo, int hi, bool major) {
            const int64_t from = sign > 0 ? lo - start : start - hi;
            const int64_t to = sign > 0 ? hi - start : start - lo;
            if (major) {
                first = std::max(first, from);
                last = std::min(last, to);
            } else if (m == 0) {
                if (from > 0 || to < 0) last = -1;
            } else {
                auto firstAt = [&](int64_t v) { return v <= 0 ? int64_t(0) : (2 * L * v - L + 2 * m - 1) / (2 * m); };
                first = std::max(first, firstAt(from));
                last = std::min(last, firstAt(to + 1) - 1);
            }
        };
        keep(x1, sx, clip.X1, clip.X2, xMajor);
        keep(y1, sy, clip.Y1, clip.Y2, !xMajor);
    }
    if (skipFirst && first == 0) first = 1;
    if (skipLast && last == L) last = L - 1;
    if (first > last) return;

    // Along the major axis one pixel a step; the minor one moves when the error term
    // (2 k m + L) mod 2 L passes 2 L.
    const int64_t twoL = 2 * L, twoM = 2 * m;
    int64_t minor = 0, rest = L;
    if (first > 0) {
        minor = minorAt(first);
        rest = (2 * first * m + L) % twoL;
    }
    const int x = int(x1 + sx * (xMajor ? first : minor)), y = int(y1 + sy * (xMajor ? minor : first));
    if (Strokes.On) {
        // The same steps, marked instead of drawn (text is drawn with solid lines).
        const ptrdiff_t words = Strokes.Words;
        uint64_t* row = &Strokes.Bits[size_t(y - Strokes.Reach.Y1) * size_t(words)];
        int column = x - Strokes.Reach.X1;
        const int majorX = xMajor ? sx : 0, minorX = xMajor ? 0 : sx;
        const ptrdiff_t majorRow = xMajor ? 0 : sy * words, minorRow = xMajor ? sy * words : 0;
        for (int64_t k = first;; ++k) {
            row[column >> 6] |= uint64_t(1) << (column & 63);
            if (k == last) break;
            rest += twoM;
            if (rest >= twoL) {
                rest -= twoL;
                column += minorX;
                row += minorRow;
            }
            column += majorX;
            row += majorRow;
        }
        const int px = column + Strokes.Reach.X1;
        const int py = y + int((row - &Strokes.Bits[size_t(y - Strokes.Reach.Y1) * size_t(words)]) / words);
        Box& marked = Strokes.Marked;
        marked = {std::min({marked.X1, x, px}), std::min({marked.Y1, y, py}), std::max({marked.X2, x, px}),
                  std::max({marked.Y2, y, py})};
        return;
    }
    const int width = Graph.Info->Width;
    const ptrdiff_t majorStep = xMajor ? sx : ptrdiff_t(sy) * width;
    const ptrdiff_t minorStep = xMajor ? ptrdiff_t(sy) * width : sx;
    const int64_t count = last - first + 1;
    uint8_t* p = PixelAt(x, y);
    if (bits == 0xFFFF && !xorMode) {
        if (m == 0 && xMajor) {
            std::memset(sx > 0 ? p : p - (count - 1), colour, size_t(count));   // a row
            return;
        }
        for (int64_t k = 1;; ++k) {
            *p = colour;
            if (k == count) break;
            rest += twoM;
            if (rest >= twoL) {
                rest -= twoL;
                p += minorStep;
            }
            p += majorStep;
        }
        return;
    }
    for (int64_t k = first;; ++k) {
        if (bits == 0xFFFF || (bits & (0x8000u >> (k & 15))))
            *p = xorMode ? static_cast<uint8_t>(*p ^ colour) : colour;
        if (k == last) break;
        rest += twoM;
        if (rest >= twoL) {
            rest -= twoL;
            p += minorStep;
        }
        p += majorStep;
    }
}

// A line in the current colour, line style, thickness and write mode (screen coordinates).
void StyledLine(const Box& clip, int x1, int y1, int x2, int y2, bool skipFirst = false,
                bool skipLast = false)
{
    const uint8_t colour = MaskColour(Graph.Colour);
    const bool xorMode = Graph.WriteModeNow == XorPut;
    if (Graph.Thickness != ThickWidth) {
        RawLine(clip, x1, y1, x2, y2, colour, Graph.LineBits, xorMode, skipFirst, skipLast);
        return;
    }
    const bool flat = std::abs(x2 - x1) >= std::abs(y2 - y1);
    for (int o = -1; o <= 1; ++o) {
        if (flat)
            RawLine(clip, x1, y1 + o, x2, y2 + o, colour, Graph.LineBits, xorMode, skipFirst, skipLast);
        else
            RawLine(clip, x1 + o, y1, x2 + o, y2, colour, Graph.LineBits, xorMode, skipFirst, skipLast);
    }
}

int AbsX(int x)
{
    return x + Graph.View.X1;
}

int AbsY(int y)
{
    return y + Graph.View.Y1;
}

// --- Polygons ----------------------------------------------------------------------

// The crossings of scan line y with the edge from (x0, y0) to (x1, y1) are the exact
// x0 + (y - y0) (x1 - x0) / (y1 - y0) rounded half up, the same from either end. Each edge
// keeps that as a whole part and a remainder over 2 (y1 - y0) from one scan line to the next.
struct PolyEdge {
    int Lo, Hi;               // the scan lines it crosses: Lo <= y < Hi
    int64_t X0, Y0, Dx, Dy;   // from its upper end, Dy > 0
    int64_t X, Rest;          // the crossing on a line and its remainder
    int64_t StepX, StepRest;  // what one line down adds: 2 Dx = StepX * 2 Dy + StepRest
};

int64_t FloorDiv(int64_t a, int64_t b)   // b > 0
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

void StartEdge(PolyEdge& e, int y)
{
    const int64_t d = 2 * e.Dy;
    const int64_t n = 2 * e.X0 * e.Dy + 2 * (y - e.Y0) * e.Dx + e.Dy;
    e.X = FloorDiv(n, d);
    e.Rest = n - e.X * d;
    e.StepX = FloorDiv(2 * e.Dx, d);
    e.StepRest = 2 * e.Dx - e.StepX * d;
}

// --- Ellipses ----------------------------------------------------------------------

struct Offset {
    int X, Y;
};

// The outline points of an ellipse centred on (0, 0), one quadrant (x, y >= 0), by the
// midpoint method; the other quadrants are its mirror images.
void QuadrantPoints(int rx, int ry, std::vector<Offset>& points)
{
    points.clear();
    if (rx == 0 || ry == 0) {
        if (rx == 0)
            for (int y = 0; y <= ry; ++y)
                points.push_back({0, y});
        else
            for (int x = 0; x <= rx; ++x)
                points.push_back({x, 0});
        return;
    }
    if (rx == ry) {
        // A circle: the octant by the midpoint circle method, mirrored on the diagonal so
        // that the outline is exactly symmetric.
        int x = 0, y = rx, d = 1 - rx;
        while (x <= y) {
            points.push_back({x, y});
            points.push_back({y, x});
            if (d < 0) {
                d += 2 * x + 3;
            } else {
                d += 2 * (x - y) + 5;
                --y;
            }
            ++x;
        }
        return;
    }
    const int64_t a2 = int64_t(rx) * rx, b2 = int64_t(ry) * ry;
    int64_t x = 0, y = ry;
    int64_t px = 0, py = 2 * a2 * y;
    // Region 1: slope above -1.
    int64_t p = b2 - a2 * ry + a2 / 4;
    while (px < py) {
        points.push_back({int(x), int(y)});
        ++x;
        px += 2 * b2;
        if (p < 0) {
            p += b2 + px;
        } else {
            --y;
            py -= 2 * a2;
            p += b2 + px - py;
        }
    }
    // Region 2.
    p = static_cast<int64_t>(std::llround(double(b2) * (x + 0.5) * (x + 0.5) +
                                          double(a2) * (y - 1) * (y - 1) - double(a2) * b2));
    while (y >= 0) {
        points.push_back({int(x), int(y)});
        --y;
        py -= 2 * a2;
        if (p > 0) {
            p += a2 - py;
        } else {
            ++x;
            px += 2 * b2;
            p += a2 - py + px;
        }
    }
}

// Plots the quadrant's points mirrored into all four quadrants (points on an axis only
// once), when partial only those whose parametric angle lies in [start, end] degrees.
void EllipseOutline(const Box& clip, int cx, int cy, int rx, int ry, bool partial, double start,
                    double end, uint8_t colour)
{
    std::vector<Offset> quadrant;
    QuadrantPoints(rx, ry, quadrant);
    auto inArc = [&](int x, int y) {
        if (!partial)
            return true;
        double t = std::atan2(-double(y) * std::max(rx, 1), double(x) * std::max(ry, 1)) * 180.0 / Pi;
        if (t < 0)
            t += 360.0;
        const double eps = 1e-9;
        return (t >= start - eps && t <= end + eps) || (t + 360.0 >= start - eps && t + 360.0 <= end + eps);
    };
    for (const Offset& q : quadrant) {
        const int xs[2] = {q.X, -q.X}, ys[2] = {q.Y, -q.Y};
        for (int i = 0; i < (q.X ? 2 : 1); ++i)
            for (int j = 0; j < (q.Y ? 2 : 1); ++j)
                if (inArc(xs[i], ys[j]))
                    Plot(clip, cx + xs[i], cy + ys[j], colour, false);
    }
}

void ThickEllipse(int x, int y, int rx, int ry, bool partial, double start, double end)
{
    const Box clip = ClipBox();
    const uint8_t colour = MaskColour(Graph.Colour);
    const int cx = AbsX(x), cy = AbsY(y);
    if (Graph.Thickness == ThickWidth) {
        for (int o = -1; o <= 1; ++o)
            if (rx + o >= 0 && ry + o >= 0)
                EllipseOutline(clip, cx, cy, rx + o, ry + o, partial, start, end, colour);
    } else {
        EllipseOutline(clip, cx, cy, rx, ry, partial, start, end, colour);
    }
}

// --- Stroked fonts -----------------------------------------------------------------

uint16_t Word(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

int Signed7(uint8_t b)
{
    int v = b & 0x7F;
    return (v & 0x40) ? v - 128 : v;
}

const StrokedFont* CurrentStrokedFont()
{
    const int16_t font = Graph.Text.Font;
    if (font != TriplexFont && font != SmallFont)
        return nullptr;
    return Graph.Fonts[font].Registered ? &Graph.Fonts[font] : nullptr;
}

void StrokeScale(int16_t* multX, int16_t* divX, int16_t* multY, int16_t* divY)
{
    const int16_t size = Graph.Text.CharSize;
    if (size == 0) {
        *multX = Graph.MultX;
        *divX = Graph.DivX;
        *multY = Graph.MultY;
        *divY = Graph.DivY;
    } else {
        *multX = *multY = StrokeSizeMult[size];
        *divX = *divY = StrokeSizeDiv[size];
    }
}

// v * mult / div rounded to the nearest integer, halves away from zero (as lround of the
// real quotient), in integers: stroke coordinates are scaled for every pen move.
int ScaleRound(int v, int mult, int div)
{
    if (div < 0) {
        mult = -mult;
        div = -div;
    }
    const long p = long(v) * mult;
    return static_cast<int>(p >= 0 ? (2 * p + div) / (2 * long(div)) : -((-2 * p + div) / (2 * long(div))));
}

// The font's own width of a character, unscaled; 0 outside the font.
int StrokedCharUnits(const StrokedFont& font, uint8_t c)
{
    const int index = c - font.FirstChar;
    return (index < 0 || index >= font.CharCount) ? 0 : font.Widths[index];
}

// The pen's step after a drawn character: its width scaled, the fraction dropped.
int StrokedCharAdvance(const StrokedFont& font, uint8_t c, int mult, int div)
{
    return StrokedCharUnits(font, c) * mult / div;
}

// The stroke coordinates of one scale, ScaleRound(v, mult, div) for every v a stroke can
// hold (-64 .. 63): worked out once a scale, not at every pen move.
struct ScaledCoordinates {
    int Mult = 0, Div = 0;
    int Value[128] = {};
    const int* For(int mult, int div)
    {
        if (mult != Mult || div != Div) {
            Mult = mult;
            Div = div;
            for (int v = -64; v < 64; ++v)
                Value[v + 64] = ScaleRound(v, mult, div);
        }
        return Value + 64;
    }
};
ScaledCoordinates ScaledX, ScaledY;

// Draws one stroked character with its origin (left end of the baseline) at (ox, oy);
// vertical text turns every stroke 90 degrees counter-clockwise about the origin. scaleX and
// scaleY give a stroke coordinate scaled (ScaledCoordinates).
void DrawStrokedChar(const Box& clip, const StrokedFont& font, uint8_t c, int ox, int oy, bool vertical,
                     const int* scaleX, const int* scaleY, uint8_t colour)
{
    const int index = c - font.FirstChar;
    if (index < 0 || index >= font.CharCount)
        return;
    const uint8_t* p = font.Strokes + Word(font.Offsets + 2 * index);
    int penX = ox, penY = oy;
    for (;; p += 2) {
        const int op = (p[0] >> 7) << 1 | p[1] >> 7;
        if (op != 2 && op != 3)
            break;
        const int sx = scaleX[Signed7(p[0])];
        const int sy = scaleY[Signed7(p[1])];
        const int x = vertical ? ox - sy : ox + sx;
        const int y = vertical ? oy - sx : oy - sy;
        if (op == 3)
            RawLine(clip, penX, penY, x, y, colour, 0xFFFF, false);
        penX = x;
        penY = y;
    }
}

bool ParseStrokedFont(const uint8_t* data, uint32_t size, StrokedFont& font)
{
    static const char Signature[] = "PK\x08\x08" "BGI ";
    if (data == nullptr || size < 16 || std::memcmp(data, Signature, 8) != 0)
        return false;
    uint32_t end = 0;
    while (end < size && data[end] != 0x1A)
        ++end;
    if (end + 11 > size)
        return false;
    const uint8_t* fileHeader = data + end + 1;
    const uint32_t headerSize = Word(fileHeader);
    const uint32_t dataSize = Word(fileHeader + 6);
    if (headerSize <= end + 10 || fileHeader[8] != 1 || headerSize + 16 > size ||
        headerSize + dataSize > size)
        return false;
    const uint8_t* h = data + headerSize;
    const int count = Word(h + 1);
    const uint32_t strokeOffset = Word(h + 5);
    if (h[0] != '+' || count == 0 || h[4] + count > 256 || strokeOffset < 16 + 3u * count ||
        headerSize + strokeOffset > size)
        return false;
    const uint8_t* strokes = h + strokeOffset;
    const uint32_t strokeBytes = size - headerSize - strokeOffset;
    for (int i = 0; i < count; ++i) {
        // Every character must end inside the data.
        uint32_t at = Word(h + 16 + 2 * i);
        for (;; at += 2) {
            if (at + 1 >= strokeBytes)
                return false;
            const int op = (strokes[at] >> 7) << 1 | strokes[at + 1] >> 7;
            if (op != 2 && op != 3)
                break;
        }
    }
    font.Offsets = h + 16;
    font.Widths = h + 16 + 2 * count;
    font.Strokes = strokes;
    font.FirstChar = h[4];
    font.CharCount = count;
    font.Capital = static_cast<int8_t>(h[8]);
    font.Baseline = static_cast<int8_t>(h[9]);
    font.Descender = static_cast<int8_t>(h[10]);
    font.Registered = true;
    return true;
}

// --- Text --------------------------------------------------------------------------

int DefaultScale()
{
    return std::max<int16_t>(Graph.Text.CharSize, 1);
}

void DrawDefaultText(const Box& clip, std::string_view text, int left, int top, bool vertical,
                     uint8_t colour)
{
    // Horizontal: left/top of the first cell. Vertical: left and bottom of the first cell.
    const int s = DefaultScale();
    for (size_t k = 0; k < text.size(); ++k) {
        const uint8_t* glyph = &DefaultFont8x8[static_cast<uint8_t>(text[k]) * 8];
        for (int gy = 0; gy < 8; ++gy)
            for (int gx = 0; gx < 8; ++gx) {
                if (!((glyph[gy] >> (7 - gx)) & 1))
                    continue;
                for (int j = 0; j < s; ++j)
                    for (int i = 0; i < s; ++i) {
                        if (vertical)
                            Plot(clip, left + gy * s + j, top - int(k) * 8 * s - gx * s - i, colour, false);
                        else
                            Plot(clip, left + int(k) * 8 * s + gx * s + i, top + gy * s + j, colour, false);
                    }
            }
    }
}

// Offsets of the text box for a justification: none, half or all of its extent.
int Justified(int16_t justify, int16_t far, int extent)
{
    if (justify == CenterText)
        return extent / 2;
    return justify == far ? extent : 0;
}

// Draws the text justified about (x, y); returns how far the pen moved along the text.
int DrawText(int x, int y, std::string_view text)
{
    const Box clip = Strokes.On ? Strokes.Reach : ClipBox();
    const uint8_t colour = MaskColour(Graph.Colour);
    const bool vertical = Graph.Text.Direction == VertDir;
    const int w = TextWidth(text), h = TextHeight(text);
    const int16_t horiz = Graph.Text.Horiz, vert = Graph.Text.Vert;
    const int ax = AbsX(x), ay = AbsY(y);

    const StrokedFont* font = CurrentStrokedFont();
    if (font == nullptr) {
        // The box of cells: x..x+w-1 (left), ending at x (right); likewise in y.
        if (vertical)
            DrawDefaultText(clip, text, ax - Justified(horiz, RightText, h - 1),
                            ay + Justified(vert, TopText, w - 1), true, colour);
        else
            DrawDefaultText(clip, text, ax - Justified(horiz, RightText, w - 1),
                            ay - Justified(vert, BottomText, h - 1), false, colour);
        return w;
    }
    // Stroked: the pen starts at the origin of the first character; the baseline lies
    // under the capital box.
    int16_t mx, dx, my, dy;
    StrokeScale(&mx, &dx, &my, &dy);
    const int* scaleX = ScaledX.For(mx, dx);
    const int* scaleY = ScaledY.For(my, dy);
    if (vertical) {
        const int base = ax - Justified(horiz, RightText, h) + h;
        const int start = ay + Justified(vert, TopText, w);
        int pen = start;
        for (char ch : text) {
            const uint8_t c = static_cast<uint8_t>(ch);
            DrawStrokedChar(clip, *font, c, base, pen, true, scaleX, scaleY, colour);
            pen -= StrokedCharAdvance(*font, c, mx, dx);
        }
        return start - pen;
    }
    const int base = ay + h - Justified(vert, BottomText, h);
    const int start = ax - Justified(horiz, RightText, w);
    int pen = start;
    for (char ch : text) {
        const uint8_t c = static_cast<uint8_t>(ch);
        DrawStrokedChar(clip, *font, c, pen, base, false, scaleX, scaleY, colour);
        pen += StrokedCharAdvance(*font, c, mx, dx);
    }
    return pen - start;
}

// Drivers the virtual adapter can run (a VGA also runs the EGA and CGA drivers).
bool AdapterRuns(int16_t driver)
{
    for (const AdapterProfile& p : AdapterProfiles)
        if (p.Driver == driver && AdapterRunsDriversOf(Host.Adapter, p.Adapter))
            return true;
    return false;
}

void ResetDrawingState()
{
    const int16_t max = Graph.Info->MaxColour;
    Graph.Colour = max;
    Graph.BkColour = 0;
    Graph.FillStyle = SolidFill;
    Graph.FillColour = max;
    std::memset(Graph.UserPattern, 0xFF, sizeof Graph.UserPattern);
    Graph.LineStyleNow = SolidLine;
    Graph.LinePattern = 0xFFFF;
    Graph.LineBits = 0xFFFF;
    Graph.Thickness = NormWidth;
    Graph.WriteModeNow = CopyPut;
    Graph.View = {0, 0, static_cast<int16_t>(Graph.Info->Width - 1),
                  static_cast<int16_t>(Graph.Info->Height - 1), true};
    Graph.CpX = Graph.CpY = 0;
    Graph.Text = {DefaultFont, HorizDir, 1, LeftText, TopText};
}

void Fail(int16_t code)
{
    Graph.Result = code;
}

// Image rows are converted eight pixels at a time: SpreadBits turns a plane byte into
// eight pixel bytes of 0 or 1 (leftmost pixel first in memory), PackBits gathers bit 0
// of eight pixel bytes back into a plane byte.
static_assert(std::endian::native == std::endian::little, "pixel groups assume little-endian order");

constexpr std::array<uint64_t, 256> MakeSpreadBits()
{
    std::array<uint64_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        for (int k = 0; k < 8; ++k)
            if ((b >> (7 - k)) & 1)
                table[b] |= uint64_t(1) << (8 * k);
    return table;
}
constexpr std::array<uint64_t, 256> SpreadBits = MakeSpreadBits();

inline uint8_t PackBits(uint64_t eight)
{
    return static_cast<uint8_t>(((eight & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
}

// A scratch row of whole bytes' worth of pixels for image conversion.
std::vector<uint8_t>& ImageRow(int rowBytes)
{
    static std::vector<uint8_t> row;
    row.resize(static_cast<size_t>(rowBytes) * 8);
    return row;
}

}  // namespace

// --- Set-up --------------------------------------------------------------------------

void DetectGraph(int16_t* driver, int16_t* mode)
{
    const AdapterProfile* p = DetectedProfile(Host.Adapter);
    *driver = p != nullptr ? p->Driver : int16_t(GrNotDetected);
    *mode = p != nullptr ? p->Mode : int16_t(0);
}

void InitGraph(int16_t* driver, int16_t* mode, std::string_view)
{
    if (*driver == Detect)
        DetectGraph(driver, mode);
    int16_t error = GrOk;
    if (HighestMode(*driver) < 0)
        error = GrInvalidDriver;
    else if (!AdapterRuns(*driver))
        error = GrNotDetected;
    else if (FindProfile(*driver, *mode) == nullptr)
        error = GrInvalidMode;
    if (error != GrOk) {
        Fail(error);
        *driver = error;
        return;
    }
    Graph.Info = FindProfile(*driver, *mode);
    Graph.Initialised = true;
    Graph.MultX = Graph.DivX = Graph.MultY = Graph.DivY = 1;
    SetGraphMode(*mode);
}

int16_t GraphResult()
{
    const int16_t result = Graph.Result;
    Graph.Result = GrOk;
    return result;
}

void SetGraphMode(int16_t mode)
{
    if (!Graph.Initialised) {
        Fail(GrNoInitGraph);
        return;
    }
    const AdapterProfile* info = FindProfile(Graph.Info->Driver, mode);
    if (info == nullptr) {
        Fail(GrInvalidMode);
        return;
    }
    Graph.Info = info;
    Video.Width = info->Width;
    Video.Height = info->Height;
    Video.GraphicsMode = true;
    Video.BorderColour = 0;   // a BIOS mode set clears the overscan register
    std::memset(Video.Pixels, 0, sizeof Video.Pixels);
    ResetDrawingState();
    LoadDefaultPalette();
}

int16_t GetGraphMode()
{
    return Graph.Info->Mode;
}

const AdapterProfile& GraphProfile()
{
    return *Graph.Info;
}

void RestoreCrtMode()
{
    Video.GraphicsMode = false;
}

void CloseGraph()
{
    Video.GraphicsMode = false;
    Graph.Initialised = false;
}

int16_t GetMaxX()
{
    return static_cast<int16_t>(Graph.Info->Width - 1);
}

int16_t GetMaxY()
{
    return static_cast<int16_t>(Graph.Info->Height - 1);
}

int16_t GetMaxColor()
{
    return Graph.Info->MaxColour;
}

int16_t GetMaxMode()
{
    return HighestMode(Graph.Info->Driver);
}

void GetAspectRatio(uint16_t* xAsp, uint16_t* yAsp)
{
    *xAsp = Graph.Info->XAspect;
    *yAsp = 10000;
}

void ClearDevice()
{
    std::memset(Video.Pixels, 0, static_cast<size_t>(Graph.Info->Width) * Graph.Info->Height);
    Graph.CpX = Graph.CpY = 0;
}

void ClearViewPort()
{
    const Box screen = ScreenBox();
    const Box view = {std::max<int>(Graph.View.X1, 0), std::max<int>(Graph.View.Y1, 0),
                      std::min<int>(Graph.View.X2, screen.X2), std::min<int>(Graph.View.Y2, screen.Y2)};
    for (int y = view.Y1; y <= view.Y2 && view.X1 <= view.X2; ++y)
        std::memset(PixelAt(view.X1, y), 0, static_cast<size_t>(view.X2 - view.X1 + 1));
    Graph.CpX = Graph.CpY = 0;
}

// --- State ---------------------------------------------------------------------------

void SetColor(int16_t colour)
{
    Graph.Colour = colour;
}

int16_t GetColor()
{
    return Graph.Colour;
}

void SetBkColor(int16_t colour)
{
    if (colour < 0 || colour > 15) {
        Fail(GrError);
        return;
    }
    Graph.BkColour = colour;
    if (!IsMono()) {
        Graph.Palette[0] = DefaultEgaPalette[colour];
        RefreshColours();
    }
}

int16_t GetBkColor()
{
    return Graph.BkColour;
}

void SetFillStyle(int16_t pattern, int16_t colour)
{
    if (pattern < EmptyFill || pattern > UserFill) {
        Fail(GrError);
        return;
    }
    Graph.FillStyle = pattern;
    Graph.FillColour = colour;
}

void SetFillPattern(const uint8_t pattern[8], int16_t colour)
{
    std::memcpy(Graph.UserPattern, pattern, 8);
    Graph.FillStyle = UserFill;
    Graph.FillColour = colour;
}

void GetFillSettings(FillSettingsType* settings)
{
    *settings = {Graph.FillStyle, Graph.FillColour};
}

void SetLineStyle(int16_t style, uint16_t pattern, int16_t thickness)
{
    if (style < SolidLine || style > UserBitLine || (thickness != NormWidth && thickness != ThickWidth)) {
        Fail(GrError);
        return;
    }
    Graph.LineStyleNow = style;
    Graph.LinePattern = pattern;
    Graph.LineBits = style == UserBitLine ? pattern : LineStyleBits[style];
    Graph.Thickness = thickness;
}

void GetLineSettings(LineSettingsType* settings)
{
    *settings = {Graph.LineStyleNow, Graph.LinePattern, Graph.Thickness};
}

void SetWriteMode(int16_t mode)
{
    if (mode != CopyPut && mode != XorPut) {
        Fail(GrError);
        return;
    }
    Graph.WriteModeNow = mode;
}

void SetViewPort(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip)
{
    if (x1 < 0 || y1 < 0 || x1 > x2 || y1 > y2 || x2 > GetMaxX() || y2 > GetMaxY()) {
        Fail(GrError);
        return;
    }
    Graph.View = {x1, y1, x2, y2, clip};
    Graph.CpX = Graph.CpY = 0;
}

void GetViewSettings(ViewPortType* viewport)
{
    *viewport = Graph.View;
}

void MoveTo(int16_t x, int16_t y)
{
    Graph.CpX = x;
    Graph.CpY = y;
}

void MoveRel(int16_t dx, int16_t dy)
{
    Graph.CpX = static_cast<int16_t>(Graph.CpX + dx);
    Graph.CpY = static_cast<int16_t>(Graph.CpY + dy);
}

int16_t GetX()
{
    return static_cast<int16_t>(Graph.CpX);
}

int16_t GetY()
{
    return static_cast<int16_t>(Graph.CpY);
}

// --- Palette -------------------------------------------------------------------------

void SetPalette(int16_t index, int16_t colour)
{
    if (IsMono()) {
        // Only the CGA has a choice: the foreground among its 16 colours.
        if (Graph.Info->Palette == PaletteKind::Foreground && index == 1 && colour >= 0 && colour <= 15) {
            Graph.Palette[1] = static_cast<int8_t>(colour);
            RefreshColours();
        } else if (index < 0 || index > 1 || colour < 0 || colour > 15) {
            Fail(GrError);
        }
        return;
    }
    if (index < 0 || index > 15 || colour < 0 || colour > 63) {
        Fail(GrError);
        return;
    }
    Graph.Palette[index] = static_cast<int8_t>(colour);
    RefreshColours();
}

void SetAllPalette(const PaletteType& palette)
{
    const int count = std::min<int>(palette.Size, 16);
    for (int i = 0; i < count; ++i)
        if (palette.Colors[i] >= 0)
            SetPalette(static_cast<int16_t>(i), palette.Colors[i]);
}

void GetPalette(PaletteType* palette)
{
    palette->Size = static_cast<uint8_t>(Graph.Info->MaxColour + 1);
    std::memcpy(palette->Colors, Graph.Palette, sizeof palette->Colors);
}

void GetDefaultPalette(PaletteType* palette)
{
    palette->Size = static_cast<uint8_t>(Graph.Info->MaxColour + 1);
    if (IsMono()) {
        std::memset(palette->Colors, 0, sizeof palette->Colors);
        palette->Colors[1] = 15;
    } else {
        std::memcpy(palette->Colors, DefaultEgaPalette, sizeof palette->Colors);
    }
}

void SetRGBPalette(int16_t reg, int16_t red, int16_t green, int16_t blue)
{
    if (Graph.Info->Palette != PaletteKind::Dac)
        return;
    if (reg < 0 || reg > 255) {
        Fail(GrError);
        return;
    }
    Graph.Dac[reg][0] = static_cast<uint8_t>(red & 63);
    Graph.Dac[reg][1] = static_cast<uint8_t>(green & 63);
    Graph.Dac[reg][2] = static_cast<uint8_t>(blue & 63);
    RefreshColours();
}

// --- Drawing -------------------------------------------------------------------------

void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    StyledLine(ClipBox(), AbsX(x1), AbsY(y1), AbsX(x2), AbsY(y2));
}

void LineTo(int16_t x, int16_t y)
{
    Line(static_cast<int16_t>(Graph.CpX), static_cast<int16_t>(Graph.CpY), x, y);
    MoveTo(x, y);
}

void LineRel(int16_t dx, int16_t dy)
{
    LineTo(static_cast<int16_t>(Graph.CpX + dx), static_cast<int16_t>(Graph.CpY + dy));
}

void Rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    const Box clip = ClipBox();
    int l = AbsX(std::min(x1, x2)), r = AbsX(std::max(x1, x2));
    int t = AbsY(std::min(y1, y2)), b = AbsY(std::max(y1, y2));
    // Sides drawn so that no pixel is drawn twice (exclusive-or leaves no holes).
    const int grow = Graph.Thickness == ThickWidth ? 1 : 0;
    StyledLine(clip, l - grow, t, r + grow, t);
    if (b == t)
        return;
    StyledLine(clip, l - grow, b, r + grow, b);
    const int inset = 1 + 2 * grow;
    if (b - t >= 2 * inset) {
        StyledLine(clip, l, t + inset, l, b - inset);
        if (r != l)
            StyledLine(clip, r, t + inset, r, b - inset);
    }
}

void Bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    FillRect(ClipBox(), AbsX(x1), AbsY(y1), AbsX(x2), AbsY(y2));
}

void DrawPoly(int16_t count, const PointType* points)
{
    const Box clip = ClipBox();
    const bool xorMode = Graph.WriteModeNow == XorPut;
    const bool closed = count > 2 && points[0].X == points[count - 1].X && points[0].Y == points[count - 1].Y;
    for (int i = 0; i + 1 < count; ++i)
        StyledLine(clip, AbsX(points[i].X), AbsY(points[i].Y), AbsX(points[i + 1].X), AbsY(points[i + 1].Y),
                   xorMode && i > 0, xorMode && closed && i + 2 == count);
}

void FillPoly(int16_t count, const PointType* points)
{
    if (count < 2)
        return;
    const Box clip = ClipBox();
    // Only the scan lines inside the clip box are filled; the edge from the last point to
    // the first counts too, and horizontal edges cross no scan line. Each edge puts its
    // crossings into the rows it passes; each row then fills between pairs of them.
    static std::vector<PolyEdge> edges;
    static std::vector<int> crossings, crossed;
    edges.clear();
    int top = INT32_MAX, bottom = INT32_MIN;
    for (int i = 0; i < count; ++i) {
        const PointType& a = points[i];
        const PointType& b = points[(i + 1) % count];
        if (a.Y == b.Y)
            continue;
        const PointType& upper = a.Y < b.Y ? a : b;
        const PointType& lower = a.Y < b.Y ? b : a;
        edges.push_back({upper.Y, lower.Y, upper.X, upper.Y, lower.X - upper.X, lower.Y - upper.Y, 0, 0, 0, 0});
        top = std::min<int>(top, upper.Y);
        bottom = std::max<int>(bottom, lower.Y);
    }
    const int first = std::max(top, clip.Y1 - Graph.View.Y1), last = std::min(bottom - 1, clip.Y2 - Graph.View.Y1);
    if (first <= last) {
        const size_t rows = size_t(last - first + 1), stride = edges.size();
        crossings.resize(rows * stride);
        crossed.assign(rows, 0);
        for (PolyEdge& e : edges) {
            const int from = std::max(e.Lo, first), to = std::min(e.Hi - 1, last);
            if (from > to)
                continue;
            StartEdge(e, from);
            int64_t x = e.X, rest = e.Rest;
            const int64_t twoDy = 2 * e.Dy;
            int* at = &crossings[size_t(from - first) * stride];
            int* n = &crossed[size_t(from - first)];
            for (int y = from;; ++y) {
                // Kept in order as they come: a polygon crosses a line only a few times.
                int k = (*n)++;
                for (; k > 0 && at[k - 1] > x; --k)
                    at[k] = at[k - 1];
                at[k] = int(x);
                if (y == to)
                    break;
                at += stride;
                ++n;
                // One line down: the remainder passes 2 Dy at most once.
                x += e.StepX;
                rest += e.StepRest;
                const int64_t carry = rest >= twoDy;
                x += carry;
                rest -= carry * twoDy;
            }
        }
        for (size_t row = 0; row < rows; ++row) {
            int* x = &crossings[row * stride];
            const int n = crossed[row];
            for (int k = 0; k + 1 < n; k += 2)
                FillSpan(clip, AbsY(first + int(row)), AbsX(x[k]), AbsX(x[k + 1]));
        }
    }
    // The outline, closed, in the current colour and line style; always copied.
    const int16_t mode = Graph.WriteModeNow;
    Graph.WriteModeNow = CopyPut;
    for (int i = 0; i < count; ++i) {
        const PointType& a = points[i];
        const PointType& b = points[(i + 1) % count];
        if (i + 1 == count && a.X == b.X && a.Y == b.Y)
            break;
        StyledLine(clip, AbsX(a.X), AbsY(a.Y), AbsX(b.X), AbsY(b.Y));
    }
    Graph.WriteModeNow = mode;
}

void Circle(int16_t x, int16_t y, uint16_t radius)
{
    const int ry = ScaleRound(radius, Graph.Info->XAspect, 10000);
    ThickEllipse(x, y, radius, ry, false, 0, 0);
}

void Ellipse(int16_t x, int16_t y, int16_t startAngle, int16_t endAngle, uint16_t xRadius, uint16_t yRadius)
{
    const int span = endAngle - startAngle;
    if (span >= 360 || span <= -360) {
        ThickEllipse(x, y, xRadius, yRadius, false, 0, 0);
        return;
    }
    const double start = ((startAngle % 360) + 360) % 360;
    const double end = start + (((span % 360) + 360) % 360);
    ThickEllipse(x, y, xRadius, yRadius, true, start, end);
}

void FillEllipse(int16_t x, int16_t y, uint16_t xRadius, uint16_t yRadius)
{
    const Box clip = ClipBox();
    const int cx = AbsX(x), cy = AbsY(y);
    std::vector<Offset> quadrant;
    QuadrantPoints(xRadius, yRadius, quadrant);
    // Each row is filled between the outline points of that row.
    std::vector<int> half(static_cast<size_t>(yRadius) + 1, -1);
    for (const Offset& q : quadrant)
        half[q.Y] = std::max<int>(half[q.Y], q.X);
    for (int dy = 0; dy <= yRadius; ++dy) {
        FillSpan(clip, cy + dy, cx - half[dy], cx + half[dy]);
        if (dy)
            FillSpan(clip, cy - dy, cx - half[dy], cx + half[dy]);
    }
    ThickEllipse(x, y, xRadius, yRadius, false, 0, 0);
}

void PutPixel(int16_t x, int16_t y, int16_t colour)
{
    const int ax = x + Graph.View.X1, ay = y + Graph.View.Y1;
    if (Graph.View.Clip) {
        if (ax > Graph.View.X2 || ay > Graph.View.Y2 || x < 0 || y < 0)
            return;
    }
    if (unsigned(ax) >= unsigned(Graph.Info->Width) || unsigned(ay) >= unsigned(Graph.Info->Height))
        return;
    *PixelAt(ax, ay) = MaskColour(colour);
}

uint16_t GetPixel(int16_t x, int16_t y)
{
    const int ax = AbsX(x), ay = AbsY(y);
    if (!Inside(ScreenBox(), ax, ay))
        return 0;
    return *PixelAt(ax, ay);
}

// --- Images --------------------------------------------------------------------------

uint32_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    const uint32_t w = static_cast<uint32_t>(std::abs(x2 - x1) + 1);
    const uint32_t h = static_cast<uint32_t>(std::abs(y2 - y1) + 1);
    return 4 + static_cast<uint32_t>(Planes()) * ((w + 7) / 8) * h;
}

void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* image)
{
    const int l = AbsX(std::min(x1, x2)), t = AbsY(std::min(y1, y2));
    const int w = std::abs(x2 - x1) + 1, h = std::abs(y2 - y1) + 1;
    const int planes = Planes(), rowBytes = (w + 7) / 8;
    uint8_t* out = static_cast<uint8_t*>(image);
    out[0] = static_cast<uint8_t>(w - 1);
    out[1] = static_cast<uint8_t>((w - 1) >> 8);
    out[2] = static_cast<uint8_t>(h - 1);
    out[3] = static_cast<uint8_t>((h - 1) >> 8);
    out += 4;
    const Box screen = ScreenBox();
    // Pixels off the screen read as 0; the row is padded to whole bytes with 0.
    const int c1 = std::max(0, screen.X1 - l), c2 = std::min(w - 1, screen.X2 - l);
    std::vector<uint8_t>& pixels = ImageRow(rowBytes);
    for (int r = 0; r < h; ++r) {
        std::fill(pixels.begin(), pixels.end(), 0);
        if (t + r >= screen.Y1 && t + r <= screen.Y2 && c1 <= c2)
            std::memcpy(&pixels[c1], PixelAt(l + c1, t + r), static_cast<size_t>(c2 - c1 + 1));
        uint8_t* row = out + static_cast<size_t>(r) * planes * rowBytes;
        for (int g = 0; g < rowBytes; ++g) {
            uint64_t eight;
            std::memcpy(&eight, &pixels[8 * g], 8);
            for (int p = 0; p < planes; ++p)
                row[p * rowBytes + g] = PackBits(eight >> p);
        }
    }
}

void PutImage(int16_t x, int16_t y, const void* image, int16_t mode)
{
    if (mode < CopyPut || mode > NotPut) {
        Fail(GrError);
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(image);
    const int w = Word(in) + 1, h = Word(in + 2) + 1;
    in += 4;
    const int planes = Planes(), rowBytes = (w + 7) / 8;
    const uint8_t mask = static_cast<uint8_t>(Graph.Info->MaxColour);
    const Box clip = ClipBox();
    const int l = AbsX(x), t = AbsY(y);
    const int c1 = std::max(0, clip.X1 - l), c2 = std::min(w - 1, clip.X2 - l);
    if (c1 > c2)
        return;
    std::vector<uint8_t>& pixels = ImageRow(rowBytes);
    for (int r = 0; r < h; ++r) {
        if (t + r < clip.Y1 || t + r > clip.Y2)
            continue;
        const uint8_t* row = in + static_cast<size_t>(r) * planes * rowBytes;
        for (int g = c1 / 8; g <= c2 / 8; ++g) {
            uint64_t eight = 0;
            for (int p = 0; p < planes; ++p)
                eight |= SpreadBits[row[p * rowBytes + g]] << p;
            std::memcpy(&pixels[8 * g], &eight, 8);
        }
        const uint8_t* src = &pixels[c1];
        uint8_t* dst = PixelAt(l + c1, t + r);
        const int n = c2 - c1 + 1;
        switch (mode) {
        case CopyPut: std::memcpy(dst, src, static_cast<size_t>(n)); break;
        case XorPut: for (int i = 0; i < n; ++i) dst[i] ^= src[i]; break;
        case OrPut: for (int i = 0; i < n; ++i) dst[i] |= src[i]; break;
        case AndPut: for (int i = 0; i < n; ++i) dst[i] &= src[i]; break;
        case NotPut: for (int i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>(~src[i] & mask); break;
        }
    }
}

// --- Text ----------------------------------------------------------------------------

bool RegisterStrokedFontData(int16_t font, const uint8_t* data, uint32_t size)
{
    if (font != TriplexFont && font != SmallFont)
        return false;
    StrokedFont parsed;
    if (!ParseStrokedFont(data, size, parsed)) {
        Graph.Fonts[font] = StrokedFont{};
        return false;
    }
    Graph.Fonts[font] = parsed;
    return true;
}

bool RegisterStrokedFonts()
{
    const bool triplex = RegisterStrokedFontData(TriplexFont, TriplexFontFile, TriplexFontFileSize);
    const bool small = RegisterStrokedFontData(SmallFont, SmallFontFile, SmallFontFileSize);
    return triplex && small;
}

void SetTextStyle(int16_t font, int16_t direction, int16_t charSize)
{
    if (font < DefaultFont || font > SmallFont) {
        Fail(GrInvalidFontNum);
        font = DefaultFont;
    } else if (font != DefaultFont && !Graph.Fonts[font].Registered) {
        Fail(GrFontNotFound);
        font = DefaultFont;
    }
    Graph.Text.Font = font;
    Graph.Text.Direction = direction == VertDir ? VertDir : HorizDir;
    Graph.Text.CharSize = std::clamp<int16_t>(charSize, 0, 10);
}

void SetUserCharSize(int16_t multX, int16_t divX, int16_t multY, int16_t divY)
{
    if (multX <= 0 || divX <= 0 || multY <= 0 || divY <= 0) {
        Fail(GrError);
        return;
    }
    Graph.MultX = multX;
    Graph.DivX = divX;
    Graph.MultY = multY;
    Graph.DivY = divY;
    // The user size takes effect at once on a stroked font.
    if (Graph.Text.Font != DefaultFont)
        Graph.Text.CharSize = 0;
}

void SetTextJustify(int16_t horiz, int16_t vert)
{
    if (horiz < LeftText || horiz > RightText || vert < BottomText || vert > TopText) {
        Fail(GrError);
        return;
    }
    Graph.Text.Horiz = horiz;
    Graph.Text.Vert = vert;
}

void GetTextSettings(TextSettingsType* settings)
{
    *settings = Graph.Text;
}

void OutText(std::string_view text)
{
    // The pen goes on where the drawn text ended.
    const int moved = DrawText(static_cast<int16_t>(Graph.CpX), static_cast<int16_t>(Graph.CpY), text);
    if (Graph.Text.Direction == HorizDir && Graph.Text.Horiz == LeftText)
        Graph.CpX += moved;
}

void OutTextXY(int16_t x, int16_t y, std::string_view text)
{
    DrawText(x, y, text);
}

void OutTextXYSpread(int16_t x, int16_t y, std::string_view text, int16_t dx1, int16_t dx2, int16_t dy1, int16_t dy2)
{
    if (CurrentStrokedFont() == nullptr || dx1 > dx2 || dy1 > dy2 || dx1 <= -64 || dx2 >= 64) {
        for (int dx = dx1; dx <= dx2; ++dx)
            for (int dy = dy1; dy <= dy2; ++dy)
                OutTextXY(int16_t(x + dx), int16_t(y + dy), text);
        return;
    }
    // A stroke's pixels move with the text, so the text drawn at (x + dx, y + dy) is its pixels
    // at (x, y) moved by (dx, dy) and clipped: the strokes are laid once over the reach, the
    // clip box and the pixels from which a move lands in it, and drawn widened by the moves.
    const Box clip = ClipBox();
    if (clip.X1 > clip.X2 || clip.Y1 > clip.Y2)
        return;
    const Box reach = {std::min(clip.X1, clip.X1 - dx2), std::min(clip.Y1, clip.Y1 - dy2),
                       std::max(clip.X2, clip.X2 - dx1), std::max(clip.Y2, clip.Y2 - dy1)};
    const int words = (reach.X2 - reach.X1 + 64) / 64;
    Strokes.Reach = reach;
    Strokes.Words = words;
    // Kept clear between texts: only the rows a text marks are cleared after it.
    const size_t size = size_t(words) * size_t(reach.Y2 - reach.Y1 + 1);
    if (Strokes.Bits.size() < size)
        Strokes.Bits.assign(size, 0);
    Strokes.Marked = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    Strokes.On = true;
    DrawText(x, y, text);
    Strokes.On = false;
    const Box& marked = Strokes.Marked;
    if (marked.X1 > marked.X2)
        return;
    // Only the rows and words the moved marks can reach.
    const int top = std::max(clip.Y1, marked.Y1 + dy1), bottom = std::min(clip.Y2, marked.Y2 + dy2);
    const int firstWord = std::max(0, (marked.X1 + dx1 - reach.X1) / 64);
    const int lastWord = std::min(words - 1, (marked.X2 + dx2 - reach.X1) / 64);
    const uint8_t colour = MaskColour(Graph.Colour);
    std::vector<uint64_t> row(static_cast<size_t>(words));
    for (int ty = top; ty <= bottom; ++ty) {
        // The row's pixels, bit for bit as the mask's: those marked in rows ty - dy, each
        // moved by every dx (bit k comes from bit k - dx).
        std::fill(row.begin(), row.end(), 0);
        for (int dy = dy1; dy <= dy2; ++dy) {
            const uint64_t* marked = &Strokes.Bits[size_t(ty - dy - reach.Y1) * size_t(words)];
            for (int dx = dx1; dx <= dx2; ++dx)
                for (int w = firstWord; w <= lastWord; ++w) {
                    uint64_t moved = marked[w];
                    if (dx > 0)
                        moved = moved << dx | (w > 0 ? marked[w - 1] >> (64 - dx) : 0);
                    else if (dx < 0)
                        moved = moved >> -dx | (w + 1 < words ? marked[w + 1] << (64 + dx) : 0);
                    row[size_t(w)] |= moved;
                }
        }
        uint8_t* pixels = PixelAt(0, ty);
        for (int w = firstWord; w <= lastWord; ++w) {
            uint64_t bits = row[size_t(w)];
            while (bits) {
                const int start = std::countr_zero(bits);
                const int length = std::countr_one(bits >> start);
                const int from = std::max(reach.X1 + 64 * w + start, clip.X1);
                const int to = std::min(reach.X1 + 64 * w + start + length - 1, clip.X2);
                if (from <= to)
                    std::memset(pixels + from, colour, size_t(to - from + 1));
                bits = start + length >= 64 ? 0 : bits & (~uint64_t(0) << (start + length));
            }
        }
    }
    std::fill(Strokes.Bits.begin() + ptrdiff_t(size_t(marked.Y1 - reach.Y1) * size_t(words)),
              Strokes.Bits.begin() + ptrdiff_t(size_t(marked.Y2 - reach.Y1 + 1) * size_t(words)), 0);
}

int16_t TextWidth(std::string_view text)
{
    const StrokedFont* font = CurrentStrokedFont();
    if (font == nullptr)
        return static_cast<int16_t>(8 * DefaultScale() * static_cast<int>(text.size()));
    int16_t mx, dx, my, dy;
    StrokeScale(&mx, &dx, &my, &dy);
    int units = 0;
    for (char c : text)
        units += StrokedCharUnits(*font, static_cast<uint8_t>(c));
    return static_cast<int16_t>(ScaleRound(units, mx, dx));
}

int16_t TextAdvance(std::string_view text)
{
    const StrokedFont* font = CurrentStrokedFont();
    if (font == nullptr)
        return TextWidth(text);
    int16_t mx, dx, my, dy;
    StrokeScale(&mx, &dx, &my, &dy);
    int pen = 0;
    for (char c : text)
        pen += StrokedCharAdvance(*font, static_cast<uint8_t>(c), mx, dx);
    return static_cast<int16_t>(pen);
}

int16_t TextHeight(std::string_view)
{
    const StrokedFont* font = CurrentStrokedFont();
    if (font == nullptr)
        return static_cast<int16_t>(8 * DefaultScale());
    int16_t mx, dx, my, dy;
    StrokeScale(&mx, &dx, &my, &dy);
    return static_cast<int16_t>(ScaleRound(font->Capital - font->Baseline, my, dy));
}

void ResetGraph()
{
    Graph = GraphState{};
    Video.GraphicsMode = false;
}
