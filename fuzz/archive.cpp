// The archive as the reader opens it: its directory block, the message catalogue with every
// message expanded, and each section loaded (LZSS in memory) and indexed, every page found.
#include "harness.h"
#include "../tests/toolkit/screen_testutil.h"
#include "shell/startup.h"
#include "store/sections.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path dir = ScratchDir("archive");
    WriteBytes(dir / "20.cpz", data, size);
    RunGuarded([&] {
        ResetDos();
        SetDosRoot(dir.string());
        NoInput(dir);
        StartScreen(AdapterKind::Vga);
        ResetSections();
        ResetDirectory();
        ResetStartup();
        uint16_t error = 0;
        const int handle = DosOpen("20.cpz", DosAccess::Read, &error);
        const int32_t length = DosFileSize(handle, &error);
        uint8_t block[DirectoryBlockSize] = {};
        int got = 0;
        if (length >= DirectoryBlockSize) {
            DosSeek(handle, length - DirectoryBlockSize, 0, &error);
            got = DosRead(handle, block, DirectoryBlockSize, &error);
        }
        DosClose(handle, &error);
        if (got != DirectoryBlockSize) return;
        ReadDirectory(block, got);   // a refused block halts
        const IssueDirectoryRecord& d = IssueDirectory;
        if (d.ArchiveMode == 0) return;   // loose files: the sections harness reads those
        LoadMessageCatalogue();
        for (int16_t k = 1; k <= FixedMessageCount; ++k) GetMessage(k);
        for (int16_t s = 1; s <= d.SectionCount; ++s) {
            const int16_t first = s == 1 ? -2 : d.SectionStart[s];
            for (int16_t p = first; p < d.SectionStart[s + 1] && p < first + MaxSectionPages; ++p) LoadPage(p);
            for (int16_t j = 1; j <= SectionStringCount; ++j) GetMessage(int16_t(FixedMessageCount + j));
        }
    });
    return 0;
}
