// The navigator, the one writer of where the reader is: links followed into the history
// and back, the jump list, the bookmark.
#include <gtest/gtest.h>

#include "../layout/page_fixture.h"
#include "shell/navigator.h"
#include "store/issue.h"

namespace {

// The place, the history and the bookmark are globals that outlive a test, so they are reset
// before and after. The jump list sits in the issue's directory, which TearDown resets as well.
class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga, VgaMed);
        UseMessages({"Revista", "x"});
        UsePages({"", "", "", "a", "b", "c", "d", "e"});   // LastPage 5
        ResetReaderState();
        ClearHistory();
    }
    void TearDown() override
    {
        ResetReaderState();
        ClearHistory();
        ResetDirectory();
        ResetSections();
        StopScreen();
    }
};

TEST_F(NavigatorTest, LinksFollowedAreWalkedBackInTurn)
{
    // Slot 1 gets page 2 and slot 2 gets page 4. The step from the history page to 4 is not kept,
    // so going back leads from 4 straight to 2. With nothing left the call returns false and the
    // page stays.
    GoToPage(2);
    FollowLinkTo(HistoryPage, true);
    FollowLinkTo(4, false);   // a list link that is not kept
    FollowLinkTo(HistoryPage, true);
    EXPECT_EQ(HistoryDepth, 3);
    EXPECT_EQ(History[1], 2);
    EXPECT_EQ(History[2], 4);
    EXPECT_TRUE(BackAlongHistory());
    EXPECT_EQ(CurrentPage, 4);
    EXPECT_TRUE(BackAlongHistory());
    EXPECT_EQ(CurrentPage, 2);
    EXPECT_FALSE(BackAlongHistory());
    EXPECT_EQ(CurrentPage, 2);
}

TEST_F(NavigatorTest, TheHistoryKeepsItsLastSlotForTheNewestPage)
{
    // Ten links more than there are slots: the later ones overwrite the last slot and leave the
    // depth as it is.
    for (int16_t i = 1; i <= HistorySlots + 10; ++i) {
        GoToPage(int16_t(i % 5 + 1));
        FollowLinkTo(HistoryPage, true);
    }
    EXPECT_EQ(HistoryDepth, HistorySlots);
    EXPECT_EQ(History[HistorySlots], int16_t((HistorySlots + 10) % 5 + 1));
}

TEST_F(NavigatorTest, JumpsGoRoundTheList)
{
    // The list is filled from entry 1. The fourth jump comes round to entry 1 again, and the fifth
    // leaves the cursor on entry 2.
    CurrentIssue().Directory.JumpCount = 3;
    CurrentIssue().Directory.JumpList[1] = 1;
    CurrentIssue().Directory.JumpList[2] = 3;
    CurrentIssue().Directory.JumpList[3] = 5;
    const int16_t expected[] = {1, 3, 5, 1, 3};
    for (int16_t page : expected) {
        NextJump();
        EXPECT_EQ(CurrentPage, page);
    }
    EXPECT_EQ(JumpCursor, 2);
}

TEST_F(NavigatorTest, BookmarksOnPagesOfTheIssueOnly)
{
    GoToPage(3);
    // With LastPage 5, pages 11, 0 and -1 are refused and the bookmark stays at 3. NoBookmark is
    // accepted although it is no page.
    struct Case { int16_t Page, After; } cases[] = {{3, 3}, {11, 3}, {0, 3}, {-1, 3}, {5, 5}, {NoBookmark, NoBookmark}};
    for (const Case& c : cases) {
        SetBookmark(c.Page);
        EXPECT_EQ(Bookmark, c.After) << c.Page;
    }
    RestoreBookmark(4);
    EXPECT_EQ(Bookmark, 4);
}

}  // namespace
