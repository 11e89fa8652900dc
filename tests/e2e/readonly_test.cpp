// An issue that cannot be written: on a read-only copy the bookmark and the note go to the
// user's data directory and come back from there; with nowhere to write, and on a full disk,
// every failed save is shown and the files saved before stay as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <unistd.h>

#include "e2e_run.h"

namespace fs = std::filesystem;

namespace {

using e2e::JsonField;
using e2e::Slurp;

// Every file of a directory with its bytes, for before-and-after comparisons.
std::string Contents(const fs::path& dir)
{
    std::string all;
    for (const auto& entry : fs::directory_iterator(dir))
        all += entry.path().filename().string() + "\n" + Slurp(entry.path()) + "\n";
    return all;
}

// chmod -R a-w, or back to u+w.
void SetWritable(const fs::path& dir, bool writable)
{
    const fs::perms w = writable ? fs::perms::owner_write
                                 : fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    const fs::perm_options how = writable ? fs::perm_options::add : fs::perm_options::remove;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) fs::permissions(entry.path(), w, how);
    fs::permissions(dir, w, how);
}

// The issue copy made read-only, and how to run the reader so that this holds: as root
// (who may write anything) the reader runs as "nobody". "" with a reason when it cannot be.
bool ReadOnlyLauncher(const e2e::ReaderRun& r, std::string& launcher, std::string& why)
{
    SetWritable(r.Issue, false);
    if (geteuid() != 0) return true;
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || std::system("command -v setpriv >/dev/null") != 0) {
        why = "running as root without setpriv or the user nobody";
        return false;
    }
    launcher = "setpriv --reuid=nobody --regid=" + std::to_string(nobody->pw_gid) + " --clear-groups";
    if (std::system((launcher + " test -x '" BUILD_DIR "/reader'").c_str()) != 0) {
        why = "the user nobody cannot run " BUILD_DIR "/reader";
        return false;
    }
    // The evidence of the run and the data directory are written as nobody.
    if (chown(r.Dir.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
        why = "cannot give the run's directory to nobody";
        return false;
    }
    return true;
}

TEST(ReadOnlyE2E, BookmarkAndNoteAreKeptInTheDataDirectory)
{
    e2e::ReaderRun r = e2e::PrepareRun("readonly");
    std::string launcher, why;
    if (!ReadOnlyLauncher(r, launcher, why)) GTEST_SKIP() << why;
    const std::string before = Contents(r.Issue);
    const fs::path data = r.Dir / "data";
    launcher = "XDG_DATA_HOME='" + data.string() + "' " + launcher;

    e2e::RunPrepared(r, "readonly_write", "", launcher);
    EXPECT_EQ(r.ExitCode, 0) << Slurp(r.Dir / "out.txt");
    EXPECT_EQ(JsonField(r.Dir / "w01.json", "NoteSign"), "true");
    EXPECT_EQ(JsonField(r.Dir / "w02.json", "Bookmark"), "3");
    const fs::path kept = e2e::IssueDataFolder(data / "reader", "20", r.Issue);
    EXPECT_EQ(Slurp(kept / "20.cfg").substr(0, 2), std::string("\x03\x00", 2));
    EXPECT_EQ(Slurp(kept / "n20-1.txt").rfind("Nota en un CD\r\n", 0), 0u);
    EXPECT_EQ(uint8_t(Slurp(kept / "n20.idx")[0]), 0x40);   // page 1
    EXPECT_EQ(Slurp(kept / "20.pag"), "3\r\n");              // left on the bookmark's page

    e2e::RunPrepared(r, "readonly_read", "", launcher);
    EXPECT_EQ(r.ExitCode, 0) << Slurp(r.Dir / "out.txt");
    EXPECT_EQ(JsonField(r.Dir / "r01.json", "CurrentPage"), "3");
    EXPECT_EQ(JsonField(r.Dir / "r02.json", "CurrentPage"), "1");
    EXPECT_EQ(JsonField(r.Dir / "r02.json", "NoteSign"), "true");
    EXPECT_TRUE(fs::exists(r.Dir / "resume.png"));
    EXPECT_EQ(Slurp(kept / "20.pag"), "1\r\n");
    EXPECT_EQ(Contents(r.Issue), before);
    SetWritable(r.Issue, true);
}

// A data directory made by the test, handed to the user the reader runs as (nobody, as root).
void GiveToReader(const fs::path& dir)
{
    fs::create_directories(dir);
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        ASSERT_TRUE(nobody);
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            ASSERT_EQ(chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        ASSERT_EQ(chown(dir.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    }
}

TEST(ReadOnlyE2E, WhatAnEarlierVersionKeptIsMovedIntoTheIssuesOwnFolder)
{
    e2e::ReaderRun r = e2e::PrepareRun("readonly_earlier");
    std::string launcher, why;
    if (!ReadOnlyLauncher(r, launcher, why)) GTEST_SKIP() << why;
    // The earlier version's one folder: the bookmark on page 3 and a note on page 1.
    const fs::path data = r.Dir / "data", earlier = data / "reader" / "20";
    fs::create_directories(earlier);
    std::ofstream(earlier / "20.cfg", std::ios::binary) << std::string("\x03\x00", 2);
    std::ofstream(earlier / "n20.idx", std::ios::binary) << std::string(1, '\x40') + std::string(127, '\0');
    std::string note = "Nota de antes\r\n";
    for (int line = 2; line <= 16; ++line) note += " \r\n";
    std::ofstream(earlier / "n20-1.txt", std::ios::binary) << note + "\x1A";
    GiveToReader(data);
    launcher = "XDG_DATA_HOME='" + data.string() + "' " + launcher;

    e2e::RunPrepared(r, "readonly_read", "", launcher);
    EXPECT_EQ(r.ExitCode, 0) << Slurp(r.Dir / "out.txt");
    EXPECT_EQ(JsonField(r.Dir / "r01.json", "CurrentPage"), "3");   // the bookmark, asked about
    EXPECT_EQ(JsonField(r.Dir / "r02.json", "NoteSign"), "true");
    const fs::path kept = e2e::IssueDataFolder(data / "reader", "20", r.Issue);
    EXPECT_EQ(Slurp(kept / "n20-1.txt"), note + "\x1A");
    EXPECT_EQ(Slurp(kept / "20.cfg").substr(0, 2), std::string("\x03\x00", 2));
    EXPECT_EQ(uint8_t(Slurp(kept / "n20.idx")[0]), 0x40);
    EXPECT_FALSE(fs::exists(earlier));
    SetWritable(r.Issue, true);
}

TEST(ReadOnlyE2E, TwoReadOnlyIssuesOfOneCodeKeepTheirDataApart)
{
    e2e::ReaderRun a = e2e::PrepareRun("readonly_two_a"), b = e2e::PrepareRun("readonly_two_b");
    std::string launcher, why;
    if (!ReadOnlyLauncher(a, launcher, why) || !ReadOnlyLauncher(b, launcher, why)) GTEST_SKIP() << why;
    const fs::path data = a.Dir / "data";
    GiveToReader(data);
    launcher = "XDG_DATA_HOME='" + data.string() + "' " + launcher;

    // A: a note on page 1 and the bookmark on page 3; B: read on to page 5.
    e2e::RunPrepared(a, "readonly_write", "", launcher);
    EXPECT_EQ(a.ExitCode, 0) << Slurp(a.Dir / "out.txt");
    e2e::RunPrepared(b, "pageleft_go", "", launcher);
    EXPECT_EQ(b.ExitCode, 0) << Slurp(b.Dir / "out.txt");

    // B opens where it was left, without A's bookmark or note.
    e2e::RunPrepared(b, "pageleft_open", "", launcher);
    EXPECT_EQ(JsonField(b.Dir / "o01.json", "CurrentPage"), "5");
    EXPECT_EQ(JsonField(b.Dir / "o01.json", "Bookmark"), "-100");
    // A finds its own again.
    e2e::RunPrepared(a, "readonly_read", "", launcher);
    EXPECT_EQ(JsonField(a.Dir / "r01.json", "CurrentPage"), "3");
    EXPECT_EQ(JsonField(a.Dir / "r02.json", "NoteSign"), "true");

    const fs::path keptA = e2e::IssueDataFolder(data / "reader", "20", a.Issue);
    const fs::path keptB = e2e::IssueDataFolder(data / "reader", "20", b.Issue);
    EXPECT_NE(keptA, keptB);
    EXPECT_EQ(Slurp(keptA / "20.pag"), "1\r\n");
    EXPECT_EQ(Slurp(keptB / "20.pag"), "5\r\n");
    EXPECT_EQ(uint8_t(Slurp(keptA / "n20.idx")[0]), 0x40);
    EXPECT_EQ(Slurp(keptB / "n20.idx"), std::string(128, '\0'));
    EXPECT_FALSE(fs::exists(keptB / "n20-1.txt"));
    SetWritable(a.Issue, true);
    SetWritable(b.Issue, true);
}

TEST(ReadOnlyE2E, WithNowhereToWriteTheEndSaysSoAndChangesNothing)
{
    e2e::ReaderRun r = e2e::PrepareRun("readonly_nowhere");
    std::string launcher, why;
    if (!ReadOnlyLauncher(r, launcher, why)) GTEST_SKIP() << why;
    const std::string before = Contents(r.Issue);
    // The data directory would be inside the read-only issue.
    launcher = "XDG_DATA_HOME='" + r.Issue.string() + "' " + launcher;
    e2e::RunPrepared(r, "readonly_nowhere", "", launcher);
    EXPECT_EQ(r.ExitCode, 0) << Slurp(r.Dir / "out.txt");
    EXPECT_TRUE(fs::exists(r.Dir / "leave1.png"));
    EXPECT_TRUE(fs::exists(r.Dir / "leave2.png"));
    EXPECT_EQ(Contents(r.Issue), before);
    SetWritable(r.Issue, true);
}

TEST(ReadOnlyE2E, OnAFullDiskEveryFailedSaveIsShownAndTheOldFilesStay)
{
    e2e::ReaderRun r = e2e::PrepareRun("fulldisk");
    const std::string cmd = "unshare -m sh '" SOURCE_DIR "/tests/e2e/fulldisk.sh' '" BUILD_DIR "/reader' '" SOURCE_DIR
                            "/tests/e2e/scripts' '" + r.Issue.string() + "' '" + r.Dir.string() + "' >'" +
                            r.Dir.string() + "/fulldisk.txt' 2>&1";
    const int status = std::system(cmd.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << Slurp(r.Dir / "mount.txt");
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 77))
        GTEST_SKIP() << "no mount namespace here (unshare -m): " << Slurp(r.Dir / "fulldisk.txt");
    EXPECT_EQ(Slurp(r.Dir / "full.rc"), "0\n") << Slurp(r.Dir / "full.txt");
    EXPECT_EQ(JsonField(r.Dir / "f01.json", "Bookmark"), "3");   // set, but not kept
    for (const char* shot : {"full1.png", "full2.png", "full3.png", "full4.png"})
        EXPECT_TRUE(fs::exists(r.Dir / shot)) << shot;
    EXPECT_EQ(Contents(r.Dir / "after"), Contents(r.Dir / "before"));
    EXPECT_EQ(Slurp(r.Dir / "before" / "20.cfg").substr(0, 2), std::string("\x02\x00", 2));
    EXPECT_EQ(Slurp(r.Dir / "before" / "n20-1.txt").rfind("Antes\r\n", 0), 0u);
    // No half-written replacement is left beside them.
    EXPECT_EQ(Slurp(r.Dir / "after.list").find("$$$"), std::string::npos) << Slurp(r.Dir / "after.list");
}

}  // namespace
