// The reader's frame: start-up, command line, shutdown, the exit handler, the text-screen
// copy, opening files with a retry prompt, and the waiting sign.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern std::string ProgramDir;       // with its trailing backslash, or empty
extern std::string StartDir;
extern std::string NotesDir;         // ends with a backslash
extern uint16_t DelaySeconds;        // inactivity time-out, default 300
extern bool SettingsLoaded;          // "/O" loaded the saved settings
extern bool SoundEnabled;            // false after "/NOSON"
extern bool QuitRequested;
extern uint8_t SavedTextAttr;
extern uint8_t SavedTextMode;
extern int16_t SavedCursorRow;
extern std::string SearchText;
extern int16_t HistoryDepth;
extern int SharedFile;               // the one file handle OpenWithRetry opens (-1: none)

// The whole run; `args` are the DOS parameters (port options already taken off).
// Gives the exit code for a normal end (other ends leave through Halt).
int Main(const std::vector<std::string>& args);
void ParseCommandLine(const std::vector<std::string>& args);
// Opens ProgramDir + name for reading into SharedFile; returns only when it is open.
void OpenWithRetry(const std::string& name);
void ExitHandler();
void SaveTextScreen();
void RestoreTextScreen();
// The waiting sign, drawn in exclusive-or mode; a second call at the same place removes it.
void ClockMarker(int16_t x, int16_t y);

// Identifiers of the places that can raise a run-time error (shown as segment:offset).
enum : uint32_t {
    PlaceArchiveOpen = 0x1A2F0031, PlaceArchiveSeek = 0x1A2F0058, PlaceArchiveRead = 0x1A2F007C,
    PlaceDirectory = 0x1B04012E, PlaceSectionSeek = 0x1C5D0210, PlaceSectionRead = 0x1C5D0247,
    PlaceSectionSize = 0x1C5D02A3, PlaceSectionPages = 0x1C5D02E9, PlaceStringTable = 0x1C5D0315,
    PlaceUnpackRead = 0x1C5D0390, PlaceCatalogue = 0x1D120044,
};

void ResetStartup();
