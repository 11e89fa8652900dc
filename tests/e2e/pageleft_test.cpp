// The page left: after the title screen an issue opens where it was last left, unless a
// bookmark is set (then the title screen's question comes as before); --from-start opens
// the start page, which looks as it always has.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "e2e_run.h"

namespace fs = std::filesystem;

namespace {

using e2e::JsonField;
using e2e::Slurp;

TEST(PageLeftE2E, AnIssueReopensAtItsLastPageAndFromStartAtTheStartPage)
{
    e2e::ReaderRun r = e2e::PrepareRun("pageleft");
    e2e::RunPrepared(r, "pageleft_go");
    ASSERT_EQ(r.ExitCode, 0) << Slurp(r.Dir / "out.txt");
    EXPECT_EQ(JsonField(r.Dir / "g01.json", "CurrentPage"), "5");
    EXPECT_EQ(Slurp(r.Issue / "20.pag"), "5\r\n");   // beside the writable issue

    e2e::RunPrepared(r, "pageleft_open");
    EXPECT_EQ(r.ExitCode, 0) << Slurp(r.Dir / "out.txt");
    EXPECT_EQ(JsonField(r.Dir / "o01.json", "CurrentPage"), "5");
    EXPECT_EQ(JsonField(r.Dir / "o01.json", "Bookmark"), "-100");

    e2e::RunPrepared(r, "pageleft_open", "--from-start");
    EXPECT_EQ(r.ExitCode, 0) << Slurp(r.Dir / "out.txt");
    EXPECT_EQ(JsonField(r.Dir / "o01.json", "CurrentPage"), "-1");
    EXPECT_EQ(Slurp(r.Issue / "20.pag"), "-1\r\n");
    const std::string fromStart = Slurp(r.Dir / "open.png");

    // A first run, with no page left, opens the same start page on the same screen.
    e2e::ReaderRun fresh = e2e::RunScript("pageleft_open");
    EXPECT_EQ(fresh.ExitCode, 0) << Slurp(fresh.Dir / "out.txt");
    EXPECT_EQ(JsonField(fresh.Dir / "o01.json", "CurrentPage"), "-1");
    ASSERT_FALSE(fromStart.empty());
    EXPECT_TRUE(Slurp(fresh.Dir / "open.png") == fromStart);

    // A page left that is no page of the issue is passed over.
    std::ofstream(r.Issue / "20.pag", std::ios::binary) << "99\r\n";
    e2e::RunPrepared(r, "pageleft_open");
    EXPECT_EQ(JsonField(r.Dir / "o01.json", "CurrentPage"), "-1");
}

TEST(PageLeftE2E, WithABookmarkTheTitleScreenStillAsksAboutIt)
{
    e2e::ReaderRun r = e2e::PrepareRun("pageleft_mark");
    e2e::RunPrepared(r, "pageleft_mark");
    ASSERT_EQ(r.ExitCode, 0) << Slurp(r.Dir / "out.txt");
    EXPECT_EQ(JsonField(r.Dir / "m01.json", "CurrentPage"), "6");
    EXPECT_EQ(JsonField(r.Dir / "m01.json", "Bookmark"), "3");
    EXPECT_EQ(Slurp(r.Issue / "20.pag"), "6\r\n");

    // "s" goes to the bookmark, as before there was a page left.
    e2e::RunPrepared(r, "resume");
    EXPECT_EQ(r.ExitCode, 0) << Slurp(r.Dir / "out.txt");
    EXPECT_EQ(JsonField(r.Dir / "r01.json", "CurrentPage"), "3");
    EXPECT_EQ(JsonField(r.Dir / "r01.json", "Bookmark"), "3");
    const std::string question = Slurp(r.Dir / "resume.png");

    // "n" opens the start page and keeps the bookmark.
    e2e::RunPrepared(r, "pageleft_no");
    EXPECT_EQ(r.ExitCode, 0) << Slurp(r.Dir / "out.txt");
    EXPECT_EQ(JsonField(r.Dir / "n01.json", "CurrentPage"), "-1");
    EXPECT_EQ(JsonField(r.Dir / "n01.json", "Bookmark"), "3");

    // The question looks as it does in an issue that has no page left.
    e2e::ReaderRun plain = e2e::PrepareRun("pageleft_plain");
    std::ofstream(plain.Issue / "20.cfg", std::ios::binary) << std::string("\x03\x00", 2);
    e2e::RunPrepared(plain, "resume");
    EXPECT_EQ(JsonField(plain.Dir / "r01.json", "CurrentPage"), "3");
    ASSERT_FALSE(question.empty());
    EXPECT_TRUE(Slurp(plain.Dir / "resume.png") == question);
}

}  // namespace
