/*
 * Plays the song's rows tick by tick and turns them into settings for the mixer. RunTick is the
 * entry: on most ticks it runs the effects of the current notes, and each time the tick count
 * reaches Speed it reads a new row, or repeats the effects of a delayed one. Voices hold the
 * lasting musical values, while MixVoices receive the step, volume and sample bounds derived from
 * them, so a temporary bend never alters the base value. Row effects only leave flags and a target
 * row in Sequencer; RunTick acts on them after all four channels are done.
 */
#include "sound/sequencer.h"

#include <algorithm>

#include "sound/module.h"

VoiceState Voices[4];
SequencerState Sequencer;

// One row per finetune, with the 36 notes in falling periods; twelve entries on, the period is
// about halved (856, 428, 214). Searches rely on the falling order. Rows 8 to 15 start almost a
// semitone lower in pitch, so their entries sit one place later than similar values in row 0.
const uint16_t PeriodTable[16][36] = {
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
     302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
    {850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318,
     300, 284, 268, 253, 239, 225, 213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 113},
    {844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316,
     298, 282, 266, 251, 237, 224, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 112},
    {838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314,
     296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 111},
    {832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441, 416, 392, 370, 350, 330, 312,
     294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 124, 117, 110},
    {826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309,
     292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 109},
    {820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307,
     290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 109},
    {814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305,
     288, 272, 256, 242, 228, 216, 204, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 108},
    {907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 340,
     321, 303, 286, 270, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120},
    {900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337,
     318, 300, 284, 268, 253, 238, 225, 212, 200, 189, 179, 169, 159, 150, 142, 134, 126, 119},
    {894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335,
     316, 298, 282, 266, 251, 237, 223, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118},
    {887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332,
     314, 296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118},
    {881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467, 441, 416, 392, 370, 350, 330,
     312, 294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 123, 117},
    {875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328,
     309, 292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116},
    {868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325,
     307, 290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115},
    {862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323,
     305, 288, 272, 256, 242, 228, 216, 203, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114},
};

// Covers half a cycle only; Vibrate and Tremolo choose the sign from whether the phase is below
// 128.
const uint8_t VibratoTable[32] = {
    0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
    255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24,
};

namespace {

constexpr int OrderTableOffset = 952;
constexpr int SongLengthOffset = 950;
constexpr uint16_t HighestSlidePeriod = 856, LowestSlidePeriod = 113;

// A note is four bytes. For 11 AC 2C 20 the period is 0x1AC = 428, the instrument 0x10 | 2 = 18,
// the effect C and its parameter 0x20.
uint16_t NotePeriod(const uint8_t* note)
{
    return static_cast<uint16_t>((note[0] & 0x0F) << 8 | note[1]);
}

uint8_t NoteInstrument(const uint8_t* note)
{
    return static_cast<uint8_t>((note[2] >> 4) | (note[0] & 0x10));
}

uint8_t NoteEffect(const uint8_t* note)
{
    return note[2] & 0x0F;
}

// First index of a period-table row with period >= entry; -1 when the period lies below
// every entry.
int FirstAtOrBelow(int row, uint16_t period)
{
    // Because entries fall, the first match is the nearest one not above the period: 430 in row 0
    // gives index 12, whose entry is 428.
    for (int i = 0; i < 36; ++i)
        if (period >= PeriodTable[row][i]) return i;
    return -1;
}

// An end or loop offset never points past the data the voice plays; the loop repeats the
// bytes from its start to its last byte.
void ClampToSample(MixVoice& m)
{
    // End may equal the data size, but LoopEnd is the index of a byte and so stops one lower. The
    // order matters: the start is held to the clamped end, and the length comes from both. A start
    // of 100 and an end of 199 give 100 bytes.
    m.End = std::min(m.End, m.SampleBytes);
    m.LoopEnd = m.SampleBytes == 0 ? 0 : std::min(m.LoopEnd, m.SampleBytes - 1);
    m.LoopStart = std::min(m.LoopStart, m.LoopEnd);
    m.LoopLength = m.LoopEnd == 0 ? 0 : m.LoopEnd + 1 - m.LoopStart;
}

// Puts the channel's base volume back in the mixer, which also drops any deviation that Tremolo
// left there.
void SetMixVolume(int c)
{
    MixVoices[c].Volume = Voices[c].Volume;
    UpdateEffectiveVolume(c);
}

// Returns the step to the base period, ending any bend from arpeggio or vibrato.
void FollowPeriod(int c)
{
    MixVoices[c].Step = StepFor(Voices[c].Period);
}

void VolumeSlide(int c, uint8_t param)
{
    VoiceState& v = Voices[c];
    int x = param >> 4, y = param & 0x0F;
    // The upper nibble wins when both are set: 0x42 raises the volume by 4 and ignores the 2.
    if (x != 0)
        v.Volume = static_cast<uint8_t>(std::min(v.Volume + x, 64));
    else
        v.Volume = static_cast<uint8_t>(std::max(v.Volume - y, 0));
    SetMixVolume(c);
}

// A zero nibble keeps its remembered value, so command 0x48 with parameter 0x03 becomes 0x43.
void UpdateCommand(uint8_t& command, uint8_t param)
{
    if (param == 0) return;
    if (param & 0xF0) command = static_cast<uint8_t>((command & 0x0F) | (param & 0xF0));
    if (param & 0x0F) command = static_cast<uint8_t>((command & 0xF0) | (param & 0x0F));
}

// Moves the period toward the target without passing it, then clears the target so that later
// ticks do nothing. From 428 to 381 at speed 16 it goes 412, 396, 381.
void Slide(int c)
{
    VoiceState& v = Voices[c];
    if (v.TargetPeriod == 0) return;
    if (v.PortaDirection == 0) {
        int p = v.Period + v.PortaSpeed;
        if (p >= v.TargetPeriod) {
            v.Period = v.TargetPeriod;
            v.TargetPeriod = 0;
        } else {
            v.Period = static_cast<uint16_t>(p);
        }
    } else {
        int p = v.Period - v.PortaSpeed;
        if (p < 0 || p <= v.TargetPeriod) {
            v.Period = v.TargetPeriod;
            v.TargetPeriod = 0;
        } else {
            v.Period = static_cast<uint16_t>(p);
        }
    }
    // Glissando rounds only the step heard to a table note; Period itself keeps sliding smoothly,
    // or small speeds would never leave a note.
    if (v.Glissando & 0x0F) {
        int i = FirstAtOrBelow(v.Finetune, v.Period);
        MixVoices[c].Step = StepFor(PeriodTable[v.Finetune][i < 0 ? 35 : i]);
    } else {
        FollowPeriod(c);
    }
}

// The value of a waveform at a phase; the ramp follows the vibrato's phase for both effects.
int WaveValue(int waveform, uint8_t position, uint8_t vibratoPosition)
{
    // The phase runs 0 to 255, and four units make one table entry, so each half cycle covers the
    // 32 entries once.
    int k = (position / 4) % 32;
    switch (waveform & 3) {
    case 0: return VibratoTable[k];
    case 1: return vibratoPosition >= 128 ? k * 8 : 255 - k * 8;
    default: return 255;
    }
}

void Vibrate(int c)
{
    VoiceState& v = Voices[c];
    int a = WaveValue(v.WaveformControl, v.VibratoPosition, v.VibratoPosition);
    // At depth 8 the peak is 255 * 8 / 128 = 15 period units. The phase moves by four times the
    // speed and wraps in its byte, so speed 4 takes 16 ticks per cycle.
    int d = a * (v.VibratoCommand & 0x0F) / 128;
    uint16_t period = static_cast<uint16_t>(v.VibratoPosition < 128 ? v.Period - d : v.Period + d);
    MixVoices[c].Step = StepFor(period);
    v.VibratoPosition = static_cast<uint8_t>(v.VibratoPosition + 4 * (v.VibratoCommand >> 4));
}

void Tremolo(int c)
{
    VoiceState& v = Voices[c];
    int a = WaveValue(v.WaveformControl >> 4, v.TremoloPosition, v.VibratoPosition);
    // Dividing by 64 makes this swing twice as strong as vibrato's for the same depth. The result
    // goes to the mixer's volume only, and the voice's own Volume stays the centre.
    int d = a * (v.TremoloCommand & 0x0F) / 64;
    int volume = v.TremoloPosition < 128 ? std::max(v.Volume - d, 0) : v.Volume + d;
    MixVoices[c].Volume = static_cast<uint8_t>(std::min(volume, 64));
    UpdateEffectiveVolume(c);
    v.TremoloPosition = static_cast<uint8_t>(v.TremoloPosition + 4 * (v.TremoloCommand >> 4));
}

void Restart(int c)
{
    MixVoices[c].Position = 0;
    MixVoices[c].Fraction = 0;
}

// Runs at the row start through RowStartEffects, and through TickEffects on later ticks and on the
// repeats of a delayed row. Commands that should act once per pass therefore test for tick 0.
void ExtendedCommand(int c)
{
    VoiceState& v = Voices[c];
    uint8_t x = v.Note[3] & 0x0F;
    uint8_t tick = Sequencer.Tick;
    switch (v.Note[3] >> 4) {
    case 0x1:
        if (tick != 0) break;
        v.Period = static_cast<uint16_t>(std::max(v.Period - x, int(LowestSlidePeriod)));
        FollowPeriod(c);
        break;
    case 0x2:
        if (tick != 0) break;
        v.Period = static_cast<uint16_t>(std::min(v.Period + x, int(HighestSlidePeriod)));
        FollowPeriod(c);
        break;
    case 0x3: v.Glissando = static_cast<uint8_t>((v.Glissando & 0xF0) | x); break;
    case 0x4: v.WaveformControl = static_cast<uint8_t>((v.WaveformControl & 0xF0) | x); break;
    case 0x5: v.Finetune = x; break;
    case 0x6:
        // Once per pass of the row: not again on the repeats of a pattern delay, which would
        // start the loop afresh each time its count runs out.
        if (tick != 0 || Sequencer.DelayCounter != 0) break;
        if (x == 0) {
            v.LoopRow = Sequencer.Row;
        } else if (v.LoopCount == 0) {
            // The section plays x + 1 times. With x = 2 the first pass sets the count to 2 and
            // jumps, the second lowers it to 1 and jumps, and the third reaches 0 and goes on.
            v.LoopCount = x;
            Sequencer.BreakRow = v.LoopRow;
            Sequencer.PatternLoop = true;
        } else if (--v.LoopCount != 0) {
            Sequencer.BreakRow = v.LoopRow;
            Sequencer.PatternLoop = true;
        }
        break;
    case 0x7:
        v.WaveformControl = static_cast<uint8_t>((v.WaveformControl & 0x0F) | x << 4);
        break;
    case 0x9:
        // On tick 0 a row with a period has just started its sample, so a restart is left out
        // there. At speed 6, x = 2 restarts on ticks 2 and 4.
        if (x == 0 || (tick == 0 && NotePeriod(v.Note) != 0)) break;
        if (tick % x == 0) Restart(c);
        break;
    case 0xA:
        if (tick != 0) break;
        v.Volume = static_cast<uint8_t>(std::min(v.Volume + x, 64));
        SetMixVolume(c);
        break;
    case 0xB:
        if (tick != 0) break;
        v.Volume = static_cast<uint8_t>(std::max(v.Volume - x, 0));
        SetMixVolume(c);
        break;
    case 0xC:
        // Ticks stay below Speed, so an x at or above it never cuts the note.
        if (tick != x) break;
        v.Volume = 0;
        SetMixVolume(c);
        break;
    case 0xD:
        // ProcessNote has parked the position at the sample's end; this is the tick where the note
        // is let go.
        if (tick == x) Restart(c);
        break;
    case 0xE:
        // One is added because RunTick counts the first pass as well: x = 2 stores 3, and the row
        // lasts three times its normal length. The DelayCounter test keeps the repeats from arming
        // the delay again.
        if (tick == 0 && Sequencer.DelayCounter == 0) Sequencer.PendingDelay = static_cast<uint8_t>(x + 1);
        break;
    case 0xF:
        if (tick == 0) v.Glissando = static_cast<uint8_t>((v.Glissando & 0x0F) | x << 4);
        break;
    default: break;   // E0x, E8x
    }
}

void RowStartEffects(int c)
{
    VoiceState& v = Voices[c];
    MixVoice& m = MixVoices[c];
    uint8_t xx = v.Note[3];
    switch (NoteEffect(v.Note)) {
    case 0x9: {
        if (xx != 0) v.SampleOffset = xx;
        // The parameter counts blocks of 256 bytes, so 0x10 starts at byte 4096; zero reuses the
        // last offset given. An offset at or past End moves End back to the current position
        // instead.
        uint32_t offset = uint32_t(v.SampleOffset) * 256;
        if (offset < m.End) {
            m.Position = offset;
            m.Fraction = 0;
        } else {
            m.End = m.Position;
            ClampToSample(m);
        }
        break;
    }
    case 0xB:
        if (ModulePlayer.PlayMode == 2 && xx < Sequencer.Position) break;
        // AdvancePosition adds one afterwards, hence the minus one; a jump to 0 stores 255, and
        // (255 + 1) % 128 gives 0. BreakRow is cleared here, so a row set by effect D survives
        // only if D sits in a later channel.
        Sequencer.Position = static_cast<uint8_t>(xx - 1);
        Sequencer.BreakRow = 0;
        Sequencer.PositionJump = true;
        break;
    case 0xC:
        v.Volume = std::min<uint8_t>(xx, 64);
        SetMixVolume(c);
        break;
    case 0xD: {
        // The nibbles are decimal digits: 0x32 means row 32, not 50. Rows past 63 become 0.
        int r = (xx >> 4) * 10 + (xx & 0x0F);
        Sequencer.BreakRow = static_cast<uint8_t>(r > 63 ? 0 : r);
        Sequencer.PositionJump = true;
        break;
    }
    case 0xE: ExtendedCommand(c); break;
    case 0xF:
        if (xx == 0) break;
        if (xx < 32) {
            Sequencer.Speed = xx;
            Sequencer.Tick = 0;
        } else {
            // Parameter 125 gives 125 * 6 / 15 = 50 ticks per second, or 260 samples per tick at
            // 13000 Hz. The smallest value here, 32, gives 12, so the divisor is never zero.
            ModulePlayer.SamplesPerTick = static_cast<uint16_t>(ModulePlayer.Rate / (xx * 6 / 15));
            ModulePlayer.TickCountdown = ModulePlayer.SamplesPerTick;
        }
        break;
    default: break;
    }
}

void TickEffects(int c)
{
    VoiceState& v = Voices[c];
    MixVoice& m = MixVoices[c];
    uint8_t effect = NoteEffect(v.Note);
    uint8_t param = v.Note[3];
    if (effect == 0 && param == 0) {
        FollowPeriod(c);
        return;
    }
    switch (effect) {
    case 0x0: {
        // Cycles through the base note and two offsets in semitones. Parameter 0x47 on period 428
        // (index 12) plays 428, 339 and 285; offsets past the last note stay on it.
        int k = Sequencer.Tick % 3;
        if (k == 0) {
            FollowPeriod(c);
            break;
        }
        int i = FirstAtOrBelow(v.Finetune, v.Period);
        if (i < 0) break;
        int a = k == 1 ? param >> 4 : param & 0x0F;
        m.Step = StepFor(PeriodTable[v.Finetune][std::min(i + a, 35)]);
        break;
    }
    case 0x1:
        v.Period = static_cast<uint16_t>(std::max(v.Period - param, int(LowestSlidePeriod)));
        FollowPeriod(c);
        break;
    case 0x2:
        v.Period = static_cast<uint16_t>(std::min(v.Period + param, int(HighestSlidePeriod)));
        FollowPeriod(c);
        break;
    case 0x3:
        if (param != 0) {
            // The speed is kept in the voice, so a later row with parameter zero goes on at the
            // same speed.
            v.PortaSpeed = param;
            v.Note[3] = 0;
        }
        Slide(c);
        break;
    case 0x4:
        UpdateCommand(v.VibratoCommand, param);
        Vibrate(c);
        break;
    case 0x5:
        Slide(c);
        VolumeSlide(c, param);
        break;
    case 0x6:
        Vibrate(c);
        VolumeSlide(c, param);
        break;
    case 0x7:
        FollowPeriod(c);
        UpdateCommand(v.TremoloCommand, param);
        Tremolo(c);
        break;
    case 0xA:
        FollowPeriod(c);
        // The switch affects this effect alone; the slides combined with effects 5 and 6 still
        // run.
        if (ModulePlayer.NoVolumeSlide != 1) VolumeSlide(c, param);
        break;
    case 0xE: ExtendedCommand(c); break;
    default: FollowPeriod(c); break;   // 8, 9, B, C, D, F
    }
}

void SetPortamentoTarget(int c, uint16_t period)
{
    VoiceState& v = Voices[c];
    int i = FirstAtOrBelow(v.Finetune, period);
    if (i < 0) i = 35;
    // Makes the target agree with the period ProcessNote would give the same note. For 428 at
    // finetune 8 the search finds index 13, and one step back gives 453, the entry at row 0's
    // index 12.
    if (v.Finetune >= 8 && i > 0) --i;
    uint16_t target = PeriodTable[v.Finetune][i];
    v.PortaDirection = 0;
    if (target == v.Period)
        target = 0;
    else if (target < v.Period)
        v.PortaDirection = 1;
    v.TargetPeriod = target;
}

void ProcessNote(int c, const uint8_t* note)
{
    VoiceState& v = Voices[c];
    MixVoice& m = MixVoices[c];
    if ((v.Note[0] | v.Note[1] | v.Note[2] | v.Note[3]) == 0) FollowPeriod(c);
    for (int i = 0; i < 4; ++i) v.Note[i] = note[i];

    uint8_t instrument = NoteInstrument(note);
    if (instrument != 0) {
        InstrumentHeader h = ReadInstrumentHeader(ModulePlayer.Header, instrument);
        // Samples has 30 entries, so instrument 31 would index past its end; it gets no sample,
        // but its volume and finetune still apply.
        bool sampled = instrument <= SampledInstruments;
        v.Sample = sampled ? ModulePlayer.Samples[instrument - 1] : nullptr;
        v.SampleBytes = sampled && v.Sample ? ModulePlayer.SampleBytes[instrument - 1] : 0;
        // A length below 3 wraps to a large value, which ClampToSample later cuts to the data when
        // a note sets End.
        v.Length = static_cast<uint16_t>(h.Length - 3);
        v.Finetune = std::min<uint8_t>(h.Finetune, 15);
        v.Volume = std::min<uint8_t>(h.Volume, 64);
        SetMixVolume(c);
        if (h.RepeatLength >= 4) {
            v.LoopStart = 2u * h.RepeatStart;
            v.RepeatLength = h.RepeatLength;
            v.LoopEnd = 2u * (uint32_t(h.RepeatStart) + h.RepeatLength) - 1;   // the loop's last byte
        } else {
            v.LoopStart = 0;
            v.LoopEnd = 0;
            v.RepeatLength = v.Length;
        }
        // Without a new note the old sample goes on playing under this instrument's loop, so the
        // bounds are clamped to the sample in the mixer, not to the one just chosen.
        m.LoopStart = v.LoopStart;
        m.LoopEnd = v.LoopEnd;
        ClampToSample(m);
    }

    uint16_t period = NotePeriod(note);
    uint8_t effect = NoteEffect(note);
    if (period == 0) {
        RowStartEffects(c);
        return;
    }
    // Must come before the lookups below; ExtendedCommand would set the finetune too late for this
    // note.
    if (effect == 0xE && (note[3] >> 4) == 0x5) v.Finetune = note[3] & 0x0F;
    // A slide keeps the sample running from where it is and only sets a target.
    if (effect == 0x3 || effect == 0x5) {
        SetPortamentoTarget(c, period);
        RowStartEffects(c);
        return;
    }
    if (v.Finetune != 0) {
        // Notes are written as row 0 periods, so the index found there picks the finetuned period.
        int i = FirstAtOrBelow(0, period);
        period = PeriodTable[v.Finetune][i < 0 ? 35 : i];
    }
    v.Period = period;
    // Bit 2 of each waveform nibble lets the phase run on across notes.
    if (!(v.WaveformControl & 0x04)) v.VibratoPosition = 0;
    if (!(v.WaveformControl & 0x40)) v.TremoloPosition = 0;

    m.Sample = v.Sample;
    m.SampleBytes = v.SampleBytes;
    m.Position = 0;
    m.Fraction = 0;
    m.End = 2u * v.Length;
    m.LoopStart = v.LoopStart;
    m.LoopEnd = v.LoopEnd;
    ClampToSample(m);
    m.Step = StepFor(period);
    if (effect == 0xE && (note[3] >> 4) == 0xD) m.Position = m.End;
    // Row effects come last because they override what the note set: C replaces the instrument's
    // volume, and 9 needs the new End.
    RowStartEffects(c);
}

void AdvancePosition()
{
    if (ModulePlayer.PlayMode == 1) {
        // Mode 1 stops after one pattern. Of the other modes, only 4 starts the song again at its
        // end.
        ModulePlayer.Stopped = true;
        Sequencer.Position = 0;
        return;
    }
    Sequencer.Row = Sequencer.BreakRow;
    Sequencer.BreakRow = 0;
    Sequencer.PositionJump = false;
    Sequencer.Position = static_cast<uint8_t>((Sequencer.Position + 1) % 128);
    if (Sequencer.Position == ModulePlayer.Header[SongLengthOffset]) {
        if (ModulePlayer.PlayMode != 4) ModulePlayer.Stopped = true;
        Sequencer.Position = 0;
    }
}

}  // namespace

void UpdateEffectiveVolume(int c)
{
    // Full volume on both sides gives 64 * 255 / 256 = 63.
    MixVoices[c].EffectiveVolume =
        static_cast<uint8_t>(MixVoices[c].Volume * Voices[c].ChannelVolume / 256);
}

void RunTick()
{
    if (ModulePlayer.Stopped) return;
    SequencerState& s = Sequencer;
    // At speed 6, five ticks run effects and the sixth reads a row. After RestartSequencer the
    // first row is thus read on the sixth tick.
    if (++s.Tick < s.Speed) {
        for (int c = 0; c < 4; ++c) TickEffects(c);
        if (s.PositionJump) AdvancePosition();
        return;
    }
    s.Tick = 0;
    if (s.DelayCounter != 0) {
        for (int c = 0; c < 4; ++c) TickEffects(c);
    } else {
        uint8_t pattern = ModulePlayer.Header[OrderTableOffset + (s.Position & 127)];
        s.PlayingPosition = s.Position;
        s.PlayingRow = s.Row;
        ++s.RowsRead;
        // A row is four notes of four bytes: pattern 2, row 5 starts at 1084 + 2048 + 80 = 3212.
        const uint8_t* row = ModulePlayer.Header + ModuleHeaderBytes + pattern * PatternBytes + s.Row * 16;
        for (int c = 0; c < 4; ++c) ProcessNote(c, row + 4 * c);
    }
    ++s.Row;
    if (s.PendingDelay != 0) {
        s.DelayCounter = s.PendingDelay;
        s.PendingDelay = 0;
    }
    // While repeats remain, the row increment above is undone, so the same row stays current.
    if (s.DelayCounter != 0 && --s.DelayCounter != 0) --s.Row;
    // Has to precede the end-of-pattern test, or a loop closing on row 63 would move to the next
    // position.
    if (s.PatternLoop) {
        s.PatternLoop = false;
        s.Row = s.BreakRow;
        s.BreakRow = 0;
    }
    if (s.Row >= 64 || s.PositionJump) AdvancePosition();
}

// Tempo is not restored here; LoadAndPlay sets the samples per tick itself.
void RestartSequencer()
{
    Sequencer.Position = 0;
    Sequencer.Row = 0;
    Sequencer.Tick = 0;
    Sequencer.Speed = 6;
    Sequencer.BreakRow = 0;
    Sequencer.PositionJump = false;
    Sequencer.PatternLoop = false;
    Sequencer.PlayingPosition = 0;
    Sequencer.PlayingRow = 0;
    Sequencer.RowsRead = 0;
}

void ResetSequencer()
{
    for (VoiceState& v : Voices) v = VoiceState{};
    Sequencer = SequencerState{};
}
