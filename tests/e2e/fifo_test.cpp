// FIFOs at the names of the issue's files: the reader never waits on one. At the archive it is
// a file that cannot be opened (the start-up prompt); at the settings file and the notes index
// there is nothing to read, and the saves at the end put regular files in their place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "e2e_run.h"

namespace fs = std::filesystem;

namespace {

void PutFifo(const fs::path& p)
{
    fs::remove(p);
    ASSERT_EQ(mkfifo(p.c_str(), 0644), 0) << p;
}

TEST(FifoE2E, AFifoAtTheSettingsOrTheNotesIndexIsPassedOver)
{
    e2e::ReaderRun r = e2e::PrepareRun("fifo_files");
    PutFifo(r.Issue / "20.cfg");
    PutFifo(r.Issue / "n20.idx");
    e2e::RunPrepared(r, "fifo_files");
    EXPECT_EQ(r.ExitCode, 0) << e2e::Slurp(r.Dir / "out.txt");
    EXPECT_EQ(e2e::JsonField(r.Dir / "fifo.json", "CurrentPage"), "2");
    EXPECT_TRUE(fs::is_regular_file(r.Issue / "20.cfg"));
    EXPECT_TRUE(fs::is_regular_file(r.Issue / "n20.idx"));
    fs::remove_all(r.Dir);
}

TEST(FifoE2E, AFifoAtTheArchiveIsAFileThatCannotBeOpened)
{
    e2e::ReaderRun r = e2e::PrepareRun("fifo_archive");
    PutFifo(r.Issue / "20.cpz");
    e2e::RunPrepared(r, "fifo_archive");
    EXPECT_EQ(r.ExitCode, 10) << e2e::Slurp(r.Dir / "out.txt");   // the prompt's "N"
    EXPECT_TRUE(fs::exists(r.Dir / "prompt.png"));
    fs::remove_all(r.Dir);
}

} // namespace
