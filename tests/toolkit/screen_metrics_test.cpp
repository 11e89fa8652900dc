// Screen geometry of every mode, ScaleY, font selection and the start-up colours.
#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>

#include "screen_testutil.h"

namespace {

// Starts virtual screens and checks what the toolkit derives from the adapter and mode: geometry,
// scaled heights, the font really used and the ink and paper colours. The parameterised tests take
// a row of the mode table through StartScreen and compare ScreenMetrics with it; the others loop
// over small case tables or set the one field they need. ScreenMetrics, ColourScheme and
// CurrentFont are shared by all of this, so a test that changes them ends with StopScreen or
// ResetScreen.
struct ModeCase {
    AdapterKind Adapter;
    int Mode;
    int16_t MaxX, MaxY, MaxColour, BarHeight, FontMultY;
};

const ModeCase Modes[] = {
    {AdapterKind::Cga, 4, 639, 199, 1, 9, 10},
    {AdapterKind::Ega, 1, 639, 349, 15, 16, 16},
    {AdapterKind::Vga, 1, 639, 349, 15, 16, 16},
    {AdapterKind::Vga, 2, 639, 479, 15, 16, 18},
    {AdapterKind::Hercules, 0, 719, 347, 1, 16, 16},
    {AdapterKind::Pc3270, 0, 719, 349, 1, 16, 16},
};

class ScreenModes : public ::testing::TestWithParam<ModeCase> {
protected:
    void TearDown() override { StopScreen(); }
};

TEST_P(ScreenModes, MetricsFollowTheMode)
{
    const ModeCase& c = GetParam();
    StartScreen(c.Adapter, c.Mode);
    const ScreenMetricsType& m = ScreenMetrics;
    EXPECT_EQ(m.MaxX, c.MaxX);
    EXPECT_EQ(m.MaxY, c.MaxY);
    EXPECT_EQ(m.CentreX, c.MaxX / 2);
    EXPECT_EQ(m.CentreY, c.MaxY / 2);
    EXPECT_EQ(m.MaxColour, c.MaxColour);
    EXPECT_EQ(m.BarHeight, c.BarHeight);
    EXPECT_EQ(m.FontMultX, 14);
    EXPECT_EQ(m.FontMultY, c.FontMultY);
    // Heights are designed for 350 lines, whose last row is 349. A MaxY of 349 gives exactly 1,
    // 479 gives about 1.372 and 199 about 0.570.
    EXPECT_DOUBLE_EQ(m.YScale, c.MaxY / 349.0);
    if (c.MaxY > 400) {
        EXPECT_EQ(m.LineHeight, 20);
    } else if (c.MaxY > 200) {
        EXPECT_EQ(m.LineHeight, 15);
    } else {
        // The expected height is measured with TextHeight, which depends on the current style, so
        // size and font must be set first. For MaxY 199 and bars of 9 the sum is (200 - 18) / 20 -
        // 1 = 8 in whole numbers, and a taller "T" wins over it.
        SetUserCharSize(14, 10, 10, 10);
        SetTextStyle(SmallFont, HorizDir, 0);
        // At least a "T" high, and one row less than a twentieth of the page area, so that
        // twenty lines keep off both bars.
        EXPECT_GE(m.LineHeight, TextHeight("T"));
        EXPECT_EQ(m.LineHeight, std::max<int16_t>(TextHeight("T"), int16_t((c.MaxY + 1 - 2 * c.BarHeight) / 20 - 1)));
    }
}

TEST_P(ScreenModes, ScaleYKeepsBothEnds)
{
    StartScreen(GetParam().Adapter, GetParam().Mode);
    EXPECT_EQ(ScaleY(0), 0);
    EXPECT_EQ(ScaleY(349), ScreenMetrics.MaxY);
    EXPECT_EQ(ScaleY(-349), -ScreenMetrics.MaxY);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ScreenModes, ::testing::ValuesIn(Modes));

TEST(ScaleY, RoundsHalvesAwayFromZero)
{
    ResetScreen();
    // 3 * 0.5 is 1.5 and must give 2, while -1.5 must give -2. Adding a half and rounding down
    // would turn the negative one into -1.
    ScreenMetrics.YScale = 0.5;
    EXPECT_EQ(ScaleY(3), 2);
    EXPECT_EQ(ScaleY(-3), -2);
    EXPECT_EQ(ScaleY(2), 1);
    ScreenMetrics.YScale = 479 / 349.0;
    // 47900 / 349.0 is about 137.25, so 137 is expected.
    EXPECT_EQ(ScaleY(100), static_cast<int16_t>(std::lround(100 * 479 / 349.0)));
    ResetScreen();
}

struct FontCase {
    int16_t Asked, OnLowLines, OnHighLines;
};

TEST(SelectFont, LowLineModesReplaceTheTallFonts)
{
    const FontCase cases[] = {
        {7, 0, 7}, {11, 0, 11}, {12, 0, 12}, {9, 0, 7}, {0, 0, 0}, {3, 3, 3}, {10, 10, 10}, {2, 2, 2},
    };
    for (AdapterKind a : {AdapterKind::Cga, AdapterKind::Ega}) {
        StartScreen(a);
        for (const FontCase& c : cases) {
            SelectFont(c.Asked, 0, 0);
            // Font 9 is kept on neither screen: it becomes 0 on the CGA and 7 on the EGA.
            EXPECT_EQ(CurrentFont, a == AdapterKind::Cga ? c.OnLowLines : c.OnHighLines) << c.Asked;
        }
    }
    StopScreen();
}

TEST(SelectFont, LeavesTheGraphicsFontOnDefaultForBitmapFonts)
{
    StartScreen(AdapterKind::Vga);
    TextSettingsType t;
    SelectFont(7, 0, 0);
    GetTextSettings(&t);
    EXPECT_EQ(t.Font, DefaultFont);
    SelectFont(1, 0, 1);
    GetTextSettings(&t);
    EXPECT_EQ(t.Font, TriplexFont);
    EXPECT_EQ(t.CharSize, 1);
    // Font 4 asks for size 0 but ends up with character size 4, unlike font 1 above, which takes
    // the size it is given.
    SelectFont(4, 0, 0);
    GetTextSettings(&t);
    EXPECT_EQ(CurrentFont, 4);
    EXPECT_EQ(t.Font, SmallFont);
    EXPECT_EQ(t.CharSize, 4);
    // Numbers outside the font range are ignored, so the font chosen before them stays.
    SelectFont(100, 0, 0);
    SelectFont(-1, 0, 0);
    EXPECT_EQ(CurrentFont, 4);
    StopScreen();
}

struct StartColourCase {
    AdapterKind Adapter;
    bool Loaded;
    int16_t Ink, Paper;           // as loaded
    int16_t WantInk, WantPaper;
};

TEST(InkAndPaper, StartUpRule)
{
    const StartColourCase cases[] = {
        {AdapterKind::Hercules, true, 1, 0, 1, 0},
        {AdapterKind::Hercules, true, 0, 1, 0, 1},
        {AdapterKind::Hercules, true, 8, 7, 0, 1},
        {AdapterKind::Hercules, false, 1, 0, 0, 1},
        {AdapterKind::Cga, true, 1, 0, 1, 0},
        {AdapterKind::Ega, false, 11, 8, 0, 7},
        {AdapterKind::Ega, true, 11, 8, 11, 8},
        {AdapterKind::Ega, true, 1, 0, 0, 7},
        {AdapterKind::Vga, true, 11, 8, 8, 7},
        {AdapterKind::Vga, false, 0, 7, 8, 7},
    };
    for (const StartColourCase& c : cases) {
        // StartScreen has already run InitInkAndPaper(false), so the loaded pair has to be put in
        // after it and before the second call.
        StartScreen(c.Adapter);
        ColourScheme.Ink = c.Ink;
        ColourScheme.Paper = c.Paper;
        InitInkAndPaper(c.Loaded);
        EXPECT_EQ(ColourScheme.Ink, c.WantInk) << int(c.Adapter) << c.Loaded << c.Ink << c.Paper;
        EXPECT_EQ(ColourScheme.Paper, c.WantPaper) << int(c.Adapter) << c.Loaded << c.Ink << c.Paper;
        // The drawing colour must follow the ink, or the first text after start-up would use an
        // old colour.
        EXPECT_EQ(GetColor(), c.WantInk);
    }
    StopScreen();
}

TEST(InkAndPaper, ColourKey)
{
    StartScreen(AdapterKind::Hercules);
    EXPECT_TRUE(ToggleInkAndPaper());
    EXPECT_EQ(ColourScheme.Ink, 1);
    EXPECT_EQ(ColourScheme.Paper, 0);
    StartScreen(AdapterKind::Ega);
    EXPECT_TRUE(ToggleInkAndPaper());
    EXPECT_EQ(ColourScheme.Paper, 8);
    EXPECT_EQ(ColourScheme.Ink, 11);
    EXPECT_TRUE(ToggleInkAndPaper());
    EXPECT_EQ(ColourScheme.Paper, 7);
    EXPECT_EQ(ColourScheme.Ink, 0);
    StartScreen(AdapterKind::Vga);
    EXPECT_FALSE(ToggleInkAndPaper());
    EXPECT_EQ(ColourScheme.Ink, 8);
    // Only the VGA has the colour dialog; another DAC screen without it (as the 8514's
    // sixteen colours) toggles like the EGA's.
    AdapterProfile withoutDialog = *ScreenMetrics.Profile;
    withoutDialog.ColourDialog = false;
    ScreenMetrics.Profile = &withoutDialog;
    // The VGA pair, ink 8 on paper 7, is neither of the two toggled pairs. The first press
    // therefore goes to 0 on 7 and the second to 11 on 8.
    EXPECT_TRUE(ToggleInkAndPaper());
    EXPECT_EQ(ColourScheme.Paper, 7);
    EXPECT_EQ(ColourScheme.Ink, 0);
    EXPECT_TRUE(ToggleInkAndPaper());
    EXPECT_EQ(ColourScheme.Paper, 8);
    EXPECT_EQ(ColourScheme.Ink, 11);
    StopScreen();
}

TEST(HexValue, DigitsAndLowerCaseLetters)
{
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(HexValue(digits[i]), i);
    // Capitals are refused with a negative result, so a caller has to test the sign before using
    // the value.
    EXPECT_LT(HexValue('A'), 0);
    EXPECT_LT(HexValue('F'), 0);
}

}  // namespace
