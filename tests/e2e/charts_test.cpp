// Scripted headless runs over the figure pages of the sample issue: the comparison
// board, the labelled diagram with its item grid, the index panel that waits for a key,
// the flags and the enlarged view's four quarters on the last page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_run.h"

namespace fs = std::filesystem;

namespace {

using e2e::Slurp;

// Runs the figure round over the run's own issue copy.
e2e::ReaderRun RunCharts(const std::string& name, const std::string& options)
{
    e2e::ReaderRun r = e2e::PrepareRun(name);
    e2e::RunPrepared(r, "charts", options);
    return r;
}

std::string Value(const fs::path& dir, const std::string& file, const std::string& key)
{
    return e2e::JsonField(dir / file, key);
}

TEST(ChartsE2E, FigurePagesAndTheEnlargedQuarters)
{
    const e2e::ReaderRun r = RunCharts("charts_vga", "");
    const fs::path& dir = r.Dir;
    ASSERT_EQ(r.ExitCode, 0) << Slurp(dir / "out.txt");
    struct Expect {
        const char* File;
        const char* Key;
        const char* Value;
    };
    const Expect expects[] = {
        {"c01.json", "CurrentPage", "18"},     {"c01.json", "PageZoomable", "false"},
        {"c02.json", "CurrentPage", "20"},     {"c02.json", "HotSpotKind", "8"},
        {"c02.json", "LinkTotal", "39"},       {"c02.json", "LinkSelected", "1"},
        {"c03.json", "LinkSelected", "21"},    // Right: the item beside it in the right column
        {"c04.json", "CurrentPage", "19"},     {"c04.json", "PageInterrupted", "false"},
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
        const e2e::ReaderRun r = RunCharts(std::string("charts_") + adapter, std::string("--adapter=") + adapter);
        const fs::path& dir = r.Dir;
        ASSERT_EQ(r.ExitCode, 0) << adapter << Slurp(dir / "out.txt");
        EXPECT_EQ(Value(dir, "c02.json", "LinkTotal"), "39") << adapter;
        EXPECT_EQ(Value(dir, "c04.json", "CurrentPage"), "19") << adapter;
        EXPECT_EQ(Value(dir, "c08.json", "ZoomColumn"), "2") << adapter;
        EXPECT_EQ(Value(dir, "c08.json", "ZoomFirstLine"), "11") << adapter;
        EXPECT_NE(Value(dir, "c08.json", "EnlargedRows"), "0") << adapter;
    }
}

}  // namespace
