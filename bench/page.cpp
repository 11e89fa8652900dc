// Drawing a full page headless without a transition: two columns of twenty justified
// lines of 32 characters with a heading, a box, a label and a rectangle, as the issue's
// articles are laid out.
#include <benchmark/benchmark.h>

#include "../tests/layout/page_fixture.h"
#include "store/issue.h"

static std::string FullPage()
{
    static const char* words[] = {"el", "ordenador", "de", "la", "revista", "programa", "memoria",
                                  "disco", "pantalla", "teclado", "en", "con", "una", "nueva",
                                  "versi\xA2n", "m\xA3sica", "y", ("gr\xA0" "ficos"), "para", "todos"};
    std::string body = "\x96" "Editorial\r\n";
    int w = 0;
    for (int line = 2; line <= 40; ++line) {
        std::string text = line % 7 == 2 ? "\x04" : "";
        while (text.size() < 30) {
            std::string word = words[w++ % (sizeof words / sizeof words[0])];
            if (text.size() + word.size() + 1 > 32)
                break;
            if (!text.empty() && text != "\x04")
                text += ' ';
            text += word;
        }
        if (line == 12)
            body += "\x8D" "a";
        body += text + "\r\n";
        if (line == 14)
            body += "\x8D" "2\r\n";
        if (line == 20)
            body += "\x0C";
    }
    body += "\x97" "0,1,3,0,1,262,2,\xAD" "Buena lectura!\xB3.\r\n";
    body += "\xD3" "0,2,-300,140,-200,150,1,4,15.\r\n";
    return body;
}

static void BM_DrawFullPage(benchmark::State& state)
{
    StartScreen(AdapterKind::Vga, VgaMed);
    UseMessages({"Revista", "x"});
    UsePages({PageText(""), PageText(""), PageText(""), PageText(FullPage()), PageText("")});
    SpeedIndex = 0;   // a machine too slow for transitions: the page area is cleared at once
    for (auto _ : state) {
        DrawPage(1, CurrentIssue().Directory.PageLayout[3]);
        benchmark::DoNotOptimize(NextLinkRow());
    }
    StopScreen();
}
BENCHMARK(BM_DrawFullPage)->Unit(benchmark::kMillisecond);

// A page of placed things: an inverted box, a frame, a board of bars, labels.
static void BM_DrawPlacementPage(benchmark::State& state)
{
    std::string body = "\x96" "Juegos\r\n\x8D" "aProponga una jugada al\r\nproblema de la derecha y\r\n"
                       "env\xA1" "enosla por carta.\x8Dw\r\n\x0C";
    body += "\xD3" "0,3,40,-100,280,100,1,7,15,8,3.\r\n";
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            body += "\xD3" "0,1," + std::to_string(60 + 80 * col + 40 * (row % 2)) + "," + std::to_string(-100 + 40 * row) +
                    "," + std::to_string(100 + 80 * col + 40 * (row % 2)) + "," + std::to_string(-60 + 40 * row) + ",1,0.\r\n";
    for (int align = 0; align < 4; ++align)
        body += "\x97" "0," + std::to_string(align) + ",3,0,4,0,2,Juegan las blancas\xB3.\r\n";
    StartScreen(AdapterKind::Vga, VgaMed);
    UseMessages({"Revista", "x"});
    UsePages({PageText(""), PageText(""), PageText(""), PageText(body), PageText("")});
    SpeedIndex = 0;
    ColourScheme.HighlightFill = 14;   // the inverted box shows
    for (auto _ : state) {
        DrawPage(1, CurrentIssue().Directory.PageLayout[3]);
        benchmark::DoNotOptimize(NextLinkRow());
    }
    StopScreen();
}
BENCHMARK(BM_DrawPlacementPage)->Unit(benchmark::kMillisecond);
