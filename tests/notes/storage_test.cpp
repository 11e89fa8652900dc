/*
 * Checks how the notes of an issue are kept on disk: file names built from the issue code, an
 * index with one bit per page, and a text file of sixteen lines for a note. Saving and loading
 * work on the note text and NoteIndex in memory, which the fixture resets around each test. A load
 * gives text only for a page marked in the index, so SetNoteMark has to come first. Failures come
 * from a simulated disk fault, and the keys taken from the buffer tell how many error boxes
 * appeared.
 */
#include "notes_fixture.h"
#include "store/issue.h"

namespace {

using Storage = NotesTest;

// Sixteen lines of one space, CR and LF, then the end mark 0x1A: 16 * 3 + 1 = 49 bytes, the base
// of the file sizes expected below.
std::string EmptyNoteFile()
{
    std::string s;
    for (int k = 0; k < 16; ++k)
        s += " \r\n";
    return s + "\x1a";
}

TEST_F(Storage, FileNamesComeFromTheNotesDirectoryAndTheIssueCode)
{
    EXPECT_EQ(NoteIndexName(), "n20.idx");
    EXPECT_EQ(NoteFileName(15), "n20-15.txt");
    // The directory is put before the name as it stands, so it must bring its own closing
    // backslash.
    NotesDir = "C:\\NOTAS\\";
    EXPECT_EQ(NoteFileName(7), "C:\\NOTAS\\n20-7.txt");
    // A code that is not two plain characters cannot lead the names elsewhere.
    NotesDir.clear();
    CurrentIssue().Directory.IssueCode = "/.";
    NameIssueFiles(CurrentIssue());
    EXPECT_EQ(NoteIndexName(), "n__.idx");
    EXPECT_EQ(NoteFileName(3), "n__-3.txt");
}

// Page p has bit 0x80 >> (p % 8) of byte p / 8. Page 15 gives byte 1 and bit 0x01; page 1023 is
// the last bit of the 128 bytes.
TEST_F(Storage, IndexBitsArePagesFromTheMostSignificantBit)
{
    struct Case {
        int16_t Page;
        int Byte;
        uint8_t Bit;
    } cases[] = {{1, 0, 0x40}, {7, 0, 0x01}, {8, 1, 0x80}, {15, 1, 0x01}, {1023, 127, 0x01}};
    for (const Case& c : cases) {
        ResetNotes();
        SetNoteMark(c.Page, 1);
        EXPECT_TRUE(HasNote(c.Page)) << c.Page;
        EXPECT_EQ(NoteIndex[c.Byte], c.Bit) << c.Page;
        SetNoteMark(c.Page, 0);
        EXPECT_FALSE(HasNote(c.Page)) << c.Page;
        EXPECT_EQ(NoteIndex[c.Byte], 0) << c.Page;
    }
    // Page 0, negative pages and pages beyond the index never have a note.
    ResetNotes();
    for (int16_t page : {int16_t(0), int16_t(-1), int16_t(-2), int16_t(1024), int16_t(30000)}) {
        SetNoteMark(page, 1);
        EXPECT_FALSE(HasNote(page)) << page;
    }
    // A mark for a page out of range must not land in another page's bit or outside the array.
    for (uint8_t b : NoteIndex)
        EXPECT_EQ(b, 0);
    NoteIndex[0] = 0x80;   // the bit of page 0 set by another program
    EXPECT_FALSE(HasNote(0));
}

// A missing index is no error: the load clears the array, so 0x55 goes, and writes 128 zero bytes.
TEST_F(Storage, AMissingIndexIsCreatedEmptyAndTheIndexRoundTrips)
{
    NoteIndex[3] = 0x55;
    EXPECT_EQ(LoadNoteIndex(NoteIndexName()), 0);
    EXPECT_EQ(ReadFile("n20.idx"), std::string(128, '\0'));
    EXPECT_EQ(NoteIndex[3], 0);

    SetNoteMark(8, 1);
    SetNoteMark(1000, 1);
    EXPECT_EQ(SaveNoteIndex(NoteIndexName()), 0);
    const std::string saved = ReadFile("n20.idx");
    ASSERT_EQ(saved.size(), 128u);
    EXPECT_EQ(uint8_t(saved[1]), 0x80);
    // Page 1000 is 125 * 8 + 0, hence the top bit of byte 125.
    EXPECT_EQ(uint8_t(saved[125]), 0x80);
    ResetNotes();
    EXPECT_EQ(LoadNoteIndex(NoteIndexName()), 0);
    EXPECT_TRUE(HasNote(8));
    EXPECT_TRUE(HasNote(1000));
    EXPECT_FALSE(HasNote(9));
}

// Unlike a missing file, a short one clears nothing: its two bytes replace the first two, and byte
// 5 keeps what was in memory.
TEST_F(Storage, AShortIndexKeepsTheBytesItLacks)
{
    WriteFile("n20.idx", std::string("\xff\x01", 2));
    NoteIndex[5] = 0x21;
    EXPECT_EQ(LoadNoteIndex(NoteIndexName()), 0);
    EXPECT_EQ(NoteIndex[0], 0xFF);
    EXPECT_EQ(NoteIndex[1], 0x01);
    EXPECT_EQ(NoteIndex[5], 0x21);
}

TEST_F(Storage, AnEmptyNoteIsSixteenSingleSpaces)
{
    ClearNoteText();
    EXPECT_EQ(SaveNoteText(NoteFileName(15)), 0);
    EXPECT_EQ(ReadFile("n20-15.txt"), EmptyNoteFile());
    EXPECT_EQ(EmptyNoteFile().size(), 49u);
}

TEST_F(Storage, TypedBlanksAreSavedAndReadBackAsSpaces)
{
    ClearNoteText();
    SetNoteLine(1, "a\xDB\xDB\xDB");
    SetNoteLine(3, std::string(64, 'x'));
    SetNoteLine(16, "\xFF\xFF\xFF" "fin");
    EXPECT_EQ(NoteLineLength(1), 4);
    EXPECT_EQ(SaveNoteText(NoteFileName(15)), 0);
    const std::string file = ReadFile("n20-15.txt");
    EXPECT_EQ(file.substr(0, 6), "a   \r\n");
    // An empty line already holds one space, so lines of 4, 64 and 6 characters add 3, 63 and 5
    // bytes to the 49.
    EXPECT_EQ(file.size(), 49u + 3 + 63 + 5);

    SetNoteMark(15, 1);
    ClearNoteText();
    EXPECT_EQ(LoadNoteText(NoteFileName(15)), 0);
    EXPECT_EQ(NoteLineText(1), "a" + std::string(63, ' '));
    EXPECT_EQ(NoteLineLength(1), 1);
    EXPECT_EQ(NoteLineText(3), std::string(64, 'x'));
    EXPECT_EQ(NoteLineText(16).substr(0, 6), "\xFF\xFF\xFF" "fin");
    EXPECT_EQ(NoteLineLength(2), 0);
}

TEST_F(Storage, ReadingFollowsTheLineBreaksAndEndMark)
{
    struct Case {
        const char* Name;
        std::string File;
        std::vector<std::string> Lines;   // lines 1.. as they read back
    } cases[] = {
        {"no end mark", "uno\r\ndos", {"uno", "dos"}},
        {"after the end mark", "uno\r\n\x1a" "dos\r\n", {"uno", ""}},
        {"bare CR", "uno\rdos\r\ntres\r\n", {"unodos", "", "tres"}},
        {"long line cut", std::string(70, 'y') + "\r\nz\r\n", {std::string(64, 'y'), "z"}},
        {"control bytes", std::string("a\x0e" "b\x02\r\n"), {"a b"}},
    };
    SetNoteMark(15, 1);
    for (const Case& c : cases) {
        WriteFile("n20-15.txt", c.File);
        EXPECT_EQ(LoadNoteText(NoteFileName(15)), 0) << c.Name;
        for (size_t k = 0; k < c.Lines.size(); ++k) {
            std::string want = c.Lines[k];
            // Lines read back at their full width of 64, so the expected text is padded to match.
            want.resize(64, ' ');
            EXPECT_EQ(NoteLineText(int(k) + 1), want) << c.Name << " line " << k + 1;
        }
    }
    // More than sixteen lines: the rest is dropped.
    std::string many;
    for (int k = 1; k <= 20; ++k)
        many += "l" + std::to_string(k) + "\r\n";
    WriteFile("n20-15.txt", many);
    LoadNoteText(NoteFileName(15));
    EXPECT_EQ(NoteLineText(16).substr(0, 4), "l16 ");
}

// The index decides, not the file: without the mark "hola" is not read, and the old text in memory
// is cleared all the same.
TEST_F(Storage, APageWithoutItsBitReadsEmptyWithoutTheFile)
{
    WriteFile("n20-15.txt", "hola\r\n");
    SetNoteLine(2, "old");
    EXPECT_EQ(LoadNoteText(NoteFileName(15)), 0);
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ(NoteLineLength(k), 0);
}

// The load still returns 0, because after the one box an empty note takes the place of the lost
// file. Two of the three keys stay in the buffer.
TEST_F(Storage, AMarkedPageWithoutItsFileIsReportedOnceAndGetsAnEmptyFile)
{
    SetNoteMark(15, 1);
    AnswerBoxes(3);
    EXPECT_EQ(LoadNoteText(NoteFileName(15)), 0);
    EXPECT_EQ(BoxesShown(3), 1);
    EXPECT_EQ(ReadFile("n20-15.txt"), EmptyNoteFile());
}

// Each of the two saves shows its own box and returns the code of the fault. The old contents stay
// whole and no temporary file with the ending .$$$ is left behind.
TEST_F(Storage, FailedWritesAreReportedAndKeepTheOldFile)
{
    struct Case {
        DiskFaults Fault;
        uint16_t Code;
    } cases[] = {{DiskFaults::Full, ErrDiskWrite}, {DiskFaults::WriteProtected, ErrWriteProtected}};
    for (const Case& c : cases) {
        WriteFile("n20-15.txt", "antes\r\n\x1a");
        WriteFile("n20.idx", std::string(128, '\x11'));
        SetNoteLine(1, "nuevo");
        SetDiskFault(c.Fault);
        AnswerBoxes(4);
        EXPECT_EQ(SaveNoteText(NoteFileName(15)), c.Code);
        EXPECT_EQ(LastNoteResult, c.Code);
        EXPECT_EQ(SaveNoteIndex(NoteIndexName()), c.Code);
        EXPECT_EQ(BoxesShown(4), 2);
        SetDiskFault(DiskFaults::None);
        EXPECT_EQ(ReadFile("n20-15.txt"), "antes\r\n\x1a");
        EXPECT_EQ(ReadFile("n20.idx"), std::string(128, '\x11'));
        EXPECT_FALSE(Exists("n20-15.txt.$$$"));
    }
}

// With QuitRequested set the error codes are still returned, but no box waits for a key.
TEST_F(Storage, NothingIsShownWhileTheReaderStartsOrEnds)
{
    SetDiskFault(DiskFaults::WriteProtected);
    QuitRequested = true;
    AnswerBoxes(2);
    EXPECT_EQ(LoadNoteIndex(NoteIndexName()), ErrWriteProtected);   // missing and not creatable
    EXPECT_EQ(SaveNoteIndex(NoteIndexName()), ErrWriteProtected);
    EXPECT_EQ(BoxesShown(2), 0);
}

// A file that is already gone counts as deleted; only a real failure is reported, and then the
// file stays.
TEST_F(Storage, DeletingRemovesTheFileWhetherOrNotItExists)
{
    EXPECT_EQ(DeleteNoteFile(NoteFileName(15)), 0);
    WriteFile("n20-15.txt", "x\r\n");
    EXPECT_EQ(DeleteNoteFile(NoteFileName(15)), 0);
    EXPECT_FALSE(Exists("n20-15.txt"));

    WriteFile("n20-15.txt", "x\r\n");
    SetDiskFault(DiskFaults::WriteProtected);
    AnswerBoxes(2);
    EXPECT_EQ(DeleteNoteFile(NoteFileName(15)), ErrWriteProtected);
    EXPECT_EQ(BoxesShown(2), 1);
    EXPECT_TRUE(Exists("n20-15.txt"));
}

// The text joins messages 5, 8 and 15. Codes 150, 151, 152 and 154 add " = " and message 124, 125,
// 126 or 127; code 153 has no cause of its own and gets the plain text.
TEST_F(Storage, ErrorTextsNameTheCauseOfTheFourDiskCodes)
{
    const std::string base = "Error de disco al usar el fichero.";
    EXPECT_EQ(FileErrorText(ErrDiskWrite), base);
    EXPECT_EQ(FileErrorText(150), base + " = protegido");
    // The fixture gives a text only to cause 124, so a catalogue with all four is needed here.
    UseMessages(WithMessages(std::vector<std::string>(127),
                             {{5, "E"}, {8, "F"}, {15, "."}, {124, "a"}, {125, "b"}, {126, "c"}, {127, "d"}}));
    EXPECT_EQ(FileErrorText(150), "EF. = a");
    EXPECT_EQ(FileErrorText(151), "EF. = b");
    EXPECT_EQ(FileErrorText(152), "EF. = c");
    EXPECT_EQ(FileErrorText(153), "EF.");
    EXPECT_EQ(FileErrorText(154), "EF. = d");
    EXPECT_EQ(ReportFileError(0), 0);
}

}  // namespace
