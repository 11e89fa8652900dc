// cpz as a child process: build, extract and build again give the same bytes, for the sample
// issue and for archives made by hand; dump lists what the reader sees; the packer never
// loses to the greedy parse; source errors name file and line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>

#include "../common/archive_bytes.h"
#include "store/pack.h"
#include "store/sections.h"

namespace {

Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const Bytes& b)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

struct CpzResult { int Code; std::string Err, Out; };

CpzResult Cpz(const std::string& args)
{
    const std::string stem = std::filesystem::temp_directory_path().string() + "/cpz_" + std::to_string(::getpid());
    const int status = std::system((std::string(BUILD_DIR) + "/cpz " + args + " >" + stem + "_out.txt 2>" + stem + "_err.txt").c_str());
    const Bytes err = ReadAll(stem + "_err.txt"), out = ReadAll(stem + "_out.txt");
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(err.begin(), err.end()), std::string(out.begin(), out.end())};
}

class CpzTree : public ::testing::Test {
protected:
    std::string Dir;
    void SetUp() override
    {
        char pattern[] = "/tmp/cpztestXXXXXX";
        Dir = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    void Write(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(Dir + "/" + name).parent_path());
        std::ofstream(Dir + "/" + name, std::ios::binary) << text;
    }
    // An issue directory of its own for the archive and its loose files.
    std::string Install(const std::string& what, const Bytes& archive, const std::vector<std::pair<std::string, Bytes>>& loose)
    {
        const std::string issue = Dir + "/" + std::to_string(std::hash<std::string>()(what));
        std::filesystem::create_directories(issue);
        WriteAll(issue + "/20.cpz", archive);
        for (const auto& [name, data] : loose) WriteAll(issue + "/" + name, data);
        return issue;
    }
    // cpz dump lists the lines; extract, then build, gives the archive and its loose files again.
    static void ExpectListedAndRebuilt(const std::string& issue, const Bytes& archive,
                                       const std::vector<std::pair<std::string, Bytes>>& loose,
                                       const std::vector<std::string>& listing)
    {
        const CpzResult dump = Cpz("dump " + issue);
        ASSERT_EQ(dump.Code, 0) << dump.Err;
        for (const std::string& line : listing) EXPECT_NE(dump.Out.find(line), std::string::npos) << line << "\n" << dump.Out;
        const CpzResult extracted = Cpz("extract " + issue + " " + issue + "/src");
        ASSERT_EQ(extracted.Code, 0) << extracted.Err;
        const CpzResult built = Cpz("build " + issue + "/src " + issue + "/out");
        ASSERT_EQ(built.Code, 0) << built.Err;
        EXPECT_EQ(ReadAll(issue + "/out/20.cpz"), archive);
        for (const auto& [name, data] : loose) EXPECT_EQ(ReadAll(issue + "/out/" + name), data) << name;
    }
};

TEST_F(CpzTree, SampleAndTestIssuesRoundTrip)
{
    for (const char* name : {"issue", "testissue"}) {
        const std::string built = std::string(BUILD_DIR) + "/" + name, tree = Dir + "/" + name;
        ASSERT_EQ(Cpz("extract " + built + " " + tree + "/src").Code, 0) << name;
        ASSERT_EQ(Cpz("build " + tree + "/src " + tree + "/out").Code, 0) << name;
        EXPECT_EQ(ReadAll(tree + "/out/20.cpz"), ReadAll(built + "/20.cpz")) << name;
    }
}

// An archive made by hand, with choices cpz would not make itself.
struct HandMade {
    int16_t Mode = 1;
    std::vector<Bytes> Chunks;          // stored chunks 1 .. n, then the catalogue's
    std::vector<uint16_t> Keys;         // key words of sections 0 .. n
    std::vector<uint16_t> Starts;       // start words of sections 1 .. n
    std::vector<uint16_t> Packed;       // packed words of sections 1 .. n
    Bytes Lead, Gap, Padding;
    std::vector<Bytes> Pictures;
    std::vector<int16_t> Jumps;
    uint16_t LastPage = 1;
    uint16_t Flag = 0, Reserved = 0, Code[2] = {'2', '0'};
    std::vector<std::pair<std::string, Bytes>> Loose;   // loose files beside the archive
    bool ChunksOutside = false;         // the chunk table gives the lengths, the archive lacks the bytes
};

// Stored bytes of a text: minus the key, then packed greedily with a padding byte, or as is.
Bytes Store(const std::string& text, uint8_t key, bool pack, uint8_t padding = 0)
{
    Bytes plain;
    for (char c : text) plain.push_back(uint8_t(uint8_t(c) - key));
    return pack ? PackGreedy(plain, padding) : plain;
}

Bytes Assemble(const HandMade& h, uint32_t* chunksEnd = nullptr)
{
    DirectoryImage image;
    IssueDirectoryRecord& d = image.Dir;
    DirectoryRawWords& raw = image.Raw;
    const int n = int(h.Chunks.size()) - 1;
    d.SectionCount = int16_t(n);
    d.ArchiveMode = h.Mode;
    Bytes archive = h.Lead;
    d.ChunkTable[1] = uint16_t(h.Lead.size());
    for (int k = 1; k <= n + 1; ++k) {
        d.ChunkTable[k + 1] = uint16_t(h.Chunks[size_t(k - 1)].size());
        if (!h.ChunksOutside) archive.insert(archive.end(), h.Chunks[size_t(k - 1)].begin(), h.Chunks[size_t(k - 1)].end());
    }
    if (chunksEnd) *chunksEnd = uint32_t(archive.size());
    if (!h.Pictures.empty()) {
        d.PictureSlots = int16_t(h.Pictures.size() + 1);
        d.PictureTable[1] = uint16_t((h.Mode == 1 ? 0 : archive.size()) + h.Gap.size());
        archive.insert(archive.end(), h.Gap.begin(), h.Gap.end());
        for (size_t i = 0; i < h.Pictures.size(); ++i) {
            d.PictureTable[i + 2] = uint16_t(h.Pictures[i].size());
            archive.insert(archive.end(), h.Pictures[i].begin(), h.Pictures[i].end());
        }
    }
    archive.insert(archive.end(), h.Padding.begin(), h.Padding.end());
    d.JumpCount = int16_t(h.Jumps.size());
    for (size_t i = 0; i < h.Jumps.size(); ++i) d.JumpList[i + 1] = h.Jumps[i];
    for (int i = 0; i <= n; ++i) raw.KeyWords[i] = h.Keys[size_t(i)];
    for (int i = 0; i < n; ++i) {
        raw.SectionStartWords[i] = h.Starts[size_t(i)];
        raw.PackedWords[i] = h.Packed[size_t(i)];
    }
    raw.FlagWord = h.Flag;
    raw.ReservedWord = h.Reserved;
    raw.CodeWords[0] = h.Code[0];
    raw.CodeWords[1] = h.Code[1];
    const uint16_t layouts[4][7] = {{65534, 0, 1, 0, 100, 100, 70}, {65535, 0, 1, 0, 100, 100, 70},
                                    {0, 0, 1, 0, 100, 100, 70}, {h.LastPage, 2, 2, 1, 100, 100, 532}};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 7; ++i) raw.LayoutWords[7 * r + i] = layouts[r][i];
    raw.LayoutWords[28] = 14 * 4 + 2;
    raw.LayoutWordCount = 29;
    Bytes tail;
    std::string problem;
    EXPECT_TRUE(BuildDirectoryTail(image, tail, &problem)) << problem;
    archive.insert(archive.end(), tail.begin(), tail.end());
    EXPECT_GE(archive.size(), 2000u);
    return archive;
}

std::string Catalogue() { return "uno\r\ndos \x02" "1.\r\n\xD0 lista\r\nm4\r\n\xD1\r\n\x1A"; }

// Sections 1 .. count of two pages each, section k starting at page 2k - 3.
void AddSections(HandMade& h, int count, uint8_t key, bool pack)
{
    h.Keys.assign(1, 0);
    for (int k = 1; k <= count; ++k) {
        const std::string text = "S" + std::to_string(k) + "a\r\n\xDD\r\nS" + std::to_string(k) + "b\r\n\xDD\r\n\x0B";
        h.Chunks.push_back(Store(text, key, pack, uint8_t(k)));
        h.Keys.push_back(key);
        h.Starts.push_back(uint16_t(k == 1 ? -2 : 2 * k - 3));
        h.Packed.push_back(pack ? 1 : 0);
    }
    h.Chunks.push_back(Store(Catalogue(), 0, true));
    h.LastPage = uint16_t(2 * count - 2);
}

struct HandCase {
    const char* What;
    HandMade Issue;
    std::vector<std::string> Listing;   // lines the dump must hold
};

std::vector<HandCase> HandMadeCases()
{
    std::vector<HandCase> cases;
    {
        // Greedy packing with padding bytes that are not zero, a lead before chunk 1, a gap
        // before the pictures, odd directory padding that is not zeros, odd header words,
        // keys with high bytes.
        HandMade h;
        h.Lead = {'L', 'E', 'A', 'D'};
        const std::string one = "uno uno uno uno dos\r\n\xDD\r\nuno uno dos dos\r\n\xDD\r\n\xDD\r\n\x0B";
        h.Chunks = {Store(one, 7, true, 0x5A), Store("texto sin empaquetar\r\n\xDD\r\n\x0B", 0, false),
                    Store(Catalogue(), 3, true, 0xA5)};
        h.Keys = {0x1203, 0x0107, 0xFF00};
        h.Starts = {77, 2};
        h.Packed = {1, 9};
        h.Gap = {'g', 'a', 'p'};
        h.Pictures = {{1, 2, 3, 4, 5}, {'x', 'y', 'z', 'z'}};
        h.Padding = Bytes(1797, 0x77);
        h.Jumps = {3, -1};
        h.LastPage = 3;
        h.Flag = 0xBEEF;
        h.Reserved = 4;
        h.Code[0] = 0x4132;
        const uint32_t base = uint32_t(4 + h.Chunks[0].size() + h.Chunks[1].size() + h.Chunks[2].size());
        const std::string b = std::to_string(base);
        cases.push_back({"foreign choices", h,
                         {"lead (bytes before chunk 1): 0..3, 4 bytes", "chunk 1, section 1: 4..", "undecoded last byte 0x5A",
                          "undecoded last byte 0xA5", "stored (packed word 9), key 0", "key table, low bytes are the keys, 3 words: 0:4611 1:263 2:65280",
                          "code words 0x4132 0x0030 (code \"20\"), flag word 48879", "page -2: 0..23, 24 bytes", "page -1: 24..43, 20 bytes",
                          "page 0: 44..46, 3 bytes", "section start words (section 1's is not used), 2 words: 1:77 2:2",
                          "section starts as the reader takes them: 1:-2 2:2;",
                          "2 at 6: \"dos \\<MSG>1.\" = \"dos uno\"", "information list 4..4", "jump list (2): 3 -1",
                          "before picture 1: " + b + ".." + std::to_string(base + 2) + ", 3 bytes",
                          "picture 2: " + std::to_string(base + 8) + ".." + std::to_string(base + 11) + ", 4 bytes",
                          "padding before the tables: " + std::to_string(base + 12) + ".." + std::to_string(base + 12 + 1796) +
                              ", 1797 bytes, 1797 of them not zero"}});
    }
    {
        // Archive mode 2: keys stored but not used; pictures counted from the file's start;
        // a packed stream with two bytes after its tokens (another packer's ending).
        HandMade h;
        Bytes stream = Store("dos dos dos\r\n\xDD\r\n\x0B", 0, true, 0x11);
        stream.push_back(0x22);
        h.Chunks = {stream, Store(Catalogue(), 0, true)};
        h.Mode = 2;
        h.Keys = {0x00FF, 0x00FF};
        h.Starts = {0xFFFE};
        h.Packed = {1};
        h.Pictures = {{9, 9, 9}};
        h.Gap = {0};
        h.Padding = Bytes(1901, 0);
        h.LastPage = 1;
        const uint32_t at = uint32_t(stream.size() + h.Chunks[1].size() + 1);
        cases.push_back({"mode 2, trailing stream bytes", h,
                         {"archive mode 2 (texts in the archive, keys not used)", "key table, not used in this mode, 2 words: 0:255 1:255",
                          ", key 0, undecoded last byte 0x22", "page -2: 0..15, 16 bytes", "offsets counted from 0 (the start of the file)",
                          "picture 1: " + std::to_string(at) + ".." + std::to_string(at + 2) + ", 3 bytes", "1901 bytes, 0 of them not zero"}});
    }
    {
        // Thirteen sections: 11, 12 and 13 read chunk 11 (chunks 12 and 13 are there but unused);
        // no padding: the directory block starts inside the chunks.
        HandMade h;
        AddSections(h, 13, 40, true);
        h.Chunks[0] = Store(std::string(2500, 'x') + "\r\n\xDD\r\n\x0B", 40, false);
        h.Packed[0] = 0;
        cases.push_back({"sections 11 to 13", h,
                         {"chunk 12, section 12: ", "the reader reads chunk 11 for this section", "page 21: 0..8, 9 bytes",
                          "page 24: 9..17, 9 bytes", "page -2: 0..2504, 2505 bytes",
                          "the first " + std::to_string(2000 - (2 * (4 * 13 + 3) + 16 + 58)) + " bytes of the block are not read"}});
    }
    {
        // Loose-file mode: the texts come from 20-1 .. 20-13 and tx20; 20-11 .. 20-13 hold
        // chunk 11 where the chunk table puts it, and 20-12 has other bytes before it.
        HandMade h;
        AddSections(h, 13, 0, false);
        h.Mode = 0;
        h.Keys[3] = 99;   // not used in this mode
        h.Padding = Bytes(1600, 0);
        uint32_t at = 0;
        for (int k = 1; k <= 10; ++k) at += uint32_t(h.Chunks[size_t(k - 1)].size());
        for (int k = 1; k <= 13; ++k) {
            Bytes file = h.Chunks[size_t(k - 1)];
            if (k >= 11) {
                file.assign(at, k == 12 ? 0x3F : 0);
                file.insert(file.end(), h.Chunks[10].begin(), h.Chunks[10].end());
            }
            h.Loose.emplace_back("20-" + std::to_string(k), file);
        }
        h.Loose.emplace_back("tx20", Store(Catalogue(), 0, false));
        cases.push_back({"loose files", h,
                         {"archive mode 0 (loose files", "the reader reads 20-3 (", "the reader reads 20-12 (" + std::to_string(at + 19) +
                          " bytes) at chunk 11's place", "page 23: 0..8, 9 bytes", "the reader reads tx20 (", "6 fixed messages"}});
    }
    {
        // Loose-file mode with an archive that holds only pictures: its chunk table gives the
        // loose files' lengths, which reach past the archive's own bytes.
        HandMade h;
        AddSections(h, 3, 0, false);
        h.Mode = 0;
        h.ChunksOutside = true;
        h.Chunks[0] = Store(std::string(2500, 'x') + "\r\n\xDD\r\n\x0B", 0, false);
        for (int k = 1; k <= 3; ++k) h.Loose.emplace_back("20-" + std::to_string(k), h.Chunks[size_t(k - 1)]);
        h.Loose.emplace_back("tx20", Store(Catalogue(), 0, false));
        h.Chunks[3] = h.Loose[3].second;
        h.Gap = {1, 2, 3, 4};
        h.Pictures = {{5, 6, 7, 8, 9, 10}};
        h.Padding = Bytes(1890, 0x20);
        cases.push_back({"loose files, archive without chunks", h,
                         {"chunk 1, section 1: 0..2505, 2506 bytes, stored, key 0, reaches past the archive's data",
                          "the reader reads 20-1 (2506 bytes)", "page -2: 0..2504, 2505 bytes", "picture 1: 4..9, 6 bytes"}});
    }
    return cases;
}

TEST_F(CpzTree, HandMadeArchivesAreListedAndRoundTrip)
{
    for (const HandCase& c : HandMadeCases()) {
        SCOPED_TRACE(c.What);
        const Bytes archive = Assemble(c.Issue);
        const std::string issue = Install(c.What, archive, c.Issue.Loose);
        ExpectListedAndRebuilt(issue, archive, c.Issue.Loose, c.Listing);
    }
}

// Archives written byte by byte from the format, not by cpz: each is read (pages through
// cpz text, the listing through cpz dump), extracted and built again byte for byte.
struct KeptAside {
    const char* What;
    archive_bytes::Archive Archive;
    std::vector<std::pair<std::string, Bytes>> Loose;
    std::vector<std::pair<int, std::string>> Pages;   // page and its first line, before its \<PAGE> line
    std::vector<std::string> Listing;
};

std::vector<KeptAside> KeptAsideArchives()
{
    namespace ab = archive_bytes;
    std::vector<KeptAside> cases;
    const std::string catalogue = "uno\r\ndos\r\n\x1A";
    {
        // Mode 3 above 64 KB with one picture slot and no picture: word 0 is a number that
        // nothing reads. Section 3 starts at 0, so no page lies in it.
        KeptAside k{"mode 3, one slot, above 64 KB", {}, {}, {}, {}};
        ab::Archive& a = k.Archive;
        a.Mode = 3;
        const std::string big1 = "A\r\n\xDD\r\n" + std::string(34000, 'a') + "\r\n\xDD\r\n\x0B";
        const std::string big2 = "B\r\n\xDD\r\n" + std::string(34000, 'b') + "\r\n\xDD\r\n\x0B";
        ab::PutChunks(a, {ab::Keyed(big1, 0), ab::Keyed(big2, 0), ab::Keyed("C\r\n\xDD\r\n\x0B", 0),
                          ab::Literals(ab::Keyed(catalogue, 0), 0x33)});
        a.Keys = {0, 9, 9, 9};
        a.Starts = {0, 1, 0};
        a.Packed = {0, 0, 0};
        a.Pictures = {4660};
        a.Layouts = ab::FourLayouts(2);
        k.Pages = {{-2, "A"}, {1, "B"}};
        k.Listing = {"picture table (word 0: offset of picture 1, then lengths), 1 words: 0:4660",
                     "absent: no page lies in this section (the directory gives pages 3..2)"};
        cases.push_back(k);
    }
    {
        // Mode 0 with one picture slot and no picture; the archive holds the texts too.
        KeptAside k{"mode 0, one slot", {}, {}, {}, {}};
        ab::Archive& a = k.Archive;
        a.Mode = 0;
        const ab::Bytes one = ab::Keyed("P1\r\n\xDD\r\nP2\r\n\xDD\r\n\x0B", 0), two = ab::Keyed("Q1\r\n\xDD\r\n\x0B", 0),
                        tx = ab::Keyed(catalogue, 0);
        ab::PutChunks(a, {one, two, tx});
        a.Keys = {0, 0, 0};
        a.Starts = {0, 1};
        a.Packed = {0, 0};
        a.Pictures = {7};
        a.Layouts = ab::FourLayouts(1);
        k.Loose = {{"20-1", one}, {"20-2", two}, {"tx20", tx}};
        k.Pages = {{-1, "P2"}, {1, "Q1"}};
        k.Listing = {"1 words: 0:7"};
        cases.push_back(k);
    }
    {
        // Thirteen sections, 11 to 13 with three different keys: chunk 11 is stored with the
        // key of section 12, which holds page 280. One picture after a gap of two bytes.
        KeptAside k{"sections 11 to 13 with three keys", {}, {}, {}, {}};
        ab::Archive& a = k.Archive;
        std::vector<ab::Bytes> chunks;
        a.Keys.push_back(5);
        for (int s = 1; s <= 13; ++s) {
            const uint8_t key = uint8_t(s == 11 ? 50 : s == 12 ? 60 : s == 13 ? 70 : 3 * s);
            a.Keys.push_back(key);
            a.Starts.push_back(uint16_t(s == 1 ? 0 : s <= 10 ? 2 * s - 3 : s == 11 ? 270 : s == 12 ? 278 : 284));
            a.Packed.push_back(1);
            const std::string text = s == 11 ? "E1\r\n\xDD\r\nE2\r\n\xDD\r\n\xC9 tabla\r\nhola\r\n\x0B"
                                             : "S" + std::to_string(s) + "\r\n\xDD\r\n\x0B";
            chunks.push_back(ab::Literals(ab::Keyed(text, s == 11 ? 60 : key), uint8_t(s)));
        }
        chunks.push_back(ab::Literals(ab::Keyed(catalogue, 5)));
        ab::PutChunks(a, chunks);
        a.Body.insert(a.Body.end(), {0xAA, 0xBB, 1, 2, 3, 4, 5});
        a.Pictures = {2, 5};
        a.Layouts = ab::FourLayouts(290);
        k.Pages = {{271, "E2"}, {284, "E1"}, {17, "S10"}};
        k.Listing = {"4 at 23: \"hola\"", "decoded with key 60 (of section 12, which holds page 280)"};
        cases.push_back(k);
    }
    {
        // Mode 2 with picture 1 at the start of the file, inside chunk 1: kept as a body.
        KeptAside k{"mode 2, picture inside the chunks", {}, {}, {}, {}};
        ab::Archive& a = k.Archive;
        a.Mode = 2;
        ab::PutChunks(a, {ab::Keyed("P1\r\n\xDD\r\n\x0B", 0), ab::Literals(ab::Keyed(catalogue, 0))});
        a.Keys = {0, 0};
        a.Starts = {0};
        a.Packed = {0};
        a.Pictures = {0, 6};
        a.Layouts = ab::FourLayouts(1);
        k.Pages = {{-2, "P1"}};
        k.Listing = {"picture 1: 0..5, 6 bytes"};
        cases.push_back(k);
    }
    {
        // Mode 1 with the catalogue's chunk reaching four bytes into the tables, which the
        // reader then reads as part of it: kept as a body.
        KeptAside k{"mode 1, chunk into the tables", {}, {}, {}, {}};
        ab::Archive& a = k.Archive;
        ab::PutChunks(a, {ab::Keyed("P1\r\n\xDD\r\n" + std::string(2500, 'x') + "\r\n\xDD\r\n\x0B", 7),
                          ab::Literals(ab::Keyed(catalogue, 0))});
        a.Chunks[2] = uint16_t(a.Chunks[2] + 4);
        a.Keys = {0, 7};
        a.Starts = {0};
        a.Packed = {0};
        a.Layouts = ab::FourLayouts(1);
        k.Pages = {{-2, "P1"}};
        k.Listing = {"reaches past the archive's data", "3 fixed messages"};
        cases.push_back(k);
    }
    {
        // Mode 1 with section 2's chunk, which the reader never loads (no page lies in it),
        // reaching four bytes into the tables, where the empty catalogue chunk lies; it holds a
        // string table of 1100 strings, more than the message table takes, which matters only
        // to a section that is loaded.
        KeptAside k{"mode 1, an unloaded chunk into the tables", {}, {}, {}, {}};
        ab::Archive& a = k.Archive;
        std::string table = "\xC9";
        for (int i = 0; i < 1100; ++i) table += "s\r\n";
        ab::PutChunks(a, {ab::Keyed("P1\r\n\xDD\r\n\x0B", 7), ab::Keyed("Q\r\n\xDD\r\n" + table, 9), {}});
        a.Chunks[2] = uint16_t(a.Chunks[2] + 4);
        a.Keys = {0, 7, 9};
        a.Starts = {0, 0};
        a.Packed = {0, 0};
        a.Layouts = ab::FourLayouts(1);
        k.Pages = {{-2, "P1"}};
        k.Listing = {"chunk 2, section 2", "absent: no page lies in this section"};
        cases.push_back(k);
    }
    {
        // Thirteen sections: the reader reads chunk 11 for sections 11 to 13, so chunk 12's
        // own 60 pages are never indexed (no section the reader loads has more than 49).
        KeptAside k{"sections 11 to 13, chunk 12 of 60 pages", {}, {}, {}, {}};
        ab::Archive& a = k.Archive;
        std::vector<ab::Bytes> chunks;
        a.Keys.push_back(0);
        std::string sixty;
        for (int i = 0; i < 60; ++i) sixty += "R\r\n\xDD\r\n";
        for (int s = 1; s <= 13; ++s) {
            a.Keys.push_back(0);
            a.Starts.push_back(uint16_t(s == 1 ? 0 : s <= 10 ? s - 1 : s == 11 ? 270 : s == 12 ? 278 : 284));
            a.Packed.push_back(0);
            chunks.push_back(ab::Keyed(s == 12 ? sixty + "\x0B" : "S" + std::to_string(s) + "\r\n\xDD\r\n\x0B", 0));
        }
        chunks.push_back(ab::Literals(ab::Keyed(catalogue, 0)));
        ab::PutChunks(a, chunks);
        a.Layouts = ab::FourLayouts(290);
        k.Pages = {{278, "S11"}, {9, "S10"}};
        k.Listing = {"chunk 12, section 12", "the reader reads chunk 11 for this section"};
        cases.push_back(k);
    }
    return cases;
}

TEST_F(CpzTree, ArchivesKeptAsideAreReadAndRebuiltExactly)
{
    for (const KeptAside& c : KeptAsideArchives()) {
        SCOPED_TRACE(c.What);
        const Bytes archive = archive_bytes::Write(c.Archive);
        const std::string issue = Install(c.What, archive, c.Loose);
        for (const auto& [page, text] : c.Pages) {
            const CpzResult r = Cpz("text " + issue + " " + std::to_string(page));
            ASSERT_EQ(r.Code, 0) << r.Err;
            EXPECT_EQ(r.Out.substr(r.Out.find('\n') + 1), text + "\n\\<PAGE>\n\n") << "page " << page;
        }
        ExpectListedAndRebuilt(issue, archive, c.Loose, c.Listing);
    }
}

TEST_F(CpzTree, ExtractRefusesAnArchiveWithoutSections)
{
    HandMade h;
    h.Chunks = {Store(Catalogue(), 0, true)};
    h.Keys = {0};
    h.Padding = Bytes(1900, 0);   // the directory block is 2000 bytes
    std::filesystem::create_directories(Dir + "/none");
    WriteAll(Dir + "/none/20.cpz", Assemble(h));
    const CpzResult extracted = Cpz("extract " + Dir + "/none " + Dir + "/none/src");
    EXPECT_EQ(extracted.Code, 1);
    EXPECT_NE(extracted.Err.find("no sections"), std::string::npos) << extracted.Err;
    EXPECT_FALSE(std::filesystem::exists(Dir + "/none/src/manifest.txt"));   // no tree that would not build
}

// What the reader itself refuses in a section it loads has no tree: extract says so before it
// writes anything, and the reader's own loading (cpz text) stops there too.
TEST_F(CpzTree, ExtractRefusesWhatTheReaderRefusesBeforeWritingAnything)
{
    std::string fifty, strings = "\xC9";
    for (int i = 0; i < 50; ++i) fifty += "P\r\n\xDD\r\n";
    for (int i = 0; i < 1030; ++i) strings += "s\r\n";
    struct Case { const char* What; std::string Text; const char* Expect; };
    const Case cases[] = {
        {"50 pages", fifty + "\x0B", "section 1: 50 pages, more than the 49"},
        {"string table", "P\r\n\xDD\r\n" + strings + "\x0B", "section 1: the string table has 1030 strings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        HandMade h;
        h.Chunks = {Store(c.Text, 0, true), Store(Catalogue(), 0, true)};
        h.Keys = {0, 0};
        h.Starts = {0};
        h.Packed = {1};
        h.Padding = Bytes(2000, 0);   // the directory block is 2000 bytes
        const std::string issue = Install(c.What, Assemble(h), {});
        const CpzResult extracted = Cpz("extract " + issue + " " + issue + "/src");
        EXPECT_EQ(extracted.Code, 1);
        EXPECT_NE(extracted.Err.find("the reader refuses this archive: " + std::string(c.Expect)), std::string::npos)
            << extracted.Err;
        EXPECT_NE(extracted.Err.find("nothing was written"), std::string::npos) << extracted.Err;
        EXPECT_FALSE(std::filesystem::exists(issue + "/src"));
        EXPECT_NE(Cpz("text " + issue + " -2").Err.find("run-time error 100"), std::string::npos);
    }
}

// The JSON form: the directory's numbers and tables, the messages, the pages and the
// strings, as the reader takes them (here chunk 11 read for sections 11 to 13 with one key).
TEST_F(CpzTree, JsonDumpGivesWhatTheReaderTakes)
{
    const KeptAside c = KeptAsideArchives()[2];
    WriteAll(Dir + "/20.cpz", archive_bytes::Write(c.Archive));
    const CpzResult r = Cpz("dump --json " + Dir);
    ASSERT_EQ(r.Code, 0) << r.Err;
    ASSERT_EQ(r.Out.front(), '{');
    ASSERT_EQ(r.Out.substr(r.Out.size() - 2), "}\n");
    const std::string e1 = "45310d0add0d0a", e2 = "45320d0add0d0a";   // "E1\r\n\xDD\r\n", "E2..."
    const std::string fields[] = {
        "\"IssueCode\": \"20\",", "\"ArchiveMode\": 1,", "\"SectionCount\": 13,", "\"JumpCount\": 0,",
        "\"PictureSlots\": 2,", "\"LastPage\": 290,",
        "\"SectionStart\": [-2, 1, 3, 5, 7, 9, 11, 13, 15, 17, 270, 278, 284, 291, 291,",
        "\"JumpList\": [],", "\"FixedMessageCount\": 3,", "\"ListFirst\": 0,", "\"ListLast\": 0,",
        "\"messages\": [\n    \"756e6f\",\n    \"646f73\",\n    \"1a0505",   // on past the 26: zeros plus key 5
        "{\"page\": -2, \"section\": 1, \"index\": 1, \"bytes\": \"53310d0add0d0a\"}",
        "{\"page\": 0, \"section\": 1, \"index\": 3, \"bytes\": \"\"}",
        "{\"page\": 271, \"section\": 11, \"index\": 2, \"bytes\": \"" + e2 + "\"}",
        "{\"page\": 284, \"section\": 13, \"index\": 1, \"bytes\": \"" + e1 + "\"}",
        "{\"page\": 290, \"section\": 13, \"index\": 7, \"bytes\": \"\"}\n  ],",
        "\"strings\": {\n    \"11\": [\"686f6c61\", \"\"],\n    \"12\": [\"686f6c61\", \"\"],\n    \"13\": [\"686f6c61\", \"\"]\n  }\n}",
    };
    for (const std::string& f : fields) EXPECT_NE(r.Out.find(f), std::string::npos) << f;
}

TEST_F(CpzTree, DumpReportsWhereTheReaderStops)
{
    HandMade h;
    AddSections(h, 2, 0, true);
    h.Chunks[1] = PackGreedy(Bytes(34816, 'a'));   // unpacks past the section buffer
    h.Padding = Bytes(1900, 0);
    std::filesystem::create_directories(Dir + "/big");
    WriteAll(Dir + "/big/20.cpz", Assemble(h));
    const CpzResult r = Cpz("dump " + Dir + "/big");
    EXPECT_EQ(r.Code, 100);
    EXPECT_NE(r.Err.find("run-time error 100"), std::string::npos) << r.Err;
    EXPECT_NE(r.Out.find("chunk 2, section 2"), std::string::npos) << r.Out;
}

TEST_F(CpzTree, SourceErrorsNameFileAndLine)
{
    const std::string manifest = "code 20\nmode 1\nmessages file m.txt\nsection 1 start -2 file s1.txt\n"
                                 "layout -2 0 1 0 100 100 70\nlayout -1 0 1 0 100 100 70\nlayout 0 0 1 0 100 100 70\n"
                                 "layout 1 2 1 0 100 100 32\n";
    struct Case { const char* File; const char* Text; const char* Expect; };
    const Case cases[] = {
        {"s1.txt", "uno\ndos \\<NOPE> tres\n", "s1.txt:2: unknown code name"},
        {"s1.txt", "uno\n\ndos \\q\n", "s1.txt:3: unknown escape"},
        {"s1.txt", "uno \xE2\x82\xAC\n", "s1.txt:1: character U+20AC"},
        {"s1.txt", "a\tb\n", "s1.txt:1: control character 9"},
        {"s1.txt", "\\x4\n", "s1.txt:1: \\x needs two"},
        {"manifest.txt", "code 20\nmode uno\n", "manifest.txt:2: mode"},
        {"manifest.txt", "code 20\nsection 2 start 1 file s1.txt\n", "manifest.txt:2: section 2 out of order"},
        {"manifest.txt", "code 20\npicture a.png alt  \n", "manifest.txt:2: picture: alt needs its text"},
        {"manifest.txt", "code 20\npicture a.png caption Un faro\n", "manifest.txt:2: picture: a file name, then alt"},
        {"manifest.txt", "code 20\n\npicture a.png alt Un \x01 faro\n", "manifest.txt:3: picture: alt text that is not UTF-8"},
        {"manifest.txt", "code 20\npicture a.png alt Un faro \xC3(\n", "manifest.txt:2: picture: alt text that is not UTF-8"},
        {"manifest.txt", "code 20\npicture a.png alt \xC0\xAF\n", "manifest.txt:2: picture: alt text that is not UTF-8"},
        {"manifest.txt", "code 20\nvalues 1 Salida; Nota; PC 3\n", "manifest.txt:2: values: the picture"},
        {"manifest.txt", "code 20\npicture a.png\nvalues 1 Salida; Nota\n", "manifest.txt:3: values: two column headings"},
        {"manifest.txt", "code 20\npicture a.png\nvalues 1 Salida; Nota; PC\n", "manifest.txt:3: values: two column headings"},
    };
    for (const Case& c : cases) {
        Write("manifest.txt", manifest);
        Write("m.txt", "uno\n\\<EOF>\n");
        Write("s1.txt", "P1\n\\<PAGE>\n\\<END>\n");
        Write(c.File, c.Text);
        const CpzResult r = Cpz("build " + Dir + " " + Dir + "/out");
        EXPECT_EQ(r.Code, 1) << c.Expect;
        EXPECT_NE(r.Err.find(c.Expect), std::string::npos) << r.Err;
    }
}

// Each kind of manifest line reports its own faults with the line's number, counted over
// comments, blank lines and CRLF endings; what the lines must give together is reported
// without one (line 0).
TEST_F(CpzTree, ManifestFaultsNameTheirLine)
{
    const std::string head = "code 20\nmessages file m.txt\nsection 1 start -2 file s1.txt\n";
    struct Case { std::string Text; const char* Expect; };
    const Case cases[] = {
        {"# head\r\ncode 20\r\n\r\nmode 1 # the mode\r\ncodehigh 1 300\r\n",
         "manifest.txt:5: codehigh: high byte must be a number from 0 to 255"},
        {"code 2\n", "manifest.txt:1: code: the issue code is two characters"},
        {"code 20\nflags 65536\n", "manifest.txt:2: flags: the word must be a number from 0 to 65535"},
        {"code 20\nmessages file m.txt\nmessages file m.txt\n", "manifest.txt:3: messages given twice"},
        {"code 20\nmessages file\n", "manifest.txt:2: messages: file needs a value"},
        {"code 20\nmessages file m.txt colour 3\n", "manifest.txt:2: messages: unknown field colour"},
        {"code 20\nmessages key 3\n", "manifest.txt:2: messages: the text file is missing"},
        {head + "section 2 start 1 pad 256 file s1.txt\n", "manifest.txt:4: section: the padding byte must be a number from 0 to 255"},
        {"code 20\nlayout 1 2 3\n", "manifest.txt:2: layout: seven numbers"},
        {"code 20\nlayout 1 2 3 4 5 6 x\n", "manifest.txt:2: layout: each field must be a number"},
        {"code 20\njump 1 x\n", "manifest.txt:2: jump: a jump page must be a number from -32768 to 32767"},
        {"code 20\n\n   frobnicate 3\n", "manifest.txt:3: unknown line \"frobnicate\""},
        {"code 20\npictureslots 51\n", "manifest.txt:2: pictureslots: the picture slot count must be a number from 0 to 50"},
        {"code 20\nlead a b\n", "manifest.txt:2: lead: one file name"},
        {"code 20\npicturewords 1 70000\n", "manifest.txt:2: picturewords: each word must be a number from 0 to 65535"},
        {"code 20\nsection 1 start -2 file s1.txt\n", "manifest.txt:0: the message catalogue is missing"},
        {"code 20\nmessages file m.txt\n", "manifest.txt:0: no sections"},
        {head + "body b.bin\nchunkwords 1 2\n", "manifest.txt:0: body: chunkwords needs 3 words"},
        {head + "body b.bin\nchunkwords 1 2 3\nlead l.bin\n", "manifest.txt:0: body: the lead, the pictures and the tail"},
        {head + "pictureword 5\n", "manifest.txt:0: pictureword: only with pictureslots 1 and no picture"},
    };
    Write("m.txt", "uno\n\\<EOF>\n");
    Write("s1.txt", "P1\n\\<PAGE>\n\\<END>\n");
    for (const Case& c : cases) {
        Write("manifest.txt", c.Text);
        const CpzResult r = Cpz("build " + Dir + " " + Dir + "/out");
        EXPECT_EQ(r.Code, 1) << c.Expect;
        EXPECT_NE(r.Err.find(c.Expect), std::string::npos) << c.Expect << "\n" << r.Err;
    }
}

// A list entry whose title stands after a link that holds only its number is built, with a
// warning that names the line; a title inside its link, or a link inside a sentence, is not.
TEST_F(CpzTree, TitleOutsideItsLinkIsWarnedOf)
{
    Write("manifest.txt", "code 20\nmessages file m.txt\nsection 1 start -2 file s1.txt\n"
                          "layout -2 0 1 0 100 100 70\nlayout -1 0 1 0 100 100 70\nlayout 0 0 1 0 100 100 70\n"
                          "layout 1 2 1 0 100 100 32\n");
    Write("m.txt", "uno\n\\<EOF>\n");
    Write("s1.txt", "P1\n\\<PAGE>\nP0\n\\<PAGE>\n"
                    "   \\<SO>1\\<DC1>    Editorial\n"
                    "   \\<SO>2    Noticias\\<DC1>\n"
                    "Vea la pág.\\xDB\\<SO>3\\<DC1> y la 4.\n"
                    "\\<IND>\\<SO>4\\<DC1>\\xDBCartas\n"
                    "   \\<SO>5\\<DC1>\n"
                    "\\<ELEM>i2.\n\\<PAGE>\n\\<END>\n");
    const CpzResult r = Cpz("build " + Dir + " " + Dir + "/out");
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_NE(r.Err.find("s1.txt:5: the title after link 1 lies outside the link"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("s1.txt:8: the title after link 4 lies outside the link"), std::string::npos) << r.Err;
    size_t warnings = 0;
    for (size_t at = r.Err.find("lies outside"); at != std::string::npos; at = r.Err.find("lies outside", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 2u) << r.Err;
    EXPECT_TRUE(std::filesystem::exists(Dir + "/out/20.cpz"));
}

// The sample and the test issue build without a warning.
TEST_F(CpzTree, TheIssuesOfTheRepositoryBuildWithoutWarnings)
{
    for (const char* tree : {"issue", "tests/issue"}) {
        const CpzResult r = Cpz("build " + std::string(SOURCE_DIR) + "/" + tree + " " + Dir + "/" + std::to_string(std::hash<std::string>()(tree)));
        EXPECT_EQ(r.Code, 0) << tree << r.Err;
        EXPECT_EQ(r.Err, "") << tree;
    }
}

TEST_F(CpzTree, FormatLimitsAreCheckedAtBuildTime)
{
    std::string pages;
    for (int i = 0; i < 50; ++i) pages += "P\n\\<PAGE>\n";
    struct Case { std::string Text; const char* Expect; };
    const Case cases[] = {
        {pages + "\\<END>\n", "50 pages, more than the 49"},
        {std::string(35000, 'a') + "\n", "more than the 34815"},
    };
    for (const Case& c : cases) {
        Write("manifest.txt", "code 20\nmessages file m.txt\nsection 1 start -2 file s1.txt\n"
                              "layout -2 0 1 0 100 100 70\nlayout -1 0 1 0 100 100 70\nlayout 0 0 1 0 100 100 70\n"
                              "layout 1 2 1 0 100 100 32\n");
        Write("m.txt", "uno\n\\<EOF>\n");
        Write("s1.txt", c.Text);
        const CpzResult r = Cpz("build " + Dir + " " + Dir + "/out");
        EXPECT_EQ(r.Code, 1);
        EXPECT_NE(r.Err.find(c.Expect), std::string::npos) << r.Err;
    }
    // The start-up read takes 5120 bytes of the catalogue's buffer, decoded with its key: past a
    // short text without its 26 the buffer's zeros become that key, with key 10 a line feed
    // each, so the reader would stop on more than 1024 messages.
    Write("manifest.txt", "code 20\nmessages file m.txt key 10\nsection 1 start -2 file s1.txt\n"
                          "layout -2 0 1 0 100 100 70\nlayout -1 0 1 0 100 100 70\nlayout 0 0 1 0 100 100 70\n"
                          "layout 1 2 1 0 100 100 32\n");
    Write("s1.txt", "P1\n\\<PAGE>\n\\<END>\n");
    for (const char* catalogue : {"uno\ndos\n", "uno\ndos\n\\<EOF>\n"}) {
        Write("m.txt", catalogue);
        const CpzResult r = Cpz("build " + Dir + " " + Dir + "/out");
        const bool ends = std::string(catalogue).find("EOF") != std::string::npos;
        EXPECT_EQ(r.Code, ends ? 0 : 1) << catalogue << r.Err;
        if (!ends) {
            EXPECT_NE(r.Err.find("m.txt: the reader would refuse the archive: the message catalogue: more than 1024"),
                      std::string::npos) << r.Err;
        }
    }
}

// The optimal parse unpacks to its input and is never longer than the greedy one.
TEST(Packer, NeverLosesToGreedy)
{
    std::mt19937 random(12345);
    for (int trial = 0; trial < 60; ++trial) {
        const int kind = trial % 3;
        const size_t size = 1 + random() % 6000;
        Bytes text;
        const std::string words[] = {"la ", "revista ", "de ", "los ", "lectores ", "\r\n", "  "};
        while (text.size() < size) {
            if (kind == 0) text.push_back(uint8_t(random()));
            else if (kind == 1) text.push_back(uint8_t('a' + random() % 3));
            else for (char c : words[random() % 7]) text.push_back(uint8_t(c));
        }
        const Bytes optimal = PackOptimal(text), greedy = PackGreedy(text);
        EXPECT_LE(optimal.size(), greedy.size()) << "trial " << trial;
        Bytes back;
        ASSERT_TRUE(UnpackChunk(optimal, back, 70000));
        EXPECT_EQ(back, text) << "trial " << trial;
        ASSERT_TRUE(UnpackChunk(greedy, back, 70000));
        EXPECT_EQ(back, text) << "trial " << trial;
    }
}

TEST(Packer, BeatsGreedyOnTheSampleIssue)
{
    size_t optimal = 0, greedy = 0;
    for (const char* name : {"seccion01.txt", "seccion02.txt", "seccion03.txt", "mensajes.txt"}) {
        const Bytes text = ReadAll(std::string(SOURCE_DIR) + "/issue/" + name);
        optimal += PackOptimal(text).size();
        greedy += PackGreedy(text).size();
    }
    EXPECT_LT(optimal, greedy);
}

} // namespace
