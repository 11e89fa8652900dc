// Loading the largest section of the sample issue: LoadSection (read, unpack, string table,
// page index) as the reader does it when a page of another section is shown. Run it from
// the build directory, where the sample issue is built.
#include <benchmark/benchmark.h>

#include <fstream>

#include "platform/dos.h"
#include "store/directory.h"
#include "store/sections.h"
#include "toolkit/graph.h"

namespace {

void LoadLargestSection(benchmark::State& state)
{
    const std::string dir = "issue";   // run from the build directory
    SetDosRoot(dir);
    std::ifstream in(dir + "/20.cpz", std::ios::binary);
    const std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ReadDirectory(&archive[archive.size() - DirectoryBlockSize], DirectoryBlockSize);
    int16_t driver = Detect, mode = 0;
    InitGraph(&driver, &mode, "");
    int16_t largest = 1;
    for (int16_t s = 1; s <= IssueDirectory.SectionCount; ++s)
        if (IssueDirectory.ChunkTable[s + 1] > IssueDirectory.ChunkTable[largest + 1]) largest = s;
    const int16_t page = largest == 1 ? int16_t(-2) : IssueDirectory.SectionStart[largest];
    for (auto _ : state) {
        LoadSection("20.cpz", IssueDirectory.SectionPacked[largest], largest, page);
        benchmark::DoNotOptimize(SectionLength);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SectionLength);
    CloseGraph();
}
BENCHMARK(LoadLargestSection);

void UnpackLargestSection(benchmark::State& state)
{
    std::ifstream in("issue/20.cpz", std::ios::binary);
    const std::vector<uint8_t> archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    IssueDirectoryRecord d;
    ParseDirectory(&archive[archive.size() - DirectoryBlockSize], DirectoryBlockSize, d);
    int largest = 1;
    for (int s = 1; s <= d.SectionCount; ++s)
        if (d.ChunkTable[s + 1] > d.ChunkTable[largest + 1]) largest = s;
    const uint8_t* chunk = &archive[ChunkOffset(d, largest)];
    UnpackSource source;
    source.Input = chunk;
    uint32_t length = 0;
    for (auto _ : state) {
        bool overflow = false;
        length = Unpack(d.ChunkTable[largest + 1], SectionBuffer, SectionBufferSize, source, &overflow);
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
}
BENCHMARK(UnpackLargestSection);

} // namespace
