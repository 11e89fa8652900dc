// Common set-up of the platform tests: a fresh virtual PC and a scratch directory.
#pragma once

#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/ports.h"
#include "platform/script.h"
#include "platform/textscreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

// Global emulator state is reset before each test, so a changed option or device setting listed in
// SetUp does not leak into the next one. A derived fixture that overrides SetUp must call this one
// first, because Dir and the DOS root exist only after it.
class PlatformTest : public ::testing::Test {
protected:
    std::filesystem::path Dir;

    void SetUp() override
    {
        Host = HostOptions{};
        ResetDos();
        ResetPorts();
        ClearKeyBuffer();
        ResetMouse();
        ResetTextScreen();
        StopScript();
        // mkdtemp overwrites the six X characters in place, so it needs this writable buffer and
        // not a literal.
        std::string name = std::string("/tmp/platform-test-XXXXXX");
        Dir = mkdtemp(name.data());
        SetDosRoot(Dir.string());
    }
    void TearDown() override
    {
        StopScript();
        ResetDos();
        std::filesystem::remove_all(Dir);
    }
    void WriteFile(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string ReadFile(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        // The empty braces are the end-of-stream iterator. A file that cannot be opened gives an
        // empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
