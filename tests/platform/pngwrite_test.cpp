// The PNG writer's files read back through libpng as exactly the pixels written.
#include "platform/pngwrite.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

namespace {

struct PictureCase {
    const char* Name;
    int Width, Height;
    uint32_t (*Pixel)(int x, int y);
};

// Flat areas (long runs, rows that repeat), stripes (matches one row up only), noise (no
// matches at all), sizes of one pixel and of rows longer than the longest match, and colour
// counts on both sides of each palette depth (2, 4, 16, 256) with rows that end mid-byte.
const PictureCase Cases[] = {
    {"one pixel", 1, 1, [](int, int) { return 0x123456u; }},
    {"flat", 640, 480, [](int, int) { return 0xAAAAAAu; }},
    {"page", 640, 350, [](int x, int y) { return (x / 8 + y / 14) % 5 == 0 ? 0x0000AAu : 0xF2C6B2u; }},
    {"columns", 720, 3, [](int x, int) { return uint32_t(x * 2654435761u) & 0xFFFFFFu; }},
    {"noise", 97, 61, [](int x, int y) { return uint32_t((x * 73856093) ^ (y * 19349663)) * 2246822519u >> 8; }},
    {"one column", 1, 300, [](int, int y) { return y % 3 == 0 ? 0xFFFFFFu : 0u; }},
    {"three colours", 13, 7, [](int x, int y) { return uint32_t((x + y) % 3) * 0x404040u; }},
    {"five colours", 11, 5, [](int x, int y) { return uint32_t((x * y) % 5) * 0x102030u; }},
    {"sixteen colours", 641, 9, [](int x, int y) { return uint32_t((x / 3 + y) % 16) * 0x0F0F0Fu; }},
    {"seventeen colours", 33, 17, [](int x, int y) { return uint32_t((x + 2 * y) % 17) * 0x0A0B0Cu; }},
    {"256 colours", 256, 2, [](int x, int y) { return uint32_t(x) << 8 | uint32_t(y); }},
    {"257 colours", 257, 1, [](int x, int) { return uint32_t(x) * 0x000101u; }},
};

std::vector<uint32_t> Decode(const std::vector<uint8_t>& file, int& w, int& h)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    w = int(image.width);
    h = int(image.height);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return pixels;
}

TEST(PngWriteTest, FilesReadBackAsThePixelsWritten)
{
    for (const PictureCase& c : Cases) {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x) pixels.push_back(c.Pixel(x, y));
        const std::vector<uint8_t> file = EncodePng(pixels.data(), c.Width, c.Height);
        int w = 0, h = 0;
        const std::vector<uint32_t> back = Decode(file, w, h);
        EXPECT_EQ(w, c.Width) << c.Name;
        EXPECT_EQ(h, c.Height) << c.Name;
        EXPECT_TRUE(back == pixels) << c.Name;
    }
}

TEST(PngWriteTest, ScreensOfFlatColourAreSmall)
{
    std::vector<uint32_t> pixels(640 * 480, 0x0000AAu);
    for (int x = 0; x < 640; ++x) pixels[size_t(240 * 640 + x)] = 0xFFFFFFu;
    EXPECT_LT(EncodePng(pixels.data(), 640, 480).size(), 20000u);   // 921,600 bytes of pixels
}

}  // namespace
