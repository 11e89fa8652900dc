// What the devices of the virtual PC ask of its host: the polls through which every wait
// passes, whether time is real, and closing down when the program ends.
#pragma once

// One idle poll: pumps host events, hands over the next script input, runs pending
// shots and state dumps, and charges the virtual PC's cost of a poll (0.5 ms).
// Called by KeyWaiting and the mouse poll; the waiting loops of the reader use those.
void IdlePoll();
// A poll that costs what an idle poll costs but hands over no script input: the mouse
// driver's poll, which the reader also calls outside its waiting loops (a mouse reset).
// Every waiting loop polls the keyboard as well, so scripts still advance there.
void HostPoll();
// In a window, takes the host's pending events (keys go into the BIOS buffer as the
// keyboard interrupt would put them) and presents, at most every few milliseconds. The
// key peeks and the time charges of work call it, so that keys are noticed and drawing is
// seen while the reader works; headless it does nothing (the script feeds idle polls only).
void PumpHostEvents();
// The window's size in host pixels: as it opens (WindowOpenWidth x WindowOpenHeight of
// platform/backend.h), or what a script's resize asked last. Headless there is no window:
// the size asked is only recorded (the state shows it).
struct WindowSizeType {
    int Width, Height;
};
WindowSizeType WindowSize();
void ResizeWindow(int width, int height);
// True while a window is open: time is then real (charges sleep); otherwise virtual.
bool HostHasWindow();
// True once the window has shown a picture with anything drawn on it (not all black).
// Until then nobody sees the virtual PC wait, so its charges (the loops that wait for
// hardware at start-up) pass at once, as they do headless; after it they take real time.
bool HostHasShownPicture();
// Closes the sound hardware and the window. Halt calls it after the exit handler, so
// closing the window (which ends the program through Halt(0)) and every other way out
// leave the host tidy.
void StopHost();
