// Personal notes: the index of annotated pages, one text file per annotated page, and
// the in-memory copies the editor works on. Every file lives in NotesDir.
#pragma once

#include <cstdint>
#include <string>

constexpr int NoteIndexBytes = 128;
constexpr int16_t NotePageLimit = NoteIndexBytes * 8;   // pages 1 .. 1023 can have a note
constexpr int NoteLines = 16;
constexpr int NoteColumns = 64;
constexpr int NoteTextBytes = NoteLines * NoteColumns;
constexpr uint8_t HardBlank = 0xDB;   // a space typed at the end of a line
constexpr uint8_t TabBlank = 0xFF;    // a blank that Tab put at column 1

// Bit (7 - p mod 8) of byte p div 8 is page p.
extern uint8_t NoteIndex[NoteIndexBytes];
// Line k (1..16) is the 64 bytes from the 1-based offset NoteLineStart(k).
extern uint8_t NoteText[NoteTextBytes];
// The DOS result of the last file step of this part (0 = success).
extern uint16_t LastNoteResult;

bool HasNote(int16_t page);
void SetNoteMark(int16_t page, int flag);   // memory only; 1 sets, anything else clears

// The current issue's notes files (named by its code) in NotesDir.
std::string NoteIndexName();
std::string NoteFileName(int16_t page);

// Each gives the DOS result of the step that failed (0 = all went well). Failures are
// shown with ReportFileError unless QuitRequested is set. Writes replace the old file
// only when the new one is complete.
uint16_t LoadNoteIndex(const std::string& name);
uint16_t SaveNoteIndex(const std::string& name);
uint16_t LoadNoteText(const std::string& name);   // the note of CurrentPage
uint16_t SaveNoteText(const std::string& name);
uint16_t DeleteNoteFile(const std::string& name);

void ClearNoteText();
int NoteLineStart(int k);              // k x 64 - 63
int NoteLineLength(int k);             // 0..64
std::string NoteLineText(int k);       // 64 bytes, HardBlank as a space
void SetNoteLine(int k, const std::string& s);
// The byte at line k, column c (both 1-based).
uint8_t& NoteChar(int k, int c);

// The file error text for a DOS result, then a MessageBox; gives the code back.
uint16_t ReportFileError(uint16_t code);
// Messages 5, 8 and 15 with the cause of a disk error; a file name, when given, goes after
// message 8 ("... al usar el fichero n20.idx. Pulse una tecla.").
std::string FileErrorText(uint16_t code, const std::string& file = "");

// Tests: the index cleared, the text blank, no pending result.
void ResetNotes();
