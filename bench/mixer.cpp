// The per-sample routine with four sounding voices; the title music mixed at the lowest
// usual and the highest rate on a mono and a stereo device, as a share of real time, sample
// by sample and in runs; and the cost of one sequencer tick.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/ports.h"
#include "sound/devices.h"
#include "sound/player.h"
#include "sound/sequencer.h"

namespace {

// Loads the title music, looping, at the rate on the device row.
bool LoadTitleMusic(uint16_t rate, uint16_t device)
{
    ResetModulePlayer();
    ResetSequencer();
    // The benchmark programs sit in the build directory beside the built issue.
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "issue";
    if (!std::filesystem::exists(dir / "titulo.mod")) return false;
    SetDosRoot(dir.string());
    DetectDevices();
    SetChannelVolumes(255, 255, 255, 255);
    return LoadAndPlay("titulo.mod", 4, 0, rate, device) == PlayerOk;
}

void PerSampleRoutine(benchmark::State& state)
{
    static int8_t data[4][4096 + SampleMargin];
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 4096; ++i) data[c][i] = int8_t(i * (c + 3));
        MixVoices[c] = MixVoice{};
        MixVoices[c].Sample = data[c];
        MixVoices[c].SampleBytes = 4096;
        MixVoices[c].End = 4000;
        MixVoices[c].LoopStart = 100;
        MixVoices[c].LoopEnd = 4000;
        MixVoices[c].LoopLength = 4000 + 1 - 100;
        MixVoices[c].Step = uint16_t(0x00A3 + 37 * c);
        MixVoices[c].EffectiveVolume = 50;
    }
    ModulePlayer.Stopped = true;   // mixing and output only; the ticks are measured below
    ModulePlayer.ClockCountdown = ModulePlayer.SamplesPerClockTick = 714;
    ModulePlayer.TickCountdown = ModulePlayer.SamplesPerTick = 254;
    DetectDevices();
    PrepareDevice(1);
    SampleRoutine routine = SampleRoutineFor(OutputConverter);
    for (auto _ : state) routine();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PerSampleRoutine);

// Stops the music; items are the samples mixed, cpu_per_music_second the CPU time that one
// second of music (an iteration) takes.
void ReportMusicSeconds(benchmark::State& state, uint32_t perSecond)
{
    StopPlayer();
    state.SetItemsProcessed(int64_t(state.iterations()) * perSecond);
    state.counters["cpu_per_music_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RatesAndDevices(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"rate", "device"});
    for (auto [rate, device] : {std::pair{13000, 1}, {45000, 1}, {13000, 4}, {45000, 4}, {45000, 7}})
        b->Args({rate, device});
    b->Unit(benchmark::kMillisecond);
}

// One second of output per iteration, ticks and clock chaining included, as the timer
// interrupt runs it. items_per_second is samples mixed per second of CPU; cpu_per_music_second is
// the CPU time one second of music takes.
void MixTitleMusic(benchmark::State& state)
{
    const auto rate = static_cast<uint16_t>(state.range(0));
    const auto device = static_cast<uint16_t>(state.range(1));
    if (!LoadTitleMusic(rate, device)) {
        state.SkipWithError("the title music is not built");
        return;
    }
    TimerRoutine routine = CurrentTimerRoutine();
    const uint32_t perSecond = TimerClock / ModulePlayer.Divisor;
    for (auto _ : state)
        for (uint32_t i = 0; i < perSecond; ++i) routine();
    ReportMusicSeconds(state, perSecond);
    state.SetLabel(DeviceTable[device].Name);
}
BENCHMARK(MixTitleMusic)->Apply(RatesAndDevices);

// The same second of output through RenderPeriods, the device's bytes into a buffer (as
// modrender takes them): the runs between ticks and clock steps mixed at once.
void MixTitleMusicRuns(benchmark::State& state)
{
    const auto rate = static_cast<uint16_t>(state.range(0));
    const auto device = static_cast<uint16_t>(state.range(1));
    if (!LoadTitleMusic(rate, device)) {
        state.SkipWithError("the title music is not built");
        return;
    }
    const uint32_t perSecond = TimerClock / ModulePlayer.Divisor;
    std::vector<uint8_t> out(2 * perSecond);
    for (auto _ : state) {
        uint32_t done = 0;
        bool ticked = false;
        while (done < perSecond) done += RenderPeriods(out.data() + 2 * done, perSecond - done, ticked);
        benchmark::DoNotOptimize(out.data());
    }
    ReportMusicSeconds(state, perSecond);
    state.SetLabel(DeviceTable[device].Name);
}
BENCHMARK(MixTitleMusicRuns)->Apply(RatesAndDevices);

// One second of the title music through the reader's own host audio (headless, 44100 Hz
// frames averaged over the timer's periods), with the routine's run form (runs:1) and
// period by period (runs:0).
void HostAudioTitleMusic(benchmark::State& state)
{
    if (!LoadTitleMusic(static_cast<uint16_t>(state.range(0)), 1)) {
        state.SkipWithError("the title music is not built");
        return;
    }
    if (state.range(1) == 0) SetTimerRun(TimerRun{});
    const uint32_t perSecond = TimerClock / ModulePlayer.Divisor;
    for (auto _ : state) AdvanceSoundHardware(1.0);
    ReportMusicSeconds(state, perSecond);
}
BENCHMARK(HostAudioTitleMusic)
    ->ArgNames({"rate", "runs"})
    ->Args({13000, 0})
    ->Args({13000, 1})
    ->Args({45000, 0})
    ->Args({45000, 1})
    ->Unit(benchmark::kMillisecond);

// RunTick over the title music in playing order: five ticks of effects for each tick that
// reads a row, as at speed 6.
void RunOneTick(benchmark::State& state)
{
    if (!LoadTitleMusic(13000, 1)) {
        state.SkipWithError("the title music is not built");
        return;
    }
    for (auto _ : state) RunTick();
    StopPlayer();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RunOneTick);

// Only the ticks that read a row (six ticks at a time, one of them the row's).
void RunOneRow(benchmark::State& state)
{
    if (!LoadTitleMusic(13000, 1)) {
        state.SkipWithError("the title music is not built");
        return;
    }
    for (auto _ : state)
        do RunTick(); while (Sequencer.Tick != 0);
    StopPlayer();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RunOneRow);

}  // namespace
