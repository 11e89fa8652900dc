// The virtual PC's host: a window or a headless run, the port's own "--" options,
// the idle poll through which every waiting loop passes, and the script runner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class AdapterKind { Vga, Ega, Cga, Hercules, Pc3270 };

// Options of the port itself ("--name=value"); taken off the command line before
// the reader's own parser sees it.
struct PortOptions {
    AdapterKind Adapter = AdapterKind::Vga;
    bool Headless = false;
    std::string ScriptFile;      // --script=FILE (headless only)
    std::string IssueDir;        // --issue=DIR
    std::string AudioOut;        // --audio-out=FILE.wav
    std::string PrinterFile;     // --printer=FILE
    bool SeedGiven = false;      // --seed=N
    uint32_t Seed = 0;
    bool Help = false;           // --help: the program prints its usage and ends
    bool Version = false;        // --version
};
extern PortOptions Port;

// Splits argv into the port's options (stored in Port) and the DOS arguments that are
// returned in order. A malformed port option gives false and the reason in `error`.
// --issue may name the issue's 20.cpz instead of its directory.
bool TakePortOptions(int argc, char** argv, std::vector<std::string>& dosArgs, std::string& error);

// Opens the window (or prepares the headless host) and the script, if any: the whole
// script is parsed here, so a bad line stops the run before anything happens. Sets the
// DOS root to --issue when given, resets the text screen for the adapter, starts the
// clock and the sound hardware. False with a message when there is no display, the
// script cannot be read or has a bad line, or --issue names no directory; the program
// then ends with HostStartFailedExit. A headless run without --script has an empty
// script. A script also works in a window (in real time).
bool StartHost(std::string& error);
// Closes the sound hardware and the window. Halt calls it after the exit handler, so
// closing the window (which ends the program through Halt(0)) and every other way out
// leave the host tidy.
void StopHost();
// True while a window is open: time is then real (charges sleep); otherwise virtual.
bool HostHasWindow();

// One idle poll: pumps host events, hands over the next script input, runs pending
// shots and state dumps, and charges the virtual PC's cost of a poll (0.5 ms).
// Called by KeyWaiting and the mouse poll; the waiting loops of the reader use those.
void IdlePoll();
// A poll that costs what an idle poll costs but hands over no script input: the mouse
// driver's poll, which the reader also calls outside its waiting loops (a mouse reset).
// Every waiting loop polls the keyboard as well, so scripts still advance there.
void HostPoll();

// Shows the current framebuffer (or text screen) in the window, at most 60 times a
// second and only when the picture changed; headless: nothing.
void PresentScreen();
// In a window, takes the host's pending events (keys go into the BIOS buffer as the
// keyboard interrupt would put them) and presents, at most every few milliseconds. The
// key peeks and the time charges of work call it, so that keys are noticed and drawing is
// seen while the reader works; headless it does nothing (the script feeds idle polls only).
void PumpHostEvents();

// Writes the framebuffer, seen through the current palette, as an RGB PNG file (in
// text mode the 640 x 400 picture of the text screen). F12 in the window writes
// screenshot-NNN.png in the start directory with the first free number.
bool SaveScreenshot(const std::string& path);
// The process's current directory when it started (relative paths of the port's
// options and of script evidence are taken from it).
const std::string& HostStartDirectory();

// The reader's state as a JSON object, written by the shell for the "state" script
// command. Defined by the program that links the platform (the reader, or a test).
std::string DescribeReaderState();

// Where the picture goes in a window's output of the given size: the largest 4:3
// rectangle, centred; the rest is border. Every mode fills it, as on a monitor.
struct HostRect { int X, Y, W, H; };
HostRect PictureArea(int outputWidth, int outputHeight);
// A window position as a framebuffer pixel of a picture of the given size (clamped to it).
void WindowToFramebuffer(int windowX, int windowY, int windowWidth, int windowHeight, int pictureWidth,
                         int pictureHeight, int* frameX, int* frameY);

// Exit code of a headless run whose script ran out while the reader waited for input.
constexpr int ScriptExhaustedExit = 125;
// Exit code when the port's options or StartHost fail, or script evidence cannot be written.
constexpr int HostStartFailedExit = 2;
