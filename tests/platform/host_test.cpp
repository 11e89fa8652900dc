/*
 * Covers the start of the host side and its input: command-line options, script and issue
 * directory, picture placement and the mouse. TakeHostOptions splits the arguments, storing host
 * settings in the global Host and passing the rest on as DOS arguments. StartHost then acts on
 * Host, so some tests fill it directly and skip the parsing. A successful start is followed by
 * StopHost before the next one. The mouse tests feed events in through the HostMouse functions and
 * read them back with MousePoll.
 */
#include "platform_fixture.h"

#include <cstdlib>

namespace {

using HostTest = PlatformTest;

// Builds a main-style argument list with a program name in front. The arguments are taken by value
// because argv points into the strings, which have to be writable and live until the call returns.
bool Take(std::vector<std::string> args, std::vector<std::string>& dos, std::string& error)
{
    std::vector<char*> argv;
    static char program[] = "reader";
    argv.push_back(program);
    for (std::string& a : args) argv.push_back(a.data());
    return TakeHostOptions(int(argv.size()), argv.data(), dos, error);
}

TEST_F(HostTest, HostOptionsAreTakenAndDosArgumentsPassThrough)
{
    std::vector<std::string> dos;
    std::string error;
    ASSERT_TRUE(Take({"/V", "--adapter=hercules", "--headless", "/delay=30", "--script=a b.txt", "--issue=/x",
                      "--audio-out=o.wav", "--printer=p.txt", "--seed=42", "/NOSON"},
                     dos, error))
        << error;
    // Arguments with a slash are not host options: they come out unchanged and in their order,
    // even when mixed with the others.
    EXPECT_EQ(dos, (std::vector<std::string>{"/V", "/delay=30", "/NOSON"}));
    EXPECT_EQ(Host.Adapter, AdapterKind::Hercules);
    EXPECT_TRUE(Host.Headless);
    EXPECT_EQ(Host.ScriptFile, "a b.txt");
    EXPECT_EQ(Host.IssueDir, "/x");
    EXPECT_EQ(Host.AudioOut, "o.wav");
    EXPECT_EQ(Host.PrinterFile, "p.txt");
    EXPECT_TRUE(Host.SeedGiven);
    EXPECT_EQ(Host.Seed, 42u);
}

TEST_F(HostTest, BadHostOptionsAreRefusedWithAReason)
{
    struct Row { const char* Arg; const char* Says; };
    // An option that needs a value refuses both a missing and an empty one, and a plain switch
    // refuses any value. The seed is unsigned, so -3 is turned down like x1. Only part of the
    // message is compared.
    const Row rows[] = {
        {"--frobnicate", "unknown option --frobnicate"}, {"--adapter=mda", "unknown adapter 'mda'"},
        {"--seed=x1", "--seed takes a number"},          {"--seed=-3", "--seed takes a number"},
        {"--script", "--script needs a value"},          {"--headless=1", "--headless takes no value"},
        {"--issue=", "--issue needs a value"},          {"--version=2", "--version takes no value"},
    };
    for (const Row& r : rows) {
        std::vector<std::string> dos;
        std::string error;
        EXPECT_FALSE(Take({r.Arg}, dos, error)) << r.Arg;
        EXPECT_NE(error.find(r.Says), std::string::npos) << r.Arg << ": " << error;
    }
}

TEST_F(HostTest, HelpVersionAndTheArchiveAsTheIssue)
{
    // Naming the archive itself is the same as naming its directory, and the case of the extension
    // does not matter.
    WriteFile(Dir / "20.CPZ", "x");
    std::vector<std::string> dos;
    std::string error;
    ASSERT_TRUE(Take({"--help", "--version", "--issue=" + (Dir / "20.CPZ").string()}, dos, error)) << error;
    EXPECT_TRUE(Host.Help);
    EXPECT_TRUE(Host.Version);
    EXPECT_EQ(Host.IssueDir, Dir.string());
    ASSERT_TRUE(Take({"--issue=" + Dir.string()}, dos, error)) << error;
    EXPECT_EQ(Host.IssueDir, Dir.string());
    // This file exists, so the refusal below comes from its name and not from its absence.
    WriteFile(Dir / "21.cpz", "x");
    EXPECT_FALSE(Take({"--issue=" + (Dir / "21.cpz").string()}, dos, error));
    EXPECT_NE(error.find("neither an issue directory nor its 20.cpz"), std::string::npos) << error;
}

TEST_F(HostTest, StartStopsOnABadScriptLine)
{
    WriteFile(Dir / "s.txt", "key Esc\nkey Esc Esc\n");
    Host.Headless = true;
    Host.ScriptFile = (Dir / "s.txt").string();
    std::string error;
    EXPECT_FALSE(StartHost(error));
    EXPECT_EQ(error, Host.ScriptFile + ":2: key takes one key name");
    Host.ScriptFile = (Dir / "none.txt").string();
    EXPECT_FALSE(StartHost(error));
    EXPECT_NE(error.find("cannot read the script"), std::string::npos);
}

TEST_F(HostTest, HeadlessStartSetsTheIssueDirectoryAndRunsTheScript)
{
    std::filesystem::create_directories(Dir / "Revista");
    WriteFile(Dir / "s.txt", "key x\n");
    Host.Headless = true;
    Host.ScriptFile = (Dir / "s.txt").string();
    Host.IssueDir = (Dir / "Revista").string();
    std::string error;
    ASSERT_TRUE(StartHost(error)) << error;
    EXPECT_FALSE(HostHasWindow());
    // StartHost resolves the directory to its full real path, so the expected value is made
    // canonical too, in case Dir goes through a symbolic link.
    EXPECT_EQ(DosRoot(), std::filesystem::canonical(Dir / "Revista").string());
    // The key comes from the script, which shows that it was read and started.
    EXPECT_EQ(ReadKey(), 'x');
    StopHost();
    // Without --issue the current directory is the issue's, named in full.
    Host.IssueDir.clear();
    ASSERT_TRUE(StartHost(error)) << error;
    EXPECT_EQ(DosRoot(), std::filesystem::current_path().string());
    StopHost();
    Host.IssueDir = (Dir / "nothing").string();
    EXPECT_FALSE(StartHost(error));
    EXPECT_NE(error.find("no such directory"), std::string::npos);
}

TEST_F(HostTest, WithoutADisplayTheWindowIsRefused)
{
    // Removes the X11 and Wayland displays and any driver forced on SDL, so no window can be
    // opened. The message must then point the user to --headless.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::string error;
    EXPECT_FALSE(StartHost(error));
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
    EXPECT_FALSE(HostHasWindow());
}

TEST_F(HostTest, EveryModeFillsAFourByThreePicture)
{
    struct Row { int W, H; HostRect Area; };
    // The picture is the largest 4:3 rectangle that fits, placed in the middle. In 1200 x 600 the
    // height decides: 600 * 4 / 3 = 800 wide, with (1200 - 800) / 2 = 200 on each side. In 800 x
    // 900 the width decides: 600 high, with 150 above and below.
    const Row rows[] = {
        {960, 720, {0, 0, 960, 720}}, {1200, 600, {200, 0, 800, 600}}, {800, 900, {0, 150, 800, 600}},
        {640, 480, {0, 0, 640, 480}},
    };
    for (const Row& r : rows) {
        HostRect a = PictureArea(r.W, r.H);
        EXPECT_EQ(a.X, r.Area.X);
        EXPECT_EQ(a.Y, r.Area.Y);
        EXPECT_EQ(a.W, r.Area.W);
        EXPECT_EQ(a.H, r.Area.H);
    }
}

TEST_F(HostTest, WindowPositionsMapBackToFramebufferPixels)
{
    struct Row { int WX, WY, WW, WH, PW, PH, FX, FY; };
    // The border is taken off first and the rest scaled, rounding down. In the first row the
    // picture starts at 200 and is 800 wide, so 600 becomes (600 - 200) * 640 / 800 = 320, and 300
    // becomes 300 * 350 / 600 = 175. In the fourth, 959 * 640 / 960 is 639.3 and gives 639, the
    // last column.
    const Row rows[] = {
        {600, 300, 1200, 600, 640, 350, 320, 175},   // centre of a pillarboxed 640 x 350
        {200, 0, 1200, 600, 640, 200, 0, 0},         // top-left corner of the picture
        {10, 30, 1200, 600, 640, 200, 0, 10},        // in the border: clamped to the edge
        {959, 719, 960, 720, 640, 480, 639, 479},
        {480, 360, 960, 720, 720, 348, 360, 174},    // Hercules
    };
    for (const Row& r : rows) {
        int fx, fy;
        WindowToFramebuffer(r.WX, r.WY, r.WW, r.WH, r.PW, r.PH, &fx, &fy);
        EXPECT_EQ(fx, r.FX) << r.WX << "," << r.WY;
        EXPECT_EQ(fy, r.FY) << r.WX << "," << r.WY;
    }
}

TEST_F(HostTest, MouseRangesClampThePointer)
{
    uint16_t buttons;
    Host.Headless = true;
    StartScript({}, Dir.string());
    StopScript();
    // 0xFFFF says that a mouse is there; the other result is its number of buttons.
    EXPECT_EQ(MouseReset(&buttons), 0xFFFF);
    EXPECT_EQ(buttons, 2);
    MouseSetHorizontalRange(8, 631);
    MouseSetVerticalRange(349, 10);   // the driver takes the two ends in either order
    // Both ends of a range are allowed positions, so 0 is raised to 8 and 500 lowered to 349.
    HostMouseMove(0, 500);
    MouseRegisters r = MousePoll();
    EXPECT_EQ(r.X, 8);
    EXPECT_EQ(r.Y, 349);
    // A position set by the program is held to the ranges in the same way as a movement.
    MouseSetPosition(700, 5);
    r = MousePoll();
    EXPECT_EQ(r.X, 631);
    EXPECT_EQ(r.Y, 10);
    HostMouseButtons(2);
    EXPECT_EQ(MousePoll().Buttons, 2);
    EXPECT_EQ(MousePoll().Buttons, 2);   // held
    HostMouseButtons(0);
    EXPECT_EQ(MousePoll().Buttons, 0);
    HostMouseButtons(1);   // a quick press and release between two polls is still seen once
    HostMouseButtons(0);
    EXPECT_EQ(MousePoll().Buttons, 1);
    EXPECT_EQ(MousePoll().Buttons, 0);
    // Window events name one button each: a left click while the right is held.
    HostMouseButton(2, true);
    HostMouseButton(1, true);
    HostMouseButton(1, false);
    // Bit 1 is the left button and bit 2 the right. The click that is already over is added to the
    // held button for one poll, giving 3, and then only the held 2 remains.
    EXPECT_EQ(MousePoll().Buttons, 3);
    EXPECT_EQ(MousePoll().Buttons, 2);
    HostMouseButton(2, false);
    EXPECT_EQ(MousePoll().Buttons, 0);
    // With no mouse installed the reset answers 0 in place of 0xFFFF.
    MouseInstalled = false;
    EXPECT_EQ(MouseReset(&buttons), 0);
    EXPECT_EQ(MousePoll().Buttons, 0);
}

}  // namespace
