// The sixteen sound devices the player knows, their detection, and how each is prepared,
// fed one sample at a time and released.
#pragma once

#include <cstdint>

enum OutputType : uint8_t {
    OutputSpeaker = 0, OutputSoundBlaster = 1, OutputConverter = 2, OutputStereoConverters = 4,
    OutputMonoConverters = 5, OutputStereoOnOne = 7, OutputDisney = 8, OutputNone = 9,
};

struct SoundDevice {
    char Name[23];          // 22 characters and a terminating zero
    uint16_t Port;          // 0: not present
    uint16_t Port2;         // second converter
    uint16_t Reserved;
    uint8_t Output;         // OutputType
};
constexpr int DeviceCount = 16;
constexpr uint8_t NoSoundDevice = 255;
extern SoundDevice DeviceTable[DeviceCount];

// Timer channel 2 counts for the speaker, indexed by the mixed sample as an unsigned byte.
extern const uint8_t SpeakerTable[256];

void DetectDevices();
// The row LoadAndPlay takes for a request: the row itself, or the next present one.
uint8_t SelectDevice(uint16_t deviceNumber);
bool MixesStereo(uint8_t outputType);

// Ports the per-sample output of the device in use writes to (set by PrepareDevice).
struct DeviceOutputPorts {
    uint16_t Port = 0;
    uint16_t Port2 = 0;
};
extern DeviceOutputPorts OutputPorts;

void PrepareDevice(uint8_t row);
void ReleaseDevice(uint8_t row);

// The per-sample output methods; u(x) = x + 80h is done inside.
constexpr int SoundBlasterWaitReads = 64;   // bound of a ready wait inside the interrupt
void OutputSpeakerSample(int8_t s);
bool SoundBlasterStartSample();             // false: the DSP did not get ready, skip the sample
void SoundBlasterOutputSample(int8_t s);
void OutputConverterSample(int8_t s);
void OutputStereoConvertersSample(int8_t l, int8_t r);
void OutputMonoConvertersSample(int8_t s);
void OutputStereoOnOneSample(int8_t l, int8_t r);
void OutputDisneySample(int8_t s);

// Tests: the table as at start of the run.
void ResetDeviceTable();
