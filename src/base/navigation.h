// The navigation record behind the read-only names of base/state.h (CurrentPage, History,
// HistoryDepth, Bookmark, JumpCursor). Only the navigator (shell/navigator.cpp) includes
// this in the program (scripts/check-layers.sh keeps it so); tests set positions with it.
#pragma once

#include <cstdint>

struct NavigationRecord {
    int16_t CurrentPage = -1;
    int16_t History[65] = {};
    int16_t HistoryDepth = 1;
    int16_t Bookmark = -100;   // NoBookmark
    int16_t JumpCursor = 0;
};

NavigationRecord& NavigationToWrite();
