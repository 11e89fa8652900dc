#include "platform/screenshot.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/video.h"

namespace {

// Writes w x h pixels of 0x00RRGGBB as an RGB PNG; false on any libpng failure.
bool WritePng(std::FILE* f, const uint32_t* pixels, const int w, const int h)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<uint8_t> row(size_t(w) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[y * w + x];
            row[size_t(x) * 3] = uint8_t(p >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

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
    if (std::fclose(f) != 0) ok = false;
    if (!ok) std::remove(path.c_str());
    return ok;
}
