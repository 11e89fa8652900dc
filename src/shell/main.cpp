// The reader: its own "--" options are taken off the command line, the virtual PC is
// started, and the rest goes to the reader's start-up as the DOS command line.
#include <cstdio>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/host.h"
#include "platform/install.h"
#include "platform/issuename.h"
#include "platform/library.h"
#include "platform/version.h"
#include "shell/shelf.h"
#include "shell/startup.h"

namespace {

const char Usage[] =
    "Usage: reader [OPTION]... [PATH]... [DOS OPTION]...\n"
    "Shows issues of the electronic magazine page by page on a virtual PC, in a window or\n"
    "headless. Each PATH is an issue directory (with its 20.cpz), an archive of any name\n"
    "(its loose files beside it) or a folder holding several; with more than one issue a\n"
    "shelf of them comes first. Without PATH or --issue it opens the current directory when\n"
    "that holds 20.cpz, else the library with the sample issues installed with the program.\n"
    "\n"
    "Options:\n"
    "  --issue=PATH       the one issue to read: its directory, or its 20.cpz\n"
    "  --library=DIR      the library of issues shown without PATH (default\n"
    "                     $XDG_DATA_HOME/reader/library, which also shows the sample issues)\n"
    "  --adapter=KIND     the graphics adapter: vga (default), ega, cga, hercules, pc3270\n"
    "  --headless         no window and no sound device; time is virtual\n"
    "  --script=FILE      keys, clicks, waits, shots and state dumps, one a line\n"
    "  --audio-out=FILE   write what the sound devices played to FILE (WAV)\n"
    "  --printer=FILE     printer output goes to FILE instead of lp\n"
    "  --seed=N           seed of the random generator (0 to 4294967295)\n"
    "  --watch            read the issue again whenever its archive changes, staying on\n"
    "                     the page shown (a live preview while cpz build --watch runs)\n"
    "  --from-start       open the start page after the title screen, not the page where\n"
    "                     the issue was left\n"
    "  --page=N           open page N (-1, 0, 1 to the last, 1000) right after the sound\n"
    "                     choice, without the title screen\n"
    "  --scale=MODE       how the window scales the screen: sharp (default; whole pixels,\n"
    "                     then a filtered step), smooth or nearest; Shift+F12 switches\n"
    "  --raw-shots        F12 saves the screen as the adapter holds it (640 x 350 on\n"
    "                     EGA), not as the window shows it (4:3)\n"
    "  -h, --help         show this text and end (/? too)\n"
    "  --version          show the version and end\n"
    "\n"
    "DOS options (upper or lower case):\n"
    "  /V                 640 x 480 on VGA (otherwise 640 x 350)\n"
    "  /DELAY=SECONDS     back to the title screen after this long without input (10 or\n"
    "                     more; default 300)\n"
    "  /NOTAS=DIR         keep the notes in DIR (default: the issue directory)\n"
    "  /O                 load the saved colours, mouse cursor and font at start\n"
    "  /NOSON             no music\n"
    "\n"
    "The settings (bookmark, colours, font), the notes and the page left are kept in the\n"
    "issue directory; for an installed issue, or one that cannot be written, in a folder\n"
    "of its own, $XDG_DATA_HOME/reader/CODE-HASH (default ~/.local/share/reader/...).\n"
    "\n"
    "Exit status: 0 after a normal end; 2 for a bad option or when the reader cannot start;\n"
    "9 or 10 when an issue file is missing and no retry is wanted; 125 when a headless\n"
    "script ran out; another number is the run-time error the reader reported on its screen.\n";

bool HostPathExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// A parameter meant as an issue's path (a folder in it, or an archive's name), not a
// mistyped option: "dir/issue", "revista.cpz", but not "/V" or "delay=20".
bool LooksLikeIssuePath(const std::string& arg)
{
    const bool folder = arg.find('/', 1) != std::string::npos;
    const bool archive = arg.size() > 4 && (arg.substr(arg.size() - 4) == ".cpz" || arg.substr(arg.size() - 4) == ".CPZ");
    return folder || archive;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> dosArgs;
    std::string error;
    if (!TakeHostOptions(argc, argv, dosArgs, error)) {
        std::fprintf(stderr, "reader: %s\n", error.c_str());
        return HostStartFailedExit;
    }
    if (Host.Help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (Host.Version) {
        std::printf("reader %s\n", ProgramVersion);
        return 0;
    }
    // A parameter that names a file or folder is an issue (or a folder of issues); the
    // reader ignores one that is none of its DOS options either, as DOS readers did, and
    // one line says so, so that a mistyped option does not go unnoticed.
    std::vector<std::string> paths, options;
    for (const std::string& arg : dosArgs) {
        if (IsDosOption(arg)) options.push_back(arg);
        else if (HostPathExists(arg)) paths.push_back(arg);
        else if (LooksLikeIssuePath(arg)) {
            std::fprintf(stderr, "reader: %s: no such file or directory\n", arg.c_str());
            return HostStartFailedExit;
        } else {
            std::fprintf(stderr, "reader: %s is not one of the reader's options and is ignored (reader -h lists them)\n",
                         arg.c_str());
        }
    }
    if (!Host.IssueDir.empty() && !paths.empty()) {
        std::fprintf(stderr, "reader: --issue and issue paths do not go together\n");
        return HostStartFailedExit;
    }
    std::vector<IssuePlace> places;
    for (const std::string& path : paths)
        if (!FindIssuePlaces(path, places, error)) {
            std::fprintf(stderr, "reader: %s\n", error.c_str());
            return HostStartFailedExit;
        }
    // Without --issue or paths: the current directory if it holds the archive, else the
    // library with the sample issues (beside the program in the build tree, or installed
    // with it); exactly one issue opens at once.
    const bool fromLibrary = Host.IssueDir.empty() && paths.empty() && !DosFileExists(IssueArchiveName);
    const std::string libraryDir = !Host.LibraryDir.empty() ? Host.LibraryDir : DefaultLibraryDir();
    if (fromLibrary) {
        LibraryList list = ReadLibraryList(libraryDir);
        places = LibraryPlaces(libraryDir, Host.LibraryDir.empty() ? SampleIssueDirs() : std::vector<std::string>(), list);
        if (places.size() > 1) WriteLibraryList(libraryDir, list);
    }
    std::vector<std::string> problems;
    OfferIssues(places, fromLibrary ? libraryDir : "", fromLibrary, problems);
    for (const std::string& problem : problems) std::fprintf(stderr, "reader: %s\n", problem.c_str());
    if (!paths.empty() && ShelfEntries().empty()) return HostStartFailedExit;
    if (ShelfEntries().size() == 1) Host.IssueDir = ShelfEntries()[0].Place.HostDir;
    if (!StartHost(error)) {
        std::fprintf(stderr, "reader: %s\n", error.c_str());
        return HostStartFailedExit;
    }
    Halt(Main(options));
}
