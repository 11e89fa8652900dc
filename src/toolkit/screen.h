// Screen geometry and colours: the two shared records every drawing reads, the mode and
// font selection that keep them true, the VGA palette and paper tints, the page clear
// with its transitions and the small vector shapes of pages and dialogs.
// All layout is designed for 640 x 350: x is used as it is, y passes through ScaleY.
#pragma once

#include <cstdint>

#include "toolkit/profiles.h"

struct ScreenMetricsType {
    const AdapterProfile* Profile = &AdapterProfiles[0];   // of the mode set last
    int16_t Driver = 0;         // BGI driver number found at start-up
    int16_t DetectedMode = 0;   // mode reported by detection
    int16_t UsedMode = 0;       // mode the reader runs in
    int16_t MaxX = 639, MaxY = 349;
    int16_t CentreX = 319, CentreY = 174;
    double YScale = 1.0;        // MaxY / 349
    int16_t MaxColour = 15;
    int16_t BarHeight = 16;     // top bar and bottom key bar
    int16_t LineHeight = 15;    // one text line of a page
    int16_t FontMultX = 14, FontMultY = 16;
    int16_t FontDivX = 10, FontDivY = 10;
};
extern ScreenMetricsType ScreenMetrics;

// What the screen in use is, from its adapter profile: the drawing code asks these, never
// for a driver, a colour count or a height.
inline bool IsTwoColour()
{
    return ScreenMetrics.Profile->MaxColour == 1;
}
// 200 lines: the narrow bars, pictures at half height, the small fonts.
inline bool IsShortScreen()
{
    return ScreenMetrics.Profile->Height <= 200;
}
// From 400 lines on: the designs for 350 lines keep their size and move down.
inline bool IsTallScreen()
{
    return ScreenMetrics.Profile->Height >= 400;
}
// A few rows short of the design height without being a short screen (348 lines).
inline bool IsBelowDesignHeight()
{
    return !IsShortScreen() && ScreenMetrics.Profile->Height < DesignLines;
}
// Colours are set through the DAC (any colour): the colour dialog, the paper tints.
inline bool HasDacPalette()
{
    return ScreenMetrics.Profile->Palette == PaletteKind::Dac;
}
// The colour key opens the colour dialog.
inline bool HasColourDialog()
{
    return ScreenMetrics.Profile->ColourDialog;
}
// The shelf of issues shows their title pictures (the text-like 3270 screen lists them).
inline bool HasShelfPictures()
{
    return ScreenMetrics.Profile->ShelfPictures;
}
// Colours are set through the 16 palette registers only.
inline bool HasPaletteRegisters()
{
    return ScreenMetrics.Profile->Palette == PaletteKind::Registers;
}
// The last row of the page area between the bars (on 200 lines it takes the row the key
// bar's frame would leave).
inline int16_t PageAreaBottom()
{
    return int16_t(ScreenMetrics.MaxY - ScreenMetrics.BarHeight + (IsShortScreen() ? 1 : 0));
}

struct TintType {
    uint8_t Ink[3];     // red, green, blue, DAC values 0..63
    uint8_t Paper[3];
};

// HighlightFill above 15: no fill named; inverted boxes choose their own colour.
constexpr int16_t UnsetHighlightFill = 16;

struct ColourSchemeType {
    int16_t Ink = 0;
    int16_t Paper = 7;
    int16_t FrameLight = 9;
    int16_t FrameDark = 6;
    int16_t PanelFill = 1;
    int16_t HighlightFill = UnsetHighlightFill;
    int16_t TintIndex = 0;
    TintType TintTable[4] = {
        {{0, 0, 0}, {45, 45, 45}},
        {{0, 0, 0}, {60, 49, 44}},
        {{0, 0, 0}, {44, 52, 44}},
        {{0, 0, 25}, {34, 51, 52}},
    };
    int16_t InkDacRegister = 56;
    int16_t PaperDacRegister = 7;
};
extern ColourSchemeType ColourScheme;

// Clock readings per second of this machine, measured once by the title screen; the
// page transitions are paced by it.
extern uint16_t SpeedIndex;
// Font number last selected by SelectFont (0..99 the program's numbering; 1 and 2 the
// stroked fonts, the others drawn by the rich-text renderer).
extern int16_t CurrentFont;
// The screen is in the page mode and set up for pages; cleared by whoever leaves the
// graphics mode (text mode, shell), so the next PreparePage sets the mode again.
extern bool PageScreenReady;

// Shape entries: vertex count, then (x, y) byte pairs in units 0..4.
extern const uint8_t ShapeTable[];
enum : int16_t { ShapeArrowRight = 6, ShapeArrowLeft = 7, ShapeArrowDown = 8, ShapeArrowUp = 9, ShapeSquare = 10 };

void SetScreenMode(int16_t mode);
// BarHeight from the first mode (start-up, once).
void SetBarHeight();
int16_t ScaleY(int16_t v);
void SelectFont(int16_t font, int16_t direction, int16_t size);
void InitTextMetrics();
// Start-up choice of Ink and Paper after the first SetScreenMode.
void InitInkAndPaper(bool settingsLoaded);
// The colour key on a screen without the colour dialog: monochrome swaps ink and paper,
// the other colour screens toggle (7, 0) and (8, 11). False on a screen with the colour
// dialog, which the caller opens instead.
bool ToggleInkAndPaper();
void ApplyPagePalette();
void ApplyDialogTint();
void ApplyPaperTint();
void SetBorderColour(int16_t colour);
// The page area made ready for the given page: the mode set again if needed, then cleared.
void PreparePage(int16_t page, int16_t fill);
// A transition plays only for pages of the issue (1 on), after a page drawn whole.
void ClearPage(int16_t page, int16_t fill);
void IrisFill(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t fx, int16_t fy,
              int16_t divisor, int16_t fill);
// mode 0 or 2 fills the polygon, any other mode draws its outline.
void DrawShape(int16_t x, int16_t y, int16_t entry, double xScale, double yScale,
               int16_t fillPattern, int16_t fillColour, int16_t lineColour, int16_t mode);
int16_t HexValue(uint8_t c);

// Tests: the records back to their initial values.
void ResetScreen();
