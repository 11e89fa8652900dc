// Speed of the text renderer and the bars: a justified line of 64 characters in a bitmap
// font and in the small stroked font, and a whole header bar with its key bar.
#include <benchmark/benchmark.h>

#include <string>

#include "layout/interpreter.h"
#include "platform/host.h"
#include "platform/video.h"
#include "shell/mainloop.h"
#include "store/directory.h"
#include "store/messages.h"
#include "store/issue.h"
#include "toolkit/graph.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

namespace {

// The control bytes \x10 and \x11 around "novedades" make the string 66 bytes long; the 64 in the
// name leaves them out.
const std::string Line64 = "Este mes la revista trae \x10novedades\x11 y las cartas de sus lectores.";

void StartVga()
{
    ResetGraph();
    ResetScreen();
    ResetRichText();
    ResetWidgets();
    Host.Adapter = AdapterKind::Vga;
    // Detect lets InitGraph choose the driver and write it back, so ScreenMetrics.Driver can be
    // filled only after the call; the mode it returns is not used, VgaMed being set below.
    int16_t driver = Detect, mode = 0;
    InitGraph(&driver, &mode, "");
    RegisterStrokedFonts();
    ScreenMetrics.Driver = driver;
    ScreenMetrics.UsedMode = VgaMed;
    SetScreenMode(VgaMed);
    SetBarHeight();
    InitInkAndPaper(false);
}

void JustifiedLine(benchmark::State& state, int16_t font)
{
    StartVga();
    SelectFont(font, 0, 0);
    ColumnPixels = 600;
    for (auto _ : state) {
        DrawRichText(20, 100, Line64, font, 72, 0);
        // Index 64030 is column 30 of row 100 on a screen 640 wide, ten pixels right of where the
        // line starts.
        benchmark::DoNotOptimize(Video.Pixels[100 * 640 + 30]);
    }
}

void BM_JustifiedLineBitmapFont(benchmark::State& state)
{
    JustifiedLine(state, 0);
}
BENCHMARK(BM_JustifiedLineBitmapFont)->Unit(benchmark::kMicrosecond);

void BM_JustifiedLineSmallStrokedFont(benchmark::State& state)
{
    JustifiedLine(state, 2);
}
BENCHMARK(BM_JustifiedLineSmallStrokedFont)->Unit(benchmark::kMicrosecond);

void BM_HeaderBarAndKeyBar(benchmark::State& state)
{
    StartVga();
    std::string chunk;
    // Messages 91 to 111 become key labels, F1 for k = 91 up to F21 for k = 111. The literal is
    // split after \xce because F is a hex digit and would be read into the escape.
    for (int k = 1; k <= 111; ++k)
        chunk += (k >= 91 ? "\xce" "F" + std::to_string(k - 90) + "\xcf" " Tecla" : "Mensaje " + std::to_string(k)) + "\r\n";
    chunk += '\x1a';
    IndexCatalogue(CurrentIssue().Messages, reinterpret_cast<const uint8_t*>(chunk.data()), static_cast<int>(chunk.size()));
    CurrentIssue().Directory.LastPage = 40;
    for (auto _ : state) {
        // Cleared on each pass, or HeaderBar would find the key bar still marked from the pass
        // before.
        KeyBarShown = 0;
        HeaderBar(12, "Las novedades del mes");
        benchmark::DoNotOptimize(Video.Pixels[5]);
    }
}
BENCHMARK(BM_HeaderBarAndKeyBar)->Unit(benchmark::kMicrosecond);

}  // namespace
