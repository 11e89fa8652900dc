// The virtual PC's I/O ports and the hardware behind them: timer channels 0 and 2, the
// interrupt controller, the speaker gate (port 0x61), the parallel ports LPT1 and LPT2
// with a digital-to-analogue converter each, the Sound Blaster DSP at 220h, the CRT status
// port, and the BIOS data area's parallel-port words.
#pragma once

#include <cstdint>
#include <vector>

uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);
// The same as count writes of 20h to port 20h (end of interrupt), in one call.
void AcknowledgeInterrupts(uint32_t count);

// A word of the BIOS data area at 0040:offset (the LPT table is at offsets 8, 10, 12).
uint16_t BiosDataWord(uint16_t offset);

// The machine behind the ports: the BIOS words of LPT1..LPT3 (0 = no such port), each with a
// converter on its data port, the Sound Blaster's base (0 = none) and the parallel port
// (1..3, 0 = none) with a Stereo-on-1 loop-back plug. The default is the reader's virtual PC;
// tests vary it, and ResetPorts puts the default back.
struct VirtualMachine {
    uint16_t Lpt[3] = {0x378, 0x278, 0};
    uint16_t Blaster = 0x220;
    int LoopBackPlug = 0;
};
void SetVirtualMachine(const VirtualMachine& machine);

// Timer interrupt 8: the routine installed here runs once per period of timer channel 0
// (1193182 / count Hz) in the host audio thread; nullptr puts the system handler back.
// This is the module player's per-sample routine.
using TimerRoutine = void (*)();
void SetTimerRoutine(TimerRoutine routine);
TimerRoutine CurrentTimerRoutine();
// The run form of the installed routine, for the host audio: Run goes through up to count
// timer periods at once, exactly as that many interrupts would, and returns how many it went
// through; for each period it leaves Width bytes in out, the sample its routine sent: byte k
// went to Ports[k] (with Width 1 and a second port, byte 0 went to both). The ports are those
// of a converter's data, timer channel 2 (the speaker's count) or the Sound Blaster's write
// port (a direct-output byte). SetTimerRoutine takes the run form away.
struct TimerRun {
    uint32_t (*Run)(uint8_t* out, uint32_t count) = nullptr;
    int Width = 1;
    uint16_t Ports[2] = {};
};
void SetTimerRun(const TimerRun& run);
// Calls the system clock's own timer handler (the player does this about 18.2 times a second).
void ChainSystemTimer();
// Disables and enables the timer interrupt around foreground work that shares state with it.
void DisableInterrupts();
void EnableInterrupts();

// Timer channel 0 count as last programmed (0 means 65536).
uint32_t TimerChannel0Count();

// Headless runs: advance the sound hardware by the given virtual seconds (calls the timer
// routine for each period that passes); the samples go to --audio-out when set.
void AdvanceSoundHardware(double seconds);
// Opens or closes the host audio stream that the virtual devices play into.
void StartSoundHardware();
void StopSoundHardware();

// Timer interrupts the system clock's handler has taken (ChainSystemTimer calls).
uint32_t SystemTimerTicks();

// What each virtual device is putting out now: the converters on LPT1 and LPT2 (80h is
// silence), the Sound Blaster's direct-output level and whether its speaker is on, and the
// last count the speaker's pulse timer (channel 2, mode 0) was given.
struct DeviceLevels {
    uint8_t Lpt1 = 0x80, Lpt2 = 0x80;
    uint8_t Blaster = 0x80;
    bool BlasterSpeaker = false;
    uint8_t SpeakerCount = 32;
};
DeviceLevels CurrentDeviceLevels();

// Tests: every port write in order, while recording is on.
struct PortWrite { uint16_t Port; uint8_t Value; };
void RecordPortWrites(bool on);
const std::vector<PortWrite>& RecordedPortWrites();
void ResetPorts();
