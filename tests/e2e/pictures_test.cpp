// The title screen's cover and the picture pages, run headless on every adapter class:
// the pages are reached, and the screenshots show pictures (many colours on colour
// screens, a good share of both colours on two-colour screens), not an empty screen.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e_run.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p)
{
    return e2e::Slurp(p);
}

// Pixels of each colour of a screenshot (0x00RRGGBB); empty when it cannot be read.
std::map<uint32_t, int> Colours(const fs::path& file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::map<uint32_t, int> count;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        return count;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return count;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        count[uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]]++;
    return count;
}

class PicturePages : public ::testing::TestWithParam<const char*> {};

TEST_P(PicturePages, CoverAndPagesShowTheirPictures)
{
    const std::string adapter = GetParam();
    e2e::ReaderRun r = e2e::PrepareRun("pictures_" + adapter);
    e2e::RunPrepared(r, "pictures", "--adapter=" + adapter);
    const fs::path& dir = r.Dir;
    EXPECT_EQ(r.ExitCode, 0) << Read(dir / "out.txt");
    for (int page = 14; page <= 17; ++page) {
        std::string json = Read(dir / ("p" + std::to_string(page) + ".json"));
        EXPECT_NE(json.find("\"CurrentPage\":" + std::to_string(page)), std::string::npos) << json;
    }
    const bool colour = adapter == "vga" || adapter == "ega";
    for (const char* shot : {"title.png", "p15.png", "p16.png", "p17.png"}) {
        std::map<uint32_t, int> count = Colours(dir / shot);
        ASSERT_FALSE(count.empty()) << shot;
        int total = 0, least = 1 << 30;
        for (const auto& [rgb, n] : count) {
            total += n;
            least = std::min(least, n);
        }
        if (colour) {
            EXPECT_GE(count.size(), 8u) << adapter << " " << shot;
        } else {
            ASSERT_EQ(count.size(), 2u) << adapter << " " << shot;
            EXPECT_GT(least, total / 20) << adapter << " " << shot;
        }
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Adapters, PicturePages, ::testing::Values("vga", "ega", "cga", "hercules"));

} // namespace
