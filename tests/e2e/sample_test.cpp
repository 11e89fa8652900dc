// Scripted headless runs over the sample issue: what a reader meets in it, on its own pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

}  // namespace
