/*
 * Checks how ReadField turns a field of page text into a number, and where ColumnLeft puts the
 * columns. Read writes one short line into the SectionBuffer, points Page.Pos and Page.End at it
 * and calls ReadField. The symbolic forms also draw on shared state such as ColumnX, PageTop,
 * Page.LineHeight and ScreenMetrics, so that state has to be set before the call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "page_fixture.h"
#include "store/issue.h"

namespace {

class ReadFieldTest : public ::testing::Test {
protected:
    void SetUp() override { StartScreen(AdapterKind::Vga, VgaMed); }
    void TearDown() override { StopScreen(); }

    // Reads one field of `text` placed after a code byte; gives the value and where
    // the position rests.
    int16_t Read(const std::string& text, uint8_t terminator, uint16_t* rest = nullptr)
    {
        // ReadField steps over the byte at Page.Pos before it reads, so the field needs one byte
        // in front of it.
        std::string bytes = "\x01" + text;
        for (size_t i = 0; i < bytes.size(); ++i)
            CurrentIssue().Sections.SectionBuffer[i] = uint8_t(bytes[i]);
        CurrentIssue().Sections.SectionBuffer[bytes.size()] = '\r';
        CurrentIssue().Sections.SectionBuffer[bytes.size() + 1] = '\n';
        CurrentIssue().Sections.LoadedKey = 0;
        Page.Pos = 0;
        // One past the line feed: "12." gives 1 + 3 + 2 = 6.
        Page.End = uint16_t(bytes.size() + 2);
        int16_t v = ReadField(terminator);
        if (rest)
            *rest = Page.Pos;
        return v;
    }
};

// Positions count from the screen centre, so "mxc" is 0 and "mxc+40." gives 40. "L05." is four
// line heights below PageTop, 4 * 15 + 25 = 85, less CentreY. In "123+5." the first three
// characters name no form and add 0, which leaves 5.
TEST_F(ReadFieldTest, NumbersAndSymbolicForms)
{
    const ScreenMetricsType& s = ScreenMetrics;
    ColumnX = 40;
    ColumnPixels = 256;
    PageTop = 25;
    Page.LineHeight = 15;
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"12.", 12},
        {"-7.", -7},
        {"mxc+40.", 40},
        {"mx0.", -s.CentreX},
        {"mxd.", 40 + 256 - s.CentreX},
        {"mxi.", 40 - s.CentreX},
        {"mxx.", s.MaxX - s.CentreX},
        {"myT.", -s.CentreY},
        {"myb.", s.MaxY - s.BarHeight - s.CentreY},
        {"myB.", s.MaxY - s.CentreY},
        {"myx-10.", s.MaxY - s.CentreY - 10},
        {"myt.", s.BarHeight - s.CentreY},
        {"coF.", ColourScheme.Paper},
        {"coL.", ColourScheme.Ink},
        {"cof.", ColourScheme.HighlightFill},
        {"col.", ColourScheme.HighlightFill},
        {"coX.", s.MaxColour},
        {"L05.", 4 * 15 + 25 - s.CentreY},
        {"123+5.", 5},
        {"12+5.", 0},
        {"abc.", 0},
        {"123456789.", 0},    // cut to 8 characters: 12345678 is beyond 16 bits
        {"00001234567.", 1234},  // cut to 00001234
        {"mxc-5.", -5},
        {"myc.", 0},
        {"mxq.", 0},           // no such position
        {"  12.", 0},          // a blank first starts no form
        {"+12.", 0},           // a sign other than "-" starts no number
        {"L01.", 25 - s.CentreY},
        {"L05+3.", 4 * 15 + 25 - s.CentreY + 3},
        {"coF+1.", ColourScheme.Paper + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.text, '.'), c.expected) << c.text;
}

TEST_F(ReadFieldTest, LineFormLandsOnTheLineAfterScaling)
{
    SetScreenMode(VgaHi);
    InitTextMetrics();
    const ScreenMetricsType& s = ScreenMetrics;
    PageTop = 40;
    Page.LineHeight = 20;
    int16_t v = Read("l05.", '.');
    EXPECT_EQ(v, int16_t(std::lround((4 * 20 + 40 - s.CentreY) / s.YScale)));
    EXPECT_NEAR(ScaleY(v) + s.CentreY, 4 * 20 + 40, 1);
}

TEST_F(ReadFieldTest, MonochromeColourForms)
{
    SetScreenMode(VgaMed);
    // A two-colour screen of the same size.
    AdapterProfile twoColour = *ScreenMetrics.Profile;
    twoColour.MaxColour = 1;
    ScreenMetrics.Profile = &twoColour;
    ScreenMetrics.MaxColour = 1;
    EXPECT_EQ(Read("cof.", '.'), ColourScheme.Paper);
    EXPECT_EQ(Read("col.", '.'), ColourScheme.Ink);
    for (int i = 0; i < 20; ++i) {
        // Random colours stay below MaxColour, so with MaxColour 1 only 0 is left.
        int16_t r = Read("coR.", '.');
        EXPECT_EQ(r, 0);
    }
}

TEST_F(ReadFieldTest, RandomColourStaysBelowMaxColour)
{
    bool seen[16] = {};
    for (int i = 0; i < 200; ++i) {
        int16_t r = Read("coR.", '.');
        ASSERT_GE(r, 0);
        // Asserted rather than expected, because r indexes seen on the next line.
        ASSERT_LT(r, ScreenMetrics.MaxColour);
        seen[r] = true;
    }
    EXPECT_TRUE(seen[0] && seen[ScreenMetrics.MaxColour - 1]);
}

TEST_F(ReadFieldTest, FieldWithoutTerminatorStopsPastThePageEnd)
{
    uint16_t rest = 0;
    EXPECT_EQ(Read("42", ';', &rest), 0);   // "42" and the line end make no number
    EXPECT_LE(rest, Page.End + 2);
}

TEST_F(ReadFieldTest, PositionRestsOnTheTerminator)
{
    // The second ReadField starts on the comma the first one stopped at, so consecutive fields
    // need no step in between.
    uint16_t rest = 0;
    EXPECT_EQ(Read("3,4.", ',', &rest), 3);
    EXPECT_EQ(rest, 2);
    EXPECT_EQ(SectionByte(rest), ',');
    EXPECT_EQ(ReadField('.'), 4);
    EXPECT_EQ(SectionByte(Page.Pos), '.');
}

TEST_F(ReadFieldTest, CommentByteStopsAField)
{
    uint16_t rest = 0;
    EXPECT_EQ(Read("42\xDD", '.', &rest), 42);
    EXPECT_EQ(SectionByte(rest), 0xDD);
}

// Two columns of 256 leave 128 of 640 pixels: margins of 40 and a gap of 48. Without a fixture,
// the test sets MaxX itself and resets the screen afterwards.
TEST(ColumnLeftTest, SharesTheWidthBetweenMarginsAndGaps)
{
    ScreenMetrics.MaxX = 639;
    EXPECT_EQ(ColumnLeft(256, 2, 1), 40);
    EXPECT_EQ(ColumnLeft(256, 2, 2), 344);
    EXPECT_EQ(ColumnLeft(512, 1, 1), 64);
    ResetScreen();
}

}  // namespace
