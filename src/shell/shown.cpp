/*
 * Keeps one drawn page and one search hit for the shell; drawing a page passes the hit in and
 * replaces the page, selection included.
 */
#include "shell/shown.h"

#include "layout/interpreter.h"
#include "store/directory.h"
#include "store/issue.h"

namespace {
DrawnPage Shown;
SearchHit Hit;
}

const DrawnPage& ShownPage()
{
    return Shown;
}

void SetShownPage(const DrawnPage& drawn)
{
    Shown = drawn;
}

ItemSelection& ShownItems()
{
    return Shown.Selection;
}

SearchHit& LastSearchHit()
{
    return Hit;
}

void ShowPage(int16_t page)
{
    Shown = DrawPage(page, CurrentIssue().Directory.PageLayout[LayoutForPage(page)], Hit);
}
