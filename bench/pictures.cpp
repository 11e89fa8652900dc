// Decoding and drawing pictures headless: a colour picture of 640 x 200 (the largest
// that fits the picture buffer at full width) read from the store, unpacked and put at
// once; a full-screen one-bit picture drawn pixel by pixel; the whole title cover.
#include <benchmark/benchmark.h>

#include <cmath>

#include "../tests/layout/page_fixture.h"
#include "../tests/toolkit/pictures_testutil.h"
#include "layout/elements.h"
#include "store/issue.h"

namespace {

// Dithered bands and shapes, packing about as well as the issue's drawings.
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

// The call is copied each time since the loader moves its position arguments.
void LoadRepeatedly(benchmark::State& state, const PictureCall& call)
{
    StartScreen(AdapterKind::Vga);
    UseScene();
    for (auto _ : state) {
        PictureCall c = call;
        Load(c);
        benchmark::DoNotOptimize(c.X);
    }
    DropPictures();
    StopScreen();
}

void BM_ColourPicture640x200(benchmark::State& state)
{
    PictureCall c;
    c.Y = 16;
    c.Ink = 0;
    c.Number = 3;
    LoadRepeatedly(state, c);
}
BENCHMARK(BM_ColourPicture640x200)->Unit(benchmark::kMillisecond);

void BM_OneBitFullScreenPixelByPixel(benchmark::State& state)
{
    PictureCall c;
    c.Clear = true;
    c.Paper = 1;
    c.Mode = 2;
    c.Number = 5;
    LoadRepeatedly(state, c);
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

// A page as the issue composes them: a centred picture set with its ring border, a framed
// label, two positioned one-bit pictures drawn ring by ring and by anti-diagonals.
void BM_PicturePage(benchmark::State& state)
{
    StartScreen(AdapterKind::Vga, VgaMed);
    std::string body = "\x91" "10.\r\n"
                       "\xD3" "0,2,-308,-60,-222,60,1,3,0.\r\n"
                       "\xD3" "0,6,-308,-60,-222,60,29.\r\n"
                       "\x93" "181,-134,0,1,0,1,0,0,14,1,13,0,0,3,0,11,0.\r\n"
                       "\x93" "211,-49,0,1,0,1,0,0,15,1,15,0,0,3,0,11,0.\r\n";
    UsePages({PageText(""), PageText(""), PageText(""), PageText(body), PageText("")});
    std::vector<Bytes> pictures;
    for (int k = 1; k <= 11; ++k)
        pictures.push_back(k == 10 ? MakePicture(400, 250, 4, Scene) : MakePicture(100, 100, 1, [](int x, int y) { return (x * y) % 7 == 0; }));
    UsePictures(pictures);
    SpeedIndex = 0;   // no transition: the page area is cleared at once
    for (auto _ : state) {
        DrawPage(1, CurrentIssue().Directory.PageLayout[3]);
        benchmark::DoNotOptimize(ElementX);
    }
    DropPictures();
    StopScreen();
}
BENCHMARK(BM_PicturePage)->Unit(benchmark::kMillisecond);

} // namespace
