// cpz dump and extract: the input is an archive; dump shows every field, extract writes a
// source tree and checks that building it gives the same archive (a tree that does not
// rebuild is a fault).
#include "harness.h"
#include "../tools/cpz/cpz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path dir = ScratchDir("extract");
    static bool quiet = (Silence(), true);
    (void)quiet;
    std::error_code ec;
    std::filesystem::remove_all(dir / "src", ec);
    WriteBytes(dir / "20.cpz", data, size);
    RunGuarded([&] {
        ResetDos();
        DumpIssue(dir.string());
    });
    RunGuarded([&] {
        ResetDos();
        // Extract writes the manifest last, just before its rebuild check.
        if (ExtractIssue(dir.string(), (dir / "src").string()) != 0 && std::filesystem::exists(dir / "src/manifest.txt"))
            std::abort();
    });
    return 0;
}
