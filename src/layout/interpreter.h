// The page stream interpreter: draws one page of the loaded section from its bytes,
// lines and columns, headings, conditions, palette codes, and hands the placement codes
// over to layout/placement. Writes the layout state that the page engine, the widgets and
// the renderer share (base/state.h).
#pragma once

#include <cstdint>
#include <string>

#include "base/state.h"
#include "layout/drawnpage.h"
#include "layout/pagecursor.h"
#include "store/pagetokens.h"

struct PageLayoutRecord;

// Draws a page with its bars by its layout record and returns what it drew; the search hit
// is marked where it stands on the page.
DrawnPage DrawPage(int16_t page, const PageLayoutRecord& layout, const SearchHit& hit = {});
void InterpretPage(int16_t page, uint16_t columnWidth, int16_t columns, const SearchHit& hit = {});
// Asked between two codes of a page: whether the reader leaves the page being drawn (a key
// is waiting that turns it), so that it is abandoned. The shell installs it; without it
// (the tools) every page is drawn whole.
extern bool (*PageAbandonHook)(int16_t page);
void StandardPalette();
// Whether condition c of code 29 holds on this screen (6: the enlarged view is on).
bool ConditionHolds(int16_t c);
void MarkSearchHit(uint16_t p);

// Tests: the layout state back to its initial values.
void ResetLayout();
