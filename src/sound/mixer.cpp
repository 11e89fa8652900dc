#include "sound/mixer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "sound/devices.h"
#include "sound/sequencer.h"

namespace {

// The per-sample routines use these inline: a call per sample would cost a fifth of their time.
inline int8_t NextVoiceSample(MixVoice& v)
{
    if (!v.Sample) return 0;
    if (v.Position > v.End) {
        if (v.LoopEnd == 0) return 0;
        v.Position = v.LoopStart;
        v.End = v.LoopEnd;
    }
    unsigned fraction = v.Fraction + (v.Step & 0xFF);
    v.Fraction = static_cast<uint8_t>(fraction);
    v.Position += (v.Step >> 8) + (fraction >> 8);
    // Inside the loop (its end in use) the position wraps by exactly the loop's length, so
    // every pass plays the loop's bytes and no others.
    if (v.Position > v.End && v.End == v.LoopEnd && v.LoopLength != 0)
        do v.Position -= v.LoopLength; while (v.Position > v.LoopEnd);
    return v.Sample[v.Position];
}

inline int8_t NextMonoSample()
{
    int sum = 0;
    for (MixVoice& v : MixVoices) sum += (NextVoiceSample(v) * v.EffectiveVolume) >> 8;
    return static_cast<int8_t>(sum);
}

inline void NextStereoSample(int8_t& left, int8_t& right)
{
    int s[4];
    for (int c = 0; c < 4; ++c) s[c] = (NextVoiceSample(MixVoices[c]) * MixVoices[c].EffectiveVolume * 2) >> 8;
    left = static_cast<int8_t>(s[0] + s[3]);
    right = static_cast<int8_t>(s[1] + s[2]);
}

}  // namespace

int8_t MixVoiceSample(MixVoice& v)
{
    return NextVoiceSample(v);
}

int8_t MixMono()
{
    return NextMonoSample();
}

void MixStereo(int8_t& left, int8_t& right)
{
    NextStereoSample(left, right);
}

namespace {

// The routine the timer calls once a sample for output device I: the mix and the device's
// output composed at compile time.
template <size_t I>
void PerSampleRoutine()
{
    constexpr const OutputDevice& device = OutputDevices[I];
    ModulePlayerState& p = ModulePlayer;
    if constexpr (device.Stereo) {
        int8_t l, r;
        NextStereoSample(l, r);
        device.PutStereo(l, r);
    } else {
        bool ready = true;
        if constexpr (device.Start != nullptr)
            ready = device.Start();
        const int8_t s = NextMonoSample();
        if constexpr (device.PutMono != nullptr)
            if (ready) device.PutMono(s);
    }
    if (--p.ClockCountdown == 0) {
        p.ClockCountdown = p.SamplesPerClockTick;
        if (p.SavedTimer)
            p.SavedTimer();
        else
            ChainSystemTimer();
        return;
    }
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
    uint32_t at = v.Position << 8 | v.Fraction, end = v.End;
    const uint32_t step = v.Step, loopEnd = v.LoopEnd;
    const int volume = v.EffectiveVolume * Scale;
    uint32_t i = 0;
    while (i < count) {
        const uint32_t last = end << 8 | 0xFF;   // the furthest the position may be and not pass the end
        if (at <= last) {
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
            at = v.LoopStart << 8 | (at & 0xFF);
            end = loopEnd;
        }
        at += step;
        if ((at >> 8) > end && end == loopEnd && v.LoopLength != 0)
            do at -= v.LoopLength << 8; while ((at >> 8) > loopEnd);
        sum[i++] += (data[at >> 8] * volume) >> 8;
    }
    v.Position = at >> 8;
    v.End = end;
    v.Fraction = static_cast<uint8_t>(at);
}

// Mixes count periods with the voices as they stand and puts the device's bytes in out; the
// last period's sample also goes through the device's ports.
void MixPeriods(uint8_t type, uint8_t* out, uint32_t count)
{
    constexpr uint32_t Chunk = 512;
    int left[Chunk], right[Chunk];
    int8_t last = 0, lastRight = 0;
    const OutputDevice& device = OutputDeviceOf(type);
    const bool stereo = device.Stereo;
    for (uint32_t done = 0; done < count; done += Chunk) {
        uint32_t n = std::min(Chunk, count - done);
        std::fill(left, left + n, 0);
        if (stereo) {
            std::fill(right, right + n, 0);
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
            if (device.SpeakerCounts)
                for (uint32_t i = 0; i < n; ++i) o[i] = SpeakerTable[static_cast<uint8_t>(left[i])];
            else
                for (uint32_t i = 0; i < n; ++i) o[i] = static_cast<uint8_t>(static_cast<int8_t>(left[i]) + 0x80);
            last = static_cast<int8_t>(left[n - 1]);
        }
    }
    if (device.Start != nullptr && !device.Start())
        return;
    if (device.PutStereo != nullptr)
        device.PutStereo(last, lastRight);
    else if (device.PutMono != nullptr)
        device.PutMono(last);
}

template <size_t... I>
constexpr std::array<SampleRoutine, sizeof...(I)> MakeSampleRoutines(std::index_sequence<I...>)
{
    return {PerSampleRoutine<I>...};
}
constexpr std::array<SampleRoutine, OutputDeviceCount> SampleRoutines =
    MakeSampleRoutines(std::make_index_sequence<OutputDeviceCount>{});

}  // namespace

TimerRun HostRunFor(uint8_t type)
{
    TimerRun run;
    run.Run = [](uint8_t* out, uint32_t count) {
        bool ticked = false;
        return RenderPeriods(out, count, ticked);
    };
    run.Width = MixesStereo(type) ? 2 : 1;
    const OutputDevice& device = OutputDeviceOf(type);
    if (device.HostPorts != nullptr)
        device.HostPorts(run.Ports);
    return run;
}

SampleRoutine SampleRoutineFor(uint8_t outputType)
{
    return SampleRoutines[OutputDeviceIndex(outputType)];
}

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
        const bool tickFirst = tick < clock;
        const uint32_t toEvent = tickFirst ? tick : clock;
        const uint32_t n = std::min(toEvent, count - done);
        MixPeriods(type, out + width * done, n);
        done += n;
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
