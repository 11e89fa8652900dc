// DOS services of the virtual PC: version, files with DOS names, directories, disk space,
// the clock, memory blocks, the run-time error exit, and the speed model that gives the
// virtual PC its fixed speed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/doserrors.h"

constexpr int DosMajorVersion = 6, DosMinorVersion = 22;

// The directory DOS names are resolved against (the issue directory: the virtual current
// directory and program directory). Set at start-up.
void SetDosRoot(const std::string& hostDir);
const std::string& DosRoot();
// The second disk: drive U: is the user's data directory on the host, where the reader keeps
// what it cannot write beside a read-only issue. By default $XDG_DATA_HOME/reader, else
// ~/.local/share/reader (empty, and drive U: is then the issue's disk like every other
// letter, when neither is set). Tests set another one.
constexpr char DataDrive[] = "U:";
void SetDosDataRoot(const std::string& hostDir);
const std::string& DosDataRoot();
// Where the reader keeps what belongs to an issue (settings, notes, the page left, printer
// files, screenshots) when the issue's own directory is not to be written: a folder of its
// own on drive U:, "U:\ID\". ID is the issue's code (letters and digits, anything else
// "_"), "-" and eight hex digits of a hash of the issue's resolved host path, so that two
// issues of one code (two copies, or the installed one and a CD) keep apart and the same
// issue finds its folder again in every run.
std::string IssueDataFolderOf(const std::string& code, const std::string& issueHostPath);
// The folder of the issue the reader shows, set by its start-up once the issue's directory
// is read; "" before (nothing is kept on drive U: then).
void SetIssueDataFolder(const std::string& dosFolder);
const std::string& IssueDataFolder();
// The host directory of IssueDataFolder, made when missing; "" when it cannot be.
std::string MakeIssueDataDirectory();
// Where the printer devices' files go when the bytes go to neither --printer nor a host
// printer: beside the issue, or where its other files go when it is not to be written.
std::string PrintFileDirectory();
// The one folder an earlier version kept the files of every read-only issue in.
constexpr char EarlierDataFolder[] = "U:\\20\\";
// Moves the files of the DOS folder `from` whose names match one of the DOS wildcard
// patterns into the folder `to` (made when missing), keeping a file already there; `from`
// is removed once empty. Gives how many were moved (0 when `from` does not exist).
int MoveMatchingFiles(const std::string& from, const std::string& to, const std::vector<std::string>& patterns);
// Maps a DOS name to a host path: "\" becomes "/", a drive "X:" is dropped (U: names the
// data directory), and every component that exists is found whatever the case of its
// letters. Relative names are taken from DosRoot.
std::string MapDosName(const std::string& dosName);
// The virtual current directory as DOS shows it: the host path of DosRoot on drive C
// ("C:\home\ana\revista"), so MapDosName of it gives DosRoot back. A name starting with
// "\" (after any drive) is taken from the host's root.
std::string DosCurrentDir();

// File handles. Each call sets *error to 0 or a DOS error number.
enum class DosAccess { Read, Write, ReadWrite };
int DosOpen(const std::string& dosName, DosAccess access, uint16_t* error);
// Creates (truncates) a file. With replaceSafely the data go to a new file beside it that
// DosClose renames over the old one, so the old file survives a failed write.
int DosCreate(const std::string& dosName, bool replaceSafely, uint16_t* error);
int DosRead(int handle, void* buffer, int count, uint16_t* error);    // bytes read
int DosWrite(int handle, const void* buffer, int count, uint16_t* error);  // bytes written
int32_t DosSeek(int handle, int32_t offset, int whence, uint16_t* error);  // whence 0, 1, 2
int32_t DosFileSize(int handle, uint16_t* error);
void DosClose(int handle, uint16_t* error);
void DosErase(const std::string& dosName, uint16_t* error);
bool DosFileExists(const std::string& dosName);
// Makes a directory and those above it that are missing (0, or a DOS error number).
uint16_t DosMakeDirectory(const std::string& dosName);
// True when dosName is a directory in which files can be created (not read-only, not on a
// read-only medium, not the installed issue, not on a disk given the write-protect fault).
// Files of the installed issue are write-protected for every user: creating, writing
// and erasing them fail with ErrWriteProtected.
bool DosDirectoryWritable(const std::string& dosName);

struct DosFindResult {
    std::string Name;    // as stored on the host
    int32_t Size = 0;
    bool Directory = false;
};
// Find first: the first entry matching a pattern with "*" and "?" (DOS 8.3 matching).
// As a search for normal files does, it reports files only (Directory stays false); of
// several matches it gives the first in name order, so runs are repeatable.
bool DosFindFirst(const std::string& dosPattern, DosFindResult* found);
// The DOS wildcard test of one name: "*" ends a part (name or extension), "?" is any one
// character or none at the part's end; letters match whatever their case.
bool DosWildcardMatch(const std::string& pattern, const std::string& name);
// Free bytes on the disk of a directory, by default the root (capped to what a 32-bit DOS
// call can report). Drive U: may be another disk than the issue's.
int64_t DosDiskFree(const std::string& dosDir = "");

// Tests: a fault of the issue's disk (drive U: keeps working). Full: writes put nothing on it
// (101) and no byte is free; WriteProtected: creating, writing and erasing fail as on a
// protected floppy (150).
enum class DiskFaults { None, Full, WriteProtected };
constexpr uint16_t ErrWriteProtected = 150;
void SetDiskFault(DiskFaults fault);

// The DOS clock: the host's local time plus an offset in a window; headless it starts at
// 10:00:00 on 15 November 1993 and moves with VirtualSeconds.
struct DosTime { int Hour, Minute, Second, Hundredths; };
struct DosDate { int Year, Month, Day, DayOfWeek; };
DosTime DosGetTime();        // a clock read: charges its cost
DosDate DosGetDate();
void DosSetTime(DosTime time);  // moves the offset only
// The real-time clock (BIOS 0x1A function 2), unaffected by DosSetTime.
DosTime RealTimeClock();

// The speed model. Headless, time is virtual and moves only by these charges and by waits;
// in a window the charges are real sleeps.
double VirtualSeconds();              // seconds since the virtual PC started
void ChargeTime(double seconds);      // let time pass (cost of an operation, or a wait)
void PacingLoop(uint32_t turns);      // an empty counting loop (1/50 of a clock read a turn)
// The clock starts again at 0 (the host does this when it starts).
void ResetDosClock();
constexpr double ClockReadCost = 0.0005;
constexpr double IdlePollCost = 0.0005;

// DOS memory blocks for the module player, in paragraphs of 16 bytes. A budget set by
// tests makes allocation fail; unlimited by default.
void* DosAllocate(uint32_t paragraphs);
bool DosResize(void* block, uint32_t paragraphs);
void DosFree(void* block);
void SetDosMemoryBudget(int64_t paragraphs);   // negative: unlimited

// The pseudo-random generator: Random(n) gives 0 .. n-1; seeded from the clock unless
// the reader's --seed (headless runs default to a fixed seed).
void Randomize();
uint16_t Random(uint16_t n);
double RandomReal();   // 0 <= r < 1

// The exit chain: the handler runs on every way out (normal or run-time error).
// A run-time error sets the error address to the place's identifier.
// Halt runs the handler after clearing it; a handler that wants the one before it called
// too puts it back with SetExitHandler (CurrentExitHandler tells it which one that was).
using ExitProc = void (*)();
void SetExitHandler(ExitProc handler);
ExitProc CurrentExitHandler();
[[noreturn]] void Halt(int exitCode);
[[noreturn]] void RunTimeError(uint16_t number, uint32_t place);
// Fuzzing harnesses: called by Halt once the exit chain has run, in place of ending the
// process; it must not return (the harness throws to get back to its own frame).
using HaltHookProc = void (*)(int exitCode);
void SetHaltHook(HaltHookProc hook);
int ExitCode();
uint32_t ErrorAddress();        // 0 when no run-time error is being reported
void ClearErrorAddress();

// Tests: closes every handle (dropping unfinished safe replacements), frees the memory
// blocks, lifts the budget and the disk fault, sets the clock back to the start and reseeds the generator.
void ResetDos();
