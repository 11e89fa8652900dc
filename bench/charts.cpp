// The comparison board with its polygon title drawn in depth, and one quarter of a full
// two-column page in the enlarged view (ten lines of the fitted triplex and the side
// panel), each drawn headless without a transition; and the kaleidoscope of the index panel.
#include <benchmark/benchmark.h>

#include "../tests/layout/page_fixture.h"
#include "../tests/layout/picture_files.h"
#include "layout/charts.h"
#include "store/issue.h"

static void BM_CompareBoard(benchmark::State& state)
{
    StartScreen(AdapterKind::Vga, VgaMed);
    std::vector<std::string> texts(176, "x");
    texts[9] = "ESPA\xA5" "A";
    texts[175] = "Bulgaria";
    texts[40] = "";   // the board's picture comes from the (empty) file "20": the board alone is timed
    UseMessages(texts);
    UsePictureFiles({"20"});
    PageTop = int16_t(ScreenMetrics.BarHeight + ScreenMetrics.LineHeight);
    for (auto _ : state) {
        CompareBoard(10, 176, 1, 288, 3, 20, 90, 50, 0, 40, 0);
        benchmark::DoNotOptimize(ElementY);
    }
    DropPictureFiles();
    StopScreen();
}
BENCHMARK(BM_CompareBoard)->Unit(benchmark::kMillisecond);

static void BM_EnlargedQuarter(benchmark::State& state)
{
    static const char* words[] = {"el", "ordenador", "de", "la", "revista", "programa", "memoria",
                                  "disco", "pantalla", "teclado", "en", "con", "una", "nueva"};
    std::string body = "\x96" "Editorial\r\n";
    int w = 0;
    for (int line = 2; line <= 40; ++line) {
        std::string text;
        while (true) {
            std::string word = words[w++ % (sizeof words / sizeof words[0])];
            if (text.size() + word.size() + 1 > 32)
                break;
            text += (text.empty() ? "" : " ") + word;
        }
        body += text + "\r\n";
        if (line == 20)
            body += "\x0C";
    }
    StartScreen(AdapterKind::Vga, VgaMed);
    UseMessages({"Revista", "x"});
    UsePages({PageText(""), PageText(""), PageText(""), PageText(body), PageText("")});
    SpeedIndex = 0;
    ZoomView = true;
    ZoomColumn = static_cast<int16_t>(state.range(0));
    ZoomFirstLine = 1;
    for (auto _ : state) {
        DrawPage(1, CurrentIssue().Directory.PageLayout[3]);
        benchmark::DoNotOptimize(NextLinkRow());
    }
    StopScreen();
}
BENCHMARK(BM_EnlargedQuarter)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The kaleidoscope behind the index panel at its full radius, as the panel draws it.
static void BM_Kaleidoscope(benchmark::State& state)
{
    StartScreen(AdapterKind::Vga, VgaMed);
    for (auto _ : state)
        Kaleidoscope(156, 31, static_cast<int16_t>(state.range(0)), 500, 0.7, 1.0);
    StopScreen();
}
BENCHMARK(BM_Kaleidoscope)->Arg(6)->Arg(16)->Unit(benchmark::kMillisecond);
