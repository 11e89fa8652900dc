#include "store/currentissue.h"

namespace {

Issue* Shown = nullptr;
// What CurrentIssue gives before an issue is shown: no pages, no messages.
Issue NoIssue;

}  // namespace

Issue& CurrentIssue()
{
    return Shown ? *Shown : NoIssue;
}

void SetCurrentIssue(Issue* issue)
{
    Shown = issue;
}
