// PNG import of cpz: the input is a picture of the source tree, turned into the archive's
// packed picture and, when that succeeds, back into a PNG.
#include "harness.h"
#include "../tools/cpz/cpz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RunGuarded([&] {
        ResetDos();
        Bytes packed, png;
        std::string error;
        if (PngToPicture(Bytes(data, data + size), packed, error)) PictureToPng(packed, png);
    });
    return 0;
}
