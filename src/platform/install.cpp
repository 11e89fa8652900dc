#include "platform/install.h"

#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/issuename.h"

namespace {

bool HoldsArchive(const std::string& dir)
{
    struct stat st;
    return stat((dir + "/" + IssueArchiveName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ProgramDirectory()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    const std::string path(self, size_t(n));
    return path.substr(0, path.find_last_of('/'));
}

std::string InstalledIssue(const std::string& programDir)
{
    return programDir + "/../share/" + InstallName + "/issue";
}

std::string Resolved(const std::string& path)
{
    std::error_code ec;
    const std::string r = std::filesystem::weakly_canonical(path, ec).string();
    return ec ? path : r;
}

}  // namespace

std::string InstalledIssueDir()
{
    const std::string dir = ProgramDirectory();
    if (dir.empty()) return "";
    for (const std::string& candidate : {dir + "/issue", InstalledIssue(dir)})
        if (HoldsArchive(candidate)) return candidate;
    return "";
}

bool InInstalledIssue(const std::string& hostPath)
{
    static const std::string installed = [] {
        const std::string dir = ProgramDirectory();
        return !dir.empty() && HoldsArchive(InstalledIssue(dir)) ? Resolved(InstalledIssue(dir)) : std::string();
    }();
    if (installed.empty()) return false;
    const std::string path = Resolved(hostPath);
    return path == installed || path.rfind(installed + "/", 0) == 0;
}
