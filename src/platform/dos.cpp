// DOS services of the virtual PC over the host's files, clock and memory.
#include "platform/dos.h"

#include "platform/backend.h"
#include "platform/hostpoll.h"
#include "platform/install.h"
#include "platform/issuename.h"
#include "platform/codepage.h"
#include "platform/options.h"
#include "platform/ports.h"
#include "platform/printer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// Relative names and absolute names on drive letters other than U: go through MapDosName, but only
// relative ones start from here. SetDosRoot makes it an absolute path when the directory can be
// resolved.
std::string Root = ".";
std::string DataRoot;        // drive U:; empty until first asked for (or set by a test)
// An empty DataRoot is a valid answer (no usable home), so this flag, not emptiness, tells
// DosDataRoot whether the default was already looked up.
bool DataRootChosen = false;
std::string ShownDataFolder;   // IssueDataFolder: the shown issue's folder on drive U:

// $XDG_DATA_HOME/reader, else ~/.local/share/reader; a relative XDG_DATA_HOME is ignored,
// as the XDG base directory rules say.
std::string DefaultDataRoot()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + InstallName;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share/" + InstallName;
    // Without a data directory, MapDosName treats U: like every other drive letter, and
    // MakeIssueDataDirectory gives up.
    return "";
}

// Whether a host path lies on drive U: (the disk faults of the tests leave it alone).
bool OnDataDisk(const std::string& path)
{
    const std::string& data = DosDataRoot();
    // The added slash keeps a sibling out: with the data directory /x/reader, /x/reader/a is on
    // the disk but /x/reader2 is not.
    return !data.empty() && (path == data || path.rfind(data + "/", 0) == 0);
}

// ---- Names --------------------------------------------------------------------------

std::string Cp437ToUtf8(const std::string& cp437)
{
    std::string out;
    for (unsigned char c : cp437)
        AppendUtf8(out, c < 0x80 ? c : Cp437ToUnicode(c));
    return out;
}

// A letter as DOS compares it: upper and lower case alike (ASCII and the accented Latin
// letters that host names spell in UTF-8).
uint32_t FoldLetter(uint32_t u)
{
    if (u >= 'A' && u <= 'Z') return u + 32;
    // The capitals À to Þ lie 32 below their small letters, as É (C9) does below é (E9). D7 is the
    // multiplication sign in the middle of that range and has no small form.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return u + 32;
    return u;
}

bool SameLetters(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        uint32_t x, y;
        size_t i0 = i, j0 = j;
        if (!DecodeUtf8(a, i, x) || !DecodeUtf8(b, j, y)) {
            // not UTF-8: compare the bytes as they are
            if (a.substr(i0, i - i0) != b.substr(j0, j - j0)) return false;
            continue;
        }
        if (FoldLetter(x) != FoldLetter(y)) return false;
    }
    // Both names must run out at the same step, or a name would equal its own beginning.
    return i == a.size() && j == b.size();
}

bool PathExists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as an entry and
    // keeps its own spelling in MapDosName.
    return lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of dir whose name equals component whatever the case; the component itself
// when there is none. Exact matches win, then the first in name order (stable results).
std::string FindComponent(const std::string& dir, const std::string& component)
{
    // These are left to the host; they need no search.
    if (component == "." || component == "..") return component;
    if (PathExists(dir + "/" + component)) return component;
    DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
    // A directory that cannot be listed is no error here: the name stays as asked for, and the
    // caller's own file operation reports the failure.
    if (!d) return component;
    std::string best;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // readdir has no fixed order, so the smallest name by bytes is taken: of "Readme" and
        // "README", a search for "readme" finds "README".
        if (SameLetters(name, component) && (best.empty() || name < best)) best = name;
    }
    closedir(d);
    // Returning the component as given lets DosCreate and DosMakeDirectory make new entries in the
    // spelling they were asked for.
    return best.empty() ? component : best;
}

// ---- Files --------------------------------------------------------------------------

struct OpenFile {
    int Fd = -1;
    std::string FinalPath;   // replaceSafely: renamed onto on close
    std::string TempPath;
    // Once set by DosWrite it stays set, even if later writes succeed; DosClose then throws the
    // temporary file away instead of replacing the old one.
    bool WriteFailed = false;
    bool DataDisk = false;   // on drive U:, which the test faults leave alone
    int Pid = -1;            // the host printer program fed by this handle
    // Makes DosWrite use send, which can suppress the signal of a broken connection.
    bool Socket = false;
};
// Owns the descriptors: DosClose and ResetDos are the places that close them. Pointers from
// FindHandle hold until the entry is erased, since adding to a map does not move its other
// entries.
std::map<int, OpenFile> Files;
DiskFaults DiskFault = DiskFaults::None;
constexpr int FirstHandle = 5;   // 0..4 are the standard devices

// Whether writes to a host path fail as on a write-protected disk: the installed issue,
// and the issue's disk under the tests' fault.
bool IsWriteProtected(const std::string& path)
{
    return (DiskFault == DiskFaults::WriteProtected && !OnDataDisk(path)) || InInstalledIssue(path);
}

// Turns a host error into a DOS error number. DOS tells a missing file from a missing directory
// where the host reports ENOENT for both, so that case looks at the parent of the path; errors
// without a DOS counterpart become `otherwise`.
uint16_t ErrorOfErrno(int err, const std::string& path, uint16_t otherwise)
{
    switch (err) {
    case ENOENT: {
        size_t slash = path.rfind('/');
        std::string parent = slash == std::string::npos ? "." : path.substr(0, slash);
        // For "/x" the part before the slash is empty, but the parent is the root directory.
        if (slash == 0) parent = "/";
        return IsDirectory(parent) ? ErrFileNotFound : ErrPathNotFound;
    }
    case ENOTDIR: case ENAMETOOLONG: return ErrPathNotFound;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ETXTBSY: return ErrAccessDenied;
    case EMFILE: case ENFILE: return 4;   // too many open files
    default: return otherwise;
    }
}

int NewHandle(OpenFile file)
{
    // The lowest free number is used, as in DOS: with 5, 6 and 7 open, closing 6 makes the next
    // file 6 again. A handle kept after DosClose may therefore name another file.
    int h = FirstHandle;
    while (Files.count(h)) ++h;
    Files[h] = std::move(file);
    return h;
}

// Sets *error on both outcomes, so callers that go on start with it cleared and only write it on a
// failure of their own.
OpenFile* FindHandle(int handle, uint16_t* error)
{
    auto it = Files.find(handle);
    if (it == Files.end()) {
        *error = ErrFileNotOpen;
        return nullptr;
    }
    *error = 0;
    return &it->second;
}

// ---- Clock --------------------------------------------------------------------------

using SteadyClock = std::chrono::steady_clock;
// Headless: nanoseconds since the start, a whole number so that sums of charges are exact.
int64_t VirtualNanoseconds = 0;
SteadyClock::time_point RealStart = SteadyClock::now();
// The moment up to which charged time has been promised. It may lie a little ahead of now, because
// ChargeTime leaves rests of up to a millisecond unslept.
SteadyClock::time_point SleepDeadline = RealStart;
double SkippedSeconds = 0;                  // window: charges passed at once (HostHasShownPicture)
double ClockOffset = 0;                     // seconds added to the DOS clock by DosSetTime
// Headless runs begin at a fixed moment, so that every run sees the same clock.
constexpr int VirtualStartYear = 1993, VirtualStartMonth = 11, VirtualStartDay = 15;
constexpr double VirtualStartSeconds = 10 * 3600.0;

// Seconds since the epoch of the PC's clock (local time, as DOS keeps it) without offset.
double HostClockSeconds()
{
    if (!HostHasWindow()) {
        std::tm t = {};
        t.tm_year = VirtualStartYear - 1900;
        t.tm_mon = VirtualStartMonth - 1;
        t.tm_mday = VirtualStartDay;
        // timegm reads the fields as UTC, so the time zone of the host does not change a headless
        // run.
        return double(timegm(&t)) + VirtualStartSeconds + VirtualNanoseconds / 1e9;
    }
    // Charges that were skipped rather than slept still move the clock forward.
    auto now = std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                       std::chrono::duration<double>(SkippedSeconds));
    std::time_t secs = std::chrono::system_clock::to_time_t(now);
    std::tm local;
    localtime_r(&secs, &local);
    double fraction = std::chrono::duration<double>(now.time_since_epoch()).count() - double(secs);
    // The local fields are encoded as if they were UTC. At 12:30 UTC in a zone two hours ahead,
    // the result stands for 14:30, so SplitClock can decode it with gmtime_r and DosSetTime finds
    // local midnight by dividing by 86400.
    return double(timegm(&local)) + fraction;
}

// Decodes what HostClockSeconds encodes; a null pointer leaves out the time or the date.
void SplitClock(double seconds, DosTime* time, DosDate* date)
{
    double whole = std::floor(seconds);
    std::time_t secs = std::time_t(whole);
    std::tm t;
    gmtime_r(&secs, &t);
    if (time) {
        time->Hour = t.tm_hour;
        time->Minute = t.tm_min;
        time->Second = t.tm_sec;
        // A fraction just below one can round up to 100 when multiplied; the limit keeps the field
        // in 0..99.
        time->Hundredths = std::min(99, int((seconds - whole) * 100));
    }
    if (date) {
        date->Year = t.tm_year + 1900;
        date->Month = t.tm_mon + 1;
        date->Day = t.tm_mday;
        date->DayOfWeek = t.tm_wday;
    }
}

// ---- Memory, random numbers, exit ---------------------------------------------------

std::map<void*, uint32_t> Blocks;    // block -> paragraphs
// In paragraphs of 16 bytes; a negative value means no limit.
int64_t MemoryBudget = -1;
constexpr uint32_t MaxBlockParagraphs = 0x10000;   // 1 MB, the real-mode address space
// The sum of the sizes in Blocks, which DosAllocate, DosResize and DosFree must keep in step. It
// is signed and 64 bits wide, so adding a request in the budget checks cannot wrap.
int64_t ParagraphsInUse = 0;

// Must not become zero: the shifts and xors of NextRandom would leave a zero state at zero for
// good.
uint64_t RandomState = 0x853C49E6748FEA9BULL;
constexpr uint32_t DefaultHeadlessSeed = 20;

ExitProc CurrentExitProc = nullptr;
int CurrentExitCode = 0;
uint32_t CurrentErrorAddress = 0;
// Set by the first Halt and cleared only by ResetDos, so an exit handler that calls Halt itself
// does not start the chain again.
bool Halting = false;
HaltHookProc CurrentHaltHook = nullptr;

}  // namespace

// ---- Names --------------------------------------------------------------------------

void SetDosRoot(const std::string& hostDir)
{
    char* real = realpath(hostDir.c_str(), nullptr);
    // A directory that realpath cannot resolve keeps the name it was given.
    Root = real ? real : hostDir;
    std::free(real);
    while (Root.size() > 1 && Root.back() == '/') Root.pop_back();
}

const std::string& DosRoot() { return Root; }

// Turns a DOS name into a host path one component at a time, matching each against the directory
// found so far whatever its case. The file need not exist: from the first missing component on,
// the rest is taken over as written, so the result also serves for creating files.
std::string MapDosName(const std::string& dosName)
{
    std::string name = Cp437ToUtf8(dosName);
    // Done after the conversion to UTF-8, where the backslash byte cannot be part of a longer
    // character.
    std::replace(name.begin(), name.end(), '\\', '/');
    std::string base = Root;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) {
        // Drive U: is a disk of its own whose root is the data directory; every other letter
        // is the issue's disk.
        const bool data = std::toupper(static_cast<unsigned char>(name[0])) == DataDrive[0] && !DosDataRoot().empty();
        name.erase(0, 2);
        if (data) {
            // Both U:\X and U:X are taken from the data directory. The leading slashes go, or the
            // name would count as an absolute host path below.
            base = DosDataRoot();
            while (!name.empty() && name[0] == '/') name.erase(0, 1);
        }
    }
    // After any other drive letter a leading slash means the root of the host, which is what makes
    // the paths of DosCurrentDir work: "C:\home\a" leads back to /home/a.
    bool absolute = !name.empty() && name[0] == '/';
    std::string path = absolute ? "" : base;
    bool exists = true;
    size_t pos = 0;
    // The comparison includes the end so that the last component is handled; pos is then one past
    // the size and the loop stops.
    while (pos <= name.size()) {
        size_t next = name.find('/', pos);
        if (next == std::string::npos) next = name.size();
        std::string component = name.substr(pos, next - pos);
        pos = next + 1;
        // Doubled and trailing slashes leave empty components, which are dropped, so the result
        // has no trailing slash of its own.
        if (component.empty()) continue;
        // Below a missing directory there is nothing to search, so the lookups stop.
        if (exists) {
            component = FindComponent(path.empty() ? "/" : path, component);
            exists = PathExists(path + "/" + component);
        }
        path += "/" + component;
    }
    if (path.empty()) path = absolute ? "/" : base;
    return path;
}

void SetDosDataRoot(const std::string& hostDir)
{
    DataRoot = hostDir;
    while (DataRoot.size() > 1 && DataRoot.back() == '/') DataRoot.pop_back();
    // Set even for an empty directory, which switches drive U: off instead of asking for the
    // default again.
    DataRootChosen = true;
}

const std::string& DosDataRoot()
{
    if (!DataRootChosen) SetDosDataRoot(DefaultDataRoot());
    return DataRoot;
}

// Builds the DOS name of a folder that belongs to one issue at one place on the host: the code
// keeps it readable, and the hash of the path separates copies with the same code in different
// directories.
std::string IssueDataFolderOf(const std::string& code, const std::string& issueHostPath)
{
    std::error_code ec;
    // Links and ".." are resolved first, so that an issue reached by two routes gets the same
    // folder.
    std::string path = std::filesystem::weakly_canonical(std::filesystem::absolute(issueHostPath, ec), ec).string();
    if (ec || path.empty()) path = issueHostPath;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // FNV-1a: short, and the same on every host and in every run.
    uint32_t hash = 2166136261u;
    for (unsigned char c : path) hash = (hash ^ c) * 16777619u;
    std::string id;
    // Anything but letters and digits becomes an underscore, so the code cannot add a separator or
    // a dot to the name: "A-1" gives "A_1", followed by a hyphen and eight hexadecimal digits.
    for (unsigned char c : code) id.push_back(std::isalnum(c) ? char(c) : '_');
    char digits[16];
    std::snprintf(digits, sizeof digits, "-%08x", unsigned(hash));
    return std::string(DataDrive) + "\\" + id + digits + "\\";
}

void SetIssueDataFolder(const std::string& dosFolder) { ShownDataFolder = dosFolder; }

const std::string& IssueDataFolder() { return ShownDataFolder; }

std::string MakeIssueDataDirectory()
{
    // The data root is checked first: without one, U: maps to the issue's disk and the directory
    // would be made there.
    if (DosDataRoot().empty() || IssueDataFolder().empty() || DosMakeDirectory(IssueDataFolder()) != 0) return "";
    std::string dir = MapDosName(IssueDataFolder());
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string DosCurrentDir()
{
    // The whole host path is shown as a path on C:, in the form MapDosName reads back.
    std::string dos = "C:" + Root;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    if (dos == "C:") dos = "C:\\";
    return dos;
}

// ---- Files --------------------------------------------------------------------------

std::string PrintFileDirectory()
{
    // The issue's own directory comes first, then its folder on drive U:. If that cannot be made
    // either, the issue's directory is returned after all, so the caller gets a path in every
    // case.
    if (DosDirectoryWritable("")) return DosRoot();
    const std::string data = MakeIssueDataDirectory();
    return data.empty() ? DosRoot() : data;
}

// PRN and LPT1..LPT3 are the printer in any directory, as in DOS.
static int OpenPrinterHandle(const std::string& device, uint16_t* error)
{
    OpenFile file;
    *error = OpenPrinter(device, PrintFileDirectory, &file.Fd, &file.Pid, &file.Socket);
    if (*error) return -1;
    return NewHandle(file);
}

int DosOpen(const std::string& dosName, DosAccess access, uint16_t* error)
{
    // Device names are tested before the path is mapped, so a file of that name in the directory
    // is not opened in the printer's place.
    const std::string device = PrinterDevice(dosName);
    if (!device.empty()) {
        if (access == DosAccess::Read) {
            *error = ErrAccessDenied;
            return -1;
        }
        return OpenPrinterHandle(device, error);
    }
    std::string path = MapDosName(dosName);
    // Only the installed issue is refused here; a disk fault set by a test shows up in DosWrite.
    if (access != DosAccess::Read && InInstalledIssue(path)) {
        *error = ErrWriteProtected;
        return -1;
    }
    int flags = access == DosAccess::Read ? O_RDONLY : access == DosAccess::Write ? O_WRONLY : O_RDWR;
    // Opened without waiting, so that a FIFO at the name cannot hold the reader; only a
    // regular file is the issue's file (a directory, a FIFO or a device is access denied).
    int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = ErrorOfErrno(errno, path, ErrAccessDenied);
        return -1;
    }
    struct stat st;
    // The check is made on the open descriptor, so it concerns the very file that was opened, even
    // if the name changes meaning meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *error = ErrAccessDenied;
        return -1;
    }
    // Waiting was unwanted only for the open itself; reads and writes get the usual blocking
    // behaviour back.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *error = 0;
    OpenFile file;
    file.Fd = fd;
    return NewHandle(file);
}

// Creates a file or empties an existing one. With replaceSafely the data go to a temporary file
// and the old one stays untouched until DosClose, so a failed save does not cost the user the
// previous version.
int DosCreate(const std::string& dosName, bool replaceSafely, uint16_t* error)
{
    const std::string device = PrinterDevice(dosName);
    if (!device.empty()) return OpenPrinterHandle(device, error);
    std::string path = MapDosName(dosName);
    if (IsDirectory(path)) {
        *error = ErrAccessDenied;
        return -1;
    }
    if (IsWriteProtected(path)) {
        *error = ErrWriteProtected;
        return -1;
    }
    OpenFile file;
    // Remembered now, because DosWrite knows only the handle and not the path.
    file.DataDisk = OnDataDisk(path);
    std::string target = path;
    if (replaceSafely) {
        file.FinalPath = path;
        // In the same directory, so that the rename in DosClose stays on one file system and swaps
        // the file in one step. A left-over temporary file is emptied by O_TRUNC.
        file.TempPath = path + ".$$$";
        target = file.TempPath;
    }
    int fd = open(target.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = ErrorOfErrno(errno, target, ErrAccessDenied);
        return -1;
    }
    *error = 0;
    file.Fd = fd;
    return NewHandle(file);
}

// Reads until count bytes are there or the file ends. A result below count with *error zero means
// the end of the file; after a failure the bytes read before it are still counted.
int DosRead(int handle, void* buffer, int count, uint16_t* error)
{
    OpenFile* file = FindHandle(handle, error);
    if (!file) return 0;
    int done = 0;
    while (done < count) {
        ssize_t n = read(file->Fd, static_cast<char*>(buffer) + done, size_t(count - done));
        // A signal interrupted the call before any data came, so the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *error = ErrDiskRead;
            break;
        }
        if (n == 0) break;
        done += int(n);
    }
    return done;
}

int DosWrite(int handle, const void* buffer, int count, uint16_t* error)
{
    OpenFile* file = FindHandle(handle, error);
    if (!file) return 0;
    // Writing nothing succeeds even on a faulty disk.
    if (DiskFault != DiskFaults::None && !file->DataDisk && count > 0) {
        *error = DiskFault == DiskFaults::Full ? uint16_t(ErrDiskWrite) : ErrWriteProtected;
        file->WriteFailed = true;
        return 0;
    }
    int done = 0;
    while (done < count) {
        const char* from = static_cast<const char*>(buffer) + done;
        // MSG_NOSIGNAL makes a connection closed by the other side return an error here, where
        // SIGPIPE would by default end the program.
        ssize_t n = file->Socket ? send(file->Fd, from, size_t(count - done), MSG_NOSIGNAL)
                                 : write(file->Fd, from, size_t(count - done));
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as a failure too, since a write that makes no progress would keep the loop
        // going forever.
        if (n <= 0) {
            *error = ErrorOfErrno(errno, "", ErrDiskWrite) == ErrAccessDenied ? ErrAccessDenied
                                                                               : ErrDiskWrite;
            file->WriteFailed = true;
            break;
        }
        done += int(n);
    }
    return done;
}

int32_t DosSeek(int handle, int32_t offset, int whence, uint16_t* error)
{
    OpenFile* file = FindHandle(handle, error);
    if (!file) return -1;
    // 1 counts from the current position and 2 from the end; every other value counts from the
    // start.
    int how = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    off_t at = lseek(file->Fd, offset, how);
    if (at < 0) {
        *error = ErrDiskRead;
        return -1;
    }
    return int32_t(at);
}

int32_t DosFileSize(int handle, uint16_t* error)
{
    OpenFile* file = FindHandle(handle, error);
    if (!file) return -1;
    struct stat st;
    if (fstat(file->Fd, &st) != 0) {
        *error = ErrDiskRead;
        return -1;
    }
    // Sizes beyond 32 bits are reported as 2147483647 instead of turning negative.
    return int32_t(std::min<off_t>(st.st_size, INT32_MAX));
}

void DosClose(int handle, uint16_t* error)
{
    OpenFile* file = FindHandle(handle, error);
    if (!file) return;
    // Copied because the erase destroys the entry that `file` points to. The handle is free from
    // then on, whatever fails below.
    OpenFile f = *file;
    Files.erase(handle);
    // Only a safe replacement pays for fsync: renaming before the data are on the disk could leave
    // an incomplete file after a crash.
    bool flushed = f.TempPath.empty() || fsync(f.Fd) == 0;
    // close can report a write error that came late, so its result counts as well.
    if (close(f.Fd) != 0) flushed = false;
    // Comes after close, since a program reading from the handle sees the end of its input only
    // once the descriptor is closed.
    if (!FinishPrinter(f.Pid)) *error = ErrDiskWrite;
    if (f.TempPath.empty()) return;
    // The new data replace the old file only when all of them reached the disk.
    if (f.WriteFailed || !flushed || rename(f.TempPath.c_str(), f.FinalPath.c_str()) != 0) {
        // The old file is still in place under its name; only the unfinished new one goes.
        unlink(f.TempPath.c_str());
        *error = ErrDiskWrite;
    }
}

void DosErase(const std::string& dosName, uint16_t* error)
{
    std::string path = MapDosName(dosName);
    if (IsDirectory(path)) {
        *error = ErrAccessDenied;
        return;
    }
    if (IsWriteProtected(path)) {
        *error = ErrWriteProtected;
        return;
    }
    *error = unlink(path.c_str()) == 0 ? 0 : ErrorOfErrno(errno, path, ErrAccessDenied);
}

bool DosFileExists(const std::string& dosName)
{
    std::string path = MapDosName(dosName);
    struct stat st;
    // stat follows links, so a link to a regular file counts; a directory or a device does not.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

uint16_t DosMakeDirectory(const std::string& dosName)
{
    const std::string path = MapDosName(dosName);
    if (IsWriteProtected(path)) return ErrWriteProtected;
    // Each missing directory from the top down; the first that cannot be made says why.
    for (size_t at = 1; at <= path.size(); ++at) {
        // Stops at each slash and at the end: "/a/b" is tried as "/a" and then "/a/b". Starting at
        // 1 skips the leading slash, which would give an empty name.
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (IsDirectory(part)) continue;
        // A directory that another process made after the check above is as good as one made here.
        if (mkdir(part.c_str(), 0755) != 0 && !IsDirectory(part)) return ErrorOfErrno(errno, part, ErrAccessDenied);
    }
    return 0;
}

bool DosDirectoryWritable(const std::string& dosName)
{
    const std::string path = MapDosName(dosName.empty() ? "." : dosName);
    if (IsWriteProtected(path)) return false;
    // Making an entry in a directory takes the right to search it as well as the right to write to
    // it.
    return IsDirectory(path) && access(path.c_str(), W_OK | X_OK) == 0;
}

// Moves the regular files that match a pattern and returns how many went. Names already present in
// the target are not overwritten, and the source directory is removed once nothing is left in it.
int MoveMatchingFiles(const std::string& from, const std::string& to, const std::vector<std::string>& patterns)
{
    const std::string source = MapDosName(from);
    DIR* d = opendir(source.c_str());
    if (!d) return 0;
    // The names are collected before the first rename, because changing a directory while reading
    // it may make readdir skip or repeat entries.
    std::vector<std::string> names;
    // Becomes true as soon as one entry remains in the source, which rules out removing the
    // directory.
    bool othersStay = false;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        const bool file = stat((source + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        const bool wanted = file && std::any_of(patterns.begin(), patterns.end(),
                                                [&](const std::string& p) { return DosWildcardMatch(p, name); });
        if (wanted) names.push_back(name);
        else othersStay = true;
    }
    closedir(d);
    // An empty source directory goes even though there is nothing to move.
    if (names.empty() && !othersStay) rmdir(source.c_str());
    if (names.empty() || DosMakeDirectory(to) != 0) return 0;
    const std::string target = MapDosName(to);
    int moved = 0;
    for (const std::string& name : names) {
        const std::string there = target + "/" + name;
        struct stat st;
        if (stat(there.c_str(), &st) == 0) {
            othersStay = true;   // the newer file wins; the older stays where it was
            continue;
        }
        if (std::rename((source + "/" + name).c_str(), there.c_str()) == 0) ++moved;
        else othersStay = true;
    }
    if (!othersStay) rmdir(source.c_str());
    return moved;
}

// ---- Directory search ---------------------------------------------------------------

// DOS wildcard matching on one part of a name: "*" takes the rest of the part, "?" one
// character or nothing at the part's end.
static bool MatchPart(const std::string& pattern, const std::string& part)
{
    size_t i = 0;
    for (size_t p = 0; p < pattern.size(); ++p) {
        char c = pattern[p];
        // Whatever follows the star in this part of the pattern is not looked at: "A*B" also
        // matches "AXC".
        if (c == '*') return true;
        if (c == '?') {
            if (i < part.size()) ++i;
            continue;
        }
        if (i >= part.size() || !SameLetters(std::string(1, c), std::string(1, part[i]))) return false;
        ++i;
    }
    // Characters left over mean that the part is longer than the pattern allows.
    return i == part.size();
}

static void SplitExtension(const std::string& name, std::string* base, std::string* ext)
{
    // The last dot separates: "A.B.TXT" has the base "A.B" and the extension "TXT". A single dot
    // at the very start belongs to the base.
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        *base = name;
        ext->clear();
    } else {
        *base = name.substr(0, dot);
        *ext = name.substr(dot + 1);
    }
}

// Base and extension are matched apart. So "*" finds README but not README.TXT, whose extension
// meets an empty pattern, while "*.*" finds both, because a star also matches an empty extension.
bool DosWildcardMatch(const std::string& pattern, const std::string& name)
{
    std::string pb, pe, nb, ne;
    SplitExtension(pattern, &pb, &pe);
    SplitExtension(name, &nb, &ne);
    if (pattern.find('.') == std::string::npos) pe = "";
    return MatchPart(pb, nb) && MatchPart(pe, ne);
}

bool DosFindFirst(const std::string& dosPattern, DosFindResult* found)
{
    std::string pattern = dosPattern;
    std::replace(pattern.begin(), pattern.end(), '/', '\\');
    // The separator stays with the directory: "U:\X\*.DAT" splits after the last backslash, and
    // "C:*.TXT" after the colon, which leaves "C:" for the current directory.
    size_t cut = pattern.find_last_of("\\:");
    std::string dirPart = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
    std::string namePart = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    std::string dir = MapDosName(dirPart.empty() ? "." : dirPart);
    // Host names are in UTF-8, so the pattern must be too; MapDosName has already converted the
    // directory part.
    namePart = Cp437ToUtf8(namePart);
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    std::string best;
    struct stat bestStat = {};
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || !DosWildcardMatch(namePart, name)) continue;
        struct stat st;
        if (stat((dir + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // The first match in name order is chosen, since readdir's order may differ between hosts.
        // If nothing matches, *found stays as it was.
        if (best.empty() || name < best) {
            best = name;
            bestStat = st;
        }
    }
    closedir(d);
    if (best.empty()) return false;
    found->Name = best;
    found->Size = int32_t(std::min<off_t>(bestStat.st_size, INT32_MAX));
    found->Directory = false;
    return true;
}

void SetDiskFault(DiskFaults fault)
{
    DiskFault = fault;
}

int64_t DosDiskFree(const std::string& dosDir)
{
    const std::string path = MapDosName(dosDir.empty() ? "." : dosDir);
    if (DiskFault == DiskFaults::Full && !OnDataDisk(path)) return 0;
    struct statvfs vfs;
    if (statvfs(path.c_str(), &vfs) != 0) return 0;
    // f_bavail counts what an ordinary user may still fill, without the blocks reserved for the
    // system.
    int64_t bytes = int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
    return std::min<int64_t>(bytes, 0x7FFFFFFF);
}

// ---- Clock --------------------------------------------------------------------------

DosTime DosGetTime()
{
    // Reading the clock costs time. Without a window, time moves only through charges, so a loop
    // that polls until a moment has come would otherwise never end.
    ChargeTime(ClockReadCost);
    DosTime t;
    SplitClock(HostClockSeconds() + ClockOffset, &t, nullptr);
    return t;
}

DosDate DosGetDate()
{
    DosDate d;
    SplitClock(HostClockSeconds() + ClockOffset, nullptr, &d);
    return d;
}

// Changes the time of day and keeps the date, by shifting ClockOffset and leaving the host's clock
// alone: at 10:00, setting 12:00 adds 7200 seconds.
void DosSetTime(DosTime time)
{
    double now = HostClockSeconds() + ClockOffset;
    double midnight = std::floor(now / 86400) * 86400;
    double wanted = midnight + time.Hour * 3600.0 + time.Minute * 60.0 + time.Second
                    + time.Hundredths / 100.0;
    ClockOffset += wanted - now;
}

DosTime RealTimeClock()
{
    DosTime t;
    // Leaves out ClockOffset, so a time set through DosSetTime does not show here.
    SplitClock(HostClockSeconds(), &t, nullptr);
    t.Hundredths = 0;
    return t;
}

// ---- Speed model --------------------------------------------------------------------

double VirtualSeconds()
{
    if (!HostHasWindow()) return VirtualNanoseconds / 1e9;
    // Taken from the steady clock, so neither DosSetTime nor a change of the host's clock makes it
    // jump.
    return std::chrono::duration<double>(SteadyClock::now() - RealStart).count() + SkippedSeconds;
}

// Every modelled delay passes through here. Without a window it only advances the counters; with
// one it becomes a real wait, less the time the program has spent since the last deadline.
void ChargeTime(double seconds)
{
    if (seconds <= 0) return;
    if (!HostHasWindow()) {
        VirtualNanoseconds += std::llround(seconds * 1e9);
        // The sound hardware gets the same amount, so that it keeps step with the virtual clock.
        AdvanceSoundHardware(seconds);
        return;
    }
    // Charges become real time; time spent working counts towards them, so only waiting
    // sleeps, and small charges are gathered until they make a sleep worth taking.
    PumpHostEvents();
    if (!HostHasShownPicture()) {
        // Before the first picture there is nobody to wait for, so the charge passes at once but
        // still counts in VirtualSeconds and the DOS clock.
        SkippedSeconds += seconds;
        return;
    }
    auto now = SteadyClock::now();
    // Work that overran the deadline is not made up for by shortening later waits. Three quick
    // charges of 0.5 ms show the gathering: the first two leave no more than 1 ms and return, the
    // third exceeds it and waits.
    if (SleepDeadline < now) SleepDeadline = now;
    SleepDeadline += std::chrono::duration_cast<SteadyClock::duration>(
        std::chrono::duration<double>(seconds));
    // Long waits sleep in slices, so the window stays alive while the reader waits.
    while (SleepDeadline - now > std::chrono::milliseconds(1)) {
        const auto slice = std::min(SleepDeadline - now, SteadyClock::duration(std::chrono::milliseconds(10)));
        WaitHost(int(std::chrono::duration_cast<std::chrono::microseconds>(slice).count()));
        PumpHostEvents();
        // Read again on every turn, because WaitHost may return earlier or later than asked; the
        // loop goes by the deadline and not by the sum of slices.
        now = SteadyClock::now();
    }
}

void PacingLoop(uint32_t turns)
{
    // Fifty turns cost as much as one reading of the clock.
    ChargeTime(turns * (ClockReadCost / 50));
}

void ResetDosClock()
{
    VirtualNanoseconds = 0;
    ClockOffset = 0;
    RealStart = SteadyClock::now();
    SleepDeadline = RealStart;
    SkippedSeconds = 0;
}

// ---- Memory -------------------------------------------------------------------------

void* DosAllocate(uint32_t paragraphs)
{
    if (MemoryBudget >= 0 && ParagraphsInUse + paragraphs > MemoryBudget) return nullptr;
    if (paragraphs > MaxBlockParagraphs) return nullptr;
    // Every block reserves the most a DOS block can hold, so that it can grow in place;
    // the host maps the untouched part lazily.
    void* block = std::calloc(MaxBlockParagraphs, 16);
    if (!block) return nullptr;
    // The size the program asked for, which the budget counts; it is smaller than the memory
    // reserved unless the request was the maximum.
    Blocks[block] = paragraphs;
    ParagraphsInUse += paragraphs;
    return block;
}

bool DosResize(void* block, uint32_t paragraphs)
{
    auto it = Blocks.find(block);
    if (it == Blocks.end()) return false;
    // A DOS block stays where it is: it shrinks always and grows within the budget.
    if (paragraphs > MaxBlockParagraphs) return false;
    if (paragraphs > it->second && MemoryBudget >= 0
        && ParagraphsInUse + (paragraphs - it->second) > MemoryBudget)
        return false;
    // Both sizes are made signed first, so that shrinking from 100 to 40 adds -60 and does not
    // wrap.
    ParagraphsInUse += int64_t(paragraphs) - int64_t(it->second);
    it->second = paragraphs;
    return true;
}

void DosFree(void* block)
{
    auto it = Blocks.find(block);
    // Pointers that are not in the table, null included, are ignored.
    if (it == Blocks.end()) return;
    ParagraphsInUse -= it->second;
    Blocks.erase(it);
    std::free(block);
}

void SetDosMemoryBudget(int64_t paragraphs) { MemoryBudget = paragraphs; }

// ---- Random numbers -----------------------------------------------------------------

static void SeedRandom(uint64_t seed)
{
    // splitmix64 spreads small seeds over the whole state
    uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    RandomState = (z ^ (z >> 31)) | 1;
}

static uint32_t NextRandom()
{
    // xorshift64*
    RandomState ^= RandomState >> 12;
    RandomState ^= RandomState << 25;
    RandomState ^= RandomState >> 27;
    // The high half of the product is used, as its bits are better mixed than the low ones.
    return uint32_t((RandomState * 0x2545F4914F6CDD1DULL) >> 32);
}

void Randomize()
{
    // A given seed wins; without one, headless runs repeat the same numbers and a window gets new
    // ones from the clock.
    if (Host.SeedGiven)
        SeedRandom(Host.Seed);
    else if (!HostHasWindow())
        SeedRandom(DefaultHeadlessSeed);
    else
        SeedRandom(uint64_t(std::chrono::system_clock::now().time_since_epoch().count()));
}

uint16_t Random(uint16_t n)
{
    // Scales 32 random bits to 0..n-1 without a division: 0x80000000 with n = 6 gives 3. For n = 0
    // the result is 0.
    return uint16_t((uint64_t(NextRandom()) * n) >> 32);
}

double RandomReal()
{
    // Dividing by 2^32 gives a value from 0 up to but not including 1.
    return NextRandom() / 4294967296.0;
}

// ---- Exit chain ---------------------------------------------------------------------

void SetExitHandler(ExitProc handler) { CurrentExitProc = handler; }
void SetHaltHook(HaltHookProc hook) { CurrentHaltHook = hook; }
ExitProc CurrentExitHandler() { return CurrentExitProc; }

void Halt(int exitCode)
{
    // Stored before the handlers run, so they can read it through ExitCode. A Halt inside a
    // handler replaces it and goes straight to the exit below.
    CurrentExitCode = exitCode;
    if (!Halting) {
        Halting = true;
        // Each handler may put back the one before it, as the DOS run-time's chain does.
        while (ExitProc handler = CurrentExitProc) {
            // Cleared before the call, so the loop ends unless the handler installs another one.
            CurrentExitProc = nullptr;
            handler();
        }
        if (!CurrentHaltHook) StopHost();
    }
    // With a hook set, StopHost was not called above. If the hook returns, the process ends here
    // all the same.
    if (CurrentHaltHook) CurrentHaltHook(CurrentExitCode);
    std::fflush(stdout);
    std::fflush(stderr);
    // _Exit skips static destructors and the flushing of streams, hence the two calls above. Only
    // the low byte reaches the host: 300 becomes 44.
    std::_Exit(CurrentExitCode & 0xFF);
}

void RunTimeError(uint16_t number, uint32_t place)
{
    // Set before Halt, so exit handlers can tell a run-time error from a normal end.
    CurrentErrorAddress = place;
    Halt(number);
}

int ExitCode() { return CurrentExitCode; }
uint32_t ErrorAddress() { return CurrentErrorAddress; }
void ClearErrorAddress() { CurrentErrorAddress = 0; }

// Puts the services back to their starting state within the same process. The directory from
// SetDosRoot and the halt hook stay as they are.
void ResetDos()
{
    for (auto& [handle, file] : Files) {
        close(file.Fd);
        // Unfinished safe replacements are dropped, not completed, so the old files keep their
        // contents.
        if (!file.TempPath.empty()) unlink(file.TempPath.c_str());
        FinishPrinter(file.Pid);
    }
    Files.clear();
    ResetPrinter();
    DataRoot.clear();
    // The next use of drive U: reads the environment again.
    DataRootChosen = false;
    ShownDataFolder.clear();
    for (auto& [block, size] : Blocks) std::free(block);
    Blocks.clear();
    ParagraphsInUse = 0;
    MemoryBudget = -1;
    DiskFault = DiskFaults::None;
    ResetDosClock();
    SeedRandom(DefaultHeadlessSeed);
    CurrentExitProc = nullptr;
    CurrentExitCode = 0;
    CurrentErrorAddress = 0;
    Halting = false;
}
