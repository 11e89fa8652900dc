// Searching the whole sample issue: a string found nowhere makes TextSearch load and scan
// every section once and come back to the first (the worst case a user can ask for); and
// the scan of one loaded section alone. Run it from the build directory, where the sample
// issue is built.
#include <benchmark/benchmark.h>

#include <fstream>

#include "layout/interpreter.h"
#include "notes/search.h"
#include "platform/dos.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "store/directory.h"
#include "store/sections.h"
#include "store/issue.h"
#include "toolkit/graph.h"

namespace {

void OpenSampleIssue()
{
    const std::string dir = "issue";
    SetDosRoot(dir);
    std::ifstream in(dir + "/20.cpz", std::ios::binary);
    const std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ParseDirectory(&archive[archive.size() - DirectoryBlockSize], DirectoryBlockSize, CurrentIssue().Directory);
    int16_t driver = Detect, mode = 0;
    InitGraph(&driver, &mode, "");
    ResetSections();
}

void SearchWholeIssue(benchmark::State& state)
{
    OpenSampleIssue();
    SearchText = "no aparece en ninguna parte";
    for (auto _ : state) {
        LoadPage(1);
        SearchHit hit;
        benchmark::DoNotOptimize(TextSearch(true, 1, hit));
    }
    CloseGraph();
}
BENCHMARK(SearchWholeIssue)->Unit(benchmark::kMicrosecond);

void ScanOneSection(benchmark::State& state)
{
    OpenSampleIssue();
    LoadPage(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(FindInSection("no aparece en ninguna parte", 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * CurrentIssue().Sections.SectionLength);
    CloseGraph();
}
BENCHMARK(ScanOneSection);

}  // namespace
