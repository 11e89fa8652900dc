/*
 * Tests the note editor at two levels. The key table calls EditNoteKey directly and compares the
 * note text, the cursor and the modified flag, while RunEditor queues keys and runs the whole
 * NotesCommand, after which the tests look at the files, the page marks and the screen. Both
 * levels work on shared state: NoteText, NoteCursor, the key buffer and the current page. A queued
 * run has to end with a closing key (F5, Shift+F5 or Escape), followed by one key for each message
 * box it expects, and the keys left in the buffer show whether more or fewer boxes came up.
 */
#include "base/navigation.h"
#include "notes_fixture.h"

namespace {

using Editor = NotesTest;

// A key as the BIOS reports it: special keys such as the arrows have Ch 0 and are told apart by
// Scan alone.
struct Key {
    uint8_t Ch, Scan;
};
constexpr Key Bs{8, 0x0E}, Tab{9, 0x0F}, Enter{13, 0x1C}, Esc{27, 0x01}, CtrlY{25, 0x15}, Del{0, 0x53},
    Left{0, 0x4B}, Right{0, 0x4D}, Home{0, 0x47}, End{0, 0x4F}, Up{0, 0x48}, Down{0, 0x50},
    CtrlLeft{0, 0x73}, CtrlRight{0, 0x74}, CtrlHome{0, 0x77}, CtrlEnd{0, 0x75}, F5{0, 0x3F}, ShiftF5{0, 0x58};

// Typed characters carry scan code 0, since the editor knows them by Ch.
std::vector<Key> Text(const std::string& s)
{
    std::vector<Key> keys;
    for (char c : s)
        keys.push_back({uint8_t(c), 0});
    return keys;
}

// Joins key sequences. A braced list cannot be an operand of +, so callers spell out
// std::vector<Key>{...} on the right.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Note lines are 64 bytes wide and filled up with spaces, so expected text must be filled up
// before it is compared.
std::string Padded(std::string s)
{
    s.resize(64, ' ');
    return s;
}

// NoteLineStart counts from 1, hence the - 1. The bytes are taken raw so that a hard blank (0xDB)
// still differs from a space.
std::string RawLine(int k)
{
    return std::string(reinterpret_cast<const char*>(NoteText + NoteLineStart(k) - 1), 64);
}

// A line with no free cell. Neighbouring letters differ, so a shift by one column shows up in a
// comparison.
const std::string Full = [] {
    std::string s;
    for (int i = 0; i < 64; ++i)
        s += char('A' + i % 26);
    return s;
}();

// Up, Down, Enter and Backspace at column 1 put the cursor after the last character of the line
// they reach: going down to "tres" gives column 5. Enter does not split a line and Backspace does
// not join two. Ctrl+Left and Ctrl+Right stop on the blank beside a word, so from column 13 of
// "uno dos tres" Ctrl+Left goes to 8.
TEST_F(Editor, KeysEditTheTextAndMoveTheCursor)
{
    struct Case {
        const char* Name;
        // Blanks typed at the end are kept as 0xDB, so they count towards the line's length: "a"
        // and two spaces put the cursor at column 4. Delete turns the line's hard blanks back into
        // spaces.
        std::vector<std::string> Before;   // lines 1..
        int Line, Column;
        std::vector<Key> Keys;
        // Lines not listed here must be blank after the keys, and all 16 are compared, so a write
        // into a wrong line is noticed.
        std::vector<std::string> After;    // raw bytes of lines 1..
        // Column 65 is the place after a full line. A character typed inside a full line is
        // dropped, yet the cursor still moves on, from 10 to 11. Editing keys set the modified
        // flag even when the text stays as it was; movement and ignored characters leave it alone.
        int WantLine, WantColumn;
        bool Modified;
    } cases[] = {
        {"typing", {}, 1, 1, Text("abc"), {"abc"}, 1, 4, true},
        {"space at the end is a hard blank", {"a"}, 1, 2, Text("  "), {"a\xDB\xDB"}, 1, 4, true},
        {"space inside is a space", {"ab"}, 1, 2, Text(" "), {"a b"}, 1, 3, true},
        {"insert", {"abd"}, 1, 3, Text("c"), {"abcd"}, 1, 4, true},
        {"a full line takes no more at its end", {Full}, 1, 65, Text("x"), {Full}, 1, 65, true},
        {"a full line takes nothing inside", {Full}, 1, 10, Text("x"), {Full}, 1, 11, true},
        {"filling a line", {std::string(63, 'a')}, 1, 64, Text("bc"), {std::string(63, 'a') + "b"}, 1, 65, true},
        {"backspace inside a full line", {Full}, 1, 10, {Bs}, {Full.substr(0, 8) + Full.substr(9) + " "}, 1, 9, true},
        {"backspace at column 1 goes up", {"uno", "dos", "tres"}, 3, 1, {Bs}, {"uno", "dos", "tres"}, 2, 4, true},
        {"backspace at the start of the note", {"uno"}, 1, 1, {Bs}, {"uno"}, 1, 1, true},
        {"enter", {"uno", "dos"}, 1, 4, {Enter}, {"uno", "dos"}, 2, 4, true},
        {"enter at column 1 stores nothing", {"", "dos"}, 1, 1, {Enter}, {"", "dos"}, 2, 4, true},
        {"enter on line 16", {}, 16, 1, {Enter}, {}, 16, 1, true},
        {"tab on an empty line", {}, 1, 1, {Tab}, {"\xFF\xFF\xFF"}, 1, 4, true},
        {"tab inside a line", {"abc"}, 1, 2, {Tab}, {"a bc"}, 1, 5, true},
        {"tab at the end", {"abc"}, 1, 4, {Tab}, {"abc"}, 1, 4, true},
        {"tab on a long line", {std::string(62, 'a')}, 1, 1, {Tab}, {std::string(62, 'a')}, 1, 1, true},
        {"ctrl+y", {"uno", "dos"}, 2, 3, {CtrlY}, {"uno", ""}, 2, 1, true},
        {"delete", {"a\xDB\xDB" "b"}, 1, 1, {Del}, {"  b"}, 1, 1, true},
        {"delete past the end", {"ab\xDB"}, 1, 4, {Del}, {"ab "}, 1, 4, true},
        {"left and right stop", {"ab"}, 1, 1, {Left, Right, Right, Right, Right}, {"ab"}, 1, 3, false},
        {"home and end", {"abc"}, 1, 2, {End}, {"abc"}, 1, 4, false},
        {"home", {"abc"}, 1, 3, {Home}, {"abc"}, 1, 1, false},
        {"up and down take the line's end", {"uno", "", "tres"}, 1, 1, {Down, Down}, {"uno", "", "tres"}, 3, 5, false},
        {"down on line 16", {}, 16, 1, {Down}, {}, 16, 1, false},
        {"up on line 1", {"x"}, 1, 1, {Up}, {"x"}, 1, 1, false},
        {"ctrl+left stops before the word", {"uno dos tres"}, 1, 13, {CtrlLeft}, {"uno dos tres"}, 1, 8, false},
        {"ctrl+left to the start", {"uno"}, 1, 4, {CtrlLeft}, {"uno"}, 1, 1, false},
        {"ctrl+right stops after the word", {"uno dos"}, 1, 1, {CtrlRight}, {"uno dos"}, 1, 4, false},
        {"ctrl+right to the end", {"uno"}, 1, 2, {CtrlRight}, {"uno"}, 1, 4, false},
        {"ctrl+home", {"a", "b"}, 2, 2, {CtrlHome}, {"a", "b"}, 1, 1, false},
        {"ctrl+end", {"a", "", "", "", "cinco"}, 1, 1, {CtrlEnd}, {"a", "", "", "", "cinco"}, 5, 6, false},
        {"ctrl+end in an empty note", {}, 3, 1, {CtrlEnd}, {}, 1, 1, false},
        {"ignored characters", {"a"}, 1, 2, {{1, 0}, {10, 0}, {26, 0}, {176, 0}, {255, 0}, {0, 0x3B}}, {"a"}, 1, 2,
         false},
    };
    for (const Case& c : cases) {
        // Text, cursor and flag are globals that outlive a case, so each case sets all three.
        ClearNoteText();
        for (size_t k = 0; k < c.Before.size(); ++k)
            SetNoteLine(int(k) + 1, c.Before[k]);
        NoteCursor = {int16_t(c.Line), int16_t(c.Column)};
        NoteModified = false;
        for (const Key& k : c.Keys)
            EXPECT_EQ(EditNoteKey(k.Ch, k.Scan), NoteKeyResults::Edit) << c.Name;
        for (int k = 1; k <= 16; ++k) {
            const std::string want = size_t(k) <= c.After.size() ? c.After[size_t(k - 1)] : "";
            EXPECT_EQ(RawLine(k), Padded(want)) << c.Name << ", line " << k;
        }
        EXPECT_EQ(NoteCursor.Line, c.WantLine) << c.Name;
        EXPECT_EQ(NoteCursor.Column, c.WantColumn) << c.Name;
        EXPECT_EQ(NoteModified, c.Modified) << c.Name;
    }
}

TEST_F(Editor, ClosingKeys)
{
    EXPECT_EQ(EditNoteKey(F5.Ch, F5.Scan), NoteKeyResults::Save);
    EXPECT_EQ(EditNoteKey(ShiftF5.Ch, ShiftF5.Scan), NoteKeyResults::Delete);
    EXPECT_EQ(EditNoteKey(Esc.Ch, Esc.Scan), NoteKeyResults::Cancel);
}

// Runs the notes command on the current page with these keys waiting.
void RunEditor(const std::vector<Key>& keys)
{
    // A failed assertion here only leaves RunEditor; the calling test goes on.
    ASSERT_LE(keys.size(), size_t(KeyBufferSize));
    // Keys left by an earlier run would be read first and would spoil the later count of unread
    // keys.
    ClearKeyBuffer();
    for (const Key& k : keys)
        PushKey({k.Ch, k.Scan});
    // The window extends to the left of this point. The pixel tests below repeat the same x and y
    // and take x - 484 as its left edge.
    NotesCommand(int16_t(ScreenMetrics.CentreX + 220), 24);
}

TEST_F(Editor, ANewNoteIsTypedAndSaved)
{
    RunEditor(Text("hola") + std::vector<Key>{Enter} + Text(" x ") + std::vector<Key>{F5});
    EXPECT_EQ(KeysInBuffer(), 0);
    std::string want = "hola\r\n x \r\n";
    // All 16 lines are written, an empty one as a single blank, and the byte 0x1A closes the file.
    for (int k = 3; k <= 16; ++k)
        want += " \r\n";
    EXPECT_EQ(ReadFile("n20-15.txt"), want + "\x1a");
    const std::string index = ReadFile("n20.idx");
    ASSERT_EQ(index.size(), 128u);
    // Each page has one bit, the highest bit of a byte standing for its lowest page: page 15 is
    // byte 15 / 8 = 1, bit 7 from the top, which is 0x01.
    EXPECT_EQ(uint8_t(index[1]), 0x01);   // page 15

    // Opened again: the text is there and the cursor after its last line.
    RunEditor({Esc});
    EXPECT_EQ(NoteLineText(1), Padded("hola"));
    EXPECT_EQ(NoteLineText(2), Padded(" x"));
    EXPECT_EQ(NoteCursor.Line, 2);
    // The blank typed after "x" is in the file but no longer counts as text once loaded, so the
    // cursor stands at 3 and not at 4.
    EXPECT_EQ(NoteCursor.Column, 3);
}

// Escape writes nothing and leaves the page's mark as the files have it: a page without a
// note gets no mark (which the index saved at the end would keep, for a note that is not
// there), a page with one keeps it.
TEST_F(Editor, EscapeWritesNothingAndLeavesTheMarkAsTheFilesHaveIt)
{
    RunEditor(Text("borrador") + std::vector<Key>{Esc});
    EXPECT_FALSE(Exists("n20-15.txt"));
    // Opening the notes creates the index, 128 zero bytes, even when nothing is saved.
    EXPECT_EQ(ReadFile("n20.idx"), std::string(128, '\0'));
    EXPECT_FALSE(HasNote(15));
    SaveNoteIndex(NoteIndexName());   // as the reader does when it ends
    EXPECT_EQ(ReadFile("n20.idx"), std::string(128, '\0'));

    RunEditor(Text("nota") + std::vector<Key>{F5});
    ASSERT_TRUE(HasNote(15));
    RunEditor(Text(" y m\xA0s") + std::vector<Key>{Esc});
    EXPECT_TRUE(HasNote(15));
    // Only the part both versions share is compared; the next run loads the file again and shows
    // which text was kept.
    EXPECT_EQ(NoteLineText(1).substr(0, 4), "nota");
    RunEditor({Esc});
    EXPECT_EQ(NoteLineText(1), Padded("nota"));   // the typed text was not kept
}

TEST_F(Editor, AnEmptiedNoteLosesItsMarkButKeepsItsFile)
{
    RunEditor(Text("uno") + std::vector<Key>{F5});
    ASSERT_TRUE(HasNote(15));
    const std::string file = ReadFile("n20-15.txt");
    RunEditor({CtrlY, F5});
    EXPECT_FALSE(HasNote(15));
    EXPECT_EQ(ReadFile("n20.idx"), std::string(128, '\0'));
    EXPECT_EQ(ReadFile("n20-15.txt"), file);
}

TEST_F(Editor, ShiftF5DeletesTheNoteWithOrWithoutAFile)
{
    RunEditor(Text("uno") + std::vector<Key>{F5});
    RunEditor({ShiftF5});
    EXPECT_FALSE(Exists("n20-15.txt"));
    EXPECT_FALSE(HasNote(15));
    EXPECT_EQ(ReadFile("n20.idx"), std::string(128, '\0'));
    EXPECT_EQ(LastNoteResult, 0);

    // Page 20 has no file. Deleting there still gives result 0 and leaves no key unread.
    NavigationToWrite().CurrentPage = 20;
    RunEditor(Text("nunca guardada") + std::vector<Key>{ShiftF5});
    EXPECT_EQ(KeysInBuffer(), 0);
    EXPECT_EQ(LastNoteResult, 0);
    EXPECT_FALSE(HasNote(20));
}

TEST_F(Editor, AFailedSaveClearsTheMarkAndLeavesTheIndex)
{
    RunEditor(Text("uno") + std::vector<Key>{F5});
    const std::string index = ReadFile("n20.idx");
    NavigationToWrite().CurrentPage = 16;
    struct Case {
        DiskFaults Fault;
        int Boxes;   // the low-space warning on a full disk, then the failed save
    } cases[] = {{DiskFaults::Full, 2}, {DiskFaults::WriteProtected, 1}};
    for (const Case& c : cases) {
        SetDiskFault(c.Fault);
        std::vector<Key> keys;
        // The low-space warning comes before the editor and takes a key; without this one it would
        // swallow the "d" of "dos".
        if (c.Fault == DiskFaults::Full)
            keys.push_back({' ', 0x39});
        // Two blanks follow F5 but only one box is expected, so exactly one key must remain.
        keys = keys + Text("dos") + std::vector<Key>{F5, {' ', 0x39}, {' ', 0x39}};
        RunEditor(keys);
        EXPECT_EQ(KeysInBuffer(), 1) << c.Boxes;   // one key left: no further box
        EXPECT_FALSE(HasNote(16));
        EXPECT_TRUE(HasNote(15));
        SetDiskFault(DiskFaults::None);
        EXPECT_EQ(ReadFile("n20.idx"), index);
        EXPECT_FALSE(Exists("n20-16.txt"));
    }
}

TEST_F(Editor, PagesBeyondTheIndexGetNoNote)
{
    // The index holds 128 * 8 = 1024 bits, for pages 0 to 1023, so 1024 is the first page without
    // one. The editor does not open, and both keys stay unread.
    NavigationToWrite().CurrentPage = 1024;
    RunEditor(Text("x") + std::vector<Key>{F5});
    EXPECT_EQ(KeysInBuffer(), 2);
    EXPECT_FALSE(Exists("n20.idx"));
}

TEST_F(Editor, DiskLine)
{
    struct Case {
        int64_t Bytes;
        const char* Text;
    } numbers[] = {{0, "0"}, {999, "999"}, {1000, "1.000"}, {123456, "123.456"}, {1048576, "1.048.576"},
                   {2147483647, "2.147.483.647"}};
    for (const Case& c : numbers)
        EXPECT_EQ(GroupedNumber(c.Bytes), c.Text);
    // The literals are split because a hex escape takes in every hex digit after it: "\x14D" would
    // be read as a single escape.
    EXPECT_EQ(DiskLineText(1048576), "Libre: \x12\x14" "DISCO\x14 = 1.048.576");
    NotesDir = "A:\\";
    EXPECT_EQ(DiskLineText(5), "Libre: \x12" "A:\\\x14 = 5");
    NotesDir = "C:\\UNA\\CARPETA\\MUY\\LARGA\\DE\\NOTAS\\";
    // The path has 34 characters; its first 28 are kept and three dots added.
    EXPECT_EQ(DiskLineText(5), "Libre: \x12" "C:\\UNA\\CARPETA\\MUY\\LARGA\\DE\\..." "\x14 = 5");
}

TEST_F(Editor, TheWindowShowsTheTextInGreen)
{
    // Text starts 8 pixels inside the window and a cell is 8 pixels wide, so four letters end at
    // x0 + 40, and no colour 10 may follow after a margin of 2. The pixels are read after the
    // command has returned.
    const int16_t x = int16_t(ScreenMetrics.CentreX + 220), y = 24;
    RunEditor(Text("MMMM") + std::vector<Key>{Esc});
    const int x0 = x - 484;
    // Frame and title below it; the text of line 1 in colour 10 on the panel.
    EXPECT_EQ(Pixel(x0 + 100, 100), ColourScheme.PanelFill);
    EXPECT_GT(CountColour(x0 + 8, y + 8, x0 + 8 + 4 * 8, y + 8 + 15, 10), 20);
    EXPECT_EQ(CountColour(x0 + 8 + 4 * 8 + 2, y + 8, x0 + 500, y + 8 + 15, 10), 0);
    // The disk line sits below the title bar, inside the outline.
    EXPECT_EQ(Pixel(x - 485, y + 290), 0);
}

TEST_F(Editor, AnUnderscoreIsALetterNotARule)
{
    const int16_t x = int16_t(ScreenMetrics.CentreX + 220), y = 24;
    RunEditor(Text("M_M") + std::vector<Key>{Esc});
    // Cells 2 and 3 start at x0 + 16 and x0 + 24. The area reaches 22 rows down to take in the
    // underscore, which sits low in its cell.
    const int x0 = x - 484;
    // The underscore's glyph sits in its own cell; nothing reaches beyond the third cell.
    EXPECT_GT(CountColour(x0 + 16, y + 8, x0 + 23, y + 8 + 22, 10), 3);
    EXPECT_GT(CountColour(x0 + 24, y + 8, x0 + 31, y + 8 + 22, 10), 3);
    EXPECT_EQ(CountColour(x0 + 32 + 2, y, x0 + 500, y + 8 + 30, 10), 0);
}

// Every typed byte is its own glyph in its own cell, also the renderer's codes: 158 (a
// colour code) does not take the next character as a colour, 127 draws no tree figure.
TEST_F(Editor, TypedCodesAreDrawnAsTheirGlyphs)
{
    const int16_t x = int16_t(ScreenMetrics.CentreX + 220), y = 24;
    const int x0 = x - 484;
    for (const std::string& typed : {std::string("\x9e" "Ax"), std::string("a\x7f" "b"), std::string("\x9e" "1_")}) {
        SCOPED_TRACE(typed);
        NavigationToWrite().CurrentPage = 15;
        std::vector<Key> keys;
        for (char ch : typed) keys.push_back({uint8_t(ch), 0});
        // Escape saves nothing, so the next string starts on an empty note again.
        keys.push_back(Esc);
        RunEditor(keys);
        for (int i = 0; i < 3; ++i)
            EXPECT_GT(CountColour(x0 + 8 + 8 * i, y + 8, x0 + 15 + 8 * i, y + 8 + 22, 10), 3) << "cell " << i;
        EXPECT_EQ(CountColour(x0 + 32 + 2, y, x0 + 500, y + 8 + 30, 10), 0);
    }
}

TEST_F(Editor, TheWindowOnHercules)
{
    StartScreen(AdapterKind::Hercules);
    RunEditor(Text("MMMM") + std::vector<Key>{F5});
    EXPECT_EQ(KeysInBuffer(), 0);
    EXPECT_EQ(NoteLineText(1), Padded("MMMM"));
    // With two colours the text cannot be told from the frame, so only the amount of lit pixels is
    // checked.
    EXPECT_GT(CountColour(0, 0, ScreenMetrics.MaxX, ScreenMetrics.MaxY, 1), 1000);
}

TEST_F(Editor, TheNoteSign)
{
    const int16_t x = int16_t(ScreenMetrics.CentreX + 200);
    DrawNoteMarker(x, 0);
    EXPECT_EQ(Pixel(x, 0), 6);
    EXPECT_EQ(Pixel(x + 30, 22), 6);
    EXPECT_EQ(Pixel(x + 5, 18), 15);
    EXPECT_EQ(Pixel(x + 13, 4), 0);   // the pencil
    EXPECT_GT(CountColour(x + 17, 5, x + 29, 21, 0), 5);   // "F5"
    // The sign is drawn in several colours and must hand the drawing colour back as Ink for
    // whatever is drawn next.
    EXPECT_EQ(GetColor(), ColourScheme.Ink);
}

}  // namespace
