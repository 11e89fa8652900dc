// Shared by the fuzzing harnesses: the reader's orderly exit (Halt after a run-time error or
// a refused file) comes back to the harness instead of ending the process, and scratch
// files live in one directory per process.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos.h"

// Thrown by the halt hook; caught by RunGuarded. Only harnesses throw it.
struct OrderlyExit {
    int Code;
};

inline void ThrowOrderlyExit(int code) { throw OrderlyExit{code}; }

// Runs one input's work; an orderly exit ends it like a return.
template <typename Work>
void RunGuarded(Work work)
{
    SetHaltHook(ThrowOrderlyExit);
    try {
        work();
    } catch (const OrderlyExit&) {
    }
}

// The scratch directories of this process, removed when it ends.
inline std::vector<std::filesystem::path>& ScratchDirs()
{
    static std::vector<std::filesystem::path> dirs;
    return dirs;
}

inline void RemoveScratchDirs()
{
    std::error_code ec;
    for (const std::filesystem::path& dir : ScratchDirs()) std::filesystem::remove_all(dir, ec);
}

// A fresh, empty scratch directory for this process (the same path every time), in memory
// where the host has a file system there: the tools flush every file they write to the disk.
inline std::filesystem::path ScratchDir(const char* name)
{
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                                                       : std::filesystem::temp_directory_path();
    const std::filesystem::path dir = base / ("fuzz-" + std::string(name) + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    if (ScratchDirs().empty()) std::atexit(RemoveScratchDirs);
    ScratchDirs().push_back(dir);
    return dir;
}

inline void WriteBytes(const std::filesystem::path& p, const uint8_t* data, size_t size)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& s)
{
    WriteBytes(p, reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// Splits the input at each line "==\n" (how a seed holds several files).
inline std::vector<std::string> SplitParts(const uint8_t* data, size_t size, size_t parts)
{
    std::vector<std::string> out(parts);
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (size_t k = 0; k < parts; ++k) {
        const size_t cut = k + 1 < parts ? all.find("\n==\n", at) : std::string::npos;
        if (cut == std::string::npos) {
            out[k] = all.substr(at);
            at = all.size();
        } else {
            out[k] = all.substr(at, cut - at);
            at = cut + 4;
        }
    }
    return out;
}

// Output of the code under test goes nowhere (the tools print a lot).
inline void Silence()
{
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

// An empty headless script: any wait for input ends the input's run as the script's end
// does (exit 125), so a prompt never waits for a person.
#include "platform/script.h"
inline void NoInput(const std::filesystem::path& dir)
{
    StopScript();
    StartScript({}, dir.string());
}
