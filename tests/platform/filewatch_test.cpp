// The --watch look at the open issue's files: a change is taken once it has settled (two
// looks a tenth of a second apart agree), at once when asked for, and only once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "../common/files.h"
#include "platform/filewatch.h"

namespace fs = std::filesystem;

namespace {

class FileWatch : public ::testing::Test {
protected:
    fs::path Dir;
    void SetUp() override
    {
        ResetFileWatch();
        Dir = MakeScratchDir("filewatch-test-");
        WriteHostFile(Dir / "20.cpz", "old");
        WatchFiles({(Dir / "20.cpz").string(), (Dir / "tx20").string()});
    }
    void TearDown() override
    {
        ResetFileWatch();
        fs::remove_all(Dir);
    }
    // A look once the look's interval has passed.
    static void LookLater()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        LookAtWatchedFiles();
    }
};

TEST_F(FileWatch, AChangeIsTakenOnceItHasSettled)
{
    LookLater();
    EXPECT_FALSE(ReloadRequested());   // nothing changed
    WriteHostFile(Dir / "20.cpz", "new bytes");
    LookAtWatchedFiles();
    EXPECT_FALSE(ReloadRequested());   // too soon after the last look: not looked at
    LookLater();
    EXPECT_FALSE(ReloadRequested());   // seen once: it may still be being written
    WriteHostFile(Dir / "20.cpz", "newer bytes");
    LookLater();
    EXPECT_FALSE(ReloadRequested());   // it was
    LookLater();
    EXPECT_TRUE(TakeReloadRequest());
    EXPECT_FALSE(TakeReloadRequest());
    LookLater();
    EXPECT_FALSE(ReloadRequested());   // the same files: no second reload
}

TEST_F(FileWatch, AFileThatAppearsOrIsReplacedIsAChangeAndNowTakesItAtOnce)
{
    WriteHostFile(Dir / "tx20", "loose file");
    LookAtWatchedFiles(true);
    EXPECT_TRUE(TakeReloadRequest());
    // Replaced by rename with the same size: another file.
    WriteHostFile(Dir / "new", "old");
    fs::rename(Dir / "new", Dir / "20.cpz");
    LookAtWatchedFiles(true);
    EXPECT_TRUE(TakeReloadRequest());
    fs::remove(Dir / "tx20");
    LookAtWatchedFiles(true);
    EXPECT_TRUE(TakeReloadRequest());
}

TEST_F(FileWatch, NothingWatchedNeverAsks)
{
    ResetFileWatch();
    WriteHostFile(Dir / "20.cpz", "new");
    LookAtWatchedFiles(true);
    EXPECT_FALSE(ReloadRequested());
}

}  // namespace
