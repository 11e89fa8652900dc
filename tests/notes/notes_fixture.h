// Set-up of the notes tests: a VGA screen, a scratch issue directory as the virtual DOS
// root, issue code 20, and a catalogue whose file error texts are short and known.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/navigation.h"
#include "../common/files.h"
#include "../toolkit/screen_testutil.h"
#include "notes/editor.h"
#include "notes/storage.h"
#include "platform/dos.h"
#include "shell/startup.h"
#include "store/issue.h"

class NotesTest : public ::testing::Test {
protected:
    std::filesystem::path Dir;

    void SetUp() override
    {
        StartScreen(AdapterKind::Vga);
        ResetStartup();
        ResetNotes();
        ResetNotesEditor();
        Dir = UseScratchDosRoot("notes-test-");
        CurrentIssue().Directory.IssueCode = "20";
        NameIssueFiles(CurrentIssue());
        CurrentIssue().Directory.LastPage = 30;
        UseMessages(WithMessages(std::vector<std::string>(130), {{5, "Error de disco"},
                                                                 {8, " al usar el fichero"},
                                                                 {15, "."},
                                                                 {122, "Nota personal"},
                                                                 {123, "Libre:"},
                                                                 {124, "protegido"},
                                                                 {128, "Disco lleno"}}));
        NavigationToWrite().CurrentPage = 15;
    }
    void TearDown() override
    {
        DropScratchDosRoot(Dir);
        ResetStartup();
        ResetNotes();
        ResetNotesEditor();
        StopScreen();
    }
    std::string ReadFile(const std::string& name) { return ReadHostFile(Dir / name); }
    void WriteFile(const std::string& name, const std::string& bytes) { WriteHostFile(Dir / name, bytes); }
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
