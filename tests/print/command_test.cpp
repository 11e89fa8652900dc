// The print command through the virtual DOS: the destination, the page range dialog and
// its clamps and tones, the file name, the printer device, failures to open the output,
// Escape at each step, and the page number input on its own.
#include "print_fixture.h"

#include "platform/mouse.h"
#include "platform/script.h"
#include "platform/printer.h"
#include "print/command.h"
#include "print/printer.h"
#include "store/issue.h"

namespace {

class Command : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        StartMouse();
        // pages -2, -1, 0, 1 .. 6
        std::vector<std::string> pages;
        for (int p = -2; p <= 6; ++p)
            pages.push_back("texto " + std::to_string(p) + "\r\n\xDD\r\n");
        UsePages(pages);
        CurrentIssue().Directory.PageLayout[3].ColumnChars = 64;
        Host.PrinterFile = (Dir / "impresora.prn").string();
    }
    void TearDown() override
    {
        Host.PrinterFile.clear();
        PrintTest::TearDown();
    }
    // What WritePageText or PrintPage give for these pages, one after another.
    std::string Expected(void (*write)(int, int16_t), std::initializer_list<int16_t> pages)
    {
        uint16_t error = 0;
        int h = DosCreate("esperado", false, &error);
        for (int16_t p : pages)
            write(h, p);
        DosClose(h, &error);
        std::string s = ReadHostFile(Dir / "esperado");
        std::filesystem::remove(Dir / "esperado");
        return s;
    }
    void RunScript(const std::string& script)
    {
        std::vector<ScriptCommand> commands;
        std::string error;
        ASSERT_TRUE(ParseScript(script, "prueba", commands, error)) << error;
        ClearKeyBuffer();
        StartScript(commands, Dir.string());
        PrintCommand(CurrentPage);
        StopScript();
    }
    void Run(const std::string& keys)
    {
        TypeKeys(keys);
        RecordPortWrites(true);
        PrintCommand(CurrentPage);
    }
};

TEST_F(Command, PageRangesToATextFile)
{
    struct Case { const char* Keys; std::initializer_list<int16_t> Pages; std::vector<int> Tones; };
    const Case cases[] = {
        {"d2\r3\rsalida\r", {2, 3}, {}},
        {"Di\r", {-1, 0, 1, 2, 3, 4, 5, 6}, {}},     // I, then Enter: page -1 to the last
        {"dii", {-1, 0}, {}},                        // I for both: pages -1 and 0
        {"d\r\r", {1, 2, 3, 4, 5, 6}, {}},           // nothing typed: the whole issue
        {"d5\r2\r", {5}, {44}},                      // last below first: raised, 500 ms tone
        {"d12345\r6\r", {6}, {44}},                  // four digits kept, clamped with a tone
        {"x3d4\rq9\b6\r", {4, 5, 6}, {}},          // other keys ignored, Backspace erases
    };
    for (const Case& c : cases) {
        std::filesystem::remove(Dir / "salida");
        std::filesystem::remove(Dir / "impr");
        std::string keys = c.Keys;
        // the name: given in the first case, empty ("impr") in the others
        Run(keys + (keys.find("salida") == std::string::npos ? "\r" : ""));
        const char* file = keys.find("salida") == std::string::npos ? "impr" : "salida";
        EXPECT_EQ(ReadHostFile(Dir / file), Expected(WritePageText, c.Pages)) << c.Keys;
        EXPECT_EQ(Tones(), c.Tones) << c.Keys;
        RecordPortWrites(false);
    }
}

// The confirmation row empties the keyboard buffer, so these answers come from a script,
// one key at each idle poll, as a person types them.
TEST_F(Command, PrinterAfterConfirmation)
{
    RunScript("key i\nkey 2\nkey Enter\nkey 3\nkey Enter\nkey i\n");
    EXPECT_EQ(PrintDialogRows(), 6);
    EXPECT_EQ(ReadHostFile(Dir / "impresora.prn"), Expected(PrintPage, {2, 3}));
    std::filesystem::remove(Dir / "impresora.prn");

    RunScript("key i\nkey Enter\nkey Enter\nkey Esc\n");
    EXPECT_FALSE(std::filesystem::exists(Dir / "impresora.prn"));

    // the confirmation caption clicked: the fourth row, 19 pixels a row below the first
    Run("\x1b");
    const int y = LinkRow(3).Top + 3 * 19 + 2;
    RunScript("key i\nkey Enter\nkey Enter\nclick " + std::to_string(ScreenMetrics.MaxX - 90) + " " +
              std::to_string(y) + "\n");
    EXPECT_EQ(ReadHostFile(Dir / "impresora.prn"), Expected(PrintPage, {1, 2, 3, 4, 5, 6}));
}

TEST_F(Command, EscapeAtEachStepWritesNothing)
{
    for (const char* keys : {"\x1b", "d\x1b", "d1\r\x1b", "d1\r2\r\x1b", "i\x1b"}) {
        ClearKeyBuffer();
        Run(keys);
        EXPECT_FALSE(std::filesystem::exists(Dir / "impr")) << keys;
        EXPECT_FALSE(std::filesystem::exists(Dir / "impresora.prn")) << keys;
        EXPECT_EQ(KeysInBuffer(), 0) << keys;
    }
}

TEST_F(Command, EscapeWhilePrintingStopsAfterThePage)
{
    Run("d1\r6\rparcial\r\x1b");
    EXPECT_EQ(ReadHostFile(Dir / "parcial"), Expected(WritePageText, {1}));
}

TEST_F(Command, FileNamesWithPathsAndOnlyDosCharacters)
{
    std::filesystem::create_directories(Dir / "Textos");
    RunScript("key d\nkey 1\nkey Enter\nkey 1\nkey Enter\ntext c:textos\\p*?1\ntext .t x t\nkey Enter\n");
    // "*", "?" and blanks cannot be typed
    EXPECT_EQ(ReadHostFile(Dir / "Textos" / "p1.txt"), Expected(WritePageText, {1}));
}

TEST_F(Command, OutputThatCannotBeOpenedShowsAMessage)
{
    RunScript("key d\nkey 1\nkey Enter\nkey 1\nkey Enter\ntext no\\existe\\f\nkey Enter\nkey Space\n");
    EXPECT_FALSE(std::filesystem::exists(Dir / "no"));
    EXPECT_EQ(Pixel(0, 0), ColourScheme.FrameLight);   // the message box across the top

    Host.PrinterFile = (Dir / "no" / "impresora.prn").string();
    RunScript("key i\nkey Enter\nkey Enter\nkey i\nkey Space\n");
    EXPECT_FALSE(std::filesystem::exists(Dir / "no"));
    EXPECT_EQ(Pixel(0, 0), ColourScheme.FrameLight);
}

TEST_F(Command, AClickOnTheEscapeCaptionEndsTheDialog)
{
    Run("\x1b");   // once, to see where the captions are
    ASSERT_GE(PrintDialogRows(), 3);
    const int x = (LinkRow(3).Left + LinkRow(3).Right) / 2, y = LinkRow(3).Top + 2;
    RunScript("click " + std::to_string(x) + " " + std::to_string(y) + "\n");
    EXPECT_FALSE(std::filesystem::exists(Dir / "impr"));
    EXPECT_EQ(PrintDialogRows(), 3);
}

TEST_F(Command, PageNumberInputResults)
{
    struct Case { const char* Keys; int16_t Result; bool Tone; };
    const Case cases[] = {
        {"\r", 0, false}, {"4\r", 4, false}, {"i", -1, false}, {"3I", -1, false}, {"\x1b", 7, false},
        {"99\r", 6, true}, {"7\b5\r", 5, false}, {"5\b\b\r", 0, false}, {"0\r", 0, false}, {"2x\r", 2, false},
    };
    for (const Case& c : cases) {
        ClearKeyBuffer();
        TypeKeys(c.Keys);
        RecordPortWrites(true);
        MoveTo(300, 60);
        EXPECT_EQ(PageNumberInput(), c.Result) << c.Keys;
        EXPECT_EQ(Tones() == std::vector<int>{44}, c.Tone) << c.Keys;
        RecordPortWrites(false);
    }
}

}  // namespace
