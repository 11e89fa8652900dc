// The print dialog as a person types it, one key at a time: the outline of each row runs
// one pixel outside its buttons and the next row starts below it, and Escape at either page
// prompt ends the command.
#include "print_fixture.h"

#include "platform/script.h"
#include "print/command.h"
#include "toolkit/graph.h"
#include "toolkit/richtext.h"
#include "toolkit/widgets.h"

namespace {

using PrintDialog = PrintTest;

// A page of colour 7 under the dialog, so that every line drawn in colour 0 shows. The
// keys come one at a time, so that no row is skipped for a key typed ahead.
void RunTyped(const std::string& script, const std::string& dir)
{
    SetFillStyle(SolidFill, 7);
    Bar(0, 0, ScreenMetrics.MaxX, ScreenMetrics.MaxY);
    std::vector<ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(ParseScript(script, "dialogo", commands, error)) << error;
    ClearKeyBuffer();
    StartScript(commands, dir);
    PrintCommand(1);
    StopScript();
}

TEST_F(PrintDialog, TheOutlineFramesTheButtonsAndTheNextRowStartsBelowIt)
{
    UsePages({"h\r\n", "f\r\n", "c\r\n", "uno\r\n", "\xDD\r\n"});
    const ScreenMetricsType& m = ScreenMetrics;
    const int top = m.BarHeight + 1;
    // Font 0 buttons are 16 pixels high below their top, which is one below the row's top.
    const int buttonBottom = top + 17, outlineBottom = buttonBottom + 1;

    RunTyped("key Esc\n", Dir.string());
    EXPECT_EQ(Pixel(m.CentreX, top), 0);
    EXPECT_EQ(Pixel(m.CentreX, outlineBottom), 0);
    // the button's own lower edge is not drawn over: its inner dark line is still there
    EXPECT_EQ(Pixel(m.CentreX, buttonBottom - 1), ColourScheme.FrameDark);
    EXPECT_EQ(Pixel(79, top + 9), 0);
    EXPECT_EQ(Pixel(m.MaxX - 79, top + 9), 0);

    // The first page row: its outline's top is the line below the first row's outline.
    RunTyped("key d\nkey 1\nkey Esc\n", Dir.string());
    const int second = outlineBottom + 1;
    EXPECT_EQ(Pixel(m.MaxX - 79, second), 0);
    EXPECT_EQ(Pixel(m.MaxX - 79, second + 18), 0);
    EXPECT_EQ(Pixel(m.MaxX - 90, second + 16), ColourScheme.FrameDark);   // the "Intro" caption's lower edge
}

// The page row stands on the dialog: nothing of the page shows between its buttons, the
// hint leaves its prompt as the prompt was drawn, and the destination captions carry words.
TEST_F(PrintDialog, PageRowsCoverThePageAndTheHintKeepsOffThePrompt)
{
    UsePages({"h\r\n", "f\r\n", "c\r\n", "uno\r\n", "\xDD\r\n"});
    const ScreenMetricsType& m = ScreenMetrics;
    const int second = m.BarHeight + 1 + 18 + 1;
    RunTyped("key d\nkey 1\nkey Esc\n", Dir.string());
    EXPECT_EQ(CountColour(80, second + 1, m.MaxX - 80, second + 16, 7), 0);
    EXPECT_GE(LinkRow(1).Right - LinkRow(1).Left, 8 * 9);
    EXPECT_GE(LinkRow(2).Right - LinkRow(2).Left, 8 * 9);

    std::vector<uint8_t> prompt;
    const int right = 80 + 8 * int(GetMessage(44).size() + 2);
    for (int y = second + 1; y <= second + 16; ++y)
        for (int x = 80; x <= right; ++x)
            prompt.push_back(uint8_t(Pixel(x, y)));
    SetFillStyle(SolidFill, 3);
    SelectFont(0, 0, 0);
    Button(GetMessage(44), 80, int16_t(second + 1), 0, ColourScheme.FrameLight, ColourScheme.FrameDark, 11, 0, 0, 0);
    size_t i = 0, differ = 0;
    for (int y = second + 1; y <= second + 16; ++y)
        for (int x = 80; x <= right; ++x)
            differ += prompt[i++] != Pixel(x, y);
    EXPECT_EQ(differ, 0u);
}

TEST_F(PrintDialog, EscapeTypedAtAPagePromptEndsTheCommand)
{
    UsePages({"h\r\n", "f\r\n", "c\r\n", "uno\r\n", "dos\r\n", "\xDD\r\n"});
    // The keys after Escape would print the pages into "impr" if Escape were passed over.
    for (const char* keys : {"key d\nkey Esc\n", "key d\nkey 2\nkey Esc\n", "key d\nkey Enter\nkey Esc\n",
                             "key d\nkey Enter\nkey 1\nkey Esc\n"}) {
        RunTyped(std::string(keys) + "key Enter\nkey Enter\nkey Enter\nkey Enter\n", Dir.string());
        EXPECT_FALSE(std::filesystem::exists(Dir / "impr")) << keys;
        std::filesystem::remove(Dir / "impr");
    }
}

}  // namespace
