// The note a headless reader run writes, listed by cpz notes with its page and title.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e_run.h"

namespace {

// Runs the reader over a private issue copy, then cpz on that same copy, and searches the Markdown
// it writes.
TEST(CpzNotesE2E, TheNoteTheReaderWroteIsListedWithItsPage)
{
    e2e::ReaderRun r = e2e::PrepareRun("print_own_files");
    e2e::RunPrepared(r, "print_own_files");
    ASSERT_EQ(r.ExitCode, 0) << e2e::Slurp(r.Dir / "out.txt");
    const std::filesystem::path out = r.Dir / "notes.md";
    // XDG_DATA_HOME points into the run's directory, so cpz does not look in the user's own data
    // folder.
    const std::string command = "XDG_DATA_HOME=" + (r.Dir / "data").string() + " " + std::string(BUILD_DIR) +
                                "/cpz notes " + r.Issue.string() + " -o " + out.string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    const std::string notes = e2e::Slurp(out);
    EXPECT_NE(notes.find("# Notes of issue 20: "), std::string::npos) << notes;
    const size_t page = notes.find("\n## Page 1: ");
    // Must stop here: the searches below start from page, and npos + 1 would wrap to 0.
    ASSERT_NE(page, std::string::npos) << notes;
    // The heading prefix is 12 characters with its leading newline, so a line end exactly at page
    // + 12 would mean an empty title.
    EXPECT_GT(notes.find('\n', page + 1), page + 12) << notes;   // the page's title follows
    EXPECT_NE(notes.find("```text\nnota\n```\n", page), std::string::npos) << notes;
    EXPECT_EQ(notes.find("No notes."), std::string::npos) << notes;
}

}  // namespace
