// Page items: moving the highlight over a link list or an item grid, following links
// with the link history and the font links, the mouse clicks on items, and the
// explanatory notes of grid items.
#pragma once

#include <cstdint>

#include "toolkit/drawntext.h"

// Fonts chosen by links beyond LastPage: k = target - LastPage, 1..8; 9..16 on
// screens of 200 lines.
extern const int16_t FontLinkTable[17];

bool IsLinkList(int16_t kind);   // kinds 1..7 and 9..20 (GridKind: toolkit/drawntext.h)

void NextItem();
void PreviousItem();
// key: '\t' for Tab, or the scan code of Left or Right.
void GridMove(uint8_t key);
void MoveSelectionTo(int16_t item);
void FollowLink(int16_t item);
void ListClick();
void GridClick();
void ShowItemNote(int16_t item);
void ShowNotePopup(int16_t first, int16_t last);

// The selection step that GridMove makes, without drawing.
int16_t GridTarget(int16_t selected, uint8_t key);
