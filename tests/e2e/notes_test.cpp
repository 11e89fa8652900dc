// Scripted headless runs over a copy of the sample issue: a note written, seen again and
// deleted; colours changed in the colour dialog and found in the settings file after the
// reader has ended.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "e2e_run.h"

namespace fs = std::filesystem;

namespace {

using e2e::JsonField;
using e2e::Slurp;

int Word(const std::string& file, int k)
{
    return int16_t(uint8_t(file[size_t(2 * k)]) | uint8_t(file[size_t(2 * k + 1)]) << 8);
}

TEST(NotesE2E, ANoteIsWrittenSeenAgainAndDeleted)
{
    e2e::ReaderRun r = e2e::RunScript("notes");
    EXPECT_EQ(r.ExitCode, 0) << Slurp(r.Dir / "out.txt");
    struct Expect {
        const char* File;
        const char* Page;
        const char* Sign;
    } expects[] = {
        {"n01.json", "1", "false"},   // page 1 before the note
        {"n02.json", "1", "true"},    // saved with F5
        {"n03.json", "2", "false"},   // the next page has none
        {"n04.json", "1", "true"},    // back on page 1
        {"n05.json", "1", "false"},   // deleted with Shift+F5
    };
    for (const Expect& e : expects) {
        EXPECT_EQ(JsonField(r.Dir / e.File, "CurrentPage"), e.Page) << e.File;
        EXPECT_EQ(JsonField(r.Dir / e.File, "NoteSign"), e.Sign) << e.File;
    }
    EXPECT_FALSE(fs::exists(r.Issue / "n20-1.txt"));
    EXPECT_EQ(Slurp(r.Issue / "n20.idx"), std::string(128, '\0'));
    EXPECT_TRUE(fs::exists(r.Dir / "sign.png"));
}

TEST(NotesE2E, ColoursChangedInTheDialogAreSavedAtTheEnd)
{
    e2e::ReaderRun r = e2e::RunScript("colours");
    EXPECT_EQ(r.ExitCode, 0) << Slurp(r.Dir / "out.txt");
    EXPECT_EQ(JsonField(r.Dir / "c01.json", "CurrentPage"), "5");
    const std::string file = Slurp(r.Issue / "20.cfg");
    ASSERT_EQ(file.size(), 294u);
    EXPECT_EQ(Word(file, 0), -100);
    // Tint 1 (page 5): preset 2 by mouse, paper red and ink blue one step up.
    const int tint1[6] = {0, 0, 21, 29, 48, 46};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Word(file, 7 + k), tint1[k]) << k;
    EXPECT_EQ(Word(file, 1 + 3), 45);   // tint 0 untouched
}

}  // namespace
