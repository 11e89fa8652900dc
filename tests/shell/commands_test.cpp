// The command table: each key names its command, keys without one do nothing, and a
// handler run through the table moves the reader as the key asks.
#include <gtest/gtest.h>

#include <string>

#include "../layout/page_fixture.h"
#include "../toolkit/screen_testutil.h"
#include "shell/commands.h"
#include "shell/navigator.h"

namespace {

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga, VgaMed);
        UseMessages({"Revista", "x"});
        UsePages({"", "", "", "a", "b", "c", "d", "e"});   // LastPage 5
        ResetReaderState();
    }
    void TearDown() override
    {
        ResetReaderState();
        ResetDirectory();
        ResetSections();
        StopScreen();
    }
    KeyBarState bar;
};

TEST_F(CommandsTest, KeysNameTheirCommands)
{
    struct Case { int Key; const char* Name; } cases[] = {
        {27, "leave"},        {13, "enter"},        {8, "back"},           {'A', "help"},
        {'5', "go to page"},  {'P', "go to page"},  {CmdF1, "print"},      {CmdPrint, "print"},
        {CmdF2, "search"},    {CmdShiftF2, "search again"}, {CmdSearchAgain, "search again"},
        {CmdHome, "first page"}, {CmdLast, "last page"}, {CmdShiftTab, "left"}, {'X', ""},
        {'a', ""},            {CmdExtended + 0x44, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(CommandName(c.Key)), c.Name) << c.Key;
}

TEST_F(CommandsTest, HandlersMoveTheReaderOrRefuse)
{
    GoToPage(2);
    EXPECT_FALSE(RunCommand('X', false, bar));
    EXPECT_EQ(CurrentPage, 2);
    struct Step { int Key; bool Redraw; int16_t Page; } steps[] = {
        {CmdPgDn, true, 3}, {CmdEnd, true, 5}, {CmdPgDn, false, 5}, {CmdEnd, false, 5},
        {CmdPgUp, true, 4}, {CmdHome, true, 1}, {CmdPgUp, false, 1}, {'U', true, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(RunCommand(s.Key, false, bar), s.Redraw) << s.Key;
        EXPECT_EQ(CurrentPage, s.Page) << s.Key;
    }
    EXPECT_FALSE(RunCommand('+', false, bar));
    EXPECT_TRUE(bar.Alternate);
    EXPECT_FALSE(RunCommand('-', false, bar));
    EXPECT_FALSE(bar.Alternate);
}

// The go-to-page box takes as many digits as the issue's last page has (three at least), so
// every page of an issue of more than 999 pages can be asked for.
TEST_F(CommandsTest, GoToPageTakesTheDigitsOfTheLastPage)
{
    struct Case { uint16_t LastPage; std::string Keys; int16_t Page; } cases[] = {
        {5, "4\r", 4}, {5, "0004\r", 2}, {999, "1234\r", 123}, {1200, "1200\r", 1200},
        {1200, "12000\r", 1200}, {2252, "2252\r", 2252}, {2252, "3000\r", 2},
    };
    for (const Case& c : cases) {
        GoToPage(2);
        CurrentIssue().Directory.LastPage = c.LastPage;
        ClearKeyBuffer();
        TypeKeys(c.Keys);
        RunCommand('P', false, bar);
        EXPECT_EQ(CurrentPage, c.Page) << c.LastPage << " " << c.Keys;
    }
}

}  // namespace
