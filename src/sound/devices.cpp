/*
 * Keeps the working table of sound devices, finds which are present, and sends samples to the
 * chosen one by port writes. Detection fills in ports and name digits, SelectDevice settles on a
 * present row, and PrepareDevice copies that row's ports to OutputPorts. The converter, Sound
 * Blaster, Stereo-on-1 and Disney sample methods read OutputPorts, so PrepareDevice must run
 * before them. Samples arrive signed and are converted just before they go out.
 */
#include "sound/devices.h"

#include <cstring>

#include "platform/dos.h"
#include "platform/ports.h"

SoundDevice DeviceTable[DeviceCount];
DeviceOutputPorts OutputPorts;

namespace {

// A nonzero Port marks a row as present. Rows 0 and 15 have one from the start, so SelectDevice
// finds a row even when detection finds no hardware.
const SoundDevice InitialTable[DeviceCount] = {
    {"Parlante de la PC    ", 0x0FFF, 0, 0, OutputSpeaker},
    {"Conversor D/A (LPT1) ", 0, 0, 0, OutputConverter},
    {"Conversor D/A (LPT2) ", 0, 0, 0, OutputConverter},
    {"D/A converter on LPT3", 0, 0, 0, OutputConverter},
    {"D/A on 1&2   (Stereo)", 0, 0, 0, OutputStereoConverters},
    {"D/A on 1&2     (Mono)", 0, 0, 0, OutputMonoConverters},
    {"Reservada            ", 0, 0, 0, OutputNone},
    {"Sound Blaster   (2?0)", 0, 0, 0, OutputSoundBlaster},
    {"D/A Mono Definida p/Ud", 0, 0, 0, OutputConverter},
    {"Stereo D/A Def p/Ud  ", 0, 0, 0, OutputStereoConverters},
    {"\"Stereo-on-1\"  (LPT?)", 0, 0, 0, OutputStereoOnOne},
    {"Disney Snd Src (LPT1)", 0, 0, 0, OutputDisney},
    {"Disney Snd Src (LPT2)", 0, 0, 0, OutputDisney},
    {"Disney Snd Src (LPT3)", 0, 0, 0, OutputDisney},
    {"Quad-on-one    (LPT?)", 0, 0, 0, OutputNone},
    {"Sin sonido           ", 0x1092, 0, 0, OutputSpeaker},
};

// Where detection writes its digit into a name (the "?" of the initial table).
int DigitIndex(int row)
{
    return static_cast<int>(std::strchr(InitialTable[row].Name, '?') - InitialTable[row].Name);
}

uint16_t ParallelPortWord(int k)   // k = 1..3
{
    // The BIOS keeps the port bases of LPT1 to LPT3 as words at offsets 8, 10 and 12; 0 means no
    // such port.
    return BiosDataWord(static_cast<uint16_t>(8 + 2 * (k - 1)));
}

// The read limit keeps absent or stuck hardware from hanging the program; false means the bit
// never reached the wanted state.
bool WaitBit7(uint16_t port, bool wanted, int maxReads)
{
    for (int i = 0; i < maxReads; ++i)
        if (((InPort(port) & 0x80) != 0) == wanted) return true;
    return false;
}

bool ResetAndProbeBlaster(uint16_t base)
{
    if (!WaitBit7(base + 0x0C, false, 512)) return false;
    // Command D3h turns the DSP's speaker output off; DetectBlaster turns it on again with D1h.
    OutPort(base + 0x0C, 0xD3);
    PacingLoop(65535);
    OutPort(base + 0x06, 0x01);
    // The reads only pass time, holding the reset line high long enough for the DSP to notice it.
    for (int i = 0; i < 4; ++i) InPort(base + 0x06);
    OutPort(base + 0x06, 0x00);
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (!WaitBit7(base + 0x0E, true, 512)) return false;
        // AAh is the DSP's answer to a reset. Up to 16 bytes are read, so a few other bytes ahead
        // of it do not spoil the probe.
        if (InPort(base + 0x0A) == 0xAA) return true;
    }
    return false;
}

void DetectBlaster()
{
    // The lowest base that answers wins, and the search ends there.
    for (uint16_t base = 0x210; base <= 0x260; base += 0x10) {
        if (!ResetAndProbeBlaster(base)) continue;
        OutPort(base + 0x06, 0x01);
        PacingLoop(10);
        OutPort(base + 0x06, 0x00);
        WaitBit7(base + 0x0C, false, 10 * 255);
        OutPort(base + 0x0C, 0xD1);
        WaitBit7(base + 0x0C, false, 10 * 255);
        DeviceTable[7].Port = base;
        // Base 220h gives (220h - 200h) / 16 = 2, so the name ends in (220).
        DeviceTable[7].Name[DigitIndex(7)] = static_cast<char>('0' + (base - 0x200) / 16);
        return;
    }
}

// A Stereo-on-1 plug loops data bit 7 back, inverted, to status bit 7.
void DetectStereoOnOne()
{
    for (int k = 1; k <= 3; ++k) {
        uint16_t base = ParallelPortWord(k);
        if (base == 0) return;
        OutPort(base, 0x00);
        // Both levels are tried because a status line stuck at one value would pass one of the two
        // tests, but not both.
        bool lowGivesSet = (InPort(base + 1) & 0x80) != 0;
        OutPort(base, 0xFF);
        bool highGivesClear = (InPort(base + 1) & 0x80) == 0;
        if (lowGivesSet && highGivesClear) {
            DeviceTable[10].Port = base;
            DeviceTable[10].Name[DigitIndex(10)] = static_cast<char>('0' + k);
            return;
        }
    }
}

// Moves the signed range to the converters' unsigned one: -128 becomes 0, 0 becomes 128 and 127
// becomes 255.
inline uint8_t Unsigned(int8_t x)
{
    return static_cast<uint8_t>(x + 0x80);
}

// Set by PrepareDisney and 0 until then, which makes ReleaseDisney do nothing if the device was
// never prepared.
uint16_t DisneyControlPort = 0;

}  // namespace

// Indexes 128 to 255 are the samples -128 to -1, so counts fall from 64 at -128 through 32 at 0 to
// 1 at 127. No entry is 0, which the timer would take as its longest count.
const uint8_t SpeakerTable[256] = {
    32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 17, 16, 16, 15, 15, 14, 14, 13, 13, 13, 12, 12, 12, 12, 11, 11,
    11, 11, 10, 10, 10, 10, 10, 9, 9, 9, 9, 9, 9, 9, 9, 9, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 7, 7, 7, 7,
    7, 7, 7, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62,
    61, 61, 61, 61, 61, 61, 61, 61, 61, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 58, 58, 58,
    58, 58, 58, 58, 58, 58, 58, 57, 57, 57, 57, 57, 57, 57, 57, 57, 57, 56, 56, 56, 56, 56, 56, 56, 56, 55, 55, 55, 55, 55, 54, 54,
    54, 54, 53, 53, 53, 53, 52, 52, 52, 51, 51, 50, 50, 49, 49, 48, 48, 47, 46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33,
};

void ResetDeviceTable()
{
    std::memcpy(DeviceTable, InitialTable, sizeof DeviceTable);
    OutputPorts = {};
    DisneyControlPort = 0;
}

namespace {
// Fills the table during static initialization, so the rows are usable before DetectDevices is
// called.
struct TableInit {
    TableInit() { ResetDeviceTable(); }
} tableInit;
}  // namespace

void DetectDevices()
{
    for (int k = 1; k <= 3; ++k) {
        uint16_t word = ParallelPortWord(k);
        if (word == 0) continue;
        // Each port serves two rows: LPT2 fills converter row 2 and Disney row 12.
        DeviceTable[k].Port = word;
        DeviceTable[10 + k].Port = word;
    }
    // The two-converter rows play on LPT1 and LPT2; with LPT3 standing in for one of them
    // a sample would go to port 0 (the DMA controller), so both must be there.
    if (ParallelPortWord(1) != 0 && ParallelPortWord(2) != 0) {
        for (int row : {4, 5}) {
            DeviceTable[row].Port = ParallelPortWord(1);
            DeviceTable[row].Port2 = ParallelPortWord(2);
        }
    }
    DetectBlaster();
    DetectStereoOnOne();
}

// Numbers wrap at 16, so 255 becomes row 15. From an absent row the search moves upward: with only
// a Sound Blaster found, a request for 5 passes 6 and gives 7.
uint8_t SelectDevice(uint16_t deviceNumber)
{
    uint8_t row = static_cast<uint8_t>(deviceNumber % DeviceCount);
    for (int tried = 0; tried < DeviceCount && DeviceTable[row].Port == 0; ++tried)
        row = static_cast<uint8_t>((row + 1) % DeviceCount);
    return row;
}

void PrepareDevice(uint8_t row)
{
    OutputPorts.Port = DeviceTable[row].Port;
    OutputPorts.Port2 = DeviceTable[row].Port2;
    const OutputDevice& device = OutputDeviceOf(DeviceTable[row].Output);
    if (device.Prepare != nullptr)
        device.Prepare(DeviceTable[row].Port);
}

void ReleaseDevice(uint8_t row)
{
    const OutputDevice& device = OutputDeviceOf(DeviceTable[row].Output);
    if (device.Release != nullptr)
        device.Release();
}

void PrepareDisney(uint16_t port)
{
    DisneyControlPort = static_cast<uint16_t>(port + 2);
    OutPort(DisneyControlPort, 0x04);
}

void ReleaseDisney()
{
    if (DisneyControlPort != 0)
        OutPort(DisneyControlPort, 0x0C);
}

// Writes only the first entry; the second keeps the caller's value, as with the other one-port
// devices.
void SpeakerHostPorts(uint16_t ports[2])
{
    ports[0] = 0x42;
}

void SoundBlasterHostPorts(uint16_t ports[2])
{
    ports[0] = static_cast<uint16_t>(OutputPorts.Port + 0x0C);
}

void FirstPortHostPorts(uint16_t ports[2])
{
    ports[0] = OutputPorts.Port;
}

void BothPortsHostPorts(uint16_t ports[2])
{
    ports[0] = OutputPorts.Port;
    ports[1] = OutputPorts.Port2;
}

// The host takes the plug's data port, which holds the right sample last, for both.
void StereoOnOneHostPorts(uint16_t ports[2])
{
    ports[0] = ports[1] = OutputPorts.Port;
}

void OutputSpeakerSample(int8_t s)
{
    OutPort(0x42, SpeakerTable[static_cast<uint8_t>(s)]);
}

// Command 10h announces one directly played byte, which SoundBlasterOutputSample supplies. The
// mixer calculates the sample between the two calls.
bool SoundBlasterStartSample()
{
    if (!WaitBit7(OutputPorts.Port + 0x0C, false, SoundBlasterWaitReads)) return false;
    OutPort(OutputPorts.Port + 0x0C, 0x10);
    return true;
}

void SoundBlasterOutputSample(int8_t s)
{
    if (!WaitBit7(OutputPorts.Port + 0x0C, false, SoundBlasterWaitReads)) return;
    OutPort(OutputPorts.Port + 0x0C, Unsigned(s));
}

void OutputConverterSample(int8_t s)
{
    OutPort(OutputPorts.Port, Unsigned(s));
}

void OutputStereoConvertersSample(int8_t l, int8_t r)
{
    OutPort(OutputPorts.Port, Unsigned(l));
    OutPort(OutputPorts.Port2, Unsigned(r));
}

void OutputMonoConvertersSample(int8_t s)
{
    OutPort(OutputPorts.Port, Unsigned(s));
    OutPort(OutputPorts.Port2, Unsigned(s));
}

void OutputStereoOnOneSample(int8_t l, int8_t r)
{
    uint16_t control = static_cast<uint16_t>(OutputPorts.Port + 2);
    OutPort(OutputPorts.Port, Unsigned(l));
    // Each byte must be on the data port before its control pulse: bit 0 latches the left sample,
    // bit 1 the right.
    OutPort(control, 0x01);
    OutPort(control, 0x00);
    OutPort(OutputPorts.Port, Unsigned(r));
    OutPort(control, 0x02);
    OutPort(control, 0x00);
}

void OutputDisneySample(int8_t s)
{
    uint16_t control = static_cast<uint16_t>(OutputPorts.Port + 2);
    OutPort(OutputPorts.Port, Unsigned(s));
    // Pulsing control bit 3 makes the device take the byte already on the data port.
    OutPort(control, 0x0C);
    OutPort(control, 0x04);
}
