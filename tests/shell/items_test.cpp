#include <gtest/gtest.h>

#include "shell/navigator.h"
#include "../layout/page_fixture.h"
#include "shell/items.h"
#include "shell/startup.h"

namespace {

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga, VgaMed);
        UsePages({"", "", "", "a", "b", "c", "d", "e"});   // LastPage 5
        ClearHistory();
        LinkTotal = 39;
        LinkSelected = 1;
    }
    void TearDown() override
    {
        ResetDirectory();
        ResetSections();
        ClearHistory();
        StopScreen();
    }
};

TEST_F(ItemsTest, NextAndPreviousWrapAround)
{
    LinkTotal = 4;
    LinkSelected = 4;
    NextItem();
    EXPECT_EQ(LinkSelected, 1);
    PreviousItem();
    EXPECT_EQ(LinkSelected, 4);
    PreviousItem();
    EXPECT_EQ(LinkSelected, 3);
}

TEST_F(ItemsTest, GridMovesBetweenColumns)
{
    struct Case {
        int16_t from;
        uint8_t key;
        int16_t to;
    } cases[] = {{20, ScanRight, 39}, {39, ScanLeft, 20}, {5, '\t', 25}, {25, '\t', 5},
                 {20, '\t', 20}, {19, ScanLeft, 39}, {39, '\t', 19}};
    for (const Case& c : cases)
        EXPECT_EQ(GridTarget(c.from, c.key), c.to) << c.from;
    LinkSelected = 5;
    GridMove('\t');
    EXPECT_EQ(LinkSelected, 25);
}

TEST_F(ItemsTest, MoveSelectionStepsForwardAndIgnoresItemsOutside)
{
    LinkTotal = 6;
    LinkSelected = 5;
    MoveSelectionTo(2);
    EXPECT_EQ(LinkSelected, 2);
    MoveSelectionTo(7);
    EXPECT_EQ(LinkSelected, 2);
    MoveSelectionTo(0);
    EXPECT_EQ(LinkSelected, 2);
}

TEST_F(ItemsTest, FontLinksDependOnTheScreen)
{
    LinkTable.Target[1] = 5 + 3;
    GoToPage(2);
    FollowLink(1);
    EXPECT_EQ(CurrentFont, 7);
    EXPECT_EQ(CurrentPage, 2);
    SetScreenMode(VgaLo);
    FollowLink(1);
    EXPECT_EQ(CurrentFont, 0);
    EXPECT_EQ(CurrentPage, 2);
}

TEST_F(ItemsTest, IndexLinksKeepAHistoryOfSixtyFour)
{
    HotSpotKind = 9;
    LinkTable.Target[1] = 3;
    for (int i = 0; i < 70; ++i) {
        GoToPage(int16_t(i % 5 + 1));
        FollowLink(1);
    }
    EXPECT_EQ(HistoryDepth, 64);
    EXPECT_EQ(History[64], int16_t(69 % 5 + 1));
    EXPECT_EQ(History[63], int16_t(62 % 5 + 1));
    EXPECT_EQ(CurrentPage, 3);
}

TEST_F(ItemsTest, PageThousandIsAPageLinkWithHistory)
{
    HotSpotKind = 9;
    LinkTable.Target[2] = HistoryPage;
    GoToPage(4);
    FollowLink(2);
    EXPECT_EQ(CurrentPage, HistoryPage);
    EXPECT_EQ(HistoryDepth, 2);
    EXPECT_EQ(History[1], 4);
}

TEST_F(ItemsTest, ContentsLinksKeepNoHistory)
{
    HotSpotKind = 2;
    LinkTable.Target[1] = 4;
    GoToPage(0);
    FollowLink(1);
    EXPECT_EQ(CurrentPage, 4);
    EXPECT_EQ(HistoryDepth, 1);
}

TEST_F(ItemsTest, ClickThatHitsNothingChangesNoSelection)
{
    HotSpotKind = 2;
    LinkTotal = 2;
    LinkSelected = 2;
    for (int i = 1; i <= 2; ++i) {
        LinkTable.Left[i] = 40;
        LinkTable.Right[i] = 200;
        LinkTable.Top[i] = int16_t(40 + 15 * i);
        LinkTable.Target[i] = int16_t(i + 2);
    }
    GoToPage(0);
    MouseX = 500;
    MouseY = 57;
    ListClick();
    EXPECT_EQ(LinkSelected, 2);
    EXPECT_EQ(CurrentPage, 0);
    MouseX = 100;
    ListClick();
    EXPECT_EQ(LinkSelected, 1);
    EXPECT_EQ(CurrentPage, 3);
    EXPECT_EQ(KindSelection[2], 1);
}

}  // namespace
