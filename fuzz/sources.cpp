// cpz's sources: the input holds a manifest, a message catalogue and one section text
// (parts split by a line "=="), read and built into an archive as "cpz build" does.
#include "harness.h"
#include "../tools/cpz/cpz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path dir = ScratchDir("sources");
    const std::vector<std::string> parts = SplitParts(data, size, 3);
    WriteBytes(dir / "manifest.txt", parts[0]);
    WriteBytes(dir / "mensajes.txt", parts[1]);
    WriteBytes(dir / "seccion01.txt", parts[2]);
    RunGuarded([&] {
        ResetDos();
        IssueSource issue;
        std::string error;
        if (!ReadManifest(dir.string(), issue, error)) return;
        Bytes archive;
        std::vector<std::pair<std::string, Bytes>> loose;
        std::vector<std::string> warnings;
        BuildArchive(issue, archive, loose, error, warnings);
        Bytes text;
        DecodeSourceText(parts[2], "seccion01.txt", text, error);
        EncodeSourceText(text);
    });
    return 0;
}
