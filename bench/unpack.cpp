// The LZSS decoder against zlib's inflate on the same data in the same chunks: each data
// set is cut into the chunks the reader unpacks one at a time (a section's text up to 34815
// bytes, a picture up to 65532), packed by the issue's packer for the decoder and by zlib at
// level 9 for inflate, and both unpack every chunk in turn from memory into a buffer (one
// z_stream, reset between chunks, so inflate pays no set-up per chunk). Throughput is in
// bytes of output; compare the medians of --benchmark_repetitions=5 of a set's two rows.
//
// The sets: the sample issue's texts (its sections and catalogue, as they are stored),
// repeated text (chunks of ten copies of a 3481-byte piece of those texts), the sample's
// pictures (as stored), and a 1 MB corpus of the texts' words drawn at random as often as
// they occur. Run it from the build directory, where the sample issue is built.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "store/directory.h"
#include "store/pack.h"
#include "store/sections.h"
#include "toolkit/pictures.h"

namespace {

struct PackedChunk {
    Bytes Lzss;       // the decoder's stream, with its padding byte
    Bytes Deflated;   // zlib's stream of the same bytes
    uint32_t Length;  // bytes unpacked
};

struct DataSets {
    std::vector<PackedChunk> Text, Repeated, Pictures, Corpus;
    uint32_t Capacity = PictureBufferSize;
    bool Loaded = false;
};

Bytes Deflate(const Bytes& plain)
{
    uLongf size = compressBound(uLong(plain.size()));
    Bytes out(size);
    compress2(out.data(), &size, plain.data(), uLong(plain.size()), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

Bytes UnpackStored(const Bytes& stored)
{
    Bytes out;
    UnpackChunk(stored, out, PictureBufferSize);
    return out;
}

// Cuts text into chunks of at most `size` bytes, packed both ways.
void AddChunks(std::vector<PackedChunk>& set, const Bytes& text, size_t size)
{
    for (size_t at = 0; at < text.size(); at += size) {
        const Bytes piece(text.begin() + long(at), text.begin() + long(std::min(text.size(), at + size)));
        set.push_back({PackOptimal(piece), Deflate(piece), uint32_t(piece.size())});
    }
}

const DataSets& Load()
{
    static DataSets sets;
    if (sets.Loaded) return sets;
    sets.Loaded = true;
    std::ifstream in("issue/20.cpz", std::ios::binary);
    const Bytes archive{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (archive.size() < size_t(DirectoryBlockSize)) return sets;
    IssueDirectoryRecord dir;
    if (!ParseDirectory(&archive[archive.size() - DirectoryBlockSize], DirectoryBlockSize, dir)) return sets;

    Bytes allText;
    for (int k = 1; k <= dir.SectionCount + 1; ++k) {
        const uint32_t at = ChunkOffset(dir, k);
        Bytes stored(archive.begin() + at, archive.begin() + at + dir.ChunkTable[k + 1]);
        const Bytes text = UnpackStored(stored);
        sets.Text.push_back({stored, Deflate(text), uint32_t(text.size())});
        allText.insert(allText.end(), text.begin(), text.end());
    }
    // Pictures: their packed bytes, and the padding byte the reader's limit leaves unread.
    uint32_t at = PictureAreaBase(dir);
    for (int k = 1; k + 1 <= dir.PictureSlots; ++k) {
        at += dir.PictureTable[k];
        const uint32_t size = dir.PictureTable[k + 1];
        if (size < 16 || at + size > archive.size()) continue;   // the empty slots
        Bytes stored(archive.begin() + at, archive.begin() + at + size);
        stored.push_back(0);
        const Bytes picture = UnpackStored(stored);
        sets.Pictures.push_back({stored, Deflate(picture), uint32_t(picture.size())});
    }
    constexpr size_t Piece = 3481;
    Bytes repeated;
    for (size_t from = 0; from + Piece <= allText.size(); from += Piece)
        for (int copy = 0; copy < 10; ++copy)
            repeated.insert(repeated.end(), allText.begin() + long(from), allText.begin() + long(from + Piece));
    AddChunks(sets.Repeated, repeated, 10 * Piece);

    std::map<std::string, int> counts;
    std::string word;
    for (uint8_t c : allText) {
        if (c > ' ' && c != 0x7F) {
            word += char(c);
        } else if (!word.empty()) {
            ++counts[word];
            word.clear();
        }
    }
    std::vector<std::string> words;
    std::vector<int> weights;
    for (const auto& [w, n] : counts) {
        words.push_back(w);
        weights.push_back(n);
    }
    std::mt19937 random(20);
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    Bytes corpus;
    for (size_t line = 0; corpus.size() < (1u << 20);) {
        const std::string& w = words[pick(random)];
        corpus.insert(corpus.end(), w.begin(), w.end());
        corpus.push_back(++line % 12 == 0 ? '\n' : ' ');
    }
    AddChunks(sets.Corpus, corpus, SectionBufferSize);
    return sets;
}

const std::vector<PackedChunk>* SetNamed(const DataSets& s, int which)
{
    const std::vector<PackedChunk>* all[] = {&s.Text, &s.Repeated, &s.Pictures, &s.Corpus};
    return all[which];
}

void Lzss(benchmark::State& state, int which)
{
    const DataSets& s = Load();
    const std::vector<PackedChunk>& set = *SetNamed(s, which);
    if (set.empty()) return state.SkipWithError("run from the build directory");
    Bytes out(s.Capacity);
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const PackedChunk& c : set) {
            UnpackSource source;
            source.Input = c.Lzss.data();
            bool overflow = false;
            bytes += Unpack(uint32_t(c.Lzss.size()), out.data(), s.Capacity, source, &overflow);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(bytes);
}

void Inflate(benchmark::State& state, int which)
{
    const DataSets& s = Load();
    const std::vector<PackedChunk>& set = *SetNamed(s, which);
    if (set.empty()) return state.SkipWithError("run from the build directory");
    Bytes out(s.Capacity);
    z_stream z{};
    inflateInit(&z);
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const PackedChunk& c : set) {
            inflateReset(&z);
            z.next_in = const_cast<Bytef*>(c.Deflated.data());
            z.avail_in = uInt(c.Deflated.size());
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.total_out != c.Length)
                return state.SkipWithError("inflate failed");
            bytes += int64_t(z.total_out);
        }
        benchmark::DoNotOptimize(out.data());
    }
    inflateEnd(&z);
    state.SetBytesProcessed(bytes);
}

} // namespace

BENCHMARK_CAPTURE(Lzss, text, 0);
BENCHMARK_CAPTURE(Inflate, text, 0);
BENCHMARK_CAPTURE(Lzss, repeated, 1);
BENCHMARK_CAPTURE(Inflate, repeated, 1);
BENCHMARK_CAPTURE(Lzss, pictures, 2);
BENCHMARK_CAPTURE(Inflate, pictures, 2);
BENCHMARK_CAPTURE(Lzss, corpus, 3);
BENCHMARK_CAPTURE(Inflate, corpus, 3);
