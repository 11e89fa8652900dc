// The enlarged reading view: a quarter of a page at a time, ten lines of one column in
// the fitted triplex at the left of the screen, with a side panel that shows which
// quarter is on screen. A page set in one wide column is re-flowed for the view, each of
// its lines split into two halves of about 32 characters. The page interpreter calls
// these at the end of each line, for headings and after pictures; the main loop moves
// the quarter (ZoomColumn, ZoomFirstLine of layout/interpreter.h).
#pragma once

#include <cstdint>
#include <string>

// The line being ended on a re-flowed page, from SplitLine through its two passes.
struct SplitLineState {
    int16_t Pass = 1;      // 2 while the first half is handled, 1 for the second half
    std::string Second;    // the second half, at most 255 characters
    int16_t Justify = 0;   // width the half is stretched to, in character cells
};
extern SplitLineState SplitState;

// What the view has drawn of the page on screen: enlarged lines, and the first and last
// interpreter line among them (0 when none).
struct EnlargedDrawnType {
    int16_t Rows = 0;
    int16_t FirstLine = 0, LastLine = 0;
};
extern EnlargedDrawnType EnlargedDrawn;

// Rows of the view: y of row r is r x Pitch + BarHeight + Offset.
struct EnlargedRowsType {
    int16_t Pitch, Offset;
};
EnlargedRowsType EnlargedRows();
// y of an enlarged line (the second half of a split line one row further down) and of a
// heading at interpreter line `line`.
int16_t EnlargedLineY(int16_t line, bool secondHalf);
int16_t EnlargedHeadingY(int16_t line);

// The line just ended is the last of its paragraph: the next line is empty or indented,
// or starts with a code that breaks the text. Such a line is not stretched.
bool LastLineOfParagraph();

// At the end-of-line code of a page re-flowed for the view (ZoomView on, the page's
// Columns 1, not special): cuts Page.LineBuffer in two halves, moves to the re-flowed
// page's column and makes the page zoomable with columns of 32 characters.
void SplitLine();
// Then both passes: each half is drawn as an enlarged line, and the re-flowed page's
// line count and column move on.
void DrawSplitLine();
// A finished line of a 32-character column in the view (in place of the normal drawing);
// drawn only when it lies in the quarter on screen.
void DrawEnlargedLine(int16_t justify);
// Headings 150 and 152 while the view applies to the page (Page.LineBuffer holds the
// heading): 150 is drawn in the quarter on screen, 152 disappears.
void DrawEnlargedHeading(uint8_t code);
// The panel at the left edge with the key captions and the page miniature marking the
// quarter on screen.
void DrawSidePanel();

// At the start of every page, and for tests: nothing split, nothing drawn.
void ResetEnlargedView();
