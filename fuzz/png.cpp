// PNG import of cpz: the input is a picture of the source tree, turned into the archive's
// packed picture and, when that succeeds, back into a PNG.
#include "harness.h"
#include "../tools/cpz/cpz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path dir = ScratchDir("png");
    WriteBytes(dir / "picture.png", data, size);
    RunGuarded([&] {
        ResetDos();
        Bytes packed;
        std::string error;
        if (PngToPicture((dir / "picture.png").string(), packed, error))
            PictureToPng(packed, (dir / "again.png").string());
    });
    return 0;
}
