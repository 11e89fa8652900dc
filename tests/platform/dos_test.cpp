/*
 * Checks the layer that gives the program a DOS view of the host: file names and handles, drives,
 * clock, memory, random numbers and program end. Names are mapped to host paths under the DOS root
 * or, for drive U:, the data directory, and the file calls then report DOS error numbers through
 * their last argument. Roots, open files and clock are shared state, and ResetDos starts them
 * afresh, so a test that calls it must set its roots again before going on. Tests that end the
 * process or limit its file size run in a child.
 */
#include "platform_fixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using DosTest = PlatformTest;

// Each part of a path is looked up without regard to case and takes the spelling found on the
// host. Both slashes separate parts and the drive letter is dropped. A name without a leading
// slash starts at the DOS root; one with it starts at the host's root, which is why the last two
// rows spell out the whole path.
TEST_F(DosTest, NamesMapToHostPathsWhateverTheirCase)
{
    WriteFile(Dir / "Notas" / "N20.idx", "x");
    WriteFile(Dir / "20.cpz", "x");
    const std::string root = DosRoot();
    struct Row { std::string Dos; std::string Host; };
    const Row rows[] = {
        {"20.CPZ", root + "/20.cpz"},
        {"20.cpz", root + "/20.cpz"},
        {"NOTAS\\N20.IDX", root + "/Notas/N20.idx"},
        {"notas\\n20.idx", root + "/Notas/N20.idx"},
        {"C:NOTAS\\N20.IDX", root + "/Notas/N20.idx"},
        {"notas/N20.IDX", root + "/Notas/N20.idx"},
        // a missing file keeps its name as given (this is how new files are created)
        {"NOTAS\\P0012.TXT", root + "/Notas/P0012.TXT"},
        // a missing directory: it and everything after it stay as given
        {"OTRAS\\Notas\\x.txt", root + "/OTRAS/Notas/x.txt"},
        {"d:\\" + root.substr(1) + "\\NOTAS", root + "/Notas"},
        {"\\" + root.substr(1) + "\\notas\\n20.IDX", root + "/Notas/N20.idx"},
    };
    for (const Row& r : rows) EXPECT_EQ(MapDosName(r.Dos), r.Host) << r.Dos;
}

// The bytes 0xA4 and 0xA5 are ñ and Ñ in code page 437. They are converted before the look-up, and
// the case rule covers them too.
TEST_F(DosTest, CodePage437NamesBecomeUtf8)
{
    WriteFile(Dir / "año.txt", "x");
    EXPECT_EQ(MapDosName("A\xA4O.TXT"), DosRoot() + "/año.txt");
    EXPECT_EQ(MapDosName("A\xA5O.TXT"), DosRoot() + "/año.txt");   // Ñ finds ñ
    EXPECT_EQ(MapDosName("ANO.TXT"), DosRoot() + "/ANO.TXT");       // but not n
}

// The directory is given in DOS form, with drive and backslashes, and must lead back to the same
// host directory when used as a name.
TEST_F(DosTest, CurrentDirectoryMapsBackToTheRoot)
{
    std::string dos = DosCurrentDir();
    EXPECT_EQ(dos.substr(0, 3), "C:\\");
    EXPECT_EQ(dos.find('/'), std::string::npos);
    EXPECT_EQ(MapDosName(dos), DosRoot());
}

TEST_F(DosTest, FileHandlesReadWriteSeekAndSize)
{
    uint16_t err;
    int h = DosCreate("DATA.BIN", false, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(DosWrite(h, "abcdef", 6, &err), 6);
    EXPECT_EQ(DosFileSize(h, &err), 6);
    DosClose(h, &err);
    EXPECT_EQ(err, 0);
    h = DosOpen("data.bin", DosAccess::Read, &err);
    ASSERT_EQ(err, 0);
    // Origin 2 counts from the end of the file: 6 - 2 = 4. Only two bytes are left there, so the
    // read of 8 returns 2, and a short read is no error.
    EXPECT_EQ(DosSeek(h, -2, 2, &err), 4);
    char buf[8] = {};
    EXPECT_EQ(DosRead(h, buf, 8, &err), 2);
    EXPECT_EQ(std::string(buf), "ef");
    EXPECT_EQ(err, 0);
    DosClose(h, &err);
    // A closed handle is no longer valid, so the second close reports an error instead of passing
    // silently.
    DosClose(h, &err);
    EXPECT_EQ(err, ErrFileNotOpen);
}

// A missing last part gives "file not found", a missing directory before it "path not found". A
// directory opened as a file is denied access, and a handle number that was never given out counts
// as not open.
TEST_F(DosTest, ErrorNumbers)
{
    WriteFile(Dir / "ro" / "f.txt", "x");
    std::filesystem::create_directories(Dir / "sub");
    uint16_t err;
    DosOpen("MISSING.TXT", DosAccess::Read, &err);
    EXPECT_EQ(err, ErrFileNotFound);
    DosOpen("NODIR\\F.TXT", DosAccess::Read, &err);
    EXPECT_EQ(err, ErrPathNotFound);
    DosCreate("NODIR\\F.TXT", false, &err);
    EXPECT_EQ(err, ErrPathNotFound);
    DosOpen("SUB", DosAccess::Read, &err);
    EXPECT_EQ(err, ErrAccessDenied);
    DosErase("MISSING.TXT", &err);
    EXPECT_EQ(err, ErrFileNotFound);
    char c;
    DosRead(77, &c, 1, &err);
    EXPECT_EQ(err, ErrFileNotOpen);
    // Root may write whatever the permission bits say, so the check would fail for that user.
    if (geteuid() != 0) {
        chmod((Dir / "ro").c_str(), 0555);
        DosCreate("RO\\NEW.TXT", false, &err);
        EXPECT_EQ(err, ErrAccessDenied);
        // Without write permission on the directory the file in it could not be removed
        // afterwards.
        chmod((Dir / "ro").c_str(), 0755);
    }
}

// A FIFO, a directory or a device at an issue file's name is refused at once (a FIFO opened
// for reading would wait for a writer for ever), as access denied.
TEST_F(DosTest, OnlyRegularFilesAreOpened)
{
    ASSERT_EQ(mkfifo((Dir / "20.cpz").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((Dir / "n20.idx").c_str(), 0644), 0);
    std::filesystem::create_directories(Dir / "20.cfg");
    // Links are followed and judged by their target: "zero" leads to a device and is refused,
    // "link" leads to a regular file and opens.
    std::filesystem::create_symlink("/dev/zero", Dir / "zero");
    WriteFile(Dir / "plain", "x");
    std::filesystem::create_symlink(Dir / "plain", Dir / "link");
    struct Case { const char* Name; DosAccess Access; uint16_t Error; };
    const Case cases[] = {
        {"20.CPZ", DosAccess::Read, ErrAccessDenied}, {"N20.IDX", DosAccess::Read, ErrAccessDenied},
        {"N20.IDX", DosAccess::ReadWrite, ErrAccessDenied}, {"20.CFG", DosAccess::Read, ErrAccessDenied},
        {"ZERO", DosAccess::Read, ErrAccessDenied}, {"PLAIN", DosAccess::Read, 0}, {"LINK", DosAccess::Read, 0},
    };
    for (const Case& c : cases) {
        uint16_t err = 0;
        const int handle = DosOpen(c.Name, c.Access, &err);
        EXPECT_EQ(err, c.Error) << c.Name;
        // A handle is zero or more exactly when the error is 0, so callers may test either one.
        EXPECT_EQ(handle >= 0, c.Error == 0) << c.Name;
        if (handle < 0) continue;
        char got = 0;
        EXPECT_EQ(DosRead(handle, &got, 1, &err), 1) << c.Name;   // a blocking read as before
        EXPECT_EQ(got, 'x');
        DosClose(handle, &err);
    }
    // The existence check applies the same rule: a FIFO is not a file.
    EXPECT_FALSE(DosFileExists("20.CPZ"));
}

// On a host that tells case apart, creating the name as given would leave two files. The existing
// one is found and emptied instead, and it keeps its own spelling.
TEST_F(DosTest, WritesKeepTheExistingFileWhateverTheCase)
{
    WriteFile(Dir / "Settings.Cfg", "old");
    uint16_t err;
    int h = DosCreate("SETTINGS.CFG", false, &err);
    DosWrite(h, "new", 3, &err);
    DosClose(h, &err);
    EXPECT_EQ(ReadFile(Dir / "Settings.Cfg"), "new");
    EXPECT_FALSE(std::filesystem::exists(Dir / "SETTINGS.CFG"));
}

// With true as the second argument of DosCreate, the new bytes go to a temporary file, and only
// the close puts it in place of the old one. A reader therefore sees either the old contents or
// the new, never a part.
TEST_F(DosTest, SafeReplacementKeepsTheOldFileUntilClosed)
{
    WriteFile(Dir / "n20.idx", "old contents");
    uint16_t err;
    int h = DosCreate("N20.IDX", true, &err);
    ASSERT_EQ(err, 0);
    DosWrite(h, "new", 3, &err);
    EXPECT_EQ(ReadFile(Dir / "n20.idx"), "old contents");
    DosClose(h, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(ReadFile(Dir / "n20.idx"), "new");
    EXPECT_FALSE(std::filesystem::exists(Dir / "n20.idx.$$$"));

    // A run that ends before the close leaves the old file as it was.
    h = DosCreate("N20.IDX", true, &err);
    DosWrite(h, "half", 4, &err);
    // This plays the end of the run: the open replacement is thrown away together with its four
    // bytes.
    ResetDos();
    EXPECT_EQ(ReadFile(Dir / "n20.idx"), "new");
    EXPECT_FALSE(std::filesystem::exists(Dir / "n20.idx.$$$"));
}

// In a child: a file size limit makes the write fail as a full disk would.
void WriteIntoAFullDisk(const std::filesystem::path& dir)
{
    // Passing the limit raises SIGXFSZ, which would end the process; when it is ignored, the write
    // call fails with an error instead.
    signal(SIGXFSZ, SIG_IGN);
    // Only 16 of the 100 bytes fit. The hard limit stays unlimited, so that the soft one can be
    // raised again below.
    rlimit limit = {16, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    uint16_t err, closeErr;
    int h = DosCreate("NOTES.TXT", true, &err);
    std::string data(100, 'x');
    DosWrite(h, data.data(), 100, &err);
    // The close has its own error variable because it must report the failed write as well: a
    // caller that looks only at the close still learns that nothing was replaced.
    DosClose(h, &closeErr);
    limit.rlim_cur = RLIM_INFINITY;   // the report below goes to a file too
    setrlimit(RLIMIT_FSIZE, &limit);
    std::ifstream in(dir / "notes.txt");
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    bool tidy = !std::filesystem::exists(dir / "notes.txt.$$$");
    std::fprintf(stderr, "write %d close %d kept '%s' tidy %d\n", err, closeErr, kept.c_str(), tidy);
    // Ends the child at once, without destructors or exit handlers, so that it does not run
    // clean-up that belongs to the parent.
    std::_Exit(0);
}

// The limit and the ignored signal stay in the child. Its line on the error output is matched
// against the pattern: both calls give 101, the old text is kept and the temporary file is gone.
TEST_F(DosTest, SafeReplacementAfterAFailedWriteKeepsTheOldFile)
{
    WriteFile(Dir / "notes.txt", "keep me");
    EXPECT_EXIT(WriteIntoAFullDisk(Dir), ::testing::ExitedWithCode(0), "write 101 close 101 kept 'keep me' tidy 1");
}

TEST_F(DosTest, WildcardsFollowDosRules)
{
    struct Row { const char* Pattern; const char* Name; bool Match; };
    const Row rows[] = {
        {"*.*", "README", true},     {"*.*", "a.mod", true},      {"*", "a.mod", false},
        {"*", "README", true},       {"*.MOD", "tema.mod", true}, {"*.MOD", "tema.mo", false},
        {"TEMA?.MOD", "tema.mod", true}, {"TEMA?.MOD", "tema1.mod", true},
        {"TEMA?.MOD", "tema12.mod", false}, {"T*.M*", "tema.mod", true},
        {"?EMA.MOD", "tema.mod", true}, {"N20.IDX", "n20.idx", true}, {"N20.IDX", "n21.idx", false},
    };
    for (const Row& r : rows) EXPECT_EQ(DosWildcardMatch(r.Pattern, r.Name), r.Match) << r.Pattern << " " << r.Name;
}

// The directory tema0.mod fits the pattern but is passed over, and tema1.mod comes first although
// tema2.mod was written before it. No match and a missing directory both give false.
TEST_F(DosTest, FindFirstGivesTheFirstMatchingFile)
{
    WriteFile(Dir / "musica" / "tema2.mod", "12345");
    WriteFile(Dir / "musica" / "tema1.mod", "123");
    std::filesystem::create_directories(Dir / "musica" / "tema0.mod");
    DosFindResult found;
    ASSERT_TRUE(DosFindFirst("MUSICA\\TEMA?.MOD", &found));
    EXPECT_EQ(found.Name, "tema1.mod");
    EXPECT_EQ(found.Size, 3);
    EXPECT_FALSE(found.Directory);
    EXPECT_FALSE(DosFindFirst("MUSICA\\*.S3M", &found));
    EXPECT_FALSE(DosFindFirst("NADA\\*.*", &found));
}

// The cap is the largest signed 32-bit number, so a large host disk cannot turn into a negative
// size.
TEST_F(DosTest, DiskFreeIsPositiveAndCapped)
{
    int64_t free = DosDiskFree();
    EXPECT_GT(free, 0);
    EXPECT_LE(free, 0x7FFFFFFF);
}

// On U: a path starts at the data directory with or without a leading backslash. On the other
// letters the backslash makes the difference: C:\tmp\x is a host path, D:N20.IDX lies in the DOS
// root.
TEST_F(DosTest, DriveUNamesTheDataDirectory)
{
    const std::string data = (Dir / "datos").string();
    SetDosDataRoot(data);
    struct Row { const char* Dos; std::string Host; };
    const Row rows[] = {
        {"U:\\20\\N20.IDX", data + "/20/N20.IDX"}, {"u:20\\x", data + "/20/x"}, {"U:", data},
        {"C:\\tmp\\x", "/tmp/x"}, {"D:N20.IDX", Dir.string() + "/N20.IDX"},
    };
    for (const Row& r : rows) EXPECT_EQ(MapDosName(r.Dos), r.Host) << r.Dos;
    // Without a data directory U: is the disk like every other letter.
    SetDosDataRoot("");
    EXPECT_EQ(MapDosName("U:N20.IDX"), Dir.string() + "/N20.IDX");
}

TEST_F(DosTest, DirectoriesAreMadeAndTheFaultsLeaveTheDataDriveAlone)
{
    SetDosDataRoot((Dir / "datos").string());
    // Missing parents are made along with the last directory.
    EXPECT_EQ(DosMakeDirectory("U:\\a\\b"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(Dir / "datos" / "a" / "b"));
    EXPECT_EQ(DosMakeDirectory("U:\\a\\b"), 0);   // already there
    WriteFile(Dir / "file", "x");
    // A plain file stands where a directory is needed, so nothing can be made below it.
    EXPECT_NE(DosMakeDirectory("file\\sub"), 0);
    EXPECT_TRUE(DosDirectoryWritable(""));
    EXPECT_FALSE(DosDirectoryWritable("none"));
    // The faults strike the DOS root only. There a full disk still counts as writable but has no
    // free space, and a protected one is the reverse. On U: creating, writing, closing and erasing
    // work under both.
    for (DiskFaults fault : {DiskFaults::WriteProtected, DiskFaults::Full}) {
        SetDiskFault(fault);
        EXPECT_EQ(DosDirectoryWritable(""), fault == DiskFaults::Full);
        EXPECT_TRUE(DosDirectoryWritable("U:\\a"));
        EXPECT_GT(DosDiskFree("U:\\a"), 0);
        EXPECT_EQ(DosDiskFree() > 0, fault != DiskFaults::Full);
        uint16_t error = 0;
        const int handle = DosCreate("U:\\a\\f.txt", true, &error);
        ASSERT_GE(handle, 0);
        DosWrite(handle, "abc", 3, &error);
        EXPECT_EQ(error, 0);
        DosClose(handle, &error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(ReadFile(Dir / "datos" / "a" / "f.txt"), "abc");
        DosErase("U:\\a\\f.txt", &error);
        EXPECT_EQ(error, 0);
        // A full disk still lets a file be created, since only writing needs space; a protected
        // one refuses at once.
        DosCreate("f.txt", true, &error);
        EXPECT_EQ(error, fault == DiskFaults::Full ? 0 : ErrWriteProtected);
        // Drops the file that may still be open from the line above. Both roots are set again for
        // the next fault.
        ResetDos();
        SetDosRoot(Dir.string());
        SetDosDataRoot((Dir / "datos").string());
    }
}

TEST_F(DosTest, TheDataDirectoryFollowsXdgDataHome)
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A copy is kept because setenv may overwrite the text that the pointer leads to; later the
    // pointer is only tested for null.
    const std::string saved = xdg ? xdg : "";
    setenv("XDG_DATA_HOME", "/srv/datos", 1);
    ResetDos();
    EXPECT_EQ(DosDataRoot(), "/srv/datos/reader");
    setenv("XDG_DATA_HOME", "relativo", 1);   // not absolute: ignored, as the XDG rules say
    ResetDos();
    const char* home = std::getenv("HOME");
    // Without an absolute HOME there is no data directory, and the root is empty.
    EXPECT_EQ(DosDataRoot(), home && home[0] == '/' ? std::string(home) + "/.local/share/reader" : "");
    if (xdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    // The variable is back as it was, and the data directory is worked out from it again for the
    // tests that follow.
    ResetDos();
}

// Setting the time changes what DosGetTime shows and leaves RealTimeClock alone, while charged
// time moves both. 3:04:00 plus 61.25 seconds is 3:05:01.25.
TEST_F(DosTest, SettingTheClockMovesOnlyTheOffset)
{
    DosTime rtc = RealTimeClock();
    DosSetTime({3, 4, 0, 0});
    DosTime t = DosGetTime();
    EXPECT_EQ(t.Hour, 3);
    EXPECT_EQ(t.Minute, 4);
    EXPECT_EQ(t.Second, 0);
    ChargeTime(61.25);
    t = DosGetTime();
    EXPECT_EQ(t.Minute, 5);
    EXPECT_EQ(t.Second, 1);
    EXPECT_EQ(t.Hundredths, 25);
    DosTime after = RealTimeClock();
    double rtcSeconds = rtc.Hour * 3600 + rtc.Minute * 60 + rtc.Second;
    double afterSeconds = after.Hour * 3600 + after.Minute * 60 + after.Second;
    EXPECT_EQ(afterSeconds - rtcSeconds, 61);
}

// Reading the clock itself costs virtual time, about 1/2000 of a second, so a loop that waits for
// the time to change does end.
TEST_F(DosTest, ClockReadsGiveAboutTwoThousandASecond)
{
    DosSetTime({12, 0, 0, 0});
    int reads = 0;
    while (DosGetTime().Second < 1) ++reads;
    EXPECT_NEAR(reads, 2000, 2);
    double before = VirtualSeconds();
    PacingLoop(5000);
    // One turn of the pacing loop costs a fiftieth of a clock read: 5000 turns equal 100 reads,
    // about 0.05 seconds.
    EXPECT_NEAR(VirtualSeconds() - before, 5000 * ClockReadCost / 50, 1e-9);
}

// Sizes are in units of 16 bytes. 60 + 41 exceeds the budget of 100, and the refused request uses
// up nothing, so the block can still grow to 100. A refused growth leaves the block as it was;
// shrinking it to 10 makes room for 90 more.
TEST_F(DosTest, MemoryBudgetMakesAllocationAndGrowthFail)
{
    SetDosMemoryBudget(100);
    void* a = DosAllocate(60);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(DosAllocate(41), nullptr);
    EXPECT_TRUE(DosResize(a, 100));
    EXPECT_FALSE(DosResize(a, 101));
    EXPECT_TRUE(DosResize(a, 10));
    void* b = DosAllocate(90);
    ASSERT_NE(b, nullptr);
    // Writes the last byte of the block, 90 * 16 - 1 = 1439, which exists only if the size was
    // counted in units of 16.
    static_cast<uint8_t*>(b)[90 * 16 - 1] = 1;
    DosFree(a);
    DosFree(b);
    EXPECT_NE(DosAllocate(100), nullptr);
}

// Without a given seed, Randomize starts the same sequence each time; with one, the sequence
// differs. Each of the six values is expected 1000 times in 6000 draws, and 150 is about five
// standard deviations.
TEST_F(DosTest, RandomNumbersAreUniformAndRepeatable)
{
    Randomize();
    std::vector<uint16_t> first;
    int counts[6] = {};
    for (int i = 0; i < 6000; ++i) {
        uint16_t r = Random(6);
        ASSERT_LT(r, 6);
        ++counts[r];
        first.push_back(r);
    }
    for (int c : counts) EXPECT_NEAR(c, 1000, 150);
    Randomize();
    for (int i = 0; i < 6000; ++i) ASSERT_EQ(Random(6), first[size_t(i)]);
    Host.SeedGiven = true;
    Host.Seed = 7;
    Randomize();
    bool differs = false;
    for (int i = 0; i < 50; ++i) differs |= Random(6) != first[size_t(i)];
    EXPECT_TRUE(differs);
    double r = RandomReal();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
}

void SecondHandler() { std::fprintf(stderr, "second %08X\n", unsigned(ErrorAddress())); }
void FirstHandler()
{
    std::fprintf(stderr, "first\n");
    // A handler set while another runs is called next; this is how the chain goes on.
    SetExitHandler(SecondHandler);
}

// Both calls end the process, hence the child. Halt leaves the error address at 0, whereas
// RunTimeError hands its address to the handlers and its number to the exit code.
TEST_F(DosTest, HaltRunsTheExitChainAndEndsWithTheCode)
{
    EXPECT_EXIT(
        {
            SetExitHandler(FirstHandler);
            Halt(9);
        },
        ::testing::ExitedWithCode(9), "first\nsecond 00000000");
    EXPECT_EXIT(
        {
            SetExitHandler(FirstHandler);
            RunTimeError(101, 0x00120034);
        },
        ::testing::ExitedWithCode(101), "first\nsecond 00120034");
}

}  // namespace
