// The figures that pages draw from numbers: the comparison board of code 240 with its
// polygon lettering and flags, the labelled diagram and the index panel of code 145
// ("m" and "e") and the kaleidoscope behind the panel. Design coordinates: x in pixels,
// y through ScaleY. The flags themselves are in layout/flags.h.
#pragma once

#include <cstdint>
#include <string_view>

// The polygon alphabet: glyph 0..25 for A..Z, 26 for Ñ (byte 165); -1 for any other byte.
int16_t PolygonGlyph(uint8_t c);
constexpr int PolygonGlyphCount = 27;
// Vertex count and points (x, y pairs, y downwards) of a glyph.
int16_t PolygonGlyphPoints(int16_t glyph, const int8_t** points);
// Width and height a character is measured with when a text is fitted into its box.
int16_t PolygonMeasureWidth(uint8_t c);
int16_t PolygonMeasureHeight(uint8_t c);
extern const int16_t PolygonAdvance[PolygonGlyphCount];
extern const int16_t PolygonBaseline[PolygonGlyphCount];

// Text in the polygon alphabet fitted into the box (x1, y1)-(x2, y2), glyphs `spacing`
// pixels apart, filled with the current fill and outlined in the current colour. With
// dx and dy both non-zero every glyph also gets depth: lines towards the vanishing point
// (x1 + dx, y1 + dy).
void PolygonText(std::string_view text, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t spacing,
                 int16_t dx, int16_t dy);

// Code 240: title message t, right-hand message r (which also chooses the flags), kind k
// (the picture; 10 shows picture 1), column width w, left-hand message l, left edge d,
// extrusion (dx, dy) of the title, picture offset px, picture y py, picture mode offset m.
void CompareBoard(int16_t t, int16_t r, int16_t k, int16_t w, int16_t l, int16_t d, int16_t dx, int16_t dy,
                  int16_t px, int16_t py, int16_t m);
// The flag selector a right-hand message number chooses on the board (0: no flag).
uint8_t BoardFlag(int16_t r);

// Code 145 "m": the diagram (picture 14) with 20 labels at the left and 19 at the right,
// each joined by a line to its point of the diagram; the labels become an item grid.
void LabelledDiagram();
constexpr int LeftLabels = 20, RightLabels = 19;
struct DiagramTargets {
    int16_t LX[LeftLabels], LY[LeftLabels];
    int16_t RX[RightLabels], RY[RightLabels];
};
extern const DiagramTargets DiagramPoints;

// Code 145 "e": after a key, the kaleidoscope and over it the panel of the 18 texts
// a + 1 .. a + 18, framed around the column (x, y, width), with the pointer of `mark`.
void IndexPanel(int16_t a, int16_t x, int16_t y, int16_t width, int16_t mark);

// A random pentagon repeated n times around (x0, y0) with its mirror image, in layers
// shrinking from radius R to the centre; phi turns it, aspect stretches it vertically.
// Stops as soon as a key is waiting.
void Kaleidoscope(int16_t x0, int16_t y0, int16_t n, int16_t R, double phi, double aspect);
