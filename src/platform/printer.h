// The printer of the virtual PC: the DOS devices PRN and LPT1..LPT3. What is written to
// them goes to the host printer (the raw stream piped to `lp -o raw`) in a window when
// the program is on the PATH, otherwise it is appended to a file: --printer=FILE, or the
// device's name with ".txt" in the issue directory (PRN.txt).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The device a DOS name stands for ("PRN", "LPT1" .. "LPT3", upper case), or "" for a
// file. As in DOS, the device is meant whatever the directory, extension or case.
std::string PrinterDevice(const std::string& dosName);

struct PrinterRoute {
    bool Pipe = false;     // to the host printer program
    std::string File;      // otherwise the host file the bytes are appended to
};
// fileDirectory: where the device's file goes when there is neither --printer nor a host
// printer (the DOS side knows: platform/dos.h, PrintFileDirectory); asked only then.
PrinterRoute ChoosePrinterRoute(const std::string& device, std::string (*fileDirectory)());

// The host printer program, run without a shell with the stream on its standard input.
// Tests may point it at another program and allow it without a window.
struct PrinterSettingsType {
    std::vector<std::string> Command = {"lp", "-o", "raw"};
    bool PipeWithoutWindow = false;
};
extern PrinterSettingsType PrinterSettings;

// Opens the device for writing: *fd takes the bytes (a socket to the printer program, or
// the file); *pid is the program's process or -1. Gives a DOS error number, 0 on success.
uint16_t OpenPrinter(const std::string& device, std::string (*fileDirectory)(), int* fd, int* pid, bool* socket);
// Waits for the printer program; false when it failed.
bool FinishPrinter(int pid);

void ResetPrinter();
