// Modules: the input is a module file, loaded by the player and mixed for a few seconds
// of music on a device chosen by the first byte.
#include "harness.h"
#include "platform/ports.h"
#include "sound/devices.h"
#include "sound/player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path dir = ScratchDir("module");
    if (size < 1) return 0;
    WriteBytes(dir / "fuzz.mod", data + 1, size - 1);
    RunGuarded([&] {
        ResetDos();
        SetDosRoot(dir.string());
        ResetModulePlayer();
        DetectDevices();
        const uint16_t device = uint16_t(data[0] % 8);
        SelectDevice(device);
        SetChannelVolumes(255, 255, 255, 255);
        if (LoadAndPlay("fuzz.mod", uint8_t((data[0] >> 3) & 1), 0, 8000, device) != PlayerOk) return;
        TimerRoutine routine = CurrentTimerRoutine();
        const uint64_t samples = uint64_t(3 * TimerClock / ModulePlayer.Divisor);   // about three seconds
        for (uint64_t n = 0; n < samples && !ModulePlayer.Stopped && routine; ++n) routine();
        StopPlayer();
    });
    return 0;
}
