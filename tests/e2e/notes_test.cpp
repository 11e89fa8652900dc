// Scripted headless runs over a copy of the sample issue: a note written, seen again and
// deleted; colours changed in the colour dialog and found in the settings file after the
// reader has ended.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct NotesRun {
    int ExitCode = -1;
    fs::path Dir;     // where the script's evidence goes
    fs::path Issue;   // the issue copy the reader writes into
};

NotesRun RunOnCopy(const std::string& name)
{
    NotesRun r;
    r.Dir = fs::temp_directory_path() / ("notes_e2e_" + name);
    r.Issue = r.Dir / "issue";
    fs::remove_all(r.Dir);
    fs::create_directories(r.Dir);
    fs::copy(fs::path(BUILD_DIR) / "issue", r.Issue, fs::copy_options::recursive);
    // Other runs over the built issue leave their settings and notes there.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(r.Issue)) {
        const std::string name = entry.path().filename().string();
        if (name == "revista.cfg" || name.rfind("n20", 0) == 0)
            left.push_back(entry.path());
    }
    for (const fs::path& p : left)
        fs::remove(p);
    std::string cmd = "cd '" + r.Dir.string() + "' && '" + BUILD_DIR + "/reader' --headless --script='" + SOURCE_DIR +
                      "/tests/e2e/scripts/" + name + ".txt' --issue='" + r.Issue.string() + "' >out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string JsonField(const fs::path& file, const std::string& key)
{
    const std::string json = Slurp(file);
    size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos)
        return "?";
    at += key.size() + 3;
    return json.substr(at, json.find_first_of(",}", at) - at);
}

int Word(const std::string& file, int k)
{
    return int16_t(uint8_t(file[size_t(2 * k)]) | uint8_t(file[size_t(2 * k + 1)]) << 8);
}

TEST(NotesE2E, ANoteIsWrittenSeenAgainAndDeleted)
{
    NotesRun r = RunOnCopy("notes");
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
    NotesRun r = RunOnCopy("colours");
    EXPECT_EQ(r.ExitCode, 0) << Slurp(r.Dir / "out.txt");
    EXPECT_EQ(JsonField(r.Dir / "c01.json", "CurrentPage"), "4");
    const std::string file = Slurp(r.Issue / "revista.cfg");
    ASSERT_EQ(file.size(), 294u);
    EXPECT_EQ(Word(file, 0), -100);
    // Tint 1 (page 4): preset 2 by mouse, paper red and ink blue one step up.
    const int tint1[6] = {0, 0, 21, 29, 48, 46};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Word(file, 7 + k), tint1[k]) << k;
    EXPECT_EQ(Word(file, 1 + 3), 45);   // tint 0 untouched
}

}  // namespace
