// The mixer: the four voices mixed into one sample (or a left and a right) for the output
// device in use, as the per-sample routine the timer calls and as runs of periods for a
// host that takes the device's output itself.
#pragma once

#include <cstdint>

#include "platform/ports.h"
#include "sound/module.h"

// The per-sample routine for a device's output type (mix and output composed at compile time).
using SampleRoutine = void (*)();
SampleRoutine SampleRoutineFor(uint8_t outputType);

// Runs up to count timer periods exactly as that many calls of the device's per-sample routine
// would, for a program that takes the device's output itself: each period's bytes as the device
// received them go to out (two a period on a stereo device: left, right; the speaker's is its
// count). Mixes the periods between events (a tick, the system clock's turn) as one run; the
// ports are left as the per-sample routine leaves them. Stops after a period that ran RunTick
// (ticked true). Returns the periods run.
uint32_t RenderPeriods(uint8_t* out, uint32_t count, bool& ticked);

// Mixing one voice and the two sums; exposed for tests and the benchmark.
int8_t MixVoiceSample(MixVoice& voice);
int8_t MixMono();
void MixStereo(int8_t& left, int8_t& right);

// The run form of the per-sample routine for the host audio, and the ports its bytes stand for.
TimerRun HostRunFor(uint8_t outputType);
