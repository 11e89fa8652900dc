// Link lists on a page: a page that starts more link selections than it has links keeps the
// link table's row in range, in the normal and in the enlarged view.
#include <gtest/gtest.h>

#include "base/navigation.h"
#include "page_fixture.h"
#include "layout/zoom.h"

namespace {

class LinkSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartScreen(AdapterKind::Vga, VgaMed);
        UseMessages({"Revista"});
    }
    void TearDown() override
    {
        ResetEnlargedView();
        ResetLayout();
        StopScreen();
    }
};

TEST_F(LinkSelection, TwoListsWithoutLinksLeaveTheNextLinkInTheTable)
{
    struct Case {
        bool Enlarged;
        int16_t Column;
    };
    for (const Case c : {Case{false, 1}, Case{true, 1}}) {
        SCOPED_TRACE(c.Enlarged ? "enlarged view" : "normal view");
        UsePages({PageText(""), PageText(""), PageText(""),
                  PageText("\x91i9.\x91i9.\x0e" "12 p\xA0gina doce\x11\r\n"), PageText("fin")});
        NavigationToWrite().CurrentPage = 1;
        ZoomView = c.Enlarged;
        ZoomColumn = c.Column;
        ZoomFirstLine = 1;
        ClearDevice();
        SelectFont(2, 0, 0);
        InterpretPage(1, 32, 2);
        // The two lists found no link; the link after them takes row 0 and the next row is 1.
        EXPECT_EQ(Page.Selection.Total(), 0);
        EXPECT_EQ(Page.Selection.Kind, 9);
        EXPECT_EQ(NextLinkRow(), 1);
        EXPECT_EQ(LinkRow(0).Target, 12);
    }
}

}  // namespace
