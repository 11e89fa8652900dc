// The page being read: the cursor of one run of InterpretPage, which the placement codes and
// the enlarged view read and move, its decoded bytes, and the fields of its codes. Below the
// interpreter, the placement and the enlarged view, which all read pages through it.
#pragma once

#include <cstdint>
#include <string>

#include "store/sections.h"
#include "toolkit/drawntext.h"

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
    SearchHit Hit;                 // the search hit to mark, if its page is this one
    int16_t HitCountdown = -1;
    int16_t ColumnsArgument = 1;   // the Columns of the page's layout record
    bool InversionDue = false;     // an inverted box waits for its last line to be drawn
    std::string LineBuffer;
    ItemSelection Selection;       // the items its link list or item grid made of its links
};
extern PageCursor Page;

// Decoded page byte (the stored byte plus the section key).
uint8_t PageByte(uint16_t pos);

int16_t ColumnLeft(int16_t width, int16_t n, int16_t k);
// Reads one field from Page.Pos + 1 on; leaves Page.Pos on its terminator.
int16_t ReadField(uint8_t terminator);
// The value of a field's text (at most 8 characters), by the rules of ReadField.
int16_t FieldValue(const std::string& text);
