// The small flag pictograms of pages: inline in text and on the comparison boards.
#pragma once

#include <cstdint>

// Selector "1".."5", "A", "B", byte 165 or "i" (the globe); others draw nothing.
// y is the top; stripes run from x to x + width.
void FlagPictogram(uint8_t selector, int16_t x, int16_t y, int16_t width);
