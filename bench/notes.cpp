// Speed of what the notes add to a page: the note sign drawn after every annotated page,
// the editor's window with a full note (opened and closed with Esc, files included), and a
// line edit inside a full note.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "base/navigation.h"
#include "../tests/toolkit/screen_testutil.h"
#include "notes/editor.h"
#include "notes/storage.h"
#include "platform/dos.h"
#include "shell/startup.h"
#include "store/issue.h"

namespace {

void StartNotes()
{
    StartScreen(AdapterKind::Vga);
    ResetDos();
    ResetNotes();
    static std::string dir;
    if (dir.empty()) {
        std::string name = "/tmp/notes-bench-XXXXXX";
        dir = mkdtemp(name.data());
    }
    SetDosRoot(dir);
    CurrentIssue().Directory.IssueCode = "20";
    std::vector<std::string> texts(130, "");
    texts[122 - 1] = "Nota personal";
    texts[123 - 1] = "Espacio libre en el disco:";
    UseMessages(texts);
    NavigationToWrite().CurrentPage = 3;
    for (int k = 1; k <= NoteLines; ++k)
        SetNoteLine(k, std::string(NoteColumns, char('a' + k)));
    SetNoteMark(3, 1);
    SaveNoteText(NoteFileName(3));
    SaveNoteIndex(NoteIndexName());
}

void BM_NoteSign(benchmark::State& state)
{
    StartNotes();
    for (auto _ : state) {
        DrawNoteMarker(int16_t(ScreenMetrics.CentreX + 200), 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NoteSign)->Unit(benchmark::kMicrosecond);

void BM_OpenFullNote(benchmark::State& state)
{
    StartNotes();
    for (auto _ : state) {
        PushKey({27, 1});
        NotesCommand(int16_t(ScreenMetrics.CentreX + 220), 24);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OpenFullNote)->Unit(benchmark::kMicrosecond);

void BM_EditFullLine(benchmark::State& state)
{
    StartNotes();
    LoadNoteText(NoteFileName(3));
    SetNoteWindow(int16_t(ScreenMetrics.CentreX + 220), 24);
    NoteCursor = {8, 2};
    SetNoteLine(8, std::string(60, 'x'));
    for (auto _ : state) {
        EditNoteKey('y', 0);   // inserted at column 2, the line drawn again
        EditNoteKey(8, 0x0E);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EditFullLine)->Unit(benchmark::kMicrosecond);

}  // namespace
