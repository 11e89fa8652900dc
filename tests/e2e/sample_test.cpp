// Scripted headless runs over the sample issue: what a reader meets in it, on its own pages.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_run.h"

namespace fs = std::filesystem;

namespace {

using e2e::ReaderRun;

struct Expect {
    const char* File;
    const char* Key;
    const char* Value;
};

ReaderRun RunOnSample(const std::string& script, const std::string& options = "")
{
    return e2e::RunScript(script, options, "issue");
}

void Check(const ReaderRun& r, std::initializer_list<Expect> expects)
{
    for (const Expect& e : expects)
        EXPECT_EQ(e2e::JsonField(r.Dir / e.File, e.Key), e.Value) << e.File << " " << e.Key;
}

TEST(SampleE2E, EnlargedViewMovesInsidePageOne)
{
    ReaderRun r = RunOnSample("sample_zoom");
    EXPECT_EQ(r.ExitCode, 0) << e2e::Slurp(r.Dir / "out.txt");
    Check(r, {
                 {"z01.json", "CurrentPage", "1"}, {"z01.json", "ZoomColumn", "2"}, {"z01.json", "ZoomFirstLine", "1"},
                 {"z02.json", "ZoomColumn", "1"},  {"z02.json", "ZoomFirstLine", "1"},
                 {"z03.json", "ZoomColumn", "2"},  {"z03.json", "ZoomFirstLine", "11"},
                 {"z04.json", "ZoomColumn", "2"},  {"z04.json", "ZoomFirstLine", "1"},
                 {"z05.json", "ZoomColumn", "1"},  {"z05.json", "ZoomFirstLine", "11"},
                 {"z06.json", "ZoomColumn", "1"},  {"z06.json", "ZoomFirstLine", "1"},
                 // Neither Left nor Up steps back before the first page.
                 {"z07.json", "CurrentPage", "1"}, {"z07.json", "ZoomColumn", "1"}, {"z07.json", "ZoomFirstLine", "1"},
                 {"z08.json", "CurrentPage", "1"}, {"z08.json", "ZoomColumn", "1"}, {"z08.json", "ZoomFirstLine", "1"},
             });
}

// Page 2 has "ÉXITO" in a heading, page 3 "éxito" in its text, page 2 "año".
TEST(SampleE2E, SearchIgnoresCaseAndAccents)
{
    ReaderRun r = RunOnSample("sample_search");
    EXPECT_EQ(r.ExitCode, 0) << e2e::Slurp(r.Dir / "out.txt");
    Check(r, {
                 {"e01.json", "CurrentPage", "2"}, {"e01.json", "SearchHitLength", "5"},   // "éxito" finds "ÉXITO"
                 {"e02.json", "CurrentPage", "3"}, {"e02.json", "SearchHitLength", "5"},   // and then "éxito"
                 {"e03.json", "CurrentPage", "2"},                                         // "exito" finds "ÉXITO"
                 {"e04.json", "CurrentPage", "3"}, {"e04.json", "SearchHitLength", "5"},   // and "éxito"
                 {"e05.json", "CurrentPage", "2"}, {"e05.json", "SearchHitLength", "3"},   // "AÑO" finds "año"
             });
}

// The printer gets its own underline commands and the header's accent as an overstrike:
// no byte of the screen's character set that a code-page printer would print as a glyph.
TEST(SampleE2E, PrinterGetsNoScreenBytes)
{
    ReaderRun r = RunOnSample("sample_print", "--printer=printer.out");
    EXPECT_EQ(r.ExitCode, 0) << e2e::Slurp(r.Dir / "out.txt");
    EXPECT_EQ(e2e::JsonField(r.Dir / "p01.json", "CurrentPage"), "7");
    const std::string printed = e2e::Slurp(r.Dir / "printer.out");
    EXPECT_EQ(printed.rfind("< Pa\b'g. 7 >\r\n", 0), 0u) << printed.substr(0, 40);
    EXPECT_NE(printed.find("24.900 pesetas\x1b-0"), std::string::npos);
    for (char raw : {'\xCE', '\xCF', '\xA0'})
        EXPECT_EQ(printed.find(raw), std::string::npos) << int(uint8_t(raw));
}

// A reader clicks an article's title, not only its page number.
TEST(SampleE2E, TitlesOnTheContentsAndTheIndexAreLinks)
{
    ReaderRun r = RunOnSample("sample_links");
    EXPECT_EQ(r.ExitCode, 0) << e2e::Slurp(r.Dir / "out.txt");
    Check(r, {
                 {"c01.json", "CurrentPage", "4"},    // "La música en el ordenador" on the contents
                 {"c02.json", "CurrentPage", "30"},   // "Despedida", the contents' last entry
                 {"c03.json", "CurrentPage", "16"},   // "Juegos: problema de ajedrez" on the index
                 // Both index links kept page 29 in the history; page 1000 is left by Backspace.
                 {"c04.json", "CurrentPage", "1000"}, {"c04.json", "HistoryDepth", "3"},
                 {"c05.json", "CurrentPage", "29"},   {"c05.json", "HistoryDepth", "2"},
                 {"c06.json", "CurrentPage", "29"},   {"c06.json", "HistoryDepth", "2"},
             });
}

// Pixels of one colour in the rectangle x1..x2, y1..y2 of a screenshot; -1 when it cannot be read.
int CountColour(const fs::path& png, int x1, int y1, int x2, int y2, uint8_t r, uint8_t g, uint8_t b)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, png.c_str()))
        return -1;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return -1;
    int n = 0;
    for (int y = y1; y <= y2 && y < int(image.height); ++y)
        for (int x = x1; x <= x2 && x < int(image.width); ++x) {
            const uint8_t* p = &rgb[(size_t(y) * image.width + size_t(x)) * 3];
            n += p[0] == r && p[1] == g && p[2] == b;
        }
    return n;
}

// The board's lower panel has its inner frame line 10 pixels inside its edges (x 30 and
// 609 on a 640-pixel screen): the white text of the two columns stays clear of both, on
// 350 and 480 lines, and the right-hand panel above holds text.
TEST(SampleE2E, BoardTextStaysInsideItsPanels)
{
    struct Case { const char* Options; int TextTop, TextBottom, PanelTop, PanelBottom; };
    for (const Case& c : {Case{"", 200, 320, 40, 110}, Case{"/V", 200, 440, 50, 140}}) {
        ReaderRun r = RunOnSample("sample_board", c.Options);
        ASSERT_EQ(r.ExitCode, 0) << e2e::Slurp(r.Dir / "out.txt");
        const fs::path shot = r.Dir / "board.png";
        EXPECT_GT(CountColour(shot, 40, c.TextTop, 600, c.TextBottom, 255, 255, 255), 1000) << c.Options;
        EXPECT_EQ(CountColour(shot, 28, c.TextTop, 32, c.TextBottom, 255, 255, 255), 0) << c.Options;
        EXPECT_EQ(CountColour(shot, 607, c.TextTop, 611, c.TextBottom, 255, 255, 255), 0) << c.Options;
        EXPECT_GT(CountColour(shot, 340, c.PanelTop, 600, c.PanelBottom, 255, 255, 255), 100) << c.Options;
    }
}

}  // namespace
