// The main loop: shows the current page, waits for a key, a click or the time-out, and
// turns the input into one command. Owns ReaderState; QuitRequested and HistoryDepth
// live with the start-up (shell/startup.h), the enlarged-view fields with the page
// interpreter (layout/interpreter.h).
#pragma once

#include <cstdint>

// ReaderState.
extern int16_t CurrentPage;
extern int16_t HotSpotKind;       // 0 none; 1..7, 9..20 link lists; 8 an item grid
extern int16_t LinkSelected, LinkTotal;
extern int16_t KindSelection[51]; // 1..50
extern int16_t History[65];       // 1..64
extern int16_t Bookmark;          // -100: none
extern int16_t JumpCursor;

constexpr int16_t NoBookmark = -100;
constexpr int16_t HistoryPage = 1000;
constexpr int HistorySlots = 64;

void ShowPage(int16_t page);
void RunMainLoop();
// Returns when the page must be drawn again or the loop must end.
void WaitForCommand();
void ResetZoom();

// Page comparisons with LastPage taken as unsigned: a negative page is before all.
bool BeforeLastPage(int16_t page);

// Tests: ReaderState back to its values at start.
void ResetReaderState();
