// Scripted headless runs of the reader over the sample issue: paging, jumps, the
// bookmark, links and the history, the lists, the enlarged view's quarters, help,
// suspend prompt, time-out and the resume question. Each run is checked through the
// state files it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e_run.h"

namespace fs = std::filesystem;

namespace {

using e2e::ReaderRun;
using e2e::RunScript;

std::string Read(const fs::path& p)
{
    return e2e::Slurp(p);
}

std::string Field(const ReaderRun& r, const std::string& file, const std::string& key)
{
    return e2e::JsonField(r.Dir / file, key);
}

struct Expect {
    const char* File;
    const char* Key;
    const char* Value;
};

void Check(const ReaderRun& r, std::initializer_list<Expect> expects)
{
    for (const Expect& e : expects)
        EXPECT_EQ(Field(r, e.File, e.Key), e.Value) << e.File << " " << e.Key;
}

TEST(ReadingE2E, PagingJumpsAndBookmark)
{
    ReaderRun r = RunScript("navigation");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    Check(r, {
                 {"s01.json", "CurrentPage", "-1"},   // title screen left with Enter
                 {"s02.json", "CurrentPage", "-1"},   // PgUp does nothing on page -1
                 {"s03.json", "CurrentPage", "0"},    // PgDn: the contents page
                 {"s03.json", "HotSpotKind", "2"},
                 {"s03.json", "LinkTotal", "13"},
                 {"s04.json", "CurrentPage", "1"},
                 {"s05.json", "CurrentPage", "1"},    // Backspace does nothing on page 1
                 {"s06.json", "CurrentPage", "1"},    // ... and goes back from page 2
                 {"s07.json", "CurrentPage", "21"},   // End
                 {"s08.json", "CurrentPage", "1"},    // Home
                 {"s09.json", "CurrentPage", "0"},    // U
                 {"s10.json", "CurrentPage", "1"},    // D: jump list entry 1
                 {"s10.json", "JumpCursor", "1"},
                 {"s11.json", "CurrentPage", "1"},    // entries 4, 7, 10, then 1 again
                 {"s11.json", "JumpCursor", "1"},
                 {"s12.json", "CurrentPage", "3"},    // P 3 Enter
                 {"s13.json", "CurrentPage", "5"},    // digit 5 Enter, then S
                 {"s13.json", "Bookmark", "5"},
                 {"s14.json", "CurrentPage", "5"},    // Home, then V
                 {"s15.json", "Bookmark", "-100"},    // B
                 {"s16.json", "QuitRequested", "true"},  // Esc: the title screen
             });
    EXPECT_TRUE(fs::exists(r.Dir / "title.png"));
    EXPECT_TRUE(fs::exists(r.Dir / "page1.png"));
}

TEST(ReadingE2E, LinksHistoryAndLists)
{
    ReaderRun r = RunScript("links");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    Check(r, {
                 {"l01.json", "LinkSelected", "2"},    // Down on the contents page
                 {"l02.json", "CurrentPage", "2"},     // Enter follows the link
                 {"l02.json", "HistoryDepth", "1"},    // contents links keep no history
                 {"l03.json", "CurrentPage", "13"},
                 {"l03.json", "HotSpotKind", "9"},
                 {"l03.json", "LinkSelected", "5"},    // Tab four times
                 {"l04.json", "CurrentPage", "1000"},
                 {"l04.json", "HistoryDepth", "2"},
                 {"l05.json", "CurrentPage", "13"},    // Backspace back through the history
                 {"l05.json", "HistoryDepth", "1"},
                 {"l06.json", "CurrentPage", "1"},     // a click on the first contents link
                 {"l07.json", "HotSpotKind", "4"},     // I: the information list
                 {"l08.json", "QuitRequested", "false"},  // Esc closes it
                 {"l09.json", "CurrentFont", "7"},     // T, third font of the dialog
                 {"l09.json", "CurrentPage", "1"},
                 {"l10.json", "HotSpotKind", "1"},     // the links of an article page
                 {"l10.json", "LinkSelected", "2"},
                 {"l11.json", "CurrentPage", "10"},
                 {"l11.json", "HistoryDepth", "1"},    // kind 1 keeps no history
                 {"l12.json", "CurrentPage", "7"},     // I, Down, Enter: the second row's page
                 {"l13.json", "CurrentPage", "1000"},
                 {"l14.json", "CurrentPage", "13"},    // Backspace from the mouse on page 1000
                 {"l14.json", "HistoryDepth", "1"},
             });
}

TEST(ReadingE2E, KeysTypedAheadAbandonPages)
{
    ReaderRun r = RunScript("typeahead");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    Check(r, {
                 {"a01.json", "CurrentPage", "4"},          // three pages on, none lost
                 {"a01.json", "PageInterrupted", "false"},  // the last one drawn in full
                 {"a02.json", "CurrentPage", "1"},          {"a02.json", "PageInterrupted", "false"},
                 {"a03.json", "CurrentPage", "1"},          {"a03.json", "PageInterrupted", "true"},
                 {"a04.json", "CurrentPage", "21"},         {"a04.json", "PageInterrupted", "false"},
                 {"a05.json", "CurrentPage", "21"},         {"a05.json", "PageInterrupted", "true"},
             });
}

TEST(ReadingE2E, EnlargedViewQuarters)
{
    ReaderRun r = RunScript("zoom");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    Check(r, {
                 {"z01.json", "ZoomView", "true"},  {"z01.json", "ZoomColumn", "1"}, {"z01.json", "ZoomFirstLine", "1"},
                 {"z02.json", "ZoomFirstLine", "11"}, {"z03.json", "ZoomColumn", "2"}, {"z03.json", "ZoomFirstLine", "1"},
                 {"z04.json", "ZoomFirstLine", "11"}, {"z04.json", "CurrentPage", "2"},
                 {"z05.json", "CurrentPage", "3"},  {"z05.json", "ZoomColumn", "1"}, {"z05.json", "ZoomFirstLine", "1"},
                 {"z06.json", "ZoomColumn", "2"},   {"z07.json", "CurrentPage", "2"}, {"z07.json", "ZoomColumn", "2"},
                 {"z07.json", "ZoomFirstLine", "11"}, {"z08.json", "ZoomView", "false"},
             });
}

TEST(ReadingE2E, WheelTurnsPages)
{
    ReaderRun r = RunScript("wheel");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    Check(r, {
                 {"w01.json", "CurrentPage", "4"},   // three steps down from page 1
                 {"w02.json", "CurrentPage", "2"},   // two up
                 {"w02.json", "WindowWidth", "960"},
                 {"w03.json", "WindowWidth", "800"}, {"w03.json", "WindowHeight", "600"},   // recorded headless
                 {"w04.json", "CurrentPage", "1"},   // no page before the first
             });
}

TEST(ReadingE2E, KeyBarsByMouseKeepOrResetTheQuarter)
{
    ReaderRun r = RunScript("keybars");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    Check(r, {
                 {"k01.json", "CurrentPage", "1"},  {"k01.json", "ZoomFirstLine", "11"},   // 252
                 {"k02.json", "CurrentPage", "21"}, {"k02.json", "ZoomFirstLine", "11"},   // 253
                 {"k03.json", "CurrentPage", "1"},  {"k03.json", "ZoomFirstLine", "1"},    // Home
             });
    EXPECT_TRUE(fs::exists(r.Dir / "bar2.png"));
}

TEST(ReadingE2E, HelpAndSuspendPrompt)
{
    ReaderRun r = RunScript("suspend");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    Check(r, {{"u01.json", "CurrentPage", "-2"}, {"u02.json", "CurrentPage", "1"}, {"u03.json", "CurrentPage", "1"}});
    EXPECT_TRUE(fs::exists(r.Dir / "prompt.png"));
}

TEST(ReadingE2E, TimeOutBringsTheTitleScreenBack)
{
    ReaderRun r = RunScript("timeout", "/DELAY=10");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    Check(r, {{"t01.json", "QuitRequested", "false"}, {"t02.json", "QuitRequested", "true"},
              {"t03.json", "QuitRequested", "false"}, {"t03.json", "CurrentPage", "1"}});
}

TEST(ReadingE2E, ResumeQuestionWithAStoredBookmark)
{
    ReaderRun r = e2e::PrepareRun("resume");
    std::ofstream(r.Issue / "20.cfg", std::ios::binary) << std::string("\x04\x00", 2);
    e2e::RunPrepared(r, "resume");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    Check(r, {{"r01.json", "CurrentPage", "4"}, {"r01.json", "Bookmark", "4"}});
}

}  // namespace

// A page looks the same whatever was read before it: the figure pages set the highlight
// fill for themselves, and the inverted boxes of pages 1 and 4 keep their colours.
TEST(ReadingE2E, BoxesLookTheSameAfterTheFigurePages)
{
    ReaderRun r = RunScript("boxleak");
    ASSERT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    for (const char* page : {"1", "4"}) {
        const std::string first = Read(r.Dir / (std::string("first") + page + ".png"));
        ASSERT_FALSE(first.empty()) << page;
        EXPECT_TRUE(first == Read(r.Dir / (std::string("again") + page + ".png"))) << "page " << page;
    }
}

// --page=N (a page's address in the browser): the page opens as soon as the sound is chosen,
// the saved bookmark stays without its question, and a page the issue lacks leaves the start
// as it is; a page that is not a number is refused.
TEST(ReadingE2E, NamedPageOpensAtOnceAndKeepsTheBookmark)
{
    ReaderRun r = e2e::PrepareRun("named_page");
    e2e::RunPrepared(r, "named_page_mark");
    ASSERT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    e2e::RunPrepared(r, "named_page", "--page=7");
    EXPECT_EQ(r.ExitCode, 125) << Read(r.Dir / "out.txt");
    Check(r, {{"n01.json", "CurrentPage", "7"}, {"n01.json", "Bookmark", "4"}, {"n02.json", "CurrentPage", "8"}});

    for (const char* page : {"--page=-1", "--page=0", "--page=1000"}) {
        e2e::RunPrepared(r, "named_page", page);
        EXPECT_EQ(Field(r, "n01.json", "CurrentPage"), std::string(page).substr(7)) << page;
    }
    e2e::RunPrepared(r, "named_page", "--page=500");   // the test issue ends at page 21
    EXPECT_TRUE(Read(r.Dir / "named.png") == Read(fs::path(SOURCE_DIR) / "tests/golden/testissue/vga/title.png"));
    e2e::RunPrepared(r, "named_page", "--page=seven");
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(Read(r.Dir / "out.txt").find("option --page takes a page number"), std::string::npos);
}
