// Reading an issue with the reader's own code: its directory, its sections and what a
// run-time error on the way leaves (cpz.h). The commands of main, dump, json and html all
// read through here.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "cpz.h"
#include "platform/dos.h"
#include "store/issue.h"

namespace {

// The issue a command reads, owned here for the whole run of cpz.
std::unique_ptr<Issue> Opened;

bool Tell(const IssueError& error)
{
    std::fprintf(stderr, "cpz: %s\n", error.Text().c_str());
    return false;
}

} // namespace

bool ShowIssueOf(const std::string& dir, DirectoryRawWords* raw, uint32_t* archiveSize)
{
    SetDosRoot(dir);
    IssueError error;
    std::unique_ptr<Issue> issue = ReadIssueDirectory("", error, raw, archiveSize);
    if (!issue) {
        error.File = dir + "/" + error.File;
        return Tell(error);
    }
    SetCurrentIssue(issue.get());
    Opened = std::move(issue);
    return true;
}

bool LoadForTool(int16_t section, int16_t page)
{
    Issue& issue = CurrentIssue();
    issue.Sections.LoadedSection = -1;
    IssueError error;
    if (section == 0) error = LoadMessageCatalogue(issue);
    else LoadPage(issue, page, error);
    if (!error.Failed()) return true;
    Tell(error);
    // A chunk the reader stops on ends cpz as it ends the reader: with its run-time error.
    if (error.Fault == IssueFault::Damaged) RunTimeError(error.Number, error.Place);
    return false;
}

// The reader's loading code ends the program on a run-time error; cpz says where.
void ToolExitHandler()
{
    if (ErrorAddress() == 0) return;
    std::fprintf(stderr, "cpz: the reader stops on this issue with run-time error %d at %04X:%04X\n", ExitCode(),
                 ErrorAddress() >> 16, ErrorAddress() & 0xFFFF);
    ClearErrorAddress();
}
