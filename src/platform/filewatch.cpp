/*
 * Compares stat snapshots of the watched files, one state per path in the same order. WatchFiles
 * sets the baseline; LookAtWatchedFiles measures later snapshots against it and, unless told to
 * act now, needs two equal looks before raising the request that TakeReloadRequest clears.
 */
#include "platform/filewatch.h"

#include <chrono>
#include <sys/stat.h>

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto WatchLookInterval = std::chrono::milliseconds(100);

// What a look sees of a file: enough to notice a rewrite in place and a replacement.
struct FileState {
    bool Exists = false;
    long long Size = 0, Inode = 0, Seconds = 0, Nanoseconds = 0;
    bool operator==(const FileState&) const = default;
};

std::vector<std::string> Paths;
std::vector<FileState> Taken;     // as the reader last read them
std::vector<FileState> Seen;      // a change seen by the last look, not settled yet
bool Unsettled = false;
bool Requested = false;
SteadyClock::time_point LastLook;

std::vector<FileState> LookNow()
{
    std::vector<FileState> states;
    for (const std::string& path : Paths) {
        FileState s;
        struct stat st;
        // A failed stat leaves the default zeros, so a file that stays missing compares equal,
        // while one vanishing or appearing counts as a change.
        if (stat(path.c_str(), &st) == 0) {
            s.Exists = true;
            s.Size = st.st_size;
            s.Inode = (long long)st.st_ino;
            s.Seconds = st.st_mtim.tv_sec;
            s.Nanoseconds = st.st_mtim.tv_nsec;
        }
        states.push_back(s);
    }
    return states;
}

} // namespace

void WatchFiles(const std::vector<std::string>& hostPaths)
{
    Paths = hostPaths;
    Taken = LookNow();
    Unsettled = Requested = false;
    LastLook = SteadyClock::now();
}

void LookAtWatchedFiles(bool now)
{
    if (Paths.empty()) return;
    const auto time = SteadyClock::now();
    if (!now && time - LastLook < WatchLookInterval) return;
    LastLook = time;
    const std::vector<FileState> states = LookNow();
    // Files back at the baseline drop an unsettled change, but a request already raised stays.
    if (states == Taken) {
        Unsettled = false;
        return;
    }
    // With a baseline size of 100, looks finding 150, 200 and 200 accept the change at the third;
    // the new baseline keeps it from being requested again.
    if (now || (Unsettled && states == Seen)) {
        Taken = states;
        Unsettled = false;
        Requested = true;
        return;
    }
    Seen = states;
    Unsettled = true;
}

bool ReloadRequested() { return Requested; }

bool TakeReloadRequest()
{
    const bool asked = Requested;
    Requested = false;
    return asked;
}

void ResetFileWatch()
{
    Paths.clear();
    Taken.clear();
    Seen.clear();
    Unsettled = Requested = false;
}
