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
    EXPECT_EQ(InPort(0x22E) & 0x80, 0);
    OutPort(0x226, 1);
    OutPort(0x226, 0);
    EXPECT_NE(InPort(0x22E) & 0x80, 0);
    EXPECT_EQ(InPort(0x22A), 0xAA);
    EXPECT_EQ(InPort(0x22C) & 0x80, 0);
    EXPECT_EQ(InPort(0x23C), 0xFF);   // nothing at 230h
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
    EXPECT_EQ((a ^ b) & 0x09, 0x09);
}

TEST_F(SoundHardwareTest, HeadlessTimeRunsTheRoutineOncePerPeriod)
{
    static int calls;
    calls = 0;
    SetTimerRoutine([] { ++calls; });
    OutPort(0x43, 0x34);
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
    Port.AudioOut = path;
    Port.Headless = true;
    StartSoundHardware();
    Sound(440);
    AdvanceSoundHardware(0.5);
    NoSound();
    AdvanceSoundHardware(0.5);
    StopSoundHardware();
    Port.AudioOut.clear();
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> wav((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(wav.size(), 44u + 44100 * 4);
    auto sample = [&](size_t frame) { return int16_t(wav[44 + 4 * frame] | wav[45 + 4 * frame] << 8); };
    int crossings = 0, loudAfter = 0;
    for (size_t f = 1; f < 22050; ++f) crossings += (sample(f) > 0) != (sample(f - 1) > 0);
    for (size_t f = 23000; f < 44100; ++f) loudAfter += std::abs(sample(f)) > 300;
    EXPECT_NEAR(crossings, 440, 10);   // two crossings a cycle over half a second
    EXPECT_EQ(loudAfter, 0);
}

}  // namespace
