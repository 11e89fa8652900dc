// Scripted headless runs of the reader over the sample issue: paging, jumps, the
// bookmark, links and the history, the lists, the enlarged view's quarters, help,
// suspend prompt, time-out and the resume question. Each run is checked through the
// state files it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct ScriptRun {
    int ExitCode = -1;
    fs::path Dir;
};

ScriptRun RunScript(const std::string& name, const std::string& options = "", const fs::path& issue = fs::path(BUILD_DIR) / "issue")
{
    ScriptRun r;
    r.Dir = fs::temp_directory_path() / ("reading_e2e_" + name);
    fs::remove_all(r.Dir);
    fs::create_directories(r.Dir);
    std::string cmd = "cd '" + r.Dir.string() + "' && '" + BUILD_DIR + "/reader' --headless --script='" + SOURCE_DIR +
                      "/tests/e2e/scripts/" + name + ".txt' --issue='" + issue.string() + "' " + options +
                      " >out.txt 2>&1";
    int status = std::system(cmd.c_str());
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Read(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The value of a field of a flat JSON object, as its text.
std::string Field(const ScriptRun& r, const std::string& file, const std::string& key)
{
    std::string json = Read(r.Dir / file);
    size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos)
        return "?";
    at += key.size() + 3;
    size_t end = json.find_first_of(",}", at);
    return json.substr(at, end - at);
}

struct Expect {
    const char* File;
    const char* Key;
    const char* Value;
};

void Check(const ScriptRun& r, std::initializer_list<Expect> expects)
{
    for (const Expect& e : expects)
        EXPECT_EQ(Field(r, e.File, e.Key), e.Value) << e.File << " " << e.Key;
}

TEST(ReadingE2E, PagingJumpsAndBookmark)
{
    ScriptRun r = RunScript("navigation");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    Check(r, {
                 {"s01.json", "CurrentPage", "-1"},   // title screen left with Enter
                 {"s02.json", "CurrentPage", "-1"},   // PgUp does nothing on page -1
                 {"s03.json", "CurrentPage", "0"},    // PgDn: the contents page
                 {"s03.json", "HotSpotKind", "2"},
                 {"s03.json", "LinkTotal", "7"},
                 {"s04.json", "CurrentPage", "1"},
                 {"s05.json", "CurrentPage", "1"},    // Backspace does nothing on page 1
                 {"s06.json", "CurrentPage", "1"},    // ... and goes back from page 2
                 {"s07.json", "CurrentPage", "17"},   // End
                 {"s08.json", "CurrentPage", "1"},    // Home
                 {"s09.json", "CurrentPage", "0"},    // U
                 {"s10.json", "CurrentPage", "1"},    // D: jump list entry 1
                 {"s10.json", "JumpCursor", "1"},
                 {"s11.json", "CurrentPage", "1"},    // entries 2, 4, 5, then 1 again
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
    ScriptRun r = RunScript("links");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    Check(r, {
                 {"l01.json", "LinkSelected", "2"},    // Down on the contents page
                 {"l02.json", "CurrentPage", "2"},     // Enter follows the link
                 {"l02.json", "HistoryDepth", "1"},    // contents links keep no history
                 {"l03.json", "CurrentPage", "7"},
                 {"l03.json", "HotSpotKind", "9"},
                 {"l03.json", "LinkSelected", "5"},    // Tab four times
                 {"l04.json", "CurrentPage", "1000"},
                 {"l04.json", "HistoryDepth", "2"},
                 {"l05.json", "CurrentPage", "7"},     // Backspace back through the history
                 {"l05.json", "HistoryDepth", "1"},
                 {"l06.json", "CurrentPage", "1"},     // a click on the first contents link
                 {"l07.json", "HotSpotKind", "4"},     // I: the information list
                 {"l08.json", "QuitRequested", "false"},  // Esc closes it
                 {"l09.json", "CurrentFont", "7"},     // T, third font of the dialog
                 {"l09.json", "CurrentPage", "1"},
             });
}

TEST(ReadingE2E, EnlargedViewQuarters)
{
    ScriptRun r = RunScript("zoom");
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

TEST(ReadingE2E, HelpAndSuspendPrompt)
{
    ScriptRun r = RunScript("suspend");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    Check(r, {{"u01.json", "CurrentPage", "-2"}, {"u02.json", "CurrentPage", "1"}, {"u03.json", "CurrentPage", "1"}});
    EXPECT_TRUE(fs::exists(r.Dir / "prompt.png"));
}

TEST(ReadingE2E, TimeOutBringsTheTitleScreenBack)
{
    ScriptRun r = RunScript("timeout", "/DELAY=10");
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    Check(r, {{"t01.json", "QuitRequested", "false"}, {"t02.json", "QuitRequested", "true"},
              {"t03.json", "QuitRequested", "false"}, {"t03.json", "CurrentPage", "1"}});
}

TEST(ReadingE2E, ResumeQuestionWithAStoredBookmark)
{
    fs::path issue = fs::temp_directory_path() / "reading_e2e_issue";
    fs::remove_all(issue);
    fs::copy(fs::path(BUILD_DIR) / "issue", issue, fs::copy_options::recursive);
    std::ofstream(issue / "revista.cfg", std::ios::binary) << std::string("\x04\x00", 2);
    ScriptRun r = RunScript("resume", "", issue);
    EXPECT_EQ(r.ExitCode, 0) << Read(r.Dir / "out.txt");
    Check(r, {{"r01.json", "CurrentPage", "4"}, {"r01.json", "Bookmark", "4"}});
}

}  // namespace
