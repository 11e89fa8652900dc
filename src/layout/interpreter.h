// The page stream interpreter: draws one page of the loaded section from its bytes,
// lines and columns, headings, conditions, palette codes, and hands the placement codes
// over to layout/placement. Owns the layout state that the page engine, the widgets and
// the renderer share.
#pragma once

#include <cstdint>
#include <string>

struct PageLayoutRecord;

// Layout state.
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
extern uint16_t SearchHitPos;    // with SearchHitLength (store/sections.h)
extern bool SoftHyphenSeen;
extern int16_t BodyFont;         // font in effect when the page started

constexpr int ElementTextMax = 80;
constexpr int LineBufferMax = 255;
constexpr int FieldMax = 8;

// The state of one run of InterpretPage; the placement codes read and move it.
struct PageCursor {
    uint16_t Pos = 0, End = 1;
    int16_t Column = 1, Columns = 1;
    int16_t LinesPerColumn = 20;
    int16_t Line = 1;
    int16_t LineHeight = 15;
    int16_t CharUnit = 1;
    int16_t ColumnChars = 0;
    int16_t JustifyParam = 0;
    bool Special = false;
    bool AtLineStart = true;
    int16_t HitCountdown = -1;
    int16_t ColumnsArgument = 1;   // the Columns of the page's layout record
    std::string LineBuffer;
};
extern PageCursor Page;

// Decoded page byte (the stored byte plus the section key).
uint8_t PageByte(uint16_t pos);

void DrawPage(const PageLayoutRecord& layout);
void InterpretPage(int16_t page, uint16_t columnWidth, int16_t columns);
int16_t ColumnLeft(int16_t width, int16_t n, int16_t k);
void StandardPalette();
// Reads one field from Page.Pos + 1 on; leaves Page.Pos on its terminator.
int16_t ReadField(uint8_t terminator);
// The value of a field's text (at most 8 characters), by the rules of ReadField.
int16_t FieldValue(const std::string& text);
void MarkSearchHit(uint16_t p);
// Element with a quarter selector 1..4 (or any other) may be drawn.
bool HiddenByZoom(int16_t column, int16_t firstLine);
bool QuarterShown(int16_t selector);
// A waiting key that leaves the page being drawn (looked at, not taken).
bool KeyAbandonsPage(uint8_t ch, uint8_t scan, int16_t page);

// Tests: the layout state back to its initial values.
void ResetLayout();
