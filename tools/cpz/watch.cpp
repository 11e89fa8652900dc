// cpz build --watch SRC OUT: builds the issue, then builds it again whenever a file of the
// source tree changes, one line a build on standard output; a build that fails says why on
// standard error and the watch goes on. SIGINT or SIGTERM ends it (exit status 0).
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cpz.h"

namespace fs = std::filesystem;

namespace {

constexpr auto LookInterval = std::chrono::milliseconds(100);

volatile std::sig_atomic_t StopAsked = 0;

void AskToStop(int) { StopAsked = 1; }

// What a look sees of one source file: a rewrite in place or a replacement changes it.
struct SourceState {
    uintmax_t Size = 0;
    long long Time = 0;
    bool operator==(const SourceState&) const = default;
};
using TreeState = std::map<std::string, SourceState>;

// An editor's backup and swap files are no source.
bool IsEditorFile(const std::string& name)
{
    auto ends = [&](const char* end) {
        const std::string e = end;
        return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
    };
    return name.empty() || name[0] == '.' || name[0] == '#' || ends("~") || ends(".swp") || ends(".swx");
}

// Every source file under src, but for what lies in the output directory (which the build
// itself rewrites) and editors' files.
TreeState LookAtTree(const fs::path& src, const fs::path& out)
{
    TreeState tree;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(src, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const fs::path path = it->path();
        if (IsEditorFile(path.filename().string())) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        if (fs::equivalent(path, out, ec)) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        SourceState s;
        s.Size = it->file_size(ec);
        s.Time = (long long)it->last_write_time(ec).time_since_epoch().count();
        tree[fs::relative(path, src, ec).string()] = s;
    }
    return tree;
}

// The files that differ between two looks, named for the build's line.
std::string ChangedFiles(const TreeState& before, const TreeState& after)
{
    std::vector<std::string> names;
    for (const auto& [name, state] : after) {
        const auto was = before.find(name);
        if (was == before.end() || !(was->second == state)) names.push_back(name);
    }
    for (const auto& [name, state] : before)
        if (!after.count(name)) names.push_back(name + " (removed)");
    std::string text;
    for (size_t i = 0; i < names.size() && i < 4; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > 4) text += " and " + std::to_string(names.size() - 4) + " more";
    return text;
}

std::string Clock()
{
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", std::localtime(&now));
    return text;
}

// One build and its line.
void BuildOnce(const std::string& srcDir, const std::string& outDir, const std::string& why)
{
    const auto start = std::chrono::steady_clock::now();
    const int result = BuildIssue(srcDir, outDir);
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (result == 0)
        std::printf("cpz: %s built %s from %s in %lld ms%s\n", Clock().c_str(), outDir.c_str(), srcDir.c_str(), ms,
                    why.c_str());
    else
        std::printf("cpz: %s the build failed%s (the reason is above); %s stays as it was, watching on\n",
                    Clock().c_str(), why.c_str(), outDir.c_str());
    std::fflush(stdout);
}

} // namespace

int WatchBuild(const std::string& srcDir, const std::string& outDir)
{
    std::error_code ec;
    if (!fs::is_directory(srcDir, ec)) {
        std::fprintf(stderr, "cpz: %s: no such source directory\n", srcDir.c_str());
        return 1;
    }
    std::signal(SIGINT, AskToStop);
    std::signal(SIGTERM, AskToStop);
    std::setvbuf(stderr, nullptr, _IOLBF, 0);
    std::printf("cpz: watching %s; every change builds %s again (Ctrl+C ends)\n", srcDir.c_str(), outDir.c_str());
    TreeState taken = LookAtTree(srcDir, outDir);
    BuildOnce(srcDir, outDir, "");
    while (!StopAsked) {
        std::this_thread::sleep_for(LookInterval);
        TreeState seen = LookAtTree(srcDir, outDir);
        if (seen == taken) continue;
        // A change is built once it has settled: two looks agree, so a file being saved is
        // not read half-way.
        for (;;) {
            std::this_thread::sleep_for(LookInterval);
            TreeState again = LookAtTree(srcDir, outDir);
            if (again == seen || StopAsked) break;
            seen = std::move(again);
        }
        if (StopAsked) break;
        BuildOnce(srcDir, outDir, " (" + ChangedFiles(taken, seen) + " changed)");
        taken = std::move(seen);
    }
    std::printf("cpz: stopped watching %s\n", srcDir.c_str());
    return 0;
}
