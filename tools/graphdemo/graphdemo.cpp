// graphdemo: one screen that shows what the graphics library draws (fill patterns, line
// styles, write modes, shapes, the palette, the default and the two stroked fonts at
// several sizes, vertical text) and the seven bitmap glyph designs of the text renderer.
// Takes the reader's own options (--adapter=..., --headless --script=...); a key ends it.
#include "toolkitdemo.h"
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "toolkit/glyphdata.h"
#include "toolkit/graph.h"

namespace {

// The layout is drawn for 480 lines; other modes scale it vertically.
int16_t Sy(int y)
{
    // On 350 lines y = 240 becomes 175. Only y is scaled; the x values assume a screen 640 pixels
    // wide.
    return static_cast<int16_t>(y * (GetMaxY() + 1) / 480);
}

bool Colourful()
{
    return GetMaxColor() > 1;
}

// In a two-colour mode each colour asked for becomes 1, as the higher numbers do not exist there.
int16_t Pick(int16_t colour)
{
    return Colourful() ? colour : static_cast<int16_t>(1);
}

// y is given in the 480-line layout. Text style, justification and colour stay changed afterwards,
// so a caller sets its own colour after the label.
void Label(int x, int y, const char* text)
{
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetTextJustify(LeftText, TopText);
    SetColor(Pick(15));
    OutTextXY(static_cast<int16_t>(x), Sy(y), text);
}

void DrawFillPatterns(int top)
{
    Label(4, top, "Fill patterns 0-11 and a user pattern");
    const uint8_t user[8] = {0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x7E, 0x3C, 0x18};
    for (int16_t p = 0; p <= UserFill; ++p) {
        // Thirteen boxes at a step of 49: the last starts at 4 + 12 * 49 = 592 and ends at 636.
        const int16_t x = static_cast<int16_t>(4 + p * 49);
        // The user pattern goes through SetFillPattern, because SetFillStyle takes no pattern
        // bytes.
        if (p == UserFill)
            SetFillPattern(user, Pick(12));
        else
            SetFillStyle(p, Pick(static_cast<int16_t>(9 + p % 6)));
        Bar(x, Sy(top + 12), static_cast<int16_t>(x + 44), Sy(top + 46));
        SetColor(Pick(7));
        Rectangle(x, Sy(top + 12), static_cast<int16_t>(x + 44), Sy(top + 46));
    }
}

void DrawLines(int top)
{
    Label(4, top, "Line styles, thick, xor");
    for (int16_t style = SolidLine; style <= UserBitLine; ++style)
        for (int16_t thick : {NormWidth, ThickWidth}) {
            // The bits 0xA0F5 matter for UserBitLine only; the predefined styles bring their own.
            SetLineStyle(style, 0xA0F5, thick);
            SetColor(Pick(static_cast<int16_t>(10 + style)));
            const int y = top + 16 + style * 14 + (thick == ThickWidth ? 6 : 0);
            Line(4, Sy(y), 96, Sy(y));
        }
    // The line style is shared by everything drawn later, so it goes back to thin and solid.
    SetLineStyle(SolidLine, 0, NormWidth);
    SetColor(Pick(14));
    for (int i = 0; i <= 8; ++i)
        Line(110, Sy(top + 16), static_cast<int16_t>(110 + i * 10), Sy(top + 86));
    // Exclusive-or: the crossing bars show through each other.
    SetFillStyle(SolidFill, Pick(4));
    Bar(200, Sy(top + 20), 240, Sy(top + 80));
    // Set after the bar, which is the ground for the lines. Where a line of colour 3 crosses the
    // bar of colour 4 the pixel becomes 7, and on black it stays 3. In two colours 1 over 1 gives
    // 0.
    SetWriteMode(XorPut);
    SetColor(Pick(3));
    SetLineStyle(SolidLine, 0, ThickWidth);
    for (int y = top + 30; y <= top + 70; y += 10)
        Line(190, Sy(y), 250, Sy(y));
    Rectangle(195, Sy(top + 15), 245, Sy(top + 85));
    // Left at XorPut, the lines drawn next would mix with whatever lies beneath them.
    SetWriteMode(CopyPut);
    SetLineStyle(SolidLine, 0, NormWidth);
}

void DrawShapes(int top)
{
    Label(264, top, "Circles, arcs, ellipses, polygons");
    SetColor(Pick(15));
    for (int r = 6; r <= 36; r += 10)
        Circle(300, Sy(top + 52), static_cast<uint16_t>(r));
    SetColor(Pick(11));
    // Angles run counter-clockwise in degrees from the right, so this is the upper right quarter
    // and the next call the lower left half. The vertical radius is scaled like the positions.
    Ellipse(380, Sy(top + 52), 0, 90, 30, static_cast<uint16_t>(Sy(30)));
    SetColor(Pick(13));
    Ellipse(380, Sy(top + 52), 135, 315, 24, static_cast<uint16_t>(Sy(24)));
    SetColor(Pick(14));
    SetFillStyle(XHatchFill, Pick(2));
    FillEllipse(452, Sy(top + 52), 34, static_cast<uint16_t>(Sy(30)));
    // The points are in drawing order and jump across the figure, which makes the edges cross.
    // FillPoly closes the outline itself.
    const PointType star[] = {{530, Sy(top + 16)}, {542, Sy(top + 80)}, {500, Sy(top + 40)},
                              {560, Sy(top + 40)}, {518, Sy(top + 80)}};
    SetFillStyle(SolidFill, Pick(5));
    SetColor(Pick(15));
    FillPoly(5, star);
    const PointType zig[] = {{575, Sy(top + 20)}, {635, Sy(top + 20)}, {585, Sy(top + 50)},
                             {635, Sy(top + 80)}, {575, Sy(top + 80)}};
    SetColor(Pick(10));
    SetLineStyle(DashedLine, 0, NormWidth);
    // The last point differs from the first, so this figure stays open.
    DrawPoly(5, zig);
    SetLineStyle(SolidLine, 0, NormWidth);
}

void DrawPalette(int top)
{
    Label(4, top, Colourful() ? "Palette 0-15" : "Colours 0 and 1");
    const int count = GetMaxColor() + 1;
    // The blocks share 632 pixels: 39 each with 16 colours, 316 with 2. Four pixels of each step
    // stay free as a gap.
    const int width = 632 / count;
    for (int c = 0; c < count; ++c) {
        // Uses the plain number instead of Pick, as the colours themselves are shown and c stays
        // below the count.
        SetFillStyle(SolidFill, static_cast<int16_t>(c));
        Bar(static_cast<int16_t>(4 + c * width), Sy(top + 12), static_cast<int16_t>(4 + c * width + width - 4),
            Sy(top + 30));
    }
    SetColor(Pick(7));
    // Ends with the last block, for 16 colours at 4 + 16 * 39 - 4 = 624.
    Rectangle(4, Sy(top + 12), static_cast<int16_t>(4 + count * width - 4), Sy(top + 30));
}

struct FontLine {
    int16_t Font, Size;   // size 0: the body text size 14/10 x 16/10
    const char* Text;
};

// The order is a priority: DrawFonts tries the lines from first to last, and those that no longer
// fit are left out. The \x bytes are code page 437, such as \xA4 for n with tilde and \x82 for e
// acute.
const FontLine FontLines[] = {
    {TriplexFont, 1, "Triplex 1: Revista \xA4\xA5 \xA8Qu\x82?"},
    {TriplexFont, 4, "Triplex 4: Revista \xA4\xA5 \xA8Qu\x82?"},
    {SmallFont, 0, "Small at 14/10 x 16/10: the body text of a page"},
    {TriplexFont, 2, "Triplex 2: \xA0\x82\xA1\xA2\xA3 \xAD!"},
    {SmallFont, 4, "Small 4: el lector de la revista, p\xA0gina 12"},
    {TriplexFont, 3, "Triplex 3: \xA0\x82\xA1\xA2\xA3 \xAD!"},
    {SmallFont, 7, "Small 7"},
};

// The stroked fonts down the left as far as they fit between top and bottom; the
// default font, justification and vertical text on the right.
void DrawFonts(int16_t top, int16_t bottom)
{
    // top and bottom are real screen lines, already scaled, unlike the arguments of the drawing
    // functions above.
    SetTextJustify(LeftText, TopText);
    // Applies to the entries of size 0: 1.4 times the width and 1.6 times the height.
    SetUserCharSize(14, 10, 16, 10);
    int16_t y = top;
    int16_t colour = 11;
    for (const FontLine& line : FontLines) {
        SetTextStyle(line.Font, HorizDir, line.Size);
        // TextHeight measures the font just set, so SetTextStyle has to come first. Half the
        // height and 2 lines more are left as spacing.
        const int16_t height = static_cast<int16_t>(TextHeight("T") * 3 / 2 + 2);
        // Skips this entry only: a smaller font further down the list may still fit.
        if (y + height > bottom)
            continue;
        SetColor(Pick(colour));
        colour = static_cast<int16_t>(colour == 15 ? 9 : colour + 1);
        OutTextXY(4, y, line.Text);
        y = static_cast<int16_t>(y + height);
    }
    SetTextStyle(SmallFont, HorizDir, 5);
    SetTextJustify(RightText, BottomText);
    SetColor(Pick(15));
    OutTextXY(570, static_cast<int16_t>(top + 12), "right, bottom");
    // Marks the anchor at (570, top + 12), where the right-justified text ends.
    Line(570, static_cast<int16_t>(top + 12), 576, static_cast<int16_t>(top + 12));
    SetTextJustify(LeftText, TopText);
    y = static_cast<int16_t>(top + 80);
    // The default font is 8 * size pixels high. On 350 lines, with top 142 and bottom 250, sizes 1
    // and 2 fit, the second ending exactly at 250, and size 3 does not.
    for (int16_t size = 1; size <= 3 && y + 8 * size <= bottom; ++size) {
        SetTextStyle(DefaultFont, HorizDir, size);
        SetColor(Pick(static_cast<int16_t>(7 + size)));
        OutTextXY(440, y, size == 1 ? "Default font 1" : size == 2 ? "Default 2" : "Def 3");
        y = static_cast<int16_t>(y + 8 * size + 4);
    }
    // Too little height for the vertical words. Justification is already back to left and top
    // here, so leaving early changes nothing for later text.
    if (bottom - top < 100)
        return;
    SetColor(Pick(12));
    SetTextStyle(TriplexFont, VertDir, 2);
    SetTextJustify(CenterText, CenterText);
    OutTextXY(600, static_cast<int16_t>((top + bottom) / 2), "Vertical");
    SetTextStyle(DefaultFont, VertDir, 1);
    OutTextXY(628, static_cast<int16_t>((top + bottom) / 2), "default font");
    SetTextJustify(LeftText, TopText);
}

// A table starts at character 32, so it has no entries for control codes.
struct Design {
    const char* Name;
    const uint8_t* Table;
    int Last;        // last character present
    int Bytes;       // per glyph
    bool Columns;    // bytes are columns (bit 7 top) instead of rows
};

// The row heights are also summed in DesignsHeight, which has to follow any change here.
const Design Designs[] = {
    {"8x8", Glyphs8x8, 255, 8, false},          {"8x14", Glyphs8x14, 236, 14, false},
    {"5x8", Glyphs5x8, 201, 5, true},           {"8x8 2nd", Glyphs8x8Second, 175, 8, false},
    {"8x10", Glyphs8x10, 175, 10, false},       {"8x13", Glyphs8x13, 175, 13, false},
    {"8x18", Glyphs8x18, 174, 18, false},
};

// Draws one glyph with its top-left pixel at (x, y); returns its advance.
int DrawDesignGlyph(const Design& d, int c, int x, int y, int16_t colour)
{
    // Characters the design lacks take no room, so the following ones close up.
    if (c < 32 || c > d.Last)
        return 0;
    // In the 8x14 table 'A' (65) starts at byte 33 * 14 = 462.
    const uint8_t* g = d.Table + (c - 32) * d.Bytes;
    if (d.Columns) {
        for (int col = 0; col < 5; ++col)
            for (int row = 0; row < 8; ++row)
                if ((g[col] >> (7 - row)) & 1)
                    PutPixel(static_cast<int16_t>(x + col), static_cast<int16_t>(y + row), colour);
        // Five columns and a blank one.
        return 6;
    }
    for (int row = 0; row < d.Bytes; ++row)
        for (int col = 0; col < 8; ++col)
            if ((g[row] >> (7 - col)) & 1)
                PutPixel(static_cast<int16_t>(x + col), static_cast<int16_t>(y + row), colour);
    return 8;
}

// Height of the designs' block: a label line and one row per design.
constexpr int DesignsHeight = 12 + (8 + 14 + 8 + 8 + 10 + 13 + 18) + 7;

// The designs, at the foot of the screen from line top.
void DrawDesigns(int top)
{
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetTextJustify(LeftText, TopText);
    SetColor(Pick(15));
    OutTextXY(4, static_cast<int16_t>(top), "Bitmap designs of the text renderer");
    std::vector<int> sample;
    for (int c = 'A'; c <= 'Z'; ++c)
        sample.push_back(c);
    for (int c = 'a'; c <= 'p'; ++c)
        sample.push_back(c);
    // Digits, accented letters, signs and block shapes by their code page 437 numbers. Designs
    // that end at 174 or 175 drop the last five.
    for (int c : {48, 49, 50, 51, 32, 160, 130, 161, 162, 163, 164, 165, 168, 173, 129, 32, 195, 219, 176, 177, 178})
        sample.push_back(c);
    int y = top + 12;
    int16_t colour = 9;
    for (const Design& d : Designs) {
        SetTextStyle(DefaultFont, HorizDir, 1);
        SetColor(Pick(7));
        // Centres the 8-line name beside taller glyphs, 5 lines down for the 18-line design.
        OutTextXY(4, static_cast<int16_t>(y + (d.Columns ? 0 : (d.Bytes - 8) / 2)), d.Name);
        int x = 76;
        for (int c : sample)
            x += DrawDesignGlyph(d, c, x, y, Pick(colour));
        // A column design is 8 lines high although its Bytes is 5. The extra line separates the
        // rows.
        y += (d.Columns ? 8 : d.Bytes) + 1;
        colour = static_cast<int16_t>(colour == 15 ? 9 : colour + 1);
    }
}

void DrawDemo()
{
    int16_t driver = Detect, mode = 0;
    // Asked for the driver number in the info line; the mode shown comes from GetGraphMode.
    DetectGraph(&driver, &mode);
    SetColor(Pick(15));
    Label(4, 2, "graphdemo:");
    char info[96];
    std::snprintf(info, sizeof info, "driver %d mode %d, %dx%d, %d colours; a key ends", driver, GetGraphMode(),
                  GetMaxX() + 1, GetMaxY() + 1, GetMaxColor() + 1);
    Label(92, 2, info);
    DrawFillPatterns(14);
    DrawLines(66);
    DrawShapes(66);
    DrawPalette(160);
    // The bitmap glyphs do not scale: the block is 98 lines high in every mode and is measured
    // from the bottom. On 480 lines it starts at 382, which leaves 196 to 380 for the fonts.
    const int designs = GetMaxY() + 1 - DesignsHeight;
    DrawFonts(Sy(196), static_cast<int16_t>(designs - 2));
    DrawDesigns(designs);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> dosArgs;
    std::string error;
    // StartHost runs only if the options were accepted; either failure is reported through error.
    if (!TakeHostOptions(argc, argv, dosArgs, error) || !StartHost(error)) {
        std::fprintf(stderr, "graphdemo: %s\n", error.c_str());
        return HostStartFailedExit;
    }
    int16_t driver = Detect, mode = 0;
    InitGraph(&driver, &mode, "");
    // The fonts are registered only once the graphics library has started. If either fails, the
    // host is stopped before leaving.
    if (GraphResult() != GrOk || !RegisterStrokedFonts()) {
        std::fprintf(stderr, "graphdemo: the graphics library did not start\n");
        StopHost();
        return 1;
    }
    // The library's own screen first, then the toolkit's pages; any key turns the page,
    // Esc (or a key on the last page) ends.
    DrawDemo();
    PresentScreen();
    for (int page = 0; page < ToolkitDemoPages && ReadKey() != 27; ++page) {
        // Setting the current mode again clears the screen and puts colours and styles back to
        // their defaults, so a page inherits nothing from the one before.
        SetGraphMode(GetGraphMode());
        DrawToolkitDemo(page);
        PresentScreen();
    }
    CloseGraph();
    StopHost();
    return 0;
}
