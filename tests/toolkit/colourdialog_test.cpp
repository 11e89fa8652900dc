/*
 * Drives the colour dialog mostly through ColourAction, which takes a key or a hot spot, and
 * checks what that leaves behind: the tint table, the displayed colours, the saved file and the
 * keyboard buffer. These are globals shared with the dialog, so the fixture gives them known
 * values before a test body runs. Keys have to be typed before the call that reads them. One test
 * runs the whole ColourDialog loop that way, and the last one draws only the component values and
 * examines their pixels.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/navigation.h"
#include "../common/files.h"
#include "platform/dos.h"
#include "screen_testutil.h"
#include "shell/startup.h"
#include "toolkit/colourdialog.h"
#include "store/issue.h"

namespace {

class ColourDialogTest : public ::testing::Test {
protected:
    std::filesystem::path Dir;

    void SetUp() override
    {
        // The literals for messages 39 and 40 are split after \x0e because a hex escape takes
        // every hex digit that follows, and the C and E of the text would be swallowed.
        StartScreen(AdapterKind::Vga);
        ResetStartup();
        ResetColourDialog();
        Dir = UseScratchDosRoot("colours-test-");
        UseMessages(WithMessages(std::vector<std::string>(79), {{13, ": sin guardar"},
                                                                {14, ": sin leer"},
                                                                {32, "Fijos:"},
                                                                {33, "Fichero:"},
                                                                {34, "\x0eS: guardar\x11"},
                                                                {35, "\x0eL: leer\x11"},
                                                                {36, "\x0eIntro: al azar\x11"},
                                                                {39, "\x0e" "C: cambiar\x11"},
                                                                {40, "\x0e" "Esc: salir\x11"},
                                                                {47, "Tinta"},
                                                                {48, "Papel"},
                                                                {49, "\x0eI: invertir\x11"},
                                                                {50, "Menos:"},
                                                                {51, "M\xa0s:"},
                                                                {54, "Muestra"},
                                                                {55, "del texto"},
                                                                {79, "revista.cfg"}}));
        // Ink shows as colour index 8 and paper as index 7, the indices later handed to RedOf and
        // CountColour. TintIndex has to stay equal to the entry Tint() returns, or the tests would
        // look at a tint the dialog does not edit.
        ColourScheme.Ink = 8;
        ColourScheme.Paper = 7;
        ColourScheme.TintIndex = 2;
        // Bookmark 4 of the save test lies within these 30 pages; the 1200 in a refused file does
        // not.
        CurrentIssue().Directory.LastPage = 30;
    }
    void TearDown() override
    {
        DropScratchDosRoot(Dir);
        ResetStartup();
        StopScreen();
    }
    std::string ReadFile(const std::string& name) { return ReadHostFile(Dir / name); }
    TintType& Tint() { return ColourScheme.TintTable[2]; }
};

// The red of what a colour index shows, as a DAC value.
int RedOf(int index)
{
    // Adding 127 rounds to the nearest step instead of down: a red of 165 gives (10395 + 127) /
    // 255 = 41, where plain division would give 40.
    return (int((Video.Colours[index] >> 16) & 0xFF) * 63 + 127) / 255;
}

TEST_F(ColourDialogTest, StepsChangeTheSelectedRowWithinTheLimits)
{
    // Row 0 edits the ink and row 1 the paper; a capital raises the component and a small letter
    // lowers it. The cases at 63 and 0 are the ends of the range, where the value stays put.
    struct Case {
        int16_t Row;
        uint8_t Key;
        uint8_t Before, After;
    } cases[] = {{1, 'R', 40, 41}, {1, 'r', 40, 39}, {1, 'R', 63, 63}, {1, 'r', 0, 0}, {0, 'R', 5, 6}, {0, 'r', 0, 0}};
    for (const Case& c : cases) {
        ColourRow = c.Row;
        uint8_t* v = c.Row == 0 ? Tint().Ink : Tint().Paper;
        v[0] = c.Before;
        ClearKeyBuffer();
        TypeKeys("xy");   // a beep empties the keyboard buffer
        EXPECT_TRUE(ColourAction(c.Key, 0));
        EXPECT_EQ(v[0], c.After) << c.Key << int(c.Before);
        // Both typed keys survive a step that worked; an empty buffer shows that the step was
        // refused with a beep.
        EXPECT_EQ(KeysInBuffer(), c.Before == c.After ? 0 : 2) << c.Key << int(c.Before);
        if (c.Before != c.After) {
            EXPECT_EQ(RedOf(c.Row == 0 ? 8 : 7), c.After);
        }
    }
    ColourRow = 1;
    Tint().Paper[1] = 10;
    Tint().Paper[2] = 20;
    ColourAction('G', 0);
    ColourAction('b', 0);
    EXPECT_EQ(Tint().Paper[1], 11);
    EXPECT_EQ(Tint().Paper[2], 19);
}

TEST_F(ColourDialogTest, RowsPresetsSwapAndRandom)
{
    ColourAction('c', 0);
    EXPECT_EQ(ColourRow, 0);
    ColourAction('C', 0);
    EXPECT_EQ(ColourRow, 1);
    ColourAction(0, 1);
    EXPECT_EQ(ColourRow, 0);
    ColourAction(0, 2);
    EXPECT_EQ(ColourRow, 1);

    ColourAction('8', 0);
    EXPECT_EQ(Tint().Ink[0], 31);
    EXPECT_EQ(Tint().Paper[2], 48);
    // The swap is seen from both sides: ink red 31 moves to the paper and the paper's 56 comes
    // back, on the screen as well as in the table.
    ColourAction('i', 0);
    EXPECT_EQ(Tint().Ink[0], 56);
    EXPECT_EQ(Tint().Paper[0], 31);
    EXPECT_EQ(RedOf(8), 56);
    ColourAction('0', 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Tint().Ink[k], 0);
        EXPECT_EQ(Tint().Paper[k], 45);
    }
    EXPECT_EQ(ColourScheme.TintTable[0].Paper[0], 45);   // other tints untouched by the dialog

    // Key 13 draws random components below 63, so 62 is the highest possible. If the draws are
    // even, 300 rounds of three ink values miss 62 with a chance below one in a million.
    bool sawHigh = false;
    for (int i = 0; i < 300; ++i) {
        ColourAction(13, 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT(Tint().Ink[k], 63);
            EXPECT_LT(Tint().Paper[k], 63);
            sawHigh = sawHigh || Tint().Ink[k] == 62;
        }
    }
    EXPECT_TRUE(sawHigh);
    EXPECT_FALSE(ColourAction(27, 0));
}

TEST_F(ColourDialogTest, HotSpotsActAsTheirKeys)
{
    // The order matters, as each case starts from the paper red the one before left: spot 6 acts
    // as preset 0 (45), spot 14 as preset 8 (56), spot 22 steps up to 57 and spot 19 back to 56.
    struct Case {
        int16_t Spot;
        uint8_t Paper0;
    } cases[] = {{6, 45}, {14, 56}, {22, 57}, {19, 56}};
    Tint().Paper[0] = 0;
    for (const Case& c : cases) {
        EXPECT_TRUE(ColourAction(0, c.Spot));
        EXPECT_EQ(Tint().Paper[0], c.Paper0) << c.Spot;
    }
    // False means that the dialog should end, the same answer Esc gives.
    EXPECT_FALSE(ColourAction(0, 3));
}

TEST_F(ColourDialogTest, TheShortRecordIsSavedAndLoaded)
{
    NavigationToWrite().Bookmark = 4;
    CursorShape = 3;
    CurrentFont = 12;
    ColourAction('9', 0);
    ColourAction('S', 0);
    const std::string file = ReadFile("revista.cfg");
    // Nine 16-bit words, low byte first: the bookmark, three ink and three paper components, the
    // cursor shape and the font.
    ASSERT_EQ(file.size(), 18u);
    const int words[9] = {4, 5, 15, 30, 40, 50, 60, 3, 12};
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(uint8_t(file[size_t(2 * k)]) | uint8_t(file[size_t(2 * k + 1)]) << 8, words[k]) << k;

    // Another preset replaces the saved colours, so the values found after loading can only come
    // from the file.
    ColourAction('1', 0);
    EXPECT_FALSE(LoadedRecordBookmark().has_value());
    ColourAction('l', 0);
    EXPECT_EQ(LoadedRecordBookmark(), 4);
    EXPECT_EQ(Tint().Ink[2], 30);
    EXPECT_EQ(Tint().Paper[2], 60);
    EXPECT_EQ(RedOf(7), 40);
}

TEST_F(ColourDialogTest, FailuresKeepTheValuesAndAreShown)
{
    ColourAction('7', 0);
    // Nothing to load: an error line, the values stay.
    EXPECT_TRUE(ColourAction('L', 0));
    // 58 is preset 7's ink green; it serves as the mark of unchanged values through the rest of
    // this test.
    EXPECT_EQ(Tint().Ink[1], 58);
    EXPECT_GT(CountColour(0, 0, 639, 16, 15), 50);

    // A short or strange file is refused as a whole.
    for (const std::string& bad : {std::string("\x04\x00\x01\x00", 4), std::string("\x04\x00\x40\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 14),
                                   std::string("\xb0\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 14)}) {
        // The three files are four bytes long, hold a component of 0x40 = 64 where 63 is the
        // limit, and hold a bookmark of 0x04B0 = 1200. The explicit lengths keep the zero bytes in
        // the strings.
        WriteHostFile(Dir / "revista.cfg", bad);
        ResetColourDialog();
        ColourAction('L', 0);
        EXPECT_EQ(Tint().Ink[1], 58);
        EXPECT_FALSE(LoadedRecordBookmark().has_value());
    }

    // A save that cannot be written: a message box that waits for a key.
    SetDiskFault(DiskFaults::WriteProtected);
    // The key must be waiting before the save, since the message box takes it; the empty buffer
    // afterwards proves that the box was shown.
    TypeKeys("x");
    ColourAction('S', 0);
    EXPECT_EQ(KeysInBuffer(), 0);
    SetDiskFault(DiskFaults::None);
    EXPECT_EQ(ReadFile("revista.cfg").size(), 14u);   // the refused file is still there
}

TEST_F(ColourDialogTest, TheDialogHasItsTwentyFourHotSpotsAndEndsOnEscOrSpace)
{
    // The literal is split so that a and b are not read as further digits of \x1b. R raises 20 to
    // 21, then Esc ends the loop.
    TypeKeys("R\x1b" "ab");
    Tint().Paper[0] = 20;
    ColourDialog();
    EXPECT_EQ(NextLinkRow(), 25);   // its hot spots are link rows 1..24
    EXPECT_EQ(Tint().Paper[0], 21);
    EXPECT_EQ(KeysInBuffer(), 0);   // Esc empties the buffer
    // The ten preset buttons share the row up to x 605.
    EXPECT_LT(LinkRow(6).Left, LinkRow(15).Left);
    EXPECT_EQ(LinkRow(6).Top, LinkRow(15).Top);
    EXPECT_GT(LinkRow(15).Right, 590);
    // The preview shows ink on paper.
    EXPECT_GT(CountColour(60, 222, 580, 300, 7), 30000);
    EXPECT_GT(CountColour(100, 262, 150, 300, 8), 50);

    // The first r lowers 21 to 20; the space ends the dialog unread, leaving itself and the second
    // r.
    TypeKeys("r r");
    ColourDialog();
    EXPECT_EQ(Tint().Paper[0], 20);
    EXPECT_EQ(KeysInBuffer(), 2);   // the space and what follows stay for the main loop
    EXPECT_EQ(PeekKeyChar(), ' ');
}

}  // namespace

namespace {

// The component values stand inside their boxes: no digit pixel touches a box's sides.
TEST_F(ColourDialogTest, ValuesFitTheirBoxes)
{
    // Two-digit values and a single digit, with 63 the largest a component can have.
    Tint().Paper[0] = 63;
    Tint().Paper[1] = 45;
    Tint().Paper[2] = 7;
    ColourValues(true);
    for (int16_t i = 1; i <= 2; ++i)
        for (int16_t j = 4; j <= 6; ++j) {
            const int16_t left = int16_t(78 * j), right = int16_t(78 * j + 22);
            const int16_t top = int16_t(32 * i + 7), bottom = int16_t(32 * i + 22);
            // The frame's colour is taken from the box's left side, and the digits are then
            // counted in that same colour.
            const int frame = Pixel(left, top + 2);
            int inside = 0;
            for (int16_t y = top; y <= bottom; ++y) {
                // For row 1 and j = 4 the box spans x 312 to 334, so columns 313 and 333 must be
                // bare panel and the digits lie within 314 to 332.
                EXPECT_EQ(Pixel(left + 1, y), ColourScheme.PanelFill) << i << " " << j << " " << y;
                EXPECT_EQ(Pixel(right - 1, y), ColourScheme.PanelFill) << i << " " << j << " " << y;
                inside += CountColour(left + 2, y, right - 2, y, frame);
            }
            // Without this an empty box would pass the checks above.
            EXPECT_GT(inside, 0) << i << " " << j;
        }
}

}  // namespace
