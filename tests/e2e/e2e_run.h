// Headless runs of the reader for the end-to-end tests. Every run gets a private copy of
// the built test issue (tests/issue, whose pages each show one page code), or of the sample
// issue for what a reader meets in it: the reader writes its settings and notes into the issue
// directory when it ends, and runs in parallel must not see each other's bookmark.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos.h"

namespace e2e {

namespace fs = std::filesystem;

struct ReaderRun {
    int ExitCode = -1;
    fs::path Dir;     // the working directory, where the script's evidence goes
    fs::path Issue;   // the run's own copy of the issue
};

// A fresh working directory named after the run (and the test process, so that builds
// side by side never share one), holding a copy of the built issue: the test issue, or
// "issue", the sample.
inline ReaderRun PrepareRun(const std::string& name, const std::string& issue = "testissue")
{
    ReaderRun r;
    r.Dir = fs::temp_directory_path() / ("reader_e2e_" + name + "_" + std::to_string(getpid()));
    r.Issue = r.Dir / "issue";
    fs::remove_all(r.Dir);
    fs::create_directories(r.Issue);
    for (const auto& entry : fs::directory_iterator(fs::path(BUILD_DIR) / issue)) {
        const std::string file = entry.path().filename().string();
        // Settings and notes left by a person reading the built issue are not part of it.
        if (file.size() >= 4 && (file.substr(file.size() - 4) == ".cfg" || file.substr(file.size() - 4) == ".pag"))
            continue;
        if (file.rfind("n20", 0) == 0)
            continue;
        fs::copy(entry.path(), r.Issue / file, fs::copy_options::recursive);
    }
    return r;
}

// Runs tests/e2e/scripts/SCRIPT.txt over the run's issue copy; `launcher` goes before the
// reader's path (environment settings, or a program that runs it as another user).
inline void RunPrepared(ReaderRun& r, const std::string& script, const std::string& options = "",
                        const std::string& launcher = "")
{
    const std::string cmd = "cd '" + r.Dir.string() + "' && " + launcher + " '" + BUILD_DIR + "/reader' --headless --script='" +
                            SOURCE_DIR + "/tests/e2e/scripts/" + script + ".txt' --issue='" + r.Issue.string() +
                            "' " + options + " >out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline ReaderRun RunScript(const std::string& script, const std::string& options = "",
                           const std::string& issue = "testissue")
{
    ReaderRun r = PrepareRun(script, issue);
    RunPrepared(r, script, options);
    return r;
}

inline std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The value of a field of a flat JSON object, as its text ("?" when it is missing).
inline std::string JsonField(const fs::path& file, const std::string& key)
{
    const std::string json = Slurp(file);
    size_t at = json.find("\"" + key + "\":");
    if (at == std::string::npos)
        return "?";
    at += key.size() + 3;
    return json.substr(at, json.find_first_of(",}", at) - at);
}

// Where the reader keeps the data of the issue at `issue` when it cannot keep them beside
// it: its folder under the data root (XDG_DATA_HOME/reader), named by IssueDataFolderOf.
inline fs::path IssueDataFolder(const fs::path& dataRoot, const std::string& code, const fs::path& issue)
{
    std::string dos = IssueDataFolderOf(code, issue.string());   // "U:\\ID\\"
    return dataRoot / dos.substr(3, dos.size() - 4);
}

}  // namespace e2e
