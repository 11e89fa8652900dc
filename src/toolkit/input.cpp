/*
 * Keeps a mouse cursor drawn by software on the graphics screen and gives the rest of the program
 * its mouse, hit-test and keyboard input. Driver readings go into the shared pointer position, are
 * clamped to the screen, and lead to a redraw only while the cursor is shown. The pixels under the
 * cursor are saved before it is drawn and put back before it moves or hides, so drawing elsewhere
 * has to be bracketed by hiding and showing it. The key functions work separately from this state.
 */
#include "toolkit/input.h"

#include "base/state.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "toolkit/graph.h"
#include "toolkit/richtext.h"
#include "toolkit/screen.h"
#include "toolkit/widgets.h"

bool MousePresent = false;
uint16_t MouseButtons = 0, MouseX = 0, MouseY = 0;
// Where CursorBackground was taken while the cursor is shown; MouseX and MouseY may already hold a
// newer reading.
uint16_t CursorX = 0, CursorY = 0;
// Reset means nothing saved is valid for the screen. ShowCursor acts only from Hidden, so after
// Reset a HideCursor call must come first.
CursorStates CursorState = CursorStates::Reset;
int16_t CursorShape = 0;
// The saved area is 9 x 10 pixels: on 16-colour modes two header words plus 10 rows of 4 planes of
// 2 bytes, 84 bytes in all.
uint8_t CursorBackground[CursorBackgroundSize];

// For each shape, ten rows of black pixels, then ten rows of light ones. Bit 7 is the leftmost
// column and 0x08 the centre; DrawCursor mirrors each row about that centre.
const uint8_t CursorShapes[CursorShapeCount][2][10] = {
    {{0x38, 0x20, 0x20, 0x20, 0x20, 0xE0, 0x40, 0x20, 0x10, 0x08}, {0x00, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x3E, 0x1C, 0x08, 0x00}},
    {{0x08, 0x10, 0x20, 0x40, 0xE0, 0x20, 0x20, 0x20, 0x20, 0x38}, {0x00, 0x08, 0x1C, 0x3E, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x00}},
    {{0x78, 0xF8, 0xC0, 0xB0, 0x88, 0x88, 0x80, 0x58, 0x40, 0x38}, {0x00, 0x00, 0x38, 0x48, 0x70, 0x70, 0x78, 0x20, 0x38, 0x00}},
    {{0x90, 0x68, 0x60, 0x98, 0x50, 0x98, 0x60, 0x68, 0x90, 0x00}, {0x68, 0x90, 0x98, 0x60, 0xA8, 0x60, 0x98, 0x90, 0x68, 0x00}},
    {{0x70, 0x88, 0xA8, 0x88, 0x70, 0x88, 0xA8, 0x88, 0x70, 0x00}, {0x00, 0x70, 0x50, 0x70, 0x08, 0x70, 0x50, 0x70, 0x00, 0x00}},
    {{0x60, 0xB0, 0xC8, 0x58, 0x28, 0x28, 0x58, 0xC8, 0xB0, 0x60}, {0x00, 0x40, 0x30, 0x20, 0x10, 0x10, 0x20, 0x30, 0x40, 0x00}},
    {{0x30, 0x50, 0xB0, 0xE0, 0x08, 0xE0, 0xB0, 0x50, 0x30, 0x00}, {0x08, 0x28, 0x48, 0x18, 0xF0, 0x18, 0x48, 0x28, 0x08, 0x00}},
    {{0x38, 0x40, 0x98, 0xA0, 0xA8, 0xA0, 0x98, 0x40, 0x38, 0x00}, {0x00, 0x38, 0x60, 0x58, 0x50, 0x58, 0x60, 0x38, 0x00, 0x00}},
    {{0x88, 0x50, 0x28, 0x40, 0xA0, 0x40, 0x28, 0x50, 0x88, 0x00}, {0x08, 0x10, 0x38, 0x58, 0x38, 0x10, 0x08, 0x00, 0x00, 0x00}},
    {{0x88, 0x50, 0x28, 0x40, 0xA0, 0x40, 0x28, 0x50, 0x88, 0x00}, {0x00, 0x08, 0x10, 0x38, 0x58, 0x38, 0x10, 0x08, 0x00, 0x00}},
    {{0x70, 0x80, 0x80, 0x60, 0x10, 0x10, 0x60, 0x80, 0x80, 0x70}, {0x00, 0x78, 0x78, 0x18, 0x08, 0x08, 0x18, 0x78, 0x78, 0x00}},
    {{0x08, 0x10, 0x28, 0x50, 0x88, 0x68, 0x88, 0x98, 0x78, 0x38}, {0x00, 0x08, 0x10, 0x28, 0x70, 0x10, 0x70, 0x60, 0x00, 0x00}},
    {{0x38, 0x78, 0x98, 0x88, 0x68, 0x88, 0x50, 0x28, 0x10, 0x08}, {0x00, 0x00, 0x60, 0x70, 0x10, 0x70, 0x28, 0x10, 0x08, 0x00}},
    {{0x18, 0x48, 0x28, 0x80, 0xE0, 0x80, 0x28, 0x48, 0x18, 0x00}, {0x20, 0x30, 0x50, 0x78, 0x18, 0x78, 0x50, 0x30, 0x20, 0x00}},
    {{0x60, 0xB0, 0x38, 0x48, 0xF8, 0xE0, 0xB8, 0x98, 0x38, 0x60}, {0x90, 0x48, 0x40, 0xB0, 0x00, 0x18, 0x40, 0x60, 0x40, 0x90}},
    {{0x18, 0x18, 0x08, 0x38, 0x58, 0x98, 0x18, 0x10, 0x10, 0x30}, {0x20, 0x20, 0x10, 0x40, 0xA0, 0x60, 0x20, 0x28, 0x28, 0x48}},
    {{0x08, 0x08, 0x08, 0x00, 0xE0, 0x00, 0x08, 0x08, 0x08, 0x00}, {0x10, 0x30, 0x70, 0xF8, 0x18, 0xF8, 0x70, 0x30, 0x10, 0x00}},
    {{0x78, 0x40, 0x20, 0x40, 0x80, 0x80, 0x80, 0x80, 0x80, 0xF8}, {0x00, 0x00, 0x00, 0x38, 0x78, 0x78, 0x78, 0x78, 0x78, 0x00}},
    {{0x08, 0x10, 0x20, 0x40, 0x80, 0x80, 0x40, 0x20, 0x10, 0x08}, {0x00, 0x08, 0x18, 0x38, 0x78, 0x78, 0x38, 0x18, 0x08, 0x00}},
    {{0x08, 0x18, 0x28, 0x48, 0x88, 0x88, 0x48, 0x28, 0x18, 0x08}, {0x00, 0x00, 0x10, 0x30, 0x70, 0x70, 0x30, 0x10, 0x00, 0x00}},
    {{0x08, 0x18, 0x20, 0x40, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50}, {0x10, 0x20, 0x58, 0xB8, 0xA8, 0xA8, 0xA8, 0xA8, 0xA8, 0xA8}},
    {{0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x40, 0x20, 0x18, 0x08}, {0xA8, 0xA8, 0xA8, 0xA8, 0xA8, 0xA8, 0xB8, 0x58, 0x20, 0x10}},
    {{0x08, 0x08, 0x08, 0x08, 0xF8, 0x08, 0x08, 0x08, 0x08, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
};

// The cursor draws on the whole screen whatever viewport a drawing part left behind.
// Setting a viewport moves the current position to its corner, so the position is kept
// too: the cursor is hidden and shown around every line of a page being drawn.
struct DrawingPlace {
    ViewPortType View;
    int16_t X, Y;
};

static DrawingPlace FullScreenViewport()
{
    DrawingPlace saved;
    GetViewSettings(&saved.View);
    saved.X = GetX();
    saved.Y = GetY();
    SetViewPort(0, 0, ScreenMetrics.MaxX, ScreenMetrics.MaxY, false);
    return saved;
}

static void RestoreViewport(const DrawingPlace& saved)
{
    // The viewport goes first: setting it moves the current position, and the saved position is
    // relative to it.
    SetViewPort(saved.View.X1, saved.View.Y1, saved.View.X2, saved.View.Y2, saved.View.Clip);
    MoveTo(saved.X, saved.Y);
}

static void PutBackBackground()
{
    DrawingPlace saved = FullScreenViewport();
    // CursorX and CursorY must still hold the old place here, so callers update them only after
    // this has run.
    PutImage(CursorX - 4, CursorY - 9, CursorBackground, CopyPut);
    RestoreViewport(saved);
}

// Saves the background at the new place and draws the shape over it. It leaves CursorX and CursorY
// alone; the caller sets them afterwards.
void DrawCursor(uint16_t x, uint16_t y, bool restoreOld)
{
    // The old cursor must go before the new background is read, as the two areas can overlap:
    // moving x from 100 to 103, columns 99 to 104 belong to both, and cursor pixels would be saved
    // as background.
    if (restoreOld)
        PutBackBackground();
    DrawingPlace saved = FullScreenViewport();
    GetImage(x - 4, y - 9, x + 4, y, CursorBackground);
    int16_t light = ScreenMetrics.MaxColour;
    int16_t shape = CursorShape >= 0 && CursorShape < CursorShapeCount ? CursorShape : 0;
    for (int r = 0; r < 10; r++) {
        uint8_t b = CursorShapes[shape][0][r];
        uint8_t l = CursorShapes[shape][1][r];
        int16_t py = y - 9 + r;
        for (int i = 0; i < 8; i++) {
            if (b & 0x80) {
                // Each bit sets a pixel and its mirror image: 0xE0 gives x - 4 to x - 2 and x + 2
                // to x + 4, while 0x08 hits column x both times.
                PutPixel(x - 4 + i, py, 0);
                PutPixel(x + 4 - i, py, 0);
            }
            if (l & 0x80) {
                PutPixel(x - 4 + i, py, light);
                PutPixel(x + 4 - i, py, light);
            }
            b <<= 1;
            l <<= 1;
        }
    }
    RestoreViewport(saved);
}

// Keeps the whole cursor area, x - 4 to x + 4 and y - 9 to y, on the screen. With MaxX 639, x
// stays within 8 to 631.
void ClampPointer()
{
    int maxX = ScreenMetrics.MaxX, maxY = ScreenMetrics.MaxY;
    if (MouseX < 8)
        MouseX = 8;
    if (MouseX > maxX - 8)
        MouseX = maxX - 8;
    if (MouseY < 10)
        MouseY = 10;
    if (MouseY > maxY)
        MouseY = maxY;
}

void MoveCursor()
{
    ClampPointer();
    if (MouseX == CursorX && MouseY == CursorY)
        return;
    // Only a cursor on screen is moved; while it is hidden (a screen being built, or the
    // title screen after a mode change) its saved background is stale and must not be
    // put back, so the new place is just remembered for the next ShowCursor.
    if (CursorState == CursorStates::Shown)
        DrawCursor(MouseX, MouseY, true);
    CursorX = MouseX;
    CursorY = MouseY;
}

// The driver's position and buttons into MouseX, MouseY and MouseButtons.
static void ReadMouse()
{
    MouseRegisters r = MousePoll();
    MouseButtons = r.Buttons;
    MouseX = r.X;
    MouseY = r.Y;
}

void PollMouse()
{
    if (!MousePresent)
        return;
    ReadMouse();
    MoveCursor();
}

void HideCursor()
{
    if (!MousePresent)
        return;
    if (CursorState == CursorStates::Shown)
        PutBackBackground();
    // Set from Reset too, without touching the screen, which is what lets the next ShowCursor
    // work.
    CursorState = CursorStates::Hidden;
}

void ShowCursor()
{
    if (!MousePresent || CursorState != CursorStates::Hidden)
        return;
    CursorState = CursorStates::Shown;
    ReadMouse();
    ClampPointer();
    // No restore here: the saved background was already put back on hiding, or belongs to an
    // earlier screen.
    DrawCursor(MouseX, MouseY, false);
    CursorX = MouseX;
    CursorY = MouseY;
}

// Returns whether the cursor was shown, to be handed to ShowAfterDrawing. Pairs can nest: an inner
// call gets false and leaves the cursor hidden for the outer one.
bool HideForDrawing()
{
    const bool shown = CursorState == CursorStates::Shown;
    HideCursor();
    return shown;
}

void ShowAfterDrawing(bool shown)
{
    if (shown)
        ShowCursor();
}

bool StartMouse()
{
    uint16_t buttons = 0;
    MousePresent = MouseReset(&buttons) != 0;
    CursorState = CursorStates::Reset;
    return MousePresent;
}

// Sets the driver up again for the current screen size, keeping the pointer where MouseX and
// MouseY say. The cursor ends in Reset, so its old background is never put back on the new screen.
void ReinitMouse()
{
    if (!MousePresent)
        return;
    uint16_t buttons = 0;
    MouseReset(&buttons);
    CursorState = CursorStates::Reset;
    MouseSetHorizontalRange(0, ScreenMetrics.MaxX);
    MouseSetVerticalRange(0, ScreenMetrics.MaxY);
    MouseSetPosition(MouseX, MouseY);
    ReadMouse();
    ClampPointer();
}

void ParkMouse()
{
    if (!MousePresent)
        return;
    // The page area's bottom-right corner, in the margin above the key bar: there the
    // pointer covers no caption of the bars and no text of a page.
    MouseX = ScreenMetrics.MaxX;
    MouseY = int16_t(ScreenMetrics.MaxY - ScreenMetrics.BarHeight - 1);
    CursorX = MouseX;
    CursorY = MouseY;
    ReinitMouse();
}

int16_t KeyBarZone()
{
    // Both comparisons are strict, so a pointer exactly on a boundary is in no zone. Zones are
    // returned as 0 to 14, whatever the pointer's height.
    for (int i = 1; i <= 15; i++)
        if (KeyZones[i] < int(MouseX) && int(MouseX) < KeyZones[i + 1])
            return int16_t(i - 1);
    return -1;
}

bool HitTest(HitModes mode, const std::vector<DrawnLink>& items, int16_t& item)
{
    return HitTestAt(mode, items, MouseX, MouseY, item);
}

// Item k is items[k - 1]; the scans stop after the last item.
bool HitTestAt(HitModes mode, const std::vector<DrawnLink>& items, int x, int y, int16_t& item)
{
    const int lh = ScreenMetrics.LineHeight;
    const int total = int(items.size());
    auto at = [&](int k) -> const DrawnLink& { return items[size_t(k - 1)]; };
    int i = 1;
    auto scanDown = [&] {
        // With a line height of 14 and y at 100, items with Top below 86 are skipped; one at 86
        // still reaches y, as its last row is 100.
        while (i <= total && at(i).Top < y - lh)
            i++;
    };
    auto scanRight = [&] {
        while (i < total && x > at(i).Right)
            i++;
    };
    if (mode == HitModes::List) {
        scanDown();
        scanRight();
    } else {
        scanRight();
        scanDown();
    }
    item = int16_t(i);
    if (i < 1 || i > total || i > LinkRows)
        return false;
    // Sideways a hit may miss the item by up to 19 pixels; vertically it must lie within the line.
    return at(i).Left - 20 < x && x < at(i).Right + 20 && at(i).Top <= y && y <= at(i).Top + lh;
}

uint8_t ReadKeyByte()
{
    return DosReadChar();
}

uint8_t WaitKey()
{
    uint8_t c = DosFlushAndRead();
    if (c == 0) {
        // DOS delivers an extended key as 0 and then its scan code. The second byte is taken here
        // so that the next read does not mistake it for a character.
        DosReadChar();
        return 0;
    }
    return c;
}

// Emptying the buffer is work, not waiting: it peeks rather than idle-polls, so that no
// scripted input arrives while the reader is between screens.
void FlushKeys()
{
    KeyStroke k;
    while (BiosPeekKey(k))
        ReadKey();
}

// Leaves the key in the buffer. A result of 0 means no key or a key without a character;
// PeekKeyScan tells the two apart.
uint8_t PeekKeyChar()
{
    KeyStroke k;
    return BiosPeekKey(k) ? k.Char : 0;
}

uint8_t PeekKeyScan()
{
    KeyStroke k;
    return BiosPeekKey(k) ? k.Scan : 0;
}

void ResetInput()
{
    MousePresent = false;
    MouseButtons = MouseX = MouseY = 0;
    CursorX = CursorY = 0;
    CursorState = CursorStates::Reset;
    CursorShape = 0;
}
