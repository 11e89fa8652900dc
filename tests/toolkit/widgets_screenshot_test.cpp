// Screenshots of the bars, the list menu and the font dialog on each adapter, written to
// the build directory for looking at; the test checks that each was drawn and saved.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/navigation.h"
#include "screen_testutil.h"
#include "store/issue.h"

namespace {

// Draws the toolkit's widgets with a Spanish catalogue and saves two pictures per adapter, one
// with the header bar and list menu, one with the second key bar and font dialog. SpanishCatalogue
// builds the texts, UseMessages indexes them, and the test then prepares a page, draws on it,
// checks for pixels that differ from the paper and saves the screen. StartScreen must come first,
// as it empties the messages. The messages and the directory's LastPage are global, so TearDown
// puts them back.
std::vector<std::string> SpanishCatalogue()
{
    // Message k is element k - 1, and numbers not listed stay empty. The literals are split after
    // each control byte because a hex escape takes in every hex digit that follows: unsplit,
    // "\x0e" and "3E" would run together.
    std::vector<std::string> m = WithMessages(std::vector<std::string>(111), {{1, "Salir"},
                                                                            {20, "Ayuda del lector"},
                                                                            {24, "Indice"},
                                                                            {25, "Pag. "},
                                                                            {26, "Ayuda"},
                                                                            {31, "Revista electronica"},
                                                                            {40, "\x0e" "3Editorial\x11"},
                                                                            {41, "\x0e" "5Novedades\x11"},
                                                                            {42, "\x0e" "8Entrevista\x11"},
                                                                            {43, "\x0e" "9Cartas de lectores\x11"},
                                                                            {66, "Elija el tipo de letra"},
                                                                            {84, "\x0e" "1Texto de muestra \xa4\xa0\xa1\x11"}});
    const char* bar1[13] = {"\xce" "F1\xcf" "Ayu", "\xce" "F2\xcf" "Ind", "\xce" "F3\xcf" "Mar", "\xce" "F4\xcf" "Bus",
                            "\xce" "F5\xcf" "Zoom", "\xce" "F6\xcf" "Not", "\xce" "F7\xcf" "Imp", "\xce" "F8\xcf" "Col",
                            "\xce" "F9\xcf" "Son", "\xce" "Re\xcf" "P\xa0g", "\xce" "Av\xcf" "P\xa0g", ("\xce" "Esc\xcf"),
                            "Fin"};
    // Fills messages 91 to 103; i = 0 writes element 90.
    for (int i = 0; i < 13; ++i)
        m[91 + i - 1] = bar1[i];
    const char* bar2[8] = {"\xce" "L\xcf" "etra", "\xce" "I\xcf" "nfo", "\xce" "D\xcf" "OS", "\xce" "G\xcf" "uardar",
                           "\xce" "N\xcf" "ota", "\xce" "H\xcf" "istoria", "\xce" "P\xcf" "\xa0gina", "\xce" "S\xcf" "alir"};
    // Fills messages 104 to 111. The last one writes element 110, the end of the vector, so a
    // longer bar needs a larger catalogue.
    for (int i = 0; i < 8; ++i)
        m[104 + i - 1] = bar2[i];
    return m;
}

struct ShotCase {
    AdapterKind Adapter;
    const char* Name;
};

class WidgetShots : public ::testing::TestWithParam<ShotCase> {
protected:
    void TearDown() override
    {
        // StopScreen does not touch the directory, so LastPage is cleared here.
        CurrentIssue().Directory.LastPage = 0;
        StopScreen();
    }
};

bool DrewSomething(int y1, int y2)
{
    // One pixel that is not paper is enough. Both rows count, hence the + 1.
    return CountColour(0, y1, ScreenMetrics.MaxX, y2, ColourScheme.Paper) < (ScreenMetrics.MaxX + 1) * (y2 - y1 + 1);
}

TEST_P(WidgetShots, BarsMenuAndFontDialog)
{
    const ShotCase& c = GetParam();
    StartScreen(c.Adapter);
    UseMessages(SpanishCatalogue());
    CurrentIssue().Directory.LastPage = 40;
    const std::filesystem::path dir = std::filesystem::path(BUILD_DIR) / "toolkit-shots";
    std::filesystem::create_directories(dir);
    const ScreenMetricsType& m = ScreenMetrics;

    NavigationToWrite().Bookmark = 12;
    PreparePage(12, ColourScheme.Paper);
    HeaderBar(12, "Las novedades del mes");
    ListMenu(40, 43);
    EXPECT_TRUE(DrewSomething(0, m.BarHeight - 1));
    // The lower bar is BarHeight rows up to MaxY: 334 to 349 with bars of 16.
    EXPECT_TRUE(DrewSomething(m.MaxY - m.BarHeight + 1, m.MaxY));
    const std::string first = (dir / (std::string("header-keybar1-menu-") + c.Name + ".png")).string();
    EXPECT_TRUE(SaveScreenshot(first));

    // Starts the second picture on a cleared page, so that the menu of the first does not show
    // through.
    PreparePage(12, ColourScheme.Paper);
    KeyBarShown = 0;
    KeyBar(2);
    SelectFont(2, 0, 0);
    FontDialog();
    // On the CGA CentreY is 99, so the band is rows 19 to 99, still below the upper bar of 9 rows.
    EXPECT_TRUE(DrewSomething(m.CentreY - 80, m.CentreY));
    const std::string second = (dir / (std::string("keybar2-fontdialog-") + c.Name + ".png")).string();
    EXPECT_TRUE(SaveScreenshot(second));
    // A missing file makes file_size throw, and an almost empty one fails the limit, so both count
    // as a failed save.
    EXPECT_GT(std::filesystem::file_size(first), 100u);
    EXPECT_GT(std::filesystem::file_size(second), 100u);
}

// The adapter's name ends the test name, where only letters, digits and underscores are allowed,
// and also goes into the file names. It must be unique, or one adapter's pictures would overwrite
// another's.
INSTANTIATE_TEST_SUITE_P(Adapters, WidgetShots,
                         ::testing::Values(ShotCase{AdapterKind::Vga, "vga"}, ShotCase{AdapterKind::Ega, "ega"},
                                           ShotCase{AdapterKind::Cga, "cga"},
                                           ShotCase{AdapterKind::Hercules, "hercules"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
