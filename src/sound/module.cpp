/*
 * Loads a music module from an open file into DOS memory blocks held by ModulePlayer. The file is
 * read strictly in order: header, patterns, then each instrument's sample, so a wrong size at one
 * stage would misplace the rest. ReadModule frees nothing on failure; FreeModuleBlocks releases
 * whatever was recorded, and must also run before another load, which would overwrite the old
 * pointers.
 */
#include "sound/module.h"

#include <algorithm>
#include <cstring>

#include "platform/dos.h"

MixVoice MixVoices[4];
ModulePlayerState ModulePlayer;

namespace {

constexpr int OrderTableOffset = 952;
constexpr uint32_t HeaderParagraphs = ModuleHeaderBytes / 16 + 1;
constexpr uint32_t MarginParagraphs = SampleMargin / 16;
// The first pattern read ends exactly 65536 bytes into the block.
constexpr uint32_t FirstWindowPatternBytes = 65536 - ModuleHeaderBytes;   // 64452

uint16_t BigEndianWord(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// A read is good when it delivers what was asked, or exactly 4 bytes less.
bool ReadChunk(int handle, uint8_t* into, uint32_t count)
{
    uint16_t error = 0;
    int got = DosRead(handle, into, static_cast<int>(count), &error);
    return error == 0 && (uint32_t(got) == count || uint32_t(got) + 4 == count);
}

}  // namespace

InstrumentHeader ReadInstrumentHeader(const uint8_t* header, int instrument)
{
    // Instruments count from 1, in 30-byte records after the first 20 bytes: instrument 2 starts
    // at 50.
    const uint8_t* h = header + 20 + 30 * (instrument - 1);
    return {BigEndianWord(h + 22), h[24], h[25], BigEndianWord(h + 26), BigEndianWord(h + 28)};
}

void FreeModuleBlocks()
{
    if (ModulePlayer.Header) DosFree(ModulePlayer.Header);
    ModulePlayer.Header = nullptr;
    for (int i = 0; i < SampledInstruments; ++i) {
        if (ModulePlayer.Samples[i]) DosFree(ModulePlayer.Samples[i]);
        // Clearing the pointers lets this run again without freeing a block twice.
        ModulePlayer.Samples[i] = nullptr;
        ModulePlayer.SampleBytes[i] = 0;
    }
}

uint16_t ReadModule(int handle)
{
    ModulePlayerState& p = ModulePlayer;
    p.Header = static_cast<uint8_t*>(DosAllocate(HeaderParagraphs));
    if (!p.Header) return PlayerMemoryError;
    std::memset(p.Header, 0, HeaderParagraphs * 16);
    if (!ReadChunk(handle, p.Header, ModuleHeaderBytes)) return PlayerFileError;

    // All 128 entries count, used by the song or not. Patterns number from 0, so a highest entry
    // of 11 means 12 patterns.
    uint8_t highest = *std::max_element(p.Header + OrderTableOffset, p.Header + OrderTableOffset + 128);
    p.PatternCount = static_cast<uint16_t>(highest + 1);
    uint32_t patternBytes = uint32_t(p.PatternCount) * PatternBytes;
    uint32_t paragraphs = patternBytes / 16 + 1 + HeaderParagraphs;
    if (!DosResize(p.Header, paragraphs)) return PlayerMemoryError;
    std::memset(p.Header + ModuleHeaderBytes, 0, paragraphs * 16 - ModuleHeaderBytes);
    uint8_t* patterns = p.Header + ModuleHeaderBytes;
    if (ModuleHeaderBytes + patternBytes > 65535) {
        if (!ReadChunk(handle, patterns, FirstWindowPatternBytes)) return PlayerFileError;
        if (!ReadChunk(handle, patterns + FirstWindowPatternBytes, patternBytes - FirstWindowPatternBytes))
            return PlayerFileError;
    } else if (!ReadChunk(handle, patterns, patternBytes)) {
        return PlayerFileError;
    }

    for (int i = 1; i <= SampledInstruments; ++i) {
        uint32_t words = ReadInstrumentHeader(p.Header, i).Length;
        if (words == 0) continue;
        // Rounds up in 32-byte steps: 100 words take 14 paragraphs, 224 bytes for 200. The zeroed
        // margin follows because a voice can step past its end before the mixer stops it.
        uint32_t blockParagraphs = (words / 16 + 1) * 2 + MarginParagraphs;
        auto* block = static_cast<int8_t*>(DosAllocate(blockParagraphs));
        if (!block) return PlayerMemoryError;
        std::memset(block, 0, blockParagraphs * 16);
        // Recorded before reading, so FreeModuleBlocks finds the block if the read fails.
        p.Samples[i - 1] = block;
        p.SampleBytes[i - 1] = 2 * words;
        auto* bytes = reinterpret_cast<uint8_t*>(block);
        uint32_t count = 2 * words;
        bool good;
        // Splitting keeps each read below 65536 bytes; the longest sample, 131070 bytes, leaves
        // 65534 for the last.
        if (count >= 65536)
            good = ReadChunk(handle, bytes, 65535) && ReadChunk(handle, bytes + 65535, 1) &&
                   ReadChunk(handle, bytes + 65536, count - 65536);
        else
            good = ReadChunk(handle, bytes, count);
        if (!good) return PlayerFileError;
    }
    return PlayerOk;
}

