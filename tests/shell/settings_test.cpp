/*
 * Checks the settings file word by word: what is saved, what loading takes back, and which files
 * and names are refused. The values live in globals (colour scheme, bookmark, cursor shape, font),
 * and SaveSettings writes them to a scratch directory under the name held in message 79. Most
 * tests set distinct values and save, then compare the bytes or change one word and load the file
 * again.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/navigator.h"
#include "../common/files.h"
#include "../toolkit/screen_testutil.h"
#include "platform/dos.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "store/issue.h"

namespace {

class Settings : public ::testing::Test {
protected:
    std::filesystem::path Dir;

    void SetUp() override
    {
        ResetScreen();
        ResetInput();
        ResetReaderState();
        ResetStartup();
        Dir = UseScratchDosRoot("settings-test-");
        UseFileName("20.cfg");
    }
    void TearDown() override
    {
        DropScratchDosRoot(Dir);
        ResetScreen();
        ResetMessages();
        ResetInput();
    }
    // Message 79 holds the file name, so changing the messages redirects the next save.
    void UseFileName(const std::string& name) { UseMessages(WithMessages(std::vector<std::string>(79), {{79, name}})); }
    std::string ReadFile(const std::string& name) { return ReadHostFile(Dir / name); }
    void WriteFile(const std::string& name, const std::string& bytes) { WriteHostFile(Dir / name, bytes); }
};

int Word(const std::string& file, int k)
{
    // Words are stored low byte first. The cast to 16 bits brings the sign back: 9C FF reads as
    // -100.
    return int16_t(uint8_t(file[size_t(2 * k)]) | uint8_t(file[size_t(2 * k + 1)]) << 8);
}

void SetWord(std::string& file, int k, int value)
{
    // A negative value is stored in two's complement, so -1 becomes FF FF.
    file[size_t(2 * k)] = char(value & 0xFF);
    file[size_t(2 * k + 1)] = char((value >> 8) & 0xFF);
}

// Every tint different, so that each word of the file tells where it came from.
void DistinctSettings()
{
    // Tint 2, for example, gets inks 20, 21, 22 and papers 25, 26, 27. The highest value is 37,
    // which keeps the record within what LoadSettings accepts.
    ColourSchemeType& c = ColourScheme;
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 3; ++k) {
            c.TintTable[t].Ink[k] = uint8_t(10 * t + k);
            c.TintTable[t].Paper[k] = uint8_t(10 * t + k + 5);
        }
    c.Paper = 7;
    c.Ink = 8;
    RestoreBookmark(12);
    CursorShape = 5;
    CurrentFont = 11;
}

TEST_F(Settings, TheRecordIs147WordsInItsOrder)
{
    // Word 0 is the bookmark, words 1 to 18 are tints 0 to 2, and 19 to 138 hold twenty copies of
    // tint 3. Then come three pairs of paper and ink, the cursor shape at 145 and the font at 146.
    // Tints put ink before paper, while the pairs put paper first.
    DistinctSettings();
    EXPECT_EQ(SaveSettings(), 0);
    const std::string file = ReadFile("20.cfg");
    ASSERT_EQ(file.size(), 294u);
    EXPECT_EQ(Word(file, 0), 12);
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Word(file, 1 + 6 * t + k), 10 * t + k);
            EXPECT_EQ(Word(file, 4 + 6 * t + k), 10 * t + k + 5);
        }
    for (int copy = 0; copy < 20; ++copy)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Word(file, 19 + 6 * copy + k), 30 + k) << copy;
            EXPECT_EQ(Word(file, 22 + 6 * copy + k), 35 + k) << copy;
        }
    for (int pair = 0; pair < 3; ++pair) {
        EXPECT_EQ(Word(file, 139 + 2 * pair), 7);
        EXPECT_EQ(Word(file, 140 + 2 * pair), 8);
    }
    EXPECT_EQ(Word(file, 145), 5);
    EXPECT_EQ(Word(file, 146), 11);

    RestoreBookmark(NoBookmark);
    SaveSettings();
    // These bytes are the word FF9C, so NoBookmark is stored as -100.
    EXPECT_EQ(ReadFile("20.cfg").substr(0, 2), "\x9c\xff");
}

TEST_F(Settings, LoadingGivesBackEverythingButTheBookmark)
{
    DistinctSettings();
    SaveSettings();
    // The globals are moved away from the saved values, so a match afterwards must come from the
    // file. The bookmark is 12 in the file and 3 here, and 3 has to survive.
    ResetScreen();
    CursorShape = 0;
    CurrentFont = 2;
    RestoreBookmark(3);
    EXPECT_EQ(LoadSettings("20.cfg"), 0);
    EXPECT_EQ(Bookmark, 3);
    EXPECT_EQ(CursorShape, 5);
    EXPECT_EQ(CurrentFont, 11);
    EXPECT_EQ(ColourScheme.Ink, 8);
    EXPECT_EQ(ColourScheme.TintTable[3].Paper[2], 37);
    EXPECT_EQ(ColourScheme.TintTable[1].Ink[1], 11);
}

TEST_F(Settings, TheLastCopyOfTint3AndOfInkAndPaperWins)
{
    DistinctSettings();
    SaveSettings();
    std::string file = ReadFile("20.cfg");
    SetWord(file, 19, 60);          // first copy: ignored
    // The last of the twenty copies starts at word 19 + 114 = 133.
    SetWord(file, 19 + 6 * 19, 61); // last copy
    SetWord(file, 139, 3);
    // Words 143 and 144 are the third pair, which wins over the 3 put into the first.
    SetWord(file, 143, 1);
    SetWord(file, 144, 0);
    WriteFile("20.cfg", file);
    EXPECT_EQ(LoadSettings("20.cfg"), 0);
    EXPECT_EQ(ColourScheme.TintTable[3].Ink[0], 61);
    EXPECT_EQ(ColourScheme.Paper, 1);
    EXPECT_EQ(ColourScheme.Ink, 0);
}

TEST_F(Settings, BadFilesChangeNothing)
{
    DistinctSettings();
    SaveSettings();
    const std::string good = ReadFile("20.cfg");
    struct Case {
        const char* Name;
        int Word, Value;   // -1: the file cut short by a byte
        // Word 7 is the first ink of tint 1, and word 134 the second ink of the last copy of tint
        // 3.
        uint16_t Result;
    } cases[] = {
        {"short file", -1, 0, ErrDiskRead},   {"DAC value 64", 7, 64, ErrDiskRead},
        {"negative DAC value", 134, -1, ErrDiskRead}, {"cursor shape 23", 145, 23, ErrDiskRead},
        {"font 14", 146, 14, ErrDiskRead},    {"paper 16", 143, 16, ErrDiskRead},
    };
    for (const Case& c : cases) {
        std::string file = good;
        if (c.Word < 0)
            file.pop_back();
        else
            SetWord(file, c.Word, c.Value);
        WriteFile("20.cfg", file);
        ResetScreen();
        CursorShape = 2;
        CurrentFont = 0;
        EXPECT_EQ(LoadSettings("20.cfg"), c.Result) << c.Name;
        EXPECT_EQ(CursorShape, 2) << c.Name;
        EXPECT_EQ(CurrentFont, 0) << c.Name;
        // The file holds 5 here, in a word that comes before every altered one. Finding 45, the
        // value after ResetScreen, shows that the valid words ahead of a bad one are not applied
        // either.
        EXPECT_EQ(ColourScheme.TintTable[0].Paper[0], 45) << c.Name;
        EXPECT_EQ(ColourScheme.Ink, ColourSchemeType{}.Ink) << c.Name;
    }
    std::filesystem::remove(Dir / "20.cfg");
    EXPECT_EQ(LoadSettings("20.cfg"), ErrFileNotFound);
    EXPECT_EQ(ColourScheme.TintTable[0].Paper[0], 45);
}

TEST_F(Settings, AnotherFileNameKeepsTheSettingsFromLoading)
{
    UseFileName("revista.cfg");
    DistinctSettings();
    EXPECT_EQ(SaveSettings(), 0);
    EXPECT_EQ(ReadFile("revista.cfg").size(), 294u);
    // Only revista.cfg exists in the scratch directory, so the usual name is not found.
    EXPECT_EQ(LoadSettings("20.cfg"), ErrFileNotFound);
}

TEST_F(Settings, AFileNameWithAPathIsNotWritten)
{
    // Parent directories, subdirectories, drive letters and the empty name all give an empty
    // settings name, and the save then reports an error.
    for (const char* name : {"..\\fuera.cfg", "sub/x.cfg", "C:x.cfg", ""}) {
        UseFileName(name);
        EXPECT_EQ(SettingsFileName(), "") << name;
        EXPECT_NE(SaveSettings(), 0) << name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(Dir));
    // The first name would land beside the scratch directory, where the check for an empty one
    // would miss it.
    EXPECT_FALSE(std::filesystem::exists(Dir.parent_path() / "fuera.cfg"));
}

TEST_F(Settings, AFailedWriteKeepsTheOldFile)
{
    DistinctSettings();
    SaveSettings();
    const std::string before = ReadFile("20.cfg");
    // The bookmark now differs from the saved 12, so a file that had been rewritten would not
    // match.
    RestoreBookmark(2);
    SetDiskFault(DiskFaults::Full);
    EXPECT_EQ(SaveSettings(), ErrDiskWrite);
    SetDiskFault(DiskFaults::WriteProtected);
    EXPECT_EQ(SaveSettings(), ErrWriteProtected);
    SetDiskFault(DiskFaults::None);
    EXPECT_EQ(ReadFile("20.cfg"), before);
}

}  // namespace
