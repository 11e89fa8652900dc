// Pictures: the input (after three bytes of choices) is a picture file, unpacked, adapted
// to the adapter, framed and drawn in each picture mode, and drawn pixel by pixel in a
// transition order.
#include "harness.h"
#include "../tests/toolkit/screen_testutil.h"
#include "toolkit/pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path dir = ScratchDir("pictures");
    if (size < 3) return 0;
    static const AdapterKind Adapters[5] = {AdapterKind::Vga, AdapterKind::Ega, AdapterKind::Cga,
                                            AdapterKind::Hercules, AdapterKind::Pc3270};
    static const int16_t Modes[6] = {SizeOnly, ColourPicture, HalfColourPicture, HalfColourOnlyColour, PlanePicture,
                                     RawPicture};
    const uint8_t a = data[0], b = data[1], c = data[2];
    WriteBytes(dir / "ab20img.cpz", data + 3, size - 3);
    RunGuarded([&] {
        ResetDos();
        SetDosRoot(dir.string());
        NoInput(dir);
        ResetPictures();
        StartScreen(Adapters[a % 5]);
        UseMessages({"Revista"});
        int16_t x = int16_t(b & 0x80 ? 320 : 10), y = int16_t(b & 0x40 ? 175 : 30);
        const int16_t mode = Modes[(a / 5) % 6];
        LoadPicture("ab20img.cpz", x, y, b & 0x80, b & 0x20, b & 0x10, b & 0x08, b & 0x04, int16_t(b & 0x01 ? 195 : 0),
                    15, 0, mode, KeepLoaded, int16_t(c & 3), int16_t((c >> 2) & 3), int16_t((c >> 4) & 7), 0,
                    c & 0x80);
        DrawBitmapPicture(10, 30, b & 0x08, b & 0x04, 15, 0, int16_t(c % 8));
        FreePicture();
    });
    return 0;
}
