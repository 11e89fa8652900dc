// What drawing one page leaves for the rest of the reader: its links, the items a reader
// can select on it, its text columns and every word with where it stands. Input (clicks,
// selection), the enlarged view, the exports and a text layer over the screen read this
// record instead of the layout state.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/drawntext.h"

// A text column of the page: the box its lines are laid in.
struct PageColumn {
    int16_t Number = 1;   // 1 .. the page's columns
    int16_t X = 0, Y = 0, Width = 0, Height = 0;
};

struct DrawnPage {
    int16_t Page = 0;
    bool Interrupted = false;   // a waiting key left it before its end
    bool Zoomable = false;      // the enlarged view can show it
    // Its selectable items: the kind (a link list 1..7, 9..20, the item grid 8, none 0), the
    // list's or grid's hot spots and the one highlighted when it was drawn.
    ItemSelection Selection;
    std::vector<DrawnLink> Links;     // every link drawn in its text, in drawing order
    std::vector<PageColumn> Columns;
    std::vector<DrawnWord> Words;     // in drawing order
};
