/*
 * Drives the PC's sound hardware as a DOS program would, through port reads and writes, and looks
 * for the effect in the device levels, the timer count or a recorded WAV file. Time is moved on by
 * AdvanceSoundHardware, so a recording has a known length. The recording tests set Host.AudioOut
 * before StartSoundHardware, read the file after StopSoundHardware and clear Host.AudioOut in
 * between, since that setting outlives the test.
 */
#include "module_fixture.h"

#include "platform/host.h"
#include "platform/textscreen.h"

namespace {

using SoundHardwareTest = SoundTest;

TEST_F(SoundHardwareTest, BiosListsTwoParallelPorts)
{
    EXPECT_EQ(BiosDataWord(8), 0x378);
    EXPECT_EQ(BiosDataWord(10), 0x278);
    EXPECT_EQ(BiosDataWord(12), 0);
}

TEST_F(SoundHardwareTest, TimerCountsInTheirByteOrder)
{
    // 0x34 selects channel 0 with its count written low byte first, then high. Until the high byte
    // arrives the earlier count, 65536, holds.
    OutPort(0x43, 0x34);
    OutPort(0x40, 0x5B);
    EXPECT_EQ(TimerChannel0Count(), 65536u);   // only half a count so far
    OutPort(0x40, 0x01);
    EXPECT_EQ(TimerChannel0Count(), 0x015Bu);
    OutPort(0x43, 0x00);                        // latch channel 0
    EXPECT_EQ(InPort(0x40), 0x5B);
    EXPECT_EQ(InPort(0x40), 0x01);
}

TEST_F(SoundHardwareTest, SoundBlasterAnswersItsReset)
{
    // Bit 7 of 22Eh says whether a byte is waiting. Raising and dropping 226h resets the card,
    // which answers 0xAA at 22Ah; bit 7 of 22Ch clear means that it takes a command.
    EXPECT_EQ(InPort(0x22E) & 0x80, 0);
    OutPort(0x226, 1);
    OutPort(0x226, 0);
    EXPECT_NE(InPort(0x22E) & 0x80, 0);
    EXPECT_EQ(InPort(0x22A), 0xAA);
    EXPECT_EQ(InPort(0x22C) & 0x80, 0);
    EXPECT_EQ(InPort(0x23C), 0xFF);   // nothing at 230h
    // 0xD1 turns the speaker on; 0x10 makes the next byte written, 0x9A, the output level.
    OutPort(0x22C, 0xD1);
    OutPort(0x22C, 0x10);
    OutPort(0x22C, 0x9A);
    EXPECT_EQ(CurrentDeviceLevels().Blaster, 0x9A);
    EXPECT_TRUE(CurrentDeviceLevels().BlasterSpeaker);
}

TEST_F(SoundHardwareTest, NoLoopBackOnTheParallelPorts)
{
    for (uint16_t base : {0x378, 0x278}) {
        OutPort(base, 0x00);
        uint8_t low = InPort(base + 1);
        OutPort(base, 0xFF);
        EXPECT_EQ(InPort(base + 1), low);
        EXPECT_EQ(InPort(base), 0xFF);
    }
}

TEST_F(SoundHardwareTest, RetraceBitsComeAndGo)
{
    uint8_t a = InPort(0x3DA), b = InPort(0x3DA);
    // Bits 0 and 3 must both flip between two reads in a row, so a loop waiting for either edge
    // ends.
    EXPECT_EQ((a ^ b) & 0x09, 0x09);
}

TEST_F(SoundHardwareTest, HeadlessTimeRunsTheRoutineOncePerPeriod)
{
    // Static because a lambda without captures cannot reach a local variable; set to 0 by hand
    // because a static keeps its value if the test is repeated.
    static int calls;
    calls = 0;
    SetTimerRoutine([] { ++calls; });
    OutPort(0x43, 0x34);
    // Low byte 91, then high byte 0: 1193182 / 91 is about 13112 calls in one second.
    OutPort(0x40, 91);
    OutPort(0x40, 0);
    AdvanceSoundHardware(1.0);
    EXPECT_NEAR(calls, 1193182.0 / 91, 2);
    OutPort(0x21, 0x01);   // timer interrupt masked
    int before = calls;
    AdvanceSoundHardware(0.5);
    EXPECT_EQ(calls, before);
    SetTimerRoutine(nullptr);
}

TEST_F(SoundHardwareTest, AudioOutKeepsWhatTheDevicesPlayed)
{
    std::string path = (ScratchDir() / "out.wav").string();
    Host.AudioOut = path;
    Host.Headless = true;
    StartSoundHardware();
    Sound(440);
    AdvanceSoundHardware(0.5);
    NoSound();
    AdvanceSoundHardware(0.5);
    StopSoundHardware();
    Host.AudioOut.clear();
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 44-byte header, then one second of 44100 frames with two 16-bit samples each: 176444 bytes
    // in all. The lambda below reads the first sample of a frame, low byte first.
    ASSERT_EQ(wav.size(), 44u + 44100 * 4);
    auto sample = [&](size_t frame) { return int16_t(wav[44 + 4 * frame] | wav[45 + 4 * frame] << 8); };
    int crossings = 0, loudAfter = 0;
    for (size_t f = 1; f < 22050; ++f) crossings += (sample(f) > 0) != (sample(f - 1) > 0);
    // The tone ends at frame 22050; starting at 23000 leaves about 22 ms for the output to settle.
    for (size_t f = 23000; f < 44100; ++f) loudAfter += std::abs(sample(f)) > 300;
    EXPECT_NEAR(crossings, 440, 10);   // two crossings a cycle over half a second
    EXPECT_EQ(loudAfter, 0);
}

// The player sets the speaker gate for every device; only the speaker's own counts may
// make it sound, so music on a converter starts and stops without a click.
TEST_F(SoundHardwareTest, SpeakerGateAloneMakesNoSound)
{
    struct Case { uint16_t Device; bool Clicks; };
    for (Case c : {Case{1, false}, Case{0, true}}) {
        FixtureModule m;
        m.Instruments[0].Length = 200;
        m.Instruments[0].Data.assign(400, 0);   // plays silence
        m.Note(0, 0, 0, 428, 1, 0, 0);
        WriteBytes("quiet.mod", m.Bytes());
        DetectDevices();
        std::string path = (ScratchDir() / "quiet.wav").string();
        Host.AudioOut = path;
        Host.Headless = true;
        ASSERT_EQ(LoadAndPlay("quiet.mod", 4, 0, 13000, c.Device), PlayerOk);
        StartSoundHardware();
        AdvanceSoundHardware(0.3);
        StopPlayer();
        // Recording goes on after StopPlayer, so a click at the stop would be in the file too.
        AdvanceSoundHardware(0.2);
        StopSoundHardware();
        Host.AudioOut.clear();
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(wav.size(), 44u + 4 * 44100 / 4);
        int loudest = 0;
        for (size_t at = 44; at + 1 < wav.size(); at += 2)
            loudest = std::max(loudest, std::abs(int(int16_t(wav[at] | wav[at + 1] << 8))));
        // The speaker's pulses of silence have a mean of their own: one step at the start.
        if (c.Clicks)
            EXPECT_GT(loudest, 1000) << "device " << c.Device;
        else
            EXPECT_LT(loudest, 50) << "device " << c.Device;
    }
}

// The host audio takes the player's periods in runs: the frames are the same as those made
// calling the routine period by period, and the clock and the ports end the same.
TEST_F(SoundHardwareTest, HostAudioFromRunsMatchesTheRoutine)
{
    FixtureModule m;
    m.Instruments[0] = {300, 0, 50, 20, 100, {}};
    // Vibrato, volume slide and arpeggio keep the sound changing from tick to tick, so the
    // comparison covers more than steady tones.
    m.Note(0, 0, 0, 428, 1, 0x4, 0x46);
    m.Note(0, 0, 1, 300, 1, 0xA, 0x02);
    m.Note(0, 0, 2, 214, 1, 0x0, 0x47);
    m.Note(0, 2, 3, 856, 1, 0x0, 0x00);
    m.Note(0, 3, 0, 0, 0, 0xF, 0x7D);
    WriteBytes("host.mod", m.Bytes());
    struct Case { uint16_t Device, Rate; };
    for (Case c : {Case{1, 13000}, Case{0, 13000}, Case{4, 45000}, Case{5, 22050}, Case{7, 5000}, Case{11, 13000}}) {
        SCOPED_TRACE(c.Device);
        std::vector<uint8_t> wav[2];
        uint32_t clock[2];
        DeviceLevels levels[2];
        for (int way = 0; way < 2; ++way) {
            // Both ways must start from the same player, sequencer and port state, or the
            // recordings could differ for that reason alone.
            ResetModulePlayer();
            ResetSequencer();
            ResetPorts();
            DetectDevices();
            std::string path = (ScratchDir() / "host.wav").string();
            Host.AudioOut = path;
            Host.Headless = true;
            SetChannelVolumes(255, 255, 255, 255);
            ASSERT_EQ(LoadAndPlay("host.mod", 4, 0, c.Rate, c.Device), PlayerOk);
            // An empty TimerRun takes the run away once LoadAndPlay has set up the player; way 0
            // leaves it as it is.
            if (way == 1) SetTimerRun(TimerRun{});   // period by period
            uint32_t clock0 = SystemTimerTicks();
            StartSoundHardware();
            AdvanceSoundHardware(0.7);
            AdvanceSoundHardware(0.45);
            clock[way] = SystemTimerTicks() - clock0;
            levels[way] = CurrentDeviceLevels();
            StopPlayer();
            StopSoundHardware();
            Host.AudioOut.clear();
            std::ifstream in(path, std::ios::binary);
            // Both ways use the same file name, so the bytes are kept here before the second
            // recording replaces them.
            wav[way].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        ASSERT_GT(wav[0].size(), 44u + 4 * 44100);
        EXPECT_TRUE(wav[0] == wav[1]) << "the frames differ";
        EXPECT_EQ(clock[0], clock[1]);
        EXPECT_EQ(levels[0].Lpt1, levels[1].Lpt1);
        EXPECT_EQ(levels[0].Lpt2, levels[1].Lpt2);
        EXPECT_EQ(levels[0].Blaster, levels[1].Blaster);
        EXPECT_EQ(levels[0].SpeakerCount, levels[1].SpeakerCount);
    }
}

}  // namespace
