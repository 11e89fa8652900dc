/*
 * Turns a graphics mode into the numbers and colours that drawings read, and clears the page area,
 * sometimes with a transition. SetScreenMode comes first, because it fills in the profile and the
 * size that the font, colour and page routines here look up in ScreenMetrics. PreparePage brings
 * the mode back if needed and passes on to ClearPage, which picks the transition and leaves fill,
 * colour and palette set for the page. The palette routines write to different registers, so they
 * can run one after another without undoing each other.
 */
#include "toolkit/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/state.h"
#include "platform/dos.h"
#include "platform/textscreen.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/widgets.h"

ScreenMetricsType ScreenMetrics;
ColourSchemeType ColourScheme;
int16_t CurrentFont = 2;
uint16_t SpeedIndex = 0;
bool PageScreenReady = false;

// Entries differ in length (1 + 2 x vertex count bytes), so DrawShape has to walk to them from the
// start. The six leading zeros are entries 0 to 5, one byte each with no vertices; entry 6
// therefore starts at byte 6 and, being 17 bytes long, puts entry 7 at byte 23.
const uint8_t ShapeTable[] = {
    0, 0, 0, 0, 0, 0,
    8, 2, 0, 4, 2, 2, 4, 2, 3, 0, 3, 0, 1, 2, 1, 2, 0,
    8, 2, 0, 0, 2, 2, 4, 2, 3, 4, 3, 4, 1, 2, 1, 2, 0,
    8, 1, 0, 3, 0, 3, 2, 4, 2, 2, 4, 0, 2, 1, 2, 1, 0,
    8, 1, 4, 3, 4, 3, 2, 4, 2, 2, 0, 0, 2, 1, 2, 1, 4,
    5, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0,
};
constexpr int ShapeTableSize = sizeof ShapeTable;

// Colour index to DAC register as the VGA sets them up by default.
static const int16_t DefaultDacOfColour[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

void SetScreenMode(int16_t mode)
{
    SetGraphMode(mode);
    ScreenMetrics.MaxX = GetMaxX();
    ScreenMetrics.MaxY = GetMaxY();
    ScreenMetrics.YScale = ScreenMetrics.MaxY / 349.0;
    ScreenMetrics.CentreX = ScreenMetrics.MaxX / 2;
    ScreenMetrics.CentreY = ScreenMetrics.MaxY / 2;
    ScreenMetrics.MaxColour = GetMaxColor();
    ScreenMetrics.Profile = &GraphProfile();
}

// Needs the profile that SetScreenMode stores. SetScreenMode itself leaves BarHeight alone, so the
// value taken here survives later mode changes.
void SetBarHeight()
{
    ScreenMetrics.BarHeight = ScreenMetrics.Profile->BarHeight;
}

// Rounds to the nearest row. With MaxY 479 a v of 100 becomes 137, with MaxY 199 it becomes 57.
int16_t ScaleY(int16_t v)
{
    return static_cast<int16_t>(std::lround(v * ScreenMetrics.YScale));
}

void SelectFont(int16_t font, int16_t direction, int16_t size)
{
    // The unsigned cast turns a negative number into a large one, so this test rejects both ends
    // and the font in use stays selected.
    if (static_cast<uint16_t>(font) >= 100)
        return;
    if ((font == 7 || font == 11 || font == 12) && IsShortScreen())
        font = 0;
    if (font == 9)
        font = IsShortScreen() ? 0 : 7;
    // The number kept is the one after substitution: on a short screen a request for 7 is recorded
    // as 0, and 9 is never recorded at all.
    CurrentFont = font;
    SetTextStyle(font == 1 || font == 2 ? font : int16_t(DefaultFont), direction, size);
    // Must follow the general call above, which would otherwise put the default font back.
    // Direction and size from the caller are ignored for font 4.
    if (font == 4)
        SetTextStyle(SmallFont, HorizDir, 4);
}

void InitTextMetrics()
{
    ScreenMetricsType& m = ScreenMetrics;
    m.FontMultX = 14;
    m.FontMultY = m.Profile->FontMultY;
    SetUserCharSize(m.FontMultX, m.FontDivX, m.FontMultY, m.FontDivY);
    // Size 0 makes the library use the ratios just set, 14/10 for the width, for its stroked
    // fonts. SelectFont at the end is needed because this call has replaced the text style of the
    // current font.
    SetTextStyle(SmallFont, HorizDir, 0);
    m.LineHeight = m.Profile->LineHeight;
    SelectFont(CurrentFont, HorizDir, 0);
}

void InitInkAndPaper(bool settingsLoaded)
{
    ColourSchemeType& c = ColourScheme;
    if (IsTwoColour()) {
        if (!(settingsLoaded && c.Paper <= 1 && c.Ink <= 1)) {
            c.Paper = 1;
            c.Ink = 0;
        }
    } else if (!HasDacPalette()) {
        // A sum of 1 means the pair 0 and 1 of a two-colour screen, which is not taken over on a
        // colour screen.
        if (!settingsLoaded || c.Paper + c.Ink == 1) {
            c.Paper = 7;
            c.Ink = 0;
        }
    }
    // Loaded settings are overridden here. By default colours 7 and 8 show DAC registers 7 and 56,
    // the two that ApplyPaperTint rewrites, so a tint changes paper and ink without a redraw.
    if (HasDacPalette()) {
        c.Paper = 7;
        c.Ink = 8;
    }
    SetColor(c.Ink);
    InitTextMetrics();
}

bool ToggleInkAndPaper()
{
    ColourSchemeType& c = ColourScheme;
    if (IsTwoColour()) {
        c.Ink = 1 - c.Ink;
        c.Paper = 1 - c.Paper;
        return true;
    }
    if (HasColourDialog())
        return false;
    // Any pair other than (7, 0) goes to (7, 0), so an unusual loaded pair joins the toggle after
    // one key press.
    if (c.Paper == 7 && c.Ink == 0) {
        c.Paper = 8;
        c.Ink = 11;
    } else {
        c.Paper = 7;
        c.Ink = 0;
    }
    return true;
}

void ApplyPagePalette()
{
    if (HasPaletteRegisters()) {
        SetBorderColour(7);
        return;
    }
    if (!HasDacPalette())
        return;
    // Each row is a register with its red, green and blue. Registers 7, 20 and 56 are left out:
    // they hold paper, the default dark frame colour and ink, so the tints set elsewhere stay in
    // force.
    static const uint8_t Registers[][4] = {
        {0, 0, 0, 0}, {1, 0, 0, 42}, {2, 0, 42, 0}, {3, 0, 41, 41}, {4, 50, 0, 0},
        {5, 42, 0, 42}, {57, 21, 21, 63}, {58, 21, 63, 21}, {59, 20, 60, 60},
        {60, 63, 11, 21}, {61, 63, 21, 63}, {62, 63, 63, 21}, {63, 63, 63, 63},
    };
    for (const auto& r : Registers)
        SetRGBPalette(r[0], r[1], r[2], r[3]);
}

// The EGA colour nearest VGA's dialog edge (0, 0, 36): blue (EGA value 48 is olive).
constexpr int16_t EgaDialogBlue = 1;

void ApplyDialogTint()
{
    const int16_t dark = ColourScheme.FrameDark;
    if (dark < 0 || dark > 15)
        return;
    if (HasDacPalette())
        SetRGBPalette(DefaultDacOfColour[dark], 0, 0, 36);
    else if (HasPaletteRegisters())
        SetPalette(dark, EgaDialogBlue);
}

void ApplyPaperTint()
{
    if (!HasDacPalette())
        return;
    const ColourSchemeType& c = ColourScheme;
    // The mask keeps the index within the four rows of the table; 5, for example, selects row 1.
    const TintType& t = c.TintTable[c.TintIndex & 3];
    SetRGBPalette(c.InkDacRegister, t.Ink[0], t.Ink[1], t.Ink[2]);
    SetRGBPalette(c.PaperDacRegister, t.Paper[0], t.Paper[1], t.Paper[2]);
}

void SetBorderColour(int16_t colour)
{
    SetBorderColourRegister(colour);
}

void PreparePage(int16_t page, int16_t fill)
{
    if (HasModeChoice(ScreenMetrics.Driver) && GetGraphMode() != ScreenMetrics.UsedMode) {
        SetScreenMode(ScreenMetrics.UsedMode);
        // The mode set has wiped the bar from the screen. KeyBar returns early while this number
        // matches, so without the reset the bar would stay missing.
        KeyBarShown = 0;
        if (MousePresent)
            ReinitMouse();
    }
    if (!PageScreenReady) {
        SetScreenMode(ScreenMetrics.UsedMode);
        if (MousePresent)
            ShowCursor();
    }
    ClearPage(page, fill);
    PageScreenReady = true;
    SetTextJustify(LeftText, TopText);
}

// The empty counting loop that paces the band transitions.
static void PaceBand(double factor)
{
    PacingLoop(static_cast<uint32_t>(std::lround(SpeedIndex * factor)));
}

void ClearPage(int16_t page, int16_t fill)
{
    const ScreenMetricsType& m = ScreenMetrics;
    // The pointer may be up already (the mode set of PreparePage shows it): it is taken
    // away first so that it saves the cleared page, not the screen under the clear.
    const bool pointerShown = HideForDrawing();
    SetViewPort(0, 0, m.MaxX, m.MaxY, false);
    if (!IsTwoColour())
        SetBorderColour(7);
    const int16_t top = m.BarHeight;
    const int16_t bottom = PageAreaBottom();
    SetFillStyle(SolidFill, fill);

    // 0 is the plain clear and 7 ends in the default case. The conditions below force 0, and
    // PageInterrupted may be reset only after they have read it.
    int effect = Random(8);
    if (PageInterrupted || page < 1 || SpeedIndex < 1000 || ZoomView)
        effect = 0;
    PageInterrupted = false;

    const int16_t h = bottom - top;
    switch (effect) {
    case 0:
        Bar(0, top, m.MaxX, bottom);
        break;
    case 1:
        // The last strip may end past the screen: with MaxX 639, strip 39 runs from 624 to 640.
        for (int16_t c = 0; c <= m.MaxX / 16; ++c)
            Bar(16 * c, top, 16 * (c + 1), bottom);
        break;
    case 2:
        for (int16_t c = m.MaxX / 16; c >= 0; --c)
            Bar(16 * c, top, 16 * (c + 1), bottom);
        break;
    case 3:
        // The last band takes up the remainder. With top 16 and bottom 333, h is 317 and band 39
        // starts at 328; a full band would end at 336, inside the key bar.
        for (int16_t b = h / 8; b >= 0; --b) {
            Bar(0, top + 8 * b, m.MaxX, b == h / 8 ? bottom : top + 8 * (b + 1));
            PaceBand(0.8);
        }
        break;
    case 4:
        for (int16_t b = 0; b <= h / 8; ++b) {
            Bar(0, top + 8 * b, m.MaxX, b == h / 8 ? bottom : top + 8 * (b + 1));
            PaceBand(0.6);
        }
        break;
    case 5:
        IrisFill(0, top, m.MaxX, bottom, 20, 20, 20, fill);
        break;
    case 6:
        IrisFill(0, top, m.MaxX, bottom, m.CentreX, m.CentreY, 20, fill);
        break;
    default: {
        const int16_t fx = Random(m.MaxX + 1);
        // Keeps the focal point between the two bars, rows 16 to 333 for MaxY 349 and bars of 16.
        // The divisor below lies between 11 and 32.
        const int16_t fy = m.BarHeight + Random(m.MaxY - 2 * m.BarHeight + 1);
        const int16_t divisor = Random(22) + 11;
        IrisFill(0, top, m.MaxX, bottom, fx, fy, divisor, fill);
        break;
    }
    }
    SetFillStyle(SolidFill, ColourScheme.PanelFill);
    SetColor(ColourScheme.Ink);
    ApplyPagePalette();
    ShowAfterDrawing(pointerShown);
}

// One side's step toward the focal point: a fraction of the distance, or onto it when
// the distance is within the divisor.
static int16_t IrisStep(int16_t from, int16_t focus, int16_t divisor)
{
    const int16_t d = focus - from;
    // From 0 toward 320 with divisor 20 the step is 16; from 300 the distance no longer exceeds
    // the divisor and the edge lands on 320. The comparison also makes the step at least one
    // pixel, so an edge cannot stall short of the focus.
    return divisor < std::abs(d) ? static_cast<int16_t>(from + d / divisor) : focus;
}

// Shrinks an unpainted window onto the focal point: each pass paints a strip along every side that
// has not arrived and moves that side inward. The strips include their end rows and columns, so
// the area is covered once either pair of opposite sides meets.
void IrisFill(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t fx, int16_t fy,
              int16_t divisor, int16_t fill)
{
    if (divisor < 1)
        divisor = 1;
    SetFillStyle(SolidFill, fill);
    do {
        if (fx != left) {
            const int16_t next = IrisStep(left, fx, divisor);
            Bar(left, top, next, bottom);
            left = next;
        }
        if (fx != right) {
            const int16_t next = IrisStep(right, fx, divisor);
            Bar(next, top, right, bottom);
            right = next;
        }
        if (fy != top) {
            const int16_t next = IrisStep(top, fy, divisor);
            Bar(left, top, right, next);
            top = next;
        }
        if (fy != bottom) {
            const int16_t next = IrisStep(bottom, fy, divisor);
            Bar(left, next, right, bottom);
            bottom = next;
        }
    } while (left != right && top != bottom);
}

void DrawShape(int16_t x, int16_t y, int16_t entry, double xScale, double yScale,
               int16_t fillPattern, int16_t fillColour, int16_t lineColour, int16_t mode)
{
    const double ys = yScale * ScreenMetrics.YScale;
    int pos = 0;
    // Steps over the entries before the wanted one; the bound stops an entry number past the table
    // from reading beyond it.
    for (int k = 0; k < entry && pos < ShapeTableSize; ++k)
        pos += 1 + 2 * ShapeTable[pos];
    if (entry < 0 || pos >= ShapeTableSize)
        return;
    const int n = ShapeTable[pos];
    if (n == 0)
        return;
    // Room for the eight vertices of the largest entry plus the first one repeated, which closes
    // the outline.
    PointType points[9];
    for (int i = 0; i < n; ++i) {
        points[i].X = static_cast<int16_t>(x + std::lround(ShapeTable[pos + 1 + 2 * i] * xScale));
        points[i].Y = static_cast<int16_t>(y + std::lround(ShapeTable[pos + 2 + 2 * i] * ys));
    }
    points[n] = points[0];

    const bool pointerShown = HideForDrawing();
    FillSettingsType oldFill;
    GetFillSettings(&oldFill);
    const int16_t oldColour = GetColor();
    SetFillStyle(fillPattern, fillColour);
    SetColor(lineColour);
    if (mode == 0 || mode == 2)
        FillPoly(n + 1, points);
    else
        DrawPoly(n + 1, points);
    SetFillStyle(oldFill.Pattern, oldFill.Color);
    SetColor(oldColour);
    ShowAfterDrawing(pointerShown);
}

// Works for digits and lower-case letters only, without a check: '7' (55) gives 7 and 'b' (98)
// gives 11.
int16_t HexValue(uint8_t c)
{
    return c < 58 ? c - 48 : c - 87;
}

// Resets the records only; the graphics mode and the palette are not touched.
void ResetScreen()
{
    ScreenMetrics = ScreenMetricsType();
    ColourScheme = ColourSchemeType();
    CurrentFont = 2;
    SpeedIndex = 0;
    PageScreenReady = false;
}
