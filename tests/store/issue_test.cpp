// OpenIssue: a broken issue is refused with what is wrong and where, and the run goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/state.h"
#include "fixture.h"
#include "platform/dos.h"
#include "store/issue.h"

namespace {

// The stream is a temporary that closes at the end of the statement, so the file is complete when
// OpenIssue reads it.
void WriteFile(const std::string& path, const Bytes& b)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Gives each test a new, empty directory as the DOS root and deletes it with all its contents
// afterwards.
class OpenIssueTest : public ::testing::Test {
protected:
    std::string Dir;
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/issuetestXXXXXX";
        Dir = mkdtemp(pattern);
        SetDosRoot(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    // The issue's files in the folder `sub` of the DOS root.
    void Install(const std::string& sub, const FixtureIssue& f)
    {
        std::filesystem::create_directories(Dir + "/" + sub);
        std::vector<std::pair<std::string, Bytes>> loose;
        // The archive's name is fixed, so the issue's code must stay "20" to match it. The loose
        // list is filled only in mode 0; otherwise the archive is the one file written.
        WriteFile(Dir + "/" + sub + "/20.cpz", MakeArchive(f, &loose));
        for (const auto& [name, data] : loose) WriteFile(Dir + "/" + sub + "/" + name, data);
    }
};

// One section of four pages, -2 to 1, which fits the fixture's defaults of four layout records and
// LastPage 1. The key 7 makes a reader that forgets to decode show up.
FixtureIssue GoodIssue(int16_t mode = 1)
{
    FixtureIssue f;
    f.Mode = mode;
    f.Catalogue = Text("uno\r\ndos\r\n\x1A");
    f.Sections = {{Pages("A", 4), -2, 7, true}};
    return f;
}

TEST_F(OpenIssueTest, AGoodIssueIsReadWithItsCatalogueAndNames)
{
    Install("good", GoodIssue());
    IssueError error;
    const std::unique_ptr<Issue> issue = OpenIssue("GOOD\\", error);
    ASSERT_TRUE(issue) << error.Text();
    EXPECT_FALSE(error.Failed());
    EXPECT_EQ(issue->Dir, "GOOD\\");
    EXPECT_EQ(issue->Code, "20");
    EXPECT_EQ(issue->SettingsFile, "20.cfg");
    EXPECT_EQ(issue->NoteIndexFile, "n20.idx");
    EXPECT_EQ(NoteTextFile(*issue, 12), "n20-12.txt");
    // The catalogue has two lines and then byte 26, and the count expected is 3, one more than the
    // lines.
    EXPECT_EQ(issue->Messages.FixedMessageCount, 3);
    EXPECT_EQ(GetMessage(*issue, 2), "dos");
    EXPECT_EQ(ChunkFileName(*issue, 1), "GOOD\\20.cpz");
}

// Each way an issue can be broken, refused with the file, the place in it and the reason,
// and the run-time error the reader reports it with; a good issue opens afterwards.
TEST_F(OpenIssueTest, ABrokenIssueIsRefusedWithWhatAndWhere)
{
    struct Case {
        const char* What;
        IssueFault Fault;
        const char* File;
        const char* Where;
        const char* Reason;    // a part of the reason
        uint16_t Number;
        uint32_t Place;
    };
    const Case cases[] = {
        {"no archive", IssueFault::CannotOpen, "B\\20.cpz", "", "cannot be opened", ErrFileNotFound, 0},
        {"short archive", IssueFault::Damaged, "B\\20.cpz", "directory block", "shorter than its 2000-byte", ErrDiskRead,
         PlaceArchiveSeek},
        {"odd layout area", IssueFault::Damaged, "B\\20.cpz", "directory block", "is not 14 R + 2", ErrDiskRead,
         PlaceDirectory},
        {"chunk past the end", IssueFault::Damaged, "B\\20.cpz", "chunk 2", "passes the file's", ErrDiskRead,
         PlaceSectionSeek},
        {"loose catalogue missing", IssueFault::CannotOpen, "B\\tx20", "", "cannot be opened", ErrFileNotFound, 0},
        {"catalogue of 1100 lines", IssueFault::Damaged, "B\\20.cpz", "message chunk", "more lines", ErrDiskRead,
         PlaceCatalogue},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so no file of the case before can stand in for one that should be
        // missing.
        std::filesystem::remove_all(Dir + "/b");
        std::filesystem::create_directories(Dir + "/b");
        const std::string what = c.What;
        // Mode 0 looks for the catalogue in a loose file. MakeArchive is called below without a
        // list for the loose files, so tx20 is never written and the archive itself stays intact.
        FixtureIssue f = GoodIssue(what == "loose catalogue missing" ? 0 : 1);
        if (what == "catalogue of 1100 lines") f.Catalogue = Text(std::string(1100, '\n'));
        Bytes archive = MakeArchive(f);
        if (what == "short archive") archive.resize(100);
        // The second byte from the end is the low byte of the layout area's length, 14 * 4 + 2 =
        // 58. Changed to 3 it fits no whole number of records.
        if (what == "odd layout area") archive[archive.size() - 2] = 3;
        if (what == "chunk past the end") {
            // The catalogue's length word (the last of the chunk table) made far too long.
            const size_t lengthWord = archive.size() - (14 * 4 + 2) - 16 - 2 * 1 - 2;
            // Counting back from the end passes the layout area, the 16-byte header, one section's
            // packed word and then the length word itself. A high byte of 0x7F makes the length at
            // least 32512, well past the end of this small archive.
            archive[lengthWord + 1] = 0x7F;
        }
        if (what != "no archive") WriteFile(Dir + "/b/20.cpz", archive);

        IssueError error;
        const std::unique_ptr<Issue> issue = OpenIssue("B\\", error);
        EXPECT_FALSE(issue) << what;
        EXPECT_EQ(error.Fault, c.Fault) << what;
        EXPECT_EQ(error.File, c.File) << what;
        EXPECT_EQ(error.Where, c.Where) << what;
        EXPECT_NE(error.Reason.find(c.Reason), std::string::npos) << what << ": " << error.Reason;
        EXPECT_EQ(error.Number, c.Number) << what;
        EXPECT_EQ(error.Place, c.Place) << what;
        // rfind from position 0 finds the text only at the very start, so the message must open
        // with the file's name.
        EXPECT_EQ(error.Text().rfind(std::string(c.File) + ": ", 0), 0u) << what << ": " << error.Text();
    }
    // The run goes on: another issue opens and reads.
    Install("good", GoodIssue());
    IssueError error;
    const std::unique_ptr<Issue> good = OpenIssue("GOOD\\", error);
    ASSERT_TRUE(good) << error.Text();
    IssueError pageError;
    // Page 1 is the last page of GoodIssue. Loading it shows that the six refusals before left
    // nothing behind that stops a keyed, packed section from being read.
    const PageRange r = LoadPage(*good, 1, pageError);
    EXPECT_FALSE(pageError.Failed());
    EXPECT_GT(r.End, r.Start);
}

} // namespace
