// A PNG writer of the virtual PC's own (no library: every host can save screenshots).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// The PNG file of w x h pixels of 0x00RRGGBB, row by row: a palette image when there are at
// most 256 colours (1, 2, 4 or 8 bits a pixel), else 8-bit RGB, compressed with runs of the
// byte to the left and of the row above, which is what screens are made of.
std::vector<uint8_t> EncodePng(const uint32_t* pixels, int w, int h);
// Writes it to f; false when the file could not take it.
bool WritePng(std::FILE* f, const uint32_t* pixels, int w, int h);
