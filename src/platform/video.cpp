/*
 * Defines the shared display surface and resolves its pixels through the palette, masking indexes
 * to sixteen colours.
 */
#include "platform/video.h"

VideoSurface Video;

void ConvertFrame(const VideoSurface& surface, uint32_t* out)
{
    const int count = surface.Width * surface.Height;
    const uint8_t* pixels = surface.Pixels;
    const uint32_t* colours = surface.Colours;
    for (int i = 0; i < count; ++i)
        out[i] = colours[pixels[i] & 15];
}
