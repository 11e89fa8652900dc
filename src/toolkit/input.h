// Keyboard and mouse input of the reader: the software mouse cursor, the mouse polls,
// the key reads and peeks, and the hit tests of the key bar and the page items.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/drawntext.h"

enum class CursorStates { Hidden, Shown, Reset };

extern bool MousePresent;
extern uint16_t MouseButtons, MouseX, MouseY;
extern uint16_t CursorX, CursorY;
extern CursorStates CursorState;
extern int16_t CursorShape;

constexpr int CursorShapeCount = 23;
// Each shape: ten black rows, then ten light rows; bit 7 is the outer column.
extern const uint8_t CursorShapes[CursorShapeCount][2][10];
// The pixels under the cursor, as an image of up to 16 x 16 pixels (four planes).
constexpr int CursorBackgroundSize = 4 + 16 * 4 * 2;
extern uint8_t CursorBackground[CursorBackgroundSize];

// Start-up: resets the driver; true (and MousePresent) when a mouse answered.
bool StartMouse();
void HideCursor();
void ShowCursor();
// Around one drawing: the cursor is taken away, and put back only if it was shown (a
// drawing made while it is hidden or not yet shown leaves it so).
bool HideForDrawing();
void ShowAfterDrawing(bool shown);
void PollMouse();
void ParkMouse();
void ReinitMouse();
void MoveCursor();
void ClampPointer();
void DrawCursor(uint16_t x, uint16_t y, bool restoreOld);

// The key-bar zone under the pointer (0 .. 14), or -1 on an edge or beyond the zones.
int16_t KeyBarZone();
enum class HitModes { List, Grid };
// The item under the pointer (items[0] is item 1): sets item and tells whether the pointer
// is on it.
bool HitTest(HitModes mode, const std::vector<DrawnLink>& items, int16_t& item);
// The same for framebuffer pixel (x, y).
bool HitTestAt(HitModes mode, const std::vector<DrawnLink>& items, int x, int y, int16_t& item);

// Keyboard.
uint8_t ReadKeyByte();     // without echo, waiting; extended keys: 0, then the scan code
uint8_t WaitKey();         // empty the buffer, then read; an extended key gives 0
void FlushKeys();          // read every waiting key
uint8_t PeekKeyChar();     // character of the waiting key (0 when none), left in the buffer
uint8_t PeekKeyScan();     // its scan code

// Tests: back to the state after start (no mouse, cursor reset, shape 0).
void ResetInput();
