/*
 * Takes the module player from the file to the bytes sent to the device: load results and memory
 * use, the mixer's arithmetic, the timer routine, starting and fading music, and pitch. The tests
 * act as the hardware timer by calling the current timer routine themselves, once for each sample
 * period, and then read the global player, sequencer and voice state. Only one module can be
 * loaded at a time, so a test that loads again stops the player first unless the refusal is what
 * it checks.
 */
#include "module_fixture.h"

#include "platform/soundhw.h"

namespace {

// The smallest module that sounds: a single note in the first row of channel 0, playing instrument
// 1, which is Instruments[0].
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
    // The PC timer's 1193182 Hz divided by 13000 is 91.8, cut to 91. The true rate is therefore
    // about 13112 Hz, which is why later tests use 13112 calls as one second.
    EXPECT_EQ(ModulePlayer.Divisor, 91);
    EXPECT_EQ(ModulePlayer.StepConstant, 69888u);
    EXPECT_EQ(ModulePlayer.SamplesPerTick, 254);
    EXPECT_EQ(ModulePlayer.SamplesPerClockTick, 714);
    EXPECT_EQ(TimerChannel0Count(), 91u);
    // The step is a whole-number division, 69888 / 428 = 163, in 256ths of a byte: about 0.64
    // bytes of the sample for each output sample. Period 0 has to give 0 instead of dividing by
    // zero.
    EXPECT_EQ(StepFor(428), 69888 / 428);
    EXPECT_EQ(StepFor(0), 0);
}

TEST_F(PlayerTest, MissingFileGivesOne)
{
    EXPECT_EQ(LoadAndPlay("absent.mod", 0, 0, 13000, 1), PlayerFileError);
    // A failed load must leave this false, since a true value would make the next load fail as
    // busy.
    EXPECT_FALSE(ModulePlayer.Loaded);
}

TEST_F(PlayerTest, LastReadMayBeExactlyFourShort)
{
    // A read that comes up exactly four bytes short is accepted, while three or five short is a
    // file error. Instrument 1 is the only one with data, so the bytes cut from the end belong to
    // the read of its sample.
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
    // The four-byte allowance lets the header through. The pattern read then finds nothing at all,
    // which is far more than four bytes short.
    bytes.resize(ModuleHeaderBytes - 4);
    WriteBytes("header.mod", bytes);
    EXPECT_EQ(LoadAndPlay("header.mod", 0, 0, 13000, 1), PlayerFileError);
}

TEST_F(PlayerTest, SecondLoadGivesTwoAndChangesNothing)
{
    ASSERT_EQ(Load(OneSampleModule()), PlayerOk);
    uint8_t* header = ModulePlayer.Header;
    // The arguments differ from those of the first load, so a field overwritten before the refusal
    // would show: a rate of 22000, for example, would turn the divisor 91 into 54.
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
    // In paragraphs of 16 bytes, the first sample needs 188 * 2 + 17 = 393 and the fifth 32 * 2 +
    // 17 = 81. With 133 for header and pattern the whole load takes 607.
    const int64_t sample1 = (3000 / 16 + 1) * 2 + SampleMargin / 16, sample5 = (500 / 16 + 1) * 2 + SampleMargin / 16;
    // Each budget is one paragraph less than the running total at that request, namely 67, 132,
    // 525 and 606, so the earlier requests succeed and exactly this one fails.
    for (int64_t budget : {header - 1, resized - 1, resized + sample1 - 1, resized + sample1 + sample5 - 1}) {
        SetDosMemoryBudget(budget);
        EXPECT_EQ(LoadAndPlay("mem.mod", 0, 0, 13000, 1), PlayerMemoryError) << budget;
        // A single block as large as the budget can be had only if the failed load has given back
        // everything it took.
        void* all = DosAllocate(uint32_t(budget));
        EXPECT_NE(all, nullptr) << "something stayed allocated with budget " << budget;
        DosFree(all);
    }
    // The exact sum must be enough, which also proves that the budgets above were tight and that
    // the loader asks for nothing more.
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
    // Cutting 100 of the 6000 sample bytes lets header and patterns load normally, so the error
    // comes late, when memory is already held.
    bytes.resize(bytes.size() - 100);
    WriteBytes("short.mod", bytes);
    // The module needs 526 paragraphs, so with 2000 the failure cannot be one of memory.
    SetDosMemoryBudget(2000);
    EXPECT_EQ(LoadAndPlay("short.mod", 0, 0, 13000, 1), PlayerFileError);
    void* all = DosAllocate(2000);
    EXPECT_NE(all, nullptr);
    DosFree(all);
}

TEST_F(PlayerTest, SampleMarginIsZero)
{
    FixtureModule m = OneSampleModule(10);
    // The sample is a constant 100, so the first byte of the margin is also the first that may be
    // 0. The zeros make a read just past the sample's end give silence.
    m.Instruments[0].Data.assign(20, 100);
    ASSERT_EQ(Load(m), PlayerOk);
    ASSERT_EQ(ModulePlayer.SampleBytes[0], 20u);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(ModulePlayer.Samples[0][i], 100);
    for (int i = 20; i < 20 + SampleMargin; ++i) ASSERT_EQ(ModulePlayer.Samples[0][i], 0) << i;
}

TEST_F(PlayerTest, MixerStepsInEightEightFixedPoint)
{
    int8_t data[64 + SampleMargin] = {};
    // Each byte equals its own index, so the value returned is the position that was read.
    for (int i = 0; i < 64; ++i) data[i] = int8_t(i);
    MixVoice v;
    v.Sample = data;
    v.SampleBytes = 64;
    v.End = 60;
    // The step is added before the byte is read: the positions are 1.5, 3, 4.5 and 6, and their
    // whole parts give 1, 3, 4 and 6.
    v.Step = 0x0180;   // 1.5 bytes a sample
    std::vector<int> got;
    for (int i = 0; i < 4; ++i) got.push_back(MixVoiceSample(v));
    EXPECT_EQ(got, (std::vector<int>{1, 3, 4, 6}));
    v.Position = 0;
    v.Fraction = 0xF0;
    // F0h + 20h = 110h, so 10h stays in the fraction and 1 carries into the position.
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
    // Position 9 lies past End 8, so the voice goes to LoopStart 4, steps to 5 and reads 10 + 5 =
    // 15.
    v.Position = 9;
    v.End = 8;
    v.LoopStart = 4;
    v.LoopEnd = 20;
    v.Step = 0x0100;
    // Past its end: back to the loop start (fraction kept), then the step.
    EXPECT_EQ(MixVoiceSample(v), 15);
    // After the first pass the loop's end takes over as the end of the voice.
    EXPECT_EQ(v.End, 20u);
    // In the loop the position wraps by the loop's length, its overshoot kept.
    v.LoopLength = 17;
    // The position 19.5 plus a step of 2.5 is 22, past the end at 20; less the loop length of 17
    // that leaves 5. The length is 17 because both bytes 4 and 20 belong to the loop.
    v.Position = 19;
    v.Step = 0x0280;
    v.Fraction = 0x80;
    EXPECT_EQ(MixVoiceSample(v), 10 + 22 - 17);
    EXPECT_EQ(v.Position, 5u);
    EXPECT_EQ(v.Fraction, 0u);
    // A LoopEnd of 0 means that the sample does not repeat, so a voice past its end returns 0 and
    // is not moved.
    v.LoopEnd = 0;
    v.Position = 21;
    EXPECT_EQ(MixVoiceSample(v), 0);
    EXPECT_EQ(v.Position, 21u);   // stays silent, never reads on
    // A voice that was never given a sample must give 0 without reading through its null pointer.
    MixVoice none;
    EXPECT_EQ(MixVoiceSample(none), 0);
}

TEST_F(PlayerTest, MonoAndStereoSums)
{
    // The arrays are static because the global voices still point to them after the test body has
    // returned.
    static int8_t data[4][8 + SampleMargin];
    const int8_t values[4] = {-1, 100, -128, 127};
    const uint8_t volumes[4] = {63, 32, 63, 10};
    for (int c = 0; c < 4; ++c) {
        // A constant sample makes the result independent of the position, so the mono mix can run
        // first and move the voices without upsetting the stereo check.
        for (int i = 0; i < 8; ++i) data[c][i] = values[c];
        MixVoices[c] = MixVoice{};
        MixVoices[c].Sample = data[c];
        MixVoices[c].SampleBytes = 8;
        MixVoices[c].End = 7;
        MixVoices[c].Step = 0x0100;
        MixVoices[c].EffectiveVolume = volumes[c];
    }
    // Each voice is rounded down, not towards zero, before the sum: -1 * 63 / 256 counts as -1.
    // The mono total is -1 + 12 - 32 + 4 = -17, where rounding the sum once would give a different
    // value.
    auto part = [&](int c, int scale) { return int(std::floor(values[c] * volumes[c] * scale / 256.0)); };
    EXPECT_EQ(MixMono(), part(0, 1) + part(1, 1) + part(2, 1) + part(3, 1));
    int8_t l, r;
    MixStereo(l, r);
    // Voices 0 and 3 go left, 1 and 2 go right. With two voices a side instead of four, each may
    // count double: left is -1 + 9 = 8 and right is 25 - 63 = -38.
    EXPECT_EQ(l, part(0, 2) + part(3, 2));
    EXPECT_EQ(r, part(1, 2) + part(2, 2));
}

// The system clock's sample skips the tick countdown; the next sample runs the tick.
TEST_F(PlayerTest, ClockCountdownComesBeforeTheTick)
{
    ASSERT_EQ(Load(OneSampleModule()), PlayerOk);
    TimerRoutine routine = CurrentTimerRoutine();
    ASSERT_NE(routine, nullptr);
    // Both countdowns are set to run out on the same call, which forces the routine to choose
    // between the clock and the tick.
    ModulePlayer.ClockCountdown = 1;
    ModulePlayer.TickCountdown = 1;
    uint32_t ticks = SystemTimerTicks();
    RecordPortWrites(true);
    routine();
    EXPECT_EQ(SystemTimerTicks(), ticks + 1);
    EXPECT_EQ(ModulePlayer.ClockCountdown, 714);
    EXPECT_EQ(ModulePlayer.TickCountdown, 1);
    EXPECT_EQ(Sequencer.Tick, 0);
    // On this sample the system's clock handler acknowledges the interrupt, so the routine must
    // not do it as well.
    for (const PortWrite& w : RecordedPortWrites()) EXPECT_NE(w.Port, 0x20) << "acknowledged twice";
    RecordPortWrites(true);
    routine();
    EXPECT_EQ(SystemTimerTicks(), ticks + 1);
    EXPECT_EQ(ModulePlayer.TickCountdown, 254);
    EXPECT_EQ(Sequencer.Tick, 1);
    // An ordinary sample makes two writes: the converter's byte, then the acknowledgement.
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
        // A tick changes the counter either by adding one or by going back to 0 at a new row, so
        // comparing it before and after finds both.
        if (Sequencer.Tick != before) ++ticks;
    }
    // Over these calls the clock gets 18 samples. The remaining 13094 divided by 254 give 51 whole
    // ticks.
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
    // Interrupts are masked at port 21h before the timer is touched and released last, so none can
    // arrive while the divisor is half written. Channel 0 gets 91 as low and high byte; channel 2
    // and port 61h are then set up for the speaker.
    EXPECT_EQ(start, (std::vector<std::pair<int, int>>{
        {0x21, 0xFF}, {0x43, 0x34}, {0x40, 91}, {0x40, 0}, {0x43, 0x90}, {0x61, 0x03}, {0x21, 0x00}}));
    RecordPortWrites(true);
    StopPlayer();
    std::vector<std::pair<int, int>> stop;
    for (const PortWrite& w : RecordedPortWrites()) stop.push_back({w.Port, w.Value});
    // Again everything happens between masking and unmasking. A count of 0 means 65536, the PC's
    // normal clock rate, and channel 2 goes back to a square wave with the count 0533h.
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
    // The effective volume is worked out while a row is played, so the first row has to be read
    // before there is one to check.
    NextRow();
    EXPECT_EQ(MixVoices[0].EffectiveVolume, 64 * 255 / 256);
    // The new channel volume is stored at once, but the mixer goes on using the value it already
    // has.
    SetChannelVolumes(0, 0, 0, 0);
    EXPECT_EQ(Voices[0].ChannelVolume, 0);
    EXPECT_EQ(MixVoices[0].EffectiveVolume, 63);   // the held note sounds on
}

TEST_F(PlayerTest, PlayMusicAndFallback)
{
    // This sample alone needs 2519 paragraphs, against 164 for the whole small module, so the
    // budget of 1000 below separates the two.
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
    // When the piece asked for does not fit in memory, the one with the next message number is
    // played and recorded as current.
    PlayMusic(130);
    EXPECT_EQ(CurrentMusic, 131);
    EXPECT_TRUE(ModulePlayer.Loaded);

    SetDosMemoryBudget(-1);
    ModulePlayer.Loaded = true;
    CurrentMusic = 0;                 // a module the reader did not start itself
    // A load is refused while another module is in memory, so PlayMusic has to stop the old one
    // even though CurrentMusic says that nothing is playing.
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
    // With 1 the fade lowers the volume in 16 steps of 20 ms, 0.32 s of virtual time. With 0 it
    // must not wait at all, hence the exact comparison below.
    EXPECT_NEAR(VirtualSeconds() - before, 16 * 0.020, 1e-6);
    PlayMusic(130);
    before = VirtualSeconds();
    FadeOutMusic(0);
    EXPECT_EQ(VirtualSeconds(), before);
    EXPECT_EQ(CurrentMusic, 0);
}

}  // namespace

namespace {

// The converter's level after each of count calls of the timer routine, less 128.
std::vector<int> RenderConverter(int count)
{
    // A module has to be loaded first, because without one there is no routine to call.
    TimerRoutine routine = CurrentTimerRoutine();
    std::vector<int> out;
    for (int i = 0; i < count; ++i) {
        routine();
        out.push_back(CurrentDeviceLevels().Lpt1 - 128);
    }
    return out;
}

// The frequency of a steady tone from its rising zero crossings, in cycles per sample.
double CyclesPerSample(const std::vector<int>& v, int from)
{
    // A negative value marks that no crossing has been found yet.
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < v.size(); ++i) {
        // Falling crossings are passed over, so a clean tone counts once a cycle.
        if (!(v[i - 1] < 0 && v[i] >= 0)) continue;
        // A straight line between the two samples places the crossing more finely than one sample:
        // -20 at 10 and 60 at 11 give 10.25.
        double at = double(i - 1) + double(-v[i - 1]) / double(v[i] - v[i - 1]);
        if (first < 0) first = at;
        last = at;
        ++crossings;
    }
    // The distance from first to last crossing spans one cycle fewer than there are crossings.
    // Fewer than two give 0, which the caller's logarithm turns into an infinite error, so silence
    // fails the test.
    return crossings < 2 ? 0 : (crossings - 1) / (last - first);
}

}  // namespace

// One cycle of a sine as the whole looping sample: the tone is the step's bytes a sample over
// the loop's bytes, whatever the loop's length.
TEST_F(PlayerTest, SinePitchDoesNotDependOnTheLoopLength)
{
    for (int bytes : {32, 64, 256, 1024}) {
        SCOPED_TRACE(bytes);
        ResetModulePlayer();
        ResetSequencer();
        FixtureModule m;
        FixtureInstrument& sine = m.Instruments[0];
        sine.Length = uint16_t(bytes / 2);
        sine.RepeatStart = 0;
        sine.RepeatLength = uint16_t(bytes / 2);
        for (int i = 0; i < bytes; ++i) sine.Data.push_back(int8_t(std::lround(127 * std::sin(2 * M_PI * i / bytes))));
        m.Note(0, 0, 0, 428, 1, 0, 0);
        ASSERT_EQ(Load(m, 4), PlayerOk);
        std::vector<int> out = RenderConverter(5 * 13112);
        // The step of 163 is 0.637 bytes a sample; for a loop of 32 bytes that makes 0.0199 cycles
        // a sample, about 50 samples to a cycle.
        double expected = StepFor(428) / 256.0 / bytes;
        // Measuring begins after 2622 samples, a fifth of a second, to leave out the start. An
        // octave is 1200 cents, so the limit of one cent is a very small difference in pitch.
        double cents = 1200 * std::log2(CyclesPerSample(out, 13112 / 5) / expected);
        EXPECT_LT(std::abs(cents), 1.0) << "cents off: " << cents;
        StopPlayer();
    }
}

// The runs between events give the bytes the per-sample routine gives, tick for tick, and
// leave the ports, the clock and the acknowledgements as it does.
TEST_F(PlayerTest, RunsMatchThePerSampleRoutine)
{
    FixtureModule m;
    // The first instrument loops and the second plays once, so runs have to end correctly at both
    // kinds of sample end.
    m.Instruments[0] = {300, 0, 50, 20, 100, {}};
    m.Instruments[1] = {40, 3, 64, 0, 1, {}};
    for (int i = 0; i < 80; ++i) m.Instruments[1].Data.push_back(int8_t(i * 37));
    // In the usual module numbering these notes bring vibrato, volume slide, arpeggio, sample
    // offset, tempo, tone slide, note delay and speed. Pitch, volume and tick timing therefore
    // change in the middle of the comparison.
    m.Note(0, 0, 0, 428, 1, 0x4, 0x46);
    m.Note(0, 0, 1, 300, 2, 0xA, 0x02);
    m.Note(0, 0, 2, 214, 1, 0x0, 0x47);
    m.Note(0, 0, 3, 856, 2, 0x9, 0x01);
    m.Note(0, 1, 0, 0, 0, 0xF, 0x7D);
    m.Note(0, 2, 1, 500, 1, 0x3, 0x08);
    m.Note(0, 3, 3, 320, 1, 0xE, 0xD2);
    m.Note(0, 4, 2, 0, 0, 0xF, 0x03);
    const int periods = 40000;
    // These rows cover six different output methods, each of them present on the virtual PC.
    for (uint16_t device : {0, 1, 4, 5, 7, 11}) {
        SCOPED_TRACE(device);
        std::vector<uint8_t> perSample, runs;
        std::vector<int> tickAt[2];
        uint32_t clock[2], acks[2];
        DeviceLevels levels[2];
        for (int way = 0; way < 2; ++way) {
            // Both ways start from the same reset state; anything left over from the first would
            // look like a difference between them.
            ResetModulePlayer();
            ResetSequencer();
            ResetPorts();
            WriteBytes("runs.mod", m.Bytes());
            DetectDevices();
            SetChannelVolumes(255, 255, 255, 255);
            ASSERT_EQ(LoadAndPlay("runs.mod", 0, 0, 13000, device), PlayerOk);
            uint8_t type = DeviceTable[ModulePlayer.Device].Output;
            // Stereo devices give two bytes a period, left then right, and every offset into the
            // buffers below is scaled by this.
            int width = MixesStereo(type) ? 2 : 1;
            uint32_t clock0 = SystemTimerTicks(), acks0 = SoundHardware.EndOfInterrupts;
            if (way == 0) {
                TimerRoutine routine = CurrentTimerRoutine();
                for (int i = 0; i < periods; ++i) {
                    // The row count is watched as well, because a song at one tick a row would
                    // leave the tick counter at 0.
                    uint32_t rows = Sequencer.RowsRead;
                    uint8_t tick = Sequencer.Tick;
                    RecordPortWrites(true);
                    routine();
                    if (Sequencer.Tick != tick || Sequencer.RowsRead != rows) tickAt[0].push_back(i);
                    // The last sample port written and what it got, as the device received it.
                    std::vector<uint8_t> got;
                    for (const PortWrite& w : RecordedPortWrites())
                        if (w.Port == 0x42 || w.Port == OutputPorts.Port || (w.Port == OutputPorts.Port2 && w.Port != 0) ||
                            (type == OutputSoundBlaster && w.Port == OutputPorts.Port + 0x0C))
                            got.push_back(w.Value);
                    RecordPortWrites(false);
                    ASSERT_GE(int(got.size()), width);
                    // Taking the last bytes drops the Sound Blaster's 10h command, which goes to
                    // the same port just before the sample.
                    perSample.insert(perSample.end(), got.end() - width, got.end());
                }
            } else {
                runs.resize(size_t(periods) * width);
                int done = 0;
                while (done < periods) {
                    bool ticked = false;
                    // A call may stop early at an event and returns how many periods it produced,
                    // so the loop asks again for the rest.
                    done += int(RenderPeriods(runs.data() + width * done, uint32_t(periods - done), ticked));
                    // A tick belongs to the last period of the run, whose index is one less than
                    // the total so far. This matches the index noted in the per-sample loop.
                    if (ticked) tickAt[1].push_back(done - 1);
                }
            }
            clock[way] = SystemTimerTicks() - clock0;
            acks[way] = SoundHardware.EndOfInterrupts - acks0;
            // The levels are taken before the player stops, so they show the state after the last
            // rendered period.
            levels[way] = CurrentDeviceLevels();
            StopPlayer();
        }
        EXPECT_EQ(runs, perSample);
        EXPECT_EQ(tickAt[1], tickAt[0]);
        EXPECT_EQ(clock[1], clock[0]);
        EXPECT_EQ(acks[1], acks[0]);
        EXPECT_EQ(levels[1].Lpt1, levels[0].Lpt1);
        EXPECT_EQ(levels[1].Lpt2, levels[0].Lpt2);
        EXPECT_EQ(levels[1].Blaster, levels[0].Blaster);
        EXPECT_EQ(levels[1].SpeakerCount, levels[0].SpeakerCount);
    }
}

// A song whose first note names no instrument after another song has stopped: the voice
// has no sample (the last song's samples are freed), so it plays silence.
TEST_F(PlayerTest, NoteWithoutInstrumentNeverPlaysTheLastSongsFreedSample)
{
    ASSERT_EQ(Load(OneSampleModule()), PlayerOk);
    NextRow();
    ASSERT_NE(Voices[0].Sample, nullptr);
    StopPlayer();
    EXPECT_EQ(Voices[0].Sample, nullptr);
    FixtureModule next = OneSampleModule();
    // This replaces the note the helper put in the same cell, keeping the period but naming
    // instrument 0, which means none.
    next.Note(0, 0, 0, 428, 0, 0, 0);   // a period, no instrument
    ASSERT_EQ(Load(next), PlayerOk);
    NextRow();
    EXPECT_EQ(Voices[0].Sample, nullptr);
    // The mixer's copy has to be empty as well, since that is the pointer it would read through.
    EXPECT_EQ(MixVoices[0].Sample, nullptr);
}
