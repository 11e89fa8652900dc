/*
 * Renders the current screen, framebuffer or text as the video mode says, into RGB pixels and
 * saves them as a PNG file.
 */
#include "platform/screenshot.h"

#include <cstdio>

#include "platform/pngwrite.h"
#include "platform/video.h"

void BuildScreenPicture(uint32_t* out, int& width, int& height)
{
    if (Video.GraphicsMode) {
        width = Video.Width;
        height = Video.Height;
        ConvertFrame(Video, out);
    } else {
        width = TextPictureWidth;
        height = TextPictureHeight;
        ConvertTextScreen(Video, out);
    }
}

bool SaveScreenshot(const std::string& path)
{
    static uint32_t Picture[FrameMaxWidth * FrameMaxHeight];
    int w, h;
    BuildScreenPicture(Picture, w, h);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = WritePng(f, Picture, w, h);
    // Closing flushes buffered bytes, so a full disk may show up only here; a partial file is then
    // removed.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::remove(path.c_str());
    return ok;
}
