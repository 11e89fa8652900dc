// The settings file: read with "/O" as start-up does, applied to the screen's colours,
// and saved again.
#include "harness.h"
#include "../tests/toolkit/screen_testutil.h"
#include "shell/settings.h"
#include "shell/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path dir = ScratchDir("settings");
    WriteBytes(dir / "20.cfg", data, size);
    RunGuarded([&] {
        ResetDos();
        SetDosRoot(dir.string());
        NoInput(dir);
        ResetStartup();
        StartScreen(size % 2 ? AdapterKind::Vga : AdapterKind::Cga);
        UseMessages(WithMessages(std::vector<std::string>(80, ""), {{79, "20.cfg"}}));
        if (LoadSettings("20.cfg") != 0) return;
        InitInkAndPaper(true);
        SaveSettings();
    });
    return 0;
}
