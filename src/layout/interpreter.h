// The page stream interpreter: draws one page of the loaded section from its bytes,
// lines and columns, headings, conditions, palette codes, and hands the placement codes
// over to layout/placement. Writes the layout state that the page engine, the widgets and
// the renderer share (base/state.h).
#pragma once

#include <cstdint>
#include <string>

#include "base/state.h"
#include "layout/drawnpage.h"
#include "store/pagetokens.h"

struct PageLayoutRecord;

constexpr int LineBufferMax = 255;

// The state of one run of InterpretPage; the placement codes read and move it.
struct PageCursor {
    int16_t Number = 0;            // the page being drawn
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
    bool InversionDue = false;     // an inverted box waits for its last line to be drawn
    std::string LineBuffer;
};
extern PageCursor Page;

// Decoded page byte (the stored byte plus the section key).
uint8_t PageByte(uint16_t pos);

// Draws a page with its bars by its layout record and returns what it drew.
DrawnPage DrawPage(int16_t page, const PageLayoutRecord& layout);
void InterpretPage(int16_t page, uint16_t columnWidth, int16_t columns);
// Asked between two codes of a page: whether the reader leaves the page being drawn (a key
// is waiting that turns it), so that it is abandoned. The shell installs it; without it
// (the tools) every page is drawn whole.
extern bool (*PageAbandonHook)(int16_t page);
int16_t ColumnLeft(int16_t width, int16_t n, int16_t k);
void StandardPalette();
// Whether condition c of code 29 holds on this screen (6: the enlarged view is on).
bool ConditionHolds(int16_t c);
// Reads one field from Page.Pos + 1 on; leaves Page.Pos on its terminator.
int16_t ReadField(uint8_t terminator);
// The value of a field's text (at most 8 characters), by the rules of ReadField.
int16_t FieldValue(const std::string& text);
void MarkSearchHit(uint16_t p);

// Tests: the layout state back to its initial values.
void ResetLayout();
