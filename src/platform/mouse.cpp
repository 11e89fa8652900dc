// The mouse driver of the virtual PC over the host pointer.
#include "platform/mouse.h"

#include "platform/idle.h"
#include "platform/video.h"

#include <algorithm>

bool MouseInstalled = true;

namespace {

int PointerX = 320, PointerY = 100;   // framebuffer pixels, as the host last gave them
uint16_t HeldButtons = 0;             // buttons down now
uint16_t LatchedPresses = 0;          // presses no poll has seen yet
int MinX = 0, MaxX = 639, MinY = 0, MaxY = 199;

void SetRange(int& lo, int& hi, uint16_t a, uint16_t b)
{
    lo = std::min<int>(a, b);
    hi = std::max<int>(a, b);
}

}  // namespace

uint16_t MouseReset(uint16_t* count)
{
    if (!MouseInstalled) {
        *count = 0;
        return 0;
    }
    *count = 2;
    MinX = 0;
    MaxX = Video.Width - 1;
    MinY = 0;
    MaxY = Video.Height - 1;
    PointerX = Video.Width / 2;
    PointerY = Video.Height / 2;
    return 0xFFFF;
}

MouseRegisters MousePoll()
{
    HostPoll();
    if (!MouseInstalled) return {0, 0, 0};
    MouseRegisters r;
    // A press is reported even when it was released again before this poll.
    r.Buttons = HeldButtons | LatchedPresses;
    LatchedPresses = 0;
    r.X = uint16_t(std::clamp(PointerX, MinX, MaxX));
    r.Y = uint16_t(std::clamp(PointerY, MinY, MaxY));
    return r;
}

void MouseSetPosition(uint16_t x, uint16_t y)
{
    // The driver's position only: the host pointer is not moved under the user's hand.
    PointerX = x;
    PointerY = y;
}

void MouseSetHorizontalRange(uint16_t min, uint16_t max) { SetRange(MinX, MaxX, min, max); }
void MouseSetVerticalRange(uint16_t min, uint16_t max) { SetRange(MinY, MaxY, min, max); }

void HostMouseMove(int x, int y)
{
    PointerX = x;
    PointerY = y;
}

void HostMouseButtons(uint16_t buttons)
{
    LatchedPresses |= buttons & ~HeldButtons;
    HeldButtons = buttons;
}

void HostMouseButton(uint16_t button, bool down)
{
    HostMouseButtons(down ? uint16_t(HeldButtons | button) : uint16_t(HeldButtons & ~button));
}

void HostMouseClick(int x, int y, uint16_t buttons)
{
    HostMouseMove(x, y);
    LatchedPresses |= buttons;
}

bool MouseClickPending() { return LatchedPresses != 0; }
void DropMouseClick() { LatchedPresses = 0; }

void ResetMouse()
{
    MouseInstalled = true;
    PointerX = 320;
    PointerY = 100;
    HeldButtons = LatchedPresses = 0;
    MinX = 0;
    MaxX = 639;
    MinY = 0;
    MaxY = 199;
}
