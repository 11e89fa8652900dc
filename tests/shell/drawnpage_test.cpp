// What drawing a page returns: the words of the test issue's pages with the boxes they stand
// in, checked against the pixels drawn; the links and the columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "layout/interpreter.h"
#include "shell/mainloop.h"
#include "shell/shown.h"
#include "testissue_screen.h"
#include "store/issue.h"

namespace {

struct Adapter {
    const char* Name;
    AdapterKind Kind;
    int Mode;
};

class DrawnPageTest : public ::testing::TestWithParam<Adapter> {};

// The colour most of a box shows: what its text is drawn on.
int Background(int x1, int y1, int x2, int y2)
{
    std::map<int, int> count;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            ++count[Pixel(x, y)];
    return std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

bool HasInk(int x1, int y1, int x2, int y2, int background)
{
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (Pixel(x, y) != background)
                return true;
    return false;
}

// A word lies on its ink: its box is on the screen and reaches into the page area (a glyph
// cell may start above the ink it holds), and the cells of its first and
// of its last glyph (the box's width shared out over its characters) both hold ink.
std::string Misplaced(const DrawnWord& w)
{
    const ScreenMetricsType& s = ScreenMetrics;
    const int x1 = w.X, y1 = w.Y, x2 = w.X + w.Width - 1, y2 = std::min<int>(w.Y + w.Height - 1, s.MaxY);
    if (w.Width <= 0 || w.Height <= 0 || x1 < 0 || x2 > s.MaxX || y1 < 0 || y2 < s.BarHeight ||
        y1 > s.MaxY - s.BarHeight)
        return "off the page area";
    const int background = Background(x1, y1, x2, y2);
    const int cell = std::max<int>(1, w.Width / int(w.Text.size()));
    if (!HasInk(x1, y1, std::min(x2, x1 + cell - 1), y2, background))
        return "no ink under its first glyph";
    if (!HasInk(std::max(x1, x2 - cell + 1), y1, x2, y2, background))
        return "no ink under its last glyph";
    return "";
}

TEST_P(DrawnPageTest, EveryWordOfEveryPageOfBothIssuesLiesOnItsInk)
{
    for (const char* folder : {"testissue", "issue"}) {
    TestIssueScreen issue;
    issue.Open(std::string("drawnpage_") + GetParam().Name, GetParam().Kind, GetParam().Mode, folder);
    for (int16_t page = -1; page <= int16_t(CurrentIssue().Directory.LastPage); ++page) {
        ClearKeyBuffer();
        PushKey({'x', 0x2D});   // for a page element that waits for a key
        ShowPage(page);
        ClearKeyBuffer();
        const DrawnPage& drawn = ShownPage();
        EXPECT_EQ(drawn.Page, page);
        for (const DrawnWord& w : drawn.Words) {
            const std::string fault = Misplaced(w);
            EXPECT_EQ(fault, "") << folder << " " << GetParam().Name << " page " << page << " \"" << w.Utf8 << "\" at "
                                 << w.X << "," << w.Y << " " << w.Width << "x" << w.Height;
        }
    }
    issue.Close();
    }
}

INSTANTIATE_TEST_SUITE_P(Adapters, DrawnPageTest,
                         ::testing::Values(Adapter{"vga", AdapterKind::Vga, -1}, Adapter{"vga480", AdapterKind::Vga, VgaHi},
                                           Adapter{"ega", AdapterKind::Ega, -1}, Adapter{"cga", AdapterKind::Cga, -1},
                                           Adapter{"hercules", AdapterKind::Hercules, -1}),
                         [](const auto& info) { return std::string(info.param.Name); });

class DrawnFirstPage : public ::testing::Test {
protected:
    void SetUp() override { issue.Open("drawnfirst", AdapterKind::Vga, -1); }
    void TearDown() override { issue.Close(); }
    TestIssueScreen issue;
};

std::vector<std::string> Texts(const std::vector<DrawnWord>& words, int16_t column)
{
    std::vector<std::string> out;
    for (const DrawnWord& w : words)
        if (w.Column == column)
            out.push_back(w.Utf8);
    return out;
}

TEST_F(DrawnFirstPage, WordsInTheirColumnsInReadingOrder)
{
    ShowPage(1);
    const DrawnPage& drawn = ShownPage();
    const std::vector<std::string> first = Texts(drawn.Words, 1), second = Texts(drawn.Words, 2);
    const std::vector<std::string> firstStart = {"Editorial", "Llega", "el", "número", "veinte", "de", "la", "revista,",
                                                 "y", "con", "él", "una", "nueva", "forma"};
    ASSERT_GE(first.size(), firstStart.size());
    EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + std::ptrdiff_t(firstStart.size())), firstStart);
    EXPECT_EQ(first.back(), "personales.");
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second[0], "Gracias");
    EXPECT_EQ(second[1], "Agradecemos");
    EXPECT_EQ(second.back(), "elegir.");
    // The cover title (drawn growing into place) once, and the placed label outside the columns.
    EXPECT_EQ(Texts(drawn.Words, 0), (std::vector<std::string>{"REVISTA", "20", "¡Buena", "lectura!"}));
    // The same words as code page 437 bytes.
    const auto numero = std::find_if(drawn.Words.begin(), drawn.Words.end(), [](const DrawnWord& w) { return w.Utf8 == "número"; });
    ASSERT_NE(numero, drawn.Words.end());
    EXPECT_EQ(numero->Text, "n\xA3mero");

    // Each column's words stand in its box, one line under another.
    ASSERT_EQ(drawn.Columns.size(), 2u);
    for (const DrawnWord& w : drawn.Words) {
        if (w.Column == 0)
            continue;
        const PageColumn& c = drawn.Columns[size_t(w.Column - 1)];
        EXPECT_GE(w.X, c.X) << w.Utf8;
        EXPECT_LE(w.X + w.Width, c.X + c.Width + 2) << w.Utf8;
        EXPECT_GE(w.Y + w.Height, c.Y) << w.Utf8;
    }
    EXPECT_LT(drawn.Columns[0].X + drawn.Columns[0].Width, drawn.Columns[1].X);

    // The links to pages 5 and 13 stand on the words that show their numbers.
    ASSERT_EQ(drawn.Links.size(), 2u);
    const int16_t targets[2] = {5, 13};
    const char* shown[2] = {"5),", "13)"};
    for (int i = 0; i < 2; ++i) {
        const DrawnLink& l = drawn.Links[size_t(i)];
        EXPECT_EQ(l.Target, targets[i]);
        const auto w = std::find_if(drawn.Words.begin(), drawn.Words.end(), [&](const DrawnWord& d) { return d.Utf8 == shown[i]; });
        ASSERT_NE(w, drawn.Words.end()) << shown[i];
        EXPECT_EQ(l.Left, w->X);
        EXPECT_LT(l.Top, w->Y + w->Height);
        EXPECT_GT(l.Bottom, w->Y);
    }
}

TEST_F(DrawnFirstPage, TheIndexGivesItsListAsItems)
{
    ShowPage(0);
    const DrawnPage& drawn = ShownPage();
    EXPECT_EQ(drawn.Selection.Kind, 2);
    const std::vector<DrawnLink>& items = drawn.Selection.Items;
    ASSERT_GT(items.size(), 1u);
    EXPECT_EQ(ShownItems().Total(), int(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].Target, LinkRow(int16_t(i + 1)).Target);
        EXPECT_LT(items[i].Left, items[i].Right);
    }
    // Page 1 makes a list of its two links; page 2 has none.
    ShowPage(1);
    ASSERT_EQ(ShownPage().Selection.Items.size(), 2u);
    EXPECT_EQ(ShownPage().Selection.Items[1].Target, 13);
    EXPECT_EQ(ShownPage().Selection.Items[1].Left, ShownPage().Links[1].Left);
    ShowPage(2);
    EXPECT_EQ(ShownPage().Selection.Kind, 0);
    EXPECT_TRUE(ShownPage().Selection.Items.empty());
}

TEST(DrawnSampleIssue, ALargeInitialBeginsTheWordItStandsBeside)
{
    TestIssueScreen issue;
    issue.Open("drawnsample", AdapterKind::Vga, -1, "issue");
    ShowPage(4);   // "El altavoz del PC" with a large E
    const std::vector<DrawnWord>& words = ShownPage().Words;
    size_t i = 0;
    while (i + 1 < words.size() && !(words[i].Utf8 == "E" && words[i + 1].JoinsPrevious))
        ++i;
    ASSERT_LT(i + 1, words.size());
    EXPECT_EQ(words[i + 1].Utf8, "l");
    EXPECT_EQ(words[i + 2].Utf8, "altavoz");
    EXPECT_FALSE(words[i + 2].JoinsPrevious);
    EXPECT_GT(words[i].Height, 2 * words[i + 1].Height);   // the initial stands over two lines and more
    EXPECT_EQ(Misplaced(words[i]), "");
    EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const DrawnWord& w) { return w.JoinsPrevious; }), 1);
    issue.Close();
}

}  // namespace
