// What the screen shows: the page drawn last with what its drawing returned, the items a
// menu drawn over it put in place of its own, and the search hit that pages mark. The
// main loop, the commands and the page items read and move them; nothing here waits or
// reads a key.
#pragma once

#include <cstdint>

#include "layout/drawnpage.h"
#include "store/sections.h"

// Draws a page and keeps what it drew (ShownPage) for the input that follows.
void ShowPage(int16_t page);
const DrawnPage& ShownPage();
// The items on the screen: the shown page's, or those of the menu drawn over it. The page
// items' moves and the menus write them.
ItemSelection& ShownItems();
// The last hit of the text search (the search command writes it); the page it stands on
// marks it while its section stays in memory.
SearchHit& LastSearchHit();

// Tests: what the screen shows, set without drawing it.
void SetShownPage(const DrawnPage& drawn);
