// The LZSS decoder in both modes: from memory, and streamed from an open file in blocks;
// both must give the same bytes and stay within the capacity.
#include <cstring>
#include <vector>

#include "harness.h"
#include "store/sections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path dir = ScratchDir("lzss");
    if (size < 2) return 0;
    // The first two bytes choose the capacity, the rest is the packed stream.
    const uint32_t capacity = 1 + ((data[0] | data[1] << 8) % 65532);
    const uint8_t* input = data + 2;
    const uint32_t length = uint32_t(size - 2);
    std::vector<uint8_t> memory(capacity), stream(capacity);
    bool overflowMemory = false, overflowStream = false;
    UnpackSource fromMemory;
    fromMemory.Input = input;
    const uint32_t n = Unpack(length, memory.data(), capacity, fromMemory, &overflowMemory);
    if (n > capacity) std::abort();
    RunGuarded([&] {
        ResetDos();
        SetDosRoot(dir.string());
        WriteBytes(dir / "chunk", input, length);
        uint16_t error = 0;
        UnpackSource fromFile;
        fromFile.Mode = UnpackMode::Stream;
        fromFile.Handle = DosOpen("chunk", DosAccess::Read, &error);
        fromFile.Start = 0;
        const uint32_t m = Unpack(length, stream.data(), capacity, fromFile, &overflowStream);
        DosClose(fromFile.Handle, &error);
        if (m != n || overflowMemory != overflowStream || std::memcmp(memory.data(), stream.data(), n) != 0)
            std::abort();   // the two modes disagree
    });
    return 0;
}
