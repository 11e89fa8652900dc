// The navigator: the one owner of where the reader is (the current page, the link history,
// the jump list's cursor and the bookmark, read by everyone in base/state.h). Every move
// of the reader is one of these calls; the parts below the shell return the page they
// found (a search hit, a link's target) and the shell moves there.
#pragma once

#include <cstdint>

void GoToPage(int16_t page);
void NextPage();
void PreviousPage();
// A link followed to its target; the page left is kept in the link history when asked.
void FollowLinkTo(int16_t target, bool remembered);
// From the history page back to the page its last link was followed from; false when the
// history is empty.
bool BackAlongHistory();
// The jump list's next entry (after the last, the first) becomes the current page.
void NextJump();
// The bookmark on a page (NoBookmark: taken away), shown with its flash; a page that
// cannot be bookmarked changes nothing.
void SetBookmark(int16_t page);
// The bookmark read from the reader's files, without a flash.
void RestoreBookmark(int16_t page);
// The link history emptied, as at start.
void ClearHistory();
