// The main loop's commands at the edges of the issue and in the enlarged view, and the
// inactivity time-out across the top of an hour and across midnight. A command that asks
// for no redraw makes the wait go on until the (short) time-out ends it.
#include <gtest/gtest.h>

#include "base/navigation.h"
#include "shell/navigator.h"
#include "shell/shown.h"
#include "../layout/page_fixture.h"
#include "platform/dos.h"
#include "shell/startup.h"

namespace {

class MainLoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga, VgaMed);
        UseMessages({"Revista"});
        // Pages -2 .. 5: LastPage 5.
        UsePages({"", "", "", "", "", "", "", ""});
        ResetStartup();
        SpeedIndex = 2000;
    }
    void TearDown() override
    {
        ResetStartup();
        StopScreen();
    }

    // One key, one call of the wait: whether the page is to be drawn again.
    bool Command(KeyStroke key)
    {
        // A quit left over from earlier would read as a time-out here.
        QuitRequested = false;
        // A command without a redraw leaves the wait running, so one second keeps such cases
        // short.
        DelaySeconds = 1;
        PushKey(key);
        WaitForCommand();
        // The wait ends in one of two ways: a command that wants the page drawn returns with the
        // flag clear, and the time-out sets it.
        bool redraw = !QuitRequested;
        QuitRequested = false;
        return redraw;
    }
};

// Each stroke is a character and a scan code. Keys without a character carry 0, so the scan code
// alone tells them apart.
const KeyStroke PgUp{0, ScanPgUp}, PgDn{0, ScanPgDn}, Home{0, ScanHome}, End{0, ScanEnd}, Up{0, ScanUp},
    Down{0, ScanDown}, Left{0, ScanLeft}, Right{0, ScanRight}, ShiftTab{0, 0x0F}, Backspace{8, 0x0E}, Enter{13, 0x1C},
    KeyU{'u', 0x16}, KeyV{'v', 0x2F};

TEST_F(MainLoopTest, PagingAtTheEdges)
{
    // Neither Backspace nor PgUp goes from page 1 to page 0, though PgDn goes from -1 to 0. The u
    // key asks for a redraw even when page 0 is already current, so redraw and page are checked
    // separately.
    struct Case {
        int16_t page;
        KeyStroke key;
        bool redraw;
        int16_t after;
    } cases[] = {
        {-1, PgUp, false, -1}, {-1, Backspace, false, -1}, {-1, PgDn, true, 0}, {-1, Enter, true, 0},
        {0, Backspace, true, -1}, {0, PgUp, true, -1},     {1, Backspace, false, 1}, {1, PgUp, false, 1},
        {1, Home, false, 1},    {3, Home, true, 1},        {5, PgDn, false, 5},     {5, End, false, 5},
        {2, End, true, 5},      {5, Enter, false, 5},      {2, KeyV, false, 2},     {2, KeyU, true, 0},
        {0, KeyU, true, 0},     {3, Up, true, 2},          {1, Up, false, 1},       {4, Down, true, 5},
        {5, Down, false, 5},    {-2, PgDn, true, -1},      {HistoryPage, PgUp, false, HistoryPage},
        {HistoryPage, Up, false, HistoryPage},
    };
    for (const Case& c : cases) {
        GoToPage(c.page);
        // A default page replaces whatever the case before left as shown, and it is not marked
        // zoomable.
        SetShownPage(DrawnPage());
        EXPECT_EQ(Command(c.key), c.redraw) << c.page << " " << int(c.key.Char) << "/" << int(c.key.Scan);
        EXPECT_EQ(CurrentPage, c.after) << c.page << " " << int(c.key.Char) << "/" << int(c.key.Scan);
    }
}

TEST_F(MainLoopTest, BackspaceOnTheHistoryPage)
{
    GoToPage(HistoryPage);
    ClearHistory();
    EXPECT_TRUE(Command(Backspace));   // drawn again, nowhere to go back to
    EXPECT_EQ(CurrentPage, HistoryPage);
    // Depth is one more than the number of pages kept, so depth 3 means slots 1 and 2 are filled.
    // The first Backspace takes slot 2, which is the history page itself: the page stays the same
    // but the depth falls to 2. The second takes slot 1 and arrives at page 3.
    NavigationToWrite().History[1] = 3;
    NavigationToWrite().History[2] = HistoryPage;
    NavigationToWrite().HistoryDepth = 3;
    EXPECT_TRUE(Command(Backspace));
    EXPECT_EQ(CurrentPage, HistoryPage);
    EXPECT_EQ(HistoryDepth, 2);
    EXPECT_TRUE(Command(Backspace));
    EXPECT_EQ(CurrentPage, 3);
    EXPECT_EQ(HistoryDepth, 1);
}

TEST_F(MainLoopTest, QuarterMovesOfTheEnlargedView)
{
    // A quarter is a column, 1 or 2, and a first line, 1 or 11. Down reads column by column:
    // (1,1), (1,11), (2,1), (2,11), then (1,1) of the next page, and Up goes the same way back.
    // Left and Right keep the line while they change column. Left from (1,11) does nothing, but
    // from (1,1) it goes to (2,11) of the page before. Home, End and PgDn arrive at (1,1).
    struct Case {
        int16_t page, column, line;
        KeyStroke key;
        bool redraw;
        int16_t afterPage, afterColumn, afterLine;
    } cases[] = {
        {2, 1, 1, Down, true, 2, 1, 11},       {2, 1, 11, Down, true, 2, 2, 1},    {2, 2, 1, Down, true, 2, 2, 11},
        {2, 2, 11, Down, true, 3, 1, 1},       {5, 2, 11, Down, false, 5, 2, 11},  {2, 1, 11, Up, true, 2, 1, 1},
        {2, 2, 1, Up, true, 2, 1, 11},         {2, 1, 1, Up, true, 1, 2, 11},      {2, 2, 11, Up, true, 2, 2, 1},
        {2, 2, 11, Left, true, 2, 1, 11},      {2, 1, 1, Left, true, 1, 2, 11},    {2, 1, 11, Left, false, 2, 1, 11},
        {2, 1, 11, Right, true, 2, 2, 11},     {2, 2, 11, Right, true, 3, 1, 1},   {5, 2, 11, Right, false, 5, 2, 11},
        {2, 1, 11, Backspace, true, 2, 1, 1}, {3, 2, 11, Home, true, 1, 1, 1},
        {3, 2, 11, End, true, 5, 1, 1},        {3, 2, 11, PgDn, true, 4, 1, 1},
        // Page 1: every move inside it, none before it.
        {1, 1, 1, Right, true, 1, 2, 1},       {1, 2, 1, Left, true, 1, 1, 1},     {1, 1, 11, Up, true, 1, 1, 1},
        {1, 2, 1, Up, true, 1, 1, 11},         {1, 2, 11, Up, true, 1, 2, 1},      {1, 1, 11, Backspace, true, 1, 1, 1},
        {1, 1, 1, Up, false, 1, 1, 1},         {1, 1, 1, Left, false, 1, 1, 1},    {1, 1, 1, Backspace, false, 1, 1, 1},
        // Page 1000 stands outside the run of pages: its quarters can be reached, page 999 not.
        {HistoryPage, 1, 1, Left, false, HistoryPage, 1, 1},
        {HistoryPage, 1, 1, ShiftTab, false, HistoryPage, 1, 1},
        {HistoryPage, 1, 1, Up, false, HistoryPage, 1, 1},
        {HistoryPage, 1, 1, Right, true, HistoryPage, 2, 1},
        {HistoryPage, 2, 1, Up, true, HistoryPage, 1, 11},
        {HistoryPage, 1, 11, Up, true, HistoryPage, 1, 1},
        {HistoryPage, 2, 1, Left, true, HistoryPage, 1, 1},
        {HistoryPage, 2, 11, Right, false, HistoryPage, 2, 11},
    };
    for (const Case& c : cases) {
        GoToPage(c.page);
        // The view and its quarter are set after GoToPage, so each case starts from its own
        // quarter whatever the page change does to them.
        ZoomView = true;
        DrawnPage zoomable;
        zoomable.Zoomable = true;
        SetShownPage(zoomable);
        ZoomColumn = c.column;
        ZoomFirstLine = c.line;
        // Many cases share a page and a key, so the message names the starting quarter too.
        std::string what = std::to_string(c.page) + " (" + std::to_string(c.column) + "," + std::to_string(c.line) +
                           ") " + std::to_string(c.key.Char) + "/" + std::to_string(c.key.Scan);
        EXPECT_EQ(Command(c.key), c.redraw) << what;
        EXPECT_EQ(CurrentPage, c.afterPage) << what;
        EXPECT_EQ(ZoomColumn, c.afterColumn) << what;
        EXPECT_EQ(ZoomFirstLine, c.afterLine) << what;
    }
}

// Seconds from a to b on the clock, across midnight.
int Elapsed(const DosTime& a, const DosTime& b)
{
    // From 23:59:55 to 0:00:11 the difference is 11 - 86395 = -86384, and adding 86400 gives 16
    // seconds. This holds for waits shorter than a day.
    int s = (b.Hour * 3600 + b.Minute * 60 + b.Second) - (a.Hour * 3600 + a.Minute * 60 + a.Second);
    return s < 0 ? s + 24 * 3600 : s;
}

TEST_F(MainLoopTest, TimeOutAcrossTheHourAndMidnight)
{
    // A delay of 10 ends after 11 or 12 seconds, also when the minutes go from 59 to 0. At
    // 23:59:55 the 5 seconds before midnight come on top of a full new wait, hence 15 to 17.
    struct Case {
        int hour, minute, second;
        int least, most;   // seconds until the time-out
    } cases[] = {{10, 59, 55, 11, 12}, {10, 20, 0, 11, 12}, {23, 59, 55, 15, 17}};
    for (const Case& c : cases) {
        // The start is read back from the clock just set, so both ends of the measurement come
        // from the same source.
        DosSetTime({c.hour, c.minute, c.second, 0});
        DosTime start = DosGetTime();
        QuitRequested = false;
        DelaySeconds = 10;
        WaitForCommand();
        // No key is pushed in this test, so the time-out has to be what ended the wait.
        EXPECT_TRUE(QuitRequested) << c.hour;
        int waited = Elapsed(start, DosGetTime());
        // Past midnight the wait starts again at 0:00.
        EXPECT_GE(waited, c.least) << c.hour;
        EXPECT_LE(waited, c.most) << c.hour;
    }
}

}  // namespace
