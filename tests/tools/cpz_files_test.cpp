// cpz and what stands at the names it reads and writes: outputs are written whole through a
// new file renamed over the name, never through a link, a FIFO or a directory, and a full
// disk leaves the old archive; inputs are checked for their size before they are read; every
// source of a tree lies inside the tree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "../common/files.h"

namespace {

namespace fs = std::filesystem;

struct CpzRun { int Code; std::string Err; };

CpzRun Cpz(const std::string& args)
{
    const std::string err = fs::temp_directory_path().string() + "/cpz_files_" + std::to_string(::getpid()) + ".err";
    const int status = std::system((std::string(BUILD_DIR) + "/cpz " + args + " >/dev/null 2>" + err).c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(err)};
}

const char Manifest[] = "code 20\nmessages file m.txt\nsection 1 start -2 file s1.txt\n"
                        "layout -2 0 1 0 100 100 70\nlayout -1 0 1 0 100 100 70\nlayout 0 0 1 0 100 100 70\n"
                        "layout 1 2 1 0 100 100 32\n";

class CpzFiles : public ::testing::Test {
protected:
    fs::path Dir, Src, Outside;
    void SetUp() override
    {
        Dir = MakeScratchDir("cpzfiles");
        Src = Dir / "src";
        Outside = Dir / "outside";
        fs::create_directories(Src);
        fs::create_directories(Outside);
        WriteHostFile(Src / "manifest.txt", Manifest);
        WriteHostFile(Src / "m.txt", "uno\n\\<EOF>\n");
        WriteHostFile(Src / "s1.txt", "P1\n\\<PAGE>\n\\<END>\n");
        WriteHostFile(Outside / "victim", "keep me");
    }
    void TearDown() override { fs::remove_all(Dir); }
    // Puts a thing of the given kind at the path: a link to the victim outside, a dangling
    // link, a FIFO or a directory.
    void Plant(const fs::path& at, const std::string& kind)
    {
        fs::create_directories(at.parent_path());
        if (kind == "link") fs::create_symlink(Outside / "victim", at);
        if (kind == "dangling") fs::create_symlink(Outside / "absent", at);
        if (kind == "fifo") {
            ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
        }
        if (kind == "directory") fs::create_directories(at);
    }
    static std::vector<std::string> Names(const fs::path& dir)
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void ExpectOutsideUntouched()
    {
        EXPECT_EQ(ReadHostFile(Outside / "victim"), "keep me");
        EXPECT_EQ(Names(Outside), std::vector<std::string>{"victim"});
    }
};

const char* const Kinds[] = {"link", "dangling", "fifo", "directory"};
const char* const KindWords[] = {"a symbolic link", "a symbolic link", "a FIFO", "a directory"};

TEST_F(CpzFiles, BuildNeverWritesThroughWhatStandsAtAnOutputName)
{
    for (size_t k = 0; k < std::size(Kinds); ++k) {
        SCOPED_TRACE(Kinds[k]);
        const fs::path out = Dir / ("out-" + std::string(Kinds[k]));
        Plant(out / "20.cpz", Kinds[k]);
        const CpzRun r = Cpz("build " + Src.string() + " " + out.string());
        EXPECT_EQ(r.Code, 1);
        EXPECT_NE(r.Err.find(out.string() + "/20.cpz: " + KindWords[k]), std::string::npos) << r.Err;
        EXPECT_EQ(Names(out), std::vector<std::string>{"20.cpz"});
        ExpectOutsideUntouched();
    }
}

// Extract checks every name before it writes the first: a planted section text leaves the
// tree's directory holding only what was planted there.
TEST_F(CpzFiles, ExtractNeverWritesThroughWhatStandsAtAnOutputName)
{
    ASSERT_EQ(Cpz("build " + Src.string() + " " + (Dir / "issue").string()).Code, 0);
    for (size_t k = 0; k < std::size(Kinds); ++k) {
        SCOPED_TRACE(Kinds[k]);
        const fs::path tree = Dir / ("tree-" + std::string(Kinds[k]));
        Plant(tree / "section01.txt", Kinds[k]);
        const CpzRun r = Cpz("extract " + (Dir / "issue").string() + " " + tree.string());
        EXPECT_EQ(r.Code, 1);
        EXPECT_NE(r.Err.find(tree.string() + "/section01.txt: " + KindWords[k]), std::string::npos) << r.Err;
        EXPECT_EQ(Names(tree), std::vector<std::string>{"section01.txt"});
        ExpectOutsideUntouched();
    }
}

TEST_F(CpzFiles, AnExistingArchiveIsReplacedWhole)
{
    const fs::path out = Dir / "out";
    fs::create_directories(out);
    WriteHostFile(out / "20.cpz", "old");
    ASSERT_EQ(Cpz("build " + Src.string() + " " + out.string()).Code, 0);
    ASSERT_EQ(Cpz("build " + Src.string() + " " + (Dir / "fresh").string()).Code, 0);
    EXPECT_EQ(ReadHostFile(out / "20.cpz"), ReadHostFile(Dir / "fresh/20.cpz"));
    EXPECT_EQ(Names(out), std::vector<std::string>{"20.cpz"});
}

// On a full file system (a small tmpfs in a mount namespace of its own) the old archive stays
// whole, no temporary file is left, and the reason is said.
TEST_F(CpzFiles, AFullDiskLeavesTheOldArchiveWhole)
{
    // Letters that do not pack: an archive of about 28 kB for a disk with 12 kB free.
    std::string text;
    uint32_t random = 12345;
    for (int i = 0; i < 30000; ++i) text += char('a' + (random = random * 1103515245u + 12345u) % 26);
    WriteHostFile(Src / "s1.txt", text + "\n\\<PAGE>\n\\<END>\n");
    const fs::path disk = Dir / "disk";
    fs::create_directories(disk);
    const std::string script =
        "mount -t tmpfs -o size=16k tmpfs '" + disk.string() + "' || exit 77\n"
        "printf old > '" + disk.string() + "/20.cpz'\n"
        "'" BUILD_DIR "/cpz' build '" + Src.string() + "' '" + disk.string() + "' 2>'" + (Dir / "err").string() + "'\n"
        "echo $? > '" + (Dir / "rc").string() + "'\n"
        "cat '" + disk.string() + "/20.cpz' > '" + (Dir / "after").string() + "'\n"
        "ls -A '" + disk.string() + "' > '" + (Dir / "list").string() + "'\n";
    WriteHostFile(Dir / "full.sh", script);
    const int status = std::system(("unshare -m sh '" + (Dir / "full.sh").string() + "' 2>/dev/null").c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 77 || !fs::exists(Dir / "rc"))
        GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(ReadHostFile(Dir / "rc"), "1\n");
    EXPECT_NE(ReadHostFile(Dir / "err").find("No space left on device"), std::string::npos) << ReadHostFile(Dir / "err");
    EXPECT_TRUE(ReadHostFile(Dir / "after") == "old") << fs::file_size(Dir / "after") << " bytes";
    EXPECT_EQ(ReadHostFile(Dir / "list"), "20.cpz\n");
}

// Every input's size is checked before it is read: a sparse file of 2 GB costs nothing.
TEST_F(CpzFiles, SizesAreCheckedBeforeReading)
{
    auto sparse = [](const fs::path& p, uint64_t size = uint64_t(2) << 30) {
        fs::remove(p);
        std::ofstream(p).put('P');
        fs::resize_file(p, size);
    };
    const std::string text = ReadHostFile(Src / "s1.txt");
    sparse(Src / "s1.txt");
    CpzRun r = Cpz("build " + Src.string() + " " + (Dir / "out").string());
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("s1.txt: 2147483648 bytes, more than the"), std::string::npos) << r.Err;
    WriteHostFile(Src / "s1.txt", text);
    const fs::path issue = Dir / "issue";
    fs::create_directories(issue);
    sparse(issue / "20.cpz");
    r = Cpz("extract " + issue.string() + " " + (Dir / "tree").string());
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("20.cpz: 2147483648 bytes, more than the"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(Dir / "tree"));
    // With a readable directory block at its end (1 GB, which the reader's 32-bit sizes hold):
    // dump reads the directory, then refuses to read the rest.
    sparse(issue / "20.cpz", uint64_t(1) << 30);
    ASSERT_EQ(Cpz("build " + Src.string() + " " + (Dir / "small").string()).Code, 0) << r.Err;
    const std::string block = ReadHostFile(Dir / "small/20.cpz").substr(0, 2000);
    {
        std::fstream f(issue / "20.cpz", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-2000, std::ios::end);
        f.write(block.data(), 2000);
    }
    r = Cpz("dump " + issue.string());
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("20.cpz: 1073741824 bytes, more than the"), std::string::npos) << r.Err;
}

// A PNG whose text chunk claims 2 GB in a file of 41 bytes is refused by the chunk's length.
TEST_F(CpzFiles, APngChunkIsHeldToWhatAPictureCanCarry)
{
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    const std::string ihdr = std::string("IHDR") + be32(8) + be32(8) + std::string{4, 3, 0, 0, 0};
    const std::string head = "\x89PNG\r\n\x1A\n" + be32(13) + ihdr + be32(0);   // the CRC is not reached
    struct Case { std::string Png; const char* Expect; };
    const Case cases[] = {
        {head + be32(0x7FFF0000) + "tEXt", "chunk tEXt claims 2147418112 bytes, more than the file holds"},
        {head + be32(70000) + "zTXt" + std::string(70004, 'x'), "chunk zTXt is 70000 bytes, more than the 65535"},
    };
    for (const Case& c : cases) {
        WriteHostFile(Src / "p.png", c.Png);
        WriteHostFile(Src / "manifest.txt", std::string(Manifest) + "picture p.png\n");
        const CpzRun r = Cpz("build " + Src.string() + " " + (Dir / "out").string());
        EXPECT_EQ(r.Code, 1);
        EXPECT_NE(r.Err.find("p.png: " + std::string(c.Expect)), std::string::npos) << r.Err;
    }
}

// No source is taken from outside the tree: not by an absolute name, not by "..", not through
// a symbolic link; a link that stays inside is followed.
TEST_F(CpzFiles, SourcesStayInsideTheTree)
{
    WriteHostFile(Outside / "s1.txt", "FUERA\n\\<PAGE>\n\\<END>\n");
    struct Case { const char* What; std::string Line; std::function<void()> Prepare; std::string Expect; };
    const std::string section = "section 1 start -2 file s1.txt\n";
    const std::string manifest = Manifest;
    const Case cases[] = {
        {"absolute", "section 1 start -2 file " + (Outside / "s1.txt").string() + "\n", [] {}, (Outside / "s1.txt").string()},
        {"dot dot", "section 1 start -2 file ../outside/s1.txt\n", [] {}, "../outside/s1.txt"},
        {"link", section, [&] { fs::remove(Src / "s1.txt"); fs::create_symlink(Outside / "s1.txt", Src / "s1.txt"); }, "s1.txt"},
        {"linked directory", "section 1 start -2 file far/s1.txt\n", [&] { fs::create_directory_symlink(Outside, Src / "far"); },
         "far/s1.txt"},
        {"picture", section + "picture /etc/passwd\n", [] {}, "/etc/passwd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        SetUp();
        WriteHostFile(Outside / "s1.txt", "FUERA\n\\<PAGE>\n\\<END>\n");
        std::string m = manifest;
        m.replace(m.find(section), section.size(), c.Line);
        WriteHostFile(Src / "manifest.txt", m);
        c.Prepare();
        const CpzRun r = Cpz("build " + Src.string() + " " + (Dir / "out").string());
        EXPECT_EQ(r.Code, 1);
        EXPECT_NE(r.Err.find(c.Expect + ": leads outside the source tree"), std::string::npos) << r.Err;
        EXPECT_FALSE(fs::exists(Dir / "out"));
        TearDown();
    }
    SetUp();
    fs::create_directories(Src / "texts");
    fs::rename(Src / "s1.txt", Src / "texts/s1.txt");
    fs::create_symlink("texts/s1.txt", Src / "s1.txt");
    const CpzRun r = Cpz("build " + Src.string() + " " + (Dir / "out").string());
    EXPECT_EQ(r.Code, 0) << r.Err;
}

// A FIFO at a source name or at the archive is refused at once, never waited on.
TEST_F(CpzFiles, AFifoAtAnInputIsRefused)
{
    Plant(Src / "s1.txt.fifo", "fifo");
    fs::rename(Src / "s1.txt.fifo", Src / "s1.txt.tmp");
    fs::remove(Src / "s1.txt");
    fs::rename(Src / "s1.txt.tmp", Src / "s1.txt");
    CpzRun r = Cpz("build " + Src.string() + " " + (Dir / "out").string());
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("s1.txt: a FIFO, not a regular file"), std::string::npos) << r.Err;
    fs::remove(Src / "manifest.txt");
    Plant(Src / "manifest.txt", "fifo");
    r = Cpz("build " + Src.string() + " " + (Dir / "out").string());
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find("manifest.txt: a FIFO"), std::string::npos) << r.Err;
    const fs::path issue = Dir / "issue";
    Plant(issue / "20.cpz", "fifo");
    for (const char* command : {"extract", "dump", "info"}) {
        r = Cpz(std::string(command) + " " + issue.string() + (std::string(command) == "extract" ? " " + (Dir / "tree").string() : ""));
        EXPECT_EQ(r.Code, 1) << command;
        EXPECT_NE(r.Err.find("20.cpz"), std::string::npos) << command << ": " << r.Err;
    }
}

} // namespace

// The site's files are written as the archive is: a link, a FIFO or a directory at one of
// their names is refused by name, and nothing outside the site is touched.
TEST_F(CpzFiles, HtmlNeverWritesThroughWhatStandsAtAnOutputName)
{
    ASSERT_EQ(Cpz("build " + Src.string() + " " + (Dir / "issue").string()).Code, 0);
    for (const char* name : {"index.html", "p-2.html", "estilo.css"})
        for (size_t k = 0; k < std::size(Kinds); ++k) {
            SCOPED_TRACE(std::string(name) + " " + Kinds[k]);
            const fs::path site = Dir / ("site-" + std::string(Kinds[k]) + "-" + name);
            Plant(site / name, Kinds[k]);
            const CpzRun r = Cpz("html " + (Dir / "issue").string() + " " + site.string());
            EXPECT_EQ(r.Code, 1);
            EXPECT_NE(r.Err.find(site.string() + "/" + name + ": " + KindWords[k]), std::string::npos) << r.Err;
            ExpectOutsideUntouched();
        }
}

// A directory that claims its last page is 32767 while its one section holds a single page:
// the site has the pages the archive holds, not one file per number up to the claim.
TEST_F(CpzFiles, HtmlWritesThePagesTheArchiveHolds)
{
    WriteHostFile(Src / "manifest.txt", std::string(Manifest) + "layout 32767 2 1 0 100 100 32\n");
    ASSERT_EQ(Cpz("build " + Src.string() + " " + (Dir / "issue").string()).Code, 0);
    ASSERT_EQ(fs::file_size(Dir / "issue/20.cpz"), 2000u);
    const CpzRun r = Cpz("html " + (Dir / "issue").string() + " " + (Dir / "site").string());
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(Names(Dir / "site"),
              (std::vector<std::string>{"estilo.css", "index.html", "p-1.html", "p-2.html", "p0.html"}));
}

// An output directory whose name the file system cannot hold is an error, said by name.
TEST_F(CpzFiles, HtmlReportsAnOutputNameTooLong)
{
    ASSERT_EQ(Cpz("build " + Src.string() + " " + (Dir / "issue").string()).Code, 0);
    const std::string site = (Dir / std::string(300, 'x')).string();
    const CpzRun r = Cpz("html " + (Dir / "issue").string() + " " + site);
    EXPECT_EQ(r.Code, 1);
    EXPECT_NE(r.Err.find(site + ": cannot be created: File name too long"), std::string::npos) << r.Err;
}

// On a full file system the site's files are whole or absent, and the export fails saying so.
TEST_F(CpzFiles, HtmlOnAFullDiskLeavesNoPartOfAFile)
{
    const fs::path disk = Dir / "disk";
    fs::create_directories(disk);
    ASSERT_EQ(Cpz("build " + Src.string() + " " + (Dir / "issue").string()).Code, 0);
    const std::string script =
        "mount -t tmpfs -o size=8k tmpfs '" + disk.string() + "' || exit 77\n"
        "'" BUILD_DIR "/cpz' html '" + (Dir / "issue").string() + "' '" + disk.string() + "' 2>'" + (Dir / "err").string() + "'\n"
        "echo $? > '" + (Dir / "rc").string() + "'\n"
        "cp -r '" + disk.string() + "' '" + (Dir / "after").string() + "'\n";
    WriteHostFile(Dir / "full.sh", script);
    const int status = std::system(("unshare -m sh '" + (Dir / "full.sh").string() + "' 2>/dev/null").c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 77 || !fs::exists(Dir / "rc"))
        GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(ReadHostFile(Dir / "rc"), "1\n");
    EXPECT_NE(ReadHostFile(Dir / "err").find("No space left on device"), std::string::npos) << ReadHostFile(Dir / "err");
    // every file left is one the export finished: an HTML file ends with its closing tag
    for (const auto& e : fs::directory_iterator(Dir / "after")) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        if (e.path().extension() == ".html") {
            EXPECT_TRUE(ReadHostFile(e.path()).ends_with("</html>\n")) << name;
        }
    }
}
