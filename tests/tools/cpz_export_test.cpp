// cpz html --single-file and cpz epub: the sample issues, the test issue and a hand-made one give a single
// file and an EPUB with the site's pages, text and pictures (export_check.py compares them
// with the site cpz html writes of the same issue); the EPUB is the same bytes for the same
// issue and date; bad command lines, missing issues and outputs that cannot be written fail
// with a message and leave nothing behind.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../common/files.h"

namespace {

namespace fs = std::filesystem;

int Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string CpzCommand(const std::string& args)
{
    return std::string(BUILD_DIR) + "/cpz " + args;
}

// Every form of the export of `issue` (with its source tree's alternative texts when one is
// given) into `out`, then the comparison of the three.
int ExportAndCheck(const fs::path& issue, const fs::path& out, bool cover, const std::string& source = "")
{
    const std::string i = (source.empty() ? "" : "--source " + source + " ") + issue.string(), o = out.string();
    if (Shell(CpzCommand("html " + i + " " + o + "/site")) != 0 ||
        Shell(CpzCommand("html --single-file " + i + " " + o + "/single.html")) != 0 ||
        Shell(CpzCommand("epub " + i + " " + o + "/book.epub")) != 0)
        return -1;
    return Shell("python3 " + std::string(SOURCE_DIR) + "/tests/tools/export_check.py " + (cover ? "" : "--no-cover ") + o +
               "/site " + o + "/single.html " + o + "/book.epub");
}

class CpzExport : public ::testing::Test {
protected:
    fs::path Dir;
    void SetUp() override { Dir = MakeScratchDir("cpzexport"); }
    void TearDown() override
    {
        if (!HasFailure()) fs::remove_all(Dir);
    }
};

TEST_F(CpzExport, TheSampleIssuesGiveTheSitesPagesInOneFileAndInAnEpub)
{
    struct Issue {
        const char *Name, *Source;
        bool CoverText;   // its manifest gives the cover's halves their alt fields
    };
    for (const Issue& i : {Issue{"issue", "issue", true}, Issue{"issue21", "issue21", false}, Issue{"testissue", "tests/issue", true}}) {
        const std::string issue = i.Name;
        SCOPED_TRACE(issue);
        EXPECT_EQ(ExportAndCheck(fs::path(BUILD_DIR) / issue, Dir / issue, true, std::string(SOURCE_DIR) + "/" + i.Source), 0);
        if (i.CoverText) {
            EXPECT_EQ(Shell("python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                            "sys.exit(0 if b'alt=\\\"Portada, mitad superior' in z.read('EPUB/portada.xhtml') else 1)\" " +
                            (Dir / issue / "book.epub").string()),
                      0);
        }
    }
}

// An issue without the title screen's pictures: an EPUB without a cover.
TEST_F(CpzExport, AnIssueWithoutCoverPicturesGivesAnEpubWithoutCover)
{
    fs::create_directories(Dir / "src");
    WriteHostFile(Dir / "src" / "manifest.txt",
                  "code 20\nmode 1\nmessages file m.txt\nsection 1 start -2 file s1.txt\n"
                  "layout -2 0 3 0 100 100 70\nlayout -1 0 4 0 100 100 70\nlayout 0 0 31 0 100 100 70\n"
                  "layout 1 1 6 1 100 100 64\n");
    std::string messages;
    for (int k = 1; k <= 31; ++k) messages += (k == 1 ? std::string("número 20") : k == 27 ? "REVISTA" : "m" + std::to_string(k)) + "\n";
    WriteHostFile(Dir / "src" / "m.txt", messages + "\\<EOF>");
    WriteHostFile(Dir / "src" / "s1.txt",
                  "\\<HEAD>Ayuda\nTexto.\n\\<PAGE>\nPortada\n\\<PAGE>\n   \\<SO>1 Primera\\<DC1>\n\\<PAGE>\n"
                  "\\<IND>Un párrafo con un enlace a la \\<SO>0 portada\\<DC1>.\n\\<END>");
    ASSERT_EQ(Shell(CpzCommand("build " + (Dir / "src").string() + " " + (Dir / "issue").string() + " >/dev/null")), 0);
    EXPECT_EQ(ExportAndCheck(Dir / "issue", Dir / "out", false), 0);
}

// The same issue and date give the same book: the identifier comes from the archive, the
// dates from SOURCE_DATE_EPOCH.
TEST_F(CpzExport, TheSameIssueAndDateGiveTheSameEpub)
{
    const std::string issue = (fs::path(BUILD_DIR) / "issue").string();
    for (const char* name : {"a.epub", "b.epub"})
        ASSERT_EQ(Shell("SOURCE_DATE_EPOCH=1700000000 " + CpzCommand("epub " + issue + " " + (Dir / name).string())), 0);
    EXPECT_EQ(ReadHostFile(Dir / "a.epub"), ReadHostFile(Dir / "b.epub"));
    EXPECT_EQ(Shell("python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                  "sys.exit(0 if b'<meta property=\\\"dcterms:modified\\\">2023-11-14T22:13:20Z</meta>' in z.read('EPUB/libro.opf') "
                  "else 1)\" " + (Dir / "a.epub").string()),
              0);
}

TEST_F(CpzExport, RefusesBadCommandsMissingIssuesAndUnwritableOutputs)
{
    const std::string issue = (fs::path(BUILD_DIR) / "issue").string();
    fs::create_directories(Dir / "taken.epub");
    struct Case {
        std::string Args;
        int Status;
        std::string Left;   // a file that must not be there afterwards ("" for none)
    };
    const Case cases[] = {
        {"epub " + issue, 2, ""},
        {"html --single-file " + issue, 2, ""},
        {"html --single " + issue + " " + (Dir / "x.html").string(), 2, (Dir / "x.html").string()},
        {"epub --single-file " + issue + " " + (Dir / "x.epub").string(), 2, (Dir / "x.epub").string()},
        {"epub --source " + issue + " " + (Dir / "x.epub").string(), 2, (Dir / "x.epub").string()},
        {"html --single-file --single-file " + issue + " " + (Dir / "x.html").string(), 2, (Dir / "x.html").string()},
        {"epub --source " + (Dir / "none").string() + " " + issue + " " + (Dir / "x.epub").string(), 1, (Dir / "x.epub").string()},
        {"epub " + (Dir / "none").string() + " " + (Dir / "none.epub").string(), 1, (Dir / "none.epub").string()},
        {"html --single-file " + (Dir / "none").string() + " " + (Dir / "none.html").string(), 1, (Dir / "none.html").string()},
        {"epub " + issue + " " + (Dir / "missing" / "a.epub").string(), 1, (Dir / "missing").string()},
        {"html --single-file " + issue + " " + (Dir / "missing" / "a.html").string(), 1, (Dir / "missing").string()},
        {"epub " + issue + " " + (Dir / "taken.epub").string(), 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        EXPECT_EQ(Shell(CpzCommand(c.Args) + " >/dev/null 2>" + (Dir / "err.txt").string()), c.Status);
        EXPECT_FALSE(ReadHostFile(Dir / "err.txt").empty());
        EXPECT_TRUE(c.Left.empty() || !fs::exists(c.Left));
    }
    EXPECT_TRUE(fs::is_directory(Dir / "taken.epub"));
}

} // namespace
