// The virtual PC's display memory: the graphics framebuffer of colour indexes, the
// colours those indexes show, the border (overscan) colour and the 80 x 25 text screen.
// The graphics library writes the framebuffer and the colours; the host presents them.
#pragma once

#include <cstdint>

constexpr int FrameMaxWidth = 720;
constexpr int FrameMaxHeight = 480;

struct VideoSurface {
    bool GraphicsMode = false;        // false: the text screen is shown
    int Width = 640;                  // pixels of the current graphics mode
    int Height = 480;
    uint8_t Pixels[FrameMaxWidth * FrameMaxHeight] = {};  // colour index per pixel, row-major, stride Width
    uint32_t Colours[16] = {};        // 0x00RRGGBB that each colour index shows now
    uint32_t BorderRgb = 0;           // overscan colour, drawn as the window's border
    // Overscan register (video BIOS 0x1001): a colour index; the host shows it through
    // Colours in graphics modes and sets BorderRgb from it when it presents a picture.
    uint8_t BorderColour = 0;
    uint16_t TextCells[80 * 25] = {}; // character | attribute << 8
    int TextCursorX = 0, TextCursorY = 0;  // 0-based
    uint8_t TextMode = 3;             // BIOS text mode number (3 colour, 7 monochrome)
};
extern VideoSurface Video;

// Turns the framebuffer into 0x00RRGGBB pixels through Colours (the host picture).
void ConvertFrame(const VideoSurface& surface, uint32_t* out);

// Turns the text screen into a 640 x 400 picture drawn with the 8 x 16 code page 437 font.
void ConvertTextScreen(const VideoSurface& surface, uint32_t* out);

// The 8 x 16 code page 437 text-screen font: 256 glyphs of 16 rows, bit 7 leftmost.
extern const uint8_t TextScreenFont[256 * 16];
