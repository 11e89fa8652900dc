// Every walker of pages reads them through the tokenizer (store/pagetokens.h), so they all
// agree on where each token starts: the interpreter with its placement codes and the
// enlarged view, printing, the text file, the search, cpz text and, in the lines of text,
// the renderer, the width and the justification. Over every page of the three issues of the
// repository, and over random pages, each walker's trace is checked token by token.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../common/current_issue.h"
#include "../layout/page_fixture.h"
#include "../layout/picture_files.h"
#include "layout/interpreter.h"
#include "notes/search.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "print/printer.h"
#include "store/directory.h"
#include "store/issue.h"
#include "store/messages.h"
#include "store/pagetokens.h"
#include "store/sections.h"
#include "toolkit/graph.h"
#include "toolkit/input.h"
#include "toolkit/richtext.h"

namespace {

std::vector<std::pair<Walker, uint16_t>> Seen;

// The offsets `who` read while `work` ran, those in [from, to).
template <typename Work>
std::vector<uint16_t> Trace(Walker who, uint32_t from, uint32_t to, Work work)
{
    Seen.clear();
    TokenRead = [](Walker w, uint16_t start) { Seen.push_back({w, start}); };
    work();
    TokenRead = nullptr;
    std::vector<uint16_t> out;
    for (const auto& [w, start] : Seen)
        if (w == who && start >= from && start < to)
            out.push_back(start);
    return out;
}

std::vector<uint16_t> Starts(const std::vector<PageToken>& tokens, uint32_t to)
{
    std::vector<uint16_t> out;
    for (const PageToken& t : tokens)
        if (t.Start < to)
            out.push_back(t.Start);
    return out;
}

// The walk goes from token to token: each offset is where the token before it ends, or
// where the field a condition skips ends; it starts at the page's start.
void ExpectTokenByToken(const std::vector<uint16_t>& visits, const PageRange& r, const std::string& what)
{
    const PageBytes bytes = SectionBytes();
    uint16_t expected = r.Start;
    for (uint16_t at : visits) {
        if (at != expected) {
            ADD_FAILURE() << what << ": a token read at " << at << " where " << expected << " was due";
            return;
        }
        TokenCursor c = PageWalk(r.Start, r.End, Walker::Test);
        c.Pos = at;
        PageToken t;
        ASSERT_TRUE(NextToken(bytes, c, t)) << what << " at " << at;
        expected = t.End;
        if (t.Code == PageCode::Condition && std::find(visits.begin(), visits.end(), t.End) == visits.end()) {
            SkipField(bytes, c);
            expected = c.Pos;
        }
    }
    if (!visits.empty()) {
        EXPECT_GE(expected + 1u, r.End) << what << ": the walk ended at " << expected;
    }
}

std::vector<uint16_t> CpzTokens(const std::string& issue, int16_t page)
{
    const std::string out = std::filesystem::temp_directory_path().string() + "/walkers_" + std::to_string(::getpid());
    const std::string command =
        std::string(BUILD_DIR) + "/cpz text --tokens " + issue + " " + std::to_string(page) + " >" + out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out);
    std::vector<uint16_t> offsets;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            offsets.push_back(uint16_t(std::stoul(line.substr(0, line.find('\t')))));
    std::filesystem::remove(out);
    return offsets;
}

// A scratch file for the printed streams.
int OpenScratch()
{
    uint16_t error = 0;
    const int h = DosCreate("walkers.txt", false, &error);
    EXPECT_EQ(error, 0);
    return h;
}

void CloseScratch(int h)
{
    uint16_t error = 0;
    DosClose(h, &error);
}

// Every page walker over page p of the loaded issue, against the page's tokens.
void CheckPage(int16_t p, const std::string& issue, const std::string& what)
{
    const PageRange r = LoadPage(p);
    if (r.End <= r.Start + 1u)
        return;
    const PageBytes bytes = SectionBytes();
    const std::vector<PageToken> tokens = PageTokens(bytes, r.Start, r.End);
    const std::vector<uint16_t> all = Starts(tokens, r.End);
    const PageLayoutRecord& layout = CurrentIssue().Directory.PageLayout[LayoutForPage(p)];

    // The interpreter decides the conditions for this screen; with the enlarged view on it
    // walks the same way.
    for (bool zoom : {false, true}) {
        ZoomView = zoom;
        ZoomColumn = 1;
        ZoomFirstLine = 1;
        ClearDevice();
        PushKey({' ', 57});   // for the elements that wait for a key (no key leaves a page here)
        const std::vector<uint16_t> drawn = Trace(Walker::Interpreter, r.Start, r.End, [&] {
            InterpretPage(p, layout.ColumnChars, layout.Columns);
        });
        FlushKeys();
        ZoomView = false;
        ExpectTokenByToken(drawn, r, what + (zoom ? ", enlarged view" : ", interpreter"));
        LoadPage(p);
    }

    // The printed streams read every token before the page's last line feed.
    uint32_t last = r.End;
    while (last > r.Start && bytes[last - 1] != PageCode::LineFeed)
        --last;
    const uint32_t printable = last > r.Start ? last - 1 : r.Start;
    int h = OpenScratch();
    EXPECT_EQ(Trace(Walker::Printer, r.Start, printable, [&] { PrintPage(h, p); }), Starts(tokens, printable))
        << what << ", printer";
    EXPECT_EQ(Trace(Walker::TextFile, r.Start, printable, [&] { WritePageText(h, p); }), Starts(tokens, printable))
        << what << ", text file";
    CloseScratch(h);
    LoadPage(p);

    // The search reads every token of the section's pages.
    EXPECT_EQ(Trace(Walker::Search, r.Start, r.End, [] { FindInSection("\xFE\xFE\xFE\xFE", 0); }), all)
        << what << ", search";
    if (!issue.empty()) {
        EXPECT_EQ(CpzTokens(issue, p), all) << what << ", cpz text --tokens";
    }
}

// The renderer, the width and the justification over a line of text.
void CheckLine(const std::string& line, const std::string& what)
{
    std::vector<uint16_t> all;
    for (const LineToken& t : LineTokens(line))
        all.push_back(t.Start);
    SelectFont(0, 0, 0);
    EXPECT_EQ(Trace(Walker::Measure, 0, 0x10000, [&] { RichTextWidth(line); }), all) << what << ", width";
    SelectFont(0, 0, 0);
    EXPECT_EQ(Trace(Walker::Renderer, 0, 0x10000, [&] { DrawRichText(20, 100, line, 0, 0, 0); }), all)
        << what << ", renderer";
    SelectFont(2, 0, 0);
    const std::vector<uint16_t> justified =
        Trace(Walker::Justify, 0, 0x10000, [&] { DrawRichText(20, 100, line, 2, 32, 0); });
    EXPECT_EQ(justified, all) << what << ", justification";
}

// The lines of a page: the bytes between its line ends.
std::vector<std::string> LinesOf(const PageRange& r)
{
    const PageBytes bytes = SectionBytes();
    std::vector<std::string> lines(1);
    for (uint32_t i = r.Start; i < r.End; ++i) {
        const uint8_t b = bytes[i];
        if (b == PageCode::LineEnd)
            lines.emplace_back();
        else if (b != PageCode::LineFeed && lines.back().size() < 255)
            lines.back().push_back(char(b));
    }
    return lines;
}

class PageWalkers : public ::testing::TestWithParam<const char*> {
protected:
    std::filesystem::path Dir, Saved;
    void SetUp() override
    {
        namespace fs = std::filesystem;
        Dir = fs::temp_directory_path() / ("walkers_" + std::string(GetParam()) + "_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        for (const auto& entry : fs::directory_iterator(fs::path(BUILD_DIR) / GetParam()))
            if (entry.path().extension() != ".cfg")
                fs::copy(entry.path(), Dir / entry.path().filename());
        Saved = fs::current_path();
        fs::current_path(Dir);
        SetDosRoot(Dir.string());
        StartScreen(AdapterKind::Vga, VgaMed);
        std::ifstream in("20.cpz", std::ios::binary);
        std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(archive.size(), 2000u);
        UseDirectory(archive.data() + archive.size() - 2000, 2000);
        ResetSections();
        LoadMessageCatalogue(CurrentIssue());
    }
    void TearDown() override
    {
        StopScreen();
        std::filesystem::current_path(Saved);
        std::filesystem::remove_all(Dir);
    }
};

TEST_P(PageWalkers, AgreeOnEveryPageOfTheIssue)
{
    int pages = 0;
    for (int p = -2; p <= int(CurrentIssue().Directory.LastPage); ++p) {
        const std::string what = std::string(GetParam()) + " page " + std::to_string(p);
        CheckPage(int16_t(p), Dir.string(), what);
        const PageRange r = LoadPage(int16_t(p));
        for (const std::string& line : LinesOf(r))
            CheckLine(line, what);
        ++pages;
    }
    EXPECT_GE(pages, 13);   // the issue was read: the smallest, issue 21, has pages -2 to 10
}

INSTANTIATE_TEST_SUITE_P(EveryIssue, PageWalkers, ::testing::Values("issue", "issue21", "testissue"));

// Random pages: every byte but the picture codes (whose files a random name would not
// find), with line ends here and there so that lines and headings end.
TEST(PageWalkersRandom, AgreeOnRandomBytes)
{
    StartScreen(AdapterKind::Vga, VgaMed);
    UseMessages({"Revista", "x"});
    UsePictureFiles({"20"});
    std::mt19937 random(20);
    for (int n = 0; n < 150; ++n) {
        std::string body;
        const size_t size = 50 + random() % 400;
        while (body.size() < size) {
            uint8_t b = uint8_t(random());
            if (b == PageCode::Picture || b == PageCode::PictureAt)
                continue;
            if (random() % 40 == 0)
                body += "\r\n";
            else
                body.push_back(char(b));
        }
        UsePages({PageText(""), PageText(""), PageText(""), body + "\r\n", PageText("fin")});
        const std::string what = "random page " + std::to_string(n);
        CheckPage(1, "", what);
        for (const std::string& line : LinesOf(LoadPage(1)))
            CheckLine(line, what);
        std::string run;
        for (int i = 0; i < 60; ++i)
            run.push_back(char(random()));
        CheckLine(run, what + " (a random line)");
    }
    DropPictureFiles();
    StopScreen();
}

}  // namespace
