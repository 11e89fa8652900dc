// Every real page of the three issues of the repository (the two sample issues and the test issue)
// drawn by DrawPage as the reader shows it, without a transition, on each adapter: the
// section is loaded before the clock starts (unpacking apart), the page's first draw is
// timed by itself, then the pages are drawn again in turn for as long as the benchmark runs.
// Counters per adapter: the median page and the worst (the larger of a page's first draw and
// the median of its later draws), which page that is, and how many pages take over 0.25 ms;
// those pages are listed on standard error with their times in milliseconds.
// Run it from the build directory, where the issues are built.
#include <memory>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <time.h>
#include <vector>

#include "../tests/toolkit/screen_testutil.h"
#include "platform/dos.h"
#include "store/sections.h"
#include "store/issue.h"

namespace {

struct Adapter {
    const char* Name;
    AdapterKind Kind;
    int Mode;
};

const Adapter Adapters[] = {
    {"vga", AdapterKind::Vga, -1},      {"vgaV", AdapterKind::Vga, VgaHi},     {"ega", AdapterKind::Ega, -1},
    {"cga", AdapterKind::Cga, -1},      {"hercules", AdapterKind::Hercules, -1}, {"pc3270", AdapterKind::Pc3270, -1},
};
const char* const Issues[] = {"issue", "issue21", "testissue"};

// The thread's own processor time: the machine is shared, and a page drawn while another
// program has the processor should not count that program's time.
double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The issue the benchmark draws, shown while it runs.
std::unique_ptr<Issue> Shown;

bool ShowIssue(const std::string& dir, const Adapter& adapter)
{
    StartScreen(adapter.Kind, adapter.Mode);
    SetDosRoot(dir);
    IssueError error;
    std::unique_ptr<Issue> issue = OpenIssue("", error);
    if (!issue) return false;
    SetCurrentIssue(issue.get());
    Shown = std::move(issue);
    SpeedIndex = 0;   // a machine too slow for transitions: the page area is cleared at once
    return true;
}

// One draw of a page with its section already loaded, in seconds. A page element that
// waits for the reader gets a key that leaves no page.
double TimeDraw(int16_t page)
{
    LoadPage(page);
    ClearKeyBuffer();
    PushKey({'x', 0x2D});
    const PageLayoutRecord& layout = CurrentIssue().Directory.PageLayout[LayoutForPage(page)];
    const double start = ThreadSeconds();
    DrawPage(page, layout);
    const double seconds = ThreadSeconds() - start;
    ClearKeyBuffer();
    return seconds;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void DrawEveryPage(benchmark::State& state, const char* issue, const Adapter& adapter)
{
    if (!ShowIssue(issue, adapter)) return state.SkipWithError("run from the build directory");
    std::vector<int16_t> pages;
    for (int16_t page = -2; page <= int16_t(CurrentIssue().Directory.LastPage); ++page) pages.push_back(page);
    std::vector<double> first;
    for (int16_t page : pages) first.push_back(TimeDraw(page));
    std::vector<std::vector<double>> again(pages.size());
    for (auto _ : state) {
        double total = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            const double t = TimeDraw(pages[i]);
            again[i].push_back(t);
            total += t;
        }
        state.SetIterationTime(total);
    }
    std::vector<double> cost;
    size_t worst = 0;
    int over = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        cost.push_back(std::max(first[i], Median(again[i])));
        if (cost[i] > cost[worst]) worst = i;
        over += cost[i] > 0.00025;
    }
    std::string slow;
    for (size_t i = 0; i < pages.size(); ++i)
        if (cost[i] > 0.00025) slow += " " + std::to_string(pages[i]) + " (" + std::to_string(cost[i] * 1e3).substr(0, 5) + ")";
    if (!slow.empty()) std::fprintf(stderr, "%s/%s: over 0.25 ms:%s\n", issue, adapter.Name, slow.c_str());
    state.counters["median_ms"] = Median(cost) * 1e3;
    state.counters["worst_ms"] = cost[worst] * 1e3;
    state.counters["worst_page"] = pages[worst];
    state.counters["first_ms"] = first[worst] * 1e3;
    state.counters["over"] = over;
    StopScreen();
}

const bool Registered = [] {
    for (const char* issue : Issues)
        for (const Adapter& adapter : Adapters)
            benchmark::RegisterBenchmark((std::string("DrawEveryPage/") + issue + "/" + adapter.Name).c_str(),
                                         DrawEveryPage, issue, adapter)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
