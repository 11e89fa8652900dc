// The boundary between the virtual PC and the machine it runs on. Each host has one backend
// file; a program links exactly one: backend_sdl.cpp (a window and audio through SDL2),
// backend_null.cpp (no display and no audio device: headless runs, the tools, the tests) and
// backend_web.cpp (a canvas and Web Audio in a browser page).
#pragma once

#include <cstdint>
#include <string>

// Opens the display. False with a message when this host has none.
bool OpenDisplay(std::string& error);
void CloseDisplay();
bool DisplayOpen();
// Takes the host's pending input and hands it to the virtual PC through the Host... calls
// below. Called often (every few milliseconds) while the reader works or waits.
void PumpDisplayEvents();
// The size of a window as it opens, in host pixels.
constexpr int WindowOpenWidth = 960, WindowOpenHeight = 720;
// Asks for a window of this size in host pixels (a script's resize; the user may still
// resize it). Where the host sizes the display itself this does nothing.
void ResizeDisplay(int width, int height);
// Shows a picture of width x height pixels (0x00RRGGBB, row by row) in the display's 4:3
// area with the border colour around it. changed is false when the pixels are the same as
// last time (the backend may then just show its last picture again).
void ShowPicture(const uint32_t* pixels, int width, int height, uint32_t border, bool changed);
// Waits this long in real time (a window's waits; in a browser this yields to the page).
void WaitHost(int microseconds);

// Audio: a stereo stream of 16-bit samples that the backend pulls from fill.
using AudioFill = void (*)(int16_t* stereoFrames, int frames);
// Prepares audio output; false when the host has none (the music then runs unheard).
bool StartAudioOutput();
void StopAudioOutput();
// Opens the stream at the given rate; false when that cannot be had.
bool OpenAudioStream(int rate, int bufferFrames, AudioFill fill);
void CloseAudioStream();
// Keep fill from running while the virtual PC changes what it reads (no-op where fill runs
// on the main thread).
void LockAudioStream();
void UnlockAudioStream();

// Input from the backend, defined by the host core (host.cpp). Key names are the script's
// ("a", "Enter", "Shift+F2", "Alt+x"); false for a name the keyboard does not know.
bool HostKeyByName(const std::string& name);
// Typed text in UTF-8; each character reaches the BIOS buffer as its code page 437 byte.
void HostTextInput(const char* utf8);
// The pointer at a display position, given the display's size (mapped into the framebuffer).
void HostPointerAt(int x, int y, int displayWidth, int displayHeight);
// The mouse buttons: HostMouseButton(button, down) of platform/mouse.h.
// The wheel: a positive step is PgUp, a negative one PgDn.
void HostWheel(int steps);
// A file or folder dropped on the display (platform/droppedpath.h says what becomes of it).
void HostDropPath(const std::string& path);
// The user closed the window: the program ends as by Halt(0).
[[noreturn]] void HostQuit();
// The screenshot key (F12): writes screenshot-NNN.png in the start directory (or the
// issue's data folder when that cannot be written). asShown: at the 4:3 aspect a window
// shows (unless --raw-shots), else the framebuffer's pixels as they are. Gives the path of
// the screenshot written, or an empty string when it could not be.
std::string HostScreenshotKey(bool asShown);
