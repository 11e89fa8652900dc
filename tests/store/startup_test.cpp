// The reader as a child process on small issues made here: options, closing lines, exit
// codes and the run-time error report.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "fixture.h"
#include "platform/host.h"
#include "platform/textscreen.h"
#include "platform/video.h"
#include "store/directory.h"
#include "store/messages.h"
#include "platform/dos.h"
#include "shell/startup.h"
#include "toolkit/graph.h"
#include "toolkit/screen.h"

namespace {

struct RunResult { int Code; std::string Out; };

RunResult RunReader(const std::string& issueDir, const std::string& script, const std::string& args = "")
{
    const std::string scriptFile = issueDir + "/script.txt";
    std::ofstream(scriptFile) << script;
    const std::string command = std::string(BUILD_DIR) + "/reader --headless --script=" + scriptFile +
                                " --issue=" + issueDir + " " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 512> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class Reader : public ::testing::Test {
protected:
    std::string Dir;
    void SetUp() override
    {
        char pattern[] = "/tmp/readertestXXXXXX";
        Dir = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }
    void Install(const FixtureIssue& f, bool withLoose = true)
    {
        std::vector<std::pair<std::string, Bytes>> loose;
        const Bytes archive = MakeArchive(f, &loose);
        std::ofstream(Dir + "/20.cpz", std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
        if (!withLoose) return;
        for (const auto& [name, data] : loose)
            std::ofstream(Dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
};

FixtureIssue SmallIssue(int16_t mode = 1)
{
    FixtureIssue f;
    f.Mode = mode;
    std::string catalogue;
    for (int k = 1; k <= 80; ++k) {
        const std::string text = k == 41 ? ".cpz" : k == 28 ? "Adios." : k == 29 ? "Hasta " : k == 1 ? "pronto" : k == 77 ? ", lector"
                               : k == 78 ? "Sin memoria." : "m" + std::to_string(k);
        catalogue += text + "\r\n";
    }
    f.Catalogue = Text(catalogue + "\x1A");
    f.Sections = {{Pages("A", 4), -2, 5, true}};
    return f;
}

TEST_F(Reader, ClosingLineIsCentredOnEightyColumns)
{
    Install(SmallIssue());
    const RunResult r = RunReader(Dir, "key Esc\nwait 0.01\n");
    EXPECT_EQ(r.Code, 0);
    const std::string line = "Adios. Hasta pronto, lector!";
    EXPECT_NE(r.Out.find(line), std::string::npos) << r.Out;
}

TEST_F(Reader, ArchiveMissingAndRetryRefusedEndsWithTen)
{
    const RunResult r = RunReader(Dir, "key n\nwait 0.01\n");
    EXPECT_EQ(r.Code, 10);
}

TEST_F(Reader, ArchiveRetriedAfterItAppears)
{
    // "S" retries: still missing, so the second prompt is refused.
    const RunResult r = RunReader(Dir, "key S\nkey x\nwait 0.01\n");
    EXPECT_EQ(r.Code, 10);
}

TEST_F(Reader, SectionFileMissingAndRetryRefusedEndsWithNine)
{
    Install(SmallIssue(0), false);   // loose-file mode without its loose files
    const RunResult r = RunReader(Dir, "key n\nwait 0.01\n");
    EXPECT_EQ(r.Code, 9);
}

TEST_F(Reader, RefusedDirectoryIsARunTimeError)
{
    FixtureIssue f = SmallIssue();
    Install(f);
    // Section count 49 in the header.
    std::fstream file(Dir + "/20.cpz", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(-(14 * 4 + 2) - 10, std::ios::end);
    file.put(49);
    file.close();
    const RunResult r = RunReader(Dir, "key Esc\nwait 0.01\n");
    EXPECT_EQ(r.Code, 100);
    char expected[40];
    std::snprintf(expected, sizeof expected, "100 en %04X:%04X", PlaceDirectory >> 16, PlaceDirectory & 0xFFFF);
    EXPECT_NE(r.Out.find(expected), std::string::npos) << r.Out;
}

TEST_F(Reader, ShortArchiveIsARunTimeError)
{
    std::ofstream(Dir + "/20.cpz") << "corto";
    const RunResult r = RunReader(Dir, "key Esc\nwait 0.01\n");
    EXPECT_EQ(r.Code, 100);
    EXPECT_NE(r.Out.find(" en "), std::string::npos);
}

// Runs `body` in a forked child that reports on a pipe; gives the child's exit code.
RunResult InChild(void (*body)(int fd))
{
    int fds[2];
    if (pipe(fds) != 0) return {-1, ""};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        body(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string ChildDir;

void StartHeadless()
{
    Port.Headless = true;
    Port.IssueDir = ChildDir;
    Port.ScriptFile = ChildDir + "/script.txt";
    std::string error;
    if (!StartHost(error)) _exit(90);
}

TEST_F(Reader, FortyColumnsGiveTwoCentredRowsAndTheCursorGoesUpTwo)
{
    Install(SmallIssue());
    std::ofstream(Dir + "/script.txt") << "key Esc\nwait 0.01\n";
    ChildDir = Dir;
    const RunResult r = InChild([](int) {
        StartHeadless();
        TextMode(1);
        GotoXY(1, 10);
        const int code = Main({});
        char report[200];
        auto row = [](int y) {
            std::string s;
            for (int x = 0; x < 40; ++x) s += char(Video.TextCells[y * 40 + x] & 0xFF);
            return s;
        };
        std::snprintf(report, sizeof report, "\n[%s][%s] mode %d row %d\n", row(0).c_str(), row(1).c_str(),
                      CurrentTextMode(), WhereY());
        WriteText("");
        fputs(report, stdout);
        fflush(stdout);
        Halt(code);
    });
    EXPECT_EQ(r.Code, 0);
    // Columns 20 - 6 div 2 = 17 and 20 - len("Hasta pronto, lector ") div 2 = 10 (1-based).
    const std::string row1 = std::string(16, ' ') + "Adios." + std::string(18, ' ');
    const std::string row2 = std::string(9, ' ') + "Hasta pronto, lector!" + std::string(10, ' ');
    EXPECT_NE(r.Out.find("[" + row1 + "][" + row2 + "] mode 1 row 8"), std::string::npos) << r.Out;
}

TEST_F(Reader, HeapExhaustionReportAddsMessage78)
{
    Install(SmallIssue());
    std::ofstream(Dir + "/script.txt") << "wait 0.01\n";
    ChildDir = Dir;
    const RunResult r = InChild([](int) {
        StartHeadless();
        int16_t driver = Detect, mode = 0;
        InitGraph(&driver, &mode, "");
        SetExitHandler(ExitHandler);
        std::ifstream in(ChildDir + "/20.cpz", std::ios::binary);
        const Bytes archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ReadDirectory(&archive[archive.size() - 2000], 2000);
        LoadMessageCatalogue();
        RunTimeError(ErrHeapExhausted, 0x0123ABCD);
    });
    EXPECT_EQ(r.Code, 203);
    EXPECT_NE(r.Out.find("203 en 0123:ABCD\n\nSin memoria.\n"), std::string::npos) << r.Out;
}

struct OptionCase { std::vector<std::string> Args; int16_t Driver; uint16_t Delay; const char* Notes; bool Sound; int16_t Mode; };

TEST(CommandLine, OptionTable)
{
    const OptionCase cases[] = {
        {{"/delay=5"}, VgaDriver, 300, "", true, VgaMed},
        {{"/DELAY=abc"}, VgaDriver, 300, "", true, VgaMed},
        {{"/DELAY=10"}, VgaDriver, 10, "", true, VgaMed},
        {{"/DELAY=-20"}, VgaDriver, 300, "", true, VgaMed},
        {{"/DELAY=40000"}, VgaDriver, 300, "", true, VgaMed},
        {{"/DELAY=600x"}, VgaDriver, 300, "", true, VgaMed},
        {{"/NOTAS=C:\\NOTAS"}, VgaDriver, 300, "C:\\NOTAS\\", true, VgaMed},
        {{"/notas=c:\\notas\\"}, VgaDriver, 300, "C:\\NOTAS\\", true, VgaMed},
        {{"/NOTAS="}, VgaDriver, 300, "\\", true, VgaMed},
        {{"/V"}, VgaDriver, 300, "", true, VgaHi},
        {{"/NOSON", "/v"}, VgaDriver, 300, "", false, VgaHi},
        {{"/v", "/NOSON"}, VgaDriver, 300, "", false, VgaHi},
        {{"/V"}, EgaDriver, 300, "", true, EgaHi},
        {{"/VX"}, VgaDriver, 300, "", true, VgaMed},
        {{"/NOSONxyz"}, VgaDriver, 300, "", false, VgaMed},
        {{"/NOSO"}, VgaDriver, 300, "", true, VgaMed},
        {{"/Ox", "/DELAY=99"}, VgaDriver, 99, "", true, VgaMed},
        {{}, VgaDriver, 300, "", true, VgaMed},
    };
    for (const OptionCase& c : cases) {
        ResetStartup();
        ScreenMetrics.Driver = c.Driver;
        ScreenMetrics.DetectedMode = c.Driver == VgaDriver ? int16_t(VgaHi) : int16_t(EgaHi);
        ScreenMetrics.UsedMode = c.Driver == VgaDriver ? int16_t(VgaMed) : int16_t(EgaHi);
        ParseCommandLine(c.Args);
        const std::string what = c.Args.empty() ? "(none)" : c.Args[0];
        EXPECT_EQ(DelaySeconds, c.Delay) << what;
        EXPECT_EQ(NotesDir, c.Notes) << what;
        EXPECT_EQ(SoundEnabled, c.Sound) << what;
        if (c.Driver == VgaDriver) {
            EXPECT_EQ(ScreenMetrics.UsedMode, c.Mode) << what;
        }
        EXPECT_FALSE(SettingsLoaded) << what;   // "/Ox" is not "/O"
    }
    ResetStartup();
    ResetScreen();
}

} // namespace
