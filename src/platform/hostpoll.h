// What the devices of the virtual PC ask of its host: whether time is real, its events,
// and closing down when the program ends. The host (platform/host.cpp) puts its calls into
// HostCalls when a program has it; without a host (the tools) the devices run as on a host
// without a window: time is virtual, nothing is shown and nothing needs closing.
#pragma once

struct HostCallTable {
    // Takes the host's pending events (keys go into the BIOS buffer as the keyboard
    // interrupt would put them) and presents, at most every few milliseconds.
    void (*PumpEvents)() = nullptr;
    // At an idle poll, after its cost: the screen the reader has finished drawing is shown
    // and the watched files are looked at.
    void (*AtIdlePoll)() = nullptr;
    bool (*HasWindow)() = nullptr;
    bool (*HasShownPicture)() = nullptr;
    void (*Stop)() = nullptr;
    void (*Resize)(int width, int height) = nullptr;
};
extern HostCallTable HostCalls;

// In a window, the host's events and a picture now and then; the key peeks and the time
// charges of work call it, so that keys are noticed and drawing is seen while the reader
// works; headless it does nothing (the script feeds idle polls only).
inline void PumpHostEvents()
{
    if (HostCalls.PumpEvents) HostCalls.PumpEvents();
}
// True while a window is open: time is then real (charges sleep); otherwise virtual.
inline bool HostHasWindow()
{
    return HostCalls.HasWindow && HostCalls.HasWindow();
}
// True once the window has shown a picture with anything drawn on it (not all black).
// Until then nobody sees the virtual PC wait, so its charges (the loops that wait for
// hardware at start-up) pass at once, as they do headless; after it they take real time.
inline bool HostHasShownPicture()
{
    return HostCalls.HasShownPicture && HostCalls.HasShownPicture();
}
// Closes the sound hardware and the window. Halt calls it after the exit handler, so
// closing the window (which ends the program through Halt(0)) and every other way out
// leave the host tidy.
inline void StopHost()
{
    if (HostCalls.Stop) HostCalls.Stop();
}
// A script's resize: the window takes the size, or headless the size is only recorded
// (platform/host.h: WindowSize).
inline void ResizeWindow(int width, int height)
{
    if (HostCalls.Resize) HostCalls.Resize(width, height);
}
