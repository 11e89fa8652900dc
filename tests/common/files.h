// Scratch directories (also as the virtual DOS root) and whole-file reads and writes for
// the tests that work on files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos.h"

// A fresh directory "/tmp/<prefix>XXXXXX"; the test removes it when done.
inline std::filesystem::path MakeScratchDir(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (!made) {
        ADD_FAILURE() << "no scratch directory " << pattern;
        return {};
    }
    return made;
}

// A fresh DOS layer whose root is a new scratch directory.
inline std::filesystem::path UseScratchDosRoot(const std::string& prefix)
{
    ResetDos();
    const std::filesystem::path dir = MakeScratchDir(prefix);
    SetDosRoot(dir.string());
    return dir;
}

// Closes what the test left open before its directory goes.
inline void DropScratchDosRoot(const std::filesystem::path& dir)
{
    ResetDos();
    std::filesystem::remove_all(dir);
}

inline std::string ReadHostFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteHostFile(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}
