// The host's per-present picture work: a framebuffer through the colours, and the text screen.
#include "platform/video.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_ConvertFrame640x480(benchmark::State& state)
{
    Video.GraphicsMode = true;
    Video.Width = 640;
    Video.Height = 480;
    // The step of 7 is odd, so 16 adjacent pixels use all 16 colours; i / 640 shifts each row by
    // one, as 640 * 7 is a multiple of 16 and the rows would otherwise be alike.
    for (int i = 0; i < 640 * 480; ++i) Video.Pixels[i] = uint8_t((i * 7 + i / 640) & 15);
    for (int i = 0; i < 16; ++i) Video.Colours[i] = 0x111111u * uint32_t(i);
    std::vector<uint32_t> out(640 * 480);
    for (auto _ : state) {
        ConvertFrame(Video, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertFrame640x480)->Unit(benchmark::kMicrosecond);

static void BM_ConvertTextScreen(benchmark::State& state)
{
    Video.GraphicsMode = false;
    Video.TextMode = 3;
    // Characters run from 32 to 231 and attributes from 0 to 126. Since 200 and 127 share no
    // factor, no pair repeats within the 2000 cells.
    for (int i = 0; i < 80 * 25; ++i) Video.TextCells[i] = uint16_t((32 + i % 200) | ((i % 127) << 8));
    std::vector<uint32_t> out(640 * 400);
    for (auto _ : state) {
        ConvertTextScreen(Video, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConvertTextScreen)->Unit(benchmark::kMicrosecond);
