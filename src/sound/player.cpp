/*
 * Loads a four-voice module into DOS memory and plays it from the timer interrupt. LoadAndPlay
 * reads the file, resets the voices and takes over the timer; from then on each interrupt mixes
 * and outputs one sample, and two countdowns decide when the sequencer and the former timer
 * routine run. RenderPeriods does the same work in blocks for host audio, so both paths must keep
 * the same arithmetic and order. StopPlayer gives the timer back before it frees the samples being
 * mixed. PlayMusic and FadeOutMusic work above this with message numbers and keep CurrentMusic in
 * step.
 */
#include "sound/player.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"
#include "platform/ports.h"
#include "platform/textscreen.h"
#include "sound/devices.h"
#include "sound/sequencer.h"
#include "store/messages.h"

MixVoice MixVoices[4];
ModulePlayerState ModulePlayer;
uint16_t CurrentMusic = 0;
uint16_t MixRate = 13000;
uint16_t DeviceNumber = NoSoundDevice;

namespace {

constexpr int MaxFileName = 52;
constexpr int OrderTableOffset = 952;
// Rounded up to whole paragraphs: 1084 / 16 + 1 = 68, or 1088 bytes.
constexpr uint32_t HeaderParagraphs = ModuleHeaderBytes / 16 + 1;
constexpr uint32_t MarginParagraphs = SampleMargin / 16;
constexpr uint32_t FirstWindowPatternBytes = 65536 - ModuleHeaderBytes;   // 64452
constexpr uint16_t LowestRate = 4661;   // keeps the timer count within 8 bits

uint16_t BigEndianWord(const uint8_t* p)
{
    // Module files store words high byte first: 01 2C gives 300.
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// A read is good when it delivers what was asked, or exactly 4 bytes less.
bool ReadChunk(int handle, uint8_t* into, uint32_t count)
{
    uint16_t error = 0;
    int got = DosRead(handle, into, static_cast<int>(count), &error);
    // For 1000 bytes, 1000 or 996 will do. The callers clear their blocks beforehand, so the
    // missing four bytes read as zeros.
    return error == 0 && (uint32_t(got) == count || uint32_t(got) + 4 == count);
}

// Pointers are cleared as they are freed, so a second call does nothing more. MixVoices keep
// theirs until LoadAndPlay or ResetModulePlayer clears them, so no mixing may take place between.
void FreeModuleBlocks()
{
    if (ModulePlayer.Header) DosFree(ModulePlayer.Header);
    ModulePlayer.Header = nullptr;
    for (int i = 0; i < SampledInstruments; ++i) {
        if (ModulePlayer.Samples[i]) DosFree(ModulePlayer.Samples[i]);
        ModulePlayer.Samples[i] = nullptr;
        ModulePlayer.SampleBytes[i] = 0;
    }
    // A note without an instrument number plays the voice's last sample: never a freed one.
    for (VoiceState& v : Voices) {
        v.Sample = nullptr;
        v.SampleBytes = 0;
    }
}

// Reads header, patterns and samples; the result code of the first failure.
uint16_t ReadModule(int handle)
{
    ModulePlayerState& p = ModulePlayer;
    // Only the header is allocated at first, because the number of patterns is not known until its
    // order table has been read.
    p.Header = static_cast<uint8_t*>(DosAllocate(HeaderParagraphs));
    if (!p.Header) return PlayerMemoryError;
    std::memset(p.Header, 0, HeaderParagraphs * 16);
    if (!ReadChunk(handle, p.Header, ModuleHeaderBytes)) return PlayerFileError;

    // All 128 entries are searched, whatever the song's length, since the samples follow the last
    // stored pattern. A highest entry of 9 means 10 patterns.
    uint8_t highest = *std::max_element(p.Header + OrderTableOffset, p.Header + OrderTableOffset + 128);
    p.PatternCount = static_cast<uint16_t>(highest + 1);
    uint32_t patternBytes = uint32_t(p.PatternCount) * PatternBytes;
    uint32_t paragraphs = patternBytes / 16 + 1 + HeaderParagraphs;
    if (!DosResize(p.Header, paragraphs)) return PlayerMemoryError;
    std::memset(p.Header + ModuleHeaderBytes, 0, paragraphs * 16 - ModuleHeaderBytes);
    uint8_t* patterns = p.Header + ModuleHeaderBytes;
    // Pattern data of 64452 bytes or more is read in two parts, the first ending exactly 65536
    // bytes from the start of the block. This keeps each request within the 65535 bytes a DOS read
    // can take.
    if (ModuleHeaderBytes + patternBytes > 65535) {
        if (!ReadChunk(handle, patterns, FirstWindowPatternBytes)) return PlayerFileError;
        if (!ReadChunk(handle, patterns + FirstWindowPatternBytes, patternBytes - FirstWindowPatternBytes))
            return PlayerFileError;
    } else if (!ReadChunk(handle, patterns, patternBytes)) {
        return PlayerFileError;
    }

    for (int i = 1; i <= SampledInstruments; ++i) {
        // Lengths are counted in 16-bit words. An empty instrument has no data in the file and
        // keeps its null pointer.
        uint32_t words = ReadInstrumentHeader(p.Header, i).Length;
        if (words == 0) continue;
        // Room for the sample plus a margin: 1000 words need 2000 bytes and get (62 + 1) * 2 = 126
        // paragraphs, or 2016 bytes, before the margin. The cleared tail matters because mixing
        // can read one value past the end before a voice falls silent.
        uint32_t blockParagraphs = (words / 16 + 1) * 2 + MarginParagraphs;
        auto* block = static_cast<int8_t*>(DosAllocate(blockParagraphs));
        if (!block) return PlayerMemoryError;
        std::memset(block, 0, blockParagraphs * 16);
        // Stored before the read, so that FreeModuleBlocks also releases this block when the read
        // fails.
        p.Samples[i - 1] = block;
        p.SampleBytes[i - 1] = 2 * words;
        auto* bytes = reinterpret_cast<uint8_t*>(block);
        uint32_t count = 2 * words;
        bool good;
        // A DOS read takes at most 65535 bytes, so a longer sample goes in three parts: 70000
        // bytes become 65535, 1 and 4464.
        if (count >= 65536)
            good = ReadChunk(handle, bytes, 65535) && ReadChunk(handle, bytes + 65535, 1) &&
                   ReadChunk(handle, bytes + 65536, count - 65536);
        else
            good = ReadChunk(handle, bytes, count);
        if (!good) return PlayerFileError;
    }
    return PlayerOk;
}

template <uint8_t Type>
void PerSampleRoutine()
{
    ModulePlayerState& p = ModulePlayer;
    if constexpr (Type == OutputSoundBlaster) {
        // The command goes out before the mixing, so the DSP prepares meanwhile. Mixing runs even
        // when it is not ready; otherwise the voices would fall behind the sequencer.
        bool ready = SoundBlasterStartSample();
        int8_t s = MixMono();
        if (ready) SoundBlasterOutputSample(s);
    } else if constexpr (Type == OutputStereoConverters || Type == OutputStereoOnOne) {
        int8_t l, r;
        MixStereo(l, r);
        if constexpr (Type == OutputStereoConverters)
            OutputStereoConvertersSample(l, r);
        else
            OutputStereoOnOneSample(l, r);
    } else {
        // OutputNone also comes through here: the voices move on and the song keeps its pace, but
        // nothing is written.
        int8_t s = MixMono();
        if constexpr (Type == OutputSpeaker) OutputSpeakerSample(s);
        if constexpr (Type == OutputConverter) OutputConverterSample(s);
        if constexpr (Type == OutputMonoConverters) OutputMonoConvertersSample(s);
        if constexpr (Type == OutputDisney) OutputDisneySample(s);
    }
    // Once every SamplesPerClockTick periods the former timer routine runs, which keeps the system
    // clock going. That period is left to it to acknowledge and does not count towards the tick;
    // RenderPeriods copies this rule.
    if (--p.ClockCountdown == 0) {
        p.ClockCountdown = p.SamplesPerClockTick;
        if (p.SavedTimer)
            p.SavedTimer();
        else
            ChainSystemTimer();
        return;
    }
    // Ends the interrupt at the controller before the tick's longer work, so the next period can
    // already be registered.
    OutPort(0x20, 0x20);
    if (--p.TickCountdown != 0) return;
    p.TickCountdown = p.SamplesPerTick;
    RunTick();
}

// Adds a voice's contributions to count samples: MixVoiceSample's arithmetic, with the
// position and its fraction as one 24.8 fixed-point number (positions stay below 2^17). The
// samples that cannot take the position past the end need neither test and run on their own.
template <int Scale>
void AddVoiceRun(MixVoice& v, int* sum, uint32_t count)
{
    if (!v.Sample) return;
    const int8_t* data = v.Sample;
    // Position 10 with fraction 80h becomes 0A80h, so one addition moves both parts and the carry
    // takes care of itself.
    uint32_t at = v.Position << 8 | v.Fraction, end = v.End;
    const uint32_t step = v.Step, loopEnd = v.LoopEnd;
    const int volume = v.EffectiveVolume * Scale;
    uint32_t i = 0;
    while (i < count) {
        const uint32_t last = end << 8 | 0xFF;   // the furthest the position may be and not pass the end
        if (at <= last) {
            // Counts the steps that surely stay within the end. With end 99, position 98.0 and
            // step 1.5, (25599 - 25088) / 384 gives 1, which reaches 99.5; the next step would
            // pass the end and is left to the code below. A step of 0 never moves, so it takes all
            // the rest and avoids a division by zero.
            uint32_t free = step == 0 ? count - i : std::min((last - at) / step, count - i);
            for (int* s = sum + i, *stop = sum + i + free; s < stop; ++s) {
                at += step;
                *s += (data[at >> 8] * volume) >> 8;
            }
            i += free;
            if (i == count) break;
        }
        if ((at >> 8) > end) {
            if (loopEnd == 0) break;   // silent from here on, as MixVoiceSample leaves it
            // On first passing the end the voice jumps to the loop's start but keeps its fraction,
            // and from then on uses the loop's end.
            at = v.LoopStart << 8 | (at & 0xFF);
            end = loopEnd;
        }
        at += step;
        if ((at >> 8) > end && end == loopEnd && v.LoopLength != 0)
            do at -= v.LoopLength << 8; while ((at >> 8) > loopEnd);
        sum[i++] += (data[at >> 8] * volume) >> 8;
    }
    // Written back so that the next block, or a single-sample call, goes on from the same place.
    v.Position = at >> 8;
    v.End = end;
    v.Fraction = static_cast<uint8_t>(at);
}

// Mixes count periods with the voices as they stand and puts the device's bytes in out; the
// last period's sample also goes through the device's ports.
void MixPeriods(uint8_t type, uint8_t* out, uint32_t count)
{
    // Fixed blocks bound the stack buffers; the voices carry their positions from one block to the
    // next.
    constexpr uint32_t Chunk = 512;
    int left[Chunk], right[Chunk];
    int8_t last = 0, lastRight = 0;
    bool stereo = MixesStereo(type);
    for (uint32_t done = 0; done < count; done += Chunk) {
        uint32_t n = std::min(Chunk, count - done);
        std::fill(left, left + n, 0);
        if (stereo) {
            std::fill(right, right + n, 0);
            // Voices 0 and 3 go left, 1 and 2 right, as in MixStereo. Scale 2 makes up for having
            // two voices a side instead of four.
            AddVoiceRun<2>(MixVoices[0], left, n);
            AddVoiceRun<2>(MixVoices[1], right, n);
            AddVoiceRun<2>(MixVoices[2], right, n);
            AddVoiceRun<2>(MixVoices[3], left, n);
            uint8_t* o = out + 2 * done;
            for (uint32_t i = 0; i < n; ++i) {
                o[2 * i] = static_cast<uint8_t>(static_cast<int8_t>(left[i]) + 0x80);
                o[2 * i + 1] = static_cast<uint8_t>(static_cast<int8_t>(right[i]) + 0x80);
            }
            last = static_cast<int8_t>(left[n - 1]);
            lastRight = static_cast<int8_t>(right[n - 1]);
        } else {
            for (MixVoice& v : MixVoices) AddVoiceRun<1>(v, left, n);
            uint8_t* o = out + done;
            // The speaker's bytes are timer counts and not sample levels, just as its port would
            // receive them.
            if (type == OutputSpeaker)
                for (uint32_t i = 0; i < n; ++i) o[i] = SpeakerTable[static_cast<uint8_t>(left[i])];
            else
                for (uint32_t i = 0; i < n; ++i) o[i] = static_cast<uint8_t>(static_cast<int8_t>(left[i]) + 0x80);
            last = static_cast<int8_t>(left[n - 1]);
        }
    }
    // Only the last sample reaches the ports, leaving them as a run of single interrupts would.
    switch (type) {
    case OutputSpeaker: OutputSpeakerSample(last); break;
    case OutputSoundBlaster:
        if (SoundBlasterStartSample()) SoundBlasterOutputSample(last);
        break;
    case OutputConverter: OutputConverterSample(last); break;
    case OutputStereoConverters: OutputStereoConvertersSample(last, lastRight); break;
    case OutputMonoConverters: OutputMonoConvertersSample(last); break;
    case OutputStereoOnOne: OutputStereoOnOneSample(last, lastRight); break;
    case OutputDisney: OutputDisneySample(last); break;
    default: break;
    }
}

// The routine's run form for the host audio, and where its bytes go.
TimerRun HostRunFor(uint8_t type)
{
    TimerRun run;
    run.Run = [](uint8_t* out, uint32_t count) {
        bool ticked = false;
        return RenderPeriods(out, count, ticked);
    };
    // Must agree with what MixPeriods writes: two bytes a period for stereo, left first, otherwise
    // one.
    run.Width = MixesStereo(type) ? 2 : 1;
    switch (type) {
    case OutputSpeaker: run.Ports[0] = 0x42; break;
    case OutputSoundBlaster: run.Ports[0] = static_cast<uint16_t>(OutputPorts.Port + 0x0C); break;
    case OutputStereoConverters:
    case OutputMonoConverters:
        run.Ports[0] = OutputPorts.Port;
        run.Ports[1] = OutputPorts.Port2;
        break;
    case OutputStereoOnOne: run.Ports[0] = run.Ports[1] = OutputPorts.Port; break;   // it holds the right
    case OutputConverter:
    case OutputDisney: run.Ports[0] = OutputPorts.Port; break;
    default: break;
    }
    return run;
}

void StartOutput()
{
    ModulePlayerState& p = ModulePlayer;
    // Comes first because the routine and HostRunFor both use the ports it sets.
    PrepareDevice(p.Device);
    p.SavedTimer = CurrentTimerRoutine();
    SampleRoutine routine = SampleRoutineFor(DeviceTable[p.Device].Output);
    uint8_t mask = InPort(0x21);
    // All interrupts are masked so that none arrives with the new routine in place but the timer
    // still half set. The old mask returns at the end.
    OutPort(0x21, 0xFF);
    SetTimerRoutine(routine);
    SetTimerRun(HostRunFor(DeviceTable[p.Device].Output));
    p.HoldsTimer = true;
    // Channel 0 is set to repeat, low byte first. The high byte can be 0 because LowestRate keeps
    // Divisor within 8 bits.
    OutPort(0x43, 0x34);
    OutPort(0x40, static_cast<uint8_t>(p.Divisor));
    OutPort(0x40, 0);
    // Channel 2 takes single-byte counts and gives one pulse for each. Bits 0 and 1 of port 61h
    // open its gate and connect the speaker.
    OutPort(0x43, 0x90);
    OutPort(0x61, InPort(0x61) | 0x03);
    OutPort(0x21, mask);
    p.Stopped = false;
}

void GiveTimerBack()
{
    ModulePlayerState& p = ModulePlayer;
    uint8_t mask = InPort(0x21);
    OutPort(0x21, 0xFF);
    OutPort(0x61, InPort(0x61) & ~0x03);
    OutPort(0x43, 0x34);
    // A count of 0 stands for 65536, the usual 18.2 interrupts a second.
    OutPort(0x40, 0);
    OutPort(0x40, 0);
    // Channel 2 goes back to a square wave with count 0533h, about 896 Hz, the usual beep.
    OutPort(0x43, 0xB6);
    OutPort(0x42, 0x33);
    OutPort(0x42, 0x05);
    SetTimerRoutine(p.SavedTimer);
    p.HoldsTimer = false;
    OutPort(0x21, mask);
    ReleaseDevice(p.Device);
}

}  // namespace

InstrumentHeader ReadInstrumentHeader(const uint8_t* header, int instrument)
{
    // Instruments count from 1 and have 30 bytes each after the first 20: number 1 starts at 20,
    // number 2 at 50. The caller must keep the number in range.
    const uint8_t* h = header + 20 + 30 * (instrument - 1);
    return {BigEndianWord(h + 22), h[24], h[25], BigEndianWord(h + 26), BigEndianWord(h + 28)};
}

SampleRoutine SampleRoutineFor(uint8_t outputType)
{
    switch (outputType) {
    case OutputSpeaker: return PerSampleRoutine<OutputSpeaker>;
    case OutputSoundBlaster: return PerSampleRoutine<OutputSoundBlaster>;
    case OutputConverter: return PerSampleRoutine<OutputConverter>;
    case OutputStereoConverters: return PerSampleRoutine<OutputStereoConverters>;
    case OutputMonoConverters: return PerSampleRoutine<OutputMonoConverters>;
    case OutputStereoOnOne: return PerSampleRoutine<OutputStereoOnOne>;
    case OutputDisney: return PerSampleRoutine<OutputDisney>;
    default: return PerSampleRoutine<OutputNone>;
    }
}

// Stops after a sequencer tick, so the result can be less than count and the caller asks again for
// the rest. With 260 periods to the tick, 714 to the clock and 1000 wanted, it returns 260 with
// ticked set.
uint32_t RenderPeriods(uint8_t* out, uint32_t count, bool& ticked)
{
    ModulePlayerState& p = ModulePlayer;
    const uint8_t type = DeviceTable[p.Device].Output;
    const uint32_t width = MixesStereo(type) ? 2 : 1;
    ticked = false;
    uint32_t done = 0;
    while (done < count) {
        // The per-sample routine counts the tick down on every period but the one that goes
        // to the system clock, so the tick comes first when it is due before that one.
        const uint32_t tick = p.TickCountdown, clock = p.ClockCountdown;
        // On a tie the clock goes first, as in the per-sample routine; the tick then follows one
        // period later.
        const bool tickFirst = tick < clock;
        const uint32_t toEvent = tickFirst ? tick : clock;
        const uint32_t n = std::min(toEvent, count - done);
        MixPeriods(type, out + width * done, n);
        done += n;
        // The request ended before either event, so both countdowns just move on.
        if (n < toEvent) {
            p.TickCountdown = static_cast<uint16_t>(tick - n);
            p.ClockCountdown = static_cast<uint16_t>(clock - n);
            AcknowledgeInterrupts(n);
            break;
        }
        if (tickFirst) {
            p.ClockCountdown = static_cast<uint16_t>(clock - n);
            AcknowledgeInterrupts(n);
            p.TickCountdown = p.SamplesPerTick;
            RunTick();
            ticked = true;
            break;
        }
        // The clock's own period does not count for the tick: with tick 10 and clock 4, four
        // periods leave the tick at 7. For the same reason one acknowledgement fewer is given.
        p.TickCountdown = static_cast<uint16_t>(tick - (n - 1));
        AcknowledgeInterrupts(n - 1);
        p.ClockCountdown = p.SamplesPerClockTick;
        if (p.SavedTimer)
            p.SavedTimer();
        else
            ChainSystemTimer();
    }
    return done;
}

int8_t MixVoiceSample(MixVoice& v)
{
    if (!v.Sample) return 0;
    if (v.Position > v.End) {
        if (v.LoopEnd == 0) return 0;
        v.Position = v.LoopStart;
        v.End = v.LoopEnd;
    }
    // The low byte of Step is a fraction whose carry moves the position: from 10 and 80h, a step
    // of 180h leads to 12 and 0.
    unsigned fraction = v.Fraction + (v.Step & 0xFF);
    v.Fraction = static_cast<uint8_t>(fraction);
    v.Position += (v.Step >> 8) + (fraction >> 8);
    // Inside the loop (its end in use) the position wraps by exactly the loop's length, so
    // every pass plays the loop's bytes and no others.
    if (v.Position > v.End && v.End == v.LoopEnd && v.LoopLength != 0)
        do v.Position -= v.LoopLength; while (v.Position > v.LoopEnd);
    return v.Sample[v.Position];
}

int8_t MixMono()
{
    int sum = 0;
    // Each voice is scaled and shifted before the sum, and AddVoiceRun must round in the same way.
    // With volumes up to 64 the four add up to between -128 and 124, so the byte does not wrap.
    for (MixVoice& v : MixVoices) sum += (MixVoiceSample(v) * v.EffectiveVolume) >> 8;
    return static_cast<int8_t>(sum);
}

void MixStereo(int8_t& left, int8_t& right)
{
    int s[4];
    for (int c = 0; c < 4; ++c) s[c] = (MixVoiceSample(MixVoices[c]) * MixVoices[c].EffectiveVolume * 2) >> 8;
    left = static_cast<int8_t>(s[0] + s[3]);
    right = static_cast<int8_t>(s[1] + s[2]);
}

void SetChannelVolumes(uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4)
{
    // The interrupt must not see some channels changed and others not.
    DisableInterrupts();
    ModulePlayer.MasterVolume = 255;
    Voices[0].ChannelVolume = v1;
    Voices[1].ChannelVolume = v2;
    Voices[2].ChannelVolume = v3;
    Voices[3].ChannelVolume = v4;
    EnableInterrupts();
}

uint16_t LoadAndPlay(const std::string& fileName, uint8_t playMode, uint8_t noVolumeSlide,
                     uint16_t mixRate, uint16_t deviceNumber)
{
    ModulePlayerState& p = ModulePlayer;
    // A busy answer leaves the running module and LastError untouched.
    if (p.Loaded) return PlayerBusy;
    p.FileName = fileName.substr(0, MaxFileName);
    p.NoVolumeSlide = noVolumeSlide;
    // An absent device does not fail; the next present row is used.
    p.Device = SelectDevice(deviceNumber);
    p.Rate = std::max(mixRate, LowestRate);
    p.PlayMode = playMode;
    Sequencer.Speed = 6;
    p.LastError = 0;

    uint16_t error = 0;
    int handle = DosOpen(p.FileName, DosAccess::Read, &error);
    if (error != 0 || handle < 0) return p.LastError = PlayerFileError;
    uint16_t result = ReadModule(handle);
    DosClose(handle, &error);
    if (result != PlayerOk) {
        FreeModuleBlocks();
        return p.LastError = result;
    }

    // The voices must be clean before StartOutput, because the interrupt can mix from that moment.
    RestartSequencer();
    for (MixVoice& v : MixVoices) v = MixVoice{};
    // 18.2 clock ticks a second, in whole numbers: 13000 * 10 / 182 gives 714 samples between
    // them.
    p.SamplesPerClockTick = static_cast<uint16_t>(uint32_t(p.Rate) * 10 / 182);
    p.SamplesPerTick = static_cast<uint16_t>(p.Rate / TickRate);
    p.Divisor = static_cast<uint16_t>(TimerClock / p.Rate);
    p.StepConstant = uint32_t(p.Divisor) * 768;
    p.ClockCountdown = p.SamplesPerClockTick;
    p.TickCountdown = p.SamplesPerTick;
    // Replaces channel volumes set earlier. PlayMusic's call to SetChannelVolumes still counts,
    // since it puts MasterVolume at 255.
    for (VoiceState& v : Voices) v.ChannelVolume = p.MasterVolume;

    StartOutput();
    p.Loaded = true;
    return PlayerOk;
}

void StopPlayer()
{
    ModulePlayerState& p = ModulePlayer;
    if (!p.Loaded) return;
    p.Stopped = true;
    p.Loaded = false;
    // Must come before the blocks are freed, as the interrupt reads the samples until then.
    GiveTimerBack();
    // The rounded divisions let the DOS clock drift during play, so it is set again from the
    // real-time clock.
    DosTime now = RealTimeClock();
    DosSetTime({now.Hour, now.Minute, now.Second, 0});
    FreeModuleBlocks();
}

bool SafeModuleName(const std::string& name)
{
    // Accepts a bare file name only: an empty one, or one with a slash, backslash, colon or two
    // dots in a row, is refused.
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

void PlayMusic(int16_t n)
{
    if (n == int16_t(CurrentMusic)) return;
    if (DeviceNumber == NoSoundDevice) return;
    std::string name = GetMessage(n);
    if (!SafeModuleName(name)) return;
    SetChannelVolumes(255, 255, 255, 255);
    uint16_t r = LoadAndPlay(name, 4, 0, MixRate, DeviceNumber);
    // A file error ends quietly, without music. CurrentMusic takes the number that really loaded,
    // which after a fallback is not the one first asked for.
    if (r == PlayerOk) {
        CurrentMusic = static_cast<uint16_t>(n);
    } else if (r == PlayerBusy) {
        FadeOutMusic(1);
        // A module that the reader did not start itself is not faded; stop it all the same.
        StopPlayer();
        // Cannot be busy again, since StopPlayer has cleared Loaded.
        PlayMusic(n);
    } else if (r == PlayerMemoryError && n + 1 < 134) {
        // Too little memory tries the next number, up to 133: a request for 130 can end on 131,
        // 132 or 133.
        PlayMusic(static_cast<int16_t>(n + 1));
    }
}

void FadeOutMusic(int16_t pause)
{
    if (CurrentMusic == 0) return;
    // Sixteen steps from 225 down to 0, about a third of a second in all when pause is positive;
    // its size does not matter.
    for (int k = 15; k >= 0; --k) {
        uint8_t v = static_cast<uint8_t>(15 * k);
        SetChannelVolumes(v, v, v, v);
        if (pause > 0) Delay(20);
    }
    StopPlayer();
    CurrentMusic = 0;
}

void ResetModulePlayer()
{
    // The saved routine must go back before the state that holds it is cleared, and before the
    // samples are freed.
    if (ModulePlayer.HoldsTimer) SetTimerRoutine(ModulePlayer.SavedTimer);
    FreeModuleBlocks();
    ModulePlayer = ModulePlayerState{};
    for (MixVoice& v : MixVoices) v = MixVoice{};
    CurrentMusic = 0;
    MixRate = 13000;
    DeviceNumber = NoSoundDevice;
}
