/*
 * Starts and stops the playing of one module at a time. LoadAndPlay reads the module, turns the
 * mixing rate into a timer divisor and countdowns, and hooks the timer only once that state is
 * filled in. StopPlayer gives the timer back first and frees the sample memory after it. PlayMusic
 * and FadeOutMusic sit on top and keep CurrentMusic in step with what they started.
 */
#include "sound/player.h"

#include <algorithm>

#include "platform/dos.h"
#include "platform/ports.h"
#include "platform/textscreen.h"
#include "sound/devices.h"
#include "sound/sequencer.h"
#include "store/messages.h"

uint16_t CurrentMusic = 0;
uint16_t MixRate = 13000;
uint16_t DeviceNumber = NoSoundDevice;

namespace {

constexpr int MaxFileName = 52;
constexpr uint16_t LowestRate = 4661;   // keeps the timer count within 8 bits

// The module's blocks go, and no voice keeps pointing into them: a note without an
// instrument number plays the voice's last sample, never a freed one.
void FreeModule()
{
    FreeModuleBlocks();
    for (VoiceState& v : Voices) {
        v.Sample = nullptr;
        v.SampleBytes = 0;
    }
}

void StartOutput()
{
    ModulePlayerState& p = ModulePlayer;
    PrepareDevice(p.Device);
    p.SavedTimer = CurrentTimerRoutine();
    SampleRoutine routine = SampleRoutineFor(DeviceTable[p.Device].Output);
    uint8_t mask = InPort(0x21);
    // Interrupts stay masked at the controller while the routine and the chip's count change, so
    // no tick arrives between the two; the old mask comes back last.
    OutPort(0x21, 0xFF);
    SetTimerRoutine(routine);
    SetTimerRun(HostRunFor(DeviceTable[p.Device].Output));
    p.HoldsTimer = true;
    OutPort(0x43, 0x34);
    OutPort(0x40, static_cast<uint8_t>(p.Divisor));
    // The high byte can be zero because Divisor fits in the low one: 1193182 / 4661 gives 255,
    // while a rate of 4660 would give 256.
    OutPort(0x40, 0);
    OutPort(0x43, 0x90);
    OutPort(0x61, InPort(0x61) | 0x03);
    OutPort(0x21, mask);
    p.Stopped = false;
}

void GiveTimerBack()
{
    ModulePlayerState& p = ModulePlayer;
    uint8_t mask = InPort(0x21);
    OutPort(0x21, 0xFF);
    OutPort(0x61, InPort(0x61) & ~0x03);
    OutPort(0x43, 0x34);
    // A count of zero means 65536 to the timer chip, the standard 18.2 Hz rate.
    OutPort(0x40, 0);
    OutPort(0x40, 0);
    OutPort(0x43, 0xB6);
    OutPort(0x42, 0x33);
    OutPort(0x42, 0x05);
    SetTimerRoutine(p.SavedTimer);
    p.HoldsTimer = false;
    OutPort(0x21, mask);
    ReleaseDevice(p.Device);
}

}  // namespace

void SetChannelVolumes(uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4)
{
    DisableInterrupts();
    // LoadAndPlay copies this into the channels' volumes. It starts at 0, so a module loaded
    // before any call here would get zero channel volumes.
    ModulePlayer.MasterVolume = 255;
    Voices[0].ChannelVolume = v1;
    Voices[1].ChannelVolume = v2;
    Voices[2].ChannelVolume = v3;
    Voices[3].ChannelVolume = v4;
    EnableInterrupts();
}

uint16_t LoadAndPlay(const std::string& fileName, uint8_t playMode, uint8_t noVolumeSlide,
                     uint16_t mixRate, uint16_t deviceNumber)
{
    ModulePlayerState& p = ModulePlayer;
    if (p.Loaded) return PlayerBusy;
    p.FileName = fileName.substr(0, MaxFileName);
    p.NoVolumeSlide = noVolumeSlide;
    p.Device = SelectDevice(deviceNumber);
    p.Rate = std::max(mixRate, LowestRate);
    p.PlayMode = playMode;
    Sequencer.Speed = 6;
    p.LastError = 0;

    uint16_t error = 0;
    int handle = DosOpen(p.FileName, DosAccess::Read, &error);
    if (error != 0 || handle < 0) return p.LastError = PlayerFileError;
    uint16_t result = ReadModule(handle);
    DosClose(handle, &error);
    if (result != PlayerOk) {
        FreeModule();
        return p.LastError = result;
    }

    RestartSequencer();
    for (MixVoice& v : MixVoices) v = MixVoice{};
    // At 13000 Hz: 714 samples per clock tick, 254 per player tick, divisor 91 and step constant
    // 69888, so period 428 gets step 163, or 163/256 of a byte per sample. The product needs 32
    // bits, as 130000 overflows 16.
    p.SamplesPerClockTick = static_cast<uint16_t>(uint32_t(p.Rate) * 10 / 182);
    p.SamplesPerTick = static_cast<uint16_t>(p.Rate / TickRate);
    p.Divisor = static_cast<uint16_t>(TimerClock / p.Rate);
    p.StepConstant = uint32_t(p.Divisor) * 768;
    p.ClockCountdown = p.SamplesPerClockTick;
    p.TickCountdown = p.SamplesPerTick;
    for (VoiceState& v : Voices) v.ChannelVolume = p.MasterVolume;

    StartOutput();
    p.Loaded = true;
    return PlayerOk;
}

void StopPlayer()
{
    ModulePlayerState& p = ModulePlayer;
    if (!p.Loaded) return;
    p.Stopped = true;
    p.Loaded = false;
    // The timer routine must be unhooked before FreeModule releases the samples it plays from.
    GiveTimerBack();
    DosTime now = RealTimeClock();
    DosSetTime({now.Hour, now.Minute, now.Second, 0});
    FreeModule();
}

bool SafeModuleName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

void PlayMusic(int16_t n)
{
    if (n == int16_t(CurrentMusic)) return;
    if (DeviceNumber == NoSoundDevice) return;
    std::string name = GetMessage(n);
    if (!SafeModuleName(name)) return;
    SetChannelVolumes(255, 255, 255, 255);
    uint16_t r = LoadAndPlay(name, 4, 0, MixRate, DeviceNumber);
    if (r == PlayerOk) {
        CurrentMusic = static_cast<uint16_t>(n);
    } else if (r == PlayerBusy) {
        FadeOutMusic(1);
        // A module that the reader did not start itself is not faded; stop it all the same.
        StopPlayer();
        // This retry cannot come back busy, since StopPlayer has cleared Loaded.
        PlayMusic(n);
    } else if (r == PlayerMemoryError && n + 1 < 134) {
        // When memory runs out the next message number is tried, up to 133; CurrentMusic then
        // holds the number that did load.
        PlayMusic(static_cast<int16_t>(n + 1));
    }
}

void FadeOutMusic(int16_t pause)
{
    if (CurrentMusic == 0) return;
    // Sixteen steps, from 225 down to 0; pause only switches the delay between them on or off.
    for (int k = 15; k >= 0; --k) {
        uint8_t v = static_cast<uint8_t>(15 * k);
        SetChannelVolumes(v, v, v, v);
        if (pause > 0) Delay(20);
    }
    StopPlayer();
    CurrentMusic = 0;
}

void ResetModulePlayer()
{
    if (ModulePlayer.HoldsTimer) SetTimerRoutine(ModulePlayer.SavedTimer);
    FreeModule();
    ModulePlayer = ModulePlayerState{};
    for (MixVoice& v : MixVoices) v = MixVoice{};
    CurrentMusic = 0;
    MixRate = 13000;
    DeviceNumber = NoSoundDevice;
}
