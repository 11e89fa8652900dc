// A built issue (the test issue unless another folder of the build is named) opened on a screen, as the shell tests draw its pages: a copy of the
// issue in a scratch directory (the current directory while it is open), its directory
// and message catalogue read, the screen started on the given adapter.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "../common/current_issue.h"
#include "../toolkit/screen_testutil.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/sections.h"
#include "store/issue.h"

class TestIssueScreen {
public:
    void Open(const std::string& name, AdapterKind kind, int mode, const std::string& issue = "testissue")
    {
        namespace fs = std::filesystem;
        dir = fs::temp_directory_path() / ("reader_" + name + "_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(fs::path(BUILD_DIR) / issue))
            if (entry.path().extension() != ".cfg")
                fs::copy(entry.path(), dir / entry.path().filename());
        saved = fs::current_path();
        fs::current_path(dir);
        StartScreen(kind, mode);
        std::ifstream in("20.cpz", std::ios::binary);
        std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(archive.size(), 2000u);
        UseDirectory(archive.data() + archive.size() - 2000, 2000);
        ResetSections();
        LoadMessageCatalogue(CurrentIssue());
    }
    void Close()
    {
        StopScreen();
        std::filesystem::current_path(saved);
        std::filesystem::remove_all(dir);
    }

private:
    std::filesystem::path dir, saved;
};
