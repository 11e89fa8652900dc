// The options that set up the virtual PC and its host, and the host's exit codes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/adapters.h"

// How the window scales the screen: sharp (a whole factor without filtering, then a
// filtered step to the window's size), smooth (filtered only), nearest (unfiltered only).
enum class WindowScaling { Sharp, Smooth, Nearest };

// The reader's own options ("--name=value"), which are not DOS options: taken off the
// command line before the DOS parser sees it.
struct HostOptions {
    AdapterKind Adapter = AdapterKind::Vga;
    bool Headless = false;
    std::string ScriptFile;      // --script=FILE (headless only)
    std::string IssueDir;        // --issue=DIR
    std::string LibraryDir;      // --library=DIR (default: DefaultLibraryDir, platform/library.h)
    std::string AudioOut;        // --audio-out=FILE.wav
    std::string PrinterFile;     // --printer=FILE
    WindowScaling Scaling = WindowScaling::Sharp;   // --scale=sharp|smooth|nearest
    bool RawShots = false;       // --raw-shots: F12 saves the framebuffer as it is
    bool FromStart = false;      // --from-start: the start page after the title screen, not the page left
    bool Watch = false;          // --watch: the open issue is read again when its archive changes
    bool SeedGiven = false;      // --seed=N
    bool PageGiven = false;      // --page=N: that page after the sound choice, without the title screen
    int16_t Page = 0;
    uint32_t Seed = 0;
    bool Help = false;           // --help: the program prints its usage and ends
    bool Version = false;        // --version
};
extern HostOptions Host;

// The process's current directory when it started (relative paths of the reader's own
// options and of script evidence are taken from it): recorded the first time it is asked,
// which the host's reading of the options does first.
const std::string& HostStartDirectory();

// Exit code of a headless run whose script ran out while the reader waited for input.
constexpr int ScriptExhaustedExit = 125;
// Exit code when the reader's own options or StartHost fail, or script evidence cannot be written.
constexpr int HostStartFailedExit = 2;
