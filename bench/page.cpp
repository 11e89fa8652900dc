// Drawing a typical page: two columns of justified text with a heading, a box, a label
// and a rectangle (page 1 of the sample issue's kind).
#include <benchmark/benchmark.h>

#include "../tests/layout/page_fixture.h"

static void BM_DrawTypicalPage(benchmark::State& state)
{
    StartScreen(AdapterKind::Vga, VgaMed);
    UseMessages({"Revista", "x"});
    std::string body = "\x96" "Editorial\r\n";
    for (int i = 0; i < 38; ++i)
        body += (i % 6 == 0 ? "\x04" : "") + std::string("texto de una columna de ejemplo\r\n");
    body += "\x8D" "a\x04una caja con marco alrededor\r\ny otra línea dentro.\x8D" "2\r\n";
    body += "\x97" "0,1,3,0,1,262,2,¡Buena lectura!\xB3.\r\n";
    body += "\xD3" "0,2,-300,140,-200,150,1,4,15.\r\n";
    UsePages({PageText(""), PageText(""), PageText(""), PageText(body), PageText("")});
    CurrentPage = 1;
    for (auto _ : state) {
        DrawPage(IssueDirectory.PageLayout[3]);
        benchmark::DoNotOptimize(LinkCount);
    }
    StopScreen();
}
BENCHMARK(BM_DrawTypicalPage)->Unit(benchmark::kMillisecond);
