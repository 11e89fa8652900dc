// The settings file: the bookmark, the paper tints, ink and paper, the mouse cursor shape
// and the text font, written at every end of the program and read back on request.
#pragma once

#include <cstdint>
#include <string>

#include "store/messages.h"

// The file is a run of little-endian words in this order.
constexpr int SettingsWords = 147;
constexpr int SettingsBytes = SettingsWords * 2;
constexpr int Tint3Copies = 20;
constexpr int InkPaperCopies = 3;

// The 147 words the current settings are saved as.
void BuildSettingsRecord(uint8_t out[SettingsBytes]);
// Writes SettingsFileName(); returns the DOS result (0 = written). The old file is
// replaced only once the new one is complete.
uint16_t SaveSettings();
// Reads `file` (the SettingsFile) from SettingsSourceName (the bookmark word is skipped); returns the DOS result
// of opening, or 100 for a refused file: one shorter than 147 words, or one with a DAC
// value beyond 63 or a cursor shape, font or colour number this reader does not have.
// A refused file changes nothing.
uint16_t LoadSettings(const std::string& file);
// The end of a run (normally, or from the suspend prompt when textScreen): QuitRequested is
// set, the settings and the notes index are saved, and a save that fails is said, with
// the file's name, in a message box (or on the text screen), waiting for a key. When the
// run went past the title screen, the page shown is kept as the page left.
void SaveOnLeaving(bool textScreen);
