// cpz dump and extract: the input is an archive; dump shows every field, extract makes a
// source tree. Faults: a tree that does not build the same archive again; a refusal that
// leaves anything written; extract saying that the reader refuses an archive that the
// reader's own loading code (run by dump) takes.
#include "harness.h"
#include "../tools/cpz/cpz.h"
#include "store/sections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path dir = ScratchDir("extract");
    static bool quiet = (Silence(), true);
    (void)quiet;
    std::error_code ec;
    std::filesystem::remove_all(dir / "src", ec);
    WriteBytes(dir / "20.cpz", data, size);
    bool accepted = false;
    RunGuarded([&] {
        ResetDos();
        ResetSections();   // the section buffer as a fresh start of the reader has it
        accepted = DumpIssue(dir.string()) == 0;
    });
    RunGuarded([&] {
        ResetDos();
        std::string error;
        std::vector<std::string> warnings;
        const ExtractOutcome outcome = ExtractTree(dir.string(), (dir / "src").string(), error, warnings);
        if (outcome == ExtractOutcome::NotRebuilt) {
            std::fprintf(stderr, "extract: %s\n", error.c_str());
            std::abort();
        }
        const bool refused = outcome != ExtractOutcome::Written && outcome != ExtractOutcome::WriteFailed;
        if (refused && std::filesystem::exists(dir / "src")) {
            std::fprintf(stderr, "extract: refused (%s) after writing\n", error.c_str());
            std::abort();
        }
        if (outcome == ExtractOutcome::ReaderRefuses && accepted) {
            std::fprintf(stderr, "extract: the reader takes this archive, but extract says: %s\n", error.c_str());
            std::abort();
        }
    });
    return 0;
}
