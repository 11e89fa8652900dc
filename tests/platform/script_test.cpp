/*
 * Checks scripted input through the calls a waiting program makes. A script's text is parsed into
 * commands, started, and carried out step by step inside idle polls, which KeyWaiting and ReadKey
 * also make while they wait. Keys go into the key buffer, clicks to the next mouse poll, and
 * screenshots, state and copies to the scratch directory. Time is virtual and moves with the
 * polls, so a wait costs no real time. A script that is used up ends the process at an idle poll,
 * so scripts here keep a command in hand, stop in time, or run out inside EXPECT_EXIT, which uses
 * a child process.
 */
#include "platform_fixture.h"

#include "platform/backend.h"
#include "platform/idle.h"
#include "platform/video.h"

#include <png.h>

namespace {

class ScriptTest : public PlatformTest {
protected:
    // Relative file names in the script are taken from Dir. A script that does not parse fails the
    // test here and is not started.
    void Start(const std::string& text)
    {
        std::vector<ScriptCommand> commands;
        std::string error;
        ASSERT_TRUE(ParseScript(text, "test.script", commands, error)) << error;
        StartScript(commands, Dir.string());
    }
};

TEST_F(ScriptTest, BadLinesAreNamed)
{
    struct Row { const char* Script; const char* Error; };
    const Row rows[] = {
        {"key Esc\nfly away\n", "test.script:2: unknown command 'fly'"},
        {"# comment\n\nkey F13\n", "test.script:3: unknown key 'F13'"},
        {"key\n", "test.script:1: key takes one key name"},
        {"key a b\n", "test.script:1: key takes one key name"},
        {"wait\n", "test.script:1: wait takes SECONDS"},
        {"wait -1\n", "test.script:1: wait takes SECONDS"},
        {"wait soon\n", "test.script:1: wait takes SECONDS"},
        {"click 10\n", "test.script:1: click takes X Y [left|right]"},
        {"click 10 20 middle\n", "test.script:1: click button must be left or right"},
        {"move 1 2 3\n", "test.script:1: move takes X Y"},
        {"shot\n", "test.script:1: shot takes a file name"},
        {"text\n", "test.script:1: text needs a string"},
        {"text 日本\n", "test.script:1: text has a character code page 437 lacks"},
        {"typeahead\n", "test.script:1: typeahead takes key names"},
        {"wheel\n", "test.script:1: wheel takes STEPS (down, negative for up; not 0)"},
        {"wheel 0\n", "test.script:1: wheel takes STEPS (down, negative for up; not 0)"},
        {"wheel -\n", "test.script:1: wheel takes STEPS (down, negative for up; not 0)"},
        {"wheel 2 3\n", "test.script:1: wheel takes STEPS (down, negative for up; not 0)"},
        {"resize 640\n", "test.script:1: resize takes WIDTH HEIGHT (pixels, from 1)"},
        {"resize 0 480\n", "test.script:1: resize takes WIDTH HEIGHT (pixels, from 1)"},
        {"resize 640 -480\n", "test.script:1: resize takes WIDTH HEIGHT (pixels, from 1)"},
        {"copy a\n", "test.script:1: copy takes FROM TO"},
        {"copy a b c\n", "test.script:1: copy takes FROM TO"},
    };
    for (const Row& r : rows) {
        std::vector<ScriptCommand> commands;
        std::string error;
        EXPECT_FALSE(ParseScript(r.Script, "test.script", commands, error)) << r.Script;
        EXPECT_EQ(error, r.Error);
    }
}

TEST_F(ScriptTest, CommandsParse)
{
    std::vector<ScriptCommand> c;
    std::string error;
    ASSERT_TRUE(ParseScript("  # x\nkey Shift+F2\ntext ¿Año?\ntypeahead PgDn PgDn Esc\nclick 5 6 right\n"
                            "move 7 8\nwait 1.5\nshot a.png\nstate s.json\n",
                            "f", c, error))
        << error;
    // Nine lines give eight commands, as the comment makes none. The text is seven bytes of UTF-8
    // but five keys, one per character, already turned into code page 437: 0xA8 for ¿ and 0xA4 for
    // ñ.
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0].Keys[0].Scan, 0x55);
    ASSERT_EQ(c[1].Keys.size(), 5u);
    EXPECT_EQ(c[1].Keys[0].Char, 0xA8);
    EXPECT_EQ(c[1].Keys[2].Char, 0xA4);
    EXPECT_EQ(c[2].Keys.size(), 3u);
    EXPECT_EQ(c[3].Buttons, 2);
    // Line is where the command stands in the script, counting the comment line; that it equals
    // the click's X is chance.
    EXPECT_EQ(c[3].Line, 5);
    EXPECT_EQ(c[4].X, 7);
    EXPECT_DOUBLE_EQ(c[5].Seconds, 1.5);
    EXPECT_EQ(c[6].Path, "a.png");
    EXPECT_EQ(c[7].Kind, ScriptCommandKind::State);
}

TEST_F(ScriptTest, CopyReplacesTheFileWholeAndAFailedCopyEndsTheRun)
{
    WriteFile(Dir / "new.cpz", "new archive");
    WriteFile(Dir / "20.cpz", "old");
    // The wait keeps the script from being used up, which would end the test program at the poll
    // that does the copy.
    Start("copy new.cpz 20.cpz\nwait 1\n");
    IdlePoll();
    EXPECT_EQ(ReadFile(Dir / "20.cpz"), "new archive");
    EXPECT_FALSE(std::filesystem::exists(Dir / "20.cpz.part"));
    Start("copy missing.cpz 20.cpz\nwait 1\n");
    // The poll runs in a child process, so its exit leaves this test running to check that the
    // failed copy did not touch the old file.
    EXPECT_EXIT(IdlePoll(), ::testing::ExitedWithCode(HostStartFailedExit), "line 1: cannot copy 'missing.cpz'");
    EXPECT_EQ(ReadFile(Dir / "20.cpz"), "new archive");
}

TEST_F(ScriptTest, KeysAreHandedOverAtIdlePollsOnlyWhenTheBufferIsEmpty)
{
    Start("key a\nkey b\n");
    KeyStroke k;
    EXPECT_FALSE(BiosPeekKey(k));   // a peek is not an idle poll
    EXPECT_EQ(KeysInBuffer(), 0);
    IdlePoll();
    EXPECT_EQ(KeysInBuffer(), 1);
    IdlePoll();
    IdlePoll();
    EXPECT_EQ(KeysInBuffer(), 1);   // b waits until a has been taken
    EXPECT_EQ(ReadKey(), 'a');
    IdlePoll();
    ASSERT_TRUE(BiosPeekKey(k));
    EXPECT_EQ(k.Char, 'b');
}

TEST_F(ScriptTest, ExtendedKeyCountsAsConsumedOnlyAfterItsScanCode)
{
    // An extended key is read as 0 and then its scan code. After the 0 the buffer is already
    // empty, so an empty buffer alone must not let the script hand over x between the two halves.
    Start("key F1\nkey x\n");
    EXPECT_EQ(ReadKey(), 0);
    IdlePoll();
    EXPECT_EQ(KeysInBuffer(), 0);
    EXPECT_EQ(ReadKey(), ScanF1);
    EXPECT_EQ(ReadKey(), 'x');
}

TEST_F(ScriptTest, TextGoesOneCharacterAtATimeAndTypeaheadAllAtOnce)
{
    Start("text héllo\ntypeahead PgDn PgDn Esc\n");
    std::string typed;
    // Each KeyWaiting makes the poll that hands over one character, and ReadKey empties the buffer
    // for the next. The é arrives as the single byte 0x82.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(KeyWaiting());
        EXPECT_EQ(KeysInBuffer(), 1);
        typed += char(ReadKey());
    }
    EXPECT_EQ(typed, "h\x82llo");
    IdlePoll();
    EXPECT_EQ(KeysInBuffer(), 3);
}

// Each wheel step reaches the keyboard as PgDn (down) or PgUp (up) once the one before has
// been taken; a resize is recorded at once.
TEST_F(ScriptTest, WheelGivesOnePageKeyAStepAndResizeIsRecorded)
{
    // Starts from a known size, not from whatever an earlier resize left.
    ResizeWindow(WindowOpenWidth, WindowOpenHeight);
    Start("wheel 2\nresize 800 600\nwheel -1\nkey x\n");
    std::vector<int> scans;
    // The resize stands between the second and third step, yet one KeyWaiting is still enough to
    // bring the third: it does not use up a poll of its own.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(KeyWaiting());
        EXPECT_EQ(KeysInBuffer(), 1);
        EXPECT_EQ(ReadKey(), 0);
        scans.push_back(ReadKey());
    }
    EXPECT_EQ(scans, (std::vector<int>{ScanPgDn, ScanPgDn, ScanPgUp}));
    EXPECT_EQ(WindowSize().Width, 800);
    EXPECT_EQ(WindowSize().Height, 600);
    EXPECT_EQ(ReadKey(), 'x');
}

TEST_F(ScriptTest, WaitLetsVirtualTimePassAtIdlePolls)
{
    Start("wait 2\nkey a\n");
    double start = VirtualSeconds();
    int polls = 0;
    while (!KeyWaiting()) ++polls;
    // Time moves in steps of IdlePollCost, so the wait can overrun by up to one poll; the extra
    // hundredth allows for rounding.
    EXPECT_NEAR(VirtualSeconds() - start, 2.0, IdlePollCost * 1.01);
    EXPECT_NEAR(polls, 2.0 / IdlePollCost, 2);
}

TEST_F(ScriptTest, ClickIsSeenByOnePoll)
{
    // The long wait keeps the script from being used up while the release and the move are
    // checked.
    Start("click 100 50\nmove 10 20\nwait 100\n");
    uint16_t buttons;
    // 0xFFFF is the mouse driver's answer that a mouse is present.
    ASSERT_EQ(MouseReset(&buttons), 0xFFFF);
    // A waiting loop polls the keyboard and the mouse; only the keyboard hands input over.
    EXPECT_EQ(MousePoll().Buttons, 0);
    EXPECT_FALSE(KeyWaiting());
    MouseRegisters r = MousePoll();
    EXPECT_EQ(r.Buttons, 1);
    EXPECT_EQ(r.X, 100);
    EXPECT_EQ(r.Y, 50);
    r = MousePoll();   // the release
    EXPECT_EQ(r.Buttons, 0);
    EXPECT_FALSE(KeyWaiting());   // the move goes in at this poll
    r = MousePoll();
    EXPECT_EQ(r.X, 10);
    EXPECT_EQ(r.Y, 20);
}

// A click on a screen that reads only keys is never taken by a mouse poll: after a second
// of idle polls it is dropped and the script goes on, instead of waiting for ever.
TEST_F(ScriptTest, AClickThatNoMousePollTakesIsDroppedAfterASecond)
{
    Start("click 100 50\nkey a\n");
    uint16_t buttons;
    ASSERT_EQ(MouseReset(&buttons), 0xFFFF);
    const double start = VirtualSeconds();
    // The limit of five virtual seconds makes a click that is never dropped fail the test instead
    // of hanging it.
    while (!KeyWaiting() && VirtualSeconds() - start < 5) {}
    ASSERT_TRUE(KeyWaiting());
    EXPECT_NEAR(VirtualSeconds() - start, 1.0, 0.01);
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_EQ(MousePoll().Buttons, 0);   // the click is gone
}

TEST_F(ScriptTest, ShotIsAPngOfThePicture)
{
    Video.GraphicsMode = true;
    Video.Width = 640;
    Video.Height = 350;
    // Greys in steps of 16, so colour 15 is 0xF0F0F0. Colour 4 then becomes pure red, with unequal
    // channels, so that a swapped red and blue would show.
    for (int i = 0; i < 16; ++i) Video.Colours[i] = 0x010101u * uint32_t(i * 16);
    Video.Colours[4] = 0xAA0000;
    Video.Pixels[0] = 4;
    Video.Pixels[1] = 15;
    ASSERT_TRUE(SaveScreenshot((Dir / "s.png").string()));
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (Dir / "s.png").c_str()));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 350u);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    // Three bytes a pixel: rgb[0] is the red of the first, rgb[3] of the second (colour 15) and
    // rgb[6] of the third, which is expected to be black.
    EXPECT_EQ(rgb[0], 0xAA);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[3], 0xF0);
    EXPECT_EQ(rgb[6], 0);
}

TEST_F(ScriptTest, EvidenceIsWrittenAndAnExhaustedScriptEndsWith125)
{
    Video.GraphicsMode = false;
    Start("key a\nshot first.png\nstate state.json\n");
    // The first poll hands over a; the second finds it still unread and must not go on to the
    // screenshot.
    IdlePoll();
    IdlePoll();
    EXPECT_FALSE(std::filesystem::exists(Dir / "first.png"));   // a is not consumed yet
    EXPECT_EQ(ReadKey(), 'a');
    PushKey({'z', 0x2C});   // a key of the person's own also holds the evidence back
    IdlePoll();
    EXPECT_FALSE(std::filesystem::exists(Dir / "first.png"));
    EXPECT_EQ(ReadKey(), 'z');
    // One poll must write both files and then find the script used up. If it returned instead,
    // _Exit(0) would give the wrong exit code. The files stay on disk for the parent to check,
    // though the child's memory is gone.
    EXPECT_EXIT(
        {
            IdlePoll();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(ScriptExhaustedExit), "script is used up");
    // The child wrote the evidence before it ended.
    EXPECT_TRUE(std::filesystem::exists(Dir / "first.png"));
    // Whichever program part describes the reader's state (the shell, or the default of
    // programs without one), the file holds its description.
    EXPECT_EQ(ReadFile(Dir / "state.json"), DescribeReaderState() + "\n");
}

TEST_F(ScriptTest, EvidenceThatCannotBeWrittenStopsTheRun)
{
    Start("shot no/such/dir/x.png\n");
    EXPECT_EXIT(IdlePoll(), ::testing::ExitedWithCode(HostStartFailedExit), "line 1: cannot write screenshot");
}

// A small waiting loop of the kind the reader has, logging what it sees.
std::string RunScriptedLoop()
{
    std::vector<ScriptCommand> commands;
    std::string error;
    ParseScript("wait 0.75\nkey PgDn\nclick 30 40\ntext ok\nwait 3\nkey Esc\n", "loop", commands, error);
    // The log holds clock times, random numbers and the final time, so clock, keys, mouse and
    // random seed must start alike in every run. Anything left over from the first run would make
    // the second differ.
    ResetDos();
    ClearKeyBuffer();
    ResetMouse();
    StartScript(commands, "/tmp");
    Randomize();
    std::string log;
    for (;;) {
        MouseRegisters m = MousePoll();
        if (m.Buttons) log += "click " + std::to_string(m.X) + "," + std::to_string(m.Y);
        if (KeyWaiting()) {
            // One byte is read per pass, so PgDn gives two entries: 0, then its scan code. Esc is
            // the script's last key, and the loop leaves before another poll could find the script
            // used up.
            uint8_t c = ReadKey();
            DosTime t = DosGetTime();
            log += " key " + std::to_string(c) + " at " + std::to_string(t.Minute) + ":" + std::to_string(t.Second)
                   + "." + std::to_string(t.Hundredths) + " r" + std::to_string(Random(1000)) + ";";
            if (c == 27) break;
        }
    }
    // Drops the used-up script, which would otherwise end the process at a later idle poll.
    StopScript();
    return log + " end " + std::to_string(VirtualSeconds());
}

TEST_F(ScriptTest, VirtualClockGivesTheSameRunTwice)
{
    std::string first = RunScriptedLoop();
    std::string second = RunScriptedLoop();
    EXPECT_EQ(first, second);
    // Two logs that both missed the input would also be equal, so the click and the final Esc are
    // looked for as well.
    EXPECT_NE(first.find("click 30,40"), std::string::npos) << first;
    EXPECT_NE(first.find("key 27"), std::string::npos) << first;
}

}  // namespace
