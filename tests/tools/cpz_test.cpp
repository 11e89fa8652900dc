// cpz as a child process: build, extract and build again give the same bytes; the packer
// never loses to the greedy parse; source errors name file and line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>

#include "store/pack.h"
#include "store/sections.h"

namespace {

Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct CpzResult { int Code; std::string Err; };

CpzResult Cpz(const std::string& args)
{
    const std::string errFile = std::filesystem::temp_directory_path().string() + "/cpz_err_" + std::to_string(::getpid()) + ".txt";
    const int status = std::system((std::string(BUILD_DIR) + "/cpz " + args + " 2>" + errFile).c_str());
    const Bytes err = ReadAll(errFile);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(err.begin(), err.end())};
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
};

TEST_F(CpzTree, SampleIssueRoundTrips)
{
    const std::string sample = std::string(BUILD_DIR) + "/issue";
    ASSERT_EQ(Cpz("extract " + sample + " " + Dir + "/src").Code, 0);
    ASSERT_EQ(Cpz("build " + Dir + "/src " + Dir + "/out").Code, 0);
    EXPECT_EQ(ReadAll(Dir + "/out/20.cpz"), ReadAll(sample + "/20.cpz"));
}

// An archive with choices cpz would not make: greedy packing, a non-zero padding byte,
// lead bytes, a picture gap and pictures, directory padding, odd header words.
TEST_F(CpzTree, ForeignArchiveRoundTrips)
{
    auto chunk = [](const std::string& text, uint8_t key, bool greedy) {
        Bytes plain;
        for (char c : text) plain.push_back(uint8_t(uint8_t(c) - key));
        return greedy ? PackGreedy(plain, 0x5A) : plain;
    };
    const Bytes c1 = chunk("uno uno uno uno dos\r\n\xDD\r\nuno uno dos dos\r\n\xDD\r\n\xDD\r\n\x0B", 7, true);
    const Bytes c2 = chunk("texto sin empaquetar\r\n\xDD\r\n\x0B", 0, false);
    const Bytes c3 = chunk("m1\r\nm2 m2 m2 m2 m2\r\n\x1A", 3, true);
    Bytes archive = {'L', 'E', 'A', 'D'};
    for (const Bytes* c : {&c1, &c2, &c3}) archive.insert(archive.end(), c->begin(), c->end());
    const Bytes pictures = {'g', 'a', 'p', 1, 2, 3, 4, 5, 'x', 'y', 'z', 'z'};
    archive.insert(archive.end(), pictures.begin(), pictures.end());
    DirectoryImage image;
    image.Dir.SectionCount = 2;
    image.Dir.ArchiveMode = 1;
    image.Dir.JumpCount = 2;
    image.Dir.JumpList[1] = 3;
    image.Dir.JumpList[2] = -1;
    image.Dir.PictureSlots = 3;
    image.Dir.PictureTable[1] = 3;
    image.Dir.PictureTable[2] = 5;
    image.Dir.PictureTable[3] = 3;
    image.Dir.ChunkTable[1] = 4;
    image.Dir.ChunkTable[2] = uint16_t(c1.size());
    image.Dir.ChunkTable[3] = uint16_t(c2.size());
    image.Dir.ChunkTable[4] = uint16_t(c3.size());
    DirectoryRawWords& raw = image.Raw;
    raw.KeyWords[0] = 0x1203;
    raw.KeyWords[1] = 7;
    raw.KeyWords[2] = 0xFF00;
    raw.SectionStartWords[0] = 77;   // ignored by the reader, kept by cpz
    raw.SectionStartWords[1] = 2;
    raw.PackedWords[0] = 1;
    raw.PackedWords[1] = 9;
    raw.FlagWord = 0xBEEF;
    raw.ReservedWord = 4;
    raw.CodeWords[0] = 0x4132;
    raw.CodeWords[1] = '0';
    const uint16_t layouts[4][7] = {{65534, 0, 1, 0, 100, 100, 70}, {65535, 0, 1, 0, 100, 100, 70},
                                    {0, 0, 1, 0, 100, 100, 70}, {3, 2, 2, 1, 100, 100, 532}};
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 7; ++i) raw.LayoutWords[7 * r + i] = layouts[r][i];
    raw.LayoutWords[28] = 14 * 4 + 2;
    raw.LayoutWordCount = 29;
    Bytes tail;
    std::string problem;
    ASSERT_TRUE(BuildDirectoryTail(image, tail, &problem)) << problem;
    archive.resize(2100 - tail.size(), 0x77);   // directory padding that is not zeros
    archive.insert(archive.end(), tail.begin(), tail.end());
    std::filesystem::create_directories(Dir + "/issue");
    std::ofstream(Dir + "/issue/20.cpz", std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));

    const CpzResult extracted = Cpz("extract " + Dir + "/issue " + Dir + "/src");
    ASSERT_EQ(extracted.Code, 0) << extracted.Err;
    ASSERT_EQ(Cpz("build " + Dir + "/src " + Dir + "/out").Code, 0);
    EXPECT_EQ(ReadAll(Dir + "/out/20.cpz"), archive);
    const Bytes text = ReadAll(Dir + "/src/section01.txt");
    EXPECT_EQ(std::string(text.begin(), text.end()), "uno uno uno uno dos\n\\<PAGE>\nuno uno dos dos\n\\<PAGE>\n\\<PAGE>\n\\<END>\n");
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
