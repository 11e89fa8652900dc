// The print command behind F1: a dialog of button rows across the top of the screen asks
// for the destination (printer or text file), the first and last page, and a confirmation
// or a file name; the pages are then written one by one. Every answer can also be clicked.
#pragma once

#include <cstdint>
#include <string>

constexpr int PageTextMax = 4;
constexpr int FileNameMax = 90;

// page: the page on screen (the dialog does not use it otherwise).
void PrintCommand(int16_t page);
// The dialog's rows that a click may hit, 1 .. this: how far the last dialog went.
int16_t PrintDialogRows();
// The page number typed at the pen: -1 for "I", 0 for nothing, LastPage + 1 for Escape.
int16_t PageNumberInput();

// Installed by the shell at start-up: whether a DOS name is one of the reader's own files
// (the archive, loose section and catalogue files, the settings, the notes index and note
// files). The print command refuses to write its text file over one of them.
extern bool (*IsReaderFile)(const std::string& dosName);
