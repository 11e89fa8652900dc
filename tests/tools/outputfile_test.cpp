// The tools' output writer and input reader on what may stand at a name: a symbolic link
// (to a file outside, or dangling), a FIFO, a directory, a device; a write that fails half
// way; a file larger than its caller allows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "../common/files.h"
#include "outputfile.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a directory of its own, made before it and removed after it. Because Names()
// lists everything in there, a temporary file the writer forgot shows up as an extra name.
class OutputFile : public ::testing::Test {
protected:
    fs::path Dir;
    void SetUp() override { Dir = MakeScratchDir("outputfile"); }
    void TearDown() override { fs::remove_all(Dir); }
    // What the directory holds, by name.
    std::vector<std::string> Names() const
    {
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared with literal lists.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(OutputFile, ReplacesARegularFileWholeAndKeepsItsPermissions)
{
    const fs::path out = Dir / "out.bin";
    WriteHostFile(out, "old");
    // Set explicitly, since chmod ignores the umask: 0640 differs from the 0644 a new file
    // commonly gets, so a replacement made with default permissions would be noticed.
    chmod(out.c_str(), 0640);
    std::string error;
    ASSERT_TRUE(WriteOutputFile(out.string(), std::string("new bytes"), error)) << error;
    EXPECT_EQ(ReadHostFile(out), "new bytes");
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(Names(), std::vector<std::string>{"out.bin"});   // no temporary file left
    ASSERT_TRUE(WriteOutputFile((Dir / "fresh").string(), std::string(), error)) << error;
    EXPECT_EQ(ReadHostFile(Dir / "fresh"), "");
}

TEST_F(OutputFile, WhatIsNotARegularFileIsNeverWrittenThrough)
{
    // The link targets lie outside Dir, so a write that followed a link would show here. TearDown
    // does not reach this directory, which is why the test removes it itself.
    const fs::path outside = MakeScratchDir("outputfile-outside");
    WriteHostFile(outside / "victim", "keep me");
    fs::create_symlink(outside / "victim", Dir / "link");
    fs::create_symlink(outside / "absent", Dir / "dangling");
    // Nothing reads from this FIFO, so a plain blocking open for writing would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo((Dir / "fifo").c_str(), 0644), 0);
    fs::create_directory(Dir / "dir");
    struct Case { std::string Path; const char* Kind; };
    const Case cases[] = {
        {(Dir / "link").string(), "a symbolic link"},
        {(Dir / "dangling").string(), "a symbolic link"},
        {(Dir / "fifo").string(), "a FIFO"},
        {(Dir / "dir").string(), "a directory"},
        {"/dev/full", "a device"},
        {"/dev/null", "a device"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(WriteOutputFile(c.Path, std::string("data"), error)) << c.Path;
        EXPECT_NE(error.find(c.Kind), std::string::npos) << c.Path << ": " << error;
    }
    EXPECT_EQ(ReadHostFile(outside / "victim"), "keep me");
    EXPECT_FALSE(fs::exists(outside / "absent"));
    // is_symlink looks at the link itself. Names() could not tell a link from a regular file that
    // had replaced it under the same name.
    EXPECT_TRUE(fs::is_symlink(Dir / "link"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"dangling", "dir", "fifo", "link"}));
    fs::remove_all(outside);
}

// A write that fails part way (here the file size limit; on a full disk it is ENOSPC) leaves
// the old file as it was and nothing else.
TEST_F(OutputFile, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    const fs::path out = Dir / "20.cpz";
    WriteHostFile(out, std::string(100, 'o'));
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Only the soft limit drops to 4096 bytes; the hard limit stays, so an unprivileged process
    // can raise the soft one again afterwards.
    const struct rlimit small = {4096, old.rlim_max};
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with
    // EFBIG, an error the writer can report.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // 117000 bytes go well past the 4096 allowed. The result is kept and checked only after limit
    // and signal handler are restored, because both apply to the whole test process.
    const bool written = WriteOutputFile(out.string(), std::string(117000, 'n'), error);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
    EXPECT_EQ(ReadHostFile(out), std::string(100, 'o'));
    EXPECT_EQ(Names(), std::vector<std::string>{"20.cpz"});
}

TEST_F(OutputFile, WritingManyFilesChecksEveryNameFirst)
{
    // The bad name comes second, so a writer that checked each file just before writing it would
    // already have left a.txt behind.
    fs::create_symlink("/etc/passwd", Dir / "b.txt");
    std::string error;
    EXPECT_FALSE(WriteOutputFiles(Dir.string(), {{"a.txt", {'a'}}, {"b.txt", {'b'}}}, error));
    EXPECT_NE(error.find("b.txt: a symbolic link"), std::string::npos) << error;
    EXPECT_EQ(Names(), std::vector<std::string>{"b.txt"});   // a.txt was not written either
    ASSERT_TRUE(WriteOutputFiles((Dir / "new/deeper").string(), {{"a.txt", {'a'}}}, error)) << error;
    EXPECT_EQ(ReadHostFile(Dir / "new/deeper/a.txt"), "a");
    // 300 characters exceed the 255-byte name limit of the usual Linux file systems, so making the
    // directory fails even for root.
    const std::string longName(300, 'd');
    EXPECT_FALSE(WriteOutputFiles((Dir / longName).string(), {{"a.txt", {'a'}}}, error));
    EXPECT_NE(error.find("cannot be made a directory"), std::string::npos) << error;
}

TEST_F(OutputFile, InputsAreCheckedBeforeTheyAreRead)
{
    ASSERT_EQ(mkfifo((Dir / "fifo").c_str(), 0644), 0);
    WriteHostFile(Dir / "small", "12345");
    {
        // A sparse file of 2 GB: refused by its size, without reading a byte of it.
        std::ofstream(Dir / "sparse").put('x');
        // Extending the file leaves a hole that takes up no disk blocks. The 64-bit operand is
        // needed because 2 << 30 is 2147483648, one more than a 32-bit int holds.
        fs::resize_file(Dir / "sparse", uint64_t(2) << 30);
    }
    // Limit is inclusive: the 5-byte file is read at 5 and refused at 4. An empty Expect matches
    // any message, so the successful case does not check the error text.
    struct Case { fs::path Path; uint64_t Limit; bool Reads; const char* Expect; };
    const Case cases[] = {
        {Dir / "small", 5, true, ""},
        {Dir / "small", 4, false, "5 bytes, more than the 4"},
        {Dir / "sparse", 1 << 20, false, "2147483648 bytes, more than the 1048576"},
        {Dir / "fifo", 1 << 20, false, "a FIFO, not a regular file"},
        {Dir, 1 << 20, false, "a directory, not a regular file"},
        {Dir / "absent", 1 << 20, false, "cannot be read"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_EQ(ReadInputFile(c.Path.string(), c.Limit, bytes, error), c.Reads) << c.Path;
        EXPECT_NE(error.find(c.Expect), std::string::npos) << c.Path << ": " << error;
        if (c.Reads) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "12345");
        }
    }
}

} // namespace
