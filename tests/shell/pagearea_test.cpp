// Every page of the test issue draws only inside the page area, on every adapter and in
// the enlarged view: the header bar and the key bar look the same after the page as when
// they were drawn.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "shell/navigator.h"
#include "shell/shown.h"
#include "base/state.h"
#include "testissue_screen.h"
#include "store/issue.h"

namespace {

struct Adapter {
    const char* Name;
    AdapterKind Kind;
    int Mode;
};

// The rows of both bars (above the page area and below it), each with its y.
std::vector<std::pair<int, std::vector<uint8_t>>> BarRows()
{
    const ScreenMetricsType& s = ScreenMetrics;
    const int bottom = s.MaxY - s.BarHeight + (s.MaxY < 200 ? 1 : 0);
    std::vector<std::pair<int, std::vector<uint8_t>>> rows;
    for (int y = 0; y <= s.MaxY; ++y)
        if (y < s.BarHeight || y > bottom)
            rows.push_back({y, std::vector<uint8_t>(Video.Pixels + y * Video.Width, Video.Pixels + (y + 1) * Video.Width)});
    return rows;
}

class PageAreaTest : public ::testing::TestWithParam<Adapter> {
protected:
    void SetUp() override { issue.Open(std::string("pagearea_") + GetParam().Name, GetParam().Kind, GetParam().Mode); }
    void TearDown() override { issue.Close(); }
    TestIssueScreen issue;
};

TEST_P(PageAreaTest, NoPageDrawsOverTheBars)
{
    // Every page as it is, then every page in the enlarged view's first quarter.
    for (bool zoom : {false, true})
    for (int16_t page = -1; page <= int16_t(CurrentIssue().Directory.LastPage); ++page) {
        ZoomView = zoom;
        ZoomColumn = 1;
        ZoomFirstLine = 1;
        GoToPage(page);
        KeyBarShown = 0;
        KeyBar(1);
        ClearKeyBuffer();
        // A page element that waits for the reader gets a key that leaves no page.
        PushKey({'x', 0x2D});
        ShowPage(page);
        ClearKeyBuffer();
        const auto drawn = BarRows();
        // The bars drawn again over the finished page.
        HeaderBar(page, GetMessage(CurrentIssue().Directory.PageLayout[LayoutForPage(page)].TitleMessage));
        KeyBarShown = 0;
        KeyBar(1);
        const auto again = BarRows();
        for (size_t i = 0; i < drawn.size(); ++i)
            if (drawn[i] != again[i]) {
                ADD_FAILURE() << GetParam().Name << (zoom ? " enlarged" : "") << " page " << page << ": row "
                              << drawn[i].first << " drawn over";
                break;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, PageAreaTest,
                         ::testing::Values(Adapter{"vga", AdapterKind::Vga, -1}, Adapter{"vga480", AdapterKind::Vga, VgaHi},
                                           Adapter{"ega", AdapterKind::Ega, -1}, Adapter{"cga", AdapterKind::Cga, -1},
                                           Adapter{"hercules", AdapterKind::Hercules, -1},
                                           Adapter{"pc3270", AdapterKind::Pc3270, -1}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
