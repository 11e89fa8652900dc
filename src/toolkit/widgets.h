// The widgets of the user interface: bevelled frames, buttons (captions, title bars, key
// caps), boxes, the message box, the number input, the key bar, the page header bar, the
// list menu, the font dialog and the highlight of selectable hot spots.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/drawntext.h"

// Message number of the key bar on screen (0: none, drawn again next time).
extern int16_t KeyBarShown;
// Mouse zones of the key bar, 1..16: [1] 0, [2] right edge of the toggle button,
// [k] right edge of key button k - 3, unused entries MaxX.
extern int16_t KeyZones[17];
// The fonts the font dialog offers, in row order.
extern const int16_t FontChoices[8];

// type bit 0: engraved inner rectangle, bit 1: double bevel, bit 2: black outline.
void Frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t light, int16_t dark, int16_t type);
void Box(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// hAlign 0: x is the left edge (right <> 0 fixes the right edge), 2: x is the right edge;
// vAlign 0: y is the top, 2: y is the bottom. Leaves ElementX/ElementY beside it.
void Button(std::string_view text, int16_t x, int16_t y, int16_t right, int16_t light, int16_t dark,
            int16_t captionColour, int16_t font, int16_t hAlign, int16_t vAlign);
void MenuColours();
// A bar across the top of the screen; returns the character of the key pressed (0 for an
// extended key).
uint8_t MessageBox(std::string_view text);
// The message box's bar alone, without waiting.
void DrawMessageBox(std::string_view text);
// Up to `most` digits at the pen; first is 'P' (start empty) or the first digit typed. A number
// past 32767 gives 32767.
int16_t NumberInput(uint8_t first, int most);
void KeyBar(int16_t bar);
// The bar at the top for a page: its number, the bookmark sign, its title; the key bar.
void HeaderBar(int16_t page, std::string_view title);
// The flash of a bookmark put on a page (NoBookmark: taken away) and the header's page number
// and sign; false, drawing nothing, for a page that cannot be bookmarked.
bool FlashBookmark(int16_t shownPage, int16_t page);
// Picks the mark for the selected item from what lies under it: call before its first toggle.
void ChooseLinkMarkColour(const ItemSelection& selection);
// Draws or takes away (in exclusive or) the mark of the selected item, if there is one.
void ToggleLinkHighlight(const ItemSelection& selection);
// The links drawn since the link rows were started become the items of a selection of the
// kind, the wanted one highlighted (the first when there is no such item).
ItemSelection StartLinkSelection(int16_t wanted, int16_t kind);
// A menu of the messages first .. last and the font dialog, drawn over the page: their
// lines are the items.
ItemSelection ListMenu(int16_t first, int16_t last);
ItemSelection FontDialog();
// Frames of a box around the text from left to right: the first FrameClearance pixels
// outside the text (justified lines end one pixel past their column), each further one
// FrameStep pixels further out, all on the same top and bottom rows, so that no frame
// line runs through the letters of the box or of the lines next to it.
constexpr int16_t FrameClearance = 3, FrameStep = 2;
void NestedFrame(int16_t count, int16_t left, int16_t top, int16_t right, int16_t bottom);

// Tests: KeyBarShown 0, KeyZones cleared.
void ResetWidgets();
