/*
 * Text written through the screen calls lands in two places, the cells of the virtual screen and
 * standard output, and these tests compare both with what a DOS text screen would hold. Output is
 * captured around the writes so that it can be checked or kept out of the test log. The cursor,
 * attribute and mode are global and carry over from one call to the next within a test. The
 * speaker, delay and snow-check calls are covered here too.
 */
#include "platform_fixture.h"

#include "platform/video.h"

namespace {

using TextScreenTest = PlatformTest;

// Columns and rows count from 1, and a cell holds the character in its low byte and the attribute
// in its high byte. With 80 columns, (6, 2) is cell 1 * 80 + 5 = 85.
uint8_t CharAt(int column, int row) { return uint8_t(Video.TextCells[(row - 1) * TextColumns() + column - 1]); }
uint8_t AttrAt(int column, int row) { return uint8_t(Video.TextCells[(row - 1) * TextColumns() + column - 1] >> 8); }

TEST_F(TextScreenTest, WritesGoToStandardOutputAsUtf8)
{
    testing::internal::CaptureStdout();
    WriteText("Versi\xA2n ");
    // The literal is split because A is a hex digit and would be read as part of the escape.
    WriteLine("\xA8" "A\xA4o?");
    WriteLine("");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Versión ¿Año?\n\n");
    EXPECT_EQ(CharAt(1, 2), 'V');
    EXPECT_EQ(CharAt(6, 2), 0xA2);
    // The text began on row 2, where the reset leaves the cursor, and the two line ends move it to
    // row 4.
    EXPECT_EQ(WhereY(), 4);
    EXPECT_EQ(WhereX(), 1);
}

TEST_F(TextScreenTest, ColoursAndAttributes)
{
    TextBackground(3);
    TextColor(15);
    // The background fills the high half: 3 * 16 + 15 = 0x3F.
    EXPECT_EQ(TextAttr(), 0x3F);
    TextColor(14 + 16);   // blinking
    // Adding 16 to the colour sets the blink bit and keeps the background: 0x80 + 0x30 + 0x0E =
    // 0xBE.
    EXPECT_EQ(TextAttr(), 0xBE);
    SetTextAttr(0x07);
    GotoXY(10, 5);
    testing::internal::CaptureStdout();
    WriteText("x");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(CharAt(10, 5), 'x');
    EXPECT_EQ(AttrAt(10, 5), 0x07);
}

TEST_F(TextScreenTest, WrapScrollAndClear)
{
    testing::internal::CaptureStdout();
    GotoXY(80, 25);
    SetTextAttr(0x1E);
    WriteText("ab");   // a in the corner, then the screen scrolls and b starts the new row
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(CharAt(80, 24), 'a');
    EXPECT_EQ(CharAt(1, 25), 'b');
    // The row that scrolls in is filled with the current attribute, not with a fixed one.
    EXPECT_EQ(AttrAt(40, 25), 0x1E);
    EXPECT_EQ(WhereX(), 2);
    GotoXY(3, 24);
    // Clearing runs from the cursor to column 80, so it wipes the a in the last column, and the
    // cursor does not move.
    ClrEol();
    EXPECT_EQ(CharAt(80, 24), ' ');
    EXPECT_EQ(AttrAt(80, 24), 0x1E);
    GotoXY(0, 3);   // off the screen: the cursor stays
    EXPECT_EQ(WhereX(), 3);
    EXPECT_EQ(WhereY(), 24);
    ClrScr();
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
    EXPECT_EQ(CharAt(1, 25), ' ');
}

TEST_F(TextScreenTest, FortyColumnModes)
{
    TextMode(1);
    EXPECT_EQ(TextColumns(), 40);
    EXPECT_EQ(CurrentTextMode(), 1);
    testing::internal::CaptureStdout();
    GotoXY(40, 1);
    WriteText("xy");
    testing::internal::GetCapturedStdout();
    // CharAt follows the current width, so this is cell 40, where the y wrapped to.
    EXPECT_EQ(CharAt(1, 2), 'y');
    TextMode(3);
    EXPECT_EQ(TextColumns(), 80);
}

TEST_F(TextScreenTest, ScreenMemoryCopies)
{
    // 80 columns by 25 rows, two bytes a cell: the character, then its attribute.
    uint8_t saved[4000];
    testing::internal::CaptureStdout();
    GotoXY(1, 1);
    SetTextAttr(0x4F);
    WriteText("Q");
    testing::internal::GetCapturedStdout();
    ReadTextScreen(saved);
    EXPECT_EQ(saved[0], 'Q');
    EXPECT_EQ(saved[1], 0x4F);
    ClrScr();
    WriteTextScreen(saved);
    EXPECT_EQ(CharAt(1, 1), 'Q');
    EXPECT_EQ(AttrAt(1, 1), 0x4F);
}

TEST_F(TextScreenTest, SpeakerTonesProgramTheTimerAndGate)
{
    RecordPortWrites(true);
    Sound(440);
    NoSound();
    const auto& w = RecordedPortWrites();
    // The timer's input clock divided by the pitch: 1193182 / 440 is 2711, or 0x0A97, sent as 0x97
    // and then 0x0A.
    const uint16_t count = uint16_t(1193182 / 440);
    ASSERT_GE(w.size(), 5u);
    EXPECT_EQ(w[0].Port, 0x43);
    // 0xB6 selects timer channel 2, low byte then high byte, as a square wave.
    EXPECT_EQ(w[0].Value, 0xB6);
    EXPECT_EQ(w[1].Port, 0x42);
    EXPECT_EQ(w[1].Value, count & 0xFF);
    EXPECT_EQ(w[2].Value, count >> 8);
    EXPECT_EQ(w[3].Port, 0x61);
    // Bits 0 and 1 of port 61h open the timer gate and connect the speaker; both must be clear for
    // silence.
    EXPECT_EQ(w[3].Value & 3, 3);
    EXPECT_EQ(w.back().Port, 0x61);
    EXPECT_EQ(w.back().Value & 3, 0);
    RecordPortWrites(false);
}

TEST_F(TextScreenTest, DelayWaitsVirtually)
{
    double before = VirtualSeconds();
    Delay(250);
    EXPECT_DOUBLE_EQ(VirtualSeconds() - before, 0.25);
}

TEST_F(TextScreenTest, SnowCheckOnlyOnCga)
{
    EXPECT_FALSE(SnowCheckNeeded());
    Host.Adapter = AdapterKind::Cga;
    EXPECT_TRUE(SnowCheckNeeded());
}

TEST_F(TextScreenTest, PictureOfTheTextScreenUsesTheFont)
{
    testing::internal::CaptureStdout();
    GotoXY(1, 1);
    SetTextAttr(0x1E);   // yellow on blue
    WriteText("A");
    testing::internal::GetCapturedStdout();
    // The cursor is moved away so that its line is not drawn into the cell of the A.
    GotoXY(10, 10);
    std::vector<uint32_t> out(640 * 400);
    ConvertTextScreen(Video, out.data());
    int lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            // A glyph is 16 bytes, one a row, with the leftmost pixel in the top bit.
            bool on = TextScreenFont['A' * 16 + y] & (0x80 >> x);
            EXPECT_EQ(out[size_t(y * 640 + x)], on ? 0xFFFF55u : 0x0000AAu);
            lit += on;
        }
    // A blank font would satisfy the comparison above, so some pixels must be lit.
    EXPECT_GT(lit, 10);
    EXPECT_EQ(out[size_t((9 * 16 + 15) * 640 + 9 * 8)], 0xAAAAAAu);   // the cursor
}

}  // namespace
