// What the text drawing leaves behind while a page is drawn: every word with the box it
// stands in, and every link with its hot spot. A page's text can then be read (selected,
// exported, searched) without looking at its pixels. The renderer feeds the capture that
// is started; without one it records nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One word as drawn: glyphs between two blanks (or a move of the pen) on one line.
struct DrawnWord {
    std::string Text;   // code page 437, as the page holds it
    std::string Utf8;
    // The box of its glyph cells: from the pen before its first glyph to the pen after its
    // last, and from the top of the font's cell to its bottom.
    int16_t X = 0, Y = 0, Width = 0, Height = 0;
    int16_t Column = 0;   // the page's column (1, 2 ...); 0 for text placed outside the columns
    bool JoinsPrevious = false;   // the rest of a word whose first letter is a large initial
};

// A link drawn in the text: its hot spot and the page (or font choice) it leads to.
struct DrawnLink {
    int16_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int16_t Target = 0;
};

constexpr int16_t GridKind = 8;

// The selectable items on the screen: the hot spots of a page's link list or item grid, or
// of a menu drawn over the page, and the one highlighted.
struct ItemSelection {
    int16_t Kind = 0;               // 0 none; 1..7, 9..20 link lists; 8 an item grid
    std::vector<DrawnLink> Items;   // Items[0] is item 1
    int16_t Selected = 1;
    int16_t Total() const { return int16_t(Items.size()); }
    // Item k's hot spot, or null when there is no item k.
    const DrawnLink* Item(int16_t k) const { return k >= 1 && k <= Total() ? &Items[size_t(k - 1)] : nullptr; }
};

struct TextCapture {
    std::vector<DrawnWord> Words;
    std::vector<DrawnLink> Links;
    int16_t Column = 0;   // given to the words drawn from now on
};

// The capture the renderer writes to until it is stopped (one at a time).
void StartTextCapture(TextCapture& into);
void StopTextCapture();
bool CapturingText();

// For the renderer: a glyph drawn in the box (x, y, width, height); the end of a word; a link.
void CaptureGlyph(uint8_t ch, int16_t x, int16_t y, int16_t width, int16_t height);
void CaptureWordEnd();
void CaptureLink(const DrawnLink& link);
// A text fitted to a box (a title, a large initial) is often drawn several times over
// itself (a shadow, an outline, a title that grows into place): its words are those of
// its last drawing, which the words of the one before it make way for.
void StartFittedText(std::string_view text);
void EndFittedText();
// The next word continues the last one (it stands apart from it on the screen).
void CaptureJoinNext();
// Words and links wholly inside the box were painted over: they are no longer the page's.
void CoverCapturedText(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Words drawn while held are not kept: a prompt that the page is drawn over.
void HoldTextCapture(bool held);
// For the page interpreter: the column the following lines stand in (0: none).
void SetCaptureColumn(int16_t column);
