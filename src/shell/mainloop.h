// The main loop: shows the current page, waits for a key, a click or the time-out, and
// turns the input into one command. ReaderState, which it writes, is a shared record
// (base/state.h).
#pragma once

#include <cstdint>
#include <string>

#include "base/state.h"
#include "layout/drawnpage.h"

// Draws a page and keeps what it drew (ShownPage) for the input that follows.
void ShowPage(int16_t page);
const DrawnPage& ShownPage();
// A waiting key that leaves the page being drawn (looked at, not taken).
bool KeyAbandonsPage(uint8_t ch, uint8_t scan, int16_t page);
// The layout's PageAbandonHook: the key waiting in the buffer, if any, leaves the page.
bool WaitingKeyAbandonsPage(int16_t page);
void RunMainLoop();
// What a user could see of the reader's state, as a JSON object (the script's "state").
std::string ReaderStateJson();
// Returns when the page must be drawn again or the loop must end.
void WaitForCommand();
void ResetZoom();

// Page comparisons with LastPage taken as unsigned: a negative page is before all.
bool BeforeLastPage(int16_t page);

