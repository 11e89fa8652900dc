/*
 * Builds the shelf by opening each issue just long enough to copy a few facts from it, numbering
 * the entries as they are kept; sorting later relies on those numbers.
 */
#include "store/shelf.h"

#include <algorithm>
#include <memory>

#include "platform/dos.h"
#include "store/issue.h"
#include "store/issuedata.h"
#include "store/messages.h"


bool ReadShelfEntry(const IssuePlace& place, ShelfEntry& entry, IssueError& error)
{
    const std::string root = DosRoot();
    // Both outcomes below must run on to the second SetDosRoot; a return in between would leave
    // the root at this issue's directory.
    SetDosRoot(place.HostDir);
    std::unique_ptr<Issue> issue = OpenIssue("", error, place.Archive);
    if (issue) {
        entry.Place = place;
        entry.Code = issue->Code;
        entry.Title = GetMessage(*issue, IssueTitleMessage);
        const int16_t left = ReadPageLeft(*issue);
        entry.PageLeft = left == NoPageLeft ? int16_t(-1) : left;
        entry.HasNotes = IssueHasNotes(*issue);
    } else {
        error.File = place.HostDir + "/" + error.File;
    }
    SetDosRoot(root);
    return issue != nullptr;
}

std::vector<ShelfEntry> ReadShelf(const std::vector<IssuePlace>& places, std::vector<std::string>& problems)
{
    std::vector<ShelfEntry> shelf;
    for (const IssuePlace& place : places) {
        ShelfEntry entry;
        IssueError error;
        if (!ReadShelfEntry(place, entry, error)) {
            problems.push_back(error.Text());
            continue;
        }
        // Counts kept entries only: if the second of three places fails, the third gets 1.
        entry.Added = int(shelf.size());
        shelf.push_back(entry);
    }
    return shelf;
}

void SortShelf(std::vector<ShelfEntry>& shelf, bool byCode)
{
    std::stable_sort(shelf.begin(), shelf.end(), [byCode](const ShelfEntry& a, const ShelfEntry& b) {
        // Compares bytes, so "B" sorts before "a"; equal codes fall through to Added.
        if (byCode && a.Code != b.Code) return a.Code < b.Code;
        return a.Added < b.Added;
    });
}
