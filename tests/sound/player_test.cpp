#include "module_fixture.h"

namespace {

FixtureModule OneSampleModule(uint16_t words = 100)
{
    FixtureModule m;
    m.Instruments[0].Length = words;
    m.Note(0, 0, 0, 428, 1, 0, 0);
    return m;
}

using PlayerTest = SoundTest;

TEST_F(PlayerTest, TimingValuesAt13000Hz)
{
    ASSERT_EQ(Load(OneSampleModule()), PlayerOk);
    EXPECT_EQ(ModulePlayer.Divisor, 91);
    EXPECT_EQ(ModulePlayer.StepConstant, 69888u);
    EXPECT_EQ(ModulePlayer.SamplesPerTick, 254);
    EXPECT_EQ(ModulePlayer.SamplesPerClockTick, 714);
    EXPECT_EQ(TimerChannel0Count(), 91u);
    EXPECT_EQ(StepFor(428), 69888 / 428);
    EXPECT_EQ(StepFor(0), 0);
}

TEST_F(PlayerTest, MissingFileGivesOne)
{
    EXPECT_EQ(LoadAndPlay("absent.mod", 0, 0, 13000, 1), PlayerFileError);
    EXPECT_FALSE(ModulePlayer.Loaded);
}

TEST_F(PlayerTest, LastReadMayBeExactlyFourShort)
{
    struct Case { int cut; uint16_t result; };
    for (Case c : {Case{0, PlayerOk}, Case{4, PlayerOk}, Case{3, PlayerFileError}, Case{5, PlayerFileError}}) {
        std::vector<uint8_t> bytes = OneSampleModule().Bytes();
        bytes.resize(bytes.size() - c.cut);
        WriteBytes("cut.mod", bytes);
        DetectDevices();
        EXPECT_EQ(LoadAndPlay("cut.mod", 0, 0, 13000, 1), c.result) << "cut " << c.cut;
        EXPECT_EQ(ModulePlayer.Loaded, c.result == PlayerOk);
        StopPlayer();
    }
}

TEST_F(PlayerTest, HeaderFourShortPassesButPatternsThenFail)
{
    std::vector<uint8_t> bytes = OneSampleModule().Bytes();
    bytes.resize(ModuleHeaderBytes - 4);
    WriteBytes("header.mod", bytes);
    EXPECT_EQ(LoadAndPlay("header.mod", 0, 0, 13000, 1), PlayerFileError);
}

TEST_F(PlayerTest, SecondLoadGivesTwoAndChangesNothing)
{
    ASSERT_EQ(Load(OneSampleModule()), PlayerOk);
    uint8_t* header = ModulePlayer.Header;
    EXPECT_EQ(LoadAndPlay("test.mod", 4, 1, 22000, 0), PlayerBusy);
    EXPECT_EQ(ModulePlayer.Header, header);
    EXPECT_EQ(ModulePlayer.PlayMode, 0);
    EXPECT_EQ(ModulePlayer.NoVolumeSlide, 0);
    EXPECT_EQ(ModulePlayer.Divisor, 91);
}

// Every memory request in turn is made to fail; each gives 4 and leaves the whole budget free.
TEST_F(PlayerTest, MemoryFailuresGiveFourAndFreeEverything)
{
    FixtureModule m = OneSampleModule(3000);
    m.Instruments[4].Length = 500;
    WriteBytes("mem.mod", m.Bytes());
    DetectDevices();
    // Paragraphs: header 68, resized to 68 + 65 for one pattern, samples (3000/16+1)*2 + 17
    // and (500/16+1)*2 + 17.
    const int64_t header = 68, resized = 68 + 1024 / 16 + 1;
    const int64_t sample1 = (3000 / 16 + 1) * 2 + SampleMargin / 16, sample5 = (500 / 16 + 1) * 2 + SampleMargin / 16;
    for (int64_t budget : {header - 1, resized - 1, resized + sample1 - 1, resized + sample1 + sample5 - 1}) {
        SetDosMemoryBudget(budget);
        EXPECT_EQ(LoadAndPlay("mem.mod", 0, 0, 13000, 1), PlayerMemoryError) << budget;
        void* all = DosAllocate(uint32_t(budget));
        EXPECT_NE(all, nullptr) << "something stayed allocated with budget " << budget;
        DosFree(all);
    }
    SetDosMemoryBudget(resized + sample1 + sample5);
    EXPECT_EQ(LoadAndPlay("mem.mod", 0, 0, 13000, 1), PlayerOk);
    StopPlayer();
    void* all = DosAllocate(uint32_t(resized + sample1 + sample5));
    EXPECT_NE(all, nullptr) << "StopPlayer left blocks allocated";
    DosFree(all);
}

TEST_F(PlayerTest, FileErrorAfterAllocationFreesEverything)
{
    std::vector<uint8_t> bytes = OneSampleModule(3000).Bytes();
    bytes.resize(bytes.size() - 100);
    WriteBytes("short.mod", bytes);
    SetDosMemoryBudget(2000);
    EXPECT_EQ(LoadAndPlay("short.mod", 0, 0, 13000, 1), PlayerFileError);
    void* all = DosAllocate(2000);
    EXPECT_NE(all, nullptr);
    DosFree(all);
}

TEST_F(PlayerTest, SampleMarginIsZero)
{
    FixtureModule m = OneSampleModule(10);
    m.Instruments[0].Data.assign(20, 100);
    ASSERT_EQ(Load(m), PlayerOk);
    ASSERT_EQ(ModulePlayer.SampleBytes[0], 20u);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(ModulePlayer.Samples[0][i], 100);
    for (int i = 20; i < 20 + SampleMargin; ++i) ASSERT_EQ(ModulePlayer.Samples[0][i], 0) << i;
}

TEST_F(PlayerTest, MixerStepsInEightEightFixedPoint)
{
    int8_t data[64 + SampleMargin] = {};
    for (int i = 0; i < 64; ++i) data[i] = int8_t(i);
    MixVoice v;
    v.Sample = data;
    v.SampleBytes = 64;
    v.End = 60;
    v.Step = 0x0180;   // 1.5 bytes a sample
    std::vector<int> got;
    for (int i = 0; i < 4; ++i) got.push_back(MixVoiceSample(v));
    EXPECT_EQ(got, (std::vector<int>{1, 3, 4, 6}));
    v.Position = 0;
    v.Fraction = 0xF0;
    v.Step = 0x0020;   // the fraction carries into the position
    EXPECT_EQ(MixVoiceSample(v), 1);
    EXPECT_EQ(v.Fraction, 0x10);
}

TEST_F(PlayerTest, MixerLoopsAndFallsSilent)
{
    int8_t data[32 + SampleMargin] = {};
    for (int i = 0; i < 32; ++i) data[i] = int8_t(10 + i);
    MixVoice v;
    v.Sample = data;
    v.SampleBytes = 32;
    v.Position = 9;
    v.End = 8;
    v.LoopStart = 4;
    v.LoopEnd = 20;
    v.Step = 0x0100;
    // Past its end: back to the loop start (fraction kept), then the step.
    EXPECT_EQ(MixVoiceSample(v), 15);
    EXPECT_EQ(v.End, 20u);
    v.LoopEnd = 0;
    v.Position = 21;
    EXPECT_EQ(MixVoiceSample(v), 0);
    EXPECT_EQ(v.Position, 21u);   // stays silent, never reads on
    MixVoice none;
    EXPECT_EQ(MixVoiceSample(none), 0);
}

TEST_F(PlayerTest, MonoAndStereoSums)
{
    static int8_t data[4][8 + SampleMargin];
    const int8_t values[4] = {-1, 100, -128, 127};
    const uint8_t volumes[4] = {63, 32, 63, 10};
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 8; ++i) data[c][i] = values[c];
        MixVoices[c] = MixVoice{};
        MixVoices[c].Sample = data[c];
        MixVoices[c].SampleBytes = 8;
        MixVoices[c].End = 7;
        MixVoices[c].Step = 0x0100;
        MixVoices[c].EffectiveVolume = volumes[c];
    }
    auto part = [&](int c, int scale) { return int(std::floor(values[c] * volumes[c] * scale / 256.0)); };
    EXPECT_EQ(MixMono(), part(0, 1) + part(1, 1) + part(2, 1) + part(3, 1));
    int8_t l, r;
    MixStereo(l, r);
    EXPECT_EQ(l, part(0, 2) + part(3, 2));
    EXPECT_EQ(r, part(1, 2) + part(2, 2));
}

// The system clock's sample skips the tick countdown; the next sample runs the tick.
TEST_F(PlayerTest, ClockCountdownComesBeforeTheTick)
{
    ASSERT_EQ(Load(OneSampleModule()), PlayerOk);
    TimerRoutine routine = CurrentTimerRoutine();
    ASSERT_NE(routine, nullptr);
    ModulePlayer.ClockCountdown = 1;
    ModulePlayer.TickCountdown = 1;
    uint32_t ticks = SystemTimerTicks();
    RecordPortWrites(true);
    routine();
    EXPECT_EQ(SystemTimerTicks(), ticks + 1);
    EXPECT_EQ(ModulePlayer.ClockCountdown, 714);
    EXPECT_EQ(ModulePlayer.TickCountdown, 1);
    EXPECT_EQ(Sequencer.Tick, 0);
    for (const PortWrite& w : RecordedPortWrites()) EXPECT_NE(w.Port, 0x20) << "acknowledged twice";
    RecordPortWrites(true);
    routine();
    EXPECT_EQ(SystemTimerTicks(), ticks + 1);
    EXPECT_EQ(ModulePlayer.TickCountdown, 254);
    EXPECT_EQ(Sequencer.Tick, 1);
    ASSERT_EQ(RecordedPortWrites().size(), 2u);
    EXPECT_EQ(RecordedPortWrites()[1].Port, 0x20);
    EXPECT_EQ(RecordedPortWrites()[1].Value, 0x20);
}

TEST_F(PlayerTest, TicksAndClockOverOneSecond)
{
    ASSERT_EQ(Load(OneSampleModule()), PlayerOk);
    TimerRoutine routine = CurrentTimerRoutine();
    uint32_t clock = SystemTimerTicks();
    int ticks = 0;
    for (int i = 0; i < 13112; ++i) {
        uint8_t before = Sequencer.Tick;
        routine();
        if (Sequencer.Tick != before) ++ticks;
    }
    EXPECT_EQ(SystemTimerTicks() - clock, 13112u / 714);
    // Samples handed to the clock do not count down the tick.
    EXPECT_EQ(ticks, int((13112 - 13112 / 714) / 254));
}

TEST_F(PlayerTest, StartAndStopProgramTheTimer)
{
    WriteBytes("test.mod", OneSampleModule().Bytes());
    DetectDevices();
    RecordPortWrites(true);
    ASSERT_EQ(LoadAndPlay("test.mod", 0, 0, 13000, 1), PlayerOk);
    std::vector<std::pair<int, int>> start;
    for (const PortWrite& w : RecordedPortWrites()) start.push_back({w.Port, w.Value});
    EXPECT_EQ(start, (std::vector<std::pair<int, int>>{
        {0x21, 0xFF}, {0x43, 0x34}, {0x40, 91}, {0x40, 0}, {0x43, 0x90}, {0x61, 0x03}, {0x21, 0x00}}));
    RecordPortWrites(true);
    StopPlayer();
    std::vector<std::pair<int, int>> stop;
    for (const PortWrite& w : RecordedPortWrites()) stop.push_back({w.Port, w.Value});
    EXPECT_EQ(stop, (std::vector<std::pair<int, int>>{
        {0x21, 0xFF}, {0x61, 0x00}, {0x43, 0x34}, {0x40, 0}, {0x40, 0}, {0x43, 0xB6}, {0x42, 0x33}, {0x42, 0x05}, {0x21, 0x00}}));
    EXPECT_EQ(CurrentTimerRoutine(), nullptr);
    EXPECT_EQ(TimerChannel0Count(), 65536u);
    EXPECT_FALSE(ModulePlayer.Loaded);
    EXPECT_TRUE(ModulePlayer.Stopped);
    EXPECT_EQ(ModulePlayer.Header, nullptr);
}

TEST_F(PlayerTest, ChannelVolumesReachTheOutputOnlyWhenRecomputed)
{
    ASSERT_EQ(Load(OneSampleModule()), PlayerOk);
    NextRow();
    EXPECT_EQ(MixVoices[0].EffectiveVolume, 64 * 255 / 256);
    SetChannelVolumes(0, 0, 0, 0);
    EXPECT_EQ(Voices[0].ChannelVolume, 0);
    EXPECT_EQ(MixVoices[0].EffectiveVolume, 63);   // the held note sounds on
}

TEST_F(PlayerTest, PlayMusicAndFallback)
{
    FixtureModule big = OneSampleModule(20000);
    FixtureModule small = OneSampleModule(100);
    WriteBytes("big.mod", big.Bytes());
    WriteBytes("small.mod", small.Bytes());
    UseCatalogue({{130, "big.mod"}, {131, "small.mod"}, {132, "../x.mod"}});
    DetectDevices();

    PlayMusic(130);   // no device chosen: nothing at all
    EXPECT_EQ(CurrentMusic, 0);
    EXPECT_FALSE(ModulePlayer.Loaded);

    DeviceNumber = 1;
    SetDosMemoryBudget(1000);   // too little for the big module, enough for the small one
    PlayMusic(130);
    EXPECT_EQ(CurrentMusic, 131);
    EXPECT_TRUE(ModulePlayer.Loaded);

    SetDosMemoryBudget(-1);
    ModulePlayer.Loaded = true;
    CurrentMusic = 0;                 // a module the reader did not start itself
    PlayMusic(130);
    EXPECT_EQ(CurrentMusic, 130);

    FadeOutMusic(1);
    EXPECT_EQ(CurrentMusic, 0);
    EXPECT_FALSE(ModulePlayer.Loaded);
    EXPECT_EQ(Voices[0].ChannelVolume, 0);

    PlayMusic(132);   // a name that leaves the issue directory is never opened
    EXPECT_EQ(CurrentMusic, 0);
}

TEST_F(PlayerTest, FadeOutSteps)
{
    WriteBytes("small.mod", OneSampleModule().Bytes());
    UseCatalogue({{130, "small.mod"}});
    DetectDevices();
    DeviceNumber = 1;
    PlayMusic(130);
    ASSERT_EQ(CurrentMusic, 130);
    double before = VirtualSeconds();
    FadeOutMusic(1);
    EXPECT_NEAR(VirtualSeconds() - before, 16 * 0.020, 1e-6);
    PlayMusic(130);
    before = VirtualSeconds();
    FadeOutMusic(0);
    EXPECT_EQ(VirtualSeconds(), before);
    EXPECT_EQ(CurrentMusic, 0);
}

}  // namespace
