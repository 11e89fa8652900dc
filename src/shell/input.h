// Keyboard and mouse input of the reader: the software mouse cursor, the mouse polls,
// the key reads and peeks, and the hit tests of the key bar and the page items.
#pragma once

#include <cstdint>

enum class CursorStates { Hidden, Shown, Reset };

extern bool MousePresent;
extern uint16_t MouseButtons, MouseX, MouseY;
extern uint16_t CursorX, CursorY;
extern CursorStates CursorState;
extern int16_t CursorShape;

void HideCursor();
void ShowCursor();
void PollMouse();
void ParkMouse();
void ReinitMouse();
