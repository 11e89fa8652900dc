// Decoding and drawing pictures headless: a colour picture of 640 x 200 (the largest
// that fits the picture buffer at full width) read from the store, unpacked and put at
// once; a full-screen one-bit picture drawn pixel by pixel; the whole title cover.
#include <benchmark/benchmark.h>

#include <cmath>

#include "../tests/toolkit/pictures_testutil.h"
#include "layout/elements.h"

namespace {

// Dithered bands and shapes, packing about as well as the drawings.
int Scene(int x, int y)
{
    int c = (y / 12 + (x / 40) % 3) % 16;
    if ((x - 320) * (x - 320) + (y - 100) * (y - 100) < 60 * 60)
        c = ((x + y) & 1) ? 14 : 12;
    return c;
}

void UseScene()
{
    // As the title cover numbers them: 1 and 2 the halves, 4 the strip, 5 the one-bit
    // cover; 3 the largest colour picture.
    UsePictures({MakePicture(640, 175, 4, Scene), MakePicture(640, 174, 4, Scene), MakePicture(640, 200, 4, Scene),
                 MakePicture(640, 162, 4, Scene), MakePicture(640, 350, 1, [](int x, int y) { return Scene(x, y) > 7; })});
}

void BM_ColourPicture640x200(benchmark::State& state)
{
    StartScreen(AdapterKind::Vga);
    UseScene();
    for (auto _ : state) {
        int16_t x = 0, y = 16;
        LoadPicture("20.cpz", x, y, false, false, false, false, false, 0, 0, 0, 100, 0, 0, 0, 0, 3, false);
        benchmark::DoNotOptimize(x);
    }
    DropPictures();
    StopScreen();
}
BENCHMARK(BM_ColourPicture640x200)->Unit(benchmark::kMillisecond);

void BM_OneBitFullScreenPixelByPixel(benchmark::State& state)
{
    StartScreen(AdapterKind::Vga);
    UseScene();
    for (auto _ : state) {
        int16_t x = 0, y = 0;
        LoadPicture("20.cpz", x, y, false, false, false, true, false, 0, 15, 1, 2, 0, 0, 0, 0, 5, false);
        benchmark::DoNotOptimize(x);
    }
    DropPictures();
    StopScreen();
}
BENCHMARK(BM_OneBitFullScreenPixelByPixel)->Unit(benchmark::kMillisecond);

void BM_TitleCover(benchmark::State& state)
{
    StartScreen(AdapterKind::Vga);
    UseScene();
    for (auto _ : state) {
        TitlePicture();
        FreeTitleAnimation();
    }
    DropPictures();
    StopScreen();
}
BENCHMARK(BM_TitleCover)->Unit(benchmark::kMillisecond);

} // namespace
