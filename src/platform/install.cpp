/*
 * Finds the sample issues from the running program's own directory and tells whether a path lies
 * in an installed issue. The searches try the folder beside the program before the one under
 * share, and accept a folder only when it holds the archive as a regular file. The membership test
 * resolves symbolic links on both sides before comparing, so two spellings of one path agree.
 * Without a program directory the searches find nothing and the test is false.
 */
#include "platform/install.h"

#include <cctype>
#include <climits>
#include <dirent.h>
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

bool IsArchiveName(const std::string& path)
{
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = char(std::tolower(static_cast<unsigned char>(c)));
    return end == ".cpz";
}

// A directory with an issue archive of any name in it.
bool HoldsAnyArchive(const std::string& dir)
{
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        struct stat st;
        const std::string path = dir + "/" + e->d_name;
        if (IsArchiveName(path) && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) found = true;
    }
    closedir(d);
    return found;
}

std::string ProgramDirectory()
{
    char self[PATH_MAX];
    // readlink adds no terminator and returns the length, so the string is built from n;
    // /usr/bin/reader gives /usr/bin.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    const std::string path(self, size_t(n));
    return path.substr(0, path.find_last_of('/'));
}

std::string InstalledIssue(const std::string& programDir, const char* name = SampleIssueNames[0])
{
    return programDir + "/../share/" + InstallName + "/" + name;
}

std::string Resolved(const std::string& path)
{
    std::error_code ec;
    // The weak form accepts a path whose last parts do not exist yet, such as a file about to be
    // created.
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

std::vector<std::string> SampleIssueDirs()
{
    std::vector<std::string> dirs;
    const std::string dir = ProgramDirectory();
    if (dir.empty()) return dirs;
    for (const char* name : SampleIssueNames)
        for (const std::string& candidate : {dir + "/" + name, InstalledIssue(dir, name)})
            if (HoldsArchive(candidate)) {
                dirs.push_back(candidate);
                // The first folder found wins, so each name is listed at most once.
                break;
            }
    return dirs;
}

bool InInstalledIssue(const std::string& hostPath)
{
    // The install's share/reader folder, when the program runs from an installation.
    static const std::string installedShare = [] {
        const std::string dir = ProgramDirectory();
        if (dir.empty() || !HoldsArchive(InstalledIssue(dir))) return std::string();
        return Resolved(dir + "/../share/" + InstallName);
    }();
    if (installedShare.empty()) return false;
    const std::string path = Resolved(hostPath);
    // The added slash keeps a sibling such as share/reader2 from matching.
    if (path.rfind(installedShare + "/", 0) != 0) return false;
    const size_t start = installedShare.size() + 1;
    // The first component below the share folder: issue/a/b gives issue. With no further slash the
    // count is huge and substr takes the rest.
    const std::string top = installedShare + "/" + path.substr(start, path.find('/', start) - start);
    return IsArchiveName(top) || HoldsAnyArchive(top);
}
