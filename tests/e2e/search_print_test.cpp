// Scripted headless runs of the text search and the print command over the sample issue:
// the hits and their highlight through the state files and a screenshot, the printer
// stream sent to --printer=FILE, and a text file written into the issue directory.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_run.h"

namespace fs = std::filesystem;

namespace {

using e2e::ReaderRun;

std::string Read(const fs::path& p)
{
    return e2e::Slurp(p);
}

std::string Field(const ReaderRun& r, const std::string& file, const std::string& key)
{
    return e2e::JsonField(r.Dir / file, key);
}

// Pixels of one colour between two rows of a screenshot.
int CountColour(const fs::path& png, int y1, int y2, uint8_t r, uint8_t g, uint8_t b)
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
        for (unsigned x = 0; x < image.width; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * image.width + x) * 3];
            n += p[0] == r && p[1] == g && p[2] == b;
        }
    return n;
}

// How often a string occurs.
size_t Occurrences(const std::string& hay, const std::string& needle)
{
    size_t n = 0;
    for (size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1))
        ++n;
    return n;
}

TEST(SearchE2E, HitsAcrossPagesAndSectionsWithWrapAround)
{
    ReaderRun r = e2e::RunScript("search");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    struct Expect { const char* File; const char* Page; const char* Length; };
    const Expect expects[] = {
        {"s01.json", "2", "4"},     // "impr" of "impresora"
        {"s02.json", "3", "4"},     // Shift+F2: "imprimir" on the next page
        {"m01.json", "1", "6"},     // "música" from the start of the section on screen
        {"m02.json", "2", "6"},
        {"m03.json", "2", "6"},     // the same page again, a later hit
        {"m04.json", "2", "6"},
        {"m05.json", "5", "6"},     // into the next section
        {"m06.json", "5", "6"},
        {"m07.json", "5", "6"},
        {"m08.json", "7", "6"},
        {"m09.json", "10", "6"},
        {"m10.json", "12", "6"},
        {"m11.json", "-1", "6"},    // wrapped to the first section
        {"s03.json", "-1", "0"},    // not found: the page stays
        {"s04.json", "-1", "0"},    // again after a failure: still nothing
        {"s05.json", "-1", "0"},    // Escape at the prompt
    };
    for (const Expect& e : expects) {
        EXPECT_EQ(Field(r, e.File, "CurrentPage"), e.Page) << e.File;
        EXPECT_EQ(Field(r, e.File, "SearchHitLength"), e.Length) << e.File;
    }
    EXPECT_NE(Field(r, "m02.json", "SearchHitPos"), Field(r, "m03.json", "SearchHitPos"));
    // the hit in yellow on its page, and nothing yellow on the page when it holds no hit
    const int top = 20, bottom = 320;
    EXPECT_GT(CountColour(r.Dir / "hit1.png", top, bottom, 255, 255, 85), 20);
    EXPECT_GT(CountColour(r.Dir / "hit2.png", top, bottom, 255, 255, 85), 20);
    EXPECT_EQ(CountColour(r.Dir / "nohit.png", top, bottom, 255, 255, 85), 0);
    // the prompt: the typed string in yellow in the field at the top
    EXPECT_GT(CountColour(r.Dir / "prompt.png", 16, 34, 255, 255, 85), 20);
}

TEST(PrintE2E, PrinterStreamAndTextFile)
{
    ReaderRun r = e2e::RunScript("print", "--printer=printer.out");
    const fs::path& issue = r.Issue;
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    EXPECT_EQ(Field(r, "s01.json", "CurrentPage"), "1");
    EXPECT_EQ(Field(r, "s02.json", "CurrentPage"), "1");

    const std::string printed = Read(r.Dir / "printer.out");
    // two headers, the margin, a two-column page printed two lines to a printer line,
    // accents as overstrikes
    EXPECT_EQ(printed.rfind("< Pa\b'g. 2 >\r\n     La mu\b'sica en el ordenador    El altavoz del PC nacio\b' para\r\n", 0),
              0u);
    EXPECT_NE(printed.find("\r\n< Pa\b'g. 3 >\r\n"), std::string::npos);
    EXPECT_EQ(Occurrences(printed, "< Pa\b'g. "), 2u);
    EXPECT_NE(printed.find("     pitar, pero con ingenio puede tocar mu\b'sica de varias voces.\r\n"), std::string::npos);
    for (char accented : {'\xA0', '\xA3'})   // no accented byte reaches the printer, headers included
        EXPECT_EQ(printed.find(accented), std::string::npos) << int(uint8_t(accented));
    EXPECT_EQ(printed.substr(printed.size() - 2), "\r\n");

    // the text file: page 4 only, its bytes as the page has them, no header or margin
    const std::string text = Read(issue / "paginas.txt");
    EXPECT_EQ(text.find("< "), std::string::npos);
    EXPECT_NE(text.find("gr\xA0" "fica"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_FALSE(fs::exists(issue / "PRN.txt"));   // --printer took the printer's bytes
}

// A text file named as one of the reader's own files is refused: the archive, the
// settings, the notes index and the note are what they were; a name of its own is written.
TEST(PrintE2E, TheReadersOwnFilesAreNeverWrittenOver)
{
    ReaderRun r = e2e::PrepareRun("print_own_files");
    const std::string archive = Read(r.Issue / "20.cpz"), music = Read(r.Issue / "musica1.mod");
    ASSERT_FALSE(music.empty());
    e2e::RunPrepared(r, "print_own_files");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    EXPECT_EQ(Field(r, "done.json", "CurrentPage"), "1");
    EXPECT_EQ(Read(r.Issue / "20.cpz"), archive);
    EXPECT_EQ(Read(r.Issue / "musica1.mod"), music);
    EXPECT_FALSE(fs::exists(r.Issue / "TX20"));
    EXPECT_FALSE(fs::exists(r.Issue / "tx20"));
    EXPECT_EQ(Read(r.Issue / "20.cfg").size(), 294u);            // the settings the reader saved
    EXPECT_EQ(Read(r.Issue / "n20.idx").size(), 128u);
    EXPECT_EQ(Read(r.Issue / "n20-1.txt").rfind("nota\r\n", 0), 0u);   // the note as it was typed
    const std::string copy = Read(r.Issue / "copia.txt");
    EXPECT_GT(copy.size(), 0u);
    EXPECT_EQ(copy.substr(copy.size() - 2), "\r\n");
    for (const auto& entry : fs::directory_iterator(r.Issue))   // the temporary file is gone
        EXPECT_EQ(entry.path().filename().string().find(".$$$"), std::string::npos) << entry.path();
}

}  // namespace
