// What the window keeps between runs (platform/windowsettings) and the picture F12 saves at
// the window's aspect (ScaleToWindowAspect).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../common/files.h"
#include "platform/screenshot.h"
#include "platform/windowsettings.h"

namespace {

TEST(WindowSettings, WhatIsWrittenIsReadBack)
{
    const std::filesystem::path dir = MakeScratchDir("window_settings");
    const std::string path = (dir / "deeper" / "window.cfg").string();   // the folder is made
    WindowSettingsRecord kept;
    kept.HasPlace = true;
    kept.X = -40;
    kept.Y = 25;
    kept.Width = 1024;
    kept.Height = 768;
    kept.FullScreen = true;
    kept.Volume = 30;
    kept.Muted = true;
    ASSERT_TRUE(WriteWindowSettings(path, kept));
    WindowSettingsRecord read;
    ASSERT_TRUE(ReadWindowSettings(path, read));
    EXPECT_TRUE(read.HasPlace);
    EXPECT_EQ(read.X, -40);
    EXPECT_EQ(read.Y, 25);
    EXPECT_EQ(read.Width, 1024);
    EXPECT_EQ(read.Height, 768);
    EXPECT_TRUE(read.FullScreen);
    EXPECT_EQ(read.Volume, 30);
    EXPECT_TRUE(read.Muted);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    std::filesystem::remove_all(dir);
}

TEST(WindowSettings, ABadValueOrLineLeavesItsSettingAsItWas)
{
    const std::filesystem::path dir = MakeScratchDir("window_settings");
    struct Case { const char* Text; int Width, Volume; bool HasPlace, Muted; };
    const Case cases[] = {
        {"width 100\nvolume 250\n", 960, 100, false, false},          // below the least, above 100
        {"width 1200 1\nvolume abc\nmute\n", 960, 100, false, false},  // extra word, no number, no value
        {"x 10\nwidth 1200\nvolume 55\nmute 1\n", 1200, 50, false, true},   // x without y; volume to its step
        {"x 10\ny 20\nfrobnicate 3\n", 960, 100, true, false},
        {"", 960, 100, false, false},
    };
    for (const Case& c : cases) {
        WriteHostFile(dir / "window.cfg", c.Text);
        WindowSettingsRecord s;
        ASSERT_TRUE(ReadWindowSettings((dir / "window.cfg").string(), s)) << c.Text;
        EXPECT_EQ(s.Width, c.Width) << c.Text;
        EXPECT_EQ(s.Volume, c.Volume) << c.Text;
        EXPECT_EQ(s.HasPlace, c.HasPlace) << c.Text;
        EXPECT_EQ(s.Muted, c.Muted) << c.Text;
    }
    WindowSettingsRecord s;
    EXPECT_FALSE(ReadWindowSettings((dir / "missing.cfg").string(), s));
    std::filesystem::remove_all(dir);
}

TEST(WindowSettings, TheFileIsInTheUsersConfigurationDirectory)
{
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string xdg = savedXdg ? savedXdg : "";
    const char* savedHome = std::getenv("HOME");
    const std::string home = savedHome ? savedHome : "";
    setenv("HOME", "/home/ana", 1);
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(WindowSettingsPath(), "/cfg/reader/window.cfg");
    setenv("XDG_CONFIG_HOME", "relative", 1);   // ignored, as the base directory rules say
    EXPECT_EQ(WindowSettingsPath(), "/home/ana/.config/reader/window.cfg");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(WindowSettingsPath(), "/home/ana/.config/reader/window.cfg");
    unsetenv("HOME");
    EXPECT_EQ(WindowSettingsPath(), "");
    if (savedXdg) setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    if (savedHome) setenv("HOME", home.c_str(), 1);
}

TEST(WindowSettings, TheVolumeStepsWithinItsRange)
{
    EXPECT_EQ(StepVolume(100, 1), 100);
    EXPECT_EQ(StepVolume(100, -1), 90);
    EXPECT_EQ(StepVolume(0, -1), 0);
    EXPECT_EQ(StepVolume(0, 1), 10);
}

// Sharp scaling to 4:3: rows of 350 and 200 become 480, each source row a block of equal
// rows but where two blocks share an output row, which then averages them.
TEST(WindowAspect, ScreensBecomeFourByThreeAndKeepTheirPixels)
{
    struct Case { int W, H, OutH; };
    const Case cases[] = {{640, 350, 480}, {640, 200, 480}, {720, 348, 540}, {640, 400, 480}, {640, 480, 480}};
    for (const Case& c : cases) {
        // Stripes one row high, black and white, and a red first column.
        std::vector<uint32_t> in(size_t(c.W) * size_t(c.H));
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < c.W; ++x) in[size_t(y * c.W + x)] = x == 0 ? 0xFF0000 : y % 2 ? 0xFFFFFF : 0;
        std::vector<uint32_t> out;
        int w = 0, h = 0;
        ScaleToWindowAspect(in.data(), c.W, c.H, out, w, h);
        EXPECT_EQ(w, c.W);
        EXPECT_EQ(h, c.OutH);
        ASSERT_EQ(out.size(), size_t(w) * size_t(h));
        if (c.H == c.OutH) {
            EXPECT_EQ(out, in) << c.W << "x" << c.H << " is left as it is";
            continue;
        }
        // Columns stay sharp: the red column is one pixel wide on every row.
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(out[size_t(y * w)] & 0x00FFFF, 0u) << y;
            EXPECT_EQ(out[size_t(y * w + 1)] >> 16, out[size_t(y * w + 1)] & 0xFF) << y;   // grey
        }
        // The top row is the first source row's, and the picture's mean stays mid-grey.
        EXPECT_EQ(out[1], 0u);
        long sum = 0;
        for (int y = 0; y < h; ++y) sum += out[size_t(y * w + 1)] & 0xFF;
        EXPECT_NEAR(double(sum) / h, 127.5, 3.0) << c.W << "x" << c.H;
    }
}

TEST(WindowAspect, RowsThatShareAnOutputRowAreAveraged)
{
    // Two rows become one; then two rows, each a block of two, become three: the middle one
    // covers half of each.
    const uint32_t in[] = {0x000000, 0x204060, 0xFFFFFF, 0x204060};
    std::vector<uint32_t> out;
    int w = 0, h = 0;
    ScaleToWindowAspect(in, 2, 2, out, w, h);
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 1);   // 2 wide is 1.5 high at 4:3, and rows are whole
    EXPECT_EQ(out[0], 0x808080u);
    EXPECT_EQ(out[1], 0x204060u);
    const uint32_t tall[] = {0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    ScaleToWindowAspect(tall, 4, 2, out, w, h);
    ASSERT_EQ(h, 3);
    EXPECT_EQ(out[0], 0x000000u);
    EXPECT_EQ(out[4], 0x808080u);
    EXPECT_EQ(out[8], 0xFFFFFFu);
}

}  // namespace
