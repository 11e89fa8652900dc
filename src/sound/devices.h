// The sixteen sound devices the player knows, their detection, and how each is prepared,
// fed one sample at a time and released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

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

// Ports the per-sample output of the device in use writes to (set by PrepareDevice).
struct DeviceOutputPorts {
    uint16_t Port = 0;
    uint16_t Port2 = 0;
};
extern DeviceOutputPorts OutputPorts;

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
void PrepareDisney(uint16_t port);
void ReleaseDisney();
// Where the host audio reads each device's bytes (the ports of a TimerRun, platform/ports.h).
void SpeakerHostPorts(uint16_t ports[2]);
void SoundBlasterHostPorts(uint16_t ports[2]);
void FirstPortHostPorts(uint16_t ports[2]);
void BothPortsHostPorts(uint16_t ports[2]);
void StereoOnOneHostPorts(uint16_t ports[2]);

// One kind of output, everything the player does differently for it: how a row of its kind
// is prepared and released, how one mixed sample goes out through its ports, and where the
// host audio finds its bytes. The mixer composes its per-sample routine from the entry at
// compile time (sound/mixer.cpp), so nothing is looked up per sample.
struct OutputDevice {
    uint8_t Output;                             // OutputType
    bool Stereo;                                // mixed as two channels
    bool SpeakerCounts;                         // its bytes are the speaker's timer counts
    void (*Prepare)(uint16_t port);             // nullptr: nothing to prepare
    void (*Release)();                          // nullptr: nothing to release
    bool (*Start)();                            // before the mix; false skips the sample. nullptr: none
    void (*PutMono)(int8_t s);                  // a mono device's output; nullptr: none
    void (*PutStereo)(int8_t left, int8_t right);
    void (*HostPorts)(uint16_t ports[2]);       // nullptr: the host hears nothing
};

inline constexpr OutputDevice OutputDevices[] = {
    {OutputSpeaker, false, true, nullptr, nullptr, nullptr, OutputSpeakerSample, nullptr, SpeakerHostPorts},
    {OutputSoundBlaster, false, false, nullptr, nullptr, SoundBlasterStartSample, SoundBlasterOutputSample, nullptr,
     SoundBlasterHostPorts},
    {OutputConverter, false, false, nullptr, nullptr, nullptr, OutputConverterSample, nullptr, FirstPortHostPorts},
    {OutputStereoConverters, true, false, nullptr, nullptr, nullptr, nullptr, OutputStereoConvertersSample,
     BothPortsHostPorts},
    {OutputMonoConverters, false, false, nullptr, nullptr, nullptr, OutputMonoConvertersSample, nullptr,
     BothPortsHostPorts},
    {OutputStereoOnOne, true, false, nullptr, nullptr, nullptr, nullptr, OutputStereoOnOneSample, StereoOnOneHostPorts},
    {OutputDisney, false, false, PrepareDisney, ReleaseDisney, nullptr, OutputDisneySample, nullptr, FirstPortHostPorts},
    {OutputNone, false, false, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
constexpr size_t OutputDeviceCount = std::size(OutputDevices);

// The entry of an output type; a type no entry has plays nothing, as OutputNone.
constexpr size_t OutputDeviceIndex(uint8_t outputType)
{
    for (size_t i = 0; i < OutputDeviceCount; ++i)
        if (OutputDevices[i].Output == outputType)
            return i;
    return OutputDeviceCount - 1;
}
constexpr const OutputDevice& OutputDeviceOf(uint8_t outputType)
{
    return OutputDevices[OutputDeviceIndex(outputType)];
}
constexpr bool MixesStereo(uint8_t outputType)
{
    return OutputDeviceOf(outputType).Stereo;
}

// Sets OutputPorts from the row and prepares its device.
void PrepareDevice(uint8_t row);
void ReleaseDevice(uint8_t row);

// Tests: the table as at start of the run.
void ResetDeviceTable();
