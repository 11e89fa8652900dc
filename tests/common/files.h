// Scratch directories and whole-file reads and writes for the tests that work on files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

inline std::string ReadHostFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteHostFile(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}
