// The sample issue against the largest issue the format takes (bench/large_issue.py, built by
// the target large_issue into build/large): opening it (the directory block and the message
// catalogue, as start-up reads them), showing its first page from nothing loaded (its section
// read and unpacked, then drawn), and a search for a string found nowhere, which loads and scans
// every section once. Run it from the build directory after `cmake --build build --target
// large_issue`; bench/scale.sh adds cpz build and the reader's memory.
#include <memory>
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../tests/toolkit/screen_testutil.h"
#include "notes/search.h"
#include "shell/shown.h"
#include "platform/dos.h"
#include "store/sections.h"
#include "store/issue.h"

namespace {

// The issue the benchmark reads, shown while it runs.
std::unique_ptr<Issue> Shown;

bool ShowIssue(const std::string& dir)
{
    SetDosRoot(dir);
    IssueError error;
    std::unique_ptr<Issue> issue = OpenIssue("", error);
    if (!issue) return false;
    SetCurrentIssue(issue.get());
    Shown = std::move(issue);
    return true;
}

void Open(benchmark::State& state, const char* dir)
{
    StartScreen(AdapterKind::Vga);
    for (auto _ : state)
        if (!ShowIssue(dir)) return state.SkipWithError("no issue there: build the target large_issue");
    state.counters["pages"] = CurrentIssue().Directory.LastPage + 3;
    StopScreen();
}

void FirstPage(benchmark::State& state, const char* dir)
{
    StartScreen(AdapterKind::Vga);
    if (!ShowIssue(dir)) return state.SkipWithError("no issue there: build the target large_issue");
    SpeedIndex = 0;
    for (auto _ : state) {
        ResetSections();
        ShowPage(1);
    }
    StopScreen();
}

void SearchEveryPage(benchmark::State& state, const char* dir)
{
    StartScreen(AdapterKind::Vga);
    if (!ShowIssue(dir)) return state.SkipWithError("no issue there: build the target large_issue");
    SearchText = "no aparece en ninguna parte";
    for (auto _ : state) {
        LoadPage(1);
        SearchHit hit;
        benchmark::DoNotOptimize(TextSearch(true, 1, hit));
    }
    int64_t bytes = 0;
    for (int k = 1; k <= CurrentIssue().Directory.SectionCount; ++k) {
        LoadPage(CurrentIssue().Directory.SectionStart[k] < -2 ? -2 : CurrentIssue().Directory.SectionStart[k]);
        bytes += CurrentIssue().Sections.SectionLength;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    StopScreen();
}

} // namespace

BENCHMARK_CAPTURE(Open, sample, "issue")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Open, large, "large")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FirstPage, sample, "issue")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FirstPage, large, "large")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SearchEveryPage, sample, "issue")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SearchEveryPage, large, "large")->Unit(benchmark::kMicrosecond);
