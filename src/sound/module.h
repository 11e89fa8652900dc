// The loaded module and the engine's records: the module's header, patterns and samples in
// DOS memory, the mixer's view of the four channels, the engine's timing state, and the
// loader that reads a module file into those blocks. The sequencer, the mixer and the
// player all work on these records; the loader knows nothing of mixing or output.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t TimerClock = 1193182;   // PIT input clock in Hz
constexpr int TickRate = 51;               // ticks per second before any tempo command
constexpr int ModuleHeaderBytes = 1084;
constexpr int PatternBytes = 1024;
constexpr int InstrumentCount = 31;
constexpr int SampledInstruments = 30;     // the data of instrument 31 are never read
// Zeroed bytes kept after every sample: the mixer reads at most one step (less than 256
// bytes) past an end, and every end is clamped to the sample's data.
constexpr int SampleMargin = 272;

enum PlayerResult : uint16_t {
    PlayerOk = 0, PlayerFileError = 1, PlayerBusy = 2, PlayerMemoryError = 4,
};

// The mixer's view of one channel.
struct MixVoice {
    const int8_t* Sample = nullptr;   // nullptr: the voice contributes nothing
    uint32_t SampleBytes = 0;         // size of Sample's data; every offset below is clamped to it
    uint32_t Position = 0;            // byte offset into the sample
    uint8_t Fraction = 0;
    uint32_t End = 0;                 // wraps or stops once Position exceeds this
    uint16_t Step = 0;                // 8.8 fixed point
    uint8_t Volume = 0;               // 0..64 after tremolo
    uint8_t EffectiveVolume = 0;      // Volume x ChannelVolume / 256
    uint32_t LoopStart = 0;
    uint32_t LoopEnd = 0;             // the loop's last byte, which replaces End at the first wrap; 0: no loop
    uint32_t LoopLength = 0;          // bytes from LoopStart to LoopEnd
};
extern MixVoice MixVoices[4];

// The engine's global state and the loaded module.
struct ModulePlayerState {
    uint8_t MasterVolume = 0;
    volatile bool Stopped = true;
    uint16_t TickCountdown = 0;
    uint16_t ClockCountdown = 0;
    uint8_t PlayMode = 0;
    uint8_t NoVolumeSlide = 0;
    bool Loaded = false;
    uint16_t LastError = 0;
    std::string FileName;
    uint16_t Rate = 13000;            // nominal mixing rate R
    uint16_t Divisor = 0;             // timer count D
    uint32_t StepConstant = 0;        // K = D x 768
    uint16_t SamplesPerTick = 0;      // T
    uint16_t SamplesPerClockTick = 0; // C
    uint8_t Device = 0;               // DeviceTable row in use
    uint8_t* Header = nullptr;        // 1084-byte header followed by the patterns
    uint16_t PatternCount = 0;
    int8_t* Samples[SampledInstruments] = {};   // sample data of instruments 1..30
    uint32_t SampleBytes[SampledInstruments] = {};
    void (*SavedTimer)() = nullptr;   // the timer routine before ours
    bool HoldsTimer = false;
};
extern ModulePlayerState ModulePlayer;

// step(p) = floor(K / p) as a 16-bit 8.8 value; step(0) = 0.
inline uint16_t StepFor(uint16_t period)
{
    return period == 0 ? 0 : static_cast<uint16_t>(ModulePlayer.StepConstant / period);
}

// Module header fields (big-endian words in the file).
struct InstrumentHeader {
    uint16_t Length;        // words
    uint8_t Finetune;       // 0..15
    uint8_t Volume;         // 0..64
    uint16_t RepeatStart;   // words
    uint16_t RepeatLength;  // words
};
InstrumentHeader ReadInstrumentHeader(const uint8_t* header, int instrument);   // 1..31

// Reads header, patterns and samples of an open module file into DOS memory blocks; the
// result code of the first failure (the blocks read so far stay, FreeModuleBlocks frees them).
uint16_t ReadModule(int handle);
void FreeModuleBlocks();
