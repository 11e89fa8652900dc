/*
 * Checks how the highlighted item of a list moves and what following an item does to the page, the
 * font and the history. ShowItems replaces the one shared selection that ShownItems gives out. The
 * tests then fill in links through Item, call the function under test and read the outcome from
 * Selected and the reader's globals.
 */
#include <gtest/gtest.h>

#include "shell/navigator.h"
#include "shell/shown.h"
#include "../layout/page_fixture.h"
#include "shell/items.h"
#include "shell/mainloop.h"
#include "shell/startup.h"

namespace {

// Items on the screen: `total` of the kind, `selected` highlighted.
void ShowItems(int16_t kind, int16_t total, int16_t selected)
{
    ItemSelection& items = ShownItems();
    items.Kind = kind;
    // The old links go with the old list, so a test sets targets and rectangles after ShowItems.
    items.Items.assign(size_t(total), DrawnLink());
    items.Selected = selected;
}

DrawnLink& Item(int16_t k)
{
    // Items count from 1 in the tests, as Selected does, while the vector starts at 0.
    return ShownItems().Items[size_t(k - 1)];
}

int16_t Selected()
{
    return ShownItems().Selected;
}

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga, VgaMed);
        UsePages({"", "", "", "a", "b", "c", "d", "e"});   // LastPage 5
        ClearHistory();
        ShowItems(0, 39, 1);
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
    ShowItems(0, 4, 4);
    NextItem();
    EXPECT_EQ(Selected(), 1);
    PreviousItem();
    EXPECT_EQ(Selected(), 4);
    PreviousItem();
    EXPECT_EQ(Selected(), 3);
}

TEST_F(ItemsTest, GridMovesBetweenColumns)
{
    // Tab moves 20 items: 5 to 25 and back. From 20 it would reach 40, past the 39 items, so it
    // stays.
    struct Case {
        int16_t from;
        uint8_t key;
        int16_t to;
    } cases[] = {{20, ScanRight, 39}, {39, ScanLeft, 20}, {5, '\t', 25}, {25, '\t', 5},
                 {20, '\t', 20}, {19, ScanLeft, 39}, {39, '\t', 19}};
    for (const Case& c : cases)
        EXPECT_EQ(GridTarget(c.from, c.key), c.to) << c.from;
    ShownItems().Selected = 5;
    GridMove('\t');
    EXPECT_EQ(Selected(), 25);
}

TEST_F(ItemsTest, MoveSelectionStepsForwardAndIgnoresItemsOutside)
{
    ShowItems(0, 6, 5);
    MoveSelectionTo(2);
    EXPECT_EQ(Selected(), 2);
    MoveSelectionTo(7);
    EXPECT_EQ(Selected(), 2);
    MoveSelectionTo(0);
    EXPECT_EQ(Selected(), 2);
}

TEST_F(ItemsTest, FontLinksDependOnTheScreen)
{
    // Target 8 lies past LastPage 5: it changes the font and leaves page 2 alone.
    Item(1).Target = 5 + 3;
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
    ShownItems().Kind = 9;
    Item(1).Target = 3;
    // An empty history has depth 1, so 63 links reach depth 64. The last seven then overwrite slot
    // 64, and slot 63 keeps the page of i = 62.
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
    ShownItems().Kind = 9;
    Item(2).Target = HistoryPage;
    GoToPage(4);
    FollowLink(2);
    EXPECT_EQ(CurrentPage, HistoryPage);
    EXPECT_EQ(HistoryDepth, 2);
    EXPECT_EQ(History[1], 4);
}

TEST_F(ItemsTest, ContentsLinksKeepNoHistory)
{
    ShownItems().Kind = 2;
    Item(1).Target = 4;
    GoToPage(0);
    FollowLink(1);
    EXPECT_EQ(CurrentPage, 4);
    EXPECT_EQ(HistoryDepth, 1);
}

TEST_F(ItemsTest, ClickThatHitsNothingChangesNoSelection)
{
    // The tops are 55 and 70, so y 57 suits item 1 and only x 500 misses.
    ShowItems(2, 2, 2);
    for (int i = 1; i <= 2; ++i) {
        Item(i).Left = 40;
        Item(i).Right = 200;
        Item(i).Top = int16_t(40 + 15 * i);
        Item(i).Target = int16_t(i + 2);
    }
    GoToPage(0);
    MouseX = 500;
    MouseY = 57;
    ListClick();
    EXPECT_EQ(Selected(), 2);
    EXPECT_EQ(CurrentPage, 0);
    MouseX = 100;
    ListClick();
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(CurrentPage, 3);
    EXPECT_EQ(KindSelection[2], 1);
}

}  // namespace
