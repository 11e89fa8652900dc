/*
 * Models the port accesses of the virtual PC on one shared SoundHardware state. OutPort takes the
 * lock, lets Dispatch route the byte to the interrupt controller, timer, speaker gate, Blaster or
 * parallel port, and after unlocking reports a change that may alter the host's sample rate.
 * InPort answers from the same state without taking the lock. Machine decides which Blaster and
 * parallel addresses respond, and those are tried after the fixed ports. SampleLevelFor gives the
 * renderer direct access to the bytes that OutPort would set.
 */
#include "platform/soundhw.h"

VirtualSoundHardware SoundHardware;

namespace {

bool Recording = false;
std::vector<PortWrite> Recorded;
VirtualMachine Machine;

// No card, no plug: the bus floats high.
constexpr uint8_t FloatingBus = 0xFF;
// Printer status with nothing looped back: not busy, selected, no error; the Disney Sound
// Source's FIFO-full line (acknowledge, bit 6) stays low because its FIFO drains at once.
constexpr uint8_t LptStatus = 0x9F;

// The parallel port (0..2) whose data, status or control port this is; -1 for none.
int LptOf(uint16_t port, uint16_t& base)
{
    // A zero base is skipped, or an absent port would claim ports 0 to 2. With the default table,
    // 0x27A gives index 1 and base 0x278. On a miss base holds the last entry, so callers test the
    // index first.
    for (int i = 0; i < 3; ++i) {
        base = Machine.Lpt[i];
        if (base != 0 && port >= base && port <= base + 2) return i;
    }
    return -1;
}

bool BlasterPort(uint16_t port)
{
    return Machine.Blaster != 0 && port >= Machine.Blaster && port < Machine.Blaster + 0x10;
}

void WritePitCommand(uint8_t value)
{
    // Bits 7-6 are the channel, 5-4 the access and 3-1 the mode: 0x90 means channel 2, low byte
    // only, mode 0.
    int channel = value >> 6;
    if (channel == 3) return;   // read-back: not used by the reader
    PitChannel& pit = SoundHardware.Pit[channel];
    int access = (value >> 4) & 3;
    // Access 0 freezes the count for the next read and must leave the channel's access and mode as
    // they were.
    if (access == 0) {
        pit.Latched = true;
        pit.LatchValue = pit.Count;
        return;
    }
    pit.Access = static_cast<uint8_t>(access);
    pit.Mode = (value >> 1) & 7;
    // A new command restarts both byte sequences, so a low byte still waiting for its high byte is
    // dropped.
    pit.LowWritten = false;
    pit.ReadHigh = false;
}

// True when a whole count has been loaded.
bool WritePitCount(PitChannel& pit, uint8_t value)
{
    switch (pit.Access) {
    // A single-byte load zeroes the other half of the count.
    case 1: pit.Count = value; return true;
    case 2: pit.Count = static_cast<uint16_t>(value << 8); return true;
    default:
        // Low byte first: 0x34 then 0x12 loads 0x1234. Count keeps its old value in between, so no
        // half-loaded period is used.
        if (!pit.LowWritten) {
            pit.LowByte = value;
            pit.LowWritten = true;
            return false;
        }
        pit.LowWritten = false;
        pit.Count = static_cast<uint16_t>(value << 8 | pit.LowByte);
        return true;
    }
}

uint8_t ReadPitCount(PitChannel& pit)
{
    uint16_t value = pit.Latched ? pit.LatchValue : pit.Count;
    bool high = pit.Access == 2;
    if (pit.Access == 3) {
        high = pit.ReadHigh;
        pit.ReadHigh = !pit.ReadHigh;
    }
    // With two-byte access the latch is held until the high byte is read, so both bytes come from
    // one snapshot.
    if (pit.Access != 3 || high) pit.Latched = false;
    return static_cast<uint8_t>(high ? value >> 8 : value & 0xFF);
}

void WriteBlaster(uint16_t port, uint8_t value)
{
    VirtualSoundHardware& h = SoundHardware;
    if (port == Machine.Blaster + 0x06) {
        // Reset takes a 1 and then a 0. The 0 counts only after a 1; it makes the ready byte
        // available and drops a sample command left half done.
        if (value & 1) {
            h.DspResetting = true;
        } else if (h.DspResetting) {
            h.DspResetting = false;
            h.DspDataReady = true;
            h.DspSpeakerOn = false;
            h.DspAwaitSample = false;
        }
    } else if (port == Machine.Blaster + 0x0C) {
        // The awaited sample is tested before the commands because it may have a command's value:
        // 0x10, 0xD1 sets the level to 0xD1 and leaves the speaker alone.
        if (h.DspAwaitSample) {
            h.DspAwaitSample = false;
            h.DspLevel = value;
            h.DspPlayed = true;
        } else if (value == 0x10) {
            h.DspAwaitSample = true;
        } else if (value == 0xD1) {
            h.DspSpeakerOn = true;
        } else if (value == 0xD3) {
            h.DspSpeakerOn = false;
        }
    }
}

uint8_t ReadBlaster(uint16_t port)
{
    VirtualSoundHardware& h = SoundHardware;
    switch (port - Machine.Blaster) {
    case 0x0A: {
        // Reading uses the byte up: after a reset the first read gives 0xAA and the next 0xFF.
        bool ready = h.DspDataReady;
        h.DspDataReady = false;
        return ready ? 0xAA : FloatingBus;
    }
    case 0x0C: return 0x7F;                              // write buffer ready
    case 0x0E: return h.DspDataReady ? 0xFF : 0x7F;      // bit 7: data to read
    default: return FloatingBus;
    }
}

void Dispatch(uint16_t port, uint8_t value, bool& changed)
{
    VirtualSoundHardware& h = SoundHardware;
    switch (port) {
    case 0x20: ++h.EndOfInterrupts; return;
    case 0x21: h.PicMask = value; return;
    case 0x40:
        if (WritePitCount(h.Pit[0], value)) changed = true;
        return;
    case 0x42:
        if (WritePitCount(h.Pit[2], value)) {
            // In mode 0 the count is the pulse length and serves as the sample. Its low eight bits
            // are kept, so 0x0120 becomes 0x20.
            if (h.Pit[2].Mode == 0) {
                h.SpeakerCount = static_cast<uint8_t>(h.Pit[2].Count);
                h.SpeakerPlayed = true;
            }
            changed = true;
        }
        return;
    case 0x43: WritePitCommand(value); return;
    case 0x61:
        // Compared before the store, while the old value is still there; just the two speaker bits
        // count as a change.
        if ((h.Port61 ^ value) & 3) changed = true;
        h.Port61 = value;
        return;
    default: break;
    }
    if (BlasterPort(port)) {
        WriteBlaster(port, value);
        return;
    }
    uint16_t base = 0;
    int i = LptOf(port, base);
    if (i < 0) return;
    if (port == base) {
        h.LptData[i] = value;
        h.LptPlayed[i] = true;
    } else if (port == base + 2) {
        h.LptControl[i] = value;
    }
}

}  // namespace

void OutPort(uint16_t port, uint8_t value)
{
    if (Recording) Recorded.push_back({port, value});
    bool changed = false;
    LockSoundHardware();
    Dispatch(port, value, changed);
    UnlockSoundHardware();
    // Reported after the unlock, so that a retune can happen at once. If the caller still has
    // interrupts disabled, it is put off until the outermost unlock.
    if (changed) SoundHardwareChanged();
}

void AcknowledgeInterrupts(uint32_t count)
{
    // Logs count separate entries, so a recording looks the same as one made of single writes.
    if (Recording) Recorded.insert(Recorded.end(), count, PortWrite{0x20, 0x20});
    LockSoundHardware();
    SoundHardware.EndOfInterrupts += count;
    UnlockSoundHardware();
}

uint8_t InPort(uint16_t port)
{
    VirtualSoundHardware& h = SoundHardware;
    switch (port) {
    case 0x20: return 0;
    case 0x21: return h.PicMask;
    case 0x40: return ReadPitCount(h.Pit[0]);
    case 0x42: return ReadPitCount(h.Pit[2]);
    case 0x61: return h.Port61;
    case 0x3DA:
        // Display enable and vertical retrace come and go on alternate reads.
        h.CrtStatus ^= 0x09;
        return h.CrtStatus;
    default: break;
    }
    if (BlasterPort(port)) return ReadBlaster(port);
    uint16_t base = 0;
    int i = LptOf(port, base);
    if (i < 0) return FloatingBus;
    if (port == base) return h.LptData[i];
    if (port == base + 2) return h.LptControl[i];
    // The loop-back plug returns data bit 7, inverted, as status bit 7.
    if (Machine.LoopBackPlug == i + 1) return uint8_t((LptStatus & 0x7F) | (~h.LptData[i] & 0x80));
    return LptStatus;
}

uint8_t* SampleLevelFor(uint16_t port)
{
    VirtualSoundHardware& h = SoundHardware;
    if (port == 0x42) return &h.SpeakerCount;
    // The Blaster's range is settled first, and within it just the write port carries a sample.
    if (BlasterPort(port)) return port == Machine.Blaster + 0x0C ? &h.DspLevel : nullptr;
    uint16_t base = 0;
    int i = LptOf(port, base);
    // The pointer leads into the global state. Null means the port carries no sample, and the
    // caller must test for it.
    return i >= 0 && port == base ? &h.LptData[i] : nullptr;
}

uint16_t BiosDataWord(uint16_t offset)
{
    if (offset == 8 || offset == 10 || offset == 12) return Machine.Lpt[(offset - 8) / 2];
    return 0;   // nothing else modelled
}

void SetVirtualMachine(const VirtualMachine& machine)
{
    Machine = machine;
}

uint32_t TimerChannel0Count()
{
    uint16_t count = SoundHardware.Pit[0].Count;
    // A count of 0 stands for the full 65536, which also keeps callers that divide by it from
    // dividing by zero.
    return count == 0 ? 65536u : count;
}

uint32_t SystemTimerTicks()
{
    return SoundHardware.SystemTicks;
}

DeviceLevels CurrentDeviceLevels()
{
    const VirtualSoundHardware& h = SoundHardware;
    return {h.LptData[0], h.LptData[1], h.DspLevel, h.DspSpeakerOn, h.SpeakerCount};
}

void RecordPortWrites(bool on)
{
    // Cleared on starting and not on stopping, so the log can still be read after recording ends.
    if (on) Recorded.clear();
    Recording = on;
}

const std::vector<PortWrite>& RecordedPortWrites()
{
    return Recorded;
}

void ResetPorts()
{
    // The state is replaced under the lock because the audio thread renders from it.
    LockSoundHardware();
    SoundHardware = VirtualSoundHardware{};
    Machine = VirtualMachine{};
    UnlockSoundHardware();
    SoundHardwareChanged();
    Recording = false;
    Recorded.clear();
}
