/*
 * Draws and measures text lines with embedded page codes, using stroked fonts or bitmap glyphs
 * plotted pixel by pixel. DrawRichText copies a line into a RunState, justifies it by changing
 * bytes of that copy, then walks its tokens: PerformRunToken carries out a code and hands back a
 * byte, which DrawRunByte draws or steps over at the graphics pen. RichTextWidth measures with the
 * same tokens, so both must agree on what takes up room, or justified lines miss their margin.
 * Links met on the way land in a shared row table. Measuring depends on the selected font, so it
 * must be selected first.
 */
#include "toolkit/richtext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/state.h"
#include "store/pagetokens.h"
#include "toolkit/drawntext.h"
#include "toolkit/flags.h"
#include "toolkit/glyphdata.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

namespace {
// Rows are numbered from 1, hence the extra element; row 0 is where EndLinkRows lands when no link
// was drawn. Next is the row being filled: OpenLink writes its left side, CloseLink completes it
// and moves on.
struct LinkRowTable {
    DrawnLink Row[LinkRows + 1];
    int16_t Next = 1;
};
LinkRowTable Links;
}

// The value is stored unchecked and OpenLink indexes the table with it, so next must lie in
// 0..LinkRows. Links drawn afterwards overwrite the rows from next on; earlier rows keep their
// contents.
void StartLinkRows(int16_t next)
{
    Links.Next = next;
}

int16_t NextLinkRow()
{
    return Links.Next;
}

// Turns the row to fill into the last one filled: with room in the table, three links drawn from
// row 1 leave Next at 4, and this gives 3. Next itself stays stepped back, so a second call steps
// back again, stopping at 0.
int16_t EndLinkRows()
{
    if (Links.Next > 0) --Links.Next;
    return Links.Next;
}

// A row outside the table gives a default DrawnLink, so callers need no range check of their own.
DrawnLink LinkRow(int16_t row)
{
    return row >= 0 && row <= LinkRows ? Links.Row[row] : DrawnLink();
}

// Starts at row 1 and cuts last to the table's size; 0 or a negative last gives an empty list.
std::vector<DrawnLink> LinkRowsUpTo(int16_t last)
{
    std::vector<DrawnLink> rows;
    for (int16_t row = 1; row <= last && row <= LinkRows; ++row)
        rows.push_back(Links.Row[row]);
    return rows;
}

// The first index is the colour set, 1 after a SecondColours code until EndEmphasis; the second is
// the distance of the colour code from PageCode::Yellow. Yellow itself thus sets colour 14, or 6
// in the second set. The order of the columns must follow the order of the codes.
const int16_t ColourCodeTable[2][8] = {
    {14, 10, 11, 9, 12, 13, 15, 7},
    {6, 2, 3, 1, 4, 5, 0, 8},
};

namespace {

// Advance and height of 0 stand for TextWidth("a") and TextHeight("T") of the font in use.
struct FontTableEntry {
    int16_t Advance, Height;
    // Rows added to the pen's y before a glyph is drawn. "High" and "low" are the tall and the
    // short screens; "centred" is the vertical text justification in force.
    int16_t Offset[4];   // high centred, high other, low centred, low other
};
// Indexed by font number, so the order of the rows is fixed. Font 7 on a tall screen, for example,
// is drawn 3 rows above the pen when text is centred and 5 rows below it otherwise.
const FontTableEntry FontTable[14] = {
    {8, 8, {-1, 9, -1, 2}},
    {0, 8, {0, -2, 0, -1}},
    {8, 0, {0, 1, 0, -1}},
    {8, 8, {-1, 9, -1, 2}},
    {0, 8, {-1, 6, -1, 2}},
    {6, 8, {-1, 9, -1, 2}},
    {8, 8, {-1, 9, -1, 2}},
    {8, 14, {-3, 5, -3, -2}},
    {16, 14, {-4, 5, -4, 2}},
    {0, 14, {-4, 4, -4, -3}},
    {8, 10, {-2, 8, -2, 1}},
    {8, 13, {-3, 5, -3, -2}},
    {8, 18, {-6, 1, -6, -6}},
    {6, 6, {0, 0, 0, 0}},
};

// These fonts go through OutText and have proportional widths, so their characters must be
// measured one by one. The others are plotted by DrawGlyph and step by a fixed advance.
bool StrokedFont(int16_t font)
{
    return font == 1 || font == 2 || font == 4;
}

// Rows of the row-wise designs: table, rows per glyph, last character present.
struct RowDesign {
    const uint8_t* Table;
    int Rows;
    int Last;
};
// Gives false, with d untouched, for fonts that are not 8 pixels wide and stored by rows;
// DrawGlyph handles 5, 6, 8 and 13 in its own branches.
bool RowDesignOf(int16_t font, RowDesign& d)
{
    switch (font) {
    case 0: d = {Glyphs8x8, 8, 255}; return true;
    case 3: d = {Glyphs8x8Second, 8, 175}; return true;
    case 7: d = {Glyphs8x14, 14, 236}; return true;
    case 10: d = {Glyphs8x10, 10, 175}; return true;
    case 11: d = {Glyphs8x13, 13, 175}; return true;
    case 12: d = {Glyphs8x18, 18, 174}; return true;
    default: return false;
    }
}

// One set bit of a glyph by the style rule.
void PlotStyled(int16_t x, int16_t y, int c, int r, int16_t style, int16_t colour)
{
    if (style == 0) {
        PutPixel(x + c, y + r, colour);
    } else if (style == 1) {
        // Slants the glyph by moving upper rows further right: row 0 goes 4 pixels right, row 7
        // only 1, and row 13 goes 2 left.
        PutPixel(x + c - r / 2 + 4, y + r, colour);
    } else if (style >= 16 && style <= 23) {
        // A shadow needs a third colour besides ink and paper, so two-colour screens get the plain
        // pixel.
        if (IsTwoColour()) {
            PutPixel(x + c, y + r, colour);
            return;
        }
        // Styles 16 to 23 cast a shadow diagonally: 18, 19, 22 and 23 to the right, the rest to
        // the left; 20 and above downwards, the rest upwards. Odd styles make it two pixels deep.
        // Style 21 therefore shades (-2, +2) and (-1, +1) from the set bit.
        const int dx = (style == 18 || style == 19 || style == 22 || style == 23) ? 1 : -1;
        const int dy = style >= 20 ? 1 : -1;
        const int16_t shade = ColourScheme.HighlightFill;
        if (style & 1) {
            const int16_t sx = x + c + 2 * dx, sy = y + r + 2 * dy;
            // The glyph is plotted bit by bit, so the shadow of this bit may fall on ink already
            // set by an earlier one. Testing the pixel first keeps that ink from being painted
            // over.
            if (GetPixel(sx, sy) != static_cast<uint16_t>(colour))
                PutPixel(sx, sy, shade);
        }
        const int16_t sx = x + c + dx, sy = y + r + dy;
        if (GetPixel(sx, sy) != static_cast<uint16_t>(colour))
            PutPixel(sx, sy, shade);
        PutPixel(x + c, y + r, colour);
    }
}

// The visible bytes of a run: what RichTextWidth measures. A code the table marks as not
// measured is left out with its operands; of a large initial only the six parameters count.
std::string VisibleBytes(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    LineCursor c{text, 0, Walker::Measure};
    LineToken t;
    while (NextLineToken(c, t)) {
        const PageCodeRow& row = CodeRow(t.Code);
        if (t.End == t.Start + 1) {
            if (row.Measured)
                out.push_back(char(t.Code));
        } else if (row.InLine == OperandForm::Initial) {
            // Start + 2 passes over the code and its letter. The letter is drawn separately by
            // LargeInitial, while DrawRichText steps over the parameters as blanks, and that is
            // the room counted here.
            if (t.End > t.Start + 2)
                out.append(text.substr(t.Start + 2u, t.End - t.Start - 2u));
        } else if (row.Measured) {
            out.append(text.substr(t.Start, t.End - t.Start));
        }
    }
    return out;
}

// Everything the walk over one run needs.
struct RunState {
    std::string Run;
    // Left edge of the run, kept because the pen moves on; rules, the headline box and PenToTop
    // start from it.
    int16_t X0 = 0;
    int16_t Font = 0;
    // The metrics of Font, refreshed by ReadMetrics. The pen stays at the line's y, and Offset is
    // added at each drawing step.
    int16_t Advance = 0, Offset = 0, Height = 0;
    int16_t Style = 0;
    // Pixels added to each space by Justify; negative when the line has to shrink.
    int16_t Extra = 0;
    bool Bold = false, Underline = false, SecondSet = false, LinkOpen = false;
    // The pen colour at the start of the run, replaced by the one in force when a MarkOn code
    // comes on a colour screen. UnderlineOff and the boxed headline go back to it.
    int16_t SavedColour = 0;
    // The font before the latest switch by number, which the operand 'x' selects again.
    int16_t RememberedFont = 0;
    int16_t Width = 0;   // justification width (cells)
    int16_t Hidden = 0;  // characters still to be passed over blank
    bool Marked = false; // marked text (204 .. 207) on a colour screen: drawn on a panel fill
};

// The panel fill behind one step of marked text, so that its yellow reads on any paper.
void MarkBehind(const RunState& s, int16_t width)
{
    if (!s.Marked || width <= 0)
        return;
    // The fill settings are shared with the rest of the drawing, so they are saved and put back
    // around the bar. It has to be painted before the character, or it would cover it.
    FillSettingsType fill;
    GetFillSettings(&fill);
    SetFillStyle(SolidFill, ColourScheme.PanelFill);
    const int16_t x = GetX(), y = GetY() + s.Offset;
    Bar(x, y - 1, x + width - 1, y + s.Height + (StrokedFont(s.Font) ? 2 : 1));
    SetFillStyle(fill.Pattern, fill.Color);
}

// Call this once the font is selected: FontMetrics measures the selected font wherever its table
// holds a 0.
void ReadMetrics(RunState& s)
{
    const FontMetricsType m = FontMetrics(s.Font);
    s.Advance = m.Advance;
    s.Offset = m.Offset;
    s.Height = m.Height;
}

// Triplex enlarged and, with a width, narrowed until the run fits width cells.
void SetFittedTriplex(RunState& s)
{
    s.Advance = 17;
    s.Offset = 0;
    s.Height = 30;
    const int16_t multY = IsShortScreen() ? 50 : 100;
    int16_t multX = 100;
    SetUserCharSize(multX, 100, multY, 100);
    SelectFont(1, HorizDir, 0);
    if (s.Width > 0) {
        // The limit is taken at full width, before the loop, because TextWidth("a") shrinks along
        // with the text. Each pass then takes one hundredth off the width until the whole run
        // fits, stopping at 1 per cent at the latest.
        const int32_t limit = int32_t(TextWidth("a")) * s.Width;
        while (multX > 1 && RichTextWidth(s.Run) > limit) {
            --multX;
            SetUserCharSize(multX, 100, multY, 100);
        }
    }
}

bool ZoomedPage()
{
    return ZoomView && PageZoomable;
}

void SelectRunFont(RunState& s, int16_t font)
{
    // DrawCharacter goes by s.Font, so on a short screen text in font 1 comes out in the 8x8
    // bitmap glyphs of font 0.
    s.Font = (font == 1 && IsShortScreen()) ? 0 : font;
    SelectFont(font, HorizDir, font == 1 ? 1 : 0);
}

// p is the operand byte of a font code, and it can also set a style, a two-colour ink or draw a
// box character. On a zoomed page the whole code is ignored, so the page keeps its one enlarged
// font.
void FontCode(RunState& s, uint8_t p)
{
    if (ZoomedPage())
        return;
    if ((p >= '0' && p <= '8') || (p >= 'a' && p <= 'f') || p == 'E') {
        int16_t f = p == 'E' ? 11 : HexValue(p);
        // Saved before the switch, so that 'x' can undo it. A run in font 0 that meets '4' and
        // then '2' remembers 4, and 'x' then returns to 4, not to 0. The body font operands leave
        // the memory alone.
        s.RememberedFont = s.Font;
        // Fonts 7, 11 and 12 are 14, 13 and 18 rows high, too tall for the lines of a short
        // screen, so the 8-row font 0 takes their place.
        if (IsShortScreen() && (f == 7 || f == 11 || f == 12))
            f = 0;
        SelectRunFont(s, f);
    } else if (p == '9') {
        s.RememberedFont = s.Font;
        SelectRunFont(s, IsShortScreen() ? 0 : 7);
    } else if (p == 'n' || p == 'F') {
        SelectRunFont(s, BodyFont);
    } else if (p == 'x') {
        SelectRunFont(s, s.RememberedFont);
    } else if (p == 'g' || p == 'w') {
        if (IsTwoColour())
            SetColor(p == 'g' ? 0 : 1);
    } else if (p >= 16 && p <= 30) {
        s.Style = p;
    } else if (p == 31) {
        s.Style = 0;
    } else if (p >= 178 && p <= 239) {
        DrawBoxChar(GetX(), GetY() + s.Offset, p);
    }
    // Drawing continues with the new font's advance, offset and height; without this the next
    // characters would be spaced and placed by the old ones.
    ReadMetrics(s);
}

// A horizontal line from x1 to x2 at y, in the current colour.
void Row(int x1, int x2, int y)
{
    Line(x1, y, x2, y);
}

// Draws below and around the pen without moving it; the caller then returns a space, which does
// the stepping. This holds for the tree and the double triangle as well.
void DrawSquareBullet()
{
    const int cx = GetX() + 2;
    // Seven rows up from the line's bottom, so the tall-screen square covers the last seven rows
    // down to y + LineHeight; the short one has four rows, beginning at base.
    const int base = GetY() + ScreenMetrics.LineHeight - 7;
    if (!IsShortScreen()) {
        for (int i = 1; i <= 7; ++i)
            Row(cx - 3, cx + 3, base + i);
    } else {
        for (int i = 0; i <= 3; ++i)
            Row(cx - 3, cx + 3, base + i);
    }
}

void DrawTree()
{
    const int cx = GetX() + 2;
    const int y1 = GetY() + ScreenMetrics.LineHeight - 8;
    if (!IsShortScreen()) {
        // Half widths of the nine rows. A 0 leaves one pixel of trunk and 3, 4 and 5 are branches
        // widening downwards, giving rows 7, 9 and 11 pixels long. The pixel below lengthens the
        // trunk by one row.
        static const int Half[9] = {3, 0, 0, 4, 0, 0, 5, 0, 0};
        for (int i = 0; i <= 8; ++i)
            Row(cx - Half[i], cx + Half[i], y1 + i);
        PutPixel(cx, y1 + 9, GetColor());
    } else {
        static const int Half[5] = {0, 1, 2, 1, 0};
        for (int i = 0; i <= 4; ++i)
            Row(cx - Half[i], cx + Half[i], y1 + i);
    }
}

void DrawDoubleTriangle(int16_t offset)
{
    const int cx = GetX() + 2;
    const int y1 = GetY() + offset;
    if (!IsShortScreen()) {
        // Two triangles with their bases facing, rows 3 and 4 left open between them. The short
        // form has two small triangles that both point down, with row 2 open.
        static const int Rows[6] = {0, 1, 2, 5, 6, 7}, Half[6] = {0, 1, 2, 2, 1, 0};
        for (int i = 0; i < 6; ++i)
            Row(cx - Half[i], cx + Half[i], y1 + Rows[i]);
    } else {
        static const int Rows[4] = {0, 1, 3, 4}, Half[4] = {1, 0, 1, 0};
        for (int i = 0; i < 4; ++i)
            Row(cx - Half[i], cx + Half[i], y1 + Rows[i]);
    }
}

// Code 14: opens a link at the pen and reads its target from the digits after it.
void OpenLink(RunState& s, size_t k)
{
    // The row is filled in place while Next stays put until CloseLink. A link still open when the
    // run ends is not counted, and the next one takes over its row.
    DrawnLink& row = Links.Row[Links.Next];
    row.Left = GetX();
    row.Top = int16_t(GetY() + s.Offset + ((s.Font == 2 || s.Font == 12) ? 2 : 0));
    // A bitmap font shorter than a line (menus, lists) marks its own rows only, not half
    // of the row below.
    row.Bottom = StrokedFont(s.Font) || s.Height >= ScreenMetrics.LineHeight
                     ? int16_t(GetY() + ScreenMetrics.LineHeight + 2)
                     : int16_t(row.Top + s.Height + 1);
    s.LinkOpen = true;
    std::string& run = s.Run;
    size_t d = k + 1;
    bool negative = false;
    // The sign and the first digit of a negative target are left blank, each as wide as
    // it was measured: the line was justified over its spaces before they were met.
    if (d < run.size() && run[d] == '-') {
        negative = true;
        s.Hidden = 1;
        ++d;
    }
    // A target starts with 1 to 9 and is read over at most eight digits. For "-12" the target is
    // -12 and Hidden is 2, so the minus and the 1 move the pen without being drawn.
    if (d < run.size() && run[d] >= '1' && run[d] <= '9') {
        int32_t number = 0;
        for (size_t i = d; i < run.size() && i < d + 8 && run[i] >= '0' && run[i] <= '9'; ++i)
            number = number * 10 + (run[i] - '0');
        row.Target = static_cast<int16_t>(negative ? -number : number);
        if (negative)
            s.Hidden = 2;
    }
}

// Reached through EndEmphasis, which also ends plain emphasis, so a call with no link open has to
// do nothing.
void CloseLink(RunState& s)
{
    if (!s.LinkOpen)
        return;
    DrawnLink& row = Links.Row[Links.Next];
    row.Right = GetX();
    CaptureLink(row);
    // Once the table is full Next stays on the last row: further links overwrite it rather than
    // run past the array.
    if (Links.Next < LinkRows)
        ++Links.Next;
    s.LinkOpen = false;
}

// Reads one digit of the large initial's parameters. A missing byte, a byte that is no digit and a
// value above the limit give the fallback; nothing is clamped, so 12 against a limit of 9 with
// fallback 1 gives 1.
int16_t ParamOr(const std::string& run, size_t i, int16_t above, int16_t fallback)
{
    if (i >= run.size())
        return fallback;
    const int16_t v = HexValue(static_cast<uint8_t>(run[i]));
    return (v < 0 || v > above) ? fallback : v;
}

// Code 218: the large initial; k is the position of the code.
void LargeInitial(RunState& s, size_t k)
{
    std::string& run = s.Run;
    const ScreenMetricsType& m = ScreenMetrics;
    const int16_t ink = ColourScheme.Ink;
    // The letter follows the code and its six parameters follow the letter. They must be read
    // before the loop below blanks them in the run, which is measured again at the end when the
    // font is the fitted one.
    const int16_t kind = ParamOr(run, k + 2, 9, 1);
    const int16_t colour = ParamOr(run, k + 3, 15, ink);
    const int16_t outline = ParamOr(run, k + 4, 4, 4);
    const int16_t dx = ParamOr(run, k + 5, 9, 1);
    const int16_t dy = ParamOr(run, k + 6, 9, 1);
    const int16_t cells = ParamOr(run, k + 7, 20, 6);
    const std::string letter = k + 1 < run.size() ? std::string(1, run[k + 1]) : std::string();
    for (size_t i = k + 2; i <= k + 7 && i < run.size(); ++i)
        run[i] = static_cast<char>(PageCode::FixedBlank);

    const int16_t x1 = GetX() + 2;
    const int16_t y0 = GetY();
    // The width is given in character cells of the selected font: the default of 6 cells at 8
    // pixels makes 48, while 11 cells would make 88 and are cut to 80.
    int16_t w = cells * RichTextWidth("a");
    if (w > 80)
        w = 80;
    int16_t lineHeight = m.LineHeight;
    if (ZoomedPage() && ColumnPixels == 256)
        lineHeight *= 2;
    // The letter hangs two text lines down, shortened until it ends above the bottom bar. Kinds 1,
    // 2 and 5 also rise one line and 3, 4 and 6 half a line, as far as the top bar allows. With
    // 14-row lines, kind 1 spans from 14 rows above the pen to 28 below it.
    int16_t down = 2 * lineHeight;
    while (!(y0 + down + 1 < m.MaxY - m.BarHeight))
        --down;
    int16_t up = 0;
    if (kind == 1 || kind == 2 || kind == 5)
        up = lineHeight;
    else if (kind == 3 || kind == 4 || kind == 6)
        up = lineHeight / 2;
    while (y0 - up < m.BarHeight)
        --up;

    const int16_t before = GetColor();
    // Kinds 5 and 6 get an outline: six copies, shifted 2 pixels to either side and up to 1 row up
    // or down, are laid first, and the letter goes over them in another colour. Where both colours
    // would be the ink, a colour screen skips this.
    if ((kind == 5 || kind == 6) && (colour != ink || IsTwoColour())) {
        if (IsTwoColour())
            SetColor(ink);
        for (int i : {-2, 2})
            for (int j : {-1, 0, 1})
                DrawFittedText(letter, 2, 1, x1 + i, x1 + w + i, y0 + j - up, y0 + down + j);
        SetColor(IsTwoColour() ? ColourScheme.Paper : colour);
    }
    DrawFittedText(letter, outline, 1, x1, x1 + w, y0 - up, y0 + down);
    // Kinds 2 and 4 draw the letter again in its own colour, moved left and up by dx and dy. The
    // first copy, drawn before it, stays visible as the shadow.
    if ((kind == 2 || kind == 4) && !IsTwoColour() && colour != GetColor()) {
        SetColor(colour);
        DrawFittedText(letter, outline, 1, x1 - dx, x1 + w - dx, y0 - up - dy, y0 + down - dy);
    }
    CaptureJoinNext();   // the rest of the word follows beside the letter
    SetColor(before);
    // DrawFittedText leaves the body font's size factors behind, so a run in font 1 has to be
    // given its own size and metrics again.
    if (s.Font == 1)
        SetFittedTriplex(s);
}

// Code 199: the boxed headline across the column; ends the run.
void BoxedHeadline(RunState& s)
{
    const ScreenMetricsType& m = ScreenMetrics;
    const ColourSchemeType& c = ColourScheme;
    const std::string& run = s.Run;
    size_t start = 0;
    // The headline starts after the first MarkOn or Headline code. The run holds at least the
    // Headline code that led here, so the search ends inside it and start + 1 is a valid position
    // for substr, even when no text follows.
    while (start < run.size() && uint8_t(run[start]) != PageCode::MarkOn && uint8_t(run[start]) != PageCode::Headline)
        ++start;
    std::string headline = run.substr(start + 1, 80);
    // A headline that opens with a visible character gets the narrow spread for its dark layer;
    // one that opens with a space or a low code gets the wider one.
    const int16_t shadow = (!headline.empty() && uint8_t(headline[0]) > 32) ? 1 : 2;
    const int16_t x0 = s.X0, y0 = GetY();
    const int16_t h = static_cast<int16_t>(std::lround(m.LineHeight * 2.5));
    const int16_t right = m.MaxX - x0;

    SetColor(0);
    SetFillStyle(SolidFill, 0);
    if (!IsTwoColour()) {
        SetFillStyle(SolidFill, c.PanelFill);
        // The order builds the layers: frame, then the headline in black, then two copies in the
        // highlight colour one pixel to the right and one and two rows lower, leaving a black edge
        // at the upper left.
        Frame(x0 - 4, y0 - 4, right + 4, y0 + 56, c.FrameLight, c.FrameDark, 3);
        SetColor(0);
        DrawFittedText(headline, shadow, 1, x0, right, y0, y0 + h);
        SetFillStyle(SolidFill, c.HighlightFill);
        SetColor(c.HighlightFill);
    } else {
        SetColor(c.Ink);
        SetFillStyle(SolidFill, c.Ink);
        LineSettingsType oldLine;
        GetLineSettings(&oldLine);
        // The pattern sets one pixel in four, and the loop draws every second row, so two-colour
        // screens get a light dotted field in place of a filled panel. The line style is shared
        // and is put back afterwards.
        SetLineStyle(UserBitLine, 0x8888, NormWidth);
        const long last = std::lround(20 * m.YScale);
        for (long i = -3; i <= last; ++i)
            Line(x0 - 5, y0 + 11 + 2 * i, right + 3, y0 + 11 + 2 * i);
        SetLineStyle(oldLine.LineStyle, oldLine.Pattern, oldLine.Thickness);
    }
    DrawFittedText(headline, 1, 1, x0 + 1, right + 1, y0 + 1, y0 + h + 1);
    DrawFittedText(headline, 1, 1, x0 + 1, right + 1, y0 + 2, y0 + h + 2);
    SetColor(s.SavedColour);
    SetFillStyle(SolidFill, c.PanelFill);
}

// Codes 224, 226, 228, 232: the box behind a run of text up to code 225.
void BoxedRun(RunState& s, size_t k)
{
    const std::string& run = s.Run;
    const uint8_t code = run[k];
    // Becomes -1 without an operand, which the range test below turns into no fill.
    const int16_t fillColour = k + 1 < run.size() ? HexValue(uint8_t(run[k + 1])) : -1;
    // The box must be painted before its text, so the text is looked up ahead and measured here.
    // Without a closing RunEnd the box reaches to the end of the run; with nothing after the
    // operand its width is 0, which also keeps substr within bounds.
    size_t end = k + 2;
    while (end < run.size() && uint8_t(run[end]) != PageCode::RunEnd)
        ++end;
    const int16_t w = k + 2 < run.size() ? RichTextWidth(std::string_view(run).substr(k + 2, end - k - 2)) : 0;
    const int16_t x1 = GetX(), x2 = GetX() + w;
    // A quarter of the glyph height is left free above and below: an 8-row font gets 2 rows on
    // each side.
    const int16_t y1 = GetY() + s.Offset - s.Height / 4;
    const int16_t y2 = GetY() + s.Offset + s.Height + s.Height / 4;
    const bool colour = !IsTwoColour();
    // On colour screens each box code but FramedRun fills with its operand's colour; on two-colour
    // screens ShadedRun alone fills, with the paper. Frames are left out in the zoom view.
    if (colour && code != PageCode::FramedRun && !ZoomedPage() && fillColour >= 0 && fillColour <= 15) {
        SetFillStyle(SolidFill, fillColour);
        Bar(x1, y1, x2, y2);
    }
    if (!colour && code == PageCode::ShadedRun) {
        SetFillStyle(SolidFill, ColourScheme.Paper);
        Bar(x1, y1, x2, y2);
    }
    if ((code == PageCode::FramedRun || code == PageCode::FilledFramedRun) && !ZoomView)
        Rectangle(x1, y1, x2, y2);
    SetFillStyle(SolidFill, ColourScheme.PanelFill);
}

// A stroked glyph's cell: its capital box above the baseline and a quarter of it below for
// the descenders, from the pen before it to the pen after it.
void CaptureStrokedGlyph(uint8_t ch, int16_t px, int16_t nx, int16_t penY)
{
    const char text[1] = {static_cast<char>(ch)};
    const int16_t h = TextHeight(std::string_view(text, 1));
    TextSettingsType t;
    GetTextSettings(&t);
    // penY is where the text was drawn, and its meaning depends on the vertical justification. For
    // a capital 20 rows high drawn centred at 100, the top is 90 and the cell 26 rows high.
    const int16_t top = t.Vert == CenterText ? int16_t(penY - h / 2) : t.Vert == BottomText ? int16_t(penY - h) : penY;
    CaptureGlyph(ch, px, top, int16_t(nx - px), int16_t(h + h / 4 + 1));
}

// Draws one character at the pen and moves the pen past it.
void DrawCharacter(RunState& s, uint8_t ch)
{
    const int16_t px = GetX(), py = GetY();
    const char text[1] = {static_cast<char>(ch)};
    const std::string_view glyph(text, 1);
    // Bold is a second copy shifted by a pixel or so. Fonts 2 and 4 shift it up on tall screens
    // and left on short ones; font 1 shifts it left by two and on tall screens adds a third copy
    // above; bitmap fonts shift it left by one. These copies leave the pen to the main drawing
    // below.
    if (s.Bold) {
        if (s.Font == 2 || s.Font == 4) {
            if (!IsShortScreen())
                OutTextXY(px, py + s.Offset - 1, glyph);
            else
                OutTextXY(px - 1, py + s.Offset, glyph);
        } else if (s.Font == 1) {
            if (!IsShortScreen())
                OutTextXY(px, py + s.Offset - 1, glyph);
            OutTextXY(px - 2, py + s.Offset, glyph);
        } else {
            DrawGlyph(px - 1, py + s.Offset, ch, s.Font, s.Style);
        }
    }
    if (StrokedFont(s.Font)) {
        // OutText moves the pen by the character's real width, so its new x is the start of the
        // next character, and no table advance is needed.
        MoveTo(px, py + s.Offset);
        OutText(glyph);
        const int16_t nx = GetX(), ny = GetY();
        if (CapturingText())
            CaptureStrokedGlyph(ch, px, nx, ny);
        if (s.Underline) {
            // The small font underlines just under its letters, within its own line (at size
            // 4 one row under them, at body size on the last row of its descenders), and
            // under the glyph it belongs to.
            const int16_t uy = (ZoomView && s.Font == 1) ? ny + ScaleY(36)
                               : s.Font == 4             ? ny + s.Height + 1
                               : s.Font == 2             ? ny + s.Height + 2
                                                         : ny + ScreenMetrics.LineHeight + s.Offset + 2;
            Line(s.Font == 1 ? nx - s.Advance : px, uy, nx, uy);
        }
        // Takes the offset off again. Left in, it would add up and each character would sit lower
        // or higher than the one before.
        MoveTo(nx, ny - s.Offset);
        return;
    }
    DrawGlyph(px, py + s.Offset, ch, s.Font, s.Style);
    const int16_t nx = px + s.Advance;
    MoveTo(nx, py);
    CaptureGlyph(ch, px, int16_t(py + s.Offset), s.Advance, s.Height);
    if (s.Underline) {
        // The small bitmap fonts underline the row under their glyphs, wherever the text
        // justification puts them.
        if (s.Font == 5)
            Line(nx - 1, py + s.Offset + s.Height, nx - s.Advance, py + s.Offset + s.Height);
        else if (s.Font == 13)
            Line(nx - 1, py + s.Offset + s.Height - 1, nx - s.Advance, py + s.Offset + s.Height - 1);
        else
            Line(nx, py + ScreenMetrics.LineHeight + 2, nx - s.Advance, py + ScreenMetrics.LineHeight + 2);
    }
}

// Spreads the pixels a line is short of its target over its spaces.
void Justify(RunState& s, int16_t font, int16_t width)
{
    std::string& run = s.Run;
    // The target is width cells of the run's own font, in pixels, whatever font the line's leading
    // code selects.
    const int32_t target = int32_t(width) * s.Advance;
    // Every space of a run fits the table (a run has at most 255 bytes).
    size_t spaces[255];
    int n = 0;
    LineCursor c{run, 0, Walker::Justify};
    LineToken t;
    while (NextLineToken(c, t))
        if (t.Code == PageCode::Space)
            spaces[n++] = t.Start;
    // BeginRun has selected the line's leading font for this measurement; the run's own font comes
    // back right after it, and the walk carries out the leading code again when it reaches it.
    const int32_t measured = RichTextWidth(run);
    SelectFont(font, HorizDir, 0);
    // A line ending in a full stop code (the last or the second-to-last byte) is never
    // stretched.
    const size_t len = run.size();
    if ((len >= 1 && uint8_t(run[len - 1]) == PageCode::FullStop) ||
        (len >= 2 && uint8_t(run[len - 2]) == PageCode::FullStop))
        return;
    if (n == 0)
        return;
    // A line far wider than its target would lose its spaces altogether (or step back over
    // its words): every space keeps half its step.
    if (uint8_t(run.back()) != PageCode::HardBlank)
        s.Extra = static_cast<int16_t>(std::max<int32_t>((target - measured) / n, -(s.Advance / 2)));
    // Negative for a line that is too wide, so the loop does not run and no space gains a pixel.
    int32_t r = (target - measured) % n;
    int front = 0, back = n - 1;
    while (r > 0) {
        // The filler takes the space's place byte for byte, so the positions stored in spaces stay
        // valid; PerformRunToken later turns it into one pixel plus a normal space. Taking turns
        // from both ends keeps the wider gaps from gathering on one side.
        run[spaces[front++]] = PageCode::JustifyFiller;
        --r;
        if (r > 0) {
            run[spaces[back--]] = PageCode::JustifyFiller;
            --r;
        }
    }
}

// The run's set-up: its copy, its font's metrics, the pen, the leading font code and the
// justification.
void BeginRun(RunState& s, int16_t x, int16_t y, std::string_view text, int16_t font, int16_t width,
              int16_t style)
{
    // The copy is what justification and the large initial change, leaving the caller's text as it
    // was. The cut to 255 bytes is what the table of spaces in Justify relies on.
    s.Run = std::string(text.substr(0, 255));
    s.X0 = x;
    s.Style = style;
    s.Width = width;
    s.RememberedFont = font;
    const std::string& run = s.Run;
    // SetFittedTriplex reads the run and its width, so both are set before it. For other fonts
    // nothing is selected here: the caller must already have selected the font it passes.
    if (font == FittedTriplex) {
        s.Font = 1;
        SetFittedTriplex(s);
    } else {
        s.Font = font;
        ReadMetrics(s);
    }
    MoveTo(x, y);
    s.SavedColour = GetColor();

    // Selects a leading font code's font ahead of the walk so that Justify measures the line with
    // it. s.Font is left alone, since the code is still to be performed.
    if (run.size() >= 2 && uint8_t(run[0]) == PageCode::LineFont && !ZoomView) {
        int16_t f = HexValue(uint8_t(run[1]));
        if (f >= 0 && f <= 12) {
            if (IsShortScreen() && (f == 7 || f == 11 || f == 12))
                f = 0;
            SelectFont(f, HorizDir, f == 1 ? 1 : 0);
        }
    }
    // A width of 0 or above 500 leaves the line at its natural spacing.
    if (width > 0 && width <= 500)
        Justify(s, s.Font, width);
}

// A text style code: fonts, colours, emphasis, underline, marks and pen moves. Gives the
// byte to draw (a highlight colour code alone in its run is a character).
uint8_t PerformTextStyle(RunState& s, const LineToken& t)
{
    const std::string& run = s.Run;
    const uint8_t b = t.Code;
    const bool parameter = t.End > t.Start + 1;
    const uint8_t p = parameter ? uint8_t(run[t.Start + 1u]) : 0;
    switch (b) {
    case PageCode::PenToTop: MoveTo(s.X0, PageTop); break;
    case PageCode::PenUp:
    case PageCode::PenDown: MoveRel(0, b == PageCode::PenUp ? -1 : 1); break;
    case PageCode::MonoBold:
        if (IsTwoColour())
            s.Bold = true;
        break;
    // Fonts 1 and 2 are emphasised by bold copies, the others by the slant style that DrawGlyph
    // understands.
    case PageCode::Emphasis:
        if (s.Font == 1 || s.Font == 2)
            s.Bold = true;
        else
            s.Style = 1;
        break;
    // Ends whatever emphasis, shadow style, colour set or link is open, and returns to the ink.
    // Underline and marking go on until UnderlineOff.
    case PageCode::EndEmphasis:
        s.Bold = false;
        s.SecondSet = false;
        s.Style = 0;
        SetColor(ColourScheme.Ink);
        CloseLink(s);
        break;
    case PageCode::FontSwitch:
    case PageCode::LineFont:
        if (parameter)
            FontCode(s, p);
        break;
    case PageCode::SecondColours: s.SecondSet = true; break;
    case PageCode::HighlightColour:
        if (run.size() == 1)
            return b;
        // Changes the shared colour scheme, so the new highlight stays in force after this run.
        // Shadow styles and the boxed headline draw with it.
        if (parameter)
            ColourScheme.HighlightFill = HexValue(p);
        break;
    // The two pairs of moves exclude each other: on a tall screen the High codes move 3 rows and
    // the Low ones nothing, on a short screen the Low codes move 2 rows and the High ones nothing.
    // A line can carry both.
    case PageCode::HighPenUp:
    case PageCode::HighPenDown:
        if (!IsShortScreen())
            MoveRel(0, b == PageCode::HighPenUp ? -3 : 3);
        break;
    case PageCode::LowPenUp:
    case PageCode::LowPenDown:
        if (IsShortScreen())
            MoveRel(0, b == PageCode::LowPenUp ? -2 : 2);
        break;
    case PageCode::MarkOn:
        if (IsTwoColour()) {
            s.Underline = true;
        } else {
            s.SavedColour = GetColor();
            SetColor(14);
            s.Marked = true;
        }
        break;
    case PageCode::UnderlineOn: s.Underline = true; break;
    case PageCode::UnderlineOff:
        s.Underline = false;
        s.Marked = false;
        // On colour screens this also follows a plain UnderlineOn, so a colour set within the
        // underlined text ends here too.
        if (!IsTwoColour())
            SetColor(s.SavedColour);
        break;
    default:
        if (b >= PageCode::Yellow && b <= PageCode::Grey && !IsTwoColour())
            SetColor(ColourCodeTable[s.SecondSet ? 1 : 0][b - PageCode::Yellow]);
        break;
    }
    return 0;
}

// An element drawn inside a line: flags, rules, symbols, the headline, the large initial
// and boxed runs. Gives the byte to draw after it (a space for the symbols).
uint8_t DrawRunElement(RunState& s, const LineToken& t)
{
    std::string& run = s.Run;
    const ScreenMetricsType& m = ScreenMetrics;
    switch (t.Code) {
    case PageCode::Flag:
        // On two-colour screens no flag is drawn, and DrawRichText steps over the selector as a
        // blank. On colour screens the fill, the colour and the pen are set afresh after the
        // picture, and the text goes on 20 pixels further right.
        if (t.End > t.Start + 1 && !IsTwoColour()) {
            const uint8_t selector = run[t.Start + 1u];
            const int16_t px = GetX(), py = GetY();
            FlagPictogram(selector, px, py + s.Offset + (selector == 'i' ? 0 : 1), 20);
            SetFillStyle(SolidFill, 3);
            SetColor(ColourScheme.Ink);
            MoveTo(px + 20, py);
        }
        return 0;
    case PageCode::Rule: {
        // Rules run the column's width from the run's left edge, wherever the pen is, and do not
        // move it.
        const int16_t ry = GetY() + s.Offset + m.LineHeight / 2;
        Line(s.X0, ry, s.X0 + ColumnPixels, ry);
        return 0;
    }
    case PageCode::Tree: DrawTree(); return ' ';
    case PageCode::DoubleTriangle: DrawDoubleTriangle(s.Offset); return ' ';
    case PageCode::Telephone:
        if (ZoomedPage())
            return 'T';
        // Drawn in font 0 whatever the run's font is; the space returned then steps by the run's
        // own advance.
        DrawGlyph(GetX(), GetY() + s.Offset, PageCode::Telephone, 0, 0);
        return ' ';
    case PageCode::Headline: BoxedHeadline(s); return 0;
    case PageCode::DoubleRule: {
        // With 14-row lines the two rules lie 9 and 11 rows below the pen's y.
        const int16_t half = m.LineHeight / 2;
        const int16_t y1 = GetY() + half + m.LineHeight / 8 + 1;
        const int16_t y2 = GetY() + half + m.LineHeight / 4 + 1;
        Line(s.X0, y1, s.X0 + ColumnPixels, y1);
        Line(s.X0, y2, s.X0 + ColumnPixels, y2);
        return 0;
    }
    case PageCode::LargeInitial: LargeInitial(s, t.Start); return 0;
    case PageCode::FilledRun:
    case PageCode::FramedRun:
    case PageCode::ShadedRun:
    case PageCode::FilledFramedRun: BoxedRun(s, t.Start); return 0;
    case PageCode::SquareBullet: DrawSquareBullet(); return ' ';
    // BoxedRun has already looked ahead for this code, so there is nothing left to do at it.
    case PageCode::RunEnd: return 0;
    default: return t.Code;   // the page's own elements are characters in a line
    }
}

// What one token of the run does, by its kind in the page code table; gives the byte to
// draw (0: none).
uint8_t PerformRunToken(RunState& s, const LineToken& t)
{
    switch (CodeRow(t.Code).Kind) {
    case CodeKind::TextStyle: return PerformTextStyle(s, t);
    case CodeKind::Element: return DrawRunElement(s, t);
    case CodeKind::Link: OpenLink(s, t.Start); return 0;
    default:
        if (t.Code == PageCode::JustifyFiller) {
            // One pixel more than the other spaces, marked as a space like them.
            MoveRel(1, 0);
            return ' ';
        }
        return t.Code == PageCode::FullStop ? '.' : t.Code;
    }
}

// Draws one byte at the pen: a space, a character (blank while a link's sign is hidden), or
// nothing for the other bytes below 33.
void DrawRunByte(RunState& s, uint8_t b)
{
    if (b == ' ') {
        // Spaces end a captured word, and on marked text they are filled to their justified width,
        // so the panel has no gaps between words.
        CaptureWordEnd();
        MarkBehind(s, int16_t(s.Advance + s.Extra));
        MoveRel(s.Advance + s.Extra, 0);
    } else if (b > 32 && s.Hidden > 0) {
        // Hidden characters still take their measured width, and spaces do not count towards
        // Hidden.
        --s.Hidden;
        const char glyph[1] = {static_cast<char>(b)};
        MoveRel(StrokedFont(s.Font) ? TextWidth(std::string_view(glyph, 1)) : s.Advance, 0);
    } else if (b > 32) {
        if (s.Marked) {
            const char glyph[1] = {static_cast<char>(b)};
            MarkBehind(s, StrokedFont(s.Font) ? TextWidth(std::string_view(glyph, 1)) : s.Advance);
        }
        DrawCharacter(s, b);
    }
}

}  // namespace

FontMetricsType FontMetrics(int16_t font)
{
    // A font number without a table row gives zeros, so its text would not advance.
    if (font < 0 || font > 13)
        return {0, 0, 0};
    const FontTableEntry& e = FontTable[font];
    TextSettingsType t;
    GetTextSettings(&t);
    // Picks the offset column: 0 and 1 on tall screens, 2 and 3 on short ones, the even one for
    // centred text. The justification is read at each call, so metrics taken before it changes are
    // out of date.
    const int column = (IsShortScreen() ? 2 : 0) + (t.Vert == CenterText ? 0 : 1);
    return {e.Advance ? e.Advance : TextWidth("a"), e.Offset[column], e.Height ? e.Height : TextHeight("T")};
}

// The font must be selected already, except for FittedTriplex. Font codes within the text may
// leave another font selected at the end; the caller's selection is not put back here.
void DrawRichText(int16_t x, int16_t y, std::string_view text, int16_t font, int16_t width, int16_t style)
{
    RunState s;
    const bool cursorShown = HideForDrawing();
    BeginRun(s, x, y, text, font, width, style);
    // The walk begins after BeginRun because justification rewrites bytes of s.Run. Later changes,
    // such as the blanked parameters of an initial, keep its length, so the cursor's positions
    // hold.
    LineCursor c{s.Run, 0, Walker::Renderer};
    LineToken t;
    while (NextLineToken(c, t)) {
        DrawRunByte(s, PerformRunToken(s, t));
        // The parameters of a large initial, and a flag's selector on two-colour screens,
        // are drawn as fixed blanks.
        const bool blanks = t.Code == PageCode::LargeInitial ||
                            (t.Code == PageCode::Flag && IsTwoColour());
        // Starts one byte after a flag's code but two after an initial's, whose letter is already
        // drawn. These steps match what VisibleBytes counts.
        for (uint32_t k = t.Start + (t.Code == PageCode::Flag ? 1u : 2u); blanks && k < t.End; ++k)
            DrawRunByte(s, PageCode::FixedBlank);
        // BoxedHeadline has drawn the text after the code; going on would draw it again as an
        // ordinary line.
        if (t.Code == PageCode::Headline)
            break;
    }
    CaptureWordEnd();
    // A fitted run has changed the size factors shared by later text, so the body font's are put
    // back.
    if (s.Font == 1)
        SetUserCharSize(ScreenMetrics.FontMultX, ScreenMetrics.FontDivX, ScreenMetrics.FontMultY,
                        ScreenMetrics.FontDivY);
    ShowAfterDrawing(cursorShown);
}

// Page codes have no effect here: a byte other than a space goes to DrawCharacter as it is. The
// font's metrics come from the selected font, so it must match the font passed.
void DrawPlainText(int16_t x, int16_t y, std::string_view text, int16_t font)
{
    RunState s;
    s.Font = font;
    ReadMetrics(s);
    const bool cursorShown = HideForDrawing();
    MoveTo(x, y);
    for (const char c : text) {
        if (c == ' ')
            MoveRel(s.Advance, 0);
        else
            DrawCharacter(s, uint8_t(c));
    }
    ShowAfterDrawing(cursorShown);
}

// Goes by CurrentFont, not by a run's own font field, and does not follow font codes inside the
// text. Bitmap fonts are a plain multiple of the cell: 10 visible bytes make 80 pixels in font 0,
// 60 in font 5 and 160 in font 8.
int16_t RichTextWidth(std::string_view text)
{
    const std::string visible = VisibleBytes(text);
    const int32_t n = static_cast<int32_t>(visible.size());
    switch (CurrentFont) {
    case 0: case 3: case 6: case 7: case 10: case 11: case 12:
        return static_cast<int16_t>(8 * n);
    case 5: case 13:
        return static_cast<int16_t>(6 * n);
    case 8:
        return static_cast<int16_t>(16 * n);
    case 2: {
        TextSettingsType t;
        GetTextSettings(&t);
        // With the user-defined size, 95 per cent of the measured width is reported: 400 becomes
        // 380. The product is formed in 32 bits, where a 16-bit one could overflow.
        if (t.CharSize == 0)
            return static_cast<int16_t>(uint32_t(uint16_t(TextWidth(visible))) * 95 / 100);
        return TextWidth(visible);
    }
    default:
        return TextWidth(visible);
    }
}

void DrawGlyph(int16_t x, int16_t y, uint8_t ch, int16_t font, int16_t style)
{
    // Blanks draw nothing, but callers still advance past them. The test also keeps g, the glyph's
    // place in the tables, from going negative.
    if (ch == PageCode::HardBlank || ch == PageCode::FixedBlank || ch < 32)
        return;
    const int16_t colour = GetColor();
    const int g = ch - 32;
    RowDesign d;
    if (RowDesignOf(font, d)) {
        // In these fonts the horizontal line character lies beyond the last glyph, so it has to be
        // drawn before the check below would drop it. The line is 9 pixels long and touches the
        // next cell, which joins a row of them.
        if (ch == 196 && (font == 3 || font == 10 || font == 11 || font == 12)) {
            const int k = font == 3 ? 3 : font == 10 ? 4 : font == 11 ? 7 : 10;
            Line(x, y + k, x + 8, y + k);
            return;
        }
        if (ch > d.Last)
            return;
        const uint8_t* rows = d.Table + g * d.Rows;
        for (int r = 0; r < d.Rows; ++r)
            for (int c = 0; c < 8; ++c)
                if (rows[r] & (0x80 >> c))
                    PlotStyled(x, y, c, r, style, colour);
        return;
    }
    if (font == 5 || font == 6 || font == 13) {
        if (font == 6 && ch == 196) {
            Line(x, y + 3, x + 7, y + 3);
            return;
        }
        if (ch > 201)
            return;
        // These glyphs are five bytes, one per column, with the top row in the highest bit.
        const uint8_t* columns = Glyphs5x8 + g * 5;
        for (int c = 0; c < 5; ++c)
            for (int r = 0; r < 8; ++r) {
                if (!(columns[c] & (0x80 >> r)))
                    continue;
                if (font == 13)
                    PutPixel(x + c, y + r - (r == 0 ? 0 : r <= 3 ? 1 : 2), colour);
                else
                    PlotStyled(x, y, c, r, style, colour);
            }
        return;
    }
    if (font == 8) {
        const bool high = !IsShortScreen();
        if (ch > (high ? 236 : 255))
            return;
        const uint8_t* rows = high ? Glyphs8x14 + g * 14 : Glyphs8x8 + g * 8;
        // The wide font doubles each pixel of a smaller one sideways. On tall screens row 0 of the
        // 14-row glyph is skipped and the rest moves up by one.
        const int first = high ? 1 : 0, last = high ? 13 : 7;
        for (int r = first; r <= last; ++r)
            for (int c = 0; c < 8; ++c) {
                if (!(rows[r] & (0x80 >> c)))
                    continue;
                // A style other than 0 slants the glyph: with the tall rows, the first drawn is
                // moved 8 pixels right and the last 2.
                const int px = style == 0 ? x + 2 * c : x + 2 * c + 8 - r / 2;
                const int py = y + r - first;
                PutPixel(px, py, colour);
                PutPixel(px + 1, py, colour);
            }
    }
}

// The least size factor from 50 to 1300 at which a measure reaches its target, or 1300.
// Text grows with its size factor, so the factor is found by halving the range.
template <typename Reaches>
static int16_t LeastSizeReaching(Reaches reaches)
{
    // Takes at most 11 trials. A measure that is reached from the start gives 50, so a text can
    // still be larger than its target. Trials change the selected size, so the caller must set the
    // result itself.
    int16_t low = 50, high = 1300;
    while (low < high) {
        const int16_t middle = int16_t((low + high) / 2);
        if (reaches(middle))
            high = middle;
        else
            low = int16_t(middle + 1);
    }
    return low;
}

// The words of a fitted text, measured in the size it was drawn in.
static void CaptureFittedText(std::string_view text, int16_t x, int16_t y, int16_t height)
{
    // Must run before DrawFittedText puts the body size back, because each step is measured in the
    // size then in force.
    StartFittedText(text);
    int16_t left = x;
    for (size_t k = 0; k < text.size(); ++k) {
        const uint8_t ch = uint8_t(text[k]);
        const int16_t step = TextAdvance(text.substr(k, 1));
        if (ch == ' ' || ch == PageCode::FixedBlank || ch == PageCode::HardBlank)
            CaptureWordEnd();
        else
            CaptureGlyph(ch, left, y, step, height);
        left = int16_t(left + step);
    }
    EndFittedText();
}

void DrawFittedText(std::string_view text, int16_t outline, int16_t font, int16_t x1, int16_t x2,
                    int16_t y1, int16_t y2)
{
    const ScreenMetricsType& m = ScreenMetrics;
    const bool pointerShown = HideForDrawing();
    const int16_t remembered = CurrentFont;
    SelectFont(font, HorizDir, 0);
    // The width is settled first at normal height, then the height with that width kept. Either
    // factor is the first to reach the box, so the text may pass its edges by a little.
    const int16_t multX = LeastSizeReaching([&](int16_t m) {
        SetUserCharSize(m, 100, 100, 100);
        return TextWidth(text) >= x2 - x1;
    });
    const int16_t multY = LeastSizeReaching([&](int16_t m) {
        SetUserCharSize(multX, 100, m, 100);
        return TextHeight("T") >= y2 - y1;
    });
    SetUserCharSize(multX, 100, multY, 100);
    // The ranges of shifts over which the text is spread: outline 1 reaches one pixel left, 2 and
    // 3 reach one and two to both sides, 4 reaches one in all directions, and other values give a
    // single copy.
    int iFrom = 0, iTo = 0, jFrom = 0, jTo = 0;
    switch (outline) {
    case 1: iFrom = -1; break;
    case 2: iFrom = -1; iTo = 1; break;
    case 3: iFrom = -2; iTo = 2; break;
    case 4: iFrom = -1; iTo = 1; jFrom = -1; jTo = 1; break;
    default: break;
    }
    OutTextXYSpread(x1, y1, text, int16_t(iFrom), int16_t(iTo), int16_t(jFrom), int16_t(jTo));
    if (CapturingText())
        CaptureFittedText(text, x1, y1, int16_t(y2 - y1 + 1));
    // Restores the body factors, not the ones found on entry, so a caller in the middle of a
    // fitted run has to set its own again.
    SetUserCharSize(m.FontMultX, m.FontDivX, m.FontMultY, m.FontDivY);
    SelectFont(remembered, HorizDir, 0);
    ShowAfterDrawing(pointerShown);
}

void DrawCentredText(std::string_view text, int16_t line, int16_t y, int16_t centreX)
{
    TextSettingsType before;
    GetTextSettings(&before);
    const int16_t font = CurrentFont;
    // A leading font code is selected before measuring, so the centre is worked out with the font
    // the text will appear in. A text 100 pixels wide centred at 320 starts at 270.
    if (text.size() >= 2 && uint8_t(text[0]) == PageCode::FontSwitch) {
        const uint8_t p = text[1];
        if ((p >= '0' && p <= '9') || (p >= 'a' && p <= 'f'))
            SelectFont(HexValue(p), HorizDir, 0);
    }
    const int16_t w = RichTextWidth(text);
    DrawRichText(centreX - w / 2, y + line * ScreenMetrics.LineHeight, text, CurrentFont, 0, 0);
    // The font may have been changed here or by codes in the text, so both the remembered number
    // and the text style are put back.
    CurrentFont = font;
    SetTextStyle(before.Font, before.Direction, before.CharSize);
}

// The cell runs from x to x + 8 and from y to y + LineHeight, both ends included, so neighbouring
// pieces meet without a gap. Vertical strokes stand at x + 3 and horizontal ones half a line down.
void DrawBoxChar(int16_t x, int16_t y, uint8_t ch)
{
    const int m = x + 3, r = x + 8, H = ScreenMetrics.LineHeight, h = H / 2;
    switch (ch) {
    case 178: {
        LineSettingsType old;
        GetLineSettings(&old);
        SetLineStyle(DottedLine, 0, NormWidth);
        for (int i = 0; i <= H; ++i)
            Row(x, r, y + i);
        SetLineStyle(old.LineStyle, old.Pattern, old.Thickness);
        break;
    }
    case 179: Line(m, y, m, y + H); break;
    case 180: Line(m, y, m, y + H); Row(x, m, y + h); break;
    case 190:
        for (int i = 0; i <= H; ++i)
            Row(x, r, y + i);
        break;
    case 191: Row(x, m, y + h); Line(m, y + h, m, y + H); break;
    case 192: Row(m, r, y + h); Line(m, y, m, y + h); break;
    case 193: Row(x, r, y + h); Line(m, y, m, y + h); break;
    case 194: Row(x, r, y + h); Line(m, y + h, m, y + H); break;
    case 195: Line(m, y, m, y + H); Row(m, r, y + h); break;
    case 196: Row(x, r, y + h); break;
    case 197: Line(m, y, m, y + H); Row(x, r, y + h); break;
    case 217: Row(x, m, y + h); Line(m, y, m, y + h); break;
    case 218: Row(m, r, y + h); Line(m, y + h, m, y + H); break;
    case 220:
        for (int i = 0; i <= 7; ++i)
            Row(x, r, y + h + i);
        break;
    case 223:
        for (int i = 0; i <= 7; ++i)
            Row(x, r, y + i);
        break;
    case 248: Circle(x, y + 2, 2); break;
    default: break;
    }
    // Moves the pen from where it stands, not from x, and does so for an unknown character as
    // well, so the column is kept.
    MoveRel(8, 0);
}

// Empties the link rows and sets the next one back to 1, so links of the former page can no longer
// be read.
void ResetRichText()
{
    Links = LinkRowTable();
}
