// The rich-text renderer: text runs with inline codes for colour, emphasis, underline,
// fonts, links, symbols, boxes, headlines and large initials, drawn with the stroked fonts
// of the graphics library or with the program's bitmap fonts, optionally justified.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "toolkit/drawntext.h"

enum : int16_t { FittedTriplex = 1000 };

struct FontMetricsType {
    int16_t Advance;   // step of a space and of a bitmap glyph
    int16_t Offset;    // added to the pen's y before a glyph is drawn
    int16_t Height;
};
// Fonts 0..13 of the current resolution and text justification; any other number gives
// zeros.
FontMetricsType FontMetrics(int16_t font);

// The renderer's link rows: each link it draws takes the next row (1 .. LinkRows) with its
// hot spot and target; a drawing that makes items of its links (a page's link list, a
// menu, a dialog) starts the rows and reads them back when it is drawn. Once the rows are
// full, further links take the last one.
constexpr int16_t LinkRows = 45;
// The next link goes into row `next`.
void StartLinkRows(int16_t next = 1);
// The row the next link takes.
int16_t NextLinkRow();
// The links drawn so far become items: gives how many, and the next link drawn takes the
// last one's row (with none drawn, row 0).
int16_t EndLinkRows();
// A row's hot spot and target (zeros outside 0 .. LinkRows).
DrawnLink LinkRow(int16_t row);
// Rows 1 .. last.
std::vector<DrawnLink> LinkRowsUpTo(int16_t last);

// Codes 18..25 in the normal and the second colour set.
extern const int16_t ColourCodeTable[2][8];

// width: justification target in character cells (0 or above 500: not justified).
void DrawRichText(int16_t x, int16_t y, std::string_view text, int16_t font, int16_t width, int16_t style);
// Typed text (a note, a search string): every byte is drawn as its glyph, none is an inline
// code, so a typed 158 or "_" changes no colour and draws no rule.
void DrawPlainText(int16_t x, int16_t y, std::string_view text, int16_t font);
// Width in pixels of a run in CurrentFont, inline codes excluded.
int16_t RichTextWidth(std::string_view text);
// One bitmap glyph with its top-left pixel at (x, y) in the current colour.
void DrawGlyph(int16_t x, int16_t y, uint8_t ch, int16_t font, int16_t style);
// Text in a stroked font enlarged to fill the box; outline 0..4.
void DrawFittedText(std::string_view text, int16_t outline, int16_t font, int16_t x1, int16_t x2,
                    int16_t y1, int16_t y2);
// Centred on centreX at y + line x LineHeight; a leading byte 27 + hex digit selects a font.
void DrawCentredText(std::string_view text, int16_t line, int16_t y, int16_t centreX);
void DrawBoxChar(int16_t x, int16_t y, uint8_t ch);

// Tests: empty link rows, the next link in row 1.
void ResetRichText();
