#include "../sound/module_fixture.h"

#include <png.h>

#include <algorithm>

#include "../toolkit/screen_testutil.h"
#include "platform/script.h"
#include "shell/soundsetup.h"
#include "shell/startup.h"
#include "store/issue.h"

namespace {

// The open issue is the first sample issue (code 20) unless a test says otherwise.
class SetupTest : public SoundTest {
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        ResetSoundSetup();
        savedCode = CurrentIssue().Code;
        CurrentIssue().Code = "20";
    }
    void TearDown() override
    {
        CurrentIssue().Code = savedCode;
        SoundTest::TearDown();
    }
    std::string savedCode;
};

// A module carrying an issue's signature at offset 13000 (or, not matching, other bytes there).
std::vector<uint8_t> SignedModule(bool matching, const std::string& code = "20")
{
    const uint8_t* signature = TitleMusicSignatureOf(code);
    std::vector<uint8_t> bytes(14000, 0x11);
    const int at[4] = {1, 2, 3, 5};
    for (int i = 0; i < 4; ++i)
        bytes[MusicCheckOffset + at[i]] = uint8_t(matching ? signature[i] : signature[i] ^ 0x5A);
    return bytes;
}

TEST_F(SetupTest, CheckMusicFile)
{
    struct Case { const char* Name; bool Write, Matching; bool Result; };
    const Case cases[] = {
        {"tune.mod", true, true, true},
        {"tune.mod", true, false, false},
        {"tune.mod", false, false, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(ScratchDir() / c.Name);
        if (c.Write) WriteBytes(c.Name, SignedModule(c.Matching));
        UseCatalogue({{TitleMusic, c.Name}});
        EXPECT_EQ(CheckMusicFile(TitleMusic), c.Result) << c.Write << c.Matching;
    }
    // The name is cut to 12 characters, as DOS would.
    WriteBytes("abcdefgh.mod", SignedModule(true));
    UseCatalogue({{TitleMusic, "abcdefgh.modXYZ"}});
    EXPECT_TRUE(CheckMusicFile(TitleMusic));
    UseCatalogue({{TitleMusic, "../abcdefgh.mod"}});
    EXPECT_FALSE(CheckMusicFile(TitleMusic));
    // A file too short to hold the eight bytes is not the music.
    WriteBytes("short.mod", std::vector<uint8_t>(MusicCheckOffset + 4, 0x11));
    UseCatalogue({{TitleMusic, "short.mod"}});
    EXPECT_FALSE(CheckMusicFile(TitleMusic));
}

// Each sample issue has a signature of its own, and a module is taken only as the music of
// the issue whose signature it carries; an issue the program ships no music for has none.
TEST_F(SetupTest, EachIssueChecksItsOwnTitleMusic)
{
    ASSERT_NE(TitleMusicSignatureOf("20"), nullptr);
    ASSERT_NE(TitleMusicSignatureOf("21"), nullptr);
    EXPECT_EQ(TitleMusicSignatureOf("99"), nullptr);
    EXPECT_EQ(TitleMusicSignatureOf(""), nullptr);
    ASSERT_FALSE(std::equal(TitleMusicSignatureOf("20"), TitleMusicSignatureOf("20") + 4, TitleMusicSignatureOf("21")));
    struct Case { const char* SignedFor; const char* OpenIssue; bool Result; };
    const Case cases[] = {
        {"20", "20", true}, {"21", "21", true}, {"20", "21", false}, {"21", "20", false}, {"20", "99", false},
    };
    UseCatalogue({{TitleMusic, "tune.mod"}});
    for (const Case& c : cases) {
        WriteBytes("tune.mod", SignedModule(true, c.SignedFor));
        CurrentIssue().Code = c.OpenIssue;
        EXPECT_EQ(CheckMusicFile(TitleMusic), c.Result) << "signed for " << c.SignedFor << ", open " << c.OpenIssue;
    }
}

TEST_F(SetupTest, TheShippedTitleMusicPassesItsCheck)
{
    struct Case { const char* Folder; const char* Code; const char* OtherCode; };
    const Case cases[] = {{"issue", "20", "21"}, {"issue21", "21", "20"}};
    UseCatalogue({{TitleMusic, "titulo.mod"}});
    for (const Case& c : cases) {
        std::filesystem::path built = std::filesystem::path(BUILD_DIR) / c.Folder / "titulo.mod";
        if (!std::filesystem::exists(built)) GTEST_SKIP() << "the sample issues' music is not built";
        std::filesystem::copy_file(built, ScratchDir() / "titulo.mod", std::filesystem::copy_options::overwrite_existing);
        CurrentIssue().Code = c.Code;
        EXPECT_TRUE(CheckMusicFile(TitleMusic)) << c.Folder;
        CurrentIssue().Code = c.OtherCode;
        EXPECT_FALSE(CheckMusicFile(TitleMusic)) << c.Folder << " as the music of issue " << c.OtherCode;
    }
}

// The menu on a screen of the chosen adapter, fed by a script that hands over one key
// at each of the menu's key reads.
class SetupMenuTest : public SetupTest {
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        StartScreen(AdapterKind::Vga);
        UseCatalogue({});
        SoundEnabled = true;
    }
    void TearDown() override
    {
        StopScript();
        SoundEnabled = true;
        StopScreen();
        SetupTest::TearDown();
    }

    // Runs the menu on the keys (script key names); Esc keys follow them so that a menu
    // that wrongly goes on waiting ends with no sound instead of running out of input.
    void RunMenu(const std::vector<std::string>& keys)
    {
        std::string script;
        for (const std::string& k : keys) script += "key " + k + "\n";
        RunMenuScript(script);
    }
    void RunMenuScript(std::string script)
    {
        script += "key Esc\nkey Esc\nkey Esc\n";
        std::vector<ScriptCommand> commands;
        std::string error;
        ASSERT_TRUE(ParseScript(script, "menu", commands, error)) << error;
        StartScript(commands, ScratchDir().string());
        SoundSetup();
        StopScript();
    }

    int16_t RowY(int row) const { return int16_t(ScaleY(int16_t(14 * row)) + ScaleY(12)); }
    // The band of screen lines a row's label covers (font 11 draws below its y).
    int16_t LabelTop(int row) const { return int16_t(RowY(row) + ScaleY(4)); }
    int16_t LabelBottom(int row) const { return int16_t(RowY(row) + ScaleY(14) + 1); }
    int16_t RateFieldY() const { return int16_t(ScreenMetrics.CentreY + ScaleY(80)); }
};

TEST_F(SetupMenuTest, KeysChooseTheDeviceAndTheRate)
{
    struct Case { std::vector<std::string> Keys; uint16_t Device, Rate; };
    const Case cases[] = {
        {{"Enter"}, NoSoundDevice, 13000},
        {{"Esc"}, NoSoundDevice, 13000},
        {{"b"}, 1, 13000},
        {{"B"}, 1, 13000},
        {{"a"}, 0, 13000},
        {{"l"}, 11, 13000},             // Disney Sound Source on LPT1
        {{"d"}, NoSoundDevice, 13000},  // no LPT3 on this machine
        {{"g"}, NoSoundDevice, 13000},  // a row that is never present
        {{"o"}, NoSoundDevice, 13000},
        {{"p"}, NoSoundDevice, 13000},  // the no-sound row is not a device to play on
        {{"F1"}, NoSoundDevice, 13000},
        {{"2", "2", "0", "5", "0", "b"}, 1, 22050},
        {{"2", "2", "0", "5", "0", "0", "b"}, 1, 20500},   // the last five digits count
        {{"4", "0", "0", "0", "b"}, 1, 13000},
        {{"4", "9", "9", "9", "b"}, 1, 13000},
        {{"5", "0", "0", "0", "b"}, 1, 5000},
        {{"4", "5", "0", "0", "0", "b"}, 1, 45000},
        {{"4", "5", "0", "0", "1", "b"}, 1, 13000},
        {{"9", "9", "9", "9", "9", "b"}, 1, 13000},
        {{"0", "b"}, 1, 13000},
        // After digits a key that is not a device letter only closes the rate field.
        {{"2", "2", "0", "5", "0", "x", "b"}, 1, 22050},
        {{"2", "2", "0", "5", "0", "Enter", "c"}, 2, 22050},
        {{"2", "2", "0", "5", "0", "Esc", "Esc"}, NoSoundDevice, 22050},
        {{"2", "2", "0", "5", "0", "F1", "b"}, 1, 22050},    // its scan code is emptied too
        // A device letter closes the field and chooses at once, present or not.
        {{"2", "2", "0", "5", "0", "d"}, NoSoundDevice, 22050},
        {{"2", "2", "0", "5", "0", "p"}, NoSoundDevice, 22050},
        // Digits after a closed field open it again with the text kept.
        {{"1", "1", "x", "0", "2", "5", "b"}, 1, 11025},
    };
    for (const Case& c : cases) {
        std::string keys;
        for (const std::string& k : c.Keys) keys += k + " ";
        MixRate = 13000;
        DeviceNumber = NoSoundDevice;
        RunMenu(c.Keys);
        EXPECT_EQ(DeviceNumber, c.Device) << keys;
        EXPECT_EQ(MixRate, c.Rate) << keys;
    }
}

TEST_F(SetupMenuTest, AnUntouchedRateFieldKeepsTheRate)
{
    MixRate = 22050;
    RunMenu({"Esc"});
    EXPECT_EQ(MixRate, 22050);   // an untouched field keeps the rate of the last choice
}

TEST_F(SetupMenuTest, AvailabilityFollowsDetectionEachTime)
{
    RunMenu({"Esc"});
    const bool present[16] = {true, true, true, false, true, true, false, true,
                              false, false, false, true, true, false, false, true};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(DeviceAvailable[i], present[i]) << "row " << i;
    EXPECT_EQ(DeviceTable[7].Port, 0x220);   // detection ran before the menu was drawn
}

TEST_F(SetupMenuTest, LeavesTheStateTheMainLoopExpects)
{
    KeyBarShown = 91;
    SelectFont(0, 0, 0);
    RunMenu({"b"});
    EXPECT_EQ(KeyBarShown, 0);
    EXPECT_EQ(CurrentFont, 2);
}

TEST_F(SetupMenuTest, NoSoundStopsTheMusicAtOnceAndADeviceLeavesItPlaying)
{
    FixtureModule m;
    m.Instruments[0].Length = 100;
    m.Note(0, 0, 0, 428, 1, 0, 0);
    WriteBytes("tune.mod", m.Bytes());
    UseCatalogue({{131, "tune.mod"}});
    double start = VirtualSeconds();
    RunMenu({"Esc"});
    const double silentMenu = VirtualSeconds() - start;
    for (const char* key : {"b", "Esc"}) {
        DeviceNumber = 1;
        PlayMusic(131);
        ASSERT_EQ(CurrentMusic, 131);
        double before = VirtualSeconds();
        RunMenu({key});
        bool none = std::string(key) == "Esc";
        EXPECT_EQ(CurrentMusic, none ? 0 : 131) << key;
        EXPECT_EQ(ModulePlayer.Loaded, !none) << key;
        // A fade with pauses would take 16 x 20 ms.
        EXPECT_NEAR(VirtualSeconds() - before, silentMenu, 0.05) << key;
        FadeOutMusic(0);
    }
}

TEST_F(SetupMenuTest, SwitchedOffByNoSon)
{
    SoundEnabled = false;
    std::fill(std::begin(Video.Pixels), std::end(Video.Pixels), uint8_t(5));
    PushKey({'b', 0x30});
    SoundSetup();
    EXPECT_EQ(DeviceNumber, NoSoundDevice);
    EXPECT_EQ(KeysInBuffer(), 1);                       // no key was read
    EXPECT_EQ(CountColour(0, 0, 639, 349, 5), 640 * 350);   // nothing was drawn
    EXPECT_EQ(DeviceTable[1].Port, 0);                  // nor any hardware looked at
}

TEST_F(SetupMenuTest, RateFieldColoursOnColourScreens)
{
    const int16_t x = int16_t(ScreenMetrics.CentreX - 27), y = int16_t(RateFieldY() + 3);
    RunMenu({"Esc"});
    EXPECT_EQ(Pixel(x, y), ColourScheme.PanelFill);   // drawn with the panel's fill
    RunMenuScript("key 2\nshot typing.png\nkey x\n");
    EXPECT_EQ(Pixel(x, y), 3);   // closed after typing: fill 3
    // While the field is open it is filled with 0.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (ScratchDir() / "typing.png").c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    const uint8_t* shown = &rgb[3 * (size_t(y) * image.width + size_t(x))];
    EXPECT_EQ(uint32_t(shown[0] << 16 | shown[1] << 8 | shown[2]), Video.Colours[0]);
    EXPECT_NE(Video.Colours[0], Video.Colours[3]);
}

TEST_F(SetupMenuTest, LabelColoursShowWhatIsPresent)
{
    RunMenu({"Esc"});
    const int16_t x1 = int16_t(ScreenMetrics.CentreX - 240), x2 = ScreenMetrics.CentreX;
    for (int row : {0, 1, 3, 6, 7, 15}) {
        int bright = CountColour(x1, LabelTop(row), x2, LabelBottom(row), ScreenMetrics.MaxColour);
        int grey = CountColour(x1, LabelTop(row), x2, LabelBottom(row), 7);
        if (DeviceAvailable[row]) {
            EXPECT_GT(bright, 20) << "row " << row;
            EXPECT_EQ(grey, 0) << "row " << row;
        } else {
            EXPECT_GT(grey, 20) << "row " << row;
            EXPECT_EQ(bright, 0) << "row " << row;
        }
    }
}

TEST_F(SetupMenuTest, MonochromeRowsOfAbsentDevicesAreHatched)
{
    for (AdapterKind adapter : {AdapterKind::Hercules, AdapterKind::Cga}) {
        StartScreen(adapter);
        UseCatalogue({});
        RunMenu({"Esc"});
        const ScreenMetricsType& s = ScreenMetrics;
        const int16_t x1 = int16_t(s.CentreX - 240), x2 = s.CentreX;
        for (int row = 0; row < 16; ++row) {
            // On 200-line screens the last lines run into the next label, drawn after them.
            int16_t top = LabelTop(row), nextLabel = LabelTop(row + 1);
            int inkOnLines = 0, inkBetween = 0;
            for (int j = 0; j < 7 && top + 2 * j < nextLabel; ++j) {
                inkOnLines += CountColour(x1, top + 2 * j, x2, top + 2 * j, 0);
                if (top + 2 * j + 1 < nextLabel) inkBetween += CountColour(x1, top + 2 * j + 1, x2, top + 2 * j + 1, 0);
            }
            if (DeviceAvailable[row]) {
                EXPECT_GT(inkOnLines, 0) << int(adapter) << " row " << row << ": the label is untouched";
            } else {
                EXPECT_EQ(inkOnLines, 0) << int(adapter) << " row " << row << ": seven lines in colour 1";
                EXPECT_GT(inkBetween, 0) << int(adapter) << " row " << row << ": the label shows between them";
            }
        }
    }
}

}  // namespace
