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
};
extern PortOptions Port;

// Splits argv into the port's options (stored in Port) and the DOS arguments that are
// returned in order. A malformed port option is reported on stderr and gives false.
bool TakePortOptions(int argc, char** argv, std::vector<std::string>& dosArgs, std::string& error);

// Opens the window (or prepares the headless host) and the script, if any. False with
// a message when no display is available or the script cannot be read.
bool StartHost(std::string& error);
void StopHost();

// One idle poll: pumps host events, hands over the next script input, runs pending
// shots and state dumps, and charges the virtual PC's cost of a poll (0.5 ms).
// Called by KeyWaiting and the mouse poll; the waiting loops of the reader use those.
void IdlePoll();

// Shows the current framebuffer (or text screen) in the window; headless: nothing.
void PresentScreen();

// Writes the framebuffer, seen through the current palette, as a PNG file.
bool SaveScreenshot(const std::string& path);

// The reader's state as a JSON object, written by the shell for the "state" script
// command. Defined by the program that links the platform (the reader, or a test).
std::string DescribeReaderState();

// Exit code of a headless run whose script ran out while the reader waited for input.
constexpr int ScriptExhaustedExit = 125;
