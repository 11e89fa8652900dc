// Speed of the graphics library's hot paths: full-screen bars, single pixels, lines,
// images and stroked text.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/host.h"
#include "platform/video.h"
#include "toolkit/graph.h"

namespace {

// Called first by each benchmark, since Video, Host and the drawing settings are globals shared by
// the whole program. The adapter has to be set before InitGraph, which is asked to detect the
// driver.
void Start()
{
    ResetGraph();
    Host.Adapter = AdapterKind::Vga;
    int16_t driver = Detect, mode = 0;
    InitGraph(&driver, &mode, "");
}

void BM_FullScreenSolidBar(benchmark::State& state)
{
    Start();
    int16_t colour = 0;
    for (auto _ : state) {
        // The mask keeps the colour in 0 to 15, also after the counter wraps: 32767 gives 15 and
        // -32768 gives 0.
        SetFillStyle(SolidFill, colour++ & 15);
        Bar(0, 0, GetMaxX(), GetMaxY());
        benchmark::DoNotOptimize(Video.Pixels[12345]);
    }
}
BENCHMARK(BM_FullScreenSolidBar);

void BM_FullScreenPatternBar(benchmark::State& state)
{
    Start();
    SetFillStyle(HatchFill, 9);
    for (auto _ : state) {
        Bar(0, 0, GetMaxX(), GetMaxY());
        benchmark::DoNotOptimize(Video.Pixels[12345]);
    }
}
BENCHMARK(BM_FullScreenPatternBar);

void BM_PutPixelFullScreen(benchmark::State& state)
{
    Start();
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    const int16_t maxX = GetMaxX(), maxY = GetMaxY();
    for (auto _ : state) {
        // Colour x ^ y changes at each step along a row: row 0 begins 0, 1, 2, 3 and row 1 begins
        // 1, 0, 3, 2.
        for (int16_t y = 0; y <= maxY; ++y)
            for (int16_t x = 0; x <= maxX; ++x)
                PutPixel(x, y, static_cast<int16_t>(x ^ y));
        benchmark::DoNotOptimize(Video.Pixels[12345]);
    }
    state.SetItemsProcessed(state.iterations() * (maxX + 1) * (maxY + 1));
}
BENCHMARK(BM_PutPixelFullScreen);

void BM_LinesFan(benchmark::State& state)
{
    Start();
    for (auto _ : state) {
        for (int16_t x = 0; x <= GetMaxX(); x += 8)
            Line(320, 240, x, 0);
        benchmark::DoNotOptimize(Video.Pixels[12345]);
    }
    // At a width of 640, x takes 0, 8, ... 632, which is 80 lines. The count is fixed, so it must
    // follow a change of step or mode.
    state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_LinesFan);

void BM_LinesDashedXor(benchmark::State& state)
{
    Start();
    SetLineStyle(DashedLine, 0, ThickWidth);
    // Under XOR a second pass over the same lines undoes the first, so the screen alternates
    // between two states instead of filling up.
    SetWriteMode(XorPut);
    for (auto _ : state) {
        for (int16_t y = 0; y <= GetMaxY(); y += 6)
            Line(0, y, GetMaxX(), static_cast<int16_t>(GetMaxY() - y));
        benchmark::DoNotOptimize(Video.Pixels[12345]);
    }
    // With 480 rows, y takes 0, 6, ... 474, again 80 lines.
    state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_LinesDashedXor);

void BM_GetPutImageFullScreen(benchmark::State& state)
{
    Start();
    std::vector<uint8_t> image(ImageSize(0, 0, GetMaxX(), GetMaxY()));
    for (auto _ : state) {
        GetImage(0, 0, GetMaxX(), GetMaxY(), image.data());
        // XOR of the screen with its own copy leaves zero in each pixel, so later passes copy an
        // empty screen.
        PutImage(0, 0, image.data(), XorPut);
        benchmark::DoNotOptimize(Video.Pixels[12345]);
    }
}
BENCHMARK(BM_GetPutImageFullScreen);

void BM_StrokedTextLine(benchmark::State& state)
{
    Start();
    RegisterStrokedFonts();
    // Scales width by 14/10 and height by 18/10. These factors apply because SetTextStyle is given
    // size 0 below.
    SetUserCharSize(14, 10, 18, 10);
    SetTextStyle(SmallFont, HorizDir, 0);
    const char* line = "El lector de la revista dibuja cada linea con OutText, letra a letra.";
    for (auto _ : state) {
        OutTextXY(0, 100, line);
        // The measuring of the text is inside the loop, so the time covers both drawing and
        // TextWidth.
        benchmark::DoNotOptimize(TextWidth(line));
    }
}
BENCHMARK(BM_StrokedTextLine);

}  // namespace
