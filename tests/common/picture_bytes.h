// Unpacked pictures as the reader stores them: the width and height less one (16 bits
// each), the rows with their planes one after another, then the optional caption.
#pragma once

#include <functional>
#include <string>

#include "store/pack.h"

using ColourOf = std::function<int(int x, int y)>;

// planes 4: a colour image (colour numbers 0..15); planes 1: a one-bit image (0 or 1).
inline Bytes MakePicture(int w, int h, int planes, const ColourOf& colour, const std::string& caption = "")
{
    const int n = (w + 7) / 8;
    Bytes out(4 + size_t(n) * planes * h, 0);
    out[0] = uint8_t(w - 1);
    out[1] = uint8_t((w - 1) >> 8);
    out[2] = uint8_t(h - 1);
    out[3] = uint8_t((h - 1) >> 8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int p = 0; p < planes; ++p)
                if ((colour(x, y) >> p) & 1)
                    out[4 + size_t(y * planes + p) * n + x / 8] |= uint8_t(0x80 >> (x % 8));
    if (!caption.empty()) {
        out.push_back(0);
        out.push_back(0);
        for (char c : caption)
            out.push_back(uint8_t(~uint8_t(c)));
        out.push_back(13);
    }
    return out;
}
