// The page placement codes: boxes (141), page elements (145), pictures (146, 147),
// labels (151), rectangles and bars (211) and the comparison board (240). Each is called
// by the interpreter with Page.Pos on its code byte and leaves Page.Pos on its last byte.
#pragma once

#include <cstdint>

void BoxCode();
// Inverts the box whose code stood inside the line just drawn.
void InvertPendingBox();
void ElementCode();
void CaptionedPictureCode();
void PositionedPictureCode();
void LabelCode();
void RectangleCode();
void BoardCode();

// Colour of an inverted box when HighlightFill names none: one of eight weighted choices
// for r = 0..99; page 0 uses its own shades.
int16_t InvertedBoxColour(uint16_t r, bool contentsPage);
