// The printer devices of the virtual PC over the host's printer program or a file.
#include "platform/printer.h"

#include "platform/doserrors.h"
#include "platform/hostpoll.h"
#include "platform/options.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

PrinterSettingsType PrinterSettings;

namespace {

// A name with a slash is tested as it stands; other names are looked for in the PATH directories.
bool OnPath(const std::string& program)
{
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    size_t at = 0;
    // After the last entry at becomes size + 1, which ends the loop; empty entries are skipped.
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(at, end - at);
        at = end + 1;
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + program;
        struct stat st;
        // Directories can pass the X_OK test too, so the candidate must also be a regular file.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// A socket rather than a pipe: a printer program that dies early makes the write fail
// (MSG_NOSIGNAL) instead of killing the reader with SIGPIPE.
uint16_t SpawnPrinter(int* fd, int* pid)
{
    int ends[2];
    // Close-on-exec keeps the reader's end out of the child, which would otherwise hold its own
    // input open and never see it end. The copy made on descriptor 0 does not carry the flag.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return ErrAccessDenied;
    shutdown(ends[1], SHUT_WR);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // The pointers borrow from PrinterSettings.Command, which must stay unchanged until the spawn
    // returns. It must not be empty either; ChoosePrinterRoute checks that.
    for (const std::string& a : PrinterSettings.Command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the child's end held by the child alone, its death makes later writes fail.
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        return ErrAccessDenied;
    }
    *fd = ends[0];
    *pid = int(child);
    return 0;
}

}  // namespace

// Reduces a DOS path to its bare name in capitals: "c:\lpt1.txt" gives "LPT1". Anything but a
// printer gives "".
std::string PrinterDevice(const std::string& dosName)
{
    size_t cut = dosName.find_last_of("\\/:");
    std::string base = cut == std::string::npos ? dosName : dosName.substr(cut + 1);
    // "LPT1:" names the device too
    if (base.empty() && cut != std::string::npos && dosName[cut] == ':') {
        std::string before = dosName.substr(0, cut);
        size_t c2 = before.find_last_of("\\/:");
        base = c2 == std::string::npos ? before : before.substr(c2 + 1);
    }
    base = base.substr(0, base.find('.'));
    for (char& c : base)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    if (base == "PRN" || base == "LPT1" || base == "LPT2" || base == "LPT3") return base;
    return "";
}

// A file set in the options comes first, then the printer program if it can be run, then a text
// file named after the device. fileDirectory is called only in that last case.
PrinterRoute ChoosePrinterRoute(const std::string& device, std::string (*fileDirectory)())
{
    PrinterRoute route;
    if (!Host.PrinterFile.empty()) {
        route.File = Host.PrinterFile[0] == '/' ? Host.PrinterFile : HostStartDirectory() + "/" + Host.PrinterFile;
        return route;
    }
    const bool hostPrinter = HostHasWindow() || PrinterSettings.PipeWithoutWindow;
    if (hostPrinter && !PrinterSettings.Command.empty() && OnPath(PrinterSettings.Command[0])) {
        route.Pipe = true;
        return route;
    }
    route.File = fileDirectory() + "/" + device + ".txt";
    return route;
}

uint16_t OpenPrinter(const std::string& device, std::string (*fileDirectory)(), int* fd, int* pid, bool* socket)
{
    PrinterRoute route = ChoosePrinterRoute(device, fileDirectory);
    *pid = -1;
    *socket = route.Pipe;
    if (route.Pipe) return SpawnPrinter(fd, pid);
    *fd = open(route.File.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    // A missing directory is reported as a bad path, every other failure as denied access.
    if (*fd < 0) return errno == ENOENT || errno == ENOTDIR ? ErrPathNotFound : ErrAccessDenied;
    return 0;
}

// A pid of -1 means the output went to a file and there is nothing to wait for. The descriptor
// should be closed before this call, since a program that reads to the end of its input would
// otherwise not finish.
bool FinishPrinter(int pid)
{
    if (pid < 0) return true;
    int status = 0;
    while (waitpid(pid_t(pid), &status, 0) < 0)
        if (errno != EINTR) return false;
    // A program ended by a signal counts as failed, as does a nonzero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ResetPrinter()
{
    PrinterSettings = PrinterSettingsType{};
}
