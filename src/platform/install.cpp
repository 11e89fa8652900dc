/*
 * Locates the sample issue by trying two directories relative to the running executable and
 * accepting the first with a regular 20.cpz file; readlink writes no terminating zero, so its
 * result bounds the path.
 */
#include "platform/install.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool HoldsArchive(const std::string& dir)
{
    struct stat st;
    return stat((dir + "/20.cpz").c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string InstalledIssueDir()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    const std::string path(self, size_t(n));
    const std::string dir = path.substr(0, path.find_last_of('/'));
    for (const std::string& candidate : {dir + "/issue", dir + "/../share/" + InstallName + "/issue"})
        if (HoldsArchive(candidate)) return candidate;
    return "";
}
