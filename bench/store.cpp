// The content store's costs: loading the largest section of the sample issue as the reader
// does when a page of another section is shown (read, unpack, string table, page index),
// and the LZSS decoder's throughput in bytes of output: on every chunk of the sample issue,
// and on a 34815-byte section (the largest the reader takes) in memory and stream mode.
// Run it from the build directory, where the sample issue is built.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

#include "platform/dos.h"
#include "store/directory.h"
#include "store/pack.h"
#include "store/sections.h"
#include "store/issue.h"
#include "toolkit/graph.h"

namespace {

struct Sample {
    Bytes Archive;
    IssueDirectoryRecord Dir;
};

const Sample& LoadSample()
{
    static Sample s;
    if (s.Archive.empty()) {
        std::ifstream in("issue/20.cpz", std::ios::binary);
        s.Archive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (s.Archive.size() >= size_t(DirectoryBlockSize))
            ParseDirectory(&s.Archive[s.Archive.size() - DirectoryBlockSize], DirectoryBlockSize, s.Dir);
    }
    return s;
}

Bytes Chunk(const Sample& s, int k)
{
    const uint32_t at = ChunkOffset(s.Dir, k);
    return Bytes(s.Archive.begin() + at, s.Archive.begin() + at + s.Dir.ChunkTable[k + 1]);
}

// 34815 bytes of the sample issue's texts, one after another and repeated.
Bytes LargeText(const Sample& s)
{
    Bytes all;
    for (int k = 1; k <= s.Dir.SectionCount + 1; ++k) {
        Bytes text;
        UnpackChunk(Chunk(s, k), text, SectionBufferSize);
        all.insert(all.end(), text.begin(), text.end());
    }
    Bytes large;
    for (size_t i = 0; !all.empty() && large.size() < size_t(SectionBufferSize); ++i) large.push_back(all[i % all.size()]);
    return large;
}

void LoadLargestSection(benchmark::State& state)
{
    const Sample& s = LoadSample();
    if (s.Dir.SectionCount == 0) return state.SkipWithError("run from the build directory");
    SetDosRoot("issue");
    CurrentIssue().Directory = s.Dir;
    int16_t driver = Detect, mode = 0;
    InitGraph(&driver, &mode, "");
    int16_t largest = 1;
    for (int16_t k = 1; k <= CurrentIssue().Directory.SectionCount; ++k)
        if (CurrentIssue().Directory.ChunkTable[k + 1] > CurrentIssue().Directory.ChunkTable[largest + 1]) largest = k;
    const int16_t page = largest == 1 ? int16_t(-2) : CurrentIssue().Directory.SectionStart[largest];
    for (auto _ : state) {
        LoadSection(CurrentIssue(), IssueArchiveName, CurrentIssue().Directory.SectionPacked[largest], largest, page);
        benchmark::DoNotOptimize(CurrentIssue().Sections.SectionLength);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * CurrentIssue().Sections.SectionLength);
    CloseGraph();
}
BENCHMARK(LoadLargestSection);

// All chunks of the sample issue (its sections and its catalogue) unpacked in turn.
void UnpackSampleChunks(benchmark::State& state)
{
    const Sample& s = LoadSample();
    if (s.Dir.SectionCount == 0) return state.SkipWithError("run from the build directory");
    std::vector<Bytes> chunks;
    for (int k = 1; k <= s.Dir.SectionCount + 1; ++k) chunks.push_back(Chunk(s, k));
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const Bytes& c : chunks) {
            UnpackSource source;
            source.Input = c.data();
            bool overflow = false;
            bytes += Unpack(uint32_t(c.size()), CurrentIssue().Sections.SectionBuffer, SectionBufferSize, source, &overflow);
        }
        benchmark::DoNotOptimize(CurrentIssue().Sections.SectionBuffer[0]);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(UnpackSampleChunks);

void UnpackLargeSection(benchmark::State& state)
{
    const Sample& s = LoadSample();
    if (s.Dir.SectionCount == 0) return state.SkipWithError("run from the build directory");
    const Bytes packed = PackOptimal(LargeText(s));
    UnpackSource source;
    source.Input = packed.data();
    uint32_t length = 0;
    for (auto _ : state) {
        bool overflow = false;
        length = Unpack(uint32_t(packed.size()), CurrentIssue().Sections.SectionBuffer, SectionBufferSize, source, &overflow);
        benchmark::DoNotOptimize(CurrentIssue().Sections.SectionBuffer[0]);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
    state.counters["packed"] = double(packed.size());
}
BENCHMARK(UnpackLargeSection);

// The same text read from a file in 1024-byte blocks, as pictures are read.
void UnpackLargeSectionStream(benchmark::State& state)
{
    const Sample& s = LoadSample();
    if (s.Dir.SectionCount == 0) return state.SkipWithError("run from the build directory");
    const Bytes packed = PackOptimal(LargeText(s));
    const std::string name = "bench_store_stream.bin";
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
    SetDosRoot(".");
    uint16_t error = 0;
    UnpackSource source;
    source.Mode = UnpackMode::Stream;
    source.Handle = DosOpen(name, DosAccess::Read, &error);
    uint32_t length = 0;
    for (auto _ : state) {
        bool overflow = false;
        length = Unpack(uint32_t(packed.size()), CurrentIssue().Sections.SectionBuffer, SectionBufferSize, source, &overflow);
        benchmark::DoNotOptimize(CurrentIssue().Sections.SectionBuffer[0]);
    }
    DosClose(source.Handle, &error);
    std::remove(name.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * length);
}
BENCHMARK(UnpackLargeSectionStream);

} // namespace
