// The command lines of the three programs: --help and --version on standard output with
// exit 0, a bad command line with its reason on standard error and exit 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/version.h"

namespace {

// Exit stays -1 when the pipe cannot be opened or the program ends by a signal, so a run without
// an exit status matches neither the 0 nor the 2 expected below.
struct ProgramRun {
    int Exit = -1;
    std::string Out, Err;
};

// popen hands back a single stream, so standard output comes through the pipe while standard error
// goes to a file that is read afterwards; this keeps the two apart for the tests.
ProgramRun RunProgram(const std::string& program, const std::string& args)
{
    // Tests run side by side as processes of their own: each its own file.
    const std::string err = ::testing::TempDir() + "usage_err_" + std::to_string(getpid()) + ".txt";
    // The shell splits args at spaces, so an empty string runs the program with no arguments at
    // all. Input from /dev/null gives end of file at once to a program that reads it, where a
    // terminal would keep the test waiting.
    const std::string command = std::string(BUILD_DIR) + "/" + program + " " + args + " 2>" + err + " </dev/null";
    ProgramRun r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) r.Out.append(buffer, n);
    // pclose waits for the program to end, so the error file is complete before it is opened
    // below.
    const int status = pclose(pipe);
    r.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* f = std::fopen(err.c_str(), "r")) {
        while (size_t n = fread(buffer, 1, sizeof buffer, f)) r.Err.append(buffer, n);
        std::fclose(f);
    }
    return r;
}

TEST(Usage, HelpAndVersionGoToStandardOutputAndEndWithZero)
{
    struct Row { const char* Program; const char* Says; };
    const Row rows[] = {
        {"reader", "--issue=PATH"}, {"reader", "/NOTAS=DIR"}, {"reader", "Exit status: 0"},
        {"reader", "--raw-shots"}, {"cpz", "cpz extract ISSUEDIR SRC"}, {"modrender", "--rate=R"},
    };
    for (const Row& row : rows) {
        const ProgramRun help = RunProgram(row.Program, "--help");
        EXPECT_EQ(help.Exit, 0) << row.Program;
        EXPECT_EQ(help.Out.rfind("Usage: ", 0), 0u) << row.Program << ": " << help.Out;
        EXPECT_NE(help.Out.find(row.Says), std::string::npos) << row.Program;
        EXPECT_EQ(help.Err, "") << row.Program;
        // -h is --help in all three programs; /? too among the reader's DOS options, and
        // wherever it stands.
        std::vector<std::string> shortForms = {"-h"};
        if (std::string(row.Program) == "reader") shortForms = {"-h", "'/?'", "/V '/?'", "/o -h"};
        for (const std::string& args : shortForms) {
            const ProgramRun shortHelp = RunProgram(row.Program, args);
            EXPECT_EQ(shortHelp.Exit, 0) << row.Program << " " << args;
            EXPECT_EQ(shortHelp.Out, help.Out) << row.Program << " " << args;
            EXPECT_EQ(shortHelp.Err, "") << row.Program << " " << args;
        }
        const ProgramRun version = RunProgram(row.Program, "--version");
        EXPECT_EQ(version.Exit, 0) << row.Program;
        EXPECT_EQ(version.Out, std::string(row.Program) + " " + ProgramVersion + "\n");
    }
}

TEST(Usage, ABadCommandLineSaysWhyAndEndsWithTwo)
{
    struct Row { const char* Program; const char* Args; const char* Says; };
    // SOURCE_DIR is joined to its neighbours as adjacent literals, so it must be defined as a
    // quoted string.
    const Row rows[] = {
        {"reader", "--frobnicate", "unknown option --frobnicate"},
        {"reader", "--help=yes", "--help takes no value"},
        {"reader", "--issue=" SOURCE_DIR "/issue/manifest.txt", "neither an issue directory nor its 20.cpz"},
        {"cpz", "--frobnicate", "unknown option --frobnicate"},
        {"cpz", "", "Usage: cpz build"},
        {"cpz", "info", "Usage: cpz build"},
        {"modrender", "--frobnicate", "unknown option --frobnicate"},
        {"modrender", "only-one-file", "a module file and an output file are needed"},
    };
    for (const Row& row : rows) {
        const ProgramRun r = RunProgram(row.Program, row.Args);
        EXPECT_EQ(r.Exit, 2) << row.Program << " " << row.Args;
        EXPECT_EQ(r.Out, "") << row.Program << " " << row.Args;
        EXPECT_NE(r.Err.find(row.Says), std::string::npos) << row.Program << " " << row.Args << ": " << r.Err;
    }
}

// A parameter that is no DOS option of the reader is ignored, and one line names it; the
// options it knows, in either case and with their values, pass in silence.
TEST(Usage, AnUnknownDosOptionIsNamedOnceAndIgnored)
{
    const std::string run = "--headless --script=/dev/null --issue=" BUILD_DIR "/testissue ";
    struct Row { const char* Args; const char* Said; };
    const Row rows[] = {
        {"/X", "reader: /X is not one of the reader's options and is ignored (reader -h lists them)\n"},
        {"/v /delay=20 /x", "reader: /x is not one of the reader's options and is ignored (reader -h lists them)\n"},
        {"delay=20 /DELAY=abc", "reader: delay=20 is not one of the reader's options and is ignored (reader -h lists them)\n"},
        {"/V /DELAY=30 /delay= /O /NOSON /nosonido", ""},
    };
    for (const Row& row : rows) {
        const ProgramRun r = RunProgram("reader", run + row.Args);
        // The empty script runs out at the first wait for a key: the reader started.
        EXPECT_EQ(r.Exit, 125) << row.Args << ": " << r.Err;
        const size_t end = r.Err.find('\n');
        const std::string first = end == std::string::npos ? r.Err : r.Err.substr(0, end + 1);
        if (*row.Said) {
            EXPECT_EQ(first, row.Said) << row.Args;
            EXPECT_EQ(r.Err.find("is not one of", end), std::string::npos) << r.Err;
        } else {
            EXPECT_EQ(r.Err.find("is not one of"), std::string::npos) << row.Args << ": " << r.Err;
        }
    }
}

// Without a display the reader says so in one line of its own: nothing of the libraries
// under it (Wayland's complaint about XDG_RUNTIME_DIR, X11, the audio drivers) reaches the terminal.
TEST(Usage, WithoutADisplayTheReaderSaysSoInOneLine)
{
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER " BUILD_DIR
                                "/reader --issue=" BUILD_DIR "/testissue";
    const std::string err = ::testing::TempDir() + "usage_nodisplay_" + std::to_string(getpid()) + ".txt";
    const int status = std::system((command + " >/dev/null 2>" + err).c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::string said;
    if (FILE* f = std::fopen(err.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, f)) said.append(buffer, n);
        std::fclose(f);
    }
    EXPECT_EQ(said, "reader: no display for the reader's window (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                    "reader --headless --script=FILE runs it without one\n");
}

}  // namespace
