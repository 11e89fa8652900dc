// The page placement codes: boxes (141), page elements (145), pictures (146, 147),
// labels (151), rectangles and bars (211) and the comparison board (240). Each is called
// by the interpreter with Page.Pos on its code byte and leaves Page.Pos on its last byte.
#pragma once

#include <cstdint>

void BoxCode();
void ElementCode();
void CaptionedPictureCode();
void PositionedPictureCode();
void LabelCode();
void RectangleCode();
void BoardCode();

// Colour of an inverted box when HighlightFill names none: one of eight weighted choices
// for r = Random(100); page 0 uses its own shades.
int16_t InvertedBoxColour(uint16_t r, bool contentsPage);

// Drawers that the page elements, pictures and charts will provide. Their operands are
// read in full by the codes above; until those parts are built these points draw nothing
// (docs/reading.md lists them).
void PendingPageElement(uint8_t letter, int16_t n);
void PendingCoverTitle(int16_t x, int16_t y);
void PendingCaptionedPicture(uint8_t align, int16_t mode, int16_t paper, int16_t ink, bool clear, int16_t n);
void PendingPositionedPicture(const int16_t fields[17]);
void PendingPictureBorder(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t pattern);
