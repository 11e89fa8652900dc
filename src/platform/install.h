// Where the reader finds its sample issue when no --issue is given: beside the program in
// the build tree, or where `cmake --install` and the package put it.
#pragma once

#include <string>
#include <vector>

// The name of the programs' folder under share/ (and under the user's data directory).
constexpr char InstallName[] = "reader";

// The first of PROGRAMDIR/issue and PROGRAMDIR/../share/reader/issue that holds 20.cpz,
// where PROGRAMDIR is the directory of the running program (found through /proc/self/exe,
// so a program started through PATH or a symbolic link finds its own); "" when neither does.
std::string InstalledIssueDir();

// The sample issues that come with the program, by their folders' names.
constexpr const char* SampleIssueNames[] = {"issue", "issue21"};
// Each sample issue's folder found as InstalledIssueDir finds the first one.
std::vector<std::string> SampleIssueDirs();

// Whether a host path lies in an issue installed with the program: a folder of PROGRAMDIR/
// ../share/reader (resolved) that holds an archive (*.cpz), such as the sample issues, or
// such an archive itself. The reader never writes there, whoever runs it, root included:
// the files belong to the package, and every user reads the same issues.
bool InInstalledIssue(const std::string& hostPath);
