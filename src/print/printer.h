// Printer output: the two byte streams one page of the issue turns into, for a printer
// that understands the Epson italic commands and the backspace (PrinterStream), and for a
// text file on disk (TextFileStream). Only the text of the page stream comes out.
#pragma once

#include <cstdint>

constexpr int PrinterLineMax = 255;
constexpr int IncludeTextMax = 80;   // of a message include in the text file

// Appends the printer stream of page p to the open output (a DOS handle). Both write one
// byte at a time; a failed write ends the page with a short tone.
void PrintPage(int output, int16_t p);
// Appends the text-file stream of page p, with a progress sign on the screen.
void WritePageText(int output, int16_t p);
