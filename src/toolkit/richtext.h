// The rich-text renderer: text runs with inline codes for colour, emphasis, underline,
// fonts, links, symbols, boxes, headlines and large initials, drawn with the stroked fonts
// of the graphics library or with the program's bitmap fonts, optionally justified.
#pragma once

#include <cstdint>
#include <string_view>

enum : int16_t { FittedTriplex = 1000 };

struct FontMetricsType {
    int16_t Advance;   // step of a space and of a bitmap glyph
    int16_t Offset;    // added to the pen's y before a glyph is drawn
    int16_t Height;
};
// Fonts 0..13 of the current resolution and text justification; any other number gives
// zeros.
FontMetricsType FontMetrics(int16_t font);

// Hot spots of the links drawn on the current page, rows 1..LinkRows.
constexpr int16_t LinkRows = 45;
struct LinkTableType {
    int16_t Left[LinkRows + 1];
    int16_t Right[LinkRows + 1];
    int16_t Top[LinkRows + 1];
    int16_t Bottom[LinkRows + 1];
    int16_t Target[LinkRows + 1];
};
extern LinkTableType LinkTable;
extern int16_t LinkCount;   // row the next link uses; stops at LinkRows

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

// Tests: an empty link table, LinkCount 1.
void ResetRichText();
