// The window's side of bench/web_pageturn.js: the reader in its SDL window (run it on an Xvfb
// display of its own), driven and timed from inside as the browser benchmark drives and times
// the page. The reader's own options follow (--issue=COPY --seed=20 /NOSON).
//
//   bench_window_turns [TURNS] -- READER OPTIONS...
//
// As in the browser: once the title screen shows, Enter opens the issue, Esc goes back, five
// times; then PgDn turns pages, one warm-up and TURNS timed. A key is given 900 ms after the one
// before; each step is timed from the key to its first changed picture and to its last one
// before the screen has been still for 150 ms. The keys go in where the window's own keys do
// (HostKeyByName, at the backend's event pump) and the pictures are timed where the window gets
// them (ShowPicture): the linker wraps both (-Wl,--wrap). Prints one line per step:
//   step=enter|turn first_ms=... last_ms=...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "shell/startup.h"

// The backend's own functions, under the names the linker gives them with --wrap.
extern "C" void __real__Z11ShowPicturePKjiijb(const uint32_t* pixels, int width, int height, uint32_t border, bool changed);
extern "C" void __real__Z17PumpDisplayEventsv();

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
    const char* Key;
    const char* Name;   // nullptr: not timed
};

std::vector<Step> Steps;
size_t NextStep = 0;
Clock::time_point StepKey;       // when the current step's key went in
Clock::time_point TitleSince;    // when the title screen was first seen still, before the first key
bool TitleSeen = false;
std::vector<Clock::time_point> Pictures;   // changed pictures since the current key

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The step's times, as the browser benchmark takes them.
void ReportStep(const Step& step)
{
    if (!step.Name) return;
    double first = 0, last = 0;
    if (!Pictures.empty()) {
        Clock::time_point end = Pictures.front();
        for (const Clock::time_point t : Pictures)
            if (t - end < std::chrono::milliseconds(150)) end = t;
        first = Ms(Pictures.front() - StepKey);
        last = Ms(end - StepKey);
    }
    std::printf("step=%s first_ms=%.2f last_ms=%.2f\n", step.Name, first, last);
    std::fflush(stdout);
}

void Drive()
{
    const Clock::time_point now = Clock::now();
    if (NextStep == 0) {
        // The title screen waits for a key: a tap there would be one.
        const bool title = MeaningOfTap && MeaningOfTap(320, 100) == TapMeaning::Key;
        if (!title) return;
        if (!TitleSeen) {
            TitleSeen = true;
            TitleSince = now;
        }
        if (now - TitleSince < std::chrono::milliseconds(900)) return;
    } else if (now - StepKey < std::chrono::milliseconds(900)) {
        return;
    } else {
        ReportStep(Steps[NextStep - 1]);
    }
    if (NextStep == Steps.size()) std::_Exit(0);   // the reader reads a scratch copy: nothing to keep
    Pictures.clear();
    StepKey = Clock::now();
    HostKeyByName(Steps[NextStep++].Key);
}

} // namespace

extern "C" void __wrap__Z11ShowPicturePKjiijb(const uint32_t* pixels, int width, int height, uint32_t border, bool changed)
{
    __real__Z11ShowPicturePKjiijb(pixels, width, height, border, changed);
    if (changed && NextStep > 0) Pictures.push_back(Clock::now());
}

extern "C" void __wrap__Z17PumpDisplayEventsv()
{
    __real__Z17PumpDisplayEventsv();
    Drive();
}

int main(int argc, char** argv)
{
    int turns = 20, first = 1;
    if (argc > 1 && std::string(argv[1]) != "--") turns = std::atoi(argv[first++]);
    if (first < argc && std::string(argv[first]) == "--") ++first;
    for (int i = 0; i < 5; ++i) {
        if (i > 0) Steps.push_back({"Esc", nullptr});
        Steps.push_back({"Enter", "enter"});
    }
    Steps.push_back({"PgDn", nullptr});
    for (int i = 0; i < turns; ++i) Steps.push_back({"PgDn", "turn"});

    std::vector<char*> args = {argv[0]};
    for (int i = first; i < argc; ++i) args.push_back(argv[i]);
    std::vector<std::string> dosArgs;
    std::string error;
    if (!TakeHostOptions(int(args.size()), args.data(), dosArgs, error) || !StartHost(error)) {
        std::fprintf(stderr, "bench_window_turns: %s\n", error.c_str());
        return 2;
    }
    Halt(Main(dosArgs));
}
