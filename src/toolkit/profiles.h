// The adapter profiles: one row for every graphics mode the graphics library drives, with
// everything the reader's drawing needs to know about that screen. A new adapter mode or
// screen size is one row here (and, for a new adapter, one row of platform/adapters.h);
// the drawing code asks the predicates of toolkit/screen.h, never for a driver or a height.
#pragma once

#include <cstdint>

#include "platform/adapters.h"
#include "toolkit/graph.h"

// How the mode's colours are chosen.
enum class PaletteKind : uint8_t {
    Dac,         // 16 palette registers over the 256 DAC registers: any colour (VGA)
    Registers,   // 16 palette registers of the 64 colours (EGA)
    Foreground,  // two colours, the foreground chosen among 16 (CGA)
    Fixed,       // black and white (Hercules, PC 3270)
};

// The height every page and dialog is designed for; other heights pass y through ScaleY.
constexpr int16_t DesignLines = 350;

struct AdapterProfile {
    const char* Name;         // as the golden screens and tests name it
    AdapterKind Adapter;      // the adapter whose driver runs the mode
    int16_t Driver, Mode;     // BGI numbers
    int16_t Width, Height;    // pixels; the height is the screen's lines
    int16_t MaxColour;        // highest colour index: 1 on two-colour screens, 15
    uint16_t XAspect;         // GetAspectRatio: x against a y of 10000
    PaletteKind Palette;
    int16_t BarHeight;        // rows of the top bar and of the bottom key bar
    int16_t LineHeight;       // rows of one text line of a page (the text cell)
    int16_t FontMultY;        // vertical scale of the body font, over FontDivY
    bool ColourDialog;        // the colour key opens the colour dialog (else it swaps ink and paper)
    bool Detected;            // the mode detection reports on the adapter
    bool PlainStart;          // the reader's mode on its driver without "/V" (with it, Detected)
    bool ShelfPictures;       // the shelf shows each issue's title picture (else a plain list)
};

// The first row is the profile the screen records start with, before any mode is set.
extern const AdapterProfile AdapterProfiles[8];

// nullptr for a driver and mode no row has.
const AdapterProfile* FindProfile(int16_t driver, int16_t mode);
const AdapterProfile* FindProfile(const char* name);
// The mode detection reports on the adapter; nullptr for an adapter with no graphics row.
const AdapterProfile* DetectedProfile(AdapterKind adapter);
// The highest mode of the driver, -1 for a driver no row has.
int16_t HighestMode(int16_t driver);
// The mode the reader runs the driver in: `DetectedMode` with "/V" (`wantDetected`),
// else the driver's plain row.
int16_t ReaderMode(int16_t driver, int16_t detectedMode, bool wantDetected);
// Whether the reader may run the driver in more than one mode (so a page checks the mode).
bool HasModeChoice(int16_t driver);
