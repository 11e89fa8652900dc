// The text search: F2 asks for a string and looks for it from the start of the section on
// screen, Shift+F2 looks again from just after the last hit. The search runs through the
// stored section texts one section after another and wraps from the last to the first;
// the shell goes to the page of the hit and the page interpreter highlights it.
#pragma once

#include <cstdint>
#include <string>

#include "store/sections.h"

constexpr int SearchTextMax = 80;

// again false: ask for the string (F2); true: use SearchText (Shift+F2), from just after
// the last hit. Returns the page the reader goes to from fromPage (the hit's, the page a
// key stopped the search on, or fromPage itself), and leaves the hit in `hit` (Length 0
// when there is none).
int16_t TextSearch(bool again, int16_t fromPage, SearchHit& hit);

// Marks the first hit of the string on a page, as a search that went there would: loads
// the page's section and leaves the hit in `hit`, and the string in SearchText for
// Shift+F2. False, with no hit (Length 0), when the page holds none.
bool MarkHitOnPage(const std::string& text, int16_t page, SearchHit& hit);

// The first hit of the string after position `from` of the loaded section, up to the end
// of its text (a decoded C9h or the end of the buffer); both are compared in the form
// FoldForSearch gives (store/fold.h: case and accents ignored, a fixed-width blank counts
// as a space), and soft hyphens in the text are skipped. 0 when there is none.
uint16_t FindInSection(const std::string& text, uint16_t from);
// The page of the loaded section that holds a position; false beyond its last page.
bool PageOfPosition(uint16_t pos, int16_t* page);
