/*
 * Drives the module player one tick at a time and compares its state with values worked out by
 * hand. A test builds a small module with Note, hands it to Load, then advances with NextRow or
 * RunTick and reads the shared Sequencer, ModulePlayer, Voices and MixVoices. Voices holds the
 * musical state of a channel, such as its period and volume, while MixVoices holds what the mixer
 * plays, so an effect can change the second and leave the first alone. Voice state outlives a
 * Load, which is why the tests that loop over a table of cases call ResetSequencer before each
 * case and StopPlayer after it.
 */
#include "module_fixture.h"

namespace {

using SequencerTest = SoundTest;

// Instrument 1: 1000 words, volume 40, no loop.
FixtureModule BaseModule()
{
    FixtureModule m;
    // Many expected numbers rest on these two values. 1000 words are 2000 bytes, so a sample
    // offset of 512 fits and one of 4096 does not. Volume 40 leaves room for slides that reach
    // neither 0 nor 64.
    m.Instruments[0].Length = 1000;
    m.Instruments[0].Volume = 40;
    return m;
}

// One row with a single note and effect, and what six ticks of it must give. A step is K divided
// by the period, rounded down: 69888 / 428 gives 163, and after one portamento tick 69888 / 424
// gives 164. Each list that is not empty needs six entries, since the test indexes it with ticks 0
// to 5.
struct TickCase {
    const char* Name;
    uint16_t Period;
    int Effect, Param;
    // Row start, then ticks 1 to 5 (empty: not checked).
    std::vector<int> Steps, Periods, Volumes;
};

// Values worked by hand at 13000 Hz (K = 69888).
const TickCase TickCases[] = {
    {"portamento up", 428, 0x1, 0x04, {163, 164, 166, 168, 169, 171}, {428, 424, 420, 416, 412, 408}, {}},
    {"portamento down", 428, 0x2, 0x04, {163, 161, 160, 158, 157, 156}, {428, 432, 436, 440, 444, 448}, {}},
    {"up stops at 113", 115, 0x1, 0x10, {}, {115, 113, 113, 113, 113, 113}, {}},
    {"down stops at 856", 850, 0x2, 0x10, {}, {850, 856, 856, 856, 856, 856}, {}},
    {"arpeggio", 428, 0x0, 0x37, {163, 194, 245, 163, 194, 245}, {428, 428, 428, 428, 428, 428}, {}},
    {"arpeggio past the row end", 120, 0x0, 0x05, {582, 582, 618, 582, 582, 618}, {}, {}},
    {"arpeggio below the table", 100, 0x0, 0x05, {698, 698, 698, 698, 698, 698}, {}, {}},
    {"vibrato", 428, 0x4, 0x44, {163, 163, 164, 165, 166, 166}, {428, 428, 428, 428, 428, 428}, {}},
    {"tremolo", 428, 0x7, 0x44, {163, 163, 163, 163, 163, 163}, {}, {40, 40, 34, 29, 26, 25}},
    {"volume slide down", 428, 0xA, 0x02, {}, {}, {40, 38, 36, 34, 32, 30}},
    {"volume slide up", 428, 0xA, 0x20, {}, {}, {40, 42, 44, 46, 48, 50}},
    {"set volume capped", 428, 0xC, 0x50, {}, {}, {64, 64, 64, 64, 64, 64}},
    {"set volume", 428, 0xC, 0x20, {}, {}, {32, 32, 32, 32, 32, 32}},
    {"fine portamento up", 428, 0xE, 0x13, {164, 164, 164, 164, 164, 164}, {425, 425, 425, 425, 425, 425}, {}},
    {"fine portamento down", 428, 0xE, 0x23, {162, 162, 162, 162, 162, 162}, {431, 431, 431, 431, 431, 431}, {}},
    {"fine volume up", 428, 0xE, 0xA5, {}, {}, {45, 45, 45, 45, 45, 45}},
    {"fine volume down", 428, 0xE, 0xB5, {}, {}, {35, 35, 35, 35, 35, 35}},
    {"note cut", 428, 0xE, 0xC2, {}, {}, {40, 40, 0, 0, 0, 0}},
    {"no effect", 428, 0x0, 0x00, {163, 163, 163, 163, 163, 163}, {428, 428, 428, 428, 428, 428}, {40, 40, 40, 40, 40, 40}},
};

// Arpeggio and vibrato bend only Step, so their Periods stay at 428. Arpeggio 0x37 cycles through
// the note, 3 semitones up and 7 semitones up, then starts over on tick 3. Slides leave tick 0
// alone and act on ticks 1 to 5, while the fine slides act once, on tick 0.
TEST_F(SequencerTest, TickEffects)
{
    for (const TickCase& c : TickCases) {
        SCOPED_TRACE(c.Name);
        // Without this, a case would start with voice values left by the one before it.
        ResetSequencer();
        FixtureModule m = BaseModule();
        m.Note(0, 0, 0, c.Period, 1, c.Effect, c.Param);
        ASSERT_EQ(Load(m), PlayerOk);
        // Leaves the sequencer on tick 0 of the first row, so the loop checks that tick before it
        // runs another.
        NextRow();
        for (int t = 0; t <= 5; ++t) {
            if (t > 0) RunTick();
            // An assertion that ends the test, because the lists are indexed by t and would be
            // compared with the wrong tick if the two drifted apart.
            ASSERT_EQ(Sequencer.Tick, t);
            if (!c.Steps.empty()) {
                EXPECT_EQ(MixVoices[0].Step, c.Steps[t]) << "tick " << t;
            }
            if (!c.Periods.empty()) {
                EXPECT_EQ(Voices[0].Period, c.Periods[t]) << "tick " << t;
            }
            if (!c.Volumes.empty()) {
                EXPECT_EQ(MixVoices[0].Volume, c.Volumes[t]) << "tick " << t;
            }
        }
        StopPlayer();
    }
}

// Tremolo is applied to the mixer's volume only. If it were written back to the voice, each tick
// would start from an already lowered value and the volume would drift.
TEST_F(SequencerTest, TremoloLeavesTheVoiceVolume)
{
    FixtureModule m = BaseModule();
    m.Note(0, 0, 0, 428, 1, 0x7, 0x44);
    ASSERT_EQ(Load(m), PlayerOk);
    NextRow();
    // By tick 3 the mixer volume is 29, as in the tremolo row of the table.
    for (int t = 0; t < 3; ++t) RunTick();
    EXPECT_EQ(Voices[0].Volume, 40);
    EXPECT_LT(MixVoices[0].Volume, 40);
}

TEST_F(SequencerTest, NoVolumeSlideSwitchesOffEffectA)
{
    FixtureModule m = BaseModule();
    m.Note(0, 0, 0, 428, 1, 0xA, 0x04);
    // The last argument, 1, turns volume slides off. With them on, 0x04 would take 4 off on each
    // of the five ticks and end at 20.
    ASSERT_EQ(Load(m, 0, 1), PlayerOk);
    NextRow();
    for (int t = 0; t < 5; ++t) RunTick();
    EXPECT_EQ(Voices[0].Volume, 40);
}

TEST_F(SequencerTest, FirstRowIsReadOnTheSixthTick)
{
    FixtureModule m = BaseModule();
    m.Note(0, 0, 0, 428, 1, 0, 0);
    ASSERT_EQ(Load(m), PlayerOk);
    // Load leaves the tick at 0 with a speed of 6, so five ticks only count up and the sixth wraps
    // to 0 and reads row 0.
    for (int t = 0; t < 5; ++t) RunTick();
    EXPECT_EQ(Voices[0].Period, 0);
    RunTick();
    EXPECT_EQ(Voices[0].Period, 428);
    EXPECT_EQ(MixVoices[0].Sample, ModulePlayer.Samples[0]);
    // The end is in bytes and lies three words before the end of the data: 2 x 997 = 1994.
    EXPECT_EQ(MixVoices[0].End, 2u * (1000 - 3));
    EXPECT_EQ(MixVoices[0].Step, 163);
    // Integer division: 10200 / 256 gives 39.
    EXPECT_EQ(MixVoices[0].EffectiveVolume, 40 * 255 / 256);
}

TEST_F(SequencerTest, TonePortamentoSlidesWithoutRestarting)
{
    FixtureModule m = BaseModule();
    m.Note(0, 0, 0, 428, 1, 0, 0);
    // With effect 3 the period is a target to slide to, not a note to start, and 0x08 is the
    // distance per tick.
    m.Note(0, 1, 0, 404, 0, 0x3, 0x08);
    ASSERT_EQ(Load(m), PlayerOk);
    NextRow();
    // A marker: a restarted sample would put the position back to 0.
    MixVoices[0].Position = 50;
    NextRow();
    EXPECT_EQ(MixVoices[0].Position, 50u);
    EXPECT_EQ(Voices[0].TargetPeriod, 404);
    // Direction 1 goes with a falling period, here from 428 down to 404.
    EXPECT_EQ(Voices[0].PortaDirection, 1);
    std::vector<int> periods;
    for (int t = 0; t < 5; ++t) {
        RunTick();
        periods.push_back(Voices[0].Period);
    }
    EXPECT_EQ(periods, (std::vector<int>{420, 412, 404, 404, 404}));
    // Reaching the target clears it, which is why the last two ticks stay at 404.
    EXPECT_EQ(Voices[0].TargetPeriod, 0);
}

TEST_F(SequencerTest, TonePortamentoReachesTheFinetunedEntry)
{
    FixtureModule m = BaseModule();
    m.Instruments[0].Finetune = 3;
    m.Note(0, 0, 0, 428, 1, 0, 0);
    // The step of 32 is larger than the distance, so one tick would go from 419 to 387. The slide
    // must stop at 395, the tuned entry for the target, and not at the 404 written in the row.
    m.Note(0, 1, 0, 404, 0, 0x3, 0x20);
    ASSERT_EQ(Load(m), PlayerOk);
    NextRow();
    EXPECT_EQ(Voices[0].Period, 419);   // row 3, index 12
    NextRow();
    RunTick();
    EXPECT_EQ(Voices[0].Period, 395);   // row 3, index 13
    RunTick();
    EXPECT_EQ(Voices[0].Period, 395);
}

TEST_F(SequencerTest, NegativeFinetuneTargetsOneEntryLower)
{
    FixtureModule m = BaseModule();
    m.Instruments[0].Finetune = 8;
    m.Note(0, 0, 0, 856, 1, 0, 0);
    m.Note(0, 1, 0, 428, 0, 0x3, 0x01);
    ASSERT_EQ(Load(m), PlayerOk);
    NextRow();
    NextRow();
    // No tick has to run, since the target is set when the row is read.
    EXPECT_EQ(Voices[0].TargetPeriod, 453);   // row 8: 428 is index 13, one lower is 453
}

TEST_F(SequencerTest, GlissandoStepsInSemitones)
{
    FixtureModule m = BaseModule();
    // 0xE 0x31 switches glissando on, and the setting must last into the next row, where the slide
    // happens.
    m.Note(0, 0, 0, 428, 1, 0xE, 0x31);
    m.Note(0, 1, 0, 360, 0, 0x3, 0x05);
    ASSERT_EQ(Load(m), PlayerOk);
    NextRow();
    NextRow();
    RunTick();   // period 423: the first entry at or below it is 404
    EXPECT_EQ(Voices[0].Period, 423);
    // Only the step is rounded to a semitone. The period keeps its exact value of 423, so later
    // ticks go on sliding from there.
    EXPECT_EQ(MixVoices[0].Step, StepFor(404));
}

TEST_F(SequencerTest, SampleOffsetAndItsEnd)
{
    FixtureModule m = BaseModule();
    // The parameter counts blocks of 256 bytes: 0x02 gives 512.
    m.Note(0, 0, 0, 428, 1, 0x9, 0x02);
    m.Note(0, 1, 0, 428, 1, 0x9, 0x00);   // the last offset again
    m.Note(0, 2, 0, 428, 1, 0x9, 0x10);   // 4096 is past the end
    ASSERT_EQ(Load(m), PlayerOk);
    NextRow();
    EXPECT_EQ(MixVoices[0].Position, 512u);
    NextRow();
    EXPECT_EQ(MixVoices[0].Position, 512u);
    NextRow();
    EXPECT_EQ(MixVoices[0].Position, 0u);
    // An offset past the data leaves both position and end at 0, so the voice has nothing to play.
    EXPECT_EQ(MixVoices[0].End, 0u);
}

TEST_F(SequencerTest, RetriggerAndNoteDelay)
{
    FixtureModule m = BaseModule();
    // 0x93 retriggers every 3 ticks, which in a row of six falls on tick 3. 0xD2 holds the note
    // back until tick 2.
    m.Note(0, 0, 0, 428, 1, 0xE, 0x93);
    m.Note(0, 1, 0, 428, 1, 0xE, 0xD2);
    ASSERT_EQ(Load(m), PlayerOk);
    NextRow();
    std::vector<uint32_t> positions;
    for (int t = 1; t <= 5; ++t) {
        // Set again before each tick, so that a 0 afterwards can only come from a retrigger on
        // that tick.
        MixVoices[0].Position = 77;
        RunTick();
        positions.push_back(MixVoices[0].Position);
    }
    EXPECT_EQ(positions, (std::vector<uint32_t>{77, 77, 0, 77, 77}));
    RunTick();   // row 1: the delayed note waits at its end
    EXPECT_EQ(MixVoices[0].Position, MixVoices[0].End);
    RunTick();
    EXPECT_EQ(MixVoices[0].Position, MixVoices[0].End);
    RunTick();
    EXPECT_EQ(MixVoices[0].Position, 0u);
}

TEST_F(SequencerTest, InstrumentHeadersAndTheirBounds)
{
    // Length and the repeat fields count words, while End, LoopStart and LoopEnd count bytes.
    // LoopEnd is the last byte inside the loop, and 0 means no loop.
    struct Case {
        uint16_t Length, RepeatStart, RepeatLength;
        uint8_t Volume, Finetune;
        uint32_t End, LoopStart, LoopEnd;
        uint8_t WantVolume, WantFinetune;
    };
    const Case cases[] = {
        {100, 10, 1, 64, 0, 194, 0, 0, 64, 0},
        {100, 10, 3, 64, 0, 194, 0, 0, 64, 0},      // 1..3 words do not loop
        {100, 10, 4, 64, 0, 194, 20, 27, 64, 0},    // the loop's last byte: 2 x (10 + 4) - 1
        {100, 90, 50, 64, 0, 194, 180, 199, 64, 0}, // a loop past the data ends with the data
        {2, 0, 1, 80, 20, 4, 0, 0, 64, 15},         // shorter than 3 words; volume and finetune clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Length * 1000 + c.RepeatLength);
        ResetSequencer();
        FixtureModule m;
        // The header takes Finetune before Volume, the reverse of their order in Case. Both are
        // uint8_t, so swapping them would still compile.
        m.Instruments[0] = {c.Length, c.Finetune, c.Volume, c.RepeatStart, c.RepeatLength, {}};
        m.Note(0, 0, 0, 428, 1, 0, 0);
        ASSERT_EQ(Load(m), PlayerOk);
        NextRow();
        EXPECT_EQ(MixVoices[0].End, c.End);
        EXPECT_EQ(MixVoices[0].LoopStart, c.LoopStart);
        EXPECT_EQ(MixVoices[0].LoopEnd, c.LoopEnd);
        // One is added because LoopEnd is inclusive: 27 + 1 - 20 = 8 bytes, which are the 4 words
        // of the repeat.
        EXPECT_EQ(MixVoices[0].LoopLength, c.LoopEnd == 0 ? 0 : c.LoopEnd + 1 - c.LoopStart);
        EXPECT_EQ(Voices[0].Volume, c.WantVolume);
        EXPECT_EQ(Voices[0].Finetune, c.WantFinetune);
        StopPlayer();
    }
}

TEST_F(SequencerTest, FinetunedNoteBelowTheTable)
{
    FixtureModule m = BaseModule();
    m.Instruments[0].Finetune = 1;
    m.Note(0, 0, 0, 100, 1, 0, 0);
    ASSERT_EQ(Load(m), PlayerOk);
    NextRow();
    // Period 100 is below every entry, so the search ends on the last one, index 35. With finetune
    // 0 the same period is played as written, as the table of tick cases shows.
    EXPECT_EQ(Voices[0].Period, PeriodTable[1][35]);
}

TEST_F(SequencerTest, InstrumentThirtyOneSetsValuesButPlaysNothing)
{
    FixtureModule m = BaseModule();
    m.Instruments[30].Length = 50;
    m.Instruments[30].Volume = 20;
    m.Instruments[30].Finetune = 2;
    // Instrument numbers start at 1, so 31 is Instruments[30]. Its volume and finetune reach the
    // voice, but no sample is attached and the mixer must return 0 for it.
    m.Note(0, 0, 0, 428, 31, 0, 0);
    ASSERT_EQ(Load(m), PlayerOk);
    NextRow();
    EXPECT_EQ(Voices[0].Volume, 20);
    EXPECT_EQ(Voices[0].Finetune, 2);
    EXPECT_EQ(MixVoices[0].Sample, nullptr);
    EXPECT_EQ(MixVoiceSample(MixVoices[0]), 0);
}

// The position and row of every row read, for n row reads.
std::vector<std::pair<int, int>> RowsPlayed(int n)
{
    std::vector<std::pair<int, int>> rows;
    // Stopped is tested before a pass, so a row whose reading ends the song is still recorded. The
    // result can therefore hold fewer than n rows.
    for (int i = 0; i < n && !ModulePlayer.Stopped; ++i) {
        do RunTick(); while (Sequencer.Tick != 0 && !ModulePlayer.Stopped);
        // A pair equal to the last one is left out while a delay is counting, but kept otherwise,
        // so a jump from a position to itself shows up twice.
        if (Sequencer.DelayCounter == 0 || rows.empty() || rows.back() != std::make_pair(int(Sequencer.PlayingPosition), int(Sequencer.PlayingRow)))
            rows.push_back({Sequencer.PlayingPosition, Sequencer.PlayingRow});
    }
    return rows;
}

FixtureModule ThreePositions()
{
    FixtureModule m = BaseModule();
    m.SongLength = 3;
    m.Order[0] = 0;
    m.Order[1] = 1;
    m.Order[2] = 2;
    m.Patterns.resize(3);
    return m;
}

TEST_F(SequencerTest, PositionJumpAndPatternBreak)
{
    struct Case { int Effect, Param; std::pair<int, int> Next; };
    // The parameter of 0xD is read as two decimal digits: 0x40 is row 40 and 0x15 is row 15. 0x64
    // would be row 64, past the last row 63, and gives row 0.
    const Case cases[] = {{0xB, 0x02, {2, 0}}, {0xD, 0x40, {1, 40}}, {0xD, 0x64, {1, 0}}, {0xD, 0x15, {1, 15}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Effect * 256 + c.Param);
        ResetSequencer();
        FixtureModule m = ThreePositions();
        // The effect sits on channel 2, since jumps and breaks must work from any channel, not
        // only the first.
        m.Note(0, 0, 2, 0, 0, c.Effect, c.Param);
        ASSERT_EQ(Load(m), PlayerOk);
        std::vector<std::pair<int, int>> rows = RowsPlayed(2);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1], c.Next);
        StopPlayer();
    }
}

TEST_F(SequencerTest, PlayModes)
{
    // Position 1 jumps back to 0 on its first row.
    FixtureModule m = ThreePositions();
    m.Note(0, 0, 0, 0, 0, 0xD, 0x63);   // each position plays only its last row
    // The break in pattern 0 enters position 1 at row 63, so this jump is met at once. If it is
    // ignored, the song moves on to position 2, row 0, because 63 is the last row.
    m.Note(1, 63, 0, 0, 0, 0xB, 0x00);
    m.Note(2, 0, 0, 0, 0, 0xD, 0x63);

    ASSERT_EQ(Load(m, 1), PlayerOk);   // stops when the song leaves the first pattern
    EXPECT_EQ(RowsPlayed(10), (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_TRUE(ModulePlayer.Stopped);
    EXPECT_EQ(Sequencer.Position, 0);
    StopPlayer();

    ASSERT_EQ(Load(m, 2), PlayerOk);   // the jump back is ignored, the song ends
    EXPECT_EQ(RowsPlayed(10), (std::vector<std::pair<int, int>>{{0, 0}, {1, 63}, {2, 0}}));
    EXPECT_TRUE(ModulePlayer.Stopped);
    StopPlayer();

    ASSERT_EQ(Load(m, 0), PlayerOk);   // the jump back is taken
    EXPECT_EQ(RowsPlayed(4), (std::vector<std::pair<int, int>>{{0, 0}, {1, 63}, {0, 0}, {1, 63}}));
    StopPlayer();

    FixtureModule plain = ThreePositions();
    for (int p = 0; p < 3; ++p) plain.Note(p, 0, 0, 0, 0, 0xD, 0x00);   // one row each
    ASSERT_EQ(Load(plain, 0), PlayerOk);
    EXPECT_EQ(RowsPlayed(10), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
    EXPECT_TRUE(ModulePlayer.Stopped);
    StopPlayer();
    ASSERT_EQ(Load(plain, 4), PlayerOk);   // starts again at position 0
    EXPECT_EQ(RowsPlayed(5), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {0, 0}, {1, 0}}));
    EXPECT_FALSE(ModulePlayer.Stopped);
}

TEST_F(SequencerTest, JumpToTheCurrentPositionReplaysItUnderModeTwo)
{
    FixtureModule m = ThreePositions();
    m.Note(0, 0, 0, 0, 0, 0xD, 0x00);
    // Mode 2 ignores jumps to an earlier position, but a jump to the same one is taken. The song
    // would then never end, so the test reads just three rows.
    m.Note(1, 0, 0, 0, 0, 0xB, 0x01);
    ASSERT_EQ(Load(m, 2), PlayerOk);
    EXPECT_EQ(RowsPlayed(3), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {1, 0}}));
}

TEST_F(SequencerTest, JumpPastTheSongLengthRunsOnToTheEndOfTheOrder)
{
    FixtureModule m = BaseModule();
    m.SongLength = 2;
    for (int i = 1; i < 128; ++i) m.Order[i] = 1;
    // 0x7E is position 126, far beyond the song length of 2. Playback goes on through 127, the
    // last entry of the order, and wraps to 0 without stopping, though in mode 0 arriving at the
    // song length itself does stop the song.
    m.Note(0, 0, 0, 0, 0, 0xB, 0x7E);
    m.Note(1, 0, 0, 0, 0, 0xD, 0x00);
    ASSERT_EQ(Load(m, 0), PlayerOk);
    EXPECT_EQ(RowsPlayed(4), (std::vector<std::pair<int, int>>{{0, 0}, {126, 0}, {127, 0}, {0, 0}}));
    EXPECT_FALSE(ModulePlayer.Stopped);
}

TEST_F(SequencerTest, PatternLoopAndDelay)
{
    FixtureModule m = BaseModule();
    m.Note(0, 0, 0, 0, 0, 0xE, 0x60);
    // 0x60 marks the start of the loop and 0x62 asks for two repeats, so rows 0 and 1 play three
    // times before row 2.
    m.Note(0, 1, 0, 0, 0, 0xE, 0x62);
    ASSERT_EQ(Load(m), PlayerOk);
    std::vector<int> rows;
    for (auto [p, r] : RowsPlayed(7)) rows.push_back(r);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 0, 1, 0, 1, 2}));
    StopPlayer();

    FixtureModule d = BaseModule();
    d.Note(0, 0, 0, 0, 0, 0xE, 0xE2);
    ASSERT_EQ(Load(d), PlayerOk);
    NextRow();
    int ticks = 0;
    do {
        RunTick();
        ++ticks;
    } while (Sequencer.PlayingRow == 0);
    EXPECT_EQ(ticks, 3 * 6);   // the row plays three times over
}

// The loop counts once per pass of its row, not on the repeats of a delay on the same row:
// row 1 plays three times (the loop's two repeats), each held for two rows' time, and then
// the song goes on to its end.
TEST_F(SequencerTest, LoopAndDelayOnOneRowEnd)
{
    FixtureModule m = BaseModule();
    m.Note(0, 0, 0, 0, 0, 0xE, 0x60);
    m.Note(0, 1, 0, 0, 0, 0xE, 0x62);
    m.Note(0, 1, 1, 0, 0, 0xE, 0xE1);
    ASSERT_EQ(Load(m), PlayerOk);
    std::vector<int> reads;
    int ticks = 0;
    // The tick limit turns an endless loop into a failed assertion instead of a hanging test.
    for (; ticks < 100000 && !ModulePlayer.Stopped; ++ticks) {
        // RowsRead does not grow on the repeats of a delay, so a change marks a real read even
        // when the row number stays the same.
        uint32_t before = Sequencer.RowsRead;
        RunTick();
        if (Sequencer.RowsRead != before) reads.push_back(Sequencer.PlayingRow);
    }
    ASSERT_TRUE(ModulePlayer.Stopped) << "the song never left the loop";
    // Guards the range below, which would run past the end of a shorter vector.
    ASSERT_GE(reads.size(), 5u);
    EXPECT_EQ(std::vector<int>(reads.begin(), reads.begin() + 5), (std::vector<int>{0, 1, 1, 1, 2}));
    // 64 rows of the pattern and two more passes of row 1. Each of its three passes also has one
    // delay repeat, which gives the 69 rows of time counted below.
    EXPECT_EQ(reads.size(), 66u);
    // Five ticks before the first row; 69 rows of six ticks, the last ending the song on its tick 0.
    EXPECT_EQ(ticks, 5 + 68 * 6 + 1);
}

TEST_F(SequencerTest, SpeedAndTempo)
{
    struct Case { int Param; int Speed; int SamplesPerTick; };
    // 0x00 changes nothing, values up to 0x1F set the speed, and values from 0x20 set the tempo.
    // 0x20 is 32, and 32 x 2 / 5 rounds down to 12 ticks per second, or 1083 samples per tick.
    const Case cases[] = {{0x00, 6, 254}, {0x1F, 31, 254}, {0x03, 3, 254}, {0x20, 6, 13000 / 12}, {0x7D, 6, 13000 / 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Param);
        ResetSequencer();
        FixtureModule m = BaseModule();
        m.Note(0, 0, 0, 0, 0, 0xF, c.Param);
        ASSERT_EQ(Load(m), PlayerOk);
        NextRow();
        EXPECT_EQ(Sequencer.Speed, c.Speed);
        EXPECT_EQ(ModulePlayer.SamplesPerTick, c.SamplesPerTick);
        // A new tempo takes effect on the tick that reads it, not one tick later.
        EXPECT_EQ(ModulePlayer.TickCountdown, c.SamplesPerTick);
        int ticks = 0;
        do {
            RunTick();
            ++ticks;
        } while (Sequencer.Tick != 0);
        EXPECT_EQ(ticks, c.Speed);
        StopPlayer();
    }
}

TEST_F(SequencerTest, VoicesCarryOverBetweenSongsButTheSongRestarts)
{
    FixtureModule m = BaseModule();
    m.Note(0, 0, 0, 428, 1, 0x4, 0x37);
    m.Note(0, 0, 1, 0, 0, 0xE, 0xE3);
    ASSERT_EQ(Load(m), PlayerOk);
    NextRow();
    RunTick();
    // A value other than 6, so the check after the second Load proves that the speed is set
    // afresh.
    Sequencer.Speed = 9;
    StopPlayer();
    uint8_t delay = Sequencer.DelayCounter;
    // If the counter were already 0, the comparison after the next Load could not tell a kept
    // value from a cleared one.
    ASSERT_NE(delay, 0);

    FixtureModule next = BaseModule();
    ASSERT_EQ(Load(next), PlayerOk);
    EXPECT_EQ(Voices[0].VibratoCommand, 0x37);
    EXPECT_EQ(Voices[0].Period, 428);
    EXPECT_EQ(Sequencer.DelayCounter, delay);
    EXPECT_EQ(Sequencer.Speed, 6);
    EXPECT_EQ(Sequencer.Tick, 0);
    EXPECT_EQ(Sequencer.Row, 0);
    EXPECT_EQ(Sequencer.Position, 0);
    EXPECT_EQ(MixVoices[0].Sample, nullptr);
}

TEST_F(SequencerTest, NothingHappensOnceStopped)
{
    FixtureModule m = BaseModule();
    m.Note(0, 0, 0, 428, 1, 0x1, 0x04);
    ASSERT_EQ(Load(m, 1), PlayerOk);
    NextRow();
    ModulePlayer.Stopped = true;
    // A live tick would move to tick 1 and lower the period to 424.
    RunTick();
    EXPECT_EQ(Sequencer.Tick, 0);
    EXPECT_EQ(Voices[0].Period, 428);
}

}  // namespace
