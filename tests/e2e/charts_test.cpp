// Scripted headless runs over the figure pages of the sample issue: the comparison
// board, the labelled diagram with its item grid, the index panel that waits for a key,
// the flags and the enlarged view's four quarters on the last page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a script in a fresh directory; the exit code.
int RunCharts(const fs::path& dir, const std::string& options)
{
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cmd = "cd '" + dir.string() + "' && '" + BUILD_DIR + "/reader' --headless --script='" +
                            SOURCE_DIR + "/tests/e2e/scripts/charts.txt' --issue='" + BUILD_DIR + "/issue' " +
                            options + " >out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Value(const fs::path& dir, const std::string& file, const std::string& key)
{
    const std::string json = ReadAll(dir / file);
    size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos)
        return "?";
    at += key.size() + 3;
    return json.substr(at, json.find_first_of(",}", at) - at);
}

TEST(ChartsE2E, FigurePagesAndTheEnlargedQuarters)
{
    const fs::path dir = fs::temp_directory_path() / "charts_e2e_vga";
    ASSERT_EQ(RunCharts(dir, ""), 0) << ReadAll(dir / "out.txt");
    struct Expect {
        const char* File;
        const char* Key;
        const char* Value;
    };
    const Expect expects[] = {
        {"c01.json", "CurrentPage", "18"},     {"c01.json", "PageZoomable", "false"},
        {"c02.json", "CurrentPage", "19"},     {"c02.json", "HotSpotKind", "8"},
        {"c02.json", "LinkTotal", "39"},       {"c02.json", "LinkSelected", "1"},
        {"c03.json", "LinkSelected", "21"},    // Right: the item beside it in the right column
        {"c04.json", "CurrentPage", "20"},     {"c04.json", "PageInterrupted", "false"},
        {"c05.json", "CurrentPage", "21"},     {"c05.json", "ZoomView", "true"},
        {"c05.json", "ZoomColumn", "1"},       {"c05.json", "ZoomFirstLine", "1"},
        {"c05.json", "EnlargedFirstLine", "1"}, {"c05.json", "EnlargedLastLine", "10"},
        {"c06.json", "ZoomColumn", "2"},       {"c06.json", "ZoomFirstLine", "1"},
        {"c06.json", "EnlargedFirstLine", "1"}, {"c06.json", "EnlargedLastLine", "10"},
        {"c07.json", "ZoomColumn", "1"},       {"c07.json", "ZoomFirstLine", "11"},
        {"c07.json", "EnlargedFirstLine", "11"}, {"c07.json", "EnlargedLastLine", "17"},
        {"c08.json", "ZoomColumn", "2"},       {"c08.json", "ZoomFirstLine", "11"},
        {"c08.json", "EnlargedFirstLine", "11"}, {"c08.json", "EnlargedLastLine", "13"},
        {"c09.json", "CurrentPage", "21"},     {"c09.json", "ZoomColumn", "2"},
        {"c09.json", "ZoomFirstLine", "11"},
        {"c10.json", "ZoomView", "false"},     {"c10.json", "EnlargedRows", "0"},
    };
    for (const Expect& e : expects)
        EXPECT_EQ(Value(dir, e.File, e.Key), e.Value) << e.File << " " << e.Key;
    // Every quarter draws lines of its own.
    for (const char* f : {"c05.json", "c06.json", "c07.json", "c08.json"})
        EXPECT_NE(Value(dir, f, "EnlargedRows"), "0") << f;
    for (const char* shot : {"board.png", "diagram.png", "note.png", "panel.png", "flags.png", "quarter1.png",
                             "quarter2.png", "quarter3.png", "quarter4.png"})
        EXPECT_TRUE(fs::exists(dir / shot)) << shot;
}

TEST(ChartsE2E, SameRoundOnTwoColourScreens)
{
    for (const char* adapter : {"cga", "hercules"}) {
        const fs::path dir = fs::temp_directory_path() / (std::string("charts_e2e_") + adapter);
        ASSERT_EQ(RunCharts(dir, std::string("--adapter=") + adapter), 0) << adapter << ReadAll(dir / "out.txt");
        EXPECT_EQ(Value(dir, "c02.json", "LinkTotal"), "39") << adapter;
        EXPECT_EQ(Value(dir, "c04.json", "CurrentPage"), "20") << adapter;
        EXPECT_EQ(Value(dir, "c08.json", "ZoomColumn"), "2") << adapter;
        EXPECT_EQ(Value(dir, "c08.json", "ZoomFirstLine"), "11") << adapter;
        EXPECT_NE(Value(dir, "c08.json", "EnlargedRows"), "0") << adapter;
    }
}

}  // namespace
