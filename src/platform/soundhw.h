// Inside the virtual sound hardware: the state behind the ports, shared by the port
// dispatcher and the host audio stream.
#pragma once

#include <cstdint>

#include "platform/ports.h"

struct PitChannel {
    uint16_t Count = 0;         // reload value; 0 means 65536
    uint8_t Mode = 3;
    uint8_t Access = 3;         // 1 low byte, 2 high byte, 3 low then high
    bool LowWritten = false;    // low byte of a low-then-high pair is in
    uint8_t LowByte = 0;
    bool Latched = false;
    uint16_t LatchValue = 0;
    bool ReadHigh = false;
};

struct VirtualSoundHardware {
    PitChannel Pit[3];
    uint8_t PicMask = 0;
    uint32_t EndOfInterrupts = 0;
    uint8_t Port61 = 0;
    uint8_t LptData[3] = {0x80, 0x80, 0x80};   // LPT1..LPT3: the converter levels
    uint8_t LptControl[3] = {0x0C, 0x0C, 0x0C};
    bool LptPlayed[3] = {};              // written while the current timer routine ran
    bool DspResetting = false;
    bool DspDataReady = false;
    bool DspSpeakerOn = false;
    bool DspAwaitSample = false;
    uint8_t DspLevel = 0x80;
    bool DspPlayed = false;
    uint8_t SpeakerCount = 32;           // channel 2 count last written in mode 0
    bool SpeakerPlayed = false;          // such a count written while the current timer routine ran
    uint8_t CrtStatus = 0;
    uint32_t SystemTicks = 0;
    TimerRoutine Routine = nullptr;
    TimerRun Run;
};
extern VirtualSoundHardware SoundHardware;

constexpr double PitClockHz = 1193182.0;

// Where a sample byte sent to this port by a timer run is held (a converter's level, the
// speaker's count, the Sound Blaster's direct-output level); nullptr for any other port.
uint8_t* SampleLevelFor(uint16_t port);

// Called by the port dispatcher after the foreground changed something the host
// stream depends on (the timer rate, the speaker gate).
void SoundHardwareChanged();
// Serialises the foreground against the host audio thread (nests; a no-op on that thread).
void LockSoundHardware();
void UnlockSoundHardware();
