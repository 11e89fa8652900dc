// The adapter profiles: what each screen of the reader is, as its predicates see it, and
// the mode the reader picks on each adapter with and without "/V".
#include <gtest/gtest.h>

#include "screen_testutil.h"

namespace {

struct ProfileCase {
    const char* Name;
    AdapterKind Adapter;
    // Handed to ReaderMode, which picks the screen mode from it together with the detected driver
    // and mode.
    bool WithV;
    bool TwoColour, Short, Tall, BelowDesign, Dac, Registers, Dialog;
};

// Near twins are told apart by a single answer: "vgaV" differs from "vga" only in Tall, "pc3270"
// from "hercules" only in BelowDesign.
const ProfileCase Screens[] = {
    {"vga", AdapterKind::Vga, false, false, false, false, false, true, false, true},
    {"vgaV", AdapterKind::Vga, true, false, false, true, false, true, false, true},
    {"ega", AdapterKind::Ega, false, false, false, false, false, false, true, false},
    {"cga", AdapterKind::Cga, false, true, true, false, false, false, false, false},
    {"hercules", AdapterKind::Hercules, false, true, false, false, true, false, false, false},
    {"pc3270", AdapterKind::Pc3270, false, true, false, false, false, false, false, false},
};

TEST(AdapterProfiles, EachScreenAnswersItsPredicates)
{
    for (const ProfileCase& c : Screens) {
        ResetScreen();
        // Must be set before InitGraph, which is called with Detect and fills in the driver and
        // mode of this adapter.
        Host.Adapter = c.Adapter;
        int16_t driver = Detect, detected = 0;
        InitGraph(&driver, &detected, "");
        // The driver is stored before the mode is set, in the same order for each adapter, and the
        // predicates below are asked only after both.
        ScreenMetrics.Driver = driver;
        SetScreenMode(ReaderMode(driver, detected, c.WithV));
        EXPECT_STREQ(ScreenMetrics.Profile->Name, c.Name);
        EXPECT_EQ(IsTwoColour(), c.TwoColour) << c.Name;
        EXPECT_EQ(IsShortScreen(), c.Short) << c.Name;
        EXPECT_EQ(IsTallScreen(), c.Tall) << c.Name;
        EXPECT_EQ(IsBelowDesignHeight(), c.BelowDesign) << c.Name;
        EXPECT_EQ(HasDacPalette(), c.Dac) << c.Name;
        EXPECT_EQ(HasPaletteRegisters(), c.Registers) << c.Name;
        EXPECT_EQ(HasColourDialog(), c.Dialog) << c.Name;
        // Depends on the driver and not on the mode, so it is true for both VGA rows.
        EXPECT_EQ(HasModeChoice(driver), c.Adapter == AdapterKind::Vga) << c.Name;
        EXPECT_EQ(ScreenMetrics.MaxY + 1, ScreenMetrics.Profile->Height) << c.Name;
    }
    StopScreen();
}

TEST(AdapterProfiles, RowsAreWholeAndDistinct)
{
    for (const AdapterProfile& p : AdapterProfiles) {
        // Compares addresses, not contents: if two rows shared a driver and mode, or a name, the
        // lookup could return only one of them and the other row would fail.
        EXPECT_EQ(FindProfile(p.Driver, p.Mode), &p) << p.Name;
        EXPECT_EQ(FindProfile(p.Name), &p) << p.Name;
        EXPECT_TRUE(p.MaxColour == 1 || p.MaxColour == 15) << p.Name;
        EXPECT_LE(p.Width, FrameMaxWidth) << p.Name;
        EXPECT_LE(p.Height, FrameMaxHeight) << p.Name;
        // Twenty text lines fit between the two bars.
        EXPECT_LE(20 * p.LineHeight, p.Height - 2 * p.BarHeight) << p.Name;
    }
    for (const AdapterType& a : Adapters) {
        const AdapterProfile* detected = DetectedProfile(a.Kind);
        // Ends the test here, since the next check reads through the pointer.
        ASSERT_NE(detected, nullptr) << a.Name;
        EXPECT_EQ(detected->Adapter, a.Kind) << a.Name;
        EXPECT_TRUE(AdapterRunsDriversOf(a.Kind, a.Kind)) << a.Name;
    }
    // A pair or a name without a row gives a null pointer, not some default profile.
    EXPECT_EQ(FindProfile(Ibm8514Driver, 0), nullptr);
    EXPECT_EQ(FindProfile("none"), nullptr);
}

}  // namespace
