// The reader's shared state: what start-up sets for the whole run, ReaderState, and the
// layout state of the page being drawn. Every layer above reads these records; each is
// written by the subsystem named at its heading, and has its reset function for tests.
#pragma once

#include <cstdint>
#include <string>

// ---- The run (set by start-up and the command line) -------------------------------------
extern std::string ProgramDir;       // with its trailing backslash, or empty
extern std::string StartDir;
extern std::string NotesDir;         // ends with a backslash
// Where the settings file is written: ProgramDir, or the folder on the data drive
// when the issue directory cannot be written.
extern std::string SettingsDir;
extern bool SoundEnabled;            // false after "/NOSON"
extern bool QuitRequested;
extern std::string SearchText;
extern int SharedFile;               // the one file handle OpenWithRetry opens (-1: none)

// Identifiers of the places that can raise a run-time error (shown as segment:offset).
enum : uint32_t {
    PlaceArchiveOpen = 0x1A2F0031, PlaceArchiveSeek = 0x1A2F0058, PlaceArchiveRead = 0x1A2F007C,
    PlaceDirectory = 0x1B04012E, PlaceSectionSeek = 0x1C5D0210, PlaceSectionRead = 0x1C5D0247,
    PlaceSectionSize = 0x1C5D02A3, PlaceSectionPages = 0x1C5D02E9, PlaceStringTable = 0x1C5D0315,
    PlaceUnpackRead = 0x1C5D0390, PlaceCatalogue = 0x1D120044,
};

void ResetRunState();

// ---- Navigation (moved by the navigator, shell/navigator) -------------------------------
// Where the reader is. Every part may read it; only the navigator writes it (through
// base/navigation.h), so a part that finds a page returns it and the shell moves there.
extern const int16_t& CurrentPage;
extern const int16_t (&History)[65];   // 1..64, the pages the link history went from
extern const int16_t& HistoryDepth;    // the next free slot of History
extern const int16_t& Bookmark;        // -100: none
extern const int16_t& JumpCursor;      // the jump list's entry last jumped to

// ---- ReaderState (the main loop) ------------------------------------------------------
// The item last chosen in each kind of link list (1..50), which a list drawn again selects.
extern int16_t KindSelection[51];
constexpr int16_t NoBookmark = -100;
constexpr int16_t HistoryPage = 1000;
constexpr int HistorySlots = 64;

// Tests: ReaderState and the navigation (but the history's depth) back to their values at start.
void ResetReaderState();

// ---- Layout state (the page interpreter) -----------------------------------------------
extern int16_t ColumnX;          // left edge of the current column
extern int16_t ColumnPixels;     // width of the current column
extern int16_t PageTop;          // y of the top of the first text line
extern int16_t ElementX, ElementY;
extern std::string ElementText;  // at most 80 characters
extern bool PageInterrupted;     // the last page was abandoned for a key
extern bool ZoomView;            // the enlarged reading view
extern int16_t ZoomColumn;       // 1 or 2
extern int16_t ZoomFirstLine;    // 1 or 11
extern bool PageZoomable;
extern bool SoftHyphenSeen;
extern int16_t BodyFont;         // font in effect when the page started

constexpr int ElementTextMax = 80;

// Whether the enlarged view hides what stands in the given column from the given line.
bool HiddenByZoom(int16_t column, int16_t firstLine);
// Element with a quarter selector 1..4 (or any other) may be drawn.
bool QuarterShown(int16_t selector);

// Tests: the layout state back to its values at start.
void ResetPageState();
