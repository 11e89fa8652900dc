// The notes: the input holds an index and a note file (parts split by a line "=="); both
// are loaded as at start-up and by F5, the note is shown in the editor, then saved again.
#include "base/navigation.h"
#include "harness.h"
#include "../tests/toolkit/screen_testutil.h"
#include "notes/editor.h"
#include "notes/storage.h"
#include "shell/startup.h"
#include "store/issue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path dir = ScratchDir("notes");
    const std::vector<std::string> parts = SplitParts(data, size, 2);
    WriteBytes(dir / "n20.idx", parts[0]);
    WriteBytes(dir / "n20-1.txt", parts[1]);
    RunGuarded([&] {
        ResetDos();
        SetDosRoot(dir.string());
        NoInput(dir);
        ResetStartup();
        ResetNotes();
        ResetNotesEditor();
        StartScreen(AdapterKind::Vga);
        UseMessages(std::vector<std::string>(120, "x"));
        CurrentIssue().Directory.IssueCode = "20";
        NameIssueFiles(CurrentIssue());
        CurrentIssue().Directory.LastPage = 5;
        QuitRequested = true;   // failures reported silently, as at start-up
        LoadNoteIndex(NoteIndexName());
        QuitRequested = false;
        for (int16_t p = 1; p < NotePageLimit; ++p) HasNote(p);
        NavigationToWrite().CurrentPage = 1;
        if (LoadNoteText(NoteFileName(1)) != 0) return;
        for (int k = 1; k <= NoteLines; ++k) NoteLineText(k);
        SaveNoteText(NoteFileName(1));
        SaveNoteIndex(NoteIndexName());
        NotesCommand(100, 100);   // draws the note, then waits for a key: the run ends there
    });
    return 0;
}
