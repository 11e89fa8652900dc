// The main loop's commands: one table from a key (a key byte, an extended key as 0x100 +
// its scan code, or a key-bar code) to its named handler, and the keys that leave a page
// while it is drawn.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"

enum : int {
    CmdNone = -1,
    CmdExtended = 0x100,
    CmdF1 = CmdExtended + ScanF1, CmdF2 = CmdExtended + ScanF2, CmdShiftF2 = CmdExtended + 0x55,
    CmdF5 = CmdExtended + ScanF5, CmdHome = CmdExtended + ScanHome, CmdEnd = CmdExtended + ScanEnd,
    CmdPgUp = CmdExtended + ScanPgUp, CmdPgDn = CmdExtended + ScanPgDn, CmdUp = CmdExtended + ScanUp,
    CmdDown = CmdExtended + ScanDown, CmdLeft = CmdExtended + ScanLeft, CmdRight = CmdExtended + ScanRight,
    CmdShiftTab = CmdExtended + 0x0F,
    CmdSearch = 249, CmdSearchAgain = 250, CmdPrint = 251, CmdFirst = 252, CmdLast = 253, CmdForward = 254,
};


// Where the key bar stands: the first or the second bar.
struct KeyBarState {
    bool Alternate = false;
};

// Runs the command of a key; true when the page must be drawn again. A key without a
// command does nothing.
bool RunCommand(int key, bool fromMouse, KeyBarState& bar);
// The name of a key's command ("" without one), for the command table's readers.
const char* CommandName(int key);

// A waiting key that leaves the page being drawn (looked at, not taken).
bool KeyAbandonsPage(uint8_t ch, uint8_t scan, int16_t page);
// The layout's PageAbandonHook: the key waiting in the buffer, if any, leaves the page.
bool WaitingKeyAbandonsPage(int16_t page);

// Page comparisons with LastPage taken as unsigned: a negative page is before all.
bool BeforeLastPage(int16_t page);
void ResetZoom();
// Waits until no mouse button is down.
void WaitForRelease();
