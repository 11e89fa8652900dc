// The archive as the reader opens it: OpenIssue (its directory block and the message
// catalogue) with every message expanded, and each section loaded (LZSS in memory) and
// indexed, every page found; what the store refuses comes back as an error.
#include "harness.h"
#include "../tests/toolkit/screen_testutil.h"
#include "shell/startup.h"
#include "store/sections.h"
#include "store/issue.h"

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
        // A refused archive is an error the harness is given back, never an end of the run.
        IssueError error;
        const std::unique_ptr<Issue> issue = OpenIssue("", error);
        if (!issue) return;
        SetCurrentIssue(issue.get());
        const IssueDirectoryRecord& d = issue->Directory;
        for (int16_t k = 1; k <= issue->Messages.FixedMessageCount; ++k) GetMessage(k);
        for (int16_t s = 1; s <= d.SectionCount; ++s) {
            const int16_t first = s == 1 ? -2 : d.SectionStart[s];
            for (int16_t p = first; p < d.SectionStart[s + 1] && p < first + MaxSectionPages; ++p) LoadPage(*issue, p, error);
            for (int16_t j = 1; j <= issue->Sections.SectionStringCount; ++j)
                GetMessage(int16_t(issue->Messages.FixedMessageCount + j));
        }
        SetCurrentIssue(nullptr);
    });
    return 0;
}
