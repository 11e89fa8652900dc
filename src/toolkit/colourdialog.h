// The colour dialog of VGA screens: red, green and blue steps for the ink and paper of the
// current paper tint, ten preset pairs, a random pair, ink and paper swapped, and the pair
// saved to or loaded from the settings file. Every change shows at once in the preview.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ColourPreset {
    uint8_t Ink[3];
    uint8_t Paper[3];
};
extern const ColourPreset ColourPresets[10];

// Selected row: 0 ink, 1 paper.
extern int16_t ColourRow;

// Runs until Esc or a space (left waiting for the main loop); the caller redraws the page.
// Returns the bookmark of a colour record loaded in it, which the caller puts in place.
std::optional<int16_t> ColourDialog();
// The value boxes, row markers and row labels; first makes the labels hot spots 1 and 2.
void ColourValues(bool first);
// One action of the dialog: a key, or the hot spot that gave it (key 0). False when the
// dialog ends.
bool ColourAction(uint8_t key, int16_t hotSpot);
// The refusal sound of the limits; empties the keyboard buffer.
void Beep();

// The short colour record: Bookmark and the current tint, then the cursor shape and font.
constexpr int ColourRecordWords = 9, ColourRecordLoadWords = 7;
uint16_t SaveColourRecord();
// The tint is put in place at once; the bookmark is handed back.
uint16_t LoadColourRecord(int16_t& bookmark);
// The bookmark of the last record the dialog loaded since it opened (or ResetColourDialog).
std::optional<int16_t> LoadedRecordBookmark();

// Tests: row 1.
void ResetColourDialog();
