// Headless runs over a library of issues: the sample issue, a copy of it rebuilt under
// code 22 with a word of its own, and the second sample issue when it is built. The
// shelf's state, its keys, the notes kept apart per issue, the search over every issue,
// taking an issue off the shelf and dropping one on the reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e_run.h"

namespace fs = std::filesystem;

namespace {

using e2e::JsonField;
using e2e::Slurp;

// Copies a built issue, without the settings and notes a person may have left in it.
void CopyIssue(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        const std::string file = entry.path().filename().string();
        if (file.size() >= 4 && file.substr(file.size() - 4) == ".cfg") continue;
        if (file[0] == 'n' && file.find(".idx") != std::string::npos) continue;
        if (file[0] == 'n' && file.find(".txt") != std::string::npos) continue;
        fs::copy(entry.path(), to / file, fs::copy_options::recursive);
    }
}

void Replace(const fs::path& file, const std::string& from, const std::string& to)
{
    std::string text = Slurp(file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary) << text;
}

// The sample issue's source rebuilt under another code, its editorial counting `count`
// issues, with the sample's music beside it.
void BuildVariant(const fs::path& work, const std::string& code, const std::string& count, const fs::path& out)
{
    const fs::path src = work / ("src" + code);
    fs::remove_all(src);
    fs::copy(fs::path(SOURCE_DIR) / "issue", src, fs::copy_options::recursive);
    Replace(src / "manifest.txt", "code 20", "code " + code);
    Replace(src / "mensajes.txt", "cultura - número 20", "cultura - número " + code);
    Replace(src / "seccion02.txt", "Cumplimos veinte números.", "Cumplimos " + count + " números.");
    fs::create_directories(out);
    const std::string cmd = "'" BUILD_DIR "/cpz' build '" + src.string() + "' '" + out.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const auto& entry : fs::directory_iterator(fs::path(BUILD_DIR) / "issue"))
        if (entry.path().extension() == ".mod") fs::copy(entry.path(), out / entry.path().filename());
}

struct Library {
    fs::path Dir;    // the run's directory: scripts, evidence, the data directory
    fs::path Lib;    // the library folder
    bool HasIssue21 = false;
};

// a-20: the sample; b-22: the variant with "veintidós"; c-21: the second sample if built.
Library MakeLibrary(const std::string& name)
{
    Library l;
    l.Dir = fs::temp_directory_path() / ("reader_shelf_" + name + "_" + std::to_string(getpid()));
    l.Lib = l.Dir / "lib";
    fs::remove_all(l.Dir);
    fs::create_directories(l.Lib);
    CopyIssue(fs::path(BUILD_DIR) / "issue", l.Lib / "a-20");
    BuildVariant(l.Dir, "22", "veintidós", l.Lib / "b-22");
    const fs::path issue21 = fs::path(BUILD_DIR) / "issue21";
    l.HasIssue21 = fs::exists(issue21 / "20.cpz");
    if (l.HasIssue21) CopyIssue(issue21, l.Lib / "c-21");
    return l;
}

// Runs the reader headless on the library (or on `paths`, when given) with the script's
// lines; the data directory is the run's own.
int RunOn(const Library& l, const std::string& script, const std::string& paths = "", const std::string& options = "")
{
    std::ofstream(l.Dir / "script.txt") << script;
    const std::string where = paths.empty() ? "--library='" + l.Lib.string() + "'" : paths;
    const std::string cmd = "cd '" + l.Dir.string() + "' && XDG_DATA_HOME='" + (l.Dir / "data").string() + "' '" +
                            BUILD_DIR + "/reader' --headless --script=script.txt " + where + " " + options +
                            " >out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Entry {
    std::string Code, Title, PageLeft, HasNotes;
};

// The state's "Shelf" array.
std::vector<Entry> ShelfOf(const fs::path& file)
{
    const std::string json = Slurp(file);
    std::vector<Entry> shelf;
    const size_t from = json.find("\"Shelf\":[");
    const size_t to = json.find(']', from);
    if (from == std::string::npos || to == std::string::npos) return shelf;
    const std::string list = json.substr(from, to - from);
    const std::regex entry("\\{\"Code\":\"([^\"]*)\",\"Title\":\"([^\"]*)\",\"PageLeft\":(-?[0-9]+),\"HasNotes\":(true|false)\\}");
    for (std::sregex_iterator i(list.begin(), list.end(), entry), end; i != end; ++i)
        shelf.push_back({(*i)[1], (*i)[2], (*i)[3], (*i)[4]});
    return shelf;
}

std::vector<std::string> CodesOf(const fs::path& file)
{
    std::vector<std::string> codes;
    for (const Entry& e : ShelfOf(file)) codes.push_back(e.Code);
    return codes;
}

std::vector<std::string> Codes(const Library& l, std::vector<std::string> codes)
{
    if (!l.HasIssue21) codes.erase(std::remove(codes.begin(), codes.end(), "21"), codes.end());
    return codes;
}

// Opening an issue: its sound set-up (no sound) and title screen, then its first page. The
// copies rebuilt under another code keep the sample's music, which is no title music of
// theirs, so they have no sound set-up.
const char OpenIssueKeys[] = "key Enter\nkey Esc\nwait 0.5\nkey Enter\nwait 0.1\nkey Home\nwait 0.2\n";
const char OpenVariantKeys[] = "key Enter\nwait 0.5\nkey Enter\nwait 0.1\nkey Home\nwait 0.2\n";
// Leaving it: Esc to its title screen, Esc back to the shelf.
const char LeaveIssueKeys[] = "key Esc\nwait 0.2\nkey Esc\nwait 0.2\n";

TEST(ShelfE2E, TheLibraryShelvesItsIssuesInTheOrderTheyCameAndSortsByCode)
{
    const Library l = MakeLibrary("order");
    const int code = RunOn(l, "state s0.json\nshot s0.png\nkey Right\nstate s1.json\nkey End\nstate s2.json\n"
                            "key Home\nstate s3.json\nkey o\nstate s4.json\nkey o\nstate s5.json\nkey Esc\n");
    ASSERT_EQ(code, 0) << Slurp(l.Dir / "out.txt");
    const std::vector<Entry> shelf = ShelfOf(l.Dir / "s0.json");
    EXPECT_EQ(CodesOf(l.Dir / "s0.json"), Codes(l, {"20", "22", "21"}));
    ASSERT_GE(shelf.size(), 2u);
    EXPECT_EQ(shelf[1].Title, "PANTALLA, revista de informática y cultura - número 22");
    for (const Entry& e : shelf) {
        EXPECT_EQ(e.PageLeft, "-1") << e.Code;
        EXPECT_EQ(e.HasNotes, "false") << e.Code;
    }
    EXPECT_EQ(JsonField(l.Dir / "s0.json", "IssueCode"), "\"\"");
    struct Step {
        const char* File;
        int Choice;
    } steps[] = {{"s0.json", 0}, {"s1.json", 1}, {"s2.json", int(shelf.size()) - 1}, {"s3.json", 0}};
    for (const Step& s : steps) EXPECT_EQ(JsonField(l.Dir / s.File, "ShelfChoice"), std::to_string(s.Choice)) << s.File;
    EXPECT_EQ(CodesOf(l.Dir / "s4.json"), Codes(l, {"20", "21", "22"}));
    EXPECT_EQ(CodesOf(l.Dir / "s5.json"), Codes(l, {"20", "22", "21"}));
    EXPECT_TRUE(fs::exists(l.Dir / "s0.png"));
    // A click on the second card (the shelf's second of three columns) opens that issue.
    ASSERT_EQ(RunOn(l, "click 320 60\nwait 0.5\nkey Enter\nwait 0.2\nstate c1.json\n" + std::string(LeaveIssueKeys) +
                           "state c2.json\nkey Esc\n"), 0)
        << Slurp(l.Dir / "out.txt");
    EXPECT_EQ(JsonField(l.Dir / "c1.json", "IssueCode"), "\"22\"");
    EXPECT_EQ(JsonField(l.Dir / "c2.json", "ShelfChoice"), "1");
}

TEST(ShelfE2E, ANoteWrittenInOneIssueIsAbsentFromTheOther)
{
    const Library l = MakeLibrary("notes");
    const std::string script = std::string("key Right\n") + OpenVariantKeys + "key F5\nwait 0.2\ntext Solo en el 22\nkey F5\n"
                               "wait 0.2\nstate n1.json\n" + LeaveIssueKeys + "state n2.json\nkey Left\n" + OpenIssueKeys +
                               "state n3.json\n" + LeaveIssueKeys + "state n4.json\nkey Esc\n";
    ASSERT_EQ(RunOn(l, script), 0) << Slurp(l.Dir / "out.txt");
    EXPECT_EQ(JsonField(l.Dir / "n1.json", "IssueCode"), "\"22\"");
    EXPECT_EQ(JsonField(l.Dir / "n1.json", "NoteSign"), "true");
    // Back on the shelf: the issue left knows its page and its note.
    EXPECT_EQ(JsonField(l.Dir / "n2.json", "IssueCode"), "\"\"");
    const std::vector<Entry> shelf = ShelfOf(l.Dir / "n2.json");
    ASSERT_GE(shelf.size(), 2u);
    EXPECT_EQ(shelf[0].HasNotes, "false");
    EXPECT_EQ(shelf[1].HasNotes, "true");
    EXPECT_EQ(shelf[1].PageLeft, "1");
    // The first issue's page 1 has no note.
    EXPECT_EQ(JsonField(l.Dir / "n3.json", "IssueCode"), "\"20\"");
    EXPECT_EQ(JsonField(l.Dir / "n3.json", "CurrentPage"), "1");
    EXPECT_EQ(JsonField(l.Dir / "n3.json", "NoteSign"), "false");
    EXPECT_TRUE(fs::exists(l.Lib / "b-22" / "n22-1.txt"));
    EXPECT_FALSE(fs::exists(l.Lib / "a-20" / "n20-1.txt"));
    EXPECT_EQ(ShelfOf(l.Dir / "n4.json")[0].PageLeft, "1");
}

TEST(ShelfE2E, AnIssueOpenedAgainFromTheShelfOpensAtThePageItWasLeftAt)
{
    const Library l = MakeLibrary("resume");
    const std::string script = std::string("key Right\n") + OpenVariantKeys + "key PgDn\nwait 0.2\nkey PgDn\nwait 0.2\n" +
                               "state r1.json\n" + LeaveIssueKeys + "state r2.json\nkey Enter\nwait 0.5\n" +
                               "key Enter\nwait 0.2\nstate r3.json\n" + LeaveIssueKeys + "key Esc\n";
    ASSERT_EQ(RunOn(l, script), 0) << Slurp(l.Dir / "out.txt");
    const std::string page = JsonField(l.Dir / "r1.json", "CurrentPage");
    EXPECT_NE(page, "1");
    const std::vector<Entry> shelf = ShelfOf(l.Dir / "r2.json");
    ASSERT_GE(shelf.size(), 2u);
    EXPECT_EQ(shelf[1].PageLeft, page);
    EXPECT_EQ(shelf[0].PageLeft, "-1");
    EXPECT_EQ(JsonField(l.Dir / "r3.json", "IssueCode"), "\"22\"");
    EXPECT_EQ(JsonField(l.Dir / "r3.json", "CurrentPage"), page);
}

TEST(ShelfE2E, ASearchOverEveryIssueFindsAWordOnlyOneHasAndOpensItsPageMarked)
{
    const Library l = MakeLibrary("search");
    // Home picks the first hit and End the last: with a hit in the other issue too, the
    // one opened would be that issue.
    const std::string script = "key F2\ntext veintidós\nkey Enter\nshot hits.png\nkey Home\nkey Enter\nwait 0.5\n"
                               "state h1.json\nshot h1.png\n" + std::string(LeaveIssueKeys) +
                               "key F2\ntext VEINTE\nkey Enter\nkey End\nkey Enter\nkey Esc\nwait 0.5\nstate h2.json\n" +
                               LeaveIssueKeys + "key F2\ntext zzzz\nkey Enter\nkey Space\nstate h3.json\nkey Esc\n";
    ASSERT_EQ(RunOn(l, script), 0) << Slurp(l.Dir / "out.txt");
    struct Expect {
        const char* File;
        const char* Code;
        const char* Length;
    } expects[] = {{"h1.json", "\"22\"", "9"}, {"h2.json", "\"20\"", "6"}};
    for (const Expect& e : expects) {
        EXPECT_EQ(JsonField(l.Dir / e.File, "IssueCode"), e.Code) << e.File;
        EXPECT_EQ(JsonField(l.Dir / e.File, "CurrentPage"), "1") << e.File;
        EXPECT_EQ(JsonField(l.Dir / e.File, "SearchHitLength"), e.Length) << e.File;
        EXPECT_NE(JsonField(l.Dir / e.File, "SearchHitPos"), "0") << e.File;
    }
    // A text no issue has leaves the shelf as it was.
    EXPECT_EQ(JsonField(l.Dir / "h3.json", "IssueCode"), "\"\"");
    EXPECT_TRUE(fs::exists(l.Dir / "hits.png"));
}

TEST(ShelfE2E, AnIssueTakenOffTheShelfKeepsItsFilesAndStaysOff)
{
    Library l = MakeLibrary("takeoff");
    // Two stay after one is taken off, so the shelf still comes first.
    BuildVariant(l.Dir, "23", "veintitrés", l.Lib / "d-23");
    ASSERT_EQ(RunOn(l, "key Right\nkey Del\nkey n\nstate t0.json\nkey Del\nkey s\nstate t1.json\nkey Esc\n"), 0)
        << Slurp(l.Dir / "out.txt");
    EXPECT_EQ(CodesOf(l.Dir / "t0.json"), Codes(l, {"20", "22", "21", "23"}));
    EXPECT_EQ(CodesOf(l.Dir / "t1.json"), Codes(l, {"20", "21", "23"}));
    EXPECT_TRUE(fs::exists(l.Lib / "b-22" / "20.cpz"));
    ASSERT_EQ(RunOn(l, "state t2.json\nkey Esc\n"), 0) << Slurp(l.Dir / "out.txt");
    EXPECT_EQ(CodesOf(l.Dir / "t2.json"), Codes(l, {"20", "21", "23"}));
}

TEST(ShelfE2E, ADroppedArchiveOpensAndJoinsTheLibrary)
{
    const Library l = MakeLibrary("drop");
    if (l.HasIssue21) fs::remove_all(l.Lib / "c-21");
    // An archive of a name of its own, its music beside it.
    BuildVariant(l.Dir, "23", "veintitrés", l.Dir / "built23");
    fs::create_directories(l.Dir / "elsewhere");
    fs::copy(l.Dir / "built23" / "20.cpz", l.Dir / "elsewhere" / "revista-23.cpz");
    for (const auto& entry : fs::directory_iterator(l.Dir / "built23"))
        if (entry.path().extension() == ".mod") fs::copy(entry.path(), l.Dir / "elsewhere" / entry.path().filename());
    const std::string script = "drop elsewhere/revista-23.cpz\nwait 0.5\nkey Enter\nwait 0.1\nkey Home\n"
                               "wait 0.2\nstate d1.json\nshot d1.png\n" + std::string(LeaveIssueKeys) + "state d2.json\n"
                               "key Home\n" + OpenIssueKeys + "drop elsewhere\nwait 0.5\nkey Enter\nwait 0.2\n"
                               "state d3.json\n" + LeaveIssueKeys + "key Esc\n";
    ASSERT_EQ(RunOn(l, script), 0) << Slurp(l.Dir / "out.txt");
    EXPECT_EQ(JsonField(l.Dir / "d1.json", "IssueCode"), "\"23\"");
    EXPECT_EQ(JsonField(l.Dir / "d1.json", "CurrentPage"), "1");
    EXPECT_EQ(CodesOf(l.Dir / "d2.json"), (std::vector<std::string>{"20", "22", "23"}));
    // A folder dropped on a page of another issue opens in its place, once on the shelf.
    EXPECT_EQ(JsonField(l.Dir / "d3.json", "IssueCode"), "\"23\"");
    EXPECT_EQ(Slurp(l.Lib / "shelf.txt").find("elsewhere/revista-23.cpz") != std::string::npos, true);
    ASSERT_EQ(RunOn(l, "state d4.json\nkey Esc\n"), 0) << Slurp(l.Dir / "out.txt");
    EXPECT_EQ(CodesOf(l.Dir / "d4.json"), (std::vector<std::string>{"20", "22", "23"}));
}

TEST(ShelfE2E, OneIssueOnTheCommandLineOpensAtOnceAndSeveralBringTheShelf)
{
    const Library l = MakeLibrary("paths");
    const std::string a = "'" + (l.Lib / "a-20").string() + "'", b = "'" + (l.Lib / "b-22").string() + "'";
    // One issue: its title screen comes first, as without the shelf.
    ASSERT_EQ(RunOn(l, "wait 0.5\nkey Enter\nwait 0.2\nstate p1.json\nkey Esc\nkey Esc\n", b), 0)
        << Slurp(l.Dir / "out.txt");
    EXPECT_EQ(JsonField(l.Dir / "p1.json", "IssueCode"), "\"22\"");
    EXPECT_EQ(CodesOf(l.Dir / "p1.json"), (std::vector<std::string>{"22"}));
    // Two, in the order given; a folder of issues gives each of them.
    ASSERT_EQ(RunOn(l, "state p2.json\nkey Esc\n", b + " " + a), 0) << Slurp(l.Dir / "out.txt");
    EXPECT_EQ(CodesOf(l.Dir / "p2.json"), (std::vector<std::string>{"22", "20"}));
    ASSERT_EQ(RunOn(l, "state p3.json\nkey Esc\n", "'" + l.Lib.string() + "'"), 0) << Slurp(l.Dir / "out.txt");
    EXPECT_EQ(CodesOf(l.Dir / "p3.json"), Codes(l, {"20", "22", "21"}));
    // A path that names nothing is refused before anything starts.
    EXPECT_EQ(RunOn(l, "key Esc\n", "'" + (l.Dir / "missing/issue").string() + "'"), 2);
    EXPECT_NE(Slurp(l.Dir / "out.txt").find("no such file or directory"), std::string::npos);
}

}  // namespace
