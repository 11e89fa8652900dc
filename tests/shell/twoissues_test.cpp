// Two issues open in one run, each with its own code: neither sees the other's pages,
// messages, notes or settings, whichever was read last.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../common/files.h"
#include "../store/fixture.h"
#include "base/state.h"
#include "notes/storage.h"
#include "platform/dos.h"
#include "shell/navigator.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/issue.h"
#include "toolkit/screen.h"

namespace {

// An issue of code `code` whose pages, message 1 and section string say which it is, and
// whose message 79 names its settings file.
FixtureIssue IssueCoded(const std::string& code)
{
    FixtureIssue f;
    f.Code = code;
    std::string catalogue;
    for (int k = 1; k <= 80; ++k)
        catalogue += (k == 1 ? "numero " + code : k == 79 ? code + ".cfg" : "m" + std::to_string(k)) + "\r\n";
    f.Catalogue = Text(catalogue + "\x1A");
    f.Sections = {{Pages("I" + code + "-", 4, "cadena " + code + "\r\n"), -2, uint8_t(code[1]), true}};
    return f;
}

// The archive under its fixed name, and under the code's, which names the chunks' file (as
// cpz build writes them).
void Install(const std::filesystem::path& dir, const FixtureIssue& f)
{
    std::filesystem::create_directories(dir);
    const Bytes archive = MakeArchive(f);
    for (const std::string& name : {std::string("20.cpz"), f.Code + ".cpz"})
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
}

std::string PageText(Issue& issue, int16_t page)
{
    IssueError error;
    const PageRange r = LoadPage(issue, page, error);
    EXPECT_FALSE(error.Failed()) << error.Text();
    std::string s;
    for (uint16_t i = r.Start; i < r.End; ++i) s += char(SectionByte(issue.Sections, i));
    return s;
}

class TwoIssues : public ::testing::Test {
protected:
    std::filesystem::path Dir;
    std::unique_ptr<Issue> A, B;
    void SetUp() override
    {
        ResetStartup();
        ResetReaderState();
        ResetNotes();
        Dir = UseScratchDosRoot("two-issues-");
        Install(Dir / "a", IssueCoded("20"));
        Install(Dir / "b", IssueCoded("31"));
        IssueError error;
        A = OpenIssue("A\\", error);
        ASSERT_TRUE(A) << error.Text();
        B = OpenIssue("B\\", error);
        ASSERT_TRUE(B) << error.Text();
        QuitRequested = true;   // file results are counted here, not shown
    }
    void TearDown() override
    {
        SetCurrentIssue(nullptr);
        ResetReaderState();
        ResetNotes();
        ResetStartup();
        DropScratchDosRoot(Dir);
    }
};

TEST_F(TwoIssues, PagesAndMessagesStayWithTheirIssue)
{
    EXPECT_EQ(A->Code, "20");
    EXPECT_EQ(B->Code, "31");
    // Interleaved loads: each issue keeps its own section in memory.
    EXPECT_EQ(PageText(*A, 1), "I20-4\r\n\xDD fin\r\n");
    EXPECT_EQ(PageText(*B, 1), "I31-4\r\n\xDD fin\r\n");
    EXPECT_EQ(PageText(*A, -2), "I20-1\r\n\xDD fin\r\n");
    EXPECT_EQ(GetMessage(*A, 1), "numero 20");
    EXPECT_EQ(GetMessage(*B, 1), "numero 31");
    EXPECT_EQ(GetMessage(*A, 82), "cadena 20");   // the loaded section's own string
    EXPECT_EQ(GetMessage(*B, 82), "cadena 31");
    // The issue shown to the drawing layers is the one the start-up chose.
    SetCurrentIssue(B.get());
    EXPECT_EQ(GetMessage(1), "numero 31");
    SetCurrentIssue(A.get());
    EXPECT_EQ(GetMessage(1), "numero 20");
}

TEST_F(TwoIssues, NotesAndSettingsAreNamedByTheirIssue)
{
    EXPECT_EQ(A->NoteIndexFile, "n20.idx");
    EXPECT_EQ(B->NoteIndexFile, "n31.idx");
    EXPECT_EQ(NoteTextFile(*B, 3), "n31-3.txt");
    EXPECT_EQ(A->SettingsFile, "20.cfg");
    EXPECT_EQ(B->SettingsFile, "31.cfg");

    // Issue A: a note on page 3 and ink 2; issue B: no note and ink 5.
    SetCurrentIssue(A.get());
    SetNoteMark(3, 1);
    SetNoteLine(1, "nota del 20");
    ASSERT_EQ(SaveNoteText(NoteFileName(3)), 0);
    ASSERT_EQ(SaveNoteIndex(NoteIndexName()), 0);
    ColourScheme.Ink = 2;
    ASSERT_EQ(SaveSettings(), 0);
    SetCurrentIssue(B.get());
    ResetNotes();
    ASSERT_EQ(SaveNoteIndex(NoteIndexName()), 0);
    ColourScheme.Ink = 5;
    ASSERT_EQ(SaveSettings(), 0);
    for (const char* file : {"n20.idx", "n20-3.txt", "20.cfg", "n31.idx", "31.cfg"})
        EXPECT_TRUE(std::filesystem::exists(Dir / file)) << file;
    EXPECT_FALSE(std::filesystem::exists(Dir / "n31-3.txt"));

    // Read back in the other order: each issue finds its own.
    ResetNotes();
    ColourScheme.Ink = 0;
    SetCurrentIssue(A.get());
    GoToPage(3);
    ASSERT_EQ(LoadNoteIndex(NoteIndexName()), 0);
    EXPECT_TRUE(HasNote(3));
    ASSERT_EQ(LoadNoteText(NoteFileName(3)), 0);
    EXPECT_EQ(NoteLineText(1).substr(0, 11), "nota del 20");
    ASSERT_EQ(LoadSettings(A->SettingsFile), 0);
    EXPECT_EQ(ColourScheme.Ink, 2);
    SetCurrentIssue(B.get());
    ResetNotes();
    ASSERT_EQ(LoadNoteIndex(NoteIndexName()), 0);
    EXPECT_FALSE(HasNote(3));
    ASSERT_EQ(LoadSettings(B->SettingsFile), 0);
    EXPECT_EQ(ColourScheme.Ink, 5);
}

// --watch: the shown record is read again in place (every layer holds it as the shown
// issue), on the page shown, or the last page when the new archive lacks it; an archive
// that cannot be read leaves the record as it was.
TEST_F(TwoIssues, ReloadingReadsTheShownIssueAgainInPlace)
{
    SetCurrentIssue(A.get());
    GoToPage(1);
    ASSERT_EQ(PageText(*A, 1), "I20-4\r\n\xDD fin\r\n");
    FixtureIssue rewritten = IssueCoded("20");
    rewritten.Sections[0].Text = Pages("N20-", 4);
    Install(Dir / "a", rewritten);
    ASSERT_TRUE(ReloadShownIssue());
    EXPECT_EQ(&CurrentIssue(), A.get());
    EXPECT_EQ(CurrentPage, 1);
    EXPECT_EQ(PageText(*A, 1), "N20-4\r\n\xDD fin\r\n");
    EXPECT_EQ(GetMessage(1), "numero 20");

    std::ofstream(Dir / "a" / "20.cpz", std::ios::binary | std::ios::trunc) << "dañado";
    EXPECT_FALSE(ReloadShownIssue());
    EXPECT_EQ(A->Directory.LastPage, 1);
    EXPECT_EQ(GetMessage(1), "numero 20");

    // On page 2 of a longer issue that loses it: its last page instead.
    FixtureIssue longer = IssueCoded("20");
    longer.Sections[0].Text = Pages("L20-", 5);
    longer.Records = 5;
    longer.LastPage = 2;
    Install(Dir / "a", longer);
    ASSERT_TRUE(ReloadShownIssue());
    EXPECT_EQ(A->Directory.LastPage, 2);
    GoToPage(2);
    Install(Dir / "a", IssueCoded("20"));
    ASSERT_TRUE(ReloadShownIssue());
    EXPECT_EQ(A->Directory.LastPage, 1);
    EXPECT_EQ(CurrentPage, 1);
}

} // namespace
