// The packer's cost on the sample issue: every text and picture that `cpz build issue OUT`
// packs (taken back out of the built archive), packed with the optimal parse, as a whole
// and for the largest picture and the largest text alone. Run it from the build directory,
// where the sample issue is built.
#include <benchmark/benchmark.h>

#include <fstream>

#include "store/directory.h"
#include "store/pack.h"
#include "store/sections.h"

namespace {

struct Inputs {
    std::vector<Bytes> Texts, Pictures;
};

const Inputs& SampleInputs()
{
    static Inputs in;
    if (!in.Texts.empty()) return in;
    std::ifstream file("issue/20.cpz", std::ios::binary);
    const Bytes archive((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    IssueDirectoryRecord d;
    if (archive.size() < size_t(DirectoryBlockSize) ||
        !ParseDirectory(&archive[archive.size() - DirectoryBlockSize], DirectoryBlockSize, d))
        return in;
    auto unpack = [&](uint32_t at, uint32_t length, bool picture) {
        Bytes stored(archive.begin() + at, archive.begin() + at + length), plain;
        if (picture) stored.push_back(0);   // pictures are read one byte past their length
        UnpackChunk(stored, plain, PackedChunkBufferSize);
        return plain;
    };
    for (int k = 1; k <= d.SectionCount + 1; ++k)
        if (k > d.SectionCount || d.SectionPacked[k]) in.Texts.push_back(unpack(ChunkOffset(d, k), d.ChunkTable[k + 1], false));
    uint32_t at = ArchivePictureBase(d) + (d.PictureSlots > 1 ? d.PictureTable[1] : 0);
    for (int i = 2; i <= d.PictureSlots; ++i) {
        in.Pictures.push_back(unpack(at, d.PictureTable[i], true));
        at += d.PictureTable[i];
    }
    return in;
}

void Pack(benchmark::State& state, const std::vector<const Bytes*>& inputs)
{
    if (inputs.empty()) return state.SkipWithError("run from the build directory");
    int64_t bytes = 0;
    for (auto _ : state)
        for (const Bytes* b : inputs) {
            benchmark::DoNotOptimize(PackOptimal(*b).size());
            bytes += int64_t(b->size());
        }
    state.SetBytesProcessed(bytes);
}

const Bytes* Largest(const std::vector<Bytes>& all)
{
    const Bytes* best = nullptr;
    for (const Bytes& b : all)
        if (!best || b.size() > best->size()) best = &b;
    return best;
}

void PackSampleIssue(benchmark::State& state)
{
    std::vector<const Bytes*> all;
    for (const Bytes& b : SampleInputs().Texts) all.push_back(&b);
    for (const Bytes& b : SampleInputs().Pictures) all.push_back(&b);
    state.counters["inputs"] = double(all.size());
    Pack(state, all);
}
BENCHMARK(PackSampleIssue)->Unit(benchmark::kMillisecond);

void PackLargestPicture(benchmark::State& state)
{
    const Bytes* b = Largest(SampleInputs().Pictures);
    Pack(state, b ? std::vector<const Bytes*>{b} : std::vector<const Bytes*>{});
}
BENCHMARK(PackLargestPicture)->Unit(benchmark::kMillisecond);

void PackLargestText(benchmark::State& state)
{
    const Bytes* b = Largest(SampleInputs().Texts);
    Pack(state, b ? std::vector<const Bytes*>{b} : std::vector<const Bytes*>{});
}
BENCHMARK(PackLargestText)->Unit(benchmark::kMillisecond);

} // namespace
