// The page placement codes: boxes, page elements, pictures with and without captions,
// labels, rectangles and bars and the comparison board. Each is called by the interpreter
// with the code's token (store/pagetokens.h), which holds its operands.
#pragma once

#include <cstdint>

struct PageBytes;
struct PageToken;

void BoxCode(const PageToken& t);
// Inverts the box whose code stood inside the line just drawn.
void InvertPendingBox();
void ElementCode(const PageBytes& bytes, const PageToken& t);
void CaptionedPictureCode(const PageBytes& bytes, const PageToken& t);
void PositionedPictureCode(const PageBytes& bytes, const PageToken& t);
void LabelCode(const PageBytes& bytes, const PageToken& t);
void RectangleCode(const PageBytes& bytes, const PageToken& t);
void BoardCode(const PageBytes& bytes, const PageToken& t);

// Colour of an inverted box when HighlightFill names none: one of eight weighted choices
// for r = 0..99; page 0 uses its own shades.
int16_t InvertedBoxColour(uint16_t r, bool contentsPage);
