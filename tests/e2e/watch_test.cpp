// The authors' live preview: reader --watch reads the issue again when its archive is
// replaced and stays on its page, showing the new text as a fresh run of the new archive
// shows it; a damaged archive leaves the issue as it was. cpz build --watch builds again at
// every change of the source tree, one line a build, and goes on after a failed build.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "e2e_run.h"

namespace fs = std::filesystem;

namespace {

using e2e::JsonField;
using e2e::Slurp;

const std::string Cpz = std::string(BUILD_DIR) + "/cpz";

int Shell(const std::string& command) { return std::system(command.c_str()); }

// Replaces the first `from` in a file by `to`; false when it is not there.
bool ReplaceInFile(const fs::path& file, const std::string& from, const std::string& to)
{
    std::string text = Slurp(file);
    const size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary) << text;
    return true;
}

TEST(WatchE2E, TheReaderReadsAReplacedArchiveAgainAndStaysOnItsPage)
{
    e2e::ReaderRun r = e2e::PrepareRun("watch");
    // The test issue rebuilt with page 6's heading changed, and a damaged archive.
    const fs::path src = r.Dir / "src";
    ASSERT_EQ(Shell("'" + Cpz + "' extract '" + r.Issue.string() + "' '" + src.string() + "' >/dev/null"), 0);
    ASSERT_TRUE(ReplaceInFile(src / "section03.txt", "El rincón del programador", "El rincón del autor"));
    ASSERT_EQ(Shell("'" + Cpz + "' build '" + src.string() + "' '" + (r.Dir / "new").string() + "'"), 0);
    fs::create_directories(r.Dir / "bad");
    std::ofstream(r.Dir / "bad" / "20.cpz", std::ios::binary) << std::string(100, 'x');

    e2e::RunPrepared(r, "watch_reload", "--watch");
    ASSERT_EQ(r.ExitCode, 0) << Slurp(r.Dir / "out.txt");
    for (const char* state : {"w01.json", "w02.json", "w03.json"})
        EXPECT_EQ(JsonField(r.Dir / state, "CurrentPage"), "6") << state;
    const std::string before = Slurp(r.Dir / "before.png"), after = Slurp(r.Dir / "after.png");
    ASSERT_FALSE(before.empty());
    EXPECT_FALSE(before == after);
    EXPECT_TRUE(Slurp(r.Dir / "damaged.png") == after);
    const std::string out = Slurp(r.Dir / "out.txt");
    EXPECT_NE(out.find("read again, on page 6"), std::string::npos) << out;
    EXPECT_NE(out.find("cannot be read, so it stays as it was"), std::string::npos) << out;

    // Page 6 of the new archive, opened afresh, is the screen the reload showed.
    e2e::ReaderRun fresh = e2e::PrepareRun("watch_fresh");
    fs::copy_file(r.Dir / "new" / "20.cpz", fresh.Issue / "20.cpz", fs::copy_options::overwrite_existing);
    e2e::RunPrepared(fresh, "watch_fresh");
    ASSERT_EQ(fresh.ExitCode, 0) << Slurp(fresh.Dir / "out.txt");
    EXPECT_TRUE(Slurp(fresh.Dir / "fresh.png") == after);

    // Without --watch the issue stays as it was read.
    e2e::ReaderRun still = e2e::PrepareRun("watch_off");
    fs::copy(r.Dir / "new", still.Dir / "new");
    fs::copy(r.Dir / "bad", still.Dir / "bad");
    e2e::RunPrepared(still, "watch_reload");
    ASSERT_EQ(still.ExitCode, 0) << Slurp(still.Dir / "out.txt");
    EXPECT_TRUE(Slurp(still.Dir / "after.png") == Slurp(still.Dir / "before.png"));
}

// cpz build --watch as a child process, its standard output and error in files.
struct Watcher {
    pid_t Pid = -1;
    fs::path Out, Err;
};

Watcher StartWatcher(const fs::path& src, const fs::path& out, const fs::path& dir)
{
    Watcher w;
    w.Out = dir / "watch.out";
    w.Err = dir / "watch.err";
    const std::string command = "exec '" + Cpz + "' build --watch '" + src.string() + "' '" + out.string() + "' >'" +
                                w.Out.string() + "' 2>'" + w.Err.string() + "'";
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    if (posix_spawn(&w.Pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) w.Pid = -1;
    return w;
}

int CountOf(const std::string& text, const std::string& part)
{
    int found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

// Waits (up to 20 s) until the watcher's output holds `count` lines with `text`; the time
// it took, or -1 on a time-out.
double WaitForLines(const Watcher& w, const std::string& text, int count)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int found = CountOf(Slurp(w.Out), text);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (found >= count) return seconds;
        if (seconds > 20) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(WatchE2E, CpzBuildsAgainAtEveryChangeAndGoesOnAfterAFailedBuild)
{
    e2e::ReaderRun r = e2e::PrepareRun("cpz_watch");
    const fs::path src = r.Dir / "src", out = r.Dir / "out";
    ASSERT_EQ(Shell("'" + Cpz + "' extract '" + r.Issue.string() + "' '" + src.string() + "' >/dev/null"), 0);
    Watcher w = StartWatcher(src, out, r.Dir);
    ASSERT_GT(w.Pid, 0);
    ASSERT_GE(WaitForLines(w, " built ", 1), 0) << Slurp(w.Out) << Slurp(w.Err);
    const std::string first = Slurp(out / "20.cpz");
    EXPECT_EQ(first, Slurp(r.Issue / "20.cpz"));   // the same archive the tree came from

    // A changed page: built again, naming the file.
    ASSERT_TRUE(ReplaceInFile(src / "section03.txt", "Agenda cultural", "Agenda renovada"));
    const double latency = WaitForLines(w, " built ", 2);
    ASSERT_GE(latency, 0) << Slurp(w.Out) << Slurp(w.Err);
    RecordProperty("RebuildSeconds", std::to_string(latency));
    EXPECT_NE(Slurp(w.Out).find("(section03.txt changed)"), std::string::npos) << Slurp(w.Out);
    const std::string second = Slurp(out / "20.cpz");
    EXPECT_NE(second, first);
    const fs::path text = r.Dir / "page5.txt";
    ASSERT_EQ(Shell("'" + Cpz + "' text '" + out.string() + "' 5 >'" + text.string() + "'"), 0);
    EXPECT_NE(Slurp(text).find("Agenda renovada"), std::string::npos);

    // A broken manifest: the build fails with its reason, the archive stays, the watch goes on.
    const std::string manifest = Slurp(src / "manifest.txt");
    std::ofstream(src / "manifest.txt", std::ios::binary) << manifest << "section 9 start nowhere\n";
    ASSERT_GE(WaitForLines(w, "the build failed (manifest.txt changed)", 1), 0) << Slurp(w.Out) << Slurp(w.Err);
    EXPECT_NE(Slurp(w.Err).find("manifest.txt"), std::string::npos) << Slurp(w.Err);
    EXPECT_EQ(Slurp(out / "20.cpz"), second);
    EXPECT_EQ(kill(w.Pid, 0), 0);

    // Mended: built again; an editor's swap file alone builds nothing.
    std::ofstream(src / "manifest.txt", std::ios::binary) << manifest;
    ASSERT_GE(WaitForLines(w, " built ", 3), 0) << Slurp(w.Out) << Slurp(w.Err);
    std::ofstream(src / ".manifest.txt.swp", std::ios::binary) << "swap";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(CountOf(Slurp(w.Out), " built "), 3) << Slurp(w.Out);

    kill(w.Pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(w.Pid, &status, 0), w.Pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(Slurp(w.Out).find("stopped watching"), std::string::npos) << Slurp(w.Out);
}

}  // namespace
