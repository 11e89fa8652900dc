// The mouse driver (interrupt 0x33), functions 0, 3, 4, 7 and 8, over the host pointer
// in framebuffer pixels.
#pragma once

#include <cstdint>

struct MouseRegisters {
    uint16_t Buttons;  // bit 0 left, bit 1 right
    uint16_t X, Y;
};

// Function 0: reset. Returns 0xFFFF when a driver is present (0 otherwise); buttons in *count.
uint16_t MouseReset(uint16_t* count);
// Function 3: position and buttons. Costs an idle poll but hands over no script input.
MouseRegisters MousePoll();
// Function 4: place the pointer.
void MouseSetPosition(uint16_t x, uint16_t y);
// Functions 7 and 8: the ranges the driver keeps the pointer in.
void MouseSetHorizontalRange(uint16_t min, uint16_t max);
void MouseSetVerticalRange(uint16_t min, uint16_t max);

// Host side: the pointer moved or a button changed (window events and script input).
void HostMouseMove(int x, int y);
void HostMouseButtons(uint16_t buttons);
// One button (1 left, 2 right) went down or up; the others keep their state.
void HostMouseButton(uint16_t button, bool down);
// A click from a script: the press is seen by exactly one poll, the release after it.
void HostMouseClick(int x, int y, uint16_t buttons);
// A press the driver has not yet reported to a poll (a click, or a quick press and
// release between two polls of a person's hand).
bool MouseClickPending();
// The script's click that no poll took is forgotten (a screen that reads only keys).
void DropMouseClick();
// Whether the virtual PC has a mouse (on by default).
extern bool MouseInstalled;
// Tests: a mouse at (320, 100), no buttons, the ranges of a 640 x 200 screen.
void ResetMouse();
