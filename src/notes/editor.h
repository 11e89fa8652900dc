// The notes editor: F5 on a page opens the page's note in a window over it, with the
// free space of the notes disk, a blinking cursor and the keys of a small line editor;
// closing saves the note and the index, discards the changes or deletes the note. Also
// the note sign that marks annotated pages.
#pragma once

#include <cstdint>
#include <string>

struct NoteCursorType {
    int16_t Line = 1;     // 1..16
    int16_t Column = 1;   // 1..65 (65: after a full line)
};
extern NoteCursorType NoteCursor;
extern bool NoteModified;

// The whole edit of the current page's note; the caller redraws the page afterwards.
void NotesCommand(int16_t x, int16_t y);
// The sign of a page with a note (the main loop puts it at CentreX + 200, 0).
void DrawNoteMarker(int16_t x, int16_t y);

// What a key does to the edit.
enum class NoteKeyResults { Edit, Save, Delete, Cancel };
// One key of the edit loop (ch 0: an extended key with its scan code), applied to
// NoteText and NoteCursor; an edited line is drawn again in the open window.
NoteKeyResults EditNoteKey(uint8_t ch, uint8_t scan);

// Where the window's text grid starts, from the window origin of NotesCommand.
void SetNoteWindow(int16_t x, int16_t y);
// A byte count with "." between groups of three digits (1048576 gives 1.048.576).
std::string GroupedNumber(int64_t n);
// The disk line's text: message 123, the notes directory shown and the free bytes.
std::string DiskLineText(int64_t freeBytes);

// Tests: cursor at line 1, column 1, nothing modified, the window at its VGA place.
void ResetNotesEditor();
