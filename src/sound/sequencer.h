// The module sequencer: once per tick it reads the next row or runs the channels' effects,
// and moves through the order table.
#pragma once

#include <cstdint>

struct VoiceState {
    uint8_t Note[4] = {};            // the channel's note in the current row
    const int8_t* Sample = nullptr;
    uint32_t SampleBytes = 0;
    uint16_t Length = 0;             // instrument length in words, minus 3
    uint32_t LoopStart = 0;          // bytes
    uint16_t RepeatLength = 0;       // words
    uint32_t LoopEnd = 0;            // last byte of this instrument's loop (0: no loop)
    uint16_t Period = 0;
    uint8_t Finetune = 0;
    uint8_t Volume = 0;
    uint8_t PortaDirection = 0;      // 0: the period rises toward the target
    uint8_t PortaSpeed = 0;
    uint16_t TargetPeriod = 0;       // 0: none
    uint8_t VibratoCommand = 0;      // speed << 4 | depth
    uint8_t VibratoPosition = 0;
    uint8_t TremoloCommand = 0;
    uint8_t TremoloPosition = 0;
    uint8_t WaveformControl = 0;
    uint8_t Glissando = 0;           // low nibble glissando, high nibble funk speed
    uint8_t SampleOffset = 0;
    uint8_t LoopRow = 0;
    uint8_t LoopCount = 0;
    uint8_t ChannelVolume = 0;       // 0..255
};
extern VoiceState Voices[4];

struct SequencerState {
    uint8_t Position = 0;
    uint8_t Row = 0;
    uint8_t Tick = 0;
    uint8_t Speed = 6;
    uint8_t BreakRow = 0;
    bool PositionJump = false;
    uint8_t PendingDelay = 0;
    uint8_t DelayCounter = 0;
    bool PatternLoop = false;
    // The position and row whose notes were read last (what is being heard).
    uint8_t PlayingPosition = 0;
    uint8_t PlayingRow = 0;
    uint32_t RowsRead = 0;           // rows whose notes were read since the load
};
extern SequencerState Sequencer;

extern const uint16_t PeriodTable[16][36];
extern const uint8_t VibratoTable[32];

void RunTick();

// Puts tick, row, position, speed and the song's flow flags back for a new song; the
// voices and the pattern-delay counters carry over.
void RestartSequencer();
// Recomputes a mix voice's effective volume from its volume and the channel's scale.
void UpdateEffectiveVolume(int channel);

// Tests: everything, the voices included, back to the start of the run.
void ResetSequencer();
