/*
 * Draws the ready-made parts of a page: pictures placed by the screen metrics, framed panels
 * filled from messages, and a title screen with a moving picture. PageElement turns a letter and a
 * number into a call of one of these routines. Pictures go through ElementPicture, which shares
 * ElementX and ElementY with its callers: they hold the position before the call and are read as
 * the picture's width and height after it, so a routine that still needs the position saves it
 * first. The title runs in the order TitlePicture, TitleAnimation, FreeTitleAnimation, with
 * FrameBuffer as the state between them.
 */
#include "layout/elements.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/state.h"
#include "layout/interpreter.h"
#include "layout/placement.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/pictures.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

// One animation frame in the layout PutImage takes. TitlePicture gives it its size on colour
// screens; while it is empty, CutFrame and TitleAnimation return without drawing.
std::vector<uint8_t> FrameBuffer;

// The flag fields of the step count as set only when they are exactly 1; any other value means
// off.
void ElementPicture(const PictureStep& v)
{
    LoadPicture(CurrentIssue().Directory.IssueCode + GetMessage(41), ElementX, ElementY, v.Centre == 1, v.Halve == 1,
                v.AdapterFormat == 1, v.Clear == 1, v.Invert == 1, v.Border, v.Ink, v.Paper, v.Mode, v.Keep,
                v.PutMode, v.Variant, v.Quarter, v.Number, v.HasCaption == 1);
}

namespace {

// Puts the two bytes 27 and `code` in front of the text, as a control sequence for DrawRichText.
std::string Prefixed(uint8_t code, const std::string& text)
{
    std::string run{char(27), char(code)};
    return run.append(text);
}

} // namespace

// The digits other than 6 ignore n, since their picture is fixed here. Panels and boxes add n to
// the count of fixed messages, so with 100 fixed messages n = 5 starts at message 105. A letter
// without a case draws nothing.
void PageElement(uint8_t letter, int16_t n)
{
    const int16_t fixed = CurrentIssue().Messages.FixedMessageCount;
    switch (letter) {
    case 'i':
        // The range test guards the index into KindSelection; a list number outside 1..50 leaves
        // the page's selection as it was.
        if (n >= 1 && n <= 50) Page.Selection = StartLinkSelection(KindSelection[n], n);
        break;
    case '1':
        if (IsTwoColour()) PictureSet(1, 11, 2);
        else PictureSet(1, 10, 110);
        break;
    case '2': PictureSet(2, 6, 110); break;
    case '3': PictureSet(3, 12, 4); break;
    case '4': PictureSet(3, 11, 8); break;
    case '5': PictureSet(4, 14, 7); break;
    case '6': FramedPicture(n); break;
    case '7': PictureSet(5, 24, 110); break;
    case 'k': ContentsPanel(int16_t(fixed + n)); break;
    case 'b': TitleBox(int16_t(fixed + n)); break;
    case 'o': CentredPicture(17, false); break;
    case 'f': FullPicture(n); break;
    case 'n': GreyPicture(n); break;
    case 'q': CentredPicture(9, true); break;
    }
}

// Type picks the placement and flags, p the picture and mode the way it is put. An unknown type
// draws nothing, and the zoom test comes first so that a hidden set changes neither the screen nor
// ElementX and ElementY.
void PictureSet(int16_t type, int16_t p, int16_t mode)
{
    const ScreenMetricsType& s = ScreenMetrics;
    if (HiddenByZoom(1, 1)) return;
    int16_t c = IsTwoColour() ? 0 : 1;
    switch (type) {
    case 1: ElementPicture({1, 0, 1, 0, 0, 195, 0, 0, mode, 0, 0, 0, 0, p, 0}); break;
    case 2: {
        ElementX = int16_t(s.CentreX - 214);
        ElementY = IsShortScreen() ? int16_t(s.BarHeight + 4) : int16_t(s.CentreY - 157);
        // The first call overwrites the position with the picture's size, so it is kept here for
        // the second half.
        int16_t x = ElementX, y = ElementY;
        ElementPicture({0, 0, 1, 0, 0, 0, 0, 0, mode, 0, 0, 0, 0, p, 0});
        ElementX = x;
        // ElementY now holds the height of the upper half: with a top of 83 and a height of 150,
        // picture p + 1 starts at 234, just below it.
        ElementY = int16_t(ElementY + y + 1);
        ElementPicture({0, 0, 1, 0, 0, 0, 0, 0, mode, 0, 0, 0, 0, int16_t(p + 1), 0});
        break;
    }
    case 3: ElementPicture({1, 1, 1, 1, 1, 0, 15, c, mode, 0, 0, 0, 0, p, 0}); break;
    case 4: ElementPicture({1, 1, 1, 0, 1, 0, 15, c, mode, 0, 0, 0, 0, p, 0}); break;
    // The set's paper is never given a value of its own; the one of type 3 serves.
    case 5: ElementPicture({1, 0, 1, 1, 0, 0, 15, c, 111, 0, 0, 0, 0, p, 0}); break;
    }
}

void FramedPicture(int16_t n)
{
    const ScreenMetricsType& s = ScreenMetrics;
    if (HasDacPalette()) {
        // In the standard 16-colour palette colour 8 shows DAC entry 56, so this tints the frame's
        // filling: blue for n = 1, grey otherwise.
        if (n == 1) SetRGBPalette(56, 12, 12, 60);
        else SetRGBPalette(56, 32, 32, 32);
    }
    int16_t x1 = int16_t(s.CentreX - 230), x2 = int16_t(s.CentreX + 230);
    if (IsTwoColour()) {
        SetFillStyle(SolidFill, 0);
        Bar(x1, int16_t(s.BarHeight + ScaleY(20)), x2, int16_t(s.MaxY - s.BarHeight - ScaleY(20)));
    } else {
        SetFillStyle(SolidFill, 8);
        int16_t y1 = int16_t(s.BarHeight + 20), y2 = int16_t(s.MaxY - s.BarHeight - 20);
        Frame(x1, y1, x2, y2, 7, 0, 3);
        Rectangle(x1, y1, x2, y2);
    }
    if (n == 1) ElementPicture({1, 0, 1, 0, 0, 0, 0, 0, 110, 0, 0, 0, 0, 13, 0});
    else ElementPicture({1, 0, 1, 0, 0, 0, 0, 0, 112, 0, 0, 0, 0, 17, 0});
}

// Message a is the heading, a + 1 to a + 22 the right column, a + 23 to a + 27 the upper left
// group and a + 28 to a + 31 the lower left one, so the messages must stand in this order.
void ContentsPanel(int16_t a)
{
    const ScreenMetricsType& s = ScreenMetrics;
    ColourSchemeType& cs = ColourScheme;
    SetFillStyle(SolidFill, IsTwoColour() ? 0 : 1);
    cs.HighlightFill = 0;
    Frame(4, int16_t(s.BarHeight + 3), int16_t(s.MaxX - 4), int16_t(s.MaxY - s.BarHeight - 3), cs.FrameLight,
          cs.FrameDark, 6);
    // The two inner frames swap the light and dark colours of the outer one, which makes them look
    // sunk into the panel. The left one runs from CentreX - 300 to CentreX + 30, the right one
    // from CentreX + 50 to CentreX + 301.
    for (int16_t xl : {int16_t(s.CentreX - 300), int16_t(s.CentreX + 50)}) {
        int16_t xr = xl < s.CentreX ? int16_t(s.CentreX + 30) : int16_t(s.CentreX + 301);
        Frame(xl, int16_t(s.BarHeight + 2 * ScaleY(8)), xr, int16_t(s.MaxY - s.BarHeight - ScaleY(8) - ScaleY(9)),
              cs.FrameDark, cs.FrameLight, 4);
    }
    SetColor(s.MaxColour);
    // A short screen gets 17 entries 8 pixels apart, the last at y = 158; otherwise all 22 stand
    // 12 apart, the last at y = 286.
    int16_t pitch = IsShortScreen() ? 8 : 12;
    for (int16_t i = 1; i <= 22; i++)
        if (!IsShortScreen() || i < 18)
            DrawRichText(int16_t(s.CentreX + 70), int16_t(i * pitch + 22), Prefixed(22, GetMessage(int16_t(a + i))),
                         0, 0, 0);
    DrawRichText(int16_t(s.CentreX - 8 * int16_t(GetMessage(a).size()) - 114), ScaleY(36), GetMessage(a), 8, 0, 0);
    pitch = IsShortScreen() ? 13 : 23;
    for (int16_t i = 1; i <= 4; i++) {
        std::string t = GetMessage(int16_t(a + 27 + i));
        // Half the width is taken as 4 pixels a character, so a 10-character line starts 40 pixels
        // left of CentreX - 130 and is centred there. The heading above counts 8 a character, for
        // letters twice as wide.
        DrawRichText(int16_t(s.CentreX - 4 * int16_t(t.size()) - 130), int16_t(ScaleY(196) + i * pitch),
                     Prefixed(23, t), 11, 0, 0);
    }
    SetColor(IsTwoColour() ? 1 : 10);
    for (int16_t i = 1; i <= 5; i++) {
        std::string t = GetMessage(int16_t(a + 22 + i));
        DrawRichText(int16_t(s.CentreX - 4 * int16_t(t.size()) - 130), int16_t(ScaleY(52) + i * pitch),
                     Prefixed(23, t), 12, 0, 0);
    }
}

// Message a is the title and a + 1 to a + 4 the lines below it.
void TitleBox(int16_t a)
{
    const ScreenMetricsType& s = ScreenMetrics;
    SetFillStyle(SolidFill, 3);
    Frame(int16_t(s.CentreX - 300), int16_t(s.CentreY - ScaleY(150)), int16_t(s.CentreX + 300),
          int16_t(s.CentreY + ScaleY(150)), 11, 6, 7);
    std::string title = GetMessage(a);
    SetColor(0);
    DrawFittedText(title, 3, 1, int16_t(s.CentreX - 170), int16_t(s.CentreX + 170), int16_t(s.CentreY - ScaleY(100)),
                   int16_t(s.CentreY - ScaleY(46)));
    // The same title again, 4 pixels further left and, scaled, 4 higher, so the black one shows as
    // its shadow. On two colours the black title stands alone.
    if (!IsTwoColour()) {
        SetColor(11);
        DrawFittedText(title, 3, 1, int16_t(s.CentreX - 172), int16_t(s.CentreX + 168),
                       int16_t(s.CentreY - ScaleY(102)), int16_t(s.CentreY - ScaleY(48)));
    }
    int16_t savedFont = CurrentFont;
    // The font must be chosen before RichTextWidth measures the lines, or they would be centred by
    // the widths of another font; the caller's font is put back at the end.
    SelectFont(12, 0, 0);
    ColourScheme.HighlightFill = 6;
    for (int16_t i = 1; i <= 4; i++) {
        ElementText = GetMessage(int16_t(a + i)).substr(0, ElementTextMax);
        int16_t w = RichTextWidth(ElementText);
        DrawRichText(int16_t(s.CentreX - w / 2), int16_t(ScaleY(26) * (i - 1) + s.CentreY), ElementText, 12, 0, 23);
    }
    SetFillStyle(SolidFill, 3);
    SetColor(ColourScheme.Ink);
    SelectFont(savedFont, 0, 0);
}

void FullPicture(int16_t n)
{
    const ScreenMetricsType& s = ScreenMetrics;
    if (HasDacPalette()) SetRGBPalette(63, 58, 58, 58);
    SetFillStyle(SolidFill, s.MaxColour);
    Bar(0, s.BarHeight, s.MaxX, int16_t(s.MaxY - s.BarHeight));
    // Ink 0 on paper 0 would leave a black block where the picture goes: the one-bit
    // picture is drawn black on the light ground just laid.
    ElementPicture({1, 1, 1, 1, 0, 0, 0, s.MaxColour, 2, 0, 0, 0, 0, n, 0});
    SetFillStyle(SolidFill, ColourScheme.PanelFill);
}

// Draws picture p centred at the top of the page. Unless secondForm is set, it leaves ElementX at
// the left edge and ElementY at the bottom of the picture for whatever follows.
void CentredPicture(int16_t p, bool secondForm)
{
    const ScreenMetricsType& s = ScreenMetrics;
    ElementPicture({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, p, 0});
    // The first call serves for the size: a picture 200 wide with CentreX at 320 gets its left
    // edge at 220.
    ElementX = int16_t(s.CentreX - ElementX / 2);
    ElementY = PageTop;
    int16_t x = ElementX, y = ElementY;
    if (secondForm) {
        ElementPicture({0, 0, 1, 1, 0, 0, 0, 0, 110, 0, 0, 0, 0, p, 0});
        return;
    }
    ElementPicture({1, 0, 1, 1, 0, 0, 0, 0, 110, 0, 0, 0, 0, p, 0});
    ElementX = x;
    ElementY = int16_t(y + ElementY);
}

void GreyPicture(int16_t n)
{
    const ScreenMetricsType& s = ScreenMetrics;
    // Each row holds the x offset from the centre, the y offset below the bar before scaling, and
    // the picture number. The number after it is the form used without a DAC palette, for example
    // 15 and 16 for n = 0.
    static const int16_t places[4][3] = {{-178, 30, 15}, {-160, 38, 22}, {-95, 32, 20}, {-200, 32, 22}};
    // Numbers from 4 on name no picture: nothing is drawn.
    if (n < 0 || n > 3) return;
    ElementX = int16_t(s.CentreX + places[n][0]);
    ElementY = int16_t(s.BarHeight + ScaleY(places[n][1]));
    int16_t p = places[n][2];
    if (HasDacPalette()) {
        GreyPalette();
        ElementPicture({0, 0, 1, 0, 0, 63, 0, 0, 110, 0, 0, 0, 0, p, 0});
    } else {
        ElementPicture({0, 1, 1, 0, 1, 0, s.MaxColour, 0, 2, 0, 0, 0, 0, int16_t(p + 1), 0});
    }
}

// Turns the 16 standard colours into a grey ramp. They sit at DAC entries 0 to 5, 20, 7 and 56 to
// 63, hence the gaps. The levels rise by 4 from 11 to 31, then 35, 39 and 43 to 63; the last two
// colours stay at 63, the highest a DAC entry takes.
void GreyPalette()
{
    for (int16_t i = 0; i <= 5; i++) {
        int16_t g = int16_t(11 + 4 * i);
        SetRGBPalette(i, g, g, g);
    }
    SetRGBPalette(20, 35, 35, 35);
    SetRGBPalette(7, 39, 39, 39);
    for (int16_t i = 0; i <= 5; i++) {
        int16_t g = int16_t(43 + 4 * i);
        SetRGBPalette(int16_t(56 + i), g, g, g);
    }
    SetRGBPalette(62, 63, 63, 63);
    SetRGBPalette(63, 63, 63, 63);
}

void CoverTitle(int16_t x, int16_t y)
{
    const ScreenMetricsType& s = ScreenMetrics;
    if (HiddenByZoom(1, 1)) return;
    bool colour = !IsTwoColour();
    std::string title = GetMessage(27);
    // Fourteen copies grow towards the viewer in alternating colours: the width goes from 60
    // pixels at i = 7 to 320 at i = 20, the height from about 1 to 3 text lines. The last copy
    // fills the same box as the title drawn in front.
    for (int16_t i = 7; i <= 20; i++) {
        SetColor(colour ? (i % 2 ? 9 : 1) : ColourScheme.Ink);
        int16_t top = int16_t(y + ScaleY(int16_t(2 * i)));
        DrawFittedText(title, 2, 1, x, int16_t(x + 20 * i - 80), top,
                       int16_t(top + std::lround(0.15 * i * s.LineHeight)));
    }
    SetColor(colour ? 0 : ColourScheme.Ink);
    int16_t top = int16_t(y + ScaleY(40)), h = int16_t(std::lround(3.0 * s.LineHeight));
    static const int16_t outline[4][4] = {{2, 322, 1, 1}, {-2, 318, -1, -1}, {-2, 318, 1, 1}, {2, 322, -1, -1}};
    // Four copies shifted to the corners form the outline. They must come before the face, which
    // covers their middle.
    for (const auto& o : outline)
        DrawFittedText(title, 3, 1, int16_t(x + o[0]), int16_t(x + o[1]), int16_t(top + o[2]),
                       int16_t(top + h + o[3]));
    SetColor(colour ? 15 : ColourScheme.Paper);
    DrawFittedText(title, 3, 1, x, int16_t(x + 320), top, int16_t(top + h));
    SetColor(ColourScheme.Ink);
    SetFillStyle(SolidFill, 1);
}

void TitlePicture()
{
    const ScreenMetricsType& s = ScreenMetrics;
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, s.MaxX, s.MaxY);
    ElementPicture({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0});
    ElementX = int16_t((s.MaxX - 639) / 2);
    ElementY = IsTallScreen() ? 86 : 0;
    int16_t x = ElementX, y = ElementY;
    if (IsTwoColour()) ElementPicture({1, 1, 1, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 5, 0});
    else ElementPicture({0, 1, 1, 1, 0, 0, 0, 0, 110, 0, 0, 0, 0, 1, 0});
    ElementX = x;
    ElementY = int16_t(ElementY + y + 1);
    if (!IsTwoColour()) {
        ElementPicture({0, 1, 1, 1, 0, 0, 0, 0, 110, 0, 0, 0, 0, 2, 0});
        // The buffer has to have its full size before the animation, because CutFrame refuses a
        // frame that does not fit and never enlarges it.
        FrameBuffer.assign(FrameBufferSize, 0);
        ElementPicture({0, 0, 0, 0, 0, 0, 1, 0, 1111, 2, 0, 0, 0, 4, 0});
    }
}

// Cuts the frame in column c of band d out of PictureBuffer and puts it at (x, y). The picture is
// 640 pixels wide in four planes, each row holding 80 bytes per plane. Width must be a multiple of
// 8, since whole bytes are copied.
void CutFrame(int16_t x, int16_t y, int16_t c, int16_t d, int16_t width, int16_t height)
{
    constexpr uint32_t PlaneRow = 80, StripRow = 4 * PlaneRow;
    const uint32_t cell = uint32_t(width / 8);
    if (FrameBuffer.empty() || width <= 0 || height <= 0 || c < 0 || d < 0) return;
    // A 64 by 54 frame needs 4 + 54 * 4 * 8 = 1732 bytes.
    if (4 + uint32_t(height) * 4 * cell > FrameBuffer.size()) return;
    if ((uint32_t(c) + 1) * cell > PlaneRow) return;
    uint8_t* out = FrameBuffer.data();
    // PutImage expects width - 1 and height - 1 as two words, low byte first, ahead of the pixels.
    out[0] = uint8_t(width - 1);
    out[1] = uint8_t((width - 1) >> 8);
    out[2] = uint8_t(height - 1);
    out[3] = uint8_t((height - 1) >> 8);
    out += 4;
    for (int16_t r = 0; r < height; r++) {
        // The 4 skips the picture's own header. For 64 by 54 frames, band 1 starts at 4 + 54 * 320
        // = 17284, and column 2 of its second plane at 17284 + 80 + 16 = 17380.
        uint32_t row = 4 + (uint32_t(d) * uint32_t(height) + uint32_t(r)) * StripRow;
        for (uint32_t p = 0; p < 4; p++) {
            uint32_t from = row + p * PlaneRow + uint32_t(c) * cell;
            // Bytes past the end of the picture become 0, so a short picture gives blank rows
            // instead of a read outside the buffer.
            for (uint32_t b = 0; b < cell; b++)
                *out++ = from + b < PictureBuffer.size() ? PictureBuffer[from + b] : 0;
        }
    }
    PutImage(x, y, FrameBuffer.data(), CopyPut);
}

// Repeats the 28 frames, in bands of 10, 10 and 8, until a key is waiting. Without the buffers it
// returns at once.
void TitleAnimation(int16_t x, int16_t y, int16_t delay)
{
    static const int16_t framesInBand[3] = {10, 10, 8};
    if (FrameBuffer.empty() || PictureBuffer.empty()) return;
    for (;;) {
        for (int16_t d = 0; d < 3; d++)
            for (int16_t c = 0; c < framesInBand[d]; c++) {
                // Skips the remaining frames without their delays, so the test after the bands is
                // reached quickly; it relies on the key still waiting there.
                if (KeyWaiting()) continue;
                CutFrame(x, y, c, d, 64, 54);
                Delay(delay);
                PacingLoop(2u * SpeedIndex);
            }
        if (KeyWaiting()) return;
    }
}

void FreeTitleAnimation()
{
    FreePicture();
    FrameBuffer.clear();
    // Clearing alone would keep the memory reserved; this asks for it to be given back.
    FrameBuffer.shrink_to_fit();
}

void ResetElements()
{
    FrameBuffer.clear();
}
