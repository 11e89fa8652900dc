// cpz search over the built issues (a word of one, a word of both, accents and case
// folded as the reader folds them, nothing found, which sample issue each hit is in) and cpz notes over note files made here,
// beside the issue and in the user's data folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../common/files.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "store/directory.h"
#include "store/issue.h"
#include "store/messages.h"

namespace {

namespace fs = std::filesystem;

// What one run of cpz gave: its exit code, or -1 if it did not end by itself (a signal, or a shell
// that could not be started), and the full text of both output streams.
struct CpzRun { int Code; std::string Out, Err; };

// Runs the built program through the shell and waits for it. `env` goes before the program as
// NAME=value, so it holds for that run alone. `args` reaches the shell as it is: the caller quotes
// words that need it, as the searches do with '...'.
CpzRun Cpz(const std::string& args, const std::string& env = "")
{
    // The process id keeps test programs running at the same time apart. Calls within one process
    // share the two file names, so they must follow one another, and each reads its files before
    // removing them.
    const std::string stem = fs::temp_directory_path().string() + "/cpz_sn_" + std::to_string(::getpid());
    const int status = std::system((env + " " + std::string(BUILD_DIR) + "/cpz " + args + " >" + stem + ".out 2>" + stem + ".err").c_str());
    CpzRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(stem + ".out"), ReadHostFile(stem + ".err")};
    fs::remove(stem + ".out");
    fs::remove(stem + ".err");
    return r;
}

const std::string Issue20 = std::string(BUILD_DIR) + "/issue", TestIssue = std::string(BUILD_DIR) + "/testissue";
const std::string Issue21 = std::string(BUILD_DIR) + "/issue21";

// Splits at '\n'. A newline at the very end adds no empty line, but empty lines inside are kept:
// "a\n\nb\n" gives "a", "" and "b". Empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        // Without this the last line, if it has no newline, would leave `end` at npos, and `end +
        // 1` would wrap to 0 and start the text over. With it `at` passes the size and the loop
        // ends.
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(at, end - at));
    }
    return out;
}

// Whether some hit line starts with "CODE PAGE: " of the issue and holds the text.
bool HasHit(const std::string& out, const std::string& holds)
{
    // rfind from position 0 can match only at the start, so this is a prefix test. A hit of
    // another issue never counts, even if it holds the text.
    for (const std::string& line : Lines(out))
        if (line.rfind("20 ", 0) == 0 && line.find(": ") != std::string::npos && line.find(holds) != std::string::npos)
            return true;
    return false;
}

TEST(CpzSearch, FindsWordsInTheIssuesThatHoldThem)
{
    struct Case { const char* Text; bool InIssue, InTest; const char* Shown; };
    const Case cases[] = {
        {"programadora", true, false, "programadora"},   // only the sample issue
        {"taller", false, true, "taller"},               // only the test issue
        {"revista", true, true, "revista"},              // both
        {"grafico", true, true, "gráfico"},              // accented word by its plain spelling
        {"GRÁFICO", true, true, "gráfico"},              // and by its upper case (no letter of code page 437)
        {"ENTREVISTA", true, true, "entrevista"},
        {"SEÑAL", true, true, "señal"},
    };
    // Exit code 0 means something was found and 1 that nothing was. Each word is in at least one
    // of the two issues, so the search over both must give 0.
    for (const Case& c : cases) {
        const CpzRun one = Cpz(std::string("search '") + c.Text + "' " + Issue20);
        EXPECT_EQ(one.Code, c.InIssue ? 0 : 1) << c.Text << one.Err;
        EXPECT_EQ(HasHit(one.Out, c.Shown), c.InIssue) << c.Text << "\n" << one.Out;
        const CpzRun both = Cpz(std::string("search '") + c.Text + "' " + Issue20 + " " + TestIssue);
        EXPECT_EQ(both.Code, 0) << c.Text << both.Err;
        // The output for two issues is as long as the two single outputs together: no heading,
        // separator or total may come between them, and no hit may be lost or doubled.
        EXPECT_EQ(both.Out.size(), one.Out.size() + Cpz(std::string("search '") + c.Text + "' " + TestIssue).Out.size()) << c.Text;
        EXPECT_EQ(both.Out.find('\r'), std::string::npos) << c.Text;
    }
}

// Over the two sample issues each hit names the issue it is in by its code, in the order the
// issues are given: a word of one issue only gives lines of that code alone.
TEST(CpzSearch, EachHitNamesItsSampleIssue)
{
    struct Case { const char* Text; bool In20, In21; };
    const Case cases[] = {
        {"Mandelbrot", false, true},
        {"TULIPAN", false, true},      // tulipán, folded
        {"programadora", true, false},
        {"ajedrez", true, false},
        {"revista", true, true},
    };
    for (const Case& c : cases) {
        const CpzRun r = Cpz(std::string("search '") + c.Text + "' " + Issue20 + " " + Issue21);
        EXPECT_EQ(r.Code, 0) << c.Text << r.Err;
        bool seen20 = false, seen21 = false, order = true;
        for (const std::string& line : Lines(r.Out)) {
            if (line.empty()) continue;
            // Three characters, so that the blank is compared too: a longer code beginning with 20
            // would not pass as "20 ".
            const std::string code = line.substr(0, 3);
            EXPECT_TRUE(code == "20 " || code == "21 ") << c.Text << ": " << line;
            seen20 = seen20 || code == "20 ";
            seen21 = seen21 || code == "21 ";
            // Turns false for good at the first line of issue 20 that comes after a line of issue
            // 21, the reverse of the command line.
            order = order && !(code == "20 " && seen21);
        }
        EXPECT_EQ(seen20, c.In20) << c.Text << "\n" << r.Out;
        EXPECT_EQ(seen21, c.In21) << c.Text << "\n" << r.Out;
        EXPECT_TRUE(order) << c.Text << "\n" << r.Out;
    }
}

TEST(CpzSearch, LinesAreTextWithoutCodesAndEveryLineHoldsTheHit)
{
    const CpzRun r = Cpz("search entrevista " + Issue20);
    ASSERT_EQ(r.Code, 0) << r.Err;
    for (const std::string& line : Lines(r.Out)) {
        if (line.empty()) continue;
        const size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos) << line;
        // The first ": " closes the code and page, so the word must be in the text itself.
        // Lowering byte by byte is enough because the word is plain ASCII; the cast keeps UTF-8
        // bytes from reaching tolower as negative values.
        std::string text = line.substr(colon + 2);
        for (char& ch : text) ch = char(std::tolower(uint8_t(ch)));
        EXPECT_NE(text.find("entrevista"), std::string::npos) << line;
        // Unsigned, so the bytes of UTF-8 letters count as 128 and above and pass; only control
        // codes are below 32.
        for (unsigned char ch : line) {
            EXPECT_GE(ch, 32) << line;
        }
    }
}

TEST(CpzSearch, NothingFoundAndBadCommandLines)
{
    EXPECT_EQ(Cpz("search zzqxw " + Issue20 + " " + TestIssue).Code, 1);
    EXPECT_EQ(Cpz("search zzqxw " + Issue20).Out, "");
    // Looks at the output and not at the exit code, since "ano" may be found inside other words.
    EXPECT_EQ(Cpz("search ano " + Issue20).Out.find("año"), std::string::npos);   // Ñ is a letter of its own
    // A command line that cannot be used (no issue, or an empty text) gives 2, apart from the 1 of
    // a search without hits or an issue that cannot be opened.
    EXPECT_EQ(Cpz("search revista").Code, 2);
    EXPECT_EQ(Cpz("search '' " + Issue20).Code, 2);
    const CpzRun missing = Cpz("search revista /nonexistent/issue");
    EXPECT_EQ(missing.Code, 1);
    EXPECT_FALSE(missing.Err.empty());
}

// The title of a page of the sample issue, read through the store.
std::string TitleOf(int16_t page)
{
    // The DOS root belongs to the whole test process and stays on the sample issue after the call.
    // The cpz runs are processes of their own and do not see it.
    SetDosRoot(Issue20);
    IssueError error;
    std::unique_ptr<Issue> issue = OpenIssue("", error);
    if (!issue) return "";
    std::string out;
    // From page to layout, and from layout to the number of its title message. Control codes are
    // dropped and the rest becomes UTF-8, as cpz prints it; blanks at the end are cut below.
    for (unsigned char c : GetMessage(*issue, int16_t(issue->Directory.PageLayout[LayoutForPage(issue->Directory, page)].TitleMessage)))
        if (c >= 32) AppendUtf8(out, c < 128 ? c : Cp437ToUnicode(c));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Each test gets its own copy of the sample issue, so notes can be written beside it without
// touching the built one, and an empty data folder that stands in for the user's, so that notes of
// whoever runs the tests cannot appear.
class CpzNotes : public ::testing::Test {
protected:
    fs::path Dir, IssueDir, Data;
    void SetUp() override
    {
        Dir = MakeScratchDir("cpznotes");
        IssueDir = Dir / "issue";
        Data = Dir / "data";
        fs::copy(Issue20, IssueDir, fs::copy_options::recursive);
        fs::create_directories(Data);
    }
    void TearDown() override { fs::remove_all(Dir); }
    // Writes one file per note and the index that lists them. The index starts empty on each call,
    // so it names only the pages of that call.
    static void WriteNotes(const fs::path& folder, const std::vector<std::pair<int, std::string>>& notes)
    {
        fs::create_directories(folder);
        // 128 bytes are 1024 bits, one per page, so pages must be within 0 and 1023.
        std::string index(128, '\0');
        for (const auto& [page, text] : notes) {
            // The highest bit of a byte is its lowest page: page 12 is byte 1, bit 0x80 >> 4 =
            // 0x08.
            index[size_t(page / 8)] = char(uint8_t(index[size_t(page / 8)]) | (0x80 >> (page % 8)));
            WriteHostFile(folder / ("n20-" + std::to_string(page) + ".txt"), text + "\x1A");
        }
        WriteHostFile(folder / "n20.idx", index);
    }
    // `more` is joined straight to the path, so it must begin with a blank.
    CpzRun Notes(const std::string& more = "") const
    {
        return Cpz("notes " + IssueDir.string() + more, "XDG_DATA_HOME=" + Data.string());
    }
};

TEST_F(CpzNotes, NotesBesideTheIssueWithPagesAndTitles)
{
    // "Línea" and "año" in code page 437; a hard blank (DBh) reads as a space.
    WriteNotes(IssueDir, {{3, "L\xA1nea uno\xDB\r\nel a\xA4o\r\n"}, {12, "otra nota\r\n"}});
    const CpzRun r = Notes();
    ASSERT_EQ(r.Code, 0) << r.Err;
    // With an empty title the searches below would no longer show that titles are printed.
    ASSERT_FALSE(TitleOf(3).empty());
    EXPECT_NE(r.Out.find("# Notes of issue 20"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("## Page 3: " + TitleOf(3) + "\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("## Page 12: " + TitleOf(12) + "\n"), std::string::npos) << r.Out;
    // The hard blank at the end of the first line is gone, CR LF has become a newline, and the
    // end-of-file byte 1Ah does not show before the closing fence.
    EXPECT_NE(r.Out.find("```text\nLínea uno\nel año\n```\n"), std::string::npos) << r.Out;
    EXPECT_LT(r.Out.find("## Page 3:"), r.Out.find("## Page 12:"));
    EXPECT_EQ(r.Out.find("No notes."), std::string::npos);

    const fs::path file = Dir / "notes.md";
    const CpzRun written = Notes(" -o " + file.string());
    ASSERT_EQ(written.Code, 0) << written.Err;
    EXPECT_EQ(written.Out, "");
    EXPECT_EQ(ReadHostFile(file), r.Out);
}

TEST_F(CpzNotes, NotesInTheDataFolderAndNone)
{
    // Run before any note exists: having none is a success, not an error.
    const CpzRun none = Notes();
    ASSERT_EQ(none.Code, 0) << none.Err;
    EXPECT_NE(none.Out.find("No notes."), std::string::npos) << none.Out;

    WriteNotes(Data / "reader" / "20", {{5, "guardada aparte\r\n"}});
    const CpzRun r = Notes();
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("## Page 5: " + TitleOf(5) + "\n\n```text\nguardada aparte\n```"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find((Data / "reader" / "20").string()), std::string::npos) << r.Out;
}

TEST_F(CpzNotes, NotesInTheIssuesOwnDataFolderAreFound)
{
    // Where the reader keeps the notes of a read-only copy of this issue.
    const std::string dos = IssueDataFolderOf("20", IssueDir.string());
    // Cuts three characters in front and one at the end, the drive root and the closing separator:
    // "X:\AB\" has 6 characters, and substr(3, 2) gives "AB".
    const fs::path own = Data / "reader" / dos.substr(3, dos.size() - 4);
    WriteNotes(own, {{7, "en su carpeta\r\n"}});
    const CpzRun r = Notes();
    ASSERT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("## Page 7: " + TitleOf(7) + "\n\n```text\nen su carpeta\n```"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("Notes kept in `" + own.string() + "`"), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("No notes."), std::string::npos) << r.Out;
}

TEST_F(CpzNotes, AnIndexedNoteWithoutItsFileIsSaidAndBadCommandLines)
{
    WriteNotes(IssueDir, {{4, "x\r\n"}});
    // The index still has the bit of page 4, so the page keeps its heading and the run still ends
    // with 0.
    fs::remove(IssueDir / "n20-4.txt");
    const CpzRun r = Notes();
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Out.find("## Page 4:"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("cannot be read"), std::string::npos) << r.Out;
    EXPECT_EQ(Cpz("notes").Code, 2);
    EXPECT_EQ(Cpz("notes " + IssueDir.string() + " -x f").Code, 2);
    EXPECT_EQ(Cpz("notes /nonexistent/issue").Code, 1);
}

}  // namespace
