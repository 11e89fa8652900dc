// Helpers of the graphics-library tests: a region of the framebuffer as hex digits,
// and a clean start on a chosen adapter.
#pragma once

#include <string>

#include "platform/host.h"
#include "platform/video.h"
#include "toolkit/graph.h"

// Rows of the region (screen coordinates), one hex digit per pixel, separated by spaces.
inline std::string DumpRegion(int x1, int y1, int x2, int y2)
{
    std::string out;
    for (int y = y1; y <= y2; ++y) {
        if (y > y1)
            out += ' ';
        for (int x = x1; x <= x2; ++x)
            out += "0123456789ABCDEF"[Video.Pixels[y * Video.Width + x] & 15];
    }
    return out;
}

// Resets the library and enters the adapter's detected mode (or the mode given).
inline void StartGraphics(AdapterKind adapter, int mode = -1)
{
    ResetGraph();
    Host.Adapter = adapter;
    int16_t driver = Detect, detected = 0;
    InitGraph(&driver, &detected, "");
    if (mode >= 0)
        SetGraphMode(static_cast<int16_t>(mode));
}

inline void StopGraphics()
{
    ResetGraph();
    Host.Adapter = AdapterKind::Vga;
}
