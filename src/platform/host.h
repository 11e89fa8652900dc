// The virtual PC's host: a window or a headless run, the reader's own "--" options, the
// picture shown, and the calls its backend makes (platform/backend.h). The devices reach
// the host only through platform/hostpoll.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/droppedpath.h"
#include "platform/hostpoll.h"
#include "platform/options.h"
#include "platform/screenshot.h"

// Splits argv into the reader's own options (stored in Host; "-h" and "/?" are --help) and
// the DOS arguments that are returned in order. A malformed option gives false and the reason in `error`.
// --issue may name the issue's 20.cpz instead of its directory.
bool TakeHostOptions(int argc, char** argv, std::vector<std::string>& dosArgs, std::string& error);

// Opens the window (or prepares the headless host) and the script, if any: the whole
// script is parsed here, so a bad line stops the run before anything happens. Sets the
// DOS root to --issue when given, resets the text screen for the adapter, starts the
// clock and the sound hardware. False with a message when there is no display, the
// script cannot be read or has a bad line, or --issue names no directory; the program
// then ends with HostStartFailedExit. A headless run without --script has an empty
// script. A script also works in a window (in real time).
bool StartHost(std::string& error);

// The window's size in host pixels: as it opens (WindowOpenWidth x WindowOpenHeight of
// platform/backend.h), or what a script's resize asked last (ResizeWindow,
// platform/hostpoll.h). Headless there is no window: the size asked is only recorded (the
// state shows it).
struct WindowSizeType {
    int Width, Height;
};
WindowSizeType WindowSize();

// Shows the current framebuffer (or text screen) in the window, at most 60 times a
// second and only when the picture changed; headless: nothing.
void PresentScreen();

// A page the host asks for (the browser's Back and Forward buttons): the main loop goes
// there when it next waits for a command, if the issue has that page.
void RequestPage(int page);
bool PageRequested();
bool TakeRequestedPage(int16_t& page);


// What the host asks of the reader, installed by the shell at start-up. PageOnScreen: the
// page the main loop shows and waits on, or NoPageOnScreen (the title screen, a menu, a
// dialog). MeaningOfTap: what a tap at framebuffer pixel (x, y) is for: a click on what
// stands there (a link, the key bar, a dialog), a page turn (a page waiting for a command,
// away from its links), or a key (the title screen, which waits for one). Without the
// shell: no page, and every tap is a click.
constexpr int NoPageOnScreen = -32768;
enum class TapMeaning { Click = 0, TurnPage = 1, Key = 2 };
extern int (*PageOnScreen)();
extern TapMeaning (*MeaningOfTap)(int x, int y);
// The page on the screen as text, for a layer of selectable words over the picture: a JSON
// object {"Page", "Title", "Words": [{"T", "X", "Y", "W", "H"}]} in framebuffer pixels and
// UTF-8 ("{}" without the shell).
extern std::string (*ShownPageText)();
// Whether a host directory holds an issue the reader can open (the browser asks before it
// keeps an issue the user gave it): {"Readable": true, "Code", "LastPage", "Title"} (the title the shelf shows), or
// {"Readable": false, "Fault": "open" or "damaged", "File", "Where", "Reason"} with the
// fault the reader's own opening meets (File relative to the directory). Null without the
// shell.
extern std::string (*CheckIssueFolder)(const std::string& hostDir);


// Where the picture goes in a window's output of the given size: the largest 4:3
// rectangle, centred; the rest is border. Every mode fills it, as on a monitor.
struct HostRect { int X, Y, W, H; };
HostRect PictureArea(int outputWidth, int outputHeight);
// A window position as a framebuffer pixel of a picture of the given size (clamped to it).
void WindowToFramebuffer(int windowX, int windowY, int windowWidth, int windowHeight, int pictureWidth,
                         int pictureHeight, int* frameX, int* frameY);

