// The reader as a child process on small issues made here: options, closing lines, exit
// codes and the run-time error report.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "../common/current_issue.h"
#include "fixture.h"
#include "platform/host.h"
#include "platform/textscreen.h"
#include "platform/video.h"
#include "store/directory.h"
#include "store/messages.h"
#include "platform/dos.h"
#include "shell/startup.h"
#include "toolkit/graph.h"
#include "toolkit/waiting.h"
#include "toolkit/screen.h"

namespace {

// Code is the exit code, or -1 when the process did not end by exiting; Out is what it wrote to
// standard output.
struct RunResult { int Code; std::string Out; };

// Runs the built reader through the shell and waits for its end. The directory and args go into
// the command unquoted, so they must hold no blanks or shell characters that are not meant as
// such.
RunResult RunReader(const std::string& issueDir, const std::string& script, const std::string& args = "")
{
    const std::string scriptFile = issueDir + "/script.txt";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the reader starts.
    std::ofstream(scriptFile) << script;
    const std::string command = std::string(BUILD_DIR) + "/reader --headless --script=" + scriptFile +
                                " --issue=" + issueDir + " " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 512> buffer;
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    // The loop above has read to the end of the output, so the reader cannot be stuck on a full
    // pipe while pclose waits for it.
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Owns only the temporary directory. The reader's own state needs no reset here, because the tests
// run it in a child process and the changes end with that child.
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

// An issue of one section and 80 messages. The numbers given a text of their own are those the
// tests look for: 28, 29, 1 and 77 make up the closing line, 78 is the heap report's text, and 41
// is the ending of the archive's name. The others are m with their number, so a wrong message
// shows itself in the output.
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
    // Messages 28, 29, 1 and 77 joined, with a blank after the first and the exclamation mark
    // added by the reader. Only the text is looked for here; the columns are compared in the
    // forty-column test.
    const std::string line = "Adios. Hasta pronto, lector!";
    EXPECT_NE(r.Out.find(line), std::string::npos) << r.Out;
}

// Two sections in loose-file mode: pages -2 .. 0 in 20-1, pages 1 and 2 in 20-2.
FixtureIssue TwoSectionIssue()
{
    FixtureIssue f = SmallIssue(0);
    f.Sections = {{Pages("A", 3), -2, 0, false}, {Pages("B", 2), 1, 0, false}};
    f.Records = 5;
    f.LastPage = 2;
    return f;
}

// The retry prompts: any answer but "S" ends the run (10 for the archive at start-up, 9 for
// a section file); "S" opens the file again, which a `state` command has meanwhile written
// (its few bytes are too short for an archive, and give a section without pages).
TEST_F(Reader, RetryPrompts)
{
    // Archive tells whether the issue is installed, with only 20-2 taken away, or the directory is
    // left empty. In Script an @ stands for the directory. Enter and two PgDn lead to page 1, the
    // first page that needs 20-2, so that is where the section prompt comes.
    struct Case { const char* What; bool Archive; const char* Script; int Code; };
    const Case cases[] = {
        {"archive, N", false, "key n\n", 10},
        {"archive, S then x", false, "key S\nkey x\n", 10},
        {"archive, S after it appears", false, "state @/20.cpz\nkey s\n", 100},
        {"section, N", true, "key Enter\nkey PgDn\nkey PgDn\nkey N\n", 9},
        {"section, S then N", true, "key Enter\nkey PgDn\nkey PgDn\nkey S\nkey N\n", 9},
        {"section, S after it appears", true,
         "key Enter\nkey PgDn\nkey PgDn\nstate @/20-2\nkey S\nstate @/after.json\nkey Esc\nkey Esc\n", 0},
    };
    for (const Case& c : cases) {
        // The state commands write 20.cpz or 20-2 themselves, and one left from an earlier case
        // would keep the prompt from coming.
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
        if (c.Archive) {
            Install(TwoSectionIssue());
            std::filesystem::remove(Dir + "/20-2");
        }
        std::string script = c.Script;
        // Searches from the start after each replacement, so the directory's own name must hold no
        // @ or the loop would not end.
        for (size_t at; (at = script.find('@')) != std::string::npos;) script.replace(at, 1, Dir);
        const RunResult r = RunReader(Dir, script + "wait 0.01\n");
        EXPECT_EQ(r.Code, c.Code) << c.What << "\n" << r.Out;
        EXPECT_EQ(r.Out.find("Adios.") != std::string::npos, c.Code == 0) << c.What;   // closing lines after a normal end only
    }
    // Written by the last case, whose directory is still there because it is cleared at the start
    // of a round and not at its end. That case has to stay last. Page 1 shows that the retry went
    // on to the page asked for.
    std::ifstream state(Dir + "/after.json");
    const std::string json((std::istreambuf_iterator<char>(state)), std::istreambuf_iterator<char>());
    EXPECT_NE(json.find("\"CurrentPage\":1"), std::string::npos) << json;
}

// An issue code that would lead outside the issue directory (a path separator, a drive,
// "..") names no file: the catalogue's file is refused as not found, so the section prompt
// comes and "N" ends the run with 9, even where the host has a file of that name (planted
// here: the path the name would reach).
// A code of two letters reads its own archive.
TEST_F(Reader, IssueCodesThatLeaveTheIssueDirectoryAreRefused)
{
    // Planted is a file to create below the directory, or null for none. Exit 9 also selects the
    // script that answers the prompt with N.
    struct Case { const char* Code; int16_t Mode; const char* Planted; int Exit; };
    const Case cases[] = {
        {"C:", 1, ".cpz", 9},     {"a/", 1, "a/.cpz", 9}, {"a\\", 1, "a/.cpz", 9}, {"\\t", 1, nullptr, 9},
        {"..", 0, nullptr, 9},    {"ab", 1, "ab.cpz", 0}, {"ab", 0, "ab.cpz", 0},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(Dir);
        // The subdirectory must exist, or a/.cpz could not be planted and the refusal would prove
        // nothing.
        std::filesystem::create_directories(Dir + "/a");
        FixtureIssue f = SmallIssue(c.Mode);
        std::vector<std::pair<std::string, Bytes>> loose;
        Bytes archive = MakeArchive(f, &loose);
        // 14 * 4 + 2 = 58, so the first code word lies 66 bytes before the end and the second 64.
        // Only the low byte of the two words is changed.
        const size_t code = archive.size() - (14 * 4 + 2) - 8;   // the first code word
        archive[code] = uint8_t(c.Code[0]);
        archive[code + 2] = uint8_t(c.Code[1]);
        auto write = [&](const std::string& name, const Bytes& b) {
            std::ofstream(Dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        };
        // The first file opened is still 20.cpz; the changed code inside it takes effect for the
        // names built afterwards.
        write("20.cpz", archive);
        // Here the files for the code ".." do exist, as tx.. and ..-1, so the expected 9 comes
        // from the refusal of the name and not from a missing file. The last loose entry is the
        // catalogue and the first is section 1.
        if (c.Mode == 0) {   // the loose files under the names the code gives
            write(std::string("tx") + c.Code, loose.back().second);
            write(std::string(c.Code) + "-1", loose.front().second);
        }
        if (c.Planted) write(c.Planted, archive);   // also the title screen's pictures
        const RunResult r = RunReader(Dir, c.Exit == 9 ? "key N\nwait 0.01\n" : "key Esc\nwait 0.01\n");
        EXPECT_EQ(r.Code, c.Exit) << c.Code << " in mode " << c.Mode << "\n" << r.Out;
    }
}

TEST_F(Reader, RefusedDirectoryIsARunTimeError)
{
    FixtureIssue f = SmallIssue();
    Install(f);
    // Section count 49 in the header.
    std::fstream file(Dir + "/20.cpz", std::ios::in | std::ios::out | std::ios::binary);
    // 58 + 10 = 68 bytes before the end, the word just ahead of the first code word. Opening for
    // both reading and writing keeps the rest of the file, where writing alone would empty it.
    file.seekp(-(14 * 4 + 2) - 10, std::ios::end);
    file.put(49);
    // Closing writes the changed byte out before the reader opens the file.
    file.close();
    const RunResult r = RunReader(Dir, "key Esc\nwait 0.01\n");
    EXPECT_EQ(r.Code, 100);
    char expected[40];
    // The place is one 32-bit number, printed as its upper and lower 16 bits in four hex digits
    // each.
    std::snprintf(expected, sizeof expected, "100 en %04X:%04X", PlaceDirectory >> 16, PlaceDirectory & 0xFFFF);
    EXPECT_NE(r.Out.find(expected), std::string::npos) << r.Out;
}

TEST_F(Reader, ShortArchiveIsARunTimeError)
{
    // Five bytes, far fewer than the 2000 of the directory.
    std::ofstream(Dir + "/20.cpz") << "corto";
    const RunResult r = RunReader(Dir, "key Esc\nwait 0.01\n");
    EXPECT_EQ(r.Code, 100);
    EXPECT_NE(r.Out.find(" en "), std::string::npos);
}

// Runs `body` in a forked child that reports on a pipe; gives the child's exit code.
RunResult InChild(void (*body)(int fd))
{
    // fds[0] is the reading end, kept by the parent, and fds[1] the writing end, kept by the
    // child.
    int fds[2];
    if (pipe(fds) != 0) return {-1, ""};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Standard output goes into the pipe as well, so what the body prints with stdio is
        // collected too.
        dup2(fds[1], 1);
        body(fds[1]);
        // Reached only if the body returns. _exit leaves out the test program's own clean-up in
        // the child and does not flush stdio, so a body has to flush what it prints.
        _exit(0);
    }
    // While the parent held a writing end open, the read loop below would never see the end of the
    // data.
    close(fds[1]);
    std::string out;
    char buffer[512];
    // Reads to the end before waiting: a child with more output than the pipe holds would
    // otherwise block, and waitpid with it.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The bodies given to InChild are plain function pointers and capture nothing, so the directory
// reaches them through this global. It has to be set before InChild forks.
std::string ChildDir;

// For a child process only: it fills the global Host and leaves the process if the host does not
// start. The script file must already be written.
void StartHeadless()
{
    Host.Headless = true;
    Host.IssueDir = ChildDir;
    Host.ScriptFile = ChildDir + "/script.txt";
    std::string error;
    // 90 is none of the codes the tests expect, so a failed start is not taken for a result of the
    // reader.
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
        // Row 10 is the start from which going up two gives the row 8 expected below.
        GotoXY(1, 10);
        const int code = Main({});
        char report[200];
        // Gives row y, counted from 0, of a screen 40 cells wide. The low byte of a cell is its
        // character; the attribute in the high byte is masked off.
        auto row = [](int y) {
            std::string s;
            for (int x = 0; x < 40; ++x) s += char(Video.TextCells[y * 40 + x] & 0xFF);
            return s;
        };
        std::snprintf(report, sizeof report, "\n[%s][%s] mode %d row %d\n", row(0).c_str(), row(1).c_str(),
                      CurrentTextMode(), WhereY());
        WriteText("");
        fputs(report, stdout);
        // The report has to reach the pipe before Halt ends the process.
        fflush(stdout);
        Halt(code);
    });
    EXPECT_EQ(r.Code, 0);
    // Columns 20 - 6 div 2 = 17 and 20 - len("Hasta pronto, lector ") div 2 = 10 (1-based).
    const std::string row1 = std::string(16, ' ') + "Adios." + std::string(18, ' ');
    // 9 blanks, 21 characters and 10 blanks fill the 40 columns, as 16 + 6 + 18 do in the first
    // row.
    const std::string row2 = std::string(9, ' ') + "Hasta pronto, lector!" + std::string(10, ' ');
    EXPECT_NE(r.Out.find("[" + row1 + "][" + row2 + "] mode 1 row 8"), std::string::npos) << r.Out;
}

TEST_F(Reader, HeapExhaustionReportAddsMessage78)
{
    Install(SmallIssue());
    std::ofstream(Dir + "/script.txt") << "wait 0.01\n";
    ChildDir = Dir;
    const RunResult r = InChild([](int) {
        // Main is not run here, so the child does the steps of a start itself: host, graphics,
        // exit handler, directory, catalogue. The directory has to be in use before the catalogue
        // can be found, and without the catalogue there would be no message 78 to print.
        StartHeadless();
        int16_t driver = Detect, mode = 0;
        InitGraph(&driver, &mode, "");
        SetExitHandler(ExitHandler);
        std::ifstream in(ChildDir + "/20.cpz", std::ios::binary);
        const Bytes archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        UseDirectory(&archive[archive.size() - 2000], 2000);
        LoadMessageCatalogue(CurrentIssue());
        // Ends the child with the error number as its exit code; had it returned, InChild would
        // give 0. The place 0x0123ABCD is printed as 0123:ABCD.
        RunTimeError(ErrHeapExhausted, 0x0123ABCD);
    });
    EXPECT_EQ(r.Code, 203);
    EXPECT_NE(r.Out.find("203 en 0123:ABCD\n\nSin memoria.\n"), std::string::npos) << r.Out;
}

// After a refused retry the exit handler puts back the text screen of the start (the
// command line's row cleared, no closing lines), leaves the cursor on that row and then
// calls the exit handler that was there before the reader's.
TEST_F(Reader, RefusedRetryRestoresTheTextScreen)
{
    // Missing is the file removed after the install: 20-2 brings up the section prompt, 20.cpz the
    // one at the start.
    struct Case { const char* Missing; const char* Script; int Code; };
    const Case cases[] = {{"20-2", "key Enter\nkey PgDn\nkey PgDn\nkey n\n", 9}, {"20.cpz", "key n\n", 10}};
    for (const Case& c : cases) {
        // Run again for the second case, which puts back the 20-2 that the first one removed.
        Install(TwoSectionIssue());
        std::filesystem::remove(Dir + "/" + c.Missing);
        std::ofstream(Dir + "/script.txt") << c.Script << "wait 0.01\n";
        ChildDir = Dir;
        const RunResult r = InChild([](int) {
            StartHeadless();
            // Lays out the screen as a command line leaves it: the prompt in row 3, the command in
            // row 4 and the cursor in row 5. Afterwards row 3 must be as it was, row 4 empty and
            // the cursor in row 4.
            GotoXY(1, 3);
            WriteText("C:\\REVISTA>");
            GotoXY(1, 4);
            WriteText("reader /NOSON");
            GotoXY(1, 5);
            // Set before Main, so this is the handler that was there first. It prints the screen
            // as the reader left it, and a missing report means it was not called.
            SetExitHandler([] {
                auto row = [](int y) {
                    std::string s;
                    for (int x = 0; x < 80; ++x) s += char(Video.TextCells[y * 80 + x] & 0xFF);
                    // The blank set needs its length given, since a plain literal would end at the
                    // 0. For a row with nothing else in it find_last_not_of gives npos, and npos +
                    // 1 is 0, so the result is an empty string.
                    return s.substr(0, s.find_last_not_of(std::string(" \0", 2)) + 1);
                };
                std::printf("\n[%s][%s][%s] row %d\n", row(2).c_str(), row(3).c_str(), row(4).c_str(), WhereY());
                std::fflush(stdout);
            });
            // Expected not to return: the refused prompt ends the process with 9 or 10, while a
            // return would lead to 0.
            Main({"/NOSON"});
        });
        EXPECT_EQ(r.Code, c.Code) << c.Missing;
        // row counts from 0, so these are screen rows 3, 4 and 5.
        EXPECT_NE(r.Out.find("[C:\\REVISTA>][][] row 4"), std::string::npos) << c.Missing << "\n" << r.Out;
        EXPECT_EQ(r.Out.find("Adios."), std::string::npos) << c.Missing;
    }
}

// The waiting sign: an exclusive-or drawing in the highest colour that a second call removes;
// the two short lines meet at (x+8, y+8), which they toggle twice.
TEST(WaitingSign, DrawnAndRemovedByExclusiveOr)
{
    int16_t driver = Detect, mode = 0;
    InitGraph(&driver, &mode, "");
    // The sign takes its colour from ScreenMetrics, which nothing has filled in here, so the test
    // has to set it.
    ScreenMetrics.MaxColour = GetMaxColor();
    ClearDevice();
    // A point inside the frame but off the lines: it must keep colour 3, which shows that the sign
    // does not fill its area.
    PutPixel(110, 60, 3);
    SetColor(5);
    // The area from (90, 40) to (129, 79) surrounds the sign, which spans (100, 50) to (116, 66),
    // so stray points just outside it are noticed too.
    std::vector<uint16_t> before;
    for (int16_t y = 40; y < 80; ++y)
        for (int16_t x = 90; x < 130; ++x) before.push_back(GetPixel(x, y));
    ClockMarker(100, 50);
    const uint16_t top = ScreenMetrics.MaxColour;
    struct Spot { int16_t X, Y; uint16_t Colour; };
    // The centre is (108, 58) and the frame is met 8 away from it. The lines start at (104, 58)
    // and (108, 53), so (103, 58) and (108, 52), one step further out, stay 0. The centre is 0 as
    // well, having been toggled twice.
    const Spot spots[] = {{108, 50, top}, {108, 66, top}, {100, 58, top}, {116, 58, top},   // the frame
                          {104, 58, top}, {106, 58, top}, {108, 53, top}, {108, 55, top},   // the two lines
                          {108, 58, 0}, {110, 60, 3}, {103, 58, 0}, {108, 52, 0}};
    for (const Spot& p : spots) EXPECT_EQ(GetPixel(p.X, p.Y), p.Colour) << p.X << "," << p.Y;
    // The drawing colour set before must be in force again.
    EXPECT_EQ(GetColor(), 5);
    ClockMarker(100, 50);
    std::vector<uint16_t> after;
    for (int16_t y = 40; y < 80; ++y)
        for (int16_t x = 90; x < 130; ++x) after.push_back(GetPixel(x, y));
    EXPECT_EQ(after, before);
    CloseGraph();
    // Puts ScreenMetrics back, since it is shared with the tests that follow.
    ResetScreen();
}

// Driver is the adapter the case pretends to have; the fields after it are the values expected
// once Args are parsed.
struct OptionCase { std::vector<std::string> Args; int16_t Driver; uint16_t Delay; const char* Notes; bool Sound; int16_t Mode; };

TEST(CommandLine, OptionTable)
{
    // The rows show the rules of the parser. Case does not matter, and a folder is put in capitals
    // and given a closing backslash if it has none. A delay of 10 or 99 is taken, while 5, -20,
    // 40000 and text that is not a whole number leave the 300. /V must stand alone, so /VX does
    // nothing, but /NOSON is enough as a beginning, so /NOSONxyz turns the sound off.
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
        // Options are kept in globals, so without this the value of one row would still be there
        // in the next.
        ResetStartup();
        ScreenMetrics.Driver = c.Driver;
        // Stands in for the detection of the adapter. For VGA the detected and the used mode
        // differ, so the effect of /V can be seen; for EGA they are the same.
        ScreenMetrics.DetectedMode = c.Driver == VgaDriver ? int16_t(VgaHi) : int16_t(EgaHi);
        ScreenMetrics.UsedMode = c.Driver == VgaDriver ? int16_t(VgaMed) : int16_t(EgaHi);
        ParseCommandLine(c.Args);
        const std::string what = c.Args.empty() ? "(none)" : c.Args[0];
        EXPECT_EQ(DelaySeconds, c.Delay) << what;
        EXPECT_EQ(NotesDir, c.Notes) << what;
        EXPECT_EQ(SoundEnabled, c.Sound) << what;
        // Mode is compared for VGA alone, the adapter with two different modes here.
        if (c.Driver == VgaDriver) {
            EXPECT_EQ(ScreenMetrics.UsedMode, c.Mode) << what;
        }
        EXPECT_FALSE(SettingsLoaded) << what;   // "/Ox" is not "/O"
    }
    ResetStartup();
    ResetScreen();
}

} // namespace
