// The random-session soak: "soak script SEED EVENTS" writes a headless script of random
// input (keys with F-keys, Shift, Ctrl and Alt, typed text with accents, clicks and moves
// anywhere, waits, and the print and notes dialogs filled in); "soak check DIR" checks that
// the settings and note files the reader left in an issue directory are well-formed.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "base/navigation.h"
#include "harness.h"
#include "base/state.h"
#include "notes/storage.h"
#include "shell/settings.h"
#include "store/directory.h"
#include "store/issue.h"

namespace {

std::mt19937_64 Generator;

size_t Pick(size_t n) { return size_t(Generator() % n); }

template <typename T, size_t N>
const T& PickOf(const T (&items)[N])
{
    return items[Pick(N)];
}

// Esc is rare (a second one on the title screen ends the session); the dialogs use it too.
const char* const NamedKeys[] = {"Enter", "Backspace", "Tab", "Space", "Up", "Down", "Left", "Right",
                                 "PgUp", "PgDn", "Home", "End", "Ins", "Del", "F1", "F2", "F3", "F4", "F5",
                                 "F6", "F7", "F8", "F9", "F10", "F11"};
const char* const Modifiers[] = {"", "", "", "Shift+", "Ctrl+", "Alt+"};
const char* const Words[] = {"m\u00fasica", "ni\u00f1o", "\u00bfqu\u00e9?", "\u00a1s\u00ed!", "informaci\u00f3n",
                             "ping\u00fcino", "a_b", "la p\u00e1gina", "12", "I", "x", "\u00e1\u00e9\u00ed\u00f3\u00fa",
                             "A\u00d1O", "revista", "a b", "\u00c7a"};
// Print file names: ordinary ones and the reader's own files, which must be refused.
const char* const FileNames[] = {"impr.txt", "copia", "20.cpz", "20.CFG", "n20.idx", "n20-1.txt", "tx20",
                                 "salida.txt", "a\\b.txt", "musica1.mod", ""};

std::string Key()
{
    if (Pick(40) == 0) return "Esc";
    const size_t kind = Pick(10);
    if (kind < 6) return std::string(PickOf(Modifiers)) + PickOf(NamedKeys);
    if (kind < 9) return std::string(Pick(3) ? "" : PickOf(Modifiers)) + char('a' + Pick(26));
    return std::string(Pick(2) ? "Alt+" : "") + char('0' + Pick(10));   // a digit takes Alt only
}

// One event of the session; the dialogs are a few lines.
void Event(std::string& out)
{
    const size_t kind = Pick(100);
    if (kind < 45) {
        out += "key " + Key() + "\n";
    } else if (kind < 55) {
        out += std::string("text ") + PickOf(Words) + "\n";
    } else if (kind < 67) {
        out += "click " + std::to_string(Pick(640)) + " " + std::to_string(Pick(350)) +
               (Pick(4) ? " left\n" : " right\n");
    } else if (kind < 75) {
        out += "move " + std::to_string(Pick(640)) + " " + std::to_string(Pick(350)) + "\n";
    } else if (kind < 88) {
        out += "wait " + std::to_string(Pick(20) / 10.0).substr(0, 3) + "\n";
    } else if (kind < 89) {
        out += "wait 12\n";   // past the inactivity time-out of the sessions (/DELAY=10)
    } else if (kind < 94) {
        // The print dialog to a file: pages typed or taken as offered, then a name.
        out += "key F1\nkey d\n";
        out += Pick(2) ? "text " + std::to_string(Pick(30)) + "\nkey Enter\n" : "key Enter\n";
        out += Pick(2) ? "text " + std::to_string(Pick(30)) + "\nkey Enter\n" : "key Enter\n";
        const std::string name = PickOf(FileNames);
        if (!name.empty()) out += "text " + name + "\n";
        out += "key Enter\nwait 0.5\n";
    } else {
        // The notes editor: typed text, then saved, dropped or deleted.
        out += "key F5\n";
        for (size_t i = Pick(4); i > 0; --i) out += Pick(3) ? std::string("text ") + PickOf(Words) + "\n" : "key " + Key() + "\n";
        const char* const Closing[] = {"key F5\n", "key Esc\n", "key Shift+F5\n"};
        out += PickOf(Closing);
    }
}

// The files the reader keeps: the settings load without refusal, the notes index has its
// 128 bytes, and every page it marks has a note file that loads without an error.
int Check(const std::string& dir)
{
    int faults = 0;
    RunGuarded([&] {
        ResetDos();
        SetDosRoot(dir);
        ResetRunState();
        ResetNotes();
        ResetDirectory();
        CurrentIssue().Directory.IssueCode = "20";
        NameIssueFiles(CurrentIssue());
        if (DosFileExists(CurrentIssue().SettingsFile) && LoadSettings(CurrentIssue().SettingsFile) != 0) {
            std::fprintf(stderr, "soak: 20.cfg is refused\n");
            ++faults;
        }
        if (!DosFileExists(NoteIndexName())) return;
        uint16_t error = 0;
        const int handle = DosOpen(NoteIndexName(), DosAccess::Read, &error);
        const int32_t size = DosFileSize(handle, &error);
        DosClose(handle, &error);
        if (size != NoteIndexBytes) {
            std::fprintf(stderr, "soak: the notes index has %d bytes\n", int(size));
            ++faults;
        }
        QuitRequested = true;   // a failure is counted here, not shown
        if (LoadNoteIndex(NoteIndexName()) != 0) ++faults;
        for (int16_t p = 1; p < NotePageLimit; ++p) {
            if (!HasNote(p)) continue;
            NavigationToWrite().CurrentPage = p;
            if (!DosFileExists(NoteFileName(p)) || LoadNoteText(NoteFileName(p)) != 0) {
                std::fprintf(stderr, "soak: page %d is marked but its note does not load\n", p);
                ++faults;
            }
        }
    });
    return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "script" && argc == 4) {
        Generator.seed(std::stoull(argv[2]));
        std::string out = "# soak seed " + std::string(argv[2]) + "\n";
        for (long n = std::stol(argv[3]); n > 0; --n) Event(out);
        std::fputs(out.c_str(), stdout);
        return 0;
    }
    if (what == "check" && argc == 3) return Check(argv[2]);
    std::fprintf(stderr, "usage: soak script SEED EVENTS | soak check ISSUEDIR\n");
    return 2;
}
