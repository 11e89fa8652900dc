/*
 * Moves the reader by changing the navigation record that NavigationToWrite() hands out, which
 * holds the current page, link history, jump cursor and bookmark. Page numbers are stored as
 * given, so callers keep them in range.
 */
#include "shell/navigator.h"

#include "base/navigation.h"
#include "base/state.h"
#include "store/directory.h"
#include "store/issue.h"
#include "toolkit/widgets.h"

void GoToPage(int16_t page)
{
    NavigationToWrite().CurrentPage = page;
}

void NextPage()
{
    NavigationToWrite().CurrentPage++;
}

void PreviousPage()
{
    NavigationToWrite().CurrentPage--;
}

void FollowLinkTo(int16_t target, bool remembered)
{
    NavigationRecord& n = NavigationToWrite();
    // Depth 1 means empty. From page 5, History[1] becomes 5 and the depth 2; BackAlongHistory
    // then lowers it to 1 and reads page 5 back.
    if (remembered) {
        n.History[n.HistoryDepth] = n.CurrentPage;
        if (n.HistoryDepth < HistorySlots)
            n.HistoryDepth++;
    }
    n.CurrentPage = target;
}

bool BackAlongHistory()
{
    NavigationRecord& n = NavigationToWrite();
    if (n.HistoryDepth <= 1)
        return false;
    n.HistoryDepth--;
    n.CurrentPage = n.History[n.HistoryDepth];
    return true;
}

void NextJump()
{
    NavigationRecord& n = NavigationToWrite();
    n.JumpCursor++;
    if (n.JumpCursor > CurrentIssue().Directory.JumpCount)
        n.JumpCursor = 1;
    n.CurrentPage = CurrentIssue().Directory.JumpList[n.JumpCursor];
}

void SetBookmark(int16_t page)
{
    // The bookmark is stored only when FlashBookmark returns true.
    if (FlashBookmark(CurrentPage, page))
        NavigationToWrite().Bookmark = page;
}

void RestoreBookmark(int16_t page)
{
    NavigationToWrite().Bookmark = page;
}

void ClearHistory()
{
    NavigationToWrite().HistoryDepth = 1;
}
