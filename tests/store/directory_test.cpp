/*
 * Parses the directory block at the end of small archives and compares the record with what the
 * fixture put in. Each test starts from TwoSections, has MakeArchive write the issue, cuts off the
 * last 2000 bytes with Block and hands them to ParseDirectory. Two tests first patch bytes of the
 * block, found by their distance from S, the start of the layout area. One test parses into the
 * current issue's record instead of a local one, because LayoutForPage is given a page and no
 * record.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "store/directory.h"
#include "store/issue.h"

namespace {

// The last 2000 bytes of a fixture archive.
Bytes Block(const Bytes& archive) { return Bytes(archive.end() - 2000, archive.end()); }

// Section 1 holds the four pages -2 to 1 and section 2 the two pages 2 and 3, which is why
// LastPage is 3. The five layout records start at pages -2, -1, 0, 1 and 3.
FixtureIssue TwoSections()
{
    FixtureIssue f;
    f.Catalogue = NumberedCatalogue(5);
    f.Sections = {{Pages("A", 4), -2, 0, true}, {Pages("B", 2), 2, 9, true}};
    f.Records = 5;
    f.LastPage = 3;
    return f;
}

TEST(Directory, ReadsCountsTablesAndLayouts)
{
    const Bytes block = Block(MakeArchive(TwoSections()));
    IssueDirectoryRecord d;
    std::string problem;
    ASSERT_TRUE(ParseDirectory(block.data(), 2000, d, &problem)) << problem;
    EXPECT_EQ(d.SectionCount, 2);
    EXPECT_EQ(d.IssueCode, "20");
    EXPECT_EQ(d.LayoutCount, 5);
    EXPECT_EQ(d.LastPage, 3);
    EXPECT_EQ(d.SectionStart[1], -2);   // whatever is stored
    EXPECT_EQ(d.SectionStart[2], 2);
    EXPECT_EQ(d.SectionStart[3], 4);    // absent sections start after the last page
    EXPECT_EQ(d.SectionStart[50], 4);
    EXPECT_EQ(d.SectionKey[2], 9);
    EXPECT_TRUE(d.SectionPacked[1]);
}

TEST(Directory, FourRecordsGiveTheLastPageOfRecordThree)
{
    // With four records the last one, index 3, follows directly on page 0 and carries LastPage,
    // here 7.
    FixtureIssue f = TwoSections();
    f.Records = 4;
    f.LastPage = 7;
    const Bytes block = Block(MakeArchive(f));
    ASSERT_TRUE(ParseDirectory(block.data(), 2000, CurrentIssue().Directory));
    EXPECT_EQ(CurrentIssue().Directory.LastPage, 7);
    EXPECT_EQ(LayoutForPage(7), 3);
    EXPECT_EQ(LayoutForPage(-2), 0);
    EXPECT_EQ(LayoutForPage(-1), 1);
    EXPECT_EQ(LayoutForPage(0), 2);
    // The record parsed above belongs to the current issue, so it is cleared for the tests that
    // follow.
    ResetDirectory();
}

TEST(Directory, KeysCountOnlyInModeOne)
{
    // The fixture stores key 9 in the block in every mode, so the zeros expected for modes 0 and 2
    // come from the parser.
    for (int16_t mode : {0, 1, 2}) {
        FixtureIssue f = TwoSections();
        f.Mode = mode;
        const Bytes block = Block(MakeArchive(f));
        IssueDirectoryRecord d;
        ASSERT_TRUE(ParseDirectory(block.data(), 2000, d));
        EXPECT_EQ(d.SectionKey[2], mode == 1 ? 9 : 0) << "mode " << mode;
    }
}

TEST(Directory, HighBytesOfTheCodeAreIgnoredAndChunkOffsetsAre32Bit)
{
    Bytes block = Block(MakeArchive(TwoSections()));
    IssueDirectoryRecord d;
    DirectoryRawWords raw;
    ASSERT_TRUE(ParseDirectory(block.data(), 2000, d, nullptr, &raw));
    // Put high bytes into the code words and lengths of 40000 into the chunk table.
    const int S = 2000 - (14 * 5 + 2);   // 0-based start of the layout area
    // Words are stored low byte first, so the +1 reaches the high byte of each code word and
    // leaves the characters "2" and "0" alone.
    block[size_t(S - 8 + 1)] = 0x7F;
    block[size_t(S - 6 + 1)] = 0x33;
    // Skips the tables of three and two words that two sections put ahead of the chunk table. Its
    // entry 0 is left alone; entries 1 and 2 are the lengths of chunks 1 and 2.
    const int chunkTable = raw.TablesOffset + 2 * 3 + 2 * 2;
    for (int i = 1; i <= 2; ++i) {
        block[size_t(chunkTable + 2 * i)] = 40000 & 0xFF;
        block[size_t(chunkTable + 2 * i + 1)] = 40000 >> 8;
    }
    ASSERT_TRUE(ParseDirectory(block.data(), 2000, d));
    EXPECT_EQ(d.IssueCode, "20");
    EXPECT_EQ(ChunkOffset(d, 2), 40000u);
    // 40000 + 40000 passes 65535; a 16-bit sum would come out as 14464.
    EXPECT_EQ(ChunkOffset(d, 3), 80000u);
}

// A start word of 0 means an absent section; section 1's word is never used.
TEST(Directory, StartWords)
{
    FixtureIssue f = TwoSections();
    f.Sections[0].Start = 77;
    f.Sections[1].Start = 0;
    const Bytes block = Block(MakeArchive(f));
    IssueDirectoryRecord d;
    ASSERT_TRUE(ParseDirectory(block.data(), 2000, d));
    EXPECT_EQ(d.SectionStart[1], -2);
    // LastPage is 3, so the absent section starts at 4, a page the issue does not have.
    EXPECT_EQ(d.SectionStart[2], int16_t(d.LastPage + 1));
}

// Each limit of the format is refused.
TEST(Directory, RefusesBlocksBeyondTheLimits)
{
    const Bytes good = Block(MakeArchive(TwoSections()));
    // With five records the layout area takes 72 bytes, so S is 1928. Its last word, at 1998,
    // holds that length itself.
    const int S = 2000 - (14 * 5 + 2);
    auto setWord = [](Bytes& b, int at, int v) {
        b[size_t(at)] = uint8_t(v & 0xFF);
        b[size_t(at + 1)] = uint8_t((v >> 8) & 0xFF);
    };
    struct Case { const char* What; int At; int Value; };
    const Case cases[] = {
        {"n > 48", S - 10, 49}, {"n < 0", S - 10, -1}, {"m > 20", S - 14, 21},
        {"K > 50", S - 2, 51}, {"L not 14R+2", 1998, 14 * 5 + 4}, {"R < 4", 1998, 14 * 3 + 2},
        {"L larger than the block", 1998, 14 * 200 + 2}
    };
    for (const Case& c : cases) {
        // A fresh copy each time, so that one limit alone is broken in each case.
        Bytes b = good;
        setWord(b, c.At, c.Value);
        IssueDirectoryRecord d;
        std::string problem;
        EXPECT_FALSE(ParseDirectory(b.data(), 2000, d, &problem)) << c.What;
        EXPECT_FALSE(problem.empty()) << c.What;
    }
    // A layout area that leaves no room for the header.
    Bytes b = good;
    // 14 * 142 + 2 is 1990, a valid length that fits the block but leaves 10 bytes, while the
    // header reaches at least 14 bytes back from S.
    setWord(b, 1998, 14 * 142 + 2);
    IssueDirectoryRecord d;
    EXPECT_FALSE(ParseDirectory(b.data(), 2000, d));
}

TEST(Directory, MoreThan47RecordsOverwriteTheLastSlot)
{
    // The 50 records run from page -2 to 46 and then 60. Slot 46 is the last of the 47 kept, and
    // LastPage has to agree with whatever that slot ends up holding.
    FixtureIssue f = TwoSections();
    f.Records = 50;
    f.LastPage = 60;
    const Bytes block = Block(MakeArchive(f));
    IssueDirectoryRecord d;
    ASSERT_TRUE(ParseDirectory(block.data(), 2000, d));
    EXPECT_EQ(d.LayoutCount, 47);
    EXPECT_EQ(d.LastPage, d.PageLayout[46].FirstPage);
}

} // namespace
