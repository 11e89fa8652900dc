// Where the settings and the notes go when the issue directory cannot be written, and what
// the end of a run says when a save fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/navigator.h"
#include "../common/files.h"
#include "../toolkit/screen_testutil.h"
#include "notes/storage.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/textscreen.h"
#include "shell/mainloop.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/title.h"
#include "store/directory.h"
#include "store/issue.h"
#include "store/issuedata.h"

namespace fs = std::filesystem;

namespace {

class Leaving : public ::testing::Test {
protected:
    fs::path Dir, Data;

    void SetUp() override
    {
        StartScreen(AdapterKind::Vga);
        ResetStartup();
        ResetNotes();
        ResetReaderState();
        Dir = UseScratchDosRoot("leaving-test-");
        Data = Dir / "datos";
        fs::create_directories(Dir / "issue");
        SetDosRoot((Dir / "issue").string());
        SetDosDataRoot(Data.string());
        CurrentIssue().Directory.IssueCode = "20";
        NameIssueFiles(CurrentIssue());
        CurrentIssue().Directory.LastPage = 30;
        UseMessages(WithMessages(std::vector<std::string>(130),
                                 {{5, "Error de disco"}, {8, " al usar el fichero"}, {15, "."}, {79, "20.cfg"}}));
    }
    void TearDown() override
    {
        DropScratchDosRoot(Dir);
        ResetStartup();
        ResetNotes();
        StopScreen();
    }
    // What the start-up decides, as each run does.
    void StartRun()
    {
        ResetStartup();
        SettingsDir = WritableDir(ProgramDir);
        NotesDir = WritableDir(ProgramDir);
        QuitRequested = true;
        LoadNoteIndex(NoteIndexName());
        QuitRequested = false;
    }
    // Keys for the message boxes; how many were taken tells how many boxes were shown.
    void AnswerBoxes(int n)
    {
        ClearKeyBuffer();
        for (int i = 0; i < n; ++i) PushKey({' ', 0x39});
    }
    int BoxesShown(int offered) { return offered - KeysInBuffer(); }
    std::string Issue(const std::string& name) { return ReadHostFile(Dir / "issue" / name); }
};

TEST_F(Leaving, AWritableIssueKeepsItsFilesInItsOwnDirectory)
{
    StartRun();
    EXPECT_EQ(SettingsDir, "");
    EXPECT_EQ(NotesDir, "");
    RestoreBookmark(7);
    AnswerBoxes(2);
    SaveOnLeaving(false);
    EXPECT_EQ(BoxesShown(2), 0);
    EXPECT_EQ(Issue("20.cfg").size(), size_t(SettingsBytes));
    EXPECT_EQ(Issue("n20.idx").size(), size_t(NoteIndexBytes));
    EXPECT_FALSE(fs::exists(Data));
}

TEST_F(Leaving, AReadOnlyIssueKeepsBookmarkAndNotesOnTheDataDrive)
{
    // The issue as shipped: a settings file with bookmark 3 and no notes.
    RestoreBookmark(3);
    SaveSettings();
    const std::string shipped = Issue("20.cfg");
    SetDiskFault(DiskFaults::WriteProtected);

    StartRun();
    const std::string folder = IssueDataHome(CurrentIssue());
    EXPECT_EQ(folder.rfind("U:\\20-", 0), 0u) << folder;
    EXPECT_EQ(SettingsDir, folder);
    EXPECT_EQ(NotesDir, folder);
    EXPECT_EQ(ReadBookmark(), 3);   // nothing saved yet: the issue's own file
    RestoreBookmark(12);
    SetNoteMark(15, 1);
    AnswerBoxes(2);
    SaveOnLeaving(false);
    EXPECT_EQ(BoxesShown(2), 0);
    EXPECT_EQ(Issue("20.cfg"), shipped);
    EXPECT_FALSE(fs::exists(Dir / "issue" / "n20.idx"));
    EXPECT_EQ(ReadHostFile(fs::path(MapDosName(folder)) / "20.cfg").size(), size_t(SettingsBytes));

    // The next run reads them back from there.
    ResetNotes();
    StartRun();
    EXPECT_EQ(ReadBookmark(), 12);
    EXPECT_TRUE(HasNote(15));
}

TEST_F(Leaving, AFailedSaveIsShownWithItsFileAndKeepsTheOldFiles)
{
    RestoreBookmark(3);
    SaveSettings();
    SetNoteMark(15, 1);
    SaveNoteIndex(NoteIndexName());
    const std::string settings = Issue("20.cfg"), index = Issue("n20.idx");
    // No data drive to fall back on (a data directory that cannot be made).
    WriteHostFile(Dir / "plain", "x");
    SetDosDataRoot((Dir / "plain").string());
    // A full disk at the normal end (message boxes), a write-protected one when leaving
    // from the suspend prompt (lines on the text screen, each waiting for a key).
    for (bool textScreen : {false, true}) {
        SetDiskFault(textScreen ? DiskFaults::WriteProtected : DiskFaults::Full);
        StartRun();
        EXPECT_EQ(SettingsDir, "");
        RestoreBookmark(12);
        SetNoteMark(16, 1);
        ResetTextScreen();
        AnswerBoxes(3);
        SaveOnLeaving(textScreen);
        EXPECT_EQ(BoxesShown(3), 2);   // the settings and the notes index
        uint8_t screen[4000];
        ReadTextScreen(screen);
        std::string text;
        for (int i = 0; i < 4000; i += 2) text += char(screen[i]);
        EXPECT_EQ(text.find("fichero 20.cfg.") != std::string::npos, textScreen);
        EXPECT_EQ(text.find("fichero n20.idx.") != std::string::npos, textScreen);
        SetDiskFault(DiskFaults::None);
        EXPECT_EQ(Issue("20.cfg"), settings);
        EXPECT_EQ(Issue("n20.idx"), index);
        EXPECT_FALSE(fs::exists(Dir / "issue" / "20.cfg.$$$"));
    }
    EXPECT_EQ(FileErrorText(ErrDiskWrite, "20.cfg"), "Error de disco al usar el fichero 20.cfg.");
}

}  // namespace
