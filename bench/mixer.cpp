// The per-sample routine with four sounding voices, and a whole song rendered without a timer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/dos.h"
#include "platform/ports.h"
#include "sound/devices.h"
#include "sound/player.h"
#include "sound/sequencer.h"

namespace {

bool LoadTitleMusic(uint16_t rate)
{
    // The benchmark programs sit in the build directory beside the built issue.
    std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "issue";
    if (!std::filesystem::exists(dir / "titulo.mod")) return false;
    SetDosRoot(dir.string());
    DetectDevices();
    SetChannelVolumes(255, 255, 255, 255);
    return LoadAndPlay("titulo.mod", 0, 0, rate, 1) == PlayerOk;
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
        MixVoices[c].Step = uint16_t(0x00A3 + 37 * c);
        MixVoices[c].EffectiveVolume = 50;
    }
    ModulePlayer.Stopped = true;   // the ticks are measured by the song below
    ModulePlayer.ClockCountdown = ModulePlayer.SamplesPerClockTick = 714;
    ModulePlayer.TickCountdown = ModulePlayer.SamplesPerTick = 254;
    DetectDevices();
    PrepareDevice(1);
    SampleRoutine routine = SampleRoutineFor(OutputConverter);
    for (auto _ : state) routine();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PerSampleRoutine);

void TitleSong(benchmark::State& state)
{
    uint64_t samples = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetModulePlayer();
        ResetSequencer();
        if (!LoadTitleMusic(22050)) {
            state.SkipWithError("the title music is not built");
            return;
        }
        TimerRoutine routine = CurrentTimerRoutine();
        state.ResumeTiming();
        while (!ModulePlayer.Stopped) {
            routine();
            ++samples;
        }
        state.PauseTiming();
        StopPlayer();
        state.ResumeTiming();
    }
    state.counters["song_seconds"] = double(samples) / state.iterations() / (1193182.0 / 54);
    state.SetItemsProcessed(int64_t(samples));
}
BENCHMARK(TitleSong)->Unit(benchmark::kMillisecond);

}  // namespace
