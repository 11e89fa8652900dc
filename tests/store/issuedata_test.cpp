// Each issue's own data: beside a writable issue, else in a folder of its own on the data
// drive that two issues of one code do not share; what an earlier version kept in its one
// folder moved there; the page left and whether the issue has notes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../common/files.h"
#include "platform/dos.h"
#include "store/issue.h"
#include "store/issuedata.h"

namespace fs = std::filesystem;

namespace {

class IssueData : public ::testing::Test {
protected:
    fs::path Dir, Data;
    void SetUp() override
    {
        Dir = UseScratchDosRoot("issue-data-");
        Data = Dir / "datos";
        SetDosDataRoot(Data.string());
        fs::create_directories(Dir / "a");
        fs::create_directories(Dir / "b");
    }
    void TearDown() override { DropScratchDosRoot(Dir); }
    // An issue record of a code in a folder of the root, as OpenIssue names its files.
    static Issue IssueIn(const std::string& dosDir, const std::string& code, uint16_t lastPage = 30)
    {
        Issue issue;
        issue.Dir = dosDir;
        issue.Directory.IssueCode = code;
        issue.Directory.LastPage = lastPage;
        NameIssueFiles(issue);
        return issue;
    }
    fs::path Host(const std::string& dos) { return fs::path(MapDosName(dos)); }
};

TEST_F(IssueData, TheFolderIsNamedByTheCodeAndTheIssuesResolvedPath)
{
    const std::string a = IssueDataFolderOf("20", (Dir / "a").string());
    EXPECT_EQ(a.size(), std::string("U:\\20-12345678\\").size()) << a;
    EXPECT_EQ(a.rfind("U:\\20-", 0), 0u) << a;
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef", 6), a.size() - 1) << a;
    // The same directory however it is written, a link to it included.
    fs::create_directory_symlink(Dir / "a", Dir / "link");
    for (const fs::path& same : {Dir / "a" / "", Dir / "b" / ".." / "a", Dir / "link"})
        EXPECT_EQ(IssueDataFolderOf("20", same.string()), a) << same;
    // Another directory, or another code, is another folder; a code's odd characters do not
    // lead out of the data drive.
    EXPECT_NE(IssueDataFolderOf("20", (Dir / "b").string()), a);
    EXPECT_NE(IssueDataFolderOf("21", (Dir / "a").string()).substr(0, 6), a.substr(0, 6));
    EXPECT_EQ(IssueDataFolderOf("\\.", (Dir / "a").string()).rfind("U:\\__-", 0), 0u);
    EXPECT_EQ(IssueDataHome(IssueIn("A\\", "20")), a);
    // Two archives of their own names in one directory are two issues; 20.cpz is its
    // directory's.
    Issue first = IssueIn("A\\", "20"), second = IssueIn("A\\", "20");
    first.Archive = "revista-a.cpz";
    second.Archive = "revista-b.cpz";
    EXPECT_NE(IssueDataHome(first), IssueDataHome(second));
    EXPECT_NE(IssueDataHome(first), a);
    EXPECT_EQ(IssueDataHome(first), IssueDataFolderOf("20", (Dir / "a" / "revista-a.cpz").string()));
}

TEST_F(IssueData, AWritableIssueKeepsItsDataBesideItself)
{
    const Issue issue = IssueIn("A\\", "20");
    EXPECT_TRUE(KeepsDataBeside(issue));
    EXPECT_EQ(IssueDataDir(issue), "A\\");
    EXPECT_EQ(SavePageLeft(issue, 12), 0);
    EXPECT_EQ(ReadHostFile(Dir / "a" / "20.pag"), "12\r\n");
    EXPECT_FALSE(fs::exists(Data));
}

TEST_F(IssueData, AReadOnlyIssueKeepsItsDataInItsOwnFolderAndTwoOfOneCodeKeepApart)
{
    SetDiskFault(DiskFaults::WriteProtected);
    const Issue a = IssueIn("A\\", "20"), b = IssueIn("B\\", "20");
    EXPECT_FALSE(KeepsDataBeside(a));
    EXPECT_EQ(IssueDataDir(a), IssueDataHome(a));
    EXPECT_NE(IssueDataDir(a), IssueDataDir(b));
    EXPECT_EQ(SavePageLeft(a, 7), 0);
    EXPECT_EQ(SavePageLeft(b, 9), 0);
    EXPECT_EQ(ReadPageLeft(a), 7);
    EXPECT_EQ(ReadPageLeft(b), 9);
    EXPECT_EQ(ReadHostFile(Host(IssueDataHome(a)) / "20.pag"), "7\r\n");
    EXPECT_FALSE(fs::exists(Dir / "a" / "20.pag"));
    WriteHostFile(Host(IssueDataHome(b)) / "n20.idx", std::string(1, '\x10') + std::string(127, '\0'));
    EXPECT_FALSE(IssueHasNotes(a));
    EXPECT_TRUE(IssueHasNotes(b));
}

TEST_F(IssueData, WithoutADataFolderTheIssuesOwnDirectoryStays)
{
    SetDiskFault(DiskFaults::WriteProtected);
    WriteHostFile(Dir / "plain", "x");   // the data root is a file: no folder can be made
    SetDosDataRoot((Dir / "plain").string());
    const Issue a = IssueIn("A\\", "20");
    EXPECT_EQ(MakeIssueDataHome(a), "");
    EXPECT_EQ(IssueDataDir(a), "A\\");
    EXPECT_NE(SavePageLeft(a, 3), 0);   // the write-protected disk says no
    EXPECT_EQ(ReadPageLeft(a), NoPageLeft);
}

TEST_F(IssueData, TheEarlierVersionsFolderMovesToTheIssueOfItsCode)
{
    const fs::path earlier = Data / "20";
    fs::create_directories(earlier);
    const std::vector<std::string> own = {"20.cfg", "n20.idx", "n20-3.txt", "N20-12.TXT"};
    for (const std::string& name : own) WriteHostFile(earlier / name, "viejo " + name);
    WriteHostFile(earlier / "n21.idx", "de otro");
    WriteHostFile(earlier / "PRN.txt", "impreso");
    SetDiskFault(DiskFaults::WriteProtected);

    // An issue of another code takes its own files only (the earlier folder held every
    // read-only issue's, whatever its code).
    const Issue other = IssueIn("B\\", "21");
    EXPECT_EQ(ReadHostFile(Host(IssueDataDir(other)) / "n21.idx"), "de otro");
    EXPECT_FALSE(fs::exists(earlier / "n21.idx"));
    EXPECT_TRUE(fs::exists(earlier / "n20.idx"));

    const Issue issue = IssueIn("A\\", "20");
    const fs::path folder = Host(IssueDataDir(issue));
    for (const std::string& name : own) {
        EXPECT_EQ(ReadHostFile(folder / name), "viejo " + name) << name;
        EXPECT_FALSE(fs::exists(earlier / name)) << name;
    }
    EXPECT_EQ(ReadHostFile(earlier / "PRN.txt"), "impreso");   // no issue's by its name: it stays

    // Once empty, the earlier folder goes; a file already in the new folder wins.
    fs::remove(earlier / "PRN.txt");
    WriteHostFile(earlier / "n20.idx", "otra copia");
    WriteHostFile(earlier / "n20-5.txt", "nota");
    EXPECT_EQ(IssueDataDir(issue), IssueDataHome(issue));
    EXPECT_EQ(ReadHostFile(folder / "n20.idx"), "viejo n20.idx");
    EXPECT_EQ(ReadHostFile(folder / "n20-5.txt"), "nota");
    EXPECT_EQ(ReadHostFile(earlier / "n20.idx"), "otra copia");
    fs::remove(earlier / "n20.idx");
    IssueDataDir(issue);
    EXPECT_FALSE(fs::exists(earlier));
}

TEST_F(IssueData, ThePageLeftIsAPageOfTheIssueOrNone)
{
    const Issue issue = IssueIn("A\\", "20", 30);
    EXPECT_EQ(ReadPageLeft(issue), NoPageLeft);   // no file yet
    const struct {
        std::string File;
        int16_t Page;
    } cases[] = {
        {"12\r\n", 12}, {"30\r\n", 30}, {"-1\r\n", -1}, {"0\r\n", 0}, {"7", 7},
        {"31\r\n", NoPageLeft}, {"-2\r\n", NoPageLeft}, {"", NoPageLeft}, {"-\r\n", NoPageLeft},
        {"12x\r\n", NoPageLeft}, {" 12\r\n", NoPageLeft}, {"99999999999999\r\n", NoPageLeft},
        {"12\r\n13\r\n", NoPageLeft},
    };
    for (const auto& c : cases) {
        WriteHostFile(Dir / "a" / "20.pag", c.File);
        EXPECT_EQ(ReadPageLeft(issue), c.Page) << '"' << c.File << '"';
    }
    for (int16_t page : {int16_t(-1), int16_t(1), int16_t(30)}) {
        EXPECT_EQ(SavePageLeft(issue, page), 0);
        EXPECT_EQ(ReadPageLeft(issue), page);
    }
}

TEST_F(IssueData, AnIssueHasNotesWhenItsIndexMarksAPage)
{
    const Issue issue = IssueIn("A\\", "20");
    EXPECT_FALSE(IssueHasNotes(issue));   // no index
    const struct {
        std::string Index;
        bool Notes;
    } cases[] = {
        {std::string(128, '\0'), false},
        {std::string(1, '\x80') + std::string(127, '\0'), false},   // page 0 has no note
        {std::string(1, '\x40') + std::string(127, '\0'), true},    // page 1
        {std::string(127, '\0') + std::string(1, '\x01'), true},    // page 1023
        {std::string(3, '\0'), false},
    };
    for (const auto& c : cases) {
        WriteHostFile(Dir / "a" / "n20.idx", c.Index);
        EXPECT_EQ(IssueHasNotes(issue), c.Notes) << c.Index.size();
    }
}

}  // namespace
