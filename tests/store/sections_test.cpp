/*
 * Checks how pages, and the strings kept with them, are found and read from an issue on disk. The
 * fixture builds a small issue in a temporary directory and hands the archive's last 2000 bytes to
 * UseDirectory; PageText then goes through LoadPage to the decoded bytes of a page. The loaded
 * section and the message tables belong to the current issue, which the tests share, so they are
 * reset before a test starts and again where a later case changes a section already loaded. Some
 * tests delete files to show which one a load depends on.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../common/current_issue.h"
#include "../common/archive_bytes.h"
#include "fixture.h"
#include "base/state.h"
#include "platform/dos.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/sections.h"
#include "store/issue.h"
#include "toolkit/graph.h"

namespace {

void WriteFile(const std::string& path, const Bytes& b)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class Sections : public ::testing::Test {
protected:
    std::string Dir;
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X's, so the pattern must be a writable array
        // and not a literal.
        char pattern[] = "/tmp/storetestXXXXXX";
        Dir = mkdtemp(pattern);
        // Names such as 20.cpz are looked up below this directory, so it has to be set before the
        // first load.
        SetDosRoot(Dir);
        int16_t driver = Detect, mode = 0;
        InitGraph(&driver, &mode, "");
        // This state outlives a test: a section still marked as loaded could answer the next
        // test's LoadPage without its files being opened.
        ResetDirectory();
        ResetSections();
        ResetMessages();
    }
    void TearDown() override
    {
        CloseGraph();
        std::filesystem::remove_all(Dir);
    }
    // Writes the archive and the loose files whatever the mode, so Mode alone selects the source
    // and a test can delete the other. The archive must have at least 2000 bytes, or the
    // subtraction for the directory's place wraps round.
    void Install(const FixtureIssue& f)
    {
        std::vector<std::pair<std::string, Bytes>> loose;
        const Bytes archive = MakeArchive(f, &loose);
        WriteFile(Dir + "/20.cpz", archive);
        for (const auto& [name, data] : loose) WriteFile(Dir + "/" + name, data);
        UseDirectory(&archive[archive.size() - 2000], 2000);
    }
    std::string PageText(int16_t page)
    {
        // Has to come first: SectionByte reads from whichever section is loaded.
        const PageRange r = LoadPage(page);
        std::string s;
        for (uint16_t i = r.Start; i < r.End; ++i) s += char(SectionByte(i));
        return s;
    }
};

// Section 1 holds pages -2 to 2, section 2 pages 3 to 5 and two strings, section 3 pages 6 and 7.
// The second value of a section is its first page, so page 5 is number 5 - 3 + 1 = 3 of section 2.
// Tests change single parts of the result before they install it.
FixtureIssue ThreeSections(int16_t mode)
{
    FixtureIssue f;
    f.Mode = mode;
    f.Catalogue = NumberedCatalogue(3);
    f.Sections = {{Pages("A", 5), -2, 0, true}, {Pages("B", 3, "uno\r\ndos\r\n"), 3, 40, true},
                  {Pages("C", 2), 6, 200, false}};
    f.Records = 6;
    f.LastPage = 7;
    return f;
}

TEST_F(Sections, SpecialPagesAreTheFirstThreeOfSectionOne)
{
    Install(ThreeSections(1));
    EXPECT_EQ(SectionOfPage(-2), 1);
    EXPECT_EQ(SectionOfPage(0), 1);
    EXPECT_EQ(PageInSection(-2), 1);
    EXPECT_EQ(PageInSection(-1), 2);
    EXPECT_EQ(PageInSection(0), 3);
    EXPECT_EQ(SectionOfPage(-500), 0);
    EXPECT_EQ(SectionOfPage(8), 1);     // above LastPage
    EXPECT_EQ(SectionOfPage(5), 2);
    EXPECT_EQ(PageInSection(5), 3);
}

TEST_F(Sections, LoadsPagesInBothArchiveModes)
{
    for (int16_t mode : {1, 0}) {
        ResetSections();
        Install(ThreeSections(mode));
        EXPECT_EQ(PageText(-1), "A2\r\n\xDD fin\r\n") << mode;
        EXPECT_EQ(PageText(4), "B2\r\n\xDD fin\r\n") << mode;
        EXPECT_EQ(PageText(7), "C2\r\n\xDD fin\r\n") << mode;
        EXPECT_EQ(CurrentIssue().Sections.LoadedSection, 3);
        // No section holds -500. The answer is the range 0 to 1, one byte long, and not an empty
        // range as for a page missing from its section.
        const PageRange m = LoadPage(-500);
        EXPECT_EQ(m.Start, 0);
        EXPECT_EQ(m.End, 1);
    }
}

TEST_F(Sections, LooseFileNamesFollowTheIssueCode)
{
    Install(ThreeSections(0));
    std::filesystem::remove(Dir + "/20.cpz");   // loose mode reads only 20-3
    EXPECT_EQ(PageText(6), "C1\r\n\xDD fin\r\n");
}

TEST_F(Sections, SameSectionDoesNotReopenTheFile)
{
    Install(ThreeSections(1));
    // Called only for the load: it brings in section 2, which also holds page 5.
    PageText(3);
    std::filesystem::remove(Dir + "/20.cpz");
    EXPECT_EQ(PageText(5), "B3\r\n\xDD fin\r\n");
}

TEST_F(Sections, PagesTheSectionDoesNotHoldAreEmpty)
{
    FixtureIssue f = ThreeSections(1);
    f.LastPage = 9;
    Install(f);
    // Page 30 would be number 30 + 2 + 1 = 33 of section 1, which has 5.
    const PageRange above = LoadPage(30);    // above LastPage: section 1, past its pages
    EXPECT_EQ(above.Start, above.End);
    const PageRange missing = LoadPage(9);   // section 3 holds two pages only
    EXPECT_EQ(missing.Start, missing.End);
}

TEST_F(Sections, StringTableFollowsTheFixedMessages)
{
    Install(ThreeSections(1));
    LoadMessageCatalogue(CurrentIssue());
    // Three numbered lines and the one after the last line feed make 4, so the section's first
    // string is message 5.
    EXPECT_EQ(CurrentIssue().Messages.FixedMessageCount, 4);
    LoadPage(3);
    EXPECT_EQ(CurrentIssue().Sections.SectionStringCount, 3);
    EXPECT_EQ(GetMessage(5), "uno");
    EXPECT_EQ(GetMessage(6), "dos");
    // The table's three entries are messages 5 to 7.
    EXPECT_EQ(GetMessage(8), "");     // past the table
    LoadPage(1);
    // A start of 0 stands for a section without a table; message 5 must not keep the string of
    // section 2.
    EXPECT_EQ(CurrentIssue().Sections.StringTableStart, 0);
    EXPECT_EQ(GetMessage(5), "");
}

// The end byte 0x0B counts only after the first five bytes of a section (positions 0 .. 4);
// the string table's scan stops at any 0x0B.
TEST_F(Sections, EndMarkInTheFirstFiveBytesDoesNotEndTheScan)
{
    struct Case { int At; int Pages; };
    // At 0 and 4 the mark is passed over and the scan runs on to the one after A3, which gives 3
    // pages and leaves A4 out. At 5 and 6 it stops ahead of the first 0xDD, so no page is found.
    const Case cases[] = {{0, 3}, {4, 3}, {5, 0}, {6, 0}};
    for (const Case& c : cases) {
        FixtureIssue f = ThreeSections(1);
        std::string text = "abcdef\r\n\xDD\r\nA2\r\n\xDD\r\nA3\r\n\xDD\r\n\x0B" "A4\r\n\xDD\r\n";
        text[size_t(c.At)] = '\x0B';
        f.Sections[0].Text = Text(text);
        // The cases change the text of section 1, and without the reset the one already loaded
        // would be used again.
        ResetSections();
        Install(f);
        LoadPage(0);
        EXPECT_EQ(CurrentIssue().Sections.IndexedPages, c.Pages) << "0x0B at " << c.At;
    }
}

// Limits of a section: 49 pages and 34815 bytes after unpacking are read; one more page or
// byte is refused with the disk-read run-time error (and where it lies) instead of
// overrunning the tables, and nothing stays loaded.
TEST_F(Sections, LimitsOfASection)
{
    // Refused is the place that the error should name, or 0 for a section that should load.
    struct Case { const char* What; Bytes Text; bool Packed; uint32_t Refused; };
    // A single page filled up with x, so the byte limit is reached while the page count stays at
    // 1.
    auto sized = [](size_t length) {
        Bytes b = Text("P\r\n\xDD\r\n");
        b.resize(length, 'x');
        return b;
    };
    const Case cases[] = {
        {"49 pages", Pages("P", 49), true, 0},
        {"50 pages", Pages("P", 50), true, PlaceSectionPages},
        {"34815 bytes packed", sized(34815), true, 0},
        {"34816 bytes packed", sized(34816), true, PlaceSectionSize},
        {"34815 bytes stored", sized(34815), false, 0},
        {"34816 bytes stored", sized(34816), false, PlaceSectionSize},
    };
    for (const Case& c : cases) {
        FixtureIssue f = ThreeSections(1);
        // Page 3 opens section 2, so the changed text goes there and the error names chunk 2.
        f.Sections[1].Text = c.Text;
        f.Sections[1].Packed = c.Packed;
        ResetSections();
        Install(f);
        IssueError error;
        // This form of LoadPage hands the fault back in error, so the test can go on after a
        // refusal.
        const PageRange r = LoadPage(CurrentIssue(), 3, error);
        if (c.Refused) {
            EXPECT_EQ(error.Fault, IssueFault::Damaged) << c.What;
            EXPECT_EQ(error.Number, ErrDiskRead) << c.What;
            EXPECT_EQ(error.Place, c.Refused) << c.What;
            EXPECT_EQ(error.File, "20.cpz") << c.What;
            EXPECT_EQ(error.Where, "chunk 2") << c.What;
            EXPECT_EQ(r.Start, r.End) << c.What;
            // -1 is no section's number, so a later request cannot take the refused section for a
            // loaded one.
            EXPECT_EQ(CurrentIssue().Sections.LoadedSection, -1) << c.What;
        } else {
            EXPECT_FALSE(error.Failed()) << c.What << ": " << error.Text();
            EXPECT_EQ(CurrentIssue().Sections.SectionLength, c.Text.size()) << c.What;
            // The length tells the accepted cases apart: the filled sections are one page, while
            // 49 short pages stay below 5000 bytes.
            EXPECT_EQ(CurrentIssue().Sections.IndexedPages, c.Text.size() > 5000 ? 1 : 49) << c.What;
        }
    }
}

// Sections 11 to 13 are all read from chunk 11, in both modes.
TEST_F(Sections, SectionsElevenToThirteenShareChunkEleven)
{
    for (int16_t mode : {1, 0}) {
        FixtureIssue f;
        f.Mode = mode;
        f.Catalogue = NumberedCatalogue(2);
        // After section 1 the first pages are 2 * s - 3, so section 11 starts at 19, 12 at 21 and
        // 13 at 23.
        for (int s = 1; s <= 13; ++s)
            f.Sections.push_back({Pages("S" + std::to_string(s) + "-", 2), int16_t(s == 1 ? -2 : 2 * s - 3), 0, mode != 0});
        f.Records = 5;
        f.LastPage = 30;
        ResetSections();
        std::vector<std::pair<std::string, Bytes>> loose;
        const Bytes archive = MakeArchive(f, &loose);
        WriteFile(Dir + "/20.cpz", archive);
        // Has to come before the loop, which asks the current directory for the offset of chunk
        // 11.
        UseDirectory(&archive[archive.size() - 2000], 2000);
        for (const auto& [name, data] : loose) {
            // The loose files of 11 to 13 hold chunk 11 where the chunk table puts it.
            if (name == "20-11" || name == "20-12" || name == "20-13") {
                Bytes file(ChunkOffset(CurrentIssue().Directory, 11), 0);
                // The entries start with section 1, so index 10 is the data of section 11.
                const Bytes& eleven = loose[10].second;
                file.insert(file.end(), eleven.begin(), eleven.end());
                WriteFile(Dir + "/" + name, file);
            } else {
                WriteFile(Dir + "/" + name, data);
            }
        }
        EXPECT_EQ(SectionOfPage(21), 12);
        EXPECT_EQ(PageText(20), "S11-2\r\n\xDD fin\r\n") << mode;
        EXPECT_EQ(PageText(21), "S11-1\r\n\xDD fin\r\n") << mode;   // section 12's first page
        EXPECT_EQ(CurrentIssue().Sections.LoadedSection, 12);
        EXPECT_EQ(PageText(24), "S11-2\r\n\xDD fin\r\n") << mode;   // section 13's second page
        EXPECT_EQ(PageText(18), "S10-2\r\n\xDD fin\r\n") << mode;
    }
}

// Sections 11 to 13 with three different keys: chunk 11, which all three read, is decoded
// with the key of the section holding page 280 (here section 12), for the page index, the
// pages and the strings of every one of them.
TEST_F(Sections, SectionsElevenToThirteenDecodeChunkElevenWithOneKey)
{
    namespace ab = archive_bytes;
    ab::Archive a;
    std::vector<ab::Bytes> chunks;
    // Keys has one entry ahead of the sections, so section s finds its key at index s; Starts and
    // Packed begin with section 1.
    a.Keys.push_back(0);
    for (int s = 1; s <= 13; ++s) {
        const uint8_t key = s == 11 ? 50 : s == 12 ? 60 : s == 13 ? 70 : 0;
        a.Keys.push_back(key);
        // Section 12 runs from 278 to 283 and so holds page 280.
        a.Starts.push_back(uint16_t(s == 1 ? 0 : s <= 10 ? 2 * s - 3 : s == 11 ? 270 : s == 12 ? 278 : 284));
        a.Packed.push_back(s >= 11 ? 1 : 0);   // the three read chunk 11 as their own flag says
        // Chunk 11 is keyed with 60, not with section 11's own 50: decoding with 50 or 70 would
        // put its bytes off by 10. Chunks 12 and 13 hold other text, S12 and S13, which would show
        // up if they were read.
        if (s == 11)
            chunks.push_back(ab::Literals(ab::Keyed("E1\r\n\xDD\r\nE2\r\n\xDD\r\n\xC9 tabla\r\nhola\r\n\x0B", 60)));
        else
            chunks.push_back(ab::Keyed("S" + std::to_string(s) + "\r\n\xDD\r\n\x0B", key));
    }
    // The catalogue is the last chunk, after the thirteen sections.
    chunks.push_back(ab::Literals(ab::Keyed("uno\r\ndos\r\n\x1A", 0)));
    ab::PutChunks(a, chunks);
    a.Layouts = ab::FourLayouts(290);
    const ab::Bytes file = ab::Write(a);
    WriteFile(Dir + "/20.cpz", file);
    UseDirectory(&file[file.size() - 2000], 2000);
    LoadMessageCatalogue(CurrentIssue());
    ASSERT_EQ(CurrentIssue().Messages.FixedMessageCount, 3);
    ASSERT_EQ(SectionOfPage(280), 12);

    struct Case { int16_t Page; int16_t Section; const char* Text; };
    const Case cases[] = {
        {270, 11, "E1\r\n\xDD\r\n"}, {271, 11, "E2\r\n\xDD\r\n"}, {278, 12, "E1\r\n\xDD\r\n"},
        {279, 12, "E2\r\n\xDD\r\n"}, {284, 13, "E1\r\n\xDD\r\n"}, {285, 13, "E2\r\n\xDD\r\n"},
        {3, 3, "S3\r\n\xDD\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageText(c.Page), c.Text) << "page " << c.Page;
        EXPECT_EQ(CurrentIssue().Sections.LoadedSection, c.Section) << "page " << c.Page;
        // Three fixed messages make the section's first string message 4. Section 3 has no table,
        // so by then the string of section 13 must be gone.
        EXPECT_EQ(GetMessage(4), c.Section >= 11 ? "hola" : "") << "page " << c.Page;
    }
}

} // namespace
