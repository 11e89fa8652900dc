// Set-up of the notes tests: a VGA screen, a scratch issue directory as the virtual DOS
// root, issue code 20, and a catalogue whose file error texts are short and known.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../toolkit/screen_testutil.h"
#include "notes/editor.h"
#include "notes/storage.h"
#include "platform/dos.h"
#include "shell/startup.h"

class NotesTest : public ::testing::Test {
protected:
    std::filesystem::path Dir;

    void SetUp() override
    {
        StartScreen(AdapterKind::Vga);
        ResetDos();
        ResetStartup();
        ResetNotes();
        ResetNotesEditor();
        std::string name = "/tmp/notes-test-XXXXXX";
        Dir = mkdtemp(name.data());
        SetDosRoot(Dir.string());
        IssueDirectory.IssueCode = "20";
        IssueDirectory.LastPage = 30;
        std::vector<std::string> texts(130, "");
        texts[5 - 1] = "Error de disco";
        texts[8 - 1] = " al usar el fichero";
        texts[15 - 1] = ".";
        texts[122 - 1] = "Nota personal";
        texts[123 - 1] = "Libre:";
        texts[124 - 1] = "protegido";
        texts[128 - 1] = "Disco lleno";
        UseMessages(texts);
        CurrentPage = 15;
    }
    void TearDown() override
    {
        ResetDos();
        ResetStartup();
        ResetNotes();
        ResetNotesEditor();
        StopScreen();
        std::filesystem::remove_all(Dir);
    }
    std::string ReadFile(const std::string& name)
    {
        std::ifstream in(Dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void WriteFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(Dir / name, std::ios::binary) << bytes;
    }
    bool Exists(const std::string& name) { return std::filesystem::exists(Dir / name); }
    // Keys for the message boxes that report errors; how many were taken tells how many
    // boxes were shown.
    void AnswerBoxes(int n)
    {
        ClearKeyBuffer();
        for (int i = 0; i < n; ++i)
            PushKey({' ', 0x39});
    }
    int BoxesShown(int offered) { return offered - KeysInBuffer(); }
};
