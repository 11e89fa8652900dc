// What the window keeps between runs, in the user's configuration directory: its place,
// size and full-screen state, and the volume and mute of its sound. The window layer
// (backend_sdl) reads it when the window opens and writes it when the window closes.
#pragma once

#include <string>

#include "platform/backend.h"

struct WindowSettingsRecord {
    bool HasPlace = false;      // X and Y were kept (else the window is centred)
    int X = 0, Y = 0;
    int Width = WindowOpenWidth, Height = WindowOpenHeight;   // the size out of full screen
    bool FullScreen = false;
    int Volume = 100;           // percent, 0 .. 100 in steps of VolumeStep
    bool Muted = false;
};
constexpr int VolumeStep = 10;
constexpr int MinWindowWidth = 320, MinWindowHeight = 240, MaxWindowSide = 16384;

// $XDG_CONFIG_HOME/reader/window.cfg (an absolute XDG_CONFIG_HOME only), else
// ~/.config/reader/window.cfg; "" when neither can be had.
std::string WindowSettingsPath();
// Reads the file's "name value" lines; a missing file, an unknown name or a value out of
// range leaves that setting as it was. False when the file cannot be read.
bool ReadWindowSettings(const std::string& path, WindowSettingsRecord& settings);
// Writes every setting (the directory made when missing), through a new file renamed over
// the old one; false when that fails.
bool WriteWindowSettings(const std::string& path, const WindowSettingsRecord& settings);
// The volume one step up or down, kept within 0 .. 100.
int StepVolume(int volume, int steps);
